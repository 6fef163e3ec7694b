#pragma once
// The storyboard's transition pictures from the program folder: the transition galleries'
// pictures ("Resources/Effects/Standard/1.png" ...), one list per cell EffectGroup (1 plain by
// transition number, 2 mask by mask number, 3 two-pass by transition number). A picture that
// cannot be read stays empty, so its cell shows the missing-picture grey.

#include <QString>

#include "controls/TimeLine.h"

struct TStoryBoardEffectPictures {
  TBitmap32List Plain, Mask, TwoPass;
};

// The file below the program folder for a cell of Group showing Index; empty outside the lists.
QString StoryBoardEffectPicturePath(int Group, int Index);

// The pictures of Folder's "Resources/Effects", read once per folder for the process.
const TStoryBoardEffectPictures& StoryBoardEffectPictures(const QString& Folder);

// Points the control's three lists at the program folder's pictures.
void ApplyStoryBoardEffectPictures(TTimeLine& TimeLine);
