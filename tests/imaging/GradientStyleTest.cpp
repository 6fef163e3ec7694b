/*
 * Compares the output of PaintGradientStyle with a TGR32_Gradient set up directly, pixel by pixel,
 * to fix how stored style numbers and Windows colours reach the painter. Painted and Reference
 * make the two 40 x 30 pictures and SamePixels compares them. Separate checks cover the colour
 * conversion and an empty bitmap.
 */
#include <gtest/gtest.h>

#include "imaging/GradientStyle.h"

namespace {

TBitmap32 Painted(int style, TColor c1, TColor c2) {
  TBitmap32 b(40, 30);
  PaintGradientStyle(b, style, c1, c2);
  return b;
}

TBitmap32 Reference(TGR32_GradientStyle style, TColor c1, TColor c2) {
  TGR32_Gradient g;
  g.SetColor1(Color32FromColor(c1));
  g.SetColor2(Color32FromColor(c2));
  g.SetStyle(style);
  // Starts empty and gets its size from Draw. The rectangle must match the bitmap in Painted, or
  // the comparison fails on size alone.
  TBitmap32 b;
  g.Draw(b, TRect(0, 0, 40, 30));
  return b;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  // The sizes are compared first so that the loops never read outside b.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST(GradientStyle, ValueNPaintsPainterStyleNMinusOne) {
  struct Case {
    int value;
    TGR32_GradientStyle painter;
  } cases[] = {{1, gsRadialC},
               {11, gsLinearV},
               {17, gsDiagonalRB},
               {23, gsButterfly},
               // gsCustom and stored values outside 0..23 paint as gsDiagonalRB
               {0, gsDiagonalRB},
               {24, gsDiagonalRB},
               {-1, gsDiagonalRB},
               {255, gsDiagonalRB}};
  for (const Case& c : cases) {
    // The mapping is checked by itself and then through the painted result.
    EXPECT_EQ(GradientPainterStyle(c.value), c.painter) << c.value;
    EXPECT_TRUE(SamePixels(Painted(c.value, TColor(0x0000FF), TColor(0xFF0000)),
                           Reference(c.painter, TColor(0x0000FF), TColor(0xFF0000))))
        << c.value;
  }
}

TEST(GradientStyle, WindowsColoursBecomeOpaqueArgb) {
  // Style 11 is vertical: colour 1 at the top, colour 2 at the bottom. $000000FF is red.
  const TBitmap32 b = Painted(int(TGradientStyle::gsLinearV), TColor(0x0000FF), TColor(0xFF0000));
  ASSERT_EQ(b.Width(), 40);
  ASSERT_EQ(b.Height(), 30);
  // The pattern is sampled nearest-neighbour, so the end rows sit a step inside the ramp.
  const TColor32 top = b.Pixel(20, 0), bottom = b.Pixel(20, 29);
  // The colours passed in have no alpha, so the conversion has to supply 255.
  EXPECT_EQ(top.A(), 255);
  EXPECT_GT(top.R(), 240);
  EXPECT_LT(top.B(), 16);
  EXPECT_EQ(bottom.A(), 255);
  EXPECT_LT(bottom.R(), 16);
  EXPECT_GT(bottom.B(), 240);
}

TEST(GradientStyle, EmptyBitmapStaysEmpty) {
  TBitmap32 b;
  PaintGradientStyle(b, TGradientStyle::gsDiamond, TColor(0), TColor(0xFFFFFF));
  // Painting must not give a bitmap without pixels a size.
  EXPECT_TRUE(b.Empty());
}

}  // namespace
