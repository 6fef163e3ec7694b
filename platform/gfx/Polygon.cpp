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
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <numbers>
#include <thread>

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

// Qt paints premultiplied images fastest; painting straight ARGB directly costs a conversion of
// the whole picture on every call. So each shape is painted into a premultiplied picture of its
// own and merged into the bitmap afterwards ("over" on straight ARGB, Blend.h). Pixels the
// shape leaves at alpha 0 keep their bytes exactly.
//
// Qt hands the spans of a gradient or pattern fill to its global thread pool batch by batch;
// for the many small batches of lettering that costs far more in waking threads than it
// saves. Such a painting runs on one of the pool's own threads, where Qt keeps the spans to
// that thread: the same pixels, one hand-over instead of dozens.
bool SpreadsOverThreads(const QBrush& brush) {
  const Qt::BrushStyle s = brush.style();
  return s == Qt::LinearGradientPattern || s == Qt::RadialGradientPattern || s == Qt::ConicalGradientPattern ||
         s == Qt::TexturePattern;
}

// Runs fn on a thread of Qt's global pool and waits for it (on this thread when this is one of
// them, or no pool thread is free).
template <typename Fn>
void OnPoolThread(Fn&& fn) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (!pool || pool->contains(QThread::currentThread())) {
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

// Only the pixels a picture covers are merged: it is mostly empty around the letters, and an
// opaque pixel simply replaces the bitmap's. With shade, the picture's alpha in that colour.
void MergePicture(TBitmap32& bitmap, const QImage& image, int32_t px, int32_t py, const TColor32* shade,
                  int32_t rowFrom, int32_t rowTo) {
  if (image.isNull() || bitmap.Empty()) return;
  const TRect c = bitmap.ClipArea();
  const int32_t x0 = std::max(c.Left, px), x1 = std::min(c.Right, px + int32_t(image.width()));
  const int32_t y0 = std::max({c.Top, py, rowFrom}), y1 = std::min({c.Bottom, py + int32_t(image.height()), rowTo});
  if (x1 <= x0 || y1 <= y0) return;
  const int32_t n = x1 - x0;
  const uint32_t shadeA = shade ? shade->A() : 0, shadeRgb = shade ? shade->argb & 0x00FFFFFFu : 0;
  for (int32_t y = y0; y < y1; ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y - py)) + (x0 - px);
    TColor32* d = bitmap.ScanLine(y) + x0;
    if (shade) {
      for (int32_t x = 0; x < n; ++x) {
        const uint32_t a = shadeA == 255 ? qAlpha(s[x]) : MulDiv255(qAlpha(s[x]), shadeA);
        if (a == 0) continue;
        const TColor32 f(shadeRgb | a << 24);
        d[x] = a == 255 ? f : MergeReg(f, d[x]);
      }
      continue;
    }
    for (int32_t x = 0; x < n; ++x) {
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

bool AllFinite(const PolyPolygon& shape) {
  for (const QPolygonF& c : shape.contours())
    for (const QPointF& p : c)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return true;
}

}  // namespace

bool PaintedShape::isEmpty() const {
  return std::all_of(FPieces.begin(), FPieces.end(), [](const Piece& p) { return p.image.isNull(); });
}

void PaintedShape::mergeInto(TBitmap32& bitmap, int32_t dx, int32_t dy) const {
  mergeRows(bitmap, dx, dy, 0, bitmap.Height());
}

void PaintedShape::mergeRows(TBitmap32& bitmap, int32_t dx, int32_t dy, int32_t rowFrom, int32_t rowTo,
                             const TColor32* shade) const {
  for (const Piece& p : FPieces) MergePicture(bitmap, p.image, p.x + dx, p.y + dy, shade, rowFrom, rowTo);
}

namespace {
// What rasterising costs per pixel of a shape's area, against a plain pass over it: a stroke's
// outline about sixteen times, a gradient or pattern fill about four.
constexpr double kStrokeCost = 16, kShadedFillCost = 4;
}  // namespace

void PaintBatch::add(PaintedShape& target, const QRectF& area, bool antialias, bool pooled, double costPerPixel,
                     std::function<void(QPainter&)> paint) {
  const double w = std::clamp(area.width(), 0.0, double(FArea.Right - FArea.Left));
  const double h = std::clamp(area.height(), 0.0, double(FArea.Bottom - FArea.Top));
  FJobs.push_back(Job{&target, target.FPieces.size(), area, antialias, pooled, w * h * costPerPixel, std::move(paint)});
  target.FPieces.emplace_back();
}

const PaintedShape& PaintBatch::fill(const PolyPolygon& shape, const Filler& filler, FillRule rule, bool antialias) {
  PaintedShape& out = FShapes.emplace_back();
  if (shape.isEmpty() || !AllFinite(shape)) return out;
  const QRectF bounds = shape.bounds();
  const QBrush brush = MakeBrush(filler, bounds);
  if (brush.style() == Qt::NoBrush) return out;
  const bool shaded = SpreadsOverThreads(brush);
  // Groups a pixel apart, each a picture of its own painted side by side with the others: no
  // pixel belongs to two of them, and the brush stays in the shape's coordinates.
  for (QPainterPath& g : Groups(shape, rule, 1.0)) {
    const QRectF area = g.boundingRect();
    add(out, area, antialias, shaded, shaded ? kShadedFillCost : 1,
        [g = std::move(g), brush](QPainter& painter) { painter.fillPath(g, brush); });
  }
  return out;
}

const PaintedShape& PaintBatch::stroke(const PolyPolygon& shape, double width, JoinStyle join, const Filler& filler,
                                       bool antialias) {
  PaintedShape& out = FShapes.emplace_back();
  // Qt draws a width of 0 as a cosmetic hairline; a contour line of no width draws nothing here.
  if (!(width > 0) || !std::isfinite(width) || shape.isEmpty() || !AllFinite(shape)) return out;
  const QBrush brush = MakeBrush(filler, shape.bounds().adjusted(-width / 2, -width / 2, width / 2, width / 2));
  if (brush.style() == Qt::NoBrush) return out;
  const Qt::PenJoinStyle qjoin = ToQtJoin(join);
  const double reach = width / 2 * (qjoin == Qt::MiterJoin ? 4.0 : 1.0) + 1;  // a mitre's tip
  // Group by group: groups lie further apart than the lines reach, so no pixel is painted twice,
  // and Qt's rasteriser is far quicker on several short stroke outlines than on one long one.
  std::vector<QPainterPath> groups = Groups(shape, FillRule::NonZero, reach);
  if (brush.style() == Qt::SolidPattern) {
    // No pixel belongs to two groups, so each group is a picture of its own, painted side by
    // side with the others: the same pixels as painting them together (a solid colour does not
    // depend on where the picture starts; a gradient might by a level).
    for (QPainterPath& g : groups)
      add(out, g.boundingRect().adjusted(-reach, -reach, reach, reach), antialias, false, kStrokeCost,
          [g = std::move(g), width, qjoin, brush](QPainter& painter) {
            painter.fillPath(Outline(g, width, qjoin), brush);
          });
    return out;
  }
  add(out, shape.bounds().adjusted(-reach, -reach, reach, reach), antialias, SpreadsOverThreads(brush), kStrokeCost,
      [groups = std::move(groups), width, qjoin, brush](QPainter& painter) {
        for (const QPainterPath& path : groups) painter.fillPath(Outline(path, width, qjoin), brush);
      });
  return out;
}

void PaintBatch::paint(Job& job) const {
  const QRectF& area = job.area;
  if (!area.isValid()) return;
  const double l = std::floor(area.left()), t = std::floor(area.top());
  const double r = std::ceil(area.right()) + 1, b = std::ceil(area.bottom()) + 1;
  const int32_t x0 = std::max(FArea.Left, int32_t(std::clamp(l, -1e9, 1e9)));
  const int32_t y0 = std::max(FArea.Top, int32_t(std::clamp(t, -1e9, 1e9)));
  const int32_t x1 = std::min(FArea.Right, int32_t(std::clamp(r, -1e9, 1e9)));
  const int32_t y1 = std::min(FArea.Bottom, int32_t(std::clamp(b, -1e9, 1e9)));
  if (x1 <= x0 || y1 <= y0) return;
  QImage picture(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return;
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, job.antialias);
    painter.translate(-x0, -y0);
    job.paint(painter);
  }
  job.target->FPieces[job.piece] = PaintedShape::Piece{std::move(picture), x0, y0};
}

