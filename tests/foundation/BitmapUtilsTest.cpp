#include <gtest/gtest.h>

#include "foundation/BitmapUtils.h"
#include "tests/support/Fixtures.h"

namespace {

using fixtures::Solid;

TEST(BitmapUtils, ResizeMissingAndSameSize) {
  EXPECT_FALSE(ResizeBitmap32(nullptr, 10, 10, false, TResamplerType::rtLinear));
  TBitmap32 b = Solid(8, 6, clRed32);
  b.Resampler = TResamplerType::rtDraft;
  EXPECT_TRUE(ResizeBitmap32(&b, 8, 6, false, TResamplerType::rtKernel));
  EXPECT_EQ(b.Resampler, TResamplerType::rtDraft);  // not even the resampler changes
}

TEST(BitmapUtils, ResizeFitMakesSidesEven) {
  for (auto r :
       {TResamplerType::rtNearest, TResamplerType::rtDraft, TResamplerType::rtLinear, TResamplerType::rtKernel}) {
    TBitmap32 b = Solid(400, 300, Color32(10, 20, 30));
    b.DrawMode = TDrawMode::dmBlend;
    ASSERT_TRUE(ResizeBitmap32(&b, 1001, 601, true, r));
    EXPECT_EQ(b.Width(), 800);
    EXPECT_EQ(b.Height(), 600);
    EXPECT_EQ(b.Pixel(0, 0), Color32(10, 20, 30));
    EXPECT_EQ(b.Pixel(799, 599), Color32(10, 20, 30));
    EXPECT_EQ(b.DrawMode, TDrawMode::dmBlend);  // the bitmap's own modes stay
  }
  TBitmap32 b = Solid(10, 10, clWhite32);
  ASSERT_TRUE(ResizeBitmap32(&b, 7, 3, false, TResamplerType::rtLinear));
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 3);
}

TEST(BitmapUtils, ResizeRefusedBySizeCapReportsFailure) {
  TBitmap32 b = Solid(4, 4, clWhite32);
  EXPECT_FALSE(ResizeBitmap32(&b, 100000, 100000, false, TResamplerType::rtLinear));
  EXPECT_TRUE(b.Empty());
}

TEST(BitmapUtils, FitImageSizeCases) {
  struct Case {
    float bw, bh, iw, ih, w, h;
  } cases[] = {{1000, 1000, 400, 800, 500, 1000},
               {1000, 1000, 800, 400, 1000, 500},
               {1000, 1000, 500, 500, 1000, 1000},
               {300, 1000, 400, 800, 300, 600},
               {300, 200, 0, 100, 300, 200}};
  for (const auto& c : cases) {
    float w = -1, h = -1;
    FitImageSize(c.bw, c.bh, c.iw, c.ih, w, h);
    EXPECT_FLOAT_EQ(w, c.w);
    EXPECT_FLOAT_EQ(h, c.h);
  }
}

TEST(BitmapUtils, FloatRectToRectRoundsHalvesToEven) {
  EXPECT_EQ(FloatRectToRect(FloatRect(0.5f, 1.5f, 2.5f, -0.5f)), TRect(0, 2, 2, 0));
  EXPECT_EQ(FloatRectToRect(FloatRect(1.4f, 1.6f, -1.6f, 3.5f)), TRect(1, 2, -2, 4));
}

TEST(BitmapUtils, RotateRect90KeepsCentre) {
  const TFloatRect r = RotateRect90(FloatRect(10, 20, 210, 120));
  EXPECT_FLOAT_EQ(r.Left, 60);
  EXPECT_FLOAT_EQ(r.Top, -30);
  EXPECT_FLOAT_EQ(r.Right, 160);
  EXPECT_FLOAT_EQ(r.Bottom, 170);
}

TEST(BitmapUtils, ApplyMaskToAlphaOnlyLowers) {
  TBitmap32 b = Solid(2, 1, Color32(1, 2, 3, 200));
  TBitmap32 m(2, 1);
  m.SetPixel(0, 0, Color32(100, 100, 100));
  m.SetPixel(1, 0, clWhite32);
  ApplyMaskToAlpha(b, m, false);
  EXPECT_EQ(b.Pixel(0, 0), Color32(1, 2, 3, 100));
  EXPECT_EQ(b.Pixel(1, 0), Color32(1, 2, 3, 200));
  ApplyMaskToAlpha(b, m, true);
  EXPECT_EQ(b.Pixel(0, 0).A(), 100);  // 255 - 100 = 155 is not smaller
  EXPECT_EQ(b.Pixel(1, 0).A(), 0);
}

