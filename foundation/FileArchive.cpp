#include "foundation/FileArchive.h"

#include "foundation/Helpers.h"
#include "foundation/ProjectFile.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::unique_ptr<TFileArchive> FileArchive;

TFileArchive::TFileArchive() = default;

TFileArchive::~TFileArchive() { Clear(); }

void TFileArchive::AddFile(const QString& FileName) {
  // Members are found again by the names they were added under, so a repeat is a repeat of
  // the name. The file system is case-sensitive: names differing only in letter case are two
  // files and two members (each is found by its own name first).
  if (FExact.contains(FileName) || !QFileInfo(FileName).isFile()) return;
  FFiles.append(FileName);
  FPositions.push_back({});
  IndexName(int(FFiles.size() - 1));
}

void TFileArchive::Clear() {
  FFiles.clear();
  FPositions.clear();
  FExact.clear();
  FFolded.clear();
}

QString FoldAscii(const QString& Name) {
  QString folded = Name;
  for (QChar& c : folded)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return folded;
}

void TFileArchive::IndexName(int Index) {
  const QString& name = FFiles[Index];
  if (!FExact.contains(name)) FExact.insert(name, Index);
  if (!FFolded.contains(FoldAscii(name))) FFolded.insert(FoldAscii(name), Index);
}

int TFileArchive::IndexOfFile(const QString& FileName) const {
  if (const auto exact = FExact.constFind(FileName); exact != FExact.cend()) return *exact;
  if (const auto folded = FFolded.constFind(FoldAscii(FileName)); folded != FFolded.cend()) return *folded;
  return -1;
}

bool TFileArchive::SaveToStream(QIODevice* Stream) {
  FAbort = false;
  FWriteFailed = false;
  FWriteErrno = 0;
  if (!Stream) return false;
  FProgress = 0;
  const qsizetype n = FFiles.size();
  bool writeFailed = false;
  for (qsizetype i = 0; i < n; ++i) {
    TPosition64& pos = FPositions[size_t(i)];
    pos.PositionBegin = pos.PositionEnd = Stream->pos();
    // The source is opened by its name exactly as given; an unreadable one is an empty member.
    QFile source(FFiles[i]);
    if (source.open(QIODevice::ReadOnly)) {
      errno = 0;
      CopyStreamBytes(source, *Stream, -1, &writeFailed);
      if (writeFailed && FWriteErrno == 0) FWriteErrno = errno;
      pos.PositionEnd = Stream->pos();
    }
    FProgress = Round(double(i) / double(n) * 100.0);
    if (OnProgress) OnProgress(this);
    if (FAbort || writeFailed) break;
  }
  // A failed write ends the archive at once: a full disk gives nothing more.
  if (FAbort) return false;
  if (writeFailed) {
    FWriteFailed = true;
    return false;
  }
  const int64_t directory = Stream->pos();
  bool ok = !writeFailed && Stream->write(reinterpret_cast<const char*>(kFileArchiveSignature), 4) == 4;
  for (qsizetype i = 0; ok && i < n; ++i) {
    WriteStreamString(*Stream, FFiles[i]);
    ok = WriteStreamInt64(*Stream, FPositions[size_t(i)].PositionBegin) &&
         WriteStreamInt64(*Stream, FPositions[size_t(i)].PositionEnd);
  }
  ok = ok && WriteStreamInt64(*Stream, directory);
  if (auto* file = qobject_cast<QFileDevice*>(Stream)) ok = file->flush() && ok;
  if (!ok) {
    FWriteFailed = true;
    if (FWriteErrno == 0) FWriteErrno = errno;
  }
  return ok;
}

// Every count and position comes from the file: each entry must lie between the signature
// and the trailer, and each body between the start of the stream and the directory.
bool TFileArchive::LoadDirectory(QIODevice* Stream) {
  if (!Stream || Stream->isSequential()) return false;
  const qint64 size = Stream->size();
  if (size <= 8) return false;
  const qint64 trailer = size - 8;
  int64_t directory = -1;
  if (!Stream->seek(trailer) || !ReadStreamInt64(*Stream, directory)) return false;
  if (directory < 0 || directory > trailer - 4) return false;
  char signature[4];
  if (!Stream->seek(directory) || Stream->read(signature, 4) != 4 ||
      std::memcmp(signature, kFileArchiveSignature, 4) != 0)
    return false;
  while (Stream->pos() < trailer) {
    QString name;
    if (!ReadStreamString(*Stream, name) || Stream->pos() + 16 > trailer) return false;
    TPosition64 pos;
    if (!ReadStreamInt64(*Stream, pos.PositionBegin) || !ReadStreamInt64(*Stream, pos.PositionEnd)) return false;
    if (pos.PositionBegin < 0 || pos.PositionBegin > pos.PositionEnd || pos.PositionEnd > directory) return false;
    FFiles.append(name);
    FPositions.push_back(pos);
  }
  if (Stream->pos() != trailer) return false;
  // Bodies one after another: in order of their starts, each begins at or after the end of
  // the one before. So members claiming the same bytes many times over cannot unpack to far
  // more than the archive holds.
  std::vector<int> order(FPositions.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(), [this](int a, int b) {
    const TPosition64 &x = FPositions[size_t(a)], &y = FPositions[size_t(b)];
    return x.PositionBegin != y.PositionBegin ? x.PositionBegin < y.PositionBegin : x.PositionEnd < y.PositionEnd;
  });
  int64_t end = 0;
  for (const int i : order) {
    const TPosition64& pos = FPositions[size_t(i)];
    if (pos.PositionBegin < end) return false;
    end = pos.PositionEnd;
  }
  for (int i = 0; i < int(FFiles.size()); ++i) IndexName(i);
  return true;
}

bool TFileArchive::LoadFromStream(QIODevice* Stream) {
  Clear();
  if (!LoadDirectory(Stream)) {
    Clear();  // a refused directory lists nothing
    return false;
  }
  if (FOwnedStream && FOwnedStream.get() != Stream) FOwnedStream.reset();
  FStream = Stream;
  return true;
}

bool TFileArchive::LoadFromFile(const QString& FileName) {
  auto file = std::make_unique<QFile>(FileName);
  if (!file->open(QIODevice::ReadOnly)) {
    Clear();
    ShowMessageBox(
        QStringLiteral("EFOpenError: ") + file->errorString() + QStringLiteral(" (") + FileName + QStringLiteral(")"),
        MB_OK);
    return false;
  }
  if (!LoadFromStream(file.get())) {
    if (file->error() != QFileDevice::NoError)
      ShowMessageBox(
          QStringLiteral("EReadError: ") + file->errorString() + QStringLiteral(" (") + FileName + QStringLiteral(")"),
          MB_OK);
    return false;
  }
  FOwnedStream = std::move(file);
  return true;
}

bool TFileArchive::GetFileToStream(const QString& FileName, QIODevice* Dst) {
  return GetMemberToStream(IndexOfFile(FileName), Dst);
}

bool TFileArchive::GetMemberToStream(int i, QIODevice* Dst) {
  if (i < 0 || i >= int(FPositions.size()) || !FStream || !Dst) return false;
  const TPosition64 pos = FPositions[size_t(i)];
  const qint64 size = FStream->size();
  if (pos.PositionBegin >= size || pos.PositionEnd >= size || pos.PositionBegin > pos.PositionEnd) return false;
  if (!Dst->seek(0) || !FStream->seek(pos.PositionBegin)) return false;
  const bool ok = CopyStreamBytes(*FStream, *Dst, pos.PositionEnd - pos.PositionBegin);
  Dst->seek(0);
  return ok;
}
