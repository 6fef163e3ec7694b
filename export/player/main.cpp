// Our self-running show player: the builder appends the show to a copy of this program. On
// start it finds that archive at the end of its own executable, unpacks it into its private
// temporary folder, points the project at the copies and plays it in its show window (or, built
// as the screen saver, until the user is back). Its own read-only data is compiled in.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>

#include <cstdio>

#include "export/ShowPlayer.h"
#include "export/ShowUnpack.h"
#include "export/player/ShowWindow.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/core/PictureHeap.h"
#include "platform/widgets/WidgetUiService.h"
#include "show/SlideShow.h"

namespace {

int Fail(const QString& Message) {
  std::fprintf(stderr, "%s\n", qPrintable(Message));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  KeepFreedPicturesInHeap();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnett Show"));
  InstallWidgetUiService();
  SetUiProductName(ProductName);

  QFile self(QStringLiteral("/proc/self/exe"));
  if (!self.open(QIODevice::ReadOnly))
    return Fail(QStringLiteral("Cannot read this program's own file: ") + self.errorString());
  const QString temp = ProcessTempFolder();
  const QString folder = temp + QStringLiteral("show");
  const QString data = temp + QStringLiteral("data");
  if (temp.isEmpty() || !QDir().mkpath(folder) || !QDir().mkpath(data))
    return Fail(QStringLiteral("Cannot make a private folder for the show."));
  TUnpackedShow unpacked;
  QString error;
  if (!UnpackShow(&self, folder, unpacked, error) || !MapProjectFiles(unpacked))
    return Fail(error.isEmpty() ? QStringLiteral("The show's project is damaged.") : error);
  // The transition masks and the other program data, for this process and the slide loader.
  if (!WriteDataTree(QStringLiteral(":/data"), data, error)) return Fail(error);
  qputenv("VARNETT_DATA", QFile::encodeName(data));
  LoadShowLanguage(unpacked.LanguageFile);

  TSlideShow& show = SlideShow();
  const QString loadError = show.LoadFromFile(unpacked.ProjectFile);
  if (!loadError.isEmpty()) return Fail(loadError);
  const QString caption = show.WindowTitle.isEmpty() ? ProductName : show.WindowTitle;
  if (!AskShowPassword(show.Password, caption)) return 2;

  QApplication::setWindowIcon(QIcon(ShowWindowIconFile(show.IconName, QStringLiteral(":/data/Resources/Show.ico"))));
  TShowWindow window(show, VARNETT_SCREEN_SAVER != 0, unpacked.SlideLoader);
  window.OnFinished = [&window] {
    if (window.Failed()) std::fprintf(stderr, "%s\n", qPrintable(MSG_ERR_SLIDE_LOADER));
    QCoreApplication::exit(window.Failed() ? 1 : 0);
  };
  window.Start();
  return app.exec();
}
