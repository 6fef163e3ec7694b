// Layer effects: the room each asks for as one table, what each paints, stored defaults that
// differ from the constructors', loaded sizes clamped, and what the journal keeps.
#include <gtest/gtest.h>

#include <functional>

#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Runs single effects without a document or target: each test creates one, sets it up, then
// compares the rectangle it asks for or the pixels it paints. Later tests pass effects through XML
// notes to check defaults and clamping, and the last puts a frame into a document with a history
// to see which setters can be undone. Effects created with a null owner are freed by the test
// itself.
class VexEffectTest : public VexFixture {};

TEST_F(VexEffectTest, CalcBorderOfEveryEffect) {
  struct Case {
    const char* name;
    std::function<TVexEffect*()> make;
    TFloatRect before, after;
  };
  const TFloatRect box{0, 0, 100, 100};
  const Case cases[] = {
      {"conture",
       [] {
         auto* e = vexCreate<TVexEffectConture>(nullptr);
         e->SetSize(FloatRect(3, 3, 3, 3));
         return e;
       },
       FloatRect(10, 10, 110, 60), FloatRect(7, 7, 113, 63)},
      {"soft shadow",
       [] {
         auto* e = vexCreate<TVexEffectShadow>(nullptr);
         // The blur spreads 3 on every side. The offset then widens only the sides it points to:
         // right 100 + 3 + 4 = 107 and top 0 - 3 - 3 = -6, while left stays at -3 and bottom at
         // 103.
         e->SetSmooth(2.5f);
         e->SetOffset(FloatPoint(4, -3));
         return e;
       },
       box, FloatRect(-3, -6, 107, 103)},
      {"inner shadow",
       [] {
         auto* e = vexCreate<TVexEffectShadow>(nullptr);
         e->SetMode(esm_Inner);
         return e;
       },
       box, box},
      {"glow", [] { return vexCreate<TVexEffectGlow>(nullptr); }, box, FloatRect(-3, -3, 103, 103)},
      {"reflect",
       [] {
         auto* e = vexCreate<TVexEffectReflect>(nullptr);
         // The bottom grows by the depth and one more row: 100 + 20 + 1 = 121.
         e->SetDepth(20);
         return e;
       },
       box, FloatRect(0, 0, 100, 121)},
      {"segment frame",
       [] {
         auto* e = vexCreate<TVexEffectFrame>(nullptr);
         e->SetMode(efm_Segment);
         e->SetSegmentWidth(5);
         return e;
       },
       box, FloatRect(-5, -5, 105, 105)},
      {"art frame", [] { return vexCreate<TVexEffectFrame>(nullptr); }, box, box},
      {"bleed", [] { return vexCreate<TVexEffectBleed>(nullptr); }, box, box},
  };
  for (const Case& c : cases) {
    TVexEffect* e = c.make();
    // Effects such as the shadow are still disabled here and report their room all the same, so
    // CalcBorder does not look at Enable; a caller has to leave disabled effects out.
    EXPECT_EQ(e->CalcBorder(nullptr, c.before), c.after) << c.name;
    vexFree(e);
  }
}

TEST_F(VexEffectTest, CreatedDisabledExceptTheBleed) {
  TVexEffect* shadow = vexCreate<TVexEffectShadow>(nullptr);
  TVexEffect* bleed = vexCreate<TVexEffectBleed>(nullptr);
  EXPECT_FALSE(shadow->Enable());
  EXPECT_TRUE(bleed->Enable());
  vexFree(bleed);
  vexFree(shadow);
}

TEST_F(VexEffectTest, ContureBandsAndRelativeInset) {
  TVexEffectConture* e = vexCreate<TVexEffectConture>(nullptr);
  e->SetColor(Color32(0, 200, 0, 10));
  e->SetSize(FloatRect(3, 3, 3, 3));
  TBitmap32 b(120, 70);
  TFloatRect r = FloatRect(10, 10, 110, 60);
  e->Apply(nullptr, b, r);
  EXPECT_EQ(r, FloatRect(7, 7, 113, 63));
  // Both points lie in the 3 wide band between the old rectangle and the grown one. The colour was
  // set with alpha 10, yet the band is painted with alpha 255.
  EXPECT_EQ(b.Pixel(8, 8), Color32(0, 200, 0, 255));
  EXPECT_EQ(b.Pixel(111, 61), Color32(0, 200, 0, 255));
  EXPECT_EQ(b.Pixel(50, 30).argb, 0u);
  EXPECT_EQ(b.Pixel(5, 5).argb, 0u);
  // In relative mode the size is a fraction of the rectangle and the band is drawn inwards, so the
  // rectangle keeps its size. A tenth of 200 by 100 reaches well past x = 5 but not to the middle.
  e->SetPersent(true);
  e->SetSize(FloatRect(0.1f, 0.1f, 0.1f, 0.1f));
  TBitmap32 buffer(200, 100);
  buffer.Clear(Color32(0, 0, 90, 255));
  TFloatRect same = FloatRect(0, 0, 200, 100);
  e->Apply(nullptr, buffer, same);
  EXPECT_EQ(same, FloatRect(0, 0, 200, 100));
  EXPECT_EQ(buffer.Pixel(5, 50), Color32(0, 200, 0, 255));
  EXPECT_EQ(buffer.Pixel(100, 50), Color32(0, 0, 90, 255));
  vexFree(e);
}

