// Layers and pages through a fake view: the render pipeline, transparency and hit windows, the
// transform drag over the handles (rotation, Ctrl, minimum size, grid snapping, one undo
// step), the multi-layer move, the page's size, print, resize with its undo, and painting.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "platform/gfx/Affine.h"
#include "platform/gfx/Curves.h"
#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexLayer.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexLayerImage.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexXml.h"

using namespace vextest;
using enum TMouseButton;

namespace {

// The view a page collection's owner stands for: twelve handles with distinct cursors
// (100 + index), a recording selection, a buffer and a print format size.
class TFakeHost : public TVexGraphic, public IVexViewHost {
  VEX_CLASS(TFakeHost)
 public:
  TVexPageCollection* Pages = nullptr;
  // Created in Construct without an owner, so Destruct has to free them.
  TVexViewCorner* Corners[kCornerCount] = {};
  std::vector<TVexObject*> Selected;
  QStringList Events;
  TBitmap32 Screen;
  TFloatPoint Size{800, 600};
  // Lines of the form name=value that Database() hands out; a text layer looks up its tag here.
  QStringList Names;

  TVexViewCorner* Corner(int Index) override { return Index >= 0 && Index < kCornerCount ? Corners[Index] : nullptr; }
  // A plain selection replaces the old one, while MultyMode adds to it. Nothing checks for
  // duplicates, so a layer selected twice is listed twice; DeSelectLayer erases every entry of it.
  bool SelectLayer(TVexObject* Layer, bool MultyMode) override {
    if (!MultyMode) Selected.clear();
    Selected.push_back(Layer);
    Events << QStringLiteral("select");
    return true;
  }
  void DeSelectLayer(TVexObject* Layer, bool) override {
    std::erase(Selected, Layer);
    Events << QStringLiteral("deselect");
  }
  void UnSelectLayer(bool) override {
    Selected.clear();
    Events << QStringLiteral("unselect");
  }
  bool SelectPage(TVexObject*, bool) override {
    Events << QStringLiteral("select page");
    return true;
  }
  void DeSelectPage(TVexObject*, bool) override { Events << QStringLiteral("deselect page"); }
  // Showing a page selects it and hiding it deselects it, so both paths leave their usual entry in
  // Events.
  void PageVisibilityChanged(TVexPage* Page, bool Visible) override {
    if (Visible)
      SelectPage(Page, false);
    else
      DeSelectPage(Page, true);
  }
  std::vector<TVexObject*> SelectedLayers() override { return Selected; }
  QStringList* Database() override { return &Names; }
  void BeginViewUpdate() override { BeginUpdate(); }
  void EndViewUpdate(int Level) override { EndUpdate(Level); }
  TBitmap32& ViewBuffer() override { return Screen; }
  TFloatPoint FormatSize() const override { return Size; }

 protected:
  TFakeHost() = default;
  void Construct() override {
    TVexGraphic::Construct();
    Pages = vexCreate<TVexPageCollection>(this);
    for (int i = 0; i < kCornerCount; ++i) {
      Corners[i] = vexCreate<TVexViewCorner>(nullptr);
      // The cursor tells which handle a hit test found: 105 is index 5, the move handle, and 111
      // is index 11, a curve vertex.
      Corners[i]->SetCursor(100 + i);
    }
  }
  void Destruct() override {
    // Pages go first, while the corners and Selected still exist, because a layer being freed
    // calls back into DeSelectLayer.
    Pages->Clear(true);
    vexFree(Pages);
    for (TVexViewCorner*& c : Corners) vexFree(c);
    TVexGraphic::Destruct();
  }
};
VEX_CLASS_IMPL(TFakeHost, TVexGraphic)

class VexLayerTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    vex::engineStartup();
    // The journal is switched on and handed to the collection before the page exists. Creating
    // pages and layers may therefore file notes, and tests compare history.Count() with a start
    // value taken after their setup.
    history.SetEnable(true);
    host = vexCreate<TFakeHost>(nullptr);
    host->Pages->History = &history;
    page = vexCreate<TVexPage>(host->Pages);
  }
  void TearDown() override {
    // The host frees its pages while the engine is still running and before the fixture's history
    // member is destroyed, which the pages still point to.
    vexFree(host);
    vex::engineShutdown();
  }
  // A bitmap layer placed at r and selected alone for a transform.
  TVexLayerBitmap* Layer(const TFloatRect& r, float angle = 0) {
    auto* l = vexCreate<TVexLayerBitmap>(page);
    l->SetLocation(r);
    l->SetAngle(angle);
    l->SetDragMode(ldm_Transform);
    return l;
  }
  // Screen pixels of a layer point: the page's border of 1 shifts the layer's viewport.
  static TFloatPoint Screen(TFloatPoint p) { return TFloatPoint{p.X + 1, p.Y + 1}; }
  // Takes both points in layer coordinates and plays one press, one move and one release. The
  // whole distance arrives in a single move, so a test can work out the result from the difference
  // of the two points.
  void Drag(TVexLayer* l, TFloatPoint from, TFloatPoint to, TShiftState shift = 0) {
    l->MouseDown(mbLeft, ssLeft, Screen(from));
    l->MouseMove(shift | ssLeft, Screen(to));
    l->MouseUp(mbLeft, 0, Screen(to));
  }
  TVexHistory history;
  TFakeHost* host = nullptr;
  TVexPage* page = nullptr;
};

// Compares both coordinates within tol; what labels the point in the failure message.
void ExpectPoint(TFloatPoint a, TFloatPoint b, float tol, const char* what) {
  EXPECT_NEAR(a.X, b.X, tol) << what;
  EXPECT_NEAR(a.Y, b.Y, tol) << what;
}

