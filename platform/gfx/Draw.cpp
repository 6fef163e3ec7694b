#include "platform/gfx/Draw.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/gfx/Blend.h"

namespace {

TRect ClipTo(const TBitmap32& bmp, const TRect& r) { return IntersectRect(r, bmp.ClipArea()); }

void PutBlended(TBitmap32& bmp, int32_t x, int32_t y, TColor32 c) {
  if (!bmp.ClipRect.Contains(x, y) || x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
  TColor32& d = bmp.ScanLine(y)[x];
  d = bmp.CombineMode == TCombineMode::cmMerge ? MergeReg(c, d) : BlendReg(c, d);
}

}  // namespace

void FillRect(TBitmap32& bmp, const TRect& r, TColor32 c) {
  const TRect o = ClipTo(bmp, r);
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
  if (r.Bottom - 2 > r.Top) {
    VertLine(bmp, r.Left, r.Top + 1, r.Bottom - 2, c);
    if (r.Right - 1 > r.Left) VertLine(bmp, r.Right - 1, r.Top + 1, r.Bottom - 2, c);
  }
}

TColor32 TStipple::Next() {
  if (Pattern.empty()) return TColor32();
  const float len = float(Pattern.size());
  if (!(Counter >= 0 && Counter < len)) Counter = 0;
  const TColor32 c = Pattern[size_t(std::clamp(Trunc(Counter), 0, int32_t(Pattern.size()) - 1))];
  Counter += Step;
  if (Counter >= len) Counter -= len * float(Trunc(Counter / len));
  if (Counter < 0) Counter = 0;
  return c;
}

void FrameRectStippled(TBitmap32& bmp, const TRect& r, TStipple& st) {
  if (r.IsEmpty() || st.Pattern.empty()) return;
  const int32_t l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  if (l == rr || t == b) {  // a line: walk it once
    for (int32_t y = t; y <= b; ++y)
      for (int32_t x = l; x <= rr; ++x) PutBlended(bmp, x, y, st.Next());
    return;
  }
  for (int32_t x = l; x < rr; ++x) PutBlended(bmp, x, t, st.Next());
  for (int32_t y = t; y < b; ++y) PutBlended(bmp, rr, y, st.Next());
  for (int32_t x = rr; x > l; --x) PutBlended(bmp, x, b, st.Next());
  for (int32_t y = b; y > t; --y) PutBlended(bmp, l, y, st.Next());
}
