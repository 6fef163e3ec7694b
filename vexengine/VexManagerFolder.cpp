/*
 * Finds, lists, copies and clears files across three groups of folders: temp, advance and base. A
 * caller picks groups and options with flag bits; the groups are tried in that order, so where a
 * lookup stops at the first hit, a temp file hides a base one. PathCollapse turns a relative path
 * into a full one through EnumPath, PathExpand strips the folder off again, and Synchronization
 * uses the former to copy a file into other groups. Disk searches go through TVexFindFile, and one
 * shared manager is kept in the engine globals.
 */
#include "vexengine/VexManagerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/Helpers.h"
#include "foundation/Utils.h"
#include "platform/core/AppPaths.h"
#include "vexengine/VexObject.h"

namespace {
QString Slashes(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

bool IsHidden(const QFileInfo& info) { return info.fileName().startsWith(QLatin1Char('.')); }

// Entries as a Windows search with these attributes returns them: plain files always, folders
// and hidden entries only when asked for (or with any-file).
bool AttrMatches(const QFileInfo& info, TFileAttr attr) {
  if (attr & ffaAnyFile) return true;
  if (info.isDir() && !(attr & ffaDirectory)) return false;
  if (IsHidden(info) && !(attr & ffaHidden)) return false;
  return true;
}

bool MaskMatches(const QString& mask, const QString& name) {
  // "*.*" is every name, a dot or not, as on the platform the documents come from.
  if (mask == QLatin1String("*.*") || mask == QLatin1String("*")) return true;
  // The converted pattern covers the whole name and ignores case: "*.png" takes "A.PNG" but not
  // "a.png.bak".
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(name).hasMatch();
}

bool IsAbsoluteOrEscaping(const QString& name) {
  const QString n = Slashes(name);
  if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':'))) return true;
  // Only a whole ".." segment counts, so "a..b" passes while "a/../b" is refused.
  for (const QString& segment : n.split(QLatin1Char('/')))
    if (segment == QLatin1String("..")) return true;
  return false;
}
}  // namespace

// ---- TVexFindFile

TVexFindFile::TVexFindFile() : fPath(NormalizeFolderPath(QDir::currentPath())) {}

void TVexFindFile::SetPath(const QString& value) {
  const QString path = NormalizeFolderPath(value);
  if (path != fPath) fPath = path;
}

// The returned list belongs to this object and is emptied by the next search.
const QStringList& TVexFindFile::SearchForFiles() {
  s.clear();
  Search(fPath);
  return s;
}

// Names are joined straight onto folder, so it must end in a slash. Subfolders are walked whatever
// the mask and attributes say, so a file can be found below a folder that is not itself listed.
void TVexFindFile::Search(const QString& folder) {
  const QFileInfoList entries = SortedFolderEntries(folder);
  for (const QFileInfo& info : entries)
    if (AttrMatches(info, fAttr) && MaskMatches(fFileMask, info.fileName())) s << folder + info.fileName();
  if (!fSubFolder) return;
  for (const QFileInfo& info : entries)
    if (IsWalkableFolder(info)) Search(folder + info.fileName() + QLatin1Char('/'));
}

// ---- TVexManagerFolder

TVexManagerFolder::TVexManagerFolder() { mFolderBase << ProgramFolder() + QStringLiteral("Data/"); }

std::vector<const QStringList*> TVexManagerFolder::Lists(TVexManagerFolderFlag Flag) const {
  std::vector<const QStringList*> out;
  if (Flag & fmffTemp) out.push_back(&mFolderTemp);
  if (Flag & fmffAdvance) out.push_back(&mFolderAdvance);
  if (Flag & fmffBase) out.push_back(&mFolderBase);
  return out;
}

bool TVexManagerFolder::CheckPath(const QString& Path, TVexManagerFolderFlag Flag) const {
  const QString p = Slashes(Path);
  for (const QStringList* list : Lists(Flag))
    for (const QString& f : *list)
      if (p.startsWith(Slashes(f), Qt::CaseSensitive)) return true;
  return false;
}

QString TVexManagerFolder::PathExpand(const QString& Path, TVexManagerFolderFlag Flag) const {
  QString p = Slashes(Path);
  for (const QStringList* list : Lists(Flag)) {
    for (const QString& f : *list) {
      const QString folder = Slashes(f);
      if (folder.isEmpty() || !p.startsWith(folder, Qt::CaseSensitive)) continue;
      p.remove(folder, Qt::CaseInsensitive);
      return p;
    }
  }
  return p;
}

void TVexManagerFolder::EnumPath(QStringList& List, const QString& Path, TVexManagerFolderFlag Flag) const {
  List.clear();
  const QString path = NormalizeFolderPath(Path);
  for (const QStringList* list : Lists(Flag)) {
    for (const QString& f : *list) {
      // A joined absolute folder part ("Data/" + "/home/...") is cleaned, so the candidate is
      // a plain path.
      QString candidate = QDir::cleanPath(NormalizeFolderPath(f) + path);
      if (!candidate.endsWith(QLatin1Char('/'))) candidate += QLatin1Char('/');
      const bool exists = QFileInfo(candidate).isDir();
      // Override lists the folder even when it does not exist; without it the folder must be
      // there.
      if ((Flag & fmffOverride) || ((Flag & fmffRootFolder) && exists)) List << candidate;
      if ((Flag & fmffSubFolder) && exists) {
        TVexFindFile find;
        find.SetPath(candidate);
        find.SetFileAttr(ffaDirectory | ffaHidden);
        find.SetInSubFolders(Flag & fmffRecursive);
        for (const QString& entry : find.SearchForFiles()) {
          const QFileInfo info(entry);
          // The search returns plain files too, as the attributes only add folders and hidden
          // entries; here only folders are kept.
          if (info.isDir()) List << entry + QLatin1Char('/');
        }
      }
    }
  }
}

