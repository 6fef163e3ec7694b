/*
 * Builds 2D affine matrices step by step and draws bitmaps through them or through a four-cornered
 * projection. Each building call adds its step after those already in the matrix, so the order of
 * calls matters. Both drawing functions refuse empty bitmaps and non-finite input, work out the
 * target rectangle and pass it to DrawMapped. That renders the mapped picture into a temporary
 * layer, with QPainter or, for a repeating picture, with SampleWrapped, and then lays the layer
 * onto the target.
 */
#include "platform/gfx/Affine.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

void TAffineTransformation::Clear() {
  M[0][0] = 1, M[0][1] = 0;
  M[1][0] = 0, M[1][1] = 1;
  M[2][0] = 0, M[2][1] = 0;
}

void TAffineTransformation::Multiply(const TAffineTransformation& n) {
  // this first, then n: p'' = n(this(p)).
  double r[3][2];
  // Points are row vectors and the matrix has an implied third column 0, 0, 1, so only the last
  // row picks up n's translation. The result is gathered in r because M is still being read, and n
  // may be this very object.
  for (int i = 0; i < 3; ++i) {
    r[i][0] = M[i][0] * n.M[0][0] + M[i][1] * n.M[1][0] + (i == 2 ? n.M[2][0] : 0);
    r[i][1] = M[i][0] * n.M[0][1] + M[i][1] * n.M[1][1] + (i == 2 ? n.M[2][1] : 0);
  }
  std::copy(&r[0][0], &r[0][0] + 6, &M[0][0]);
}

// The same as Multiply with a pure translation, which changes only the last row.
void TAffineTransformation::Translate(double dx, double dy) {
  M[2][0] += dx;
  M[2][1] += dy;
}

// Scales the translation gathered so far as well: after Translate(10, 0), Scale(2, 1) leaves a
// shift of 20.
void TAffineTransformation::Scale(double sx, double sy) {
  TAffineTransformation s;
  s.M[0][0] = sx;
  s.M[1][1] = sy;
  Multiply(s);
}

void TAffineTransformation::Skew(double fx, double fy) {
  TAffineTransformation s;
  s.M[1][0] = fx;
  s.M[0][1] = fy;
  Multiply(s);
}

void TAffineTransformation::Rotate(double alphaDeg) {
  const double a = alphaDeg * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  TAffineTransformation r;
  r.M[0][0] = c, r.M[0][1] = -s;  // x' = x*cos + y*sin
  r.M[1][0] = s, r.M[1][1] = c;   // y' = -x*sin + y*cos
  Multiply(r);
}

// Moves the centre to the origin, turns, and moves it back. For 90 degrees about (10, 10), the
// point (20, 10) becomes (10, 0), then (0, -10), then (10, 0): counterclockwise where y grows
// downwards.
void TAffineTransformation::Rotate(double cx, double cy, double alphaDeg) {
  Translate(-cx, -cy);
  Rotate(alphaDeg);
  Translate(cx, cy);
}

void TAffineTransformation::Transform(double x, double y, double& ox, double& oy) const {
  ox = x * M[0][0] + y * M[1][0] + M[2][0];
  oy = x * M[0][1] + y * M[1][1] + M[2][1];
}

TFloatPoint TAffineTransformation::Transform(TFloatPoint p) const {
  double x, y;
  Transform(p.X, p.Y, x, y);
  return FloatPoint(float(x), float(y));
}

TAffineTransformation TAffineTransformation::Inverse() const {
  TAffineTransformation r;
  const double det = M[0][0] * M[1][1] - M[0][1] * M[1][0];
  // Without a usable determinant the identity comes back, and the caller cannot tell it from a
  // real inverse.
  if (det == 0 || !std::isfinite(det)) return r;
  r.M[0][0] = M[1][1] / det;
  r.M[0][1] = -M[0][1] / det;
  r.M[1][0] = -M[1][0] / det;
  r.M[1][1] = M[0][0] / det;
  // The shift is undone through the 2x2 part inverted above, so these lines must come last. For x'
  // = 2x + 10 they give -(10 * 0.5) = -5, and 14 maps back to 14 * 0.5 - 5 = 2.
  r.M[2][0] = -(M[2][0] * r.M[0][0] + M[2][1] * r.M[1][0]);
  r.M[2][1] = -(M[2][0] * r.M[0][1] + M[2][1] * r.M[1][1]);
  return r;
}

