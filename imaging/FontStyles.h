#pragma once
// The font styles a text can take, shared by the caption and the outline text renderer.

#include <cstdint>
#include <initializer_list>

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles. Stored projects keep it as bits: 1 bold, 2 italic, 4 underline,
// 8 strike-out.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) Include(s);
  }
  static constexpr TFontStyles FromBits(int bits) {
    TFontStyles s;
    s.FBits = uint8_t(bits & 0x0F);
    return s;
  }
  constexpr int Bits() const { return FBits; }
  constexpr bool Contains(TFontStyle s) const { return (FBits >> int(s)) & 1u; }
  constexpr void Include(TFontStyle s) { FBits = uint8_t(FBits | (1u << int(s))); }
  constexpr void Exclude(TFontStyle s) { FBits = uint8_t(FBits & ~(1u << int(s))); }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

 private:
  uint8_t FBits = 0;
};
