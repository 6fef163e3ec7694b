#pragma once
// The storyboard's own small item model: one TFrame per cell and one TMusicTrack per bar of the
// music strip, in owning lists. The project model fills them; the control paints them. Nothing
// here is a widget: the items reach their control only through IStoryboardItemsHost.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"

// What may raise a storyboard notification: a frame (its selection) or the storyboard itself
// (the model re-raises the selection event with the storyboard as Sender). Handlers tell them
// apart with dynamic_cast.
class TStoryboardSender {
 public:
  virtual ~TStoryboardSender() = default;
};

using TStoryboardNotifyEvent = std::function<void(TStoryboardSender* Sender)>;

// The members of the owning control that the items use.
class IStoryboardItemsHost {
 public:
  virtual ~IStoryboardItemsHost() = default;
  // Index of the frame selected last, -1 none.
  virtual int FrameIndex() const = 0;
  virtual void SetFrameIndex(int Value) = 0;
  // Index of the selected track, -1 none.
  virtual int TrackIndex() const = 0;
  virtual void SetTrackIndex(int Value) = 0;
  // A repaint request; with CheckTime bursts are throttled.
  virtual void InvalidateComponent(bool CheckTime) = 0;
};

class TFrameList;
class TTrackList;

class TFrame : public TStoryboardSender {
 public:
  explicit TFrame(TFrameList* Parent);
  ~TFrame() override;

  TFrameList* Parent() const { return FParent; }

  bool Select() const { return FSelect; }
  void SetSelect(bool Value);
  bool SelectEffect() const { return FSelectEffect; }
  void SetSelectEffect(bool Value);

  int Duration() const { return FDuration; }
  void SetDuration(int Value);
  int EffectDuration() const { return FEffectDuration; }
  void SetEffectDuration(int Value);
  int EffectGroup() const { return FEffectGroup; }
  void SetEffectGroup(int Value);
  int EffectIndex() const { return FEffectIndex; }
  void SetEffectIndex(int Value);

  const TBitmap32& Bitmap32() const { return FBitmap32; }
  // Copies the thumbnail and gives it the draft resampler the cell painting stretches with.
  void SetBitmap32(const TBitmap32& Value);

  // Raised with the frame as Sender when the frame becomes selected.
  TStoryboardNotifyEvent OnSelect;

  bool StarEnabled = false;
  bool TextEnabled = false;
  // For the host only: the control never reads them (the name is never painted).
  QString Name;
  QString DataString;
  void* DataPointer = nullptr;  // not owned

 private:
  int IndexInParent() const;
  void RequestRepaint();

  TFrameList* FParent;
  bool FSelect = false;
  bool FSelectEffect = false;
  int FDuration = 4000;
  int FEffectDuration = 2000;
  TBitmap32 FBitmap32;
  int FEffectGroup = -1;
  int FEffectIndex = -1;
};

class TFrameList {
 public:
  explicit TFrameList(IStoryboardItemsHost* Parent);
  ~TFrameList();
  TFrameList(const TFrameList&) = delete;
  TFrameList& operator=(const TFrameList&) = delete;

  IStoryboardItemsHost* Parent() const { return FParent; }
  int Count() const { return int(FList.size()); }
  // nullptr outside 0..Count-1.
  TFrame* GetFrame(int Index) const;
  int IndexOf(const TFrame* Frame) const;

  int AddEmptyFrame();
  // The list takes the frame; nullptr gives -1.
  int AddFrame(std::unique_ptr<TFrame> Frame);
  int InsertEmptyFrame(int Index);
  // At or past the end appends; a negative index or no frame gives -1 and changes nothing.
  // The host's FrameIndex keeps naming the same frame.
  int InsertFrame(int Index, std::unique_ptr<TFrame> Frame);
  bool DelFrame(int Index);
  bool DelFrame(const TFrame* Frame);
  // False when OldIndex is outside the list or equals NewIndex; NewIndex is clamped. The host's
  // FrameIndex follows the frame it named.
  bool MoveFrame(int OldIndex, int NewIndex);
  // Takes the frames marked in Moves (one flag per frame) out in list order and puts them back
  // as one block into the gap before Gap (an index of the list before the move). The host's
  // FrameIndex follows its frame. False when Moves does not fit the list.
  bool MoveBlock(const std::vector<bool>& Moves, int Gap);
  void Clear();

 private:
  IStoryboardItemsHost* FParent;
  std::vector<std::unique_ptr<TFrame>> FList;
};

class TMusicTrack {
 public:
  explicit TMusicTrack(TTrackList* Parent);

  TTrackList* Parent() const { return FParent; }
  bool Select() const { return FSelect; }
  // At most one track of a list is selected, and the host's TrackIndex names it.
  void SetSelect(bool Value);
  void Assign(const TMusicTrack* Track);
  // min(CutEnd - CutBegin, Duration); a cut that ends before it begins counts as 0.
  int64_t PlayedLength() const;

  QString FileName;
  int64_t Duration = 0;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  double PaintX = 0;
  double PaintW = 0;
  bool IsFullShow = false;

 private:
  friend class TTrackList;
  TTrackList* FParent;
  bool FSelect = false;
};

class TTrackList {
 public:
  explicit TTrackList(IStoryboardItemsHost* Parent);
  ~TTrackList();
  TTrackList(const TTrackList&) = delete;
  TTrackList& operator=(const TTrackList&) = delete;

  IStoryboardItemsHost* Parent() const { return FParent; }
  int Count() const { return int(FList.size()); }
  TMusicTrack* GetTrack(int Index) const;
  int IndexOf(const TMusicTrack* Track) const;

  int AddTrack(std::unique_ptr<TMusicTrack> Track);
  // A negative index counts as 0; at or past the end appends.
  bool InsertTrack(int Index, std::unique_ptr<TMusicTrack> Track);
  // False when either index is outside the list.
  bool MoveTrack(int OldIndex, int NewIndex);
  // Deletes, then selects the track now at Index (or the last one).
  bool DelTrack(int Index);
  bool DelTrack(const TMusicTrack* Track);
  void Clear();
  void DeselectAll();

  // Kept here for the host; the control never reads them.
  bool FadersEnabled = true;
  int FadersStart = 3000;
  int FadersEnd = 3000;

 private:
  friend class TMusicTrack;
  // The host's TrackIndex becomes the selected track's index, or -1.
  void SyncTrackIndex();
  void Repaint();

  IStoryboardItemsHost* FParent;
  std::vector<std::unique_ptr<TMusicTrack>> FList;
};
