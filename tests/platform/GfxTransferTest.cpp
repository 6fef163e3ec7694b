/*
 * Resizes and draws small synthetic pictures whose results can be worked out by hand, and checks
 * single pixels of the outcome. The first group calls Resample, which sizes its output bitmap
 * itself; the second draws into an existing bitmap with DrawTo and StretchTransfer, where draw
 * mode, clip rectangle and bitmap edges decide which pixels change. A last test resizes a larger
 * picture to check the order of its rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/Resample.h"
#include "platform/gfx/Transfer.h"
#include "tests/support/Fixtures.h"

namespace {

using fixtures::Solid;

constexpr TResamplerType kAll[] = {TResamplerType::rtNearest, TResamplerType::rtDraft, TResamplerType::rtLinear,
                                   TResamplerType::rtKernel};

// Left half colour a, right half colour b.
TBitmap32 TwoColour(int w, int h, TColor32 a, TColor32 b) {
  // With an odd width the division rounds down, so the right part gets the extra column.
  TBitmap32 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.SetPixel(x, y, x < w / 2 ? a : b);
  return bmp;
}

// Filters weight colour by alpha and divide it out again; with alpha 180 that round trip must
// return exactly the same bytes. The sizes cover shrinking, no change, enlarging, and 3x90, which
// shrinks one axis while enlarging the other.
TEST(GfxResample, ConstantColourStaysExact) {
  const TColor32 c = Color32(200, 100, 50, 180);
  const TBitmap32 src = Solid(37, 23, c);
  const int sizes[][2] = {{10, 7}, {37, 23}, {100, 61}, {3, 90}};
  for (auto r : kAll)
    for (auto s : sizes) {
      TBitmap32 out;
      ASSERT_TRUE(Resample(src, out, s[0], s[1], r));
      ASSERT_EQ(out.Width(), s[0]);
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(out.Pixel(x, y), c) << int(r) << " " << x << "," << y;
    }
}

TEST(GfxResample, TwoColourKeepsSidesAwayFromTheEdge) {
  const TColor32 red = clRed32, blue = clBlue32;
  const TBitmap32 src = TwoColour(400, 40, red, blue);
  // Width 100 shrinks by 4 and width 1000 enlarges by 2.5. Column 2 then maps to source x 10 or 1,
  // far from the colour change at 200 even for the widest filter.
  for (auto r : kAll)
    for (int w : {100, 1000}) {
      TBitmap32 out;
      ASSERT_TRUE(Resample(src, out, w, 20, r));
      EXPECT_EQ(out.Pixel(2, 10), red) << int(r);
      EXPECT_EQ(out.Pixel(w - 3, 10), blue) << int(r);
      // The middle is a mix (or one of the two for nearest), always opaque.
      const TColor32 m = out.Pixel(w / 2, 10);
      EXPECT_EQ(m.A(), 255);
      // Neither colour has green, so any green here would come from wrong arithmetic.
      EXPECT_EQ(m.G(), 0);
    }
}

TEST(GfxResample, NearestSamplesPixelCentre) {
  TBitmap32 src(4, 1);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, Color32(uint8_t(x * 10), 0, 0));
  TBitmap32 out;
  ASSERT_TRUE(Resample(src, out, 2, 1, TResamplerType::rtNearest));
  EXPECT_EQ(out.Pixel(0, 0).R(), 10);  // centre 1.0 lies in pixel 1
  EXPECT_EQ(out.Pixel(1, 0).R(), 30);
  // Enlarging by 2 puts the centres at 0.25, 0.75, 1.25 and so on, so each source pixel appears
  // twice.
  ASSERT_TRUE(Resample(src, out, 8, 1, TResamplerType::rtNearest));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(out.Pixel(x, 0).R(), (x / 2) * 10);
}

TEST(GfxResample, DraftShrinkIsBoxAverage) {
  TBitmap32 src(4, 1);
  const uint8_t v[4] = {0, 100, 200, 40};
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, Color32(v[x], v[x], v[x]));
  TBitmap32 out;
  ASSERT_TRUE(Resample(src, out, 2, 1, TResamplerType::rtDraft));
  // Each output pixel averages just the two source pixels it covers: (0 + 100) / 2 = 50 and (200 +
  // 40) / 2 = 120. A wider linear filter would also pull in part of the 200 here.
  EXPECT_EQ(out.Pixel(0, 0).R(), 50);
  EXPECT_EQ(out.Pixel(1, 0).R(), 120);
}

TEST(GfxResample, EnlargingIsBilinearForDraftAndLinear) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0));
  src.SetPixel(1, 0, Color32(200, 200, 200));
  for (auto r : {TResamplerType::rtDraft, TResamplerType::rtLinear}) {
    TBitmap32 out;
    ASSERT_TRUE(Resample(src, out, 4, 1, r));
    // Output centres at source x 0.25 (clamped edge), 0.75, 1.25, 1.75 -> 0, 50, 150, 200.
    EXPECT_EQ(out.Pixel(0, 0).R(), 0);
    // Source x 0.75 lies a quarter of the way from pixel centre 0.5 to 1.5, hence 200 / 4 = 50.
    EXPECT_EQ(out.Pixel(1, 0).R(), 50);
    EXPECT_EQ(out.Pixel(2, 0).R(), 150);
    EXPECT_EQ(out.Pixel(3, 0).R(), 200);
  }
}

// The cubic filter has negative weights, so sums near the black to white step can leave the range
// 0 to 255. Alpha is constant and must stay 255 across the row; the two ends lie beyond the
// filter's reach of the step and keep their pure colours.
TEST(GfxResample, CubicOvershootIsClamped) {
  TBitmap32 src = TwoColour(8, 1, Color32(0, 0, 0), Color32(255, 255, 255));
  TBitmap32 out;
  ASSERT_TRUE(Resample(src, out, 64, 1, TResamplerType::rtKernel));
  for (int x = 0; x < 64; ++x) EXPECT_EQ(out.Pixel(x, 0).A(), 255);
  EXPECT_EQ(out.Pixel(0, 0).R(), 0);
  EXPECT_EQ(out.Pixel(63, 0).R(), 255);
}

TEST(GfxResample, TransparentPixelsLendNoColour) {
  // Opaque red next to transparent green: the mix stays red, only alpha falls.
  TBitmap32 src = TwoColour(4, 1, Color32(255, 0, 0, 255), Color32(0, 255, 0, 0));
  TBitmap32 out;
  // The first output pixel is centred at source x 1.0 and its filter reaches 2 pixels each way, so
  // the green pixel at index 2 gets an eighth of the weight. Its alpha of 0 cancels its colour; a
  // plain average would show green 32 and red 223.
  ASSERT_TRUE(Resample(src, out, 2, 1, TResamplerType::rtLinear));
  EXPECT_EQ(out.Pixel(0, 0).G(), 0);
  EXPECT_EQ(out.Pixel(0, 0).R(), 255);
}

TEST(GfxTransfer, DrawToHonoursModesAndClip) {
  TBitmap32 dst = Solid(10, 10, Color32(0, 0, 255));
  TBitmap32 src = Solid(4, 4, Color32(255, 0, 0, 128));
  // The 4x4 source would cover columns 8 to 11 and rows -2 to 1, so only columns 8 and 9 of rows 0
  // and 1 are written. Alpha 128 is copied as it is, not blended.
  DrawTo(src, dst, 8, -2);  // opaque copy, cut at the edges
  EXPECT_EQ(dst.Pixel(9, 1), Color32(255, 0, 0, 128));
  EXPECT_EQ(dst.Pixel(9, 2), Color32(0, 0, 255));
  EXPECT_EQ(dst.Pixel(7, 0), Color32(0, 0, 255));

  dst.Clear(Color32(0, 0, 255));
  src.DrawMode = TDrawMode::dmBlend;
  // Right and bottom are exclusive, so only pixels 1 and 2 on each axis may change, although the
  // source also covers 0 and 3.
  dst.ClipRect = TRect(1, 1, 3, 3);
  DrawTo(src, dst, 0, 0);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(0, 0, 255));
  EXPECT_EQ(dst.Pixel(1, 1).argb, 0xFF80007Fu);
  EXPECT_EQ(dst.Pixel(3, 3), Color32(0, 0, 255));

  TBitmap32 clear(4, 4);
  src.CombineMode = TCombineMode::cmMerge;
  src.MasterAlpha = 128;
  DrawTo(src, clear, 0, 0);
  // The master alpha scales 128 to 128 * 128 / 255 = 64 (0x40). Merging onto a clear pixel keeps
  // that alpha and the pure red, where blending would make the pixel opaque.
  EXPECT_EQ(clear.Pixel(2, 2).argb, 0x40FF0000u);
}

TEST(GfxTransfer, StretchFillsDestinationRectOnly) {
  TBitmap32 dst = Solid(20, 20, clBlack32);
  const TBitmap32 src = Solid(3, 3, clWhite32);
  for (auto r : kAll) {
    // Without this clear, white left by the previous filter would hide one that draws nothing.
    dst.Clear(clBlack32);
    StretchTransfer(src, src.BoundsRect(), dst, TRect(5, 5, 15, 12), r);
    EXPECT_EQ(dst.Pixel(5, 5), clWhite32);
    EXPECT_EQ(dst.Pixel(14, 11), clWhite32);
    EXPECT_EQ(dst.Pixel(4, 5), clBlack32);
    EXPECT_EQ(dst.Pixel(15, 11), clBlack32);
    EXPECT_EQ(dst.Pixel(14, 12), clBlack32);
  }
  // Partly outside the destination: only the visible part is drawn, nothing crashes.
  StretchTransfer(src, src.BoundsRect(), dst, TRect(-50, -50, 3, 3), TResamplerType::rtKernel);
  // This pixel was still black after the loop, so white proves that the visible corner was drawn.
  EXPECT_EQ(dst.Pixel(2, 2), clWhite32);
}

TEST(GfxTransfer, LargeResizeUsesAllRowsCorrectly) {
  // Big enough to be split over threads: every row must come out right.
  TBitmap32 src(600, 400);
  // Red rises from 0 in the top row to 255 in the bottom row and is constant along a row. Output
  // rows that are swapped, stale or taken from the wrong place therefore break the rising order or
  // the equality of left and right ends.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) src.SetPixel(x, y, Color32(uint8_t(y * 255 / 399), 0, 0));
  TBitmap32 out;
  ASSERT_TRUE(Resample(src, out, 300, 200, TResamplerType::rtLinear));
  int last = -1;
  for (int y = 0; y < 200; ++y) {
    const int v = out.Pixel(150, y).R();
    EXPECT_GE(v, last);
    last = v;
    EXPECT_EQ(out.Pixel(0, y), out.Pixel(299, y));
  }
}

}  // namespace
