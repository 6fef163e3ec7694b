#pragma once
// An audio engine without sound for tests: the "files" it opens are names registered with a
// length, and the play position moves only when the test says so (Advance), from whichever
// thread the test likes, firing the syncs it passes as the real engine's audio thread would.
// Its byte format is 16-bit stereo at 44100 Hz (4 bytes a frame), so a millisecond is not a
// whole number of frames and every conversion the player makes is exercised.

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSyncList.h"

#include <QHash>

#include <mutex>
#include <vector>

class TFakeAudioEngine final : public TAudioEngine {
 public:
  static constexpr uint32_t Frequency = 44100;
  static constexpr int BytesPerFrame = 4;

  // Registers a file the engine can open, of the given length.
  void AddFile(const QString& name, int64_t lengthMs);
  // Registers a file whose opening fails with the given error code.
  void AddBrokenFile(const QString& name, int error);

  // What Init answers (output ready or not).
  bool InitResult = true;

  // The stream has played up to ms (clamped to its length): position syncs passed fire, and at
  // the length the stream stops and its end syncs fire. False for an unknown stream.
  bool Advance(HSTREAM stream, int64_t ms);

  bool HasStream(HSTREAM stream) const;
  int StreamCount() const;
  bool IsPlaying(HSTREAM stream) const;
  int64_t PositionFrames(HSTREAM stream) const;
  float StreamVolume(HSTREAM stream) const;
  int SyncCount(HSTREAM stream) const;
  // Byte positions of the stream's position syncs.
  std::vector<uint64_t> PositionSyncs(HSTREAM stream) const;
  // Every volume the player set, in order.
  std::vector<float> VolumeLog() const;

  int InitCalls = 0;
  int FreeCalls = 0;
  int PluginLoads = 0;
  int PluginFrees = 0;
  uint32_t LastInitFrequency = 0;
  int LastInitDevice = 0;
  uintptr_t LastInitWindow = 0;
  QString LastPluginFile;
  uint32_t LastStreamFlags = 0;
  uint32_t LastPluginFlags = 0;

  // TAudioEngine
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
  int ErrorGetCode() override;
  bool ChannelGetAttribute(HSTREAM stream, uint32_t attrib, float* value) override;
  bool ChannelSetAttribute(HSTREAM stream, uint32_t attrib, float value) override;

 private:
  struct TStream {
    HSTREAM Handle = 0;
    int64_t Length = 0;  // frames
    int64_t Position = 0;
    bool Playing = false;
    bool Ended = false;
    float Volume = 1.0f;
    TAudioSyncList Syncs;
  };

  bool Ok();
  bool Fail(int code);
  TStream* Find(HSTREAM h);
  const TStream* Find(HSTREAM h) const;

  mutable std::recursive_mutex FLock;
  bool FInitialised = false;
  QHash<QString, int64_t> FFiles;  // name -> length in ms
  QHash<QString, int> FBroken;     // name -> error
  std::vector<TStream> FStreams;
  std::vector<float> FVolumeLog;
  uint32_t FNextHandle = 1;
  int FError = AudioError::Ok;
};
