/*
 * Turns the environment, the executable's location and Qt's standard paths into folder names. Each
 * public folder function passes its result through WithTrailingSlash, so callers can append a file
 * name directly. SpecialFolderLocation asks ProgramFolder for one of its numbers, and
 * ProcessTempFolder builds on SystemTempFolder. Only ProcessTempFolder keeps state and creates
 * something on disk; the others look things up anew on every call.
 */
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
QString ExecutableFolder() {
  // /proc/self/exe works before (and without) an application object.
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  return QFileInfo(exe.symLinkTarget()).absolutePath();
}

QString Location(QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); }

// An empty variable counts as unset. The value is returned as it stands, without a closing slash,
// which the caller adds.
QString EnvFolder(const char* name, const QString& fallbackBelowHome) {
  const char* v = std::getenv(name);
  if (v && *v) return QString::fromLocal8Bit(v);
  return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}
}  // namespace

int LastPathSeparator(const QString& path) {
  for (int i = int(path.size()) - 1; i >= 0; --i)
    if (IsPathSeparator(path[i])) return i;
  return -1;
}

QString ToInternalSeparators(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

// Only "/" counts as closing, so text that may hold "\" has to go through ToInternalSeparators
// first. A slash added to an empty name would turn it into the root folder.
QString WithTrailingSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

QString ProgramFolder() {
  const char* env = std::getenv("VARNETT_DATA");
  if (env && *env) return WithTrailingSlash(ToInternalSeparators(QString::fromLocal8Bit(env)));
  const QString exeDir = ExecutableFolder();
  // For an executable in /opt/v/bin this gives /opt/v/share/varnett.
  const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/varnett"));
  if (QFileInfo(installed).isDir()) return WithTrailingSlash(installed);
  return WithTrailingSlash(exeDir);
}

QString SpecialFolderLocation(int csidl) {
  QString p;
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      p = Location(QStandardPaths::DesktopLocation);
      break;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
      p = Location(QStandardPaths::DocumentsLocation);
      break;
    case CSIDL_MYMUSIC:
    case CSIDL_COMMON_MUSIC:
      p = Location(QStandardPaths::MusicLocation);
      break;
    case CSIDL_MYVIDEO:
    case CSIDL_COMMON_VIDEO:
      p = Location(QStandardPaths::MoviesLocation);
      break;
    case CSIDL_MYPICTURES:
    case CSIDL_COMMON_PICTURES:
      p = Location(QStandardPaths::PicturesLocation);
      break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
      p = EnvFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
      break;
    case CSIDL_PROFILE:
      p = QDir::homePath();
      break;
    case CSIDL_PROGRAM_FILES:
      p = ProgramFolder();
      break;
    case CSIDL_WINDOWS:
      p = QStringLiteral("/usr");
      break;
    default:
      return {};
  }
  return WithTrailingSlash(p);
}

QString SystemTempFolder() { return WithTrailingSlash(QDir::tempPath()); }

QString ProcessTempFolder() {
  static QMutex mutex;
  static std::unique_ptr<QTemporaryDir> dir;  // removed recursively when the process ends
  static QString base;
  QMutexLocker lock(&mutex);
  const QString sys = SystemTempFolder();
  // A change of the system folder replaces the object, and destroying the old QTemporaryDir
  // deletes its folder, so paths handed out before no longer work.
  if (!dir || base != sys || !QFileInfo(dir->path()).isDir()) {
    dir = std::make_unique<QTemporaryDir>(sys + QStringLiteral("varnett-XXXXXX"));
    base = sys;
    if (!dir->isValid()) {
      // Dropping the failed object makes the next call try again.
      dir.reset();
      return {};
    }
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return WithTrailingSlash(dir->path());
}
