#pragma once
// One music file decoded with FFmpeg into interleaved stereo float frames at a chosen rate.
// MP3, WMA (ASF) and WAV are read; nothing else is probed, and only plain files are opened, so
// a playlist or a device name given as a music file can never make the decoder fetch or block.
//
// The length is exact where the container knows it and measured by a packet scan where the
// container only estimates it (variable-bit-rate MP3 without a header). MP3 files are indexed
// by that scan as well, so seeks land on the exact frame: an MP3 has no time stamps of its own
// and the demuxer's guess after a jump can be seconds off.
//
// Not thread-safe: the engine serialises all calls.

#include <QString>

#include <cstdint>
#include <memory>

class TAudioDecoder {
 public:
  static constexpr int Channels = 2;

  TAudioDecoder();
  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // Opens the file for output at sampleRate; AudioError::Ok or the reason it cannot be played
  // (FileOpen: missing or unreadable; FileForm: not audio or no decodable sound; Codec;
  // Mem). A decoder that failed stays closed.
  int Open(const QString& fileName, int sampleRate);
  bool IsOpen() const;

  int SampleRate() const;
  int64_t LengthFrames() const;
  // The next frame Read delivers.
  int64_t PositionFrames() const;

  // Reads up to `frames` frames (Channels floats each); fewer only at the end of the sound.
  int64_t Read(float* out, int64_t frames);
  // Moves to a frame (clamped to 0 .. LengthFrames); false when the file refuses to seek.
  bool Seek(int64_t frame);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d;
};
