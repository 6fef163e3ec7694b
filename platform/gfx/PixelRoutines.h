#pragma once
// Small in-place pixel routines shared by the imaging code and the vector engine. Each works
// inside the bitmap's ClipRect and leaves the alpha byte alone unless said otherwise.

#include <algorithm>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// Luma of the imaging code: (R*61 + G*174 + B*21) >> 8.
constexpr uint32_t Luma(TColor32 c) {
  return (uint32_t(c.R()) * 61 + uint32_t(c.G()) * 174 + uint32_t(c.B()) * 21) >> 8;
}

namespace gfx {
// Applies fn(TColor32&) to every pixel of the bitmap's clip region.
template <typename Fn>
void ForEachPixel(TBitmap32& bmp, Fn fn) {
  const TRect r = bmp.ClipArea();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* p = bmp.ScanLine(y) + r.Left;
    for (int32_t x = r.Left; x < r.Right; ++x, ++p) fn(*p);
  }
}

// The area a mask acts on: the mask's clip rectangle moved to the bitmap's clip origin and cut
// to the bitmap's clip region; fn(pixel, maskPixel) walks it, the mask read from its (0, 0).
template <typename Fn>
void ForEachMasked(TBitmap32& bmp, const TBitmap32& mask, Fn fn) {
  const TRect bc = bmp.ClipArea();
  const TRect mc = mask.ClipArea();
  const TRect r = IntersectRect(TRect(mc.Left + bc.Left, mc.Top + bc.Top, mc.Right + bc.Left, mc.Bottom + bc.Top), bc);
  // Never read past the mask itself, whatever its clip rectangle says.
  const int32_t w = std::min(r.Width(), mask.Width()), h = std::min(r.Height(), mask.Height());
  for (int32_t y = 0; y < h; ++y) {
    TColor32* p = bmp.ScanLine(r.Top + y) + r.Left;
    const TColor32* m = mask.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) fn(p[x], m[x]);
  }
}
}  // namespace gfx

// w := color's alpha - amount (0..255): 255 replaces the pixel, 0 keeps it, else the colour
// channels mix (alpha kept).
void BlendPixel(TColor32& pixel, TColor32 color, int32_t amount);
void BlendColor(TBitmap32& bmp, TColor32 color, int32_t amount);
// The alpha becomes the mask pixel's luma (inverted on request), or the smaller of both.
void AlphaFromMask(TBitmap32& bmp, const TBitmap32& mask, bool minMode, bool inverse);
void Flip(TBitmap32& bmp, bool horizontal, bool vertical);
// Dst becomes the part of Src that rect names in fractions of Src's size, rounded to whole
// pixels and clipped to Src; unscaled. Dst may be Src.
void CropRelative(TBitmap32& dst, const TBitmap32& src, const TFloatRect& rect);
