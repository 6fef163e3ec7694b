/*
 * Translates Qt's mouse and paint events into a control's own methods, which pass them on to
 * callbacks when these are set. Presses, moves and releases arrive with a button, a set of shift
 * flags and whole-pixel coordinates. A flag set by a left press and cleared by the left release
 * decides whether the release is also a click. The two picture functions draw a bitmap at its own
 * size or stretched, and draw nothing for an empty one.
 */
#include "controls/GraphicControl.h"

#include <QMouseEvent>
#include <QPainter>

// The flags combine held keys and held buttons: Ctrl with a left press gives ssCtrl and ssLeft.
// Qt's buttons() no longer holds the button just let go, so a left release comes without ssLeft.
TShiftState ShiftStateOf(const QMouseEvent& e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e.modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  if (e.type() == QEvent::MouseButtonDblClick) s |= ssDouble;
  return s;
}

// A button other than right or middle is reported as left. The click flag does not rely on this:
// it tests Qt's own button.
TMouseButton MouseButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

void DrawPicture(QPainter& p, const TBitmap32& Picture, int X, int Y) {
  if (Picture.Empty()) return;
  p.drawImage(QPoint(X, Y), Picture.View());
}

void StretchPicture(QPainter& p, const TBitmap32& Picture, const TRect& Dest) {
  if (Picture.Empty() || Dest.IsEmpty()) return;
  p.save();
  // With smoothing off, pixels are repeated or dropped but not blended; the save and restore keep
  // this setting from leaking into the caller's painter.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), Picture.View());
  p.restore();
}

TGraphicControl::TGraphicControl(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TGraphicControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (OnPaint) OnPaint(p);
  // Runs after the callback, so what it draws lies on top of the callback's drawing.
  Paint(p);
}

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TGraphicControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TGraphicControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TGraphicControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}
void TGraphicControl::Click() {
  if (OnClick) OnClick(this);
}

// The base class is not called, as it would ignore the event and let the press go on to the
// parent.
void TGraphicControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) FClicked = true;
  const QPoint pt = e->position().toPoint();
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(*e), pt.x(), pt.y());
}

// The second press of a double click arms no click, so a double click clicks once.
void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(*e), pt.x(), pt.y());
}

void TGraphicControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  MouseMove(ShiftStateOf(*e), pt.x(), pt.y());
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton && FClicked) {
    // Cleared even when the pointer has left the control, so a press dragged outside gives no
    // click and leaves nothing armed. Click runs before MouseUp, which is called in either case.
    FClicked = false;
    if (rect().contains(pt)) Click();
  }
  MouseUp(MouseButtonOf(e->button()), ShiftStateOf(*e), pt.x(), pt.y());
}

void TGraphicControl::enterEvent(QEnterEvent*) { MouseEnter(); }
void TGraphicControl::leaveEvent(QEvent*) { MouseLeave(); }
