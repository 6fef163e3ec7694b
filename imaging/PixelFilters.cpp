/*
 * Recolours bitmaps in place. The simple filters work out a new colour from each pixel in one
 * pass, while others first prepare lookup tables: BuildBCSLut has to fill a table before
 * ApplyBCSLut can use it, and AutoLevels derives its maps from a histogram of the clip area.
 * Mosaic leaves the painting to MosaicCells and goes through a work bitmap when the clip area is
 * not the whole picture. Filters that write through WithRGB carry the old alpha along, whereas
 * AutoLevels and Mosaic write opaque pixels.
 */
#include "imaging/PixelFilters.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "foundation/BitmapUtils.h"
#include "foundation/Utils.h"
#include "imaging/PixelBuffers.h"
#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

namespace {

using gfx::ForEachMasked;
using gfx::ForEachPixel;

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The casts keep only the low eight bits, so callers must bring each channel into 0..255 first;
// 256 would come out as 0.
inline TColor32 WithRGB(TColor32 p, int32_t r, int32_t g, int32_t b) {
  return Color32(uint8_t(r), uint8_t(g), uint8_t(b), p.A());
}

}  // namespace

void BlendByMask(TBitmap32& bmp, const TBitmap32& mask, TColor32 color, bool byLuma) {
  ForEachMasked(bmp, mask, [&](TColor32& p, TColor32 m) {
    // The mask's brightness is the blend weight, or its inverse when byLuma is false: a luma of
    // 200 then weighs 55.
    const int32_t l = int32_t(Luma(m));
    BlendPixel(p, color, byLuma ? l : 255 - l);
  });
}

void SepiaOrBrightness(TBitmap32& bmp, int32_t amount) {
  if (amount == 0) {
    ForEachPixel(bmp, [](TColor32& p) {
      const int32_t b = int32_t(Luma(p));
      // Shifts red up and green and blue down from the grey level, stopping at the ends of the
      // range: luma 100 gives (149, 86, 44).
      p = WithRGB(p, b > 206 ? 255 : b + 49, b < 14 ? 0 : b - 14, b < 56 ? 0 : b - 56);
    });
  } else if (amount > 0) {
    const int32_t a = std::min(amount, 255);
    ForEachPixel(bmp, [a](TColor32& p) {
      // Moves the channel towards white by a/256 of the distance left, so it cannot pass 255: with
      // a = 128, 100 becomes 100 + 77 = 177.
      const auto ch = [a](int32_t c) { return c + (((255 - c) * a) >> 8); };
      p = WithRGB(p, ch(p.R()), ch(p.G()), ch(p.B()));
    });
  } else {
    // The limit is tested before the sign is turned, because negating the lowest int32_t would
    // overflow.
    const int32_t a = amount < -255 ? 255 : -amount;
    ForEachPixel(bmp, [a](TColor32& p) {
      const auto ch = [a](int32_t c) { return c - ((a * c) >> 8); };
      p = WithRGB(p, ch(p.R()), ch(p.G()), ch(p.B()));
    });
  }
}

void GrayScale(TBitmap32& bmp) {
  ForEachPixel(bmp, [](TColor32& p) {
    const int32_t l = int32_t(Luma(p));
    p = WithRGB(p, l, l, l);
  });
}

void Negative(TBitmap32& bmp) {
  // The mask flips the three colour bytes and leaves the top byte, the alpha, as it is.
  ForEachPixel(bmp, [](TColor32& p) { p = TColor32(p.argb ^ 0x00FFFFFFu); });
}

