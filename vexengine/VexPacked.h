#pragma once
// The packed container: a document and the outside files it names, gathered into one file of
// blocks behind a header with the total size and a CRC-32 of everything after it. Unpacking
// checks both before it writes anything.
//
// Header (unsigned 32-bit little-endian): version $00010000, file size, CRC of bytes 12 to the
// end. Block: type (0 plain, $80000001 file), offset of its payload, size (4 + payload). File
// payload: name length n (UTF-16 units), the name in UTF-16LE, data length m, m bytes.

#include <QIODevice>
#include <QString>

#include <cstdint>

#include "vexengine/VexObject.h"

class TVexPacked : public TVexObjectList {
  VEX_CLASS(TVexPacked)
 public:
  static constexpr uint32_t kVersion = 0x00010000u;

  uint32_t Version() const { return mVersion; }
  void SetVersion(uint32_t v) { mVersion = v; }
  uint32_t FileSize() const { return mFileSize; }
  void SetFileSize(uint32_t v) { mFileSize = v; }
  uint32_t Crc() const { return mCrc; }
  void SetCrc(uint32_t v) { mCrc = v; }

  // Writes the container through a temporary file: a failure leaves the old file. False also
  // when the container would reach 4 GiB.
  bool Pack(const QString& FileName);
  // Checks the size and the checksum, then writes the files into OutPath.
  bool UnPack(const QString& FileName, const QString& OutPath);
  bool FindBlockFile(const QString& SrcName) const;
  bool FindBlockFile(const QString& SrcName, const QString& DstName) const;
  // Reads a block type and makes the matching block in this container; nullptr at the end or
  // for an unknown type.
  class TVexPackedBlock* ReadBlockHeader(QIODevice& Stream);

 protected:
  TVexPacked() = default;

 private:
  uint32_t mVersion = kVersion;
  uint32_t mFileSize = 0;
  uint32_t mCrc = 0;
};

// The blocks' way into the container: a write-only device that keeps the CRC and the count of
// what went after the header, so a container is written in one pass.
class TVexPackStream : public QIODevice {
 public:
  explicit TVexPackStream(QIODevice& device);
  bool WriteUInt32(uint32_t value);
  // The offset in the container of the next byte.
  qint64 Offset() const { return 12 + mWritten; }
  uint32_t Crc() const { return ~mCrc; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  QIODevice& mDevice;
  qint64 mWritten = 0;
  uint32_t mCrc = 0xFFFFFFFFu;
};

class TVexPackedBlock : public TVexObject {
  VEX_CLASS(TVexPackedBlock)
 public:
  static constexpr uint32_t kTypePlain = 0;
  static constexpr uint32_t kTypeFile = 0x80000001u;

  uint32_t BlockType() const { return mBlockType; }
  void SetBlockType(uint32_t v) { mBlockType = v; }
  uint32_t BlockOffset() const { return mBlockOffset; }
  void SetBlockOffset(uint32_t v) { mBlockOffset = v; }
  uint32_t BlockSize() const { return mBlockSize; }
  void SetBlockSize(uint32_t v) { mBlockSize = v; }
  uint32_t BlockSizeOf() const { return mBlockSizeOf; }

  // The payload's length in bytes, known before it is written (so the block can be streamed);
  // negative when it cannot be had.
  virtual qint64 PayloadSize() const { return 0; }
  bool Pack(TVexPackStream& Stream);
  virtual bool BlockPack(TVexPackStream& /*Stream*/) { return true; }
  bool UnPack(QIODevice& Stream, const QString& OutPath);
  virtual bool BlockUnPack(QIODevice& /*Stream*/, const QString& /*OutPath*/) { return true; }
  // The block's lengths ran past the container's end: unpacking stops here.
  bool Truncated() const { return mTruncated; }

 protected:
  TVexPackedBlock() = default;
  bool mTruncated = false;

 private:
  uint32_t mBlockType = kTypePlain;
  uint32_t mBlockOffset = 0;
  uint32_t mBlockSize = 0;
  uint32_t mBlockSizeOf = 12;
};

class TVexPackedBlockFile : public TVexPackedBlock {
  VEX_CLASS(TVexPackedBlockFile)
 public:
  const QString& SrcName() const { return mSrcName; }
  void SetSrcName(const QString& v) { mSrcName = v; }
  const QString& DstName() const { return mDstName; }
  void SetDstName(const QString& v) { mDstName = v; }

  qint64 PayloadSize() const override;
  bool BlockPack(TVexPackStream& Stream) override;
  // Refuses names that would leave OutPath or write through a link, skipping their data.
  bool BlockUnPack(QIODevice& Stream, const QString& OutPath) override;

 protected:
  TVexPackedBlockFile();

 private:
  QString mSrcName;
  QString mDstName;
};

namespace vex::packed {
// A stored name is safe inside OutPath: relative, no drive, no "..", NUL or empty segment.
// Returns the name with "/" separators, or an empty text when refused.
QString SafeMemberName(const QString& name);
// Start-up step 2: TVexPacked, TVexPackedBlock, TVexPackedBlockFile.
void registerClasses();
}  // namespace vex::packed
