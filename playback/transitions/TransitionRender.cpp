#include "playback/transitions/TransitionRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VARNETT_BLUR_AVX2 1
#endif

#include "platform/core/Math.h"
#include "platform/gfx/ParallelRows.h"

namespace {

constexpr float kAlmostOne = 0.99999994f;  // the largest float below 1: a threshold of 1 never shows
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSoftEdgePerLevel = 8;
constexpr int kMaxBlurRadius = 127;  // keeps the blur's fixed-point division exact enough

// ---- the looks: one line per kind and per Style or Direction value used ----

enum class TLookShape {
  lkBlend,         // cross-fade
  lkBlocks,        // blocks swap row by row (Puzzle: in a shuffled order)
  lkBlur,          // the old picture blurs away while the new one sharpens
  lkPixelate,      // blocks grow to BoxSize on the old picture, switch, shrink on the new
  lkMask,          // the grey mask decides the order (dark first)
  lkAlong,         // a straight edge moving along the direction
  lkIris,          // a circle opening from the centre
  lkIrisIn,        // a circle closing from the edges
  lkTwoIrises,     // two circles opening side by side
  lkDiagonal,      // an edge from the top-left corner
  lkDiagonalBack,  // an edge from the top-right corner
  lkFuse,          // cells switch in a pseudo-random order
  lkRows,          // rows wiped alternately from the left and the right
  lkColumns,       // columns wiped alternately from the top and the bottom
  lkClock,         // a clock hand sweeping clockwise from twelve
  lkClockBack,     // the same counter-clockwise
  lkCornerSweep,   // a hand sweeping about the top-left corner
  lkFan,           // two hands opening from twelve, meeting at six
  lkPush,          // the new picture pushes the old one out
  lkSlide,         // the new picture slides over the old one (ElasticSrc squeezes the old)
  lkRoll,          // the old picture rolls up towards the far side, uncovering the new one
  lkPage,          // the old picture is turned away like a page, its back shaded
  lkWaterfall,     // the new picture pours in, column by column
  lkDrip,          // the old picture drips away, column by column
};

struct TLook {
  TTransitionKind Kind;
  int Key;  // Style for style-driven kinds, the direction for direction-driven ones
  TLookShape Shape;
  int Cell;  // fuse: the cell size
};

using K = TTransitionKind;
// The first line of a kind is its default (Style 1, or the default direction).
constexpr TLook kLooks[] = {
    {K::tkBlend, 0, TLookShape::lkBlend, 0},
    {K::tkBlock, 0, TLookShape::lkBlocks, 0},
    {K::tkBlur, 0, TLookShape::lkBlur, 0},
    {K::tkCircle, 1, TLookShape::lkIris, 0},
    {K::tkCircle, 2, TLookShape::lkIrisIn, 0},
    {K::tkCircle, 3, TLookShape::lkTwoIrises, 0},
    {K::tkDiagonal, 1, TLookShape::lkDiagonal, 0},
    {K::tkDiagonal, 2, TLookShape::lkDiagonalBack, 0},
    {K::tkDrip, tedDown, TLookShape::lkDrip, 0},
    {K::tkDrip, tedUp, TLookShape::lkDrip, 0},
    {K::tkDrip, tedLeft, TLookShape::lkDrip, 0},
    {K::tkDrip, tedRight, TLookShape::lkDrip, 0},
    {K::tkFuse, 1, TLookShape::lkFuse, 2},
    {K::tkFuse, 2, TLookShape::lkFuse, 8},
    {K::tkFuse, 6, TLookShape::lkFuse, 24},
    {K::tkInterlaced, 1, TLookShape::lkRows, 0},
    {K::tkInterlaced, 2, TLookShape::lkColumns, 0},
    {K::tkPage, tedLeft, TLookShape::lkPage, 0},
    {K::tkPage, tedRight, TLookShape::lkPage, 0},
    {K::tkPage, tedUp, TLookShape::lkPage, 0},
    {K::tkPage, tedDown, TLookShape::lkPage, 0},
    {K::tkPixelate, 0, TLookShape::lkPixelate, 0},
    {K::tkPush, tedDown, TLookShape::lkPush, 0},
    {K::tkPush, tedUp, TLookShape::lkPush, 0},
    {K::tkPush, tedLeft, TLookShape::lkPush, 0},
    {K::tkPush, tedRight, TLookShape::lkPush, 0},
    {K::tkRadial, 1, TLookShape::lkClock, 0},
    {K::tkRadial, 2, TLookShape::lkClockBack, 0},
    {K::tkRadial, 3, TLookShape::lkCornerSweep, 0},
    {K::tkRadial, 4, TLookShape::lkFan, 0},
    {K::tkRoll, tedDown, TLookShape::lkRoll, 0},
    {K::tkRoll, tedLeft, TLookShape::lkRoll, 0},
    {K::tkRoll, tedUp, TLookShape::lkRoll, 0},
    {K::tkRoll, tedRight, TLookShape::lkRoll, 0},
    {K::tkSlide, tedDown, TLookShape::lkSlide, 0},
    {K::tkSlide, tedUp, TLookShape::lkSlide, 0},
    {K::tkSlide, tedLeft, TLookShape::lkSlide, 0},
    {K::tkSlide, tedRight, TLookShape::lkSlide, 0},
    {K::tkWaterfall, tedDown, TLookShape::lkWaterfall, 0},
    {K::tkWaterfall, tedLeft, TLookShape::lkWaterfall, 0},
    {K::tkWaterfall, tedRight, TLookShape::lkWaterfall, 0},
    {K::tkWaterfall, tedUp, TLookShape::lkWaterfall, 0},
    {K::tkWipe, tedRight, TLookShape::lkAlong, 0},
    {K::tkWipe, tedLeft, TLookShape::lkAlong, 0},
    {K::tkWipe, tedDown, TLookShape::lkAlong, 0},
    {K::tkWipe, tedUp, TLookShape::lkAlong, 0},
    {K::tkBmpMask, 0, TLookShape::lkMask, 0},
};

bool DirectionKeyed(TTransitionKind k) {
  return k == K::tkDrip || k == K::tkPage || k == K::tkPush || k == K::tkRoll || k == K::tkSlide ||
         k == K::tkWaterfall || k == K::tkWipe;
}

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

TTEEffectDirection Opposite(TTEEffectDirection d) {
  switch (d) {
    case tedRight:
      return tedLeft;
    case tedLeft:
      return tedRight;
    case tedDown:
      return tedUp;
    case tedUp:
      return tedDown;
    default:
      return d;
  }
}

// The settings of one pass, taken from the entry.
struct TPass {
  const TLook* Look = nullptr;
  TTEEffectDirection Direction = tedRight;  // resolved: never default or random
  int SmoothingLevel = 0;
  bool Puzzle = false, ElasticSrc = false, Reversed = false;
  int Radius = 0, BoxSize = 1, BlockWidth = 1, BlockHeight = 1;
  uint32_t Seed = 1;
  const QImage* Mask = nullptr;
  const TBmpMaskTransition* MaskOwner = nullptr;
};

TPass PassOf(const TTransition& e, TTransitionKind kind, bool reversed) {
  TPass p;
  const TLook* first = nullptr;
  for (const TLook& l : kLooks) {
    if (l.Kind != kind) continue;
    if (!first) first = &l;
    if (!DirectionKeyed(kind) && l.Key == e.Style) p.Look = &l;
  }
  TTEEffectDirection d = e.Direction;
  if (d == tedRandom) {
    static constexpr TTEEffectDirection kAll[] = {tedDown, tedUp, tedLeft, tedRight};
    d = kAll[Hash(e.Seed) % 4];
  }
  if (d == tedDefault) d = first ? TTEEffectDirection(first->Key) : tedRight;
  if (DirectionKeyed(kind)) {
    if (reversed) d = Opposite(d);
    for (const TLook& l : kLooks)
      if (l.Kind == kind && l.Key == d) p.Look = &l;
  }
  if (!p.Look) p.Look = first;
  p.Direction = DirectionKeyed(kind) ? d : tedRight;
  p.Reversed = reversed;
  p.SmoothingLevel = std::max(0, e.SmoothingLevel);
  p.Puzzle = e.Puzzle;
  p.ElasticSrc = e.ElasticSrc;
  p.Radius = std::max(0, e.Radius);
  p.BoxSize = std::max(1, e.BoxSize);
  p.Seed = e.Seed;
  if (auto* b = dynamic_cast<const TBlockTransition*>(&e)) {
    // A block size below 1 (a surface under 24 pixels wide) counts as 1.
    p.BlockWidth = std::max(1, b->BlockWidth);
    p.BlockHeight = std::max(1, b->BlockHeight);
  }
  if (auto* m = dynamic_cast<const TBmpMaskTransition*>(&e)) {
    p.Mask = m->Mask.isNull() ? nullptr : &m->Mask;
    p.MaskOwner = m;
  }
  return p;
}

// ---- pixel helpers ----

// out = src (pixels, size and modes), the rows copied over the cores: a frame-sized copy on one
// core takes longer than a whole cross-fade on all of them.
void CopyPicture(const TBitmap32& src, TBitmap32& out) {
  if (&src == &out) return;
  const int w = src.Width(), h = src.Height();
  if (!out.SetSizeForOverwrite(w, h)) {
    out = src;
    return;
  }
  const size_t bytes = size_t(w) * 4;
  ParallelRows(
      h, int64_t(w), [&](int y0, int y1) { std::memcpy(out.ScanLine(y0), src.ScanLine(y0), bytes * size_t(y1 - y0)); },
      64);
  out.ClipRect = src.ClipRect;
  out.DrawMode = src.DrawMode;
  out.CombineMode = src.CombineMode;
  out.MasterAlpha = src.MasterAlpha;
  out.Resampler = src.Resampler;
  out.EdgeMode = src.EdgeMode;
}

// a weighted towards b by w / 256 (rounded), all four channels; w = 0 gives a, 256 gives b exactly.
inline TColor32 Mix(TColor32 a, TColor32 b, uint32_t w) {
  if (w == 0) return a;
  if (w >= 256) return b;
  const uint32_t iw = 256 - w;
  // Per 16-bit lane: at most 255 x 256 + 128, so the lanes never carry into each other.
  const uint32_t rb = ((((a.argb & 0x00FF00FFu) * iw) + ((b.argb & 0x00FF00FFu) * w) + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag =
      ((((a.argb >> 8) & 0x00FF00FFu) * iw) + (((b.argb >> 8) & 0x00FF00FFu) * w) + 0x00800080u) & 0xFF00FF00u;
  return TColor32(rb | ag);
}

// The weight of the new picture for a pixel whose threshold is r (0..1) at progress t, with a soft
// edge of `band` (a share of the reveal's length); 0 at t = 0 and 256 at t = 1 for every r < 1.
inline uint32_t RevealWeight(float r, float t, float band) {
  r = std::clamp(r, 0.0f, kAlmostOne);
  if (band <= 0) return r < t ? 256u : 0u;
  const float w = (t * (1 + band) - r) / band;
  if (w <= 0) return 0;
  if (w >= 1) return 256;
  return uint32_t(std::nearbyint(w * 256));
}

float Band(const TPass& p, float lengthPx) {
  return lengthPx > 0 ? float(kSoftEdgePerLevel * p.SmoothingLevel) / lengthPx : 0;
}

// Runs pixel(x, y) -> colour over the whole output, rows split over the cores.
template <typename Pixel>
void ForEachPixel(TBitmap32& out, Pixel pixel) {
  const int w = out.Width();
  // Weighted as a few dozen operations a pixel, so a full frame uses every core.
  ParallelRows(
      out.Height(), int64_t(w) * 32,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          TColor32* row = out.ScanLine(y);
          for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
        }
      },
      64);
}

// What decides a reveal's thresholds; the progress does not, so a run works them out once.
struct TRevealKey {
  const TLook* Look = nullptr;
  int W = 0, H = 0;
  TTEEffectDirection Direction = tedRight;
  bool Reversed = false, Puzzle = false;
  int BlockWidth = 0, BlockHeight = 0;
  uint32_t Seed = 0;
  bool operator==(const TRevealKey&) const = default;
};

TRevealKey RevealKeyOf(const TPass& p, int w, int h, bool reversed) {
  return {p.Look, w, h, p.Direction, reversed, p.Puzzle, p.BlockWidth, p.BlockHeight, p.Seed};
}

// The thresholds of a pass, clamped to 0..1 and reversed where the pass runs backwards. Two per
// calling thread, for the two passes of a two-pass run; the renderer stays re-entrant.
struct TRevealMap {
  TRevealKey Key;
  std::vector<float> R;
};

template <typename Threshold>
const std::vector<float>& RevealMap(const TRevealKey& key, Threshold threshold) {
  thread_local TRevealMap maps[2];
  thread_local int next = 0;
  for (TRevealMap& m : maps)
    if (m.Key == key && !m.R.empty()) return m.R;
  TRevealMap& m = maps[next];
  next = 1 - next;
  const int w = key.W;
  m.Key = key;
  m.R.resize(size_t(w) * size_t(key.H));
  float* const map = m.R.data();
  ParallelRows(
      key.H, int64_t(w) * 32,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          float* row = map + size_t(y) * size_t(w);
          for (int x = 0; x < w; ++x) {
            float r = threshold(x, y);
            if (key.Reversed) r = kAlmostOne - std::clamp(r, 0.0f, kAlmostOne);
            row[x] = std::clamp(r, 0.0f, kAlmostOne);
          }
        }
      },
      64);
  return m.R;
}

