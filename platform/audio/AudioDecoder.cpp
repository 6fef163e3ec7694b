#include "platform/audio/AudioDecoder.h"

#include "platform/audio/AudioEngine.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// The containers the player accepts; nothing else is even probed.
constexpr const char* kFormatWhitelist = "mp3,wav,asf";
// Packets decoded before a seek target so the MP3 bit reservoir and the overlap are filled.
constexpr int kSeekPrerollPackets = 3;
// Consecutive undecodable packets after which the rest of a file counts as lost.
constexpr int kMaxBadPackets = 256;
// Rates outside these are not music but broken headers: at 1 Hz one packet of a few thousand
// frames would be resampled into hundreds of megabytes at once, and at hundreds of megahertz
// the resampler's set-up alone takes seconds and gigabytes. No real file goes beyond 768 kHz.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
bool UsableRate(int rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }

struct TIndexEntry {
  int64_t Pos;  // byte offset of the packet in the file
  int64_t Pts;  // its time stamp as a sequential read gives it
};

}  // namespace

struct TAudioDecoder::TImpl {
  QString FileName;
  int Rate = 44100;

  AVFormatContext* Fmt = nullptr;
  AVCodecContext* Codec = nullptr;
  SwrContext* Swr = nullptr;
  AVPacket* Pkt = nullptr;
  AVFrame* Frame = nullptr;
  int StreamIndex = -1;
  AVRational TimeBase{1, 1};
  int64_t StartTs = 0;
  int64_t Origin = 0;  // time stamp of frame 0
  bool HaveOrigin = false;

  int64_t Length = 0;
  int64_t Position = 0;
  std::vector<TIndexEntry> Index;  // MP3 only
  int64_t EndPadding = 0;          // samples at the codec's rate, found by the scan

  std::vector<float> Pending;  // converted frames not yet read
  size_t PendingOffset = 0;    // in floats
  int64_t Clock = 0;           // timeline frame of the next converted sample
  int64_t DropUntil = 0;       // converted samples before this frame are discarded (seek)
  bool NeedClock = false;      // take Clock from the next decoded frame's time stamp

  std::deque<AVPacket*> Queue;  // packets read by a seek, decoded before reading on

  bool DemuxEof = false;
  bool FlushSent = false;
  bool SwrFlushed = false;
  int BadPackets = 0;

  int SwrInRate = 0;
  int SwrInFormat = -1;
  AVChannelLayout SwrInLayout{};

  ~TImpl() { CloseAll(); }

  void ClearQueue() {
    for (AVPacket* p : Queue) av_packet_free(&p);
    Queue.clear();
  }

  void CloseAll() {
    ClearQueue();
    swr_free(&Swr);
    av_channel_layout_uninit(&SwrInLayout);
    avcodec_free_context(&Codec);
    avformat_close_input(&Fmt);
    av_packet_free(&Pkt);
    av_frame_free(&Frame);
    StreamIndex = -1;
  }

  int64_t TsToFrames(int64_t ts) const { return av_rescale_q(ts, TimeBase, AVRational{1, Rate}); }
  int64_t FramesToTs(int64_t frames) const { return av_rescale_q(frames, AVRational{1, Rate}, TimeBase); }
  int64_t PendingFrames() const { return int64_t(Pending.size() - PendingOffset) / Channels; }

