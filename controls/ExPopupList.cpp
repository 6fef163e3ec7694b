#include "controls/ExPopupList.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace {

void Forward(QEvent::Type type, uintptr_t wParam, intptr_t lParam) {
  if (QWidget* active = QApplication::activeWindow())
    QCoreApplication::postEvent(active, new TPopupListEvent(type, wParam, lParam));
}

// The parameters a popup menu's messages carry: TRUE for a popup's loop, and the closing
// select notification's flags word 0xFFFF above an item number of 0.
constexpr uintptr_t kPopupLoop = 1;
constexpr uintptr_t kClosedSelect = uintptr_t(0xFFFF) << 16;

}  // namespace

bool TExPopupList::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  if ((t == QEvent::Show || t == QEvent::Hide) && qobject_cast<QMenu*>(watched) &&
      static_cast<QWidget*>(watched)->isWindow()) {
    if (t == QEvent::Show) {
      if (FOpen++ == 0) Forward(kPopupMenuLoopEntered, kPopupLoop, 0);
    } else if (FOpen > 0 && --FOpen == 0) {
      Forward(kPopupMenuClosed, kClosedSelect, 0);
      Forward(kPopupMenuLoopLeft, kPopupLoop, 0);
    }
  }
  return QObject::eventFilter(watched, e);  // the ordinary handling always follows
}

TExPopupList& InstallExPopupList() {
  static QPointer<TExPopupList> instance;
  if (!instance) {
    instance = new TExPopupList(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(instance);
  }
  return *instance;
}
