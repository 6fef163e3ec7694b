/*
 * Blends a colour into pixels, derives alpha from a mask, mirrors and crops. Blending and masking
 * hand a per-pixel lambda to the shared walkers, which do the clipping. Flipping and cropping move
 * pixels between places, so they work from a copy where source and target are the same bitmap.
 */
#include "platform/gfx/PixelRoutines.h"

#include <cmath>
#include <new>

#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

using gfx::ForEachMasked;
using gfx::ForEachPixel;

namespace {
inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline TColor32 WithRGB(TColor32 p, int32_t r, int32_t g, int32_t b) {
  return Color32(uint8_t(r), uint8_t(g), uint8_t(b), p.A());
}
}  // namespace

void BlendPixel(TColor32& pixel, TColor32 color, int32_t amount) {
  const int32_t w = Clamp255(int32_t(color.A()) - amount);
  // Full weight copies the colour's alpha too, unlike the mix below.
  if (w == 255) {
    pixel = color;
    return;
  }
  if (w == 0) return;
  // Each product is truncated separately, so equal inputs can darken: w 128 with both channels 255
  // gives 126 + 127 = 253.
  const auto ch = [w](int32_t o, int32_t n) { return (((255 - w) * o) >> 8) + ((w * n) >> 8); };
  pixel = WithRGB(pixel, ch(pixel.R(), color.R()), ch(pixel.G(), color.G()), ch(pixel.B(), color.B()));
}

void BlendColor(TBitmap32& bmp, TColor32 color, int32_t amount) {
  ForEachPixel(bmp, [&](TColor32& p) { BlendPixel(p, color, amount); });
}

void AlphaFromMask(TBitmap32& bmp, const TBitmap32& mask, bool minMode, bool inverse) {
  ForEachMasked(bmp, mask, [&](TColor32& p, TColor32 m) {
    // The luma weights sum to 256, so v stays within 0..255.
    uint32_t v = Luma(m);
    if (inverse) v = 255 - v;
    if (!minMode || v < p.A()) p = SetAlpha(p, uint8_t(v));
  });
}

void Flip(TBitmap32& bmp, bool horizontal, bool vertical) {
  if (!horizontal && !vertical) return;
  TBitmap32 copy;
  try {
    copy = bmp;
  } catch (const std::bad_alloc&) {
    return;  // no memory for the copy: the picture stays as it is
  }
  const TRect r = bmp.ClipArea();
  const int32_t h = bmp.Height();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    // Rows mirror about the full height: with height 10, row 2 reads row 7.
    const int32_t sy = vertical ? h - 1 - y : y;
    if (sy < 0 || sy >= h) continue;
    const TColor32* s = copy.ScanLine(sy);
    TColor32* d = bmp.ScanLine(y);
    if (horizontal) {
      // Columns mirror within the clip: for 2..6, x = 2 reads 5.
      for (int32_t x = r.Left; x < r.Right; ++x) d[x] = s[r.Right - 1 - (x - r.Left)];
    } else {
      std::copy(s + r.Left, s + r.Right, d + r.Left);
    }
  }
}

void CropRelative(TBitmap32& dst, const TBitmap32& src, const TFloatRect& rect) {
  const float w = float(src.Width()), h = float(src.Height());
  const TRect px(Round(rect.Left * w), Round(rect.Top * h), Round(rect.Right * w), Round(rect.Bottom * h));
  const TRect part = IntersectRect(px, src.BoundsRect());
  // Resizing dst would change src before it is read; the recursive call sees two distinct bitmaps.
  if (&dst == &src) {
    const TBitmap32 copy = src;
    CropRelative(dst, copy, rect);
    return;
  }
  if (!dst.SetSize(part.Width(), part.Height()) || dst.Empty()) return;
  CopyRect(src, part, dst, 0, 0);
}