TEST_F(VexEffectTest, ReflectionLandsDirectlyBelowTheContent) {
  TVexEffectReflect* e = vexCreate<TVexEffectReflect>(nullptr);
  e->SetDepth(20);
  TBitmap32 b(10, 60);
  // Each row carries its own number in red, so a reflected pixel tells which row it came from.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 10; ++x) b.SetPixel(x, y, Color32(uint8_t(y), 0, 0, 255));
  TFloatRect r = FloatRect(0, 0, 10, 30);
  e->Apply(nullptr, b, r);
  EXPECT_EQ(r, FloatRect(0, 0, 10, 51));
  // The mirror line lies between rows 29 and 30, so row y shows row 59 - y: row 30 repeats 29 and
  // row 49 repeats 10. Row 50 is inside the returned rectangle but stays transparent.
  EXPECT_EQ(b.Pixel(3, 30), Color32(29, 0, 0, 255));
  EXPECT_EQ(b.Pixel(3, 49).R(), 10);
  EXPECT_EQ(b.Pixel(3, 50).argb, 0u);
  vexFree(e);
}

TEST_F(VexEffectTest, BleedExtendsTheContentEdges) {
  TVexEffectBleed* e = vexCreate<TVexEffectBleed>(nullptr);
  TBitmap32 b(10, 10);
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 0, 255));
  TFloatRect r = FloatRect(2, 2, 8, 8);
  e->Apply(nullptr, b, r);
  EXPECT_EQ(r, FloatRect(2, 2, 8, 8));
  // A pixel outside takes the nearest content pixel. Content covers 2 to 7, so (0, 0) copies the
  // corner (2, 2) and (9, 5) copies (7, 5).
  EXPECT_EQ(b.Pixel(0, 0), Color32(2, 2, 0, 255));
  EXPECT_EQ(b.Pixel(9, 5), Color32(7, 5, 0, 255));
  vexFree(e);
}

TEST_F(VexEffectTest, StoredDefaultsThatDiffer) {
  TVexEffectGlow* glow = vexCreate<TVexEffectGlow>(nullptr);
  TVexXmlNote note;
  ASSERT_TRUE(glow->SaveNote(&note, nullptr));
  // A new glow is yellow, but a note without "Color" loads as black. The colour must therefore be
  // written even when it was never changed, or a fresh glow would come back black.
  EXPECT_EQ(*note.Attribute("Color"), "$FFFFFF00");
  TVexEffectGlow* back = vexCreate<TVexEffectGlow>(nullptr);
  ASSERT_TRUE(back->LoadNote(&note, nullptr));
  EXPECT_EQ(back->Color(), TColor32(0xFFFFFF00));
  TVexXmlNote bare("TVexEffectGlow");
  // Loading sets an absent attribute to its stored default and does not keep the current value:
  // the yellow from the previous load is replaced.
  ASSERT_TRUE(back->LoadNote(&bare, nullptr));
  EXPECT_EQ(back->Color(), TColor32(0xFF000000));
  // A conture without "Size" reads the stored default 10.
  TVexEffectConture* conture = vexCreate<TVexEffectConture>(nullptr);
  TVexXmlNote c("TVexEffectConture");
  ASSERT_TRUE(conture->LoadNote(&c, nullptr));
  EXPECT_EQ(conture->Size(), FloatRect(10, 10, 10, 10));
  // A reflection's depth round-trips; its smooth is not stored.
  TVexEffectReflect* reflect = vexCreate<TVexEffectReflect>(nullptr);
  reflect->SetDepth(30);
  reflect->SetSmooth(4);
  TVexXmlNote r;
  ASSERT_TRUE(reflect->SaveNote(&r, nullptr));
  TVexEffectReflect* reflectBack = vexCreate<TVexEffectReflect>(nullptr);
  ASSERT_TRUE(reflectBack->LoadNote(&r, nullptr));
  EXPECT_FLOAT_EQ(reflectBack->Depth(), 30);
  EXPECT_FLOAT_EQ(reflectBack->Smooth(), 0);
  for (TVexObject* o : std::initializer_list<TVexObject*>{glow, back, conture, reflect, reflectBack}) vexFree(o);
}

TEST_F(VexEffectTest, HugeSizesFromAFileAreClamped) {
  TVexXmlNote note("TVexEffectShadow");
  note.SetAttribute("Smooth", "1e30");
  note.SetAttribute("Offset.X", "-1e30");
  TVexEffectShadow* e = vexCreate<TVexEffectShadow>(nullptr);
  ASSERT_TRUE(e->LoadNote(&note, nullptr));
  EXPECT_FLOAT_EQ(e->Smooth(), 10000);
  EXPECT_FLOAT_EQ(e->Offset().X, -10000);
  // "-1" reads as true. With relative sizes the upper limit is 1 instead of 10000, so the same
  // "1e30" now loads as 1.
  note.SetAttribute("Persent", "-1");
  ASSERT_TRUE(e->LoadNote(&note, nullptr));
  EXPECT_FLOAT_EQ(e->Smooth(), 1);
  vexFree(e);
}

TEST_F(VexEffectTest, PersentIsNotJournalledButTheFrameTransparencyIs) {
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexEffectFrame* frame = vexCreate<TVexEffectFrame>(doc);
  // Counted after the frame is created, so an entry made by adding it to the document cannot
  // disturb the comparison.
  const int before = history.Count();
  frame->SetPersent(true);
  frame->SetMode(efm_Segment);
  EXPECT_EQ(history.Count(), before);
  frame->SetTransparent(0.4f);
  EXPECT_EQ(history.Count(), before + 1);
  history.Undo();
  EXPECT_FLOAT_EQ(frame->Transparent(), 0);
  // The relative flag left no entry, so the undo passes over it and takes back only the
  // transparency.
  EXPECT_TRUE(frame->Persent());
  doc->Clear(true);
  vexFree(doc);
}

}  // namespace
