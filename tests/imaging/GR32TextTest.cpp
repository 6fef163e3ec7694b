/*
 * Tests TGR32_Text from its defaults and setters through measuring to drawing into a TBitmap32.
 * Expected sizes come mainly from gfx::TextOutliner, run on the same line with the text's own
 * FontSpec, so they hold for whatever font the system supplies. Drawing tests find the ink with
 * InkBounds or InkIn and compare its edges, centre or single pixels, with a small tolerance for
 * antialiasing. Several tests draw twice into one buffer and so rely on Draw clearing it first.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/PictureLoader.h"
#include "imaging/GR32Text.h"
#include "platform/core/Math.h"
#include "platform/gfx/TextOutliner.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

using fixtures::InkBounds;

namespace {

constexpr TColor32 kInk(0xFF2040C0);

// Count of strongly inked pixels in a column range of a row range.
int InkIn(const TBitmap32& b, int x0, int x1, int y0, int y1) {
  // The ranges are clamped to the bitmap and exclude their ends, so a range that sticks out is
  // allowed and an empty one gives 0. Alpha of 128 or less, such as a faint antialiased edge, does
  // not count.
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(b.Height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(b.Width(), x1); ++x)
      if (b.Pixel(x, y).A() > 128) ++n;
  return n;
}

// The box of a line as CallSize measures it: it includes the pen start at the origin, so its width
// also covers the left side bearing. The baseline is y = 0 and y grows downwards, so bottom() is
// the depth of the descenders. The scale is passed in separately and is not taken from t.
QRectF LineInk(const TGR32_Text& t, const QString& line, double sx = 1, double sy = 1) {
  gfx::TextOutliner o;
  o.setScale(sx, sy);
  return o.inkRect(QPointF(0, 0), line, t.FontSpec());
}

// The glyphs' own outline bounds of a line drawn at the origin (no origin point included).
QRectF GlyphBounds(const TGR32_Text& t, const QString& line) {
  gfx::TextOutliner o;
  return o.outlines(QPointF(0, 0), line, t.FontSpec()).bounds();
}

}  // namespace

TEST(GR32Text, CreateDefaults) {
  TGR32_Text t;
  EXPECT_EQ(t.FontName(), QStringLiteral("Arial"));
  EXPECT_FLOAT_EQ(t.FontHeight(), 10);
  EXPECT_TRUE(t.FontStyle().Empty());
  EXPECT_EQ(t.FontScale(), FloatPoint(1, 1));
  EXPECT_EQ(t.FontSkew(), FloatPoint(0, 0));
  EXPECT_FLOAT_EQ(t.CoreAngle(), 0);
  EXPECT_EQ(t.CoreHAlign(), tahCenter);
  EXPECT_EQ(t.CoreVAlign(), tavCenter);
  EXPECT_EQ(t.FillMode(), tfmSolid);
  EXPECT_EQ(t.FillSolid(), TColor32(0xFF000000));
  EXPECT_TRUE(t.FillTexture().Empty());
  EXPECT_FALSE(t.ContureEnable());
  EXPECT_FLOAT_EQ(t.ContureLength(), 3);
  EXPECT_EQ(t.ContureColor(), TColor32(0xFFFFFFFF));
  EXPECT_FALSE(t.ShadowEnable());
  EXPECT_TRUE(t.Text().isEmpty());
  EXPECT_TRUE(t.StringList().isEmpty());
  EXPECT_EQ(DefaultTextFontName, QStringLiteral("Arial"));
  EXPECT_FLOAT_EQ(DefaultTextFontHeight, 10);

  // No lines yet: nothing to measure.
  float w = -1, h = -1;
  // Both values start at -1, so the zeros below show that CallSize writes its outputs even when
  // there are no lines.
  t.CallSize(w, h, true);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(GR32Text, TextSplitsIntoLinesAndEmptyTextIsOneSpace) {
  TGR32_Text t;
  // CR LF, a lone LF and a lone CR each make one break. Counting CR LF as two would put an empty
  // line between "one" and "two".
  t.SetText(QStringLiteral("one\r\ntwo\nthree\rfour"));
  EXPECT_EQ(t.StringList(), QStringList({"one", "two", "three", "four"}));
  // A break at the end closes the last line and does not open another.
  t.SetText(QStringLiteral("last\r\n"));
  EXPECT_EQ(t.StringList(), QStringList({"last"}));
  // The space appears only in the line list, and Text() stays empty. It gives later code one line
  // to work with.
  t.SetText(QString());
  EXPECT_TRUE(t.Text().isEmpty());
  EXPECT_EQ(t.StringList(), QStringList({" "}));

  // On a new object the text is already empty, so a setter that returned early on an unchanged
  // value would leave the list without its space.
  TGR32_Text fresh;
  fresh.SetText(QString());
  EXPECT_EQ(fresh.StringList(), QStringList({" "}));
}

TEST(GR32Text, FontHeightLimitAndAdaptiveHeight) {
  TGR32_Text t;
  // SetFontHeight clamps to 2999, while AdaptiveFontHeight multiplies the current height and
  // rounds the result without that cap, so 2999 * 2 gives 5998 further down.
  t.SetFontHeight(5000);
  EXPECT_FLOAT_EQ(t.FontHeight(), 2999);
  t.AdaptiveFontHeight(2);  // no lines: nothing happens
  EXPECT_FLOAT_EQ(t.FontHeight(), 2999);
  t.SetText(QStringLiteral("x"));
  t.AdaptiveFontHeight(2);
  EXPECT_FLOAT_EQ(t.FontHeight(), 5998);  // no upper limit here
  t.SetFontHeight(40);
  t.AdaptiveFontHeight(0.3125);  // 12.5 rounds to the even 12
  EXPECT_FLOAT_EQ(t.FontHeight(), 12);
  // NaN is ignored both as a factor and as a height, and the last valid height stays.
  t.AdaptiveFontHeight(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FLOAT_EQ(t.FontHeight(), 12);
  t.SetFontHeight(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(t.FontHeight(), 12);
}

TEST(GR32Text, FontSubstitution) {
  TGR32_Text t;
  // Some names are mapped to a fixed substitute, and the lookup ignores case. Only the resulting
  // name is compared.
  t.SetFontName(QStringLiteral("VeNeCiA"));
  EXPECT_EQ(t.FontName(), QStringLiteral("Majestic"));
  t.SetFontName(QStringLiteral("Elzevir"));
  EXPECT_EQ(t.FontName(), QStringLiteral("Dovrelin"));
  // A family that is neither mapped nor known falls back to the default name.
  t.SetFontName(QStringLiteral("No Such Font 4711"));
  EXPECT_EQ(t.FontName(), QStringLiteral("Arial"));
  // Without this family the fallback would answer instead, and the last check would fail for the
  // wrong reason.
  ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
  t.SetFontName(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(t.FontName(), QStringLiteral("DejaVu Sans"));
}

TEST(GR32Text, AssignKeepsScaleAndSkew) {
  TGR32_Text a, b;
  a.SetFontName(QStringLiteral("DejaVu Sans"));
  a.SetFontHeight(33);
  a.SetFontStyle(TFontStyles{TFontStyle::fsBold});
  // Scale and skew get unusual values here so that copying them by mistake would show: b has to
  // keep its own 0.5 and 0.25 and its zero skew.
  a.SetFontScale(FloatPoint(2, 3));
  a.SetFontSkew(FloatPoint(0.5f, 1));
  a.SetCoreAngle(30);
  a.SetCoreHAlign(tahRight);
  a.SetCoreVAlign(tavBottom);
  a.SetFillMode(tfmGradient);
  a.SetFillSolid(kInk);
  a.FillGradient().SetColor1(TColor32(0xFF112233));
  a.SetContureEnable(true);
  a.SetContureLength(7);
  a.SetContureColor(TColor32(0xFF00FF00));
  a.SetShadowEnable(true);
  a.SetText(QStringLiteral("a\nb"));
  b.SetFontScale(FloatPoint(0.5f, 0.25f));
  b.Assign(&a);
  EXPECT_EQ(b.FontName(), QStringLiteral("DejaVu Sans"));
  EXPECT_FLOAT_EQ(b.FontHeight(), 33);
  EXPECT_EQ(b.FontStyle(), TFontStyles{TFontStyle::fsBold});
  EXPECT_EQ(b.FontScale(), FloatPoint(0.5f, 0.25f));
  EXPECT_EQ(b.FontSkew(), FloatPoint(0, 0));
  EXPECT_FLOAT_EQ(b.CoreAngle(), 30);
  EXPECT_EQ(b.CoreHAlign(), tahRight);
  EXPECT_EQ(b.CoreVAlign(), tavBottom);
  EXPECT_EQ(b.FillMode(), tfmGradient);
  EXPECT_EQ(b.FillSolid(), kInk);
  EXPECT_EQ(b.FillGradient().Color1(), TColor32(0xFF112233));
  EXPECT_TRUE(b.ContureEnable());
  EXPECT_FLOAT_EQ(b.ContureLength(), 7);
  EXPECT_EQ(b.ContureColor(), TColor32(0xFF00FF00));
  EXPECT_TRUE(b.ShadowEnable());
  EXPECT_EQ(b.Text(), QStringLiteral("a\nb"));
  EXPECT_EQ(b.StringList(), QStringList({"a", "b"}));
}

TEST(GR32Text, CallSizeOfTwoLinesWithDescender) {
  TGR32_Text t;
  t.SetFontHeight(40);
  t.SetText(QStringLiteral("HHHH\nHgy"));
  const QRectF a = LineInk(t, QStringLiteral("HHHH"));
  const QRectF b = LineInk(t, QStringLiteral("Hgy"));
  ASSERT_GT(b.bottom(), 3);  // the second line reaches below its baseline
  float w, h;
  t.CallSize(w, h, false);
  EXPECT_NEAR(w, std::max(a.width(), b.width()), 1e-3);
  // From the top of the block down: the capitals of the first line, which stand on their baseline,
  // then one line step equal to the font height of 40, then the depth of the second line's
  // descenders.
  EXPECT_NEAR(h, a.height() + 40 + b.bottom(), 1e-3);

  // Scaled: the line height and the ink follow the scale.
  t.SetFontScale(FloatPoint(2, 1.5f));
  const QRectF as = LineInk(t, QStringLiteral("HHHH"), 2, 1.5);
  const QRectF bs = LineInk(t, QStringLiteral("Hgy"), 2, 1.5);
  t.CallSize(w, h, true);
  EXPECT_NEAR(w, std::max(as.width(), bs.width()), 1e-3);
  // The line step follows the vertical scale only: 40 * 1.5 = 60.
  EXPECT_NEAR(h, as.height() + 60 + bs.bottom(), 1e-3);
  float wu, hu;
  t.CallSize(wu, hu, false);  // not scaled: as before
  EXPECT_NEAR(hu, a.height() + 40 + b.bottom(), 1e-3);
}

TEST(GR32Text, FullSizeAddsContourAndOnePixel) {
  TGR32_Text t;
  t.SetFontHeight(50);
  t.SetText(QStringLiteral("Ab"));
  float w0, h0, w1, h1;
  t.CallSize(w0, h0, true);
  t.FullSize(w1, h1, true);
  // With the contour off, only the one extra pixel is added in each direction.
  EXPECT_FLOAT_EQ(w1, w0 + 1);
  EXPECT_FLOAT_EQ(h1, h0 + 1);
  t.SetContureEnable(true);
  t.SetContureLength(4);
  t.SetFontScale(FloatPoint(1, 2));
  t.CallSize(w0, h0, true);
  t.FullSize(w1, h1, true);
  // The contour length is a percentage of the font height. The vertical scale of 2 counts even for
  // the width, although the horizontal scale is 1.
  EXPECT_NEAR(w1, w0 + 4 + 1, 1e-3);  // 50 * 2 / 100 * 4
  EXPECT_NEAR(h1, h0 + 4 + 1, 1e-3);
  t.CallSize(w0, h0, false);
  t.FullSize(w1, h1, false);
  EXPECT_NEAR(w1, w0 + 2 + 1, 1e-3);  // 50 / 100 * 4
}

TEST(GR32Text, DrawSolidLeftTopPlacesInkAtTheCorner) {
  TGR32_Text t;
  t.SetFontHeight(120);
  t.SetFillSolid(kInk);
  t.SetCoreHAlign(tahLeft);
  t.SetCoreVAlign(tavTop);
  t.SetText(QStringLiteral("H"));
  TBitmap32 buf(400, 300);
  t.Draw(buf, FloatRect(50, 40, 350, 260));
  // Untouched pixels: alpha 0 with the fill's colour.
  EXPECT_EQ(buf.Pixel(0, 0), SetAlpha(kInk, 0));
  const auto ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  const QRectF glyph = GlyphBounds(t, QStringLiteral("H"));
  // The bearing has to be clearly above zero, or the next check could not tell the pen start from
  // the start of the ink.
  ASSERT_GT(glyph.left(), 2);
  // The line starts at Rect.Left (its left side bearing after it) and its ink top is Rect.Top.
  EXPECT_NEAR(ink->Left, 50 + glyph.left(), 1.5);
  EXPECT_NEAR(ink->Top, 40, 1.5);
  EXPECT_NEAR(ink->Width(), glyph.width(), 2);
  // Inside the left stem the fill colour is exact.
  const int stemX = ink->Left + 4, midY = (ink->Top + ink->Bottom) / 2;
  // Four pixels in from the ink's edge is past the antialiased rim, so an exact comparison is
  // possible.
  EXPECT_EQ(buf.Pixel(stemX, midY), kInk);
}

TEST(GR32Text, DrawCentresAndRightAligns) {
  TGR32_Text t;
  t.SetFontHeight(80);
  t.SetText(QStringLiteral("HH"));
  TBitmap32 buf(500, 200);
  t.Draw(buf, FloatRect(0, 0, 500, 200));  // centre, centre
  auto ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  // The measured width runs from the pen start, so the ink sits half a side bearing right.
  const QRectF glyph = GlyphBounds(t, QStringLiteral("HH"));
  // The measured box runs from 0 to glyph.right(), with its middle at right / 2, while the ink's
  // middle is (left + right) / 2. The difference is left / 2: a bearing of 8 moves the ink 4
  // pixels to the right.
  EXPECT_NEAR((ink->Left + ink->Right) / 2.0, 250 + glyph.left() / 2, 1);
  EXPECT_NEAR((ink->Top + ink->Bottom) / 2.0, 100, 2);

  t.SetCoreHAlign(tahRight);
  t.SetCoreVAlign(tavBottom);
  t.Draw(buf, FloatRect(0, 0, 500, 200));
  ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  // The line's ink box ends at Rect.Right; the block's ink bottom is Rect.Bottom.
  EXPECT_NEAR(ink->Right, 500, 1.5);
  EXPECT_NEAR(ink->Bottom, 200, 1.5);
}

TEST(GR32Text, MirroredRectTurnsTheTextLeftToRight) {
  TGR32_Text t;
  t.SetFontHeight(150);
  t.SetCoreHAlign(tahLeft);
  t.SetCoreVAlign(tavTop);
  t.SetText(QStringLiteral("L"));
  const QRectF line = LineInk(t, QStringLiteral("L"));
  const double w = line.width();

  TBitmap32 plain(600, 200), mirrored(600, 200);
  t.Draw(plain, FloatRect(200, 0, 400, 200));
  t.Draw(mirrored, FloatRect(200, 0, 0, 200));  // right edge left of the left edge
  const auto p = InkBounds(plain), m = InkBounds(mirrored);
  ASSERT_TRUE(p && m);
  const QRectF glyph = GlyphBounds(t, QStringLiteral("L"));
  // The line starts at Rect.Left + w and runs to the left: its ink is the mirror image.
  EXPECT_NEAR(m->Right, 200 + w - glyph.left(), 1.5);
  // As an example, a glyph from 10 to 80 gives w = 80, and the mirrored ink runs from 200 + 80 -
  // 80 = 200 to 200 + 80 - 10 = 270. The ink thus lies to the right of Rect.Left, although
  // Rect.Right is 0.
  EXPECT_NEAR(m->Left, 200 + w - glyph.right(), 1.5);
  EXPECT_NEAR(m->Width(), p->Width(), 1);
  EXPECT_NEAR(m->Top, p->Top, 1);
  // An "L" has its stem on the left; mirrored, the stem is on the right.
  const int midY = (p->Top + p->Bottom) / 2;
  // A band at half height misses the foot of the "L", so only the stem can put ink there. The
  // outer quarters then tell which side the stem is on.
  const int quarter = p->Width() / 4;
  EXPECT_GT(InkIn(plain, p->Left, p->Left + quarter, midY - 5, midY + 5), 0);
  EXPECT_EQ(InkIn(plain, p->Right - quarter, p->Right, midY - 5, midY + 5), 0);
  EXPECT_EQ(InkIn(mirrored, m->Left, m->Left + quarter, midY - 5, midY + 5), 0);
  EXPECT_GT(InkIn(mirrored, m->Right - quarter, m->Right, midY - 5, midY + 5), 0);
}

TEST(GR32Text, UpsideDownRectTurnsTheLettersOverAndReversesTheLines) {
  TGR32_Text t;
  t.SetFontHeight(100);
  t.SetText(QStringLiteral("T"));
  TBitmap32 up(300, 300), down(300, 300);
  t.Draw(up, FloatRect(0, 0, 300, 300));
  // Top is greater than Bottom here, which is what asks for upside-down text.
  t.Draw(down, FloatRect(0, 300, 300, 0));
  const auto u = InkBounds(up), d = InkBounds(down);
  ASSERT_TRUE(u && d);
  // A "T" has its bar at the top; upside down the bar is at the bottom.
  auto barRows = [](const TBitmap32& b, const TRect& r, bool top) {
    // The sample is a 6 x 6 square at the left end of the ink's first or last rows. The bar of the
    // "T" reaches into it, while the stem in the middle does not.
    const int y0 = top ? r.Top : r.Bottom - 6;
    return InkIn(b, r.Left, r.Left + 6, y0, y0 + 6);
  };
  EXPECT_GT(barRows(up, *u, true), 0);
  EXPECT_EQ(barRows(up, *u, false), 0);
  EXPECT_EQ(barRows(down, *d, true), 0);
  EXPECT_GT(barRows(down, *d, false), 0);

  // Two lines: the last one is laid out first, at the top.
  t.SetCoreHAlign(tahLeft);
  // With left alignment both lines start at x = 0, so the rightmost ink in the upper half shows
  // how wide the line there is.
  t.SetText(QStringLiteral("T\nTTTT"));
  TBitmap32 two(800, 400);
  // Returns 0 when the upper 200 of the 400 rows hold no strong ink, so the upright check relies
  // on the text being drawn at all.
  auto upperHalfRight = [&] {
    int right = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < two.Width(); ++x)
        if (two.Pixel(x, y).A() > 128) right = std::max(right, x);
    return right;
  };
  t.Draw(two, FloatRect(0, 0, 800, 400));
  EXPECT_LT(upperHalfRight(), 150);  // upright: the single "T" is on top
  t.Draw(two, FloatRect(0, 400, 800, 0));
  EXPECT_GT(upperHalfRight(), 200);  // upside down: the wide "TTTT" line is on top
}

TEST(GR32Text, QuarterTurnMakesAWideLineTall) {
  TGR32_Text t;
  t.SetFontHeight(60);
  t.SetText(QStringLiteral("HHHHHH"));
  TBitmap32 buf(400, 400);
  t.Draw(buf, FloatRect(0, 0, 400, 400));
  const auto flat = InkBounds(buf);
  t.SetCoreAngle(90);
  t.Draw(buf, FloatRect(0, 0, 400, 400));
  const auto turned = InkBounds(buf);
  ASSERT_TRUE(flat && turned);
  // A quarter turn swaps the ink's width and height. The direction is not tested, as a row of "H"
  // looks the same turned either way.
  EXPECT_NEAR(turned->Width(), flat->Height(), 2);
  EXPECT_NEAR(turned->Height(), flat->Width(), 2);
  // Turned about the rectangle's centre.
  EXPECT_NEAR((turned->Top + turned->Bottom) / 2.0, 200, 3);
  EXPECT_NEAR((turned->Left + turned->Right) / 2.0, 200, 3);
  t.SetCoreAngle(std::numeric_limits<float>::quiet_NaN());  // refused
  EXPECT_FLOAT_EQ(t.CoreAngle(), 90);
}

TEST(GR32Text, ContourSurroundsTheFill) {
  TGR32_Text t;
  t.SetFontHeight(200);
  t.SetFillSolid(kInk);
  t.SetContureEnable(true);
  // The length is 5 percent of the font height: 200 / 100 * 5 = 10. The stroke is centred on the
  // outline, so about 5 of these pixels lie outside the letter.
  t.SetContureLength(5);  // 10 pixels wide
  t.SetContureColor(TColor32(0xFF00FF00));
  t.SetText(QStringLiteral("I"));
  TBitmap32 buf(300, 300);
  t.Draw(buf, FloatRect(0, 0, 300, 300));
  // With a contour the cleared background takes the contour's colour, not the fill's.
  EXPECT_EQ(buf.Pixel(0, 0), SetAlpha(TColor32(0xFF00FF00), 0));
  const auto ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  const int y = (ink->Top + ink->Bottom) / 2;
  const int cx = (ink->Left + ink->Right) / 2;
  EXPECT_EQ(buf.Pixel(cx, y), kInk);
  EXPECT_EQ(buf.Pixel(ink->Left + 2, y), TColor32(0xFF00FF00));  // the outer half of the contour
  // Right is exclusive, so Right - 3 is the third pixel from that edge, just as Left + 2 is from
  // the other.
  EXPECT_EQ(buf.Pixel(ink->Right - 3, y), TColor32(0xFF00FF00));
}

TEST(GR32Text, GradientFillSpansTheBuffer) {
  TGR32_Text t;
  t.SetFontHeight(250);
  t.SetFillMode(tfmGradient);
  t.FillGradient().SetColor1(TColor32(0xFFFF0000));
  t.FillGradient().SetColor2(TColor32(0xFF0000FF));
  t.SetText(QStringLiteral("I"));
  TBitmap32 buf(200, 300);
  t.Draw(buf, FloatRect(0, 0, 200, 300));
  EXPECT_EQ(buf.Pixel(0, 0), TColor32(0x00FF0000));  // alpha 0 with Color1's colour
  TBitmap32 tile;
  TGR32_Gradient g;
  // The reference is the same gradient painted over the whole buffer. A gradient fitted to the
  // glyph's own bounds would give other colours at these rows.
  g.Assign(t.FillGradient());
  g.Draw(tile, buf.BoundsRect());
  const auto ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  const int x = (ink->Left + ink->Right) / 2;
  // Ten pixels from the ends keeps the samples away from antialiased edges.
  for (int y : {ink->Top + 10, (ink->Top + ink->Bottom) / 2, ink->Bottom - 10})
    EXPECT_EQ(buf.Pixel(x, y), tile.Pixel(x, y)) << y;
  // A gradient with no change along the letter would pass the comparisons above, so this rules it
  // out.
  EXPECT_NE(buf.Pixel(x, ink->Top + 10), buf.Pixel(x, ink->Bottom - 10));
}

TEST(GR32Text, TextureTileKeepsThePictureAspect) {
  // A 200 x 100 picture: left half red, right half blue.
  TBitmap32 pic(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) pic.SetPixel(x, y, x < 100 ? clRed32 : clBlue32);
  const QString file = testenv::TestDir() + QStringLiteral("/tex.png");
  ASSERT_TRUE(SaveBitmap32ToFile(pic, file));

  TGR32_Text t;
  t.SetFontHeight(480);
  t.SetFillMode(tfmTexture);
  t.SetFillTextureName(file);
  EXPECT_EQ(t.FillTexture().Width(), 200);    // loaded by the setter
  t.SetText(QStringLiteral("\u2588\u2588"));  // full blocks: solid ink
  TBitmap32 wide(1000, 500);
  t.Draw(wide, FloatRect(0, 0, 1000, 500));
  EXPECT_TRUE(t.FillTexture().Empty());  // released after the draw
  const auto ink = InkBounds(wide);
  ASSERT_TRUE(ink.has_value());
  // Tile 150 x 75, tiled from the buffer's corner: red in x mod 150 < 75, blue after.
  const int y = (ink->Top + ink->Bottom) / 2;
  // The tile is 15 percent of the buffer's width, 1000 giving 150, and its height follows from the
  // picture's 2:1 shape. The counter makes sure the loop really compared pixels and did not pass
  // on ink that was too narrow.
  int checked = 0;
  for (int x = ink->Left + 5; x < ink->Right - 5; ++x) {
    const int m = x % 150;
    // Columns near the colour change at 75 and near the seam at 150 are skipped, because scaling
    // can blend the two colours there.
    if (m > 5 && m < 70) {
      EXPECT_EQ(wide.Pixel(x, y), clRed32) << x;
      ++checked;
    } else if (m > 80 && m < 145) {
      EXPECT_EQ(wide.Pixel(x, y), clBlue32) << x;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);

  // A tall buffer: tile 75 x 38 (37.5 rounded to the even neighbour).
  TBitmap32 tall(500, 1000);
  // The first draw released the texture, so this one only works if Draw loads it again from the
  // stored name.
  t.Draw(tall, FloatRect(0, 0, 500, 1000));
  const auto ink2 = InkBounds(tall);
  ASSERT_TRUE(ink2.has_value());
  const int y2 = (ink2->Top + ink2->Bottom) / 2;
  checked = 0;
  for (int x = ink2->Left + 5; x < ink2->Right - 5; ++x) {
    const int m = x % 75;
    // The same pattern at half the size: the colour changes near 37.5, with narrower margins
    // around it.
    if (m > 4 && m < 34) {
      EXPECT_EQ(tall.Pixel(x, y2), clRed32) << x;
      ++checked;
    } else if (m > 41 && m < 71) {
      EXPECT_EQ(tall.Pixel(x, y2), clBlue32) << x;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(GR32Text, MissingTextureFallsBackToTheSolidColour) {
  TGR32_Text t;
  t.SetFontHeight(200);
  t.SetFillSolid(kInk);
  t.SetFillMode(tfmTexture);
  t.SetFillTextureName(testenv::TestDir() + QStringLiteral("/missing.png"));
  // A file that cannot be loaded leaves the texture empty, and the fill mode is not changed by it.
  EXPECT_TRUE(t.FillTexture().Empty());
  t.SetText(QStringLiteral("I"));
  TBitmap32 buf(200, 300);
  t.Draw(buf, FloatRect(0, 0, 200, 300));
  EXPECT_EQ(buf.Pixel(0, 0), TColor32(0x00FFFFFF));  // texture mode clears to white at alpha 0
  const auto ink = InkBounds(buf);
  ASSERT_TRUE(ink.has_value());
  // Only the letters fall back to the solid colour. The background keeps the white of texture
  // mode, so the two checks expect different colours.
  EXPECT_EQ(buf.Pixel((ink->Left + ink->Right) / 2, (ink->Top + ink->Bottom) / 2), kInk);
}

TEST(GR32Text, ShadowGrowsTheBufferAndDarkensBelow) {
  TGR32_Text t;
  t.SetFontHeight(150);
  // With a white fill, a dark pixel can only come from the shadow.
  t.SetFillSolid(clWhite32);
  t.SetShadowEnable(true);
  t.SetText(QStringLiteral("I"));
  TBitmap32 buf(200, 200);
  t.Draw(buf, FloatRect(0, 0, 200, 200));
  // Offset 150/30 = 5 and radius 150/50 = 3: the canvas grows.
  EXPECT_GT(buf.Width(), 200);
  // Draw resizes the caller's bitmap, so the scan below must ask for its size again and not assume
  // 200 x 200.
  EXPECT_GT(buf.Height(), 200);
  bool dark = false;
  for (int y = 0; y < buf.Height() && !dark; ++y)
    for (int x = 0; x < buf.Width(); ++x)
      if (buf.Pixel(x, y).A() > 100 && buf.Pixel(x, y).R() < 60) {
        dark = true;
        break;
      }
  EXPECT_TRUE(dark);
}

TEST(GR32Text, DrawWithoutLinesOnlyClears) {
  TGR32_Text t;
  t.SetFillSolid(kInk);
  TBitmap32 buf(20, 20);
  // Starting from red shows that Draw clears the buffer even when there is nothing to write.
  buf.Clear(clRed32);
  t.Draw(buf, FloatRect(0, 0, 20, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(buf.Pixel(x, y), SetAlpha(kInk, 0));
}

TEST(GR32Text, AdaptiveRectShrinksALongTextIntoItsBox) {
  TGR32_Text t;
  t.SetFontHeight(72);
  t.SetText(QStringLiteral("The quick brown fox jumps over the lazy dog"));
  float w, h;
  t.CallSize(w, h, true);
  // The text has to be much wider than the 400 pixel box, or there would be nothing to shrink.
  ASSERT_GT(w, 1000);
  const TFloatRect box = FloatRect(100, 50, 500, 110);  // 400 x 60
  // AdaptiveRect changes t itself: it lowers the font height and adjusts the scale, then returns
  // the rectangle to draw into. That is why the size is measured again afterwards.
  const TFloatRect r = t.AdaptiveRect(box);
  EXPECT_LT(t.FontHeight(), 72);
  EXPECT_GE(t.FontHeight(), 1);
  t.CallSize(w, h, true);
  EXPECT_NEAR(w, 400, 1.01);
  EXPECT_NEAR(h, 60, 1.01);
  EXPECT_EQ(r, box);
  // Stored height and scale together still render at the box's size.
  EXPECT_GT(t.FontScale().X, 0);
  EXPECT_GT(t.FontScale().Y, 0);

  // A box the text already fits is returned as it is, and nothing changes.
  const float fh = t.FontHeight();
  const TFloatPoint sc = t.FontScale();
  // Rounding can make this box up to half a pixel smaller than the text, and that must still count
  // as fitting.
  const TFloatRect same = FloatRect(10, 10, 10 + Round(w), 10 + Round(h));
  EXPECT_EQ(t.AdaptiveRect(same), same);
  EXPECT_FLOAT_EQ(t.FontHeight(), fh);
  EXPECT_EQ(t.FontScale(), sc);
}

TEST(GR32Text, AdaptiveRectStopsAtHeightOne) {
  TGR32_Text t;
  t.SetFontHeight(72);
  t.SetText(QStringLiteral("The quick brown fox jumps over the lazy dog"));
  // Even at height 1 the 43 characters cannot fit into 2 x 1, so shrinking ends at its lower
  // limit.
  const TFloatRect box = FloatRect(0, 0, 2, 1);
  const TFloatRect r = t.AdaptiveRect(box);
  EXPECT_FLOAT_EQ(t.FontHeight(), 1);
  float w, h;
  t.CallSize(w, h, true);
  // At the limit the returned rectangle has the text's measured size, larger than the box, and
  // shares the box's centre at (1, 0.5).
  EXPECT_NEAR(r.Width(), w, 1e-3);
  EXPECT_NEAR(r.Height(), h, 1e-3);
  EXPECT_NEAR((r.Left + r.Right) / 2, 1, 1e-4);
  EXPECT_NEAR((r.Top + r.Bottom) / 2, 0.5, 1e-4);
}
