#pragma once
// The plain value types the whole program shares: Windows-style integer rectangles and points,
// the float geometry of the bitmap library, and the two colour types, which never mix.

#include <cstdint>

// Integer rectangle with Windows semantics: right and bottom are exclusive.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect(l, t, r, b); }
constexpr TRect Bounds(int32_t x, int32_t y, int32_t w, int32_t h) { return TRect(x, y, x + w, y + h); }

struct TPoint {
  int32_t X = 0, Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0, cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Float geometry of the bitmap layer: single precision, as the geometry is computed in it.
struct TFloatPoint {
  float X = 0, Y = 0;
  friend constexpr bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFloatRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  friend constexpr bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

constexpr TFloatRect FloatRect(float l, float t, float r, float b) { return TFloatRect{l, t, r, b}; }
constexpr TFloatPoint FloatPoint(float x, float y) { return TFloatPoint{x, y}; }

// Windows colour $00BBGGRR (model backgrounds, borders, window controls). Values with the top
// byte set are system colours, as on Windows.
struct TColor {
  uint32_t Value = 0;
  constexpr TColor() = default;
  constexpr explicit TColor(uint32_t v) : Value(v) {}
  friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c.Value); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c.Value >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c.Value >> 16); }

constexpr TColor clBlack{0x000000};
constexpr TColor clWhite{0xFFFFFF};
constexpr TColor clRed{0x0000FF};
constexpr TColor clLime{0x00FF00};
constexpr TColor clBlue{0xFF0000};
constexpr TColor clGray{0x808080};
constexpr TColor clSilver{0xC0C0C0};
constexpr TColor clYellow{0x00FFFF};
constexpr TColor clNone{0x1FFFFFFF};

// 32-bit ARGB $AARRGGBB, straight (not premultiplied) alpha; memory order B, G, R, A.
struct TColor32 {
  uint32_t argb = 0;
  constexpr TColor32() = default;
  constexpr explicit TColor32(uint32_t v) : argb(v) {}
  constexpr uint8_t A() const { return uint8_t(argb >> 24); }
  constexpr uint8_t R() const { return uint8_t(argb >> 16); }
  constexpr uint8_t G() const { return uint8_t(argb >> 8); }
  constexpr uint8_t B() const { return uint8_t(argb); }
  friend constexpr bool operator==(const TColor32&, const TColor32&) = default;
};
static_assert(sizeof(TColor32) == 4, "TColor32 must stay one 32-bit word");

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
  return TColor32((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
}
constexpr TColor32 SetAlpha(TColor32 c, uint8_t a) { return TColor32((c.argb & 0x00FFFFFFu) | (uint32_t(a) << 24)); }

// The named conversions between the two colour kinds (the only way across).
constexpr TColor32 Color32FromColor(TColor c, uint8_t alpha = 0xFF) {
  return Color32(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}
constexpr TColor ColorFromColor32(TColor32 c) { return RGB(c.R(), c.G(), c.B()); }

constexpr TColor32 clBlack32{0xFF000000};
constexpr TColor32 clWhite32{0xFFFFFFFF};
constexpr TColor32 clRed32{0xFFFF0000};
constexpr TColor32 clLime32{0xFF00FF00};
constexpr TColor32 clBlue32{0xFF0000FF};
constexpr TColor32 clGray32{0xFF7F7F7F};
constexpr TColor32 clYellow32{0xFFFFFF00};
constexpr TColor32 clTransparent32{0x00000000};