  int OpenInput() {
    Pkt = av_packet_alloc();
    Frame = av_frame_alloc();
    Fmt = avformat_alloc_context();
    if (!Pkt || !Frame || !Fmt) return AudioError::Mem;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a name with a colon from being read as another protocol.
    const QByteArray url = "file:" + QFileInfo(FileName).absoluteFilePath().toUtf8();
    int rc = avformat_open_input(&Fmt, url.constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
      Fmt = nullptr;  // freed by avformat_open_input
      return (rc == AVERROR(ENOENT) || rc == AVERROR(EACCES)) ? AudioError::FileOpen : AudioError::FileForm;
    }
    if (avformat_find_stream_info(Fmt, nullptr) < 0) return AudioError::FileForm;
    StreamIndex = av_find_best_stream(Fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (StreamIndex < 0) return AudioError::FileForm;
    for (unsigned i = 0; i < Fmt->nb_streams; ++i)
      if (int(i) != StreamIndex) Fmt->streams[i]->discard = AVDISCARD_ALL;
    AVStream* st = Fmt->streams[StreamIndex];
    TimeBase = st->time_base;
    if (TimeBase.num <= 0 || TimeBase.den <= 0) return AudioError::FileForm;
    StartTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    const AVCodecParameters* par = st->codecpar;
    if (!UsableRate(par->sample_rate) || par->ch_layout.nb_channels <= 0) return AudioError::FileForm;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return AudioError::Codec;
    Codec = avcodec_alloc_context3(codec);
    if (!Codec) return AudioError::Mem;
    if (avcodec_parameters_to_context(Codec, par) < 0) return AudioError::Codec;
    Codec->thread_count = 1;
    Codec->pkt_timebase = TimeBase;
    if (avcodec_open2(Codec, codec, nullptr) < 0) return AudioError::Codec;
    return AudioError::Ok;
  }

  bool IsFormat(const char* name) const { return Fmt && Fmt->iformat && std::strcmp(Fmt->iformat->name, name) == 0; }

  // Seeking for containers whose own seek cannot be trusted (ASF without an index): back to
  // the start, then packets are only read, not decoded, up to the one holding the target;
  // the few before it are kept to prime the decoder.
  bool SeekBySkipping(int64_t targetTs) {
    if (av_seek_frame(Fmt, StreamIndex, StartTs, AVSEEK_FLAG_BACKWARD) < 0) return false;
    for (;;) {
      AVPacket* pkt = av_packet_alloc();
      if (!pkt) return false;
      if (av_read_frame(Fmt, pkt) < 0) {
        av_packet_free(&pkt);
        DemuxEof = true;
        return true;
      }
      if (pkt->stream_index != StreamIndex) {
        av_packet_free(&pkt);
        continue;
      }
      const bool reached = pkt->pts != AV_NOPTS_VALUE && pkt->pts + std::max<int64_t>(pkt->duration, 0) > targetTs;
      Queue.push_back(pkt);
      if (reached) return true;
      if (Queue.size() > size_t(kSeekPrerollPackets) + 1) {
        av_packet_free(&Queue.front());
        Queue.pop_front();
      }
    }
  }

  // Reads every packet once: the exact length, and for MP3 the seek index. Returns the end
  // time stamp of the last packet, or AV_NOPTS_VALUE when there was none.
  int64_t ScanPackets(bool buildIndex) {
    int64_t end = AV_NOPTS_VALUE;
    int64_t next = StartTs;
    while (av_read_frame(Fmt, Pkt) >= 0) {
      if (Pkt->stream_index == StreamIndex) {
        int64_t pts = Pkt->pts != AV_NOPTS_VALUE ? Pkt->pts : (Pkt->dts != AV_NOPTS_VALUE ? Pkt->dts : next);
        int64_t dur = Pkt->duration > 0 ? Pkt->duration : 0;
        if (buildIndex && Pkt->pos >= 0 && (Index.empty() || Pkt->pos > Index.back().Pos))
          Index.push_back({Pkt->pos, pts});
        next = pts + dur;
        end = end == AV_NOPTS_VALUE ? next : std::max(end, next);
        // The encoder's padding at the end (gapless information) is not part of the sound.
        size_t size = 0;
        if (const uint8_t* skip = av_packet_get_side_data(Pkt, AV_PKT_DATA_SKIP_SAMPLES, &size); skip && size >= 8)
          EndPadding = int64_t(skip[4]) | int64_t(skip[5]) << 8 | int64_t(skip[6]) << 16 | int64_t(skip[7]) << 24;
      }
      av_packet_unref(Pkt);
    }
    return end;
  }

  // Back to the first packet after a scan; false when the file cannot go back.
  bool Rewind() {
    if (!Index.empty()) return av_seek_frame(Fmt, StreamIndex, Index.front().Pos, AVSEEK_FLAG_BYTE) >= 0;
    return av_seek_frame(Fmt, StreamIndex, StartTs, AVSEEK_FLAG_BACKWARD) >= 0;
  }

  void ResetDecoding() {
    if (Codec) avcodec_flush_buffers(Codec);
    swr_free(&Swr);
    av_channel_layout_uninit(&SwrInLayout);
    SwrInRate = 0;
    SwrInFormat = -1;
    Pending.clear();
    PendingOffset = 0;
    ClearQueue();
    DemuxEof = FlushSent = SwrFlushed = false;
    BadPackets = 0;
  }

  // A packet read after a byte seek in an MP3 gets the time stamp the sequential read gave it.
  void FixTimestamps(AVPacket* pkt) const {
    if (Index.empty() || pkt->pos < 0) return;
    auto it = std::lower_bound(Index.begin(), Index.end(), pkt->pos,
                               [](const TIndexEntry& e, int64_t pos) { return e.Pos < pos; });
    if (it != Index.end() && it->Pos == pkt->pos) pkt->pts = pkt->dts = it->Pts;
  }

  bool EnsureSwr(const AVFrame* f) {
    if (!UsableRate(f->sample_rate)) return false;
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0)
      av_channel_layout_default(&in, f->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
      return false;
    if (Swr && SwrInRate == f->sample_rate && SwrInFormat == f->format &&
        av_channel_layout_compare(&in, &SwrInLayout) == 0) {
      av_channel_layout_uninit(&in);
      return true;
    }
    swr_free(&Swr);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&Swr, &out, AV_SAMPLE_FMT_FLT, Rate, &in, AVSampleFormat(f->format), f->sample_rate, 0,
                            nullptr) < 0) {
      av_channel_layout_uninit(&in);
      return false;
    }
    // A mono file plays at full level on both sides, not 3 dB down.
    if (in.nb_channels == 1) av_opt_set_double(Swr, "center_mix_level", 1.0, 0);
    if (swr_init(Swr) < 0) {
      swr_free(&Swr);
      av_channel_layout_uninit(&in);
      return false;
    }
    av_channel_layout_uninit(&SwrInLayout);
    SwrInLayout = in;
    SwrInRate = f->sample_rate;
    SwrInFormat = f->format;
    return true;
  }

  // Converts (frame, or the resampler's tail when null) onto Pending, dropping what lies
  // before DropUntil.
  void Convert(const AVFrame* f) {
    if (!Swr) return;
    const int inCount = f ? f->nb_samples : 0;
    const int outCount = swr_get_out_samples(Swr, inCount);
    if (outCount <= 0) return;
    const size_t old = Pending.size();
    Pending.resize(old + size_t(outCount) * Channels);
    uint8_t* outPtr = reinterpret_cast<uint8_t*>(Pending.data() + old);
    const int n =
        swr_convert(Swr, &outPtr, outCount, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inCount);
    Pending.resize(old + size_t(std::max(n, 0)) * Channels);
    if (n <= 0) return;
    if (Clock < DropUntil) {
      const int64_t drop = std::min<int64_t>(n, DropUntil - Clock);
      Pending.erase(Pending.begin() + std::ptrdiff_t(old), Pending.begin() + std::ptrdiff_t(old + drop * Channels));
    }
    Clock += n;
  }

  void TakeFrame(const AVFrame* f) {
    if (NeedClock) {
      const int64_t ts = f->best_effort_timestamp;
      // Frame 0 is the first sound the decoder gives: a decoder that swallows its priming
      // frames labels that sound with a later time stamp than the container's start.
      if (!HaveOrigin) {
        Origin = ts != AV_NOPTS_VALUE ? ts : StartTs;
        HaveOrigin = true;
      }
      Clock = ts != AV_NOPTS_VALUE ? TsToFrames(ts - Origin) : DropUntil;
      NeedClock = false;
    }
    if (f->nb_samples <= 0 || !EnsureSwr(f)) return;
    Convert(f);
  }

  // Decodes until at least one packet's worth was handled; false when no sound can follow.
  bool DecodeMore() {
    for (;;) {
      int rc = avcodec_receive_frame(Codec, Frame);
      if (rc == 0) {
        TakeFrame(Frame);
        av_frame_unref(Frame);
        return true;
      }
      if (rc == AVERROR_EOF) {
        if (SwrFlushed) return false;
        SwrFlushed = true;
        Convert(nullptr);
        return true;
      }
      if (rc != AVERROR(EAGAIN)) {
        if (++BadPackets > kMaxBadPackets) return false;
        continue;
      }
      if (!Queue.empty()) {
        AVPacket* queued = Queue.front();
        Queue.pop_front();
        rc = avcodec_send_packet(Codec, queued);
        av_packet_free(&queued);
        if (rc < 0 && rc != AVERROR(EAGAIN) && ++BadPackets > kMaxBadPackets) return false;
        continue;
      }
      if (DemuxEof) {
        if (FlushSent) return false;
        FlushSent = true;
        avcodec_send_packet(Codec, nullptr);
        continue;
      }
      if (av_read_frame(Fmt, Pkt) < 0) {
        DemuxEof = true;
        continue;
      }
      if (Pkt->stream_index != StreamIndex) {
        av_packet_unref(Pkt);
        continue;
      }
      FixTimestamps(Pkt);
      rc = avcodec_send_packet(Codec, Pkt);
      av_packet_unref(Pkt);
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        if (++BadPackets > kMaxBadPackets) return false;
      } else {
        BadPackets = 0;
      }
    }
  }
};

