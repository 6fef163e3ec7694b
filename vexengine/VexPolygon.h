#pragma once
// The engine's polygon: contours of 16.16 fixed-point points with the antialiasing, closed and
// fill-rule settings the fills read, turned into the platform's float contours to paint.

#include <utility>
#include <vector>

#include "platform/gfx/Fixed.h"
#include "platform/gfx/Polygon.h"

using TArrayOfFixedPoint = std::vector<TFixedPoint>;

class TPolygon32 {
 public:
  bool Antialiased = true;
  bool Closed = true;
  gfx::FillRule FillMode = gfx::FillRule::NonZero;

  const std::vector<TArrayOfFixedPoint>& Points() const { return mPoints; }
  // Appends to the last contour (a first one is begun when there is none).
  void Add(TFixedPoint p);
  void AddPoints(const TArrayOfFixedPoint& points);
  // Begins a new contour.
  void NewLine();
  // Appends a whole contour of its own.
  void AddContour(TArrayOfFixedPoint&& points) { mPoints.push_back(std::move(points)); }
  void Clear() { mPoints.clear(); }
  // Antialiasing, closed flag and fill mode, not the contours.
  void CopyPropertiesTo(TPolygon32& dst) const;
  // The contours as float polygons (contours of fewer than one point dropped).
  gfx::PolyPolygon ToPolyPolygon() const;
  static QPolygonF ToQPolygon(const TArrayOfFixedPoint& points);

 private:
  std::vector<TArrayOfFixedPoint> mPoints;
};
