#pragma once
// The show's icon on the built executable. Our player stubs are ELF programs, which carry no
// icon resource: the icon file travels as an archive member (the show's IconName) and the
// player sets it as its window icon at run time, so an ELF stub needs no patching.

#include <QString>

#include <cstddef>
#include <cstdint>

inline constexpr qint64 kMaxIconFileSize = 1048576;

// True when the file starts with the ELF magic 7F 45 4C 46.
bool IsElfFile(const QString& FileName);

// True for an ELF stub (nothing to replace); false for any other stub.
bool ReplaceExeMainIcon(const QString& ExeFile, const QString& IconFile);

// Reads and checks the icon file; ErrorText is empty on success, else the first failure's text.
bool ReplaceExeIcon(const QString& ExeFile, const QString& IconFile, QString& ErrorText);

// The structure of an icon file held in memory: header, directory and image extents.
bool IsValidIconFile(const uint8_t* Buffer, size_t Size);