template <typename Threshold>
void Reveal(const TPass& p, const TBitmap32& from, const TBitmap32& to, float t, float band, bool reversed,
            TBitmap32& out, Threshold threshold) {
  const int w = out.Width();
  const std::vector<float>& map = RevealMap(RevealKeyOf(p, w, out.Height(), reversed), threshold);
  ParallelRows(
      out.Height(), int64_t(w) * 8,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const float* __restrict r = map.data() + size_t(y) * size_t(w);
          const TColor32* __restrict a = from.ScanLine(y);
          const TColor32* __restrict b = to.ScanLine(y);
          TColor32* __restrict o = out.ScanLine(y);
          if (band <= 0) {
            for (int x = 0; x < w; ++x) o[x] = r[x] < t ? b[x] : a[x];
          } else {
            for (int x = 0; x < w; ++x) o[x] = Mix(a[x], b[x], RevealWeight(r[x], t, band));
          }
        }
      },
      64);
}

// The coordinate along a direction of motion: u runs from where the motion starts (0) to L - 1,
// v across it.
struct TAxis {
  TTEEffectDirection Dir;
  int W, H;
  bool Horizontal() const { return Dir == tedRight || Dir == tedLeft; }
  int Length() const { return Horizontal() ? W : H; }
  int Across() const { return Horizontal() ? H : W; }
  int U(int x, int y) const {
    switch (Dir) {
      case tedLeft:
        return W - 1 - x;
      case tedDown:
        return y;
      case tedUp:
        return H - 1 - y;
      default:
        return x;
    }
  }
  int V(int x, int y) const { return Horizontal() ? y : x; }
  TColor32 At(const TBitmap32& b, int u, int v) const {
    switch (Dir) {
      case tedLeft:
        return b.Pixel(W - 1 - u, v);
      case tedDown:
        return b.Pixel(v, u);
      case tedUp:
        return b.Pixel(v, H - 1 - u);
      default:
        return b.Pixel(u, v);
    }
  }
};

inline TColor32 Shade(TColor32 c) {
  return Color32(uint8_t(c.R() * 154 >> 8), uint8_t(c.G() * 154 >> 8), uint8_t(c.B() * 154 >> 8), c.A());
}

// The progress of one column (a band across the motion) when the columns start one after the
// other in a pseudo-random order: 0 at t = 0 and 1 at t = 1 for every column.
float ColumnProgress(int column, uint32_t seed, float t) {
  constexpr float kStagger = 0.4f;
  const float delay = float(Hash(uint32_t(column) * 2654435761u ^ seed) & 0xFFFF) / 65535.0f;
  return std::clamp(t * (1 + kStagger) - delay * kStagger, 0.0f, 1.0f);
}

// What a moving look needs for one frame, worked out once: the offset, and per position along
// the motion (the squeezed old picture) or across it (the column fronts) the values the pixels
// would otherwise each compute.
struct TMoveFrame {
  const TBitmap32* From;
  const TBitmap32* To;
  int Len, Off;
  std::vector<int> Squeezed;  // per u >= Off: where in the old picture it comes from
  std::vector<int> Front;     // per v: the column's front
  int ColumnWidth = 8;        // columns start at multiples of it
};

