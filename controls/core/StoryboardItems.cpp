/*
 * Holds the frames and music tracks in owning vectors and keeps the host's indexes in step with
 * them. An item reaches the host through its list; either link may be null, and then the item only
 * changes its own state. Inserting and moving frames adjust the host's FrameIndex, while deleting
 * and clearing them leave that to the caller. For tracks the index is derived from the selection
 * flags, so it is synchronised after the flags or the order change.
 */
#include "controls/core/StoryboardItems.h"

#include <algorithm>

// TFrame ----------------------------------------------------------------------------------

TFrame::TFrame(TFrameList* Parent) : FParent(Parent) {}

TFrame::~TFrame() = default;

int TFrame::IndexInParent() const { return FParent ? FParent->IndexOf(this) : -1; }

void TFrame::RequestRepaint() {
  if (FParent && FParent->Parent()) FParent->Parent()->InvalidateComponent(true);
}

// Selecting the frame as a whole drops the selection of its effect. Other frames keep their flags,
// so a single selection is the caller's task. Deselecting leaves the host's FrameIndex alone, and
// OnSelect is raised only on the change from unselected to selected, after the state is set.
void TFrame::SetSelect(bool Value) {
  const bool old = FSelect;
  FSelect = Value;
  FSelectEffect = false;
  if (Value && FParent && FParent->Parent()) FParent->Parent()->SetFrameIndex(IndexInParent());
  if (OnSelect && FSelect && Value != old) OnSelect(this);
}

// Sets both flags together, so false deselects the frame as well. The host's FrameIndex is set for
// either value, and OnSelect compares the effect flag: going from a selected frame to its selected
// effect raises it again.
void TFrame::SetSelectEffect(bool Value) {
  const bool old = FSelectEffect;
  FSelect = Value;
  FSelectEffect = Value;
  if (FParent && FParent->Parent()) FParent->Parent()->SetFrameIndex(IndexInParent());
  if (OnSelect && FSelect && Value != old) OnSelect(this);
}

// An unchanged value asks for no repaint; a changed one makes a throttled request.
void TFrame::SetDuration(int Value) {
  if (FDuration == Value) return;
  FDuration = Value;
  RequestRepaint();
}

void TFrame::SetEffectDuration(int Value) {
  if (FEffectDuration == Value) return;
  FEffectDuration = Value;
  RequestRepaint();
}

// The effect's group and index are stored without a repaint request, unlike the durations.
void TFrame::SetEffectGroup(int Value) { FEffectGroup = Value; }

void TFrame::SetEffectIndex(int Value) { FEffectIndex = Value; }

void TFrame::SetBitmap32(const TBitmap32& Value) {
  FBitmap32.Assign(Value);
  // Set after the copy, so nothing Assign brings along can replace it.
  FBitmap32.Resampler = TResamplerType::rtDraft;
}

// TFrameList ------------------------------------------------------------------------------

TFrameList::TFrameList(IStoryboardItemsHost* Parent) : FParent(Parent) {}

TFrameList::~TFrameList() { Clear(); }

TFrame* TFrameList::GetFrame(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[size_t(Index)].get();
}

// Compares addresses from the front, so the cost grows with the list. Null gives -1, since the
// list accepts no null frames.
int TFrameList::IndexOf(const TFrame* Frame) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].get() == Frame) return int(i);
  return -1;
}

int TFrameList::AddEmptyFrame() { return AddFrame(std::make_unique<TFrame>(this)); }

// The frame's parent is not changed here, so the frame must have been constructed with this list
// for its index and repaint requests to reach the right host.
int TFrameList::AddFrame(std::unique_ptr<TFrame> Frame) {
  if (!Frame) return -1;
  FList.push_back(std::move(Frame));
  return Count() - 1;
}

int TFrameList::InsertEmptyFrame(int Index) { return InsertFrame(Index, std::make_unique<TFrame>(this)); }

