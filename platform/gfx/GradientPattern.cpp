/*
 * Turns a 256-colour table into a small gradient bitmap by computing one table index per pixel.
 * gradientPattern uses the style number to pick a painter from kPainters, and each painter hands
 * Paint a fixed size and a formula from (x, y) to an index. The radial painters go through
 * PaintRadial, which looks the index up in a precomputed distance table; the others ignore that
 * table and use plain sums and differences of x and y. The two distance tables are the only
 * lasting state, and they are read-only once built.
 */
#include "platform/gfx/GradientPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Math.h"

namespace {

// Fills a w x h pattern with table[k(x, y)].
template <typename Fn>
void Paint(const TGradientTable& t, TBitmap32& bmp, int32_t w, int32_t h, Fn k) {
  bmp.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* p = bmp.ScanLine(y);
    // The clamp keeps the array lookup in range whatever k returns; the formulas below are scaled
    // to span about 0..255 by themselves.
    for (int32_t x = 0; x < w; ++x) p[x] = t[size_t(std::clamp(k(x, y), 0, 255))];
  }
}

// Rounded or truncated distances from the centre of one quadrant: Dist[dx][dy], 0..180 each.
struct TDistanceTable {
  uint8_t D[181][181];
  explicit TDistanceTable(bool trunc) {
    int32_t sq[181];
    for (int32_t i = 0; i <= 180; ++i) sq[i] = i * i;
    for (int32_t x = 0; x <= 180; ++x)
      for (int32_t y = 0; y <= 180; ++y) {
        const double r = std::sqrt(double(sq[x] + sq[y]));
        // The far corner (180, 180) is 254.56 away, so it becomes 255 rounded or 254 truncated and
        // fits a byte. Nearer in, (2, 2) is 2.83 away and gives 3 or 2.
        D[x][y] = uint8_t(std::min(255, trunc ? Trunc(r) : Round(r)));
      }
  }
};

const TDistanceTable& Distances(gfx::TRadialRounding rounding) {
  // Both tables are built on the first call, whichever rounding is asked for, and live until the
  // program ends, so the returned reference stays valid.
  static const TDistanceTable rounded(false), truncated(true);
  return rounding == gfx::TRadialRounding::rrTrunc ? truncated : rounded;
}

// The centre column/row pair 180 | 181 of the 362-pixel radial patterns, mirrored outwards.
constexpr int32_t Mirror(int32_t v) { return v <= 180 ? 180 - v : v - 181; }

// dx and dy must map every column and row into 0..180, because the table lookup has no bounds
// check. That ties the sizes to 181 (Same, Flipped) or 362 (Mirrored).
template <typename DX, typename DY>
void PaintRadial(const TGradientTable& t, TBitmap32& bmp, int32_t w, int32_t h, DX dx, DY dy, const TDistanceTable& d) {
  Paint(t, bmp, w, h, [&](int32_t x, int32_t y) { return int32_t(d.D[dx(x)][dy(y)]); });
}

const auto Same = [](int32_t v) { return v; };
const auto Flipped = [](int32_t v) { return 180 - v; };
// Both middle pixels map to distance 0 and the outer ones, 0 and 361, to 180.
const auto Mirrored = [](int32_t v) { return Mirror(v); };

void RadialC(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 362, 362, Mirrored, Mirrored, d);
}
// Same on y puts distance 0 in the top row, so the centre sits in the middle of the top edge;
// Flipped would put it at the bottom.
void RadialT(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 362, 181, Mirrored, Same, d);
}
void RadialB(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 362, 181, Mirrored, Flipped, d);
}
void RadialL(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 362, Same, Mirrored, d);
}
void RadialR(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 362, Flipped, Mirrored, d);
}
void RadialTL(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 181, Same, Same, d);
}
void RadialTR(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 181, Flipped, Same, d);
}
void RadialBL(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 181, Same, Flipped, d);
}
void RadialBR(const TGradientTable& t, TBitmap32& b, const TDistanceTable& d) {
  PaintRadial(t, b, 181, 181, Flipped, Flipped, d);
}

void LinearH(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 1, [](int32_t x, int32_t) { return x; });
}
void LinearV(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 1, 256, [](int32_t, int32_t y) { return y; });
}
// Runs down the rows: index 255 at row 0, 0 at rows 255 and 256, and 255 again at row 511.
void ReflectedH(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 1, 512, [](int32_t, int32_t y) { return y <= 255 ? 255 - y : y - 256; });
}
void ReflectedV(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 512, 1, [](int32_t x, int32_t) { return x <= 255 ? 255 - x : x - 256; });
}
// The 129th row lets x + y reach 127 + 128 = 255, so the whole table is used.
void DiagonalLF(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 128, 129, [](int32_t x, int32_t y) { return x + y; });
}
void DiagonalLB(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 128, 129, [](int32_t x, int32_t y) { return y - x + 127; });
}
void DiagonalRF(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) { return x + y < 255 ? 255 - (x + y) : x + y - 255; });
}
void DiagonalRB(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) { return std::abs(x - y); });
}
// The halves meet without a step: at x = 0, row 127 gives 128 and row 128 also gives 128. At x =
// 128 they give 0 and 0.
void ArrowL(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 129, 256, [](int32_t x, int32_t y) { return y <= 127 ? 255 - x - y : y - x; });
}
void ArrowR(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 129, 256, [](int32_t x, int32_t y) { return y <= 127 ? x - y + 127 : x + y - 128; });
}
void ArrowU(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 129, [](int32_t x, int32_t y) { return x <= 127 ? 255 - x - y : x - y; });
}
void ArrowD(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 129, [](int32_t x, int32_t y) { return x <= 127 ? y - x + 127 : x + y - 128; });
}
// Each quadrant has its own formula, falling from 255 at the outer corner to 1 at the four centre
// pixels.
void Diamond(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
    return x <= 127 ? y - x : x + y - 255;
  });
}
void Butterfly(const TGradientTable& t, TBitmap32& b, const TDistanceTable&) {
  Paint(t, b, 256, 256, [](int32_t x, int32_t y) {
    if (y <= 127) return x <= 127 ? x - y + 128 : 383 - x - y;
    return x <= 127 ? x + y - 128 : y - x + 128;
  });
}

using Painter = void (*)(const TGradientTable&, TBitmap32&, const TDistanceTable&);
// The position is the style number, so the order must match TGR32_GradientStyle. A missing entry
// would still compile and leave a null pointer at the end.
const Painter kPainters[gfx::kGradientPatternCount] = {
    RadialC,    RadialT, RadialB, RadialL,    RadialR,    RadialTL,   RadialTR,   RadialBL,
    RadialBR,   LinearH, LinearV, ReflectedH, ReflectedV, DiagonalLF, DiagonalLB, DiagonalRF,
    DiagonalRB, ArrowL,  ArrowR,  ArrowU,     ArrowD,     Diamond,    Butterfly};

}  // namespace

namespace gfx {

void gradientPattern(int style, const TGradientTable& table, TBitmap32& pattern, TRadialRounding rounding) {
  if (style < 0 || style >= kGradientPatternCount) {
    pattern.SetSize(0, 0);
    return;
  }
  kPainters[style](table, pattern, Distances(rounding));
}

}  // namespace gfx