// One output row y of a moving look, the direction and shape fixed at compile time so that the
// per-pixel work is the arithmetic alone.
// Falling columns (waterfall and drip, downwards or upwards), the columns [c0, c1) of row y:
// each column of a row comes whole from one row of one picture.
template <TTEEffectDirection D, TLookShape S>
void FallingColumns(const TMoveFrame& m, const TAxis& a, int y, int c0, int c1, TColor32* __restrict row) {
  const TAxis axis{D, a.W, a.H};
  const TBitmap32& from = *m.From;
  const TBitmap32& to = *m.To;
  const int u = axis.U(0, y), len = m.Len;
  const auto rowAt = [&](int uu) { return D == tedDown ? uu : a.H - 1 - uu; };
  for (int x0 = c0; x0 < c1; x0 += m.ColumnWidth) {
    const int n = std::min(m.ColumnWidth, c1 - x0);
    const int f = m.Front[size_t(x0)];
    const TColor32* src;
    if constexpr (S == TLookShape::lkWaterfall)
      src = u < f ? to.ScanLine(rowAt(u + len - f)) : from.ScanLine(rowAt(u));
    else
      src = u < f ? to.ScanLine(rowAt(u)) : from.ScanLine(rowAt(u - f));
#ifdef __SSE2__
    // Whole columns of 4 or 8 pixels as 16-byte moves rather than a copy call each: written out,
    // since the compiler turns a loop of them back into a call.
    const __m128i* s16 = reinterpret_cast<const __m128i*>(src + x0);
    __m128i* d16 = reinterpret_cast<__m128i*>(row + x0);
    if (n == 8) {
      const __m128i lo = _mm_loadu_si128(s16), hi = _mm_loadu_si128(s16 + 1);
      _mm_storeu_si128(d16, lo);
      _mm_storeu_si128(d16 + 1, hi);
    } else if (n == 4) {
      _mm_storeu_si128(d16, _mm_loadu_si128(s16));
    } else {
      std::copy(src + x0, src + x0 + n, row + x0);
    }
#else
    std::copy(src + x0, src + x0 + n, row + x0);
#endif
#ifdef __SSE2__
    // The columns read rows far apart, which the hardware does not prefetch: ask for the line
    // this column reads a few rows further on.
    constexpr int kAhead = 6;
    // The rows go down the output, so upwards u falls from row to row.
    const int ua = D == tedDown ? std::min(u + kAhead, a.H - 1) : std::max(u - kAhead, 0);
    const TColor32* soon;
    if constexpr (S == TLookShape::lkWaterfall)
      soon = ua < f ? to.ScanLine(rowAt(ua + len - f)) : from.ScanLine(rowAt(ua));
    else
      soon = ua < f ? to.ScanLine(rowAt(ua)) : from.ScanLine(rowAt(ua - f));
    _mm_prefetch(reinterpret_cast<const char*>(soon + x0), _MM_HINT_T0);
#endif
  }
}

template <TTEEffectDirection D, TLookShape S>
void MoveRow(const TMoveFrame& m, const TAxis& a, int y, TColor32* __restrict row) {
  const int w = a.W, len = m.Len, off = m.Off;
  const TAxis axis{D, a.W, a.H};
  const TBitmap32& from = *m.From;
  const TBitmap32& to = *m.To;
  if constexpr ((D == tedLeft || D == tedRight) && (S == TLookShape::lkWaterfall || S == TLookShape::lkDrip)) {
    // Across a sideways motion a column is a row: it moves by one amount, as two copies.
    const int f = m.Front[size_t(y)];
    const TColor32* o = from.ScanLine(y);
    const TColor32* n = to.ScanLine(y);
    const bool pour = S == TLookShape::lkWaterfall;
    if (D == tedRight) {
      std::copy(pour ? n + len - f : n, pour ? n + len : n + f, row);
      std::copy(pour ? o + f : o, pour ? o + w : o + w - f, row + f);
    } else {
      std::copy(pour ? n : n + w - f, pour ? n + f : n + w, row + w - f);
      std::copy(pour ? o : o + f, pour ? o + w - f : o + w, row);
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    const int u = axis.U(x, y), v = axis.V(x, y);
    TColor32 c;
    if constexpr (S == TLookShape::lkPush) {
      c = u < off ? axis.At(to, u + len - off, v) : axis.At(from, u - off, v);
    } else if constexpr (S == TLookShape::lkSlide || S == TLookShape::lkRoll) {
      if (u < off)
        c = S == TLookShape::lkRoll ? axis.At(to, u, v) : axis.At(to, u + len - off, v);
      else
        c = axis.At(from, m.Squeezed.empty() ? u : m.Squeezed[size_t(u)], v);
    } else if constexpr (S == TLookShape::lkPage) {
      // The fold moves along u; the turned part of the page lies beyond it, back side up.
      if (u < off)
        c = axis.At(to, u, v);
      else if (u < 2 * off)
        c = Shade(axis.At(from, 2 * off - 1 - u, v));
      else
        c = axis.At(from, u, v);
    } else if constexpr (S == TLookShape::lkWaterfall) {
      const int f = m.Front[size_t(v)];
      c = u < f ? axis.At(to, u + len - f, v) : axis.At(from, u, v);
    } else {  // drip
      const int f = m.Front[size_t(v)];
      c = u < f ? axis.At(to, u, v) : axis.At(from, u - f, v);
    }
    row[x] = c;
  }
}

// Falling columns downwards or upwards, in tiles of whole columns: neighbouring columns read the
// same cache line of a source row, at output rows as far apart as their fronts. Going over the
// whole width row by row the line has left the cache before the neighbour needs it and is read
// from memory again (four times over for the drip's narrow columns); a tile a few cache lines
// wide and many rows high keeps it in the core's cache until then.
template <TTEEffectDirection D, TLookShape S>
void FallingColumnTiles(const TMoveFrame& m, const TAxis& a, TBitmap32& out) {
  // A multiple of both column widths, so that a tile starts where a column does.
  constexpr int kTileWidth = 128, kTileRows = 512;
  const int w = a.W, h = a.H;
  const int across = (w + kTileWidth - 1) / kTileWidth, down = (h + kTileRows - 1) / kTileRows;
  const int tiles = across * down;
  ParallelRowBlocks(
      tiles, int64_t(w) * h * 8 / tiles, 0,
      [&](TRowBlocks& blocks) {
        for (int t0, t1; blocks.Take(t0, t1);)
          for (int t = t0; t < t1; ++t) {
            const int c0 = t % across * kTileWidth, c1 = std::min(w, c0 + kTileWidth);
            const int y0 = t / across * kTileRows, y1 = std::min(h, y0 + kTileRows);
            for (int y = y0; y < y1; ++y) FallingColumns<D, S>(m, a, y, c0, c1, out.ScanLine(y));
          }
      },
      1);
}

template <TTEEffectDirection D>
void MoveRows(const TMoveFrame& m, const TAxis& a, TLookShape shape, TBitmap32& out) {
  if constexpr (D == tedDown || D == tedUp) {
    if (shape == TLookShape::lkWaterfall) return FallingColumnTiles<D, TLookShape::lkWaterfall>(m, a, out);
    if (shape == TLookShape::lkDrip) return FallingColumnTiles<D, TLookShape::lkDrip>(m, a, out);
  }
  void (*row)(const TMoveFrame&, const TAxis&, int, TColor32*) = nullptr;
  switch (shape) {
    case TLookShape::lkPush:
      row = MoveRow<D, TLookShape::lkPush>;
      break;
    case TLookShape::lkSlide:
      row = MoveRow<D, TLookShape::lkSlide>;
      break;
    case TLookShape::lkRoll:
      row = MoveRow<D, TLookShape::lkRoll>;
      break;
    case TLookShape::lkPage:
      row = MoveRow<D, TLookShape::lkPage>;
      break;
    case TLookShape::lkWaterfall:
      row = MoveRow<D, TLookShape::lkWaterfall>;
      break;
    default:
      row = MoveRow<D, TLookShape::lkDrip>;
      break;
  }
  ParallelRows(
      out.Height(), int64_t(out.Width()) * 8,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) row(m, a, y, out.ScanLine(y));
      },
      64);
}

void Move(const TPass& p, const TBitmap32& from, const TBitmap32& to, float t, TBitmap32& out) {
  const TAxis a{p.Direction, out.Width(), out.Height()};
  TMoveFrame m{&from, &to, a.Length(), 0, {}, {}};
  const int len = m.Len;
  m.Off = std::clamp(Round(double(t) * len), 0, len);
  const int off = m.Off;
  const TLookShape shape = p.Look->Shape;
  const bool squeezeOld = shape == TLookShape::lkRoll || (shape == TLookShape::lkSlide && p.ElasticSrc);
  if (squeezeOld) {
    m.Squeezed.assign(size_t(len), 0);
    for (int u = off; u < len; ++u) m.Squeezed[size_t(u)] = int(int64_t(u - off) * len / (len - off));
  }
  if (shape == TLookShape::lkWaterfall || shape == TLookShape::lkDrip) {
    const int columnWidth = shape == TLookShape::lkDrip ? 4 : 8;
    m.ColumnWidth = columnWidth;
    std::vector<int> fronts(size_t(a.Across() / columnWidth + 1));
    for (size_t c = 0; c < fronts.size(); ++c)
      fronts[c] = std::clamp(Round(double(ColumnProgress(int(c), p.Seed, t)) * len), 0, len);
    m.Front.resize(size_t(a.Across()));
    for (int v = 0; v < a.Across(); ++v) m.Front[size_t(v)] = fronts[size_t(v / columnWidth)];
  }
  switch (p.Direction) {
    case tedLeft:
      MoveRows<tedLeft>(m, a, shape, out);
      return;
    case tedDown:
      MoveRows<tedDown>(m, a, shape, out);
      return;
    case tedUp:
      MoveRows<tedUp>(m, a, shape, out);
      return;
    default:
      MoveRows<tedRight>(m, a, shape, out);
      return;
  }
}