int TFrameList::InsertFrame(int Index, std::unique_ptr<TFrame> Frame) {
  if (!Frame || Index < 0) return -1;
  if (Index >= Count()) return AddFrame(std::move(Frame));
  FList.insert(FList.begin() + Index, std::move(Frame));
  // With FrameIndex 2, an insert at 1 or at 2 shifts the named frame to 3. An index of -1 is below
  // every valid Index and stays.
  if (FParent && FParent->FrameIndex() >= Index) FParent->SetFrameIndex(FParent->FrameIndex() + 1);
  return Index;
}

// Destroys the frame, so pointers to it become invalid.
bool TFrameList::DelFrame(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  return true;
}

bool TFrameList::DelFrame(const TFrame* Frame) { return DelFrame(IndexOf(Frame)); }

bool TFrameList::MoveFrame(int OldIndex, int NewIndex) {
  if (OldIndex < 0 || OldIndex >= Count() || OldIndex == NewIndex) return false;
  // Clamped after the equality test: with 5 frames, moving 4 to 9 ends at 4 again, moves nothing
  // and still returns true.
  NewIndex = std::clamp(NewIndex, 0, Count() - 1);
  // Rotating shifts the frames in between by one: A B C D with 0 moved to 2 becomes B C A D.
  if (NewIndex > OldIndex)
    std::rotate(FList.begin() + OldIndex, FList.begin() + OldIndex + 1, FList.begin() + NewIndex + 1);
  else if (NewIndex < OldIndex)
    std::rotate(FList.begin() + NewIndex, FList.begin() + OldIndex, FList.begin() + OldIndex + 1);
  if (FParent) {
    // Frames between the two places moved one step against the direction of the move. In that
    // example a FrameIndex of 1 becomes 0, and 0 becomes 2.
    const int f = FParent->FrameIndex();
    if (f == OldIndex)
      FParent->SetFrameIndex(NewIndex);
    else if (OldIndex < f && f <= NewIndex)
      FParent->SetFrameIndex(f - 1);
    else if (NewIndex <= f && f < OldIndex)
      FParent->SetFrameIndex(f + 1);
  }
  return true;
}

// For A B C D E with B and D marked and Gap 3 the result is A C B D E.
bool TFrameList::MoveBlock(const std::vector<bool>& Moves, int Gap) {
  if (Moves.size() != FList.size()) return false;
  const int count = Count();
  Gap = std::clamp(Gap, 0, count);
  // Remembered by address before the pointers are moved out; the frame objects themselves stay in
  // place, so IndexOf finds the new position.
  const TFrame* named = GetFrame(FParent ? FParent->FrameIndex() : -1);
  std::vector<std::unique_ptr<TFrame>> block, result;
  for (int i = 0; i < count; ++i)
    if (Moves[size_t(i)]) block.push_back(std::move(FList[size_t(i)]));
  result.reserve(FList.size());
  // Runs one past the last frame so that a Gap equal to count puts the block at the end.
  for (int i = 0; i <= count; ++i) {
    if (i == Gap)
      for (auto& f : block) result.push_back(std::move(f));
    if (i < count && !Moves[size_t(i)]) result.push_back(std::move(FList[size_t(i)]));
  }
  FList = std::move(result);
  if (named) FParent->SetFrameIndex(IndexOf(named));
  return true;
}

// Tells the host nothing, which lets the destructor use it while the host is going away.
void TFrameList::Clear() { FList.clear(); }

// TMusicTrack -----------------------------------------------------------------------------

TMusicTrack::TMusicTrack(TTrackList* Parent) : FParent(Parent) {}

// A newly selected track clears the other flags directly, without their SetSelect, so the host is
// told once, at the end. That happens even if the value did not change.
void TMusicTrack::SetSelect(bool Value) {
  if (Value != FSelect) {
    if (FParent && Value)
      for (int i = 0; i < FParent->Count(); ++i)
        if (FParent->GetTrack(i) != this) FParent->GetTrack(i)->FSelect = false;
    FSelect = Value;
  }
  if (FParent) FParent->SyncTrackIndex();
}

