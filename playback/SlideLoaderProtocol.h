#pragma once
// The records the player and our slide-loader program exchange over their private socket. Each
// record is a little-endian header (message, kind, data, byte count; 20 bytes) and then the
// payload: Int32 values, UTF-16LE text, or BGRA pixel rows from the top. The message numbers
// keep the values of the window messages the exchange was designed on.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"

namespace slideloader {

inline constexpr uint32_t kMsgRequest = 0x8001;   // client: the next picture, please
inline constexpr uint32_t kMsgAnnounce = 0x8002;  // loader: here I am (data = its process id)
inline constexpr uint32_t kMsgCopyData = 0x004A;  // set-up records and replies
inline constexpr uint32_t kMsgClose = 0x0010;     // client: end now

// Kinds of the copy-data records.
inline constexpr int32_t kSetupSize = 0;     // client: width, height, preview flag, OpenGL flag
inline constexpr int32_t kSetupOrder = 1;    // client: play order; data = the starting position
inline constexpr int32_t kSetupText = 2;     // client: project text; data = the starting position
inline constexpr int32_t kReplyPicture = 0;  // loader: pixels; data = the picture width
inline constexpr int32_t kReplyError = 1;    // loader: an error text

inline constexpr int kHeaderSize = 20;
// No record is larger: a peer announcing more is broken or hostile.
inline constexpr uint32_t kMaxPayload = 256u << 20;
// The descriptor at which the loader finds its end of the socket.
inline constexpr int kLoaderSocketFd = 3;

struct TLoaderRecord {
  TLoaderRecord() = default;
  TLoaderRecord(uint32_t message, int32_t kind, int64_t data, QByteArray payload)
      : Message(message), Kind(kind), Data(data), Payload(std::move(payload)) {}
  uint32_t Message = 0;
  int32_t Kind = 0;
  int64_t Data = 0;
  QByteArray Payload;
  // A picture reply as TRecordReader reads it: the rows go straight into this bitmap, and
  // Payload views its memory (valid while a copy of the record holds it).
  std::shared_ptr<TBitmap32> Picture;
  // The record as it goes over the wire: where its bytes are kept does not count.
  bool operator==(const TLoaderRecord& Other) const {
    return Message == Other.Message && Kind == Other.Kind && Data == Other.Data && Payload == Other.Payload;
  }
};

QByteArray EncodeRecord(const TLoaderRecord& Record);

// Cuts whole records out of a byte stream as it arrives; a payload is read straight into its
// record, so a picture is copied once on its way in. After an error (an unknown message or a
// payload over kMaxPayload) the stream cannot be trusted again: the records before it still come
// out, then every call fails.
class TRecordReader {
 public:
  enum TResult { rrNeedMore, rrRecord, rrError };
  void Append(const QByteArray& Bytes) { Feed(Bytes.constData(), Bytes.size()); }
  // Reads what Device has available.
  void ReadFrom(QIODevice& Device);
  TResult Next(TLoaderRecord& Record, QString& Error);
  bool Failed() const { return !FError.isEmpty(); }

 private:
  void Feed(const char* Data, qsizetype Size);
  // Where the next bytes go, and how many fit there.
  char* Target(qsizetype& Room);
  void Filled(qsizetype Count);

  char FHeader[kHeaderSize] = {};
  qsizetype FHeaderFilled = 0;
  bool FInPayload = false;
  TLoaderRecord FPending;
  qsizetype FPayloadFilled = 0;
  std::deque<TLoaderRecord> FReady;
  QString FError;
};

QByteArray EncodeInt32s(const std::vector<int32_t>& Values);
// False for a byte count that is not a multiple of 4.
bool DecodeInt32s(const QByteArray& Bytes, std::vector<int32_t>& Values);
QByteArray EncodeText(const QString& Text);
// False for an odd byte count.
bool DecodeText(const QByteArray& Bytes, QString& Text);

// A picture reply of Bitmap (an empty one: width 0, no bytes).
TLoaderRecord PictureReply(const TBitmap32& Bitmap);
// The header alone of a record whose payload is Size bytes.
QByteArray EncodeHeader(uint32_t Message, int32_t Kind, int64_t Data, qsizetype Size);
// The picture of a reply: width Data, height = bytes / (4 x width). An empty picture for width 0
// with no bytes; anything that does not divide, a negative width, a width of 0 with bytes, or a
// size beyond the bitmap cap gives false with the reason in Error and leaves Bitmap empty.
bool DecodePicture(const TLoaderRecord& Record, TBitmap32& Bitmap, QString& Error);
// The same, taking the record's pixels over without a copy when the reader put them into a
// bitmap of their own and no other copy of the record holds it. Record is empty afterwards.
bool TakePicture(TLoaderRecord&& Record, TBitmap32& Bitmap, QString& Error);

}  // namespace slideloader
