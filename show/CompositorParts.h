#pragma once
// Steps of the slide compositor that work on bitmaps and layers the caller owns, so that the
// storyboard's thumbnails can be composed off the user-interface thread without the shared
// LayerBitmaps.

#include <QString>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/imageio/IOParams.h"

class TImageObject;
class TTextObject;
class TstrLayer;

namespace show {

// The photo into Photo: at most TargetWidth x TargetHeight when UseTargetSize (a JPEG is decoded
// at a reduced scale then), else at most kMaxPictureSide a side; turned by its angle; the
// not-found placeholder when it cannot be loaded. Linear resampler.
void LoadSlidePhoto(TBitmap32& Photo, const TImageObject& Image, bool UseTargetSize, TIOParamsVals* Info,
                    int TargetWidth, int TargetHeight);
// Where a photo of PhotoW x PhotoH lands on a W x H canvas; an empty rectangle when its box
// leaves no room.
TFloatRect PhotoLocation(const TImageObject& Image, bool ImageBorder, int ImageBorderWidth, int PhotoW, int PhotoH,
                         float W, float H);
// Sets the caption layer up and places it on a canvas CanvasWidth wide; a centred caption's
// left edge is written back into Text.
void PlaceCaptionLayer(TstrLayer& Layer, TTextObject& Text, int SlideIndex, int SlideCount, const QString& SlideName,
                       const QString& PhotoName, TIOParamsVals* Info, int CanvasWidth);

}  // namespace show
