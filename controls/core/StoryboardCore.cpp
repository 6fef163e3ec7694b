/*
 * Runs the storyboard's frame and track lists, their selection and the repaint traffic without
 * touching a screen; painting, scrolling and timers are left to hooks a derived widget overrides.
 * Edits change the list first, then ask for a new scroll range and a repaint. Both requests are
 * dropped while the lock count is above zero, and the last unlock makes them once. FFrameIndex is
 * shared by deletion, selection and EffectIndex, so code that removes frames has to keep it in
 * step.
 */
#include "controls/core/StoryboardCore.h"

#include <algorithm>
#include <cstdlib>

// Clock is kept by address and must outlive this object. The lists receive this while it is still
// being built, so their constructors must not call its virtual methods.
TStoryboardCore::TStoryboardCore(IClock& Clock) : FClock(&Clock), FFrameList(this), FTrackList(this) {}

TStoryboardCore::~TStoryboardCore() = default;

// Frames ------------------------------------------------------------------------------------

TFrame* TStoryboardCore::AddEmptyFrame() {
  TFrame* frame = FFrameList.GetFrame(FFrameList.AddEmptyFrame());
  frame->OnSelect = FOnSelectFrame;
  return frame;
}

TFrame* TStoryboardCore::InsertEmptyFrame(int Index) {
  TFrame* frame = FFrameList.GetFrame(FFrameList.InsertEmptyFrame(Index));
  // A null frame means nothing was inserted; the caller gets that null back.
  if (frame) frame->OnSelect = FOnSelectFrame;
  return frame;
}

int TStoryboardCore::AddFrame(std::unique_ptr<TFrame> Frame) {
  // The move below empties Frame, so the plain pointer is taken first. It is used again only when
  // the index shows that the list kept the frame.
  TFrame* raw = Frame.get();
  const int index = FFrameList.AddFrame(std::move(Frame));
  InvalidateComponent(true);
  UpdateScrollRange();
  if (index >= 0) raw->OnSelect = FOnSelectFrame;
  return index;
}

int TStoryboardCore::InsertFrame(int Index, std::unique_ptr<TFrame> Frame) {
  TFrame* raw = Frame.get();
  const int index = FFrameList.InsertFrame(Index, std::move(Frame));
  InvalidateComponent(true);
  UpdateScrollRange();
  if (index >= 0) raw->OnSelect = FOnSelectFrame;
  return index;
}

bool TStoryboardCore::DelFrame(int Index) {
  CancelEdit();
  const bool deleted = FFrameList.DelFrame(Index);
  if (deleted) {
    // With FFrameIndex 5, deleting frame 2 gives 4, deleting frame 5 gives -1 and deleting frame 7
    // leaves 5.
    if (FFrameIndex == Index)
      FFrameIndex = -1;
    else if (FFrameIndex > Index)
      FFrameIndex = std::max(-1, FFrameIndex - 1);
  }
  UpdateScrollRange();
  InvalidateComponent(true);
  return deleted;
}

bool TStoryboardCore::DelFrame(const TFrame* Frame) { return DelFrame(FFrameList.IndexOf(Frame)); }

bool TStoryboardCore::Clear() {
  CancelEdit();
  FFrameIndex = -1;
  const bool had = FFrameList.Count() > 0;
  FFrameList.Clear();
  UpdateScrollRange();
  InvalidateComponent(true);
  return had;
}

bool TStoryboardCore::ClearSelection() {
  CancelEdit();
  FFrameIndex = -1;
  bool deleted = false;
  // Runs from the end so that a deletion doesn't shift frames still to be checked. DelFrame stands
  // left of the || because a true deleted would otherwise skip the call after the first deletion.
  for (int i = FFrameList.Count() - 1; i >= 0; --i)
    if (FFrameList.GetFrame(i)->Select()) deleted = FFrameList.DelFrame(i) || deleted;
  InvalidateComponent(true);
  UpdateScrollRange();
  return deleted;
}

bool TStoryboardCore::MoveFrame(int OldIndex, int NewIndex) {
  const bool moved = FFrameList.MoveFrame(OldIndex, NewIndex);
  InvalidateComponent(true);
  UpdateScrollRange();
  return moved;
}

bool TStoryboardCore::MoveSelection(int OldIndex, int NewIndex) {
  const int count = FFrameList.Count();
  std::vector<bool> moves(size_t(count), false);
  bool any = false;
  // The marks are gathered before anything moves, as NewIndex counts in the old order. The
  // assignment stands left of the || so that each mark is stored even once any is true.
  for (int i = 0; i < count; ++i) any = (moves[size_t(i)] = FFrameList.GetFrame(i)->Select()) || any;
  // With nothing selected the dragged frame moves alone.
  if (!any && OldIndex >= 0 && OldIndex < count) moves[size_t(OldIndex)] = any = true;
  if (any) FFrameList.MoveBlock(moves, NewIndex);
  InvalidateComponent(true);
  UpdateScrollRange();
  return false;
}

// Selection ---------------------------------------------------------------------------------

bool TStoryboardCore::SelectAll() {
  for (int i = 0; i < FFrameList.Count(); ++i) FFrameList.GetFrame(i)->SetSelect(true);
  InvalidateComponent(true);
  return FFrameList.Count() > 0;
}

bool TStoryboardCore::DeselectAll(int IgnoreIndex) {
  for (int i = 0; i < FFrameList.Count(); ++i)
    if (i != IgnoreIndex) FFrameList.GetFrame(i)->SetSelect(false);
  InvalidateComponent(true);
  return FFrameList.Count() > 0;
}

