/*
 * Pixel work for edges, reflections, frames and shadows, done directly on the caller's bitmap.
 * ExtendEdges and ReflectRows cut their ranges to the bitmap first and then write scan lines.
 * ReflectInPlace builds a taller temporary, lets ReflectRows fill its lower part and draws the
 * result back squeezed. The shadow routines turn relative measures into pixels before they call
 * the shadow library.
 */
#include "vexengine/VexFlatEffect.h"

#include <algorithm>
#include <cmath>

#include "foundation/PictureLoader.h"
#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/SoftShadow.h"
#include "platform/gfx/Transfer.h"

namespace vex::flat {

namespace {
TColor32 WithTransparency(TColor32 c, int transparency) {
  // The clamp comes before the narrowing cast: a transparency of 300 gives alpha 0, whereas -45
  // cast to uint8_t would wrap to 211.
  return SetAlpha(c, uint8_t(std::clamp(255 - transparency, 0, 255)));
}

// NaN and infinity become 0 before Round sees them; finite radii end up in 0 to 1000.
int32_t Radius(float r) { return std::isfinite(r) ? std::clamp(Round(r), 0, 1000) : 0; }
}  // namespace

void ExtendEdges(TBitmap32& Bitmap, const TRect& Outer, const TRect& Inner) {
  const TRect o = IntersectRect(Outer, Bitmap.BoundsRect());
  // Inner is cut to the already clipped Outer, so no fill below can get a negative length or leave
  // the bitmap.
  const TRect in = IntersectRect(Inner, o);
  if (in.IsEmpty()) return;
  const TColor32 tl = Bitmap.Pixel(in.Left, in.Top), tr = Bitmap.Pixel(in.Right - 1, in.Top);
  const TColor32 bl = Bitmap.Pixel(in.Left, in.Bottom - 1), br = Bitmap.Pixel(in.Right - 1, in.Bottom - 1);
  // Middle rows first: the bands copy Inner's top and bottom rows, which the sides do not touch.
  for (int32_t y = in.Top; y < in.Bottom; ++y) {
    TColor32* row = Bitmap.ScanLine(y);
    // With o.Left 0 and in.Left 3, pixels 0 to 2 take the colour of pixel 3, which lies outside
    // the filled range.
    std::fill(row + o.Left, row + in.Left, row[in.Left]);
    std::fill(row + in.Right, row + o.Right, row[in.Right - 1]);
  }
  // The source row is never among the rows written, since both calls pass a row of Inner and a
  // range outside it. The range is empty where Inner touches Outer's edge.
  const auto band = [&](int32_t from, int32_t to, int32_t source, TColor32 left, TColor32 right) {
    const TColor32* src = Bitmap.ScanLine(source);
    for (int32_t y = from; y < to; ++y) {
      TColor32* row = Bitmap.ScanLine(y);
      std::fill(row + o.Left, row + in.Left, left);
      std::copy(src + in.Left, src + in.Right, row + in.Left);
      std::fill(row + in.Right, row + o.Right, right);
    }
  };
  band(o.Top, in.Top, in.Top, tl, tr);
  band(in.Bottom, o.Bottom, in.Bottom - 1, bl, br);
}

void ReflectRows(TBitmap32& Bitmap, const TRect& Rect, float Offset, float Depth, float Fade, float Start) {
  const int32_t left = std::max(Rect.Left, 0), right = std::min(Rect.Right, Bitmap.Width());
  if (right <= left || Rect.Height() <= 0 || !std::isfinite(Depth) || !std::isfinite(Offset)) return;
  const int32_t rows = std::min(Rect.Height(), std::max(0, Round(Depth)));
  const int32_t off = Round(Offset);
  for (int32_t k = 0; k < rows; ++k) {
    // The sums are 64-bit so that a large offset cannot overflow. With Rect.Bottom 100 and off 1,
    // row 99 goes to row 100, row 98 to row 101, and so on.
    const int64_t source = int64_t(Rect.Bottom) - 1 - k, target = int64_t(Rect.Bottom) - 1 + off + k;
    if (source < Rect.Top || source < 0 || source >= Bitmap.Height()) continue;
    if (target < 0 || target >= Bitmap.Height()) continue;
    // With Fade 1, Start 0 and four rows, g is 0 for k = 0, 64 for k = 1 and 191 for k = 3. As k
    // stays below rows, the fade alone does not reach its full value.
    const int32_t g = std::clamp(Round(double(Fade) * k / rows * 255) + Round(double(Start) * 255), 0, 255);
    const TColor32* s = Bitmap.ScanLine(int32_t(source));
    TColor32* d = Bitmap.ScanLine(int32_t(target));
    for (int32_t x = left; x < right; ++x) d[x] = SetAlpha(s[x], uint8_t(std::max(0, int32_t(s[x].A()) - g)));
  }
}

void ReflectInPlace(TBitmap32& Bitmap, float Offset, float Depth, float Fade, float Start) {
  if (Bitmap.Empty()) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const double off = double(h) * Offset, dep = double(h) * Depth;
  // For a height of 100, Offset 0.1 and Depth 0.5 add 60 rows; squeezing 160 rows back into 100
  // leaves the content about 62 rows high. The sum stays 64-bit until SizeAllowed has accepted it.
  const int64_t extra = std::isfinite(off + dep) ? std::max<int64_t>(0, Round64(off + dep)) : 0;
  TBitmap32 temp;
  if (!TBitmap32::SizeAllowed(w, h + extra) || !temp.SetSize(w, int32_t(h + extra))) return;
  try {
    CopyRect(Bitmap, Bitmap.BoundsRect(), temp, 0, 0);
    ReflectRows(temp, Bitmap.BoundsRect(), float(off), float(dep), Fade, Start);
  } catch (...) {}
  AssignResampler(temp, Bitmap);
  AssignDrawMode(temp, Bitmap);
  // The bitmap can be wiped here because temp holds the content, and it has to be, or the squeezed
  // picture would be drawn over the old one.
  Bitmap.Clear(TColor32(0));
  DrawTo(temp, Bitmap, Bitmap.BoundsRect());
}

void FillFrameBands(TBitmap32& Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, int Transparency) {
  const TColor32 c = WithTransparency(Color, Transparency);
  const int32_t l = Rect.Left - Widths.Left, r = Rect.Right + Widths.Right;
  FillRectBlend(Bitmap, TRect(l, Rect.Top - Widths.Top, r, Rect.Top), c);
  // The side bands stop at Rect.Top and Rect.Bottom, so a translucent colour is not blended twice
  // in the corners.
  FillRectBlend(Bitmap, TRect(l, Rect.Top, Rect.Left, Rect.Bottom), c);
  FillRectBlend(Bitmap, TRect(Rect.Right, Rect.Top, r, Rect.Bottom), c);
  FillRectBlend(Bitmap, TRect(l, Rect.Bottom, r, Rect.Bottom + Widths.Bottom), c);
}

void InsetInFrame(TBitmap32& Bitmap, const TFloatRect& Widths, TColor32 Color, int Transparency) {
  if (Bitmap.Empty()) return;
  try {
    const int32_t w = Bitmap.Width(), h = Bitmap.Height(), m = std::min(w, h);
    // A 200 by 100 bitmap with all widths 0.1 has m = 100 and margins of 10 pixels, so inner is
    // (10, 10, 190, 90).
    const TRect inner(Round(double(m) * Widths.Left), Round(double(m) * Widths.Top),
                      w - Round(double(m) * Widths.Right), h - Round(double(m) * Widths.Bottom));
    if (inner.Right <= inner.Left || inner.Bottom <= inner.Top) return;
    TBitmap32 copy = Bitmap;
    Bitmap.Clear(WithTransparency(Color, Transparency));
    DrawTo(copy, Bitmap, inner);
  } catch (...) {}
}

void ApplySoftShadow(TBitmap32& Bitmap, TColor32 Color, TFloatPoint Offset, bool Relative, float Transparent,
                     float Radius) {
  if (Bitmap.Empty()) return;
  try {
    if (Relative) {
      const float m = float(std::min(Bitmap.Width(), Bitmap.Height()));
      Offset.X *= m;
      Offset.Y *= m;
      Radius *= m;
    }
    // Transparent 0.25 gives an intensity of 75. The colour's own alpha is replaced by 255 below,
    // so only this number sets the strength.
    const int32_t intensity = 100 - Trunc(double(Transparent) * 100);
    // The qualifier is needed because the parameter Radius hides the function of that name.
    SoftShadow(Bitmap, flat::Radius(Radius), Round(Offset.X), Round(Offset.Y), SetAlpha(Color, 255), intensity,
               Relative);
    // As the shadow library hands pictures back through the converters.
    IEBitmapRoundTrip(Bitmap);
  } catch (...) {}
}

void ApplyInnerShadow(TBitmap32& Bitmap, TColor32 Color, TFloatPoint Offset, bool Relative, float Radius) {
  if (Bitmap.Empty()) return;
  try {
    if (Relative) {
      const float m = float(std::min(Bitmap.Width(), Bitmap.Height()));
      Offset.X *= m;
      Offset.Y *= m;
      Radius *= m;
    }
    // Unlike the soft shadow, this call takes neither an intensity nor Relative, which serves only
    // for the scaling above.
    InnerShadow(Bitmap, flat::Radius(Radius), Round(Offset.X), Round(Offset.Y), SetAlpha(Color, 255));
    // As the shadow library hands pictures back through the converters.
    IEBitmapRoundTrip(Bitmap);
  } catch (...) {}
}

}  // namespace vex::flat
