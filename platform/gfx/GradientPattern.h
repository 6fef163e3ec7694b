#pragma once
// The 23 gradient patterns: a 256-colour table painted into a small fixed-size bitmap (at most
// 362 x 362, or 512 x 1) that a caller then stretches over its destination. Shared by the
// two-colour caption gradient and the engine's multi-stop gradient, which differ only in how
// the radial distance becomes a table index.

#include <array>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Bitmap32.h"

using TGradientTable = std::array<TColor32, 256>;

// The styles in pattern order.
enum TGR32_GradientStyle : uint8_t {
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

namespace gfx {

constexpr int kGradientPatternCount = 23;

// How the radial styles turn sqrt(dx^2 + dy^2) into an index.
enum class TRadialRounding { rrRound, rrTrunc };

// Sizes pattern for style 0..22 (the TGR32 style order, radial centre first) and fills it from
// table; a style outside the range leaves pattern empty. Every index stays within 0..255.
void gradientPattern(int style, const TGradientTable& table, TBitmap32& pattern, TRadialRounding rounding);

}  // namespace gfx
