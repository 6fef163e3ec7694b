/*
 * Encodes BGRA pictures and interleaved stereo float sound with FFmpeg and muxes both into one
 * container. Open builds the encoders, the converters and the muxer and writes the header;
 * AddFrame and AddSound then feed it, and Finish flushes the encoders and writes the trailer.
 * Timestamps are plain counters of pictures and samples, so the amounts the caller hands in are
 * what keeps picture and sound in step. The native objects live in TImpl, whose Close frees them
 * after a failure, a finish or an abort.
 */
#include "export/converter/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QString AvError(int rc) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(rc, text, sizeof text);
  return QString::fromUtf8(text);
}

}  // namespace

// Picture, source and frame have the same size, so there are no bars and the scaler only converts
// the colours. An empty VideoCodec keeps the default of TEncoderSettings.
TEncoderSettings Mp4Settings(TPoint Frame, int Fps, const QString& VideoCodec) {
  TEncoderSettings s;
  s.Frame = Frame;
  s.Picture = TRect(0, 0, Frame.X, Frame.Y);
  s.Source = Frame;
  s.Fps = Fps;
  if (!VideoCodec.isEmpty()) s.VideoCodec = VideoCodec;
  return s;
}

TEncoderSettings DvdSettings(const TRect& Picture, TPoint Source, int Fps, bool Wide, const QString& VideoCodec) {
  TEncoderSettings s;
  s.Container = QStringLiteral("dvd");
  s.VideoCodec = VideoCodec.isEmpty() ? QStringLiteral("mpeg2video") : VideoCodec;
  s.AudioCodec = QStringLiteral("ac3");
  s.Frame = TPoint{720, 576};
  s.Picture = Picture;
  s.Source = Source;
  s.Fps = Fps;
  // PAL pixels: 16:15 shown 4:3, 64:45 shown 16:9.
  s.SampleAspectNum = Wide ? 64 : 16;
  s.SampleAspectDen = Wide ? 45 : 15;
  s.VideoBitRate = 6000000;
  s.AudioBitRate = 192000;
  return s;
}

struct TVideoEncoder::TImpl {
  TEncoderSettings S;
  AVFormatContext* Fmt = nullptr;
  AVCodecContext* Video = nullptr;
  AVCodecContext* Audio = nullptr;
  AVStream* VideoStream = nullptr;
  AVStream* AudioStream = nullptr;
  SwsContext* Sws = nullptr;
  SwrContext* Swr = nullptr;
  AVFrame* Picture = nullptr;
  AVFrame* Sound = nullptr;
  AVPacket* Packet = nullptr;
  bool HeaderWritten = false;
  int64_t Frames = 0;
  int64_t Samples = 0;
  std::vector<float> Pending;  // interleaved sound not yet a whole encoder frame
  // Text of the last failure; Close leaves it alone, so LastError still has it afterwards.
  QString Error;

  ~TImpl() { Close(); }

  // Can run at any stage and more than once: the free calls accept null and the owned pointers are
  // null afterwards. The two streams belong to Fmt and go with it. No trailer is written here, so
  // a file closed before Finish stays incomplete.
  void Close() {
    sws_freeContext(Sws);
    Sws = nullptr;
    swr_free(&Swr);
    av_frame_free(&Picture);
    av_frame_free(&Sound);
    av_packet_free(&Packet);
    avcodec_free_context(&Video);
    avcodec_free_context(&Audio);
    if (Fmt) {
      if (Fmt->pb) avio_closep(&Fmt->pb);
      avformat_free_context(Fmt);
      Fmt = nullptr;
    }
    HeaderWritten = false;
  }

  bool Fail(const QString& text) {
    Error = text;
    return false;
  }

