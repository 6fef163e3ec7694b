// The view's editing side: which pages are shown and which layers selected, centring and
// aligning the selection, the clipboard in the two engine formats, the name database and the
// journal's outward event.
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <utility>

#include "vexengine/VexClipboard.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexDatabase.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexLayer.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexView.h"
#include "vexengine/VexXml.h"

namespace {

const VexKeyName kDatabase(u"Database");

// The drag mode of a layer selected alone; other classes keep theirs.
void SoleDragMode(TVexObject* o) {
  if (auto* curve = vex::As<TVexLayerCurve>(o))
    curve->SetDragMode(ldm_Polygon);
  else if (auto* bitmap = vex::As<TVexLayerBitmap>(o))
    bitmap->SetDragMode(ldm_Transform);
}

// The drag modes a selection gives: a layer alone its own, several layers all move together.
void SelectionDragModes(TVexObjectList2* active) {
  if (active->Count() == 1) {
    SoleDragMode(active->Item(0));
    return;
  }
  for (TVexObject* o : active->Items())
    if (auto* layer = vex::As<TVexLayer>(o)) layer->SetDragMode(ldm_MultyTransform);
}

void Fire(const TVexNotifyEvent& event, TVexObject* sender) {
  if (event) event(sender);
}

// The smallest rectangle holding both; the first of a union (First) is b as it is.
TFloatRect Unite(const TFloatRect& a, const TFloatRect& b, bool first) {
  if (first) return b;
  return TFloatRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                    std::max(a.Bottom, b.Bottom)};
}

TFloatRect Moved(const TFloatRect& r, float dx, float dy) {
  return TFloatRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// The selection saved as an engine document, as another process reads it back.
bool SaveList(TVexObjectList2* list, QByteArray& bytes) {
  TVexXml xml;
  if (!list->Save(&xml, nullptr)) return false;
  bytes = xml.SaveToBytes();
  return true;
}

// What one paste may make. A block from any process could otherwise ask for millions of objects
// or for bitmaps of gigabytes (every graphic draws into one the size of its Location). A graphic
// is counted apart, as even an empty element of one makes a score of objects. All three bounds
// are far above a real selection of hundreds of layers or pages.
constexpr int kMaxPasteElements = 50000;
constexpr int kMaxPasteGraphics = 2000;
constexpr double kMaxPastePixels = 64.0 * 1000 * 1000;

// Whether the members under Root stay within the bounds, at the view's design scale; judged from
// the notes alone, before any object is made.
bool WithinPasteBudget(const TVexXmlNote* Root, float Scale) {
  std::vector<const TVexXmlNote*> todo{Root};
  int elements = 0, graphics = 0;
  double pixels = 0;
  const double perUnit = double(Scale) * double(Scale);
  while (!todo.empty()) {
    const TVexXmlNote* note = todo.back();
    todo.pop_back();
    for (const TVexXmlNote* child : note->Elements()) {
      if (++elements > kMaxPasteElements) return false;
      const TVexClass* cls = FindEngineClass(child->Name());
      if (cls && cls->InheritsFrom(TVexGraphic1::StaticClass())) {
        if (++graphics > kMaxPasteGraphics) return false;
        const TFloatRect r = TVexGraphic1::StoredLocationOf(child);
        const double area = std::abs((double(r.Right) - r.Left) * (double(r.Bottom) - r.Top)) * perUnit;
        if (!std::isfinite(area)) return false;
        pixels += area;
        if (pixels > kMaxPastePixels) return false;
      }
      todo.push_back(child);
    }
  }
  return true;
}

// Reads a clipboard block into Into: the members of class Kind alone, so a block from another
// process can neither nest a page among layers nor a view among pages.
bool LoadList(const QByteArray& bytes, const TVexClass& Kind, float Scale, TVexObjectList2* Into) {
  TVexXml xml;
  if (!xml.LoadFromBytes(bytes) || xml.Root()->Name() != Into->ClassName()) return false;
  if (!WithinPasteBudget(xml.Root(), Scale)) return false;
  for (TVexXmlNote* child : xml.Root()->Elements()) {
    const TVexClass* cls = FindEngineClass(child->Name());
    if (!cls || !cls->InheritsFrom(Kind)) continue;
    try {
      if (auto* o = vex::As<TVexObject4>(cls->Create(Into))) o->LoadNote(child, nullptr);
    } catch (...) {  // the member is skipped; one already made stays in the list
    }
  }
  return true;
}

}  // namespace

