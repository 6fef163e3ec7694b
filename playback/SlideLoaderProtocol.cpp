/*
 * Turns loader records into bytes and back, and moves pictures between bitmaps and payloads.
 * Incoming bytes pass through Target, which says where they go, and Filled, which counts them,
 * checks a finished header and queues a finished record for Next. A reader is either in a header
 * or in a payload, and its pending record belongs to that state. A picture of sound size lands
 * directly in a bitmap, which TakePicture can hand on without copying the pixels.
 */
#include "playback/SlideLoaderProtocol.h"

#include <QtEndian>

#include <algorithm>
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

// The fields lie at offsets 0, 4, 8 and 16, so the 4 bytes of the size end at kHeaderSize, 20.
QByteArray EncodeHeader(uint32_t Message, int32_t Kind, int64_t Data, qsizetype Size) {
  QByteArray out(kHeaderSize, Qt::Uninitialized);
  uchar* p = reinterpret_cast<uchar*>(out.data());
  qToLittleEndian<uint32_t>(Message, p);
  qToLittleEndian<int32_t>(Kind, p + 4);
  qToLittleEndian<int64_t>(Data, p + 8);
  qToLittleEndian<uint32_t>(uint32_t(Size), p + 16);
  return out;
}

QByteArray EncodeRecord(const TLoaderRecord& Record) {
  return EncodeHeader(Record.Message, Record.Kind, Record.Data, Record.Payload.size()) + Record.Payload;
}

// Room is at least 1 on return, because Filled leaves a state as soon as its last byte is in. The
// pointer holds until the next Filled, which may switch from header to payload.
char* TRecordReader::Target(qsizetype& Room) {
  if (FInPayload) {
    Room = FPending.Payload.size() - FPayloadFilled;
    // A view's own data() would copy it: the rows go to the bitmap it views.
    char* payload = FPending.Picture ? reinterpret_cast<char*>(FPending.Picture->Bits()) : FPending.Payload.data();
    return payload + FPayloadFilled;
  }
  Room = kHeaderSize - FHeaderFilled;
  return FHeader + FHeaderFilled;
}

// Count must not exceed the Room that Target gave, as the completion tests compare for the exact
// size. An error leaves FInPayload unset, and the callers stop on FError, so nothing after a bad
// header is interpreted.
void TRecordReader::Filled(qsizetype Count) {
  if (FInPayload) {
    FPayloadFilled += Count;
  } else {
    FHeaderFilled += Count;
    if (FHeaderFilled < kHeaderSize) return;
    const uchar* p = reinterpret_cast<const uchar*>(FHeader);
    const uint32_t message = qFromLittleEndian<uint32_t>(p);
    const uint32_t count = qFromLittleEndian<uint32_t>(p + 16);
    if (!KnownMessage(message)) {
      FError = QStringLiteral("unknown message $%1").arg(QString::number(message, 16).toUpper(), 4, QLatin1Char('0'));
      return;
    }
    // Checked before the payload is allocated, so a header alone cannot ask for more than 256 MiB.
    if (count > kMaxPayload) {
      FError = QStringLiteral("a record of %1 bytes").arg(count);
      return;
    }
    const int32_t kind = qFromLittleEndian<int32_t>(p + 4);
    const int64_t data = qFromLittleEndian<int64_t>(p + 8);
    FPending = TLoaderRecord{message, kind, data, {}};
    // A picture whose size holds (the rules of DecodePicture) is read into its bitmap at once, so
    // that taking it costs no copy. Anything else, or a size the system refuses, comes as bytes,
    // and DecodePicture judges it.
    if (message == kMsgCopyData && kind == kReplyPicture && count > 0 && data > 0 && data <= TBitmap32::kMaxSide &&
        count % (4 * uint64_t(data)) == 0 && TBitmap32::SizeAllowed(data, int64_t(count / (4 * uint64_t(data))))) {
      // For width 100 and 120000 bytes a row takes 400 bytes, the division leaves no rest, and the
      // bitmap gets 300 rows.
      auto picture = std::make_shared<TBitmap32>();
      if (picture->SetSizeForOverwrite(int32_t(data), int32_t(count / (4 * uint64_t(data))))) {
        // The payload only views the bitmap's memory, so Picture must stay in the record for as
        // long as the payload is read. Moving the shared pointer leaves the pixels where they are.
        FPending.Payload = QByteArray::fromRawData(reinterpret_cast<const char*>(picture->Bits()), qsizetype(count));
        FPending.Picture = std::move(picture);
      }
    }
    if (!FPending.Picture) FPending.Payload = QByteArray(qsizetype(count), Qt::Uninitialized);
    FHeaderFilled = 0;
    FPayloadFilled = 0;
    FInPayload = true;
  }
  // Tested after the header branch too, so a record with no payload is finished by its header and
  // does not wait for more bytes.
  if (FInPayload && FPayloadFilled == FPending.Payload.size()) {
    // Moved, not copied: the queued record then is the sole holder of its picture, which
    // TakePicture requires for handing it over.
    FReady.push_back(std::move(FPending));
    FPending = TLoaderRecord();
    FInPayload = false;
  }
}

