// The records of the slide loader's socket, as either side reads them: the first byte cuts the
// stream into the pieces it arrives in, every whole record is decoded as its kind is (numbers,
// text, a picture) and must encode back to the bytes it came from.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "playback/SlideLoaderProtocol.h"

using namespace slideloader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const QByteArray stream = fuzzsupport::Bytes(data + 1, size - 1);
  TRecordReader reader;
  QByteArray taken;
  for (qsizetype at = 0; at < stream.size(); at += qsizetype(piece)) {
    reader.Append(stream.mid(at, qsizetype(piece)));
    TLoaderRecord record;
    QString error;
    TRecordReader::TResult result;
    while ((result = reader.Next(record, error)) == TRecordReader::rrRecord) {
      taken += EncodeRecord(record);
      std::vector<int32_t> numbers;
      DecodeInt32s(record.Payload, numbers);
      QString text;
      DecodeText(record.Payload, text);
      TBitmap32 picture;
      QString why;
      if (record.Message == kMsgCopyData && record.Kind == kReplyPicture && DecodePicture(record, picture, why) &&
          PictureReply(picture).Payload != record.Payload)
        fuzzsupport::Broken("a decoded picture encodes otherwise");
    }
    if (result == TRecordReader::rrError) {
      if (error.isEmpty() || !reader.Failed()) fuzzsupport::Broken("a failed stream has no reason");
      break;
    }
  }
  if (taken != stream.left(taken.size())) fuzzsupport::Broken("records encode back otherwise");
  return 0;
}
