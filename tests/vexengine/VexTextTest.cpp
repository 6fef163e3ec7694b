// Outline text by relations: block sizes and baseline distances, placement in the rectangle,
// turned lines against the outliner itself, the box fit, the owner's anchor, undo of text and
// style, stored defaults and clamps. No glyph pixels are compared.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Affine.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexText.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

class VexTextTest : public VexFixture {
 protected:
  void SetUp() override {
    // The base goes first because it resets the engine globals; text has to be created after that
    // reset.
    VexFixture::SetUp();
    text = vexCreate<TVexText>(nullptr);
  }
  void TearDown() override { vexFree(text); }
  TVexText* text = nullptr;
};

// Bounding box of the drawn outline, so the placement tests compare ink and not measured sizes.
QRectF Bounds(const TPolygon32& p) { return p.ToPolyPolygon().bounds(); }

TEST_F(VexTextTest, ANewTextMeasuresItsOneLineAndAnEmptyOneNothing) {
  float w = 0, h = 0;
  text->CallSize(w, h, false);
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 5);
  EXPECT_LE(h, 12);
  text->SetText(QString());
  // w and h still hold the first measurement, so the exact zeros below show that CallSize writes
  // both for empty text.
  text->CallSize(w, h, true);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  TPolygon32 poly;
  text->DrawPolygon(poly, FloatRect(0, 0, 100, 100));
  EXPECT_TRUE(poly.Points().empty());
}

