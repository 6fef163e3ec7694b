#pragma once
// The program's one rounding rule and its integer helpers. Round is to nearest with halves to
// even (the processor's default mode); Trunc cuts toward zero. Values that do not fit (NaN,
// infinity, out of range) saturate instead of being undefined, so a bad float can never
// become a wild size or index.

#include <cmath>
#include <cstdint>
#include <limits>

namespace detail {
template <typename Int>
constexpr Int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (v <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return Int(v);
}
}  // namespace detail

inline int32_t Round(double v) { return detail::SaturateToInt<int32_t>(std::nearbyint(v)); }
inline int64_t Round64(double v) { return detail::SaturateToInt<int64_t>(std::nearbyint(v)); }
inline int32_t Trunc(double v) { return detail::SaturateToInt<int32_t>(std::trunc(v)); }
inline int64_t Trunc64(double v) { return detail::SaturateToInt<int64_t>(std::trunc(v)); }

// Windows MulDiv: a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * int64_t(b);
  const bool negative = (p < 0) != (c < 0);
  const uint64_t ap = p < 0 ? uint64_t(-p) : uint64_t(p);
  const uint64_t ac = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  const uint64_t q = (ap + ac / 2) / ac;
  const int64_t r = negative ? -int64_t(q) : int64_t(q);
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) return -1;
  return int32_t(r);
}
