// The document view's editing: selection and its drag modes, page visibility as selection,
// centring and aligning with one undo step, copy, cut and paste through the clipboard in the
// engine's formats (hostile blocks included), and the name database feeding text layers.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "tests/vexengine/FakeVexClipboard.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexDatabase.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexLayer.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexLayerImage.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexView.h"
#include "vexengine/VexXml.h"
#include "vexengine/widgets/VexQtClipboard.h"
#include "vexengine/widgets/VexViewWidget.h"

using namespace vextest;

namespace {

// Adds the same amount to all four edges, so the size stays and only the place changes: (10, 10,
// 50, 50) by 10 gives (20, 20, 60, 60), where a paste with offset 10 should land.
TFloatRect Moved(const TFloatRect& r, float d) { return FloatRect(r.Left + d, r.Top + d, r.Right + d, r.Bottom + d); }

// Gives each test a fresh view with history switched on and a fake clipboard whose contents the
// test can read, post or refuse. The two counters record how often the view reported a change of
// its active page or layer.
class VexViewEditTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    // The engine is started before the view is created, and TearDown goes the other way round.
    vex::engineStartup();
    view = vexCreate<TVexView>(nullptr);
    view->SetClipboard(&board);
    view->Resize(400, 300);
    // Leaves the view with one page that is shown and selected. The tests reach it as Page(0) and
    // rely on it being the target for pasted layers.
    view->Empty();
    view->History->SetEnable(true);  // as the view's window does
    // The handlers are attached after Empty, so what the view does while building its first page
    // is not counted.
    view->OnChangeActivePage = [this](TVexObject* sender) {
      EXPECT_EQ(sender, view);
      ++pageEvents;
    };
    view->OnChangeActiveLayer = [this](TVexObject* sender) {
      EXPECT_EQ(sender, view);
      ++layerEvents;
    };
  }
  void TearDown() override {
    // The view is freed while the engine is still up. The board is a member of the fixture, so it
    // outlives the view that points to it.
    vexFree(view);
    vex::engineShutdown();
  }

  TVexPage* Page(int i) const { return vex::As<TVexPage>(view->Pages()->Item(i)); }
  TVexLayer* Layer(TVexPage* page, int i) const { return vex::As<TVexLayer>(page->Layers()->Item(i)); }
  // Creating a layer with the page as its parent appends it to the page's Layers. The order of the
  // calls in a test is therefore the stacking order: the layer added last has the highest index
  // and is front-most.
  template <class T>
  T* AddLayer(TVexPage* page, const TFloatRect& position) {
    T* layer = vexCreate<T>(page);
    layer->SetPosition(position);
    return layer;
  }
  // The whole document as bytes. Comparing two of these shows whether undo and redo bring back the
  // complete saved state and not just the properties a test thinks of.
  QByteArray Saved() const {
    TVexXml xml;
    EXPECT_TRUE(view->Save(&xml, nullptr));
    return xml.SaveToBytes();
  }
  // The selection in the order the view keeps it, front-most layer first, so comparing with a
  // vector checks membership and order together.
  std::vector<TVexObject*> Active() const { return view->ActiveLayers()->Items(); }

  TVexView* view = nullptr;
  TFakeVexClipboard board;
  // Neither counter is reset between operations. A test sets it to zero or takes a difference
  // around the step it measures.
  int pageEvents = 0;
  int layerEvents = 0;
};

TEST_F(VexViewEditTest, SelectionSetsDragModesByListSizeAndKeepsTheFrontMostFirst) {
  TVexPage* page = Page(0);
  auto* a = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  auto* b = AddLayer<TVexLayerImage>(page, FloatRect(20, 20, 60, 60));
  auto* c = AddLayer<TVexLayerCurve>(page, FloatRect(30, 30, 70, 70));
  TVexLayer* layers[] = {a, b, c};
  enum Op { Select, DeSelect, UnSelect };
  // The steps run on one view, so each row starts from the selection the row above it left. The
  // mode depends on how many layers are selected and, for a single one, on its class: alone, the
  // polygon has ldm_Transform and the curve ldm_Polygon, while two or more share
  // ldm_MultyTransform.
  const struct Step {
    Op op;
    int layer;
    bool multy;
    // Compared for Select alone. False covers two outcomes: the layer was already the selection
    // and nothing happened (no event), or MultyMode toggled it off (one event).
    bool result;
    // Indexes into layers, which match the indexes on the page. Selecting 0, then 2, then 1 gives
    // {2, 1, 0}: the last one goes between the others because the list follows stacking and not
    // the order of the clicks.
    std::vector<int> active;  // front-most first
    TVexLayerDragMode modes[3];
    int events;  // layer events fired by the step
  } steps[] = {
      {Select, 0, false, true, {0}, {ldm_Transform, ldm_None, ldm_None}, 1},
      {Select, 0, false, false, {0}, {ldm_Transform, ldm_None, ldm_None}, 0},  // already: nothing
      {Select, 2, true, true, {2, 0}, {ldm_MultyTransform, ldm_None, ldm_MultyTransform}, 1},
      {Select, 1, true, true, {2, 1, 0}, {ldm_MultyTransform, ldm_MultyTransform, ldm_MultyTransform}, 1},
      {Select, 1, true, false, {2, 0}, {ldm_MultyTransform, ldm_None, ldm_MultyTransform}, 1},  // toggled off
      {DeSelect, 0, false, true, {2}, {ldm_None, ldm_None, ldm_Polygon}, 1},
      {Select, 0, true, true, {2, 0}, {ldm_MultyTransform, ldm_None, ldm_MultyTransform}, 1},
      {DeSelect, 2, false, true, {0}, {ldm_Transform, ldm_None, ldm_None}, 1},
      {Select, 2, false, true, {2}, {ldm_None, ldm_None, ldm_Polygon}, 1},  // replaces the selection
      {Select, 1, true, true, {2, 1}, {ldm_None, ldm_MultyTransform, ldm_MultyTransform}, 1},
      {UnSelect, 0, false, true, {}, {ldm_None, ldm_None, ldm_None}, 1},
      {UnSelect, 0, false, true, {}, {ldm_None, ldm_None, ldm_None}, 0},  // nothing was selected
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    // The step is measured as a difference, since the counter runs on through the whole table.
    const int before = layerEvents;
    if (s.op == Select) {
      EXPECT_EQ(view->SelectLayer(layers[s.layer], s.multy), s.result);
    } else if (s.op == DeSelect) {
      view->DeSelectLayer(layers[s.layer], true);
    } else {
      // Clears the whole selection, so the row's layer index is not used here.
      view->UnSelectLayer(true);
    }
    std::vector<TVexObject*> want;
    for (int i : s.active) want.push_back(layers[i]);
    EXPECT_EQ(Active(), want);
    // Layers outside the selection are checked as well: one that was replaced or deselected has to
    // fall back to ldm_None, and the last one remaining has to change from ldm_MultyTransform to
    // its own single mode.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layers[i]->DragMode(), s.modes[i]) << "layer " << i;
    EXPECT_EQ(layerEvents - before, s.events);
    EXPECT_EQ(view->GetActiveLayerCount(), int(want.size()));
    EXPECT_EQ(view->GetActiveLayer(), want.empty() ? nullptr : want.front());
  }
  EXPECT_FALSE(view->SelectLayer(nullptr, true));
  const int before = layerEvents;
  // Deselecting null or a layer that is not selected changes nothing and must not fire the event.
  view->DeSelectLayer(nullptr, true);
  view->DeSelectLayer(a, true);  // not selected
  EXPECT_EQ(layerEvents, before);
}

