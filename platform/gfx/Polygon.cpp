#include "platform/gfx/Polygon.h"

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Blend.h"
#include "platform/gfx/ParallelRows.h"

namespace gfx {

void PolyPolygon::append(const PolyPolygon& other) {
  FContours.insert(FContours.end(), other.FContours.begin(), other.FContours.end());
}

bool PolyPolygon::isEmpty() const {
  return std::all_of(FContours.begin(), FContours.end(), [](const QPolygonF& c) { return c.isEmpty(); });
}

QRectF PolyPolygon::bounds() const {
  double l = std::numeric_limits<double>::infinity(), t = l;
  double r = -l, b = -l;
  for (const QPolygonF& c : FContours)
    for (const QPointF& p : c) {
      l = std::min(l, p.x());
      t = std::min(t, p.y());
      r = std::max(r, p.x());
      b = std::max(b, p.y());
    }
  if (l > r) return QRectF();
  return QRectF(QPointF(l, t), QPointF(r, b));
}

void PolyPolygon::offset(double dx, double dy) {
  for (QPolygonF& c : FContours) c.translate(dx, dy);
}

void PolyPolygon::transform(const QTransform& m) {
  for (QPolygonF& c : FContours) c = m.map(c);
}

QPainterPath PolyPolygon::toPath(FillRule rule) const {
  QPainterPath path;
  path.setFillRule(rule == FillRule::NonZero ? Qt::WindingFill : Qt::OddEvenFill);
  for (const QPolygonF& c : FContours) {
    if (c.isEmpty()) continue;
    path.addPolygon(c);
    path.closeSubpath();
  }
  return path;
}

void GradientLine(const QRectF& bounds, double angleDeg, QPointF& start, QPointF& stop) {
  // Counter-clockwise on a y-down screen: the direction (cos a, -sin a).
  const double a = angleDeg * std::numbers::pi / 180.0;
  const double dx = std::cos(a), dy = -std::sin(a);
  const double half = (bounds.width() * std::abs(dx) + bounds.height() * std::abs(dy)) / 2;
  const QPointF c = bounds.center();
  start = QPointF(c.x() - dx * half, c.y() - dy * half);
  stop = QPointF(c.x() + dx * half, c.y() + dy * half);
}

namespace {

QColor ToQColor(TColor32 c) { return QColor::fromRgba(c.argb); }

// The brush for a filler over a shape with the given bounds; NoBrush when nothing would show.
QBrush MakeBrush(const Filler& filler, const QRectF& bounds) {
  if (const auto* s = std::get_if<SolidFill>(&filler)) return QBrush(ToQColor(s->colour));
  if (const auto* g = std::get_if<GradientFill>(&filler)) {
    const size_t n = g->colours.size();
    if (n == 0) return QBrush(Qt::NoBrush);
    if (n == 1) return QBrush(ToQColor(g->colours[0]));
    const double angle = std::isfinite(g->angleDeg) ? g->angleDeg : 0.0;
    QPointF start, stop;
    GradientLine(bounds, angle, start, stop);
    QLinearGradient lg(start, stop);
    for (size_t i = 0; i < n; ++i) lg.setColorAt(double(i) / double(n - 1), ToQColor(g->colours[i]));
    lg.setSpread(QGradient::PadSpread);
    return QBrush(lg);
  }
  const auto& p = std::get<PatternFill>(filler);
  if (!p.pattern || p.pattern->Empty()) return QBrush(Qt::NoBrush);
  QBrush brush(p.pattern->View());
  const double ox = std::isfinite(p.origin.x()) ? p.origin.x() : 0.0;
  const double oy = std::isfinite(p.origin.y()) ? p.origin.y() : 0.0;
  brush.setTransform(QTransform::fromTranslate(ox, oy));
  return brush;
}

Qt::PenJoinStyle ToQtJoin(JoinStyle j) {
  switch (j) {
    case JoinStyle::Miter:
      return Qt::MiterJoin;
    case JoinStyle::Bevel:
      return Qt::BevelJoin;
    case JoinStyle::Round:
      break;
  }
  return Qt::RoundJoin;
}

// Runs fn on a thread of Qt's global pool and waits for it (on this thread when this is one of
// them, or no pool thread is free, or not wanted).
template <typename Fn>
void OnPoolThread(bool wanted, Fn&& fn) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (!wanted || !pool || pool->contains(QThread::currentThread())) {
    fn();
    return;
  }
  QSemaphore done;
  std::exception_ptr failure;
  const bool started = pool->tryStart([&] {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
    done.release();
  });
  if (!started) {
    fn();
    return;
  }
  done.acquire();
  if (failure) std::rethrow_exception(failure);
}

bool SpreadsOverThreads(const QBrush& brush) {
  const Qt::BrushStyle s = brush.style();
  return s == Qt::LinearGradientPattern || s == Qt::RadialGradientPattern || s == Qt::ConicalGradientPattern ||
         s == Qt::TexturePattern;
}

// Paints with a QPainter into a premultiplied scratch image covering area (clipped to the
// bitmap's clip rectangle), then merges the result into the bitmap ("over" on straight ARGB,
// Blend.h). Qt paints premultiplied images fastest; painting straight ARGB directly costs a
// conversion of the whole picture on every call. Pixels the shape leaves at alpha 0 keep their
// bytes exactly.
//
// Qt hands the spans of a gradient or pattern fill to its global thread pool batch by batch;
// for the many small batches of lettering that costs far more in waking threads than it
// saves. With `pooled` the painting runs on one of the pool's own threads, where Qt keeps the
// spans to that thread: the same pixels, one hand-over instead of dozens.
template <typename Paint>
void PaintOnto(TBitmap32& bitmap, const QRectF& area, bool antialias, bool pooled, Paint&& paint) {
  if (bitmap.Empty() || !area.isValid()) return;
  const TRect bounds = bitmap.BoundsRect();
  const TRect& c = bitmap.ClipRect;
  const double l = std::floor(area.left()), t = std::floor(area.top());
  const double r = std::ceil(area.right()) + 1, b = std::ceil(area.bottom()) + 1;
  const int x0 = std::max({c.Left, bounds.Left, int(std::clamp(l, -1e9, 1e9))});
  const int y0 = std::max({c.Top, bounds.Top, int(std::clamp(t, -1e9, 1e9))});
  const int x1 = std::min({c.Right, bounds.Right, int(std::clamp(r, -1e9, 1e9))});
  const int y1 = std::min({c.Bottom, bounds.Bottom, int(std::clamp(b, -1e9, 1e9))});
  if (x1 <= x0 || y1 <= y0) return;
  QImage scratch(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
  if (scratch.isNull()) return;
  scratch.fill(Qt::transparent);
  OnPoolThread(pooled, [&] {
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.translate(-x0, -y0);
    paint(painter);
  });
  // Only the pixels the shape touched are merged: the scratch is mostly empty around the
  // letters, and an opaque pixel simply replaces the bitmap's.
  const int n = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(scratch.constScanLine(y - y0));
    TColor32* d = bitmap.ScanLine(y) + x0;
    for (int x = 0; x < n; ++x) {
      const QRgb p = s[x];
      const uint32_t a = qAlpha(p);
      if (a == 0) continue;
      d[x] = a == 255 ? TColor32(p) : MergeReg(TColor32(qUnpremultiply(p)), d[x]);
    }
  }
}

// The one pen outline of the program's lines: half the width each side, mitres cut at 4 widths.
QPainterPath PenOutline(const QPainterPath& path, double width, Qt::PenJoinStyle join, Qt::PenCapStyle cap) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(join);
  stroker.setCapStyle(cap);
  stroker.setMiterLimit(4.0);
  return stroker.createStroke(path);
}

