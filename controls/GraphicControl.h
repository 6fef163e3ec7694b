#pragma once
// The light-weight controls of the skinned windows: child widgets that fill no background, so
// the parent shows through wherever their pictures are transparent. Every event is a nullable
// callback, so "is a handler assigned" and detaching one for a while work as the forms expect.

#include <QWidget>

#include <functional>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

class QPainter;
class QMouseEvent;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
// Raised before a control draws its own pictures.
using TPaintEvent = std::function<void(QPainter& Canvas)>;

// The keys and buttons of a Qt mouse event as a shift state (buttons as held after the event).
TShiftState ShiftStateOf(const QMouseEvent& e);
TMouseButton MouseButtonOf(Qt::MouseButton b);

// Draws Picture unscaled at (X, Y); a picture without pixels draws nothing.
void DrawPicture(QPainter& p, const TBitmap32& Picture, int X, int Y);
// Stretches Picture over Dest (nearest neighbour, as the skins are drawn pixel-exact).
void StretchPicture(QPainter& p, const TBitmap32& Picture, const TRect& Dest);

class TGraphicControl : public QWidget {
 public:
  explicit TGraphicControl(QWidget* parent = nullptr);

  TPaintEvent OnPaint;
  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  // The control's own drawing, after OnPaint.
  virtual void Paint(QPainter& p) = 0;
  // Each raises its event; overrides call them where the control's order needs it.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Click();

  // A property write: stores and repaints only a real change.
  template <typename T>
  void SetProperty(T& field, const T& value) {
    if (field == value) return;
    field = value;
    update();
  }

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  bool FClicked = false;  // a single left press is pending; its release inside clicks
};
