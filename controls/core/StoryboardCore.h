#pragma once
// The storyboard's behaviour that needs no screen: the item lists, frame operations with their
// FrameIndex rules, selection, the change lock and the repaint throttle. The widget and the test
// fake derive from it and supply the screen side through the hooks.

#include <cstdint>

#include "controls/core/IStoryboard.h"
#include "platform/core/Clock.h"

class TStoryboardCore : public IStoryboard {
 public:
  // Repaint requests with CheckTime let at most one invalidate through per this many ms.
  static constexpr int64_t kInvalidateThrottleMs = 55;

  explicit TStoryboardCore(IClock& Clock = SystemClock());
  ~TStoryboardCore() override;

  TFrameList& FrameList() override { return FFrameList; }
  const TFrameList& FrameList() const { return FFrameList; }
  TTrackList& TrackList() override { return FTrackList; }
  const TTrackList& TrackList() const { return FTrackList; }

  TFrame* AddEmptyFrame() override;
  TFrame* InsertEmptyFrame(int Index) override;
  int AddFrame(std::unique_ptr<TFrame> Frame) override;
  int InsertFrame(int Index, std::unique_ptr<TFrame> Frame) override;
  bool DelFrame(int Index) override;
  bool DelFrame(const TFrame* Frame) override;
  bool Clear() override;
  bool ClearSelection() override;
  bool MoveFrame(int OldIndex, int NewIndex) override;
  bool MoveSelection(int OldIndex, int NewIndex) override;

  bool SelectAll() override;
  bool DeselectAll(int IgnoreIndex) override;
  int IsSelect() const override;
  bool SelectFrame(int Index, bool CallEvent) override;
  bool SelectEffect(int Index, bool CallEvent) override;
  bool SelectMusic(int Index) override;
  void DeselectTracks() override;
  void ScrollToFrame(int Index) override;

  void LockOnChange() override;
  void UnlockOnChange() override;
  int ChangeLockCount() const { return FOnChageLock; }
  // Nothing while locked; otherwise the screen side's scroll range follows the frames.
  void UpdateScrollRange();

  int StoryBoardRatioX() const override { return FStoryBoardRatioX; }
  int StoryBoardRatioY() const override { return FStoryBoardRatioY; }
  void SetStoryBoardRatioX(int Value) override;
  void SetStoryBoardRatioY(int Value) override;

  int FrameIndex() const override { return FFrameIndex; }
  void SetFrameIndex(int Value) override { FFrameIndex = Value; }
  int TrackIndex() const override { return FTrackIndex; }
  void SetTrackIndex(int Value) override { FTrackIndex = Value; }
  int EffectIndex() const override;

  const TStoryboardNotifyEvent& OnSelectFrame() const override { return FOnSelectFrame; }
  void SetOnSelectFrame(TStoryboardNotifyEvent Value) override;

  // Throttled with CheckTime: within kInvalidateThrottleMs of the last invalidate the request
  // arms one deferred invalidate for the rest of the interval, so the last change of a burst
  // still shows.
  void InvalidateComponent(bool CheckTime) override;
  // Forgets the last invalidate and repaints (pointer entering or leaving).
  void RepaintNow();
  void Invalidate() override { InvalidateComponent(false); }
  // The deferred invalidate's timer calls this.
  void DeferredInvalidateFired();
  bool DeferredInvalidateArmed() const { return FDeferredArmed; }

  IClock& Clock() const { return *FClock; }
  void SetClock(IClock& Clock) { FClock = &Clock; }

 protected:
  // Screen side. DoInvalidate schedules a repaint; ArmDeferredInvalidate calls
  // DeferredInvalidateFired once after DelayMs.
  virtual void DoInvalidate() = 0;
  virtual void ArmDeferredInvalidate(int DelayMs) = 0;
  virtual void DoUpdateScrollRange() = 0;
  // The in-place editor is closed without storing (before frames go away).
  virtual void CancelEdit() {}
  // False when the storyboard layout is not in use (then selection and scrolling do nothing).
  virtual bool StoryBoardActive() const { return true; }
  virtual void SetSelectionAnchor(int /*Index*/) {}
  virtual void MoveToFrame(int /*Index*/) {}
  // Scrolls the selected track into view.
  virtual void ScrollToTrack(int /*Index*/) {}
  virtual void RatioChanged() {}

  // The selection rule of SelectFrame and SelectEffect.
  bool SelectOneFrame(int Index, bool CallEvent);

 private:
  IClock* FClock;
  TFrameList FFrameList;
  TTrackList FTrackList;
  int FFrameIndex = -1;
  int FTrackIndex = -1;
  int FOnChageLock = 0;
  int FStoryBoardRatioX = 4;
  int FStoryBoardRatioY = 3;
  TStoryboardNotifyEvent FOnSelectFrame;
  int64_t LastInvalidate = 0;
  bool FDeferredArmed = false;
};
