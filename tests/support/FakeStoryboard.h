#pragma once
// A storyboard without a screen for tests of the project model: the real item lists and frame
// rules of TStoryboardCore, with the screen side recorded instead of drawn.

#include <vector>

#include "controls/core/StoryboardCore.h"

class TFakeStoryboard : public TStoryboardCore {
 public:
  explicit TFakeStoryboard(IClock& Clock = SystemClock()) : TStoryboardCore(Clock) {}

  TSize GetPreviewFrameSize() const override { return PreviewFrameSize; }
  bool Focused() const override { return HasFocus; }
  void SetFocus() override {
    HasFocus = true;
    ++FocusRequests;
  }

  // What the screen side was asked to do.
  int InvalidateCount = 0;
  int ScrollRangeUpdates = 0;
  int CancelEditCount = 0;
  int RatioChanges = 0;
  int FocusRequests = 0;
  int Anchor = -1;
  std::vector<int> ScrolledToFrames;
  std::vector<int> ScrolledToTracks;
  std::vector<int> DeferredDelays;

  TSize PreviewFrameSize{94, 88};
  bool HasFocus = false;
  bool Active = true;  // false: as a storyboard whose layout is not in use

 protected:
  void DoInvalidate() override { ++InvalidateCount; }
  void ArmDeferredInvalidate(int DelayMs) override { DeferredDelays.push_back(DelayMs); }
  void DoUpdateScrollRange() override { ++ScrollRangeUpdates; }
  void CancelEdit() override { ++CancelEditCount; }
  bool StoryBoardActive() const override { return Active; }
  void SetSelectionAnchor(int Index) override { Anchor = Index; }
  void MoveToFrame(int Index) override { ScrolledToFrames.push_back(Index); }
  void ScrollToTrack(int Index) override { ScrolledToTracks.push_back(Index); }
  void RatioChanged() override { ++RatioChanges; }
};
