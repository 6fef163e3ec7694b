// The graphic base: handlers inherited up the owner chain, conversions, printing, and the
// list's two-pass hit test and mouse routing.
#include <gtest/gtest.h>

#include "platform/gfx/Bitmap32.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// A graphic with a body box and a handle box (corner pass); it logs the mouse and paints.
class TBoxGraphic : public TVexGraphic {
  VEX_CLASS(TBoxGraphic)
 public:
  // Body answers the bitmap pass with cursor 1 and Handle the corner pass with cursor 2. The two
  // may lie apart or overlap.
  TFloatRect Body, Handle;
  bool FailPaint = false;
  // Boxes include their left and top edges and exclude the right and bottom ones. With both flags
  // set the handle wins over the body; -1 means no hit.
  int HitTest(TFloatPoint p, TVexHitTestFlag flag) override {
    auto in = [&](const TFloatRect& r) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; };
    if ((flag & htf_Corner) && in(Handle)) return 2;
    if ((flag & htf_Bitmap) && in(Body)) return 1;
    return -1;
  }
  void MouseDown(TMouseButton, TShiftState, TFloatPoint) override { Log() << Data() + ":down"; }
  void MouseUp(TMouseButton, TShiftState, TFloatPoint) override { Log() << Data() + ":up"; }
  void MouseClick(TMouseButton, TShiftState, TFloatPoint) override { Log() << Data() + ":click"; }
  void MouseMove(TShiftState, TFloatPoint) override { Log() << Data() + ":move"; }
  void Paint(TBitmap32& b, TVexPaintFlag f) override {
    // Logged before the throw below, so a failing paint still leaves its entry. The entry holds
    // the flag, the buffer size and the print mode as they are during the call, which is how the
    // tests see what Print set up.
    Log() << Data() + QString(":paint%1 %2x%3 print=%4").arg(f).arg(b.Width()).arg(b.Height()).arg(PrintMode());
    if (FailPaint) throw std::runtime_error("paint failed");
  }

 protected:
  TBoxGraphic() = default;
  // Halves chosen to show the rounding: Print turns them into 100 and 50, where rounding halves up
  // would give 101 and 51.
  bool PrintSize(TFloatPoint& s) const override {
    s = TFloatPoint{100.5f, 50.5f};
    return true;
  }
};
VEX_CLASS_IMPL(TBoxGraphic, TVexGraphic)

class VexGraphicTest : public VexFixture {};

// The chain is layer, inner, layers, view. Neither list in between supplies handlers, so scale 2,
// millimetres and 300 dpi come from the view, and SetDpi on the layer ends up there too. A graphic
// with no owner falls back to scale 1, pixels, 96 dpi and an identity viewport.
TEST_F(VexGraphicTest, HandlersComeFromTheNearestGraphicAbove) {
  TFakeView* view = vexCreate<TFakeView>(nullptr);
  TVexGraphicList* layers = vexCreate<TVexGraphicList>(view);  // not a graphic: walked past
  TVexObjectList2* inner = vexCreate<TVexObjectList2>(layers);
  TBoxGraphic* layer = vexCreate<TBoxGraphic>(inner);
  EXPECT_EQ(layer->DesignScale(), 2);
  EXPECT_EQ(layer->Units(), u_Mm);
  EXPECT_EQ(layer->Dpi(), 300);
  layer->SetDpi(72);
  EXPECT_EQ(view->ViewDpi, 72);
  TBoxGraphic* loose = vexCreate<TBoxGraphic>(nullptr);
  EXPECT_EQ(loose->DesignScale(), 1);
  EXPECT_EQ(loose->Units(), u_Px);
  EXPECT_EQ(loose->Dpi(), 96);
  EXPECT_FALSE(loose->PrintMode());
  loose->SetDpi(10);  // nothing to hear it
  TFloatPoint shift, scale;
  loose->GetViewport(shift, scale);
  EXPECT_EQ(shift, FloatPoint(0, 0));
  EXPECT_EQ(scale, FloatPoint(1, 1));
  // Fixed at creation: a later handler of the view is not seen.
  view->OnGetUnits = nullptr;
  EXPECT_EQ(layer->Units(), u_Mm);
  vexFree(loose);
  vexFree(layers);  // an owner link does not own: the list goes before its owner
  vexFree(view);
}

