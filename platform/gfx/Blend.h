#pragma once
// Pixel combining on straight (not premultiplied) ARGB, the arithmetic every drawing routine
// shares. All functions are pure; the line variants walk plain arrays.
//
// Blend (cmBlend): the foreground's RGB is mixed into the background's by the foreground alpha
//   Fa: C = (F*Fa + B*(255-Fa) + 127) / 255. The result is opaque, except that Fa = 0 leaves the
//   background untouched (the newer convention of the bitmap library).
// Merge (cmMerge): Porter-Duff "over" on straight alpha:
//   Ra = Fa + Ba*(255-Fa)/255,  C = (F*Fa + B*Ba*(255-Fa)/255) / Ra, rounded to nearest.
//   On an opaque background it equals Blend exactly; onto transparent it copies the foreground.
// The "Ex" forms first scale the foreground alpha by a master alpha M: Fa' = (Fa*M + 127) / 255.

#include <cstddef>
#include <cstdint>

#include "platform/core/Types.h"

// (a*b + 127) / 255 for bytes: the product of two 0..255 weights, rounded.
constexpr uint32_t MulDiv255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

TColor32 BlendReg(TColor32 f, TColor32 b);
TColor32 BlendRegEx(TColor32 f, TColor32 b, uint32_t masterAlpha);
TColor32 MergeReg(TColor32 f, TColor32 b);
TColor32 MergeRegEx(TColor32 f, TColor32 b, uint32_t masterAlpha);
// Mixes X into Y with weight W (0..255), all four channels: (X*W + Y*(255-W) + 127) / 255.
TColor32 CombineReg(TColor32 x, TColor32 y, uint32_t w);

// dst[i] = op(src[i], dst[i]) for count pixels.
void BlendLine(const TColor32* src, TColor32* dst, size_t count);
void BlendLineEx(const TColor32* src, TColor32* dst, size_t count, uint32_t masterAlpha);
void MergeLine(const TColor32* src, TColor32* dst, size_t count);
void MergeLineEx(const TColor32* src, TColor32* dst, size_t count, uint32_t masterAlpha);
// One colour over a run of pixels.
void BlendMem(TColor32 f, TColor32* dst, size_t count);
void MergeMem(TColor32 f, TColor32* dst, size_t count);