TEST_F(VexViewEditTest, TheSortKeepsTheOrderOfLayersOnTheSameLevelOfDifferentPages) {
  // Layers of two pages at equal indexes: the front-most first, ties in the order selected.
  vexCreate<TVexPage>(view->Pages());
  TVexPage* p0 = Page(0);
  TVexPage* p1 = Page(1);
  auto* a0 = AddLayer<TVexLayerPolygon>(p0, FloatRect(0, 0, 10, 10));
  auto* a1 = AddLayer<TVexLayerPolygon>(p0, FloatRect(0, 0, 10, 10));
  auto* b0 = AddLayer<TVexLayerPolygon>(p1, FloatRect(0, 0, 10, 10));
  auto* b1 = AddLayer<TVexLayerPolygon>(p1, FloatRect(0, 0, 10, 10));
  // Selected as b0, a0, a1, b1. The layers at index 1 come first, a1 before b1 as they were
  // selected, then those at index 0, b0 before a0. That gives {a1, b1, b0, a0}.
  for (TVexLayer* l : {static_cast<TVexLayer*>(b0), static_cast<TVexLayer*>(a0), static_cast<TVexLayer*>(a1),
                       static_cast<TVexLayer*>(b1)})
    view->SelectLayer(l, true);
  EXPECT_EQ(Active(), (std::vector<TVexObject*>{a1, b1, b0, a0}));
  // Moves a0 to index 1 and so pushes a1 down to 0, level with b0 on the other page. With b1 gone
  // the list has to read a0, a1, b0. A sort that is not stable could swap the last two.
  a0->ToFront();
  view->DeSelectLayer(b1, false);
  EXPECT_EQ(Active(), (std::vector<TVexObject*>{a0, a1, b0}));  // a1 stays before b0
}

TEST_F(VexViewEditTest, APagesSelectionAndVisibilityMoveTogether) {
  TVexPage* p0 = Page(0);
  TVexPage* p1 = vexCreate<TVexPage>(view->Pages());
  TVexPage* p2 = vexCreate<TVexPage>(view->Pages());
  auto pages = [&] { return view->ActivePages()->Items(); };
  // One digit per page from left to right, 1 for visible, so "010" means that p1 alone is shown.
  auto shown = [&] { return QString("%1%2%3").arg(p0->Visible()).arg(p1->Visible()).arg(p2->Visible()); };
  // Pages added to a view start hidden and unselected, and the page made by Empty stays the active
  // one.
  ASSERT_EQ(pages(), (std::vector<TVexObject*>{p0}));
  EXPECT_EQ(shown(), "100");

  pageEvents = 0;
  EXPECT_TRUE(view->SelectPage(p1, false));  // the others are hidden
  EXPECT_EQ(pageEvents, 1);
  EXPECT_EQ(pages(), (std::vector<TVexObject*>{p1}));
  EXPECT_EQ(shown(), "010");
  // Selecting the page that is already the whole selection reports false and leaves it selected.
  // Without MultyMode there is no toggle.
  EXPECT_FALSE(view->SelectPage(p1, false));
  EXPECT_EQ(pages(), (std::vector<TVexObject*>{p1}));
  EXPECT_TRUE(view->SelectPage(p0, true));
  EXPECT_EQ(pages(), (std::vector<TVexObject*>{p1, p0}));
  EXPECT_EQ(shown(), "110");
  pageEvents = 0;
  // Two pages are selected at this point. Both are hidden and dropped as p2 takes over, yet the
  // view reports a single change.
  p2->SetVisible(true);  // showing a page selects it alone
  EXPECT_EQ(pageEvents, 1);
  EXPECT_EQ(pages(), (std::vector<TVexObject*>{p2}));
  EXPECT_EQ(shown(), "001");
  EXPECT_TRUE(view->SelectPage(p0, true));
  p2->SetVisible(false);  // hiding deselects
  EXPECT_EQ(pages(), (std::vector<TVexObject*>{p0}));
  EXPECT_FALSE(view->SelectPage(p0, true));  // toggled off with MultyMode
  EXPECT_TRUE(pages().empty());
  EXPECT_EQ(shown(), "000");
  // With no page selected there is no active page, so callers have to expect null here.
  EXPECT_EQ(view->GetActivePage(), nullptr);
  EXPECT_GT(pageEvents, 0);
  EXPECT_FALSE(view->SelectPage(nullptr, false));

  // Deselecting a page deselects every layer.
  view->SelectPage(p1, false);
  auto* l = AddLayer<TVexLayerPolygon>(p1, FloatRect(0, 0, 10, 10));
  view->SelectLayer(l, false);
  // Set to zero after the layer was selected, so that the one event counted below comes from
  // deselecting the page.
  layerEvents = 0;
  view->DeSelectPage(p1, true);
  EXPECT_TRUE(Active().empty());
  EXPECT_EQ(layerEvents, 1);
  EXPECT_FALSE(p1->Visible());
  // Two pages are selected so that the single event from UnSelectPage is shown to be one per call
  // and not one per page.
  view->SelectPage(p1, true);
  view->SelectPage(p2, true);
  pageEvents = 0;
  view->UnSelectPage(true);
  EXPECT_TRUE(pages().empty());
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(pageEvents, 1);
}

