#include "foundation/AppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#include "foundation/Helpers.h"
#include "platform/core/AppPaths.h"
#include "platform/core/BoundedRead.h"
#include "platform/core/TextCodec.h"

TTempManager TempManager;

namespace {
const QString kDelListName = QStringLiteral("DelList.txt");

QString Normalized(const QString& path) { return QDir::cleanPath(ToInternalSeparators(path)); }

// A relative folder as the callers pass it: "/" separators, ending with "/" unless empty.
QString RelFolder(const QString& folder) { return WithTrailingSlash(ToInternalSeparators(folder)); }

// True (and the folder remembered) unless Folder is already being walked: a link back to a
// parent folder must not make the walk endless.
bool Enter(const QString& folder, QStringList& stack) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || stack.contains(canonical)) return false;
  stack << canonical;
  return true;
}
}  // namespace

// The one picture-extension table of the program serves here too.
bool IsImageFileName(const QString& name) { return IsExtInList(name, ImageExtensions()); }

bool ForceFolders(const QString& path) {
  if (path.isEmpty()) return false;
  const QStringList parts = ToInternalSeparators(path).split(QLatin1Char('/'));
  QString sofar = parts.first();  // the root (or a drive): never created
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString candidate = sofar + QLatin1Char('/') + parts[i];
    if (!parts[i].isEmpty() && !QFileInfo(candidate).isDir()) {
      if (!QDir().mkdir(candidate)) return false;
    }
    sofar = candidate;
  }
  return true;
}

bool ListFolder(const QString& folder, QStringList* dirList, QStringList* fileList, bool imagesOnly) {
  if (dirList) dirList->clear();
  if (fileList) fileList->clear();
  const QString dir = ToInternalSeparators(folder);
  if (!QFileInfo(dir).isDir()) return false;
  const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& e : entries) {
    const QString name = e.fileName();
    if (e.isDir() && dirList)
      dirList->append(name);
    else if (fileList && (!imagesOnly || IsImageFileName(name)))
      fileList->append(name);
  }
  return true;
}

// ---- TAppDataManager ------------------------------------------------------------------------

TAppDataManager::TAppDataManager(const QString& productName)
    : AppName(productName.trimmed().isEmpty() ? QStringLiteral("Unkown") : productName) {
  UpdateAppDirectory();
}

TAppDataManager::~TAppDataManager() {
  if (!QFileInfo(AppDirectory).isDir()) return;
  // Written UTF-8 with a byte-order mark so that no name is lost; CR LF after every line.
  QString text;
  for (const QString& name : DeletingFiles) text += name + QStringLiteral("\r\n");
  QSaveFile f(AppDirectory + kDelListName);
  if (f.open(QIODevice::WriteOnly)) {
    f.write(EncodeUtf8WithBom(text));
    f.commit();
  }
}

void TAppDataManager::UpdateAppDirectory() {
  QString base = SpecialFolderLocation(CSIDL_APPDATA);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share/");
  AppDirectory = WithTrailingSlash(base) + QStringLiteral("Tervane/") + AppName + QLatin1Char('/');
  DeletingFiles.clear();
  const QString listName = AppDirectory + kDelListName;
  if (!ForceFolders(AppDirectory) || !IsRegularFile(listName)) return;
  // A list of leftover file names to delete: 16 MiB is far more than one session leaves.
  const TBoundedRead list = ReadRegularFile(listName, int64_t(16) << 20);
  if (list.Result != TReadResult::Ok) return;
  const QString text = DecodeText(list.Bytes);  // old lists are ANSI, ours UTF-8 with a mark
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.isEmpty()) DeletingFiles.append(line);
  }
}

bool TAppDataManager::IsDeleted(const QString& fileName) const {
  return DeletingFiles.contains(fileName, Qt::CaseInsensitive) ||
         DeletingFiles.contains(Normalized(fileName), Qt::CaseInsensitive);
}

QString TAppDataManager::AddPath(const QString& appPathName) {
  const QString folder = AppDirectory + RelFolder(appPathName);
  return ForceFolders(folder) ? folder : AppDirectory;
}

QString TAppDataManager::AddFile(const QString& path, const QString& name, bool checkInDeletingFiles) {
  const QString folder = AppDirectory + RelFolder(path);
  if (!ForceFolders(folder)) return {};
  const QString target = folder + name;
  if (checkInDeletingFiles && IsDeleted(target)) return {};
  return target;
}

