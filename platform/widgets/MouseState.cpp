/*
 * Translates Qt's modifier, button and event-type flags into ss bits and a TMouseButton by plain
 * tests, keeping no state.
 */
#include "platform/widgets/MouseState.h"

#include <QMouseEvent>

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

TMouseButton MouseButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  // Whatever is neither right nor middle ends up as mbLeft, including the NoButton that a move
  // event carries.
  return TMouseButton::mbLeft;
}
