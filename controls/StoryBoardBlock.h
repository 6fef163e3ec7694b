#pragma once
// The layout blocks of the storyboard control. A block knows its size, rebuilds its composed
// pictures on a resize, paints itself into the control's buffer and takes the mouse. The
// control has one: TStoryBoardBlock, which fills it.

#include <QFontMetrics>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/core/StoryboardGeometry.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

class TTimeLine;
class TFrame;

// What a press hit.
enum class TStoryBoardMouseMode { sbmNone, sbmImage, sbmEffect, sbmHintFrame, sbmMusic, sbmMusicAdd };
// Drag state: cells of this control, photos or a transition dragged in from outside.
enum class TMovingMode { mmNone, mmFrameFromComponent, mmFrame, mmEffect };

// The rectangles of one painted cell, in client coordinates.
struct TFrameImageInfo {
  int Index = -1;
  TRect FrameRect, FrameIndexRect, FrameTimeRect, FrameStarButtonRect, FrameTextButtonRect, EffectRect, EffectTimeRect;
};

// A music bar's label: its text and left edge for a bar over x = Left .. Right.
struct TMusicLabel {
  QString Text;
  int X = 0;
  int Width = 0;
};
// The file-name part of FileName ("/" or "\\" separated), shortened with "..." when the bar is
// narrower than the label, centred in the bar or in its area 40 pixels inside, and kept in view
// when the bar starts left of the view.
TMusicLabel LayoutMusicLabel(const QString& FileName, int Left, int Right, int BufferWidth, bool StartsLeftOfView,
                             const QFontMetrics& Metrics);

class TCustomBlock {
 public:
  explicit TCustomBlock(TTimeLine* Parent) : FParent(Parent) {}
  virtual ~TCustomBlock() = default;
  virtual const char* ClassName() const = 0;
  virtual int GetHeigth() const = 0;
  virtual int GetWidth() const = 0;
  virtual void Resize() = 0;
  virtual bool HitTest(int X, int Y) const = 0;
  virtual void Paint(int Top, TBitmap32& Buffer) = 0;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  virtual void MouseMove(TShiftState Shift, int X, int Y) = 0;
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;

 protected:
  TTimeLine* FParent;
};

class TBlockItems {
 public:
  explicit TBlockItems(TTimeLine* Parent) : FParent(Parent) {}
  int Count() const { return int(FList.size()); }
  TCustomBlock* GetBlock(int Index) const;
  int AddBlock(std::unique_ptr<TCustomBlock> Block);
  bool DelBlock(int Index);
  void Clear() { FList.clear(); }
  TCustomBlock* FindBlock(const char* ClassName) const;
  TCustomBlock* FindBlock(int X, int Y) const;
  // Each block paints under the ones before it.
  void Paint(TBitmap32* Buffer);
  int GetMaxWidth() const;
  void Resize();

 private:
  std::vector<std::unique_ptr<TCustomBlock>> FList;
  TTimeLine* FParent;
};

// The result of a hit test on the strip.
struct TStoryBoardHit {
  TStoryBoardMouseMode Mode = TStoryBoardMouseMode::sbmNone;
  int Index = -1;
  TPoint Point;  // relative to the hit cell
};

class TStoryBoardBlock : public TCustomBlock {
 public:
  explicit TStoryBoardBlock(TTimeLine* Parent);
  ~TStoryBoardBlock() override;