TEST(BitmapUtils, ApplyMaskToAlphaWalksOnlyTheOverlap) {
  // Masks larger or smaller than the bitmap must not read or write outside either.
  TBitmap32 b = Solid(4, 3, clWhite32);
  const TBitmap32 big = Solid(9, 9, clBlack32);
  ApplyMaskToAlpha(b, big, false);
  EXPECT_EQ(b.Pixel(3, 2).A(), 0);
  TBitmap32 c = Solid(4, 3, clWhite32);
  const TBitmap32 small = Solid(2, 2, clBlack32);
  ApplyMaskToAlpha(c, small, false);
  EXPECT_EQ(c.Pixel(1, 1).A(), 0);
  EXPECT_EQ(c.Pixel(2, 1).A(), 255);
  EXPECT_EQ(c.Pixel(0, 2).A(), 255);
}

TEST(BitmapUtils, SolidFrameAddsMargin) {
  TBitmap32 b = Solid(200, 100, clRed32);
  DrawSolidFrame(b, clBlue32, 10);
  ASSERT_EQ(b.Width(), 230);
  ASSERT_EQ(b.Height(), 130);
  EXPECT_EQ(b.Pixel(0, 0), clBlue32);
  EXPECT_EQ(b.Pixel(14, 64), clBlue32);
  EXPECT_EQ(b.Pixel(15, 15), clRed32);
  EXPECT_EQ(b.Pixel(214, 114), clRed32);
  EXPECT_EQ(b.Pixel(215, 114), clBlue32);
  EXPECT_EQ(b.Resampler, TResamplerType::rtDraft);
  TBitmap32 c = Solid(200, 100, clRed32);
  DrawSolidFrame(c, clBlue32, 0.5f);
  EXPECT_EQ(c.Width(), 200);
}

TEST(BitmapUtils, TiledFrameCoversEdgesWithCornersOneIn) {
  TBitmap32 b = Solid(40, 20, clRed32);
  const TBitmap32 border = Solid(8, 8, clBlue32);
  DrawTiledFrame(b, border, 20);  // a = Round(20 * 30 / 100) = 6
  ASSERT_EQ(b.Width(), 52);
  ASSERT_EQ(b.Height(), 32);
  EXPECT_EQ(b.Pixel(0, 0), clBlue32);
  EXPECT_EQ(b.Pixel(25, 2), clBlue32);   // top edge
  EXPECT_EQ(b.Pixel(2, 15), clBlue32);   // left edge
  EXPECT_EQ(b.Pixel(49, 29), clBlue32);  // bottom-right corner region
  EXPECT_EQ(b.Pixel(6, 6), clRed32);
  EXPECT_EQ(b.Pixel(45, 25), clRed32);
  // Three corner pieces sit one pixel in from the outer edge, leaving a gap at the rim.
  EXPECT_EQ(b.Pixel(51, 0).A(), 0);
  EXPECT_EQ(b.Pixel(51, 31).A(), 0);
  TBitmap32 plain = Solid(40, 20, clRed32);
  DrawTiledFrame(plain, Solid(1, 1, clBlue32), 0.5f);
  EXPECT_EQ(plain.Width(), 40);
}

TEST(BitmapUtils, AdjustImageColorsNeutralAndPivot) {
  TBitmap32 b(256, 1);
  for (int x = 0; x < 256; ++x) b.SetPixel(x, 0, Color32(uint8_t(x), uint8_t(255 - x), uint8_t(x / 2), uint8_t(x)));
  const TBitmap32 orig = b;
  AdjustImageColors(b, 0, 0, 0);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(b.Pixel(x, 0), orig.Pixel(x, 0));
  for (int c : {-100, -50, 30, 99, 100, 150, -300}) {
    TBitmap32 g(1, 1);
    g.SetPixel(0, 0, Color32(170, 170, 170, 77));
    AdjustImageColors(g, 0, c, 0);
    EXPECT_EQ(g.Pixel(0, 0), Color32(170, 170, 170, 77)) << c;
  }
}

