/*
 * Writes and reads a container of blocks behind a 12-byte header. Packing first adds up the
 * blocks' announced payload sizes, then streams the blocks through a device that counts and
 * checksums them, and last goes back to fill in the size and CRC. Unpacking checks size and CRC
 * first, then alternates between making a block from its type field and letting that block consume
 * its own payload. Both directions therefore depend on each block moving the stream by exactly the
 * length it declares.
 */
#include "vexengine/VexPacked.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "foundation/ProjectFile.h"
#include "foundation/Utils.h"
#include "vexengine/VexCrc32.h"

namespace {
constexpr qint64 k4GiB = qint64(1) << 32;

bool ReadUInt32(QIODevice& stream, uint32_t& value) {
  char b[4];
  if (stream.read(b, 4) != 4) return false;
  value = qFromLittleEndian<uint32_t>(b);
  return true;
}

bool WriteUInt32At(QIODevice& device, uint32_t value) {
  char b[4];
  qToLittleEndian(value, b);
  return device.write(b, 4) == 4;
}

qint64 Remaining(const QIODevice& stream) { return stream.size() - stream.pos(); }
}  // namespace

// ---- the stream

TVexPackStream::TVexPackStream(QIODevice& device) : mDevice(device) { open(QIODevice::WriteOnly); }

// Counts and checksums only what the device accepted, so a short or failed write shows up as a
// wrong Offset(). The header is written straight to the file and so stays out of the CRC.
qint64 TVexPackStream::writeData(const char* data, qint64 size) {
  const qint64 written = mDevice.write(data, size);
  if (written > 0) {
    mCrc = CrcUpdate(mCrc, data, size_t(written));
    mWritten += written;
  }
  return written;
}

bool TVexPackStream::WriteUInt32(uint32_t value) { return WriteUInt32At(*this, value); }

// ---- TVexPacked

VEX_CLASS_IMPL(TVexPacked, TVexObjectList)

bool TVexPacked::FindBlockFile(const QString& SrcName) const {
  // Linear search with an exact, case-sensitive match; items that are not file blocks are passed
  // over.
  for (TVexObject* item : Items())
    if (auto* f = vex::As<TVexPackedBlockFile>(item); f && f->SrcName() == SrcName) return true;
  return false;
}

bool TVexPacked::FindBlockFile(const QString& SrcName, const QString& DstName) const {
  for (TVexObject* item : Items())
    if (auto* f = vex::As<TVexPackedBlockFile>(item); f && f->SrcName() == SrcName && f->DstName() == DstName)
      return true;
  return false;
}

bool TVexPacked::Pack(const QString& FileName) {
  try {
    // Every length is known before writing, so the container is streamed and refused up
    // front when a field or the whole would not fit 32 bits.
    qint64 total = 12;
    for (TVexObject* item : Items()) {
      const TVexPackedBlock* block = vex::As<TVexPackedBlock>(item);
      if (!block) continue;
      const qint64 payload = block->PayloadSize();
      // The size field holds payload + 4, so that sum has to fit 32 bits, not just the payload.
      if (payload < 0 || payload + 4 >= k4GiB) return false;
      // 12 bytes of block header (type, offset, size) plus the payload. A lone file block named
      // "a.txt" with 100 bytes of data has a payload of 4 + 10 + 4 + 100 = 118, giving a container
      // of 12 + 12 + 118 = 142 bytes.
      total += 12 + payload;
      if (total >= k4GiB) return false;
    }
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    mFileSize = 0;
    mCrc = 0;
    // Size and CRC go in as zeros to reserve their places; neither is final until the blocks are
    // written.
    bool ok = WriteUInt32At(file, mVersion) && WriteUInt32At(file, 0) && WriteUInt32At(file, 0);
    TVexPackStream stream(file);
    for (TVexObject* item : Items()) {
      if (!ok) break;
      if (TVexPackedBlock* block = vex::As<TVexPackedBlock>(item)) ok = block->Pack(stream);
    }
    // A block that could not keep its announced length would leave the container
    // inconsistent: the old file stays instead.
    if (!ok || stream.Offset() != total) {
      file.cancelWriting();
      return false;
    }
    mFileSize = uint32_t(total);
    mCrc = stream.Crc();
    // Offset 4 skips the version, and the two fields then land on the reserved zeros at 4 and 8.
    if (!file.seek(4) || !WriteUInt32At(file, mFileSize) || !WriteUInt32At(file, mCrc)) {
      file.cancelWriting();
      return false;
    }
    return file.commit();
  } catch (...) {
    return false;
  }
}

