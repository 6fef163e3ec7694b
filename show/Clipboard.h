#pragma once
// Copy and paste of whole slides and of caption layers inside the running program: the copied
// item is kept as XML text in a process-wide string (the system clipboard is not used), so a
// copy is a snapshot that can be pasted any number of times.

#include <QString>

#include <memory>

#include "imaging/strLayer.h"
#include "platform/gfx/Layers.h"

class TSlide;

// The copied slide (root "CopySlide" with one "Slide") and caption (root "TextObject" with one
// "Params"); empty when nothing was copied.
extern QString CopiedSlideText;
extern QString CopiedTextLayerText;

bool SlideClipboardHasData();
void CopySlideToClipboard(const TSlide* Slide);
// A new slide without a show (the caller adds it), or null when nothing usable was copied.
std::unique_ptr<TSlide> PasteSlideFromClipboard();
void CopyTextLayerToClipboard(const TstrLayer* Layer);
// A new caption layer in the collection, 10 pixels right of and below the copied place; null
// when nothing usable was copied.
TstrLayer* PasteTextLayerFromClipboard(TLayerCollection& ALayerCollection);