TAudioDecoder::TAudioDecoder() : d(std::make_unique<TImpl>()) {}
TAudioDecoder::~TAudioDecoder() = default;

bool TAudioDecoder::IsOpen() const { return d->Codec != nullptr; }
int TAudioDecoder::SampleRate() const { return d->Rate; }
int64_t TAudioDecoder::LengthFrames() const { return d->Length; }
int64_t TAudioDecoder::PositionFrames() const { return d->Position; }

int TAudioDecoder::Open(const QString& fileName, int sampleRate) {
  d = std::make_unique<TImpl>();
  d->FileName = fileName;
  d->Rate = sampleRate > 0 ? sampleRate : 44100;

  // Only plain files: a pipe or a device would block the caller forever.
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable()) return AudioError::FileOpen;
  if (info.size() == 0) return AudioError::FileForm;

  auto fail = [this](int code) {
    d->CloseAll();
    return code;
  };
  int rc = d->OpenInput();
  if (rc != AudioError::Ok) return fail(rc);

  const AVStream* st = d->Fmt->streams[d->StreamIndex];
  int64_t lengthTs = AV_NOPTS_VALUE;
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    lengthTs = st->duration;
  else if (d->Fmt->duration != AV_NOPTS_VALUE && d->Fmt->duration > 0)
    lengthTs = av_rescale_q(d->Fmt->duration, AV_TIME_BASE_Q, d->TimeBase);
  const bool estimated =
      lengthTs == AV_NOPTS_VALUE || d->Fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;

  const bool mp3 = d->IsFormat("mp3");
  if (mp3 || estimated) {
    const int64_t end = d->ScanPackets(mp3);
    // For MP3 the scan is always right: the header's frame count includes the padding.
    if (end != AV_NOPTS_VALUE) {
      lengthTs = end - d->StartTs;
      if (d->EndPadding > 0 && st->codecpar->sample_rate > 0)
        lengthTs -= av_rescale_q(d->EndPadding, AVRational{1, st->codecpar->sample_rate}, d->TimeBase);
    }
    d->ResetDecoding();
    if (!d->Rewind()) {
      // Cannot go back: open afresh and decode from the start.
      const auto index = std::move(d->Index);
      d->CloseAll();
      rc = d->OpenInput();
      if (rc != AudioError::Ok) return fail(rc);
      d->Index = index;
    }
  }
  // The timeline comes from the time stamps from the first frame on, as after every seek.
  d->NeedClock = true;
  if (lengthTs == AV_NOPTS_VALUE || lengthTs <= 0) return fail(AudioError::FileForm);
  d->Length = d->TsToFrames(lengthTs);
  d->DropUntil = 0;
  d->Clock = 0;

  // A file that opens but yields no sound at all is not an audio file.
  while (d->PendingFrames() == 0)
    if (!d->DecodeMore()) return fail(AudioError::FileForm);
  return AudioError::Ok;
}

