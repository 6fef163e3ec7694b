/*
 * Keeps the list of open streams and mixes the playing ones into blocks that a backend pulls.
 * Callers change a stream through its handle, and Mix later reads its decoder, applies the volume
 * and fires its syncs, with FLock serialising both sides. Init fixes the rate at which new files
 * are decoded and must succeed before ChannelPlay does, while opening, measuring and seeking work
 * without it. Ok and Fail record the error code and give the return value, so each call ends in
 * one of them.
 */
#include "platform/audio/MixingAudioEngine.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

static_assert(TMixingAudioEngine::kChannels == TAudioDecoder::Channels);

namespace {

// Handles are unique in the process, so an event that outlives its stream is recognised.
std::atomic<uint32_t> gNextHandle{1};
// Streams, syncs and plugins draw from the same counter. Zero means failure or no handle, so it is
// skipped when the 32-bit counter wraps.
uint32_t NewHandle() {
  uint32_t h = gNextHandle.fetch_add(1);
  if (h == 0) h = gNextHandle.fetch_add(1);
  return h;
}

}  // namespace

struct TMixingAudioEngine::TStream {
  HSTREAM Handle = 0;
  std::unique_ptr<TAudioDecoder> Decoder;
  bool Playing = false;
  // Set by Mix when the sound runs out; the next play then starts from frame 0, unless
  // ChannelSetPosition has cleared it first.
  bool Ended = false;
  float Volume = 1.0f;
  TAudioSyncList Syncs;
};

TMixingAudioEngine::TMixingAudioEngine() = default;
TMixingAudioEngine::~TMixingAudioEngine() = default;

bool TMixingAudioEngine::Ok() {
  FError.store(AudioError::Ok);
  return true;
}

bool TMixingAudioEngine::Fail(int code) {
  FError.store(code);
  return false;
}

TMixingAudioEngine::TStream* TMixingAudioEngine::Find(HSTREAM h) {
  if (h == 0) return nullptr;
  for (auto& s : FStreams)
    if (s->Handle == h) return s.get();
  return nullptr;
}

bool TMixingAudioEngine::Init(int device, uint32_t requested, uint32_t, uintptr_t) {
  // Held for the whole call, so a second Init or a Free cannot slip in between the check of FOpen
  // and its update. FLock is taken only for short stretches, because the backend is called without
  // it.
  std::lock_guard lock(FInitLock);
  {
    std::lock_guard l(FLock);
    if (FOpen) return Fail(AudioError::Already);
  }
  if (device < -1) return Fail(AudioError::IllParam);
  if (requested == 0 || requested > 384000) return Fail(AudioError::IllParam);
  // The backend may overwrite this copy with its own rate; the requested rate stays intact for the
  // failure path.
  uint32_t freq = requested;
  const int rc = OpenOutput(device, freq);
  if (rc != AudioError::Ok) {
    // Streams opened without an output decode at the rate asked for.
    std::lock_guard l(FLock);
    FFreq = requested;
    return Fail(rc);
  }
  {
    std::lock_guard l(FLock);
    FFreq = freq;
    FOpen = true;
  }
  StartOutput();
  return Ok();
}

bool TMixingAudioEngine::Free() {
  std::lock_guard lock(FInitLock);
  bool was;
  {
    std::lock_guard l(FLock);
    was = FOpen;
    // FLock must be released before CloseOutput: the output's thread may be waiting for it in Mix,
    // and closing waits for that thread, so holding it here would deadlock.
    FOpen = false;
  }
  // Closing waits for the output's own thread, so no mix runs after this.
  if (was) CloseOutput();
  std::lock_guard l(FLock);
  FStreams.clear();
  return was ? Ok() : Fail(AudioError::Init);
}

HPLUGIN TMixingAudioEngine::PluginLoad(const QString&, uint32_t) {
  // WMA is decoded by the built-in decoder; the plugin is only a handle to give back.
  Ok();
  return NewHandle();
}

bool TMixingAudioEngine::PluginFree(HPLUGIN plugin) { return plugin != 0 ? Ok() : Fail(AudioError::Handle); }

HSTREAM TMixingAudioEngine::StreamCreateFile(bool mem, const QString& file, uint64_t offset, uint64_t length,
                                             uint32_t) {
  // No output is needed: a file is opened for its length and for a video as well as to play.
  uint32_t freq;
  {
    std::lock_guard l(FLock);
    freq = FFreq;
  }
  // The comma records the error through Fail and then yields 0, the handle that means failure.
  if (mem || offset != 0 || length != 0) return Fail(AudioError::IllParam), 0;
  // Opening reads the file: done outside the lock so playing streams keep playing.
  auto decoder = std::make_unique<TAudioDecoder>();
  const int rc = decoder->Open(file, int(freq));
  if (rc != AudioError::Ok) return Fail(rc), 0;
  auto stream = std::make_unique<TStream>();
  stream->Handle = NewHandle();
  stream->Decoder = std::move(decoder);
  const HSTREAM h = stream->Handle;
  std::lock_guard l(FLock);
  // Opened at another rate than the output took meanwhile: its positions would be wrong.
  if (FFreq != freq) return Fail(AudioError::Init), 0;
  FStreams.push_back(std::move(stream));
  Ok();
  return h;
}

bool TMixingAudioEngine::StreamFree(HSTREAM h) {
  std::lock_guard l(FLock);
  auto it = std::find_if(FStreams.begin(), FStreams.end(), [h](const auto& s) { return s->Handle == h; });
  if (it == FStreams.end()) return Fail(AudioError::Handle);
  // Destroys the decoder and the stream's syncs under the lock, so Mix is never halfway through
  // them and none of those syncs fires afterwards.
  FStreams.erase(it);
  return Ok();
}

