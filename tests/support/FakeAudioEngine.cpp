/*
 * Keeps each stream as a position in frames that moves only by Advance, a jump or a restart;
 * callers speak in milliseconds, bytes or seconds, which are converted on the way in and out. A
 * name must be registered before StreamCreateFile can open it, and the handle returned is what the
 * channel calls look up. The public methods share one recursive lock, so a sync fired inside
 * Advance can call back in on the same thread. Engine calls leave their outcome through Ok or Fail
 * for ErrorGetCode to read.
 */
#include "tests/support/FakeAudioEngine.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace {
// Multiplies first so that only the final fraction of a frame is dropped: 15 ms is 661.5 frames,
// kept as 661.
int64_t MsToFrames(int64_t ms) { return ms * int64_t(TFakeAudioEngine::Frequency) / 1000; }
}  // namespace

void TFakeAudioEngine::AddFile(const QString& name, int64_t lengthMs) {
  std::lock_guard l(FLock);
  FFiles.insert(name, std::max<int64_t>(0, lengthMs));
}

void TFakeAudioEngine::AddBrokenFile(const QString& name, int error) {
  std::lock_guard l(FLock);
  // StreamCreateFile looks in this table first, so a name registered in both fails to open.
  FBroken.insert(name, error);
}

bool TFakeAudioEngine::Advance(HSTREAM h, int64_t ms) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return false;
  const int64_t before = s->Position;
  // ms is a position from the start and not a step. In a 1000 ms file of 44100 frames, 1500 ms
  // gives 66150 and is cut to 44100.
  const int64_t after = std::clamp<int64_t>(MsToFrames(ms), 0, s->Length);
  // Stored before the syncs fire, so a callback that asks for the position gets the new one.
  s->Position = after;
  // The procs may not free the stream (they only post), so the copy is only for safety.
  const TAudioSyncList syncs = s->Syncs;
  const HSTREAM handle = s->Handle;
  syncs.FirePassed(handle, before, after);
  // Ended keeps the end syncs from firing again until ChannelPlay or ChannelSetPosition clears it.
  // Both flags change before the call, so the callback sees a stopped stream.
  if (after >= s->Length && !s->Ended) {
    s->Playing = false;
    s->Ended = true;
    syncs.FireEnd(handle);
  }
  return true;
}

bool TFakeAudioEngine::HasStream(HSTREAM h) const {
  std::lock_guard l(FLock);
  return Find(h) != nullptr;
}

int TFakeAudioEngine::StreamCount() const {
  std::lock_guard l(FLock);
  return int(FStreams.size());
}

bool TFakeAudioEngine::IsPlaying(HSTREAM h) const {
  std::lock_guard l(FLock);
  const TStream* s = Find(h);
  return s && s->Playing;
}

int64_t TFakeAudioEngine::PositionFrames(HSTREAM h) const {
  std::lock_guard l(FLock);
  const TStream* s = Find(h);
  return s ? s->Position : -1;
}

float TFakeAudioEngine::StreamVolume(HSTREAM h) const {
  std::lock_guard l(FLock);
  const TStream* s = Find(h);
  return s ? s->Volume : -1.0f;
}

int TFakeAudioEngine::SyncCount(HSTREAM h) const {
  std::lock_guard l(FLock);
  const TStream* s = Find(h);
  return s ? s->Syncs.Count() : -1;
}

// Syncs are stored in frames, so an offset comes back rounded down to a whole frame: one set at
// byte 10 is kept as frame 2 and read as 8.
std::vector<uint64_t> TFakeAudioEngine::PositionSyncs(HSTREAM h) const {
  std::lock_guard l(FLock);
  std::vector<uint64_t> out;
  if (const TStream* s = Find(h))
    for (const TAudioSyncList::TSync& sync : s->Syncs.Items())
      if (sync.Type == AUDIO_SYNC_POS) out.push_back(uint64_t(sync.Frame) * BytesPerFrame);
  return out;
}

