/*
 * Implements layers that draw onto a shared buffer and the collection that owns, orders and feeds
 * them mouse events. The collection holds each layer through a unique_ptr while the layer keeps a
 * plain pointer back, and both sides must be updated together whenever a layer enters, leaves or
 * dies. Changes travel from a layer's Changed to the collection's, which calls the owner's
 * OnChange. Painting walks the list from the bottom up and hit testing from the top down, and a
 * press stores its layer in FMouseListener so that later events go to it.
 */
#include "platform/gfx/Layers.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

// Each side is rounded on its own, so rectangles that share an edge still share it afterwards.
TRect RoundRect(const TFloatRect& r) { return TRect(Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom)); }

namespace {
// Mapping() returns this by reference for layers in no collection, so it must outlive them.
const ViewMapping kIdentityMapping;

}  // namespace

// ---- TCustomLayer -------------------------------------------------------------------------

TCustomLayer::~TCustomLayer() {
  // The back pointer is still set only if the layer dies while listed; Extract and Clear reset it
  // first.
  if (FLayerCollection) FLayerCollection->Forget(this);
  // Unhooks this layer from those it watches, or they would later notify a destroyed object.
  for (TCustomLayer* w : FWatched) std::erase(w->FWatchers, this);
  FWatched.clear();
  // Watchers may drop further watches while being told; work on a copy.
  const std::vector<TCustomLayer*> watchers = std::move(FWatchers);
  FWatchers.clear();
  for (TCustomLayer* w : watchers) {
    // The link goes before the call, so the watcher no longer lists this layer when told. The
    // derived part is already destroyed here, so Notification should use the pointer for identity,
    // not as its former kind.
    std::erase(w->FWatched, this);
    w->Notification(this);
  }
}

int TCustomLayer::Index() const { return FLayerCollection ? FLayerCollection->IndexOf(this) : -1; }

void TCustomLayer::SetIndex(int index) {
  if (FLayerCollection) FLayerCollection->Move(Index(), index);
}

void TCustomLayer::BringToFront() {
  if (FLayerCollection) FLayerCollection->BringToFront(this);
}

void TCustomLayer::SendToBack() {
  if (FLayerCollection) FLayerCollection->SendToBack(this);
}

void TCustomLayer::SetVisible(bool v) {
  if (FVisible == v) return;
  FVisible = v;
  Changed();
}

TCursor TCustomLayer::CursorAt(int32_t, int32_t) const { return FCursor; }

void TCustomLayer::Paint(TBitmap32&, const ViewMapping&) {}

// The base layer has no bounds and so takes the mouse everywhere on the buffer while visible.
bool TCustomLayer::DoHitTest(int32_t, int32_t) const { return true; }

void TCustomLayer::Notification(TCustomLayer*) {}

void TCustomLayer::MouseDown(const TLayerMouseEvent& e) {
  // A copy, so a handler that deletes this layer does not destroy itself while running.
  if (const TLayerMouseHandler handler = OnMouseDown) handler(this, e);
}

void TCustomLayer::MouseMove(const TLayerMouseEvent& e) {
  if (const TLayerMouseHandler handler = OnMouseMove) handler(this, e);
}

void TCustomLayer::MouseUp(const TLayerMouseEvent& e) {
  if (const TLayerMouseHandler handler = OnMouseUp) handler(this, e);
}

void TCustomLayer::Changed() {
  if (OnChange) OnChange(this);
  if (FLayerCollection) FLayerCollection->Changed();
}

const ViewMapping& TCustomLayer::Mapping() const {
  return FLayerCollection ? FLayerCollection->Mapping() : kIdentityMapping;
}

// FWatched here and FWatchers on the other side mirror each other. Repeated requests are ignored,
// so one removal is enough and one notice is sent.
void TCustomLayer::AddNotification(TCustomLayer* other) {
  if (!other || other == this) return;
  if (std::find(FWatched.begin(), FWatched.end(), other) != FWatched.end()) return;
  FWatched.push_back(other);
  other->FWatchers.push_back(this);
}

void TCustomLayer::RemoveNotification(TCustomLayer* other) {
  if (!other) return;
  std::erase(FWatched, other);
  std::erase(other->FWatchers, this);
}