#ifdef VARNETT_BLUR_AVX2
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The blur's rows 32 bytes at a time where the processor has them, each giving the bytes of its
// narrower version exactly; each returns how far it got, the rest left to the narrower one.
__attribute__((target("avx2"))) size_t FadeAvx2(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                                uint8_t* __restrict o, size_t bytes, uint16_t w) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
  const __m256i wv = _mm256_set1_epi16(int16_t(w)), iwv = _mm256_set1_epi16(int16_t(256 - w));
  size_t k = 0;
  for (; k + 32 <= bytes; k += 32) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
    // Written out: a lambda would not take this function's target.
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), iwv),
                                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), wv)),
                                           half),
                          8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), iwv),
                                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), wv)),
                                           half),
                          8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + k), _mm256_packus_epi16(lo, hi));
  }
  return k;
}

// 2 x 2 means: four small pixels from eight columns of the rows a and b, while x + 3 < hw and
// no column is clamped; returns the next x.
__attribute__((target("avx2"))) int HalveAvx2(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                              uint8_t* __restrict d, int w, int hw) {
  const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2);
  int x = 0;
  for (; 2 * x + 7 < w && x + 3 < hw; x += 4) {
    const __m256i ra = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + size_t(x) * 8));
    const __m256i rb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + size_t(x) * 8));
    const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(ra, zero), _mm256_unpacklo_epi8(rb, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(ra, zero), _mm256_unpackhi_epi8(rb, zero));
    const __m256i sum = _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                              _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
    const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
    // Each half holds two small pixels in its low eight bytes.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(mean, zero), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(x) * 4), _mm256_castsi256_si128(packed));
  }
  return x;
}

// 3 near + far per byte into v.
__attribute__((target("avx2"))) size_t NearFarAvx2(const uint8_t* __restrict rn, const uint8_t* __restrict rf,
                                                   uint16_t* __restrict v, size_t count) {
  size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m256i n = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rn + k)));
    const __m256i f = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rf + k)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + k),
                        _mm256_add_epi16(_mm256_add_epi16(n, _mm256_add_epi16(n, n)), f));
  }
  return k;
}

// Four small columns at a time from column j on, while j + 3 < inner: outputs 2j to 2j + 7.
__attribute__((target("avx2"))) int DoubleColumnsAvx2(const uint16_t* __restrict v, uint8_t* __restrict d, int j,
                                                      int inner) {
  const __m256i eight = _mm256_set1_epi16(8);
  for (; j + 3 < inner; j += 4) {
    const uint16_t* c = v + size_t(j) * 4;
    const __m256i mid = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c - 4));
    const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 4));
    const __m256i mid3 = _mm256_add_epi16(_mm256_add_epi16(mid, _mm256_add_epi16(mid, mid)), eight);
    const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(mid3, left), 4);
    const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(mid3, right), 4);
    const __m256i packed = _mm256_packus_epi16(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + size_t(j) * 8), packed);
  }
  return j;
}
#endif

// (a (256 - w) + b w + 128) >> 8 per byte, written over bytes so that it vectorises: at most
// 255 x 256 + 128 fits 16 bits.
void FadeRow(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict o, size_t bytes,
             uint16_t w) {
  const uint16_t iw = uint16_t(256 - w);
  size_t k = 0;
#ifdef VARNETT_BLUR_AVX2
  if (HasAvx2()) k = FadeAvx2(a, b, o, bytes, w);
#endif
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i wv = _mm_set1_epi16(int16_t(w)), iwv = _mm_set1_epi16(int16_t(iw));
  for (; k + 16 <= bytes; k += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const auto mix = [&](__m128i x, __m128i y) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, iwv), _mm_mullo_epi16(y, wv)), half), 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; k < bytes; ++k) o[k] = uint8_t(uint16_t(a[k] * iw + b[k] * w + 128) >> 8);
}

void CrossFade(const TBitmap32& from, const TBitmap32& to, double progress, TBitmap32& out) {
  const uint32_t weight = uint32_t(std::clamp(Round(progress * 256), 0, 256));
  if (weight == 0 || weight == 256) {
    CopyPicture(weight == 0 ? from : to, out);
    return;
  }
  const size_t bytes = size_t(out.Width()) * 4;
  ParallelRows(
      out.Height(), int64_t(out.Width()) * 4,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
          FadeRow(reinterpret_cast<const uint8_t*>(from.ScanLine(y)), reinterpret_cast<const uint8_t*>(to.ScanLine(y)),
                  reinterpret_cast<uint8_t*>(out.ScanLine(y)), bytes, uint16_t(weight));
      },
      64);
}

#ifdef __SSE2__
// The row s of w pixels blurred along itself with radius r into d, its edges clamped: each window
// is the difference of two prefix sums of the padded row, two pixels at a time. The sums are kept
// in 16 bits and may wrap: a window's sum (at most 255 x 255) fits, so the difference is exact.
// prefix holds w + 2r + 2 pixels' four sums.
void HorizontalBox(const TColor32* __restrict s, int w, int r, __m128i sc, uint16_t* __restrict prefix,
                   TColor32* __restrict d) {
  const __m128i zero = _mm_setzero_si128();
  const int n = w + 2 * r;  // the padded row: q[k] = s[clamp(k - r, 0, w - 1)]
  const auto q = [&](int k) { return s[std::clamp(k - r, 0, w - 1)].argb; };
  const auto pair = [&](int k) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(q(k))), _mm_cvtsi32_si128(int(q(k + 1)))), zero);
  };
  // prefix[k] = q[0] + ... + q[k - 1]
  _mm_storel_epi64(reinterpret_cast<__m128i*>(prefix), zero);
  __m128i carry = zero;
  const auto step = [&](int k, __m128i v) {
    v = _mm_add_epi16(_mm_add_epi16(v, _mm_slli_si128(v, 8)), carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + size_t(k + 1) * 4), v);
    carry = _mm_unpackhi_epi64(v, v);
  };
  int k = 0;
  for (; k < r && k < n; k += 2) step(k, pair(k));
  // Inside, two neighbouring pixels in one load.
  for (; k + 1 < r + w; k += 2)
    step(k, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + (k - r))), zero));
  for (; k < n; k += 2) step(k, pair(k));
  const uint16_t* far = prefix + size_t(2 * r + 1) * 4;
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const auto mean = [&](int i) {
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(far + size_t(i) * 4));
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix + size_t(i) * 4));
      return _mm_mulhi_epu16(_mm_sub_epi16(hi, lo), sc);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(mean(x), mean(x + 2)));
  }
  for (; x < w; ++x) {
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(far + size_t(x) * 4));
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(prefix + size_t(x) * 4));
    d[x] = TColor32(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_mulhi_epu16(_mm_sub_epi16(hi, lo), sc), zero))));
  }
}
#endif

#ifdef VARNETT_BLUR_AVX2
// The column sums 32 bytes at a time where the processor has them. The sums of a block lie in
// the order the 256-bit unpacking gives; adding and averaging both use it, and the packing puts
// the means back in order. Both return how many bytes they did.
__attribute__((target("avx2"))) size_t AddRowAvx2(const uint8_t* __restrict s, uint16_t* __restrict sum, size_t bytes) {
  const __m256i zero = _mm256_setzero_si256();
  size_t k = 0;
  for (; k + 32 <= bytes; k += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
    __m256i* q = reinterpret_cast<__m256i*>(sum + k);
    _mm256_storeu_si256(q, _mm256_add_epi16(_mm256_loadu_si256(q), _mm256_unpacklo_epi8(v, zero)));
    _mm256_storeu_si256(q + 1, _mm256_add_epi16(_mm256_loadu_si256(q + 1), _mm256_unpackhi_epi8(v, zero)));
  }
  return k;
}

