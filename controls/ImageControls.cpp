/*
 * Draws three skinned controls from the pictures their owner supplies. The button keeps latched,
 * pressed and hover flags, and CurrentImage picks the picture from them at paint time, so its
 * mouse overrides only change a flag and repaint. The panel takes no input of its own and chooses
 * one of three slice layouts. The scroll bar derives its thumb from size and values in
 * UpdateThumb, which has to run before FThumbX and FThumbW are read. A press starts a thumb drag
 * or timed paging, and both end in SetPosition, which raises OnChange.
 */
#include "controls/ImageControls.h"

#include <QPainter>

#include <algorithm>

#include "platform/core/Math.h"

namespace {
// "Centred vertically": the top is (height - picture height) div 2, truncating toward zero.
int CentredTop(int height, const TBitmap32& picture) { return (height - picture.Height()) / 2; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TImageButton

TImageButton::TImageButton(QWidget* parent) : TGraphicControl(parent) {
  resize(32, 32);
  // Moves with a modifier but no button held still recompute the pressed state.
  setMouseTracking(true);
}

void TImageButton::SetImage(TBitmap32& field, const TBitmap32& v) {
  field = v;
  update();
}

void TImageButton::SetDown(bool v) { SetProperty(FDown, v); }

// FDown selects the set, then the look is tried in the order disabled, pressed, hover, normal.
// Only the disabled look has a fallback, the normal picture; an empty pressed or hover picture is
// returned as it is and draws nothing.
const TBitmap32& TImageButton::CurrentImage() const {
  const TBitmap32& normal = FDown ? FNormalImage2 : FNormalImage;
  const TBitmap32& pressed = FDown ? FDownImage2 : FDownImage;
  const TBitmap32& hover = FDown ? FMoveImage2 : FMoveImage;
  const TBitmap32& disabled = FDown ? FDisabledImage2 : FDisabledImage;
  const bool enabled = isEnabled();
  if (!enabled && !disabled.Empty()) return disabled;
  if (enabled && FDowning) return pressed;
  if (enabled && FMoving) return hover;
  return normal;
}

void TImageButton::Paint(QPainter& p) {
  const TBitmap32& picture = CurrentImage();
  // A picture larger than the button stays centred through a negative offset: 40 pixels in a width
  // of 32 start at -4.
  DrawPicture(p, picture, (width() - picture.Width()) / 2, CentredTop(height(), picture));
}

// Edges count as inside: a press at exactly X = width still presses the button.
bool TImageButton::InsideWithEdges(int X, int Y) const { return X >= 0 && X <= width() && Y >= 0 && Y <= height(); }

void TImageButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Pressing another button clears the flag, until a move with the left button still held sets it
  // again.
  FDowning = Button == TMouseButton::mbLeft && InsideWithEdges(X, Y);
  update();
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TImageButton::MouseMove(TShiftState Shift, int X, int Y) {
  // With a button held, dragging off the button drops the pressed look and dragging back restores
  // it. A plain move leaves the flag alone.
  if ((Shift & ~ssDouble) != 0) {
    FDowning = (Shift & ssLeft) != 0 && InsideWithEdges(X, Y);
    update();
  }
  TGraphicControl::MouseMove(Shift, X, Y);
}

void TImageButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FDowning = false;
  update();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TImageButton::MouseEnter() {
  FMoving = true;
  update();
  TGraphicControl::MouseEnter();
}

void TImageButton::MouseLeave() {
  FMoving = false;
  update();
  TGraphicControl::MouseLeave();
}

// ---------------------------------------------------------------------------------------------
// TImagePanel

void DrawThreeSlices(QPainter& p, const TBitmap32& L, const TBitmap32& C, const TBitmap32& R, int Width, int Height) {
  DrawPicture(p, L, 0, CentredTop(Height, L));
  DrawPicture(p, R, Width - R.Width(), CentredTop(Height, R));
  const int top = CentredTop(Height, C);
  // The centre takes what the sides leave: Width 100 with sides of 10 and 12 gives it 10 to 88.
  StretchPicture(p, C, TRect(L.Width(), top, Width - R.Width(), top + C.Height()));
}

TImagePanel::TImagePanel(QWidget* parent) : TGraphicControl(parent) {}

void TImagePanel::Paint(QPainter& p) {
  const int w = width(), h = height();
  // This mode wins over FStretch. The centre keeps its size and the sides stretch to fill the
  // rest, and an odd pixel goes to the right: width 101 with a centre of 40 gives 0 to 30, 30 to
  // 70 and 70 to 101.
  if (FNotStretchCenter) {
    const int side = (w - FBackgroundC.Width()) / 2;
    StretchPicture(p, FBackgroundL, TRect(0, 0, side, FBackgroundL.Height()));
    StretchPicture(p, FBackgroundR, TRect(side + FBackgroundC.Width(), 0, w, FBackgroundR.Height()));
    DrawPicture(p, FBackgroundC, side, 0);
  } else if (FStretch) {
    StretchPicture(p, FBackgroundL, TRect(0, 0, FBackgroundL.Width(), h));
    StretchPicture(p, FBackgroundR, TRect(w - FBackgroundR.Width(), 0, w, h));
    StretchPicture(p, FBackgroundC, TRect(FBackgroundL.Width(), 0, w - FBackgroundR.Width(), h));
  } else {
    DrawThreeSlices(p, FBackgroundL, FBackgroundC, FBackgroundR, w, h);
  }
}

// ---------------------------------------------------------------------------------------------
// TImageScrollBar

TImageScrollBar::TImageScrollBar(QWidget* parent) : TGraphicControl(parent) {
  FTimerHelper.setInterval(kTimerInterval);
  FTimerHelper.setSingleShot(true);  // each tick re-arms it while paging
  QObject::connect(&FTimerHelper, &QTimer::timeout, this, [this] { TimerHelperTick(); });
  setMouseTracking(true);  // the hover look follows every move
}

void TImageScrollBar::SetMax(int32_t v) { SetProperty(FMax, v); }
void TImageScrollBar::SetPageSize(int32_t v) { SetProperty(FPageSize, v); }
void TImageScrollBar::SetLargeChange(int32_t v) { SetProperty(FLargeChange, v); }
void TImageScrollBar::SetSmallChange(int32_t v) { SetProperty(FSmallChange, v); }

void TImageScrollBar::SetPosition(int32_t v) {
  // The inner max keeps the upper bound at 0 or more, since std::clamp requires ordered bounds
  // even when FMax is negative.
  v = std::clamp(v, 0, std::max(FMax, 0));
  if (v == FPosition) return;
  FPosition = v;
  // Raised after the field is written, so a handler reads the new position, and only for a real
  // change.
  if (OnChange) OnChange(this);
  update();
}

void TImageScrollBar::UpdateThumb() {
  const int w = width();
  // The thumb must hold both end pieces plus the wider of its centre and its grip.
  const int minimum = std::max(FThumbL.Width() + FThumbC.Width() + FThumbR.Width(),
                               FThumbL.Width() + FThumbCenter.Width() + FThumbR.Width());
  // A page that shows everything (and an empty range) gets a thumb over the whole track.
  if (FMax <= 0 || FPageSize >= FMax) {
    FThumbW = std::max(w, minimum);
    FThumbX = 0;
    return;
  }
  // Width 200, Max 100 and PageSize 10 give a thumb of 20, unless the minimum is larger. Position
  // 45 then puts it at 45 / 90 * 180 = 90. The early return above keeps the divisor positive.
  FThumbW = std::max(Round(double(FPageSize) / double(FMax) * w), minimum);
  FThumbX = Round(double(FPosition) / double(FMax - FPageSize) * double(w - FThumbW));
}

bool TImageScrollBar::PointerOnThumb() const {
  return FPointerInside && FPointer.x() >= FThumbX && FPointer.x() <= FThumbX + FThumbW && FPointer.y() >= 0 &&
         FPointer.y() <= height();
}

void TImageScrollBar::Paint(QPainter& p) {
  const int h = height();
  DrawThreeSlices(p, FBackgroundL, FBackgroundC, FBackgroundR, width(), h);
  // Size and values may have changed since the last paint, and PointerOnThumb below reads the
  // thumb fields.
  UpdateThumb();
  const bool dragging = FDragMode == TScrollBarDragMode::sbdmThumb;
  const bool hover = !dragging && PointerOnThumb();
  const TBitmap32& l = dragging ? FThumbDownL : hover ? FThumbMoveL : FThumbL;
  const TBitmap32& c = dragging ? FThumbDownC : hover ? FThumbMoveC : FThumbC;
  const TBitmap32& r = dragging ? FThumbDownR : hover ? FThumbMoveR : FThumbR;
  const TBitmap32& grip = dragging ? FThumbDownCenter : hover ? FThumbMoveCenter : FThumbCenter;
  const int right = FThumbX + FThumbW;
  DrawPicture(p, l, FThumbX, CentredTop(h, l));
  DrawPicture(p, r, right - r.Width(), CentredTop(h, r));
  const int top = CentredTop(h, c);
  StretchPicture(p, c, TRect(FThumbX + l.Width(), top, right - r.Width(), top + c.Height()));
  DrawPicture(p, grip, FThumbX + (FThumbW - grip.Width()) / 2, CentredTop(h, grip));
}

void TImageScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  UpdateThumb();
  FPointer = QPoint(X, Y);
  if (X >= FThumbX && X <= FThumbX + FThumbW)
    FDragMode = TScrollBarDragMode::sbdmThumb;
  else if (X < FThumbX)
    FDragMode = TScrollBarDragMode::sbdmLeft;
  else
    FDragMode = TScrollBarDragMode::sbdmRight;
  FDragPoint = QPoint(X, Y);
  // The grab offset inside the thumb, subtracted again in MouseMove so that the thumb does not
  // jump to the pointer.
  FDx = X - FThumbX;
  if (FDragMode == TScrollBarDragMode::sbdmThumb)
    FTimerHelper.stop();
  else
    FTimerHelper.start();
  update();
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TImageScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  FPointer = QPoint(X, Y);
  FPointerInside = X >= 0 && X <= width() && Y >= 0 && Y <= height();
  if (FDragMode == TScrollBarDragMode::sbdmThumb) {
    UpdateThumb();
    const int track = width() - FThumbW;
    // A thumb that fills the track leaves nothing to divide by, so the drag is ignored. Otherwise,
    // with a track of 180, a grab offset of 5 and X at 113, the position is 108 / 180 * 90 = 54.
    // SetPosition limits drags past the ends.
    if (track > 0) SetPosition(Round(double(X - FDx) / double(track) * double(FMax - FPageSize)));
  }
  update();
  TGraphicControl::MouseMove(Shift, X, Y);
}

void TImageScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Releasing whichever button ends both dragging and paging.
  FTimerHelper.stop();
  FDragMode = TScrollBarDragMode::sbdmNone;
  update();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TImageScrollBar::MouseEnter() {
  FPointerInside = true;
  TGraphicControl::MouseEnter();
}

void TImageScrollBar::MouseLeave() {
  FPointerInside = false;
  update();
  TGraphicControl::MouseLeave();
}

void TImageScrollBar::TimerHelperTick() {
  FTimerHelper.stop();
  if (FDragMode != TScrollBarDragMode::sbdmLeft && FDragMode != TScrollBarDragMode::sbdmRight) return;
  UpdateThumb();
  const int step = FLargeChange / 4;
  // Paging goes on only until the thumb reaches the pointer, so it does not run past the place
  // being pressed.
  if (FDragMode == TScrollBarDragMode::sbdmLeft && FThumbX >= FPointer.x())
    SetPosition(FPosition - step);
  else if (FDragMode == TScrollBarDragMode::sbdmRight && FThumbX + FThumbW < FPointer.x())
    SetPosition(FPosition + step);
  // Re-armed even when no step was taken, so paging resumes if the held pointer moves further
  // away. The mode is read again because OnChange may have run code in between.
  if (FDragMode != TScrollBarDragMode::sbdmNone) FTimerHelper.start();
}
