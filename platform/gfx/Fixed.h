/*
 * Converts doubles to and from integers scaled by 65536.
 */
#pragma once
// 16.16 fixed-point numbers, the coordinates of the engine's polygons.

#include <cstdint>

#include "platform/core/Math.h"

using TFixed = int32_t;
constexpr TFixed kFixedOne = 65536;

struct TFixedPoint {
  TFixed X = 0, Y = 0;
  friend constexpr bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

// 1.5 becomes 98304; v has to lie from -32768 to just under 32768 to fit.
inline TFixed Fixed(double v) { return Round(v * kFixedOne); }
// Exact, since a double holds any 32-bit integer.
constexpr double FixedToFloat(TFixed v) { return double(v) / kFixedOne; }
inline TFixedPoint FixedPoint(double x, double y) { return TFixedPoint{Fixed(x), Fixed(y)}; }