// The means of the sums into m, then the window moved on: row `in` added, row `out` taken off.
__attribute__((target("avx2"))) size_t StepRowAvx2(uint16_t* __restrict sum, const uint8_t* __restrict in,
                                                   const uint8_t* __restrict out, uint8_t* __restrict m, size_t bytes,
                                                   uint32_t scale) {
  const __m256i zero = _mm256_setzero_si256(), sc = _mm256_set1_epi16(int16_t(scale));
  size_t k = 0;
  for (; k + 32 <= bytes; k += 32) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + k));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + k + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + k),
                        _mm256_packus_epi16(_mm256_mulhi_epu16(lo, sc), _mm256_mulhi_epu16(hi, sc)));
    const __m256i vi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const __m256i vo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
    lo = _mm256_add_epi16(_mm256_sub_epi16(lo, _mm256_unpacklo_epi8(vo, zero)), _mm256_unpacklo_epi8(vi, zero));
    hi = _mm256_add_epi16(_mm256_sub_epi16(hi, _mm256_unpackhi_epi8(vo, zero)), _mm256_unpackhi_epi8(vi, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + k), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + k + 16), hi);
  }
  return k;
}

#endif

// Box blur of radius r (edges clamped), columns then rows, of the rows [y0, y1) of src into the
// rows dstRow(y):
// the column sums are filled once for the block and run down it; each row of column means is
// blurred along the row at once, while it is still in the cache. sum holds a row of src's bytes,
// line a row of pixels.
template <typename DstRow>
void BoxBlurRows(const TBitmap32& src, int r, int y0, int y1, uint16_t* __restrict sum, TColor32* line,
                 [[maybe_unused]] uint16_t* prefix, DstRow dstRow) {
  const int w = src.Width(), h = src.Height();
  const uint32_t n = uint32_t(2 * r + 1);
  // x / n as (x * scale) >> 16: exact enough, below 256 for every x <= 255 n while n < 257. The
  // sums (at most 255 n) and the scale (n is at least 3) fit 16 bits.
  const uint32_t scale = ((1u << 16) + n - 1) / n;
  const size_t bytes = size_t(w) * 4;
  auto rowBytes = [&](int y) { return reinterpret_cast<const uint8_t*>(src.ScanLine(std::clamp(y, 0, h - 1))); };
  std::fill(sum, sum + bytes, uint16_t(0));
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), sc = _mm_set1_epi16(int16_t(scale));
#endif
#ifdef VARNETT_BLUR_AVX2
  const bool avx2 = HasAvx2();
#endif
  for (int i = y0 - r; i <= y0 + r; ++i) {
    const uint8_t* __restrict s = rowBytes(i);
    size_t k = 0;
#ifdef VARNETT_BLUR_AVX2
    if (avx2) k = AddRowAvx2(s, sum, bytes);
#endif
#ifdef __SSE2__
    for (; k + 16 <= bytes; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      __m128i* q = reinterpret_cast<__m128i*>(sum + k);
      _mm_storeu_si128(q, _mm_add_epi16(_mm_loadu_si128(q), _mm_unpacklo_epi8(v, zero)));
      _mm_storeu_si128(q + 1, _mm_add_epi16(_mm_loadu_si128(q + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; k < bytes; ++k) sum[k] = uint16_t(sum[k] + s[k]);
  }
  uint8_t* __restrict m = reinterpret_cast<uint8_t*>(line);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* __restrict out = rowBytes(y - r);
    const uint8_t* __restrict in = rowBytes(y + r + 1);
    size_t k = 0;
#ifdef VARNETT_BLUR_AVX2
    if (avx2) k = StepRowAvx2(sum, in, out, m, bytes, scale);
#endif
#ifdef __SSE2__
    for (; k + 16 <= bytes; k += 16) {
      __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + k));
      __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + k + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + k),
                       _mm_packus_epi16(_mm_mulhi_epu16(lo, sc), _mm_mulhi_epu16(hi, sc)));
      const __m128i vi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
      const __m128i vo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
      lo = _mm_add_epi16(_mm_sub_epi16(lo, _mm_unpacklo_epi8(vo, zero)), _mm_unpacklo_epi8(vi, zero));
      hi = _mm_add_epi16(_mm_sub_epi16(hi, _mm_unpackhi_epi8(vo, zero)), _mm_unpackhi_epi8(vi, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + k), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + k + 8), hi);
    }
#endif
    for (; k < bytes; ++k) {
      m[k] = uint8_t((sum[k] * scale) >> 16);
      sum[k] = uint16_t(sum[k] + in[k] - out[k]);
    }
    const TColor32* s = line;
    TColor32* d = dstRow(y);
#ifdef __SSE2__
    HorizontalBox(s, w, r, sc, prefix, d);
#else
    uint32_t b = 0, g = 0, rr = 0, a = 0;
    auto add = [&](TColor32 c) {
      b += c.B();
      g += c.G();
      rr += c.R();
      a += c.A();
    };
    auto sub = [&](TColor32 c) {
      b -= c.B();
      g -= c.G();
      rr -= c.R();
      a -= c.A();
    };
    for (int i = -r; i <= r; ++i) add(s[std::clamp(i, 0, w - 1)]);
    for (int x = 0; x < w; ++x) {
      d[x] = TColor32((((a * scale) >> 16) << 24) | (((rr * scale) >> 16) << 16) | (((g * scale) >> 16) << 8) |
                      ((b * scale) >> 16));
      sub(s[x - r < 0 ? 0 : x - r]);
      add(s[x + r + 1 >= w ? w - 1 : x + r + 1]);
    }
#endif
  }
}

// Wide blurs run at half the size (2 x 2 averages, blurred with half the radius, enlarged again
// with the fixed weights 1/4 and 3/4 of a bilinear doubling), which looks the same and costs
// about a quarter.
constexpr int kHalfSizeFrom = 4;

// The 2 x 2 means of the rows [y0, y1) of small (half of src's size, rounded up).
void HalveRows(const TBitmap32& src, int y0, int y1, TBitmap32& small) {
  const int w = src.Width(), h = src.Height();
  const int hw = small.Width();
  for (int y = y0; y < y1; ++y) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(src.ScanLine(2 * y));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(src.ScanLine(std::min(h - 1, 2 * y + 1)));
    uint8_t* d = reinterpret_cast<uint8_t*>(small.ScanLine(y));
    int x = 0;
#ifdef VARNETT_BLUR_AVX2
    if (HasAvx2()) x = HalveAvx2(a, b, d, w, hw);
#endif
#ifdef __SSE2__
    // Two output pixels from four input columns at a time, where no column is clamped.
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (; 2 * x + 3 < w && x + 1 < hw; x += 2) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + size_t(x) * 8));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + size_t(x) * 8));
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
      const __m128i sum =
          _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)), _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
      const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + size_t(x) * 4), _mm_packus_epi16(mean, zero));
    }
#endif
    for (; x < hw; ++x) {
      const size_t l = size_t(2 * x) * 4, rr = size_t(std::min(w - 1, 2 * x + 1)) * 4;
      for (int c = 0; c < 4; ++c)
        d[size_t(x) * 4 + size_t(c)] = uint8_t((a[l + c] + a[rr + c] + b[l + c] + b[rr + c] + 2) >> 2);
    }
  }
}

// Output row y of a doubling lies between the small rows y / 2 (near) and this one (far), with
// the weights 3:1; columns likewise.
int FarRow(int y, int smallHeight) {
  const int i = y / 2;
  return std::clamp(y % 2 ? i + 1 : i - 1, 0, smallHeight - 1);
}

// The doubling of the small rows rn (near) and rf (far), hw pixels each, into d (w pixels); v
// holds a small row in 16 bits.
void DoubleRow(const uint8_t* __restrict rn, const uint8_t* __restrict rf, int hw, int w, uint16_t* __restrict v,
               uint8_t* __restrict d) {
  const size_t count = size_t(hw) * 4;
  size_t k = 0;
#ifdef VARNETT_BLUR_AVX2
  if (HasAvx2()) k = NearFarAvx2(rn, rf, v, count);
#endif
  for (; k < count; ++k) v[k] = uint16_t(3 * rn[k] + rf[k]);
  const auto pixel = [&](int x) {
    const int j = x / 2;
    const size_t cn = size_t(j) * 4, cf = size_t(std::clamp(x % 2 ? j + 1 : j - 1, 0, hw - 1)) * 4;
    for (int c = 0; c < 4; ++c) d[size_t(x) * 4 + size_t(c)] = uint8_t((3u * v[cn + c] + v[cf + c] + 8) >> 4);
  };
  // Inside the row no neighbour needs clamping: output 2j leans on column j - 1, 2j + 1 on
  // j + 1, written without the per-pixel clamps so that it vectorises.
  const int inner = std::min(hw - 1, w / 2);
  pixel(0);
  pixel(1);
  int j = 1;
#ifdef VARNETT_BLUR_AVX2
  if (HasAvx2()) j = DoubleColumnsAvx2(v, d, j, inner);
#endif
#ifdef __SSE2__
  // Two columns at a time: outputs 2j, 2j + 1, 2j + 2, 2j + 3.
  const __m128i eight = _mm_set1_epi16(8);
  for (; j + 1 < inner; j += 2) {
    const uint16_t* c = v + size_t(j) * 4;
    const __m128i mid = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c - 4));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4));
    const __m128i mid3 = _mm_add_epi16(_mm_add_epi16(mid, _mm_add_epi16(mid, mid)), eight);
    const __m128i even = _mm_srli_epi16(_mm_add_epi16(mid3, left), 4);
    const __m128i odd = _mm_srli_epi16(_mm_add_epi16(mid3, right), 4);
    const __m128i packed = _mm_packus_epi16(_mm_unpacklo_epi64(even, odd), _mm_unpackhi_epi64(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(j) * 8), packed);
  }
