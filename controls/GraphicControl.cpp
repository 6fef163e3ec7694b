#include "controls/GraphicControl.h"

#include <QMouseEvent>
#include <QPainter>

void DrawPicture(QPainter& p, const TBitmap32& Picture, int X, int Y) {
  if (Picture.Empty()) return;
  p.drawImage(QPoint(X, Y), Picture.View());
}

void StretchPicture(QPainter& p, const TBitmap32& Picture, const TRect& Dest) {
  if (Picture.Empty() || Dest.IsEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), Picture.View());
  p.restore();
}

TGraphicControl::TGraphicControl(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TGraphicControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (OnPaint) OnPaint(p);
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
    FClicked = false;
    if (rect().contains(pt)) Click();
  }
  MouseUp(MouseButtonOf(e->button()), ShiftStateOf(*e), pt.x(), pt.y());
}

void TGraphicControl::enterEvent(QEnterEvent*) { MouseEnter(); }
void TGraphicControl::leaveEvent(QEvent*) { MouseLeave(); }
