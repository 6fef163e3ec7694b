#include "platform/audio/SdlAudioEngine.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioSyncList.h"
#include "platform/core/Math.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Handles are unique in the process, so an event that outlives its stream is recognised.
std::atomic<uint32_t> gNextHandle{1};
uint32_t NewHandle() {
  uint32_t h = gNextHandle.fetch_add(1);
  if (h == 0) h = gNextHandle.fetch_add(1);
  return h;
}

constexpr int kBytesPerFrame = TAudioDecoder::Channels * int(sizeof(float));
constexpr uint16_t kDeviceBufferFrames = 1024;

class TSdlAudioEngine final : public TAudioEngine {
 public:
  TSdlAudioEngine() = default;
  ~TSdlAudioEngine() override {
    Free();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Init(int device, uint32_t freq, uint32_t, uintptr_t) override {
    std::lock_guard lock(FInitLock);
    if (FDevice != 0) return Fail(AudioError::Already);
    if (device < -1) return Fail(AudioError::IllParam);
    if (freq == 0 || freq > 384000) return Fail(AudioError::IllParam);
    const char* name = nullptr;
    if (device > 0) {
      name = SDL_GetAudioDeviceName(device - 1, 0);
      if (!name) return Fail(AudioError::Driver);
    }
    SDL_AudioSpec want{};
    want.freq = int(freq);
    want.format = AUDIO_F32SYS;
    want.channels = TAudioDecoder::Channels;
    want.samples = kDeviceBufferFrames;
    want.callback = &TSdlAudioEngine::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (dev == 0) return Fail(AudioError::Driver);
    {
      std::lock_guard l(FLock);
      FFreq = freq;
      FDevice = dev;
    }
    SDL_PauseAudioDevice(dev, 0);
    return Ok();
  }

  bool Free() override {
    std::lock_guard lock(FInitLock);
    SDL_AudioDeviceID dev;
    {
      std::lock_guard l(FLock);
      dev = FDevice;
      FDevice = 0;
    }
    // Closing waits for the audio thread, so no callback runs after this.
    if (dev != 0) SDL_CloseAudioDevice(dev);
    std::lock_guard l(FLock);
    FStreams.clear();
    return dev != 0 ? Ok() : Fail(AudioError::Init);
  }

  HPLUGIN PluginLoad(const QString&, uint32_t) override {
    // WMA is decoded by the built-in decoder; the plugin is only a handle to give back.
    Ok();
    return NewHandle();
  }
  bool PluginFree(HPLUGIN plugin) override { return plugin != 0 ? Ok() : Fail(AudioError::Handle); }

  HSTREAM StreamCreateFile(bool mem, const QString& file, uint64_t offset, uint64_t length, uint32_t) override {
    uint32_t freq;
    {
      std::lock_guard l(FLock);
      if (FDevice == 0) return Fail(AudioError::Init), 0;
      freq = FFreq;
    }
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
    if (FDevice == 0) return Fail(AudioError::Init), 0;
    FStreams.push_back(std::move(stream));
    Ok();
    return h;
  }

  bool StreamFree(HSTREAM h) override {
    std::lock_guard l(FLock);
    auto it = std::find_if(FStreams.begin(), FStreams.end(), [h](const auto& s) { return s->Handle == h; });
    if (it == FStreams.end()) return Fail(AudioError::Handle);
    FStreams.erase(it);
    return Ok();
  }

  bool ChannelPlay(HSTREAM h, bool restart) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (restart || s->Ended) {
      s->Decoder->Seek(0);
      s->Ended = false;
    }
    s->Playing = true;
    return Ok();
  }

