#pragma once
// The main window under test: made offscreen with the scripted UI service, the manual clock,
// a program folder the test builds and a player factory of the test's choice (by default one
// that makes no widget, standing for a player that could not be shown; pass
// OpenGLPlayerFactory() for the real control). Helpers find controls by name,
// trigger actions, click buttons, fire named timers, open menus and drop URLs.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "app/MainForm.h"
#include "platform/core/Clock.h"
#include "show/SlideShow.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

class TMainFormHarness {
 public:
  static TPlayerFactory FailingFactory() {
    return [](TOpenGLPlayer&, QWidget*) -> QWidget* { return nullptr; };
  }
  explicit TMainFormHarness(TPlayerFactory Factory = FailingFactory(), QSize ClientSize = QSize(964, 730))
      : FProgram(testenv::TestDir() + QStringLiteral("/program/")), FUiScope(&Ui) {
    QDir().mkpath(testenv::TestDir() + QStringLiteral("/program/Skin"));
    SlideShow().NewProject();
    Form = std::make_unique<TMainForm>(SlideShow(), std::move(Factory));
    Form->resize(ClientSize);
    Form->show();
    QApplication::processEvents();
  }
  ~TMainFormHarness() { Form.reset(); }

  template <class T = QObject>
  T* Find(const QString& Name) const {
    return Form->findChild<T*>(Name);
  }
  QAction* Action(const QString& Name) const { return Find<QAction>(Name); }
  // Triggers an enabled action; false when there is none or it is disabled.
  bool Trigger(const QString& Name) const {
    QAction* A = Action(Name);
    if (!A || !A->isEnabled()) return false;
    A->trigger();
    QApplication::processEvents();
    return true;
  }
  bool Click(const QString& Name) const {
    auto* B = Find<QAbstractButton>(Name);
    if (!B || !B->isEnabled()) return false;
    B->click();
    QApplication::processEvents();
    return true;
  }
  // Runs a window timer's handler now, as if its interval had passed.
  bool FireTimer(const QString& Name) const {
    auto* T = Find<QTimer>(Name);
    if (!T) return false;
    T->stop();
    QMetaObject::invokeMethod(T, "timeout", Qt::DirectConnection);
    return true;
  }
  // Raises a menu's aboutToShow, as opening it would, without showing it.
  bool AboutToShow(const QString& MenuName) const {
    auto* M = Find<QMenu>(MenuName);
    if (!M) return false;
    emit M->aboutToShow();
    return true;
  }
  // Drops URLs onto the window as the shell would.
  void DropUrls(const QList<QUrl>& Urls) const {
    QMimeData Data;
    Data.setUrls(Urls);
    const QPointF At(Form->width() / 2.0, Form->height() / 2.0);
    QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Enter);
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &Drop);
  }

  TScriptedUiService Ui;
  TManualClock Clock;
  std::unique_ptr<TMainForm> Form;

 private:
  testenv::ProgramFolderAt FProgram;
  TUiServiceScope FUiScope;
};