TEST_F(VexLayerTest, ANewPageAndLayerTakeTheirDefaults) {
  EXPECT_EQ(page->View(), host);
  EXPECT_EQ(page->LocationWidth(), 800);
  EXPECT_EQ(page->LocationHeight(), 600);
  EXPECT_EQ(page->Border().Left, 1);
  EXPECT_FALSE(page->Visible());
  EXPECT_EQ(page->Effects()->Count(), 2);
  auto* l = vexCreate<TVexLayerBitmap>(page);
  EXPECT_EQ(l->Owner(), page->Layers());
  EXPECT_EQ(l->Page(), page);
  EXPECT_EQ(l->View(), host);
  EXPECT_EQ(l->Effects()->Count(), 5);
  EXPECT_EQ(l->Filters()->Count(), 1);
  EXPECT_TRUE(l->HitAlpha());
  EXPECT_EQ(l->HitAlphaSize(), 5);
  // Without an owner there is no view to ask for FormatSize, and the page still comes out 800
  // wide.
  TVexPage* alone = vexCreate<TVexPage>(nullptr);
  EXPECT_EQ(alone->LocationWidth(), 800);
  EXPECT_EQ(alone->View(), nullptr);
  vexFree(alone);
}

TEST_F(VexLayerTest, ABareBitmapLayerIsAnOpaqueRedBlockOverItsCorners) {
  TVexLayerBitmap* l = Layer(FloatRect(10, 20, 50, 40), 90);
  // Transparency runs from 0, opaque, to 1, so the alpha of 255 below depends on this call.
  l->SetTransparent(0);
  // Turned by 90 degrees, the 40 x 20 block stands 20 x 40 in its buffer.
  EXPECT_EQ(l->Buffer().Width(), 20);
  EXPECT_EQ(l->Buffer().Height(), 40);
  EXPECT_EQ(l->Buffer().Pixel(10, 20), TColor32(0xFFFF0000));
  EXPECT_EQ(l->Buffer().Pixel(10, 2).A(), 255);
}

TEST_F(VexLayerTest, AShadowedLayerIsNeitherClippedNorStretched) {
  TVexLayerBitmap* l = Layer(FloatRect(100, 100, 140, 120));
  // The effects sit at fixed places in the list, with the shadow at index 3. The cast gives null
  // for another class, so a changed order stops the test here.
  auto* shadow = vex::As<TVexEffectShadow>(l->Effects()->Item(3));
  ASSERT_NE(shadow, nullptr);
  shadow->SetSmooth(2);
  shadow->SetOffset(FloatPoint(4, 4));
  shadow->SetEnable(true);
  // The border holds the shadow: 3 on every side, 4 more right and below.
  EXPECT_EQ(l->Border().Left, 3);
  EXPECT_EQ(l->Border().Right, 7);
  // The borders of 3 and 7 add 10 to the width, and the same sums hold for the height.
  EXPECT_EQ(l->Buffer().Width(), 40 + 10);
  EXPECT_EQ(l->Buffer().Height(), 20 + 10);
  // The content keeps its 40 x 20 inside, and the shadow lies outside it, not cut.
  EXPECT_EQ(l->Buffer().Pixel(3, 3), TColor32(0xFFFF0000));
  // Content starts at 3, so its last pixel is 3 + 40 - 1 = 42 across and 3 + 20 - 1 = 22 down. A
  // stretched or shifted block would miss one of the two red checks.
  EXPECT_EQ(l->Buffer().Pixel(42, 22), TColor32(0xFFFF0000));
  EXPECT_EQ(l->Buffer().Pixel(2, 10).A() > 200, false);
  EXPECT_GT(l->Buffer().Pixel(45, 26).A(), 0);
  // No red here proves that the alpha found at this pixel comes from the shadow and not from
  // content running over.
  EXPECT_EQ(l->Buffer().Pixel(45, 26).R(), 0);
}

TEST_F(VexLayerTest, TransparencyClampsAndIsJournalledOnlyWhenItChanges) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 10, 10));
  const int start = history.Count();
  l->SetTransparent(1.5f);
  EXPECT_EQ(l->Transparent(), 1);
  // The value was clamped from 1.5 to 1 above, so setting 1 changes nothing and must not file a
  // second note.
  l->SetTransparent(1);
  EXPECT_EQ(history.Count(), start + 1);
  history.Undo();
  EXPECT_EQ(l->Transparent(), 0);
}

TEST_F(VexLayerTest, TheAlphaWindowReachesHitAlphaSizePixels) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 40, 40));
  l->Buffer().Clear(clTransparent32);
  l->Buffer().SetPixel(20, 20, Color32(0, 0, 0, 255));
  // A faint pixel: an alpha of 32 is too weak to count as a hit, even when the point lies right on
  // it.
  l->Buffer().SetPixel(5, 5, Color32(0, 0, 0, 32));
  struct Case {
    TFloatPoint at;
    bool hit;
  };
  // The window reaches 5 pixels from the solid pixel at (20, 20). The point (24, 20) is 4 away and
  // hits, while (26, 20) is 6 away and misses.
  for (const Case& c : {Case{FloatPoint(24, 20), true}, Case{FloatPoint(20, 16), true}, Case{FloatPoint(26, 20), false},
                        Case{FloatPoint(5, 5), false}})
    EXPECT_EQ(l->BufferHitTest(c.at), c.hit) << c.at.X << "," << c.at.Y;
  // A rectangle hits when it covers a solid pixel: the first contains (20, 20), the second
  // contains just the faint one.
  EXPECT_TRUE(l->BufferHitTest(FloatRect(15, 15, 21, 21)));
  EXPECT_FALSE(l->BufferHitTest(FloatRect(0, 0, 10, 10)));
  // Through the cursor: body hits give the move cursor in a transform.
  EXPECT_EQ(l->HitTest(Screen(FloatPoint(22, 20)), htf_Bitmap), 105);
  EXPECT_EQ(l->HitTest(Screen(FloatPoint(30, 30)), htf_Bitmap), -1);
}

