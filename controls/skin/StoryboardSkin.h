#pragma once
// The storyboard's skin pictures, drawn in code for the main window's 203-pixel strip
// (StoryBoardLeftRight 14, Top 24, Bottom 32, OutBorder 5, music strip 32 with a border of 14),
// in the dark media look of Skin.h. A PNG of the same name in the program folder's "Skin/"
// replaces one; the test look paints each picture as its own solid colour.

#include <QString>

#include <vector>

#include "controls/skin/Skin.h"
#include "platform/gfx/Bitmap32.h"

class TTimeLine;

// Every storyboard picture by its property name ("StoryBoardFrameL" ...) with its size.
const std::vector<TSkinPictureSize>& StoryBoardSkinPictureSizes();

// One picture of the table; empty for a name it does not hold.
TBitmap32 StoryBoardSkinPicture(const QString& Name, TSkinLook Look = TSkinLook::slMedia);

// Sets every skin picture of the control: the storyboard pictures, the arrows and the scroll
// bar. Call it before the control is first laid out (composed pictures follow a resize).
void ApplyStoryBoardSkin(TTimeLine& TimeLine, TSkinLook Look = TSkinLook::slMedia);

// The main window's layout numbers for the strip.
void ApplyMainWindowStoryBoardLayout(TTimeLine& TimeLine);
