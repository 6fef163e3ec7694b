/*
 * Does the separate steps a show needs before its window opens; none of them calls another. A
 * failed data copy or password prompt is reported as false for the caller to act on. An unusable
 * language or icon file is milder: the current texts or the built-in icon stay in use.
 */
#include "export/ShowPlayer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "export/ExeIcon.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/core/BoundedRead.h"
#include "platform/ui/UiService.h"

bool WriteDataTree(const QString& From, const QString& To, QString& Error) {
  const QDir from(From);
  if (!from.exists()) {
    Error = QStringLiteral("The program's data is missing: ") + From;
    return false;
  }
  QDirIterator it(From, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    // With From ":/data", the source ":/data/a/b.png" lands in "a/b.png" below To.
    const QString target = QDir(To).filePath(from.relativeFilePath(source));
    // QFile::copy refuses an existing target, so an older copy has to go first.
    QFile::remove(target);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target)) {
      // The files copied before the failure stay in To.
      Error = QStringLiteral("Cannot write ") + target;
      return false;
    }
    // Copies out of the program's resources come read-only; the folder is ours to clean.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  return true;
}

bool LoadShowLanguage(const QString& File) {
  std::unique_ptr<TLanguageIni> ini = File.isEmpty() ? nullptr : TLanguageIni::FromFile(File);
  if (!ini) return false;
  // Replaced only once the file has loaded, so a failure above leaves the current language alone.
  // The captions come last, after both globals are set.
  LanguageIni = std::move(ini);
  LanguageFileName = File;
  LoadAllCaptions();
  return true;
}

bool AskShowPassword(const QString& Password, const QString& Caption) {
  if (Password.isEmpty()) return true;
  QString answer;
  if (!UiService().AskPassword(Caption, PLAYER_PASSWORD_PROMPT, answer)) return false;
  if (answer == Password) return true;
  ShowMessageBox(PLAYER_PASSWORD_WRONG, MB_ICONERROR);
  return false;
}

QString ShowWindowIconFile(const QString& IconFile, const QString& BuiltIn) {
  if (IconFile.isEmpty()) return BuiltIn;
  // The same size limit and layout check as in ReplaceExeIcon.
  const TBoundedRead read = ReadRegularFile(IconFile, kMaxIconFileSize);
  return read.Result == TReadResult::Ok &&
                 IsValidIconFile(reinterpret_cast<const uint8_t*>(read.Bytes.constData()), size_t(read.Bytes.size()))
             ? IconFile
             : BuiltIn;
}