TEST(BitmapUtils, AdjustImageColorsContrastKeepsIncreasingSlope) {
  // Beyond +-99 the slope would be infinite or negative; it is held at the limit instead.
  for (int c : {100, 101, 250, -101, -1000}) {
    TBitmap32 g(2, 1);
    g.SetPixel(0, 0, Color32(160, 160, 160));
    g.SetPixel(1, 0, Color32(180, 180, 180));
    AdjustImageColors(g, 0, c, 0);
    EXPECT_LE(g.Pixel(0, 0).R(), 170) << c;
    EXPECT_GE(g.Pixel(1, 0).R(), 170) << c;
  }
  TBitmap32 g(1, 1);
  g.SetPixel(0, 0, Color32(160, 160, 160));
  AdjustImageColors(g, 0, 99, 0);
  EXPECT_EQ(g.Pixel(0, 0).R(), 0);  // k = 1/cos(99 pi / 200) ~ 63.7
}

TEST(BitmapUtils, AdjustImageColorsBrightnessAndSaturation) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, Color32(100, 50, 0));
  AdjustImageColors(b, 100, 0, 0);  // kB = 512: v = ((i-1)*512 + 256) / 256 = 2i - 1
  EXPECT_EQ(b.Pixel(0, 0), Color32(199, 99, 0));
  b.SetPixel(0, 0, Color32(100, 50, 0));
  AdjustImageColors(b, 0, 0, -100);  // kS = 0: every channel becomes the mean 50
  EXPECT_EQ(b.Pixel(0, 0), Color32(50, 50, 50));
  // Extreme values neither overflow nor wrap.
  b.SetPixel(0, 0, Color32(100, 50, 0));
  AdjustImageColors(b, 2000000000, 0, 2000000000);
  EXPECT_EQ(b.Pixel(0, 0).R(), 255);
  b.SetPixel(0, 0, Color32(100, 50, 0));
  AdjustImageColors(b, -2000000000, 0, 0);  // held at -100: kB = 0 maps every value to 1
  EXPECT_EQ(b.Pixel(0, 0), Color32(1, 1, 1));
}

TEST(BitmapUtils, SoftShadowGrowsAndAddsOneToAlpha) {
  TBitmap32 b(10, 10);
  b.ClipRect = TRect(2, 2, 8, 8);
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) b.SetPixel(x, y, clRed32);
  TBitmap32 same = b;
  DrawSoftShadow(same, clBlack32, 0, 3);
  EXPECT_EQ(same.Width(), 10);
  DrawSoftShadow(b, Color32(0, 0, 0, 0), 4, 3);  // the colour's alpha plays no part
  ASSERT_EQ(b.Width(), 10 + 6 + 4);
  EXPECT_EQ(b.Pixel(0, 0).A(), 1);  // alpha 0 comes back as 1
  EXPECT_EQ(b.Pixel(7, 7), clRed32);
  EXPECT_GT(b.Pixel(15, 15).A(), 1);
}

TEST(BitmapUtils, FramesWithMarginsPastTheSizeCapDoNothing) {
  // Percentages read from a project may be absurd: the margin must neither overflow nor grow.
  for (float p : {1e6f, 1e9f, 1e30f}) {
    TBitmap32 b = Solid(20, 10, clRed32);
    DrawSolidFrame(b, clBlue32, p);
    EXPECT_EQ(b.Width(), 20) << p;
    DrawTiledFrame(b, Solid(2, 2, clBlue32), p);
    EXPECT_EQ(b.Width(), 20) << p;
    EXPECT_EQ(b.Pixel(0, 0), clRed32);
  }
}

TEST(BitmapUtils, AdjustImageColorsContrastTable) {
  // T[i] = Round((i - 170) * k + 170), k = 1/cos(C pi/200) above 0, cos(C * 0.015708) at or below.
  struct Case {
    int contrast, in, out;
  } cases[] = {
      {50, 100, 71},                    // k = sqrt(2): Round(71.005)
      {50, 200, 212},                   // Round(212.43)
      {-50, 100, 121},                  // k = cos(0.7854) = 0.70710: 120.5026, just over the half
      {-50, 0, 50},                     // Round(49.79)
      {-100, 0, 170},                   // k = cos(1.5708), a hair below 0: every value lands on the pivot
      {-100, 255, 170}, {100, 160, 0},  // taken as 99
  };
  for (const auto& c : cases) {
    TBitmap32 g(1, 1);
    g.SetPixel(0, 0, Color32(uint8_t(c.in), uint8_t(c.in), uint8_t(c.in)));
    AdjustImageColors(g, 0, c.contrast, 0);
    EXPECT_EQ(g.Pixel(0, 0), Color32(uint8_t(c.out), uint8_t(c.out), uint8_t(c.out))) << c.contrast << " " << c.in;
  }
}

}  // namespace
