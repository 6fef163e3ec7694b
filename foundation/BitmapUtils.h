#pragma once
// Shared bitmap routines: resizing with a chosen resampler, aspect fitting, alpha from a mask,
// frames, colour adjustment and soft shadows.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// False only when bmp is null. Same size: true, nothing changes. With fit the picture is fitted
// (centred) into width x height and each side rounded down to an even number.
bool ResizeBitmap32(TBitmap32* bmp, int32_t width, int32_t height, bool fit, TResamplerType resampler);

// The largest size of the image's proportions inside the box (single precision).
void FitImageSize(float boxW, float boxH, float imageW, float imageH, float& outW, float& outH);

TRect FloatRectToRect(const TFloatRect& r);    // each side rounded, halves to even
TFloatRect RotateRect90(const TFloatRect& r);  // same centre, width and height swapped

// Lowers each pixel's alpha to the mask's luma (or 255 minus it with inverse) where that is
// smaller, over the overlap of bitmap and mask.
void ApplyMaskToAlpha(TBitmap32& bmp, const TBitmap32& mask, bool inverse);

// Grow the picture by a margin of percent of its mean side and fill the margin.
void DrawSolidFrame(TBitmap32& bmp, TColor32 colour, float percent);
void DrawTiledFrame(TBitmap32& bmp, const TBitmap32& border, float percent);

// Brightness, contrast and saturation in percent (0 = unchanged).
void AdjustImageColors(TBitmap32& bmp, int32_t brightness, int32_t contrast, int32_t saturation);

// Shadow of the given colour, offset (both ways) and blur radius under the picture; the canvas
// grows to hold it. Nothing happens for offset 0.
void DrawSoftShadow(TBitmap32& bmp, TColor32 colour, int32_t offset, int32_t radius);
