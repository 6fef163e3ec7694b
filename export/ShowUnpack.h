#pragma once
// The player's side of a built show: the archive appended to its own executable is unpacked
// into its private folder, and the project is pointed at the unpacked copies.
//
// Members, as the builder writes them: 1 the project, 2 the slide loader, 3 the language file
// (when one was loaded; it lives in a "Lang" folder), then the media under their full paths.

#include <QIODevice>
#include <QString>
#include <QStringList>

struct TUnpackedShow {
  QString ProjectFile;   // the copy of member 1
  QString SlideLoader;   // the copy of member 2, made executable
  QString LanguageFile;  // the copy of member 3 when it is a language file, else empty
  QStringList Names;     // every stored member name, in order
  QStringList Paths;     // where each went
  // The copy of a stored name (exact, else ignoring the case of A to Z); empty when none.
  QString PathOf(const QString& Name) const;
};

// The path, relative to the extraction folder, a stored name is written under: "\" read as
// "/", a drive letter made a folder ("C:/x" gives "C/x"), empty and "." parts dropped. Empty
// for a name that could leave the folder (a ".." part) or holds a NUL or nothing at all.
QString MemberExtractPath(const QString& Name);

// Reads the archive at the end of Stream and writes every member below Folder (an existing,
// private folder), never over an existing entry. False, with Error, for a missing or damaged
// archive, a member name that could leave the folder, or a failed write.
bool UnpackShow(QIODevice* Stream, const QString& Folder, TUnpackedShow& Show, QString& Error);

// Rewrites the unpacked project file with every file reference that names a member pointing
// at its copy (references to files that were not packed stay as they are).
bool MapProjectFiles(const TUnpackedShow& Show);
