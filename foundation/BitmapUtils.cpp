#include "foundation/BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "foundation/Helpers.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/SoftShadow.h"
#include "platform/gfx/Transfer.h"

namespace {

inline uint8_t ClampByte(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// Picture moved into a transparent canvas grown by a on every side; the modes stay, the
// resampler becomes draft.
void GrowByMargin(TBitmap32& bmp, int32_t a) {
  TBitmap32 grown;
  if (!grown.SetSize(bmp.Width() + 2 * a, bmp.Height() + 2 * a)) return;
  CopyRect(bmp, bmp.BoundsRect(), grown, a, a);
  grown.DrawMode = bmp.DrawMode;
  grown.CombineMode = bmp.CombineMode;
  grown.MasterAlpha = bmp.MasterAlpha;
  grown.EdgeMode = bmp.EdgeMode;
  grown.Resampler = TResamplerType::rtDraft;
  bmp = std::move(grown);
}

// src stretched to w x h with src's resampler, copied as it is.
TBitmap32 Stretched(const TBitmap32& src, int32_t w, int32_t h) {
  TBitmap32 out;
  out.SetSize(w, h);
  if (!out.Empty() && !src.Empty()) StretchTransfer(src, src.BoundsRect(), out, out.BoundsRect(), src.Resampler);
  return out;
}

}  // namespace

bool ResizeBitmap32(TBitmap32* bmp, int32_t width, int32_t height, bool fit, TResamplerType resampler) {
  if (!bmp) return false;
  if (bmp->Width() == width && bmp->Height() == height) return true;
  TBitmap32 copy = std::move(*bmp);  // *bmp keeps its modes; its pixels go with the copy
  copy.CombineMode = TCombineMode::cmMerge;
  if (resampler != TResamplerType::rtNearest) copy.Resampler = resampler;
  if (fit) {
    const TRect r = FitRectAligned(TRect(0, 0, width, height), copy.Width(), copy.Height(), 2, 2);
    width = r.Width() - r.Width() % 2;
    height = r.Height() - r.Height() % 2;
  }
  // Merging onto a cleared bitmap equals a plain copy; the direct path then writes every
  // pixel, so the new bitmap needs no clearing first.
  const bool direct = copy.MasterAlpha == 255 && !copy.ClipArea().IsEmpty();
  const int32_t w = std::max(width, 0), h = std::max(height, 0);
  if (!(direct ? bmp->SetSizeForOverwrite(w, h) : bmp->SetSize(w, h))) return false;
  if (bmp->Empty()) return true;
  if (copy.Empty()) {
    bmp->Clear();
    return true;
  }
  if (direct) copy.DrawMode = TDrawMode::dmOpaque;
  DrawTo(copy, copy.ClipRect, *bmp, TRect(0, 0, width, height));
  return true;
}

void FitImageSize(float bw, float bh, float iw, float ih, float& ow, float& oh) {
  ow = bw;
  oh = bh;
  if (bw <= 0 || bh <= 0 || iw <= 0 || ih <= 0) return;
  if (iw > ih) {
    ow = bw;
    oh = ih * (bw / iw);
    if (oh > bh) {
      const float k = bh / oh;
      ow *= k;
      oh *= k;
    }
  } else {
    ow = iw * (bh / ih);
    oh = bh;
    if (ow > bw) {
      const float k = bw / ow;
      ow *= k;
      oh *= k;
    }
  }
}

TRect FloatRectToRect(const TFloatRect& r) {
  return TRect(Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom));
}

TFloatRect RotateRect90(const TFloatRect& r) {
  const float w = r.Right - r.Left, h = r.Bottom - r.Top;
  TFloatRect o;
  o.Left = r.Left + (w - h) / 2;
  o.Top = r.Top + (h - w) / 2;
  o.Right = o.Left + h;
  o.Bottom = o.Top + w;
  return o;
}

void ApplyMaskToAlpha(TBitmap32& bmp, const TBitmap32& mask, bool inverse) {
  // Only the overlap: a mask of another size must not read or write past either bitmap.
  const int32_t w = std::min(bmp.Width(), mask.Width()), h = std::min(bmp.Height(), mask.Height());
  for (int32_t y = 0; y < h; ++y) {
    TColor32* d = bmp.ScanLine(y);
    const TColor32* m = mask.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = (uint32_t(m[x].R()) * 61 + uint32_t(m[x].G()) * 174 + uint32_t(m[x].B()) * 21) >> 8;
      if (inverse) v = 255 - v;
      if (v < d[x].A()) d[x] = SetAlpha(d[x], uint8_t(v));
    }
  }
}

void DrawSolidFrame(TBitmap32& bmp, TColor32 colour, float percent) {
  if (percent < 1) return;
  const int32_t w = bmp.Width(), h = bmp.Height();
  const int32_t a = Round(double(percent) * double((w + h) / 2) / 100);
  if (a < 1 || a > TBitmap32::kMaxSide) return;  // a margin past the size cap cannot be made
  GrowByMargin(bmp, a);
  if (bmp.Width() != w + 2 * a) return;  // refused by the size cap
  const int32_t nw = bmp.Width(), nh = bmp.Height();
  const TRect saved = bmp.ClipRect;
  bmp.ClipRect = bmp.BoundsRect();
  FillRect(bmp, TRect(0, 0, nw, a), colour);
  FillRect(bmp, TRect(0, nh - a, nw, nh), colour);
  FillRect(bmp, TRect(0, a, a, nh - a), colour);
  FillRect(bmp, TRect(nw - a, a, nw, nh - a), colour);
  bmp.ClipRect = saved;
}