int64_t TAudioDecoder::Read(float* out, int64_t frames) {
  if (!IsOpen()) return 0;
  const int64_t limit = std::min(frames, d->Length - d->Position);
  int64_t got = 0;
  while (got < limit) {
    int64_t avail = d->PendingFrames();
    if (avail == 0) {
      d->Pending.clear();
      d->PendingOffset = 0;
      if (!d->DecodeMore()) break;
      continue;
    }
    const int64_t n = std::min(avail, limit - got);
    std::memcpy(out + got * Channels, d->Pending.data() + d->PendingOffset, size_t(n) * Channels * sizeof(float));
    d->PendingOffset += size_t(n) * Channels;
    got += n;
  }
  d->Position += got;
  return got;
}

bool TAudioDecoder::Seek(int64_t frame) {
  if (!IsOpen()) return false;
  frame = std::clamp<int64_t>(frame, 0, d->Length);
  d->ResetDecoding();
  bool ok;
  if (!d->Index.empty()) {
    const int64_t target = d->Origin + d->FramesToTs(frame);
    auto it = std::upper_bound(d->Index.begin(), d->Index.end(), target,
                               [](int64_t ts, const TIndexEntry& e) { return ts < e.Pts; });
    const std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, (it - d->Index.begin()) - 1 - kSeekPrerollPackets);
    ok = av_seek_frame(d->Fmt, d->StreamIndex, d->Index[size_t(i)].Pos, AVSEEK_FLAG_BYTE) >= 0;
  } else if (d->IsFormat("wav")) {
    // PCM: the container's seek is exact.
    const int64_t target = d->Origin + d->FramesToTs(frame);
    ok = av_seek_frame(d->Fmt, d->StreamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0;
  } else {
    ok = d->SeekBySkipping(d->Origin + d->FramesToTs(frame));
  }
  if (!ok) {
    // Open afresh and decode forward to the target.
    const auto index = std::move(d->Index);
    d->CloseAll();
    ok = d->OpenInput() == AudioError::Ok;
    d->Index = index;
    if (!ok) d->CloseAll();
  }
  d->NeedClock = true;
  d->DropUntil = frame;
  d->Clock = frame;
  d->Position = frame;
  return ok;
}