void TMusicTrack::Assign(const TMusicTrack* Track) {
  if (!Track) return;
  FileName = Track->FileName;
  Duration = Track->Duration;
  CutBegin = Track->CutBegin;
  CutEnd = Track->CutEnd;
  PaintX = Track->PaintX;
  PaintW = Track->PaintW;
  // Goes through SetSelect: copying a selected track onto an unselected one of the same list takes
  // the selection from the source.
  SetSelect(Track->Select());
  IsFullShow = Track->IsFullShow;
}

// Cuts 1000 and 9000 with Duration 5000 give 5000; cuts 1000 and 500 give 0.
int64_t TMusicTrack::PlayedLength() const { return std::max<int64_t>(0, std::min(CutEnd - CutBegin, Duration)); }

// TTrackList ------------------------------------------------------------------------------

TTrackList::TTrackList(IStoryboardItemsHost* Parent) : FParent(Parent) {}

// Not Clear(), which would call a host that owns this list as a member and is already being
// destroyed.
TTrackList::~TTrackList() { FList.clear(); }

TMusicTrack* TTrackList::GetTrack(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[size_t(Index)].get();
}

int TTrackList::IndexOf(const TMusicTrack* Track) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].get() == Track) return int(i);
  return -1;
}

// The first selected track in list order counts.
void TTrackList::SyncTrackIndex() {
  if (!FParent) return;
  int selected = -1;
  for (int i = 0; i < Count() && selected < 0; ++i)
    if (FList[size_t(i)]->FSelect) selected = i;
  FParent->SetTrackIndex(selected);
}

void TTrackList::Repaint() {
  if (FParent) FParent->InvalidateComponent(true);
}

int TTrackList::AddTrack(std::unique_ptr<TMusicTrack> Track) {
  if (!Track) return -1;
  // The list adopts the track, whatever parent it was constructed with.
  Track->FParent = this;
  FList.push_back(std::move(Track));
  // A track selected before it was added must be the only one.
  if (FList.back()->FSelect) FList.back()->SetSelect(true);
  SyncTrackIndex();
  Repaint();
  return Count() - 1;
}

bool TTrackList::InsertTrack(int Index, std::unique_ptr<TMusicTrack> Track) {
  if (!Track) return false;
  Index = std::max(Index, 0);
  if (Index >= Count()) return AddTrack(std::move(Track)) >= 0;
  Track->FParent = this;
  FList.insert(FList.begin() + Index, std::move(Track));
  if (FList[size_t(Index)]->FSelect) FList[size_t(Index)]->SetSelect(true);
  SyncTrackIndex();
  Repaint();
  return true;
}

bool TTrackList::MoveTrack(int OldIndex, int NewIndex) {
  if (OldIndex < 0 || OldIndex >= Count() || NewIndex < 0 || NewIndex >= Count()) return false;
  auto track = std::move(FList[size_t(OldIndex)]);
  FList.erase(FList.begin() + OldIndex);
  // NewIndex is the place in the finished list: A B C with 0 moved to 2 shrinks to B C and becomes
  // B C A.
  FList.insert(FList.begin() + NewIndex, std::move(track));
  SyncTrackIndex();
  return true;
}

bool TTrackList::DelTrack(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  // Reset before the repaint request, as the old index may now lie past the end or name another
  // track.
  if (FParent) FParent->SetTrackIndex(-1);
  Repaint();
  if (!FList.empty()) {
    // Cleared first so that the SetSelect below sees a change. Deleting track 2 of 3 selects track
    // 1, and deleting an unselected track moves the selection too.
    for (auto& t : FList) t->FSelect = false;
    GetTrack(std::min(Index, Count() - 1))->SetSelect(true);
  }
  SyncTrackIndex();
  return true;
}

bool TTrackList::DelTrack(const TMusicTrack* Track) { return DelTrack(IndexOf(Track)); }

void TTrackList::Clear() {
  FList.clear();
  if (FParent) {
    FParent->SetTrackIndex(-1);
    Repaint();
  }
}

// All flags are off afterwards, so the index is known without a search.
void TTrackList::DeselectAll() {
  for (auto& t : FList) t->FSelect = false;
  if (FParent) FParent->SetTrackIndex(-1);
}