// Handles count from 1, row by row from the top left, with 5 as the body. A side handle moves its
// own edge, a corner handle moves two edges, and 5 moves the whole box without resizing it.
TEST_F(VexLayerTest, EveryHandleResizesFromItsOppositeSide) {
  struct Case {
    int handle;
    TFloatPoint grab;
    TFloatPoint by;
    TFloatRect want;
  };
  const TFloatRect box = FloatRect(103, 103, 203, 153);
  // Moves of 7 units keep clear of the page grid (disabled anyway).
  const Case cases[] = {
      {1, FloatPoint(103, 103), FloatPoint(-7, -7), FloatRect(96, 96, 203, 153)},
      {2, FloatPoint(153, 103), FloatPoint(0, -7), FloatRect(103, 96, 203, 153)},
      {3, FloatPoint(203, 103), FloatPoint(7, -7), FloatRect(103, 96, 210, 153)},
      {4, FloatPoint(103, 128), FloatPoint(-7, 0), FloatRect(96, 103, 203, 153)},
      {5, FloatPoint(150, 130), FloatPoint(7, 7), FloatRect(110, 110, 210, 160)},
      {6, FloatPoint(203, 128), FloatPoint(7, 0), FloatRect(103, 103, 210, 153)},
      {7, FloatPoint(103, 153), FloatPoint(-7, 7), FloatRect(96, 103, 203, 160)},
      {8, FloatPoint(153, 153), FloatPoint(0, 7), FloatRect(103, 103, 203, 160)},
      {9, FloatPoint(203, 153), FloatPoint(7, 7), FloatRect(103, 103, 210, 160)},
  };
  for (const Case& c : cases) {
    TVexLayerBitmap* l = Layer(box);
    Drag(l, c.grab, FloatPoint(c.grab.X + c.by.X, c.grab.Y + c.by.Y));
    // DragCorner keeps the grabbed handle after the release, so it can be read here.
    EXPECT_EQ(l->DragCorner(), c.handle);
    const TFloatRect r = l->Position();
    EXPECT_NEAR(r.Left, c.want.Left, 1e-3) << c.handle;
    EXPECT_NEAR(r.Top, c.want.Top, 1e-3) << c.handle;
    EXPECT_NEAR(r.Right, c.want.Right, 1e-3) << c.handle;
    EXPECT_NEAR(r.Bottom, c.want.Bottom, 1e-3) << c.handle;
    vexFree(l);
  }
  // With proportions, the bottom-right handle keeps 2:1.
  TVexLayerBitmap* p = Layer(box);
  p->SetProp(true);
  // The drag is purely horizontal. If the height stayed at 50, 110 by 50 would give 2.2, so the
  // height has to follow the width.
  Drag(p, FloatPoint(203, 153), FloatPoint(213, 153));
  EXPECT_NEAR(p->PositionWidth() / p->PositionHeight(), 2, 1e-3);
}

TEST_F(VexLayerTest, ATurnedLayerKeepsTheOppositeCornerWhereItWas) {
  TVexLayerBitmap* l = Layer(FloatRect(100, 100, 200, 160), 30);
  // CornerPosition is indexed from 0 while handles count from 1: index 0 is handle 1, the top
  // left, and index 8 is handle 9, the bottom right.
  const TFloatPoint topLeft = l->CornerPosition()[0];
  const TFloatPoint grab = l->CornerPosition()[8];
  Drag(l, grab, FloatPoint(grab.X + 12, grab.Y + 5));
  // Resizing moves the centre the layer is turned about, which would swing the top left corner
  // away. The location has to make up for that, and rounding explains the wider tolerance.
  ExpectPoint(l->CornerPosition()[0], topLeft, 1e-2f, "top left");
  EXPECT_NE(l->PositionWidth(), 100);
}

TEST_F(VexLayerTest, CtrlSwapsProportionsOnlyWhileHeld) {
  TVexLayerBitmap* l = Layer(FloatRect(103, 103, 203, 153));
  l->MouseDown(mbLeft, ssLeft, Screen(FloatPoint(203, 153)));
  // Ctrl inverts Prop for as long as it is held, here from false to true. The next move without
  // Ctrl must restore it, not wait for the release.
  l->MouseMove(ssLeft | ssCtrl, Screen(FloatPoint(213, 153)));
  EXPECT_TRUE(l->Prop());
  EXPECT_NEAR(l->PositionWidth() / l->PositionHeight(), 2, 1e-3);
  l->MouseMove(ssLeft, Screen(FloatPoint(223, 153)));
  EXPECT_FALSE(l->Prop());
  l->MouseUp(mbLeft, 0, Screen(FloatPoint(223, 153)));
  EXPECT_FALSE(l->Prop());
}

TEST_F(VexLayerTest, ShrinkingStopsAtTheMinimumSize) {
  TVexLayerBitmap* l = Layer(FloatRect(103, 103, 203, 153));
  // The right edge is pulled to 50, past the left edge at 103, which would give a width of -53.
  // The drag stops at 10 instead of turning the layer inside out.
  Drag(l, FloatPoint(203, 153), FloatPoint(50, 153));
  EXPECT_NEAR(l->PositionWidth(), 10, 1e-3);
  TVexLayerBitmap* p = Layer(FloatRect(103, 103, 203, 153));
  p->SetProp(true);
  // The left handle is pulled past the right edge at 203. The minimum of 10 holds for the width,
  // and the height follows the 2:1 proportion down to 5.
  Drag(p, FloatPoint(103, 128), FloatPoint(300, 128));
  EXPECT_NEAR(p->PositionWidth(), 10, 1e-3);
  EXPECT_NEAR(p->PositionHeight(), 10 * 0.5f, 1e-3);
}