void DrawTiledFrame(TBitmap32& bmp, const TBitmap32& border, float percent) {
  if (percent < 1 || border.Empty()) return;
  const int32_t w0 = bmp.Width(), h0 = bmp.Height();
  const int32_t a = Round(double(percent) * (double(w0 + h0) / 2) / 100);
  if (a < 1 || a > TBitmap32::kMaxSide) return;
  GrowByMargin(bmp, a);
  if (bmp.Width() != w0 + 2 * a) return;
  const int32_t nw = bmp.Width(), nh = bmp.Height();

  const int32_t nX = std::max(1, int32_t(std::ceil(double(w0) / a)));
  const int32_t nY = std::max(1, int32_t(std::ceil(double(h0) / a)));
  const double tx = double(w0) / nX, ty = double(h0) / nY;

  const TBitmap32 k = Stretched(border, a, a);
  TBitmap32 horz = Stretched(k, Round(tx) + 1, a);
  TBitmap32 vert = Stretched(k, Round(ty) + 1, a);
  vert.Rotate270();

  for (int32_t i = 0; i < nX; ++i) CopyRect(horz, horz.BoundsRect(), bmp, Round(i * tx) + a, 0);
  horz.FlipVert();
  for (int32_t i = 0; i < nX; ++i) CopyRect(horz, horz.BoundsRect(), bmp, Round(i * tx) + a, nh - horz.Height());
  for (int32_t i = 0; i < nY; ++i) CopyRect(vert, vert.BoundsRect(), bmp, 0, Round(i * ty) + a);
  vert.FlipHorz();
  for (int32_t i = 0; i < nY; ++i) CopyRect(vert, vert.BoundsRect(), bmp, nw - vert.Width(), Round(i * ty) + a);

  // The mitred corner: the turned piece below the diagonal, the unturned one above it.
  TBitmap32 corner = k;
  corner.Rotate270();
  for (int32_t y = 0; y < a; ++y)
    for (int32_t x = y + 1; x < a; ++x) corner.SetPixel(x, y, k.Pixel(x, y));
  // Three corners sit one pixel in from the outer edge; existing frames look like that.
  CopyRect(corner, corner.BoundsRect(), bmp, 0, 0);
  corner.Rotate90();
  CopyRect(corner, corner.BoundsRect(), bmp, nw - a - 1, 0);
  corner.Rotate90();
  CopyRect(corner, corner.BoundsRect(), bmp, nw - a, nh - a - 1);
  corner.Rotate90();
  CopyRect(corner, corner.BoundsRect(), bmp, 0, nh - a - 1);
}

void AdjustImageColors(TBitmap32& bmp, int32_t brightness, int32_t contrast, int32_t saturation) {
  // Factors in 64 bits from values limited to where they mean something: below -100 % a factor
  // would turn negative, and huge values would overflow.
  const int64_t b = std::clamp(brightness, -100, 10000), s = std::clamp(saturation, -100, 10000);
  const int64_t kB = Trunc64((double(b) / 100 + 1) * 256);
  const int64_t kS = Trunc64((double(s) / 100 + 1) * 256);
  // 100 is taken as 99, where the slope is still finite. Beyond the slider's range the slope
  // would turn negative (the picture inverted) or blow up, so values are held at -100 and 99.
  const int32_t c = std::clamp(contrast, -100, 99);
  const double k = c > 0 ? 1 / std::cos(c * std::numbers::pi / 200) : std::cos(c * 0.015708);

  uint8_t t[256], l[256];
  int32_t sat[256];
  for (int32_t i = 0; i < 256; ++i) t[i] = uint8_t(Round(std::clamp((i - 170) * k + 170, 0.0, 255.0)));
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t v = ((i - 1) * kB + 256) / 256;
    l[i] = t[ClampByte(v)];
    sat[i] = int32_t(((i + 1) * kS) >> 8);
  }
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    TColor32* p = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      const TColor32 px = p[x];
      const int32_t r = px.R(), g = px.G(), bl = px.B();
      const int32_t m = (r + g + bl) / 3;
      const int32_t d = m - sat[m];
      p[x] = Color32(l[ClampByte(sat[r] + d)], l[ClampByte(sat[g] + d)], l[ClampByte(sat[bl] + d)], px.A());
    }
  }
}

void DrawSoftShadow(TBitmap32& bmp, TColor32 colour, int32_t offset, int32_t radius) {
  if (offset == 0 || bmp.Empty()) return;
  // The shadow takes the colour's RGB only, at full intensity.
  SoftShadow(bmp, radius, offset, offset, SetAlpha(colour, 255), 100, true);
  // Pictures coming back from this path carry alpha plus one (alpha 0 becomes 1); callers
  // have always seen it that way.
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    TColor32* p = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x)
      p[x] = SetAlpha(p[x], uint8_t(std::min<uint32_t>(255, uint32_t(p[x].A()) + 1)));
  }
}
