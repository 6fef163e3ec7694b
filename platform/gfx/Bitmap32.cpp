/*
 * Storage, sizing and whole-picture turns for the bitmap. Both sizing calls end in Allocate, which
 * replaces or refills FBits and sets FWidth, FHeight and ClipRect to match. Row addresses are
 * worked out from FWidth, so store and sizes have to change together; moves and quarter turns keep
 * that match themselves. The QImage views borrow FBits, while FromQImage and ToQImage copy pixels.
 */
#include "platform/gfx/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <utility>

TBitmap32::TBitmap32(TBitmap32&& o) noexcept { *this = std::move(o); }

TBitmap32& TBitmap32::operator=(TBitmap32&& o) noexcept {
  if (this == &o) return *this;
  FBits = std::move(o.FBits);
  // A moved-from vector is empty, so the sizes go to zero with it and the source stays a valid
  // empty bitmap.
  FWidth = std::exchange(o.FWidth, 0);
  FHeight = std::exchange(o.FHeight, 0);
  ClipRect = std::exchange(o.ClipRect, TRect());
  DrawMode = o.DrawMode;
  CombineMode = o.CombineMode;
  MasterAlpha = o.MasterAlpha;
  Resampler = o.Resampler;
  EdgeMode = o.EdgeMode;
  return *this;
}

bool TBitmap32::SizeAllowed(int64_t w, int64_t h) {
  // The sides are tested before the product, so w * h reaches at most 16384 * 16384 = 268,435,456.
  return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

bool TBitmap32::SetSize(int32_t w, int32_t h) { return Allocate(w, h, true); }

bool TBitmap32::SetSizeForOverwrite(int32_t w, int32_t h) { return Allocate(w, h, false); }

bool TBitmap32::Allocate(int32_t w, int32_t h, bool fill) {
  const bool ok = SizeAllowed(w, h);
  if (!ok) w = h = 0;
  // One zero side empties both: 0 x 5 becomes 0 x 0 and still succeeds, while a refused size ends
  // at 0 x 0 with false.
  if (w == 0 || h == 0) w = h = 0;
  const size_t n = size_t(w) * size_t(h);
  // An unchanged size keeps the store, and without fill the old pixels remain in it.
  if (w == FWidth && h == FHeight) {
    if (fill) std::fill(FBits.begin(), FBits.end(), TColor32());
  } else if (fill && n >= FBits.capacity() / 2) {
    FBits.assign(n, TColor32());
    if (n == 0) FBits.shrink_to_fit();
  } else if (fill) {
    // Far smaller than the store: a fresh one, so a layer shrunk from a large picture does not
    // keep holding the large picture's memory.
    decltype(FBits) bits(n, TColor32());
    FBits = std::move(bits);
  } else {
    // A fresh store rather than a resized one: no old pixels are copied over.
    decltype(FBits) bits;
    // The allocator's no-argument construct writes nothing, so these pixels are indeterminate
    // until the caller stores them.
    bits.resize(n);
    FBits = std::move(bits);
  }
  FWidth = w;
  FHeight = h;
  ClipRect = BoundsRect();
  return ok;
}

TColor32 TBitmap32::PixelS(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return TColor32();
  return Pixel(x, y);
}

void TBitmap32::SetPixelS(int32_t x, int32_t y, TColor32 c) {
  // ClipRect is a public field and may reach past the bitmap, hence the separate bounds test.
  if (ClipRect.Contains(x, y) && x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 c) { std::fill(FBits.begin(), FBits.end(), c); }

QImage TBitmap32::View() {
  if (Empty()) return QImage();
  return QImage(reinterpret_cast<uchar*>(FBits.data()), FWidth, FHeight, FWidth * 4, QImage::Format_ARGB32);
}

QImage TBitmap32::View() const {
  if (Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(FBits.data()), FWidth, FHeight, FWidth * 4, QImage::Format_ARGB32);
}

bool TBitmap32::FromQImage(const QImage& image) {
  // The size is checked before any conversion, so an oversized image costs no second copy. The
  // image must not be a view of this bitmap, because SetSize clears or replaces the pixels before
  // they are read.
  if (!SetSize(image.width(), image.height())) return false;
  if (Empty()) return true;
  const QImage src = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  if (src.isNull()) {  // the conversion found no memory
    SetSize(0, 0);
    return false;
  }
  // Copied by rows because a QImage's stride may be wider than its pixels.
  for (int32_t y = 0; y < FHeight; ++y) std::memcpy(ScanLine(y), src.constScanLine(y), size_t(FWidth) * 4);
  return true;
}

QImage TBitmap32::ToQImage() const { return View().copy(); }

void TBitmap32::Rotate90() {
  if (Empty()) return;
  // Clockwise: source (x, y) lands at (H-1-y, x) of a H x W bitmap.
  decltype(FBits) out(FBits.size());  // every pixel is written below
  const int32_t w = FWidth, h = FHeight;
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* s = ScanLine(y);
    // Row y becomes column h-1-y, and stepping by h goes down one row of the new picture. In a 3 x
    // 2 bitmap, (2, 0) goes to index 1 + 2*2 = 5, which is (1, 2).
    TColor32* d = out.data() + (h - 1 - y);
    for (int32_t x = 0; x < w; ++x) d[size_t(x) * size_t(h)] = s[x];
  }
  // Swapped only after the loop, since ScanLine still needs the old width while reading.
  FBits.swap(out);
  std::swap(FWidth, FHeight);
  ClipRect = BoundsRect();
}

void TBitmap32::Rotate270() {
  if (Empty()) return;
  // Counter-clockwise: source (x, y) lands at (y, W-1-x).
  decltype(FBits) out(FBits.size());  // every pixel is written below
  const int32_t w = FWidth, h = FHeight;
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* s = ScanLine(y);
    // Row y becomes column y, filled from the bottom up: in a 3 x 2 bitmap, (0, 0) goes to index
    // 2*2 = 4, which is (0, 2).
    TColor32* d = out.data() + y;
    for (int32_t x = 0; x < w; ++x) d[size_t(w - 1 - x) * size_t(h)] = s[x];
  }
  FBits.swap(out);
  std::swap(FWidth, FHeight);
  ClipRect = BoundsRect();
}

void TBitmap32::Rotate180() {
  // With no padding between rows, reversing the whole store mirrors both axes at once.
  std::reverse(FBits.begin(), FBits.end());
  ClipRect = BoundsRect();
}

void TBitmap32::FlipHorz() {
  for (int32_t y = 0; y < FHeight; ++y) std::reverse(ScanLine(y), ScanLine(y) + FWidth);
  ClipRect = BoundsRect();
}

void TBitmap32::FlipVert() {
  // The middle row of an odd height stays put, and an empty bitmap starts with z = -1 and does
  // nothing.
  for (int32_t y = 0, z = FHeight - 1; y < z; ++y, --z)
    std::swap_ranges(ScanLine(y), ScanLine(y) + FWidth, ScanLine(z));
  ClipRect = BoundsRect();
}
