/*
 * Draws captions with TstrLayer and checks the resulting bitmap, its size and the fields that
 * draw() writes back. Most drawing tests set up a large "H", call draw(), pick a row below the
 * first opaque one and read that row as a string of colour runs. Size, shadow and limit tests
 * compare the layer's w and h with a measured or second caption. The fields are plain inputs that
 * take effect at the next draw(), and offerh() scales by the height of the last draw, so a draw
 * must come before it. The last tests cover font styles and integer conversions without pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "imaging/strLayer.h"
#include "platform/core/Math.h"
#include "platform/gfx/TextOutliner.h"

namespace {

// Both colours are opaque, so pixels inside a letter or contour can be compared exactly. Their RGB
// also turns up with alpha 0, because the empty part of the bitmap often carries it.
constexpr TColor32 kBack(0xFF3366CC);
constexpr TColor32 kContour(0xFF00FF00);

// A large single "H" caption: two stems and a bar, wide enough to sample pixels well away from
// any anti-aliased edge.
void SetUpH(TstrLayer& l) {
  l.CalcText = QStringLiteral("H");
  l.FontHeight = 200;  // contour 5% = 10 pixels
  l.BackColor = kBack;
  l.CnColor = kContour;
  // The shadow is on by default and must be turned off here. The contour is also on by default and
  // is left so; tests that want bare letters clear Iscontur themselves.
  l.isshadow = false;
}

// Counts only fully opaque pixels, so a faint anti-aliased top row is passed over. The result is
// -1 when nothing is opaque, and callers that add an offset to it rely on there being ink.
int FirstInkRow(const TBitmap32& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y).A() == 255) return y;
  return -1;
}

int LastInkRow(const TBitmap32& b) {
  for (int y = b.Height() - 1; y >= 0; --y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y).A() == 255) return y;
  return -1;
}

// The row read from left to right as runs of known exact colours, one letter per run; pixels of
// any other colour (anti-aliased edges) are skipped.
std::string Runs(const TBitmap32& b, int y, const std::vector<std::pair<TColor32, char>>& classes) {
  // Reading "0CBC" means clear, contour, letter, contour. The comparison includes alpha, so a
  // clear pixel has to be listed with the exact RGB it was cleared to.
  std::string out;
  for (int x = 0; x < b.Width(); ++x) {
    char c = 0;
    for (const auto& [colour, letter] : classes)
      if (b.Pixel(x, y) == colour) c = letter;
    // A letter is added only when it differs from the last one. Skipped pixels do not end a run,
    // so two runs of one colour with only unlisted colours between them are read as one.
    if (c && (out.empty() || out.back() != c)) out += c;
  }
  return out;
}

// First x of a colour in a row, -1 when absent.
int FirstX(const TBitmap32& b, int y, TColor32 c) {
  for (int x = 0; x < b.Width(); ++x)
    if (b.Pixel(x, y) == c) return x;
  return -1;
}

// The test is a plain function pointer, so only lambdas without captures can be passed. The search
// stops at the first match.
bool AnyPixel(const TBitmap32& b, bool (*test)(TColor32)) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (test(b.Pixel(x, y))) return true;
  return false;
}

}  // namespace

TEST(GradientPresets, TableRows) {
  // The size must be asserted before the loop: 11 rows of 5 colours are read as r * 5 + c, and the
  // last index, 10 * 5 + 4 = 54, needs all 55 entries.
  ASSERT_EQ(GradientPresets.size(), 55u);
  const uint32_t rows[11][5] = {
      {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF},
      {0xFFD1E2EE, 0xFF7792BA, 0xFFFCFDFD, 0xFF833532, 0xFFEBD9D3},
      {0xFFC8C8C8, 0xFF5F5F5F, 0xFFF7F7F7, 0xFF333333, 0xFFE4E4E4},
      {0xFF8F26A4, 0xFF7F77F8, 0xFF77AF67, 0xFFA007D3, 0xFF1352F3},
      {0xFF1646C2, 0xFF31FC23, 0xFF28FAAB, 0xFF40ED88, 0xFF0CAF99},
      {0xFF2A253A, 0xFF8B540D, 0xFFC08444, 0xFF6D1624, 0xFF2A253A},
      {0xFF8C87AD, 0xFFDEC6EB, 0xFF6A003E, 0xFFDEC6EB, 0xFF8C87AD},
      {0xFF5B711D, 0xFFEFE22D, 0xFFE463D5, 0xFFEFE22D, 0xFF5B711D},
      {0xFF90CB6B, 0xFF4F948F, 0xFF7EE2A4, 0xFF4F948F, 0xFF90CB6B},
      {0xFF6A42DE, 0xFF1A91F7, 0xFF2147B5, 0xFF1A91F7, 0xFF6A42DE},
      {0xFFE8F1D0, 0xFFC39E86, 0xFF5D6CB1, 0xFFC39E86, 0xFFE8F1D0},
  };
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(GradientPresets[size_t(r * 5 + c)].argb, rows[r][c]) << r << "," << c;
}

TEST(TstrLayer, Defaults) {
  // Nothing is drawn here. The zero w and h at the end are the state before the first draw, in
  // which offerh() has no height to scale by.
  TstrLayer l;
  EXPECT_EQ(l.CalcText, QStringLiteral("Text"));
  EXPECT_TRUE(l.OriginalText.isEmpty());
  EXPECT_EQ(l.FontName, QStringLiteral("Arial"));
  EXPECT_EQ(l.FontHeight, 16);
  EXPECT_TRUE(l.style.Empty());
  EXPECT_EQ(l.BackGround, TBackground::bgColor);
  EXPECT_EQ(l.BackColor, TColor32(0xFF333333));
  EXPECT_TRUE(l.Iscontur);
  EXPECT_FLOAT_EQ(l.cnThick, 5.0f);
  EXPECT_EQ(l.CnColor, TColor32(0xFF00FF00));
  EXPECT_EQ(l.Angle, 0);
  EXPECT_EQ(l.skewX, 0);
  EXPECT_EQ(l.skewY, 0);
  EXPECT_TRUE(l.isshadow);
  EXPECT_EQ(l.shug, 45);
  EXPECT_FLOAT_EQ(l.shLength, 4.0f);
  EXPECT_EQ(l.GradIndex, 0);
  ASSERT_EQ(l.Gradcolors.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l.Gradcolors[i], GradientPresets[i]);
  EXPECT_EQ(l.texture.Width(), 1);
  EXPECT_EQ(l.texture.Height(), 1);
  EXPECT_EQ(l.texture.Pixel(0, 0), TColor32(0xFF000000));
  EXPECT_TRUE(l.TextureName.isEmpty());
  EXPECT_EQ(l.AlignHor, TAlignH::aLeft);
  EXPECT_EQ(l.Bitmap().Resampler, TResamplerType::rtLinear);
  EXPECT_EQ(l.w, 0);
  EXPECT_EQ(l.h, 0);
}

// A caption wider than the largest bitmap keeps what fits from its left: the bitmap is as wide
// as a bitmap may be, the letters run to its right edge, and the cut is told.
TEST(TstrLayer, ACaptionLongerThanABitmapIsDrawnInPart) {
  struct TCase {
    int Letters;
    bool Clipped;
  };
  for (const TCase& c : {TCase{100, false}, TCase{10000, true}}) {
    SCOPED_TRACE(c.Letters);
    TstrLayer l;
    l.FontHeight = 150;
    // Each space becomes the five characters "Wave ", so 100 letters are 20 words and 10000 are
    // 2000 words.
    l.CalcText = QString(c.Letters / 5, QChar(u' ')).replace(QLatin1Char(' '), QStringLiteral("Wave "));
    l.draw();
    EXPECT_EQ(l.Clipped(), c.Clipped);
    EXPECT_EQ(l.Bitmap().Width(), l.w);
    EXPECT_EQ(l.Bitmap().Height(), l.h);
    EXPECT_GT(l.h, 100);
    EXPECT_LT(l.h, 300);  // one line high: only the length is cut
    if (c.Clipped)
      EXPECT_EQ(l.w, TBitmap32::kMaxSide);
    else
      EXPECT_LT(l.w, TBitmap32::kMaxSide);
    // Ink in the first and in the last 2000 columns.
    for (const int From : {0, l.w - 2000}) {
      // Every second pixel in both directions is sampled, so 1000 columns per window. The second
      // window starts at l.w - 2000, which requires even the short caption to be at least 2000
      // pixels wide.
      int Ink = 0;
      for (int y = 0; y < l.h; y += 2)
        for (int x = From; x < From + 2000; x += 2) Ink += l.Bitmap().Pixel(x, y).A() > 200;
      EXPECT_GT(Ink, 5000) << From;
    }
  }
}

TEST(TstrLayer, DefaultCaptionSizeIsInkPlusContourAndShadow) {
  TstrLayer l;
  // Set to something other than the default so that the check after draw() shows the filter being
  // put back to linear.
  l.Bitmap().Resampler = TResamplerType::rtNearest;
  l.draw();
  gfx::TextOutliner t;
  const QRectF ink = t.inkRect(QPointF(0, 16), QStringLiteral("Text"), l.FontSpec());
  // The length is 4 percent of a height of 16, or 0.64 pixel, and 45 degrees gives 0.7071 of that
  // along each axis, so the same amount is added to width and height.
  const double shadow = std::cos(std::numbers::pi / 4) * 4 * 16 / 100;  // 0.45 pixel
  EXPECT_NEAR(shadow, 0.4525, 1e-4);
  // cw = 0.8, measured as 1.
  EXPECT_EQ(l.w, Round(ink.width() + 1 + 0.5 + shadow));
  EXPECT_EQ(l.h, Round(ink.height() + 1 + 0.5 + shadow));
  EXPECT_EQ(l.Bitmap().Width(), l.w);
  EXPECT_EQ(l.Bitmap().Height(), l.h);
  EXPECT_EQ(l.Bitmap().DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(l.Bitmap().Resampler, TResamplerType::rtLinear);
  EXPECT_GT(l.w, 20);
  EXPECT_LT(l.w, 40);
  // A green contour is there.
  EXPECT_TRUE(AnyPixel(l.Bitmap(), [](TColor32 c) { return c.A() > 200 && c.G() > 200 && c.R() < 80 && c.B() < 80; }));
}

TEST(TstrLayer, SolidLettersInsideTheContour) {
  TstrLayer l;
  SetUpH(l);
  l.draw();
  // Thirty rows down, the line crosses the two stems above the bar, which gives two separate
  // groups of runs. A row through the bar would join them.
  const int y = FirstInkRow(l.Bitmap()) + 30;
  const TColor32 clear = SetAlpha(kContour, 0);  // cleared to the contour's RGB
  EXPECT_EQ(l.Bitmap().Pixel(0, 0), clear);
  // The bitmap ends at the ink: no clear run follows the right stem.
  EXPECT_EQ(Runs(l.Bitmap(), y, {{clear, '0'}, {kContour, 'C'}, {kBack, 'B'}}), "0CBC0CBC");
  // The contour is 10 pixels centred on the outline: about 5 of them outside the letter.
  const int firstContour = FirstX(l.Bitmap(), y, kContour), firstBack = FirstX(l.Bitmap(), y, kBack);
  // Counts from the first pure contour pixel to the first pure letter pixel; the tolerance of 2
  // allows for blended columns at either border.
  EXPECT_NEAR(firstBack - firstContour, 10, 2);
}

TEST(TstrLayer, SolidLettersWithoutContourAreOpaque) {
  TstrLayer l;
  SetUpH(l);
  l.Iscontur = false;
  l.BackColor = TColor32(0x40336699);  // drawn with alpha 255 when there is no contour
  l.draw();
  const int y = FirstInkRow(l.Bitmap()) + 30;
  // With neither contour nor shadow the bitmap is cleared to the RGB of BackColor at alpha 0. With
  // a contour it is the contour's RGB, and with a shadow it is black.
  const TColor32 clear(0x00336699);
  EXPECT_EQ(l.Bitmap().Pixel(0, 0), clear);
  EXPECT_EQ(Runs(l.Bitmap(), y, {{clear, '0'}, {TColor32(0xFF336699), 'B'}}), "0B0B");
}

TEST(TstrLayer, ShadowLiesDownRightAt45Degrees) {
  TstrLayer l;
  SetUpH(l);
  l.Iscontur = false;
  l.isshadow = true;
  l.shLength = 10;  // 20 pixels along 45 degrees: 14.1 right and down
  l.draw();
  EXPECT_EQ(l.Bitmap().Pixel(0, 0), TColor32(0x00000000));  // cleared to black of alpha 0
  const int top = FirstInkRow(l.Bitmap());
  EXPECT_EQ(Runs(l.Bitmap(), top + 30, {{clTransparent32, '0'}, {kBack, 'B'}, {clBlack32, 'S'}}), "0BS0BS");
  // Below the letters only the shadow remains.
  EXPECT_EQ(Runs(l.Bitmap(), l.h - 3, {{clTransparent32, '0'}, {kBack, 'B'}, {clBlack32, 'S'}}), "0S0S");

  TstrLayer plain;
  SetUpH(plain);
  plain.Iscontur = false;
  plain.draw();
  const double s = std::sin(std::numbers::pi / 4) * 20;
  EXPECT_EQ(l.w, Round(plain.w - 0.0 + s));
  EXPECT_NEAR(l.h, plain.h + s, 1);
}

TEST(TstrLayer, ShadowUpLeftMovesTheLetters) {
  TstrLayer down, up;
  for (TstrLayer* l : {&down, &up}) {
    SetUpH(*l);
    l->Iscontur = false;
    l->isshadow = true;
    l->shLength = 10;
  }
  // 225 degrees is the opposite of the default 45, so the offsets have the same size with reversed
  // sign and the bitmap should need the same room.
  up.shug = 225;
  down.draw();
  up.draw();
  EXPECT_NEAR(up.w, down.w, 1);
  EXPECT_NEAR(up.h, down.h, 1);
  const int y = FirstInkRow(up.Bitmap()) + 30;
  EXPECT_EQ(Runs(up.Bitmap(), y, {{clTransparent32, '0'}, {kBack, 'B'}, {clBlack32, 'S'}}), "0SB0SB");
  // The shadow lands where the letters are without one; the letters moved by 14 pixels.
  TstrLayer plain;
  SetUpH(plain);
  plain.Iscontur = false;
  plain.draw();
  const int yPlain = FirstInkRow(plain.Bitmap()) + 30;
  EXPECT_NEAR(FirstX(up.Bitmap(), y, clBlack32), FirstX(plain.Bitmap(), yPlain, kBack), 1);
  // The letters also moved down by 14 rows, so y + 14 meets them at the same height within the "H"
  // as yPlain does in the plain caption.
  EXPECT_NEAR(FirstX(up.Bitmap(), y + 14, kBack), FirstX(plain.Bitmap(), yPlain, kBack) + 14, 1);
  // The topmost ink is now the shadow's, and it starts in the row where the unshadowed letters
  // would.
  EXPECT_EQ(FirstInkRow(up.Bitmap()), FirstInkRow(plain.Bitmap()));
}

TEST(TstrLayer, ShadowFollowsTheContour) {
  TstrLayer l;
  SetUpH(l);
  l.isshadow = true;
  l.shLength = 10;
  l.draw();
  const int y = FirstInkRow(l.Bitmap()) + 30;
  // The background is clear black although a contour is on: the shadow decides the clear colour
  // before the contour does.
  EXPECT_EQ(Runs(l.Bitmap(), y, {{clTransparent32, '0'}, {kContour, 'C'}, {kBack, 'B'}, {clBlack32, 'S'}}),
            "0CBCS0CBCS");
}

TEST(TstrLayer, GradientUsesTheCallersColoursForMinusOneAndForRowsOutsideTheTable) {
  // Valid rows are 0 to 10. Row 11 is the nearest one past the end, since its first colour would
  // be entry 55 of a table of 55.
  for (int index : {-1, 11, 42, -7}) {
    TstrLayer l;
    SetUpH(l);
    l.Iscontur = false;
    l.CnColor = TColor32(0x0000FF00);  // no edge line
    l.BackGround = TBackground::bgGradient;
    l.GradIndex = index;
    // Five equal colours make the gradient flat, so the letters have one exact colour that Runs
    // can recognise.
    l.Gradcolors.assign(5, TColor32(0xFFAA2211));
    l.draw();
    const int y = FirstInkRow(l.Bitmap()) + 30;
    EXPECT_EQ(Runs(l.Bitmap(), y, {{SetAlpha(kBack, 0), '0'}, {TColor32(0xFFAA2211), 'G'}}), "0G0G") << index;
    // The caller's colours and index must survive the draw. A valid index behaves differently and
    // overwrites Gradcolors with the preset row.
    EXPECT_EQ(l.Gradcolors, TArrayOfColor32(5, TColor32(0xFFAA2211))) << index;
    EXPECT_EQ(l.GradIndex, index);
  }
}

TEST(TstrLayer, GradientPresetRowIsCopiedAndKept) {
  TstrLayer l;
  SetUpH(l);
  l.BackGround = TBackground::bgGradient;
  l.GradIndex = 6;
  l.draw();
  ASSERT_EQ(l.Gradcolors.size(), 5u);
  // Row 6 starts at 6 * 5 = 30, so entries 30 to 34 are expected.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l.Gradcolors[i], GradientPresets[30 + i]) << i;
  // Short colour lists are brought to the five entries of a row.
  l.Gradcolors = {clRed32};
  l.GradIndex = 2;
  l.draw();
  ASSERT_EQ(l.Gradcolors.size(), 5u);
  // Row 2 covers entries 10 to 14, so the fifth colour is entry 14 even though the list held a
  // single colour before the draw.
  EXPECT_EQ(l.Gradcolors[4], GradientPresets[14]);
}

TEST(TstrLayer, GradientRunsFromBottomLeftToTopRight) {
  TstrLayer l;
  SetUpH(l);
  l.Iscontur = false;
  l.CnColor = TColor32(0x00000000);
  l.BackGround = TBackground::bgGradient;
  l.GradIndex = -1;
  // Only the ends are told apart, by red against blue, so the thresholds below leave room for some
  // blending toward the middle.
  l.Gradcolors = {clRed32, clRed32, TColor32(0xFF808080), clBlue32, clBlue32};
  l.draw();
  // Inner stem pixels near the bottom-left and the top-right.
  const int top = FirstInkRow(l.Bitmap());
  const int bottom = LastInkRow(l.Bitmap());
  const int yLow = top + int(0.9 * (bottom - top)), yHigh = top + 5;
  // Walks in from one side to the first opaque pixel, then 4 pixels further to get clear of the
  // edge. Only an opaque pixel ends the walk, so the row must contain one; both rows used lie
  // between the first and last ink rows.
  auto innerOf = [&](int y, bool fromRight) {
    int x = fromRight ? l.w - 1 : 0;
    const int step = fromRight ? -1 : 1;
    while (l.Bitmap().Pixel(x, y).A() < 255) x += step;
    return l.Bitmap().Pixel(x + 4 * step, y);
  };
  const TColor32 low = innerOf(yLow, false), high = innerOf(yHigh, true);
  EXPECT_EQ(low.A(), 255);
  EXPECT_EQ(high.A(), 255);
  EXPECT_GT(low.R(), 200);
  EXPECT_LT(low.B(), 60);
  EXPECT_GT(high.B(), 200);
  EXPECT_LT(high.R(), 60);
}

TEST(TstrLayer, GradientEdgeInContourColourEvenWithoutContour) {
  TstrLayer edged, bare;
  for (TstrLayer* l : {&edged, &bare}) {
    SetUpH(*l);
    l->Iscontur = false;
    l->BackGround = TBackground::bgGradient;
    l->GradIndex = -1;
    l->Gradcolors.assign(5, clRed32);
  }
  // The two layers differ only in the alpha of CnColor: opaque draws the edge line, alpha 0 leaves
  // it out, whatever Iscontur says.
  edged.CnColor = TColor32(0xFF00FF00);
  bare.CnColor = TColor32(0x0000FF00);
  edged.draw();
  bare.draw();
  EXPECT_TRUE(AnyPixel(edged.Bitmap(), [](TColor32 c) { return c.A() > 100 && c.G() > 100; }));
  // Pure red has no green, so green in a visible pixel could only come from the edge line. The
  // alpha test is needed because clear pixels keep the green 0x66 of kBack.
  EXPECT_FALSE(AnyPixel(bare.Bitmap(), [](TColor32 c) { return c.A() > 0 && c.G() > 0; }));
  const int y = FirstInkRow(edged.Bitmap()) + 30;
  // The line's own pixels are in neither listed colour and are skipped, so the runs look the same
  // as for letters without an edge.
  EXPECT_EQ(Runs(edged.Bitmap(), y, {{SetAlpha(kBack, 0), '0'}, {clRed32, 'G'}}), "0G0G");
}

TEST(TstrLayer, GradientWithContourLine) {
  TstrLayer l;
  SetUpH(l);
  l.BackGround = TBackground::bgGradient;
  l.GradIndex = -1;
  l.Gradcolors.assign(5, clRed32);
  l.draw();
  const int y = FirstInkRow(l.Bitmap()) + 30;
  EXPECT_EQ(Runs(l.Bitmap(), y, {{SetAlpha(kContour, 0), '0'}, {kContour, 'C'}, {clRed32, 'G'}}), "0CGC0CGC");
}

TEST(TstrLayer, TextureIsTiledFromTheBitmapCorner) {
  TstrLayer l;
  SetUpH(l);
  l.Iscontur = false;
  l.BackGround = TBackground::bgTexture;
  l.texture.SetSize(3, 2);
  const uint32_t px[2][3] = {{0xFFFFFFFF, 0xFF0000FF, 0xFF00AA00}, {0xFFFF0000, 0xFF000000, 0xFFFFFF00}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) l.texture.SetPixel(x, y, TColor32(px[y][x]));
  l.draw();
  // Rows are sampled in absolute bitmap coordinates, because the expected texel depends on the
  // distance from the bitmap's corner and not from the letter.
  const int y0 = FirstInkRow(l.Bitmap()) + 30;
  int checked = 0;
  for (int y = y0; y < y0 + 4; ++y) {
    // Pixels of the left stem, at least two pixels from its edges.
    int x = 0;
    while (l.Bitmap().Pixel(x, y).A() < 255) ++x;
    int end = x;
    while (l.Bitmap().Pixel(end, y).A() == 255) ++end;
    // Texels repeat every 3 columns and 2 rows: pixel (7, 4) must show px[0][1], which is
    // 0xFF0000FF.
    for (int xi = x + 2; xi < end - 2; ++xi, ++checked)
      EXPECT_EQ(l.Bitmap().Pixel(xi, y), TColor32(px[y % 2][xi % 3])) << xi << "," << y;
  }
  // Keeps the test from passing with an empty inner loop. Over four rows it asks for more than
  // five inner pixels a row on average.
  EXPECT_GT(checked, 20);
  // No edge line in the contour colour.
  EXPECT_FALSE(AnyPixel(l.Bitmap(), [](TColor32 c) { return c == kContour; }));
}

TEST(TstrLayer, TextureWithContourLine) {
  TstrLayer l;
  SetUpH(l);
  l.BackGround = TBackground::bgTexture;
  l.texture.SetSize(1, 1);
  l.texture.Clear(clWhite32);  // what callers leave after a failed load
  l.draw();
  const int y = FirstInkRow(l.Bitmap()) + 30;
  EXPECT_EQ(Runs(l.Bitmap(), y, {{SetAlpha(kContour, 0), '0'}, {kContour, 'C'}, {clWhite32, 'W'}}), "0CWC0CWC");
}

TEST(TstrLayer, ContourWidthIsMeasuredWithAtLeastOnePixel) {
  // The shadow is off, so w depends only on the ink, which is the same in each call, and on the
  // contour.
  auto width = [](float thick) {
    TstrLayer l;
    l.isshadow = false;
    l.cnThick = thick;
    l.draw();
    return l.w;
  };
  EXPECT_EQ(width(2), width(5));  // 0.32 and 0.8 pixels both measure as 1
  // Iscontur is still on, so a thickness of 0 is measured as one pixel too and does not count as
  // having no contour.
  EXPECT_EQ(width(0), width(5));
  EXPECT_GT(width(20), width(5));  // 3.2 pixels
}

TEST(TstrLayer, EmptyTextRendersOneSpace) {
  TstrLayer l;
  l.CalcText.clear();
  l.draw();
  EXPECT_EQ(l.CalcText, QStringLiteral(" "));
  EXPECT_GT(l.w, 0);
  // The ink of a space has no height, but the contour and shadow allowances remain: 0 + 1 + 0.5 +
  // 0.45 is 1.95, which rounds above 0.
  EXPECT_GT(l.h, 0);
  EXPECT_FALSE(AnyPixel(l.Bitmap(), [](TColor32 c) { return c.A() != 0; }));
}

TEST(TstrLayer, SpacesWithoutContourOrShadowHaveNoHeight) {
  // The ink of spaces is their baseline: 0 + 0.5 rounds to a height of 0, the width stays.
  TstrLayer l;
  l.CalcText = QStringLiteral("   ");
  l.Iscontur = false;
  l.isshadow = false;
  l.draw();
  EXPECT_EQ(l.h, 0);
  EXPECT_GT(l.w, 5);
  EXPECT_TRUE(l.Bitmap().Empty());
  // With h at 0 a scale would divide by zero, so offerh() must leave the font height as it is.
  l.offerh(40);  // nothing to scale by
  EXPECT_EQ(l.FontHeight, 16);
}

TEST(TstrLayer, FontHeightIsLimitedAndStoredBack) {
  TstrLayer l;
  l.CalcText = QStringLiteral("I");
  l.FontHeight = 2500;
  l.draw();
  EXPECT_EQ(l.FontHeight, 2000);
  const int h2000 = l.h;
  l.FontHeight = 2000;
  l.draw();
  // Drawing at exactly 2000 must give the same height as the limited 2500, which shows that the
  // limit applied to the drawing and not just to the stored field.
  EXPECT_EQ(l.h, h2000);
  // Zero and negative heights are raised to 1, the lower limit. The smallest int is included
  // because it has no positive counterpart.
  for (int bad : {0, -7, std::numeric_limits<int>::min()}) {
    l.FontHeight = bad;
    l.draw();
    EXPECT_EQ(l.FontHeight, 1) << bad;
    EXPECT_GT(l.h, 0);
  }
  EXPECT_EQ(TstrLayer::ClampFontHeight(0), 1);
  EXPECT_EQ(TstrLayer::ClampFontHeight(1), 1);
  EXPECT_EQ(TstrLayer::ClampFontHeight(750), 750);
  EXPECT_EQ(TstrLayer::ClampFontHeight(2001), 2000);
  EXPECT_EQ(TstrLayer::ClampFontHeight(std::numeric_limits<int>::max()), 2000);
}

TEST(TstrLayer, OfferhScalesTheFontHeight) {
  TstrLayer l;
  l.draw();
  const int h0 = l.h;
  ASSERT_GT(h0, 0);
  l.offerh(2.0 * h0);
  EXPECT_EQ(l.FontHeight, 32);
  // offerh() changes only FontHeight; w, h and the bitmap still describe the previous drawing.
  EXPECT_EQ(l.h, h0);  // changes only with the next draw
  l.draw();
  EXPECT_NEAR(l.h, 2 * h0, 2);

  // The redraw brings h back to h0. Without it offerh() would scale by the doubled height of the
  // last draw.
  l.FontHeight = 16;
  l.draw();
  l.offerh(h0 * 1.5 + 0.4);  // the wanted height is rounded first, then q = round(h) / height
  // The quotient is taken in float and multiplied in double, as the expected value must round the
  // same way. With h0 = 20, 30.4 becomes 30, q is 1.5 and the font height 24.
  EXPECT_EQ(l.FontHeight, Round(16.0 * double(float(Round(h0 * 1.5 + 0.4)) / float(h0))));
}

TEST(TstrLayer, OfferhLeavesBadInputAlone) {
  TstrLayer fresh;  // no bitmap yet: no height to scale by
  fresh.offerh(100);
  EXPECT_EQ(fresh.FontHeight, 16);
  TstrLayer l;
  l.draw();
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    l.offerh(bad);
    EXPECT_EQ(l.FontHeight, 16) << bad;
  }
  // A huge but finite height is not ignored like infinity: it is scaled and then limited to 2000.
  // Zero in the same way ends at the lower limit of 1.
  l.offerh(1e12);
  EXPECT_EQ(l.FontHeight, 2000);
  l.offerh(0);
  EXPECT_EQ(l.FontHeight, 1);
}

TEST(TstrLayer, NonFiniteSettingsCountAsZero) {
  TstrLayer bad, zero;
  bad.cnThick = std::numeric_limits<float>::quiet_NaN();
  bad.shLength = std::numeric_limits<float>::infinity();
  bad.skewX = std::numeric_limits<float>::quiet_NaN();
  bad.skewY = -std::numeric_limits<float>::infinity();
  // The skews need no setting here, since they are 0 by default.
  zero.cnThick = 0;
  zero.shLength = 0;
  bad.BackGround = zero.BackGround = TBackground::bgGradient;
  bad.draw();
  zero.draw();
  EXPECT_GT(bad.w, 0);
  EXPECT_EQ(bad.w, zero.w);
  EXPECT_EQ(bad.h, zero.h);
}

TEST(TstrLayer, AbsurdContourGivesAnEmptyBitmap) {
  TstrLayer l;
  // 1e9 percent of 16 is 160 million pixels. Unlike an overlong caption, which is cut at the
  // right, this leaves no bitmap at all.
  l.cnThick = 1e9f;
  l.draw();
  EXPECT_EQ(l.w, 0);
  EXPECT_EQ(l.h, 0);
  EXPECT_TRUE(l.Bitmap().Empty());
  l.offerh(50);
  EXPECT_EQ(l.FontHeight, 16);
}

TEST(TstrLayer, AngleTurnsTheCaption) {
  TstrLayer flat, turned;
  flat.CalcText = turned.CalcText = QStringLiteral("HHHH");
  turned.Angle = 90;
  flat.draw();
  turned.draw();
  EXPECT_GT(flat.w, flat.h);
  EXPECT_GT(turned.h, turned.w);
  // The turned height can be compared with the flat width because the default shadow at 45 degrees
  // and the contour add equally to both sides.
  EXPECT_NEAR(turned.h, flat.w, 2);
}

TEST(TstrLayer, StylesReachTheFont) {
  TstrLayer l;
  l.FontName = QStringLiteral("Liberation Serif");
  l.FontHeight = 40;
  // The bits are 1 bold, 2 italic, 4 underline and 8 strike-out, so strike-out is the one style
  // expected to stay off.
  l.style = TFontStyles::FromBits(1 | 2 | 4);
  const gfx::FontSpec f = l.FontSpec();
  EXPECT_EQ(f.family, QStringLiteral("Liberation Serif"));
  EXPECT_EQ(f.cellHeightPx, 40);
  EXPECT_TRUE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_TRUE(f.underline);
  EXPECT_FALSE(f.strikeOut);
  TstrLayer plain;
  plain.FontHeight = 40;
  plain.draw();
  // Back to the family of the plain caption, so that the larger width and height come from the
  // styles and not from another typeface.
  l.FontName = QStringLiteral("Arial");
  l.draw();
  EXPECT_GT(l.w, plain.w);  // bold
  EXPECT_GT(l.h, plain.h);  // the underline reaches below the baseline
}

TEST(TstrLayerConversions, StyleBitsAndEnumerations) {
  const TFontStyles s = TFontStyles::FromBits(5);
  EXPECT_TRUE(s.Contains(TFontStyle::fsBold));
  EXPECT_FALSE(s.Contains(TFontStyle::fsItalic));
  EXPECT_TRUE(s.Contains(TFontStyle::fsUnderline));
  EXPECT_EQ(s.Bits(), 5);
  // Bits beyond the four known styles are dropped: 0xFF keeps 1 + 2 + 4 + 8 = 15.
  EXPECT_EQ(TFontStyles::FromBits(0xFF).Bits(), 15);
  TFontStyles t{TFontStyle::fsItalic, TFontStyle::fsStrikeOut};
  EXPECT_EQ(t.Bits(), 2 | 8);
  t.Exclude(TFontStyle::fsItalic);
  t.Include(TFontStyle::fsBold);
  EXPECT_EQ(t.Bits(), 1 | 8);

  EXPECT_EQ(BackgroundFromInt(0), TBackground::bgColor);
  EXPECT_EQ(BackgroundFromInt(1), TBackground::bgGradient);
  EXPECT_EQ(BackgroundFromInt(2), TBackground::bgTexture);
  // Integers outside an enumeration do not fail but fall back to a fixed value: bgColor here,
  // aLeft and aBottom for the alignments below.
  EXPECT_EQ(BackgroundFromInt(3), TBackground::bgColor);
  EXPECT_EQ(BackgroundFromInt(-1), TBackground::bgColor);
  EXPECT_EQ(AlignHFromInt(3), TAlignH::aJustify);
  EXPECT_EQ(AlignHFromInt(2), TAlignH::aCenter);
  EXPECT_EQ(AlignHFromInt(4), TAlignH::aLeft);
  EXPECT_EQ(AlignVFromInt(2), TAlignV::aTop);
  EXPECT_EQ(AlignVFromInt(9), TAlignV::aBottom);
}
