// Graphic geometry: boxes in design units, clamps, update levels, bands, angles, the ten
// corners of each box on screen, the anchor corner and the journal of an anchored change.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Checks the geometry of a graphic: its box with border and margin bands, its angle, the corner
// points derived from them, and how writes are clamped, journalled and saved. The recording
// subclass notes the update level each time DoUpdate runs, so a test can tell a skipped write from
// a move, a turn or a resize. Tests of the journal place the graphic under a list that carries the
// history, and switch the history on only after the starting box is set. Corner points are
// compared with a tolerance where rotation makes the floats inexact.
class TRecGraphic3 : public TVexGraphic3 {
  VEX_CLASS(TRecGraphic3)
 public:
  // Update levels in call order. The tests expect 0 for a pure move, 1 for a turn and 2 for a
  // change of size; an empty list means the write was dropped as equal.
  std::vector<int> Levels;

 protected:
  TRecGraphic3() = default;
  void DoUpdate() override { Levels.push_back(UpdateLevel()); }
};
VEX_CLASS_IMPL(TRecGraphic3, TVexGraphic3)

::testing::AssertionResult Near(TFloatPoint a, TFloatPoint b) {
  if (std::fabs(a.X - b.X) < 1e-3f && std::fabs(a.Y - b.Y) < 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ") vs (" << b.X << ", " << b.Y << ")";
}

class VexGraphicExTest : public VexFixture {
 protected:
  TRecGraphic3* Make(TVexObject* owner = nullptr) {
    TRecGraphic3* g = vexCreate<TRecGraphic3>(owner);
    // Drops whatever creation recorded, so that a test sees only the updates it causes itself.
    g->Levels.clear();
    return g;
  }
};

TEST_F(VexGraphicExTest, LocationWritesClampCompareAndChooseTheirLevel) {
  TRecGraphic3* g = Make();
  EXPECT_EQ(g->Location(), FloatRect(0, 0, 100, 100));
  g->SetLocation({0, 0, 100, 50});
  g->Levels.clear();
  g->SetLocation({0, 0, 100, 50});
  EXPECT_TRUE(g->Levels.empty());
  g->SetLocation({10.3f, 0, 110.3f, 50});
  EXPECT_EQ(g->Levels, std::vector<int>{0});
  g->SetLocationWidth(101);
  EXPECT_EQ(g->Levels, (std::vector<int>{0, 2}));
  g->SetLocation({-20000, 0, 20000, 10});
  EXPECT_EQ(g->Location(), FloatRect(-10000, 0, 10000, 10));
  // LocationProp holds width / height and height / width. After the clamp the box is 20000 by 10,
  // which gives 2000 and 0.0005.
  EXPECT_EQ(g->LocationProp(), FloatPoint(2000, 0.0005f));
  g->SetLocationSize({0, 5});
  // Width 0 gives 0 / 5 = 0 for the first ratio; the second would divide by zero and is 1 instead.
  EXPECT_EQ(g->LocationProp(), FloatPoint(0, 1));
  vexFree(g);
}

// Position is the location grown by the border, and Client is the location shrunk by the margin.
// Writing either one solves back for the location: position 0..110 with a border of 5 gives
// 5..105, and client 0..10 with margins 1, 2, 3, 4 gives (-1, -2, 13, 14). A disabled border
// counts as zero width.
TEST_F(VexGraphicExTest, BandsGivePositionAndClient) {
  TRecGraphic3* g = Make();
  g->SetBorder({5, 5, 5, 5});
  EXPECT_EQ(g->Position(), FloatRect(-5, -5, 105, 105));
  g->SetPosition({0, 0, 110, 110});
  EXPECT_EQ(g->Location(), FloatRect(5, 5, 105, 105));
  g->SetBorderEnable(false);
  EXPECT_EQ(g->Position(), g->Location());
  g->SetMargin({1, 2, 3, 20000});
  EXPECT_EQ(g->Margin(), FloatRect(1, 2, 3, 10000));
  g->SetMargin({1, 2, 3, 4});
  EXPECT_EQ(g->Client(), FloatRect(6, 7, 102, 101));
  g->SetClient({0, 0, 10, 10});
  EXPECT_EQ(g->Location(), FloatRect(-1, -2, 13, 14));
  EXPECT_EQ(g->ClientSize(), FloatPoint(10, 10));
  g->SetBorder({-3, 0, 0, 0});
  EXPECT_EQ(g->Border(), FloatRect(0, 0, 0, 0));
  vexFree(g);
}

TEST_F(VexGraphicExTest, AnglesNormalise) {
  TRecGraphic3* g = Make();
  const std::pair<float, float> rows[] = {{-90, 270}, {360, 0}, {720, 0}, {400, 40}, {45, 45}};
  for (auto [in, out] : rows) {
    g->SetAngle(in);
    EXPECT_EQ(g->Angle(), out) << in;
  }
  g->Levels.clear();
  g->SetAngle(405);  // 45 again: nothing
  EXPECT_TRUE(g->Levels.empty());
  g->SetAngle(10);
  EXPECT_EQ(g->Levels, std::vector<int>{1});
  vexFree(g);
}

TEST_F(VexGraphicExTest, DesignUnitsScaleEveryProperty) {
  TFakeView* view = vexCreate<TFakeView>(nullptr);
  view->Scale = {1, 1};
  TRecGraphic3* g = Make(view);
  // The default box of 100 stored units reads as 200, because this view's design scale is 2.
  // Getters and setters work in design units and the file holds stored ones, hence 50 is saved as
  // 25.
  EXPECT_EQ(g->Location(), FloatRect(0, 0, 200, 200));
  g->SetLocation({0, 0, 50, 50});
  TVexXmlNote note("TRecGraphic3");
  g->SaveNoteProp(&note, nullptr);
  EXPECT_EQ(*note.Attribute("Location.X2"), "25");  // stored units
  vexFree(g);
  vexFree(view);
}

TEST_F(VexGraphicExTest, CornersOnScreen) {
  TRecGraphic3* g = Make();
  g->SetLocation({0, 0, 100, 50});
  struct Row {
    float angle;
    // Corners run row by row from 0 at the top left to 8 at the bottom right, with 4 in the
    // centre; 9 is the rotation handle, 35 above the top edge.
    int index;
    TFloatPoint at;
  };
  // The turn is about the centre (50, 25). At 90 degrees an offset (dx, dy) becomes (dy, -dx):
  // corner 0 has the offset (-50, -25), which turns into (-25, 50) and lands on (25, 75).
  const Row rows[] = {
      {0, 0, {0, 0}},
      {0, 2, {100, 0}},
      {0, 4, {50, 25}},
      {0, 8, {100, 50}},
      {0, 9, {50, -35}},
      // A quarter turn counter-clockwise on screen: the top edge goes to the left side.
      {90, 0, {25, 75}},
      {90, 2, {25, -25}},
      {90, 8, {75, -25}},
      {90, 4, {50, 25}},
      {90, 9, {-10, 25}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.angle << " " << r.index);
    g->SetAngle(r.angle);
    EXPECT_TRUE(Near(g->CornerPoint(r.index), r.at));
  }
  // At 90 degrees the rotation handle lies left of the box.
  EXPECT_LT(g->CornerPoint(9).X, g->BoundPosition().Left);
  EXPECT_TRUE(Near(FloatPoint(g->BoundPosition().Left, g->BoundPosition().Top), FloatPoint(25, -25)));
  vexFree(g);
}

TEST_F(VexGraphicExTest, BoundsWithABorder) {
  TRecGraphic3* g = Make();
  g->SetLocation({10, 10, 110, 60});
  g->SetBorder({5, 5, 5, 5});
  EXPECT_TRUE(Near(FloatPoint(g->BoundLocation().Left, g->BoundLocation().Top), FloatPoint(10, 10)));
  EXPECT_TRUE(Near(FloatPoint(g->BoundLocation().Right, g->BoundLocation().Bottom), FloatPoint(110, 60)));
  EXPECT_TRUE(Near(FloatPoint(g->BoundPosition().Left, g->BoundPosition().Top), FloatPoint(5, 5)));
  g->SetAngle(90);
  const TFloatRect b = g->BoundLocation();
  // The box is 100 by 50 around (60, 35). A quarter turn swaps the half sizes to 25 and 50, so the
  // bounds are 35..85 across and -15..85 down.
  EXPECT_TRUE(Near(FloatPoint(b.Left, b.Top), FloatPoint(35, -15)));
  EXPECT_TRUE(Near(FloatPoint(b.Right, b.Bottom), FloatPoint(85, 85)));
  vexFree(g);
}

TEST_F(VexGraphicExTest, TheAnchorStaysWhileTheBoxAndAngleChange) {
  TRecGraphic3* g = Make();
  g->SetLocation({0, 0, 100, 50});
  g->SetAngle(30);
  g->SetCornerAlign(8);
  const TFloatPoint anchor = g->CornerPoint(8);
  EXPECT_EQ(g->CornerAligned(), anchor);
  // Rotation is about the centre, so a plain resize would carry corner 8 away; the box has to
  // shift to hold it. At 30 degrees the corner lies near (105.8, 21.65). With width 160 its offset
  // from the centre is about (81.8, -18.35), so the centre must move from (50, 25) to about (24,
  // 40).
  g->SetLocationWidth(160);
  EXPECT_TRUE(Near(g->CornerPoint(8), anchor));
  EXPECT_NEAR(g->LocationWidth(), 160, 1e-3);
  g->SetAngle(75);
  EXPECT_TRUE(Near(g->CornerPoint(8), anchor));
  g->SetBorder({0, 0, 10, 10});
  EXPECT_TRUE(Near(g->CornerPoint(8), anchor));
  g->SetCornerAlign(-1);
  vexFree(g);
}

TEST_F(VexGraphicExTest, AnAnchoredChangeJournalsTheBoxBeforeItOnce) {
  TVexHistory history;
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TRecGraphic3* g = Make(doc);
  g->SetLocation({0, 0, 100, 50});
  g->SetAngle(30);
  history.SetEnable(true);
  // Choosing the anchor adds no note itself: the count below is 1 after the resize alone.
  g->SetCornerAlign(8);
  const TFloatRect before = g->Location();
  g->SetLocationWidth(160);
  const TFloatRect after = g->Location();
  ASSERT_EQ(history.Count(), 1);  // one note, not one per nested write
  history.Undo();
  EXPECT_EQ(g->Location(), before);
  history.Redo();
  EXPECT_EQ(g->Location(), after);
  // An anchored turn is one step too, the move it causes included.
  g->SetAngle(60);
  EXPECT_EQ(history.Count(), 2);
  history.Undo();
  EXPECT_EQ(g->Angle(), 30);
  EXPECT_EQ(g->Location(), after);
  g->SetCornerAlign(-1);
  vexFree(doc);
}

// Undo writes the box back but leaves the corner points as the undone write computed them. Code
// that needs corners after an undo has to call CalcCorners first; until then corner 8 still reads
// (50, 50).
TEST_F(VexGraphicExTest, UndoRestoresTheBoxButNotTheCorners) {
  TVexHistory history;
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexGraphic3* g = vexCreate<TVexGraphic3>(doc);
  history.SetEnable(true);
  g->SetLocation({0, 0, 50, 50});
  history.Undo();
  EXPECT_EQ(g->Location(), FloatRect(0, 0, 100, 100));
  EXPECT_EQ(g->CornerPoint(8), FloatPoint(50, 50));
  g->CalcCorners();
  EXPECT_EQ(g->CornerPoint(8), FloatPoint(100, 100));
  vexFree(doc);
}

TEST_F(VexGraphicExTest, LocalBoxes) {
  TFloatRect pos{10, 20, 110, 220}, loc{15, 25, 105, 215}, client{20, 30, 100, 210};
  TVexGraphic1::LocalPosition(pos, loc, client);
  // All three boxes move by the same amount, the old top-left of the outermost one, here (10, 20).
  // That makes them relative to it and keeps the band widths: 5 from position to location, 5 more
  // to the client.
  EXPECT_EQ(pos, FloatRect(0, 0, 100, 200));
  EXPECT_EQ(loc, FloatRect(5, 5, 95, 195));
  EXPECT_EQ(client, FloatRect(10, 10, 90, 190));
  TFloatRect l{3, 4, 5, 6}, c{4, 5, 5, 6};
  TVexGraphic1::LocalLocation(l, c);
  EXPECT_EQ(l, FloatRect(0, 0, 2, 2));
  EXPECT_EQ(c, FloatRect(1, 1, 2, 2));
}

TEST_F(VexGraphicExTest, AttributesRoundTrip) {
  TRecGraphic3* g = Make();
  g->SetLocation({1, 2, 3, 4});
  g->SetBorder({1, 0, 0, 0});
  g->SetMarginEnable(false);
  g->SetAngle(12.5f);
  g->SetData("x");
  TVexXmlNote note("TRecGraphic3");
  g->SaveNoteProp(&note, nullptr);
  QStringList names;
  for (const auto& a : note.Attributes()) names << a.first + "=" + a.second;
  // Parts that hold their default are left out one by one, so a border of 1, 0, 0, 0 writes only
  // Border.X1. The order of the attributes is part of the check.
  EXPECT_EQ(names, QStringList({"Data=x", "Location.X1=1", "Location.Y1=2", "Location.X2=3", "Location.Y2=4",
                                "Border.X1=1", "MarginEnable=0", "Angle=12.5"}));
  TRecGraphic3* h = Make();
  h->LoadNoteProp(&note, nullptr);
  EXPECT_EQ(h->Location(), FloatRect(1, 2, 3, 4));
  EXPECT_EQ(h->Border(), FloatRect(1, 0, 0, 0));
  EXPECT_FALSE(h->MarginEnable());
  EXPECT_EQ(h->Angle(), 12.5f);
  // Unlike an undo, loading leaves the corners up to date with the new box and angle.
  EXPECT_TRUE(Near(h->CornerPoint(8), g->CornerPoint(8)));
  vexFree(g);
  vexFree(h);
}

}  // namespace
