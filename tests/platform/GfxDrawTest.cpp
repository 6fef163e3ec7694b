#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx/Draw.h"
#include "platform/gfx/SoftShadow.h"

namespace {

TBitmap32 Numbered(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(uint32_t(0xFF000000 | (y << 8) | x)));
  return b;
}

TEST(GfxBitmap, SizeCapRefusesGiantBitmap) {
  TBitmap32 b(10, 10);
  EXPECT_FALSE(b.SetSize(100000, 100000));
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.SetSize(TBitmap32::kMaxSide + 1, 1));
  EXPECT_TRUE(b.SetSize(3, 2));
  EXPECT_EQ(b.Pixel(2, 1), clTransparent32);
}

TEST(GfxBitmap, Rotate90TurnsClockwise) {
  TBitmap32 b = Numbered(3, 2);
  const TColor32 topLeft = b.Pixel(0, 0), topRight = b.Pixel(2, 0), bottomLeft = b.Pixel(0, 1);
  b.Rotate90();
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Pixel(1, 0), topLeft);     // top-left goes to top-right
  EXPECT_EQ(b.Pixel(1, 2), topRight);    // top-right goes to bottom-right
  EXPECT_EQ(b.Pixel(0, 0), bottomLeft);  // bottom-left goes to top-left
  b.Rotate270();
  EXPECT_EQ(b.Pixel(0, 0), topLeft);
  EXPECT_EQ(b.Pixel(2, 0), topRight);
}

TEST(GfxBitmap, Rotate180AndFlips) {
  const TBitmap32 orig = Numbered(4, 3);
  TBitmap32 b = orig;
  b.Rotate180();
  EXPECT_EQ(b.Pixel(0, 0), orig.Pixel(3, 2));
  TBitmap32 h = orig;
  h.FlipHorz();
  EXPECT_EQ(h.Pixel(0, 1), orig.Pixel(3, 1));
  TBitmap32 v = orig;
  v.FlipVert();
  EXPECT_EQ(v.Pixel(1, 0), orig.Pixel(1, 2));
  h.FlipVert();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(h.Pixel(x, y), b.Pixel(x, y));
}

TEST(GfxDraw, FillsStayInsideClip) {
  TBitmap32 b(10, 10);
  b.ClipRect = TRect(2, 2, 8, 8);
  FillRect(b, TRect(-5, -5, 5, 20), clRed32);
  EXPECT_EQ(b.Pixel(2, 2), clRed32);
  EXPECT_EQ(b.Pixel(4, 7), clRed32);
  EXPECT_EQ(b.Pixel(1, 2), clTransparent32);
  EXPECT_EQ(b.Pixel(5, 5), clTransparent32);
  EXPECT_EQ(b.Pixel(4, 8), clTransparent32);

  b.ClipRect = b.BoundsRect();
  b.Clear(clBlue32);
  b.CombineMode = TCombineMode::cmMerge;
  FillRectBlend(b, TRect(0, 0, 1, 1), Color32(255, 0, 0, 128));
  EXPECT_EQ(b.Pixel(0, 0).argb, 0xFF80007Fu);
}

TEST(GfxBitmap, CheckedPixelWritesStayInsideClipAndBounds) {
  TBitmap32 b(4, 4);
  b.ClipRect = TRect(1, 1, 3, 3);
  for (const auto& [x, y] : {std::pair{1, 1}, {2, 2}, {0, 0}, {3, 1}, {-1, 2}, {4, 4}, {100, -100}})
    b.SetPixelS(x, y, clRed32);
  EXPECT_EQ(b.Pixel(1, 1), clRed32);
  EXPECT_EQ(b.Pixel(2, 2), clRed32);
  EXPECT_EQ(b.Pixel(0, 0), clTransparent32);  // outside the clip rectangle
  EXPECT_EQ(b.Pixel(3, 1), clTransparent32);
  // A clip rectangle larger than the bitmap still keeps writes inside it.
  b.ClipRect = TRect(-10, -10, 10, 10);
  b.SetPixelS(4, 0, clRed32);
  b.SetPixelS(3, 3, clRed32);
  EXPECT_EQ(b.Pixel(3, 3), clRed32);
  int red = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red += b.Pixel(x, y) == clRed32;
  EXPECT_EQ(red, 3);
}

TEST(GfxDraw, FrameRectOutlinesOnePixel) {
  TBitmap32 b(6, 5);
  FrameRect(b, TRect(1, 1, 5, 4), clWhite32);
  EXPECT_EQ(b.Pixel(1, 1), clWhite32);
  EXPECT_EQ(b.Pixel(4, 3), clWhite32);
  EXPECT_EQ(b.Pixel(4, 1), clWhite32);
  EXPECT_EQ(b.Pixel(2, 2), clTransparent32);
  EXPECT_EQ(b.Pixel(5, 1), clTransparent32);
}

