/*
 * Checks TGR32_Gradient in two stages: the colour table built from two colours, shift and
 * rotation, and the patterns that the styles lay out from that table. Table tests read
 * ColorTable() straight after the setters, so no drawing is needed there. Style tests call Draw()
 * without a target and read the unstretched pattern through Bitmap(), while the fill tests give
 * Draw() a bitmap and a rectangle and look at the stretched result. The pattern changes when
 * Draw() runs, not when a setting does, which the Assign test relies on.
 */
#include <gtest/gtest.h>

#include "imaging/Gradient.h"

namespace {

TEST(Gradient, Defaults) {
  TGR32_Gradient g;
  EXPECT_EQ(g.Color1(), clWhite32);
  EXPECT_EQ(g.Color2(), clBlack32);
  EXPECT_EQ(g.Style(), gsLinearV);
  EXPECT_EQ(g.Shift(), 0);
  EXPECT_EQ(g.Rotation(), 0);
  EXPECT_FALSE(g.Reverse());
  EXPECT_TRUE(g.Bitmap().Empty());
}

// The default pattern is 1 x 256, so 512 rows give two rows to each table entry: rows 254 and 255
// both show entry 127. Any blending between entries while stretching would break the exact
// comparison.
TEST(Gradient, DefaultFillSpreadsTableOverTwoRows) {
  TGR32_Gradient g;
  TBitmap32 dst;
  g.Draw(dst, TRect(0, 0, 10, 512));
  ASSERT_EQ(dst.Width(), 10);
  ASSERT_EQ(dst.Height(), 512);
  EXPECT_EQ(dst.Pixel(0, 0), clWhite32);
  EXPECT_EQ(dst.Pixel(9, 511), clBlack32);
  const TGradientTable t = g.ColorTable();
  for (int y = 0; y < 512; ++y) EXPECT_EQ(dst.Pixel(5, y), t[size_t(y / 2)]) << y;
  // The target already has the right size and holds the first picture, so the second Draw has to
  // overwrite it with black at the top.
  g.SetReverse(true);
  g.Draw(dst, TRect(0, 0, 10, 512));
  EXPECT_EQ(dst.Pixel(0, 0), clBlack32);
}

TEST(Gradient, TableRampIgnoresAlpha) {
  TGR32_Gradient g;
  // Both colours carry an alpha other than 255, yet the expected entries are opaque: alpha is not
  // interpolated.
  g.SetColor1(Color32(0, 0, 0, 0));
  g.SetColor2(Color32(255, 10, 200, 3));
  const TGradientTable t = g.ColorTable();
  EXPECT_EQ(t[0], Color32(0, 0, 0));
  EXPECT_EQ(t[255], Color32(255, 10, 200));
  EXPECT_EQ(t[128], Color32(128, 5, 100));  // d*i/255 truncated: 10*128/255 = 5, 200*128/255 = 100
}

TEST(Gradient, ShiftAndRotation) {
  TGR32_Gradient g;
  // A shift of 100 moves Start all the way to End: 255 - 255 = 0, so the ramp has no height and
  // the whole table is black. At -100 End moves to Start and the table is white.
  g.SetShift(100);
  for (const auto& c : g.ColorTable()) EXPECT_EQ(c, clBlack32);
  g.SetShift(-100);
  for (const auto& c : g.ColorTable()) EXPECT_EQ(c, clWhite32);
  g.SetShift(50);  // start = 255 + MulDiv(-255, 50, 100) = 255 - 128 (half away from zero)
  EXPECT_EQ(g.ColorTable()[0], Color32(127, 127, 127));
  g.SetShift(120);
  EXPECT_EQ(g.Shift(), 100);
  g.SetShift(-128);
  EXPECT_EQ(g.Shift(), -100);

  g.SetShift(0);
  // At 100 the ramp from Start to End has no length left (g = 255, n = 0), so the table begins at
  // End and climbs back to Start. Rotation -100 gives m = 255 and the same two ends.
  g.SetRotation(100);
  TGradientTable t = g.ColorTable();
  EXPECT_EQ(t[0], clBlack32);
  EXPECT_EQ(t[255], clWhite32);
  g.SetRotation(-100);
  t = g.ColorTable();
  EXPECT_EQ(t[0], clBlack32);
  EXPECT_EQ(t[255], clWhite32);
  g.SetRotation(40);  // g = 102, n = 153
  t = g.ColorTable();
  EXPECT_EQ(t[0], clWhite32);
  EXPECT_EQ(t[153], clBlack32);
  EXPECT_EQ(t[255], clWhite32);
  EXPECT_EQ(t[76], Color32(129, 129, 129));  // 255 - 255*76/153 = 255 - 126
  g.SetRotation(-40);                        // m = 102: End at 0, Start at 102, End at 255
  t = g.ColorTable();
  EXPECT_EQ(t[0], clBlack32);
  EXPECT_EQ(t[102], clWhite32);
  EXPECT_EQ(t[255], clBlack32);
}

// One sampled pixel: w and h are the size the style's own pattern must have, and entry is the
// table index expected at (x, y) of that pattern.
struct StyleCase {
  TGR32_GradientStyle style;
  int w, h;
  int x, y, entry;
};

// Entries follow from distances. The centred radial has its middle between pixels 180 and 181, so
// corner (0, 0) lies 180 * sqrt(2) = 254.6 away and rounds to 255. For gsRadialTL, (3, 4) gives 5.
// For gsDiagonalRF, (200, 100) gives 300 - 255 = 45. For gsDiamond, (200, 100) gives 72 + 27 + 1 =
// 100.
const StyleCase kStyles[] = {
    {gsRadialC, 362, 362, 180, 180, 0},     {gsRadialC, 362, 362, 181, 181, 0},
    {gsRadialC, 362, 362, 0, 0, 255},       {gsRadialC, 362, 362, 361, 361, 255},
    {gsRadialC, 362, 362, 180, 0, 180},     {gsRadialC, 362, 362, 181, 180, 0},
    {gsRadialC, 362, 362, 180, 181, 0},     {gsRadialC, 362, 362, 0, 361, 255},
    {gsRadialC, 362, 362, 361, 0, 255},     {gsRadialT, 362, 181, 180, 0, 0},
    {gsRadialT, 362, 181, 0, 180, 255},     {gsRadialB, 362, 181, 181, 180, 0},
    {gsRadialL, 181, 362, 0, 181, 0},       {gsRadialR, 181, 362, 180, 180, 0},
    {gsRadialTL, 181, 181, 3, 4, 5},        {gsRadialTR, 181, 181, 180, 0, 0},
    {gsRadialBL, 181, 181, 0, 180, 0},      {gsRadialBR, 181, 181, 0, 0, 255},
    {gsLinearH, 256, 1, 77, 0, 77},         {gsLinearV, 1, 256, 0, 99, 99},
    {gsReflectedH, 1, 512, 0, 255, 0},      {gsReflectedH, 1, 512, 0, 256, 0},
    {gsReflectedH, 1, 512, 0, 0, 255},      {gsReflectedH, 1, 512, 0, 511, 255},
    {gsReflectedV, 512, 1, 300, 0, 44},     {gsDiagonalLF, 128, 129, 127, 128, 255},
    {gsDiagonalLB, 128, 129, 127, 0, 0},    {gsDiagonalRF, 256, 256, 10, 20, 225},
    {gsDiagonalRF, 256, 256, 200, 100, 45}, {gsDiagonalRB, 256, 256, 10, 200, 190},
    {gsArrowL, 129, 256, 0, 0, 255},        {gsArrowL, 129, 256, 128, 200, 72},
    {gsArrowR, 129, 256, 128, 0, 255},      {gsArrowR, 129, 256, 0, 128, 0},
    {gsArrowU, 256, 129, 0, 0, 255},        {gsArrowU, 256, 129, 200, 10, 190},
    {gsArrowD, 256, 129, 0, 128, 255},      {gsArrowD, 256, 129, 255, 128, 255},
    {gsDiamond, 256, 256, 0, 0, 255},       {gsDiamond, 256, 256, 255, 255, 255},
    {gsDiamond, 256, 256, 127, 127, 1},     {gsDiamond, 256, 256, 200, 100, 100},
    {gsButterfly, 256, 256, 0, 0, 128},     {gsButterfly, 256, 256, 255, 0, 128},
    {gsButterfly, 256, 256, 127, 128, 127}, {gsButterfly, 256, 256, 128, 255, 255},
};

TEST(Gradient, StylePatternsAtSampledPixels) {
  TGR32_Gradient g;
  g.SetColor1(Color32(0, 0, 0));
  g.SetColor2(Color32(255, 255, 255));  // entry k has grey value k
  for (const auto& c : kStyles) {
    g.SetStyle(c.style);
    g.Draw();
    // Coordinates mean nothing in a pattern of another size, so a wrong size ends the test before
    // the pixel is read.
    ASSERT_EQ(g.Bitmap().Width(), c.w) << int(c.style);
    ASSERT_EQ(g.Bitmap().Height(), c.h) << int(c.style);
    EXPECT_EQ(g.Bitmap().Pixel(c.x, c.y), Color32(uint8_t(c.entry), uint8_t(c.entry), uint8_t(c.entry)))
        << int(c.style) << " at " << c.x << "," << c.y;
  }
}

TEST(Gradient, EveryStyleFillsTheDestination) {
  TGR32_Gradient g;
  for (int s = 0; s < kGradientStyleCount; ++s) {
    g.SetStyle(TGR32_GradientStyle(s));
    // A new bitmap for each style, so pixels left by the style before cannot hide a gap.
    TBitmap32 dst;
    g.Draw(dst, TRect(0, 0, 33, 17));
    ASSERT_EQ(dst.Width(), 33);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 33; ++x) ASSERT_EQ(dst.Pixel(x, y).A(), 255);
  }
}