TEST_F(VexViewEditTest, AlignAndCentreMoveTheSelectionInOneUndoStepEachWay) {
  TVexPage* page = Page(0);
  TVexLayer* l[] = {AddLayer<TVexLayerPolygon>(page, FloatRect(10, 40, 50, 60)),
                    AddLayer<TVexLayerPolygon>(page, FloatRect(30, 20, 100, 50)),
                    AddLayer<TVexLayerImage>(page, FloatRect(60, 70, 80, 130))};
  // Each call passes MultyMode, so the layers add up to one selection of three. Without it each
  // would replace the one before.
  for (TVexLayer* layer : l) view->SelectLayer(layer, true);
  // The union of the three is (10, 20, 100, 130); widths 40, 70, 20; heights 20, 30, 60.
  const struct {
    // The first four modes move a layer to an edge of the union and keep its size: for vla_Left
    // the second layer goes from 30..100 to 10..80, still 70 wide. The other four keep the left
    // and top edges and take the smallest or largest size in the selection: for vla_MinWidth the
    // first layer becomes 10..30, as the narrowest is 20 wide.
    TVexViewLayerAlign mode;
    TFloatRect want[3];
  } cases[] = {
      {vla_Left, {FloatRect(10, 40, 50, 60), FloatRect(10, 20, 80, 50), FloatRect(10, 70, 30, 130)}},
      {vla_Top, {FloatRect(10, 20, 50, 40), FloatRect(30, 20, 100, 50), FloatRect(60, 20, 80, 80)}},
      {vla_Right, {FloatRect(60, 40, 100, 60), FloatRect(30, 20, 100, 50), FloatRect(80, 70, 100, 130)}},
      {vla_Bottom, {FloatRect(10, 110, 50, 130), FloatRect(30, 100, 100, 130), FloatRect(60, 70, 80, 130)}},
      {vla_MinWidth, {FloatRect(10, 40, 30, 60), FloatRect(30, 20, 50, 50), FloatRect(60, 70, 80, 130)}},
      {vla_MaxWidth, {FloatRect(10, 40, 80, 60), FloatRect(30, 20, 100, 50), FloatRect(60, 70, 130, 130)}},
      {vla_MinHeight, {FloatRect(10, 40, 50, 60), FloatRect(30, 20, 100, 40), FloatRect(60, 70, 80, 90)}},
      {vla_MaxHeight, {FloatRect(10, 40, 50, 100), FloatRect(30, 20, 100, 80), FloatRect(60, 70, 80, 130)}},
  };
  // Each round ends with an undo back to this state, so the modes are tested from the same
  // positions and do not build on one another.
  const QByteArray before = Saved();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // The position in the journal is compared and not its length, because the round before ended
    // with an undo whose entry can still be waiting for a redo.
    const int notes = view->History->Current();
    view->LayerAlign(FloatRect(0, 0, 1, 1), c.mode);  // the rectangle is not consulted
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l[i]->Position(), c.want[i]) << "layer " << i;
    // Moving three layers has to make one entry. The test stops here if it does not, since the
    // single undo below would then leave the document half restored.
    ASSERT_EQ(view->History->Current(), notes + 1);
    const QByteArray after = Saved();
    view->History->Undo();
    EXPECT_EQ(Saved(), before);
    view->History->Redo();
    EXPECT_EQ(Saved(), after);
    // Takes the redone change back again, which the next mode needs for its expected rectangles to
    // hold.
    view->History->Undo();
  }

  const struct {
    TVexViewLayerCenter mode;
    // The distance from the union's centre to the rectangle's: 200 - 55 = 145 across and 200 - 75
    // = 125 down. vlc_Vertical applies just the second, vlc_Horizontal just the first.
    float dx, dy;
  } centres[] = {{vlc_Vertical, 0, 125}, {vlc_Horizontal, 145, 0}, {vlc_Absolute, 145, 125}};
  for (const auto& c : centres) {
    SCOPED_TRACE(int(c.mode));
    // The union's centre (55, 75) goes to the rectangle's (200, 200) on the axes of the mode.
    view->LayerCenter(FloatRect(100, 150, 300, 250), c.mode);
    // The selection moves as one block, so each layer is shifted by the same distance and the
    // spacing between layers stays.
    EXPECT_EQ(l[0]->Position(), FloatRect(10 + c.dx, 40 + c.dy, 50 + c.dx, 60 + c.dy));
    EXPECT_EQ(l[2]->Position(), FloatRect(60 + c.dx, 70 + c.dy, 80 + c.dx, 130 + c.dy));
    view->History->Undo();
    EXPECT_EQ(Saved(), before);
  }
}

