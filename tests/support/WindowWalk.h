#pragma once
// Walks every window a program can show, starting from what the program itself offers (the
// actions of its menus, the buttons of its windows, its factories), and reads every text on
// the way for Russian left behind by a language load.
//
// The walker is the user-interface service while it lives. A walk is a series of runs: each run
// opens the start window afresh and presses one path of actions and buttons, one in each window
// the previous press opened, so every press meets its window as the user first sees it (a
// "Delete" pressed earlier has not emptied the list an "Edit" needs). A window the program runs
// modally is shown without blocking, read on every page, and closed when its step is done;
// the presses it offers become the next runs' paths, up to MaxDepth windows deep. Message
// boxes, file dialogs, the folder picker and the password prompt are read as they are asked
// for; a window that appears by itself (a preview, a popup) is read and closed after the step
// that showed it. Each finding names the path, the window, the component and the text.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

#include <functional>

#include "platform/ui/UiService.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/ScriptedUiService.h"

namespace langcheck {

class TWindowWalker : public TScriptedUiService {
 public:
  // How many windows deep presses go: 1 presses only in the start window, 2 also in the windows
  // its presses open; deeper windows are read, not pressed in.
  int MaxDepth = 2;
  // Actions and buttons never pressed, by object name: those that end the program or change
  // the language the walk is about.
  QStringList NeverPress;
  // Run before every run, e.g. to put slides back that a command removed.
  std::function<void()> BeforeRun;
  // One line per Russian text found: "<path> | <Window>.<Component>.<Property>: <text>".
  QStringList Findings;
  // The windows read, by object name, in the order first seen.
  QStringList Seen;
  int Runs = 0;

  TWindowWalker() : FScope(this) {}

  // Walks from a start window that lives on (the main window).
  void WalkWindow(QWidget* Window, const QString& Name) {
    Walk(Name, [this, Window] { Enter(Window, false); });
  }
  // Walks from a window that Open runs modally through the service (a factory's window).
  void Walk(const QString& Name, const std::function<void()>& Open) {
    std::vector<QStringList> Queue{QStringList()};
    for (size_t i = 0; i < Queue.size(); ++i) {
      FPath = Queue[i];
      FName = Name;
      FOffer.clear();
      FDepth = 0;
      ++Runs;
      if (BeforeRun) BeforeRun();
      const QSet<QWidget*> Before = VisibleWindows();
      Open();
      ReadNewWindows(Before);
      for (const QString& Next : FOffer) Queue.push_back(FPath + QStringList{Next});
    }
  }

  int RunModal(QObject* Window) override {
    TScriptedUiService::RunModal(Window);
    if (auto* W = qobject_cast<QWidget*>(Window)) Enter(W, true);
    return 0;
  }
  int MessageBox(const QString& Text, const QString& Caption, int Flags) override {
    Check(QStringLiteral("message box"), QStringLiteral("Caption"), Caption);
    Check(QStringLiteral("message box"), QStringLiteral("Text"), Text);
    return TScriptedUiService::MessageBox(Text, Caption, Flags);
  }
  QString BrowseForFolder(const QString& Caption) override {
    Check(QStringLiteral("folder picker"), QStringLiteral("Caption"), Caption);
    return TScriptedUiService::BrowseForFolder(Caption);
  }
  QStringList OpenFiles(const TFileDialogSpec& Dialog, const QString& Folder) override {
    CheckDialog(Dialog);
    return TScriptedUiService::OpenFiles(Dialog, Folder);
  }
  QString SaveFile(const TFileDialogSpec& Dialog, const QString& Proposed) override {
    CheckDialog(Dialog);
    return TScriptedUiService::SaveFile(Dialog, Proposed);
  }
  bool AskPassword(const QString& Caption, const QString& Prompt, QString& Answer) override {
    Check(QStringLiteral("password prompt"), QStringLiteral("Caption"), Caption);
    Check(QStringLiteral("password prompt"), QStringLiteral("Text"), Prompt);
    return TScriptedUiService::AskPassword(Caption, Prompt, Answer);
  }

  // Reads one window as it stands, under Path.
  void Read(QWidget* W, const QString& Path) {
    if (!Seen.contains(W->objectName())) Seen << W->objectName();
    for (const QString& F : CyrillicTexts(W)) {
      const QString Line = QStringLiteral("%1 | %2").arg(Path, F);
      if (!Findings.contains(Line)) Findings << Line;
    }
  }

 private:
  QString Where() const {
    return FPath.isEmpty() ? FName : FName + QStringLiteral(" > ") + FPath.mid(0, FDepth).join(QStringLiteral(" > "));
  }
  void Check(const QString& Window, const QString& Property, const QString& Text) {
    if (!HasCyrillic(Text)) return;
    const QString Line = QStringLiteral("%1 | %2.%3: %4").arg(Where(), Window, Property, Text.simplified());
    if (!Findings.contains(Line)) Findings << Line;
  }
  void CheckDialog(const TFileDialogSpec& Dialog) {
    Check(Dialog.Name, QStringLiteral("Title"), Dialog.Title);
    Check(Dialog.Name, QStringLiteral("Filter"), Dialog.Filter);
  }