TEST_F(VexGraphicTest, Conversions) {
  TFakeView* view = vexCreate<TFakeView>(nullptr);
  TBoxGraphic* g = vexCreate<TBoxGraphic>(view);
  struct Row {
    bool print;
    // The view shifts by (10, 20) and scales by (2, 4), so the point (1, 1) maps to 10 + 1 * 2 =
    // 12 and 20 + 1 * 4 = 24. The mini form uses the smaller shift and scale on both axes and
    // gives 12 twice. While printing, both the viewport and the design scale drop out.
    TFloatPoint view, screenPlain, screenMini;
    float design;
  };
  const Row rows[] = {
      {false, {1, 1}, {12, 24}, {12, 12}, 2},
      {true, {1, 1}, {1, 1}, {1, 1}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.print);
    view->Printing = r.print;
    EXPECT_EQ(g->ViewToScreen(r.view, false), r.screenPlain);
    EXPECT_EQ(g->ViewToScreen(r.view, true), r.screenMini);
    // The inverse of the plain form only: (12 - 10) / 2 = 1 and (24 - 20) / 4 = 1.
    EXPECT_EQ(g->ScreenToView(r.screenPlain), r.view);
    EXPECT_EQ(g->DesignScale(), r.design);
    EXPECT_EQ(g->OrigToDesign(TFloatRect{1, 2, 3, 4}),
              FloatRect(1 * r.design, 2 * r.design, 3 * r.design, 4 * r.design));
    EXPECT_EQ(g->DesignToOrig(TFloatPoint{4, 8}), FloatPoint(4 / r.design, 8 / r.design));
  }
  // The last row left printing on; with it the single-value forms below would return their input
  // unchanged instead of 3 * 2 + 10 = 16.
  view->Printing = false;
  // The single-value forms use the smaller shift (10) and scale (2).
  EXPECT_EQ(g->ViewToScreen(3.0f), 16.0f);
  EXPECT_EQ(g->ScreenToView(16.0f), 3.0f);
  EXPECT_EQ(g->ViewToScreen(TFloatRect{1, 1, 2, 2}, false), FloatRect(12, 24, 14, 28));
  EXPECT_EQ(g->ScreenToView(TFloatRect{12, 24, 14, 28}), FloatRect(1, 1, 2, 2));
  vexFree(g);
  vexFree(view);
}

// Print switches the view's print mode on around the paint and puts back the value it found, not
// simply off. That has to hold when Paint throws as well, or the view would go on working with
// print conversions.
TEST_F(VexGraphicTest, PrintSizesAnEmptyBufferAndRestoresThePrintMode) {
  TFakeView* view = vexCreate<TFakeView>(nullptr);
  TBoxGraphic* g = vexCreate<TBoxGraphic>(view);
  g->SetData("g");
  TBitmap32 buffer;
  g->Print(buffer);
  EXPECT_EQ(buffer.Width(), 100);  // 100.5 and 50.5 round to even
  EXPECT_EQ(buffer.Height(), 50);
  EXPECT_EQ(Log(), QStringList({"g:paint4 100x50 print=1"}));
  EXPECT_FALSE(view->Printing);
  g->FailPaint = true;
  EXPECT_THROW(g->Print(buffer), std::runtime_error);
  EXPECT_FALSE(view->Printing);
  view->Printing = true;
  g->FailPaint = false;
  g->Print(buffer);
  EXPECT_TRUE(view->Printing);  // found on, left on
  vexFree(g);
  vexFree(view);
}

TEST_F(VexGraphicTest, DataIsCopiedAndStored) {
  TBoxGraphic* a = vexCreate<TBoxGraphic>(nullptr);
  a->SetData("tag");
  TBoxGraphic* b = vexCreate<TBoxGraphic>(nullptr);
  b->Assign(a);
  EXPECT_EQ(b->Data(), "tag");
  TVexXmlNote note("TBoxGraphic");
  a->SaveNoteProp(&note, nullptr);
  EXPECT_EQ(*note.Attribute("Data"), "tag");
  vexFree(a);
  vexFree(b);
}

