#pragma once
// The engine's resource folders: a file inside one is stored by its path relative to that
// folder and found again in any of them when a document is read, so documents survive the
// program or its resources moving. Three ordered lists (base, advance, temp), consulted temp
// first, then advance, then base. Paths use "/"; "\" is accepted wherever a path comes in.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum TFileAttrKind : uint32_t {
  ffaReadOnly = 1,
  ffaHidden = 2,
  ffaSysFile = 4,
  ffaDirectory = 8,
  ffaArchive = 16,
  ffaAnyFile = 32,
};
using TFileAttr = uint32_t;

// A recursive file search. Hidden means a name beginning with "."; a folder's entries come
// sorted by name ignoring case; linked folders are never entered.
class TVexFindFile {
 public:
  TVexFindFile();

  TFileAttr FileAttr() const { return fAttr; }
  void SetFileAttr(TFileAttr value) { fAttr = value; }
  bool InSubFolders() const { return fSubFolder; }
  void SetInSubFolders(bool value) { fSubFolder = value; }
  const QString& Path() const { return fPath; }
  // Stored with a trailing "/".
  void SetPath(const QString& value);
  const QString& FileMask() const { return fFileMask; }
  void SetFileMask(const QString& value) { fFileMask = value; }

  // The full paths of the matching entries of Path, then, with InSubFolders, of each
  // sub-folder in turn, depth first. Refilled by every search.
  const QStringList& SearchForFiles();

 private:
  void Search(const QString& folder);

  QStringList s;
  bool fSubFolder = false;
  TFileAttr fAttr = ffaAnyFile;
  QString fPath;
  QString fFileMask = QStringLiteral("*.*");
};

enum TVexManagerFolderFlagKind : uint32_t {
  fmffBase = 1,
  fmffAdvance = 2,
  fmffTemp = 4,
  fmffRootFolder = 8,
  fmffSubFolder = 16,
  fmffRecursive = 32,
  fmffOverride = 64,
};
using TVexManagerFolderFlag = uint32_t;

class TVexManagerFolder {
 public:
  // Base list: the program folder's "Data/"; the other two start empty.
  TVexManagerFolder();

  QStringList& FolderBase() { return mFolderBase; }
  QStringList& FolderAdvance() { return mFolderAdvance; }
  QStringList& FolderTemp() { return mFolderTemp; }

  // A folder of a chosen list is a prefix of Path (case-sensitive).
  bool CheckPath(const QString& Path, TVexManagerFolderFlag Flag) const;
  // Path relative to the first chosen folder that is its prefix; otherwise Path with "/".
  QString PathExpand(const QString& Path, TVexManagerFolderFlag Flag) const;
  // The first copy of a stored file under its folder names in the chosen folders; Path itself
  // when there is none.
  QString PathCollapse(const QString& Path, TVexManagerFolderFlag Flag) const;
  // Candidate folders for the relative folder Path.
  void EnumPath(QStringList& List, const QString& Path, TVexManagerFolderFlag Flag) const;
  // Each entry made relative, duplicates (ignoring case) dropped, sorted ignoring case.
  void EnumExpand(QStringList& List, TVexManagerFolderFlag Flag) const;
  // A file of that exact name anywhere below the chosen folders; empty when none.
  QString FindFile(const QString& FileName, TVexManagerFolderFlag Flag) const;
  // Copies a managed file (its relative name) from the FlagSrc folders into each FlagDst folder
  // that lacks it. Absolute and ".." names are refused; nothing is overwritten, and nothing
  // is written through a link.
  void Synchronization(const QString& FileName, TVexManagerFolderFlag FlagSrc, TVexManagerFolderFlag FlagDst) const;
  // Deletes each folder of the chosen lists with its content (a link is removed, never its
  // target); the flags of the lists whose folders all went. With fmffBase it deletes the
  // shipped "Data/" as well; nothing calls it so.
  TVexManagerFolderFlag Cleaner(TVexManagerFolderFlag Flag) const;

 private:
  // The chosen lists in their order: temp, advance, base.
  std::vector<const QStringList*> Lists(TVexManagerFolderFlag Flag) const;

  QStringList mFolderBase;
  QStringList mFolderAdvance;
  QStringList mFolderTemp;
};

namespace vex::managerfolder {
// Start-up step 5: creates the global folder manager; shut-down frees it.
void registerClasses();
void shutdown();
}  // namespace vex::managerfolder