std::vector<float> TFakeAudioEngine::VolumeLog() const {
  std::lock_guard l(FLock);
  return FVolumeLog;
}

bool TFakeAudioEngine::Ok() {
  FError = AudioError::Ok;
  return true;
}

// Returns false so that bool methods can pass it on directly; the others drop it with a comma and
// give their own failure value, 0 or -1.
bool TFakeAudioEngine::Fail(int code) {
  FError = code;
  return false;
}

TFakeAudioEngine::TStream* TFakeAudioEngine::Find(HSTREAM h) {
  // The pointer returned aims into FStreams, so it holds only under the lock and until a stream is
  // added or removed.
  for (TStream& s : FStreams)
    if (h != 0 && s.Handle == h) return &s;
  return nullptr;
}

const TFakeAudioEngine::TStream* TFakeAudioEngine::Find(HSTREAM h) const {
  return const_cast<TFakeAudioEngine*>(this)->Find(h);
}

bool TFakeAudioEngine::Init(int device, uint32_t freq, uint32_t, uintptr_t window) {
  std::lock_guard l(FLock);
  // Counted and recorded before the checks, so refused calls show up too.
  ++InitCalls;
  LastInitDevice = device;
  LastInitFrequency = freq;
  LastInitWindow = window;
  if (FInitialised) return Fail(AudioError::Already);
  if (!InitResult) return Fail(AudioError::Driver);
  FInitialised = true;
  return Ok();
}

bool TFakeAudioEngine::Free() {
  std::lock_guard l(FLock);
  ++FreeCalls;
  // Dropped even when Init has not been called, since streams can be created without it.
  FStreams.clear();
  if (!FInitialised) return Fail(AudioError::Init);
  FInitialised = false;
  return Ok();
}

HPLUGIN TFakeAudioEngine::PluginLoad(const QString& file, uint32_t flags) {
  std::lock_guard l(FLock);
  ++PluginLoads;
  LastPluginFile = file;
  LastPluginFlags = flags;
  Ok();
  // Plugins, streams and syncs draw from one counter, so a handle of one kind does not match
  // another.
  return FNextHandle++;
}

bool TFakeAudioEngine::PluginFree(HPLUGIN plugin) {
  std::lock_guard l(FLock);
  ++PluginFrees;
  return plugin != 0 ? Ok() : Fail(AudioError::Handle);
}

HSTREAM TFakeAudioEngine::StreamCreateFile(bool mem, const QString& file, uint64_t offset, uint64_t length,
                                           uint32_t flags) {
  std::lock_guard l(FLock);
  LastStreamFlags = flags;
  if (mem || offset != 0 || length != 0) return Fail(AudioError::IllParam), 0;
  if (auto it = FBroken.constFind(file); it != FBroken.constEnd()) return Fail(it.value()), 0;
  auto it = FFiles.constFind(file);
  if (it == FFiles.constEnd()) return Fail(AudioError::FileOpen), 0;
  TStream s;
  s.Handle = FNextHandle++;
  s.Length = MsToFrames(it.value());
  FStreams.push_back(s);
  Ok();
  return s.Handle;
}

bool TFakeAudioEngine::StreamFree(HSTREAM h) {
  std::lock_guard l(FLock);
  auto it = std::find_if(FStreams.begin(), FStreams.end(), [h](const TStream& s) { return h != 0 && s.Handle == h; });
  if (it == FStreams.end()) return Fail(AudioError::Handle);
  FStreams.erase(it);
  return Ok();
}

bool TFakeAudioEngine::ChannelPlay(HSTREAM h, bool restart) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (!FInitialised) return Fail(AudioError::Init);  // as the real engine: playing needs the output
  // Without a restart, a paused or stopped stream goes on from the position it kept; one that ran
  // to its end begins again.
  if (restart || s->Ended) {
    s->Position = 0;
    s->Ended = false;
  }
  s->Playing = true;
  return Ok();
}

