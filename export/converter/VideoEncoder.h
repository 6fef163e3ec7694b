#pragma once
// The output file: frames of 32-bit BGRA and interleaved stereo float sound encoded with
// FFmpeg and multiplexed into one file. Time stamps come from the frame and sample counts,
// so picture and sound stay in step however long a frame took to make.

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/core/Types.h"

struct TEncoderSettings {
  QString Container = QStringLiteral("mp4");  // a libavformat muxer name ("mp4", "dvd")
  QString VideoCodec = QStringLiteral("libx264");
  QString AudioCodec = QStringLiteral("aac");
  TPoint Frame{1280, 720};         // the encoded frame
  TRect Picture{0, 0, 1280, 720};  // where the given frames are scaled to; the rest is black
  TPoint Source{1280, 720};        // the size of the frames given
  int Fps = 30;
  int SampleAspectNum = 1, SampleAspectDen = 1;
  int SampleRate = 48000;
  int64_t AudioBitRate = 192000;
  int64_t VideoBitRate = 0;  // 0: constant quality (CRF 20) where the encoder has it
};

// The settings for an MP4 (H.264, AAC) and for a DVD-ready MPEG program stream (MPEG-2, AC-3).
TEncoderSettings Mp4Settings(TPoint Frame, int Fps, const QString& VideoCodec);
TEncoderSettings DvdSettings(const TRect& Picture, TPoint Source, int Fps, bool Wide, const QString& VideoCodec);

class TVideoEncoder {
 public:
  TVideoEncoder();
  ~TVideoEncoder();
  TVideoEncoder(const TVideoEncoder&) = delete;
  TVideoEncoder& operator=(const TVideoEncoder&) = delete;

  // Whether both encoders exist; false with the message naming the one missing. Writes nothing.
  static bool CheckEncoders(const TEncoderSettings& Settings, QString& Error);
  // Opens the encoders and the file at Url and writes the header.
  bool Open(const QString& Url, const TEncoderSettings& Settings, QString& Error);
  // One frame of Source size, BGRA rows Stride bytes apart.
  bool AddFrame(const uint8_t* Bgra, int Stride);
  // Frames x 2 floats, any number at a time.
  bool AddSound(const float* Interleaved, int64_t Frames);
  // Flushes the encoders and writes the trailer; the file is complete when it returns true.
  bool Finish(QString& Error);
  // Drops everything without a trailer (the caller discards the file).
  void Abort();

  int64_t FramesWritten() const;
  int64_t SamplesWritten() const;
  const QString& LastError() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d;
};
