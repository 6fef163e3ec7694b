#pragma once
// Fills and frames on TBitmap32, clipped to the bitmap's ClipRect. "Opaque" forms store the
// colour as it is; "Blend" forms combine it by the bitmap's CombineMode (cmMerge = over,
// cmBlend = mix by the colour's alpha), see Blend.h.

#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

void FillRect(TBitmap32& bmp, const TRect& r, TColor32 c);
void FillRectBlend(TBitmap32& bmp, const TRect& r, TColor32 c);
// A one-pixel outline of r (right and bottom exclusive, so the lines run at Right-1, Bottom-1).
void FrameRect(TBitmap32& bmp, const TRect& r, TColor32 c);

void HorzLine(TBitmap32& bmp, int32_t x1, int32_t y, int32_t x2, TColor32 c);  // x1..x2 inclusive
void VertLine(TBitmap32& bmp, int32_t x, int32_t y1, int32_t y2, TColor32 c);  // y1..y2 inclusive

// A repeating colour pattern walked along lines: each pixel takes Pattern[Trunc(Counter)] and
// Counter advances by Step, wrapping at the pattern's length.
struct TStipple {
  std::vector<TColor32> Pattern;
  float Step = 1;
  float Counter = 0;
  TColor32 Next();
  // Advances the counter as n calls of Next would.
  void Skip(int64_t n);
};

// The outline of r drawn with the stipple: top left to right, right side downwards, bottom
// right to left, left side upwards, blended by the bitmap's combine mode. The counter carries
// on from call to call (marching ants).
void FrameRectStippled(TBitmap32& bmp, const TRect& r, TStipple& stipple);
// Lines of the stipple from the first end to the second, both inclusive, blended by the
// combine mode; the counter advances over clipped pixels too, so the pattern stays in place.
void HorzLineStippled(TBitmap32& bmp, int32_t x1, int32_t y, int32_t x2, TStipple& stipple);
void VertLineStippled(TBitmap32& bmp, int32_t x, int32_t y1, int32_t y2, TStipple& stipple);
