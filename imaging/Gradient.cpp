/*
 * Turns two colours and their shift, rotation and reverse settings into a 256-entry colour table
 * and paints a gradient pattern from it. Setters hand only real changes to the Store methods, with
 * percentages clamped first. Draw() renders the pattern into the object's own bitmap; the overload
 * with a rectangle calls it, then resamples that bitmap to the destination's size.
 */
#include "imaging/Gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Math.h"
#include "platform/gfx/GradientPattern.h"
#include "platform/gfx/Resample.h"

namespace {

// Clamps before narrowing: 200 becomes 100, where a bare cast to int8_t would wrap it to -56.
int8_t LimitPercent(int32_t v) { return int8_t(std::clamp(v, -100, 100)); }

}  // namespace

TGR32_Gradient::TGR32_Gradient() : FColor1(0xFFFFFFFF), FColor2(0xFF000000) {}

void TGR32_Gradient::Assign(const TGR32_Gradient& source) {
  SetColor1(source.FColor1);
  SetColor2(source.FColor2);
  SetStyle(source.FStyle);
  SetShift(source.FShift);
  SetRotation(source.FRotation);
  SetReverse(source.FReverse);
}

void TGR32_Gradient::SetColor1(TColor32 v) {
  if (v != FColor1) StoreColor1(v);
}
void TGR32_Gradient::SetColor2(TColor32 v) {
  if (v != FColor2) StoreColor2(v);
}
void TGR32_Gradient::SetStyle(TGR32_GradientStyle v) {
  if (v != FStyle) StoreStyle(v);
}
void TGR32_Gradient::SetShift(int32_t v) {
  const int8_t l = LimitPercent(v);
  if (l != FShift) StoreShift(l);
}
void TGR32_Gradient::SetRotation(int32_t v) {
  const int8_t l = LimitPercent(v);
  if (l != FRotation) StoreRotation(l);
}
void TGR32_Gradient::SetReverse(bool v) {
  if (v != FReverse) StoreReverse(v);
}

TGradientTable TGR32_Gradient::ColorTable() const {
  TColor32 c1 = FColor1, c2 = FColor2;
  if (FReverse) std::swap(c1, c2);
  const int32_t start0[3] = {c1.R(), c1.G(), c1.B()}, end0[3] = {c2.R(), c2.G(), c2.B()};
  const int32_t shift = FShift;
  const int32_t g = MulDiv(255, FRotation, 100);
  int32_t ch[3][256];
  for (int c = 0; c < 3; ++c) {
    // Shift pulls one end towards the other: from 0 to 200, 50 makes the start 100 and -50 makes
    // the end 100.
    int32_t s = start0[c], e = end0[c];
    if (shift > 0)
      s += MulDiv(e - s, shift, 100);
    else if (shift < 0)
      e += MulDiv(e - s, shift, 100);
    const int32_t d = e - s;
    int32_t* o = ch[c];
    if (g == 0) {
      for (int32_t i = 0; i < 256; ++i) o[i] = s + d * i / 255;
    } else if (g > 0) {
      // Rotation 20 gives g = 51: the ramp climbs from s at entry 0 to e at 204 and returns to s
      // at 255. At 100, n is 0 and the loop dividing by n does not run.
      const int32_t n = 255 - g;
      for (int32_t i = 0; i < n; ++i) o[i] = s + d * i / n;
      for (int32_t i = n; i < 256; ++i) o[i] = s + d * (255 - i) / g;
    } else {
      // Rotation -20 runs from e to s at entry 51 and back to e at 255.
      const int32_t m = -g;
      for (int32_t i = 0; i <= m; ++i) o[i] = e - d * i / m;
      for (int32_t i = m + 1; i < 256; ++i) o[i] = e - d * (255 - i) / (255 - m);
    }
  }
  TGradientTable t;
  for (size_t i = 0; i < 256; ++i)
    t[i] = Color32(uint8_t(std::clamp(ch[0][i], 0, 255)), uint8_t(std::clamp(ch[1][i], 0, 255)),
                   uint8_t(std::clamp(ch[2][i], 0, 255)), 255);
  return t;
}

void TGR32_Gradient::Draw() {
  const int style = int(FStyle) < kGradientStyleCount ? int(FStyle) : int(gsLinearV);
  gfx::gradientPattern(style, ColorTable(), FBitmap, gfx::TRadialRounding::rrRound);
}

void TGR32_Gradient::Draw(TBitmap32& dest, const TRect& rect) {
  Draw();
  // Summed in 64 bits so that extreme coordinates cannot overflow before the size check.
  const int64_t w = int64_t(rect.Right) + std::abs(int64_t(rect.Left));
  const int64_t h = int64_t(rect.Bottom) + std::abs(int64_t(rect.Top));
  if (!TBitmap32::SizeAllowed(w, h)) {
    dest.SetSize(0, 0);
    return;
  }
  dest.SetSize(int32_t(w), int32_t(h));
  if (dest.Empty()) return;
  ResampleRect(FBitmap, FBitmap.BoundsRect(), dest.Width(), dest.Height(), dest.BoundsRect(), dest.Bits(),
               size_t(dest.Width()), FBitmap.Resampler);
}