// ---- TPositionedLayer ---------------------------------------------------------------------

void TPositionedLayer::SetLocation(const TFloatRect& r) {
  if (FLocation == r) return;
  FLocation = r;
  // The hook already sees the new location, and whatever it adjusts is in place before the repaint
  // is asked for.
  DoSetLocation(r);
  Changed();
}

void TPositionedLayer::SetScaled(bool v) {
  if (FScaled == v) return;
  FScaled = v;
  Changed();
}

TFloatRect TPositionedLayer::GetAdjustedLocation(const ViewMapping& mapping) const {
  // With scale 2 and shift 10, a scaled Left of 5 lands at 20; unscaled it stays 5.
  return FScaled ? mapping.LocalToView(FLocation) : FLocation;
}

bool TPositionedLayer::DoHitTest(int32_t x, int32_t y) const {
  const TFloatRect r = GetAdjustedLocation();
  // Right and Bottom are excluded, so 10..20 takes 10 to 19 and neighbours never both claim their
  // shared edge.
  return float(x) >= r.Left && float(x) < r.Right && float(y) >= r.Top && float(y) < r.Bottom;
}

// ---- TBitmapLayer -------------------------------------------------------------------------

void TBitmapLayer::SetCropped(bool v) {
  if (FCropped == v) return;
  FCropped = v;
  Changed();
}

void TBitmapLayer::Paint(TBitmap32& buffer, const ViewMapping& mapping) {
  if (FBitmap.Empty()) return;
  const TRect dst = RoundRect(GetAdjustedLocation(mapping));
  if (dst.IsEmpty()) return;
  const TRect savedClip = buffer.ClipRect;
  TRect clip = buffer.ClipArea();
  // Without an ImageRect, cropping has no effect.
  if (FCropped && mapping.ImageRect) clip = IntersectRect(clip, *mapping.ImageRect);
  if (IntersectRect(clip, dst).IsEmpty()) return;
  buffer.ClipRect = clip;
  // dst is passed whole and the clip limits what is drawn; cutting dst itself would change the
  // stretch.
  DrawTo(FBitmap, FBitmap.BoundsRect(), buffer, dst);
  // Later layers paint on the same buffer and must not inherit this clip.
  buffer.ClipRect = savedClip;
}

bool TBitmapLayer::DoHitTest(int32_t x, int32_t y) const {
  if (!TPositionedLayer::DoHitTest(x, y)) return false;
  if (!FAlphaHit) return true;
  const TFloatRect r = GetAdjustedLocation();
  if (r.Right <= r.Left || r.Bottom <= r.Top || FBitmap.Empty()) return false;
  // Scales the position within the rectangle to a bitmap column: with Left 100, width 200 and a
  // bitmap 50 wide, x = 150 gives 12.5, so column 12.
  const int32_t bx = Trunc((float(x) - r.Left) / r.Width() * float(FBitmap.Width()));
  const int32_t by = Trunc((float(y) - r.Top) / r.Height() * float(FBitmap.Height()));
  return FBitmap.PixelS(bx, by).A() != 0;
}

// ---- TLayerCollection ---------------------------------------------------------------------

TLayerCollection::~TLayerCollection() {
  // Silenced first, because Clear reports a change and the owner may be half destroyed by now.
  OnChange = nullptr;
  Clear();
}

TCustomLayer* TLayerCollection::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

// Compares addresses without dereferencing, which is what lets Listed ask about a layer that a
// handler may have deleted.
int TLayerCollection::IndexOf(const TCustomLayer* layer) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == layer) return int(i);
  return -1;
}

TCustomLayer* TLayerCollection::Insert(int index, std::unique_ptr<TCustomLayer> layer) {
  if (!layer || layer->FLayerCollection) return nullptr;
  index = std::clamp(index, 0, Count());
  TCustomLayer* raw = layer.get();
  raw->FLayerCollection = this;
  FItems.insert(FItems.begin() + index, std::move(layer));
  Changed();
  return raw;
}