// Two overlapping children, the later one in front. The bodies share 50..100, the back handle at
// 90..110 lies under the front body, and the front handle at 140..160 reaches 10 units past its
// own body.
class VexGraphicListTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    list = vexCreate<TVexGraphicList>(nullptr);
    back = vexCreate<TBoxGraphic>(list);
    back->SetData("back");
    back->Body = {0, 0, 100, 100};
    back->Handle = {90, 90, 110, 110};
    front = vexCreate<TBoxGraphic>(list);
    front->SetData("front");
    front->Body = {50, 50, 150, 150};
    front->Handle = {140, 140, 160, 160};
  }
  void TearDown() override { vexFree(list); }
  TVexGraphicList* list;
  TBoxGraphic* back;
  TBoxGraphic* front;
};

// The list asks for corners across the children first and for bodies only when no handle is hit.
// At (95, 95) both bodies match, yet the back handle wins with cursor 2. A miss returns -1 and
// also clears the active child.
TEST_F(VexGraphicListTest, HitTestPrefersHandlesThenTheFrontBody) {
  struct Row {
    TFloatPoint p;
    int cursor;
    const char* active;
  };
  const Row rows[] = {
      {{95, 95}, 2, "back"},   // the back graphic's handle under the front body
      {{60, 60}, 1, "front"},  // bodies: the front one
      {{10, 10}, 1, "back"},  {{145, 145}, 2, "front"}, {{300, 300}, -1, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.active);
    EXPECT_EQ(list->HitTest(r.p), r.cursor);
    EXPECT_EQ(list->Active() ? list->Active()->Data() : QString(), QString(r.active));
  }
  // Invisible children are not hit.
  front->SetVisible(false);
  // With the front child hidden, the same point that hit it above now falls through to the back
  // body.
  EXPECT_EQ(list->HitTest({60, 60}), 1);
  EXPECT_EQ(list->Active(), back);
}

// While a button is down, a hit test does not change the active child, so a drag that leaves the
// front body goes on reaching it. At (10, 10) only the back body lies under the mouse, yet the
// move, the release and the click go to the front child.
TEST_F(VexGraphicListTest, AHeldButtonKeepsTheActiveChild) {
  list->HitTest({60, 60});
  list->MouseDown(TMouseButton::mbLeft, 0, {60, 60});
  EXPECT_EQ(list->HitTest({10, 10}), 1);
  EXPECT_EQ(list->Active(), front);
  list->MouseMove(0, {10, 10});
  list->MouseUp(TMouseButton::mbLeft, 0, {10, 10});
  EXPECT_EQ(list->Buttons(), 0u);
  list->MouseMove(0, {10, 10});  // hovering reaches nobody
  EXPECT_EQ(Log(), QStringList({"front:down", "front:move", "front:up", "front:click"}));
  Log().clear();
  // A release without its press still clicks.
  list->MouseUp(TMouseButton::mbRight, 0, {10, 10});
  EXPECT_EQ(Log(), QStringList({"front:up", "front:click"}));
  // A freed active child is no longer active.
  vexFree(front);
  EXPECT_EQ(list->Active(), nullptr);
  // With no active child the press has no receiver; the call just has to return.
  list->MouseDown(TMouseButton::mbLeft, 0, {0, 0});
}

// Children are painted in creation order, so later ones cover earlier ones, which matches the hit
// test preferring the front body. Buffer and flag are handed on unchanged: the entries show 1 for
// pf_Bitmap and 2 for pf_Corner.
TEST_F(VexGraphicListTest, PaintGoesBackToFrontOverVisibleChildren) {
  TBitmap32 buffer(4, 4);
  list->Paint(buffer, pf_Bitmap);
  EXPECT_EQ(Log(), QStringList({"back:paint1 4x4 print=0", "front:paint1 4x4 print=0"}));
  Log().clear();
  back->SetVisible(false);
  list->Paint(buffer, pf_Corner);
  EXPECT_EQ(Log(), QStringList({"front:paint2 4x4 print=0"}));
}

}  // namespace