bool TFakeAudioEngine::ChannelPause(HSTREAM h) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  // Pausing a stream that is not playing is an error, whereas ChannelStop accepts it.
  if (!s->Playing) return Fail(AudioError::Already);
  s->Playing = false;
  return Ok();
}

bool TFakeAudioEngine::ChannelStop(HSTREAM h) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  s->Playing = false;
  return Ok();
}

HSYNC TFakeAudioEngine::ChannelSetSync(HSTREAM h, uint32_t type, uint64_t param, TAudioSyncProc proc, void* user) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), 0;
  if (!TAudioSyncList::Accepts(type, proc)) return Fail(AudioError::IllType), 0;
  const HSYNC handle = FNextHandle++;
  s->Syncs.Add(handle, type, int64_t(param / BytesPerFrame), proc, user);
  Ok();
  return handle;
}

bool TFakeAudioEngine::ChannelRemoveSync(HSTREAM h, HSYNC sync) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (!s->Syncs.Remove(sync)) return Fail(AudioError::Handle);
  return Ok();
}

uint64_t TFakeAudioEngine::ChannelGetPosition(HSTREAM h, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), uint64_t(-1);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
  Ok();
  return uint64_t(s->Position) * BytesPerFrame;
}

bool TFakeAudioEngine::ChannelSetPosition(HSTREAM h, uint64_t pos, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType);
  const uint64_t frame = pos / BytesPerFrame;
  // The length itself is a valid position: with 44100 frames, byte 176400 passes and 176404 is
  // refused.
  if (frame > uint64_t(s->Length)) return Fail(AudioError::Position);
  s->Position = int64_t(frame);
  s->Ended = false;
  return Ok();
}

uint64_t TFakeAudioEngine::ChannelGetLength(HSTREAM h, uint32_t mode) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle), uint64_t(-1);
  if (mode != AUDIO_POS_BYTE) return Fail(AudioError::IllType), uint64_t(-1);
  Ok();
  return uint64_t(s->Length) * BytesPerFrame;
}

double TFakeAudioEngine::ChannelBytes2Seconds(HSTREAM h, uint64_t pos) {
  std::lock_guard l(FLock);
  if (!Find(h)) return Fail(AudioError::Handle), -1.0;
  Ok();
  // The integer division comes first, so bytes short of a whole frame do not count: 6 bytes are
  // one frame.
  return double(pos / BytesPerFrame) / double(Frequency);
}

uint64_t TFakeAudioEngine::ChannelSeconds2Bytes(HSTREAM h, double seconds) {
  std::lock_guard l(FLock);
  if (!Find(h)) return Fail(AudioError::Handle), uint64_t(-1);
  Ok();
  // Written as a negation so that NaN also gives 0. Ok has already run, so this 0 counts as
  // success.
  if (!(seconds > 0)) return 0;
  return uint64_t(std::max<int64_t>(0, Trunc64(seconds * double(Frequency)))) * BytesPerFrame;
}

int TFakeAudioEngine::ErrorGetCode() {
  std::lock_guard l(FLock);
  return FError;
}

bool TFakeAudioEngine::ChannelGetAttribute(HSTREAM h, uint32_t attrib, float* value) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (attrib != AUDIO_ATTRIB_VOL || !value) return Fail(AudioError::IllType);
  *value = s->Volume;
  return Ok();
}

bool TFakeAudioEngine::ChannelSetAttribute(HSTREAM h, uint32_t attrib, float value) {
  std::lock_guard l(FLock);
  TStream* s = Find(h);
  if (!s) return Fail(AudioError::Handle);
  if (attrib != AUDIO_ATTRIB_VOL) return Fail(AudioError::IllType);
  // Logged as given, before the limit below: 1.5 is logged as 1.5 but stored as 1.0.
  FVolumeLog.push_back(value);
  // NaN would pass through clamp unchanged, so it is turned into silence first.
  s->Volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  return Ok();
}
