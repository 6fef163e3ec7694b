#include "platform/gfx/SoftShadow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Blend.h"

namespace {

// One box blur pass of radius r along rows (stride 1) or columns, on a plane of bytes; the
// window is cut at the plane's edges and averaged over the pixels it holds.
void BoxPass(std::vector<uint8_t>& plane, int32_t w, int32_t h, int32_t r, bool horizontal) {
  const int32_t len = horizontal ? w : h, lines = horizontal ? h : w;
  const size_t step = horizontal ? 1 : size_t(w);
  std::vector<uint8_t> line(static_cast<size_t>(len));
  for (int32_t l = 0; l < lines; ++l) {
    uint8_t* p = plane.data() + (horizontal ? size_t(l) * size_t(w) : size_t(l));
    for (int32_t i = 0; i < len; ++i) line[size_t(i)] = p[size_t(i) * step];
    uint32_t sum = 0;
    int32_t lo = 0, hi = -1;  // current window [lo, hi]
    for (int32_t i = 0; i < len; ++i) {
      const int32_t wantHi = std::min(len - 1, i + r), wantLo = std::max(0, i - r);
      while (hi < wantHi) sum += line[size_t(++hi)];
      while (lo < wantLo) sum -= line[size_t(lo++)];
      const uint32_t n = uint32_t(hi - lo + 1);
      p[size_t(i) * step] = uint8_t((sum + n / 2) / n);
    }
  }
}

// Three box passes each way: close to a Gaussian of the radius.
void BlurPlane(std::vector<uint8_t>& plane, int32_t w, int32_t h, int32_t radius) {
  if (radius <= 0) return;
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(plane, w, h, radius, true);
    BoxPass(plane, w, h, radius, false);
  }
}

}  // namespace

void SoftShadow(TBitmap32& bmp, int32_t radius, int32_t dx, int32_t dy, TColor32 colour, int32_t intensity, bool grow) {
  if (bmp.Empty()) return;
  radius = std::clamp(radius, 0, 1000);
  intensity = std::clamp(intensity, 0, 100);
  // An offset beyond the largest bitmap only moves the shadow out of reach; holding it there
  // keeps the canvas arithmetic from overflowing.
  dx = std::clamp(dx, -TBitmap32::kMaxSide, TBitmap32::kMaxSide);
  dy = std::clamp(dy, -TBitmap32::kMaxSide, TBitmap32::kMaxSide);
  const int32_t w0 = bmp.Width(), h0 = bmp.Height();
  // Canvas and where the picture and its shadow sit on it.
  int32_t w = w0, h = h0, px = 0, py = 0;
  if (grow) {
    w = w0 + 2 * radius + std::abs(dx);
    h = h0 + 2 * radius + std::abs(dy);
    px = radius + (dx < 0 ? -dx : 0);
    py = radius + (dy < 0 ? -dy : 0);
  }
  TBitmap32 out;
  if (!out.SetSize(w, h)) return;
  // The shadow's mask: the picture's alpha at its offset place, then blurred.
  std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
  const int32_t sx = px + dx, sy = py + dy;
  for (int32_t y = 0; y < h0; ++y) {
    const int32_t ty = sy + y;
    if (ty < 0 || ty >= h) continue;
    const TColor32* s = bmp.ScanLine(y);
    for (int32_t x = 0; x < w0; ++x) {
      const int32_t tx = sx + x;
      if (tx >= 0 && tx < w) mask[size_t(ty) * size_t(w) + size_t(tx)] = s[x].A();
    }
  }
  BlurPlane(mask, w, h, radius);
  const uint32_t strength = MulDiv255(colour.A(), uint32_t(intensity * 255 + 50) / 100);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = out.ScanLine(y);
    const uint8_t* m = mask.data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) d[x] = SetAlpha(colour, uint8_t(MulDiv255(m[x], strength)));
  }
  for (int32_t y = 0; y < h0; ++y) {
    const int32_t ty = py + y;
    if (ty < 0 || ty >= h) continue;
    const int32_t x0 = std::max(0, px), x1 = std::min(w, px + w0);
    if (x0 < x1) MergeLine(bmp.ScanLine(y) + (x0 - px), out.ScanLine(ty) + x0, size_t(x1 - x0));
  }
  out.DrawMode = bmp.DrawMode;
  out.CombineMode = bmp.CombineMode;
  out.MasterAlpha = bmp.MasterAlpha;
  out.Resampler = bmp.Resampler;
  out.EdgeMode = bmp.EdgeMode;
  bmp = std::move(out);
}

void InnerShadow(TBitmap32& bmp, int32_t radius, int32_t dx, int32_t dy, TColor32 colour, int32_t intensity) {
  if (bmp.Empty()) return;
  radius = std::clamp(radius, 0, 1000);
  intensity = std::clamp(intensity, 0, 100);
  const int32_t w = bmp.Width(), h = bmp.Height();
  dx = std::clamp(dx, -w, w);
  dy = std::clamp(dy, -h, h);
  // The outside, moved by the offset: what lies beyond the picture counts as outside too.
  std::vector<uint8_t> mask(size_t(w) * size_t(h), 255);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t sy = y - dy;
    if (sy < 0 || sy >= h) continue;
    const TColor32* s = bmp.ScanLine(sy);
    uint8_t* m = mask.data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = x - dx;
      if (sx >= 0 && sx < w) m[x] = uint8_t(255 - s[sx].A());
    }
  }
  BlurPlane(mask, w, h, radius);
  const uint32_t strength = MulDiv255(colour.A(), uint32_t(intensity * 255 + 50) / 100);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = bmp.ScanLine(y);
    const uint8_t* m = mask.data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t a = MulDiv255(m[x], strength);
      if (a == 0 || d[x].A() == 0) continue;
      const auto mix = [a](uint32_t p, uint32_t c) { return (p * (255 - a) + c * a + 127) / 255; };
      d[x] = Color32(uint8_t(mix(d[x].R(), colour.R())), uint8_t(mix(d[x].G(), colour.G())),
                     uint8_t(mix(d[x].B(), colour.B())), d[x].A());
    }
  }
}
