#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Caches the system libraries keep for the whole process; not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}

namespace fuzzsupport {
namespace {
// Never freed: objects of the code under test that live until exit may still use them.
QTemporaryDir* Home = nullptr;
QGuiApplication* App = nullptr;

void RemoveFolder() { Home->remove(); }
}  // namespace

void Init() {
  if (App) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/varnett-fuzz-XXXXXX"));
  if (!Home->isValid()) Broken("no private folder");
  // Settings, data and caches of the code under test stay inside the private folder.
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString dir = Home->path() + QLatin1Char('/') + QString::fromLatin1(var);
    QDir().mkpath(dir);
    setenv(var, QFile::encodeName(dir).constData(), 1);
  }
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  App = new QGuiApplication(argc, argv);
  std::atexit(RemoveFolder);
}

QString Folder() { return Home->path() + QStringLiteral("/files/"); }

QString WriteFile(const QString& name, const uint8_t* data, size_t size) {
  QDir().mkpath(Folder());
  const QString path = Folder() + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
    Broken("cannot write the input file");
  return path;
}

QString Utf16(const uint8_t* data, size_t size) {
  QString s(qsizetype(size / 2), Qt::Uninitialized);
  for (size_t i = 0; i + 1 < size; i += 2) s[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
  return s;
}

void Broken(const char* what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  std::abort();
}

}  // namespace fuzzsupport