void PaintBatch::run() {
  std::vector<Job> jobs = std::move(FJobs);
  FJobs.clear();
  if (jobs.empty()) return;
  QThreadPool* pool = QThreadPool::globalInstance();
  const bool inPool = !pool || pool->contains(QThread::currentThread());
  double total = 0;
  for (const Job& j : jobs) total += j.cost;
  int32_t threads = int32_t(std::max(1u, std::thread::hardware_concurrency()));
  threads = int32_t(std::min<double>({double(threads), double(jobs.size()), std::max(1.0, total / (1 << 18))}));
  if (inPool || threads <= 1) {
    // The gradients and patterns go over in one hand-over together, not one each.
    bool anyPooled = false;
    for (Job& j : jobs) {
      if (j.pooled && !inPool)
        anyPooled = true;
      else
        paint(j);
    }
    if (anyPooled)
      OnPoolThread([&] {
        for (Job& j : jobs)
          if (j.pooled) paint(j);
      });
    return;
  }
  // The dearest first, so that no thread is left with a large one at the end. Gradients and
  // patterns go to the pool's threads only (see SpreadsOverThreads); the rest to any thread.
  std::vector<Job*> shaded, plain;
  for (Job& j : jobs) (j.pooled ? shaded : plain).push_back(&j);
  const auto dearer = [](const Job* a, const Job* b) { return a->cost > b->cost; };
  std::stable_sort(shaded.begin(), shaded.end(), dearer);
  std::stable_sort(plain.begin(), plain.end(), dearer);
  std::atomic<size_t> nextShaded{0}, nextPlain{0};
  const auto takeAll = [this](std::vector<Job*>& list, std::atomic<size_t>& next) {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < list.size();) paint(*list[i]);
  };
  QSemaphore done;
  std::exception_ptr failure;
  std::mutex failureLock;
  const int32_t wanted = std::max<int32_t>(threads - 1, shaded.empty() ? 0 : 1);
  int32_t helpers = 0;
  for (; helpers < wanted; ++helpers)
    if (!pool->tryStart([&] {
          try {
            takeAll(shaded, nextShaded);
            takeAll(plain, nextPlain);
          } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            failure = std::current_exception();
          }
          done.release();
        }))
      break;  // the pool is busy: the helpers started share the work
  std::exception_ptr own;
  try {
    takeAll(plain, nextPlain);
    if (helpers == 0) takeAll(shaded, nextShaded);
  } catch (...) {
    own = std::current_exception();
  }
  done.acquire(helpers);
  if (own) std::rethrow_exception(own);
  if (failure) std::rethrow_exception(failure);
}

