/*
 * Decides by identity and content whether a picture needs copying, writes files in one piece and
 * tests where an entry lies. CopyIntoTemplateFolder first asks the two helpers whether the wanted
 * name already holds the source, and takes another name only when it doesn't. Failures are
 * reported by an empty string or false.
 */
#include "show/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

#include "foundation/Helpers.h"
#include "foundation/Utils.h"
#include "platform/core/AppPaths.h"

namespace {

bool SameEntry(const QString& a, const QString& b) {
  // With an error code passed in, equivalent returns false instead of throwing when a path can't
  // be examined.
  std::error_code ec;
  return std::filesystem::equivalent(std::filesystem::path(a.toStdString()), std::filesystem::path(b.toStdString()),
                                     ec);
}

bool SameBytes(const QString& a, const QString& b) {
  const QFileInfo ia(a), ib(b);
  if (!ia.isFile() || !ib.isFile() || ia.size() != ib.size()) return false;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kChunk = 1 << 16;
  // Both files are read in step, 64 KB at a time; two empty files skip the loop and count as
  // equal.
  while (!fa.atEnd()) {
    if (fa.read(kChunk) != fb.read(kChunk)) return false;
  }
  return true;
}

}  // namespace

QString CopyIntoTemplateFolder(const QString& Source, const QString& Folder, const QString& BaseName,
                               const QString& Ext) {
  const QString source = ToInternalSeparators(Source);
  const QString folder = NormalizeFolderPath(Folder);
  QString target = folder + BaseName + Ext;
  if (PathEntryExists(target)) {
    if (SameEntry(source, target) || SameBytes(source, target)) return BaseName + Ext;
    target = GetUniqueFileName(folder, BaseName, Ext);
  }
  if (!QFileInfo(source).isFile() || !QFile::copy(source, target)) return QString();
  return target.mid(LastPathSeparator(target) + 1);
}

bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes) {
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(Bytes) != Bytes.size()) {
    // After a short write the temporary file is dropped, so an existing file keeps its old
    // content.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool IsEntryInsideFolder(const QString& FileName, const QString& Folder) {
  const QFileInfo entry(ToInternalSeparators(FileName));
  const QString parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
  const QString root = QFileInfo(ToInternalSeparators(Folder)).canonicalFilePath();
  if (parent.isEmpty() || root.isEmpty()) return false;
  // The added slash keeps "/data/ab" from counting as inside "/data/a".
  return parent == root || parent.startsWith(root + QLatin1Char('/'));
}
