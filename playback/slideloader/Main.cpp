// The slide loader: renders the player's slides on its own, over the socket the player hands it
// at the descriptor named by its arguments ("/start" <fd>). It shows no window and asks no
// questions: messages go to the log and take their default answer.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QProcessEnvironment>

#include <cstdio>

#include "imaging/FontManager.h"
#include "platform/core/PictureHeap.h"
#include "platform/ui/UiService.h"
#include "playback/SlideLoaderServer.h"

namespace {

class TLoggingUiService : public THeadlessUiService {
 public:
  int MessageBox(const QString& text, const QString& caption, int flags) override {
    std::fprintf(stderr, "slideloader: %s: %s\n", qPrintable(caption), qPrintable(text));
    return THeadlessUiService::MessageBox(text, caption, flags);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Ends with the player, even when the player is killed.
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) return 1;
  if (argc != 3 || QByteArray(argv[1]) != "/start") {
    std::fprintf(stderr, "slideloader: started by the player only\n");
    return 2;
  }
  bool ok = false;
  const int fd = QByteArray(argv[2]).toInt(&ok);
  if (!ok || fd < 3) {
    std::fprintf(stderr, "slideloader: no socket descriptor\n");
    return 2;
  }
  KeepFreedPicturesInHeap();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TLoggingUiService ui;
  TUiServiceScope scope(&ui);
  ApplyLoaderEnvironment(QProcessEnvironment::systemEnvironment());
  CreateFontManager();
  int rc = 0;
  {
    TSlideLoaderHost host(fd);
    host.OnFinished = [] { QCoreApplication::quit(); };
    rc = app.exec();
  }
  FreeFontManager();
  return rc;
}