// ---- selection

bool TVexView::SelectPage(TVexObject* Page, bool MultyMode) {
  // A page being shown here calls back when its visibility changes: that call is this one.
  if (!Page || Page == mShowingPage) return false;
  VexUpdateScope scope(*this, 1);
  bool result = false;
  const bool selected = mActivePages->IndexOf(Page) >= 0;
  auto* page = vex::As<TVexObject5>(Page);
  if (!selected) {
    if (!MultyMode) UnSelectPage(false);
    mActivePages->Add(Page);
    if (page) {
      TVexObject* const outer = std::exchange(mShowingPage, Page);
      try {
        page->SetVisible(true);
      } catch (...) {
        mShowingPage = outer;
        throw;
      }
      mShowingPage = outer;
    }
    result = true;
  } else if (MultyMode) {
    DeSelectPage(Page, true);
  }
  mActivePages->Sort();
  Fire(OnChangeActivePage, this);
  scope.Close();
  return result;
}

void TVexView::DeSelectPage(TVexObject* Page, bool Signal) {
  if (!Page) return;
  VexUpdateScope scope(*this, 1);
  if (mActivePages->IndexOf(Page) >= 0) {
    // Out of the list first, so the page's own call back here finds nothing to do.
    mActivePages->Remove(Page);
    if (auto* page = vex::As<TVexObject5>(Page)) page->SetVisible(false);
    mActivePages->Sort();
    if (Signal) Fire(OnChangeActivePage, this);
  }
  UnSelectLayer(true);
  scope.Close();
}

void TVexView::UnSelectPage(bool Signal) {
  VexUpdateScope scope(*this, 1);
  while (mActivePages->Count() > 0) DeSelectPage(mActivePages->Item(0), false);
  if (Signal) Fire(OnChangeActivePage, this);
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
  if (!MultyMode) UnSelectLayer(false);
  mActiveLayers->Add(Layer);
  SelectionDragModes(mActiveLayers);
  mActiveLayers->Sort();
  Fire(OnChangeActiveLayer, this);
  scope.Close();
  return true;
}

void TVexView::DeSelectLayer(TVexObject* Layer, bool Signal) {
  if (!Layer || mActiveLayers->IndexOf(Layer) < 0) return;
  VexUpdateScope scope(*this, 1);
  mActiveLayers->Remove(Layer);
  if (auto* layer = vex::As<TVexLayer>(Layer)) layer->SetDragMode(ldm_None);
  if (mActiveLayers->Count() == 1) SoleDragMode(mActiveLayers->Item(0));
  mActiveLayers->Sort();
  if (Signal) Fire(OnChangeActiveLayer, this);
  scope.Close();
}

void TVexView::UnSelectLayer(bool Signal) {
  if (mActiveLayers->Count() == 0) return;
  VexUpdateScope scope(*this, 1);
  // All at once, with what deselecting one by one leaves: one at a time sorts the rest each time.
  const std::vector<TVexObject*> layers = mActiveLayers->Items();
  mActiveLayers->Clear(false);
  for (TVexObject* o : layers)
    if (auto* layer = vex::As<TVexLayer>(o)) layer->SetDragMode(ldm_None);
  if (Signal) Fire(OnChangeActiveLayer, this);
  scope.Close();
}

int TVexView::GetActivePageCount() const { return mActivePages->Count(); }
int TVexView::GetActiveLayerCount() const { return mActiveLayers->Count(); }
TVexObject* TVexView::GetActivePage() const { return mActivePages->Count() ? mActivePages->Item(0) : nullptr; }
TVexObject* TVexView::GetActiveLayer() const { return mActiveLayers->Count() ? mActiveLayers->Item(0) : nullptr; }

// ---- arrangement

namespace {
// The selected layers with the union of their bounds and the extremes of their sizes.
struct Selection {
  std::vector<TVexLayer*> Layers;
  TFloatRect Union;
  float MinWidth = 0, MaxWidth = 0, MinHeight = 0, MaxHeight = 0;
  bool HasArea() const { return Union.Width() > 0 && Union.Height() > 0; }
};

Selection Arrangement(const TVexObjectList* list) {
  Selection s;
  for (TVexObject* o : list->Items()) {
    auto* layer = vex::As<TVexLayer>(o);
    if (!layer) continue;
    const TFloatRect b = layer->BoundRect();
    const bool first = s.Layers.empty();
    s.Union = Unite(s.Union, b, first);
    s.MinWidth = first ? b.Width() : std::min(s.MinWidth, b.Width());
    s.MaxWidth = first ? b.Width() : std::max(s.MaxWidth, b.Width());
    s.MinHeight = first ? b.Height() : std::min(s.MinHeight, b.Height());
    s.MaxHeight = first ? b.Height() : std::max(s.MaxHeight, b.Height());
    s.Layers.push_back(layer);
  }
  return s;
}
}  // namespace