#endif
  for (; j < inner; ++j) {
    const uint16_t* __restrict c = v + size_t(j) * 4;
    uint8_t* __restrict e = d + size_t(j) * 8;
    for (int k = 0; k < 4; ++k) {
      e[k] = uint8_t((3u * c[k] + c[k - 4] + 8) >> 4);
      e[k + 4] = uint8_t((3u * c[k] + c[k + 4] + 8) >> 4);
    }
  }
  for (int x = std::max(2, 2 * inner); x < w; ++x) pixel(x);
}

// One picture's blur as a blur frame reads it: the picture itself, its blur at full size, or its
// blur at half size (doubled, or mixed with the other side's at half size and then doubled).
struct TBlurSide {
  TBitmap32* Small = nullptr;  // the picture at half size
  const TBitmap32* Picture = nullptr;
  const TBitmap32* Source = nullptr;  // what the box blur reads
  int Radius = 0;                     // of the box blur; 0: the picture itself
  bool Doubled = false;
  bool Halve = false;  // Small is to be made from Picture first
};

// small holds the picture at half size already when made is true.
void PlanBlur(const TBitmap32& src, int r, TBitmap32& small, bool made, TBlurSide& side) {
  const int w = src.Width(), h = src.Height();
  side.Doubled = side.Halve = false;
  side.Small = &small;
  side.Picture = side.Source = &src;
  side.Radius = 0;
  if (std::min(r, kMaxBlurRadius) <= 0 || w == 0 || h == 0) return;
  if (r < kHalfSizeFrom || w < 4 || h < 4) {
    side.Radius = std::min(r, kMaxBlurRadius);
  } else {
    const int hw = (w + 1) / 2, hh = (h + 1) / 2;
    side.Halve = !made || small.Width() != hw || small.Height() != hh;
    if (side.Halve) small.SetSizeForOverwrite(hw, hh);
    side.Source = &small;
    side.Radius = std::min(r / 2, kMaxBlurRadius);
    side.Doubled = true;
  }
}

// The source rows [s0, s1] a band of output rows [y0, y1) (y0 even) needs: the same rows at full
// size, the near and far rows of the doubling at half size.
void SourceRows(const TBlurSide& side, int y0, int y1, int& s0, int& s1) {
  if (!side.Doubled) {
    s0 = y0;
    s1 = y1 - 1;
    return;
  }
  const int hh = side.Small->Height();
  s0 = FarRow(y0, hh);
  s1 = std::max(FarRow(y1 - 1, hh), (y1 - 1) / 2);
}

// Tasks over the cores with one wake-up for all, taken in order: the first ones (the producers)
// make what later ones read, and a later one waits only for the producers it reads from. So a
// worker the system holds back delays only the tasks that need its share, not all of them.
class TOrderedTasks {
 public:
  TOrderedTasks(int producers, int total) : FTotal(total), FDone(size_t(std::max(producers, 0))) {}
  template <typename Fn>
  void Work(Fn& fn) {
    for (int t; (t = FNext.fetch_add(1, std::memory_order_relaxed)) < FTotal;) {
      fn(t);
      if (size_t(t) < FDone.size()) FDone[size_t(t)].store(true, std::memory_order_release);
    }
  }
  // Every producer is taken before any later task, so the one waited for is always under way.
  void WaitFor(int producer) {
    for (int spins = 0; !FDone[size_t(producer)].load(std::memory_order_acquire); ++spins) {
      if (spins < 64) {
#ifdef __SSE2__
        _mm_pause();
#endif
      } else {
        std::this_thread::yield();
      }
    }
  }

 private:
  const int FTotal;
  std::atomic<int> FNext{0};
  std::vector<std::atomic<bool>> FDone;
};

// A worker's rows for a blur frame.
struct TBlurScratch {
  std::vector<uint16_t> Sum, Column, Prefix;
  std::vector<TColor32> Line;
  std::vector<uint8_t> RowA, RowB, BandA, BandB, Faded;
};

// v with room for at least n, its contents left as they were.
template <typename T>
std::vector<T>& Fit(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
  return v;
}

// The old picture blurred with radius ra cross-faded with the new one blurred with rb, in one run
// over the cores: the halving, then bands of output rows, each blurring the source rows it needs
// (its column sums filled afresh) and mixing them. A band waits only for the halved rows it reads:
// on a busy machine a wait for all would cost a time slice whenever one thread is held back.
void BlurFrame(const TBitmap32& from, int ra, const TBitmap32& to, int rb, double progress, TBitmap32& out,
               TTransitionCache::THalves* kept) {
  // Without pictures kept by the caller, the calling thread's own, made afresh each frame (kept
  // so that a frame-sized allocation freed each frame does not cost more in page faults than the
  // blur itself), which keeps the renderer re-entrant.
  thread_local TTransitionCache::THalves own;
  // Named here: inside the workers the thread-local names would be the workers' own.
  TTransitionCache::THalves& halves = kept ? *kept : own;
  if (!kept) own.Valid[0] = own.Valid[1] = false;
  TBlurSide a, b;
  const uint32_t weight = uint32_t(std::clamp(Round(progress * 256), 0, 256));
  const bool old = weight<256, young = weight> 0;
  PlanBlur(from, old ? ra : 0, halves.Small[0], halves.Valid[0], a);
  PlanBlur(to, young ? rb : 0, halves.Small[1], halves.Valid[1], b);
  const int w = from.Width(), h = from.Height();
  const size_t bytes = size_t(w) * 4;
  constexpr int kHalveRows = 8;
  auto tasks = [](int rows, int per) { return (rows + per - 1) / per; };
  // The halving of the two sides block by block, taken in turns, so the first bands find theirs
  // done first.
  const bool halveA = old && a.Halve, halveB = young && b.Halve;
  const int sides = int(halveA) + int(halveB);
  const int halveBlocks = sides > 0 ? tasks((halveA ? a : b).Small->Height(), kHalveRows) : 0;
  const int halving = sides * halveBlocks;
  const auto halveTask = [&](bool first, int block) { return block * sides + (first || sides == 1 ? 0 : 1); };
  const int threads = RowThreads(h, int64_t(w) * 32, 0);
  // A couple of bands per thread: enough that one held back leaves little behind, few enough
  // that filling the column sums of each stays a small share; even, so that a band's doubled rows
  // start on a small row.
  const int band = std::clamp(2 * (tasks(h, threads * 2) / 2), 16, 48);
  // Both sides at half size are mixed at half size and doubled once.
  const bool smallMix = young && old && a.Doubled && b.Doubled;
  TOrderedTasks ordered(halving, halving + tasks(h, band));
  // The halved rows a band's box blur reads from [s0, s1] (one beyond the window at the end).
  const auto waitForHalved = [&](const TBlurSide& s, bool first, int s0, int s1) {
    const int hh = s.Small->Height();
    const int lo = std::clamp(s0 - s.Radius, 0, hh - 1), hi = std::clamp(s1 + s.Radius + 1, 0, hh - 1);
    for (int block = lo / kHalveRows; block <= hi / kHalveRows; ++block) ordered.WaitFor(halveTask(first, block));
  };
  auto work = [&] {
    // All allocated before the first task: a task that threw would leave the others waiting. Kept
    // by the thread between frames: filling them afresh each frame would cost as much as a frame.
    thread_local TBlurScratch scratch;
    const size_t smallBytes = size_t((w + 1) / 2) * 4;
    const auto bandBytes = [&](const TBlurSide& s) {
      return s.Radius == 0 ? 0 : s.Doubled ? smallBytes * size_t(band / 2 + 2) : bytes * size_t(band);
    };
    auto& sum = Fit(scratch.Sum, bytes);
    auto& line = Fit(scratch.Line, size_t(w));
    auto& prefix = Fit(scratch.Prefix, size_t(w + 2 * kMaxBlurRadius + 2) * 4);
    auto& column = Fit(scratch.Column, smallBytes);
    auto& rowA = Fit(scratch.RowA, bytes);
    auto& rowB = Fit(scratch.RowB, bytes);
    auto& bandA = Fit(scratch.BandA, bandBytes(a));
    auto& bandB = Fit(scratch.BandB, bandBytes(b));
    auto& faded = Fit(scratch.Faded, smallMix ? smallBytes * size_t(band / 2 + 2) : 0);
    // The blurred source rows [s0, s1] of a side into its band buffer.
    const auto blurBand = [&](const TBlurSide& s, int s0, int s1, uint8_t* buffer) {
      const size_t stride = size_t(s.Source->Width()) * 4;
      BoxBlurRows(*s.Source, s.Radius, s0, s1 + 1, sum.data(), line.data(), prefix.data(),
                  [&](int y) { return reinterpret_cast<TColor32*>(buffer + size_t(y - s0) * stride); });
    };
    // Output row y of a side: the picture's own row, a blurred row of the band buffer, or the
    // doubling of two of them written into row.
    const auto sideRow = [&](const TBlurSide& s, int y, int s0, const uint8_t* buffer, uint8_t* row) {
      if (s.Radius == 0) return reinterpret_cast<const uint8_t*>(s.Picture->ScanLine(y));
      const size_t stride = size_t(s.Source->Width()) * 4;
      if (!s.Doubled) return buffer + size_t(y - s0) * stride;
      DoubleRow(buffer + size_t(y / 2 - s0) * stride, buffer + size_t(FarRow(y, s.Small->Height()) - s0) * stride,
                s.Small->Width(), w, column.data(), row);
      return static_cast<const uint8_t*>(row);
    };
    auto run = [&](int task) {
      if (task < halving) {
        const bool first = sides == 1 ? halveA : task % 2 == 0;
        TBlurSide& s = first ? a : b;
        const int y0 = task / sides * kHalveRows;
        HalveRows(first ? from : to, y0, std::min(s.Small->Height(), y0 + kHalveRows), *s.Small);
        return;
      }
      const int y0 = (task - halving) * band, y1 = std::min(h, y0 + band);
      int a0 = 0, a1 = -1, b0 = 0, b1 = -1;
      if (old) SourceRows(a, y0, y1, a0, a1);
      if (young) SourceRows(b, y0, y1, b0, b1);
      if (halveA) waitForHalved(a, true, a0, a1);
      if (halveB) waitForHalved(b, false, b0, b1);
      if (old && a.Radius > 0) blurBand(a, a0, a1, bandA.data());
      if (young && b.Radius > 0) blurBand(b, b0, b1, bandB.data());
      if (smallMix) {
        // Both half-size sides cover the same small rows.
        for (int i = a0; i <= a1; ++i)
          FadeRow(bandA.data() + size_t(i - a0) * smallBytes, bandB.data() + size_t(i - b0) * smallBytes,
                  faded.data() + size_t(i - a0) * smallBytes, smallBytes, uint16_t(weight));
        for (int y = y0; y < y1; ++y) sideRow(a, y, a0, faded.data(), reinterpret_cast<uint8_t*>(out.ScanLine(y)));
        return;
      }
      for (int y = y0; y < y1; ++y) {
        uint8_t* o = reinterpret_cast<uint8_t*>(out.ScanLine(y));
        if (!young || !old) {
          const uint8_t* s = old ? sideRow(a, y, a0, bandA.data(), o) : sideRow(b, y, b0, bandB.data(), o);
          if (s != o) std::memcpy(o, s, bytes);
          continue;
        }
        FadeRow(sideRow(a, y, a0, bandA.data(), rowA.data()), sideRow(b, y, b0, bandB.data(), rowB.data()), o, bytes,
                uint16_t(weight));
      }
    };
    ordered.Work(run);
  };
  RunOnThreads(threads, work);
  if (halveA) halves.Valid[0] = true;
  if (halveB) halves.Valid[1] = true;
}