TEST_F(VexLayerTest, TheGridSnapsAtAngleZeroOnly) {
  page->GridRect()->SetEnable(true);
  page->GridRect()->SetCenter(false);
  // The same 43 unit pull on the top middle handle runs at both angles: 150 - 43 = 107 snaps to
  // the line at 100 when upright and must not when turned.
  for (const float angle : {0.0f, 10.0f}) {
    TVexLayerBitmap* l = Layer(FloatRect(150, 150, 250, 250), angle);
    const TFloatPoint grab = l->CornerPosition()[1];
    Drag(l, grab, FloatPoint(grab.X, grab.Y - 43));  // top edge near 107: the line 100 is 7 away
    const float top = l->Position().Top;
    if (angle == 0)
      EXPECT_NEAR(top, 100, 1e-3);
    else
      EXPECT_GT(std::fabs(top - 100), 1);
    vexFree(l);
  }
}

TEST_F(VexLayerTest, ADragIsOneUndoStepAndAPressOnTheCentreTurnsNothing) {
  TVexLayerBitmap* l = Layer(FloatRect(100, 100, 200, 160));
  const TFloatRect before = l->Location();
  const int start = history.Count();
  const TFloatPoint centre = l->CornerPosition()[4];
  // Index 9 is handle 10, which turns the layer. It starts above the centre, so moving the pointer
  // to the right of the centre is a quarter turn.
  const TFloatPoint handle = l->CornerPosition()[9];
  l->MouseDown(mbLeft, ssLeft, Screen(handle));
  EXPECT_EQ(l->DragCorner(), 10);
  l->MouseMove(ssLeft, Screen(FloatPoint(centre.X + 40, centre.Y)));  // a quarter turn clockwise
  // At the centre the pointer has no direction to take an angle from, so the layer keeps its last
  // angle, 270. Angles therefore count counter-clockwise, since the turn was clockwise.
  l->MouseMove(ssLeft, Screen(centre));                               // onto the centre: no direction
  l->MouseUp(mbLeft, 0, Screen(centre));
  EXPECT_TRUE(std::isfinite(l->Angle()));
  EXPECT_NEAR(l->Angle(), 270, 1e-2);
  Drag(l, FloatPoint(150, 130), FloatPoint(160, 130));
  // The turn took two moves but files one note, and the body drag files the other.
  EXPECT_EQ(history.Count(), start + 2);
  history.Undo();
  history.Undo();
  EXPECT_EQ(l->Angle(), 0);
  EXPECT_EQ(l->Location().Left, before.Left);
  EXPECT_EQ(l->Location().Bottom, before.Bottom);
}

TEST_F(VexLayerTest, SelectedLayersMoveTogetherKeepingTheirSizes) {
  std::vector<TVexLayerBitmap*> ls;
  for (int i = 0; i < 3; ++i) {
    ls.push_back(Layer(FloatRect(10.f + 50 * i, 10, 40.f + 50 * i, 30)));
    ls.back()->SetDragMode(ldm_MultyTransform);
    host->Selected.push_back(ls.back());
  }
  // With a border the drawn area is larger than the location. Mixing the two up while moving would
  // make the layer grow, which the size check after the drag catches.
  vex::As<TVexEffect>(ls[1]->Effects()->Item(2))->SetEnable(true);  // a glow: a border
  const TFloatPoint size1 = ls[1]->LocationSize();
  Drag(ls[0], FloatPoint(20, 20), FloatPoint(25, 28));
  // The drag covers (5, 8), so the lefts 10, 60 and 110 become 15, 65 and 115. Drag() must be
  // false on all three, although the mouse events went to the first layer alone.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ls[size_t(i)]->Location().Left, 15 + 50 * i, 1e-3);
    EXPECT_NEAR(ls[size_t(i)]->Location().Top, 18, 1e-3);
    EXPECT_FALSE(ls[size_t(i)]->Drag());
  }
  ExpectPoint(ls[1]->LocationSize(), size1, 1e-3f, "size");
}

TEST_F(VexLayerTest, HidingOrDetachingASelectedLayerDeselectsIt) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 20, 20));
  l->MouseClick(mbLeft, 0, Screen(FloatPoint(10, 10)));
  ASSERT_EQ(host->Selected.size(), 1u);
  l->SetVisible(false);
  EXPECT_TRUE(host->Selected.empty());
  // Put back by hand, so that showing the layer is seen to neither add nor remove an entry and
  // freeing it has something to deselect.
  host->Selected.push_back(l);
  l->SetVisible(true);
  EXPECT_EQ(host->Selected.size(), 1u);
  vexFree(l);
  EXPECT_TRUE(host->Selected.empty());
}

TEST_F(VexLayerTest, ALayerRoundTripsWithoutDefaultAttributes) {
  TVexLayerBitmap* l = Layer(FloatRect(5, 6, 70, 80));
  TVexXml xml;
  ASSERT_TRUE(l->SaveNote(xml.Root(), nullptr));
  // An attribute with its default value is left out of the XML; a reader then relies on the
  // default of a new layer.
  EXPECT_EQ(xml.Root()->Attribute(QStringLiteral("Prop")), nullptr);
  l->SetProp(true);
  l->SetTransparent(0.25f);
  TVexXml again;
  ASSERT_TRUE(l->SaveNote(again.Root(), nullptr));
  auto* back = vexCreate<TVexLayerBitmap>(page);
  ASSERT_TRUE(back->LoadNote(again.Root(), nullptr));
  EXPECT_TRUE(back->Prop());
  EXPECT_EQ(back->Transparent(), 0.25f);
  EXPECT_EQ(back->Location().Right, 70);
  EXPECT_EQ(back->Effects()->Count(), 5);
  l->SetProp(false);
  // Takes back just the SetProp(false) above, which shows that the journal still records after a
  // save and a load.
  history.Undo();
  EXPECT_TRUE(l->Prop());
}

