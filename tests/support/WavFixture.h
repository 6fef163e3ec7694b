/*
 * Turns a sample function into PCM bytes and puts a 44-byte RIFF header before them. PcmWav builds
 * the data first, because both length fields in the header depend on its size.
 */
#pragma once
// 16-bit PCM WAV files made by tests from a sample function.

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace fixtures {

// Interleaved 16-bit little-endian samples; sample(frame, channel) in -1 .. 1.
inline QByteArray PcmData(int channels, int64_t frames, const std::function<double(int64_t, int)>& sample) {
  QByteArray data;
  data.reserve(int(frames * channels * 2));
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      // Full scale 1.0 gives 32767 and -1.0 gives -32767; a sample of 2.0 would give 65534 and is
      // held at 32767 instead of wrapping.
      const int v = std::clamp(int(std::lrint(sample(i, c) * 32767.0)), -32768, 32767);
      data.append(char(v & 0xFF));
      data.append(char((v >> 8) & 0xFF));
    }
  return data;
}

// A whole file of PcmData.
inline QByteArray PcmWav(int rate, int channels, int64_t frames, const std::function<double(int64_t, int)>& sample) {
  const QByteArray data = PcmData(channels, frames, sample);
  auto le = [](QByteArray& out, uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) out.append(char((v >> (8 * b)) & 0xFF));
  };
  QByteArray out("RIFF");
  // Counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data chunk's
  // header, then the samples.
  le(out, uint32_t(36 + data.size()), 4);
  out.append("WAVEfmt ");
  le(out, 16, 4);
  le(out, 1, 2);
  le(out, uint32_t(channels), 2);
  le(out, uint32_t(rate), 4);
  le(out, uint32_t(rate * channels * 2), 4);
  le(out, uint32_t(channels * 2), 2);
  le(out, 16, 2);
  out.append("data");
  le(out, uint32_t(data.size()), 4);
  return out + data;
}

}  // namespace fixtures
