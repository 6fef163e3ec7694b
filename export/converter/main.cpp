// The video converter: the main window starts it with a saved project (and "dvd" for DVD
// output); it renders the show as the player shows it into a video file, in the user's
// interface language. With --batch it shows no window and no box: progress and errors go to
// stderr, the video's path to stdout, and the exit code says how it ended (0 done, 1 error,
// 2 cancelled or a wrong command line). --help prints the usage and needs no display.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "controls/ProgressForm.h"
#include "export/converter/ConvertProgress.h"
#include "export/converter/ConvertWindows.h"
#include "export/converter/Converter.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/PictureHeap.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/WidgetUiService.h"
#include "show/SlideShow.h"

namespace {

constexpr int kUsageExit = 2;

volatile std::sig_atomic_t gStopRequested = 0;

void OnStopSignal(int) { gStopRequested = 1; }

int Fail(bool Batch, const QString& Message) {
  if (Batch)
    std::fprintf(stderr, "vnptovideo: %s\n", qPrintable(Message));
  else
    ShowMessageBox(CONVERTER_FAILED + QLatin1Char('\n') + Message, MB_ICONERROR);
  return crError;
}

// The file to write: --output, else (in a window) the save dialog, else the project's name.
QString ChooseOutput(const TConvertOptions& Options) {
  const QString proposed = DefaultOutputFile(Options.Project, Options.Dvd);
  if (Options.Batch) return Options.Output.isEmpty() ? proposed : QFileInfo(Options.Output).absoluteFilePath();
  if (!Options.Output.isEmpty()) {
    const QString out = QFileInfo(Options.Output).absoluteFilePath();
    if (QFileInfo::exists(out) &&
        ShowMessageBox(QString(CONVERTER_REPLACE).arg(out), MB_ICONQUESTION | MB_YESNO) != IDYES)
      return QString();
    return out;
  }
  TFileDialogSpec dialog;
  dialog.Name = QStringLiteral("SaveVideoDialog");
  dialog.Filter =
      Options.Dvd ? CONVERTER_DVD_FILTER + QStringLiteral("|*.mpg") : CONVERTER_MP4_FILTER + QStringLiteral("|*.mp4");
  dialog.DefaultExt = Options.Dvd ? QStringLiteral("mpg") : QStringLiteral("mp4");
  dialog.OverwritePrompt = true;
  return UiService().SaveFile(dialog, proposed);
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedPicturesInHeap();
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Before any window or display: the usage is for a terminal.
  if (WantsUsage(args)) {
    std::fputs(qPrintable(ConvertUsage()), stdout);
    return 0;
  }
  TConvertOptions options;
  QString error;
  const bool parsed = ParseConvertArguments(args, options, error);
  // Asked for even when the rest of the line is wrong, so that error needs no display either.
  const bool batch = args.contains(QStringLiteral("--batch"));
  if (!parsed) {
    std::fprintf(stderr, "vnptovideo: %s\n\n%s", qPrintable(error), qPrintable(ConvertUsage()));
    if (batch) return kUsageExit;
  }
  // Without a window nothing needs a display; the player's OpenGL runs on EGL without one.
  if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vnptovideo"));
  StartConverterLanguage();
  if (!batch) InstallWidgetUiService();
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);
  if (!parsed) {
    ShowMessageBox(error, MB_ICONERROR);
    return kUsageExit;
  }

  const QString loadError = LoadConvertProject(options.Project);
  if (!loadError.isEmpty()) return Fail(options.Batch, loadError);
  const QString output = ChooseOutput(options);
  if (output.isEmpty()) return crCancelled;

  std::unique_ptr<TProgressForm> form;
  if (!options.Batch) {
    form = CreateConvertProgressForm();
    form->Show();
  }
  QElapsedTimer elapsed;
  elapsed.start();
  int lastPercent = -1;
  int64_t frames = 0;
  TConvertHooks hooks;
  hooks.OnProgress = [&](int64_t done, int64_t total) {
    const int percent = total > 0 ? int(done * 100 / total) : 0;
    frames = total;
    if (form) {
      form->SetPosition(percent);
      form->setWindowTitle(ConvertProgressTitle(done, total, elapsed.elapsed()));
    } else if (percent != lastPercent) {
      std::fprintf(stderr, "%s\n", qPrintable(ProgressCaption(done, total, elapsed.elapsed())));
    }
    lastPercent = percent;
  };
  hooks.Cancelled = [&] { return gStopRequested != 0 || (form && form->Stop()); };
  const TConvertResult result = ConvertShow(options, output, hooks, error);
  if (form) form->Hide();
  form.reset();
  if (result == crError) return Fail(options.Batch, error);
  if (result == crCancelled) {
    if (options.Batch) std::fprintf(stderr, "vnptovideo: cancelled\n");
    return result;
  }
  if (options.Batch) {
    std::fprintf(stdout, "%s\n", qPrintable(output));
    return result;
  }
  const int fps = OutputFrame(options, SlideShow().ScreenProportion).Fps;
  TConvertDoneForm done(output, fps > 0 ? frames * 1000 / fps : 0);
  // A stop request (the session ending) closes the box as it stops a render.
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, &done, [&done] {
    if (gStopRequested) done.reject();
  });
  stop.start(100);
  UiService().RunModal(&done);
  return result;
}