TEST_F(VexLayerTest, DefaultLocationCentresOnThePage) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 1, 1));
  // The fractions are shares of the page size: 0.5 of 800 is 400, centred from 200 to 600, and
  // 0.25 of 600 is 150, centred from 225 to 375.
  l->DefaultLocation(0.5f, 0.25f);
  const TFloatRect r = l->Position();
  EXPECT_NEAR(r.Left, 200, 1e-3);
  EXPECT_NEAR(r.Right, 600, 1e-3);
  EXPECT_NEAR(r.Top, 225, 1e-3);
  EXPECT_NEAR(r.Bottom, 375, 1e-3);
}

TEST_F(VexLayerTest, PrintingFillsAnEmptyBitmapAtThePositionSize) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 100, 50));
  (void)l;
  // Print must not depend on this switch or leave it changed. The output keeps the full position
  // size, 800 + 2 by 600 + 2, and the border is still off afterwards.
  page->SetBorderEnable(false);
  TBitmap32 out;
  page->Print(out);
  EXPECT_EQ(out.Width(), 802);
  EXPECT_EQ(out.Height(), 602);
  EXPECT_FALSE(page->BorderEnable());
  EXPECT_EQ(out.Pixel(400, 300), TColor32(0xFFFFFFFF));
  EXPECT_EQ(out.Pixel(50, 25), TColor32(0xFFFF0000));
}

TEST_F(VexLayerTest, ResizingThePageScalesItsLayersAndOneUndoTakesAllBack) {
  TVexLayerBitmap* a = Layer(FloatRect(80, 60, 160, 120));
  TVexLayerBitmap* b = Layer(FloatRect(0, 0, 400, 300));
  const int start = history.Count();
  // Both axes grow by 1.28, as 1024 / 800 and 768 / 600, so a left of 80 becomes 102.4 and a top
  // of 60 becomes 76.8. The page and both layers share a single note.
  page->SetLocationSize(FloatPoint(1024, 768));
  const TFloatRect r = a->Location();
  EXPECT_NEAR(r.Left, 102.4, 1e-3);
  EXPECT_NEAR(r.Top, 76.8, 1e-3);
  EXPECT_NEAR(r.Right, 204.8, 1e-3);
  EXPECT_NEAR(r.Bottom, 153.6, 1e-3);
  EXPECT_EQ(history.Count(), start + 1);
  history.Undo();
  EXPECT_EQ(page->LocationWidth(), 800);
  EXPECT_EQ(a->Location().Right, 160);
  EXPECT_EQ(b->Location().Bottom, 300);
  EXPECT_TRUE(history.Enable());
  // From a page of no width nothing is scaled on that axis (no division by 0).
  page->SetLocationSize(FloatPoint(0, 600));
  // The width went from 800 to 0, so the right edge of 160 was scaled to 0 as well.
  EXPECT_EQ(a->Location().Right, 0);
  page->SetLocationSize(FloatPoint(500, 300));
  EXPECT_EQ(a->Location().Right, 0);
  // The height still scales on its own: 120 * 300 / 600 = 60. On the other axis the right edge
  // stays at 0 because a width of 0 gives no factor.
  EXPECT_EQ(a->Location().Bottom, 60);
}

TEST_F(VexLayerTest, ALayerIsCutAtThePageButItsHandlesAreNot) {
  TVexLayerBitmap* l = Layer(FloatRect(780, 10, 840, 40));
  // Larger than the page, so there are pixels beyond its edge to look at. The layer covers 781 to
  // 841 on screen and the page ends at 802.
  TBitmap32 screen(900, 650);
  page->Paint(screen, pf_Bitmap);
  EXPECT_EQ(screen.Pixel(790, 20), TColor32(0xFFFF0000));
  EXPECT_EQ(screen.Pixel(820, 20), clTransparent32);  // beyond the page's 802 pixels
  page->Paint(screen, pf_Corner);
  // The top-right handle square (5 around the corner at 841, 11 on screen) is painted whole.
  EXPECT_EQ(screen.Pixel(843, 11), TColor32(0xFFFF0000));
  (void)l;
}

TEST_F(VexLayerTest, APressOnTheEmptyPageDeselectsTheLayers) {
  TVexLayerBitmap* l = Layer(FloatRect(0, 0, 20, 20));
  host->Selected.push_back(l);
  // The point lies outside the small layer, so the press reaches the bare page.
  page->MouseDown(mbLeft, ssLeft, FloatPoint(400, 400));
  EXPECT_TRUE(host->Selected.empty());
  // A hit on the page itself gives 0, while -1 means no hit, as on the disabled page below.
  EXPECT_EQ(page->HitTest(FloatPoint(400, 400), htf_Bitmap), 0);
  page->SetEnable(false);
  EXPECT_EQ(page->HitTest(FloatPoint(400, 400), htf_Bitmap), -1);
}

