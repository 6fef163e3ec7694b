/*
 * Holds one borrowed pointer; replacing it does not free the previous player.
 */
#include "app/api/SharedBassPlayer.h"

namespace {
TBassPlayer* g_player = nullptr;  // the user-interface thread's only
}

TBassPlayer* SharedBassPlayer() { return g_player; }
void SetSharedBassPlayer(TBassPlayer* Player) { g_player = Player; }
