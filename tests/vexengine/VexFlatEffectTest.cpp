// Effect pixel routines on tiny bitmaps: bleeding edges, reflected rows, frame bands and
// margins, shadows by geometry and intensity; rectangles over the edge and empty ones.
#include <gtest/gtest.h>

#include "vexengine/VexFlatEffect.h"

using namespace vex::flat;

namespace {

// Every pixel a distinct opaque colour: x in red, y in green.
TBitmap32 Numbered(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 0, 255));
  return b;
}

TEST(VexFlatEffect, ExtendEdgesTakesTheNearestInnerPixel) {
  TBitmap32 b = Numbered(10, 10);
  ExtendEdges(b, b.BoundsRect(), TRect(2, 2, 8, 8));
  struct Case {
    int x, y, sx, sy;
  };
  for (const Case& c : {Case{0, 0, 2, 2}, Case{9, 9, 7, 7}, Case{5, 9, 5, 7}, Case{0, 5, 2, 5}, Case{9, 0, 7, 2},
                        Case{5, 0, 5, 2}, Case{4, 4, 4, 4}})
    EXPECT_EQ(b.Pixel(c.x, c.y), Color32(uint8_t(c.sx), uint8_t(c.sy), 0, 255)) << c.x << "," << c.y;
  // Inner equal to Outer, Inner empty, and rectangles one pixel over the edge.
  for (const TRect& inner : {TRect(0, 0, 10, 10), TRect(3, 3, 3, 8), TRect(-1, -1, 11, 11)}) {
    TBitmap32 same = Numbered(10, 10);
    ExtendEdges(same, TRect(-1, -1, 11, 11), inner);
    EXPECT_EQ(same.Pixel(0, 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(same.Pixel(9, 9), Color32(9, 9, 0, 255));
  }
}

TEST(VexFlatEffect, ReflectRowsFadesAndStopsAtTheBottom) {
  TBitmap32 b(4, 70);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, Color32(uint8_t(y), 0, 0, 255));
  ReflectRows(b, TRect(0, 0, 4, 30), 1, 30, 1.5f, 0);
  EXPECT_EQ(b.Pixel(0, 30), Color32(29, 0, 0, 255));  // row 0: the bottom row, alpha kept
  EXPECT_EQ(b.Pixel(0, 31), Color32(28, 0, 0, 242));  // Round(1.5 / 30 * 255) = 13
  EXPECT_EQ(b.Pixel(0, 50).A(), 0);                   // k = 20: fully transparent
  EXPECT_EQ(b.Pixel(0, 59).A(), 0);
  EXPECT_EQ(b.Pixel(0, 60).argb, 0u);  // beyond the depth
  // Targets past the bottom, a rectangle one pixel over the side, an empty one.
  TBitmap32 small(4, 12);
  small.Clear(Color32(1, 2, 3, 255));
  ReflectRows(small, TRect(-1, 0, 5, 10), 1, 10, 0, 0.5f);
  EXPECT_EQ(small.Pixel(3, 11), Color32(1, 2, 3, 127));
  ReflectRows(small, TRect(2, 0, 2, 10), 1, 10, 0, 0);
}

TEST(VexFlatEffect, ReflectInPlaceSqueezesContentAndReflection) {
  TBitmap32 b(4, 20);
  b.Clear(Color32(0, 0, 200, 255));
  ReflectInPlace(b, 0, 1, 0, 0.5f);
  // Content and its reflection share the height: the top half opaque, the bottom half faded.
  EXPECT_EQ(b.Height(), 20);
  EXPECT_EQ(b.Pixel(1, 2), Color32(0, 0, 200, 255));
  EXPECT_EQ(b.Pixel(1, 17), Color32(0, 0, 200, 127));
}

TEST(VexFlatEffect, FrameBandsBlendEveryPixelOnce) {
  TBitmap32 b(10, 10);
  FillFrameBands(b, TRect(3, 3, 7, 7), TRect(2, 2, 2, 2), Color32(255, 0, 0, 10), 128);
  // Over transparent black at alpha 127 each pixel is blended once: corners like edges.
  const TColor32 corner = b.Pixel(1, 1), edge = b.Pixel(5, 1), side = b.Pixel(1, 5);
  EXPECT_EQ(corner, edge);
  EXPECT_EQ(corner, side);
  EXPECT_NE(corner.argb, 0u);
  EXPECT_EQ(b.Pixel(5, 5).argb, 0u);
  EXPECT_EQ(b.Pixel(0, 0).argb, 0u);
  TBitmap32 opaque(10, 10);
  FillFrameBands(opaque, TRect(3, 3, 7, 7), TRect(2, 2, 2, 2), Color32(255, 0, 0, 10), 0);
  EXPECT_EQ(opaque.Pixel(1, 1), Color32(255, 0, 0, 255));
}

TEST(VexFlatEffect, InsetInFrame) {
  TBitmap32 b = Numbered(10, 10);
  InsetInFrame(b, TFloatRect{0, 0, 0, 0}, Color32(9, 9, 9, 255), 0);
  EXPECT_EQ(b.Pixel(7, 3), Color32(7, 3, 0, 255));
  TBitmap32 framed(10, 10);
  framed.Clear(Color32(0, 0, 100, 255));
  InsetInFrame(framed, TFloatRect{0.2f, 0.2f, 0.2f, 0.2f}, Color32(200, 0, 0, 0), 0);
  EXPECT_EQ(framed.Pixel(0, 0), Color32(200, 0, 0, 255));
  EXPECT_EQ(framed.Pixel(5, 5), Color32(0, 0, 100, 255));
  // Margins that meet change nothing.
  TBitmap32 crossed = Numbered(10, 10);
  InsetInFrame(crossed, TFloatRect{0.5f, 0, 0.5f, 0}, Color32(200, 0, 0, 0), 0);
  EXPECT_EQ(crossed.Pixel(5, 5), Color32(5, 5, 0, 255));
}

TEST(VexFlatEffect, SoftShadowGrowsWhenRelativeAndHonoursIntensity) {
  TBitmap32 b(20, 20);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) b.SetPixel(x, y, Color32(255, 255, 255, 255));
  TBitmap32 fixed = b;
  ApplySoftShadow(fixed, Color32(0, 0, 0, 255), FloatPoint(4, 0), false, 0, 0);
  EXPECT_EQ(fixed.Width(), 20);
  EXPECT_EQ(fixed.Pixel(17, 10).A(), 255);  // the shadow, 4 pixels right of the square
  EXPECT_EQ(fixed.Pixel(2, 10).A(), 1);     // transparent comes back with alpha 1
  TBitmap32 faint = b;
  ApplySoftShadow(faint, Color32(0, 0, 0, 255), FloatPoint(4, 0), false, 1, 0);
  EXPECT_EQ(faint.Pixel(17, 10).A(), 1);  // intensity 0
  TBitmap32 grown = b;
  ApplySoftShadow(grown, Color32(0, 0, 0, 255), FloatPoint(0.1f, 0.1f), true, 0, 0.1f);
  EXPECT_EQ(grown.Width(), 20 + 2 * 2 + 2);
  EXPECT_EQ(grown.Height(), 26);
}

TEST(VexFlatEffect, InnerShadowStaysInsideThePicture) {
  TBitmap32 b(20, 20);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) b.SetPixel(x, y, Color32(255, 255, 255, 255));
  ApplyInnerShadow(b, Color32(0, 0, 0, 255), FloatPoint(3, 3), false, 0);
  EXPECT_EQ(b.Pixel(6, 6), Color32(0, 0, 0, 255));          // the shadowed top-left inside
  EXPECT_EQ(b.Pixel(12, 12), Color32(255, 255, 255, 255));  // away from the shadowed edges
  EXPECT_EQ(b.Pixel(2, 2).A(), 1);                          // outside stays transparent (+1)
}

}  // namespace