void AdjustHSL(TBitmap32& bmp, int32_t hue, int32_t saturation, int32_t lightness) {
  // With hue held to half a turn, the sum formed below stays within -240..480, so a single step of
  // 360 brings it back into range.
  hue = std::clamp(hue, -180, 180);
  saturation = std::clamp(saturation, -255, 255);
  lightness = std::clamp(lightness, -255, 255);
  // Increases follow a power curve, decreases are linear: 51 gives 47, while 255 gives 727, nearly
  // four times the original saturation once v is scaled by it.
  const int32_t s = saturation > 0 ? Round(std::pow(saturation / 25.5, 1.7) * 14.5) : saturation;

  // Lightness is tabulated here and applied last, to channels already turned and saturated; at
  // lightness 0 the table is the identity.
  int32_t t[256];
  for (int32_t i = 0; i < 256; ++i)
    t[i] = Clamp255(lightness < 0 ? i - (((-lightness) * i) >> 8) : i + (((255 - i) * lightness) >> 8));

  ForEachPixel(bmp, [&](TColor32& p) {
    const int32_t r = p.R(), g = p.G(), b = p.B();
    // Starts from green as maximum and red as minimum; the tests below correct this. base is the
    // hue angle of the largest channel and num / d the offset from it, at most 60 degrees either
    // way.
    int32_t mx = g, mn = r, base = 120, num = 60 * (b - r);
    if (r > g) {
      mx = r;
      mn = g;
      base = 0;
      num = 60 * (g - b);
    }
    if (b > mx) {
      mx = b;
      base = 240;
      num = 60 * (r - g);
    } else if (b < mn) {
      mn = b;
    }
    const int32_t d = mx - mn, sum = mx + mn, l = std::min(sum >> 1, 255);
    // A grey has no hue, and d and possibly sum would be zero divisors below, so only lightness is
    // applied.
    if (d == 0) {
      p = WithRGB(p, t[l], t[l], t[l]);
      return;
    }
    int32_t v = l < 128 ? d * 255 / sum : d * 255 / (512 - sum);
    int32_t n = num / d + hue + base;
    v = s >= 0 ? v + ((v * s) >> 8) : v - ((v * (-s)) >> 8);
    v = Clamp255(v);
    if (n > 359)
      n -= 360;
    else if (n < 0)
      n += 360;
    if (v == 0) {
      p = WithRGB(p, t[l], t[l], t[l]);
      return;
    }
    // m2 and m1 are the largest and smallest channel scaled by 255. With no adjustment (200, 100,
    // 50) gives l = 125, v = 153 and n = 20, hence m2 = 51000 and m1 = 12875, and the first sector
    // returns (200, 100, 50).
    const int32_t m2 = l < 128 ? l * (v + 255) : (v + l) * 255 - l * v;
    const int32_t m1 = 511 * l - m2;
    // Interpolates between m1 and m2 over a sector of 60 degrees; 15300 is 60 * 255 and removes
    // both scales at once.
    const auto interp = [m1, m2](int32_t k) { return (60 * m1 + (m2 - m1) * k) / 15300; };
    int32_t cr, cg, cb;
    if (n < 60) {
      cr = m2 / 255, cg = interp(n), cb = m1 / 255;
    } else if (n < 120) {
      cr = interp(120 - n), cg = m2 >> 8, cb = m1 >> 8;
    } else if (n < 180) {
      cr = m1 >> 8, cg = m2 >> 8, cb = interp(n - 120);
    } else if (n < 240) {
      cr = m1 >> 8, cg = interp(240 - n), cb = m2 >> 8;
    } else if (n < 300) {
      cr = interp(n - 240), cg = m1 >> 8, cb = m2 >> 8;
    } else {
      cr = m2 >> 8, cg = m1 >> 8, cb = interp(360 - n);
    }
    p = WithRGB(p, t[Clamp255(cr)], t[Clamp255(cg)], t[Clamp255(cb)]);
  });
}

void BuildBCSLut(TBCSCorrectLut& lut, int32_t brightness, int32_t contrast, int32_t saturation) {
  // The factors are taken in 64 bits from limited percentages, so no input can overflow the
  // table arithmetic; below -100 % a factor would only turn negative.
  const int64_t b = std::clamp(brightness, -100, 10000), s = std::clamp(saturation, -100, 10000);
  const int64_t kB = Trunc64((double(b) / 100 + 1) * 256);
  const int64_t kS = Trunc64((double(s) / 100 + 1) * 256);
  const int32_t c = contrast >= 99 ? 99 : (contrast < 1 ? 0 : contrast);
  // Contrast is a slope that grows without bound towards 100, hence the cap of 99: 50 gives about
  // 1.41. Negative contrast counts as 0.
  const double k = c > 0 ? 1 / std::cos(c * std::numbers::pi / 200) : 1.0;
  // Level 170 is the pivot that contrast leaves in place; with contrast 50, level 200 rises to
  // 212.
  for (int32_t i = 0; i < 256; ++i) lut.CLut[i] = Round(std::clamp((i - 170) * k + 170, 0.0, 255.0));
  for (int32_t i = 0; i < 256; ++i) {
    // Brightness scales around level 1: kB = 512 turns 100 into 199. The result indexes CLut,
    // which must therefore be complete before this loop.
    const int64_t v = (kB * i + 256 - kB) >> 8;  // rounding down
    lut.BCLut[i] = lut.CLut[std::clamp<int64_t>(v, 0, 255)];
  }
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t sv = ((int64_t(i) + 1) * kS) >> 8;
    lut.SLut[768 + i] = int32_t(std::clamp<int64_t>(sv, -(1 << 24), 1 << 24));
    // The offset returns a grey to its own level after the curve. Three neighbouring sums share
    // one entry, which makes R+G+B usable as an index without a division.
    const int32_t g = i - lut.SLut[768 + i];
    lut.SLut[3 * i] = lut.SLut[3 * i + 1] = lut.SLut[3 * i + 2] = g;
  }
}

