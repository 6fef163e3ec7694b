#pragma once
// The main window under test: made offscreen with the scripted UI service, the manual clock,
// a program folder the test builds and a player factory of the test's choice (by default one
// that makes no widget, standing for a player that could not be shown; pass
// OpenGLPlayerFactory() for the real control). Helpers find controls by name,
// trigger actions, click buttons, fire named timers, open menus and drop URLs.
//
// While a harness lives the window's audio player loads the fake audio engine (Audio), and the
// window's clock-driven timers read the manual clock (AdvanceClock moves it and polls them).
// TGlScope picks the OpenGL context the real player control gets: EGL, or none at all.
// TProgramHarness goes through the program's own start path (ProgramStart.h): language,
// FormCreate, first activation and FormDestroy, with the wall clock and the process end recorded.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

#include "app/MainForm.h"
#include "app/Preferences.h"
#include "app/ProgramStart.h"
#include "app/WindowTimer.h"
#include "foundation/Texts.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Clock.h"
#include "platform/gl/GlContext.h"
#include "platform/widgets/WidgetTranslators.h"
#include "show/SlideShow.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

// The fake audio engine for every load of the audio library while the object lives.
class TFakeAudioScope {
 public:
  TFakeAudioScope() : Audio(std::make_shared<TFakeAudioEngine>()) {
    FOld = SetAudioEngineFactory([A = Audio](const QString&) -> std::shared_ptr<TAudioEngine> { return A; });
  }
  ~TFakeAudioScope() { SetAudioEngineFactory(std::move(FOld)); }
  TFakeAudioScope(const TFakeAudioScope&) = delete;
  TFakeAudioScope& operator=(const TFakeAudioScope&) = delete;
  std::shared_ptr<TFakeAudioEngine> Audio;

 private:
  TAudioEngineFactory FOld;
};

// Which OpenGL context the player control gets while the object lives.
enum class TGlChoice { Egl, Failing };
class TGlScope {
 public:
  explicit TGlScope(TGlChoice Choice) {
    if (Choice == TGlChoice::Egl)
      FOld = SetGlContextFactory([] { return CreateEglGlContext(); });
    else
      FOld = SetGlContextFactory([]() -> std::unique_ptr<TGlContext> { return nullptr; });
  }
  ~TGlScope() { SetGlContextFactory(std::move(FOld)); }
  TGlScope(const TGlScope&) = delete;
  TGlScope& operator=(const TGlScope&) = delete;
  // Whether an EGL context can be made here at all.
  static bool EglAvailable() { return CreateEglGlContext() != nullptr; }

 private:
  TGlContextFactory FOld;
};

// Moves a manual clock and polls every clock-driven timer of a window.
inline void AdvanceWindowClock(TManualClock& Clock, QObject* Window, int64_t Ms) {
  Clock.Advance(Ms);
  for (TWindowTimer* T : Window->findChildren<TWindowTimer*>()) T->Poll();
  QApplication::processEvents();
}

// Runs a named window timer's handler now: a toolkit timer or a clock-driven one.
inline bool FireWindowTimer(QObject* Window, const QString& Name) {
  if (auto* T = Window->findChild<QTimer*>(Name)) {
    T->stop();
    QMetaObject::invokeMethod(T, "timeout", Qt::DirectConnection);
    return true;
  }
  if (auto* W = Window->findChild<TWindowTimer*>(Name)) {
    if (W->OnTimer) W->OnTimer();
    return true;
  }
  return false;
}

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
    Form->StartSettings.Clock = &Clock;
    for (TWindowTimer* T : Form->findChildren<TWindowTimer*>()) T->SetClock(Clock);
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
  bool FireTimer(const QString& Name) const { return FireWindowTimer(Form.get(), Name); }
  // Moves the manual clock; the clock-driven timers whose time has come fire.
  void AdvanceClock(int64_t Ms) { AdvanceWindowClock(Clock, Form.get(), Ms); }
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

 public:
  TFakeAudioScope AudioScope;
  std::shared_ptr<TFakeAudioEngine>& Audio = AudioScope.Audio;
};

// How a TProgramHarness starts the program.
struct TProgramOptions {
  QStringList Arguments;      // the command line after the program's name
  uint16_t SystemLangId = 9;  // the system's primary language (9 English, 21 Polish, ...)
  TPlayerFactory Factory = TMainFormHarness::FailingFactory();
  TWireMainForm Wire;  // fills the window's seams before FormCreate
  bool Show = true;
  int FadeDuration = 0;
  std::optional<uint32_t> RandomSeed;
};

// The window made through the program's start path, on the test's program folder (made empty,
// or filled by Prepare before the start). The language is loaded as the program loads it;
// the texts, the product name and the reset flag are put back when the harness ends.
class TProgramHarness {
 public:
  explicit TProgramHarness(TProgramOptions Options = {}, const std::function<void()>& Prepare = {})
      : FProgram(testenv::TestDir() + QStringLiteral("/program/")), FUiScope(&Ui) {
    QDir().mkpath(testenv::TestDir() + QStringLiteral("/program/Skin"));
    if (Prepare) Prepare();
    InstallWidgetTranslators();
    SettingsCleared = false;
    Language = StartLanguage(Options.SystemLangId);
    SlideShow().NewProject();
    TStartSettings S;
    S.Arguments = Options.Arguments;
    S.ProgramFile = ProgramFile;
    S.Clock = &Clock;
    S.WallClock = [this] { return Wall; };
    S.FadeDuration = Options.FadeDuration;
    S.RandomSeed = Options.RandomSeed;
    S.EndProcess = [this] { ++ProcessEnds; };
    Form = CreateMainForm(SlideShow(), S, std::move(Options.Factory), Options.Wire);
    if (Options.Show) {
      Form->show();
      QApplication::processEvents();
    }
  }
  ~TProgramHarness() {
    Form.reset();
    SlideShow().NewProject();
    SlideShow().Modified = false;
    SlideShow().FileProject.clear();
    RestoreBuiltInTexts();
    SetUiProductName(ProductName);
    SettingsCleared = false;
  }
  TProgramHarness(const TProgramHarness&) = delete;
  TProgramHarness& operator=(const TProgramHarness&) = delete;

  // The first activation: the window's activation and its 100 ms timer on the manual clock.
  void FirstActivation() {
    Form->FormActivate();
    AdvanceClock(100);
  }
  void AdvanceClock(int64_t Ms) { AdvanceWindowClock(Clock, Form.get(), Ms); }
  // Closes the window as its close box does; true when it closed.
  bool Close() {
    const bool Closed = Form->close();
    QApplication::processEvents();
    return Closed;
  }
  // The window's end (FormDestroy and the destruction), as the program's exit does.
  void End() { Form.reset(); }

  template <class T = QObject>
  T* Find(const QString& Name) const {
    return Form->findChild<T*>(Name);
  }

  static inline const QString ProgramFile = QStringLiteral("/opt/Varnett Studio/bin/var\"nett");
  TScriptedUiService Ui;
  TManualClock Clock;
  QDateTime Wall = QDateTime(QDate(2026, 12, 27), QTime(1, 2, 3), QTimeZone::utc());
  int ProcessEnds = 0;
  int Language = 0;

 private:
  testenv::ProgramFolderAt FProgram;
  TUiServiceScope FUiScope;

 public:
  TFakeAudioScope AudioScope;
  std::unique_ptr<TMainForm> Form;
};
