#pragma once

#include <memory>
// Small helpers nearly every module uses: the one message box, duration texts, fitting a
// picture into or over a box, file-name and extension tests, the recursive file search, the
// folder picker, finding a file named in a saved document again, the counted UTF-16 string of
// streams, the temporary folder and code-page text.
//
// Paths inside the program use "/"; every helper here also accepts "\" as a separator, so
// names stored on Windows (C:\Photos\a.jpg) are still understood. Folder results end in "/".

#include <QByteArray>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/core/Types.h"

// A modal message box with the given MB_* flags (platform/ui/UiService.h), owned by and
// captioned with the active window; returns the IDxxx of the button pressed.
int ShowMessageBox(const QString& Text, int Flags);
// The same with an OK button and the warning icon, for the modules that see no MB_* flags.
void ShowWarningMessage(const QString& Text);

// "M:SS", "MM:SS", "H:MM:SS" ... with ".mmm" behind when ShowMilliseconds is set. Hours are
// neither padded nor wrapped at 24; minutes always wrap at 60; seconds always have two digits.
QString FormatDurationMs(int64_t ms, bool ShowMilliseconds, bool ShowHours, bool PadMinutes);

// Decimal text of Value with "0" put in front until it is Width characters long.
QString IntToStrZero(int32_t Value, int Width);

// Alignment codes of the aligned fitting routines, per axis; any other value centres.
inline constexpr int kAlignStart = 0;
inline constexpr int kAlignEnd = 1;
inline constexpr int kAlignCenter = 2;

// A rectangle of aspect W:H inside Box (contain), aligned per axis. W or H below 1 gives Box.
TFloatRect FitRectAlignedF(const TFloatRect& Box, int32_t W, int32_t H, int HAlign, int VAlign);
TRect FitRectAligned(const TRect& Box, int32_t W, int32_t H, int HAlign, int VAlign);
// A rectangle of aspect W:H covering Box, centred (it may reach beyond two opposite sides).
TFloatRect FitRectF(const TFloatRect& Box, int32_t W, int32_t H);
TRect FitRectCentered(const TRect& Box, int32_t W, int32_t H);

// "C:\Photos\a.b.jpg" -> "a.b": the name part without the text from its last "." on.
QString ExtractFileNameWithoutExt(const QString& FileName);

// Shell results: above 32 is success.
inline constexpr int kShellOk = 42;
inline constexpr int kShellFileNotFound = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr int kShellNoAssociation = 31;  // SE_ERR_NOASSOC: nothing could open it

// Opens a file or a web address with its associated program; does not wait.
int ShellOpen(const QString& Target);
// Starts Program with Param as its one argument, in Program's folder; does not wait.
int ShellOpenWithParam(const QString& Program, const QString& Param);

// Finds a file named in a saved document again: Stored itself (when it has a folder part),
// then in BaseFolder (the document's folder) under its stored relative name and under its
// bare file name, then in the shipped "TemplatesNew/1. Static/" in place of an old
// "Templates/" folder. Stored unchanged when none exists.
QString ResolveStoredPath(const QString& Stored, const QString& BaseFolder);

// While one lives on this thread, ResolveStoredPath reads a folder it is asked about many
// times once, and answers from that listing: for reading a whole document, whose files do not
// change meanwhile. Nested scopes share the outer one's listings. FolderToRead (the document's
// folder, which most of its paths name) begins to be read at once, alongside the document.
struct TStoredPathReadings;  // a thread's folder readings, shared read-only

class TStoredPathScope {
 public:
  explicit TStoredPathScope(const QString& FolderToRead = QString());
  // The folders this thread's scope reads or has read, for helper threads of the same reading:
  // a scope made from them answers from those readings (once each is done) instead of reading
  // the same folders again. Empty when no scope lives on this thread.
  using TShared = std::shared_ptr<const TStoredPathReadings>;
  static TShared Share();
  explicit TStoredPathScope(const TShared& From);
  ~TStoredPathScope();
  TStoredPathScope(const TStoredPathScope&) = delete;
  TStoredPathScope& operator=(const TStoredPathScope&) = delete;

 private:
  class TStoredPathListings* FOwn = nullptr;
};

// The folder picker: the chosen folder ending in "/", or empty when cancelled or the folder
// does not exist.
QString BrowseForFolder(const QString& Caption);

// The extension tables, in their fixed order: 23 picture extensions in lower case, the same in
// upper case for dropped files, and the 4 audio extensions of dropped files.
const QStringList& ImageExtensions();
const QStringList& DropImageExtensions();
const QStringList& DropAudioExtensions();

// True when the file's extension, folded to lower (upper) case in ASCII, is in List.
// A name without extension never matches.
bool IsExtInList(const QString& FileName, const QStringList& List);
bool IsExtInUpperList(const QString& FileName, const QStringList& List);

// The entries of Folder ("." and ".." left out, hidden ones included), sorted by name ignoring
// case, so every walk is the same on every file system. Empty when Folder cannot be read.
QFileInfoList SortedFolderEntries(const QString& Folder);
// Whether a walk may descend into the entry: a folder, and not a link (which may lead outside
// or back up the tree).
bool IsWalkableFolder(const QFileInfo& Entry);

// Appends to Result every file of Folder whose extension is in Extensions (lower case), in the
// order of SortedFolderEntries, descending into sub-folders as it meets them when Recursive is
// set. Symbolic links to folders are never followed.
void FindFilesByExt(const QString& Folder, QStringList& Result, const QStringList& Extensions, bool Recursive);

// Counted stream string: a signed 32-bit little-endian count of UTF-16 code units, then the
// code units as UTF-16LE. Reading refuses (false, S and the position unchanged) a count that is
// negative or larger than what remains.
bool ReadStreamString(QIODevice& stream, QString& s);
void WriteStreamString(QIODevice& stream, const QString& s);

// A signed 64-bit little-endian number of a stream record; false when it could not be
// written or fewer than 8 bytes remain.
bool WriteStreamInt64(QIODevice& stream, int64_t value);
bool ReadStreamInt64(QIODevice& stream, int64_t& value);

// True when anything of that name exists: a file, a folder, or a symbolic link (even one that
// points nowhere). The test for "is this name taken".
bool PathEntryExists(const QString& path);

// This process's private temporary folder, ending in "/" (see ProcessTempFolder).
QString GetTempFolder();

// 8-bit text of a code page as Unicode with precomposed characters; empty for empty input.
QString CodePageToWide(const QByteArray& Bytes, int CodePage);