  // The windows on screen now, so a step's new ones can be told apart.
  static QSet<QWidget*> VisibleWindows() {
    QSet<QWidget*> S;
    for (QWidget* W : QApplication::topLevelWidgets())
      if (W->isVisible()) S.insert(W);
    return S;
  }
  void ReadNewWindows(const QSet<QWidget*>& Before) {
    QApplication::processEvents();
    for (QWidget* W : VisibleWindows() - Before) {
      QPointer<QWidget> P(W);
      Read(W, Where());
      if (P) P->hide();
    }
  }

  // A step is an object's name, or "<page control>#<page>/<name>" for a button that shows only
  // on another page: the page is turned first, as the user turns it.
  static QObject* Find(QWidget* W, const QString& Step) {
    QString Name = Step;
    if (const int Hash = Step.indexOf(QLatin1Char('#')); Hash > 0) {
      const int Slash = Step.indexOf(QLatin1Char('/'), Hash);
      auto* Tabs = W->findChild<QTabWidget*>(Step.left(Hash));
      if (!Tabs || Slash < 0) return nullptr;
      Tabs->setCurrentIndex(Step.mid(Hash + 1, Slash - Hash - 1).toInt());
      QApplication::processEvents();
      Name = Step.mid(Slash + 1);
    }
    for (QObject* O : Pressable(W))
      if (O->objectName() == Name) return O;
    return nullptr;
  }
  void Offer(QWidget* W) {
    QStringList Names;
    const auto Add = [&](const QString& Step, const QString& Name) {
      if (!NeverPress.contains(Name) && !Names.contains(Name)) {
        Names << Name;
        FOffer << Step;
      }
    };
    for (QObject* O : Pressable(W)) Add(O->objectName(), O->objectName());
    for (QTabWidget* Tabs : W->findChildren<QTabWidget*>()) {
      if (Tabs->objectName().isEmpty()) continue;
      const int Current = Tabs->currentIndex();
      for (int i = 0; i < Tabs->count(); ++i) {
        Tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (QObject* O : Pressable(W))
          Add(QStringLiteral("%1#%2/%3").arg(Tabs->objectName()).arg(i).arg(O->objectName()), O->objectName());
      }
      Tabs->setCurrentIndex(Current);
    }
  }

  static QList<QObject*> Pressable(QWidget* W) {
    QList<QObject*> Out;
    for (QAction* A : W->findChildren<QAction*>())
      if (!A->isSeparator() && !A->objectName().isEmpty() && A->isEnabled()) Out << A;
    for (QAbstractButton* B : W->findChildren<QAbstractButton*>())
      if (!B->objectName().isEmpty() && !B->objectName().startsWith(QLatin1String("qt_")) && B->isEnabled() &&
          B->isVisible())
        Out << B;
    return Out;
  }

  // One window of a run: read on every page, then either the path's next press is made in it,
  // or (at the path's end) what it offers is noted for the next runs.
  void Enter(QWidget* W, bool Modal) {
    QPointer<QWidget> Window(W);
    ++FDepth;
    if (Modal) W->show();
    QApplication::processEvents();
    if (Window) Read(Window, Where());
    for (QTabWidget* Tabs : Window ? Window->findChildren<QTabWidget*>() : QList<QTabWidget*>()) {
      QPointer<QTabWidget> T(Tabs);
      const int Current = T->currentIndex();
      for (int i = 0; T && Window && i < T->count(); ++i) {
        T->setCurrentIndex(i);
        QApplication::processEvents();
        if (Window) Read(Window, Where());
      }
      if (T) T->setCurrentIndex(Current);
    }
    const int Step = FDepth - 1;
    if (Window && Step < FPath.size()) {
      if (QObject* O = Find(Window, FPath[Step])) Press(O);
    } else if (Window && Step == FPath.size() && FDepth <= MaxDepth && !FOffered.contains(Window->objectName())) {
      // A window reached again by another command offers the same presses: they are made once.
      FOffered.insert(Window->objectName());
      Offer(Window);
    }
    if (Window && Modal) {
      if (auto* D = qobject_cast<QDialog*>(Window.data())) D->done(0);
      Window->hide();
    }
    --FDepth;
  }

  void Press(QObject* O) {
    const QSet<QWidget*> Before = VisibleWindows();
    if (auto* A = qobject_cast<QAction*>(O)) {
      if (A->menu()) emit A->menu()->aboutToShow();
      A->trigger();
    } else if (auto* B = qobject_cast<QAbstractButton*>(O)) {
      B->click();
    }
    ++FDepth;
    ReadNewWindows(Before);
    --FDepth;
  }

  TUiServiceScope FScope;
  QString FName;
  QStringList FPath;
  QStringList FOffer;
  QSet<QString> FOffered;
  int FDepth = 0;
};

}  // namespace langcheck
