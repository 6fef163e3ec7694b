#pragma once
// The audio library the player is written against: a handle-based engine with streams, byte
// positions, syncs and attributes. Two backends implement it: the real one (FFmpeg decoding,
// SDL output, SdlAudioEngine.h) and, for tests, a fake whose position a test drives
// (tests/support/FakeAudioEngine.h).
//
// Byte positions belong to the engine; callers convert them with ChannelBytes2Seconds and
// ChannelSeconds2Bytes and never assume a sample format. Every call sets the engine's last
// error (AudioError::Ok on success), read by ErrorGetCode.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

using HSTREAM = uint32_t;
using HSYNC = uint32_t;
using HPLUGIN = uint32_t;

// Error codes reported by ErrorGetCode.
namespace AudioError {
inline constexpr int Ok = 0;
inline constexpr int Mem = 1;        // out of memory
inline constexpr int FileOpen = 2;   // the file is missing or cannot be read
inline constexpr int Driver = 3;     // no usable output device
inline constexpr int Handle = 5;     // not a valid stream or sync handle
inline constexpr int Position = 7;   // the position is invalid (beyond the end)
inline constexpr int Init = 8;       // output was not initialised
inline constexpr int Already = 14;   // already initialised
inline constexpr int IllType = 19;   // an attribute or sync type this engine does not have
inline constexpr int IllParam = 20;  // an invalid argument
inline constexpr int FileForm = 41;  // not an audio file, or a format not supported
inline constexpr int Codec = 44;     // the audio data cannot be decoded
inline constexpr int Unknown = -1;
}  // namespace AudioError

inline constexpr uint32_t AUDIO_UNICODE = 0x80000000u;  // file names are UTF-16
inline constexpr uint32_t AUDIO_SYNC_POS = 0;           // position reached (byte position)
inline constexpr uint32_t AUDIO_SYNC_END = 2;           // end of the stream
inline constexpr uint32_t AUDIO_POS_BYTE = 0;
inline constexpr uint32_t AUDIO_ATTRIB_VOL = 2;

// Called by the engine, usually on its own audio thread, while it holds its internal lock:
// a sync procedure must only hand the event on (post it), never call back into the engine.
using TAudioSyncProc = void (*)(HSYNC handle, HSTREAM channel, uint32_t data, void* user);

class TAudioEngine {
 public:
  virtual ~TAudioEngine() = default;

  // Output on a device (-1 = default) at a frequency; true when output is ready.
  virtual bool Init(int device, uint32_t freq, uint32_t flags, uintptr_t window) = 0;
  // Frees the output and every stream; true when output had been initialised.
  virtual bool Free() = 0;

  virtual HPLUGIN PluginLoad(const QString& file, uint32_t flags) = 0;
  virtual bool PluginFree(HPLUGIN plugin) = 0;

  // Whole-file streams only (offset 0, length 0); 0 on failure.
  virtual HSTREAM StreamCreateFile(bool mem, const QString& file, uint64_t offset, uint64_t length, uint32_t flags) = 0;
  virtual bool StreamFree(HSTREAM stream) = 0;

  virtual bool ChannelPlay(HSTREAM stream, bool restart) = 0;
  virtual bool ChannelPause(HSTREAM stream) = 0;
  virtual bool ChannelStop(HSTREAM stream) = 0;

  virtual HSYNC ChannelSetSync(HSTREAM stream, uint32_t type, uint64_t param, TAudioSyncProc proc, void* user) = 0;
  virtual bool ChannelRemoveSync(HSTREAM stream, HSYNC sync) = 0;

  // Byte counts; uint64_t(-1) on failure.
  virtual uint64_t ChannelGetPosition(HSTREAM stream, uint32_t mode) = 0;
  virtual bool ChannelSetPosition(HSTREAM stream, uint64_t pos, uint32_t mode) = 0;
  virtual uint64_t ChannelGetLength(HSTREAM stream, uint32_t mode) = 0;
  virtual double ChannelBytes2Seconds(HSTREAM stream, uint64_t pos) = 0;
  virtual uint64_t ChannelSeconds2Bytes(HSTREAM stream, double seconds) = 0;

  virtual int ErrorGetCode() = 0;

  virtual bool ChannelGetAttribute(HSTREAM stream, uint32_t attrib, float* value) = 0;
  virtual bool ChannelSetAttribute(HSTREAM stream, uint32_t attrib, float value) = 0;
};

// Loading "the library": the factory gets the library's file name (which the built-in engines
// may ignore) and returns the engine, or nullptr when the library cannot be loaded. The default
// factory makes the real engine, which loads even when SDL's audio cannot start: files open
// without an output, and only playing fails (AudioError::Init).
using TAudioEngineFactory = std::function<std::shared_ptr<TAudioEngine>(const QString& library)>;

std::shared_ptr<TAudioEngine> LoadAudioEngine(const QString& library);

// Replaces the process-wide factory (an empty function restores the default); returns the
// previous one. For tests and for a program that wants another backend.
TAudioEngineFactory SetAudioEngineFactory(TAudioEngineFactory factory);
