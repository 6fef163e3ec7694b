/*
 * Writes a new file next to its target and swaps it in at the end. Create opens a descriptor and
 * sets the path a writer opens, Commit syncs, names and renames the file, and Discard, which the
 * destructor and Create also run, removes what was not committed. The writer must have flushed its
 * own buffers before Commit, because fsync sees only what has reached the kernel.
 */
#include "export/converter/OutputFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it has to run before another system call can change it.
QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A fresh name beside the target that nothing has.
QString HiddenName(const QString& Target) {
  // The name stays in the target's folder, because rename cannot cross file systems. "/v/a.mp4"
  // gives "/v/.a.mp4.", a random base-36 number and ".part".
  const QFileInfo info(Target);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
         QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
}

}  // namespace

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Create(const QString& Target, QString& Error) {
  Discard();
  const QFileInfo info(Target);
  const QString folder = info.absolutePath();
  const QFileInfo dir(folder);
  if (!dir.isDir()) {
    Error = QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
    return false;
  }
  if (info.isDir()) {
    Error = QStringLiteral("\"%1\" is a folder.").arg(Target);
    return false;
  }
  if (access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
    Error = QStringLiteral("The folder \"%1\" cannot be written: %2").arg(folder, SystemError());
    return false;
  }
  FTarget = info.absoluteFilePath();
  FFd = open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (FFd >= 0) {
    // This link gives the unnamed file a path, valid only in this process and while FFd is open.
    FUrl = QStringLiteral("/proc/self/fd/") + QString::number(FFd);
    return true;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = HiddenName(FTarget);
    FFd = open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
    if (FFd >= 0) {
      FNamed = name;
      FUrl = name;
      return true;
    }
    // Only a name already taken is worth another random one.
    if (errno != EEXIST) break;
  }
  Error = QStringLiteral("The folder \"%1\" cannot be written: %2").arg(folder, SystemError());
  return false;
}

bool TOutputFile::Commit(QString& Error) {
  if (FFd < 0) {
    Error = QStringLiteral("Nothing was written.");
    return false;
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (fsync(FFd) != 0) {
    Error = QStringLiteral("Cannot write \"%1\": %2").arg(FTarget, SystemError());
    return false;
  }
  if (FNamed.isEmpty()) {
    // The unnamed file gets a fresh hidden name first: rename(2) then replaces the target.
    for (int attempt = 0; attempt < 100 && FNamed.isEmpty(); ++attempt) {
      const QString name = HiddenName(FTarget);
      // AT_SYMLINK_FOLLOW links the file behind the /proc entry, not the entry itself.
      if (linkat(AT_FDCWD, QFile::encodeName(FUrl).constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        FNamed = name;
      else if (errno != EEXIST)
        break;
    }
    if (FNamed.isEmpty()) {
      Error = QStringLiteral("Cannot write \"%1\": %2").arg(FTarget, SystemError());
      return false;
    }
  }
  // The mode given to open is narrowed by the umask; fchmod sets it exactly.
  fchmod(FFd, 0644);
  if (rename(QFile::encodeName(FNamed).constData(), QFile::encodeName(FTarget).constData()) != 0) {
    Error = QStringLiteral("Cannot replace \"%1\": %2").arg(FTarget, SystemError());
    return false;
  }
  // The hidden name is gone after the rename. When the rename fails it stays set, so that Discard
  // can remove the file.
  FNamed.clear();
  close(FFd);
  FFd = -1;
  FUrl.clear();
  return true;
}

void TOutputFile::Discard() {
  if (!FNamed.isEmpty()) unlink(QFile::encodeName(FNamed).constData());
  FNamed.clear();
  if (FFd >= 0) close(FFd);
  FFd = -1;
  FUrl.clear();
}
