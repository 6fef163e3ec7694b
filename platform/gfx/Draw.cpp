/*
 * Fills, outlines and stippled lines written straight into a bitmap's pixels. Solid lines and
 * frames reduce to FillRect, which clips once and then stores whole rows. Stippled shapes go
 * through StippledRun, which combines pixel by pixel and moves the caller's TStipple on for
 * clipped pixels too, so the order of the runs decides where the pattern falls.
 */
#include "platform/gfx/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Math.h"
#include "platform/gfx/Blend.h"

namespace {

TRect ClipTo(const TBitmap32& bmp, const TRect& r) { return IntersectRect(r, bmp.ClipArea()); }

// count pixels from (x, y) in steps of (dx, dy) (one of them 0, the other +-1); only the part
// inside the clip area is touched, the rest just advances the stipple.
void StippledRun(TBitmap32& bmp, int32_t x, int32_t y, int32_t dx, int32_t dy, int64_t count, TStipple& st) {
  if (count <= 0 || st.Pattern.empty()) return;
  const TRect c = bmp.ClipArea();
  int64_t first = 0, last = -1;  // the steps inside the clip area
  // Tests the coordinate that stays fixed along the run; when it lies outside the clip area, the
  // step range stays empty.
  const bool across = dx != 0 ? (y >= c.Top && y < c.Bottom) : (x >= c.Left && x < c.Right);
  if (across) {
    const int64_t start = dx != 0 ? x : y, step = dx != 0 ? dx : dy;
    const int64_t lo = dx != 0 ? c.Left : c.Top, hi = (dx != 0 ? c.Right : c.Bottom) - 1;
    // start + i * step within lo..hi
    int64_t a = step > 0 ? lo - start : start - hi, b = step > 0 ? hi - start : start - lo;
    // From x = -3 rightwards, 10 pixels with a clip of 0..5 (5 exclusive): a = 3 and b = 7, so 3
    // steps are skipped, 5 drawn and 2 skipped. The 64-bit sums hold for far-off coordinates.
    first = std::max<int64_t>(a, 0);
    last = std::min<int64_t>(b, count - 1);
  }
  if (last < first) {
    st.Skip(count);
    return;
  }
  st.Skip(first);
  for (int64_t i = first; i <= last; ++i) {
    TColor32& d = bmp.ScanLine(int32_t(y + i * dy))[x + i * dx];
    const TColor32 s = st.Next();
    d = bmp.CombineMode == TCombineMode::cmMerge ? MergeReg(s, d) : BlendReg(s, d);
  }
  st.Skip(count - 1 - last);
}

}  // namespace

void FillRect(TBitmap32& bmp, const TRect& r, TColor32 c) {
  const TRect o = ClipTo(bmp, r);
  // The colour replaces the pixel, alpha included; an empty overlap leaves the loop with no rows.
  for (int32_t y = o.Top; y < o.Bottom; ++y) std::fill(bmp.ScanLine(y) + o.Left, bmp.ScanLine(y) + o.Right, c);
}

void FillRectBlend(TBitmap32& bmp, const TRect& r, TColor32 c) {
  const TRect o = ClipTo(bmp, r);
  const size_t n = size_t(o.Width());
  for (int32_t y = o.Top; y < o.Bottom; ++y) {
    if (bmp.CombineMode == TCombineMode::cmMerge) {
      MergeMem(c, bmp.ScanLine(y) + o.Left, n);
    } else {
      BlendMem(c, bmp.ScanLine(y) + o.Left, n);
    }
  }
}

void HorzLine(TBitmap32& bmp, int32_t x1, int32_t y, int32_t x2, TColor32 c) {
  if (x2 < x1) std::swap(x1, x2);
  // The inclusive end becomes an exclusive edge: 2..4 gives Right = 5, three pixels.
  FillRect(bmp, TRect(x1, y, x2 + 1, y + 1), c);
}

