#pragma once
// Reading a whole file that came from outside. Only a regular file is read, and only up to a
// bound: a name may point at a device (/dev/zero never ends), a pipe (never answers) or a
// file far larger than anything the reader makes sense of. The file is opened without
// blocking, so a pipe is refused at once instead of waiting for a writer.

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class TReadResult {
  Ok,
  NotFound,    // no such file (or an empty name)
  NotRegular,  // a folder, device, pipe or socket
  TooLarge,    // larger than the bound
  NoMemory,    // the bytes could not be held
  Unreadable,  // opening or reading failed; Errno says why
};

struct TBoundedRead {
  TReadResult Result = TReadResult::NotFound;
  QByteArray Bytes;  // the whole file when Ok, else empty
  int Errno = 0;     // the system's reason when Unreadable
};

// The whole file when it is a regular file of at most MaxBytes bytes (a link is followed to
// what it names). A file that grows past the bound while it is read is TooLarge.
TBoundedRead ReadRegularFile(const QString& FileName, int64_t MaxBytes);

// Whether FileName names an existing regular file (links followed), without opening it.
bool IsRegularFile(const QString& FileName);
// Whether FileName names something on disk that is not a regular file (a folder, device, pipe
// or socket): opening such a name for reading may never return or never end. False for a
// missing name and for names the disk does not hold (Qt's resources).
bool IsSpecialFile(const QString& FileName);

// The bound of a text of a few lines (a version marker, a description): 1 MiB.
inline constexpr int64_t kSmallTextFileLimit = 1 << 20;
