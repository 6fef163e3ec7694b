#pragma once
// TBitmap32: the program's working picture. Straight (not premultiplied) ARGB pixels, rows
// top-down without padding, byte for byte the layout of QImage::Format_ARGB32, so View() hands
// QPainter the same memory with no copy. Drawing, stretching, blending and transforms live in
// the neighbouring headers of platform/gfx; this class stays small.

#include <QImage>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Types.h"

enum class TDrawMode { dmOpaque, dmBlend };
enum class TCombineMode { cmBlend, cmMerge };
// Ordinals 0..3 are stored in projects (the show's resampler setting): keep the order.
enum class TResamplerType { rtNearest = 0, rtDraft = 1, rtLinear = 2, rtKernel = 3 };
// emWrap: the picture repeats beyond its edges.
enum class TEdgeMode { emClamp, emTransparent, emWrap };

// The overlap of two rectangles; TRect() when they do not meet.
constexpr TRect IntersectRect(const TRect& a, const TRect& b) {
  const TRect r(a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top, a.Right < b.Right ? a.Right : b.Right,
                a.Bottom < b.Bottom ? a.Bottom : b.Bottom);
  return r.IsEmpty() ? TRect() : r;
}

class TBitmap32 {
 public:
  // The largest bitmap the program will make: 16384 x 16384 and 400 megapixels at most.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = 400ll * 1000 * 1000;

  TBitmap32() = default;
  TBitmap32(int32_t w, int32_t h) { SetSize(w, h); }
  TBitmap32(const TBitmap32&) = default;  // pixels and modes, like Assign
  TBitmap32& operator=(const TBitmap32&) = default;
  TBitmap32(TBitmap32&&) noexcept;
  TBitmap32& operator=(TBitmap32&&) noexcept;

  static bool SizeAllowed(int64_t w, int64_t h);

  // Zero-fills to transparent black and resets the clip rectangle. A size outside the cap (or
  // negative) is refused: the bitmap becomes empty and the result is false. 0 x 0 is allowed.
  bool SetSize(int32_t w, int32_t h);
  // The same without the fill, for a caller that writes every pixel next (a decoder, a
  // resample): the pixels are unset until then.
  bool SetSizeForOverwrite(int32_t w, int32_t h);
  void Delete() { SetSize(0, 0); }

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return TRect(0, 0, FWidth, FHeight); }
  // What drawing may touch: the clip rectangle cut to the bounds.
  TRect ClipArea() const { return IntersectRect(ClipRect, BoundsRect()); }

  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  // The bytes the pixel store holds, which may exceed the pixels it shows.
  size_t CapacityBytes() const { return FBits.capacity() * sizeof(TColor32); }
  TColor32* ScanLine(int32_t y) { return FBits.data() + size_t(y) * size_t(FWidth); }
  const TColor32* ScanLine(int32_t y) const { return FBits.data() + size_t(y) * size_t(FWidth); }

  // Unchecked access (caller keeps inside the bitmap) and the checked variants.
  TColor32 Pixel(int32_t x, int32_t y) const { return ScanLine(y)[x]; }
  void SetPixel(int32_t x, int32_t y, TColor32 c) { ScanLine(y)[x] = c; }
  TColor32 PixelS(int32_t x, int32_t y) const;       // transparent black outside
  void SetPixelS(int32_t x, int32_t y, TColor32 c);  // ignored outside the clip rectangle

  void Clear(TColor32 c = clTransparent32);

  // Quarter turns and mirrors of the whole bitmap, in place; the clip rectangle is reset.
  // Rotate90 turns clockwise on screen (y down), Rotate270 counter-clockwise.
  void Rotate90();
  void Rotate180();
  void Rotate270();
  void FlipHorz();
  void FlipVert();

  // Zero-copy view for QPainter and Qt's image code; valid until the next SetSize.
  QImage View();
  QImage View() const;  // read-only view
  // A copy of any QImage, converted to straight ARGB. False (and empty) when over the cap.
  bool FromQImage(const QImage& image);
  QImage ToQImage() const;  // a deep copy

  // Copies pixels, size and modes of Source (Graphics32's Assign).
  void Assign(const TBitmap32& source) { *this = source; }

  TRect ClipRect;  // drawing into this bitmap stays inside it; SetSize resets it to the bounds
  TDrawMode DrawMode = TDrawMode::dmOpaque;
  TCombineMode CombineMode = TCombineMode::cmBlend;
  uint8_t MasterAlpha = 255;
  TResamplerType Resampler = TResamplerType::rtNearest;
  TEdgeMode EdgeMode = TEdgeMode::emClamp;

 private:
  // Growing the pixel store default-constructs nothing, so SetSizeForOverwrite costs no pass
  // over the memory; every other size change fills explicitly.
  template <class T>
  struct TNoFillAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = TNoFillAllocator<U>;
    };
    TNoFillAllocator() = default;
    template <class U>
    TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  bool Allocate(int32_t w, int32_t h, bool fill);

  int32_t FWidth = 0, FHeight = 0;
  std::vector<TColor32, TNoFillAllocator<TColor32>> FBits;
};
