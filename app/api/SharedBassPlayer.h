#pragma once
// The main window's one audio player, lent to the editors that play music (the trimming
// window of the settings dialog and of the wizards). The main window sets it when it makes the
// player and clears it before freeing it.

class TBassPlayer;

// The shared player; null while none is set.
TBassPlayer* SharedBassPlayer();
void SetSharedBassPlayer(TBassPlayer* Player);