  // Every packet the encoder has ready goes to the muxer.
  bool Drain(AVCodecContext* c, AVStream* st) {
    for (;;) {
      const int rc = avcodec_receive_packet(c, Packet);
      // Both are normal ends: EAGAIN asks for more input, EOF says that a flush is complete.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail(QStringLiteral("Encoding failed: ") + AvError(rc));
      // Every picture lasts one frame; without it the container ends the video at the last
      // frame's start and players drop that frame.
      if (c == Video && Packet->duration <= 0) Packet->duration = 1;
      // The muxer may choose another time base than the encoder's. Frame 3 counted in 1/30 s
      // becomes 1536 in a stream that counts in 1/15360 s.
      av_packet_rescale_ts(Packet, c->time_base, st->time_base);
      Packet->stream_index = st->index;
      // The call takes over the packet's data and leaves Packet blank, even on an error, so it can
      // be filled again without an unref. It may hold packets back to interleave the two streams
      // by time.
      const int w = av_interleaved_write_frame(Fmt, Packet);
      if (w < 0) return Fail(QStringLiteral("Cannot write the video file: ") + AvError(w));
    }
  }

  // A null frame starts the flush: the encoder gives out what it held back, and Drain runs to its
  // end. Sending after a flush answers EOF, which is not counted as a failure.
  bool Send(AVCodecContext* c, AVStream* st, AVFrame* f) {
    const int rc = avcodec_send_frame(c, f);
    if (rc < 0 && rc != AVERROR_EOF) return Fail(QStringLiteral("Encoding failed: ") + AvError(rc));
    return Drain(c, st);
  }

  bool EncodeSound(const float* in, int frames) {
    // The encoder may still hold the last buffer; if so, this makes a copy before new sound is
    // written.
    if (av_frame_make_writable(Sound) < 0) return Fail(QStringLiteral("Out of memory."));
    // AddSound and Finish read the chunk size from this same field, so a smaller count may be set
    // only for the very last frame.
    Sound->nb_samples = frames;
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(in)};
    // Both sides run at the same rate, so only the sample format changes and as many frames come
    // out as go in.
    if (swr_convert(Swr, Sound->data, frames, src, frames) < 0)
      return Fail(QStringLiteral("Cannot convert the sound."));
    // Set before the count grows: with chunks of 1024 the frames start at 0, 1024 and 2048.
    Sound->pts = Samples;
    Samples += frames;
    return Send(Audio, AudioStream, Sound);
  }
};

TVideoEncoder::TVideoEncoder() : d(std::make_unique<TImpl>()) {}
TVideoEncoder::~TVideoEncoder() = default;

int64_t TVideoEncoder::FramesWritten() const { return d->Frames; }
int64_t TVideoEncoder::SamplesWritten() const { return d->Samples; }
const QString& TVideoEncoder::LastError() const { return d->Error; }

// Opens no file and keeps nothing, so it can run before an output exists; Open repeats it.
bool TVideoEncoder::CheckEncoders(const TEncoderSettings& Settings, QString& Error) {
  const QByteArray v = Settings.VideoCodec.toUtf8(), a = Settings.AudioCodec.toUtf8();
  const AVCodec* video = avcodec_find_encoder_by_name(v.constData());
  // A name can belong to an encoder of another kind, such as "aac" given for the video, so the
  // type is checked as well.
  if (!video || video->type != AVMEDIA_TYPE_VIDEO) {
    Error = QStringLiteral("The video encoder \"%1\" is not available.").arg(Settings.VideoCodec);
    return false;
  }
  const AVCodec* audio = avcodec_find_encoder_by_name(a.constData());
  if (!audio || audio->type != AVMEDIA_TYPE_AUDIO) {
    Error = QStringLiteral("The audio encoder \"%1\" is not available.").arg(Settings.AudioCodec);
    return false;
  }
  if (!av_guess_format(Settings.Container.toUtf8().constData(), nullptr, nullptr)) {
    Error = QStringLiteral("The container \"%1\" is not available.").arg(Settings.Container);
    return false;
  }
  return true;
}

