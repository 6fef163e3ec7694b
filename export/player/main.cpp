// Our self-running show player: the builder appends the show to a copy of this program. On
// start it finds that archive at the end of its own executable, unpacks it into its private
// temporary folder and points the project at the copies.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "export/ShowUnpack.h"
#include "platform/core/AppPaths.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QFile self(QStringLiteral("/proc/self/exe"));
  if (!self.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Cannot read this program's own file: %s\n", qPrintable(self.errorString()));
    return 1;
  }
  const QString temp = ProcessTempFolder();
  const QString folder = temp + QStringLiteral("show");
  if (temp.isEmpty() || !QDir().mkpath(folder)) {
    std::fprintf(stderr, "Cannot make a private folder for the show.\n");
    return 1;
  }
  TUnpackedShow show;
  QString error;
  if (!UnpackShow(&self, folder, show, error) || !MapProjectFiles(show)) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(error.isEmpty() ? QStringLiteral("The show's project is damaged.") : error));
    return 1;
  }
  // Playing needs the slideshow player and the show window, which this program does not have
  // yet: say so plainly rather than pretend the show ran.
  std::fprintf(stderr, "Show unpacked (%s); playing is not available in this build.\n", qPrintable(show.ProjectFile));
  return 2;
}