void VertLine(TBitmap32& bmp, int32_t x, int32_t y1, int32_t y2, TColor32 c) {
  if (y2 < y1) std::swap(y1, y2);
  FillRect(bmp, TRect(x, y1, x + 1, y2 + 1), c);
}

void FrameRect(TBitmap32& bmp, const TRect& r, TColor32 c) {
  if (r.IsEmpty()) return;
  HorzLine(bmp, r.Left, r.Top, r.Right - 1, c);
  if (r.Bottom - 1 > r.Top) HorzLine(bmp, r.Left, r.Bottom - 1, r.Right - 1, c);
  // The sides leave out the corner rows already drawn. A frame 3 rows high gets sides on its
  // middle row only, and one 2 rows high gets none.
  if (r.Bottom - 2 > r.Top) {
    VertLine(bmp, r.Left, r.Top + 1, r.Bottom - 2, c);
    if (r.Right - 1 > r.Left) VertLine(bmp, r.Right - 1, r.Top + 1, r.Bottom - 2, c);
  }
}

TColor32 TStipple::Next() {
  if (Pattern.empty()) return TColor32();
  const float len = float(Pattern.size());
  // Counter is public, so a value out of range, NaN included, restarts the pattern before it is
  // used as an index.
  if (!(Counter >= 0 && Counter < len)) Counter = 0;
  const TColor32 c = Pattern[size_t(std::clamp(Trunc(Counter), 0, int32_t(Pattern.size()) - 1))];
  Counter += Step;
  // Keeps the fraction when wrapping: with 4 colours, 3.5 plus a step of 1 becomes 4.5 and then
  // 0.5.
  if (Counter >= len) Counter -= len * float(Trunc(Counter / len));
  if (Counter < 0) Counter = 0;
  return c;
}

void TStipple::Skip(int64_t n) {
  if (n <= 0 || Pattern.empty()) return;
  const double len = double(Pattern.size());
  // One multiplication covers any distance, so a long clipped stretch costs no loop. From 1 with
  // step 1 and 4 colours, 10 steps give 11, which wraps to 3.
  double c = (Counter >= 0 && Counter < len ? double(Counter) : 0.0) + double(n) * double(Step);
  c -= len * std::floor(c / len);
  Counter = c >= 0 && c < len ? float(c) : 0;
}

void FrameRectStippled(TBitmap32& bmp, const TRect& r, TStipple& st) {
  if (r.IsEmpty() || st.Pattern.empty()) return;
  const int32_t l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  // Going round four sides would cross the same pixels twice and blend them twice.
  if (l == rr || t == b) {  // a line: walk it once
    if (t == b)
      StippledRun(bmp, l, t, 1, 0, int64_t(rr) - l + 1, st);
    else
      StippledRun(bmp, l, t, 0, 1, int64_t(b) - t + 1, st);
    return;
  }
  // Each run stops one pixel short of the corner, where the next run begins, so no corner is
  // blended twice. A 5 x 4 frame takes 4 + 3 + 4 + 3 = 14 pixels.
  StippledRun(bmp, l, t, 1, 0, int64_t(rr) - l, st);
  StippledRun(bmp, rr, t, 0, 1, int64_t(b) - t, st);
  StippledRun(bmp, rr, b, -1, 0, int64_t(rr) - l, st);
  StippledRun(bmp, l, b, 0, -1, int64_t(b) - t, st);
}

void HorzLineStippled(TBitmap32& bmp, int32_t x1, int32_t y, int32_t x2, TStipple& st) {
  // The difference is taken in 64 bits, and the 1 counts both ends: 5 to 3 is three pixels walked
  // leftwards.
  StippledRun(bmp, x1, y, x2 >= x1 ? 1 : -1, 0, std::abs(int64_t(x2) - x1) + 1, st);
}

void VertLineStippled(TBitmap32& bmp, int32_t x, int32_t y1, int32_t y2, TStipple& st) {
  StippledRun(bmp, x, y1, 0, y2 >= y1 ? 1 : -1, std::abs(int64_t(y2) - y1) + 1, st);
}