void fill(TBitmap32& bitmap, const PolyPolygon& shape, const Filler& filler, FillRule rule, bool antialias,
          std::optional<TColor32> edgeColour) {
  if (bitmap.Empty()) return;
  PaintBatch batch(bitmap.ClipArea());
  const PaintedShape& inside = batch.fill(shape, filler, rule, antialias);
  const PaintedShape* edge = edgeColour && edgeColour->A() != 0
                                 ? &batch.stroke(shape, 1.0, JoinStyle::Miter, SolidFill{*edgeColour}, antialias)
                                 : nullptr;
  batch.run();
  inside.mergeInto(bitmap);
  if (edge) edge->mergeInto(bitmap);
}

void stroke(TBitmap32& bitmap, const PolyPolygon& shape, double width, JoinStyle join, const Filler& filler,
            bool antialias) {
  if (bitmap.Empty()) return;
  PaintBatch batch(bitmap.ClipArea());
  const PaintedShape& line = batch.stroke(shape, width, join, filler, antialias);
  batch.run();
  line.mergeInto(bitmap);
}

double MiterReach(const QPolygonF& contour, double width) {
  const double half = width / 2;
  // Consecutive equal points make no side; the ring of the others, closed.
  std::vector<QPointF> p;
  p.reserve(size_t(contour.size()));
  for (const QPointF& q : contour)
    if (p.empty() || q != p.back()) p.push_back(q);
  while (p.size() > 1 && p.front() == p.back()) p.pop_back();
  const size_t n = p.size();
  if (n < 2) return half;
  // Qt keeps a mitre up to 4 widths from the corner and cuts a longer one a little beyond that.
  const double cut = 4.5 * width;
  const auto tip = [&](const QPointF& from, const QPointF& at, const QPointF& to) {
    const QPointF u = at - from, v = to - at;
    const double lu = std::hypot(u.x(), u.y()), lv = std::hypot(v.x(), v.y());
    if (!(lu > 0) || !(lv > 0)) return half;
    const double turn = std::clamp((u.x() * v.x() + u.y() * v.y()) / (lu * lv), -1.0, 1.0);
    const double c = std::sqrt((1 + turn) / 2);  // cosine of half the turn
    return c * cut > half ? std::max(half, half / c) : cut;
  };
  // Sides shorter than this may be passed over by the stroker, which then joins the sides
  // around them: those corners count as well.
  constexpr double kShort = 0.01;
  const auto far = [&](size_t i, int step) {
    size_t j = i;
    for (size_t k = 1; k < n; ++k) {
      j = (j + n + size_t(step)) % n;
      const QPointF d = p[j] - p[i];
      if (std::hypot(d.x(), d.y()) >= kShort) break;
    }
    return j;
  };
  double reach = half;
  for (size_t i = 0; i < n; ++i) {
    reach = std::max(reach, tip(p[(i + n - 1) % n], p[i], p[(i + 1) % n]));
    reach = std::max(reach, tip(p[far(i, -1)], p[i], p[far(i, 1)]));
  }
  return reach;
}

PolyPolygon EdgesShowingBeside(const PolyPolygon& shape, double coverWidth) {
  // A pixel the edge line touches lies within the line's reach plus a pixel's diagonal of the
  // contour; the cover paints it in full when that is inside its half width, less a margin for
  // the flattening of its round joins.
  constexpr double kMargin = 0.25;
  const double inner = coverWidth / 2 - std::numbers::sqrt2 - kMargin;
  PolyPolygon out;
  for (const QPolygonF& c : shape.contours())
    if (!c.isEmpty() && !(MiterReach(c, 1.0) <= inner)) out.add(c);
  return out;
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
