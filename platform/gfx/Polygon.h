#pragma once
// Closed polygon contours and their rasterisation onto a TBitmap32: solid, multi-colour linear
// gradient and tiled pattern fills, a 1-pixel edge line, thick closed outlines. Drawn with
// QPainter on the bitmap's zero-copy view, source-over ("over" on straight ARGB), so pixels
// the shape does not touch keep their exact bytes, including the RGB of alpha-0 pixels.

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <QImage>

#include "platform/core/Types.h"
#include "platform/gfx/Affine.h"

class QPainter;
class TBitmap32;

namespace gfx {

enum class FillRule { NonZero, EvenOdd };
enum class JoinStyle { Miter, Bevel, Round };
enum class EndStyle { Butt, Square, Round, Closed };

// One or more closed contours in float pixel coordinates (y down). A contour is closed
// implicitly: its last point joins its first.
class PolyPolygon {
 public:
  PolyPolygon() = default;
  explicit PolyPolygon(std::vector<QPolygonF> contours) : FContours(std::move(contours)) {}

  void add(QPolygonF contour) { FContours.push_back(std::move(contour)); }
  void append(const PolyPolygon& other);
  void clear() { FContours.clear(); }

  bool isEmpty() const;  // no contour with at least one point
  size_t count() const { return FContours.size(); }
  const QPolygonF& operator[](size_t i) const { return FContours[i]; }
  const std::vector<QPolygonF>& contours() const { return FContours; }

  // Smallest rectangle holding every point; an empty QRectF when there is none.
  QRectF bounds() const;
  void offset(double dx, double dy);
  void transform(const QTransform& m);
  void transform(const TAffineTransformation& t) { transform(t.ToQTransform()); }

  // The contours as one path with every subpath closed.
  QPainterPath toPath(FillRule rule = FillRule::NonZero) const;

 private:
  std::vector<QPolygonF> FContours;
};

// What a shape is painted with.
struct SolidFill {
  TColor32 colour;
};

// Colours evenly spaced across the shape's bounds, along the direction angleDeg, which turns
// counter-clockwise on screen: at 0 the first colour is at the left, at 45 it lies towards
// the bottom-left and the last colour towards the top-right.
struct GradientFill {
  std::vector<TColor32> colours;
  double angleDeg = 0;
};

// A bitmap tiled over the plane with its top-left corner at origin. The bitmap must stay alive
// for the duration of the fill call.
struct PatternFill {
  const TBitmap32* pattern = nullptr;
  QPointF origin;
};

using Filler = std::variant<SolidFill, GradientFill, PatternFill>;

// Fills the shape inside the bitmap's clip rectangle. When edgeColour is given with an alpha
// other than 0, every contour is also traced as a 1-pixel line in that colour. Contours with
// fewer than three points fill nothing.
void fill(TBitmap32& bitmap, const PolyPolygon& shape, const Filler& filler, FillRule rule = FillRule::NonZero,
          bool antialias = true, std::optional<TColor32> edgeColour = std::nullopt);

// Draws every contour as a closed line of the given width, centred on the contour. A width
// that is not a positive finite number draws nothing. Overlapping parts are painted once.
void stroke(TBitmap32& bitmap, const PolyPolygon& shape, double width, JoinStyle join, const Filler& filler,
            bool antialias = true);

// The outline of a pen of the given width drawn along contour (half the width each side): for
// EndStyle::Closed the contour is closed and the result holds its outer and inner edges, so an
// even-odd or non-zero fill gives the band; otherwise the ends are butt, square or round. The
// result's contours never overlap. Empty for fewer than two points or a width that is not a
// positive finite number.
PolyPolygon outlineContour(const QPolygonF& contour, double width, JoinStyle join, EndStyle end);

// Shapes painted apart from any bitmap (premultiplied pictures at whole-pixel places), to be
// merged into bitmaps afterwards the way fill and stroke merge them, in any number of places:
// a drop shadow is the same coverage one offset further.
class PaintedShape {
 public:
  bool isEmpty() const;
  // "Over" into the bitmap inside its clip rectangle, every picture moved by (dx, dy).
  void mergeInto(TBitmap32& bitmap, int32_t dx = 0, int32_t dy = 0) const;
  // The same into the rows [rowFrom, rowTo) only, so that several threads can merge a bitmap's
  // rows. With shade, in that one colour: each pixel's alpha (times the colour's) with the
  // colour's RGB, as painting the shape in that colour gives when its own colours are opaque.
  void mergeRows(TBitmap32& bitmap, int32_t dx, int32_t dy, int32_t rowFrom, int32_t rowTo,
                 const TColor32* shade = nullptr) const;

 private:
  friend class PaintBatch;
  struct Piece {
    QImage image;
    int32_t x = 0, y = 0;
  };
  std::vector<Piece> FPieces;
};

// Fills and strokes gathered first and painted together over the cores (each its own
// pictures, so no order among them matters); run paints them. A batch paints what lies inside
// area only. The shapes returned stay valid while the batch lives.
class PaintBatch {
 public:
  explicit PaintBatch(const TRect& area) : FArea(area) {}
  PaintBatch(const PaintBatch&) = delete;
  PaintBatch& operator=(const PaintBatch&) = delete;

  // As fill without an edge line, and stroke.
  const PaintedShape& fill(const PolyPolygon& shape, const Filler& filler, FillRule rule = FillRule::NonZero,
                           bool antialias = true);
  const PaintedShape& stroke(const PolyPolygon& shape, double width, JoinStyle join, const Filler& filler,
                             bool antialias = true);
  void run();

 private:
  struct Job {
    PaintedShape* target;
    size_t piece;
    QRectF area;
    bool antialias, pooled;
    double cost;
    std::function<void(QPainter&)> paint;
  };
  void add(PaintedShape& target, const QRectF& area, bool antialias, bool pooled, double costPerPixel,
           std::function<void(QPainter&)> paint);
  void paint(Job& job) const;

  TRect FArea;
  std::deque<PaintedShape> FShapes;
  std::vector<Job> FJobs;
};

// The contours of shape whose 1-pixel edge line (mitred, as fill's edgeColour draws it) may
// show beside an opaque closed line of the given width with round joins painted over it; the
// others' edge lines lie wholly under that line, every pixel they touch covered in full.
PolyPolygon EdgesShowingBeside(const PolyPolygon& shape, double coverWidth);
// How far a closed line of the given width with mitred joins reaches from the contour at
// most: half the width along the sides, more at the tips of sharp corners.
double MiterReach(const QPolygonF& contour, double width);

// The gradient's start and end points for a shape's bounds: the ramp spans the bounds'
// extent along the direction, centred on the bounds. Exposed for callers that build their
// own brushes and for tests.
void GradientLine(const QRectF& bounds, double angleDeg, QPointF& start, QPointF& stop);

}  // namespace gfx
