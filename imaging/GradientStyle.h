#pragma once
// The gradient control's 24 styles, as backgrounds and style boxes store them, and the rule
// that paints them with the two-colour gradient.

#include <cstdint>

#include "imaging/Gradient.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// Scoped: its names are those of TGR32_GradientStyle shifted by one, plus gsCustom.
enum class TGradientStyle : uint8_t {
  gsCustom,
  gsRadialC,
  gsRadialT,
  gsRadialB,
  gsRadialL,
  gsRadialR,
  gsRadialTL,
  gsRadialTR,
  gsRadialBL,
  gsRadialBR,
  gsLinearH,
  gsLinearV,
  gsReflectedH,
  gsReflectedV,
  gsDiagonalLF,
  gsDiagonalLB,
  gsDiagonalRF,
  gsDiagonalRB,
  gsArrowL,
  gsArrowR,
  gsArrowU,
  gsArrowD,
  gsDiamond,
  gsButterfly
};
constexpr int kGradientStyleValues = 24;

// Value n of 1..23 paints TGR32 style n - 1. gsCustom, which no painter defines, paints as
// gsDiagonalRB (colour 1 along the diagonal, colour 2 toward the other corners), and so does
// any stored value outside 0..23.
TGR32_GradientStyle GradientPainterStyle(int StyleValue);

// Fills the whole of Dest (its size unchanged) opaquely with the two-colour gradient.
void PaintGradientStyle(TBitmap32& Dest, int StyleValue, TColor Color1, TColor Color2);
inline void PaintGradientStyle(TBitmap32& Dest, TGradientStyle Style, TColor Color1, TColor Color2) {
  PaintGradientStyle(Dest, int(Style), Color1, Color2);
}