TEST(VexViewCornerTest, HandlesHitAndPaintByTheirStyle) {
  // This test runs without a fixture, so it resets the engine's global state itself.
  vexGlobals().resetForTests();
  TVexViewCorner* c = vexCreate<TVexViewCorner>(nullptr);
  // The window includes its edge: exactly 5 away hits and 5.5 misses.
  EXPECT_EQ(c->HitTest(FloatPoint(15, 10), FloatPoint(10, 10)), TVexViewCorner::kDragCursor);
  EXPECT_EQ(c->HitTest(FloatPoint(15.5f, 10), FloatPoint(10, 10)), -1);
  TBitmap32 b(30, 30);
  c->Paint(b, FloatPoint(10, 10), 45);
  EXPECT_EQ(c->HandleRect(FloatPoint(10, 10)), TRect(5, 5, 16, 16));
  EXPECT_EQ(b.Pixel(10, 10), TColor32(0xFFFF0000));
  // The grey frame reaches the corner at (5, 5) although an angle of 45 was passed. A square
  // turned by that much would leave this pixel empty, so this style ignores the angle.
  EXPECT_EQ(b.Pixel(5, 5), TColor32(0xFF7F7F7F));
  EXPECT_EQ(b.Pixel(16, 16), clTransparent32);
  // A 16 x 16 picture: hit up to 16 away, painted over 16 x 16 centred on the point.
  c->SetStyle(vcs_Image);
  c->Image()->Bitmap().SetSize(16, 16);
  c->Image()->Bitmap().Clear(Color32(0, 0, 255, 255));
  EXPECT_EQ(c->HitTest(FloatPoint(26, 10), FloatPoint(10, 10)), TVexViewCorner::kDragCursor);
  EXPECT_EQ(c->HitTest(FloatPoint(27, 10), FloatPoint(10, 10)), -1);
  TBitmap32 p(40, 40);
  c->Paint(p, FloatPoint(20, 20), 0);
  // Centred on 20, the 16 pixels run from 12 to 27, and both end pixels are checked.
  EXPECT_EQ(p.Pixel(12, 12), Color32(0, 0, 255, 255));
  EXPECT_EQ(p.Pixel(27, 27), Color32(0, 0, 255, 255));
  EXPECT_EQ(p.Pixel(29, 20), clTransparent32);
  vexFree(c);
}

TEST(GfxProjectiveTest, TheBoundsLandOnTheQuad) {
  TBitmap32 src(10, 10);
  src.Clear(Color32(0, 255, 0, 255));
  TBitmap32 dst(40, 40);
  // The four targets go clockwise from the top left, so the 10 x 10 source fills x from 10 to 30
  // and y from 10 to 20.
  EXPECT_TRUE(gfx::projectiveTransform(
      src, dst, {FloatPoint(10, 10), FloatPoint(30, 10), FloatPoint(30, 20), FloatPoint(10, 20)}));
  EXPECT_EQ(dst.Pixel(20, 15), Color32(0, 255, 0, 255));
  EXPECT_EQ(dst.Pixel(20, 25), clTransparent32);
  // Four equal points span no area, so no mapping exists and the call has to report failure.
  EXPECT_FALSE(
      gfx::projectiveTransform(src, dst, {FloatPoint(0, 0), FloatPoint(0, 0), FloatPoint(0, 0), FloatPoint(0, 0)}));
  // Comparisons with NaN are false, so a plain range or size test can let it through; the result
  // must still be false.
  EXPECT_FALSE(
      gfx::projectiveTransform(src, dst, {FloatPoint(NAN, 0), FloatPoint(1, 0), FloatPoint(1, 1), FloatPoint(0, 1)}));
}

}  // namespace

namespace {

TEST_F(VexLayerTest, AnImageLayerDrawsItsPictureMirroredOnRequest) {
  QImage img(20, 10, QImage::Format_ARGB32);
  // Red on the left and blue on the right makes a mirrored picture show in two single pixels.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) img.setPixel(x, y, x < 10 ? 0xFFFF0000u : 0xFF0000FFu);
  const QString path = testenv::TestDir() + QStringLiteral("/half.png");
  ASSERT_TRUE(img.save(path));
  for (const char* kind : {"TVexLayerImage", "TVexLayerLogo", "TVexLayerPicture", "TVexLayerClipart"}) {
    // The classes are looked up by name and created through the class object, so this also checks
    // that the four kinds are registered.
    const TVexClass* cls = FindEngineClass(QString::fromUtf8(kind));
    ASSERT_NE(cls, nullptr) << kind;
    auto* l = vex::As<TVexLayerImage>(cls->Create(page->Layers()));
    ASSERT_NE(l, nullptr) << kind;
    EXPECT_TRUE(l->Prop());
    l->Image()->SetFileName(path);
    // At twice the picture's size the colours meet at x = 20, so 5 is in the left half and 35 in
    // the right.
    l->SetLocation(FloatRect(0, 0, 40, 20));
    EXPECT_EQ(l->Buffer().Pixel(5, 10), TColor32(0xFFFF0000)) << kind;
    EXPECT_EQ(l->Buffer().Pixel(35, 10), TColor32(0xFF0000FF)) << kind;
    l->SetFlipX(true);
    EXPECT_EQ(l->Buffer().Pixel(5, 10), TColor32(0xFF0000FF)) << kind;
    EXPECT_EQ(l->Buffer().Pixel(35, 10), TColor32(0xFFFF0000)) << kind;
    TVexXml xml;
    ASSERT_TRUE(l->SaveNote(xml.Root(), nullptr));
    EXPECT_EQ(xml.Root()->Name(), QString::fromUtf8(kind));
    history.Undo();
    EXPECT_FALSE(l->FlipX());
    vexFree(l);
  }
}

}  // namespace

