/*
 * Removes and fires the syncs of one stream by walking them in the order they were set.
 */
#include "platform/audio/AudioSyncList.h"

#include <algorithm>

bool TAudioSyncList::Remove(HSYNC handle) {
  auto it = std::find_if(FSyncs.begin(), FSyncs.end(), [handle](const TSync& x) { return x.Handle == handle; });
  if (it == FSyncs.end()) return false;
  FSyncs.erase(it);
  return true;
}

// With blocks 0 to 1024 and 1024 to 2048, a sync at 1024 fires only in the first.
void TAudioSyncList::FirePassed(HSTREAM channel, int64_t before, int64_t after) const {
  for (const TSync& sync : FSyncs)
    if (sync.Type == AUDIO_SYNC_POS && before < sync.Frame && sync.Frame <= after)
      sync.Proc(sync.Handle, channel, 0, sync.User);
}

void TAudioSyncList::FireEnd(HSTREAM channel) const {
  for (const TSync& sync : FSyncs)
    if (sync.Type == AUDIO_SYNC_END) sync.Proc(sync.Handle, channel, 0, sync.User);
}
