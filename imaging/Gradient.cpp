#include "imaging/Gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Math.h"
#include "platform/gfx/Resample.h"

namespace {

int8_t LimitPercent(int32_t v) { return int8_t(std::clamp(v, -100, 100)); }

// Fills a w x h pattern with table[k(x, y)].
template <typename Fn>
void Paint(const TGradientTable& t, TBitmap32& bmp, int32_t w, int32_t h, Fn k) {
  bmp.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* p = bmp.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) p[x] = t[size_t(std::clamp(k(x, y), 0, 255))];
  }
}

// Rounded distances from the centre of one quadrant: Dist[dx][dy], 0..180 each.
struct TDistanceTable {
  uint8_t D[181][181];
  TDistanceTable() {
    int32_t sq[181];
    for (int32_t i = 0; i <= 180; ++i) sq[i] = i * i;
    for (int32_t x = 0; x <= 180; ++x)
      for (int32_t y = 0; y <= 180; ++y) D[x][y] = uint8_t(std::min(255, Round(std::sqrt(double(sq[x] + sq[y])))));
  }
};

const TDistanceTable& Distances() {
  static const TDistanceTable table;
  return table;
}

// The centre column/row pair 180 | 181 of the 362-pixel radial patterns, mirrored outwards.
constexpr int32_t Mirror(int32_t v) { return v <= 180 ? 180 - v : v - 181; }

template <typename DX, typename DY>
void PaintRadial(const TGradientTable& t, TBitmap32& bmp, int32_t w, int32_t h, DX dx, DY dy) {
  const TDistanceTable& d = Distances();
  Paint(t, bmp, w, h, [&](int32_t x, int32_t y) { return int32_t(d.D[dx(x)][dy(y)]); });
}

const auto Same = [](int32_t v) { return v; };
const auto Flipped = [](int32_t v) { return 180 - v; };
const auto Mirrored = [](int32_t v) { return Mirror(v); };

void RadialC(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 362, 362, Mirrored, Mirrored); }
void RadialT(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 362, 181, Mirrored, Same); }
void RadialB(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 362, 181, Mirrored, Flipped); }
void RadialL(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 362, Same, Mirrored); }
void RadialR(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 362, Flipped, Mirrored); }
void RadialTL(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 181, Same, Same); }
void RadialTR(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 181, Flipped, Same); }
void RadialBL(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 181, Same, Flipped); }
void RadialBR(const TGradientTable& t, TBitmap32& b) { PaintRadial(t, b, 181, 181, Flipped, Flipped); }

void LinearH(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 1, [](int32_t x, int32_t) { return x; });
}
void LinearV(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 1, 256, [](int32_t, int32_t y) { return y; });
}
void ReflectedH(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 1, 512, [](int32_t, int32_t y) { return y <= 255 ? 255 - y : y - 256; });
}
void ReflectedV(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 512, 1, [](int32_t x, int32_t) { return x <= 255 ? 255 - x : x - 256; });
}
void DiagonalLF(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 128, 129, [](int32_t x, int32_t y) { return x + y; });
}
void DiagonalLB(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 128, 129, [](int32_t x, int32_t y) { return y - x + 127; });
}
void DiagonalRF(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) { return x + y < 255 ? 255 - (x + y) : x + y - 255; });
}
void DiagonalRB(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) { return std::abs(x - y); });
}
void ArrowL(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 129, 256, [](int32_t x, int32_t y) { return y <= 127 ? 255 - x - y : y - x; });
}
void ArrowR(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 129, 256, [](int32_t x, int32_t y) { return y <= 127 ? x - y + 127 : x + y - 128; });
}
void ArrowU(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 129, [](int32_t x, int32_t y) { return x <= 127 ? 255 - x - y : x - y; });
}
void ArrowD(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 129, [](int32_t x, int32_t y) { return x <= 127 ? y - x + 127 : x + y - 128; });
}
void Diamond(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
    return x <= 127 ? y - x : x + y - 255;
  });
}
void Butterfly(const TGradientTable& t, TBitmap32& b) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? x - y + 128 : 383 - x - y;
    return x <= 127 ? x + y - 128 : y - x + 128;
  });
}

}  // namespace

const std::array<TGradientPainter, kGradientStyleCount> GradientPainters = {
    RadialC,    RadialT, RadialB, RadialL,    RadialR,    RadialTL,   RadialTR,   RadialBL,
    RadialBR,   LinearH, LinearV, ReflectedH, ReflectedV, DiagonalLF, DiagonalLB, DiagonalRF,
    DiagonalRB, ArrowL,  ArrowR,  ArrowU,     ArrowD,     Diamond,    Butterfly};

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
      const int32_t n = 255 - g;
      for (int32_t i = 0; i < n; ++i) o[i] = s + d * i / n;
      for (int32_t i = n; i < 256; ++i) o[i] = s + d * (255 - i) / g;
    } else {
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
  const size_t style = size_t(FStyle) < GradientPainters.size() ? size_t(FStyle) : size_t(gsLinearV);
  GradientPainters[style](ColorTable(), FBitmap);
}

void TGR32_Gradient::Draw(TBitmap32& dest, const TRect& rect) {
  Draw();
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
