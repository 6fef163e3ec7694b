#pragma once
// Skin pictures are drawn in code; a PNG of the same name in the program folder's "Skin/"
// replaces one, so a skin can be changed without a rebuild.

#include <QString>

#include "platform/gfx/Bitmap32.h"

// Loads ProgramFolder() + "Skin/" + Name + ".png" into Picture. False (Picture unchanged) when
// there is no such file, it cannot be read, or a side is over 1024 pixels.
bool LoadSkinOverride(const QString& Name, TBitmap32& Picture);
