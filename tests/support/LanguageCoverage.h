#pragma once
// Finds the texts of a window that a language load left in the built-in Russian: every caption,
// title, tooltip, menu item, tab text, label, button, group box, combo item, list item, column
// caption and prompt text of the window and of everything below it. Each finding names the key
// a language file would need ("<Window>.<Component>.Caption" and the like), so a failure says
// which row is missing.
//
// A window's test builds it, loads each shipped language (ShippedLanguages) and expects
// CyrillicTexts(window) to be empty; see tests/app/LanguageCoverageTest.cpp for the table a new
// window is added to.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "tests/support/TestEnv.h"

namespace langcheck {

// The shipped languages by number (English and the six translations).
struct TShipped {
  int Number;
  const char* Title;
};
inline void PrintTo(const TShipped& L, std::ostream* Out) { *Out << L.Title; }
inline const std::vector<TShipped>& ShippedLanguages() {
  static const std::vector<TShipped> L{{0, "English.ini"}, {1, "French.ini"},  {2, "German.ini"}, {3, "Italian.ini"},
                                       {4, "Polish.ini"},  {6, "Spanish.ini"}, {7, "Czech.ini"}};
  return L;
}

// Copies every shipped language file into the test's program folder ("<Program>/Lang/").
inline void ShipAllLanguages(const QString& ProgramFolder) {
  QDir().mkpath(ProgramFolder + QStringLiteral("/Lang"));
  for (const TShipped& L : ShippedLanguages()) {
    const QString Title = QString::fromLatin1(L.Title);
    QFile::remove(ProgramFolder + QStringLiteral("/Lang/") + Title);
    QFile::copy(testenv::SourceDir() + QStringLiteral("/data/Lang/") + Title,
                ProgramFolder + QStringLiteral("/Lang/") + Title);
  }
}

inline bool HasCyrillic(const QString& Text) {
  static const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  return Text.contains(Cyrillic);
}

// The component a text belongs to, for the key: the object's own name, else its nearest named
// parent's.
inline QString NameOf(const QObject* O) {
  for (; O; O = O->parent())
    if (!O->objectName().isEmpty() && !O->objectName().startsWith(QLatin1String("qt_"))) return O->objectName();
  return QStringLiteral("?");
}

// Every text of Root and its descendants that still holds Cyrillic, as
// "<Window>.<Component>.<Property>: <text>". Objects whose names are in Exempt are skipped (texts
// that are Russian on purpose, e.g. the name of the Russian language itself).
inline QStringList CyrillicTexts(QWidget* Root, const QStringList& Exempt = {}) {
  QStringList Found;
  const QString Window = Root->objectName();
  QList<QObject*> All{Root};
  All += Root->findChildren<QObject*>();
  for (QObject* O : All) {
    if (Exempt.contains(O->objectName())) continue;
    const auto Check = [&](const QString& Property, const QString& Text) {
      if (HasCyrillic(Text))
        Found << QStringLiteral("%1.%2.%3: %4").arg(Window, NameOf(O), Property, Text.simplified());
    };
    if (auto* A = qobject_cast<QAction*>(O)) {
      if (A->isSeparator()) continue;
      Check(QStringLiteral("Caption"), A->text());
      Check(QStringLiteral("Hint"), A->toolTip());
      continue;
    }
    auto* W = qobject_cast<QWidget*>(O);
    if (!W) continue;
    if (W->isWindow()) Check(QStringLiteral("Caption"), W->windowTitle());
    Check(QStringLiteral("Hint"), W->toolTip());
    if (auto* L = qobject_cast<QLabel*>(W)) Check(QStringLiteral("Caption"), L->text());
    if (auto* B = qobject_cast<QAbstractButton*>(W)) Check(QStringLiteral("Caption"), B->text());
    if (auto* G = qobject_cast<QGroupBox*>(W)) Check(QStringLiteral("Caption"), G->title());
    if (auto* M = qobject_cast<QMenu*>(W)) Check(QStringLiteral("Caption"), M->title());
    if (auto* E = qobject_cast<QLineEdit*>(W)) Check(QStringLiteral("TextHint"), E->placeholderText());
    if (auto* P = qobject_cast<QPlainTextEdit*>(W); P && P->isReadOnly())
      Check(QStringLiteral("lines[]"), P->toPlainText());
    if (auto* T = qobject_cast<QTextEdit*>(W); T && T->isReadOnly()) Check(QStringLiteral("lines[]"), T->toPlainText());
    if (auto* Tabs = qobject_cast<QTabWidget*>(W))
      for (int i = 0; i < Tabs->count(); ++i) {
        // A tab's text is its page's caption.
        const QString Page = Tabs->widget(i) ? Tabs->widget(i)->objectName() : QString();
        if (HasCyrillic(Tabs->tabText(i)))
          Found << QStringLiteral("%1.%2.Caption: %3").arg(Window, Page, Tabs->tabText(i).simplified());
        if (HasCyrillic(Tabs->tabToolTip(i)))
          Found << QStringLiteral("%1.%2.Hint: %3").arg(Window, Page, Tabs->tabToolTip(i).simplified());
      }
    if (auto* C = qobject_cast<QComboBox*>(W))
      for (int i = 0; i < C->count(); ++i) Check(QStringLiteral("items[%1]").arg(i), C->itemText(i));
    if (auto* List = qobject_cast<QListWidget*>(W))
      for (int i = 0; i < List->count(); ++i) Check(QStringLiteral("items[%1]").arg(i), List->item(i)->text());
    if (auto* Tree = qobject_cast<QTreeWidget*>(W); Tree && Tree->headerItem())
      for (int i = 0; i < Tree->columnCount(); ++i) Check(QStringLiteral("Columns"), Tree->headerItem()->text(i));
  }
  Found.removeDuplicates();
  return Found;
}

// Fails the test with one line per text that has no key.
inline void ExpectNoRussian(QWidget* Window, const QStringList& Exempt = {}) {
  const QStringList Found = CyrillicTexts(Window, Exempt);
  EXPECT_TRUE(Found.isEmpty()) << Found.size() << " texts without a key:\n"
                               << Found.join(QLatin1Char('\n')).toStdString();
}

// A window of a test's table: a name for the report and how to make it from what the test
// holds (World).
template <class TWorld>
struct TWindowRow {
  const char* Name;
  std::function<std::unique_ptr<QWidget>(TWorld&)> Make;
};

// Loads each shipped language in turn and makes every window of Rows under it: none may keep a
// Russian text.
template <class TWorld>
void ExpectNoRussianInAnyLanguage(const std::vector<TWindowRow<TWorld>>& Rows, TWorld& World) {
  for (const TShipped& L : ShippedLanguages()) {
    SCOPED_TRACE(L.Title);
    ReloadLanguage(L.Number);
    ASSERT_TRUE(LanguageFileName.endsWith(QString::fromLatin1(L.Title)));
    for (const TWindowRow<TWorld>& Row : Rows) {
      SCOPED_TRACE(Row.Name);
      std::unique_ptr<QWidget> W = Row.Make(World);
      ExpectNoRussian(W.get());
    }
  }
}

}  // namespace langcheck
