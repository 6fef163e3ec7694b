#include "platform/gfx/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Math.h"
#include "platform/gfx/ParallelRows.h"

namespace {

std::atomic<int32_t> GResampleThreads{0};

// Contributions of source pixels to each output pixel along one axis: output i reads
// Count[i] consecutive source pixels from First[i] with weights W[i*Stride ...], summing to 1.
struct TAxisWeights {
  std::vector<int32_t> First, Count;
  std::vector<float> W;
  int32_t Stride = 0;
};

double Cubic(double x) {  // Keys' cubic convolution, a = -0.5
  constexpr double a = -0.5;
  x = std::fabs(x);
  if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

double Tent(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// Weights for output pixels [outFrom, outTo) of an axis that maps srcLen source pixels starting
// at srcLo onto outLen output pixels. The filter is evaluated at source pixel centres.
TAxisWeights BuildWeights(int32_t srcLo, int32_t srcLen, int32_t outLen, int32_t outFrom, int32_t outTo,
                          TResamplerType type) {
  TAxisWeights aw;
  const int32_t n = outTo - outFrom;
  aw.First.resize(n);
  aw.Count.resize(n);
  const double scale = double(srcLen) / double(outLen);  // source pixels per output pixel
  const bool shrink = scale > 1;
  const int32_t srcHi = srcLo + srcLen - 1;

  if (type == TResamplerType::rtNearest) {
    aw.Stride = 1;
    aw.W.assign(n, 1.0f);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t o = outFrom + i;
      aw.First[i] = srcLo + int32_t(((2 * o + 1) * srcLen) / (2 * int64_t(outLen)));
      aw.Count[i] = 1;
    }
    return aw;
  }

  // Filter radius in output-normalised units and the stretch applied to distances.
  double radius = 1, (*fn)(double) = Tent;
  bool box = false;
  if (type == TResamplerType::rtKernel) {
    radius = 2;
    fn = Cubic;
  } else if (type == TResamplerType::rtDraft && shrink) {
    box = true;
  }
  const double stretch = shrink ? scale : 1.0;  // distances are divided by it
  const double support = box ? scale / 2 : radius * stretch;
  aw.Stride = int32_t(std::ceil(2 * support)) + 3;
  aw.W.assign(size_t(n) * size_t(aw.Stride), 0.0f);

  std::vector<double> tmp(size_t(aw.Stride) + 2);
  for (int32_t i = 0; i < n; ++i) {
    const double centre = srcLo + (outFrom + i + 0.5) * scale;  // in source coordinates
    const int32_t kMin = int32_t(std::floor(centre - support - 0.5));
    const int32_t kMax = int32_t(std::ceil(centre + support - 0.5));
    const int32_t lo = std::clamp(kMin, srcLo, srcHi), hi = std::clamp(kMax, srcLo, srcHi);
    const int32_t cnt = hi - lo + 1;
    std::fill(tmp.begin(), tmp.begin() + cnt, 0.0);
    double sum = 0;
    for (int32_t k = kMin; k <= kMax; ++k) {
      double w;
      if (box) {  // overlap of [k, k+1) with the footprint
        const double a = std::max<double>(k, centre - support), b = std::min<double>(k + 1, centre + support);
        w = b > a ? b - a : 0;
      } else {
        w = fn((k + 0.5 - centre) / stretch);
      }
      if (w == 0) continue;
      tmp[size_t(std::clamp(k, srcLo, srcHi) - lo)] += w;
      sum += w;
    }
    if (sum == 0) {  // cannot happen for sane sizes; fall back to the nearest pixel
      tmp[size_t(std::clamp(int32_t(std::floor(centre)), lo, hi) - lo)] = 1;
      sum = 1;
    }
    aw.First[i] = lo;
    aw.Count[i] = cnt;
    float* w = &aw.W[size_t(i) * size_t(aw.Stride)];
    for (int32_t j = 0; j < cnt; ++j) w[j] = float(tmp[size_t(j)] / sum);
  }
  return aw;
}

// Four floats in one SIMD register: a pixel's premultiplied (b, g, r) and its alpha, in the
// byte order of TColor32 in memory.
using v4f = float __attribute__((vector_size(16)));

// The hot loops get a second build for processors with AVX2 and FMA, picked at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VARNETT_SIMD_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VARNETT_SIMD_CLONES
#endif

// One source row reduced to the visible output columns: each pixel premultiplied once, then
// each output column summed over `taps` taps (the widest column's count; the narrower ones'
// extra weights are 0 and premul has `taps` zeroed pixels of slack at its end). Two columns
// at a time, so their sums do not wait on each other.
VARNETT_SIMD_CLONES void ReduceRow(const TColor32* row, int32_t cols, const TAxisWeights& wx, int32_t colLo,
                                   int32_t taps, v4f* premul, v4f* out, int32_t outCols) {
  int32_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: bytes widened to floats, each colour times its pixel's alpha.
  const __m128i zero = _mm_setzero_si128();
  const __m128 keepColour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 oneAlpha = _mm_setr_ps(0, 0, 0, 1);
  auto premultiply = [&](__m128i px32) {
    const __m128 c = _mm_cvtepi32_ps(px32);
    const __m128 a = _mm_or_ps(_mm_and_ps(_mm_shuffle_ps(c, c, 0xFF), keepColour), oneAlpha);
    return _mm_mul_ps(c, a);
  };
  for (; x + 4 <= cols; x += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
    float* d = reinterpret_cast<float*>(premul + x);
    _mm_store_ps(d, premultiply(_mm_unpacklo_epi16(lo, zero)));
    _mm_store_ps(d + 4, premultiply(_mm_unpackhi_epi16(lo, zero)));
    _mm_store_ps(d + 8, premultiply(_mm_unpacklo_epi16(hi, zero)));
    _mm_store_ps(d + 12, premultiply(_mm_unpackhi_epi16(hi, zero)));
  }
#endif
  for (; x < cols; ++x) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(row + x);
    const float a = float(s[3]);
    premul[x] = v4f{float(s[0]) * a, float(s[1]) * a, float(s[2]) * a, a};
  }
  const size_t stride = size_t(wx.Stride);
  for (x = 0; x + 1 < outCols; x += 2) {
    const float* w0 = &wx.W[size_t(x) * stride];
    const float* w1 = w0 + stride;
    const v4f* p0 = premul + (wx.First[size_t(x)] - colLo);
    const v4f* p1 = premul + (wx.First[size_t(x) + 1] - colLo);
    v4f a0 = p0[0] * w0[0], a1 = p1[0] * w1[0];
    for (int32_t t = 1; t < taps; ++t) {
      a0 += p0[t] * w0[t];
      a1 += p1[t] * w1[t];
    }
    out[x] = a0;
    out[x + 1] = a1;
  }
  for (; x < outCols; ++x) {
    const float* w = &wx.W[size_t(x) * stride];
    const v4f* p = premul + (wx.First[size_t(x)] - colLo);
    v4f a = p[0] * w[0];
    for (int32_t t = 1; t < taps; ++t) a += p[t] * w[t];
    out[x] = a;
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VARNETT_RESAMPLE_AVX2 1
// ReduceRow with AVX2 and FMA: two pixels premultiplied per step, and two taps of a column
// summed per step from weights laid out in pairs (w8: per column, `pairs` groups of the tap
// weights 2k and 2k+1, each four times). Results as ReduceRow's, rounding aside.
__attribute__((target("avx2,fma"))) void ReduceRowAvx2(const TColor32* row, int32_t cols, const int32_t* first,
                                                       int32_t colLo, int32_t pairs, const float* w8, v4f* premul,
                                                       v4f* out, int32_t outCols) {
  const __m256 keepColour = _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0));
  const __m256 oneAlpha = _mm256_setr_ps(0, 0, 0, 1, 0, 0, 0, 1);
  float* pm = reinterpret_cast<float*>(premul);
  int32_t x = 0;
  for (; x + 2 <= cols; x += 2) {
    const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
    const __m256 c = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(px));
    const __m256 a = _mm256_or_ps(_mm256_and_ps(_mm256_permute_ps(c, 0xFF), keepColour), oneAlpha);
    _mm256_storeu_ps(pm + size_t(x) * 4, _mm256_mul_ps(c, a));
  }
  for (; x < cols; ++x) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(row + x);
    const float a = float(s[3]);
    premul[x] = v4f{float(s[0]) * a, float(s[1]) * a, float(s[2]) * a, a};
  }
  for (int32_t o = 0; o < outCols; ++o) {
    const float* p = pm + size_t(first[o] - colLo) * 4;
    const float* w = w8 + size_t(o) * size_t(pairs) * 8;
    __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(p), _mm256_loadu_ps(w));
    for (int32_t k = 1; k < pairs; ++k)
      acc = _mm256_fmadd_ps(_mm256_loadu_ps(p + 8 * k), _mm256_loadu_ps(w + 8 * k), acc);
    _mm_storeu_ps(reinterpret_cast<float*>(out + o),
                  _mm_add_ps(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1)));
  }
}