TEST_F(VexViewEditTest, AlignAndCentreDoNothingWithoutAnArea) {
  TVexPage* page = Page(0);
  // 40 wide but 0 high, so a selection holding just this layer has a union without area.
  auto* flat = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 10));
  // Read after the layer was made, so that what is compared at the end is the effect of the align
  // and centre calls alone.
  const int notes = view->History->Count();
  view->LayerAlign(TFloatRect{}, vla_Left);  // nothing selected
  view->SelectLayer(flat, false);
  view->LayerCenter(FloatRect(0, 0, 400, 400), vlc_Absolute);
  view->LayerAlign(TFloatRect{}, vla_MaxHeight);
  EXPECT_EQ(flat->Position(), FloatRect(10, 10, 50, 10));
  EXPECT_EQ(view->History->Count(), notes);
}

TEST_F(VexViewEditTest, CopiedLayersPasteOffsetAndSelectedAsOftenAsAsked) {
  TVexPage* page = Page(0);
  auto* a = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  auto* b = AddLayer<TVexLayerText>(page, FloatRect(20, 30, 120, 60));
  b->Text()->SetText(QStringLiteral("Привет"));
  EXPECT_FALSE(view->Copy(vcm_ActiveLayer));  // nothing selected: the clipboard is left alone
  EXPECT_EQ(board.Sets, 0);
  view->SelectLayer(a, true);
  view->SelectLayer(b, true);
  ASSERT_TRUE(view->Copy(vcm_ActiveLayer));
  EXPECT_EQ(board.Format, "VexExt - Layer Collection");
  // UTF-8 engine XML: the selection list with its members front-most first.
  const QString text = QString::fromUtf8(board.Data);
  EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")))
      << text.left(80).toStdString();
  EXPECT_TRUE(board.Data.contains("Привет"));
  const qsizetype textAt = text.indexOf(QStringLiteral("<TVexLayerText"));
  const qsizetype polygonAt = text.indexOf(QStringLiteral("<TVexLayerPolygon"));
  EXPECT_GT(text.indexOf(QStringLiteral("<TVexObjectList2")), -1);
  EXPECT_TRUE(textAt > 0 && polygonAt > textAt);
  // What can be pasted is decided by the format on the clipboard: a layer block answers to the
  // layer flag and not to the page flag.
  EXPECT_TRUE(view->IsPaste(vcm_ActiveLayer));
  EXPECT_FALSE(view->IsPaste(vcm_ActivePage));

  layerEvents = 0;
  ASSERT_TRUE(view->Paste(10));
  ASSERT_EQ(page->Layers()->Count(), 4);
  // The block lists the text layer first, being front-most, but the polygon must land at 2 and the
  // text at 3. Appending in block order would turn the stacking upside down.
  auto* pa = vex::As<TVexLayerPolygon>(page->Layers()->Item(2));
  auto* pb = vex::As<TVexLayerText>(page->Layers()->Item(3));
  ASSERT_TRUE(pa && pb);  // the order of the copied layers stays
  EXPECT_EQ(pa->Location(), Moved(a->Location(), 10));
  EXPECT_EQ(pb->Location(), Moved(b->Location(), 10));
  EXPECT_EQ(pb->Text()->Text(), "Привет");
  // The pasted layers replace the selection, which is why the original a goes back to ldm_None
  // below.
  EXPECT_EQ(Active(), (std::vector<TVexObject*>{pb, pa}));
  EXPECT_EQ(pa->DragMode(), ldm_MultyTransform);
  EXPECT_EQ(a->DragMode(), ldm_None);
  EXPECT_GT(layerEvents, 0);

  ASSERT_TRUE(view->Paste(20));  // the clipboard still holds them
  ASSERT_EQ(page->Layers()->Count(), 6);
  // The offset counts from the copied coordinates and not from the previous paste: this one is at
  // a plus 20, which is (30, 30, 70, 70), and not at plus 30.
  EXPECT_EQ(vex::As<TVexLayer>(page->Layers()->Item(4))->Location(), Moved(a->Location(), 20));
  EXPECT_EQ(view->ActiveLayers()->Count(), 2);

  // One undo takes a paste back.
  view->History->Undo();
  // Undoing a paste marks the layers as deleted and leaves them in the page's list, so they are
  // still found at 4 and 5. Count alone would not show the undo.
  EXPECT_TRUE(page->Layers()->Item(4)->Delete());
  EXPECT_TRUE(page->Layers()->Item(5)->Delete());
  // The first paste has its own entry in the history and is untouched by undoing the second.
  EXPECT_FALSE(page->Layers()->Item(3)->Delete());
}