// The area a closed line of the given width covers, as one winding path. Filling it (rather
// than stroking with a pen) keeps widths under one pixel exact, where Qt's pen would fall back
// to a one-pixel hairline, and paints overlapping parts once.
QPainterPath Outline(const QPainterPath& path, double width, Qt::PenJoinStyle join) {
  QPainterPath outline = PenOutline(path, width, join, Qt::FlatCap);
  outline.setFillRule(Qt::WindingFill);
  return outline;
}

// The contours split into groups whose bounds, grown by margin, do not touch one another.
// Filling the groups one by one gives the same picture as filling the whole shape (no
// contour of one group reaches another), and Qt's scanline rasteriser is far quicker on
// several small paths than on one path spanning a long caption.
std::vector<QPainterPath> Groups(const PolyPolygon& shape, FillRule rule, double margin) {
  const std::vector<QPolygonF>& cs = shape.contours();
  std::vector<QRectF> box;
  std::vector<size_t> parent;
  for (const QPolygonF& c : cs) {
    box.push_back(c.isEmpty() ? QRectF() : c.boundingRect().adjusted(-margin, -margin, margin, margin));
    parent.push_back(parent.size());
  }
  auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // Contours come glyph by glyph, so a sweep over boxes sorted by left edge finds overlaps fast.
  std::vector<size_t> order(cs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return box[a].left() < box[b].left(); });
  for (size_t oi = 0; oi < order.size(); ++oi) {
    const size_t i = order[oi];
    if (cs[i].isEmpty()) continue;
    for (size_t oj = oi + 1; oj < order.size() && box[order[oj]].left() <= box[i].right(); ++oj) {
      const size_t j = order[oj];
      if (cs[j].isEmpty() || box[j].top() > box[i].bottom() || box[j].bottom() < box[i].top()) continue;
      parent[root(j)] = root(i);
    }
  }
  std::vector<QPainterPath> paths;
  std::vector<int> slot(cs.size(), -1);
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i].isEmpty()) continue;
    const size_t r = root(i);
    if (slot[r] < 0) {
      slot[r] = int(paths.size());
      paths.emplace_back();
      paths.back().setFillRule(rule == FillRule::NonZero ? Qt::WindingFill : Qt::OddEvenFill);
    }
    QPainterPath& p = paths[size_t(slot[r])];
    p.addPolygon(cs[i]);
    p.closeSubpath();
  }
  return paths;
}

