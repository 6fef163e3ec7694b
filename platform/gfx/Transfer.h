#pragma once
// Drawing one bitmap onto another, plain or stretched. The source's modes decide how:
//   DrawMode dmOpaque copies pixels as they are (with MasterAlpha < 255 whole pixels, alpha
//   included, are mixed by it: CombineReg); dmBlend combines them by CombineMode (cmBlend or
//   cmMerge, see Blend.h) with the source alpha scaled by MasterAlpha.
//   Resampler chooses the stretch filter (see Resample.h).
// Drawing always stays inside the destination's ClipRect and the destination's bounds; source
// rectangles are cut to the source's bounds.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// Draws the whole source with its top-left corner at (x, y).
void DrawTo(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y);
// Draws srcRect of the source with its top-left corner at (x, y), unscaled.
void DrawTo(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y, const TRect& srcRect);
// Stretches the whole source over dstRect.
void DrawTo(const TBitmap32& src, TBitmap32& dst, const TRect& dstRect);
// Stretches srcRect of the source over dstRect with the source's resampler.
void DrawTo(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, const TRect& dstRect);
// The same with an explicit resampler (the source's modes otherwise).
void StretchTransfer(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, const TRect& dstRect,
                     TResamplerType resampler);

// Copies the pixels of src into dst at (x, y) without any combining (clipped like DrawTo).
void CopyRect(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, int32_t x, int32_t y);
