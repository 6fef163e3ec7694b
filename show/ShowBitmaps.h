#pragma once
// Bitmap steps the model's drawing and loading share.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

namespace show {

// Alpha 255 on every pixel.
void SetOpaque(TBitmap32& Bitmap);
// A bitmap larger than Limit on either side is reduced to fit inside it, aspect kept; false
// when that fails.
bool ReduceToFit(TBitmap32& Bitmap, TPoint Limit);

}  // namespace show
