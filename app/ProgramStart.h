#pragma once
// The program's start path, shared by `main` and the tests: the modules start in order, the
// interface language is loaded, the main window is made and created (FormCreate) with the start
// settings and the other areas' routines, and the event loop runs until it closes.

#include <QApplication>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/MainForm.h"
#include "app/MainFormSeams.h"

// The application object of the program: every exception that reaches the event loop goes to
// OnException and the program goes on.
class TVarnettApplication : public QApplication {
 public:
  TVarnettApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
  // The handler of uncaught exceptions (the main window's ApplicationEventsException).
  static std::function<void(const TUncaughtException&)> OnException;
};

// Runs Deliver; what it throws is described and handed to Handler instead of going further.
// False when it threw.
bool DeliverGuarded(const std::function<bool()>& Deliver,
                    const std::function<void(const TUncaughtException&)>& Handler);

// The module start-ups that need the application object (the private fonts), and their end.
void StartModules();
void StopModules();
// Loads the interface language the store names (storing the system's on the first start) and
// returns its number. SystemLangId is the system's primary language id.
int StartLanguage(uint16_t SystemLangId);

// Wires a window's areas into it before it is created (the editors' commands and the like).
using TWireMainForm = std::function<void(TMainForm& Form)>;

// The main window made and created as the program makes it, not yet shown.
std::unique_ptr<TMainForm> CreateMainForm(TSlideShow& Show, const TStartSettings& Settings, TPlayerFactory Factory,
                                          const TWireMainForm& Wire);

// The whole program: application object, start-ups, the window, the event loop; the exit code.
// BeforeLanguage runs after the modules started and AfterLoop once the window is gone, both while
// the application object exists (what the program starts and ends of its own).
int RunProgram(int Argc, char** Argv, const std::function<void()>& BeforeLanguage,
               const std::function<void()>& AfterLoop, const TWireMainForm& Wire);