// Counts calls to the virtual store methods. Each override still passes the value on; without that
// the shift would stay 0, and setting 100 after 150 would count as another change.
class Counting : public TGR32_Gradient {
 public:
  int Stores = 0;

 protected:
  void StoreShift(TGR32_GradientShift v) override {
    ++Stores;
    TGR32_Gradient::StoreShift(v);
  }
  void StoreColor1(TColor32 v) override {
    ++Stores;
    TGR32_Gradient::StoreColor1(v);
  }
};

TEST(Gradient, SettersStoreOnlyRealChanges) {
  Counting g;
  g.SetShift(0);
  g.SetColor1(clWhite32);
  EXPECT_EQ(g.Stores, 0);
  g.SetShift(150);
  g.SetShift(100);  // already 100 after limiting
  g.SetColor1(clRed32);
  EXPECT_EQ(g.Stores, 2);
}

TEST(Gradient, AssignCopiesSettingsNotPattern) {
  TGR32_Gradient a, b;
  a.SetColor1(clRed32);
  a.SetColor2(clBlue32);
  a.SetStyle(gsDiamond);
  a.SetShift(-20);
  a.SetRotation(30);
  a.SetReverse(true);
  // Draws the default 1 x 256 pattern before the assignment. A redraw with the assigned gsDiamond
  // would leave 256 x 256.
  b.Draw();
  b.Assign(a);
  EXPECT_EQ(b.Color1(), clRed32);
  EXPECT_EQ(b.Color2(), clBlue32);
  EXPECT_EQ(b.Style(), gsDiamond);
  EXPECT_EQ(b.Shift(), -20);
  EXPECT_EQ(b.Rotation(), 30);
  EXPECT_TRUE(b.Reverse());
  EXPECT_EQ(b.Bitmap().Width(), 1);  // still the linear pattern of its last Draw
  EXPECT_EQ(b.Bitmap().Height(), 256);
}

