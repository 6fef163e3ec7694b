/*
 * Flattens curves into polylines by recursive halving. Each entry point puts the first control
 * point into the output and hands its pieces to Cubic, quadratics after conversion to the same
 * curve in cubic form. Cubic appends only what follows its start point, so joints between pieces
 * are not repeated.
 */
#include "platform/gfx/Curves.h"

#include <cmath>

namespace gfx {

namespace {

QPointF Mid(QPointF a, QPointF b) { return (a + b) / 2; }

// Appends the cubic's points after p0 (which is already in out).
void Cubic(QPolygonF& out, QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth) {
  // Zero when the four points are evenly spaced on a line, as with x = 0, 1, 2, 3; then only p3 is
  // added.
  const double flat = std::fabs(p0.x() - 2 * p1.x() + p2.x()) + std::fabs(p1.x() - 2 * p2.x() + p3.x()) +
                      std::fabs(p0.y() - 2 * p1.y() + p2.y()) + std::fabs(p1.y() - 2 * p2.y() + p3.y());
  // The negated test also stops on NaN, which would otherwise split down to the depth limit, 65536
  // points for one segment.
  if (!(flat >= 0.5) || depth >= kMaxCurveDepth) {
    out << p3;
    return;
  }
  const QPointF a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
  const QPointF d = Mid(a, b), e = Mid(b, c), m = Mid(d, e);
  // The first half goes first to keep the points in order, and it appends m, where the second half
  // starts.
  Cubic(out, p0, a, d, m, depth + 1);
  Cubic(out, m, e, c, p3, depth + 1);
}

void Quadratic(QPolygonF& out, QPointF p0, QPointF p1, QPointF p2) {
  // The same curve as a cubic: controls two thirds of the way to the quadratic's control.
  Cubic(out, p0, p0 + (p1 - p0) * (2.0 / 3), p2 + (p1 - p2) * (2.0 / 3), p2, 0);
}

}  // namespace

QPolygonF flattenCubicBezier(const QPolygonF& points) {
  const qsizetype n = points.size();
  if (n < 4 || (n - 1) % 3 != 0) return {};
  QPolygonF out{points[0]};
  for (qsizetype i = 0; i + 3 < n; i += 3) Cubic(out, points[i], points[i + 1], points[i + 2], points[i + 3], 0);
  return out;
}

QPolygonF flattenCubicSpline(const QPolygonF& points) {
  const qsizetype n = points.size();
  if (n < 4 || n % 2 != 0) return {};
  QPolygonF out{points[0]};
  for (qsizetype i = 0; i + 1 < n; ++i) {
    // At either end the missing neighbour is replaced by the end point itself.
    const QPointF p0 = points[i > 0 ? i - 1 : 0], p1 = points[i], p2 = points[i + 1];
    const QPointF p3 = points[i + 2 < n ? i + 2 : n - 1];
    // Both segments at a joint use the same neighbour difference, so their directions agree. For x
    // = 0, 6, 12, 18 the middle segment gets controls 8 and 10.
    Cubic(out, p1, p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2, 0);
  }
  return out;
}

QPolygonF flattenQuadraticBezier(const QPolygonF& points) {
  const qsizetype n = points.size();
  if (n < 3 || n % 2 == 0) return {};
  QPolygonF out{points[0]};
  for (qsizetype i = 0; i + 2 < n; i += 2) Quadratic(out, points[i], points[i + 1], points[i + 2]);
  return out;
}

QPolygonF flattenQuadraticSpline(const QPolygonF& points) {
  const qsizetype n = points.size();
  if (n < 3) return {};
  QPolygonF out{points[0]};
  QPointF from = points[0];
  for (qsizetype i = 1; i + 1 < n; ++i) {
    // Four points give two pieces: the first ends midway between points 1 and 2, the second at
    // point 3.
    const QPointF to = i + 2 < n ? Mid(points[i], points[i + 1]) : points[i + 1];
    Quadratic(out, from, points[i], to);
    from = to;
  }
  return out;
}

}  // namespace gfx
