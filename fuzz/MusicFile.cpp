// The music decoder on a file (WAV, MP3 or WMA by content): opened, read up to half a minute,
// sought to the middle and read again. A read never goes past the length the file claims.
#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEngine.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  TAudioDecoder d;
  if (d.Open(fuzzsupport::WriteFile(QStringLiteral("music"), data, size), 44100) != AudioError::Ok) return 0;
  std::vector<float> buf(4096 * TAudioDecoder::Channels);
  int64_t total = 0;
  for (int64_t n = 4096; n == 4096 && total < 30 * 44100;) total += n = d.Read(buf.data(), 4096);
  if (total > d.LengthFrames() || d.PositionFrames() != total) fuzzsupport::Broken("read past the length");
  const int64_t middle = d.LengthFrames() / 2;
  if (d.Seek(middle) && d.Read(buf.data(), 4096) > d.LengthFrames() - middle)
    fuzzsupport::Broken("read past the length after a seek");
  return 0;
}
