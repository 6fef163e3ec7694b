// A plain selection and an unjournalled database for the view: one page shown at a time, layers
// selected alone or added, the database lines kept as they are. The full selection, arrangement,
// clipboard and database operations replace this file.
#include <algorithm>

#include "vexengine/VexLayer.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexView.h"

namespace {
// The event may be unset, and calling an empty one is what this test prevents.
void Notify(const TVexNotifyEvent& event, TVexObject* sender) {
  if (event) event(sender);
}

// Curves get polygon editing and bitmaps a transform frame; a layer of another class keeps the
// mode it has.
void SoleDragMode(TVexObject* o) {
  if (auto* curve = vex::As<TVexLayerCurve>(o))
    curve->SetDragMode(ldm_Polygon);
  else if (auto* bitmap = vex::As<TVexLayerBitmap>(o))
    bitmap->SetDragMode(ldm_Transform);
}
}  // namespace

// Returns true just when the page was newly added. With MultyMode a page already selected is
// toggled off; without it, the selection stays as it is.
bool TVexView::SelectPage(TVexObject* Page, bool MultyMode) {
  if (!Page) return false;
  VexUpdateScope scope(*this, 1);
  bool result = false;
  const bool selected = mActivePages->IndexOf(Page) >= 0;
  auto* graphic = vex::As<TVexObject5>(Page);
  if (!selected) {
    if (!MultyMode) UnSelectPage(false);
    mActivePages->Add(Page);
    if (graphic) graphic->SetVisible(true);
    result = true;
  } else if (MultyMode) {
    DeSelectPage(Page, true);
  }
  mActivePages->Sort();
  Notify(OnChangeActivePage, this);
  scope.Close();
  return result;
}

// Layers are deselected even when Page was not in the list, and that step passes its own true, so
// a layer change is signalled even with Signal false.
void TVexView::DeSelectPage(TVexObject* Page, bool Signal) {
  if (!Page) return;
  VexUpdateScope scope(*this, 1);
  if (mActivePages->IndexOf(Page) >= 0) {
    // Removed before it is hidden, so a nested call for the same page finds nothing left to do.
    mActivePages->Remove(Page);
    if (auto* graphic = vex::As<TVexObject5>(Page)) graphic->SetVisible(false);
    mActivePages->Sort();
    if (Signal) Notify(OnChangeActivePage, this);
  }
  UnSelectLayer(true);
  scope.Close();
}

// Each call takes the first page out, so the loop ends on an empty list; the inner calls stay
// silent and one event covers them all.
void TVexView::UnSelectPage(bool Signal) {
  VexUpdateScope scope(*this, 1);
  while (mActivePages->Count() > 0) DeSelectPage(mActivePages->Item(0), false);
  if (Signal) Notify(OnChangeActivePage, this);
  scope.Close();
}

bool TVexView::SelectLayer(TVexObject* Layer, bool MultyMode) {
  if (!Layer) return false;
  VexUpdateScope scope(*this, 1);
  if (mActiveLayers->IndexOf(Layer) >= 0) {
    if (MultyMode) DeSelectLayer(Layer, true);
    scope.Close();
    return false;
  }
  // The others go before the new layer is added, so the count below is 1 and it gets its sole
  // mode.
  if (!MultyMode) UnSelectLayer(false);
  mActiveLayers->Add(Layer);
  if (mActiveLayers->Count() == 1) {
    SoleDragMode(Layer);
  } else {
    // The first layer needs changing too: adding a second turns its own mode into
    // ldm_MultyTransform.
    for (TVexObject* o : mActiveLayers->Items())
      if (auto* l = vex::As<TVexLayer>(o)) l->SetDragMode(ldm_MultyTransform);
  }
  mActiveLayers->Sort();
  Notify(OnChangeActiveLayer, this);
  scope.Close();
  return true;
}

void TVexView::DeSelectLayer(TVexObject* Layer, bool Signal) {
  if (!Layer || mActiveLayers->IndexOf(Layer) < 0) return;
  VexUpdateScope scope(*this, 1);
  mActiveLayers->Remove(Layer);
  if (auto* l = vex::As<TVexLayer>(Layer)) l->SetDragMode(ldm_None);
  // Going from two layers to one gives the remaining one its sole mode back; from three to two
  // both keep the shared mode.
  if (mActiveLayers->Count() == 1) SoleDragMode(mActiveLayers->Item(0));
  mActiveLayers->Sort();
  if (Signal) Notify(OnChangeActiveLayer, this);
  scope.Close();
}

void TVexView::UnSelectLayer(bool Signal) {
  if (mActiveLayers->Count() == 0) return;
  VexUpdateScope scope(*this, 1);
  while (mActiveLayers->Count() > 0) DeSelectLayer(mActiveLayers->Item(0), false);
  if (Signal) Notify(OnChangeActiveLayer, this);
  scope.Close();
}

int TVexView::GetActivePageCount() const { return mActivePages->Count(); }
int TVexView::GetActiveLayerCount() const { return mActiveLayers->Count(); }
TVexObject* TVexView::GetActivePage() const { return mActivePages->Count() ? mActivePages->Item(0) : nullptr; }
TVexObject* TVexView::GetActiveLayer() const { return mActiveLayers->Count() ? mActiveLayers->Item(0) : nullptr; }

QStringList* TVexView::Database() { return &mDatabase; }
QString TVexView::DatabaseText() const { return mDatabase.isEmpty() ? QString() : mDatabase.join(u'\n') + u'\n'; }
// Split leaves an empty piece after a closing newline, so "a\nb\n" gives "a", "b" and "", and the
// last is dropped. Empty text gives an empty list, matching DatabaseText.
void TVexView::SetDatabaseText(const QString& Text) {
  mDatabase = Text.split(u'\n');
  if (!mDatabase.isEmpty() && mDatabase.last().isEmpty()) mDatabase.removeLast();
}

void TVexView::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  TVexGraphic::ApplyHistory(Action, Note);
}