  const char* ClassName() const override { return "TStoryBoardBlock"; }
  int GetHeigth() const override;
  int GetWidth() const override;
  void Resize() override;
  bool HitTest(int, int) const override { return true; }
  void Paint(int Top, TBitmap32& Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // The geometry of the control's current state.
  TStoryBoardGeometry Geometry() const;
  TSize GetPreviewFrameSize() const { return Geometry().PreviewFrameSize(); }

  // A skin piece by its control property name ("StoryBoardFrameL" ...); nullptr for others.
  TBitmap32* Picture(const QString& PropertyName);
  const TBitmap32* Picture(const QString& PropertyName) const;
  static const std::vector<QString>& PictureNames();
  // Called after a skin piece was written: drops what was scaled from it.
  void PictureChanged() { FBackgroundTile.Delete(); }

  bool MusicBarVisible() const { return FMusicBarVisible; }
  void SetMusicBarVisible(bool Value) { FMusicBarVisible = Value; }

  // The drag ghost's picture of one cell (sky blue where nothing is drawn).
  void RenderFrameCell(int Index, TBitmap32& Target);
  // Lays the tracks over the cells' times (nothing without frames).
  void LayoutMusicTracks();
  void PaintMusicBar(int Y, TBitmap32& Buffer);
  TStoryBoardHit HitTestCell(int X, int Y) const;
  // -1 when no drag runs or no cell answers.
  int GetDropIndex() const;
  void SetMovingMode(TMovingMode Mode);
  TMovingMode MovingMode() const { return FMovingMode; }
  void SetMovingPos(TPoint Pos) { FMovingPos = Pos; }
  TPoint MovingPos() const { return FMovingPos; }
  bool SelectMusic(int Index);
  void MoveToFrame(int Index);
  void TracksMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void TracksMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

  TStoryBoardMouseMode MouseMode() const { return FMouseMode; }
  int MouseIndex() const { return FMouseIndex; }
  int MouseFrameLast() const { return FMouseFrameLast; }
  void SetMouseFrameLast(int Value) { FMouseFrameLast = Value; }
  TRect TrackAddButtonRect() const { return FTrackAddButtonRect; }

  // Composed pictures (valid after the first Resize).
  TBitmap32 FrameNormal, FrameSelect, FramePanel, FrameMove;
  TBitmap32 EffectNormal, EffectSelect, EffectPanel, EffectMove;

 private:
  struct TPictureSlot;
  static const std::vector<TPictureSlot>& Slots();
  void DeselectFrames();
  void SelectRange(int From, int To, int Hit);
  TPoint HoverPoint() const;
  void PlaceGhost();
  // The thumbnail scaled to the picture rectangle, kept until it or the size changes.
  const TBitmap32& ScaledThumbnail(const TFrame& Frame, int Width, int Height);
  // The picture part of a cell whose thumbnail is not made yet.
  void PaintPendingThumbnail(TBitmap32& Buffer, const TRect& R);
  void DrawText(TBitmap32& Buffer, const QString& Text, const TRect& R, bool Bold, TColor32 Color);

  float FEffectSize = kStoryBoardEffectSize;
  TBitmap32 FBackground, FHintBitmap;
  TPoint FMouseDown;
  int FMouseIndex = -1;
  int FMouseFrameLast = -1;
  TStoryBoardMouseMode FMouseMode = TStoryBoardMouseMode::sbmNone;
  TMovingMode FMovingMode = TMovingMode::mmNone;
  TPoint FMovingPos;
  TPoint FMovingPoint;
  TPoint FGhostPointer;  // the pointer of the last drag move, unclamped
  TBitmap32 FFrameL, FFrameC, FFrameR, FFrameSelL, FFrameSelC, FFrameSelR, FFramePanL, FFramePanC, FFramePanR,
      FFrameMoveL, FFrameMoveC, FFrameMoveR;
  TBitmap32 FEffectL, FEffectC, FEffectR, FEffectSelL, FEffectSelC, FEffectSelR, FEffectPanL, FEffectPanC, FEffectPanR,
      FEffectMoveL, FEffectMoveC, FEffectMoveR;
  TBitmap32 FStarNormal, FTextNormal, FStarNormalMove, FTextNormalMove, FStarNormalDown, FTextNormalDown, FStarOn,
      FTextOn, FStarOnMove, FTextOnMove, FStarOnDown, FTextOnDown;
  TBitmap32 FTrackLeft, FTrackCenter, FTrackRight, FTrackSplit, FTrackLeftDown, FTrackCenterDown, FTrackRightDown,
      FTrackSplitDown, FTrackLeftMove, FTrackCenterMove, FTrackRightMove, FTrackSplitMove, FTrackEnd1, FTrackEnd2,
      FTracksIcon;
  bool FMusicBarVisible = true;
  TRect FTrackAddButtonRect{-1, -1, -1, -1};
  TBitmap32 FTrackAdd, FTrackAddMove, FTrackAddDown;

  struct TScaledThumbnail {
    uint64_t Stamp = 0;
    TBitmap32 Picture;
  };
  TBitmap32 FBackgroundTile;
  std::unordered_map<const TFrame*, TScaledThumbnail> FThumbnails;
};