namespace {

TEST_F(VexLayerTest, APolygonLayerStretchesItsOutlineOntoTheClientAndFillsIt) {
  auto* l = vexCreate<TVexLayerPolygon>(page);
  // The outline is a unit square; its own scale does not matter, because it is stretched to fit
  // the Client.
  for (const TFloatPoint p : {FloatPoint(0, 0), FloatPoint(1, 0), FloatPoint(1, 1), FloatPoint(0, 1)})
    l->Polygon().Add(FixedPoint(p.X, p.Y));
  l->SetLocation(FloatRect(10, 10, 70, 50));
  // The margin of 1 (no grow, no stroke) keeps the square inside the Client.
  EXPECT_EQ(l->Margin().Left, 1);
  const TBitmap32& b = l->Buffer();
  EXPECT_EQ(b.Pixel(30, 20), TColor32(0xFF000000));
  // The corner pixel lies in the margin and must stay empty.
  EXPECT_EQ(b.Pixel(0, 0).A(), 0);
  EXPECT_TRUE(l->AdaptivePolygon().Points().size() == 1);
  l->Stroke()->SetEnable(true);
  l->Stroke()->SetWidth(4);
  // A stroke of 4 adds 4 / 1.2, about 3.33, to the base margin of 1.
  EXPECT_NEAR(l->Margin().Left, 4 / 1.2 + 1, 1e-4);
  TVexXml xml;
  ASSERT_TRUE(l->SaveNote(xml.Root(), nullptr));
  EXPECT_NE(xml.Root()->FindElement(QStringLiteral("TVexFillPolygon")), nullptr);
  EXPECT_NE(xml.Root()->FindElement(QStringLiteral("TVexStrokePolygon")), nullptr);
}

TEST_F(VexLayerTest, ATextLayerDrawsItsGlyphsAndFollowsTheDatabase) {
  auto* l = vexCreate<TVexLayerText>(page);
  EXPECT_TRUE(l->Prop());
  EXPECT_FALSE(l->HitAlpha());
  EXPECT_FALSE(l->Adaptive());
  l->SetLocation(FloatRect(0, 0, 200, 60));
  // Counts the pixels that are more than half opaque. This shows that glyphs were drawn without
  // tying the test to the shapes of a particular font.
  auto ink = [&] {
    int n = 0;
    const TBitmap32& b = l->Buffer();
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y).A() > 128;
    return n;
  };
  const int first = ink();
  EXPECT_GT(first, 100);
  // The entry has to exist before the tag is set, since SetDatabaseTag below brings the text in at
  // once.
  host->Names << QStringLiteral("Title=A much longer title");
  l->SetDatabaseTag(QStringLiteral("Title"));
  EXPECT_EQ(l->Text()->Text(), QStringLiteral("A much longer title"));
  EXPECT_GT(ink(), 0);
  TVexXml xml;
  ASSERT_TRUE(l->SaveNote(xml.Root(), nullptr));
  EXPECT_EQ(*xml.Root()->Attribute(QStringLiteral("DatabaseTag")), QStringLiteral("Title"));
  auto* back = vexCreate<TVexLayerText>(page);
  ASSERT_TRUE(back->LoadNote(xml.Root(), nullptr));
  EXPECT_EQ(back->Text()->Text(), QStringLiteral("A much longer title"));
  EXPECT_EQ(back->DatabaseTag(), QStringLiteral("Title"));
}

}  // namespace

