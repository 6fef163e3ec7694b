#pragma once
// A painted position bar with 64-bit values: a track with a draggable thumb for the playing
// position and, in cut mode, two draggable markers bounding the kept range, at least
// MinCutSize apart. The music-trimming window shows a track's milliseconds on it.

#include <cstdint>
#include <functional>

#include "controls/GraphicControl.h"

enum class TMovingState { msNone, msProgress, msLeftCut, msRightCut };
enum class TPosBarStyle { pbsGauge, pbsTrackBar };
using TPositionEvent = std::function<void(QObject* Sender, TMovingState MovingState, int64_t NewPosition)>;

struct TPoint64 {
  int64_t X = 0, Y = 0;
  friend constexpr bool operator==(const TPoint64&, const TPoint64&) = default;
};

class TPosbar : public TGraphicControl {
 public:
  explicit TPosbar(QWidget* parent = nullptr);

  // Each write does nothing when the value is unchanged.
  int64_t Min() const { return FMin; }
  void SetMin(int64_t v);
  int64_t Max() const { return FMax; }
  void SetMax(int64_t v);
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t v);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor v);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor v);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor v);
  // The track's thickness, at least 3; the control grows to it.
  int32_t Size() const { return FSize; }
  void SetSize(int32_t v);
  bool BarVisible() const { return FBarVisible; }
  void SetBarVisible(bool v);
  bool VerticalOrientation() const { return FVertical; }
  void SetVerticalOrientation(bool v);
  TPosBarStyle Style() const { return FStyle; }
  void SetStyle(TPosBarStyle v);

  bool CutMode() const { return FCutMode; }
  void SetCutMode(bool v);
  // Kept within Min..Max with CutEnd - CutBegin >= MinCutSize as far as the range allows.
  int64_t CutBegin() const { return FCutBegin; }
  void SetCutBegin(int64_t v);
  int64_t CutEnd() const { return FCutEnd; }
  void SetCutEnd(int64_t v);
  int64_t MinCutSize() const { return FMinCutSize; }
  void SetMinCutSize(int64_t v);

  const TBitmap32& ThumbImage() const { return FThumbImage; }
  void SetThumbImage(const TBitmap32& v);  // the control takes the picture's height
  const TBitmap32& BgImage() const { return FBgImage; }
  void SetBgImage(const TBitmap32& v);  // the track picture of pbsTrackBar; sets Size
  const TBitmap32& CutLeftImage() const { return FCutLeftImage; }
  void SetCutLeftImage(const TBitmap32& v);
  const TBitmap32& CutRightImage() const { return FCutRightImage; }
  void SetCutRightImage(const TBitmap32& v);

  TPositionEvent OnChangePosBegin;
  TPositionEvent OnChangePosMoving;
  TPositionEvent OnChangePosEnd;

  // What the running drag moves, and whether one runs.
  TMovingState Moving() const { return FMoving; }
  bool IsMoving() const { return FMoving != TMovingState::msNone; }
  // Where each marker was last drawn (its top-left corner).
  TPoint64 LastCutLeft() const { return FLastCutLeft; }
  TPoint64 LastCutRight() const { return FLastCutRight; }

  // Track geometry along the bar (heights for widths when vertical).
  int64_t BarOffset() const;
  int64_t BarLength() const;
  // The value at a pixel offset along the track, clamped to Min..Max.
  int64_t PixelToValue(int64_t p) const;
  // The thumb's offset along the track as the last paint computed it.
  int64_t CurrentPos() const { return FCurrentPos; }

  bool HitCutLeft(int X, int Y);
  bool HitCutRight(int X, int Y);

 protected:
  void Paint(QPainter& p) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void ApplyCutBegin(int64_t v);
  void ApplyCutEnd(int64_t v);
  void RangeChanged();
  void RepaintUnlessDragging();
  void DragTo(int X, int Y);
  int64_t ValueToPixel(int64_t value, int64_t length) const;
  bool HitMarker(const TPoint64& corner, const TBitmap32& picture, int X, int Y);

  bool FVertical = false;
  bool FBarVisible = true;
  int64_t FCurrentPos = 0;
  int64_t FMin = 0, FMax = 100, FPosition = 50;
  TPoint FCutDxDy;
  bool FCutMode = false;
  int64_t FCutBegin = 0, FCutEnd = 100, FMinCutSize = 0;
  TBitmap32 FCutLeftImage, FCutRightImage;
  TPoint64 FLastCutLeft, FLastCutRight;
  TBitmap32 FBgImage;
  TPosBarStyle FStyle = TPosBarStyle::pbsGauge;
  TColor FBackColor = clWhite;
  TColor FForeColor = clGray;
  TColor FBorderColor = clBlack;
  int32_t FSize = 10;
  TBitmap32 FThumbImage;
  TPoint OldMousePos;
  TMovingState FMoving = TMovingState::msNone;
  int64_t FMovingPosition = 0;
};