  bool ChannelPause(HSTREAM h) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (!s->Playing) return Fail(AudioError::Already);  // nothing to pause
    s->Playing = false;
    return Ok();
  }

  bool ChannelStop(HSTREAM h) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    s->Playing = false;
    return Ok();
  }

  HSYNC ChannelSetSync(HSTREAM h, uint32_t type, uint64_t param, TAudioSyncProc proc, void* user) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle), 0;
    if (!TAudioSyncList::Accepts(type, proc)) return Fail(AudioError::IllType), 0;
    const HSYNC handle = NewHandle();
    s->Syncs.Add(handle, type, int64_t(param / kBytesPerFrame), proc, user);
    Ok();
    return handle;
  }

  bool ChannelRemoveSync(HSTREAM h, HSYNC sync) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (!s->Syncs.Remove(sync)) return Fail(AudioError::Handle);
    return Ok();
  }

  uint64_t ChannelGetPosition(HSTREAM h, uint32_t mode) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle), uint64_t(-1);
    if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
    Ok();
    return uint64_t(s->Decoder->PositionFrames()) * kBytesPerFrame;
  }

  bool ChannelSetPosition(HSTREAM h, uint64_t pos, uint32_t mode) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType);
    const uint64_t frame = pos / kBytesPerFrame;
    if (frame > uint64_t(s->Decoder->LengthFrames())) return Fail(AudioError::Position);
    if (!s->Decoder->Seek(int64_t(frame))) return Fail(AudioError::FileForm);
    s->Ended = false;
    return Ok();
  }

  uint64_t ChannelGetLength(HSTREAM h, uint32_t mode) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle), uint64_t(-1);
    if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
    Ok();
    return uint64_t(s->Decoder->LengthFrames()) * kBytesPerFrame;
  }

  double ChannelBytes2Seconds(HSTREAM h, uint64_t pos) override {
    std::lock_guard l(FLock);
    if (!Find(h)) return Fail(AudioError::Handle), -1.0;
    Ok();
    return double(pos / kBytesPerFrame) / double(FFreq);
  }

  uint64_t ChannelSeconds2Bytes(HSTREAM h, double seconds) override {
    std::lock_guard l(FLock);
    if (!Find(h)) return Fail(AudioError::Handle), uint64_t(-1);
    Ok();
    if (!(seconds > 0)) return 0;  // negative and NaN
    return uint64_t(std::max<int64_t>(0, Trunc64(seconds * double(FFreq)))) * kBytesPerFrame;
  }

  int ErrorGetCode() override { return FError.load(); }

  bool ChannelGetAttribute(HSTREAM h, uint32_t attrib, float* value) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (attrib != AUDIO_ATTRIB_VOL || !value) return Fail(AudioError::IllType);
    *value = s->Volume;
    return Ok();
  }

  bool ChannelSetAttribute(HSTREAM h, uint32_t attrib, float value) override {
    std::lock_guard l(FLock);
    TStream* s = Find(h);
    if (!s) return Fail(AudioError::Handle);
    if (attrib != AUDIO_ATTRIB_VOL) return Fail(AudioError::IllType);
    s->Volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return Ok();
  }

 private:
  struct TStream {
    HSTREAM Handle = 0;
    std::unique_ptr<TAudioDecoder> Decoder;
    bool Playing = false;
    bool Ended = false;
    float Volume = 1.0f;
    TAudioSyncList Syncs;
  };

  bool Ok() {
    FError.store(AudioError::Ok);
    return true;
  }
  bool Fail(int code) {
    FError.store(code);
    return false;
  }

  TStream* Find(HSTREAM h) {
    if (h == 0) return nullptr;
    for (auto& s : FStreams)
      if (s->Handle == h) return s.get();
    return nullptr;
  }

  static void Callback(void* user, Uint8* out, int len) {
    static_cast<TSdlAudioEngine*>(user)->Mix(reinterpret_cast<float*>(out), len / kBytesPerFrame);
  }

  // The audio thread: every playing stream decoded and added in; syncs that were reached fire.
  void Mix(float* out, int frames) {
    std::fill(out, out + size_t(frames) * TAudioDecoder::Channels, 0.0f);
    std::lock_guard l(FLock);
    FTemp.resize(size_t(frames) * TAudioDecoder::Channels);
    for (auto& s : FStreams) {
      if (!s->Playing) continue;
      const int64_t before = s->Decoder->PositionFrames();
      const int64_t got = s->Decoder->Read(FTemp.data(), frames);
      const float vol = s->Volume;
      for (int64_t i = 0; i < got * TAudioDecoder::Channels; ++i) out[i] += FTemp[size_t(i)] * vol;
      const int64_t after = s->Decoder->PositionFrames();
      s->Syncs.FirePassed(s->Handle, before, after);
      if (got < frames) {
        s->Playing = false;
        s->Ended = true;
        s->Syncs.FireEnd(s->Handle);
      }
    }
    for (int i = 0; i < frames * TAudioDecoder::Channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  std::mutex FInitLock;  // Init and Free
  std::mutex FLock;      // everything the audio thread touches
  SDL_AudioDeviceID FDevice = 0;
  uint32_t FFreq = 44100;
  std::vector<std::unique_ptr<TStream>> FStreams;
  std::vector<float> FTemp;
  std::atomic<int> FError{AudioError::Ok};
};

}  // namespace

std::shared_ptr<TAudioEngine> CreateSdlAudioEngine() {
  // The program handles its own signals; SDL must not turn Ctrl+C into an event nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  return std::make_shared<TSdlAudioEngine>();
}