TEST_F(VexTextTest, LinesSplitLikeAStringList) {
  struct Case {
    const char* text;
    QStringList lines;
  };
  // CR, LF and CRLF each count as one break, and a break at the end closes the last line without
  // opening another. So "a\n" gives one line, "\n" gives one empty line, and the empty string
  // gives none.
  for (const Case& c : {Case{"", {}}, Case{"a", {"a"}}, Case{"a\n", {"a"}}, Case{"a\r\nb", {"a", "b"}},
                        Case{"a\rb\n\nc", {"a", "b", "", "c"}}, Case{"\n", {""}}})
    EXPECT_EQ(vex::text::SplitLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST_F(VexTextTest, SettersClamp) {
  text->SetHeight(20000);
  EXPECT_EQ(text->Height(), 10000);
  // Each axis is limited by itself to 0 to 1: -0.5 becomes 0 and 2 becomes 1.
  text->SetSkew(FloatPoint(-0.5f, 2));
  EXPECT_EQ(text->Skew().X, 0);
  EXPECT_EQ(text->Skew().Y, 1);
  // Angles wrap instead of being cut off: -90 turns into 270, and a full 360 into 0.
  text->SetAngle(-90);
  EXPECT_EQ(text->Angle(), 270);
  text->SetAngle(360);
  EXPECT_EQ(text->Angle(), 0);
  // Scale runs from 0 to 100 per axis, so a negative factor collapses to 0 and does not mirror the
  // text.
  text->SetScale(FloatPoint(-1, 500));
  EXPECT_EQ(text->Scale().X, 0);
  EXPECT_EQ(text->Scale().Y, 100);
  text->SetLineOffset(3);
  EXPECT_EQ(text->LineOffset(), 1);
}

TEST_F(VexTextTest, LinesStackByDescentGapAndHeight) {
  text->SetHeight(40);
  text->SetText(QStringLiteral("g"));
  float w1 = 0, h1 = 0;
  text->CallSize(w1, h1, false);
  text->SetText(QStringLiteral("g\ng"));
  float w2 = 0, h2 = 0;
  text->CallSize(w2, h2, false);
  text->SetText(QStringLiteral("H\nH"));
  TPolygon32 two;
  text->DrawPolygon(two, FloatRect(0, 0, 300, 300));
  // The width is that of the widest line, so repeating the same line must not change it.
  EXPECT_EQ(w1, w2);
  // Block = first line's height + gap (0 at the default 0.3) + font height + last bottom.
  EXPECT_GT(h2, h1 + 40);
  // The second line adds more than the font height of 40, but less than 40 plus another whole
  // first block.
  EXPECT_LT(h2, h1 + 40 + h1);
  // "H" has nothing below the baseline: the two capitals' tops are exactly one height apart.
  const gfx::PolyPolygon all = two.ToPolyPolygon();
  double firstTop = 1e9, secondTop = 1e9;
  for (const QPolygonF& c : all.contours()) {
    const double top = c.boundingRect().top();
    if (top < 30)
      firstTop = std::min(firstTop, top);
    else
      secondTop = std::min(secondTop, top);
  }
  EXPECT_NEAR(secondTop - firstTop, 40, 1);
  // A larger line offset opens a gap of (offset - 0.3) x height.
  text->SetText(QStringLiteral("g\ng"));
  // Here 0.8 - 0.3 = 0.5, and 0.5 x 40 makes the block 20 taller than h2, which was measured for
  // the same two lines at the default offset.
  text->SetLineOffset(0.8f);
  float w3 = 0, h3 = 0;
  text->CallSize(w3, h3, false);
  EXPECT_NEAR(h3 - h2, 0.5f * 40, 1e-3);
}

TEST_F(VexTextTest, PlacementFollowsTheAlignment) {
  text->SetHeight(30);
  text->SetText(QStringLiteral("Wide\nline two"));
  const TFloatRect box = FloatRect(10, 20, 410, 320);
  float w = 0, h = 0;
  text->CallSize(w, h, true);
  struct Case {
    TVexTextHAlign ha;
    TVexTextVAlign va;
  };
  // Both alignments change together, so three cases cover each value once.
  for (const Case& c : {Case{tah_Left, tav_Top}, Case{tah_Center, tav_Center}, Case{tah_Right, tav_Bottom}}) {
    text->SetHAlign(c.ha);
    text->SetVAlign(c.va);
    TPolygon32 poly;
    text->DrawPolygon(poly, box);
    const QRectF b = Bounds(poly);
    // An empty outline has no edges to compare, so the test stops here instead of reporting
    // misleading distances.
    ASSERT_FALSE(b.isEmpty());
    // The block spans its measured height; placed at the top, centred or at the bottom.
    EXPECT_NEAR(b.height(), h, 1.5);
    // Distance between the ink and the edge or centre that the alignment names, so 0 is a perfect
    // fit in each case. The box centre is ((10 + 410) / 2, (20 + 320) / 2) = (210, 170).
    const double wantY = c.va == tav_Top      ? b.top() - box.Top
                         : c.va == tav_Center ? b.center().y() - 170
                                              : b.bottom() - box.Bottom;
    const double wantX = c.ha == tah_Left     ? b.left() - box.Left
                         : c.ha == tah_Center ? b.center().x() - 210
                                              : b.right() - box.Right;
    EXPECT_NEAR(wantY, 0, 1) << int(c.va);
    EXPECT_NEAR(wantX, 0, 3) << int(c.ha);
  }
}

TEST_F(VexTextTest, TurnedLinesMatchTheOutlinerAtTheTurnedInsertionPoint) {
  text->SetHeight(24);
  text->SetText(QStringLiteral("Turn"));
  text->SetAngle(30);
  const TFloatRect box = FloatRect(0, 0, 200, 100);
  TPolygon32 poly;
  text->DrawPolygon(poly, box);

  // Builds the expected outline without TVexText. The test sets no font on the text, so the
  // comparison relies on Arial being its default family.
  gfx::TextOutliner out;
  gfx::FontSpec spec;
  spec.family = QStringLiteral("Arial");
  spec.cellHeightPx = 24;
  // Measured before setAngle, so this is the ink of the level line. With the baseline at 0 its top
  // is negative, and -ink.top() is the baseline that puts the ink at the top of the box.
  const QRectF ink = out.inkRect(QPointF(0, 0), QStringLiteral("Turn"), spec);
  TAffineTransformation rot;
  rot.Rotate(30);
  // The turn is about the box centre (100, 50): the insertion point is made relative to it,
  // rotated by 30 degrees, and moved back when the outline is requested.
  const TFloatPoint p = rot.Transform(TFloatPoint{float(0 - 100), float(-ink.top() - 50)});
  out.setAngle(30);
  const gfx::PolyPolygon peer = out.outlines(QPointF(p.X + 100, p.Y + 50), QStringLiteral("Turn"), spec);
  // Compares the number of contours first; bounds of differing outlines would say little.
  ASSERT_EQ(poly.Points().size(), peer.count());
  const QRectF a = Bounds(poly), b = peer.bounds();
  EXPECT_NEAR(a.left(), b.left(), 0.5);
  EXPECT_NEAR(a.top(), b.top(), 0.5);
  EXPECT_NEAR(a.right(), b.right(), 0.5);
  EXPECT_NEAR(a.bottom(), b.bottom(), 0.5);
}

TEST_F(VexTextTest, ReversedRectanglesMirrorAndInvert) {
  text->SetHeight(30);
  text->SetText(QStringLiteral("L"));
  TPolygon32 plain, mirrored;
  text->DrawPolygon(plain, FloatRect(0, 0, 100, 100));
  // Left is 100 and Right is 0. Swapping them must keep the number of contours and the size of the
  // ink, which is what the checks compare.
  text->DrawPolygon(mirrored, FloatRect(100, 0, 0, 100));
  ASSERT_EQ(plain.Points().size(), mirrored.Points().size());
  const QRectF a = Bounds(plain), b = Bounds(mirrored);
  EXPECT_NEAR(a.width(), b.width(), 1);
  EXPECT_NEAR(a.height(), b.height(), 1);
}

TEST_F(VexTextTest, AdaptiveRectFitsTheBox) {
  text->SetHeight(20);
  float w = 0, h = 0;
  text->CallSize(w, h, true);
  // A box one pixel wider than the text already fits.
  const TFloatRect snug = FloatRect(0, 0, float(Round(w)) + 1, float(Round(h)));
  const TFloatRect same = text->AdaptiveRect(snug, true);
  EXPECT_EQ(same.Right, snug.Right);
  // An unchanged height together with the unchanged right edge shows that no fitting took place.
  EXPECT_EQ(text->Height(), 20);
  // Without Prop the text is stretched to fill a wide box exactly.
  const TFloatRect wide = FloatRect(0, 0, 300, 60);
  const TFloatRect r = text->AdaptiveRect(wide, false);
  // Measures again after the call, because the text itself must have been stretched to 300 by 60,
  // not just the returned rectangle.
  text->CallSize(w, h, true);
  EXPECT_NEAR(w, 300, 1.01);
  EXPECT_NEAR(h, 60, 1.01);
  EXPECT_NEAR(r.Right - r.Left, 300, 1.01);
  // With Prop the height shrinks until the text is narrow enough, proportions kept.
  text->SetText(QStringLiteral("A much longer line of text"));
  const TFloatRect narrow = FloatRect(0, 0, 120, 200);
  const TFloatRect p = text->AdaptiveRect(narrow, true);
  text->CallSize(w, h, true);
  EXPECT_LE(w, 120);
  // A proportional fit works through the height alone, so both factors must read 1 even after the
  // stretch above.
  EXPECT_EQ(text->Scale().X, 1);
  EXPECT_EQ(text->Scale().Y, 1);
  // The fitted rectangle stays centred in the box: 60 is the middle of 0 to 120.
  EXPECT_NEAR((p.Left + p.Right) / 2, 60, 0.5);
  // One unit more would no longer fit: the height found is the largest that does.
  const float found = text->Height();
  // Starts the search one unit above the height found; it has to come back down to the same value.
  text->AdaptiveFontWidth(120, found + 1);
  EXPECT_EQ(text->Height(), found);
}

TEST_F(VexTextTest, AdaptiveRectOfTextWithoutWidthKeepsAFiniteScale) {
  // Two empty lines: a height but no width, so the stretch would divide by zero.
  text->SetText(QStringLiteral("\n\n"));
  text->AdaptiveRect(FloatRect(0, 0, 100, 50), false);
  // The scale falls back to 1 on both axes when there is no width to divide by.
  EXPECT_EQ(text->Scale().X, 1);
  EXPECT_EQ(text->Scale().Y, 1);
  EXPECT_TRUE(std::isfinite(text->Height()));
}

TEST_F(VexTextTest, ChangingTheTextKeepsTheOwnersAnchorCorner) {
  TVexGraphic3* owner = vexCreate<TVexGraphic3>(nullptr);
  owner->SetLocation(FloatRect(100, 100, 200, 140));
  TVexText* t = vexCreate<TVexText>(owner);
  t->SetHAlign(tah_Center);
  t->SetVAlign(tav_Center);
  // Taken after the alignments are set and before the text changes, so the centre computed from it
  // is the point that must stay fixed.
  const TFloatRect before = owner->Client();
  const float cx = (before.Left + before.Right) / 2, cy = (before.Top + before.Bottom) / 2;
  t->SetText(QStringLiteral("A longer text"));
  const TFloatRect after = owner->Client();
  float w = 0, h = 0;
  t->CallSize(w, h, true);
  // The owner's box takes on the measured size of its text, while the checks below hold its centre
  // in place.
  EXPECT_NEAR(after.Right - after.Left, w, 1e-3);
  EXPECT_NEAR(after.Bottom - after.Top, h, 1e-3);
  EXPECT_NEAR((after.Left + after.Right) / 2, cx, 1e-3);
  EXPECT_NEAR((after.Top + after.Bottom) / 2, cy, 1e-3);
  EXPECT_EQ(owner->CornerAlign(), -1);
  // A left-top text grows to the right and down.
  t->SetHAlign(tah_Left);
  t->SetVAlign(tav_Top);
  // Read afresh, since the longer text has already resized the owner and the first rectangle no
  // longer applies.
  const TFloatRect lt = owner->Client();
  t->SetText(QStringLiteral("Short"));
  EXPECT_NEAR(owner->Client().Left, lt.Left, 1e-3);
  EXPECT_NEAR(owner->Client().Top, lt.Top, 1e-3);
  vexFree(t);
  vexFree(owner);
}

TEST_F(VexTextTest, UndoRestoresTextStyleAndTheOwnersBox) {
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  // The journal is set on the list alone; edits to the text reach it through the chain of owners,
  // doc to owner to t.
  doc->History = &history;
  TVexGraphic3* owner = vexCreate<TVexGraphic3>(doc);
  TVexText* t = vexCreate<TVexText>(owner);
  t->SetText(QStringLiteral("One"));
  const TFloatRect one = owner->Location();
  // Counted after the first text is set, so the steps made while building the document do not
  // enter the comparison.
  const int start = history.Count();
  t->SetText(QStringLiteral("Two\nlines"));
  EXPECT_EQ(history.Count(), start + 1);  // the text and the owner's box in one note
  t->SetStyle(TFontStyles{true, false});
  // Undo runs backwards: this first step takes back the style and leaves the two-line text, the
  // second takes back the text.
  history.Undo();
  EXPECT_FALSE(t->Style().Bold);
  history.Undo();
  EXPECT_EQ(t->Text(), QStringLiteral("One"));
  // The split lines must follow the restored text, and the owner's bottom edge must return in the
  // same step.
  EXPECT_EQ(t->Strings(), QStringList({"One"}));
  EXPECT_EQ(owner->Location().Bottom, one.Bottom);
  history.Redo();
  history.Redo();
  EXPECT_EQ(t->Strings(), QStringList({"Two", "lines"}));
  EXPECT_TRUE(t->Style().Bold);
  EXPECT_FALSE(t->Style().Italic);
  vexFree(t);
  // doc points to the history on the stack, so the list and its items are freed before the
  // function ends.
  doc->Clear(true);
  vexFree(doc);
}

TEST_F(VexTextTest, StoredDefaultsDifferFromTheConstructorsAndFilesAreClamped) {
  TVexXml xml;
  // Left and top alignment are written out although a new text already has them, because a missing
  // attribute is read as the stored default, which for HAlign is tah_Center. Font is absent from
  // the saved attributes.
  text->SaveNoteProp(xml.Root(), nullptr);
  EXPECT_FLOAT_EQ(xml.Root()->Attribute(QStringLiteral("LineOffset"))->toFloat(), 0.3f);
  EXPECT_EQ(*xml.Root()->Attribute(QStringLiteral("HAlign")), QStringLiteral("0"));
  EXPECT_EQ(*xml.Root()->Attribute(QStringLiteral("VAlign")), QStringLiteral("0"));
  EXPECT_EQ(xml.Root()->Attribute(QStringLiteral("Font")), nullptr);
  EXPECT_EQ(xml.Root()->Text(), QStringLiteral("Text"));
  TVexText* back = vexCreate<TVexText>(nullptr);
  back->LoadNoteProp(xml.Root(), nullptr);
  EXPECT_FLOAT_EQ(back->LineOffset(), 0.3f);
  EXPECT_EQ(back->HAlign(), tah_Left);
  EXPECT_EQ(back->VAlign(), tav_Top);
  EXPECT_EQ(back->Strings(), QStringList({"Text"}));

  // Values from a file must meet the same limits as the setters: 1e30 ends at 10000, -4 at 0, 1e9
  // at 100, and -30 degrees wraps to 330.
  TVexXml hostile;
  hostile.Root()->SetAttribute(QStringLiteral("Height"), QStringLiteral("1e30"));
  hostile.Root()->SetAttribute(QStringLiteral("Scale.X"), QStringLiteral("-4"));
  hostile.Root()->SetAttribute(QStringLiteral("Scale.Y"), QStringLiteral("1e9"));
  hostile.Root()->SetAttribute(QStringLiteral("Angle"), QStringLiteral("-30"));
  hostile.Root()->SetAttribute(QStringLiteral("Bold"), QStringLiteral("True"));
  back->LoadNoteProp(hostile.Root(), nullptr);
  EXPECT_EQ(back->Height(), 10000);
  EXPECT_EQ(back->Scale().X, 0);
  EXPECT_EQ(back->Scale().Y, 100);
  EXPECT_EQ(back->Angle(), 330);
  EXPECT_TRUE(back->Style().Bold);
  EXPECT_EQ(back->HAlign(), tah_Center);  // the stored default
  // This root carries no text, so loading must replace the earlier "Text" with nothing instead of
  // keeping it.
  EXPECT_TRUE(back->Strings().isEmpty());
  vexFree(back);
}

}  // namespace
