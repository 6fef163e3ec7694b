/*
 * Builds Qt mouse, enter, leave and drop events on the stack and sends them synchronously, so the
 * widget's handlers have run by the time a helper returns. The button and move helpers share one
 * sender and differ in the button state they pass. Coordinates are the widget's own, and the
 * sender derives the global position from them.
 */
#pragma once
// Mouse input for widget tests, delivered straight to a widget with QApplication::sendEvent.

#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace mouse {

inline void Send(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF local(x, y);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonPress, x, y, b, b);
}
inline void DoubleClick(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonDblClick, x, y, b, b);
}
// The held buttons are the state after the event, so a release names its button as the cause but
// reports none held.
inline void Release(QWidget* w, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
}
// No button causes a move, so a drag is told apart only by `held`: Press, Move with
// Qt::LeftButton, then Release.
inline void Move(QWidget* w, int x, int y, Qt::MouseButtons held = Qt::NoButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Send(w, QEvent::MouseMove, x, y, Qt::NoButton, held, mods);
}
inline void Enter(QWidget* w, int x = 0, int y = 0) {
  const QPointF local(x, y);
  QEnterEvent e(local, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
}
inline void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

// Drops files onto the widget's middle as the desktop's file manager does; whether it took them.
inline bool DropFiles(QWidget& Window, const QStringList& Files) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Data.setUrls(Urls);
  const QPointF At(Window.width() / 2.0, Window.height() / 2.0);
  QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window, &Enter);
  // A refused enter ends the drag, so the widget gets no drop event.
  if (!Enter.isAccepted()) return false;
  QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window, &Drop);
  return Drop.isAccepted();
}

}  // namespace mouse