void ApplyBCSLut(TBitmap32& bmp, const TBCSCorrectLut& lut) {
  const TBCSCorrectLut l = lut;  // local copy: the loop reads only the stack
  ForEachPixel(bmp, [&l](TColor32& p) {
    const int32_t r = p.R(), g = p.G(), b = p.B();
    // Adds the grey offset to every channel's curve value, which scales its distance from the
    // mean: at doubled saturation, 150 in a pixel of mean 100 becomes 302 - 102 = 200.
    const int32_t d = l.SLut[r + g + b];
    p = WithRGB(p, l.BCLut[Clamp255(l.SLut[768 + r] + d)], l.BCLut[Clamp255(l.SLut[768 + g] + d)],
                l.BCLut[Clamp255(l.SLut[768 + b] + d)]);
  });
}

void AutoLevels(TBitmap32& bmp, float percent) {
  const TRect r = bmp.ClipArea();
  if (r.IsEmpty()) return;
  const float p = std::clamp(percent, 0.1f, 99.99f);
  const int64_t n = int64_t(r.Width()) * r.Height();
  // Half of the percentage is cut at each end: 1 percent of 10100 pixels gives c = 51.
  const int64_t c = Round64(double(n) * double(p) / 200 + 0.5);
  int64_t hist[3][256] = {};
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const TColor32* q = bmp.ScanLine(y);
    for (int32_t x = r.Left; x < r.Right; ++x) {
      ++hist[0][q[x].R()];
      ++hist[1][q[x].G()];
      ++hist[2][q[x].B()];
    }
  }
  uint8_t map[3][256];
  for (int ch = 0; ch < 3; ++ch) {
    int32_t lo = 0, hi = 255;
    // Stops at the first level where the running count exceeds c, so at most c pixels lie below
    // lo; the next loop does the same from the top.
    for (int64_t sum = hist[ch][0]; sum <= c && lo < 255;) sum += hist[ch][++lo];
    for (int64_t sum = hist[ch][255]; sum <= c && hi > 0;) sum += hist[ch][--hi];
    // Leaves the picture untouched when a channel has no spread. All maps are built before the
    // first pixel is written, and the division below needs hi above lo.
    if (hi <= lo) return;
    for (int32_t i = 0; i < 256; ++i) map[ch][i] = uint8_t(Clamp255((i - lo) * 255 / (hi - lo)));
  }
  ForEachPixel(bmp, [&map](TColor32& q) { q = Color32(map[0][q.R()], map[1][q.G()], map[2][q.B()], 255); });
}

void Mosaic(TBitmap32& bmp, int32_t cellCount, int32_t angle, int32_t lineWidth, bool hexagon, bool antiAlias) {
  const TRect r = bmp.ClipArea();
  if (r.IsEmpty()) return;
  if (r == bmp.BoundsRect()) {
    // The whole picture: no copy to work on.
    try {
      MosaicCells(bmp, cellCount, angle, lineWidth, hexagon ? 1 : 0, antiAlias);
    } catch (...) {
      // Out of memory before any pixel was painted: the picture keeps its pixels, made opaque.
    }
    for (int32_t y = 0; y < bmp.Height(); ++y) {
      TColor32* d = bmp.ScanLine(y);
      for (int32_t x = 0; x < bmp.Width(); ++x) d[x] = SetAlpha(d[x], 255);
    }
    return;
  }
  // The cells are laid over the clip region alone, so pixels outside it neither change nor
  // colour the cells.
  TBitmap32 work;
  try {
    if (!work.SetSize(r.Width(), r.Height())) return;
    CopyRect(bmp, r, work, 0, 0);
    MosaicCells(work, cellCount, angle, lineWidth, hexagon ? 1 : 0, antiAlias);
  } catch (...) {
    // Out of memory: the region keeps its pixels and is made opaque below.
    if (work.Width() != r.Width() || work.Height() != r.Height()) return;
  }
  // Row y of the work bitmap belongs to row r.Top + y of the picture.
  for (int32_t y = 0; y < r.Height(); ++y) {
    const TColor32* s = work.ScanLine(y);
    TColor32* d = bmp.ScanLine(r.Top + y) + r.Left;
    for (int32_t x = 0; x < r.Width(); ++x) d[x] = SetAlpha(s[x], 255);
  }
}
