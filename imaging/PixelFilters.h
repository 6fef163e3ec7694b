#pragma once
// In-place pixel filters on TBitmap32: integer arithmetic, tables built once per call, row
// pointers. Every filter except CropRelative works inside the bitmap's ClipRect and leaves the
// alpha byte alone unless said otherwise.

#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/PixelRoutines.h"

// Brightness/contrast/saturation tables (6144 bytes). SLut[0..767] are grey offsets indexed by
// R+G+B, SLut[768..1023] the saturation curve indexed by a channel value.
struct TBCSCorrectLut {
  int32_t CLut[256];
  int32_t BCLut[256];
  int32_t SLut[1024];
};
static_assert(sizeof(TBCSCorrectLut) == 6144);

void BlendByMask(TBitmap32& bmp, const TBitmap32& mask, TColor32 color, bool byLuma);
void SepiaOrBrightness(TBitmap32& bmp, int32_t amount);
void GrayScale(TBitmap32& bmp);
void Negative(TBitmap32& bmp);
void AdjustHSL(TBitmap32& bmp, int32_t hue, int32_t saturation, int32_t lightness);
void BuildBCSLut(TBCSCorrectLut& lut, int32_t brightness, int32_t contrast, int32_t saturation);
void ApplyBCSLut(TBitmap32& bmp, const TBCSCorrectLut& lut);
void AutoLevels(TBitmap32& bmp, float percent);
// Mosaic of cells with dark seams (MosaicCells) over the clip region, which becomes opaque.
// Square cells turned by Angle degrees, or hexagons; never throws.
void Mosaic(TBitmap32& bmp, int32_t cellCount, int32_t angle, int32_t lineWidth, bool hexagon, bool antiAlias);