void TVexView::GroupedChange(int Level, const std::function<void()>& Body) {
  VexUpdateScope scope(*this, Level);
  const bool grouped = History && History->BeginChange(this);
  try {
    Body();
  } catch (...) {
    if (grouped) vex::EndChangeQuietly(History);
    throw;
  }
  if (grouped) History->EndChange();
  scope.Close();
}

void TVexView::LayerCenter(const TFloatRect& Rect, TVexViewLayerCenter Mode) {
  const Selection s = Arrangement(mActiveLayers);
  if (!s.HasArea()) return;
  float dx = (Rect.Left + Rect.Right) / 2 - (s.Union.Left + s.Union.Right) / 2;
  float dy = (Rect.Top + Rect.Bottom) / 2 - (s.Union.Top + s.Union.Bottom) / 2;
  if (Mode == vlc_Vertical) dx = 0;
  if (Mode == vlc_Horizontal) dy = 0;
  GroupedChange(0, [&] {
    for (TVexLayer* layer : s.Layers) layer->SetPosition(Moved(layer->Position(), dx, dy));
  });
}

void TVexView::LayerAlign(const TFloatRect& /*Rect*/, TVexViewLayerAlign Mode) {
  const Selection s = Arrangement(mActiveLayers);
  if (!s.HasArea()) return;
  const TFloatRect& u = s.Union;
  GroupedChange(0, [&] {
    for (TVexLayer* layer : s.Layers) {
      TFloatRect p = layer->Position();
      switch (Mode) {
        case vla_Left:
          p = Moved(p, u.Left - p.Left, 0);
          break;
        case vla_Top:
          p = Moved(p, 0, u.Top - p.Top);
          break;
        case vla_Right:
          p = Moved(p, u.Right - p.Right, 0);
          break;
        case vla_Bottom:
          p = Moved(p, 0, u.Bottom - p.Bottom);
          break;
        case vla_MinWidth:
          p.Right = p.Left + s.MinWidth;
          break;
        case vla_MaxWidth:
          p.Right = p.Left + s.MaxWidth;
          break;
        case vla_MinHeight:
          p.Bottom = p.Top + s.MinHeight;
          break;
        case vla_MaxHeight:
          p.Bottom = p.Top + s.MaxHeight;
          break;
      }
      layer->SetPosition(p);
    }
  });
}

// ---- clipboard

bool TVexView::CopyList(TVexObjectList2* List, const QString& Format) {
  try {
    QByteArray bytes;
    return mClipboard && List->Count() > 0 && SaveList(List, bytes) && mClipboard->SetData(Format, bytes);
  } catch (...) {
    return false;
  }
}

bool TVexView::CopyPages() { return CopyList(mActivePages, vex::kPageCollectionFormat); }
bool TVexView::CopyLayers() { return CopyList(mActiveLayers, vex::kLayerCollectionFormat); }

bool TVexView::CutList(TVexObjectList2* List, const QString& Format) {
  if (!CopyList(List, Format)) return false;
  try {
    // One user action, one undo step.
    GroupedChange(0, [&] {
      for (TVexObject* o : std::vector<TVexObject*>(List->Items())) o->SetDelete(true);
    });
    return true;
  } catch (...) {
    return false;
  }
}

bool TVexView::CutPages() { return CutList(mActivePages, vex::kPageCollectionFormat); }
bool TVexView::CutLayers() { return CutList(mActiveLayers, vex::kLayerCollectionFormat); }

bool TVexView::PasteList(const QString& Format, const TVexClass& Kind, TVexObject* Owner,
                         const std::function<void(TVexObject*)>& Placed) {
  QByteArray bytes;
  if (!vex::ReadClipboardBlock(mClipboard, Format, bytes)) return false;
  TVexObjectList2* loaded = vexCreate<TVexObjectList2>(nullptr);
  bool result = false;
  try {
    VexUpdateScope scope(*this, 0);
    if (LoadList(bytes, Kind, DesignScale(), loaded)) {
      GroupedChange(0, [&] {
        Placed(nullptr);
        for (int i = loaded->Count() - 1; i >= 0; --i) {
          const TVexObject* member = loaded->Item(i);
          TVexObject* copy = member->VexClass().Create(Owner);
          if (!copy) continue;
          copy->Assign(member, nullptr);
          Placed(copy);
        }
      });
      result = true;
    }
    scope.Close();
  } catch (...) {
    result = false;
  }
  loaded->Clear(true);
  vexFree(loaded);
  return result;
}

