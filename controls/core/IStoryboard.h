#pragma once
// What the project model sees of the storyboard: its item lists and the operations that keep it
// in step with the slides and tracks. The widget (controls/TimeLine) implements it; the model
// holds a borrowed pointer, none in temporary shows. Tests use tests/support/FakeStoryboard.h.

#include <utility>

#include "controls/core/StoryboardItems.h"
#include "platform/core/Types.h"

class IStoryboard : public TStoryboardSender, public IStoryboardItemsHost {
 public:
  virtual TFrameList& FrameList() = 0;
  virtual TTrackList& TrackList() = 0;

  // Frames made here get OnSelectFrame; nothing is repainted.
  virtual TFrame* AddEmptyFrame() = 0;
  virtual TFrame* InsertEmptyFrame(int Index) = 0;
  // The storyboard takes the frame (made with FrameList() as parent); the index or -1.
  virtual int AddFrame(std::unique_ptr<TFrame> Frame) = 0;
  virtual int InsertFrame(int Index, std::unique_ptr<TFrame> Frame) = 0;
  // FrameIndex becomes -1 when it named the frame and follows a later frame down by one.
  virtual bool DelFrame(int Index) = 0;
  virtual bool DelFrame(const TFrame* Frame) = 0;
  // Every frame; FrameIndex -1; true when there were frames.
  virtual bool Clear() = 0;
  // Deletes every selected frame; FrameIndex -1; true when one was deleted.
  virtual bool ClearSelection() = 0;
  virtual bool MoveFrame(int OldIndex, int NewIndex) = 0;
  // Moves the selected frames as one block into the gap before NewIndex (counted in the list
  // before the move); OldIndex is the dragged frame, moved alone when nothing is selected.
  virtual bool MoveSelection(int OldIndex, int NewIndex) = 0;

  virtual bool SelectAll() = 0;
  virtual bool DeselectAll(int IgnoreIndex) = 0;
  // The number of selected frames.
  virtual int IsSelect() const = 0;
  // Selects one frame (clamped), deselects the tracks and repaints; CallEvent raises its
  // OnSelect even when it was selected. No frames: FrameIndex -1, false.
  virtual bool SelectFrame(int Index, bool CallEvent) = 0;
  virtual bool SelectEffect(int Index, bool CallEvent) = 0;
  virtual bool SelectMusic(int Index) = 0;
  virtual void DeselectTracks() = 0;
  virtual void ScrollToFrame(int Index) = 0;

  // While locked, the scroll range is left alone (bulk loading); the last unlock updates it.
  virtual void LockOnChange() = 0;
  virtual void UnlockOnChange() = 0;

  virtual int StoryBoardRatioX() const = 0;
  virtual int StoryBoardRatioY() const = 0;
  // Setting either lays the cells out again.
  virtual void SetStoryBoardRatioX(int Value) = 0;
  virtual void SetStoryBoardRatioY(int Value) = 0;
  // The thumbnail size the model renders for each frame.
  virtual TSize GetPreviewFrameSize() const = 0;
  // The first and last frame on screen (last below first when none is): the model makes their
  // thumbnails first.
  virtual std::pair<int, int> VisibleFrames() const { return {0, -1}; }

  // FrameIndex when that frame exists and has its transition part selected, else -1.
  virtual int EffectIndex() const = 0;
  virtual bool Focused() const = 0;
  // Gives the storyboard the keyboard focus (after the model put a new slide there).
  virtual void SetFocus() = 0;

  // Handed to every frame as its OnSelect.
  virtual const TStoryboardNotifyEvent& OnSelectFrame() const = 0;
  virtual void SetOnSelectFrame(TStoryboardNotifyEvent Value) = 0;

  // An immediate repaint.
  virtual void Invalidate() = 0;
};