// Two rounding rules meet here: the ramp uses integer division, which drops the fraction, while
// MulDiv rounds halves away from zero. With d = -10 the results differ from rounding down, so
// swapping one rule for the other shows up.
TEST(Gradient, TableArithmeticTruncatesTowardZeroAndRoundsMulDivAwayFromZero) {
  struct Case {
    int shift, rotation;
    size_t entry;
    uint8_t value;  // red channel of Color1 (R 10) to Color2 (R 0), so d is negative
  } cases[] = {
      {0, 0, 128, 5},                    // 10 + (-10 * 128) / 255 = 10 - 5 (not 10 - 6)
      {0, 0, 255, 0},   {0, 33, 85, 6},  // g = MulDiv(255, 33, 100) = 84, n = 171: 10 - 850 / 171 = 10 - 4
      {0, 33, 171, 0},                   // End at entry n
      {0, 33, 200, 4},                   // 10 + (-10 * 55) / 84 = 10 - 6
      {0, -33, 0, 0},                    // m = 84: End at 0
      {0, -33, 42, 5},                   // 0 + 10 * 42 / 84
      {0, -33, 84, 10},                  // Start at m
      {0, -33, 200, 3},                  // 0 + 10 * 55 / 171
      {-50, 0, 255, 5},                  // End += MulDiv(-10, -50, 100) = 5
      {-45, 0, 255, 5},                  // MulDiv(-10, -45, 100) = 4.5, away from zero: 5
      {45, 0, 0, 5},                     // Start += MulDiv(-10, 45, 100) = -4.5 -> -5
  };
  for (const auto& c : cases) {
    TGR32_Gradient g;
    g.SetColor1(Color32(10, 0, 0));
    g.SetColor2(Color32(0, 0, 0));
    g.SetShift(c.shift);
    g.SetRotation(c.rotation);
    EXPECT_EQ(g.ColorTable()[c.entry], Color32(c.value, 0, 0)) << c.shift << " " << c.rotation << " " << c.entry;
  }
}

}  // namespace
