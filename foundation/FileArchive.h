#pragma once
// Files packed into one stream as concatenated bodies, followed by a directory and an 8-byte
// trailer pointing back at it, so that an archive appended to another file (a player stub) is
// found from the file's very end.
//
// Layout (little-endian; positions absolute in the stream the archive was written into):
//   bodies, in member order, nothing between them;
//   directory at D: bytes 04 03 02 01, then per member: name (counted stream string),
//   PositionBegin (int64), PositionEnd (int64);
//   trailer: D (int64), the last 8 bytes.
//
// Member names are the source paths as given. Source files are opened by exactly that name;
// look-ups by name try the exact name first, then the name ignoring the case of A to Z (the
// first member of a name wins), in constant time.
//
// A directory read from a stream is refused when a body lies outside the bodies' area (from
// the stream's start to the directory) or overlaps another: the writer puts the bodies one
// after another, so their total never exceeds the archive's own size.

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The name with only A to Z lowered: a member not found by its exact name is found ignoring
// the case of those letters, whatever the locale.
QString FoldAscii(const QString& Name);

struct TPosition64 {
  int64_t PositionBegin = 0;  // first byte of the body
  int64_t PositionEnd = 0;    // just after its last byte
  bool operator==(const TPosition64&) const = default;
};
using TPosition64DynArray = std::vector<TPosition64>;

class TFileArchive {
 public:
  TFileArchive();
  ~TFileArchive();
  TFileArchive(const TFileArchive&) = delete;
  TFileArchive& operator=(const TFileArchive&) = delete;

  const QStringList& Files() const { return FFiles; }
  const TPosition64DynArray& Positions() const { return FPositions; }
  int Progress() const { return FProgress; }  // 0..100 during SaveToStream
  std::function<void(TFileArchive* Sender)> OnProgress;

  // Lists an existing file as the next member; ignored when it does not exist or when a
  // member of that name is already listed.
  void AddFile(const QString& FileName);
  // Forgets all members and positions (a loaded stream stays).
  void Clear();
  // Writes bodies, directory and trailer at the stream's current position. An unreadable
  // source becomes an empty member. False when aborted (bodies only, no directory) or when
  // the directory cannot be written.
  bool SaveToStream(QIODevice* Stream);
  // Asks a running SaveToStream to stop after the member being written.
  void AbortSaving() { FAbort = true; }
  // The last SaveToStream failed on a write (not on an abort); WriteErrno is the system's
  // reason of the first failed write (0 when unknown).
  bool WriteFailed() const { return FWriteFailed; }
  int WriteErrno() const { return FWriteErrno; }
  // Reads the directory of an archive that ends the stream. The stream stays the caller's
  // and must outlive the archive's use of it. Refuses a bad signature, counts or positions.
  bool LoadFromStream(QIODevice* Stream);
  // Opens the file read-only and loads it; on success the archive keeps it open. An error
  // opening or reading the file is shown in a message box; a file that is not an archive
  // gives false silently.
  bool LoadFromFile(const QString& FileName);
  // Copies one member's bytes into Dst (positioned at 0 before and after).
  bool GetFileToStream(const QString& FileName, QIODevice* Dst);
  // The same for the member at Index (names may repeat in a crafted directory).
  bool GetMemberToStream(int Index, QIODevice* Dst);

  // The member index for a name (exact, else ignoring case A to Z), or -1.
  int IndexOfFile(const QString& FileName) const;

 private:
  bool LoadDirectory(QIODevice* Stream);
  void IndexName(int Index);

  bool FAbort = false;
  bool FWriteFailed = false;
  int FWriteErrno = 0;
  QIODevice* FStream = nullptr;
  std::unique_ptr<QIODevice> FOwnedStream;
  QStringList FFiles;
  TPosition64DynArray FPositions;
  QHash<QString, int> FExact;   // name -> first member of that name
  QHash<QString, int> FFolded;  // name with A to Z lowered -> first such member
  int FProgress = 0;
};

// The process-wide archive slot; empty at start, freed at exit.
extern std::unique_ptr<TFileArchive> FileArchive;

// The directory signature.
inline constexpr unsigned char kFileArchiveSignature[4] = {0x04, 0x03, 0x02, 0x01};
