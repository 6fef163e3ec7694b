#pragma once
// Picture controls of the skinned windows: a button with a normal and a latched set of looks,
// a panel of three slices, and a horizontal scroll bar drawn from slices. They draw only their
// pictures, so the windows look the same on every desktop.

#include <QTimer>

#include <cstdint>

#include "controls/GraphicControl.h"

class TImageButton : public TGraphicControl {
 public:
  explicit TImageButton(QWidget* parent = nullptr);

  // Writing a picture copies it and repaints. Pictures keep their alpha: a transparent pixel
  // shows the parent.
  const TBitmap32& NormalImage() const { return FNormalImage; }
  const TBitmap32& DownImage() const { return FDownImage; }
  const TBitmap32& MoveImage() const { return FMoveImage; }
  const TBitmap32& DisabledImage() const { return FDisabledImage; }
  const TBitmap32& NormalImage2() const { return FNormalImage2; }
  const TBitmap32& DownImage2() const { return FDownImage2; }
  const TBitmap32& MoveImage2() const { return FMoveImage2; }
  const TBitmap32& DisabledImage2() const { return FDisabledImage2; }
  void SetNormalImage(const TBitmap32& v) { SetImage(FNormalImage, v); }
  void SetDownImage(const TBitmap32& v) { SetImage(FDownImage, v); }
  void SetMoveImage(const TBitmap32& v) { SetImage(FMoveImage, v); }
  void SetDisabledImage(const TBitmap32& v) { SetImage(FDisabledImage, v); }
  void SetNormalImage2(const TBitmap32& v) { SetImage(FNormalImage2, v); }
  void SetDownImage2(const TBitmap32& v) { SetImage(FDownImage2, v); }
  void SetMoveImage2(const TBitmap32& v) { SetImage(FMoveImage2, v); }
  void SetDisabledImage2(const TBitmap32& v) { SetImage(FDisabledImage2, v); }

  // Latched down: the "...2" set is drawn.
  bool Down() const { return FDown; }
  void SetDown(bool v);

  bool Moving() const { return FMoving; }    // pointer inside
  bool Downing() const { return FDowning; }  // left button held inside
  // The picture a paint would draw now.
  const TBitmap32& CurrentImage() const;

 protected:
  void Paint(QPainter& p) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  void SetImage(TBitmap32& field, const TBitmap32& v);
  bool InsideWithEdges(int X, int Y) const;

  bool FMoving = false;
  bool FDowning = false;
  bool FDown = false;
  TBitmap32 FNormalImage, FDownImage, FMoveImage, FDisabledImage;
  TBitmap32 FNormalImage2, FDownImage2, FMoveImage2, FDisabledImage2;
};

class TImagePanel : public TGraphicControl {
 public:
  explicit TImagePanel(QWidget* parent = nullptr);

  // Writing a picture copies it; the caller repaints.
  const TBitmap32& BackgroundL() const { return FBackgroundL; }
  const TBitmap32& BackgroundC() const { return FBackgroundC; }
  const TBitmap32& BackgroundR() const { return FBackgroundR; }
  void SetBackgroundL(const TBitmap32& v) { FBackgroundL = v; }
  void SetBackgroundC(const TBitmap32& v) { FBackgroundC = v; }
  void SetBackgroundR(const TBitmap32& v) { FBackgroundR = v; }

  bool Stretch() const { return FStretch; }
  void SetStretch(bool v) { FStretch = v; }
  bool NotStretchCenter() const { return FNotStretchCenter; }
  void SetNotStretchCenter(bool v) { FNotStretchCenter = v; }

 protected:
  void Paint(QPainter& p) override;

 private:
  bool FStretch = false;
  bool FNotStretchCenter = false;
  TBitmap32 FBackgroundL, FBackgroundC, FBackgroundR;
};

// The three-slice track layout shared by the panel and the scroll bar: the sides unscaled and
// centred vertically, the centre stretched between them at its own height.
void DrawThreeSlices(QPainter& p, const TBitmap32& L, const TBitmap32& C, const TBitmap32& R, int Width, int Height);

enum class TScrollBarDragMode { sbdmNone, sbdmThumb, sbdmLeft, sbdmRight };

class TImageScrollBar : public TGraphicControl {
 public:
  static constexpr int kTimerInterval = 55;  // paging step while the button is held

  explicit TImageScrollBar(QWidget* parent = nullptr);

