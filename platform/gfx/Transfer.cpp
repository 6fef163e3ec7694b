/*
 * Cuts a source rectangle to the source and a target to the destination's clip area, then combines
 * what remains row by row. Unscaled draws and copies end in Transfer. Stretched draws end in
 * StretchTransfer, which hands over to Transfer when no scaling is needed and otherwise resamples
 * just the visible part, either straight into the destination or through a temporary buffer. The
 * pixel operation comes from the source's modes and MasterAlpha.
 */
#include "platform/gfx/Transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/Blend.h"
#include "platform/gfx/Resample.h"

namespace {

// Combines one row of src pixels into dst by the source's modes.
void CombineRow(const TBitmap32& mode, const TColor32* s, TColor32* d, size_t n) {
  const uint32_t m = mode.MasterAlpha;
  if (mode.DrawMode == TDrawMode::dmOpaque) {
    if (m == 255) {
      std::memmove(d, s, n * sizeof(TColor32));
    } else {
      for (size_t i = 0; i < n; ++i) d[i] = CombineReg(s[i], d[i], m);
    }
  } else if (mode.CombineMode == TCombineMode::cmMerge) {
    MergeLineEx(s, d, n, m);
  } else {
    BlendLineEx(s, d, n, m);
  }
}

// (x, y) is where the corner of sr lands. Callers pass sr already cut to the source, because the
// cut made here does not move x and y.
void Transfer(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y, TRect sr, bool plainCopy) {
  sr = IntersectRect(sr, src.BoundsRect());
  if (sr.IsEmpty()) return;
  const TRect target = IntersectRect(Bounds(x, y, sr.Width(), sr.Height()), dst.ClipArea());
  if (target.IsEmpty()) return;
  // Skips the source pixels whose targets were clipped away: with x = -10, a clip starting at 0
  // and sr.Left = 5, reading starts at column 15.
  const int32_t sx = sr.Left + (target.Left - x), sy = sr.Top + (target.Top - y);
  const size_t n = size_t(target.Width());
  for (int32_t row = 0; row < target.Height(); ++row) {
    const TColor32* s = src.ScanLine(sy + row) + sx;
    TColor32* d = dst.ScanLine(target.Top + row) + target.Left;
    if (plainCopy) {
      std::memmove(d, s, n * sizeof(TColor32));
    } else {
      CombineRow(src, s, d, n);
    }
  }
}

}  // namespace

void DrawTo(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y) {
  Transfer(src, dst, x, y, src.BoundsRect(), false);
}

void DrawTo(const TBitmap32& src, TBitmap32& dst, int32_t x, int32_t y, const TRect& srcRect) {
  // A part cut off on the left or top moves the drawn part accordingly.
  const TRect sr = IntersectRect(srcRect, src.BoundsRect());
  if (sr.IsEmpty()) return;
  // For example, srcRect.Left = -4 with x = 20 gives sr.Left = 0 and draws at 24.
  Transfer(src, dst, x + (sr.Left - srcRect.Left), y + (sr.Top - srcRect.Top), sr, false);
}

void CopyRect(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, int32_t x, int32_t y) {
  const TRect sr = IntersectRect(srcRect, src.BoundsRect());
  if (sr.IsEmpty()) return;
  Transfer(src, dst, x + (sr.Left - srcRect.Left), y + (sr.Top - srcRect.Top), sr, true);
}

void DrawTo(const TBitmap32& src, TBitmap32& dst, const TRect& dstRect) {
  StretchTransfer(src, src.BoundsRect(), dst, dstRect, src.Resampler);
}

void DrawTo(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, const TRect& dstRect) {
  StretchTransfer(src, srcRect, dst, dstRect, src.Resampler);
}

void StretchTransfer(const TBitmap32& src, const TRect& srcRect, TBitmap32& dst, const TRect& dstRect,
                     TResamplerType resampler) {
  // The part left after this cut is stretched over the whole of dstRect; dstRect does not shrink
  // with it.
  const TRect sr = IntersectRect(srcRect, src.BoundsRect());
  if (sr.IsEmpty() || dstRect.IsEmpty()) return;
  if (sr.Width() == dstRect.Width() && sr.Height() == dstRect.Height()) {
    Transfer(src, dst, dstRect.Left, dstRect.Top, sr, false);
    return;
  }
  const TRect target = IntersectRect(dstRect, dst.ClipArea());
  if (target.IsEmpty()) return;
  // The visible part in the coordinates of the stretched rectangle.
  const TRect visible(target.Left - dstRect.Left, target.Top - dstRect.Top, target.Right - dstRect.Left,
                      target.Bottom - dstRect.Top);
  // When the result simply replaces the destination pixels, the resampler can write them in place,
  // using the destination's width as row stride.
  const bool direct = src.DrawMode == TDrawMode::dmOpaque && src.MasterAlpha == 255;
  if (direct) {
    ResampleRect(src, sr, dstRect.Width(), dstRect.Height(), visible, dst.ScanLine(target.Top) + target.Left,
                 size_t(dst.Width()), resampler);
    return;
  }
  const size_t w = size_t(target.Width());
  std::vector<TColor32> tmp(w * size_t(target.Height()));
  // The full dstRect size sets the scale, while tmp holds the visible part alone, packed at w
  // pixels per row.
  ResampleRect(src, sr, dstRect.Width(), dstRect.Height(), visible, tmp.data(), w, resampler);
  for (int32_t row = 0; row < target.Height(); ++row)
    CombineRow(src, tmp.data() + size_t(row) * w, dst.ScanLine(target.Top + row) + target.Left, w);
}
