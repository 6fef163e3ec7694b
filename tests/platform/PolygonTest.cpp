/*
 * Paints small shapes onto bitmaps and reads single pixels back to pin down how fill() and
 * stroke() treat winding, coverage, gradients, patterns, clipping, joins and odd widths. The
 * shapes are axis-aligned squares, so the covered part of a pixel can be worked out by hand and
 * probes sit just inside and just outside an edge. Canvases start with alpha 0 but, unless told
 * otherwise, with non-zero colour bits, so a skipped pixel can be told from one rewritten as plain
 * transparent. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Polygon.h"

using namespace gfx;

namespace {

QPolygonF Square(double l, double t, double r, double b) {
  QPolygonF p;
  p << QPointF(l, t) << QPointF(r, t) << QPointF(r, b) << QPointF(l, b);
  return p;
}

// Same corners as Square but walked the other way round, so its winding of -1 cancels the +1 of a
// Square around it.
QPolygonF SquareReversed(double l, double t, double r, double b) {
  QPolygonF p;
  p << QPointF(l, t) << QPointF(l, b) << QPointF(r, b) << QPointF(r, t);
  return p;
}

// A bitmap whose untouched pixels carry a recognisable alpha-0 colour.
TBitmap32 Canvas(int w, int h, TColor32 background = TColor32(0x00123456)) {
  TBitmap32 b(w, h);
  b.Clear(background);
  return b;
}

}  // namespace

TEST(PolyPolygon, BoundsOffsetTransform) {
  PolyPolygon p;
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(p.bounds().isNull());
  p.add(Square(1, 2, 5, 4));
  p.add(Square(-3, 0, 0, 1));
  EXPECT_FALSE(p.isEmpty());
  EXPECT_EQ(p.count(), 2u);
  // The union of both squares: x from -3 to 5 and y from 0 to 4.
  EXPECT_EQ(p.bounds(), QRectF(QPointF(-3, 0), QPointF(5, 4)));
  p.offset(10, 20);
  EXPECT_EQ(p.bounds(), QRectF(QPointF(7, 20), QPointF(15, 24)));
  // Scaling is about the origin, not the shape's centre, so the left edge goes from 7 to 14 and
  // the top from 20 to 10.
  p.transform(QTransform::fromScale(2, 0.5));
  EXPECT_EQ(p.bounds(), QRectF(QPointF(14, 10), QPointF(30, 12)));
  TAffineTransformation turn;
  turn.Rotate(90);  // counter-clockwise on screen: (1, 0) goes to (0, -1)
  PolyPolygon r;
  r.add(Square(0, 0, 2, 1));
  // The turn takes (x, y) to (y, -x): the far corner (2, 1) lands on (1, -2), which gives the
  // bounds checked below.
  r.transform(turn);
  EXPECT_NEAR(r.bounds().left(), 0, 1e-9);
  EXPECT_NEAR(r.bounds().right(), 1, 1e-9);
  EXPECT_NEAR(r.bounds().top(), -2, 1e-9);
  EXPECT_NEAR(r.bounds().bottom(), 0, 1e-9);
  PolyPolygon q;
  // A contour without points does not make the shape count as non-empty.
  q.add(QPolygonF());
  EXPECT_TRUE(q.isEmpty());
}

TEST(PolygonFill, SolidFillsInsideAndLeavesOutsideBytes) {
  TBitmap32 b = Canvas(40, 40);
  PolyPolygon p;
  p.add(Square(10, 10, 30, 30));
  // Edges on whole coordinates cover pixels 10 to 29 completely, so 9 and 30 must keep their
  // bytes.
  fill(b, p, SolidFill{TColor32(0xFFCC8844)});
  EXPECT_EQ(b.Pixel(20, 20), TColor32(0xFFCC8844));
  EXPECT_EQ(b.Pixel(10, 10), TColor32(0xFFCC8844));  // whole pixel inside
  EXPECT_EQ(b.Pixel(29, 29), TColor32(0xFFCC8844));
  EXPECT_EQ(b.Pixel(9, 20), TColor32(0x00123456));
  EXPECT_EQ(b.Pixel(30, 20), TColor32(0x00123456));
  EXPECT_EQ(b.Pixel(5, 5), TColor32(0x00123456));
}

TEST(PolygonFill, SemiTransparentGoesOverOpaque) {
  TBitmap32 b = Canvas(10, 10, TColor32(0xFF0000FF));
  PolyPolygon p;
  p.add(Square(0, 0, 10, 10));
  // Alpha 0x80 is 128/255, about 0.502: red becomes 255 * 0.502 = 128 and the blue beneath keeps
  // 127. The tolerance of 2 leaves room for rounding.
  fill(b, p, SolidFill{TColor32(0x80FF0000)});
  const TColor32 c = b.Pixel(5, 5);
  EXPECT_EQ(c.A(), 255);
  EXPECT_NEAR(c.R(), 128, 2);
  EXPECT_NEAR(c.B(), 127, 2);
}

TEST(PolygonFill, FillRules) {
  PolyPolygon p;
  p.add(Square(0, 0, 30, 30));
  p.add(Square(10, 10, 20, 20));  // same winding: inside under non-zero, a hole under even-odd
  TBitmap32 nz = Canvas(30, 30), eo = Canvas(30, 30);
  fill(nz, p, SolidFill{clRed32}, FillRule::NonZero);
  fill(eo, p, SolidFill{clRed32}, FillRule::EvenOdd);
  EXPECT_EQ(nz.Pixel(15, 15), clRed32);
  EXPECT_EQ(eo.Pixel(15, 15), TColor32(0x00123456));
  EXPECT_EQ(eo.Pixel(5, 5), clRed32);

  PolyPolygon hole;  // opposite winding cuts a hole under non-zero too
  hole.add(Square(0, 0, 30, 30));
  hole.add(SquareReversed(10, 10, 20, 20));
  TBitmap32 h = Canvas(30, 30);
  fill(h, hole, SolidFill{clRed32});
  EXPECT_EQ(h.Pixel(15, 15), TColor32(0x00123456));
}

TEST(PolygonFill, AntialiasedEdgeIsPartialAndAliasedIsNot) {
  PolyPolygon p;
  p.add(Square(2.5, 2, 8, 8));  // left edge through the middle of column 2
  TBitmap32 aa = Canvas(10, 10, clTransparent32), hard = Canvas(10, 10, clTransparent32);
  fill(aa, p, SolidFill{clWhite32}, FillRule::NonZero, true);
  fill(hard, p, SolidFill{clWhite32}, FillRule::NonZero, false);
  EXPECT_NEAR(aa.Pixel(2, 5).A(), 128, 3);
  // The edge runs exactly through the pixel's centre, so either side of the tie is accepted; only
  // a partial alpha fails.
  const uint8_t a = hard.Pixel(2, 5).A();
  EXPECT_TRUE(a == 0 || a == 255);
}

TEST(PolygonFill, HorizontalGradientRunsLeftToRight) {
  // An odd width puts the centre of column 50 at 50.5, exactly half of 101, where the middle
  // colour is pure.
  TBitmap32 b = Canvas(101, 20);
  PolyPolygon p;
  p.add(Square(0, 0, 101, 20));
  fill(b, p, GradientFill{{clRed32, TColor32(0xFF00FF00), clBlue32}, 0.0});
  const TColor32 left = b.Pixel(0, 10), mid = b.Pixel(50, 10), right = b.Pixel(100, 10);
  EXPECT_GT(left.R(), 245);
  EXPECT_LT(left.B(), 10);
  EXPECT_GT(mid.G(), 245);
  EXPECT_LT(mid.R(), 10);
  EXPECT_GT(right.B(), 245);
  EXPECT_LT(right.R(), 10);
  for (int x = 1; x < 50; ++x) EXPECT_LE(b.Pixel(x, 10).R(), b.Pixel(x - 1, 10).R()) << x;
}

TEST(PolygonFill, GradientAt45DegreesGoesFromBottomLeftToTopRight) {
  TBitmap32 b = Canvas(100, 100);
  PolyPolygon p;
  p.add(Square(0, 0, 100, 100));
  fill(b, p, GradientFill{{clRed32, clBlue32}, 45.0});
  // With the ramp running from (0, 100) to (100, 0), a point's share is (x + 100 - y) / 200. The
  // centre of the bottom left probe, (2.5, 97.5), gives 0.025, so red is about 249 and blue about
  // 6.
  const TColor32 bottomLeft = b.Pixel(2, 97), topRight = b.Pixel(97, 2);
  const TColor32 topLeft = b.Pixel(2, 2), bottomRight = b.Pixel(97, 97);
  EXPECT_GT(bottomLeft.R(), 240);
  EXPECT_LT(bottomLeft.B(), 15);
  EXPECT_GT(topRight.B(), 240);
  EXPECT_LT(topRight.R(), 15);
  // The other diagonal lies across the ramp: both ends are the middle mix.
  EXPECT_NEAR(topLeft.R(), 128, 6);
  EXPECT_NEAR(bottomRight.R(), 128, 6);
  EXPECT_NEAR(topLeft.R(), bottomRight.R(), 2);
}

TEST(PolygonFill, GradientLineSpansTheTurnedBounds) {
  QPointF a, b;
  // At angle 0 the line lies at half the height, hence y = 25, and spans the full width.
  GradientLine(QRectF(0, 0, 100, 50), 0, a, b);
  EXPECT_NEAR(a.x(), 0, 1e-9);
  EXPECT_NEAR(b.x(), 100, 1e-9);
  EXPECT_NEAR(a.y(), 25, 1e-9);
  GradientLine(QRectF(0, 0, 100, 100), 90, a, b);  // counter-clockwise: upwards
  EXPECT_NEAR(a.y(), 100, 1e-9);
  EXPECT_NEAR(b.y(), 0, 1e-9);
  GradientLine(QRectF(0, 0, 100, 100), 45, a, b);
  EXPECT_NEAR(a.x(), 0, 1e-9);
  EXPECT_NEAR(a.y(), 100, 1e-9);
  EXPECT_NEAR(b.x(), 100, 1e-9);
  EXPECT_NEAR(b.y(), 0, 1e-9);
}

TEST(PolygonFill, SingleColourGradientIsSolidAndEmptyDrawsNothing) {
  PolyPolygon p;
  p.add(Square(0, 0, 10, 10));
  TBitmap32 one = Canvas(10, 10), none = Canvas(10, 10);
  fill(one, p, GradientFill{{TColor32(0xFF336699)}, 45});
  // With no colours there is nothing to paint with, so the fill must leave the pixels alone rather
  // than paint black or fail.
  fill(none, p, GradientFill{{}, 45});
  EXPECT_EQ(one.Pixel(5, 5), TColor32(0xFF336699));
  EXPECT_EQ(none.Pixel(5, 5), TColor32(0x00123456));
}

TEST(PolygonFill, EdgeColourTracesTheContourUnlessTransparent) {
  PolyPolygon p;
  p.add(Square(5, 5, 25, 25));
  TBitmap32 plain = Canvas(30, 30), edged = Canvas(30, 30), hidden = Canvas(30, 30);
  fill(plain, p, SolidFill{clRed32});
  fill(edged, p, SolidFill{clRed32}, FillRule::NonZero, true, TColor32(0xFF00FF00));
  fill(hidden, p, SolidFill{clRed32}, FillRule::NonZero, true, TColor32(0x0000FF00));
  // The 1-pixel line is centred on x = 5: half of column 4 and half of column 5.
  EXPECT_GT(edged.Pixel(5, 15).G(), 100);
  EXPECT_GT(edged.Pixel(4, 15).G(), 100);
  // The line covers x from 4.5 to 5.5 only, so the fill from column 6 inwards must stay pure red.
  EXPECT_EQ(edged.Pixel(15, 15), clRed32);
  EXPECT_EQ(edged.Pixel(7, 15), clRed32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(hidden.Pixel(x, y), plain.Pixel(x, y)) << x << "," << y;
}

TEST(PolygonFill, PatternTilesFromItsOrigin) {
  TBitmap32 pattern(2, 2);
  pattern.SetPixel(0, 0, TColor32(0xFF0000FF));
  pattern.SetPixel(1, 0, TColor32(0xFFFFFFFF));
  pattern.SetPixel(0, 1, TColor32(0xFFFFFFFF));
  pattern.SetPixel(1, 1, TColor32(0xFFFF0000));
  TBitmap32 b = Canvas(20, 20);
  PolyPolygon p;
  p.add(Square(2, 2, 18, 18));
  // The origin says where the tile's pixel (0, 0) lies. With (1, 0), canvas pixel (3, 3) shows
  // tile pixel (0, 1), which is white.
  fill(b, p, PatternFill{&pattern, QPointF(1, 0)});
  for (int y = 3; y < 17; ++y)
    for (int x = 3; x < 17; ++x) {
      // Adding 2 before the second remainder keeps the index non-negative even for an x left of
      // the origin, where % gives a negative result.
      const int px = ((x - 1) % 2 + 2) % 2, py = y % 2;
      ASSERT_EQ(b.Pixel(x, y), pattern.Pixel(px, py)) << x << "," << y;
    }
  // A pattern bitmap without pixels has nothing to tile, so the fill must paint nothing.
  TBitmap32 empty, c = Canvas(20, 20);
  fill(c, p, PatternFill{&empty, QPointF()});
  EXPECT_EQ(c.Pixel(10, 10), TColor32(0x00123456));
}

TEST(PolygonFill, HonoursClipRectAndBadInput) {
  TBitmap32 b = Canvas(20, 20);
  b.ClipRect = TRect(0, 0, 10, 20);
  PolyPolygon p;
  p.add(Square(0, 0, 20, 20));
  fill(b, p, SolidFill{clRed32});
  EXPECT_EQ(b.Pixel(5, 5), clRed32);
  EXPECT_EQ(b.Pixel(15, 5), TColor32(0x00123456));

  TBitmap32 c = Canvas(20, 20);
  PolyPolygon bad;
  // One coordinate that is not a number spoils the contour; fill and stroke must both leave the
  // probed pixel alone.
  bad.add(Square(0, 0, std::numeric_limits<double>::quiet_NaN(), 20));
  fill(c, bad, SolidFill{clRed32});
  stroke(c, bad, 3, JoinStyle::Round, SolidFill{clRed32});
  EXPECT_EQ(c.Pixel(5, 5), TColor32(0x00123456));

  TBitmap32 none;  // nothing to paint on: no crash
  fill(none, p, SolidFill{clRed32});
  stroke(none, p, 2, JoinStyle::Miter, SolidFill{clRed32});
}

TEST(PolygonStroke, ThickClosedLineIsCentredOnTheContour) {
  TBitmap32 b = Canvas(40, 40);
  PolyPolygon p;
  p.add(Square(10, 10, 30, 30));
  // Width 4 around x = 10 covers 8 to 12, that is columns 8 to 11. Around y = 30 it covers rows 28
  // to 31.
  stroke(b, p, 4, JoinStyle::Miter, SolidFill{clBlue32});
  EXPECT_EQ(b.Pixel(8, 20), clBlue32);  // 2 pixels either side of x = 10
  EXPECT_EQ(b.Pixel(11, 20), clBlue32);
  EXPECT_EQ(b.Pixel(20, 31), clBlue32);
  EXPECT_EQ(b.Pixel(8, 8), clBlue32);  // mitred corner is filled
  EXPECT_EQ(b.Pixel(20, 20), TColor32(0x00123456));
  EXPECT_EQ(b.Pixel(6, 20), TColor32(0x00123456));
  EXPECT_EQ(b.Pixel(13, 20), TColor32(0x00123456));
}

TEST(PolygonStroke, JoinsShapeTheCorners) {
  PolyPolygon p;
  p.add(Square(10, 10, 30, 30));
  TBitmap32 miter = Canvas(40, 40), bevel = Canvas(40, 40), round = Canvas(40, 40);
  stroke(miter, p, 8, JoinStyle::Miter, SolidFill{clBlue32});
  stroke(bevel, p, 8, JoinStyle::Bevel, SolidFill{clBlue32});
  stroke(round, p, 8, JoinStyle::Round, SolidFill{clBlue32});
  // Half the width is 4, so the mitre's tip is at (6, 6). The nearest point of pixel (6, 6) to the
  // corner (10, 10) is (7, 7), 4.24 away, so a round join of radius 4 misses the pixel entirely.
  EXPECT_EQ(miter.Pixel(6, 6), clBlue32);
  EXPECT_EQ(bevel.Pixel(6, 6), TColor32(0x00123456));
  EXPECT_EQ(round.Pixel(6, 6), TColor32(0x00123456));
  EXPECT_EQ(round.Pixel(8, 8), clBlue32);  // inside the quarter circle, outside the bevel
  // The bevel cuts from (6, 10) to (10, 6), along x + y = 16. Pixel (7, 7) has sums from 14 to 16
  // and so lies on the outer side.
  EXPECT_NE(bevel.Pixel(7, 7), clBlue32);
}

TEST(PolygonStroke, ThinWidthsStayThinAndNoWidthDrawsNothing) {
  PolyPolygon p;
  p.add(Square(10.5, 10.5, 30.5, 30.5));  // the line runs through pixel centres
  TBitmap32 thin = Canvas(40, 40, clTransparent32);
  // The line covers x from 10.34 to 10.66, all within column 10, for an alpha near 0.32 * 255 =
  // 82.
  stroke(thin, p, 0.32, JoinStyle::Round, SolidFill{clWhite32});
  const int a = thin.Pixel(10, 20).A();
  EXPECT_GT(a, 40);
  EXPECT_LT(a, 120);  // about 0.32 of full coverage, not a 1-pixel hairline

  // Zero, negative and non-finite widths are all treated as no line, not as the thinnest one.
  for (double w : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    TBitmap32 b = Canvas(40, 40);
    stroke(b, p, w, JoinStyle::Round, SolidFill{clWhite32});
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(b.Pixel(x, y), TColor32(0x00123456)) << w;
  }
}

TEST(PolygonStroke, OverlappingLinesArePaintedOnce) {
  PolyPolygon p;
  p.add(Square(10, 10, 30, 30));
  p.add(Square(10, 10, 30, 30));
  TBitmap32 b = Canvas(40, 40, clTransparent32);
  // Both contours must merge into one outline before painting. Painted one after the other, two
  // layers of alpha 128 would add up to about 192.
  stroke(b, p, 4, JoinStyle::Miter, SolidFill{TColor32(0x80FF0000)});
  EXPECT_NEAR(b.Pixel(10, 20).A(), 128, 1);
}

TEST(PolygonStroke, GradientFillerFollowsTheShape) {
  PolyPolygon p;
  p.add(Square(10, 10, 90, 90));
  TBitmap32 b = Canvas(100, 100);
  // One ramp spans the whole shape instead of restarting on each side. Measured over the contour
  // (10 to 90) or over the line's outer edges (7 to 93), column 10 lies within the first 5
  // percent, so the limit of 200 holds either way.
  stroke(b, p, 6, JoinStyle::Miter, GradientFill{{clRed32, clBlue32}, 0});
  EXPECT_GT(b.Pixel(10, 50).R(), 200);
  EXPECT_GT(b.Pixel(90, 50).B(), 200);
}