// One call may finish several records or only part of a header. With 50 bytes holding a record of
// 8 payload bytes, the steps take 20, 8, 20 and 2, and the last 2 wait in FHeader.
void TRecordReader::Feed(const char* Data, qsizetype Size) {
  while (Size > 0 && FError.isEmpty()) {
    qsizetype room = 0;
    char* target = Target(room);
    const qsizetype n = std::min(room, Size);
    if (n > 0) std::memcpy(target, Data, size_t(n));
    Data += n;
    Size -= n;
    Filled(n);
  }
}

void TRecordReader::ReadFrom(QIODevice& Device) {
  while (FError.isEmpty() && Device.bytesAvailable() > 0) {
    qsizetype room = 0;
    char* target = Target(room);
    const qint64 n = room > 0 ? Device.read(target, room) : 0;
    if (n < 0) break;
    Filled(qsizetype(n));
    // A read that yields nothing although bytes were reported ends the loop, which would otherwise
    // spin; the partial state stays for the next call.
    if (n == 0 && room > 0) break;
  }
}

// Finished records go out before the error is told. FError is not cleared, so once the queue is
// empty each further call gives rrError.
TRecordReader::TResult TRecordReader::Next(TLoaderRecord& Record, QString& Error) {
  if (!FReady.empty()) {
    Record = std::move(FReady.front());
    FReady.pop_front();
    return rrRecord;
  }
  if (!FError.isEmpty()) {
    Error = FError;
    return rrError;
  }
  return rrNeedMore;
}

QByteArray EncodeInt32s(const std::vector<int32_t>& Values) {
  QByteArray out(qsizetype(Values.size()) * 4, Qt::Uninitialized);
  uchar* p = reinterpret_cast<uchar*>(out.data());
  for (size_t i = 0; i < Values.size(); ++i) qToLittleEndian<int32_t>(Values[i], p + 4 * i);
  return out;
}

// On false Values keeps its old content; an empty payload is valid and gives an empty list.
bool DecodeInt32s(const QByteArray& Bytes, std::vector<int32_t>& Values) {
  if (Bytes.size() % 4 != 0) return false;
  Values.resize(size_t(Bytes.size() / 4));
  const uchar* p = reinterpret_cast<const uchar*>(Bytes.constData());
  for (size_t i = 0; i < Values.size(); ++i) Values[i] = qFromLittleEndian<int32_t>(p + 4 * i);
  return true;
}

// Two bytes for each code unit and no terminator: a text of 5 units takes 10 bytes, and the
// record's size tells the reader where it ends.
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
  // This constructor copies the pixels, so the reply stays valid when Bitmap changes or goes away.
  r.Payload = QByteArray(reinterpret_cast<const char*>(Bitmap.Bits()), qsizetype(Bitmap.Width()) * Bitmap.Height() * 4);
  return r;
}

bool DecodePicture(const TLoaderRecord& Record, TBitmap32& Bitmap, QString& Error) {
  // Emptied before the checks, so an early return leaves no earlier picture behind.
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
  // The width is at least 1 here, so the division is defined. Width 100 with 1000 bytes is
  // refused, as 1000 is two and a half rows of 400.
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

bool TakePicture(TLoaderRecord&& Record, TBitmap32& Bitmap, QString& Error) {
  // Both steps come before the checks, so the caller's record is emptied on failure as well as on
  // success.
  TLoaderRecord record = std::move(Record);
  Record = TLoaderRecord();
  const std::shared_ptr<TBitmap32> picture = std::move(record.Picture);
  // Taking over is allowed only for a sole holder, as another copy of the record would lose its
  // pixels. The payload must also still be exactly the bitmap's memory: one replaced since the
  // reading has to be decoded from its own bytes.
  const bool own = picture && picture.use_count() == 1 && !picture->Empty() && record.Data == picture->Width() &&
                   record.Payload.constData() == reinterpret_cast<const char*>(picture->Bits()) &&
                   record.Payload.size() == qsizetype(picture->Width()) * picture->Height() * 4;
  // The local picture lives until the return, so a payload that views it can still be read here.
  if (!own) return DecodePicture(record, Bitmap, Error);
  // Every rule of DecodePicture holds for a bitmap the reader made: width and bytes checked.
  record.Payload = QByteArray();
  // The pixels are the picture's; the modes stay the caller's, as with DecodePicture.
  TBitmap32& from = *picture;
  // The move below replaces the whole bitmap, modes included, so the caller's are put into the
  // source first.
  from.DrawMode = Bitmap.DrawMode;
  from.CombineMode = Bitmap.CombineMode;
  from.MasterAlpha = Bitmap.MasterAlpha;
  from.Resampler = Bitmap.Resampler;
  from.EdgeMode = Bitmap.EdgeMode;
  from.ClipRect = from.BoundsRect();
  Bitmap = std::move(from);
  return true;
}

}  // namespace slideloader