// The closed lines of all contours, group by group: groups lie further apart than the lines
// reach, so no pixel is painted twice, and Qt's rasteriser is far quicker on several short
// stroke outlines than on one long one.
void StrokeContours(TBitmap32& bitmap, const PolyPolygon& shape, double width, Qt::PenJoinStyle join,
                    const QBrush& brush, bool antialias) {
  const double reach = width / 2 * (join == Qt::MiterJoin ? 4.0 : 1.0) + 1;  // a mitre's tip
  if (brush.style() == Qt::SolidPattern) {
    // No pixel belongs to two groups, so each group can be painted and merged on its own, the
    // groups side by side on the cores: the same pixels as painting them together (a solid
    // colour does not depend on where the scratch picture starts; a gradient might by a level).
    const std::vector<QPainterPath> groups = Groups(shape, FillRule::NonZero, reach);
    std::vector<QRectF> areas;
    areas.reserve(groups.size());
    double pixels = 0;
    for (const QPainterPath& g : groups) {
      areas.push_back(g.boundingRect().adjusted(-reach, -reach, reach, reach));
      pixels += areas.back().width() * areas.back().height();
    }
    if (groups.empty()) return;
    // Rasterising a stroke costs about sixteen times a plain pass over its pixels.
    const int64_t perGroup = int64_t(std::min(pixels * 16 / double(groups.size()), 1e12));
    ParallelRowBlocks(
        int32_t(groups.size()), perGroup, 0,
        [&](TRowBlocks& blocks) {
          for (int32_t from, to; blocks.Take(from, to);)
            for (int32_t g = from; g < to; ++g)
              PaintOnto(bitmap, areas[size_t(g)], antialias, false,
                        [&](QPainter& painter) { painter.fillPath(Outline(groups[size_t(g)], width, join), brush); });
        },
        1);
    return;
  }
  const QRectF area = shape.bounds().adjusted(-reach, -reach, reach, reach);
  PaintOnto(bitmap, area, antialias, SpreadsOverThreads(brush), [&](QPainter& painter) {
    for (const QPainterPath& path : Groups(shape, FillRule::NonZero, reach))
      painter.fillPath(Outline(path, width, join), brush);
  });
}

bool AllFinite(const PolyPolygon& shape) {
  for (const QPolygonF& c : shape.contours())
    for (const QPointF& p : c)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return true;
}

}  // namespace

void fill(TBitmap32& bitmap, const PolyPolygon& shape, const Filler& filler, FillRule rule, bool antialias,
          std::optional<TColor32> edgeColour) {
  if (shape.isEmpty() || !AllFinite(shape)) return;
  const QRectF bounds = shape.bounds();
  const QBrush brush = MakeBrush(filler, bounds);
  if (brush.style() != Qt::NoBrush)
    PaintOnto(bitmap, bounds, antialias, SpreadsOverThreads(brush), [&](QPainter& painter) {
      for (const QPainterPath& path : Groups(shape, rule, 0.0)) painter.fillPath(path, brush);
    });
  if (edgeColour && edgeColour->A() != 0)
    StrokeContours(bitmap, shape, 1.0, Qt::MiterJoin, QBrush(ToQColor(*edgeColour)), antialias);
}

void stroke(TBitmap32& bitmap, const PolyPolygon& shape, double width, JoinStyle join, const Filler& filler,
            bool antialias) {
  // Qt draws a width of 0 as a cosmetic hairline; a contour line of no width draws nothing here.
  if (!(width > 0) || !std::isfinite(width) || shape.isEmpty() || !AllFinite(shape)) return;
  const QRectF b = shape.bounds().adjusted(-width / 2, -width / 2, width / 2, width / 2);
  const QBrush brush = MakeBrush(filler, b);
  if (brush.style() != Qt::NoBrush) StrokeContours(bitmap, shape, width, ToQtJoin(join), brush, antialias);
}

}  // namespace gfx

namespace gfx {

PolyPolygon outlineContour(const QPolygonF& contour, double width, JoinStyle join, EndStyle end) {
  if (contour.size() < 2 || !(width > 0) || !std::isfinite(width)) return {};
  for (const QPointF& p : contour)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return {};
  QPainterPath path;
  path.moveTo(contour[0]);
  for (qsizetype i = 1; i < contour.size(); ++i) path.lineTo(contour[i]);
  if (end == EndStyle::Closed) path.closeSubpath();
  const Qt::PenCapStyle cap = end == EndStyle::Square  ? Qt::SquareCap
                              : end == EndStyle::Round ? Qt::RoundCap
                                                       : Qt::FlatCap;
  // Simplified, so the pieces of the stroke become one outline per edge and either fill rule
  // fills the band once.
  const QPainterPath outline = PenOutline(path, width, ToQtJoin(join), cap).simplified();
  PolyPolygon out;
  for (QPolygonF& poly : outline.toSubpathPolygons()) {
    if (poly.size() > 1 && poly.front() == poly.back()) poly.removeLast();
    if (poly.size() >= 3) out.add(std::move(poly));
  }
  return out;
}

}  // namespace gfx
