#pragma once
// The hourglass while a long step runs, restored however the step ends.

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
