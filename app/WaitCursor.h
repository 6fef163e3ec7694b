#pragma once
// The hourglass over a long command: set for the guard's life and restored on every way out,
// a thrown exception included.

#include <QCursor>
#include <QGuiApplication>

class TWaitCursor {
 public:
  explicit TWaitCursor(bool On = true) : FOn(On) {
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