TFloatRect TAffineTransformation::GetTransformedBounds(const TFloatRect& r) const {
  const double xs[4] = {r.Left, r.Right, r.Right, r.Left}, ys[4] = {r.Top, r.Top, r.Bottom, r.Bottom};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A rotation or mirroring can make any corner the extreme one, so all four are compared; the
  // first one seeds the limits.
  for (int i = 0; i < 4; ++i) {
    double x, y;
    Transform(xs[i], ys[i], x, y);
    if (i == 0 || x < x0) x0 = x;
    if (i == 0 || x > x1) x1 = x;
    if (i == 0 || y < y0) y0 = y;
    if (i == 0 || y > y1) y1 = y;
  }
  return FloatRect(float(x0), float(y0), float(x1), float(y1));
}

TRect TAffineTransformation::GetTransformedBoundsInt(const TFloatRect& r) const {
  const TFloatRect f = GetTransformedBounds(r);
  constexpr double eps = 1e-4;
  // Trunc saturates (NaN gives 0); the clamp leaves room for the callers' +-1 margins.
  static constexpr int32_t kLimit = 1000000000;
  // eps keeps rounding noise from adding a row or column of pixels: a left edge of 9.99998 gives
  // 10 rather than 9, and a right edge of 20.00003 gives 20 rather than 21.
  const auto lo = [](double v) { return std::clamp(Trunc(std::floor(v + eps)), -kLimit, kLimit); };
  const auto hi = [](double v) { return std::clamp(Trunc(std::ceil(v - eps)), -kLimit, kLimit); };
  return TRect(lo(f.Left), lo(f.Top), hi(f.Right), hi(f.Bottom));
}

QTransform TAffineTransformation::ToQTransform() const {
  return QTransform(M[0][0], M[0][1], M[1][0], M[1][1], M[2][0], M[2][1]);
}

namespace {

// Every pixel of dst (which stands at offset (ox, oy) of the plane) becomes src sampled at the
// inverse of t at the pixel's centre, the picture repeating beyond its edges; bilinear unless
// src's resampler is rtNearest. Pixels are replaced, alpha included.
void SampleWrapped(TBitmap32& dst, int32_t ox, int32_t oy, const TBitmap32& src, const TAffineTransformation& t) {
  const TAffineTransformation inv = t.Inverse();
  const int32_t sw = src.Width(), sh = src.Height();
  // In C++ the remainder takes the sign of v, hence the second step: for n = 5, -1 gives -1, then
  // 4, and stays 4.
  const auto wrap = [](int64_t v, int32_t n) { return int32_t(((v % n) + n) % n); };
  const bool nearest = src.Resampler == TResamplerType::rtNearest;
  for (int32_t y = 0; y < dst.Height(); ++y) {
    TColor32* row = dst.ScanLine(y);
    for (int32_t x = 0; x < dst.Width(); ++x) {
      double u, v;
      inv.Transform(x + ox + 0.5, y + oy + 0.5, u, v);
      if (!std::isfinite(u) || !std::isfinite(v)) {
        row[x] = src.Pixel(0, 0);
        continue;
      }
      if (nearest) {
        row[x] = src.Pixel(wrap(int64_t(std::floor(u)), sw), wrap(int64_t(std::floor(v)), sh));
        continue;
      }
      // Pixel centres lie at .5, so after this shift a whole number means exactly one source
      // pixel: u = 3.5 becomes 3 with weight 0 for its right neighbour.
      u -= 0.5;
      v -= 0.5;
      const double fu = std::floor(u), fv = std::floor(v);
      const int32_t x0 = wrap(int64_t(fu), sw), y0 = wrap(int64_t(fv), sh);
      const int32_t x1 = x0 + 1 == sw ? 0 : x0 + 1, y1 = y0 + 1 == sh ? 0 : y0 + 1;
      const int32_t wx = int32_t((u - fu) * 256), wy = int32_t((v - fv) * 256);
      const TColor32 c00 = src.Pixel(x0, y0), c10 = src.Pixel(x1, y0), c01 = src.Pixel(x0, y1), c11 = src.Pixel(x1, y1);
      const auto mix = [&](int shift) {
        const int32_t a = int32_t((c00.argb >> shift) & 0xFF), b = int32_t((c10.argb >> shift) & 0xFF);
        const int32_t c = int32_t((c01.argb >> shift) & 0xFF), d = int32_t((c11.argb >> shift) & 0xFF);
        const int32_t top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
        // The weights of each direction add up to 256, so the sum is scaled by 65536 and 32768
        // rounds it. The largest sum, 255 * 65536 + 32768, still fits in 32 bits. With 100 and 200
        // side by side in both rows and wx = 128, top and bottom are 38400 and the result is 150.
        return uint32_t((top * (256 - wy) + bottom * wy + 32768) >> 16);
      };
      row[x] = TColor32((mix(24) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0));
    }
  }
}

}  // namespace

