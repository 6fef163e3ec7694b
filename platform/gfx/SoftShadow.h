#pragma once
// Soft drop shadow under a picture with transparency.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// The picture's alpha is blurred by a three-pass box blur of the given radius, tinted with
// colour (its RGB; the shadow's alpha is the blurred alpha times colour's alpha times
// intensity/100), moved by (dx, dy) and laid under the picture ("over").
// With grow the canvas grows by radius on every side plus |dx| on the right (left when dx < 0)
// and |dy| at the bottom (top when dy < 0), and the picture keeps its size, moved by radius (and
// by the offset's magnitude on the side it grew). Without grow the canvas keeps its size.
void SoftShadow(TBitmap32& bmp, int32_t radius, int32_t dx, int32_t dy, TColor32 colour, int32_t intensity = 100,
                bool grow = true);

// Inner shadow inside a picture with transparency: the picture's outside (255 - alpha, and
// everything beyond its edges) is moved by (dx, dy), blurred by the same box blur and, tinted
// with colour, laid over the picture's colours; the picture's alpha stays, so the shadow shows
// only where the picture is. Intensity 0..100 scales it.
void InnerShadow(TBitmap32& bmp, int32_t radius, int32_t dx, int32_t dy, TColor32 colour, int32_t intensity = 100);
