#pragma once
// Bitmap steps the model's drawing and loading share.

#include <QString>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

namespace show {

// Alpha 255 on every pixel.
void SetOpaque(TBitmap32& Bitmap);
// A bitmap larger than Limit on either side is reduced to fit inside it, aspect kept; false
// when that fails.
bool ReduceToFit(TBitmap32& Bitmap, TPoint Limit);

// Pictures for backgrounds and caption textures are read at most this large a side.
inline constexpr int kMaxPictureSide = 4096;
// Loads FileName no larger than kMaxPictureSide a side (a larger picture is reduced with its
// aspect kept). False when the loader reports an error or nothing was decoded.
bool LoadLimitedPicture(TBitmap32& Target, const QString& FileName);

}  // namespace show
