/*
 * Gathers contours of fixed-point points and converts them to the float contours that the platform
 * fills.
 */
#include "vexengine/VexPolygon.h"

void TPolygon32::Add(TFixedPoint p) {
  if (mPoints.empty()) mPoints.emplace_back();
  mPoints.back().push_back(p);
}

void TPolygon32::AddPoints(const TArrayOfFixedPoint& points) {
  if (mPoints.empty()) mPoints.emplace_back();
  mPoints.back().insert(mPoints.back().end(), points.begin(), points.end());
}

// Needed between contours built point by point, since Add extends the last one. A contour left
// empty is harmless to ToPolyPolygon, which skips it.
void TPolygon32::NewLine() { mPoints.emplace_back(); }

void TPolygon32::CopyPropertiesTo(TPolygon32& dst) const {
  dst.Antialiased = Antialiased;
  dst.Closed = Closed;
  dst.FillMode = FillMode;
}

QPolygonF TPolygon32::ToQPolygon(const TArrayOfFixedPoint& points) {
  QPolygonF poly;
  poly.reserve(qsizetype(points.size()));
  for (const TFixedPoint& p : points) poly.append(QPointF(FixedToFloat(p.X), FixedToFloat(p.Y)));
  return poly;
}

gfx::PolyPolygon TPolygon32::ToPolyPolygon() const {
  gfx::PolyPolygon out;
  for (const auto& c : mPoints)
    if (!c.empty()) out.add(ToQPolygon(c));
  return out;
}