TEST(GfxDraw, StippledFrameWalksClockwiseAndCarriesCounter) {
  TBitmap32 b(4, 3);
  TStipple st;
  st.Pattern = {clWhite32, clWhite32, clBlack32, clBlack32};
  st.Step = 1;
  FrameRectStippled(b, b.BoundsRect(), st);
  // Top: (0,0) W, (1,0) W, (2,0) B; right side down: (3,0) B, (3,1) W; bottom leftwards:
  // (3,2) W, (2,2) B, (1,2) B; left side up: (0,2) W, (0,1) W.
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(2, 0), clBlack32);
  EXPECT_EQ(b.Pixel(3, 0), clBlack32);
  EXPECT_EQ(b.Pixel(3, 1), clWhite32);
  EXPECT_EQ(b.Pixel(3, 2), clWhite32);
  EXPECT_EQ(b.Pixel(1, 2), clBlack32);
  EXPECT_EQ(b.Pixel(0, 1), clWhite32);
  EXPECT_EQ(b.Pixel(1, 1), clTransparent32);
  EXPECT_FLOAT_EQ(st.Counter, 2);  // 10 pixels walked on a pattern of 4
}

TEST(GfxDraw, StippledLinesRunFromTheFirstEndAndKeepThePatternWhereClipped) {
  const TColor32 a = Color32(10, 0, 0, 255), b = Color32(20, 0, 0, 255), c = Color32(30, 0, 0, 255);
  TBitmap32 bmp(6, 6);
  TStipple st;
  st.Pattern = {a, b, c};
  HorzLineStippled(bmp, 4, 1, 1, st);  // right to left
  EXPECT_EQ(bmp.Pixel(4, 1), a);
  EXPECT_EQ(bmp.Pixel(3, 1), b);
  EXPECT_EQ(bmp.Pixel(1, 1), a);
  EXPECT_FLOAT_EQ(st.Counter, 1);
  // Starting 1000 pixels above the bitmap: the pattern lands where an unclipped walk puts it.
  TStipple tall;
  tall.Pattern = {a, b, c};
  VertLineStippled(bmp, 2, -1000, 5, tall);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(bmp.Pixel(2, y), tall.Pattern[size_t((y + 1000) % 3)]) << y;
  EXPECT_FLOAT_EQ(tall.Counter, float(1006 % 3));
  // A line outside the clip rectangle touches nothing but still walks the pattern.
  TBitmap32 clipped(6, 6);
  clipped.ClipRect = TRect(0, 0, 6, 3);
  TStipple off;
  off.Pattern = {a, b, c};
  HorzLineStippled(clipped, 0, 4, 1 << 30, off);
  EXPECT_EQ(clipped.Pixel(0, 4), clTransparent32);
  EXPECT_FLOAT_EQ(off.Counter, float(((int64_t(1) << 30) + 1) % 3));
}

TEST(GfxShadow, GrowsCanvasAndLaysShadowUnder) {
  TBitmap32 b(10, 10);
  b.Clear(clRed32);
  SoftShadow(b, 3, 4, 4, clBlack32, 100, true);
  ASSERT_EQ(b.Width(), 10 + 6 + 4);
  ASSERT_EQ(b.Height(), 20);
  EXPECT_EQ(b.Pixel(3, 3), clRed32);  // the picture, moved by the radius
  EXPECT_EQ(b.Pixel(12, 12), clRed32);
  EXPECT_LT(b.Pixel(0, 0).A(), 10);    // far from the shadow: only the blur's faint tail
  const TColor32 s = b.Pixel(15, 15);  // under the offset picture, outside the picture
  EXPECT_GT(s.A(), 128);
  EXPECT_EQ(s.R(), 0);
  EXPECT_LT(b.Pixel(19, 19).A(), s.A());  // softer towards the rim
}

TEST(GfxShadow, WithoutGrowKeepsSize) {
  TBitmap32 b(8, 8);
  b.Clear(clWhite32);
  SoftShadow(b, 2, 1, 1, clBlack32, 50, false);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Pixel(4, 4), clWhite32);
}

TEST(GfxShadow, HugeOffsetsNeitherOverflowNorCrash) {
  const int32_t offsets[][2] = {{INT32_MIN, 0}, {INT32_MAX, INT32_MAX}, {0, INT32_MIN}, {100000, -100000}};
  for (const auto& o : offsets) {
    TBitmap32 grown(6, 4);
    grown.Clear(clRed32);
    SoftShadow(grown, 2, o[0], o[1], clBlack32, 100, true);  // canvas past the cap: nothing changes
    EXPECT_EQ(grown.Width(), 6) << o[0] << " " << o[1];
    EXPECT_EQ(grown.Pixel(0, 0), clRed32);
    TBitmap32 kept(6, 4);
    kept.Clear(clRed32);
    SoftShadow(kept, 2, o[0], o[1], clBlack32, 100, false);  // shadow out of reach
    EXPECT_EQ(kept.Width(), 6);
    EXPECT_EQ(kept.Pixel(5, 3), clRed32);
  }
}

}  // namespace
