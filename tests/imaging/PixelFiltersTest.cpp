/*
 * Holds the pixel filters to exact integer results, so a changed weight, shift or rounding step
 * shows up as a one-level difference. The tests build small bitmaps, run a filter and compare
 * pixels; One, After and Hsl cut that down to a single pixel. Colour correction takes two steps,
 * BuildBCSLut to fill a table and ApplyBCSLut to run it over a bitmap, and a later test holds the
 * pair to AdjustImageColors. Several tests reuse a bitmap or table across calls, so the order of
 * those calls matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/BitmapUtils.h"
#include "imaging/PixelFilters.h"

namespace {

TBitmap32 One(TColor32 c) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, c);
  return b;
}

// Fits only filters that take nothing but the bitmap; those with settings need a wrapper such as
// Hsl. f works in place, so the result is read back from b.
TColor32 After(TColor32 c, void (*f)(TBitmap32&)) {
  TBitmap32 b = One(c);
  f(b);
  return b.Pixel(0, 0);
}

// The weights 61, 174 and 21 must be summed before the shift: white then gives 255*256 >> 8 = 255,
// while the separately truncated results 60, 173 and 20 add up to only 253.
TEST(PixelFilters, LumaWeights) {
  EXPECT_EQ(Luma(clWhite32), 255u);
  EXPECT_EQ(Luma(clRed32), 60u);    // 255*61 >> 8
  EXPECT_EQ(Luma(clLime32), 173u);  // 255*174 >> 8
  EXPECT_EQ(Luma(clBlue32), 20u);   // 255*21 >> 8
}

// The last argument is an inverse mask: 0 lets the colour through at its own alpha, 255 blocks it.
// At partial weight only R, G and B are mixed and the target keeps its alpha, here 99.
TEST(PixelFilters, BlendPixelCases) {
  TColor32 p = Color32(10, 20, 30, 40);
  BlendPixel(p, Color32(200, 100, 50, 255), 0);
  EXPECT_EQ(p, Color32(200, 100, 50, 255));  // alpha included
  p = Color32(10, 20, 30, 40);
  BlendPixel(p, Color32(200, 100, 50, 255), 255);
  EXPECT_EQ(p, Color32(10, 20, 30, 40));
  p = Color32(255, 255, 255, 99);
  // The white share is 255*(255 - 128) >> 8 = 126; dividing by 255 would give 127.
  BlendPixel(p, Color32(0, 0, 0, 128), 0);
  EXPECT_EQ(p, Color32(126, 126, 126, 99));
  p = Color32(255, 255, 255, 99);
  BlendPixel(p, Color32(0, 0, 0, 255), 127);  // w = 128 again
  EXPECT_EQ(p, Color32(126, 126, 126, 99));
}

TEST(PixelFilters, BlendColorStaysInClip) {
  TBitmap32 b(3, 1);
  b.Clear(clWhite32);
  b.ClipRect = TRect(1, 0, 2, 1);
  BlendColor(b, clBlack32, 0);
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(1, 0), clBlack32);
  EXPECT_EQ(b.Pixel(2, 0), clWhite32);
}

TEST(PixelFilters, BlendByMaskAndAlphaFromMask) {
  TBitmap32 b(3, 2);
  b.Clear(clWhite32);
  b.ClipRect = TRect(1, 0, 3, 2);
  TBitmap32 m(2, 2);
  m.Clear(clWhite32);
  m.SetPixel(0, 0, clBlack32);
  BlendByMask(b, m, clRed32, true);     // black mask = full colour, white = untouched
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);  // outside the clip
  EXPECT_EQ(b.Pixel(1, 0), clRed32);    // mask (0, 0) lands on the clip origin
  EXPECT_EQ(b.Pixel(2, 0), clWhite32);
  // Now white means full colour and black leaves the pixel alone. (2, 1) lies under white mask
  // pixel (1, 1) and turns blue, while (1, 0) keeps the red from the first call.
  BlendByMask(b, m, clBlue32, false);
  EXPECT_EQ(b.Pixel(2, 1), clBlue32);
  EXPECT_EQ(b.Pixel(1, 0), clRed32);

  TBitmap32 a(2, 1);
  a.Clear(Color32(1, 2, 3, 100));
  TBitmap32 g(2, 1);
  g.SetPixel(0, 0, Color32(200, 200, 200));
  g.SetPixel(1, 0, Color32(50, 50, 50));
  AlphaFromMask(a, g, false, false);
  EXPECT_EQ(a.Pixel(0, 0), Color32(1, 2, 3, 200));  // the weights add up to 256: grey keeps its value
  EXPECT_EQ(a.Pixel(1, 0).A(), 50);
  // Starts from the alphas 200 and 50 left by the call above and takes the smaller value: min(200,
  // 55) = 55 and min(50, 205) = 50.
  AlphaFromMask(a, g, true, true);  // inverse 55 and 205: only lowers
  EXPECT_EQ(a.Pixel(0, 0).A(), 55);
  EXPECT_EQ(a.Pixel(1, 0).A(), 50);
}

TEST(PixelFilters, SepiaAndBrightness) {
  TBitmap32 w = One(clWhite32);
  SepiaOrBrightness(w, 0);
  EXPECT_EQ(w.Pixel(0, 0), Color32(255, 241, 199));
  TBitmap32 k = One(Color32(0, 0, 0, 7));
  SepiaOrBrightness(k, 0);
  EXPECT_EQ(k.Pixel(0, 0), Color32(49, 0, 0, 7));
  TBitmap32 l = One(Color32(0, 100, 255));
  // Each channel moves towards 255 by a share of the room left: 255*128 >> 8 = 127 for red, 100 +
  // (155*128 >> 8) = 177 for green, and blue has no room.
  SepiaOrBrightness(l, 128);
  EXPECT_EQ(l.Pixel(0, 0), Color32(127, 177, 255));
  TBitmap32 d = One(Color32(0, 100, 255));
  // Even full darkening leaves 1, because of the shift by 8: 100 - (100*255 >> 8) = 100 - 99.
  SepiaOrBrightness(d, -1000);  // capped at 255
  EXPECT_EQ(d.Pixel(0, 0), Color32(0, 1, 1));
}

TEST(PixelFilters, GrayAndNegative) {
  EXPECT_EQ(After(Color32(255, 0, 0, 9), GrayScale), Color32(60, 60, 60, 9));
  EXPECT_EQ(After(Color32(255, 10, 0, 9), Negative), Color32(0, 245, 255, 9));
}

// Red and green hold each pixel's own coordinates, so a moved pixel tells where it came from. The
// flips pile up on one bitmap, so an expectation depends on the calls before it.
TEST(PixelFilters, FlipVariants) {
  TBitmap32 b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 0));
  const TBitmap32 orig = b;
  Flip(b, false, false);
  EXPECT_EQ(b.Pixel(0, 0), orig.Pixel(0, 0));
  Flip(b, true, false);
  EXPECT_EQ(b.Pixel(0, 1), orig.Pixel(2, 1));
  Flip(b, true, false);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, 0), orig.Pixel(x, 0));
  Flip(b, true, true);
  EXPECT_EQ(b.Pixel(0, 0), orig.Pixel(2, 1));
  // On top of the half turn this undoes the vertical part, leaving a plain left-right mirror.
  Flip(b, false, true);
  EXPECT_EQ(b.Pixel(0, 0), orig.Pixel(2, 0));
}

TColor32 Hsl(TColor32 c, int h, int s, int l) {
  TBitmap32 b = One(c);
  AdjustHSL(b, h, s, l);
  return b.Pixel(0, 0);
}

TEST(PixelFilters, AdjustHSLCases) {
  for (int g : {0, 1, 77, 128, 254, 255}) {
    const TColor32 grey = Color32(uint8_t(g), uint8_t(g), uint8_t(g), 33);
    EXPECT_EQ(Hsl(grey, 0, 0, 0), grey);
  }
  // Red cannot come back as 255: its lightness 255/2 is cut to 127, and 2*127 = 254. Turned to
  // green it loses one more level, since the later hue sectors shift by 8 where the first divides
  // by 255.
  EXPECT_EQ(Hsl(clRed32, 0, 0, 0), Color32(254, 0, 0));
  EXPECT_EQ(Hsl(clRed32, 120, 0, 0), Color32(0, 253, 0));
  const TColor32 desat = Hsl(clRed32, 0, -255, 0);
  EXPECT_LE(std::abs(desat.R() - desat.G()), 2);
  EXPECT_LE(std::abs(desat.G() - desat.B()), 2);
  EXPECT_EQ(Hsl(Color32(100, 100, 100), 0, 0, 255), Color32(254, 254, 254));  // 100 + (155*255 >> 8)
  EXPECT_EQ(Hsl(Color32(100, 100, 100), 0, 0, -1000), Color32(1, 1, 1));      // clamped to -255
}

TEST(PixelFilters, AdjustHSLRoundTripStaysClose) {
  // Without changes the integer conversion there and back loses at most a few levels.
  for (int r = 0; r < 256; r += 51)
    for (int g = 0; g < 256; g += 51)
      for (int b = 0; b < 256; b += 51) {
        const TColor32 c = Color32(uint8_t(r), uint8_t(g), uint8_t(b));
        const TColor32 o = Hsl(c, 0, 0, 0);
        EXPECT_LE(std::abs(o.R() - r), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(o.G() - g), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(o.B() - b), 3) << r << "," << g << "," << b;
        // A full turn of hue in two halves comes back near the start.
        TBitmap32 t = One(c);
        // Two conversions add up their losses, hence the wider limit of 8 levels.
        AdjustHSL(t, 180, 0, 0);
        AdjustHSL(t, 180, 0, 0);
        EXPECT_LE(std::abs(t.Pixel(0, 0).R() - r), 8) << r << "," << g << "," << b;
      }
}

// SLut holds two tables: entry 768 + c is the scaled channel, and the entry at R + G + B is the
// grey part added to it. In the neutral table these are c + 1 and -1, which cancel out to c.
TEST(PixelFilters, BCSLutTables) {
  TBCSCorrectLut lut;
  BuildBCSLut(lut, 0, 0, 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(lut.CLut[i], i);
    EXPECT_EQ(lut.BCLut[i], i);
    EXPECT_EQ(lut.SLut[768 + i], i + 1);
    EXPECT_EQ(lut.SLut[3 * i], -1);
  }
  TBCSCorrectLut neg;
  BuildBCSLut(neg, 0, -50, 0);
  EXPECT_EQ(std::memcmp(&neg, &lut, sizeof lut), 0);

  TBCSCorrectLut c;
  // 170 is the fixed point of the stretch. Entry 0 comes to about -70 and entry 255 to about 290,
  // so both are clamped.
  BuildBCSLut(c, 0, 50, 0);  // k = 1/cos(pi/4) = sqrt(2)
  EXPECT_EQ(c.CLut[170], 170);
  EXPECT_EQ(c.CLut[100], 71);  // Round(-70*1.41421 + 170) = Round(71.0)
  EXPECT_EQ(c.CLut[0], 0);
  EXPECT_EQ(c.CLut[255], 255);
  // 50 maps to pi/4, so 100 would reach pi/2, where the cosine is 0 and k has no finite value.
  BuildBCSLut(c, 0, 250, 0);  // held at 99
  TBCSCorrectLut c99;
  BuildBCSLut(c99, 0, 99, 0);
  EXPECT_EQ(std::memcmp(&c, &c99, sizeof c), 0);

  TBCSCorrectLut b;
  // Entry 0 gives -128 >> 8 = -1, clamped to 0; entry 200 gives 76672 >> 8 = 299, clamped to 255.
  BuildBCSLut(b, 50, 0, 0);  // kB = 384: v = (384 i - 128) >> 8
  EXPECT_EQ(b.BCLut[0], 0);
  EXPECT_EQ(b.BCLut[1], 1);
  EXPECT_EQ(b.BCLut[100], 149);
  EXPECT_EQ(b.BCLut[200], 255);
  TBCSCorrectLut s;
  BuildBCSLut(s, 0, 0, -100);  // kS = 0
  EXPECT_EQ(s.SLut[768 + 200], 0);
  EXPECT_EQ(s.SLut[600], 200);
}

TEST(PixelFilters, BCSLutExtremesDoNotOverflow) {
  TBCSCorrectLut lut;
  BuildBCSLut(lut, 2147483647, 0, 2147483647);
  // Held at 10000 %: kB = 25856, v = (25856 i - 25600) >> 8.
  EXPECT_EQ(lut.BCLut[1], 1);
  EXPECT_EQ(lut.BCLut[3], 203);
  for (int i = 4; i < 256; ++i) EXPECT_EQ(lut.BCLut[i], 255);
  BuildBCSLut(lut, -2147483647 - 1, 0, -2147483647 - 1);
  for (int i = 0; i < 256; ++i) {
    // Only the offset 256 - kB is left, and 256 >> 8 = 1, so the darkest entry is 1, not 0.
    EXPECT_EQ(lut.BCLut[i], 1);  // held at -100 %: kB = 0
    EXPECT_EQ(lut.SLut[768 + i], 0);
  }
}

TEST(PixelFilters, ApplyBCSLut) {
  TBitmap32 b(256, 1);
  for (int x = 0; x < 256; ++x) b.SetPixel(x, 0, Color32(uint8_t(x), uint8_t(255 - x), uint8_t(x / 3), uint8_t(x)));
  const TBitmap32 orig = b;
  TBCSCorrectLut lut;
  BuildBCSLut(lut, 0, 0, 0);
  ApplyBCSLut(b, lut);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(b.Pixel(x, 0), orig.Pixel(x, 0));
  TBitmap32 p = One(Color32(90, 30, 0, 5));
  BuildBCSLut(lut, 0, 0, -100);  // greys to the mean: d = SLut[120] = 40
  ApplyBCSLut(p, lut);
  EXPECT_EQ(p.Pixel(0, 0), Color32(40, 40, 40, 5));
}

TEST(PixelFilters, AutoLevels) {
  TBitmap32 b(151, 1);
  for (int x = 0; x < 151; ++x) b.SetPixel(x, 0, Color32(uint8_t(50 + x), uint8_t(50 + x), uint8_t(200 - x), 10));
  // The clip count is Round(151*0.1/200 + 0.5) = 1.
  AutoLevels(b, 0.1f);
  int lo = 255, hi = 0;
  for (int x = 0; x < 151; ++x) {
    lo = std::min<int>(lo, b.Pixel(x, 0).R());
    hi = std::max<int>(hi, b.Pixel(x, 0).R());
    EXPECT_EQ(b.Pixel(x, 0).A(), 255);
  }
  EXPECT_LE(lo, 2);
  EXPECT_GE(hi, 253);
  TBitmap32 one(5, 5);
  one.Clear(Color32(10, 20, 30, 40));
  AutoLevels(one, 5);
  EXPECT_EQ(one.Pixel(2, 2), Color32(10, 20, 30, 40));  // nothing to stretch
}

TEST(PixelFilters, CropRelative) {
  TBitmap32 src(10, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) src.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 0));
  TBitmap32 dst;
  // Halves round to even, so the left edge goes down and the right edge up, which gives six
  // columns for half of ten.
  CropRelative(dst, src, FloatRect(0.25f, 0.25f, 0.75f, 1.5f));
  ASSERT_EQ(dst.Width(), 6);   // Round(2.5) = 2 to Round(7.5) = 8
  ASSERT_EQ(dst.Height(), 3);  // 1 to 6 cut at 4
  EXPECT_EQ(dst.Pixel(0, 0), Color32(2, 1, 0));
  EXPECT_EQ(dst.Pixel(5, 2), Color32(7, 3, 0));
  // Source and target are one bitmap here, so the crop must not lose the source pixels when it
  // resizes the target.
  CropRelative(src, src, FloatRect(0.5f, 0, 1, 1));
  EXPECT_EQ(src.Width(), 5);
  EXPECT_EQ(src.Pixel(0, 0), Color32(5, 0, 0));
}

// Neighbouring results differ by one level because of the divisor: 63525/255 = 249 but 63525 >> 8
// = 248, and 51450/255 = 201 but 51450 >> 8 = 200.
TEST(PixelFilters, AdjustHSLSectorsAndSaturationCurve) {
  // Worked through the integer steps by hand. (150, 100, 100): l = 125, v = 51, n = 0.
  // (250, 200, 200): l = 225, v = 205, M2 = 63525, M1 = 51450.
  struct Case {
    TColor32 in;
    int h, s, l;
    TColor32 out;
  } cases[] = {
      {Color32(150, 100, 100), 0, 255, 0, Color32(220, 29, 29)},     // S = 727: v = 51 + 144 = 195
      {Color32(150, 100, 100), 0, -128, 0, Color32(137, 112, 112)},  // v = 51 - 25 = 26
      {Color32(250, 200, 200), 0, 0, 0, Color32(249, 201, 201)},     // first sector divides by 255
      {Color32(250, 200, 200), 60, 0, 0, Color32(249, 248, 200)},    // the others shift by 8
      {Color32(250, 200, 200), 120, 0, 0, Color32(200, 248, 201)},
      {Color32(250, 200, 200), -60, 0, 0, Color32(248, 200, 249)},  // n = -60 wraps to 300
      {Color32(100, 100, 100), 0, 0, -100, Color32(61, 61, 61)},    // 100 - (100*100 >> 8)
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hsl(c.in, c.h, c.s, c.l), c.out) << std::hex << c.in.argb << std::dec << " " << c.h << " " << c.s;
}

TEST(PixelFilters, ApplyBCSLutSaturation) {
  TBCSCorrectLut lut;
  BuildBCSLut(lut, 0, 0, 100);  // kS = 512: sat(c) = 2(c + 1); mean 40 gives d = 40 - 82
  TBitmap32 p = One(Color32(90, 30, 0, 5));
  // 90 gives 182 - 42 = 140, 30 gives 62 - 42 = 20, and 0 gives 2 - 42 = -40, clamped to 0. Alpha
  // does not pass through the table.
  ApplyBCSLut(p, lut);
  EXPECT_EQ(p.Pixel(0, 0), Color32(140, 20, 0, 5));
}

// Two routines must agree pixel for pixel, so a change of rounding in one has to be made in the
// other as well.
TEST(PixelFilters, BCSLutMatchesColourAdjustmentInsideItsRange) {
  // The colour adjustment of the bitmap utilities follows the same formulas for contrast 0..99.
  TBitmap32 src(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      src.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 4), uint8_t((x * y) & 0xFF), 200));
  const int values[][3] = {{0, 0, 0},  {30, 0, 0},  {-40, 0, 0},   {0, 60, 0},      {0, 99, 0},
                           {0, 0, 70}, {0, 0, -70}, {20, 35, -10}, {-100, 10, 100}, {100, 80, -100}};
  for (const auto& v : values) {
    TBitmap32 a = src, b = src;
    TBCSCorrectLut lut;
    BuildBCSLut(lut, v[0], v[1], v[2]);
    ApplyBCSLut(a, lut);
    AdjustImageColors(b, v[0], v[1], v[2]);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << v[0] << " " << v[1] << " " << v[2] << " at " << x << "," << y;
  }
}

TEST(PixelFilters, AutoLevelsClipCountAndMaps) {
  // 100 pixels with R = G = 0..99. The clip count is Round(100 * P / 200 + 0.5), halves to even.
  struct Case {
    float percent;
    int in, out;
  } cases[] = {
      {4, 3, 2},                                   // c = Round(2.5) = 2: lo 2, hi 97, (3 - 2) * 255 / 95
      {4, 50, 128},                                // 48 * 255 / 95 = 128.8
      {4, 97, 255}, {4, 2, 0},     {10, 50, 128},  // c = 6: lo 6, hi 93, 44 * 255 / 87 = 128.96
      {10, 7, 2},   {10, 99, 255},                 // above hi: clamped
  };
  for (const auto& c : cases) {
    TBitmap32 b(100, 1);
    // Green runs against red, so pixel 99 - in has G = in and both channels share one expected
    // value.
    for (int x = 0; x < 100; ++x) b.SetPixel(x, 0, Color32(uint8_t(x), uint8_t(99 - x), uint8_t(x), 9));
    AutoLevels(b, c.percent);
    EXPECT_EQ(b.Pixel(c.in, 0).R(), c.out) << c.percent << " " << c.in;
    EXPECT_EQ(b.Pixel(99 - c.in, 0).G(), c.out) << c.percent << " " << c.in;
    EXPECT_EQ(b.Pixel(c.in, 0).A(), 255);
  }
  // One flat channel means nothing to stretch: the picture stays as it is, alpha included.
  TBitmap32 b(100, 1);
  // Blue has lo = hi = 77, a zero range to divide by. Red and green could be stretched, but they
  // stay as they are too.
  for (int x = 0; x < 100; ++x) b.SetPixel(x, 0, Color32(uint8_t(x), uint8_t(x), 77, 9));
  const TBitmap32 orig = b;
  AutoLevels(b, 4);
  for (int x = 0; x < 100; ++x) EXPECT_EQ(b.Pixel(x, 0), orig.Pixel(x, 0));
}

}  // namespace
