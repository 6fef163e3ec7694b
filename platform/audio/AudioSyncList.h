#pragma once
// The syncs set on one stream, shared by every engine backend so that adding, removing and
// firing behave alike. Not locked: the engine that owns the stream holds its own lock around
// every call, and the procedures fire with that lock still held.

#include "platform/audio/AudioEngine.h"

#include <vector>

class TAudioSyncList {
 public:
  struct TSync {
    HSYNC Handle;
    uint32_t Type;
    int64_t Frame;  // AUDIO_SYNC_POS only: the frame whose passing fires it
    TAudioSyncProc Proc;
    void* User;
  };

  // Whether a sync of this type and procedure can be set; the engine reports AudioError::IllType
  // otherwise. Checked before the engine spends a handle on it.
  static bool Accepts(uint32_t type, TAudioSyncProc proc) {
    return (type == AUDIO_SYNC_POS || type == AUDIO_SYNC_END) && proc != nullptr;
  }

  void Add(HSYNC handle, uint32_t type, int64_t frame, TAudioSyncProc proc, void* user) {
    FSyncs.push_back({handle, type, frame, proc, user});
  }
  // False when no sync of this stream has the handle.
  bool Remove(HSYNC handle);

  int Count() const { return int(FSyncs.size()); }
  const std::vector<TSync>& Items() const { return FSyncs; }

  // Play moved from frame before to frame after: the position syncs in (before, after] fire,
  // in the order they were set.
  void FirePassed(HSTREAM channel, int64_t before, int64_t after) const;
  // The stream reached its end: every end sync fires, in the order they were set.
  void FireEnd(HSTREAM channel) const;

 private:
  std::vector<TSync> FSyncs;
};
