#include "audio/BassPlayer.h"

#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"

#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kOutputFrequency = 44100;
constexpr int kNoErrorEntry = -17;

// Cut-window arithmetic: 64-bit values whose sums and products must not overflow.
using Wide = __int128;

// Clears the player's lock when Open leaves, also by an exception.
struct TLockGuard {
  bool& Flag;
  explicit TLockGuard(bool& flag) : Flag(flag) { Flag = true; }
  ~TLockGuard() { Flag = false; }
};

}  // namespace

EBassPlayerError::EBassPlayerError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString BassNotLoadedMessage() { return QStringLiteral("Не найден компонент для воспроизведения аудио."); }

// ---------------------------------------------------------------------------------------------

TVolumeControlThread::TVolumeControlThread(TBassPlayer* player) : FBassPlayer(player) {
  FTimer.setTimerType(Qt::PreciseTimer);
  FTimer.setInterval(StepInterval);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Execute(); });
  FTimer.start();
}

void TVolumeControlThread::Execute() {
  if (!FBassPlayer) {
    FTimer.stop();
    return;
  }
  try {
    FBassPlayer->UpdateVolume();
  } catch (...) {
    FTimer.stop();
  }
}

// ---------------------------------------------------------------------------------------------

TBassPlayer::TBassPlayer(QObject* owner) : QObject(owner) {
  VolumeControlThread = std::make_unique<TVolumeControlThread>(this);
}

TBassPlayer::~TBassPlayer() {
  if (VolumeControlThread) {
    VolumeControlThread->FBassPlayer = nullptr;
    VolumeControlThread.reset();
  }
  try {
    Close();
  } catch (...) {}
  try {
    FreeBass();
  } catch (...) {}
}

void TBassPlayer::CheckLoaded() const {
  if (!FBassLoaded || !BassDLL) throw EBassPlayerError(BassNotLoadedMessage());
}

bool TBassPlayer::Init(uintptr_t windowHandle) {
  FreeBass();
  bool result = false;
  BassDLL = LoadAudioEngine(FBassLibrary);
  if (BassDLL) {
    result = BassDLL->Init(-1, kOutputFrequency, 0, windowHandle);
    // WMA comes with the engine; the plugin is loaded whether or not output started.
    PluginWMA = BassDLL->PluginLoad(FBassWMALibrary, AUDIO_UNICODE);
  }
  FBassLoaded = BassDLL != nullptr;
  return result;
}

bool TBassPlayer::FreeBass() {
  bool result = false;
  if (BassDLL) {
    // Freeing the library frees its streams: the player must not keep a dead handle.
    ForgetStream();
    if (PluginWMA != 0) BassDLL->PluginFree(PluginWMA);
    result = BassDLL->Free();
  }
  PluginWMA = 0;
  BassDLL.reset();
  FBassLoaded = false;
  return result;
}

void TBassPlayer::ForgetStream() {
  StreamHandle = 0;
  PlaySync1 = 0;
  PlaySync2 = 0;
  FMaxPosition = 0;
  FMinPosition = 0;
  FMode = bsmClose;
}

int TBassPlayer::ErrorCode() const { return BassDLL ? BassDLL->ErrorGetCode() : kNoErrorEntry; }

int64_t TBassPlayer::BytesToMs(uint64_t bytes) {
  if (bytes == uint64_t(-1)) return 0;
  const double seconds = BassDLL->ChannelBytes2Seconds(StreamHandle, bytes);
  if (!(seconds > 0)) return 0;
  return Round64(seconds * 1000.0);
}

uint64_t TBassPlayer::MsToBytes(int64_t ms) {
  const uint64_t bytes = BassDLL->ChannelSeconds2Bytes(StreamHandle, double(ms) / 1000.0);
  return bytes == uint64_t(-1) ? 0 : bytes;
}

HSTREAM TBassPlayer::Open() {
  CheckLoaded();
  TLockGuard lock(FLocked);
  if (FMode != bsmClose) Close();
  StreamHandle = BassDLL->StreamCreateFile(false, FFileName, 0, 0, AUDIO_UNICODE);
  // Without a stream nothing more is asked of the library, so ErrorCode keeps its reason.
  if (StreamHandle != 0) {
    FMode = bsmOpen;
    SetVolume(FVolume);
    PlaySync1 = BassDLL->ChannelSetSync(StreamHandle, AUDIO_SYNC_END, 0, &TBassPlayer::EndSyncProc, this);
    if (FMaxPosition > 0 && Length() > FMaxPosition)
      PlaySync2 = BassDLL->ChannelSetSync(StreamHandle, AUDIO_SYNC_POS, MsToBytes(FMaxPosition),
                                          &TBassPlayer::EndSyncProc, this);
    else
      PlaySync2 = 0;
  }
  // The cut points come from project files: the sums are taken wide so no value overflows.
  const Wide window = Wide(FMaxPosition) - FMinPosition;
  if (window < Wide(FFaderIn) + FFaderOut) {
    FFaderIn = int64_t(window / 2);
    FFaderOut = FFaderIn;
  }
  return StreamHandle;
}

bool TBassPlayer::Play() {
  CheckLoaded();
  if (StreamHandle == 0) return false;
  SetVolume(FVolume);
  UpdateVolume();
  if (!BassDLL->ChannelPlay(StreamHandle, false)) {
    // No sound device (none, a remote session, a broken sound server): the tracks stay and
    // reach the video; the user is told once, and never that the file is at fault.
    const int Code = BassDLL->ErrorGetCode();
    if ((Code == AudioError::Init || Code == AudioError::Driver) && !FOutputNoticeShown) {
      FOutputNoticeShown = true;
      ShowWarningMessage(MSG_NO_SOUND_OUTPUT);
    }
    return false;
  }
  FMode = bsmPlay;
  return true;
}

