// Snapping grids: points, each drag handle with and without proportions, the 10-unit rule,
// offsets from the page's client, angles near 0 and 360, clamps from files, the painted lines.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Blend.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexGrid.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Checks grids that pull points, box edges and angles onto regular lines, and the drawing of those
// lines. The fixture's grid has no owner, so its lines start at 0; tests that need an offset or
// painted lines create a page and hang a grid under it. A new rectangular grid is switched off, so
// each snapping test enables it first. Expected results rest on the default cell of 100 and magnet
// of 10 unless a test sets others.
class VexGridTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    grid = vexCreate<TVexGridRect>(nullptr);
  }
  void TearDown() override { vexFree(grid); }
  TVexGridRect* grid = nullptr;
};

void ExpectRect(const TFloatRect& got, const TFloatRect& want, const char* what) {
  EXPECT_NEAR(got.Left, want.Left, 1e-3) << what;
  EXPECT_NEAR(got.Top, want.Top, 1e-3) << what;
  EXPECT_NEAR(got.Right, want.Right, 1e-3) << what;
  EXPECT_NEAR(got.Bottom, want.Bottom, 1e-3) << what;
}

TEST_F(VexGridTest, ANewGridNeitherSnapsNorShows) {
  EXPECT_FALSE(grid->Enable());
  EXPECT_FALSE(grid->Visible());
  const TFloatPoint p = grid->Align(FloatPoint(107, 193));
  EXPECT_EQ(p.X, 107);
  EXPECT_EQ(p.Y, 193);
  const TFloatRect r = grid->Align(FloatRect(95, 95, 298, 199), 9, false);
  ExpectRect(r, FloatRect(95, 95, 298, 199), "disabled");
}

// Each axis snaps by itself to the nearest line at most 10 away. The limit is included: 310 goes
// to 300, while 89 is 11 from 100 and stays.
TEST_F(VexGridTest, PointsSnapWithinTheMagnet) {
  grid->SetEnable(true);
  struct Case {
    TFloatPoint in, out;
  };
  for (const Case& c :
       {Case{FloatPoint(107, 193), FloatPoint(100, 200)}, Case{FloatPoint(115, 150), FloatPoint(115, 150)},
        Case{FloatPoint(-9, 310), FloatPoint(0, 300)}, Case{FloatPoint(89, 211), FloatPoint(89, 211)}}) {
    const TFloatPoint p = grid->Align(c.in);
    EXPECT_EQ(p.X, c.out.X) << c.in.X;
    EXPECT_EQ(p.Y, c.out.Y) << c.in.Y;
  }
}

TEST_F(VexGridTest, EveryHandleSnapsItsEdges) {
  grid->SetEnable(true);
  struct Case {
    // Drag handles count row by row from 1 at the top left to 9 at the bottom right, one more than
    // the index that CornerPoint takes. 5 moves the whole box; 0 and 10 leave it alone.
    int corner;
    // Keep the ratio of width to height while snapping.
    bool prop;
    TFloatRect in, out;
    const char* what;
  };
  // (95, 95, 298, 199) is 203 x 104: c = 203 / 104, d = 104 / 203.
  const TFloatRect box = FloatRect(95, 95, 298, 199);
  const float c = 203.0f / 104.0f, d = 104.0f / 203.0f;
  // An edge handle with proportions grows the other axis around its middle. For "2 prop" the top
  // goes to 100, the height becomes 99 and the width 99 c = 193.24, centred on 196.5, which gives
  // 99.88..293.12. After a corner drag the edge that follows may end just off its line: in "9
  // prop" the bottom ends at 95 + 205 d = 200.02.
  const Case cases[] = {
      {9, false, box, FloatRect(95, 95, 300, 200), "9"},
      // 9 with proportions: B to 200, R follows to 95 + 105 c, which snaps to the line nearest
      // the original R (300); B then follows R.
      {9, true, box, FloatRect(95, 95, 300, 95 + 205 * d), "9 prop"},
      {1, false, box, FloatRect(100, 100, 298, 199), "1"},
      // 1 with proportions: T to 100, L := R - 99 c = 104.7, which the line 100 (nearest the
      // original L) pulls in; T then follows L.
      {1, true, box, FloatRect(100, 199 - 198 * d, 298, 199), "1 prop"},
      {2, false, box, FloatRect(95, 100, 298, 199), "2"},
      {2, true, box, FloatRect(196.5f - 99 * c / 2, 100, 196.5f + 99 * c / 2, 199), "2 prop"},
      {3, false, box, FloatRect(95, 100, 300, 199), "3"},
      {4, false, box, FloatRect(100, 95, 298, 199), "4"},
      {4, true, box, FloatRect(100, 147 - 198 * d / 2, 298, 147 + 198 * d / 2), "4 prop"},
      {6, false, box, FloatRect(95, 95, 300, 199), "6"},
      {7, false, box, FloatRect(100, 95, 298, 200), "7"},
      {8, false, box, FloatRect(95, 95, 298, 200), "8"},
      // The move keeps the size: R onto 300, then L (now 97) onto 100 wins; B onto 200, then T.
      {5, false, FloatRect(93, 96, 296, 196), FloatRect(100, 100, 303, 200), "5"},
      {0, false, box, box, "body"},
      {10, false, box, box, "rotation"},
  };
  for (const Case& k : cases) ExpectRect(grid->Align(k.in, k.corner, k.prop), k.out, k.what);
}