void TAppDataManager::AddPath(const QString& appPath, const QString& path, bool checkInDeletingFiles) {
  QStringList stack;
  AddPathTree(RelFolder(appPath), RelFolder(path), checkInDeletingFiles, stack);
}

void TAppDataManager::AddPathTree(const QString& appPath, const QString& path, bool check, QStringList& stack) {
  if (!ForceFolders(AppDirectory + appPath)) return;
  if (!Enter(path, stack)) return;
  QStringList dirs, files;
  ListFolder(path, &dirs, &files, false);
  for (const QString& n : files) {
    const QString target = AddFile(appPath, n, check);
    // An existing entry is never overwritten (nor written through, when it is a link); only
    // plain files are copied, so a pipe or device in the source cannot stall the copy.
    if (target.isEmpty() || PathEntryExists(target) || !IsRegularFile(path + n)) continue;
    QFile::copy(path + n, target);
  }
  for (const QString& s : dirs) AddPathTree(appPath + s + QLatin1Char('/'), path + s + QLatin1Char('/'), check, stack);
  stack.removeLast();
}

int32_t TAppDataManager::GetCountElements(const QString& appPath, const QString& path, bool checkInDeletingFiles) {
  QStringList stack;
  return CountTree(RelFolder(appPath), RelFolder(path), checkInDeletingFiles, stack);
}

int32_t TAppDataManager::CountTree(const QString& appPath, const QString& path, bool check, QStringList& stack) {
  if (!ForceFolders(AppDirectory + appPath)) return 1;
  int32_t count = 1;
  if (!Enter(path, stack)) return count;
  QStringList dirs, files;
  ListFolder(path, &dirs, &files, false);
  for (const QString& n : files)
    if (!AddFile(appPath, n, check).isEmpty()) ++count;
  for (const QString& s : dirs)
    count += CountTree(appPath + s + QLatin1Char('/'), path + s + QLatin1Char('/'), check, stack);
  stack.removeLast();
  return count;
}

bool TAppDataManager::DeleteAppFile(const QString& fileName) {
  const QString name = Normalized(fileName);
  const QFileInfo info(name);
  if (!info.exists() && !info.isSymLink()) return false;
  // Only entries of the data folder are deleted: the folder holding the entry (links in the
  // path resolved) must lie inside the data folder (resolved the same way).
  const QString root = QFileInfo(AppDirectory).canonicalFilePath();
  const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (root.isEmpty() || parent.isEmpty() || !(parent == root || parent.startsWith(root + QLatin1Char('/'))))
    return false;
  if (info.isDir() && !info.isSymLink()) return false;
  const bool ok = QFile::remove(name);  // a link is removed itself, never what it points to
  if (!IsDeleted(name)) DeletingFiles.append(name);
  return ok;
}

// ---- TTempManager ---------------------------------------------------------------------------

TTempManager::TTempManager(const QString& folder) : FFixedFolder(WithTrailingSlash(ToInternalSeparators(folder))) {}

TTempManager::~TTempManager() { ClearFiles(); }

QString TTempManager::TempPath() {
  if (!FFixedFolder.isEmpty()) {
    if (!QFileInfo(FFixedFolder).isDir()) QDir().mkpath(FFixedFolder);
    FTempPath = FFixedFolder;
  } else {
    FTempPath = ProcessTempFolder();  // made anew when it went missing
  }
  return FTempPath;
}

QString TTempManager::AddFile(const QString& ext) {
  // The extension may come from a name stored in a file: it must not lead out of the folder.
  if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\')) || ext.contains(QChar(0))) return {};
  const QString folder = TempPath();
  if (folder.isEmpty()) return {};
  // A name whose file exists belongs to someone else: take the next number. Stop after a
  // generous number of tries so a broken folder cannot keep us here.
  for (int tries = 0; tries < 100000; ++tries) {
    ++Counter;
    const QString name = folder + QString::number(Counter) + ext;
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      f.close();
      FFilesList.append(name);
      return name;
    }
    if (!PathEntryExists(name)) return {};  // the folder refuses new files
  }
  return {};
}

void TTempManager::ClearFiles() {
  for (const QString& name : FFilesList) {
    const QFileInfo info(name);
    if (info.isSymLink() || (info.exists() && !info.isDir())) QFile::remove(name);
  }
  FFilesList.clear();
  Counter = 0;
}