bool TVexView::PastePages(float /*Offset*/) {
  return PasteList(vex::kPageCollectionFormat, TVexPage::StaticClass(), mPages, [&](TVexObject* page) {
    if (!page) UnSelectPage(false);
  });
}

bool TVexView::PasteLayers(float Offset) {
  auto* page = vex::As<TVexPage>(GetActivePage());
  if (!page) return false;
  std::vector<TVexObject*> pasted;
  const bool result = PasteList(vex::kLayerCollectionFormat, TVexLayer::StaticClass(), page, [&](TVexObject* o) {
    if (!o) {
      UnSelectLayer(false);
      return;
    }
    if (auto* g = vex::As<TVexGraphic1>(o)) g->SetLocation(Moved(g->Location(), Offset, Offset));
    pasted.push_back(o);
  });
  if (result && !pasted.empty()) SelectPasted(pasted);
  return result;
}

void TVexView::SelectPasted(const std::vector<TVexObject*>& Layers) {
  // What selecting each with MultyMode leaves, in one step: one by one sorts the whole
  // selection again for every layer.
  VexUpdateScope scope(*this, 1);
  for (TVexObject* o : Layers) mActiveLayers->Add(o);
  SelectionDragModes(mActiveLayers);
  mActiveLayers->Sort();
  Fire(OnChangeActiveLayer, this);
  scope.Close();
}

bool TVexView::Copy(TVexViewClipboardMode Mode) { return Mode == vcm_ActivePage ? CopyPages() : CopyLayers(); }

bool TVexView::Cut(TVexViewClipboardMode Mode) {
  VexUpdateScope scope(*this, 0);
  const bool result = Mode == vcm_ActivePage ? CutPages() : CutLayers();
  scope.Close();
  return result;
}

bool TVexView::Paste(float Offset) {
  if (!mClipboard) return false;
  if (mClipboard->HasFormat(vex::kPageCollectionFormat)) return PastePages(Offset);
  if (mClipboard->HasFormat(vex::kLayerCollectionFormat)) return PasteLayers(Offset);
  return false;
}

bool TVexView::IsPaste(TVexViewClipboardModes Mode) const {
  if (!mClipboard) return false;
  return ((Mode & vcm_ActivePage) && mClipboard->HasFormat(vex::kPageCollectionFormat)) ||
         ((Mode & vcm_ActiveLayer) && mClipboard->HasFormat(vex::kLayerCollectionFormat));
}

// ---- database

QStringList* TVexView::Database() { return mDatabase.List(); }
QString TVexView::DatabaseText() const { return mDatabase.Text(); }
void TVexView::SetDatabaseText(const QString& Text) { mDatabase.SetText(Text); }

void TVexView::DatabaseChanging() {
  BeginUpdate();
  mDatabaseJournal = History && History->BeginChange(this);
  if (mDatabaseJournal) History->ActiveNote()->SetValue(this, kDatabase, QString(), mDatabase.Text(), false);
}

void TVexView::DatabaseChanged() {
  const bool journal = std::exchange(mDatabaseJournal, false);
  try {
    ApplyDatabase();
    // The first old value stays: the note keeps the text from before the edit.
    if (journal && History->ActiveNote())
      History->ActiveNote()->SetValue(this, kDatabase, mDatabase.Text(), QString(), false);
  } catch (...) {}
  if (journal) vex::EndChangeQuietly(History);
  EndUpdate(2);
}

void TVexView::ApplyDatabase() {
  for (TVexObject* p : mPages->Items())
    if (auto* page = vex::As<TVexPage>(p))
      for (TVexObject* l : page->Layers()->Items())
        if (auto* text = vex::As<TVexLayerText>(l); text && !text->DatabaseTag().isEmpty())
          text->Text()->SetText(mDatabase.Value(text->DatabaseTag()));
}

void TVexView::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  TVexGraphic::ApplyHistory(Action, Note);
  VexValue text;
  if ((Action == fha_Undo || Action == fha_Redo) && Note->GetValue(this, kDatabase, Action, text))
    mDatabase.SetText(text.ToString());
}
