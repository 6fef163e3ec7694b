/*
 * Holds a picture as a colour plane plus an optional alpha plane and converts it to and from
 * QImage. Allocate sets size, format and the zeroed colour plane together, and the row and pixel
 * accessors compute their offsets from those fields without range checks, so it has to succeed
 * with a non-empty size before they are used. FromQImage goes through Allocate first, so the old
 * picture is gone even when the new size is refused.
 */
#include "platform/imageio/IEBitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Bitmap32.h"

bool TIEBitmap::Allocate(int32_t w, int32_t h, TIEPixelFormat f) {
  FreeImage();
  if (!TBitmap32::SizeAllowed(w, h) || f == TIEPixelFormat::ieNull) return false;
  // A zero side counts as success but leaves the bitmap empty with format ieNull, so callers need
  // Empty() besides the result.
  if (w == 0 || h == 0) return true;
  FWidth = w;
  FHeight = h;
  FFormat = f;
  // RowLen() multiplies FWidth by the bytes of FFormat, so both must be set before this line.
  FPixels.assign(size_t(RowLen()) * size_t(h), 0);
  return true;
}

void TIEBitmap::FreeImage() {
  FWidth = FHeight = 0;
  FFormat = TIEPixelFormat::ieNull;
  FPixels.clear();
  FPixels.shrink_to_fit();
  RemoveAlphaChannel();
}

// Calling this non-const form even just to read creates the plane, after which HasAlphaChannel()
// is true.
uint8_t* TIEBitmap::AlphaScanLine(int32_t y) {
  if (FAlpha.empty()) FAlpha.assign(size_t(FWidth) * size_t(FHeight), 255);
  return FAlpha.data() + size_t(y) * size_t(FWidth);
}

const uint8_t* TIEBitmap::AlphaScanLine(int32_t y) const {
  return FAlpha.empty() ? nullptr : FAlpha.data() + size_t(y) * size_t(FWidth);
}

TColor32 TIEBitmap::Pixel(int32_t x, int32_t y) const {
  const uint8_t* p = ScanLine(y);
  const uint8_t a = Alpha(x, y);
  if (FFormat == TIEPixelFormat::ie8g) return Color32(p[x], p[x], p[x], a);
  p += size_t(x) * 3;
  return Color32(p[2], p[1], p[0], a);
}

void TIEBitmap::SetPixel(int32_t x, int32_t y, TColor32 c) {
  uint8_t* p = ScanLine(y);
  if (FFormat == TIEPixelFormat::ie8g) {
    // The weights add up to 256, so white stays 255: 255 * 256 >> 8 = 255.
    p[x] = uint8_t((c.R() * 61 + c.G() * 174 + c.B() * 21) >> 8);
  } else {
    p += size_t(x) * 3;
    p[0] = c.B();
    p[1] = c.G();
    p[2] = c.R();
  }
  if (!FAlpha.empty()) FAlpha[size_t(y) * size_t(FWidth) + size_t(x)] = c.A();
}

QImage TIEBitmap::ToQImage() const {
  if (Empty()) return QImage();
  if (FFormat == TIEPixelFormat::ie8g && FAlpha.empty()) {
    QImage img(FWidth, FHeight, QImage::Format_Grayscale8);
    if (img.isNull()) return img;
    // Copied row by row because QImage pads its rows to four bytes while ours have no padding.
    for (int32_t y = 0; y < FHeight; ++y) std::memcpy(img.scanLine(y), ScanLine(y), size_t(FWidth));
    return img;
  }
  QImage img(FWidth, FHeight, FAlpha.empty() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (img.isNull()) return img;
  for (int32_t y = 0; y < FHeight; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int32_t x = 0; x < FWidth; ++x) d[x] = Pixel(x, y).argb;
  }
  return img;
}

bool TIEBitmap::FromQImage(const QImage& image) {
  const bool gray = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
  if (!Allocate(image.width(), image.height(), gray ? TIEPixelFormat::ie8g : TIEPixelFormat::ie24RGB)) return false;
  if (Empty()) return true;
  if (gray) {
    const QImage src = image.convertToFormat(QImage::Format_Grayscale8);
    for (int32_t y = 0; y < FHeight; ++y) std::memcpy(ScanLine(y), src.constScanLine(y), size_t(FWidth));
    return true;
  }
  const QImage src = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int32_t y = 0; y < FHeight; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
    uint8_t* d = ScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x, d += 3) {
      d[0] = uint8_t(s[x]);
      d[1] = uint8_t(s[x] >> 8);
      d[2] = uint8_t(s[x] >> 16);
    }
    if (image.hasAlphaChannel()) {
      // The first call creates the whole plane as opaque; each row is then overwritten with the
      // image's alpha.
      uint8_t* a = AlphaScanLine(y);
      for (int32_t x = 0; x < FWidth; ++x) a[x] = uint8_t(s[x] >> 24);
    }
  }
  return true;
}
