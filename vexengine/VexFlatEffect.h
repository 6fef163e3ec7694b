#pragma once
// The pixel routines behind the layer effects and the page frame: bleeding edges outward,
// reflected rows fading below the content, frame bands and margins, and the soft and inner
// shadows. None keeps state; every rectangle is clipped to the bitmap.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

namespace vex::flat {

// Every pixel of Outer outside Inner takes the colour of the nearest edge or corner pixel of
// Inner. Both are cut to the bitmap; an empty Inner does nothing.
void ExtendEdges(TBitmap32& Bitmap, const TRect& Outer, const TRect& Inner);
// The rows of Rect mirrored below it (the first at Rect.Bottom - 1 + Round(Offset)), their alpha
// lowered by Round(Fade * k / rows * 255) + Round(Start * 255) on row k.
void ReflectRows(TBitmap32& Bitmap, const TRect& Rect, float Offset, float Depth, float Fade, float Start);
// Offset and Depth as fractions of the height: the content and its reflection squeezed into the
// bitmap's height.
void ReflectInPlace(TBitmap32& Bitmap, float Offset, float Depth, float Fade, float Start);
// The four bands of Widths around Rect, blended with Color at alpha 255 - Transparency; the
// corners belong to the top and bottom bands.
void FillFrameBands(TBitmap32& Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, int Transparency);
// The content shrunk into the margins Widths (fractions of the shorter side), the margin filled
// with Color at alpha 255 - Transparency. Nothing when the margins meet or cross.
void InsetInFrame(TBitmap32& Bitmap, const TFloatRect& Widths, TColor32 Color, int Transparency);
// Relative: Offset and Radius are fractions of the shorter side, and the bitmap grows to hold
// the shadow. Transparent 0..1 lowers the intensity.
void ApplySoftShadow(TBitmap32& Bitmap, TColor32 Color, TFloatPoint Offset, bool Relative, float Transparent,
                     float Radius);
void ApplyInnerShadow(TBitmap32& Bitmap, TColor32 Color, TFloatPoint Offset, bool Relative, float Radius);

}  // namespace vex::flat
