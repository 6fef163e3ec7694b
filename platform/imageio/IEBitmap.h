#pragma once
// TIEBitmap: the picture buffer of the thumbnail loader and of the shadow and colour routines
// that work on 24-bit colour plus a separate alpha plane (our stand-in for the picture library's
// bitmap). Colour rows are B,G,R per pixel (ie24RGB) or one grey byte per pixel (ie8g), top-down,
// without padding. The alpha plane is optional; without one the picture is opaque.

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/core/Types.h"

enum class TIEPixelFormat { ieNull, ie8g, ie24RGB };

class TIEBitmap {
 public:
  TIEBitmap() = default;
  TIEBitmap(int32_t w, int32_t h, TIEPixelFormat f = TIEPixelFormat::ie24RGB) { Allocate(w, h, f); }
  TIEBitmap(const TIEBitmap&) = default;
  TIEBitmap& operator=(const TIEBitmap&) = default;
  TIEBitmap(TIEBitmap&&) noexcept = default;
  TIEBitmap& operator=(TIEBitmap&&) noexcept = default;

  // Black, no alpha plane. Sizes over the bitmap cap (TBitmap32::SizeAllowed) are refused: the
  // bitmap becomes empty and the result is false.
  bool Allocate(int32_t w, int32_t h, TIEPixelFormat f = TIEPixelFormat::ie24RGB);
  void FreeImage();

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TIEPixelFormat PixelFormat() const { return FFormat; }
  int32_t BytesPerPixel() const {
    return FFormat == TIEPixelFormat::ie24RGB ? 3 : FFormat == TIEPixelFormat::ie8g ? 1 : 0;
  }
  int32_t RowLen() const { return FWidth * BytesPerPixel(); }

  uint8_t* ScanLine(int32_t y) { return FPixels.data() + size_t(y) * size_t(RowLen()); }
  const uint8_t* ScanLine(int32_t y) const { return FPixels.data() + size_t(y) * size_t(RowLen()); }

  bool HasAlphaChannel() const { return !FAlpha.empty(); }
  // The alpha plane's row; the plane is made fully opaque on first use.
  uint8_t* AlphaScanLine(int32_t y);
  const uint8_t* AlphaScanLine(int32_t y) const;  // nullptr without an alpha plane
  void RemoveAlphaChannel() {
    FAlpha.clear();
    FAlpha.shrink_to_fit();
  }
  uint8_t Alpha(int32_t x, int32_t y) const {
    return FAlpha.empty() ? 255 : FAlpha[size_t(y) * size_t(FWidth) + size_t(x)];
  }

  // Unchecked colour access with the alpha plane (opaque without one).
  TColor32 Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor32 c);  // writes alpha only when a plane exists

  // A deep copy as QImage: Format_RGB888-like colours become Format_ARGB32 (alpha kept) or
  // Format_RGB32; grey stays Format_Grayscale8 (alpha plane applied as ARGB32 then).
  QImage ToQImage() const;
  // Copies any QImage: grey images become ie8g, others ie24RGB, with an alpha plane when the
  // image has one. False (and empty) over the cap.
  bool FromQImage(const QImage& image);

  void Assign(const TIEBitmap& source) { *this = source; }

 private:
  int32_t FWidth = 0, FHeight = 0;
  TIEPixelFormat FFormat = TIEPixelFormat::ieNull;
  std::vector<uint8_t> FPixels;
  std::vector<uint8_t> FAlpha;
};
