#include "playback/SlideLoaderProtocol.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace slideloader {

// Pixels and UTF-16 code units go over the wire in memory order, which is the wire order here.
static_assert(std::endian::native == std::endian::little, "the record payloads assume a little-endian host");

namespace {

bool KnownMessage(uint32_t Message) {
  return Message == kMsgRequest || Message == kMsgAnnounce || Message == kMsgCopyData || Message == kMsgClose;
}

}  // namespace

QByteArray EncodeRecord(const TLoaderRecord& Record) {
  QByteArray out(kHeaderSize + Record.Payload.size(), Qt::Uninitialized);
  uchar* p = reinterpret_cast<uchar*>(out.data());
  qToLittleEndian<uint32_t>(Record.Message, p);
  qToLittleEndian<int32_t>(Record.Kind, p + 4);
  qToLittleEndian<int64_t>(Record.Data, p + 8);
  qToLittleEndian<uint32_t>(uint32_t(Record.Payload.size()), p + 16);
  if (!Record.Payload.isEmpty()) std::memcpy(p + kHeaderSize, Record.Payload.constData(), Record.Payload.size());
  return out;
}

TRecordReader::TResult TRecordReader::Next(TLoaderRecord& Record, QString& Error) {
  if (!FError.isEmpty()) {
    Error = FError;
    return rrError;
  }
  const qsizetype available = FBuffer.size() - FStart;
  if (available < kHeaderSize) return rrNeedMore;
  const uchar* p = reinterpret_cast<const uchar*>(FBuffer.constData()) + FStart;
  const uint32_t message = qFromLittleEndian<uint32_t>(p);
  const uint32_t count = qFromLittleEndian<uint32_t>(p + 16);
  if (!KnownMessage(message)) {
    FError = QStringLiteral("unknown message $%1").arg(QString::number(message, 16).toUpper(), 4, QLatin1Char('0'));
  } else if (count > kMaxPayload) {
    FError = QStringLiteral("a record of %1 bytes").arg(count);
  }
  if (!FError.isEmpty()) {
    FBuffer.clear();
    FStart = 0;
    Error = FError;
    return rrError;
  }
  if (available - kHeaderSize < qsizetype(count)) return rrNeedMore;
  Record.Message = message;
  Record.Kind = qFromLittleEndian<int32_t>(p + 4);
  Record.Data = qFromLittleEndian<int64_t>(p + 8);
  Record.Payload = QByteArray(reinterpret_cast<const char*>(p + kHeaderSize), count);
  FStart += kHeaderSize + count;
  // Drop what was read once it is the larger part, so a long session does not copy every time.
  if (FStart == FBuffer.size()) {
    FBuffer.clear();
    FStart = 0;
  } else if (FStart > FBuffer.size() / 2) {
    FBuffer.remove(0, FStart);
    FStart = 0;
  }
  return rrRecord;
}

QByteArray EncodeInt32s(const std::vector<int32_t>& Values) {
  QByteArray out(qsizetype(Values.size()) * 4, Qt::Uninitialized);
  uchar* p = reinterpret_cast<uchar*>(out.data());
  for (size_t i = 0; i < Values.size(); ++i) qToLittleEndian<int32_t>(Values[i], p + 4 * i);
  return out;
}

bool DecodeInt32s(const QByteArray& Bytes, std::vector<int32_t>& Values) {
  if (Bytes.size() % 4 != 0) return false;
  Values.resize(size_t(Bytes.size() / 4));
  const uchar* p = reinterpret_cast<const uchar*>(Bytes.constData());
  for (size_t i = 0; i < Values.size(); ++i) Values[i] = qFromLittleEndian<int32_t>(p + 4 * i);
  return true;
}

QByteArray EncodeText(const QString& Text) {
  return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}

bool DecodeText(const QByteArray& Bytes, QString& Text) {
  if (Bytes.size() % 2 != 0) return false;
  Text = QString(reinterpret_cast<const QChar*>(Bytes.constData()), Bytes.size() / 2);
  return true;
}

TLoaderRecord PictureReply(const TBitmap32& Bitmap) {
  TLoaderRecord r{kMsgCopyData, kReplyPicture, 0, {}};
  if (Bitmap.Empty()) return r;
  r.Data = Bitmap.Width();
  r.Payload = QByteArray(reinterpret_cast<const char*>(Bitmap.Bits()), qsizetype(Bitmap.Width()) * Bitmap.Height() * 4);
  return r;
}

bool DecodePicture(const TLoaderRecord& Record, TBitmap32& Bitmap, QString& Error) {
  Bitmap.Delete();
  const int64_t width = Record.Data;
  const int64_t bytes = Record.Payload.size();
  if (width < 0 || width > TBitmap32::kMaxSide) {
    Error = QStringLiteral("a picture %1 pixels wide").arg(width);
    return false;
  }
  if (width == 0) {
    if (bytes == 0) return true;
    Error = QStringLiteral("a picture of no width with %1 bytes").arg(bytes);
    return false;
  }
  if (bytes % (4 * width) != 0) {
    Error = QStringLiteral("%1 bytes are no whole rows of %2 pixels").arg(bytes).arg(width);
    return false;
  }
  const int64_t height = bytes / (4 * width);
  if (!TBitmap32::SizeAllowed(width, height) || !Bitmap.SetSize(int32_t(width), int32_t(height))) {
    Error = QStringLiteral("a picture of %1 x %2 pixels").arg(width).arg(height);
    return false;
  }
  if (bytes > 0) std::memcpy(Bitmap.Bits(), Record.Payload.constData(), size_t(bytes));
  return true;
}

}  // namespace slideloader
