#pragma once
// The stream side every engine backend shares: files decoded with FFmpeg (TAudioDecoder) into
// stereo 32-bit float at the Init frequency (the one asked for when no output opened; a byte
// position is frames x 8), volumes, syncs and the mix of all playing streams. Streams need no
// output; playing does. A backend only opens and closes its output and calls Mix for each block
// it needs; syncs fire inside Mix while the engine's lock is held.

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSyncList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TAudioDecoder;

class TMixingAudioEngine : public TAudioEngine {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kBytesPerFrame = kChannels * int(sizeof(float));

  TMixingAudioEngine();
  ~TMixingAudioEngine() override;

  bool Init(int device, uint32_t freq, uint32_t flags, uintptr_t window) override;
  bool Free() override;
  HPLUGIN PluginLoad(const QString& file, uint32_t flags) override;
  bool PluginFree(HPLUGIN plugin) override;
  HSTREAM StreamCreateFile(bool mem, const QString& file, uint64_t offset, uint64_t length, uint32_t flags) override;
  bool StreamFree(HSTREAM stream) override;
  bool ChannelPlay(HSTREAM stream, bool restart) override;
  bool ChannelPause(HSTREAM stream) override;
  bool ChannelStop(HSTREAM stream) override;
  HSYNC ChannelSetSync(HSTREAM stream, uint32_t type, uint64_t param, TAudioSyncProc proc, void* user) override;
  bool ChannelRemoveSync(HSTREAM stream, HSYNC sync) override;
  uint64_t ChannelGetPosition(HSTREAM stream, uint32_t mode) override;
  bool ChannelSetPosition(HSTREAM stream, uint64_t pos, uint32_t mode) override;
  uint64_t ChannelGetLength(HSTREAM stream, uint32_t mode) override;
  double ChannelBytes2Seconds(HSTREAM stream, uint64_t pos) override;
  uint64_t ChannelSeconds2Bytes(HSTREAM stream, double seconds) override;
  int ErrorGetCode() override { return FError.load(); }
  bool ChannelGetAttribute(HSTREAM stream, uint32_t attrib, float* value) override;
  bool ChannelSetAttribute(HSTREAM stream, uint32_t attrib, float value) override;

 protected:
  // Opens the output at freq, which a backend may change to the rate it runs at; AudioError::Ok
  // or the reason it cannot. Called without the lock.
  virtual int OpenOutput(int device, uint32_t& freq) = 0;
  // Called once output was opened and recorded, still without the lock.
  virtual void StartOutput() {}
  // Closes the output; after it returns no Mix runs. Called without the lock.
  virtual void CloseOutput() = 0;
  // Every playing stream decoded, scaled by its volume and added into `out` (frames x 2
  // floats, cleared first, clamped to -1..1); the syncs that were passed fire.
  void Mix(float* out, int frames);

 private:
  struct TStream;
  bool Ok();
  bool Fail(int code);
  TStream* Find(HSTREAM h);

  std::mutex FInitLock;  // Init and Free
  std::mutex FLock;      // everything the mix touches
  bool FOpen = false;
  uint32_t FFreq = 44100;
  std::vector<std::unique_ptr<TStream>> FStreams;
  std::vector<float> FTemp;
  std::atomic<int> FError{AudioError::Ok};
};
