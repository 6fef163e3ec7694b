/*
 * Checks a show's icon file and tells ELF stubs from other programs; the executable is only read.
 * The builder asks ReplaceExeMainIcon first, which accepts an ELF stub without opening the icon.
 * Otherwise ReplaceExeIcon reads the icon, checks its layout and then the stub, and the first
 * failure decides the text.
 */
#include "export/ExeIcon.h"

#include <QFile>

#include "platform/core/BoundedRead.h"

namespace {

// Takes the last byte first, so the bytes 34 12 give 0x1234 whatever the machine's byte order.
uint32_t ReadLE(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool IsElfFile(const QString& FileName) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The literal is split because a hex escape would take the E as another digit. A file shorter
  // than four bytes compares unequal.
  return f.read(4) == QByteArray(
                          "\x7f"
                          "ELF",
                          4);
}

bool ReplaceExeMainIcon(const QString& ExeFile, const QString& IconFile) {
  Q_UNUSED(IconFile);
  return IsElfFile(ExeFile);
}

bool ReplaceExeIcon(const QString& ExeFile, const QString& IconFile, QString& ErrorText) {
  ErrorText.clear();
  // Read only as a regular file of bounded size: a name of a device or a pipe is no icon.
  const TBoundedRead read = ReadRegularFile(IconFile, kMaxIconFileSize);
  if (read.Result != TReadResult::Ok) {
    ErrorText = read.Result == TReadResult::TooLarge ? QStringLiteral("Icon file is too large")
                                                     : QStringLiteral("Icon file is invalid");
    return false;
  }
  const QByteArray& data = read.Bytes;
  if (!IsValidIconFile(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))) {
    ErrorText = QStringLiteral("Icon file is invalid");
    return false;
  }
  if (!IsElfFile(ExeFile)) {
    ErrorText = QStringLiteral("Icon replacement is not supported for a stub that is not ELF.");
    return false;
  }
  return true;
}

bool IsValidIconFile(const uint8_t* Buffer, size_t Size) {
  if (!Buffer || Size < 6) return false;
  if (Buffer[0] == 'M' && Buffer[1] == 'Z') return false;
  const uint32_t count = ReadLE(Buffer + 4, 2);
  // One entry needs 6 + 16 = 22 bytes; passing this keeps the loop's reads inside the buffer.
  if (6 + 16 * uint64_t(count) > Size) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = Buffer + 6 + 16 * i;
    // Added in 64 bits: offset FFFFFFFF plus size 2 would wrap to 1 in 32 bits and pass.
    const uint64_t end = uint64_t(ReadLE(entry + 12, 4)) + ReadLE(entry + 8, 4);
    if (end > 0xFFFFFFFFull || end > Size) return false;
  }
  return true;
}