bool TBassPlayer::Pause() {
  CheckLoaded();
  if (StreamHandle == 0) return false;
  if (!BassDLL->ChannelPause(StreamHandle)) return false;
  FMode = bsmPause;
  return true;
}

void TBassPlayer::Stop() {
  CheckLoaded();
  if (StreamHandle == 0 || !BassDLL->ChannelStop(StreamHandle)) return;
  BassDLL->ChannelSetPosition(StreamHandle, 0, AUDIO_POS_BYTE);
  FMode = bsmPause;
}

bool TBassPlayer::Close() {
  if (FMode == bsmClose) return false;
  CheckLoaded();
  if (FMode == bsmPlay) BassDLL->ChannelStop(StreamHandle);
  if (PlaySync1 != 0) BassDLL->ChannelRemoveSync(StreamHandle, PlaySync1);
  if (PlaySync2 != 0) BassDLL->ChannelRemoveSync(StreamHandle, PlaySync2);
  const bool result = BassDLL->StreamFree(StreamHandle);
  ForgetStream();
  return result;
}

int64_t TBassPlayer::Position() {
  CheckLoaded();
  if (StreamHandle == 0) return 0;
  return BytesToMs(BassDLL->ChannelGetPosition(StreamHandle, AUDIO_POS_BYTE));
}

void TBassPlayer::SetPosition(int64_t value) {
  if (value == Position()) return;
  if (StreamHandle == 0) return;
  value = std::clamp<int64_t>(value, 0, Length());
  // Length is rounded to whole milliseconds and may lie a little past the last byte.
  const uint64_t bytes = std::min(MsToBytes(value), BassDLL->ChannelGetLength(StreamHandle, AUDIO_POS_BYTE));
  BassDLL->ChannelSetPosition(StreamHandle, bytes, AUDIO_POS_BYTE);
}

int64_t TBassPlayer::Length() {
  CheckLoaded();
  if (StreamHandle == 0) return 0;
  return BytesToMs(BassDLL->ChannelGetLength(StreamHandle, AUDIO_POS_BYTE));
}

int TBassPlayer::Volume() {
  CheckLoaded();
  if (StreamHandle == 0 || FMute) return FVolume;
  float value = 0;
  if (!BassDLL->ChannelGetAttribute(StreamHandle, AUDIO_ATTRIB_VOL, &value)) return FVolume;
  return Round(double(value) * 100.0);
}

void TBassPlayer::SetVolume(int value) {
  CheckLoaded();
  FVolume = value;
  FMuteVolume = value;
  if (StreamHandle != 0) ApplyVolume(value);
}

void TBassPlayer::ApplyVolume(int value) {
  float level = FMute ? 0.0f : float(value) / 100.0f;
  if (std::isnan(level)) level = 0.0f;
  BassDLL->ChannelSetAttribute(StreamHandle, AUDIO_ATTRIB_VOL, std::clamp(level, 0.0f, 1.0f));
}

void TBassPlayer::SetMute(bool value) {
  if (value == FMute) return;
  CheckLoaded();
  if (value) {
    FMuteVolume = Volume();
    FMute = true;
    if (StreamHandle != 0) ApplyVolume(0);
  } else {
    FMute = false;
    SetVolume(FMuteVolume);
  }
}

void TBassPlayer::UpdateVolume() {
  try {
    if (FLocked) return;
    if ((FFaderIn > 0 || FFaderOut > 0) && FMode != bsmClose) {
      const Wide p = Position();
      const Wide inEnd = Wide(FMinPosition) + FFaderIn;
      const Wide outStart = Wide(FMaxPosition) - FFaderOut;
      int v = 100;
      if (p >= outStart) {
        if (FFaderOut > 0) v = 100 - Round(double((p - outStart) * 100) / double(FFaderOut));
      } else if (p <= inEnd) {
        if (FFaderIn > 0) v = 100 - Round(double((inEnd - p) * 100) / double(FFaderIn));
      }
      if (v != Volume()) SetVolume(v);
      return;
    }
    if (FBassLoaded && FMode != bsmClose && Volume() != 100) SetVolume(100);
  } catch (...) {}
}

void TBassPlayer::EndSyncProc(HSYNC, HSTREAM channel, uint32_t, void* user) {
  // The library's thread: only hand the event over to the player's own thread.
  auto* player = static_cast<TBassPlayer*>(user);
  QMetaObject::invokeMethod(
      player, [player, channel] { player->EndPlaying(channel); }, Qt::QueuedConnection);
}

void TBassPlayer::EndPlaying(HSTREAM handle) {
  // An end reported for a stream that has since been closed or replaced is stale; the end of
  // the stream and its cut end may also both arrive: the first one ends playing.
  if (handle == 0 || handle != StreamHandle || FMode == bsmClose) return;
  try {
    Close();
  } catch (const std::exception&) {
    return;
  }
  if (!OnEndPlaying) return;
  try {
    OnEndPlaying(this);
  } catch (const std::exception& e) {
    // Nothing may leave the event loop; the handlers report their own failures.
    qWarning("OnEndPlaying: %s", e.what());
  }
}
