// Shapes painted as pictures and merged afterwards, and the reach of mitred lines that tells
// which edge lines a contour hides.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Polygon.h"
#include "platform/gfx/TextOutliner.h"

using namespace gfx;

namespace {

// A wedge with its tip at the origin, opening to the right by the given angle.
QPolygonF Wedge(double degrees) {
  const double half = degrees / 2 * std::numbers::pi / 180;
  QPolygonF p;
  p << QPointF(0, 0) << QPointF(60 * std::cos(half), 60 * std::sin(half))
    << QPointF(60 * std::cos(half), -60 * std::sin(half));
  return p.translated(20, 40);
}

double DistanceToContour(const QPointF& p, const QPolygonF& c) {
  double best = std::numeric_limits<double>::infinity();
  for (qsizetype i = 0; i < c.size(); ++i) {
    const QPointF a = c[i], b = c[(i + 1) % c.size()];
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab - p;
    best = std::min(best, std::hypot(q.x(), q.y()));
  }
  return best;
}

// Letters with sharp corners, curves and holes, as captions have them.
PolyPolygon Lettering(double height, int angle = 0) {
  TextOutliner t;
  t.setAngle(angle);
  PolyPolygon p =
      t.outlines(QPointF(10, height + 10), QStringLiteral("AVWMy 4#Ksx"), FontSpec{QStringLiteral("Arial"), height});
  p.offset(height, height);  // room for the turned text
  return p;
}

TBitmap32 Canvas(const PolyPolygon& shape) {
  const QRectF b = shape.bounds();
  TBitmap32 bitmap(int(b.right()) + 20, int(b.bottom()) + 20);
  bitmap.Clear(TColor32(0x00123456));
  return bitmap;
}

const std::vector<TColor32> kColours = {TColor32(0xFFFF2000), TColor32(0xFF20A0FF), TColor32(0xFF30FF40)};

}  // namespace

TEST(MiterReach, BoundsTheStrokersOutlineAndIsTightAtTips) {
  // Tips under the cut (4 widths), at it and far beyond it, and blunt corners.
  for (double degrees : {3.0, 8.0, 14.0, 20.0, 40.0, 60.0, 90.0, 150.0}) {
    SCOPED_TRACE(degrees);
    const QPolygonF w = Wedge(degrees);
    const double reach = MiterReach(w, 1.0);
    double furthest = 0;
    const PolyPolygon outline = outlineContour(w, 1.0, JoinStyle::Miter, EndStyle::Closed);
    for (const QPolygonF& part : outline.contours())
      for (const QPointF& p : part) furthest = std::max(furthest, DistanceToContour(p, w));
    EXPECT_LE(furthest, reach + 1e-6);
    // The sharpest of the triangle's corners: the apex or the two at its base.
    const auto tipAt = [](double corner) { return 0.5 / std::sin(corner / 2 * std::numbers::pi / 180); };
    const double tip = std::max(tipAt(degrees), tipAt((180 - degrees) / 2));
    if (tip < 4) {
      EXPECT_NEAR(reach, tip, 1e-9);
      EXPECT_GT(furthest, tip - 0.05);  // the mitre really reaches that far
    }
  }
  const PolyPolygon letters = Lettering(80);
  for (const QPolygonF& c : letters.contours()) {
    const double reach = MiterReach(c, 1.0);
    const PolyPolygon outline = outlineContour(c, 1.0, JoinStyle::Miter, EndStyle::Closed);
    for (const QPolygonF& part : outline.contours())
      for (const QPointF& p : part) ASSERT_LE(DistanceToContour(p, c), reach + 1e-6);
  }
  // A square's corners reach half the diagonal of the line's width; too few points, half.
  QPolygonF square;
  square << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 10) << QPointF(0, 10);
  EXPECT_NEAR(MiterReach(square, 2.0), std::numbers::sqrt2, 1e-12);
  EXPECT_EQ(MiterReach(QPolygonF({QPointF(1, 1), QPointF(1, 1)}), 1.0), 0.5);
}