TEST_F(VexGridTest, AnEdgeNeverSnapsNextToTheOppositeEdge) {
  grid->SetEnable(true);
  // The top line 100 lies 10 from the bottom edge: no snap; at 10.5 it snaps.
  ExpectRect(grid->Align(FloatRect(50, 104, 80, 110), 1, false), FloatRect(50, 104, 80, 110), "10 units");
  ExpectRect(grid->Align(FloatRect(50, 104, 80, 110.5f), 2, false), FloatRect(50, 100, 80, 110.5f), "10.5 units");
  // The move has no such rule.
  ExpectRect(grid->Align(FloatRect(96, 50, 104, 60), 5, false), FloatRect(100, 50, 108, 60), "move");
}

// The offset is half of what whole cells leave over in the owner's client: 850 - 8 * 100 = 50
// gives 25, and 630 - 6 * 100 = 30 gives 15. Lines then lie at 125 and 115, which is where 118 and
// 120 go.
TEST_F(VexGridTest, OffsetCentresTheCellsInTheOwnersClient) {
  TVexGraphic2* page = vexCreate<TVexGraphic2>(nullptr);
  page->SetLocation(FloatRect(0, 0, 850, 630));
  TVexGridRect* g = vexCreate<TVexGridRect>(page);
  g->SetEnable(true);
  EXPECT_EQ(g->Offset().X, 25);
  EXPECT_EQ(g->Offset().Y, 15);
  const TFloatPoint p = g->Align(FloatPoint(118, 120));
  EXPECT_EQ(p.X, 125);
  EXPECT_EQ(p.Y, 115);
  g->SetCenter(false);
  EXPECT_EQ(g->Offset().X, 0);
  g->SetCenter(true);
  g->SetSize(FloatPoint(200, 1));  // 850 - 800 and 630 - 630
  EXPECT_EQ(g->Offset().X, 25);
  EXPECT_EQ(g->Offset().Y, 0);
  vexFree(g);
  vexFree(page);
}

TEST_F(VexGridTest, SettersClampAndNothingIsJournalled) {
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexGridRect* g = vexCreate<TVexGridRect>(doc);
  TVexGridAngle* a = vexCreate<TVexGridAngle>(doc);
  // Counted after both grids exist, so that only the setters are measured. The history is on and
  // reachable through doc; a grid setter that journalled would raise the count.
  const int start = history.Count();
  g->SetTransparent(0.1f);
  EXPECT_FLOAT_EQ(g->Transparent(), 0.2f);
  g->SetSize(FloatPoint(0.001f, 50000));
  EXPECT_EQ(g->Size().X, 1);
  EXPECT_EQ(g->Size().Y, 10000);
  g->SetMagnet(0);
  EXPECT_EQ(g->Magnet(), 1);
  g->SetVisible(true);
  g->SetEnable(true);
  a->SetStep(45);
  a->SetNoise(2);
  EXPECT_EQ(history.Count(), start);
  doc->Clear(true);
  vexFree(doc);
}

// Loading applies the limits of the setters, unlike the formats, which store what they read.
// Transparent is held to 0.2..0.8, Size to 1..10000 and Magnet to at least 1.
TEST_F(VexGridTest, HostileValuesFromAFileAreClamped) {
  TVexXml xml;
  TVexXmlNote* note = xml.Root();
  note->SetAttribute(QStringLiteral("Size.X"), QStringLiteral("0.0001"));
  note->SetAttribute(QStringLiteral("Size.Y"), QStringLiteral("1e30"));
  note->SetAttribute(QStringLiteral("Magnet"), QStringLiteral("-5"));
  note->SetAttribute(QStringLiteral("Transparent"), QStringLiteral("7"));
  grid->LoadNoteProp(note, nullptr);
  EXPECT_EQ(grid->Size().X, 1);
  EXPECT_EQ(grid->Size().Y, 10000);
  EXPECT_EQ(grid->Magnet(), 1);
  EXPECT_FLOAT_EQ(grid->Transparent(), 0.8f);

  TVexGridAngle* a = vexCreate<TVexGridAngle>(nullptr);
  struct Case {
    const char* stored;
    float step;
  };
  // A step below 0.01 becomes 0, and a step of 0 means no snapping; 0.01 itself is kept.
  for (const Case& c : {Case{"1e-30", 0}, Case{"0.005", 0}, Case{"0.01", 0.01f}, Case{"-3", 0}, Case{"15", 15}}) {
    TVexXml x;
    x.Root()->SetAttribute(QStringLiteral("Step"), QString::fromUtf8(c.stored));
    a->LoadNoteProp(x.Root(), nullptr);
    EXPECT_FLOAT_EQ(a->Step(), c.step) << c.stored;
  }
  vexFree(a);
}

