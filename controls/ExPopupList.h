#pragma once
// Tells the active window when a popup menu opens and closes, so a window can hold back work
// (hover hints, repaints) while a menu is up. The messages are application events posted to
// the active window before the menu's own handling goes on.

#include <QEvent>
#include <QObject>

#include <cstdint>

// Menu loop entered, menu loop left, and the menu closed (the select notification with flags
// 0xFFFF and no menu).
constexpr QEvent::Type kPopupMenuLoopEntered = QEvent::Type(0xAFFE);
constexpr QEvent::Type kPopupMenuLoopLeft = QEvent::Type(0xAFFD);
constexpr QEvent::Type kPopupMenuClosed = QEvent::Type(0xAFFF);

// One forwarded message with the two parameters it came with.
class TPopupListEvent : public QEvent {
 public:
  TPopupListEvent(QEvent::Type type, uintptr_t wParam, intptr_t lParam)
      : QEvent(type), WParam(wParam), LParam(lParam) {}
  uintptr_t WParam;
  intptr_t LParam;
};

class TExPopupList : public QObject {
 public:
  explicit TExPopupList(QObject* parent = nullptr) : QObject(parent) {}
  // Popup menus currently open.
  int OpenMenus() const { return FOpen; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  int FOpen = 0;
};

// Installs the one application-wide instance (again: the same one) on the application object.
TExPopupList& InstallExPopupList();