bool HasAvx2Fma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif

// acc (+)= row * w over n pixels: one tap of the vertical pass.
VARNETT_SIMD_CLONES void AddRow(v4f* acc, const v4f* row, float w, int32_t n, bool first) {
  if (first) {
    for (int32_t x = 0; x < n; ++x) acc[x] = row[x] * w;
  } else {
    for (int32_t x = 0; x < n; ++x) acc[x] += row[x] * w;
  }
}

// Premultiplied sums back to straight colour: alpha rounds to a level, colour is divided by the
// unrounded alpha; below half a level the pixel is transparent black.
VARNETT_SIMD_CLONES void StoreRow(const v4f* sums, int32_t n, TColor32* d) {
  for (int32_t x = 0; x < n; ++x) {
    const v4f v = sums[x];
    const float a = v[3];
    if (a < 0.5f) {
      d[x] = TColor32();
      continue;
    }
    v4f c = v * (1.0f / a);
    c[3] = a;
#if defined(__SSE2__)
    // Rounded to nearest, halves to even (the program's Round), clamped to 0..255 by the packs.
    const __m128i i = _mm_cvtps_epi32(c);
    const __m128i w = _mm_packs_epi32(i, i);
    d[x] = TColor32(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w))));
#else
    auto level = [](float f) { return uint8_t(f <= 0 ? 0 : f >= 255 ? 255 : Round(f)); };
    d[x] = Color32(level(c[2]), level(c[1]), level(c[0]), level(c[3]));