namespace {
// src drawn through q onto dst within area (dst pixels), then laid onto dst by src's modes.
void DrawMapped(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation* affine, const QTransform& q,
                TRect area) {
  const bool wrap = affine && src.EdgeMode == TEdgeMode::emWrap;
  // A repeating picture covers the whole plane.
  area = wrap ? dst.ClipArea()
              : IntersectRect(TRect(area.Left - 1, area.Top - 1, area.Right + 1, area.Bottom + 1), dst.ClipArea());
  if (area.IsEmpty()) return;
  TBitmap32 layer;
  if (!layer.SetSize(area.Width(), area.Height())) return;
  if (wrap) {
    SampleWrapped(layer, area.Left, area.Top, src, *affine);
  } else {
    QImage img = layer.View();
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, src.Resampler != TResamplerType::rtNearest);
    p.setRenderHint(QPainter::Antialiasing, src.EdgeMode == TEdgeMode::emTransparent);
    // The layer's pixel (0, 0) stands for (area.Left, area.Top) of dst, so the shift comes after
    // q.
    p.setTransform(q * QTransform::fromTranslate(-area.Left, -area.Top));
    p.drawImage(QPointF(0, 0), src.View());
  }
  // The layer also covers pixels beside the mapped picture, so it is blended whatever src.DrawMode
  // says; src's combine mode carries over only when src itself blends.
  layer.DrawMode = TDrawMode::dmBlend;
  layer.CombineMode = src.DrawMode == TDrawMode::dmBlend ? src.CombineMode : TCombineMode::cmMerge;
  layer.MasterAlpha = src.MasterAlpha;
  DrawTo(layer, dst, area.Left, area.Top);
}
}  // namespace

void Transform(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t) {
  if (src.Empty() || dst.Empty()) return;
  // A matrix with NaN or infinity maps the picture nowhere.
  if (!std::all_of(&t.M[0][0], &t.M[0][0] + 6, [](double v) { return std::isfinite(v); })) return;
  DrawMapped(dst, src, &t, t.ToQTransform(),
             t.GetTransformedBoundsInt(FloatRect(0, 0, float(src.Width()), float(src.Height()))));
}

namespace gfx {
// The corners of quad must follow the order of from: top left, top right, bottom right, bottom
// left. False means a bad or degenerate quad or an empty bitmap. True does not promise visible
// pixels, since DrawMapped returns quietly when the area is clipped away or the layer cannot be
// allocated.
bool projectiveTransform(const TBitmap32& src, TBitmap32& dst, const std::array<TFloatPoint, 4>& quad) {
  if (src.Empty() || dst.Empty()) return false;
  QPolygonF to;
  for (const TFloatPoint& p : quad) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    to << QPointF(p.X, p.Y);
  }
  const double w = src.Width(), h = src.Height();
  const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
  QTransform q;
  if (!QTransform::quadToQuad(from, to, q) || !q.isInvertible()) return false;
  const QRectF b = to.boundingRect();
  constexpr double kLimit = 1e9;
  // Finite corners can still be far beyond int32_t. The limit keeps Trunc from saturating and
  // leaves room for the one-pixel margin in DrawMapped; written as a negated test, it refuses NaN
  // too.
  if (!(std::fabs(b.left()) < kLimit && std::fabs(b.right()) < kLimit && std::fabs(b.top()) < kLimit &&
        std::fabs(b.bottom()) < kLimit))
    return false;
  DrawMapped(dst, src, nullptr, q,
             TRect(Trunc(std::floor(b.left())), Trunc(std::floor(b.top())), Trunc(std::ceil(b.right())),
                   Trunc(std::ceil(b.bottom()))));
  return true;
}
}  // namespace gfx
