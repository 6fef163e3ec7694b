#include "app/ProgramStart.h"

#include <QTimer>

#include <cstdio>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "imaging/FontManager.h"
#include "platform/core/PictureHeap.h"
#include "platform/core/TypeName.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/WidgetTranslators.h"
#include "platform/widgets/WidgetUiService.h"
#include "show/SlideShow.h"

std::function<void(const TUncaughtException&)> TVarnettApplication::OnException;

namespace {
// With VARNETT_QUIT_AFTER_FIRST_PAINT set the program ends as soon as its window has been painted
// once, so the time to the first paint can be measured from outside.
class TQuitAfterFirstPaint : public QObject {
 public:
  explicit TQuitAfterFirstPaint(QWidget* Window) : QObject(Window), FWindow(Window) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (!FSeen && E->type() == QEvent::Paint && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == FWindow) {
      FSeen = true;
      // The measuring side reads this line as the moment of the first paint.
      std::fputs("first-paint\n", stdout);
      std::fflush(stdout);
      // After the whole sweep of this expose has painted and reached the screen.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  QWidget* FWindow;
  bool FSeen = false;
};

QString TypeName(const std::type_info& Type) { return ReadableTypeName(Type); }
}  // namespace

bool DeliverGuarded(const std::function<bool()>& Deliver,
                    const std::function<void(const TUncaughtException&)>& Handler) {
  TUncaughtException E;
  try {
    Deliver();
    return true;
  } catch (const std::exception& X) {
    E = {TypeName(typeid(X)), QString::fromUtf8(X.what()), std::current_exception()};
  } catch (...) {
    const std::type_info* T = abi::__cxa_current_exception_type();
    E = {T ? TypeName(*T) : QStringLiteral("unknown"), QString(), std::current_exception()};
  }
  if (Handler) Handler(E);
  return false;
}

TVarnettApplication::TVarnettApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TVarnettApplication::notify(QObject* Receiver, QEvent* Event) {
  bool Result = false;
  if (!DeliverGuarded([&] { return Result = QApplication::notify(Receiver, Event); }, OnException)) return false;
  return Result;
}

void StartModules() { CreateFontManager(); }

void StopModules() { FreeFontManager(); }

int StartLanguage(uint16_t SystemLangId) {
  const int Number = GetUserLanguageIndexFor(SystemLangId);
  ReloadLanguage(Number);
  SetUiProductName(ProductName);
  return Number;
}

std::unique_ptr<TMainForm> CreateMainForm(TSlideShow& Show, const TStartSettings& Settings, TPlayerFactory Factory,
                                          const TWireMainForm& Wire) {
  auto Form = std::make_unique<TMainForm>(Show, std::move(Factory));
  Form->StartSettings = Settings;
  if (Wire) Wire(*Form);
  Form->FormCreate();
  return Form;
}

int RunProgram(int Argc, char** Argv, const std::function<void()>& BeforeLanguage,
               const std::function<void()>& AfterLoop, const TWireMainForm& Wire) {
  KeepFreedPicturesInHeap();
  // The preview player, the show window and the editors' views share one set of GL objects;
  // Qt needs this before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TVarnettApplication App(Argc, Argv);
  QApplication::setApplicationName(QStringLiteral("Varnett"));
  InstallWidgetUiService();
  InstallWidgetTranslators();
  StartModules();
  if (BeforeLanguage) BeforeLanguage();
  StartLanguage(UserDefaultPrimaryLangId());

  TStartSettings Settings;
  Settings.Arguments = QCoreApplication::arguments().mid(1);
  Settings.ProgramFile = QCoreApplication::applicationFilePath();
  std::unique_ptr<TMainForm> Form = CreateMainForm(SlideShow(), Settings, OpenGLPlayerFactory(), Wire);
  TMainForm* F = Form.get();
  TVarnettApplication::OnException = [F](const TUncaughtException& E) { F->ApplicationEventsException(E); };
  // The thumbnail thread hands its results over through the event loop: it ends while that runs.
  QObject::connect(&App, &QCoreApplication::aboutToQuit, F, [F] { F->StopBackgroundWork(); });
  if (qEnvironmentVariableIsSet("VARNETT_QUIT_AFTER_FIRST_PAINT")) new TQuitAfterFirstPaint(F);
  Form->show();
  const int Result = App.exec();
  TVarnettApplication::OnException = nullptr;
  Form.reset();
  if (AfterLoop) AfterLoop();
  StopModules();
  return Result;
}
