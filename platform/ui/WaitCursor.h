#pragma once
// The hourglass over a long command, restored however the command ends. Nothing without a
// graphical application (headless tools and their tests).

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class TWaitCursor {
 public:
  TWaitCursor() : FSet(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (FSet) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TWaitCursor() {
    if (FSet) QGuiApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool FSet;
};