TEST_F(VexViewEditTest, CopiedPagesPasteAtTheEndHiddenAndUnselected) {
  TVexPage* p0 = Page(0);
  AddLayer<TVexLayerPolygon>(p0, FloatRect(10, 10, 50, 50));
  // A property of a child object, set so that the paste can be seen to carry the page's fill and
  // not just its own fields.
  p0->Fill()->SetSolid(TColor32(0xFF336699));
  ASSERT_TRUE(view->Copy(vcm_ActivePage));
  EXPECT_EQ(board.Format, "VexExt - Page Collection");
  EXPECT_TRUE(view->IsPaste(vcm_ActivePage));
  // The flags combine as alternatives: one matching format is enough.
  EXPECT_TRUE(view->IsPaste(vcm_ActivePage | vcm_ActiveLayer));
  EXPECT_FALSE(view->IsPaste(vcm_ActiveLayer));
  pageEvents = 0;
  ASSERT_TRUE(view->Paste(25));
  ASSERT_EQ(view->Pages()->Count(), 2);
  TVexPage* p1 = Page(1);
  EXPECT_FALSE(p1->Visible());
  // Pasting pages also clears the selection that was there, so p0 is no longer active. A caller
  // that wants to go on working has to select a page again.
  EXPECT_TRUE(view->ActivePages()->Items().empty());
  EXPECT_EQ(p1->Location(), p0->Location());  // the offset is not used for pages
  ASSERT_EQ(p1->Layers()->Count(), 1);
  EXPECT_EQ(p1->Layers()->Item(0)->ClassName(), "TVexLayerPolygon");
  EXPECT_EQ(p1->Fill()->Solid(), TColor32(0xFF336699));
  EXPECT_FALSE(view->Copy(vcm_ActivePage));  // no page is selected now

  // A cut page is hidden and deselected; one undo brings it back.
  view->SelectPage(p1, false);
  const QByteArray before = Saved();
  // Like a cut layer, a cut page is marked as deleted and remains in the list, which keeps p1
  // valid for the checks and for the undo.
  ASSERT_TRUE(view->Cut(vcm_ActivePage));
  EXPECT_TRUE(p1->Delete());
  EXPECT_FALSE(p1->Visible());
  EXPECT_TRUE(view->ActivePages()->Items().empty());
  view->History->Undo();
  EXPECT_FALSE(p1->Delete());
  EXPECT_EQ(Saved(), before);
}

TEST_F(VexViewEditTest, UndoingACutRestoresTheLayersButNotTheSelection) {
  TVexPage* page = Page(0);
  auto* a = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  auto* b = AddLayer<TVexLayerCurve>(page, FloatRect(60, 10, 90, 50));
  // Saved before anything is selected. The view is compared with this after the undo, when the
  // selection is empty again.
  const QByteArray before = Saved();
  view->SelectLayer(a, true);
  view->SelectLayer(b, true);
  const int notes = view->History->Count();
  ASSERT_TRUE(view->Cut(vcm_ActiveLayer));
  EXPECT_TRUE(a->Delete());
  EXPECT_TRUE(b->Delete());
  EXPECT_TRUE(Active().empty());
  // Two layers are cut in one entry, so a single undo has to bring both back.
  EXPECT_EQ(view->History->Count(), notes + 1);
  const QByteArray cut = Saved();
  EXPECT_NE(cut, before);
  view->History->Undo();
  EXPECT_FALSE(a->Delete());
  EXPECT_FALSE(b->Delete());
  EXPECT_EQ(Saved(), before);
  // The selection is not part of what undo restores: the layers return unselected, and a caller
  // must select them again to act on them.
  EXPECT_TRUE(Active().empty());
  view->History->Redo();
  EXPECT_EQ(Saved(), cut);
  // What was cut pastes back.
  view->History->Undo();
  ASSERT_TRUE(view->Paste(0));
  // The two restored layers and two pasted copies. Undo and redo work on the document and leave
  // the clipboard's block as the cut wrote it.
  EXPECT_EQ(page->Layers()->Count(), 4);
}

TEST_F(VexViewEditTest, ARefusedClipboardMakesCopyAndCutFail) {
  auto* a = AddLayer<TVexLayerPolygon>(Page(0), FloatRect(10, 10, 50, 50));
  view->SelectLayer(a, false);
  board.RefuseSet = true;
  EXPECT_FALSE(view->Copy(vcm_ActiveLayer));
  EXPECT_FALSE(view->Cut(vcm_ActiveLayer));
  // The cut must not delete a layer it could not put on the clipboard, or the layer would be gone
  // from both places.
  EXPECT_FALSE(a->Delete());
  // A view may have no clipboard at all. Copying, pasting and asking whether a paste is possible
  // then simply answer false.
  view->SetClipboard(nullptr);
  EXPECT_FALSE(view->Copy(vcm_ActiveLayer));
  EXPECT_FALSE(view->Paste(0));
  EXPECT_FALSE(view->IsPaste(vcm_ActivePage | vcm_ActiveLayer));
}

TEST_F(VexViewEditTest, LayersTravelThroughTheSystemClipboard) {
  TVexPage* page = Page(0);
  auto* a = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  view->SetClipboard(vex::widgets::SystemClipboard());
  view->SelectLayer(a, false);
  ASSERT_TRUE(view->Copy(vcm_ActiveLayer));
  // The clipboard owns this object, so the test reads it and does not delete it.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-vexext-layer-collection")));
  EXPECT_TRUE(view->IsPaste(vcm_ActiveLayer));
  ASSERT_TRUE(view->Paste(5));
  ASSERT_EQ(page->Layers()->Count(), 2);
  EXPECT_EQ(vex::As<TVexLayer>(page->Layers()->Item(1))->Position(), FloatRect(15, 15, 55, 55));
  // Empties the real clipboard, which proves that IsPaste asks it afresh and also leaves no test
  // data behind.
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(view->IsPaste(vcm_ActiveLayer));

  // A window hands its view the system clipboard, and leaves one it was given.
  TVexView* shown = vexCreate<TVexView>(nullptr);
  {
    // The inner scope ends the window before the views it showed are freed. It lets go of its view
    // first, through SetView(nullptr).
    VexViewWidget window;
    window.SetView(shown);
    EXPECT_EQ(shown->Clipboard(), vex::widgets::SystemClipboard());
    window.SetView(view);
    EXPECT_EQ(view->Clipboard(), vex::widgets::SystemClipboard());
    view->SetClipboard(&board);
    window.SetView(view);
    EXPECT_EQ(view->Clipboard(), &board);
    window.SetView(nullptr);
  }
  vexFree(shown);
}