namespace {

TEST(GfxCurvesTest, PointCountRulesAndFiniteSubdivision) {
  // Two cubic segments of three points each after the start, 3 * 2 + 1 = 7, sharing the anchor
  // (30, 0).
  const QPolygonF seven{QPointF(0, 0),    QPointF(10, 20),  QPointF(20, 20), QPointF(30, 0),
                        QPointF(40, -20), QPointF(50, -20), QPointF(60, 0)};
  const QPolygonF curve = gfx::flattenCubicBezier(seven);
  ASSERT_GT(curve.size(), 7);
  EXPECT_EQ(curve.front(), QPointF(0, 0));
  EXPECT_EQ(curve.back(), QPointF(60, 0));
  EXPECT_TRUE(curve.contains(QPointF(30, 0)));  // the middle anchor joins the two segments
  // A wrong number of points gives an empty curve, not a partial one. The cubic Bezier and
  // quadratic Bezier take 7 points and refuse 6, the cubic spline takes 6 and refuses 7, and the
  // quadratic spline refuses 2.
  EXPECT_TRUE(gfx::flattenCubicBezier(seven.mid(0, 6)).isEmpty());
  EXPECT_TRUE(gfx::flattenCubicSpline(seven).isEmpty());
  EXPECT_FALSE(gfx::flattenCubicSpline(seven.mid(0, 6)).isEmpty());
  EXPECT_FALSE(gfx::flattenQuadraticBezier(seven).isEmpty());
  EXPECT_TRUE(gfx::flattenQuadraticBezier(seven.mid(0, 6)).isEmpty());
  EXPECT_TRUE(gfx::flattenQuadraticSpline(seven.mid(0, 2)).isEmpty());
  // Points of huge spread stop at the depth cap: at most 2^16 points a segment.
  const QPolygonF wild{QPointF(0, 0), QPointF(1e300, -1e300), QPointF(-1e300, 1e300), QPointF(1, 1)};
  // The extra 1 is the end point: halving to the full depth gives at most 2^depth pieces.
  EXPECT_LE(gfx::flattenCubicBezier(wild).size(), (1 << gfx::kMaxCurveDepth) + 1);
  const QPolygonF nan{QPointF(0, 0), QPointF(NAN, 0), QPointF(0, NAN), QPointF(1, 1)};
  // A flatness test on NaN cannot succeed by getting smaller, so subdivision has to end at once
  // instead of running to the depth cap.
  EXPECT_LE(gfx::flattenCubicBezier(nan).size(), 2);
}

TEST_F(VexLayerTest, CurvePointsMoveScaleAndUndoAsSteps) {
  auto* l = vexCreate<TVexLayerCurve>(page);
  for (int i = 0; i < 7; ++i) l->Polygon().Add(FixedPoint(10 + 10 * i, i % 2 ? 40 : 20));
  // The Client is matched to the points first, because later changes of the Client scale them.
  l->SetClient(l->PointsBound());
  l->SetMode(lcm_CubicBezier);
  EXPECT_GT(l->Buffer().Width(), 0);
  // Moving anchor 3 moves its neighbours 2 and 4 with it; vertex 4 alone moves alone.
  const int start = history.Count();
  // Anchor 3 moves from x = 40 to 45. Its control points follow by the same 5, from 30 to 35 and
  // from 50 to 55, which keeps the bend at the joint.
  l->MovePoint(0, 3, FloatPoint(45, 40));
  const auto& c = l->Polygon().Points()[0];
  EXPECT_EQ(c[2].X, Fixed(35));
  EXPECT_EQ(c[3].X, Fixed(45));
  EXPECT_EQ(c[4].X, Fixed(55));
  l->MovePoint(0, 4, FloatPoint(55, 30));
  EXPECT_EQ(l->Polygon().Points()[0][5].Y, Fixed(40));
  // This moves by an offset, where MovePoint takes a target position: the first x goes from 10 to
  // 13.
  l->MovePoints(-1, FloatPoint(3, 4));
  EXPECT_EQ(l->Polygon().Points()[0][0].X, Fixed(13));
  EXPECT_EQ(history.Count(), start + 3);
  history.Undo();
  history.Undo();
  history.Undo();
  EXPECT_EQ(l->Polygon().Points()[0][3].X, Fixed(40));
  EXPECT_EQ(l->Polygon().Points()[0][0].X, Fixed(10));
  EXPECT_TRUE(history.Enable());
  // Resizing to twice the width doubles the x distances.
  const TFloatRect client = l->Client();
  const TFixed d = l->Polygon().Points()[0][1].X - l->Polygon().Points()[0][0].X;
  l->SetClient(FloatRect(client.Left, client.Top, client.Left + 2 * (client.Right - client.Left), client.Bottom));
  // The points are fixed-point numbers, so the doubled distance may be off by a few of their
  // smallest units.
  EXPECT_NEAR(double(l->Polygon().Points()[0][1].X - l->Polygon().Points()[0][0].X), 2.0 * d, 2);
}

TEST_F(VexLayerTest, CurveClustersRoundTripAndHostileOnesAreRefused) {
  auto* l = vexCreate<TVexLayerCurve>(page);
  l->Polygon().Add(FixedPoint(12.5, 40));
  l->Polygon().Add(FixedPoint(30, 50));
  TVexXml xml;
  ASSERT_TRUE(l->SaveNote(xml.Root(), nullptr));
  TVexXmlNote* cluster = xml.Root()->FindElement(QStringLiteral("Cluster"));
  ASSERT_NE(cluster, nullptr);
  // Coordinates are written as x and y in turn, with a semicolon after every number, including the
  // last.
  EXPECT_EQ(cluster->Text(), QStringLiteral("12.5;40;30;50;"));
  auto* back = vexCreate<TVexLayerCurve>(page);
  ASSERT_TRUE(back->LoadNote(xml.Root(), nullptr));
  ASSERT_EQ(back->Polygon().Points().size(), 1u);
  EXPECT_EQ(back->Polygon().Points()[0][0], FixedPoint(12.5, 40));
  struct Case {
    const char* text;
    size_t points;
  };
  // An odd count of numbers, nan and inf leave the cluster without points. A decimal comma is
  // accepted, and values that are too large are kept but clamped.
  for (const Case& k :
       {Case{"1;2;3;", 0}, Case{"1,5;2;", 1}, Case{"nan;2;", 0}, Case{"inf;2;", 0}, Case{"1e30;-1e30;", 1}}) {
    TVexXml hostile;
    // Saving an empty curve gives a well-formed element without a cluster, to which the text under
    // test is then added.
    auto* empty = vexCreate<TVexLayerCurve>(nullptr);
    ASSERT_TRUE(empty->SaveNote(hostile.Root(), nullptr));
    vexFree(empty);
    hostile.Root()->CreateNote(QStringLiteral("Cluster"))->SetText(QString::fromUtf8(k.text));
    // Bad cluster text does not fail the load. The single contour found afterwards shows that the
    // previous ones are replaced and not added to.
    ASSERT_TRUE(back->LoadNote(hostile.Root(), nullptr)) << k.text;
    ASSERT_EQ(back->Polygon().Points().size(), 1u) << k.text;
    EXPECT_EQ(back->Polygon().Points()[0].size(), k.points) << k.text;
  }
  // Checks the last case of the loop: 1e30 and -1e30 are held to 10000 and -10000.
  EXPECT_EQ(back->Polygon().Points()[0][0], FixedPoint(10000, -10000));
}

}  // namespace

namespace {

TEST_F(VexLayerTest, CurveVerticesAreDraggedOneByOneOrTheWholeCurve) {
  auto* l = vexCreate<TVexLayerCurve>(page);
  for (const TFloatPoint p : {FloatPoint(20, 20), FloatPoint(60, 40), FloatPoint(100, 20)})
    l->Polygon().Add(FixedPoint(p.X, p.Y));
  l->SetClient(l->PointsBound());
  l->SetDragMode(ldm_Polygon);
  // The screen point is vertex (60, 40) plus the page's border of 1, and 111 is the cursor of the
  // vertex handle, index 11.
  EXPECT_EQ(l->HitTest(Screen(FloatPoint(61, 41)), htf_Corner), 111);
  const int start = history.Count();
  // The vertex moves by (3, 7) to (63, 47) while its neighbour stays, and the drag counts as one
  // step.
  Drag(l, FloatPoint(60, 40), FloatPoint(63, 47));
  EXPECT_EQ(l->Polygon().Points()[0][1], FixedPoint(63, 47));
  EXPECT_EQ(l->Polygon().Points()[0][0], FixedPoint(20, 20));
  EXPECT_EQ(history.Count(), start + 1);
  // Away from the vertices the whole curve moves.
  Drag(l, FloatPoint(40, 60), FloatPoint(45, 62));
  EXPECT_EQ(l->Polygon().Points()[0][0], FixedPoint(25, 22));
  // The first Undo takes back the shift of the whole curve by (5, 2) and the second the single
  // vertex, so both checks below see the starting points.
  history.Undo();
  history.Undo();
  EXPECT_EQ(l->Polygon().Points()[0][1], FixedPoint(60, 40));
  EXPECT_EQ(l->Polygon().Points()[0][0], FixedPoint(20, 20));
  TBitmap32 screen(200, 200);
  l->Paint(screen, pf_Corner);
  EXPECT_EQ(screen.Pixel(61, 41), TColor32(0xFFFF0000));  // the vertex handle
}

}  // namespace
