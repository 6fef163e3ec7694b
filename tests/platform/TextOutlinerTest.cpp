/*
 * Tests text measured and drawn as outlines, from a font name down to pixels. A spec gives a
 * family and a cell height; the family is resolved to an installed one, the cell height becomes an
 * em size, and an outliner places the glyphs, whose bounds, ink rectangle or filled pixels are
 * compared. The numbers hold for Liberation Sans, which must be installed, as must Liberation
 * Serif and DejaVu Sans. An outliner keeps its angle, skew and scale between calls, so the order
 * of calls matters.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/TextOutliner.h"

using namespace gfx;

namespace {

// The installed face the tests measure: Liberation Sans Regular, read through Qt.
QRawFont LiberationSans() {
  QFont f(QStringLiteral("Liberation Sans"));
  // Merging is off so that a missing glyph isn't taken from another font. The size doesn't matter
  // to the callers, which read only tables and units per em.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
  f.setPixelSize(64);
  return QRawFont::fromFont(f);
}

// Font tables store the high byte first. The casts keep a byte above 127 from turning negative; 07
// 3E gives 7 * 256 + 62 = 1854. The offset and the byte after it must lie inside the table.
int U16(const QByteArray& t, int off) { return (uint8_t(t[off]) << 8) | uint8_t(t[off + 1]); }

FontSpec Spec(double cell, const QString& family = QStringLiteral("Arial")) {
  FontSpec f;
  f.family = family;
  f.cellHeightPx = cell;
  return f;
}

// Sum of the whole-pixel advances of a string in a face.
double Advances(const FontFace& face, const QString& s) {
  const QList<quint32> g = face.rawFont().glyphIndexesForString(s);
  double sum = 0;
  // Each advance is rounded before it is added, so the sum can differ from the rounded length of
  // the whole line.
  for (const QPointF& a : face.rawFont().advancesForGlyphIndexes(g, QRawFont::UseDesignMetrics))
    sum += std::nearbyint(a.x());
  return sum;
}

// A small TrueType file of our own: the outline tables of an installed face under a new family
// name, so the test can register a font no system has.
QByteArray BuildRenamedFont(const QRawFont& src, const QString& family) {
  auto be16 = [](QByteArray& b, int v) {
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
  };
  auto be32 = [](QByteArray& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xFF));
  };
  QByteArray name;
  const QString full = family;
  QString ps = family;
  ps.remove(u' ');
  const std::vector<std::pair<int, QString>> records = {
      {1, family}, {2, QStringLiteral("Regular")}, {4, full}, {6, ps}};
  QByteArray strings;
  be16(name, 0);
  be16(name, int(records.size()));
  // The strings start after the 6-byte header and the 12-byte records, here at 6 + 12 * 4 = 54.
  be16(name, 6 + 12 * int(records.size()));
  for (const auto& [id, text] : records) {
    QByteArray utf16;
    for (QChar c : text) be16(utf16, c.unicode());
    be16(name, 3);
    be16(name, 1);
    be16(name, 0x409);
    be16(name, id);
    be16(name, int(utf16.size()));
    // The offset is read before the text is appended, so it is where this text begins: a family of
    // 17 characters takes 34 bytes, and the next record's text starts at 34.
    be16(name, int(strings.size()));
    strings += utf16;
  }
  name += strings;

  // The directory has to be sorted by tag, capitals first. The search fields below are written for
  // exactly ten tables, so a change to this list changes them too: the largest power of two up to
  // 10 is 8, which gives 8 * 16 = 128 and an exponent of 3.
  const char* tags[] = {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"};
  std::vector<QByteArray> tables;
  for (const char* t : tags) tables.push_back(QByteArray(t) == "name" ? name : src.fontTable(t));
  QByteArray out;
  const int n = int(tables.size());
  be32(out, 0x00010000);
  be16(out, n);
  be16(out, 128);  // searchRange for 10 tables
  be16(out, 3);
  be16(out, n * 16 - 128);
  uint32_t offset = 12 + 16 * n;
  for (int i = 0; i < n; ++i) {
    out.append(tags[i], 4);
    be32(out, 0);  // checksum: not verified by the loader
    be32(out, offset);
    be32(out, uint32_t(tables[i].size()));
    // Tables start on multiples of four, so a length of 78 moves the offset by 80. The padding
    // loop below must round the same way, or the offsets would point to the wrong bytes; the
    // length written above stays unpadded.
    offset += (uint32_t(tables[i].size()) + 3) & ~3u;
  }
  for (QByteArray t : tables) {
    while (t.size() % 4) t.append('\0');
    out += t;
  }
  return out;
}

}  // namespace

TEST(FontResolution, ArialAndTahomaBecomeLiberationSans) {
  for (const char* name : {"Arial", "arial", "ARIAL", "Tahoma", " tahoma "})
    EXPECT_EQ(ResolveFontFamily(QString::fromLatin1(name)), QStringLiteral("Liberation Sans")) << name;
}

TEST(FontResolution, InstalledOutlineFontsKeepTheirName) {
  EXPECT_EQ(ResolveFontFamily(QStringLiteral("Liberation Serif")), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(ResolveFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(FontResolution, UnknownNamesBecomeArial) {
  // The last name shows that merely beginning with a known name is no match. The fallback goes
  // through Arial and so ends at Liberation Sans.
  for (const char* name : {"No Such Font At All", "", "   ", "Arial Fantasy 3000"})
    EXPECT_EQ(ResolveFontFamily(QString::fromLatin1(name)), QStringLiteral("Liberation Sans")) << name;
  FontFace face(Spec(20, QStringLiteral("No Such Font At All")));
  EXPECT_TRUE(face.isValid());
  EXPECT_EQ(face.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(face.rawFont().familyName(), QStringLiteral("Liberation Sans"));
}

TEST(FontResolution, PrivateFontsAreFoundByFamilyName) {
  const QString family = QStringLiteral("Varnett Test Face");
  ASSERT_EQ(ResolveFontFamily(family), QStringLiteral("Liberation Sans"));
  const QByteArray data = BuildRenamedFont(LiberationSans(), family);
  const int id = QFontDatabase::addApplicationFontFromData(data);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(family));
  EXPECT_EQ(ResolveFontFamily(family), family);
  // A match ignores case, but the name comes back as the caller wrote it.
  EXPECT_EQ(ResolveFontFamily(QStringLiteral("varnett test face")), QStringLiteral("varnett test face"));
  FontFace face(Spec(30, family));
  EXPECT_EQ(face.family(), family);
  EXPECT_EQ(face.rawFont().familyName(), family);
  TextOutliner t;
  EXPECT_FALSE(t.outlines(QPointF(0, 30), QStringLiteral("Hi"), Spec(30, family)).isEmpty());
  // Removing the font keeps it from other tests and shows that an earlier answer isn't reused once
  // the font is gone.
  ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
  EXPECT_EQ(ResolveFontFamily(family), QStringLiteral("Liberation Sans"));
}

TEST(FontFace, EmSizeFollowsTheCellHeight) {
  const QRawFont ref = LiberationSans();
  ASSERT_TRUE(ref.isValid());
  const QByteArray os2 = ref.fontTable("OS/2");
  ASSERT_GE(os2.size(), 78);
  const double winAscent = U16(os2, 74), winDescent = U16(os2, 76), upm = ref.unitsPerEm();
  EXPECT_EQ(winAscent, 1854);  // the metric twin of Arial
  EXPECT_EQ(winDescent, 434);
  EXPECT_EQ(upm, 2048);
  for (double cell : {16.0, 100.0, 2000.0}) {
    FontFace face(Spec(cell));
    ASSERT_TRUE(face.isValid());
    // The cell covers ascent plus descent, 1854 + 434 = 2288 units, while the em is 2048. A cell
    // of 100 pixels thus gives an em of about 89.5.
    EXPECT_NEAR(face.emSize(), cell * upm / (winAscent + winDescent), 1e-9) << cell;
    EXPECT_NEAR(face.rawFont().pixelSize(), face.emSize(), 1e-9);
    EXPECT_NEAR(face.cellHeight(), cell, 1e-9);
    EXPECT_NEAR(face.ascent(), cell * winAscent / (winAscent + winDescent), 1e-9);
  }
  // The outline agrees: a capital H of Liberation Sans is 1409 units tall.
  TextOutliner t;
  // The 1409 units come to about 61.6 pixels. The baseline is at y = 0 with y growing downwards,
  // so the letter's bottom edge is at 0.
  const QRectF r = t.outlines(QPointF(0, 0), QStringLiteral("H"), Spec(100)).bounds();
  EXPECT_NEAR(r.height(), 100.0 * 1409 / 2288, 0.1);
  EXPECT_NEAR(r.bottom(), 0, 0.05);
}

TEST(FontFace, BadCellHeightsGiveNoOutlines) {
  TextOutliner t;
  for (double cell : {0.0, -12.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(t.outlines(QPointF(5, 5), QStringLiteral("Text"), Spec(cell)).isEmpty()) << cell;
    // Measuring still returns a rectangle at the origin, with no size, so a caller gets a position
    // even when there is nothing to draw.
    EXPECT_EQ(t.inkRect(QPointF(5, 7), QStringLiteral("Text"), Spec(cell)), QRectF(5, 7, 0, 0)) << cell;
  }
}

TEST(TextOutliner, InkRectHoldsTheOriginAndTheGlyphs) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  const QRectF ink = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  const QRectF glyphs = t.outlines(QPointF(0, 100), QStringLiteral("Text"), f).bounds();
  EXPECT_EQ(ink.left(), 0);  // the origin: "T" starts right of it
  EXPECT_GT(glyphs.left(), 0);
  EXPECT_DOUBLE_EQ(ink.right(), glyphs.right());
  EXPECT_DOUBLE_EQ(ink.top(), glyphs.top());
  EXPECT_DOUBLE_EQ(ink.bottom(), glyphs.bottom());  // the round "t" dips just under the baseline
  EXPECT_NEAR(ink.bottom(), 100, 1.5);
  // Measuring keeps a fractional origin; the outlines snap it to whole pixels.
  const QRectF shifted = t.inkRect(QPointF(0.25, 100.25), QStringLiteral("Text"), f);
  EXPECT_NEAR(shifted.right() - ink.right(), 0.25, 1e-9);
  const QRectF snapped = t.outlines(QPointF(0.25, 100.25), QStringLiteral("Text"), f).bounds();
  EXPECT_EQ(snapped, glyphs);
  // 0.5 goes to 0 and 99.5 to 100. Rounding halves up would put x at 1 and move the bounds.
  EXPECT_EQ(t.outlines(QPointF(0.5, 99.5), QStringLiteral("Text"), f).bounds(), glyphs);  // halves to even
}

TEST(TextOutliner, SpacesWidenTheInkRect) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  const FontFace& face = t.face(f);
  const double space = Advances(face, QStringLiteral(" "));
  const double text = Advances(face, QStringLiteral("Text"));
  EXPECT_EQ(space, 25);  // 569 units of 2048 at an em of 89.5 pixels, whole pixels
  const QRectF plain = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  const QRectF trailing = t.inkRect(QPointF(0, 100), QStringLiteral("Text "), f);
  const QRectF both = t.inkRect(QPointF(0, 100), QStringLiteral(" Text "), f);
  const QRectF spaces = t.inkRect(QPointF(10, 100), QStringLiteral("   "), f);
  EXPECT_GT(trailing.right(), plain.right());
  // A trailing space has no ink, so the right edge is where the pen stops and not the edge of the
  // last letter.
  EXPECT_DOUBLE_EQ(trailing.right(), text + space);
  EXPECT_DOUBLE_EQ(both.right(), space + text + space);
  EXPECT_EQ(both.left(), 0);
  EXPECT_DOUBLE_EQ(both.top(), plain.top());
  EXPECT_EQ(spaces, QRectF(QPointF(10, 100), QPointF(10 + 3 * space, 100)));  // the baseline segment
}

TEST(TextOutliner, PositiveAnglesTurnCounterClockwise) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  const QPointF o(300, 300);
  const QRectF upright = t.outlines(o, QStringLiteral("HH"), f).bounds();
  t.setAngle(90);
  const QRectF ccw = t.outlines(o, QStringLiteral("HH"), f).bounds();
  // The baseline now runs upwards from the origin and the tops of the letters point left.
  EXPECT_LE(ccw.bottom(), 300.05);
  EXPECT_LE(ccw.right(), 300.05);
  EXPECT_NEAR(ccw.width(), upright.height(), 0.05);
  EXPECT_NEAR(ccw.height(), upright.width(), 0.05);
  // The gap between the origin and the first stem turns with the text and now lies above the
  // origin.
  EXPECT_NEAR(300 - ccw.bottom(), upright.left() - 300, 0.05);
  t.setAngle(-90);
  const QRectF cw = t.outlines(o, QStringLiteral("HH"), f).bounds();
  EXPECT_GE(cw.top(), 299.95);  // downwards, tops to the right
  EXPECT_GE(cw.left(), 299.95);
  t.setAngle(180);
  const QRectF upside = t.outlines(o, QStringLiteral("HH"), f).bounds();
  EXPECT_LE(upside.right(), 300.05);
  EXPECT_GE(upside.top(), 299.95);
  t.setAngle(30);
  const QRectF tilted = t.inkRect(o, QStringLiteral("HH"), f);
  EXPECT_LT(tilted.top(), upright.top());  // the far end rises
}

TEST(TextOutliner, AngleIsNormalisedAndSkewClamped) {
  TextOutliner t;
  // Results lie from -180 to 180, and both ends keep their sign: 540 leaves 180 after a full turn,
  // 181 becomes 181 - 360 = -179, and -725 becomes -5 after two turns.
  const std::pair<int, int> angles[] = {{0, 0},     {90, 90},   {180, 180}, {-180, -180}, {181, -179},
                                        {270, -90}, {-270, 90}, {360, 0},   {540, 180},   {-725, -5}};
  for (auto [in, out] : angles) {
    t.setAngle(in);
    EXPECT_EQ(t.angle(), out) << in;
  }
  // 5 is cut to 2 and -50 to -20; values within the limits pass unchanged, and those that are not
  // finite become 0.
  t.setSkew(5, -50);
  EXPECT_EQ(t.skewX(), 2);
  EXPECT_EQ(t.skewY(), -20);
  t.setSkew(-0.5, 7);
  EXPECT_EQ(t.skewX(), -0.5);
  EXPECT_EQ(t.skewY(), 7);
  t.setSkew(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(t.skewX(), 0);
  EXPECT_EQ(t.skewY(), 0);
  // A scale of 0 would flatten the text to nothing, so it counts as 1, as NaN does.
  t.setScale(0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(t.scaleX(), 1);
  EXPECT_EQ(t.scaleY(), 1);
}

TEST(TextOutliner, SkewLeansTheGlyphsAndSlopesTheBaseline) {
  const FontSpec f = Spec(100);
  TextOutliner plain, leant, sloped;
  // The two skews use different units: 0.5 here is half a pixel sideways per pixel of height,
  // while the vertical one counts in tenths.
  leant.setSkew(0.5, 0);
  sloped.setSkew(0, 2);  // 0.2 pixel up per pixel along the line
  const QRectF a = plain.outlines(QPointF(0, 100), QStringLiteral("I"), f).bounds();
  const QRectF b = leant.outlines(QPointF(0, 100), QStringLiteral("I"), f).bounds();
  EXPECT_NEAR(b.width() - a.width(), 0.5 * a.height(), 0.1);  // the top moved right by half the height
  EXPECT_NEAR(b.left(), a.left(), 0.1);
  const double adv = Advances(plain.face(f), QStringLiteral("I"));
  const QRectF second = sloped.outlines(QPointF(0, 100), QStringLiteral("II"), f).bounds();
  // The second letter starts one advance along the line and is lifted by 0.2 of that. The letters
  // aren't sheared themselves, or the top would be higher still.
  EXPECT_NEAR(second.top(), a.top() - 0.2 * adv, 0.1);
}

TEST(TextOutliner, ScaleStretchesGlyphsAndAdvances) {
  const FontSpec f = Spec(100);
  TextOutliner plain, wide;
  wide.setScale(2, 1);
  const QRectF a = plain.inkRect(QPointF(0, 100), QStringLiteral("HH"), f);
  const QRectF b = wide.inkRect(QPointF(0, 100), QStringLiteral("HH"), f);
  EXPECT_NEAR(b.width(), 2 * a.width(), 0.05);
  EXPECT_NEAR(b.height(), a.height(), 0.05);
}

TEST(TextOutliner, MirrorAndInvertFlipEachGlyphInItsCell) {
  const FontSpec f = Spec(100);
  TextOutliner plain, mirror, invert;
  mirror.setMirrored(true);
  invert.setInverted(true);
  const FontFace& face = plain.face(f);
  const double adv = Advances(face, QStringLiteral("L"));
  const QRectF a = plain.outlines(QPointF(0, 0), QStringLiteral("L"), f).bounds();
  const QRectF m = mirror.outlines(QPointF(0, 0), QStringLiteral("L"), f).bounds();
  const QRectF i = invert.outlines(QPointF(0, 0), QStringLiteral("L"), f).bounds();
  // Mirroring maps x to adv - x, so the former left edge becomes the right one. Inverting maps y
  // to descent - ascent - y, which swaps the top and bottom of the cell and takes the baseline
  // from 0 to descent - ascent.
  EXPECT_NEAR(m.right(), adv - a.left(), 1e-6);
  EXPECT_NEAR(m.left(), adv - a.right(), 1e-6);
  EXPECT_NEAR(i.top(), face.descent() - face.ascent() - a.bottom(), 1e-6);
  EXPECT_NEAR(i.bottom(), face.descent() - face.ascent() - a.top(), 1e-6);
}

TEST(TextOutliner, LinesBreakAtCrLfCrAndLf) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  const double line = t.face(f).lineHeight();
  EXPECT_GE(line, 100);
  EXPECT_LT(line, 110);
  const QRectF one = t.outlines(QPointF(0, 100), QStringLiteral("H"), f).bounds();
  // CR LF has to count as one break; as two it would add a second line height.
  for (const char* text : {"H\nH", "H\r\nH", "H\rH"}) {
    const QRectF two = t.outlines(QPointF(0, 100), QString::fromLatin1(text), f).bounds();
    EXPECT_NEAR(two.height(), one.height() + line, 1e-6) << text;
    EXPECT_NEAR(two.width(), one.width(), 1e-6) << text;
  }
  const QRectF three = t.outlines(QPointF(0, 100), QStringLiteral("H\n\nH"), f).bounds();
  EXPECT_NEAR(three.height(), one.height() + 2 * line, 1e-6);
}

TEST(TextOutliner, UnderlineAndStrikeOutAddBars) {
  TextOutliner t;
  FontSpec f = Spec(100);
  const QRectF plain = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  f.underline = true;
  const QRectF under = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  EXPECT_GT(under.bottom(), plain.bottom() + 5);
  f.underline = false;
  f.strikeOut = true;
  TBitmap32 b(300, 150);
  t.draw(b, QPointF(0, 100), QStringLiteral("oo"), f, clBlack32);
  // The bar crosses the hole of the first "o" at about a quarter of the cell above the baseline.
  const FontFace& face = t.face(f);
  // The position is the bar's upper edge measured up from the baseline, so half a thickness
  // further down is its middle.
  const int y = int(100 - face.strikeOutPosition() + face.strikeOutThickness() / 2);
  const QRectF o = t.outlines(QPointF(0, 100), QStringLiteral("o"), f).bounds();
  EXPECT_EQ(b.Pixel(int(o.center().x()), y), clBlack32);
  // A second bitmap without the bar proves that the pixel lies in the hole and got its colour from
  // the bar alone.
  TBitmap32 c(300, 150);
  f.strikeOut = false;
  t.draw(c, QPointF(0, 100), QStringLiteral("oo"), f, clBlack32);
  EXPECT_EQ(c.Pixel(int(o.center().x()), y).A(), 0);
}

TEST(TextOutliner, DrawFillsTheLettersSolidly) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  TBitmap32 b(120, 120);
  // A background with no alpha but a colour of its own makes a change to any channel of an
  // untouched pixel show up.
  b.Clear(TColor32(0x00ABCDEF));
  t.draw(b, QPointF(10, 100), QStringLiteral("H"), f, TColor32(0xFF204060));
  const QRectF r = t.outlines(QPointF(10, 100), QStringLiteral("H"), f).bounds();
  // Stems of about 8 pixels at each side, the bar in the middle; sample away from the edges.
  EXPECT_EQ(b.Pixel(int(r.left()) + 4, int(r.top()) + 10), TColor32(0xFF204060));
  EXPECT_EQ(b.Pixel(int(r.right()) - 4, int(r.bottom()) - 10), TColor32(0xFF204060));
  EXPECT_EQ(b.Pixel(int(r.center().x()), int(r.top()) + 10), TColor32(0x00ABCDEF));  // between the stems
  EXPECT_EQ(b.Pixel(2, 2), TColor32(0x00ABCDEF));
}

TEST(TextOutliner, DrawAndOutlinePutsTheLineOverTheEdge) {
  TextOutliner t;
  const FontSpec f = Spec(100);
  TBitmap32 b(120, 120);
  t.drawAndOutline(b, QPointF(10, 100), QStringLiteral("H"), f, 4, clRed32, clBlue32);
  const QRectF r = t.outlines(QPointF(10, 100), QStringLiteral("H"), f).bounds();
  const int y = int(r.top()) + 15;
  const int left = int(std::floor(r.left()));
  EXPECT_EQ(b.Pixel(left - 1, y), clRed32);   // outside half of the line
  EXPECT_EQ(b.Pixel(left + 1, y), clRed32);   // inside half
  EXPECT_EQ(b.Pixel(left + 4, y), clBlue32);  // the fill in the middle of the stem
  EXPECT_EQ(b.Pixel(left - 4, y).A(), 0);
}

TEST(TextOutliner, BoldIsWider) {
  TextOutliner t;
  FontSpec f = Spec(100);
  const QRectF regular = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  // The same outliner has just used the regular face, so it must pick the face anew from the
  // changed spec.
  f.bold = true;
  const QRectF bold = t.inkRect(QPointF(0, 100), QStringLiteral("Text"), f);
  EXPECT_GT(bold.width(), regular.width() + 2);
  EXPECT_TRUE(t.face(f).rawFont().style() == QFont::StyleNormal);
  EXPECT_GE(t.face(f).rawFont().weight(), QFont::Bold);
}