TEST_F(VexViewEditTest, HostileClipboardBlocksAreHarmless) {
  TVexPage* page = Page(0);
  auto* a = AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  view->SelectLayer(a, false);
  ASSERT_TRUE(view->Copy(vcm_ActiveLayer));
  // A valid block holding one layer, used below as the base for the altered ones.
  const QByteArray good = board.Data;
  const QString layers = vex::kLayerCollectionFormat;
  // Posts a block and pastes it, and requires the result to agree with the page: one more layer
  // when Paste says true, none when it says false. A paste that fails halfway and leaves something
  // behind is caught here.
  auto pasted = [&](const QByteArray& block) {
    board.Post(layers, block);
    const int before = page->Layers()->Count();
    const bool ok = view->Paste(0);
    EXPECT_EQ(page->Layers()->Count() - before, ok ? 1 : 0);
    return ok;
  };
  // Trailing NULs, as a block rounded up by its sender has them.
  EXPECT_TRUE(pasted(good + QByteArray(16, '\0')));
  // The entry with zero bytes inside states its length, since a plain C string would end at the
  // first of them.
  const QByteArray garbage[] = {
      QByteArray(),
      QByteArray("not xml at all"),
      QByteArray("<TVexObjectList2><TVexLayerPolygon"),
      QByteArray("\xff\xfe<\x00?\x00", 6),
      QByteArray("<TVexPage/>"),  // another root
      QByteArray(200000, '<'),
      QByteArray("<TVexObjectList2>") + QByteArray(300, '\0') + "</TVexObjectList2>",
  };
  for (const QByteArray& block : garbage) {
    SCOPED_TRACE(block.left(40).toStdString());
    // The return value is left open. What counts is that it agrees with the number of layers, and
    // the total further down shows that none of these blocks added one.
    pasted(block);
  }
  // Deeper than the reader takes.
  QByteArray deep = "<TVexObjectList2>";
  for (int i = 0; i < 1000; ++i) deep += "<TVexLayerPolygon>";
  EXPECT_FALSE(pasted(deep));

  // Only layers are taken from a layer block: a page, a view or an unknown class is skipped.
  QByteArray mixed = good;
  // Four foreign elements follow the one real layer. They are passed over one by one and do not
  // make the block fail, so pasted still sees exactly one new layer.
  mixed.replace("</TVexObjectList2>", "<TVexPage/><TVexView/><TNoSuchClass/><TVexObjectList2/></TVexObjectList2>");
  // Makes sure the closing tag was found. Otherwise the block would be the good one again and the
  // test would prove nothing.
  ASSERT_NE(mixed, good);
  EXPECT_TRUE(pasted(mixed));
  for (TVexObject* o : page->Layers()->Items()) EXPECT_TRUE(o->Is<TVexLayer>()) << o->ClassName().toStdString();
  // And only pages from a page block.
  QByteArray pages = good;
  board.Post(vex::kPageCollectionFormat, pages);
  // A layer in a block labelled as pages is skipped in the same way: the paste succeeds and makes
  // no page.
  EXPECT_TRUE(view->Paste(0));
  EXPECT_EQ(view->Pages()->Count(), 1);
  // The page paste left no page selected. Without this the next layer paste would fail for want of
  // a target and not because of its size.
  view->SelectPage(page, false);

  // Above 64 MiB the block is refused before it is read.
  QByteArray big = good;
  // The padding is white space, which is legal between elements, so the block is still a good one
  // and its length is the sole reason to refuse it. The limit's worth of spaces plus the original
  // text is just above the limit.
  big.replace("<TVexObjectList2>", "<TVexObjectList2>" + QByteArray(vex::kMaxClipboardBlock, ' '));
  board.Post(layers, big);
  EXPECT_FALSE(view->Paste(0));
  // The first layer, the one with trailing NULs and the one from the mixed block.
  EXPECT_EQ(page->Layers()->Count(), 3);

  // Layers need a selected page to land on.
  view->UnSelectPage(true);
  board.Post(layers, good);
  EXPECT_FALSE(view->Paste(0));
}

// Emptying frees the shown page, which is hidden as it leaves the selection: a page already
// taken apart has nothing left to draw.
TEST_F(VexViewEditTest, EmptyingAViewWhosePageIsShownStartsAfresh) {
  ASSERT_EQ(view->GetActivePageCount(), 1);
  AddLayer<TVexLayerPolygon>(Page(0), FloatRect(10, 10, 50, 50));
  // The second round empties a view that Empty itself has just set up, so its own page must be as
  // easy to take apart as one that was worked on.
  for (int i = 0; i < 2; ++i) {
    view->Empty();
    ASSERT_EQ(view->Pages()->Count(), 1);
    EXPECT_EQ(Page(0)->Layers()->Count(), 0);
    EXPECT_TRUE(Page(0)->Visible());
    EXPECT_EQ(view->GetActivePage(), Page(0));
  }
}

// Wraps the members in the root element that Copy writes, so that the budget tests can post blocks
// of their own making.
QByteArray Block(const QByteArray& members) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><TVexObjectList2>" + members + "</TVexObjectList2>";
}

QByteArray Repeated(const QByteArray& member, int n) {
  QByteArray all;
  for (int i = 0; i < n; ++i) all += member;
  return all;
}

