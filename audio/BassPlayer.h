#pragma once
// TBassPlayer: the one component that plays a music file for the whole program. Positions are
// 64-bit milliseconds; a cut window (MinPosition .. MaxPosition) fades in after its start and
// out before its end; OnEndPlaying tells, on the user-interface thread, that the track or its
// cut window has ended and the stream was closed.
//
// The audio library is loaded by Init from BassLibrary (platform/audio/AudioEngine.h). While
// it is not loaded, every operation that needs it throws EBassPlayerError with the message
// "Не найден компонент для воспроизведения аудио.". Without a sound output files still open
// (for their length, for a video); Play then fails, and the first such failure says so.
//
// The player lives on the user-interface thread and is used only there. The audio library
// reports the end of a stream on its own thread; the player carries that over to its own
// thread before anything is closed or any handler runs.

#include "platform/audio/AudioEngine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

enum TBassPlayerMode { bsmOpen, bsmPlay, bsmPause, bsmClose };

// The player's error when the audio library is missing.
class EBassPlayerError : public std::runtime_error {
 public:
  explicit EBassPlayerError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

// The message of that error.
QString BassNotLoadedMessage();

class TBassPlayer;

// Runs the player's fade step every 55 ms on the user-interface thread. Clearing FBassPlayer
// ends the loop.
class TVolumeControlThread : public QObject {
 public:
  static constexpr int StepInterval = 55;  // ms

  explicit TVolumeControlThread(TBassPlayer* player);
  TBassPlayer* FBassPlayer = nullptr;

 private:
  void Execute();
  QTimer FTimer;
};

class TBassPlayer : public QObject {
 public:
  explicit TBassPlayer(QObject* owner = nullptr);
  ~TBassPlayer() override;
  TBassPlayer(const TBassPlayer&) = delete;
  TBassPlayer& operator=(const TBassPlayer&) = delete;

  // Loads the library and starts output for a window; see the class comment. May be called
  // again: the library is unloaded first.
  bool Init(uintptr_t windowHandle = 0);
  bool FreeBass();

  // Opens FileName as a stream (the old one is closed first); the stream handle, 0 when the
  // file cannot be played (ErrorCode tells why). Set MinPosition, MaxPosition, FaderIn and
  // FaderOut before; move Position to the cut start after.
  HSTREAM Open();
  bool Play();
  bool Pause();
  void Stop();
  bool Close();

  // The library's last error; -17 while the library is not loaded.
  int ErrorCode() const;

  void Lock() { FLocked = true; }
  void UnLock() { FLocked = false; }

  // One fade step (run by the fade timer, and once by Play). Never throws.
  void UpdateVolume();

  // Published properties.
  QString FileName() const { return FFileName; }
  void SetFileName(const QString& value) { FFileName = value; }
  QString BassLibrary() const { return FBassLibrary; }
  void SetBassLibrary(const QString& value) { FBassLibrary = value; }
  QString BassWMALibrary() const { return FBassWMALibrary; }
  void SetBassWMALibrary(const QString& value) { FBassWMALibrary = value; }
  std::function<void(TBassPlayer* Sender)> OnEndPlaying;

  int64_t Position();
  void SetPosition(int64_t value);
  int64_t Length();
  TBassPlayerMode Mode() const { return FMode; }
  int Volume();
  void SetVolume(int value);
  bool Mute() const { return FMute; }
  void SetMute(bool value);
  int64_t FaderIn() const { return FFaderIn; }
  void SetFaderIn(int64_t value) { FFaderIn = value; }
  int64_t FaderOut() const { return FFaderOut; }
  void SetFaderOut(int64_t value) { FFaderOut = value; }
  int64_t MinPosition() const { return FMinPosition; }
  void SetMinPosition(int64_t value) { FMinPosition = value; }
  int64_t MaxPosition() const { return FMaxPosition; }
  void SetMaxPosition(int64_t value) { FMaxPosition = value; }
  bool IsBassLoaded() const { return FBassLoaded; }

 private:
  void CheckLoaded() const;
  int64_t BytesToMs(uint64_t bytes);
  uint64_t MsToBytes(int64_t ms);
  void ApplyVolume(int value);
  void ForgetStream();
  // On the user-interface thread: the stream `handle` ended or reached its cut end.
  void EndPlaying(HSTREAM handle);
  static void EndSyncProc(HSYNC sync, HSTREAM channel, uint32_t data, void* user);

  HSTREAM StreamHandle = 0;
  HSYNC PlaySync1 = 0;
  HSYNC PlaySync2 = 0;
  TBassPlayerMode FMode = bsmClose;
  int32_t FVolume = 100;
  QString FFileName;
  bool FBassLoaded = false;
  QString FBassLibrary = QStringLiteral("bass.dll");
  QString FBassWMALibrary = QStringLiteral("basswma.dll");
  std::shared_ptr<TAudioEngine> BassDLL;  // the loaded library
  HPLUGIN PluginWMA = 0;
  bool FMute = false;
  int32_t FMuteVolume = 100;
  bool FLocked = false;
  int64_t FFaderIn = 0;
  int64_t FFaderOut = 0;
  int64_t FMaxPosition = 0;
  int64_t FMinPosition = 0;
  bool FOutputNoticeShown = false;  // the missing sound output was reported
  std::unique_ptr<TVolumeControlThread> VolumeControlThread;
};