TEST(EdgesShowingBeside, LeavingHiddenEdgeLinesOutChangesNoPixel) {
  int dropped = 0, kept = 0;
  for (double height : {40.0, 60.0, 120.0})
    for (int angle : {0, 20})
      for (double cover : {3.0, 4.0, 5.0, 6.0, 6.5}) {
        SCOPED_TRACE(testing::Message() << height << " " << angle << " " << cover);
        const PolyPolygon shape = Lettering(height, angle);
        const TColor32 line(0xFFF0E020);
        TBitmap32 all = Canvas(shape), some = Canvas(shape);
        fill(all, shape, GradientFill{kColours, 45}, FillRule::NonZero, true, line);
        stroke(all, shape, cover, JoinStyle::Round, SolidFill{line});
        const PolyPolygon edges = EdgesShowingBeside(shape, cover);
        fill(some, shape, GradientFill{kColours, 45});
        stroke(some, edges, 1.0, JoinStyle::Miter, SolidFill{line});
        stroke(some, shape, cover, JoinStyle::Round, SolidFill{line});
        ASSERT_TRUE(std::equal(all.Bits(), all.Bits() + all.Width() * all.Height(), some.Bits()));
        dropped += int(shape.count() - edges.count());
        kept += int(edges.count());
      }
  // Both kinds occur: thin contours keep every edge line, wide ones hide most but sharp tips.
  EXPECT_GT(dropped, 0);
  EXPECT_GT(kept, 0);
  EXPECT_EQ(EdgesShowingBeside(Lettering(60), 3.0).count(), Lettering(60).count());
}

TEST(PaintBatch, PicturesMergeLikeDirectPaintingAnywhere) {
  const PolyPolygon shape = Lettering(50);
  // Fill and stroke in one batch, merged in order: the same bytes as painting them one by one.
  TBitmap32 direct = Canvas(shape), merged = Canvas(shape);
  fill(direct, shape, GradientFill{kColours, 30});
  stroke(direct, shape, 3.0, JoinStyle::Round, SolidFill{TColor32(0xC0102030)});
  {
    PaintBatch batch(merged.BoundsRect());
    const PaintedShape& line = batch.stroke(shape, 3.0, JoinStyle::Round, SolidFill{TColor32(0xC0102030)});
    const PaintedShape& inside = batch.fill(shape, GradientFill{kColours, 30});
    batch.run();
    EXPECT_FALSE(inside.isEmpty());
    inside.mergeInto(merged);
    line.mergeInto(merged);
  }
  EXPECT_TRUE(std::equal(direct.Bits(), direct.Bits() + direct.Width() * direct.Height(), merged.Bits()));

  // Moved by whole pixels, and in black: the shape painted there in black, within a level.
  for (const auto& [dx, dy] : {std::pair{3, 2}, std::pair{-4, 5}}) {
    SCOPED_TRACE(testing::Message() << dx << "," << dy);
    TBitmap32 want = Canvas(shape), got = Canvas(shape);
    PolyPolygon moved = shape;
    moved.offset(dx, dy);
    fill(want, moved, SolidFill{clBlack32});
    PaintBatch batch(TRect(-10, -10, got.Width() + 10, got.Height() + 10));
    const PaintedShape& inside = batch.fill(shape, GradientFill{kColours, 30});
    batch.run();
    inside.mergeRows(got, dx, dy, 0, got.Height(), &clBlack32);
    int worst = 0;
    for (int32_t i = 0; i < got.Width() * got.Height(); ++i) {
      const TColor32 a = got.Bits()[i], b = want.Bits()[i];
      worst = std::max(worst, std::abs(int(a.A()) - int(b.A())));
      if (a.A() != 0 && b.A() != 0) {
        ASSERT_EQ(a.argb & 0x00FFFFFFu, 0u);
      } else if (a.A() == 0 && b.A() == 0) {
        ASSERT_EQ(a, b);  // untouched pixels keep their bytes
      }
    }
    EXPECT_LE(worst, 1);
  }

  // Merging respects the clip rectangle and the rows asked for; a batch paints only its area.
  TBitmap32 clipped = Canvas(shape);
  clipped.ClipRect = TRect(0, 0, clipped.Width(), 30);
  PaintBatch batch(TRect(0, 0, clipped.Width(), 90));
  const PaintedShape& inside = batch.fill(shape, SolidFill{TColor32(0xFF00FF00)});
  const PaintedShape& nothing = batch.fill(PolyPolygon(), SolidFill{TColor32(0xFF00FF00)});
  batch.run();
  EXPECT_TRUE(nothing.isEmpty());
  inside.mergeRows(clipped, 0, -50, 20, clipped.Height());
  int touched = 0;
  for (int32_t y = 0; y < clipped.Height(); ++y)
    for (int32_t x = 0; x < clipped.Width(); ++x) {
      if (y >= 20 && y < 30) {
        touched += clipped.Pixel(x, y) != TColor32(0x00123456);
        continue;
      }
      ASSERT_EQ(clipped.Pixel(x, y), TColor32(0x00123456)) << x << "," << y;
    }
  EXPECT_GT(touched, 20);
}
