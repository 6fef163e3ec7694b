#pragma once
// The hourglass over a long command: set for the guard's life and restored on every way out,
// a thrown exception included. Nothing happens without a GUI application (tools, some tests).

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class TWaitCursor {
 public:
  explicit TWaitCursor(bool On = true)
      : FOn(On && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (FOn) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TWaitCursor() {
    if (FOn) QGuiApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool FOn;
};