// The values differ from the defaults on purpose: an attribute that was not written or read would
// show up as the default in the fresh grid.
TEST_F(VexGridTest, GridsRoundTripTheirAttributes) {
  grid->SetSize(FloatPoint(40, 60));
  grid->SetMagnet(4);
  grid->SetCenter(false);
  TVexXml xml;
  grid->SaveNoteProp(xml.Root(), nullptr);
  TVexGridRect* back = vexCreate<TVexGridRect>(nullptr);
  back->LoadNoteProp(xml.Root(), nullptr);
  EXPECT_EQ(back->Size().X, 40);
  EXPECT_EQ(back->Size().Y, 60);
  EXPECT_EQ(back->Magnet(), 4);
  EXPECT_FALSE(back->Center());
  vexFree(back);
}

TEST(VexGridAngleTest, AnglesSnapToTheNearestMultipleWithinTheNoise) {
  // This test does not use the fixture, so it resets the engine's globals itself.
  vexGlobals().resetForTests();
  TVexGridAngle* a = vexCreate<TVexGridAngle>(nullptr);
  EXPECT_TRUE(a->Enable());
  struct Case {
    float step, noise, in, out;
  };
  // The nearest multiple wins if it is closer than the noise. Here the limit is excluded, so 85
  // and 95 stay with a noise of 5. With step 30 and noise 20, 44 lies within reach of both 30 and
  // 60 and takes 30, which is 14 away against 16. Results are not wrapped: 358 becomes 360, not 0.
  // A zero or negative step changes nothing.
  for (const Case& c :
       {Case{90, 5, 87, 90}, Case{90, 5, 85, 85}, Case{90, 5, 95, 95}, Case{90, 5, 3, 0}, Case{90, 5, 358, 360},
        Case{90, 5, -2, 0}, Case{90, 5, 364, 360}, Case{90, 5, 366, 366}, Case{0, 5, 87, 87}, Case{-90, 5, 87, 87},
        Case{30, 20, 44, 30}, Case{0.01f, 0.001f, 123.4f, 123.4f},
        // A tiny step: the candidates are found next to the value, not counted up to it.
        Case{1e-6f, 5e-7f, 100, 100}, Case{45, 5, 1e30f, 1e30f}}) {
    a->SetStep(c.step);
    a->SetNoise(c.noise);
    // The tolerance scales with the result, so where 0 is expected the match has to be exact.
    EXPECT_NEAR(a->Align(c.in), c.out, std::fabs(c.out) * 1e-6) << c.step << " " << c.in;
  }
  vexFree(a);
}

TEST_F(VexGridTest, PaintDrawsStippledLinesOverTheClient) {
  TVexGraphic2* page = vexCreate<TVexGraphic2>(nullptr);
  page->SetLocation(FloatRect(0, 0, 100, 50));
  TVexGridRect* g = vexCreate<TVexGridRect>(page);
  g->SetSize(FloatPoint(20, 20));
  g->SetCenter(false);
  g->SetTransparent(0.1f);
  // Larger than the 100 by 50 client, so that the pixels past x = 100 can show that drawing stops
  // there.
  TBitmap32 buffer(120, 60);
  buffer.Clear(clWhite32);
  g->Paint(buffer, pf_Corner);
  EXPECT_EQ(buffer.Pixel(20, 10), clWhite32);  // invisible: nothing
  g->SetVisible(true);
  g->Paint(buffer, pf_Bitmap);
  EXPECT_EQ(buffer.Pixel(20, 10), clWhite32);  // only with the handles
  g->Paint(buffer, pf_Corner);
  // Lines at x = 0, 20, ..., 100 and y = 0, 20, 40, alpha 204 from the clamped 0.2; along the
  // first line three dark pixels, then three light ones.
  const TColor32 dark = BlendReg(Color32(0x3F, 0x3F, 0x3F, 204), clWhite32);
  const TColor32 light = BlendReg(Color32(0xBF, 0xBF, 0xBF, 204), clWhite32);
  // The sampled pixels keep away from crossings, where two lines meet in one pixel and the blend
  // could differ.
  EXPECT_EQ(buffer.Pixel(0, 1), dark);
  EXPECT_EQ(buffer.Pixel(0, 4), light);
  // Either shade passes, because the place of the dark and light runs is checked on the first line
  // only.
  for (int x : {20, 40, 100}) EXPECT_TRUE(buffer.Pixel(x, 10) == dark || buffer.Pixel(x, 10) == light) << x;
  for (int y : {20, 40}) EXPECT_TRUE(buffer.Pixel(10, y) == dark || buffer.Pixel(10, y) == light) << y;
  for (int x : {10, 101, 110}) EXPECT_EQ(buffer.Pixel(x, 10), clWhite32) << x;
  EXPECT_EQ(buffer.Pixel(10, 41), clWhite32);
  vexFree(g);
  vexFree(page);
}

}  // namespace
