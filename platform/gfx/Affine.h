#pragma once
// Affine transforms in the bitmap library's convention: a positive rotation angle turns
// counter-clockwise on a y-down screen, x' = x*cos a + y*sin a, y' = -x*sin a + y*cos a.
// Each operation is applied after those already in the transform.

#include <QTransform>

#include <array>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class TAffineTransformation {
 public:
  TAffineTransformation() { Clear(); }

  void Clear();  // identity
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  void Scale(double s) { Scale(s, s); }
  void Skew(double fx, double fy);                     // x' = x + fx*y, y' = y + fy*x
  void Rotate(double alphaDeg);                        // around the origin
  void Rotate(double cx, double cy, double alphaDeg);  // around (cx, cy)
  void Multiply(const TAffineTransformation& next);    // this, then next

  TFloatPoint Transform(TFloatPoint p) const;
  void Transform(double x, double y, double& outX, double& outY) const;
  TAffineTransformation Inverse() const;  // identity when singular

  // Bounds of the transformed rectangle. The integer form takes floor(min + 1e-4) and
  // ceil(max - 1e-4), so float noise at right angles adds no pixel (200x100 turned by 90
  // degrees stays 100x200).
  TFloatRect GetTransformedBounds(const TFloatRect& r) const;
  TRect GetTransformedBoundsInt(const TFloatRect& r) const;

  QTransform ToQTransform() const;

  // Row-major 2x3: [x' y'] = [x y 1] * M, M[0] = {a, b}, M[1] = {c, d}, M[2] = {tx, ty}.
  double M[3][2];
};

// Draws src transformed by t onto dst (both in pixel coordinates; the source's pixel grid has
// its corners on whole numbers). The image is rendered onto a transparent layer, bilinear unless
// the source's resampler is rtNearest, with smooth transparent borders when the source's
// EdgeMode is emTransparent, and that layer is combined into dst with the source's master
// alpha: by its combine mode under dmBlend, "over" under dmOpaque (so pixels outside the
// transformed picture stay as they were).
// An emWrap source repeats over the whole of dst's clip rectangle.
void Transform(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t);

namespace gfx {
// src's bounds mapped projectively onto quad (top left, top right, bottom right, bottom left, in
// dst pixels), with src's resampler and modes as Transform uses them. False, drawing nothing,
// when the quad is degenerate or not finite.
bool projectiveTransform(const TBitmap32& src, TBitmap32& dst, const std::array<TFloatPoint, 4>& quad);
}  // namespace gfx