int TStoryboardCore::IsSelect() const {
  int n = 0;
  for (int i = 0; i < FFrameList.Count(); ++i) n += FFrameList.GetFrame(i)->Select() ? 1 : 0;
  return n;
}

bool TStoryboardCore::SelectOneFrame(int Index, bool CallEvent) {
  if (FFrameList.Count() == 0) return false;
  Index = std::clamp(Index, 0, FFrameList.Count() - 1);
  DeselectAll(Index);
  TFrame* frame = FFrameList.GetFrame(Index);
  // Clearing first makes the second call a real change, even for a frame that was already
  // selected. The silent branch detaches the handler for the one call and puts it back.
  if (CallEvent) {
    frame->SetSelect(false);
    frame->SetSelect(true);
  } else {
    frame->OnSelect = nullptr;
    frame->SetSelect(true);
    frame->OnSelect = FOnSelectFrame;
  }
  SetSelectionAnchor(Index);
  MoveToFrame(Index);
  return true;
}

bool TStoryboardCore::SelectFrame(int Index, bool CallEvent) {
  bool result = false;
  if (FFrameList.Count() == 0)
    FFrameIndex = -1;
  else if (StoryBoardActive())
    result = SelectOneFrame(Index, CallEvent);
  // Runs even when no frame could be selected, so the tracks lose their selection in that case
  // too.
  DeselectTracks();
  InvalidateComponent(true);
  return result;
}

bool TStoryboardCore::SelectEffect(int Index, bool CallEvent) { return SelectFrame(Index, CallEvent); }

bool TStoryboardCore::SelectMusic(int Index) {
  bool result = false;
  // Without frames no track can be selected, even if tracks exist.
  if (FFrameList.Count() == 0) {
    FFrameIndex = -1;
  } else if (StoryBoardActive() && FTrackList.Count() > 0) {
    Index = std::clamp(Index, 0, FTrackList.Count() - 1);
    for (int i = 0; i < FFrameList.Count(); ++i) FFrameList.GetFrame(i)->SetSelect(false);
    FTrackList.GetTrack(Index)->SetSelect(true);
    ScrollToTrack(Index);
    result = true;
  }
  InvalidateComponent(true);
  return result;
}

void TStoryboardCore::DeselectTracks() { FTrackList.DeselectAll(); }

void TStoryboardCore::ScrollToFrame(int Index) {
  if (FFrameList.Count() > 0 && StoryBoardActive()) MoveToFrame(Index);
}

int TStoryboardCore::EffectIndex() const {
  const TFrame* frame = FFrameList.GetFrame(FFrameIndex);
  return frame && frame->SelectEffect() ? FFrameIndex : -1;
}

// Frames already in the list are given the new handler too, so it may be set before or after
// loading.
void TStoryboardCore::SetOnSelectFrame(TStoryboardNotifyEvent Value) {
  FOnSelectFrame = std::move(Value);
  for (int i = 0; i < FFrameList.Count(); ++i) FFrameList.GetFrame(i)->OnSelect = FOnSelectFrame;
}

// Lock, ratio, repaint ----------------------------------------------------------------------

void TStoryboardCore::LockOnChange() { ++FOnChageLock; }

void TStoryboardCore::UnlockOnChange() {
  --FOnChageLock;
  // Locks nest: after two locks the first unlock leaves 1 and does nothing more. A surplus unlock
  // is brought back to 0, so the next lock still counts as 1.
  if (FOnChageLock <= 0) {
    FOnChageLock = 0;
    UpdateScrollRange();
    InvalidateComponent(true);
  }
}

void TStoryboardCore::UpdateScrollRange() {
  if (FOnChageLock > 0) return;
  DoUpdateScrollRange();
}

// Every opened project sets the ratio again; recomposing the cell pictures for the same
// ratio cost as much as painting the storyboard.
void TStoryboardCore::SetStoryBoardRatioX(int Value) {
  if (Value == FStoryBoardRatioX) return;
  FStoryBoardRatioX = Value;
  RatioChanged();
}

void TStoryboardCore::SetStoryBoardRatioY(int Value) {
  if (Value == FStoryBoardRatioY) return;
  FStoryBoardRatioY = Value;
  RatioChanged();
}

void TStoryboardCore::InvalidateComponent(bool CheckTime) {
  // A locked change repaints once, when it is unlocked: a project's thousand cells asked the
  // clock a thousand times for nothing.
  if (FOnChageLock > 0) return;
  const int64_t now = FClock->NowMs();
  const int64_t since = now - LastInvalidate;
  // The absolute value also covers a clock that was set back. One pending timer serves all
  // requests that come in the meantime. It waits until just past the limit, since a gap equal to
  // the limit is still throttled: 10 ms after a repaint, the delay is the limit minus 9.
  if (CheckTime && std::llabs(since) <= kInvalidateThrottleMs) {
    if (!FDeferredArmed) {
      FDeferredArmed = true;
      ArmDeferredInvalidate(int(since >= 0 ? kInvalidateThrottleMs + 1 - since : kInvalidateThrottleMs + 1));
    }
    return;
  }
  DoInvalidate();
  LastInvalidate = now;
}

void TStoryboardCore::RepaintNow() {
  LastInvalidate = 0;
  InvalidateComponent(true);
}

void TStoryboardCore::DeferredInvalidateFired() {
  // The flag is cleared first so that later requests can arm the timer again. Passing false skips
  // the throttle but not the lock; under a lock the repaint is left to the last unlock.
  FDeferredArmed = false;
  InvalidateComponent(false);
}