TVexPackedBlock* TVexPacked::ReadBlockHeader(QIODevice& Stream) {
  uint32_t type = 0;
  if (!ReadUInt32(Stream, type)) return nullptr;
  if (type == TVexPackedBlock::kTypeFile) return vexCreate<TVexPackedBlockFile>(this);
  if (type == TVexPackedBlock::kTypePlain) return vexCreate<TVexPackedBlock>(this);
  return nullptr;
}

bool TVexPacked::UnPack(const QString& FileName, const QString& OutPath) {
  try {
    if (!QFileInfo(OutPath).isDir() && !CreateFolderPath(OutPath)) return false;
    if (!QFileInfo(FileName).isFile()) return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    uint32_t version = 0, size = 0, crc = 0;
    if (!ReadUInt32(file, version) || !ReadUInt32(file, size)) return false;
    mVersion = version;  // any version is accepted
    mFileSize = size;
    if (file.size() >= k4GiB || file.size() != qint64(mFileSize)) return false;
    if (!ReadUInt32(file, crc)) return false;
    mCrc = crc;
    // The checksum pass moves the file position, so it is set back to 12, the first block, before
    // any block is read.
    if (CrcOfStream(file) != mCrc || !file.seek(12)) return false;
    // Ends at the end of the file or at an unknown type. A block that fails without being
    // truncated has still left the stream at the next block, so the loop goes on and the result
    // stays true.
    while (TVexPackedBlock* block = ReadBlockHeader(file)) {
      block->UnPack(file, OutPath);
      if (block->Truncated()) break;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// ---- TVexPackedBlock

VEX_CLASS_IMPL(TVexPackedBlock, TVexObject)

bool TVexPackedBlock::Pack(TVexPackStream& Stream) {
  try {
    const qint64 payload = PayloadSize();
    if (payload < 0) return false;
    // The payload starts after the block's own 12-byte header: for the first block, at 12 + 12 =
    // 24.
    mBlockOffset = uint32_t(Stream.Offset() + mBlockSizeOf);
    mBlockSize = uint32_t(payload + 4);
    return Stream.WriteUInt32(mBlockType) && Stream.WriteUInt32(mBlockOffset) && Stream.WriteUInt32(mBlockSize) &&
           BlockPack(Stream);
  } catch (...) {
    return false;
  }
}

bool TVexPackedBlock::UnPack(QIODevice& Stream, const QString& OutPath) {
  try {
    if (!ReadUInt32(Stream, mBlockOffset) || !ReadUInt32(Stream, mBlockSize)) {
      mTruncated = true;
      return false;
    }
    // The offset and size just read are only stored; the override must itself leave the stream at
    // the end of the payload.
    return BlockUnPack(Stream, OutPath);
  } catch (...) {
    return false;
  }
}

// ---- TVexPackedBlockFile

VEX_CLASS_IMPL(TVexPackedBlockFile, TVexPackedBlock)

TVexPackedBlockFile::TVexPackedBlockFile() { SetBlockType(kTypeFile); }

namespace {
// The size a source is stored with: 0 when it is missing or cannot be opened.
qint64 StoredLength(const QString& name) {
  QFileInfo info(name);
  if (!info.isFile()) return 0;
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}
}  // namespace

// Two length fields of 4 bytes, the name at two bytes per UTF-16 unit, and the data. It must match
// what BlockPack writes, or the container is refused.
qint64 TVexPackedBlockFile::PayloadSize() const { return 4 + 2 * qint64(mDstName.size()) + 4 + StoredLength(mSrcName); }

bool TVexPackedBlockFile::BlockPack(TVexPackStream& Stream) {
  if (!Stream.WriteUInt32(uint32_t(mDstName.size()))) return false;
  for (QChar c : mDstName) {
    char b[2];
    qToLittleEndian(char16_t(c.unicode()), b);
    if (Stream.write(b, 2) != 2) return false;
  }
  // Measured again here; if the source changed size since the total was added up, Pack sees a
  // different final offset and cancels.
  const qint64 length = StoredLength(mSrcName);
  if (!Stream.WriteUInt32(uint32_t(length))) return false;
  // A missing, unopenable or empty source is stored as zero bytes and counts as success.
  if (length == 0) return true;
  QFile src(mSrcName);
  if (!src.open(QIODevice::ReadOnly)) return false;
  return CopyStreamBytes(src, Stream, length);
}

namespace vex::packed {
QString SafeMemberName(const QString& name) {
  QString n = name;
  // Done first, so the checks below see one kind of separator: "docs\a.png" becomes "docs/a.png",
  // while "a\..\b" is refused.
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QChar(0))) return {};
  if (n.size() >= 2 && n[1] == QLatin1Char(':')) return {};
  // An empty segment also catches "a//b" and a trailing slash.
  for (const QString& segment : n.split(QLatin1Char('/')))
    if (segment.isEmpty() || segment == QLatin1String("..") || segment.contains(QLatin1Char(':'))) return {};
  return n;
}
}  // namespace vex::packed

namespace {
// No folder between OutPath and the target, nor the target itself, may be a link: writing
// through one could land anywhere.
bool ThroughLink(const QString& outPath, const QString& member) {
  // For "a/b.txt" this tests outPath/a, then outPath/a/b.txt.
  QString path = outPath;
  for (const QString& segment : member.split(QLatin1Char('/'))) {
    path += QLatin1Char('/') + segment;
    if (QFileInfo(path).isSymLink()) return true;
  }
  return false;
}
}  // namespace

bool TVexPackedBlockFile::BlockUnPack(QIODevice& Stream, const QString& OutPath) {
  uint32_t n = 0;
  // Widened before doubling: in 32 bits a length of 0x80000000 would wrap to 0 and pass. The check
  // also comes before the name is allocated.
  if (!ReadUInt32(Stream, n) || qint64(n) * 2 > Remaining(Stream)) {
    mTruncated = true;
    return false;
  }
  const QByteArray nameBytes = Stream.read(qint64(n) * 2);
  QString name(qsizetype(n), Qt::Uninitialized);
  for (uint32_t i = 0; i < n; ++i) name[i] = QChar(qFromLittleEndian<char16_t>(nameBytes.constData() + 2 * i));
  mDstName = name;
  // The container stores a single name, so after reading both names are the same.
  mSrcName = name;
  uint32_t m = 0;
  if (!ReadUInt32(Stream, m) || qint64(m) > Remaining(Stream)) {
    mTruncated = true;
    return false;
  }
  // Fixed before anything is written, so every later exit, refusal or short copy can place the
  // stream at the following block.
  const qint64 next = Stream.pos() + qint64(m);
  auto skip = [&] {
    Stream.seek(next);
    return false;
  };
  const QString member = vex::packed::SafeMemberName(name);
  QString out = QDir::cleanPath(NormalizePathDelimiters(OutPath));
  if (member.isEmpty() || ThroughLink(out, member)) return skip();
  const QString target = out + QLatin1Char('/') + member;
  if (!QFileInfo::exists(target) && !CreateFileWithFolders(target)) return skip();
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return skip();
  const bool ok = CopyStreamBytes(Stream, file, m);
  Stream.seek(next);
  return ok;
}

namespace vex::packed {
void registerClasses() {
  RegisterEngineClass(TVexPacked::StaticClass());
  RegisterEngineClass(TVexPackedBlock::StaticClass());
  RegisterEngineClass(TVexPackedBlockFile::StaticClass());
}
}  // namespace vex::packed
