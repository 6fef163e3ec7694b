#pragma once
// Curve points for a list of control points: cubic and quadratic Bézier chains and two spline
// forms, flattened into polylines. Each returns no points when the list breaks its count rule.
// Subdivision stops at a depth of 16, so hostile points cannot make it run away.

#include <QPointF>
#include <QPolygonF>

namespace gfx {

inline constexpr int kMaxCurveDepth = 16;

// Anchor, control, control, anchor, ...: at least 4 points and 3n + 1 of them. Each segment is
// split at its midpoint until the summed absolute second differences of its four points fall
// below 0.5.
QPolygonF flattenCubicBezier(const QPolygonF& points);
// An even count of at least 4: a smooth curve through every point (Catmull-Rom segments).
QPolygonF flattenCubicSpline(const QPolygonF& points);
// Anchor, control, anchor, ...: an odd count of at least 3.
QPolygonF flattenQuadraticBezier(const QPolygonF& points);
// At least 3 points: the points are the controls of quadratic pieces joined at the midpoints
// between them, from the first point to the last.
QPolygonF flattenQuadraticSpline(const QPolygonF& points);

}  // namespace gfx