// Blocks of s x s on the grid from the top-left corner, each the mean of its pixels.
void Pixelate(const TBitmap32& src, int s, TBitmap32& out) {
  const int w = src.Width(), h = src.Height();
  if (s <= 1) {
    CopyPicture(src, out);
    return;
  }
  const int rows = (h + s - 1) / s, cols = (w + s - 1) / s;
  // Rows of blocks, cut across as well when they are too few to share among the cores.
  const int threads = RowThreads(h, int64_t(w) * 2, 0);
  const int cuts = std::clamp(4 * threads / rows, 1, cols);
  ParallelRowBlocks(
      rows * cuts, int64_t(s) * w / cuts * 2, 0,
      [&](TRowBlocks& blocks) {
        std::vector<uint64_t> sums;
        std::vector<TColor32> colors;
        for (int t0, t1; blocks.Take(t0, t1);)
          for (int task = t0; task < t1; ++task) {
            const int br = task / cuts, cut = task % cuts;
            const int c0 = int(int64_t(cols) * cut / cuts), c1 = int(int64_t(cols) * (cut + 1) / cuts);
            const int y0 = br * s, y1 = std::min(h, y0 + s);
            sums.assign(size_t(c1 - c0) * 4, 0);
            // Row by row through the blocks' pixels, each row's share of a block summed first.
            for (int y = y0; y < y1; ++y) {
              const TColor32* p = src.ScanLine(y);
              for (int c = c0; c < c1; ++c) {
                const int x0 = c * s, x1 = std::min(w, x0 + s);
                uint64_t* q = sums.data() + size_t(c - c0) * 4;
#ifdef __SSE2__
                const __m128i zero = _mm_setzero_si128();
                __m128i acc = zero;
                for (int x = x0; x < x1; ++x)
                  acc = _mm_add_epi32(
                      acc, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[x].argb)), zero), zero));
                alignas(16) uint32_t part[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(part), acc);
                for (int k = 0; k < 4; ++k) q[k] += part[k];
#else
                for (int x = x0; x < x1; ++x) {
                  q[0] += p[x].B();
                  q[1] += p[x].G();
                  q[2] += p[x].R();
                  q[3] += p[x].A();
                }
#endif
              }
            }
            colors.resize(size_t(c1 - c0));
            for (int c = c0; c < c1; ++c) {
              const uint64_t* q = sums.data() + size_t(c - c0) * 4;
              const uint64_t n = uint64_t(y1 - y0) * uint64_t(std::min(w, c * s + s) - c * s);
              colors[size_t(c - c0)] =
                  Color32(uint8_t(q[2] / n), uint8_t(q[1] / n), uint8_t(q[0] / n), uint8_t(q[3] / n));
            }
            for (int y = y0; y < y1; ++y) {
              TColor32* o = out.ScanLine(y);
              for (int c = c0; c < c1; ++c) std::fill(o + c * s, o + std::min(w, c * s + s), colors[size_t(c - c0)]);
            }
          }
      },
      1);
}