  // The fifteen pictures; writing copies, the caller repaints.
  const TBitmap32& BackgroundL() const { return FBackgroundL; }
  const TBitmap32& BackgroundC() const { return FBackgroundC; }
  const TBitmap32& BackgroundR() const { return FBackgroundR; }
  const TBitmap32& ThumbL() const { return FThumbL; }
  const TBitmap32& ThumbMoveL() const { return FThumbMoveL; }
  const TBitmap32& ThumbDownL() const { return FThumbDownL; }
  const TBitmap32& ThumbC() const { return FThumbC; }
  const TBitmap32& ThumbMoveC() const { return FThumbMoveC; }
  const TBitmap32& ThumbDownC() const { return FThumbDownC; }
  const TBitmap32& ThumbR() const { return FThumbR; }
  const TBitmap32& ThumbMoveR() const { return FThumbMoveR; }
  const TBitmap32& ThumbDownR() const { return FThumbDownR; }
  const TBitmap32& ThumbCenter() const { return FThumbCenter; }
  const TBitmap32& ThumbMoveCenter() const { return FThumbMoveCenter; }
  const TBitmap32& ThumbDownCenter() const { return FThumbDownCenter; }
  void SetBackgroundL(const TBitmap32& v) { FBackgroundL = v; }
  void SetBackgroundC(const TBitmap32& v) { FBackgroundC = v; }
  void SetBackgroundR(const TBitmap32& v) { FBackgroundR = v; }
  void SetThumbL(const TBitmap32& v) { FThumbL = v; }
  void SetThumbMoveL(const TBitmap32& v) { FThumbMoveL = v; }
  void SetThumbDownL(const TBitmap32& v) { FThumbDownL = v; }
  void SetThumbC(const TBitmap32& v) { FThumbC = v; }
  void SetThumbMoveC(const TBitmap32& v) { FThumbMoveC = v; }
  void SetThumbDownC(const TBitmap32& v) { FThumbDownC = v; }
  void SetThumbR(const TBitmap32& v) { FThumbR = v; }
  void SetThumbMoveR(const TBitmap32& v) { FThumbMoveR = v; }
  void SetThumbDownR(const TBitmap32& v) { FThumbDownR = v; }
  void SetThumbCenter(const TBitmap32& v) { FThumbCenter = v; }
  void SetThumbMoveCenter(const TBitmap32& v) { FThumbMoveCenter = v; }
  void SetThumbDownCenter(const TBitmap32& v) { FThumbDownCenter = v; }

  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  // Clamped to 0..Max; a change raises OnChange.
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t v);
  int32_t PageSize() const { return FPageSize; }
  void SetPageSize(int32_t v);
  int32_t LargeChange() const { return FLargeChange; }
  void SetLargeChange(int32_t v);
  int32_t SmallChange() const { return FSmallChange; }
  void SetSmallChange(int32_t v);

  TNotifyEvent OnChange;

  // The thumb as the geometry gives it for the current size and values (what a paint uses).
  int32_t ThumbX() const { return FThumbX; }
  int32_t ThumbW() const { return FThumbW; }
  void UpdateThumb();
  TScrollBarDragMode DragMode() const { return FDragMode; }
  QTimer& TimerHelper() { return FTimerHelper; }
  // One paging step, as the helper timer runs it while the button is held beside the thumb.
  void TimerHelperTick();

 protected:
  void Paint(QPainter& p) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  bool PointerOnThumb() const;

  int32_t FDx = 0;
  int32_t FThumbX = 0, FThumbW = 0;
  TScrollBarDragMode FDragMode = TScrollBarDragMode::sbdmNone;
  QPoint FDragPoint;
  QTimer FTimerHelper;
  TBitmap32 FBackgroundL, FBackgroundC, FBackgroundR;
  TBitmap32 FThumbL, FThumbMoveL, FThumbDownL;
  TBitmap32 FThumbC, FThumbMoveC, FThumbDownC;
  TBitmap32 FThumbR, FThumbMoveR, FThumbDownR;
  TBitmap32 FThumbCenter, FThumbMoveCenter, FThumbDownCenter;
  int32_t FMax = 100;
  int32_t FPosition = 0;
  int32_t FPageSize = 10;
  int32_t FLargeChange = 10;
  int32_t FSmallChange = 4;
  // The pointer as the control's own mouse events last saw it (the mouse is grabbed while a
  // button is held, so paging follows it outside the bar too).
  QPoint FPointer;
  bool FPointerInside = false;
};
