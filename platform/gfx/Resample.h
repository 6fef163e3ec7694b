#pragma once
// The separable two-pass resampler behind every stretch. Filters (TResamplerType):
//   rtNearest: the source pixel under the destination pixel's centre.
//   rtDraft:   box average of the covered source area when shrinking, bilinear when enlarging.
//   rtLinear:  tent filter widened to the shrink factor, bilinear when enlarging.
//   rtKernel:  cubic convolution (a = -0.5), widened to the shrink factor when shrinking.
// Edges clamp. Colour is filtered weighted by alpha, so transparent pixels lend no colour.
// Large outputs are split over threads by rows.

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// Resamples srcRect of src to a region of outW x outH pixels and writes the part of it that
// falls into `visible` (coordinates inside the outW x outH region) to `out`, whose (0, 0) is the
// visible rectangle's top-left corner; `outStride` counts pixels. srcRect must lie inside src.
void ResampleRect(const TBitmap32& src, const TRect& srcRect, int32_t outW, int32_t outH, const TRect& visible,
                  TColor32* out, size_t outStride, TResamplerType resampler);

// Convenience: the whole source resampled into a new bitmap of w x h (false when refused).
bool Resample(const TBitmap32& src, TBitmap32& out, int32_t w, int32_t h, TResamplerType resampler);

// How many threads one large resample may use; 0 (the default) means one per core.
void SetResampleThreads(int32_t count);

// The instruction sets the resampler's inner loops may use: the best the processor has (the
// default), or a narrower one, to compare them. Every choice gives the same bytes. False when
// this processor or build lacks it.
enum class TResampleIsa { Best, Avx2, Sse2, Portable };
bool SetResampleIsa(TResampleIsa isa);
