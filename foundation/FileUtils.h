#pragma once
// Free functions over files, folders and the desktop shell: special folders, a silent copy,
// folder listings, the "natural" name order (embedded numbers compare by value), the folder
// thumbnail (up to four pictures on the folder icon), the file-properties view, opening a web
// address, two name helpers and a CRC-32 table. Paths use "/"; "\" is accepted as well.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/BoundedRead.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// The folder icon that the folder browser shows and MakeFolderThumbnail draws on copies of.
// Empty at start; the main window loads "Resources/Dir.bmp" of the program folder into it
// before the thumbnail thread starts, and only reads happen afterwards.
extern TBitmap32 FolderIconBitmap;

// The four picture slots of the folder icon (79 x 58 pixels each).
inline constexpr std::array<TRect, 4> kFolderThumbnailSlots = {TRect(12, 21, 91, 79), TRect(96, 21, 175, 79),
                                                               TRect(12, 85, 91, 143), TRect(96, 85, 175, 143)};

// The standard reflected CRC-32 table (polynomial 0xEDB88320).
extern const std::array<uint32_t, 256> CRC32Table;
// Writes Bytes to FileName through a temporary file renamed over it when complete, so a
// failure leaves the old file as it was.
bool WriteFileAtomically(const QString& FileName, const QByteArray& Bytes);

// Continues a CRC-32 register over Length bytes, with no initial value or final complement
// applied (a full CRC is ~Crc32Update(0xFFFFFFFF, ...)); the same sums as CRC32Table's.
uint32_t Crc32Update(uint32_t Crc, const void* Data, size_t Length);

// Result codes of ShellCopyFiles (the values of the Windows file operation).
inline constexpr int kCopyOk = 0;
inline constexpr int kCopyNotFound = 2;       // the source does not exist
inline constexpr int kCopyFailed = 5;         // a file or folder could not be written
inline constexpr int kCopySameFile = 0x71;    // source and destination are one file
inline constexpr int kCopyIntoItself = 0x76;  // a folder cannot be copied into itself
inline constexpr int kCopyInvalid = 0x7C;     // an empty source or destination

// Where a file dialog opens when no folder of its own is named: the folder of ProjectFile when
// it has one that exists, else the user's special folder Csidl (Pictures for photos, Music for
// music, Documents for projects) when it exists, else the home folder. Never the process's
// working folder. Ends with "/".
QString DialogStartFolder(const QString& ProjectFile, int Csidl);

// A special folder (see SpecialFolderLocation), created when missing, without a trailing "/";
// empty when the number is unknown or the folder cannot be made.
QString GetSpecialFolder(int csidl);

// Copies From (a file, a folder with its content, or a wildcard pattern such as ".../*.*") to
// To without asking anything: folders are made as needed and existing files are replaced.
// A file or folder goes into To when To is an existing folder, else becomes To; the matches of a
// pattern go into the folder To. Returns kCopyOk or one of the codes above.
int ShellCopyFiles(const QString& from, const QString& to);

// The names of Folder's sub-folders (hidden ones included), sorted ignoring letter case.
// False (List untouched) when Folder does not exist.
bool ListSubfolders(const QString& folder, QStringList& list);

// The child folders of a folder as a file manager shows them (hidden ones left out): the full
// path goes to Paths and the display name to Names, in the same order. Appends.
void ListShellSubfolders(const QString& folder, QStringList& names, QStringList& paths);

// True when the extension, lower-cased in A to Z, is one of the 23 picture extensions.
bool IsImageFile(const QString& fileName);

// The text up to and including the last "/" or "\"; empty when there is none.
QString ExtractParentPath(const QString& path);

// 1 to 4 when Name equals (letter case counts) the current texts SHELL_VIDEO, SHELL_DOC,
// SHELL_IMAGES or SHELL_MUSIC; -1 otherwise.
int IndexOfShellFolderName(const QString& name);

// -1, 0 or 1. Runs of digits that do not start with "0" compare by value; everything else by
// UTF-16 code unit (letter case counts); names equal after trimming blanks compare equal; an
// empty name sorts first.
int NaturalCompare(const QString& a, const QString& b);

// False (lists untouched) when Folder does not exist. Otherwise empties both lists, puts the
// names of Folder's picture files into FileList (at most MaxCount, -1 = no limit, the first ones
// the file system gives), sorts both lists by NaturalCompare and returns true. DirList is only
// emptied.
bool ListImageFiles(const QString& folder, QStringList* dirList, QStringList* fileList, int maxCount);

// A copy of FolderIconBitmap with up to four of Folder's pictures (their embedded previews when
// they have one) fitted into the four slots. Safe on a worker thread.
std::unique_ptr<TBitmap32> MakeFolderThumbnail(const QString& folder);

// Shows the file's properties through the user-interface service.
void ShowFileProperties(const QString& fileName);

// The name part without its extension.
QString FileNameWithoutExt(const QString& fileName);

// The index of the first entry equal to S after full Unicode lower-casing of both; -1 when
// List is absent or holds no such entry.
int IndexOfText(const QString& s, const QStringList* list);

// Opens Target (a web address or a file) with the desktop; when that fails, starts the system's
// web browser with Target as its argument. The result is the code of the last request (above
// 32 = success, as ShellOpen's).
int OpenURL(const QString& target);

// Why a file could not be read, for a message: MSG_FILE_NOT_FOUND, MSG_NOT_REGULAR_FILE,
// MSG_FILE_TOO_LARGE, MSG_OUT_OF_MEMORY or MSG_ERROR_READ with the system's reason; empty when
// it was read.
QString ReadFailureText(const TBoundedRead& Read);
// Why writing failed, from the system's error number: MSG_NO_SPACE_LEFT (disk or quota full,
// file size limit), MSG_NO_WRITE_ACCESS (no permission, read-only file system), else the
// system's own text; Fallback when there is no error number.
QString WriteFailureText(int Errno, const QString& Fallback);