std::unique_ptr<TCustomLayer> TLayerCollection::Extract(TCustomLayer* layer) {
  const int i = IndexOf(layer);
  if (i < 0) return nullptr;
  std::unique_ptr<TCustomLayer> out = std::move(FItems[size_t(i)]);
  FItems.erase(FItems.begin() + i);
  // With the back pointer cleared, the layer can be destroyed or inserted elsewhere without
  // touching this collection.
  out->FLayerCollection = nullptr;
  if (FMouseListener == layer) FMouseListener = nullptr;
  Changed();
  return out;
}

bool TLayerCollection::Delete(int index) {
  // An index out of range gives nullptr, which Extract does not find, so the result is false.
  std::unique_ptr<TCustomLayer> gone = Extract(Items(index));
  return gone != nullptr;  // destroyed here, after it has left the list
}

bool TLayerCollection::Remove(TCustomLayer* layer) { return Delete(IndexOf(layer)); }

void TLayerCollection::Clear() {
  if (FItems.empty()) return;
  std::vector<std::unique_ptr<TCustomLayer>> items = std::move(FItems);
  FItems.clear();
  FMouseListener = nullptr;
  // All back pointers are cleared before the first layer dies, so no destructor calls Forget and
  // notified watchers see themselves as in no collection.
  for (auto& l : items) l->FLayerCollection = nullptr;
  while (!items.empty()) items.pop_back();  // top first
  Changed();
}

bool TLayerCollection::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count()) return false;
  if (curIndex == newIndex) return true;
  std::unique_ptr<TCustomLayer> l = std::move(FItems[size_t(curIndex)]);
  FItems.erase(FItems.begin() + curIndex);
  // newIndex counts after the removal: moving 0 to 2 in A B C D gives B C A D.
  FItems.insert(FItems.begin() + newIndex, std::move(l));
  Changed();
  return true;
}

// An unlisted layer has index -1, which Move rejects.
bool TLayerCollection::BringToFront(TCustomLayer* layer) { return Move(IndexOf(layer), Count() - 1); }

bool TLayerCollection::SendToBack(TCustomLayer* layer) { return Move(IndexOf(layer), 0); }

void TLayerCollection::PaintAll(TBitmap32& buffer, const ViewMapping& mapping) {
  // By index, so a layer painting cannot disturb the walk even if it reorders nothing.
  for (int i = 0; i < Count(); ++i) {
    TCustomLayer* l = FItems[size_t(i)].get();
    if (l->Visible()) l->Paint(buffer, mapping);
  }
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int32_t x, int32_t y) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TCustomLayer* l = FItems[size_t(i)].get();
    if (l->MouseEvents() && l->HitTest(x, y)) return l;
  }
  return nullptr;
}

TCustomLayer* TLayerCollection::MouseDown(const TLayerMouseEvent& e) {
  // A second press during a hold goes to the layer already holding the mouse, wherever the pointer
  // is.
  if (!FMouseListener) FMouseListener = FindLayerAtPos(e.X, e.Y);
  TCustomLayer* l = FMouseListener;
  if (l) l->MouseDown(e);
  return Listed(l);
}

TCustomLayer* TLayerCollection::MouseMove(const TLayerMouseEvent& e) {
  TCustomLayer* l = FMouseListener ? FMouseListener : FindLayerAtPos(e.X, e.Y);
  if (l) l->MouseMove(e);
  return Listed(l);
}

TCustomLayer* TLayerCollection::MouseUp(const TLayerMouseEvent& e) {
  TCustomLayer* l = FMouseListener ? FMouseListener : FindLayerAtPos(e.X, e.Y);
  // The hold ends before the handler runs, so a handler asking for MouseListener gets nullptr.
  FMouseListener = nullptr;
  if (l) l->MouseUp(e);
  return Listed(l);
}

void TLayerCollection::Forget(TCustomLayer* layer) {
  // Only reached when a layer is destroyed while still listed (not through Delete/Clear).
  const int i = IndexOf(layer);
  if (FMouseListener == layer) FMouseListener = nullptr;
  if (i >= 0) {
    // The layer is already inside its destructor, so ownership is dropped without deleting;
    // erasing the entry directly would destroy it twice.
    FItems[size_t(i)].release();
    FItems.erase(FItems.begin() + i);
  }
}