bool TMixingAudioEngine::ChannelPlay(HSTREAM h, bool restart) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (!FOpen) return Fail(AudioError::Init);
  // A stream that was paused or stopped carries on where it was unless restart is set; one that
  // ran to its end starts over either way.
  if (restart || s->Ended) {
    s->Decoder->Seek(0);
    s->Ended = false;
  }
  s->Playing = true;
  return Ok();
}

bool TMixingAudioEngine::ChannelPause(HSTREAM h) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (!s->Playing) return Fail(AudioError::Already);  // nothing to pause
  s->Playing = false;
  return Ok();
}

bool TMixingAudioEngine::ChannelStop(HSTREAM h) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  // The position is kept, not rewound, and unlike ChannelPause this succeeds on a stream that is
  // not playing.
  s->Playing = false;
  return Ok();
}

HSYNC TMixingAudioEngine::ChannelSetSync(HSTREAM h, uint32_t type, uint64_t param, TAudioSyncProc proc, void* user) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), 0;
  if (!TAudioSyncList::Accepts(type, proc)) return Fail(AudioError::IllType), 0;
  const HSYNC handle = NewHandle();
  // The byte position is rounded down to a whole frame: 803 / 8 gives frame 100.
  s->Syncs.Add(handle, type, int64_t(param / kBytesPerFrame), proc, user);
  Ok();
  return handle;
}

bool TMixingAudioEngine::ChannelRemoveSync(HSTREAM h, HSYNC sync) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (!s->Syncs.Remove(sync)) return Fail(AudioError::Handle);
  return Ok();
}

uint64_t TMixingAudioEngine::ChannelGetPosition(HSTREAM h, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), uint64_t(-1);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
  Ok();
  return uint64_t(s->Decoder->PositionFrames()) * kBytesPerFrame;
}

bool TMixingAudioEngine::ChannelSetPosition(HSTREAM h, uint64_t pos, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType);
  const uint64_t frame = pos / kBytesPerFrame;
  // The length itself is accepted: a playing stream placed there delivers nothing in the next Mix
  // and fires its end syncs. Jumping over a position sync does not fire it, since only Mix
  // compares positions.
  if (frame > uint64_t(s->Decoder->LengthFrames())) return Fail(AudioError::Position);
  if (!s->Decoder->Seek(int64_t(frame))) return Fail(AudioError::FileForm);
  s->Ended = false;
  return Ok();
}

uint64_t TMixingAudioEngine::ChannelGetLength(HSTREAM h, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), uint64_t(-1);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
  Ok();
  return uint64_t(s->Decoder->LengthFrames()) * kBytesPerFrame;
}

double TMixingAudioEngine::ChannelBytes2Seconds(HSTREAM h, uint64_t pos) {
  std::lock_guard l(FLock);
  if (!Find(h)) return Fail(AudioError::Handle), -1.0;
  Ok();
  // Whole frames only: at 44100 Hz, byte 352807 is frame 44100 and gives exactly 1.0 second.
  return double(pos / kBytesPerFrame) / double(FFreq);
}

uint64_t TMixingAudioEngine::ChannelSeconds2Bytes(HSTREAM h, double seconds) {
  std::lock_guard l(FLock);
  if (!Find(h)) return Fail(AudioError::Handle), uint64_t(-1);
  Ok();
  if (!(seconds > 0)) return 0;  // negative and NaN
  // Multiplying last keeps the result on a frame boundary: 0.5 seconds at 44100 Hz is 22050
  // frames, or 176400 bytes.
  return uint64_t(std::max<int64_t>(0, Trunc64(seconds * double(FFreq)))) * kBytesPerFrame;
}

bool TMixingAudioEngine::ChannelGetAttribute(HSTREAM h, uint32_t attrib, float* value) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (attrib != AUDIO_ATTRIB_VOL || !value) return Fail(AudioError::IllType);
  *value = s->Volume;
  return Ok();
}

bool TMixingAudioEngine::ChannelSetAttribute(HSTREAM h, uint32_t attrib, float value) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (attrib != AUDIO_ATTRIB_VOL) return Fail(AudioError::IllType);
  // NaN needs its own test because clamp would let it through, and it would then spoil every
  // sample it is mixed into.
  s->Volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  return Ok();
}

void TMixingAudioEngine::Mix(float* out, int frames) {
  std::fill(out, out + size_t(frames) * kChannels, 0.0f);
  std::lock_guard l(FLock);
  FTemp.resize(size_t(frames) * kChannels);
  for (auto& s : FStreams) {
    if (!s->Playing) continue;
    // Taken on both sides of the read, so the syncs are matched against the frames actually
    // consumed.
    const int64_t before = s->Decoder->PositionFrames();
    const int64_t got = s->Decoder->Read(FTemp.data(), frames);
    const float vol = s->Volume;
    for (int64_t i = 0; i < got * kChannels; ++i) out[i] += FTemp[size_t(i)] * vol;
    const int64_t after = s->Decoder->PositionFrames();
    s->Syncs.FirePassed(s->Handle, before, after);
    // A short read means the end. With 300 frames left and a block of 1024, 300 are added and the
    // rest keeps what other streams put there. A sound that ends exactly on a block boundary is
    // noticed one block later, when the read returns 0. Position syncs in the last block fire
    // before the end syncs.
    if (got < frames) {
      s->Playing = false;
      s->Ended = true;
      s->Syncs.FireEnd(s->Handle);
    }
  }
  // Clamped once after all streams are added, since two at 0.75 sum to 1.5.
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