// One paste makes at most 50,000 elements' worth of objects, 2,000 graphics and 64 million pixels
// of Location (at the view's scale), judged before anything is made: above any nothing changes.
TEST_F(VexViewEditTest, APasteAboveItsBudgetIsRefusedBeforeAnythingIsMade) {
  TVexPage* page = Page(0);
  AddLayer<TVexLayerPolygon>(page, FloatRect(10, 10, 50, 50));
  view->SelectPage(page, false);
  // The pixel budget is measured at the view's scale. The sums in the table hold at scale 1, where
  // 8000 x 8000 is exactly 64,000,000.
  ASSERT_EQ(view->DesignScale(), 1);
  // Three elements, one graphic and 800 x 600 = 480,000 pixels. A thousand of them stay within the
  // first two limits but come to 480 million pixels, while ten come to 4.8 million and pass.
  const QByteArray copiedPage =
      R"(<TVexPage Location.X2="800" Location.Y2="600"><TVexFill/><TVexObjectList2/></TVexPage>)";
  struct Case {
    const char* name;
    QString format;
    QByteArray block;
    // Accepted means within the budget and not that something was made: blocks of skipped classes
    // are accepted and add nothing.
    bool accepted;
    int layers, pages;  // made by the paste
  };
  const QString layers = vex::kLayerCollectionFormat, pages = vex::kPageCollectionFormat;
  // The rows come in pairs around each limit. 8000 x 8001 is 64,008,000 pixels, just too many.
  // 49,999 unknown elements plus a polygon with one child make 50,001, which shows that nested
  // elements count while the root does not. 2,000 pages plus one polygon make 2,001 graphics.
  const Case cases[] = {
      {"one layer of 16000 x 16000", layers,
       Block(R"(<TVexLayerPolygon Location.X1="-8000" Location.Y1="-8000" Location.X2="8000" Location.Y2="8000"/>)"),
       false, 0, 0},
      {"a layer far outside any float", layers, Block(R"(<TVexLayerPolygon Location.X2="1e30" Location.Y2="1e30"/>)"),
       false, 0, 0},
      {"two small layers", layers, Block(Repeated(R"(<TVexLayerPolygon Location.X2="40" Location.Y2="30"/>)", 2)), true,
       2, 0},
      // Every graphic counts, also one that is skipped for its class: 8000 x 8000 is the bound.
      {"pixels at the bound", layers, Block(R"(<TVexPage Location.X2="8000" Location.Y2="8000"/>)"), true, 0, 0},
      {"pixels above the bound", layers, Block(R"(<TVexPage Location.X2="8000" Location.Y2="8001"/>)"), false, 0, 0},
      {"elements at the bound", layers, Block(Repeated("<TNoSuchClass/>", 50000)), true, 0, 0},
      {"elements above the bound", layers,
       Block(Repeated("<TNoSuchClass/>", 49999) + "<TVexLayerPolygon><TNoSuchClass/></TVexLayerPolygon>"), false, 0, 0},
      {"graphics at the bound", layers, Block(Repeated("<TVexPage/>", 2000)), true, 0, 0},
      {"graphics above the bound", layers, Block(Repeated("<TVexPage/>", 2000) + "<TVexLayerPolygon/>"), false, 0, 0},
      {"a thousand copied pages", pages, Block(Repeated(copiedPage, 1000)), false, 0, 0},
      {"ten copied pages", pages, Block(Repeated(copiedPage, 10)), true, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accepted pastes stay in the document, so each row is measured against the counts just before
    // it.
    const int layersBefore = page->Layers()->Count(), pagesBefore = view->Pages()->Count();
    board.Post(c.format, c.block);
    EXPECT_EQ(view->Paste(0), c.accepted);
    EXPECT_EQ(page->Layers()->Count() - layersBefore, c.layers);
    EXPECT_EQ(view->Pages()->Count() - pagesBefore, c.pages);
    EXPECT_EQ(board.Data, c.block);  // the clipboard keeps what it holds
    // An accepted page paste clears the page selection, and a layer block in a later row would
    // then be refused for having no target.
    view->SelectPage(page, false);
  }
}

// Pasted layers join the selection in one step: the event fires once, not once per layer, and
// the selection ends as selecting each with MultyMode leaves it.
TEST_F(VexViewEditTest, ManyPastedLayersAreSelectedInOneStep) {
  TVexPage* page = Page(0);
  view->SelectPage(page, false);
  // One layer and many, because a single layer gets its own drag mode and several get the shared
  // one. The second round starts with the first round's layer still on the page and selected.
  for (int n : {1, 300}) {
    SCOPED_TRACE(n);
    board.Post(vex::kLayerCollectionFormat,
               Block(Repeated(R"(<TVexLayerPolygon Location.X2="40" Location.Y2="30"/>)", n)));
    const int before = page->Layers()->Count();
    layerEvents = 0;
    ASSERT_TRUE(view->Paste(5));
    ASSERT_EQ(page->Layers()->Count(), before + n);
    EXPECT_EQ(layerEvents, 1);
    ASSERT_EQ(view->GetActiveLayerCount(), n);
    for (int i = 0; i < n; ++i) {
      // Front-most first.
      EXPECT_EQ(view->ActiveLayers()->Item(i), page->Layers()->Item(before + n - 1 - i));
      EXPECT_EQ(Layer(page, before + i)->DragMode(), n == 1 ? ldm_Transform : ldm_MultyTransform);
      // The block gives just X2 and Y2, so the left and top edges start at 0 and the offset of 5
      // turns (0, 0, 40, 30) into this.
      EXPECT_EQ(Layer(page, before + i)->Location(), FloatRect(5, 5, 45, 35));
    }
    // Layers from the earlier round must have left the selection and lost their mode.
    for (int i = 0; i < before; ++i) EXPECT_EQ(Layer(page, i)->DragMode(), ldm_None);
  }
}

TEST_F(VexViewEditTest, ADatabaseEditReachesEveryTaggedTextLayerAndIsOneUndoStep) {
  vexCreate<TVexPage>(view->Pages());
  auto* t0 = AddLayer<TVexLayerText>(Page(0), FloatRect(10, 10, 200, 60));
  auto* t1 = AddLayer<TVexLayerText>(Page(1), FloatRect(10, 10, 200, 60));
  auto* other = AddLayer<TVexLayerText>(Page(1), FloatRect(10, 70, 200, 120));
  auto* untagged = AddLayer<TVexLayerText>(Page(0), FloatRect(10, 70, 200, 120));
  TVexDatabase* db = view->NameDatabase();
  db->SetText(QStringLiteral("Title=Лето\r\nPlace=Riga\r\n"));
  // Giving a layer a tag fetches its text at once, without waiting for the next change in the
  // database.
  t0->SetDatabaseTag(QStringLiteral("Title"));
  t1->SetDatabaseTag(QStringLiteral("TITLE"));  // names compare ignoring case
  other->SetDatabaseTag(QStringLiteral("place"));
  untagged->Text()->SetText(QStringLiteral("mine"));
  EXPECT_EQ(t0->Text()->Text(), "Лето");
  EXPECT_EQ(t1->Text()->Text(), "Лето");
  EXPECT_EQ(other->Text()->Text(), "Riga");
  const QByteArray before = Saved();
  // The line breaks are written as character references. Raw ones inside an attribute would be
  // turned into spaces by an XML reader, and the entries would run together on loading.
  EXPECT_TRUE(before.contains("Database=\"Title=Лето&#13;&#10;Place=Riga&#13;&#10;\""))
      << before.left(300).toStdString();

  const int notes = view->History->Count();
  db->SetValue(QStringLiteral("title"), QStringLiteral("Осень"));
  EXPECT_EQ(t0->Text()->Text(), "Осень");
  EXPECT_EQ(t1->Text()->Text(), "Осень");
  EXPECT_EQ(other->Text()->Text(), "Riga");
  EXPECT_EQ(untagged->Text()->Text(), "mine");
  // Two layers on different pages changed their text, yet there is one entry, for the database.
  // The layers follow from it and are not recorded on their own.
  ASSERT_EQ(view->History->Count(), notes + 1);
  // The journal entry holds the whole text before and after.
  VexValue undo, redo;
  // Notes count from 0, so the old length of the journal is the index of the entry just added.
  TVexHistoryNote* note = view->History->Note(notes);
  ASSERT_TRUE(note->GetValue(view, VexKeyName(u"Database"), undo, redo));
  EXPECT_EQ(undo.ToString(), "Title=Лето\r\nPlace=Riga\r\n");
  // The new entry takes the place of the one whose name matches without regard to case. It keeps
  // its position but takes over the spelling it was set with, so Title becomes title.
  EXPECT_EQ(redo.ToString(), "title=Осень\r\nPlace=Riga\r\n");

  std::vector<TVexHistoryAction> actions;
  view->OnHistoryAction = [&](TVexObject* sender, TVexHistoryAction action) {
    EXPECT_EQ(sender, view);
    actions.push_back(action);
  };
  view->History->Undo();
  EXPECT_EQ(db->Text(), "Title=Лето\r\nPlace=Riga\r\n");
  // Putting the old text back also goes out to the tagged layers, so they need no undo of their
  // own.
  EXPECT_EQ(t0->Text()->Text(), "Лето");
  EXPECT_EQ(t1->Text()->Text(), "Лето");
  EXPECT_TRUE(Saved().contains("Database=\"Title=Лето&#13;&#10;"));
  view->History->Redo();
  EXPECT_EQ(db->Text(), "title=Осень\r\nPlace=Riga\r\n");
  EXPECT_EQ(t1->Text()->Text(), "Осень");
  EXPECT_EQ(view->History->Current(), notes + 1);
  // Undo and redo each report themselves once, in the order they were called.
  EXPECT_EQ(actions, (std::vector<TVexHistoryAction>{fha_Undo, fha_Redo}));

  // A name the database lacks gives an empty text.
  db->SetValue(QStringLiteral("Title"), QString());
  EXPECT_EQ(t0->Text()->Text(), "");
}

TEST_F(VexViewEditTest, TheDatabaseComesBackWithTheDocument) {
  auto* t = AddLayer<TVexLayerText>(Page(0), FloatRect(10, 10, 200, 60));
  view->NameDatabase()->SetText(QStringLiteral("a=1\nb=2"));
  t->SetDatabaseTag(QStringLiteral("b"));
  const QByteArray saved = Saved();
  TVexView* back = vexCreate<TVexView>(nullptr);
  TVexXml xml;
  ASSERT_TRUE(xml.LoadFromBytes(saved));
  ASSERT_TRUE(back->Load(&xml, nullptr));
  // The text went in with bare line feeds and no final break. It is kept with CR LF after each
  // entry, so it cannot be compared with the string that was set.
  EXPECT_EQ(back->NameDatabase()->Text(), "a=1\r\nb=2\r\n");
  auto* bt = vex::As<TVexLayerText>(vex::As<TVexPage>(back->Pages()->Item(0))->Layers()->Item(0));
  ASSERT_TRUE(bt);
  EXPECT_EQ(bt->Text()->Text(), "2");
  // This second view is not known to the fixture and has to be freed here, before TearDown shuts
  // the engine down.
  vexFree(back);
}

}  // namespace