#endif
  }
}

}  // namespace

void SetResampleThreads(int32_t count) { GResampleThreads.store(std::max(count, 0), std::memory_order_relaxed); }

void ResampleRect(const TBitmap32& src, const TRect& srcRect, int32_t outW, int32_t outH, const TRect& visible,
                  TColor32* out, size_t outStride, TResamplerType type) {
  if (outW <= 0 || outH <= 0 || srcRect.IsEmpty() || visible.IsEmpty()) return;
  const int32_t vw = visible.Width(), vh = visible.Height();
  const TAxisWeights wx = BuildWeights(srcRect.Left, srcRect.Width(), outW, visible.Left, visible.Right, type);
  const TAxisWeights wy = BuildWeights(srcRect.Top, srcRect.Height(), outH, visible.Top, visible.Bottom, type);

  if (type == TResamplerType::rtNearest) {
    // A single source column (vertical patterns) fills rows; a source row met again copies the
    // row made from it.
    const bool oneColumn = wx.First.front() == wx.First.back();
    ParallelRowBlocks(vh, vw, GResampleThreads.load(std::memory_order_relaxed), [&](TRowBlocks& blocks) {
      for (int32_t y0, y1; blocks.Take(y0, y1);)
        for (int32_t y = y0; y < y1; ++y) {
          const TColor32* s = src.ScanLine(wy.First[size_t(y)]);
          TColor32* d = out + size_t(y) * outStride;
          if (y > y0 && wy.First[size_t(y)] == wy.First[size_t(y) - 1])
            std::copy_n(d - outStride, size_t(vw), d);
          else if (oneColumn)
            std::fill_n(d, size_t(vw), s[wx.First.front()]);
          else
            for (int32_t x = 0; x < vw; ++x) d[x] = s[wx.First[size_t(x)]];
        }
    });
    return;
  }

  // Source columns that any visible output column reads.
  const int32_t colLo = wx.First.front();
  const int32_t colHi = wx.First.back() + wx.Count.back();  // exclusive
  const int32_t cols = colHi - colLo;

  // Rows are reduced first (to the visible width), each source row once per thread, into a
  // ring that holds the rows the current output row reads; the vertical pass then runs over the
  // narrow rows. Colour is weighted by alpha throughout, so transparent pixels lend none.
  const int64_t srcRowsPerOutRow = std::max<int64_t>(1, int64_t(srcRect.Height()) / outH);
  const int64_t work = srcRowsPerOutRow * (int64_t(cols) + int64_t(vw) * wx.Stride) + int64_t(vw) * wy.Stride;
  const int32_t taps = *std::max_element(wx.Count.begin(), wx.Count.end());
  const int32_t ringRows = *std::max_element(wy.Count.begin(), wy.Count.end());
  const int32_t pairs = (taps + 1) / 2;
#ifdef VARNETT_RESAMPLE_AVX2
  // The horizontal weights in pairs, each weight four times (one per channel), zero beyond a
  // column's own taps.
  const bool avx2 = HasAvx2Fma();
  std::vector<float> w8;
  if (avx2) {
    w8.assign(size_t(vw) * size_t(pairs) * 8, 0.0f);
    for (int32_t o = 0; o < vw; ++o)
      for (int32_t t = 0; t < wx.Count[size_t(o)]; ++t)
        for (int32_t c = 0; c < 4; ++c)
          w8[(size_t(o) * size_t(pairs) + size_t(t / 2)) * 8 + size_t(t % 2) * 4 + size_t(c)] =
              wx.W[size_t(o) * size_t(wx.Stride) + size_t(t)];
  }
#endif
  ParallelRowBlocks(vh, work, GResampleThreads.load(std::memory_order_relaxed), [&](TRowBlocks& blocks) {
    std::vector<v4f> premul(size_t(cols) + size_t(2 * pairs)), ring(size_t(ringRows) * size_t(vw)),
        sums(static_cast<size_t>(vw));
    std::vector<int32_t> held(static_cast<size_t>(ringRows));  // the source row each ring slot holds
    for (int32_t y0, y1; blocks.Take(y0, y1);) {
      std::fill(held.begin(), held.end(), -1);
      for (int32_t y = y0; y < y1; ++y) {
        const int32_t first = wy.First[size_t(y)], count = wy.Count[size_t(y)];
        const float* w = &wy.W[size_t(y) * size_t(wy.Stride)];
        for (int32_t t = 0; t < count; ++t) {
          const int32_t r = first + t;
          const size_t slot = size_t(r % ringRows);
          v4f* reduced = ring.data() + slot * size_t(vw);
          if (held[slot] != r) {
#ifdef VARNETT_RESAMPLE_AVX2
            if (avx2)
              ReduceRowAvx2(src.ScanLine(r) + colLo, cols, wx.First.data(), colLo, pairs, w8.data(), premul.data(),
                            reduced, vw);
            else
#endif
              ReduceRow(src.ScanLine(r) + colLo, cols, wx, colLo, taps, premul.data(), reduced, vw);
            held[slot] = r;
          }
          AddRow(sums.data(), reduced, w[t], vw, t == 0);
        }
        StoreRow(sums.data(), vw, out + size_t(y) * outStride);
      }
    }
  });
}

bool Resample(const TBitmap32& src, TBitmap32& out, int32_t w, int32_t h, TResamplerType type) {
  if (!out.SetSizeForOverwrite(w, h)) return false;  // every pixel is written below
  if (out.Empty()) return true;
  if (src.Empty()) {
    out.Clear();
    return true;
  }
  ResampleRect(src, src.BoundsRect(), w, h, out.BoundsRect(), out.Bits(), size_t(w), type);
  return true;
}
