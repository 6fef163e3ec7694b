/*
 * Teaches the property translator how to put translated texts into Qt widgets. Each registration
 * pairs a Qt class name with a callback that gets the object, a design property name and the
 * value, and answers whether it dealt with that property. Texts that form a list go through a
 * count, get and set triple instead. The callbacks keep no state and rely on being given an object
 * of the class they are registered under.
 */
#include "platform/widgets/WidgetTranslators.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

#include "platform/ui/PropertyTranslator.h"

namespace {
// Case does not matter in property names: "caption" matches "Caption".
bool Is(const QString& designProperty, const char16_t* name) {
  return designProperty.compare(QStringView(name), Qt::CaseInsensitive) == 0;
}

// Qt widgets break lines at LF only; the language texts carry CR LF.
QString ForWidget(const QString& text) {
  // CR LF has to go before the single CR; the other way round, one CR LF would turn into two line
  // breaks.
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

template <typename W>
W* As(QObject* o) {
  return qobject_cast<W*>(o);
}

// Lines of a plain or rich text box, as the memo's line list: an empty box has no line.
QStringList TextLines(const QString& plain) {
  // Splitting an empty string gives one empty piece, so without this test the count would be 1.
  if (plain.isEmpty()) return {};
  return plain.split(QLatin1Char('\n'));
}

// One template serves both text box classes because they share toPlainText and setPlainText.
// Nothing is cached: each call splits the current text again. An index out of range reads as an
// empty string and writes nothing.
template <typename Edit>
TStringListAccess MemoLines() {
  return {[](const QObject* o) { return int(TextLines(static_cast<const Edit*>(o)->toPlainText()).size()); },
          [](const QObject* o, int i) { return TextLines(static_cast<const Edit*>(o)->toPlainText()).value(i); },
          [](QObject* o, int i, const QString& v) {
            auto* e = static_cast<Edit*>(o);
            QStringList lines = TextLines(e->toPlainText());
            if (i < 0 || i >= lines.size()) return;
            lines[i] = ForWidget(v);
            e->setPlainText(lines.join(QLatin1Char('\n')));
          }};
}

// A page of a tab widget: its caption is the tab's text.
QTabWidget* TabWidgetOfPage(QWidget* page) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent. A widget without a parent drops out at the first cast, which accepts null.
  QWidget* stack = page->parentWidget();
  if (!qobject_cast<QStackedWidget*>(stack)) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// QToolBox wraps its pages in scroll areas, so the box is several levels up and the walk stops at
// the nearest one. A widget deeper inside a page reaches the same box, but indexOf gives -1 for it
// and the answer is null.
QToolBox* ToolBoxOfPage(QWidget* page) {
  for (QWidget* p = page->parentWidget(); p; p = p->parentWidget())
    if (auto* box = qobject_cast<QToolBox*>(p)) return box->indexOf(page) >= 0 ? box : nullptr;
  return nullptr;
}

void RegisterTranslators() {
  RegisterPropertyTranslator("QWidget", [](QObject* o, const QString& prop, const QString& value) {
    auto* w = As<QWidget>(o);
    if (!w || !Is(prop, u"Caption")) return false;
    if (QTabWidget* tabs = TabWidgetOfPage(w)) {
      tabs->setTabText(tabs->indexOf(w), value);
      return true;
    }
    if (QToolBox* box = ToolBoxOfPage(w)) {
      box->setItemText(box->indexOf(w), value);
      return true;
    }
    if (w->isWindow()) {
      w->setWindowTitle(value);
      return true;
    }
    // A plain child widget has nowhere to show a caption; false reports the property as not
    // handled.
    return false;
  });
  RegisterPropertyTranslator("QLabel", [](QObject* o, const QString& prop, const QString& value) {
    if (!Is(prop, u"Caption")) return false;
    As<QLabel>(o)->setText(ForWidget(value));
    return true;
  });
  RegisterPropertyTranslator("QAbstractButton", [](QObject* o, const QString& prop, const QString& value) {
    if (!Is(prop, u"Caption")) return false;
    As<QAbstractButton>(o)->setText(ForWidget(value));
    return true;
  });
  RegisterPropertyTranslator("QGroupBox", [](QObject* o, const QString& prop, const QString& value) {
    if (!Is(prop, u"Caption")) return false;
    As<QGroupBox>(o)->setTitle(value);
    return true;
  });
  RegisterPropertyTranslator("QMenu", [](QObject* o, const QString& prop, const QString& value) {
    if (!Is(prop, u"Caption")) return false;
    As<QMenu>(o)->setTitle(value);
    return true;
  });
  RegisterPropertyTranslator("QDockWidget", [](QObject* o, const QString& prop, const QString& value) {
    if (!Is(prop, u"Caption")) return false;
    As<QDockWidget>(o)->setWindowTitle(value);
    return true;
  });
  RegisterPropertyTranslator("QAction", [](QObject* o, const QString& prop, const QString& value) {
    auto* a = As<QAction>(o);
    if (Is(prop, u"Caption")) {
      // A menu item may show a key after a tab that another item carries; a translated
      // caption keeps it.
      const QString old = a->text();
      // With the old text "Open\tCtrl+O", the value "Laden" becomes "Laden\tCtrl+O"; a value with
      // a tab of its own replaces the whole text.
      const qsizetype tab = old.indexOf(QLatin1Char('\t'));
      a->setText(tab >= 0 && !value.contains(QLatin1Char('\t')) ? value + old.mid(tab) : value);
      return true;
    }
    if (Is(prop, u"Hint")) {
      // The tool tip appears at the pointer, the status tip in the window's status bar, so the
      // hint goes to both.
      a->setToolTip(value);
      a->setStatusTip(value);
      return true;
    }
    return false;
  });
  // Edit boxes have a text but no caption: a "Caption" key must not overwrite what the user
  // types.
  const auto noCaption = [](QObject*, const QString& prop, const QString&) { return Is(prop, u"Caption"); };
  // noCaption answers true without writing anything, so the key counts as handled; other
  // properties get false.
  for (const char* cls : {"QLineEdit", "QComboBox", "QAbstractSpinBox", "QPlainTextEdit", "QTextEdit"})
    RegisterPropertyTranslator(cls, noCaption);

  RegisterStringList("QPlainTextEdit", QStringLiteral("Lines"), MemoLines<QPlainTextEdit>());
  RegisterStringList("QTextEdit", QStringLiteral("Lines"), MemoLines<QTextEdit>());
  // Items are renamed in place, so the current index and the item data survive a translation.
  RegisterStringList("QComboBox", QStringLiteral("Items"),
                     {[](const QObject* o) { return static_cast<const QComboBox*>(o)->count(); },
                      [](const QObject* o, int i) { return static_cast<const QComboBox*>(o)->itemText(i); },
                      [](QObject* o, int i, const QString& v) { static_cast<QComboBox*>(o)->setItemText(i, v); }});
  // item(i) is null outside the list, so the index has to stay below the count.
  RegisterStringList(
      "QListWidget", QStringLiteral("Items"),
      {[](const QObject* o) { return static_cast<const QListWidget*>(o)->count(); },
       [](const QObject* o, int i) { return static_cast<const QListWidget*>(o)->item(i)->text(); },
       [](QObject* o, int i, const QString& v) { static_cast<QListWidget*>(o)->item(i)->setText(ForWidget(v)); }});
  RegisterStringList(
      "QTreeWidget", QStringLiteral("Columns"),
      {[](const QObject* o) { return static_cast<const QTreeWidget*>(o)->columnCount(); },
       [](const QObject* o, int i) { return static_cast<const QTreeWidget*>(o)->headerItem()->text(i); },
       [](QObject* o, int i, const QString& v) { static_cast<QTreeWidget*>(o)->headerItem()->setText(i, v); }});
  RegisterStringList("QTableWidget", QStringLiteral("Columns"),
                     {[](const QObject* o) { return static_cast<const QTableWidget*>(o)->columnCount(); },
                      [](const QObject* o, int i) {
                        // A column that was never given a header item has none to ask, so it reads
                        // as empty. Writing creates the item, which the table then owns.
                        const QTableWidgetItem* h = static_cast<const QTableWidget*>(o)->horizontalHeaderItem(i);
                        return h ? h->text() : QString();
                      },
                      [](QObject* o, int i, const QString& v) {
                        auto* t = static_cast<QTableWidget*>(o);
                        if (QTableWidgetItem* h = t->horizontalHeaderItem(i))
                          h->setText(v);
                        else
                          t->setHorizontalHeaderItem(i, new QTableWidgetItem(v));
                      }});

  SetComponentOwnerTest([](const QObject* o) {
    // Popup menus are windows too, but their items belong to the window that shows them.
    const auto* w = qobject_cast<const QWidget*>(o);
    // Dialogs and tool windows pass this test; null and objects that are not widgets fail at the
    // cast.
    return w && w->isWindow() && w->windowType() != Qt::Popup;
  });
}
}  // namespace

void InstallWidgetTranslators() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterTranslators();
}
