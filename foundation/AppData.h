#pragma once
// Files that belong to the program rather than to a project: the per-user data folder
// ($XDG_DATA_HOME/Tervane/<product>/) with its list of files the user deleted from it
// ("DelList.txt"), and the numbered temporary files of this process.
//
// Folder arguments are relative folders ending with "/" (or empty) and are joined by plain
// concatenation; "\" is accepted as a separator as well. Folder results end with "/".

#include <QString>
#include <QStringList>

#include <cstdint>

// Creates every missing folder of Path, left to right. The first part (the root, or a drive
// of a stored Windows path) is never created. False for an empty Path or when a folder cannot
// be made.
bool ForceFolders(const QString& path);

// The names (without folder) of Folder's entries, hidden ones included, in the order of the
// file system. Sub-folders go to DirList when it is given, else they are treated like files;
// files go to FileList when it is given (pictures only, when ImagesOnly). Both lists are
// emptied first. False when Folder is not an existing folder.
bool ListFolder(const QString& folder, QStringList* dirList, QStringList* fileList, bool imagesOnly);

// True when the extension of Name, lower-cased in A to Z, is one of the 23 picture extensions.
bool IsImageFileName(const QString& name);

class TAppDataManager {
 public:
  // ProductName names the folder below "Tervane"; a blank one gives "Unkown".
  explicit TAppDataManager(const QString& productName);
  // Saves DeletingFiles as "DelList.txt" in the data folder when that folder exists.
  ~TAppDataManager();
  TAppDataManager(const TAppDataManager&) = delete;
  TAppDataManager& operator=(const TAppDataManager&) = delete;

  // Computes AppDirectory, creates its missing folders, and loads "DelList.txt" from it when
  // the folders exist and the file is there; otherwise empties DeletingFiles.
  void UpdateAppDirectory();

  // Creates AppDirectory + AppPathName with its missing parents and returns it; AppDirectory
  // when that fails.
  QString AddPath(const QString& appPathName);
  // Copies the folder tree Path into AppDirectory + AppPath: files that already exist there are
  // kept, and with CheckInDeletingFiles files the user deleted are not brought back.
  void AddPath(const QString& appPath, const QString& path, bool checkInDeletingFiles);
  // The data-folder name of file Name of relative folder Path, after creating that folder;
  // empty when the folder cannot be made or (with CheckInDeletingFiles) the user deleted it.
  QString AddFile(const QString& path, const QString& name, bool checkInDeletingFiles);
  // What the tree copy of AddPath would copy, plus one per folder; creates the folders.
  int32_t GetCountElements(const QString& appPath, const QString& path, bool checkInDeletingFiles);
  // Deletes a file of the data folder and remembers its name in DeletingFiles (also when the
  // deletion failed). False when the file does not exist, lies outside the data folder, or
  // could not be deleted.
  bool DeleteAppFile(const QString& fileName);

  const QString& GetAppName() const { return AppName; }
  const QString& ApplicationDataPath() const { return AppDirectory; }
  const QStringList& GetDeletingFiles() const { return DeletingFiles; }
  // True when Name is listed in DeletingFiles (letter case ignored).
  bool IsDeleted(const QString& fileName) const;

 private:
  void AddPathTree(const QString& appPath, const QString& path, bool check, QStringList& stack);
  int32_t CountTree(const QString& appPath, const QString& path, bool check, QStringList& stack);

  QString AppName;
  QString AppDirectory;
  QStringList DeletingFiles;
};

// Numbered temporary files ("1.jpg", "2.jpg", ...) inside this process's own private folder
// (owner-only, removed when the process ends), so two running programs never meet.
class TTempManager {
 public:
  // The process's private temporary folder, asked for on first use.
  TTempManager() = default;
  // A manager over a folder of the caller's choice (the folder should be private to it).
  explicit TTempManager(const QString& folder);
  // Deletes the files handed out.
  ~TTempManager();
  TTempManager(const TTempManager&) = delete;
  TTempManager& operator=(const TTempManager&) = delete;

  // A new temporary file name ending in Counter and Ext (".jpg" gives ".../3.jpg" the third
  // time). The file is created empty and exclusively, so the name is ours: a number whose file
  // already exists is skipped. Empty when no file can be created.
  QString AddFile(const QString& ext);
  // Deletes every file handed out that still exists (the entry itself, never what a link
  // points to), empties the list and restarts the numbering at 1.
  void ClearFiles();

  // The folder the names are made in, ending with "/"; empty when it cannot be made.
  QString TempPath();
  int32_t GetCounter() const { return Counter; }
  const QStringList& FilesList() const { return FFilesList; }

 private:
  QString FFixedFolder;  // empty: the process's private folder
  QString FTempPath;
  int32_t Counter = 0;
  QStringList FFilesList;
};

// The process-wide temporary-file manager; its files are deleted when the process ends.
extern TTempManager TempManager;