// Frees whatever an earlier run left and starts both counters at 0. A failure closes everything
// again and puts the text in Error and in LastError.
bool TVideoEncoder::Open(const QString& Url, const TEncoderSettings& Settings, QString& Error) {
  d->Close();
  d->S = Settings;
  d->Frames = d->Samples = 0;
  d->Pending.clear();
  d->Error.clear();
  auto fail = [&](const QString& text) {
    d->Close();
    Error = d->Error = text;
    return false;
  };
  const TEncoderSettings& s = d->S;
  if (!CheckEncoders(s, Error)) return fail(Error);
  const TRect& r = s.Picture;
  // 4:2:0 keeps one colour sample for 2x2 pixels, so the frame size and the picture's corner must
  // be even. The OR tests two numbers at once: 720 | 576 has its low bit clear, 721 | 576 has it
  // set. AddFrame computes addresses from the rectangle without checking, so it must lie inside
  // the frame.
  if (s.Frame.X <= 0 || s.Frame.Y <= 0 || (s.Frame.X | s.Frame.Y) & 1 || r.Left < 0 || r.Top < 0 ||
      r.Right > s.Frame.X || r.Bottom > s.Frame.Y || r.Right <= r.Left || r.Bottom <= r.Top || (r.Left | r.Top) & 1 ||
      s.Source.X <= 0 || s.Source.Y <= 0 || s.Fps <= 0)
    return fail(QStringLiteral("The frame size is not usable."));

  const QByteArray url = Url.toUtf8();
  if (avformat_alloc_output_context2(&d->Fmt, nullptr, s.Container.toUtf8().constData(), url.constData()) < 0 ||
      !d->Fmt)
    return fail(QStringLiteral("The container \"%1\" is not available.").arg(s.Container));

  // Video.
  const AVCodec* vc = avcodec_find_encoder_by_name(s.VideoCodec.toUtf8().constData());
  d->Video = avcodec_alloc_context3(vc);
  d->VideoStream = avformat_new_stream(d->Fmt, nullptr);
  if (!d->Video || !d->VideoStream) return fail(QStringLiteral("Out of memory."));
  AVCodecContext* v = d->Video;
  v->width = s.Frame.X;
  v->height = s.Frame.Y;
  // One tick is one picture, so the frame counter serves directly as the timestamp.
  v->time_base = AVRational{1, s.Fps};
  v->framerate = AVRational{s.Fps, 1};
  v->sample_aspect_ratio = AVRational{s.SampleAspectNum, s.SampleAspectDen};
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  // The longest distance between key frames, which bounds how far a seek has to decode: 15
  // pictures for DVD, else two seconds, or 60 pictures at 30 fps.
  v->gop_size = s.Container == QLatin1String("dvd") ? 15 : 2 * s.Fps;
  // Without a bit rate the encoder's own rate control decides, such as the crf set for libx264
  // below.
  if (s.VideoBitRate > 0) {
    v->bit_rate = s.VideoBitRate;
    v->rc_max_rate = 9000000;
    v->rc_buffer_size = 1835008;
  }
  // A null list means that the encoder does not name its formats; avcodec_open2 then has the last
  // word.
  if (vc->pix_fmts) {
    bool has = false;
    for (const AVPixelFormat* p = vc->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) has = has || *p == AV_PIX_FMT_YUV420P;
    if (!has) return fail(QStringLiteral("The video encoder \"%1\" cannot encode 4:2:0 pictures.").arg(s.VideoCodec));
  }
  if (s.VideoCodec == QLatin1String("libx264")) {
    av_opt_set(v->priv_data, "preset", "medium", 0);
    av_opt_set(v->priv_data, "crf", "20", 0);
  }
  // Has to be set before the encoder opens. Containers with this flag, MP4 among them, keep the
  // codec headers once in the file's header instead of in the stream.
  if (d->Fmt->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(v, vc, nullptr);
  if (rc < 0) return fail(QStringLiteral("The video encoder \"%1\" does not start: %2").arg(s.VideoCodec, AvError(rc)));
  // Copied only after the open, which fills in the codec headers the muxer needs.
  avcodec_parameters_from_context(d->VideoStream->codecpar, v);
  // Only a proposal: writing the header may change it, which is why Drain rescales.
  d->VideoStream->time_base = v->time_base;
  d->VideoStream->sample_aspect_ratio = v->sample_aspect_ratio;

  // Sound.
  const AVCodec* ac = avcodec_find_encoder_by_name(s.AudioCodec.toUtf8().constData());
  d->Audio = avcodec_alloc_context3(ac);
  d->AudioStream = avformat_new_stream(d->Fmt, nullptr);
  if (!d->Audio || !d->AudioStream) return fail(QStringLiteral("Out of memory."));
  AVCodecContext* a = d->Audio;
  a->sample_rate = s.SampleRate;
  av_channel_layout_default(&a->ch_layout, 2);
  // The first format the encoder lists is taken, else planar float; Swr converts the caller's
  // interleaved float to it.
  a->sample_fmt = ac->sample_fmts ? ac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  a->bit_rate = s.AudioBitRate;
  a->time_base = AVRational{1, s.SampleRate};
  if (d->Fmt->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  rc = avcodec_open2(a, ac, nullptr);
  if (rc < 0) return fail(QStringLiteral("The audio encoder \"%1\" does not start: %2").arg(s.AudioCodec, AvError(rc)));
  avcodec_parameters_from_context(d->AudioStream->codecpar, a);
  d->AudioStream->time_base = a->time_base;

  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  if (swr_alloc_set_opts2(&d->Swr, &a->ch_layout, a->sample_fmt, a->sample_rate, &stereo, AV_SAMPLE_FMT_FLT,
                          s.SampleRate, 0, nullptr) < 0 ||
      swr_init(d->Swr) < 0)
    return fail(QStringLiteral("Cannot convert the sound."));
  // Scales to the picture's rectangle, not to the whole frame; AddFrame aims the result at the
  // rectangle's corner.
  d->Sws = sws_getContext(s.Source.X, s.Source.Y, AV_PIX_FMT_BGRA, r.Right - r.Left, r.Bottom - r.Top,
                          AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  d->Picture = av_frame_alloc();
  d->Sound = av_frame_alloc();
  d->Packet = av_packet_alloc();
  if (!d->Sws || !d->Picture || !d->Sound || !d->Packet) return fail(QStringLiteral("Out of memory."));
  d->Picture->format = v->pix_fmt;
  d->Picture->width = v->width;
  d->Picture->height = v->height;
  d->Sound->format = a->sample_fmt;
  d->Sound->sample_rate = a->sample_rate;
  av_channel_layout_copy(&d->Sound->ch_layout, &a->ch_layout);
  // A frame_size of 0 means that the encoder takes any count, and 1024 then serves as the chunk.
  d->Sound->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
  if (av_frame_get_buffer(d->Picture, 0) < 0 || av_frame_get_buffer(d->Sound, 0) < 0)
    return fail(QStringLiteral("Out of memory."));
  // The bars stay black: the picture is scaled into its rectangle only.
  std::memset(d->Picture->data[0], 16, size_t(d->Picture->linesize[0]) * size_t(v->height));
  // Luma 16 with both colour planes at 128 is video black. The colour planes have half the lines,
  // 288 for a height of 576.
  std::memset(d->Picture->data[1], 128, size_t(d->Picture->linesize[1]) * size_t(v->height / 2));
  std::memset(d->Picture->data[2], 128, size_t(d->Picture->linesize[2]) * size_t(v->height / 2));

  // The file is opened only after the encoders and converters are ready, so an earlier failure
  // does not touch it.
  if (!(d->Fmt->oformat->flags & AVFMT_NOFILE)) {
    rc = avio_open(&d->Fmt->pb, url.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail(QStringLiteral("Cannot write \"%1\": %2").arg(Url, AvError(rc)));
  }
  AVDictionary* opts = nullptr;
  // The index at the front, so the file plays while it downloads.
  if (s.Container == QLatin1String("mp4")) av_dict_set(&opts, "movflags", "+faststart", 0);
  if (s.Container == QLatin1String("dvd")) {
    av_dict_set(&opts, "packetsize", "2048", 0);
    av_dict_set(&opts, "muxrate", "10080000", 0);
  }
  rc = avformat_write_header(d->Fmt, &opts);
  // Writing the header leaves the options it did not use in the dictionary, so it is freed whether
  // or not that worked.
  av_dict_free(&opts);
  if (rc < 0) return fail(QStringLiteral("Cannot write \"%1\": %2").arg(Url, AvError(rc)));
  // Set last: until then AddFrame, AddSound and Finish refuse to work.
  d->HeaderWritten = true;
  return true;
}

bool TVideoEncoder::AddFrame(const uint8_t* Bgra, int Stride) {
  if (!d->HeaderWritten) return d->Fail(QStringLiteral("The video file is not open."));
  // The encoder may still hold the previous picture, and then a copy is made. The copy includes
  // the black bars, which are drawn only once, in Open.
  if (av_frame_make_writable(d->Picture) < 0) return d->Fail(QStringLiteral("Out of memory."));
  const TRect& r = d->S.Picture;
  // Luma has one byte a pixel and colour half as many each way: a corner at column 8, row 72 is
  // column 4, row 36 in the colour planes.
  uint8_t* dst[3] = {d->Picture->data[0] + r.Top * d->Picture->linesize[0] + r.Left,
                     d->Picture->data[1] + (r.Top / 2) * d->Picture->linesize[1] + r.Left / 2,
                     d->Picture->data[2] + (r.Top / 2) * d->Picture->linesize[2] + r.Left / 2};
  const uint8_t* src[1] = {Bgra};
  const int srcStride[1] = {Stride};
  sws_scale(d->Sws, src, srcStride, 0, d->S.Source.Y, dst, d->Picture->linesize);
  d->Picture->pts = d->Frames++;
  return d->Send(d->Video, d->VideoStream, d->Picture);
}

bool TVideoEncoder::AddSound(const float* Interleaved, int64_t Frames) {
  if (!d->HeaderWritten) return d->Fail(QStringLiteral("The video file is not open."));
  if (Frames <= 0) return true;
  const int chunk = d->Sound->nb_samples;
  d->Pending.insert(d->Pending.end(), Interleaved, Interleaved + Frames * 2);
  size_t used = 0;
  // The encoder gets whole chunks and the rest waits. With chunks of 1024 and 1600 frames a call,
  // the first call sends one chunk and keeps 576; the second then has 2176, sends two and keeps
  // 128.
  while (d->Pending.size() - used >= size_t(chunk) * 2) {
    if (!d->EncodeSound(d->Pending.data() + used, chunk)) return false;
    used += size_t(chunk) * 2;
  }
  // The rest moves to the front once, not after each chunk.
  d->Pending.erase(d->Pending.begin(), d->Pending.begin() + std::ptrdiff_t(used));
  return true;
}

// Closes the encoder whether it succeeds or fails, so Open is needed before anything more can be
// added.
bool TVideoEncoder::Finish(QString& Error) {
  auto fail = [&] {
    Error = d->Error;
    d->Close();
    return false;
  };
  if (!d->HeaderWritten) {
    d->Error = QStringLiteral("The video file is not open.");
    return fail();
  }
  if (!d->Pending.empty()) {
    const int chunk = d->Sound->nb_samples;
    const int left = int(d->Pending.size() / 2);
    // An encoder that takes a short last frame gets it as it is; the others get it padded.
    const bool small = d->Audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    // With 128 frames left of a 1024 chunk, the padding adds 896 silent ones.
    if (!small) d->Pending.resize(size_t(chunk) * 2, 0.0f);
    if (!d->EncodeSound(d->Pending.data(), small ? left : chunk)) return fail();
    d->Pending.clear();
  }
  // Both encoders must be emptied before the trailer, which completes the file from the packets
  // written so far.
  if (!d->Send(d->Video, d->VideoStream, nullptr) || !d->Send(d->Audio, d->AudioStream, nullptr)) return fail();
  const int rc = av_write_trailer(d->Fmt);
  if (rc < 0) {
    d->Error = QStringLiteral("Cannot finish the video file: ") + AvError(rc);
    return fail();
  }
  // Output is buffered, so a write error such as a full disk may show only here; unchecked, a cut
  // file would pass as finished.
  if (d->Fmt->pb) {
    avio_flush(d->Fmt->pb);
    if (d->Fmt->pb->error < 0) {
      d->Error = QStringLiteral("Cannot write the video file: ") + AvError(d->Fmt->pb->error);
      return fail();
    }
  }
  d->Close();
  return true;
}

// Neither flushes nor writes a trailer; removing the partial file is left to whoever made it.
void TVideoEncoder::Abort() { d->Close(); }
