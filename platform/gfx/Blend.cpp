/*
 * Integer pixel combining on straight ARGB. BlendCore and MergeCore hold the two formulas and take
 * the effective foreground alpha apart from the pixel. The public functions supply that alpha,
 * plain or scaled by a master alpha, and the array variants repeat the step for each pixel.
 */
#include "platform/gfx/Blend.h"

namespace {

// The weights add up to 255, so the result stays between f and b: 200 over 100 at 128 gives 38427
// / 255 = 150.
constexpr uint32_t Mix(uint32_t f, uint32_t b, uint32_t fa) { return (f * fa + b * (255 - fa) + 127) / 255; }

inline TColor32 BlendCore(TColor32 f, TColor32 b, uint32_t fa) {
  // The background keeps its own alpha only here; any other weight makes the result opaque, even
  // over a transparent pixel.
  if (fa == 0) return b;
  if (fa == 255) return SetAlpha(f, 255);
  return Color32(uint8_t(Mix(f.R(), b.R(), fa)), uint8_t(Mix(f.G(), b.G(), fa)), uint8_t(Mix(f.B(), b.B(), fa)), 255);
}

inline TColor32 MergeCore(TColor32 f, TColor32 b, uint32_t fa) {
  if (fa == 255) return f.A() == 255 ? f : SetAlpha(f, 255);
  if (fa == 0) return b;
  const uint32_t ba = b.A();
  if (ba == 0) return SetAlpha(f, uint8_t(fa));
  // Weights on the scale 255*255: foreground fa*255, background ba*(255-fa).
  const uint32_t wf = fa * 255, wb = ba * (255 - fa), wr = wf + wb;
  // Half the divisor rounds to nearest. With fa = ba = 128, wr = 32640 + 16256 = 48896, so 200
  // over 100 gives 167 and the alpha is 192. The early return for fa = 0 keeps wr above zero.
  const uint32_t half = wr / 2;
  const auto ch = [&](uint32_t fc, uint32_t bc) { return uint8_t((fc * wf + bc * wb + half) / wr); };
  return Color32(ch(f.R(), b.R()), ch(f.G(), b.G()), ch(f.B(), b.B()), uint8_t((wr + 127) / 255));
}

}  // namespace

TColor32 BlendReg(TColor32 f, TColor32 b) { return BlendCore(f, b, f.A()); }
// Clamping m keeps the scaled alpha within a byte; alpha 128 with m = 128 gives 64.
TColor32 BlendRegEx(TColor32 f, TColor32 b, uint32_t m) { return BlendCore(f, b, MulDiv255(f.A(), m > 255 ? 255 : m)); }
TColor32 MergeReg(TColor32 f, TColor32 b) { return MergeCore(f, b, f.A()); }
TColor32 MergeRegEx(TColor32 f, TColor32 b, uint32_t m) { return MergeCore(f, b, MulDiv255(f.A(), m > 255 ? 255 : m)); }

TColor32 CombineReg(TColor32 x, TColor32 y, uint32_t w) {
  // Alpha is mixed like a colour channel here and does not weight the others.
  if (w >= 255) return x;
  if (w == 0) return y;
  return Color32(uint8_t(Mix(x.R(), y.R(), w)), uint8_t(Mix(x.G(), y.G(), w)), uint8_t(Mix(x.B(), y.B(), w)),
                 uint8_t(Mix(x.A(), y.A(), w)));
}

void BlendLine(const TColor32* src, TColor32* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendCore(src[i], dst[i], src[i].A());
}
void BlendLineEx(const TColor32* src, TColor32* dst, size_t n, uint32_t m) {
  // Scaling by 255 leaves alpha unchanged, so the plain loop gives the same pixels; it also keeps
  // m in range below.
  if (m >= 255) return BlendLine(src, dst, n);
  for (size_t i = 0; i < n; ++i) dst[i] = BlendCore(src[i], dst[i], MulDiv255(src[i].A(), m));
}
void MergeLine(const TColor32* src, TColor32* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = MergeCore(src[i], dst[i], src[i].A());
}
void MergeLineEx(const TColor32* src, TColor32* dst, size_t n, uint32_t m) {
  if (m >= 255) return MergeLine(src, dst, n);
  for (size_t i = 0; i < n; ++i) dst[i] = MergeCore(src[i], dst[i], MulDiv255(src[i].A(), m));
}
void BlendMem(TColor32 f, TColor32* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendCore(f, dst[i], f.A());
}
void MergeMem(TColor32 f, TColor32* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = MergeCore(f, dst[i], f.A());
}