void RenderPass(const TPass& p, const TBitmap32& from, const TBitmap32& to, double progress, TBitmap32& out,
                TTransitionCache::THalves* halves = nullptr) {
  const int w = from.Width(), h = from.Height();
  // Every look writes every pixel: no need to zero them first.
  if (to.Width() != w || to.Height() != h || !out.SetSizeForOverwrite(w, h)) {
    out = from;
    return;
  }
  if (!(progress > 0)) {
    CopyPicture(from, out);
    return;
  }
  if (progress >= 1) {
    CopyPicture(to, out);
    return;
  }
  const float t = float(progress);
  const float cx = float(w) / 2, cy = float(h) / 2;
  const float diag = std::hypot(cx, cy);
  switch (p.Look->Shape) {
    case TLookShape::lkBlend:
      CrossFade(from, to, progress, out);
      return;
    case TLookShape::lkBlocks: {
      const int bw = p.BlockWidth, bh = p.BlockHeight;
      const int cols = (w + bw - 1) / bw, rows = (h + bh - 1) / bh;
      const int64_t count = int64_t(cols) * rows;
      std::vector<uint32_t> rank;
      if (p.Puzzle) {
        rank.resize(size_t(count));
        for (int64_t i = 0; i < count; ++i) rank[size_t(i)] = uint32_t(i);
        uint32_t state = p.Seed;
        for (int64_t i = count - 1; i > 0; --i) {
          state = Hash(state + 0x9E3779B9u);
          std::swap(rank[size_t(i)], rank[size_t(state % uint32_t(i + 1))]);
        }
      }
      Reveal(p, from, to, t, 0, p.Reversed, out, [&](int x, int y) {
        const int64_t k = int64_t(y / bh) * cols + x / bw;
        return float(double(p.Puzzle ? rank[size_t(k)] : k) / double(count));
      });
      return;
    }
    case TLookShape::lkBlur: {
      BlurFrame(from, Round(double(p.Radius) * progress), to, Round(double(p.Radius) * (1 - progress)), progress, out,
                halves);
      return;
    }
    case TLookShape::lkPixelate: {
      // Up to the middle the old picture coarsens to BoxSize, then the new one sharpens from it.
      const bool second = progress >= 0.5;
      const double phase = second ? (1 - progress) * 2 : progress * 2;
      Pixelate(second ? to : from, 1 + Round((p.BoxSize - 1) * phase), out);
      return;
    }
    case TLookShape::lkMask: {
      if (!p.Mask) {
        CrossFade(from, to, progress, out);
        return;
      }
      const QImage grey = p.MaskOwner->ScaledMask(w, h);
      const float band = float(std::max(1, kSoftEdgePerLevel * p.SmoothingLevel));
      // The weight depends on the grey alone: one table a frame instead of the sum per pixel.
      uint32_t weights[256];
      for (int i = 0; i < 256; ++i) {
        const float g = float(p.Reversed ? 255 - i : i);
        const float wgt = std::clamp((t * (255 + band) - g) / band, 0.0f, 1.0f);
        weights[i] = uint32_t(std::nearbyint(wgt * 256));
      }
      ParallelRows(
          h, int64_t(w) * 8,
          [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
              const uint8_t* __restrict g = grey.constScanLine(y);
              const TColor32* __restrict a = from.ScanLine(y);
              const TColor32* __restrict b = to.ScanLine(y);
              TColor32* __restrict o = out.ScanLine(y);
              for (int x = 0; x < w; ++x) o[x] = Mix(a[x], b[x], weights[g[x]]);
            }
          },
          64);
      return;
    }
    case TLookShape::lkAlong: {
      const TAxis a{p.Direction, w, h};
      const float len = float(a.Length());
      Reveal(p, from, to, t, Band(p, len), false, out, [&](int x, int y) { return float(a.U(x, y)) / len; });
      return;
    }
    case TLookShape::lkIris:
    case TLookShape::lkIrisIn:
      Reveal(p, from, to, t, Band(p, diag), p.Reversed, out, [&](int x, int y) {
        const float r = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / diag;
        return p.Look->Shape == TLookShape::lkIris ? r : kAlmostOne - std::min(r, kAlmostOne);
      });
      return;
    case TLookShape::lkTwoIrises: {
      const float reach = std::hypot(cx / 2, cy);
      Reveal(p, from, to, t, Band(p, reach), p.Reversed, out, [&](int x, int y) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f - cy;
        return std::min(std::hypot(px - cx / 2, py), std::hypot(px - 1.5f * cx, py)) / reach;
      });
      return;
    }
    case TLookShape::lkDiagonal:
    case TLookShape::lkDiagonalBack: {
      const float len = float(w + h);
      const bool back = p.Look->Shape == TLookShape::lkDiagonalBack;
      Reveal(p, from, to, t, Band(p, len), p.Reversed, out,
             [&](int x, int y) { return float((back ? w - 1 - x : x) + y) / len; });
      return;
    }
    case TLookShape::lkFuse: {
      const int cell = p.Look->Cell, cols = (w + cell - 1) / cell;
      Reveal(p, from, to, t, 0, p.Reversed, out, [&](int x, int y) {
        const uint32_t k = uint32_t((y / cell) * cols + x / cell);
        return float(Hash(k ^ (p.Seed * 0x9E3779B9u)) >> 8) / float(1 << 24);
      });
      return;
    }
    case TLookShape::lkRows:
      Reveal(p, from, to, t, Band(p, float(w)), p.Reversed, out,
             [&](int x, int y) { return float(y % 2 ? w - 1 - x : x) / float(w); });
      return;
    case TLookShape::lkColumns:
      Reveal(p, from, to, t, Band(p, float(h)), p.Reversed, out,
             [&](int x, int y) { return float(x % 2 ? h - 1 - y : y) / float(h); });
      return;
    case TLookShape::lkClock:
    case TLookShape::lkClockBack:
    case TLookShape::lkFan: {
      const TLookShape shape = p.Look->Shape;
      Reveal(p, from, to, t, Band(p, float(w + h)), p.Reversed, out, [&](int x, int y) {
        // Clockwise on screen from twelve o'clock (y grows downwards).
        const float a = std::atan2(float(x) + 0.5f - cx, cy - float(y) - 0.5f);
        if (shape == TLookShape::lkFan) return std::fabs(a) / kPi;
        const float turn = (a < 0 ? a + 2 * kPi : a) / (2 * kPi);
        return shape == TLookShape::lkClock ? turn : kAlmostOne - std::min(turn, kAlmostOne);
      });
      return;
    }
    case TLookShape::lkCornerSweep:
      Reveal(p, from, to, t, Band(p, float(w + h)), p.Reversed, out,
             [&](int x, int y) { return std::atan2(float(y) + 0.5f, float(x) + 0.5f) / (kPi / 2); });
      return;
    default:
      Move(p, from, to, t, out);
      return;
  }
}

template <TTransitionKind kind>
void RenderKind(const TTransition& e, const TBitmap32& from, const TBitmap32& to, double progress, TBitmap32& out) {
  RenderPass(PassOf(e, kind, false), from, to, progress, out);
}

}  // namespace

void RenderBlend(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkBlend>(e, f, t, p, o);
}
void RenderBlock(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkBlock>(e, f, t, p, o);
}
void RenderBlur(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkBlur>(e, f, t, p, o);
}
void RenderCircle(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkCircle>(e, f, t, p, o);
}
void RenderDiagonal(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkDiagonal>(e, f, t, p, o);
}
void RenderDrip(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkDrip>(e, f, t, p, o);
}
void RenderFuse(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkFuse>(e, f, t, p, o);
}
void RenderInterlaced(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkInterlaced>(e, f, t, p, o);
}
void RenderPage(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkPage>(e, f, t, p, o);
}
void RenderPixelate(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkPixelate>(e, f, t, p, o);
}
void RenderPush(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkPush>(e, f, t, p, o);
}
void RenderRadial(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkRadial>(e, f, t, p, o);
}
void RenderRoll(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkRoll>(e, f, t, p, o);
}
void RenderSlide(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkSlide>(e, f, t, p, o);
}
void RenderWaterfall(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkWaterfall>(e, f, t, p, o);
}
void RenderWipe(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkWipe>(e, f, t, p, o);
}
void RenderBmpMask(const TTransition& e, const TBitmap32& f, const TBitmap32& t, double p, TBitmap32& o) {
  RenderKind<K::tkBmpMask>(e, f, t, p, o);
}

TTransitionRenderer RendererFor(TTransitionKind kind) {
  switch (kind) {
    case K::tkBlend:
      return RenderBlend;
    case K::tkBlock:
      return RenderBlock;
    case K::tkBlur:
      return RenderBlur;
    case K::tkCircle:
      return RenderCircle;
    case K::tkDiagonal:
      return RenderDiagonal;
    case K::tkDrip:
      return RenderDrip;
    case K::tkFuse:
      return RenderFuse;
    case K::tkInterlaced:
      return RenderInterlaced;
    case K::tkPage:
      return RenderPage;
    case K::tkPixelate:
      return RenderPixelate;
    case K::tkPush:
      return RenderPush;
    case K::tkRadial:
      return RenderRadial;
    case K::tkRoll:
      return RenderRoll;
    case K::tkSlide:
      return RenderSlide;
    case K::tkWaterfall:
      return RenderWaterfall;
    case K::tkWipe:
      return RenderWipe;
    case K::tkBmpMask:
      return RenderBmpMask;
    case K::tkFlickerFree:
      break;
  }
  return nullptr;
}

void RenderTransition(const TTransition& entry, const TBitmap32& from, const TBitmap32& to, double progress,
                      TBitmap32& out, TTransitionCache* cache) {
  if (entry.Kind() == K::tkFlickerFree) {
    CopyPicture(progress >= 1 ? to : from, out);
    return;
  }
  if (entry.Passes() == 1) {
    RenderPass(PassOf(entry, entry.Kind(), false), from, to, progress, out, cache ? &cache->Passes[0] : nullptr);
    return;
  }
  // Two passes meet in the second-pass colour: old to it, then it to new, direction reversed.
  TBitmap32 solid(from.Width(), from.Height());
  solid.Clear(Color32FromColor(entry.Pass2Options.UseSolidColor ? entry.Pass2Options.SolidColor : clBlack));
  if (progress < 0.5)
    RenderPass(PassOf(entry, entry.Kind(), false), from, solid, progress * 2, out, cache ? &cache->Passes[0] : nullptr);
  else
    RenderPass(PassOf(entry, entry.Kind(), true), solid, to, progress * 2 - 1, out,
               cache ? &cache->Passes[1] : nullptr);
}
