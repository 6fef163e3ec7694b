#pragma once
// Where things live on this machine: the program folder (read-only data), the special folders
// the program names by their Windows folder numbers, and the system temporary folder.
// Paths inside the program use "/"; folder results end with "/".

#include <QString>

// The program folder: $VARNETT_DATA when set, else "<prefix>/share/varnett" of an installed
// build, else the executable's own folder (the build places data/ there). Ends with "/".
QString ProgramFolder();

// Windows special-folder numbers the program uses (stored settings and callers keep them).
enum : int {
  CSIDL_DESKTOP = 0x0000,
  CSIDL_PERSONAL = 0x0005,
  CSIDL_MYMUSIC = 0x000D,
  CSIDL_MYVIDEO = 0x000E,
  CSIDL_DESKTOPDIRECTORY = 0x0010,
  CSIDL_APPDATA = 0x001A,
  CSIDL_LOCAL_APPDATA = 0x001C,
  CSIDL_COMMON_APPDATA = 0x0023,
  CSIDL_WINDOWS = 0x0024,
  CSIDL_PROGRAM_FILES = 0x0026,
  CSIDL_MYPICTURES = 0x0027,
  CSIDL_PROFILE = 0x0028,
  CSIDL_COMMON_DOCUMENTS = 0x002E,
  CSIDL_COMMON_MUSIC = 0x0035,
  CSIDL_COMMON_PICTURES = 0x0036,
  CSIDL_COMMON_VIDEO = 0x0037,
};

// The one table from those numbers to this desktop's folders (XDG user folders, the
// per-user data and config homes). Empty for a number the table does not know. Not created.
QString SpecialFolderLocation(int csidl);

// The system temporary folder ($TMPDIR or /tmp), ending with "/".
QString SystemTempFolder();

// This process's own temporary folder: created on first use under SystemTempFolder() with
// owner-only rights, removed with its contents when the process ends. Made anew if it was
// removed or the system temporary folder changed. Ends with "/"; empty if it cannot be made.
QString ProcessTempFolder();

// Path helpers every layer needs: accept "\" as a separator as well as "/".
inline bool IsPathSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }
// Index of the last "/" or "\"; -1 when there is none.
int LastPathSeparator(const QString& path);
QString ToInternalSeparators(const QString& path);  // every "\" becomes "/"
QString WithTrailingSlash(const QString& folder);   // empty stays empty