void TVexManagerFolder::EnumExpand(QStringList& List, TVexManagerFolderFlag Flag) const {
  QStringList out;
  for (const QString& entry : List) {
    const QString e = PathExpand(entry, Flag);
    // Paths that differ only by root or case fall together and the first spelling stays: with temp
    // "T/" and base "B/", "T/x.txt" and "B/X.txt" leave "x.txt".
    if (!out.contains(e, Qt::CaseInsensitive)) out << e;
  }
  std::sort(out.begin(), out.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  List = out;
}

QString TVexManagerFolder::PathCollapse(const QString& Path, TVexManagerFolderFlag Flag) const {
  if (Path.isEmpty()) return Path;
  const QString p = Slashes(Path);
  const QString folder = ExtractDirWithoutDrive(p);
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  const QString name = slash < 0 ? p : p.mid(slash + 1);
  QStringList candidates;
  // The added bit makes EnumPath give the existing folders themselves, even if the caller did not
  // ask for them.
  EnumPath(candidates, folder, Flag | fmffRootFolder);
  for (const QString& c : candidates) {
    if (name.isEmpty()) return c;
    // Override takes the first folder without looking for the file, so the result may name one
    // that is not there yet.
    if (Flag & fmffOverride) return c + name;
    if (QFileInfo(c + name).isFile()) return c + name;
  }
  // No candidate holds the file: the caller gets its own path back and must test it.
  return Path;
}

QString TVexManagerFolder::FindFile(const QString& FileName, TVexManagerFolderFlag Flag) const {
  const QFileInfo wanted(Slashes(FileName));
  const QString name = wanted.fileName();
  const QString suffix = wanted.suffix();
  for (const QStringList* list : Lists(Flag)) {
    for (const QString& f : *list) {
      TVexFindFile find;
      find.SetPath(f);
      // Only the last suffix makes the mask: "a.tar.gz" searches "*.gz", and the full name is then
      // compared, with case, on each hit.
      find.SetFileMask(suffix.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + suffix);
      find.SetFileAttr(ffaHidden);  // files only: folders are not asked for
      find.SetInSubFolders(true);
      for (const QString& hit : find.SearchForFiles())
        if (QFileInfo(hit).fileName() == name && QFileInfo(hit).isFile()) return hit;
    }
  }
  return QString();
}

void TVexManagerFolder::Synchronization(const QString& FileName, TVexManagerFolderFlag FlagSrc,
                                        TVexManagerFolderFlag FlagDst) const {
  if (FileName.isEmpty() || IsAbsoluteOrEscaping(FileName)) return;
  const QString source = PathCollapse(FileName, FlagSrc);
  // PathCollapse can return a path with no file behind it, so the source is tested before anything
  // is copied.
  if (!QFileInfo(source).isFile()) return;
  const QString name = Slashes(FileName);
  for (const QStringList* list : Lists(FlagDst)) {
    for (const QString& f : *list) {
      const QString root = QDir::cleanPath(Slashes(f));
      const QString target = root + QLatin1Char('/') + name;
      // exists() follows links and is false for a dangling one, so the link itself is tested too.
      if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) continue;
      // No folder on the way may be a link.
      bool linked = false;
      QString path = root;
      const QStringList parts = name.split(QLatin1Char('/'));
      // The last part is the file name and is left out: "a/b/c.txt" tests root/a and root/a/b.
      for (qsizetype i = 0; i + 1 < parts.size() && !linked; ++i) {
        path += QLatin1Char('/') + parts[i];
        linked = QFileInfo(path).isSymLink();
      }
      if (linked) continue;
      QDir().mkpath(QFileInfo(target).absolutePath());
      QFile::copy(source, target);  // never overwrites
    }
  }
}

TVexManagerFolderFlag TVexManagerFolder::Cleaner(TVexManagerFolderFlag Flag) const {
  TVexManagerFolderFlag done = 0;
  const std::pair<TVexManagerFolderFlag, const QStringList*> lists[] = {
      {fmffTemp, &mFolderTemp}, {fmffAdvance, &mFolderAdvance}, {fmffBase, &mFolderBase}};
  for (const auto& [bit, list] : lists) {
    if (!(Flag & bit)) continue;
    // A group counts as done only if each of its folders went; the first failure ends that group
    // but not the others. An empty group counts as done.
    bool all = true;
    for (const QString& f : *list) {
      const QString folder = QDir::cleanPath(Slashes(f));
      if (QFileInfo(folder).isSymLink()) {
        all = QFile::remove(folder);  // the link goes, never what it points to
      } else {
        all = DeleteFolderTree(folder, true, true, true);
      }
      if (!all) break;
    }
    if (all) done |= bit;
  }
  return done;
}

namespace vex::managerfolder {
void registerClasses() { vexGlobals().ManagerFolder = std::make_shared<TVexManagerFolder>(); }
// Drops the global reference only; another holder of the shared pointer keeps the manager alive.
void shutdown() { vexGlobals().ManagerFolder.reset(); }
}  // namespace vex::managerfolder
