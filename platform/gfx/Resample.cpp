#include "platform/gfx/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/gfx/ParallelRows.h"

namespace {

std::atomic<int32_t> GResampleThreads{0};
std::atomic<int32_t> GResampleIsa{0};  // a TResampleIsa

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
    // Taps of weight 0 at either end (where the filter reaches 0 on a pixel centre) are left
    // out: they change no sum.
    int32_t j0 = 0, j1 = cnt - 1;
    while (j0 < j1 && tmp[size_t(j0)] == 0) ++j0;
    while (j1 > j0 && tmp[size_t(j1)] == 0) --j1;
    aw.First[i] = lo + j0;
    aw.Count[i] = j1 - j0 + 1;
    float* w = &aw.W[size_t(i) * size_t(aw.Stride)];
    for (int32_t j = j0; j <= j1; ++j) w[j - j0] = float(tmp[size_t(j)] / sum);
  }
  return aw;
}

// Fixed-point horizontal weights. Source pixels are premultiplied exactly (colour times alpha,
// alpha times 255: at most 65025), biased by -32768 into signed 16 bits, and laid out in blocks
// of four so that one multiply-add of 16-bit lanes sums two taps of a channel into 32 bits.
// Weights have 14 fractional bits and sum to exactly 1 per column, so the bias comes back as
// one constant.
// That is exact enough where the row is opaque: its alpha sums are exact and colour errs by
// far less than a level. Where a row has transparency, colour is later divided by an alpha sum
// that may be small, so those rows use each weight split in two 16-bit parts (coarse and fine)
// for 14 + FineBits fractional bits.
constexpr int32_t kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;
constexpr int32_t kBiasSum = kWeightOne << 15;  // 32768 times the weights' sum
constexpr float kFromFixed = 1.0f / float(kWeightOne);

// The premultiplied row: pixel k lives in block k / 4 (sixteen values: the four pixels' b, then
// their g, r and a), slot k % 4.
inline size_t PremulIndex(int32_t k, int32_t channel) {
  return size_t(k >> 2) * 16 + size_t(channel) * 4 + size_t(k & 3);
}

// Weights of every output column, Groups groups of four taps each (one block of pixels).
struct TFixedWeights {
  std::vector<int16_t> W;
};

// Each output column reads Used[i] blocks from block Block[i] on (its first tap moved to a
// multiple of four, the weights shifted to match); its weights take Groups (the most any
// column uses) groups, zero beyond its own.
struct THorizontal {
  int32_t Groups = 0, Pixels = 0;  // Pixels: the premultiplied row's length, slack included
  std::vector<int32_t> Used;
  int32_t FineBits = 0;
  float FineScale = 0;
  std::vector<int32_t> Block;
  TFixedWeights Plain, Coarse, Fine;  // Coarse * 2^FineBits + Fine: the precise weights
};

// Integers proportional to w[0..n) (which sum to 1) summing to exactly `one`: each is the step
// of the rounded running sum, so that no tap errs by a unit or more however many there are (a
// last unit of difference goes to the strongest tap).
void Quantize(const float* w, int32_t n, int64_t one, int64_t* q) {
  double running = 0;
  int64_t before = 0;
  int32_t big = 0;
  for (int32_t t = 0; t < n; ++t) {
    running += double(w[t]);
    const int64_t upTo = std::llround(running * double(one));
    q[t] = upTo - before;
    before = upTo;
    if (std::llabs(q[t]) > std::llabs(q[big])) big = t;
  }
  q[big] += one - before;
}

THorizontal FixHorizontal(const TAxisWeights& wx, int32_t colLo, int32_t cols) {
  THorizontal h;
  const size_t n = wx.First.size();
  h.Block.resize(n);
  h.Used.resize(n);
  int32_t taps = 1;
  for (size_t i = 0; i < n; ++i) taps = std::max(taps, wx.Count[i] + ((wx.First[i] - colLo) & 3));
  h.Groups = (taps + 3) / 4;
  // The fine sums must not overflow: |fine| <= 2^(FineBits - 1) per tap, |value| <= 2^15, so
  // that they stay within 2^29 (footprints of thousands of pixels keep fewer fine bits).
  int32_t tapBits = 0;
  while ((1 << tapBits) < h.Groups * 4) ++tapBits;
  h.FineBits = std::clamp(15 - tapBits, 0, 12);
  h.FineScale = 1.0f / float(int64_t(1) << (kWeightBits + h.FineBits));
  const size_t perColumn = size_t(h.Groups) * 4;
  for (TFixedWeights* fw : {&h.Plain, &h.Coarse, &h.Fine}) fw->W.assign(n * perColumn, 0);
  int32_t lastBlock = 0;
  std::vector<int64_t> q(size_t(std::max(taps, 1)));
  const int64_t fineOne = int64_t(1) << h.FineBits;
  for (size_t i = 0; i < n; ++i) {
    const int32_t rel = wx.First[i] - colLo, shift = rel & 3, count = wx.Count[i];
    h.Block[i] = rel >> 2;
    h.Used[i] = (shift + count + 3) / 4;
    lastBlock = std::max(lastBlock, h.Block[i]);
    const float* w = &wx.W[i * size_t(wx.Stride)];
    const size_t at = i * perColumn + size_t(shift);
    Quantize(w, count, kWeightOne, q.data());
    for (int32_t t = 0; t < count; ++t) h.Plain.W[at + size_t(t)] = int16_t(q[size_t(t)]);
    Quantize(w, count, int64_t(kWeightOne) << h.FineBits, q.data());
    for (int32_t t = 0; t < count; ++t) {
      const int64_t coarse = (q[size_t(t)] + fineOne / 2) >> h.FineBits;  // fine in [-half, half)
      h.Coarse.W[at + size_t(t)] = int16_t(coarse);
      h.Fine.W[at + size_t(t)] = int16_t(q[size_t(t)] - coarse * fineOne);
    }
  }
  h.Pixels = std::max(4 * (lastBlock + h.Groups), cols + 3);
  return h;
}

// The loops below come in up to three builds with bit-identical results (integer sums; the
// floating-point steps in one order, without fused multiply-add): AVX2, SSE2 (the x86-64
// baseline) and portable C++.
enum class TIsa { Avx2, Sse2, Portable };

TIsa PickIsa() {
  const auto wanted = TResampleIsa(GResampleIsa.load(std::memory_order_relaxed));
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (wanted == TResampleIsa::Best) return hasAvx2 ? TIsa::Avx2 : TIsa::Sse2;
  if (wanted == TResampleIsa::Avx2) return TIsa::Avx2;
  if (wanted == TResampleIsa::Sse2) return TIsa::Sse2;
#endif
  (void)wanted;
  return TIsa::Portable;
}

// Source pixels [from, to) of a row premultiplied into pm (see PremulIndex); true when all of
// them are opaque. `from` is a multiple of four.
bool PremultiplyPortable(const TColor32* row, int32_t from, int32_t to, int16_t* pm) {
  uint32_t all = 255;
  for (int32_t x = from; x < to; ++x) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(row + x);
    const int32_t a = s[3];
    all &= uint32_t(a);
    for (int32_t c = 0; c < 4; ++c) pm[PremulIndex(x, c)] = int16_t((s[c] * (c == 3 ? 255 : a)) - 32768);
  }
  return all == 255;
}

// A premultiplied row's sums back to floats, premultiplied b, g, r, a (alpha times 255).
inline float FromPlain(int32_t sum) { return float(sum + kBiasSum) * kFromFixed; }
inline float FromPrecise(int32_t coarse, int32_t fine, float fineScale) {
  return (float(coarse) * kFromFixed + float(fine) * fineScale) + 32768.0f;
}

// Output columns [o0, o1) of the row reduced: per column four floats (see FromPlain).
void ReducePortable(const int16_t* pm, const THorizontal& h, bool precise, float* out, int32_t o0, int32_t o1) {
  const size_t perColumn = size_t(h.Groups) * 4;
  for (int32_t o = o0; o < o1; ++o) {
    const size_t at = size_t(o) * perColumn;
    const int32_t k0 = 4 * h.Block[size_t(o)];
    for (int32_t c = 0; c < 4; ++c) {
      auto sum = [&](const TFixedWeights& fw) {
        int32_t s = 0;
        for (size_t t = 0; t < perColumn; ++t) s += int32_t(fw.W[at + t]) * pm[PremulIndex(k0 + int32_t(t), c)];
        return s;
      };
      out[4 * o + c] = precise ? FromPrecise(sum(h.Coarse), sum(h.Fine), h.FineScale) : FromPlain(sum(h.Plain));
    }
  }
}

// Sums `taps` reduced rows with weights w into straight colour: alpha rounds to a level, colour
// is divided by the unrounded alpha; below half a level the pixel is transparent black.
void StorePortable(const float* const* rows, const float* w, int32_t taps, int32_t n, TColor32* d) {
  auto level = [](float f) { return uint8_t(std::clamp(std::nearbyint(f), 0.0f, 255.0f)); };
  for (int32_t x = 0; x < n; ++x) {
    float v[4];
    for (size_t c = 0; c < 4; ++c) {
      float s = rows[0][4 * x + int32_t(c)] * w[0];
      for (int32_t t = 1; t < taps; ++t) s = s + rows[t][4 * x + int32_t(c)] * w[t];
      v[c] = s;
    }
    if (v[3] < 127.5f) {
      d[x] = TColor32();
      continue;
    }
    const float inv = 255.0f / v[3];
    d[x] = Color32(level(v[2] * inv), level(v[1] * inv), level(v[0] * inv), level(v[3] * (1.0f / 255.0f)));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VARNETT_RESAMPLE_X86 1

bool PremultiplySse2(const TColor32* row, int32_t from, int32_t to, int16_t* pm) {
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(int16_t(-32768));
  const __m128i alphaTimes = _mm_set1_epi16(255);
  __m128i all = _mm_set1_epi8(-1);
  int32_t x = from;
  for (; x + 4 <= to; x += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    all = _mm_and_si128(all, px);
    const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);  // pixels 0 1, 2 3
    const __m128i even = _mm_unpacklo_epi16(lo, hi), odd = _mm_unpackhi_epi16(lo, hi);
    const __m128i bg = _mm_unpacklo_epi16(even, odd), ra = _mm_unpackhi_epi16(even, odd);
    __m128i* d = reinterpret_cast<__m128i*>(pm + size_t(x) * 4);
    _mm_storeu_si128(d, _mm_xor_si128(_mm_mullo_epi16(bg, _mm_unpackhi_epi64(ra, ra)), bias));
    _mm_storeu_si128(d + 1, _mm_xor_si128(_mm_mullo_epi16(ra, _mm_unpackhi_epi64(ra, alphaTimes)), bias));
  }
  const bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
  return PremultiplyPortable(row, x, to, pm) && opaque;
}

// One output column's sums over its blocks: four 32-bit channel sums.
inline __m128i SumSse2(const __m128i* p, const TFixedWeights& fw, const THorizontal& h, int32_t o) {
  const int16_t* w = fw.W.data() + size_t(o) * size_t(h.Groups) * 4;
  const int32_t groups = h.Used[size_t(o)];
  __m128i bg = _mm_setzero_si128(), ra = _mm_setzero_si128();
  for (int32_t g = 0; g < groups; ++g) {
    const __m128i wg = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 4 * g));
    const __m128i ww = _mm_unpacklo_epi64(wg, wg);
    bg = _mm_add_epi32(bg, _mm_madd_epi16(_mm_loadu_si128(p + 2 * g), ww));
    ra = _mm_add_epi32(ra, _mm_madd_epi16(_mm_loadu_si128(p + 2 * g + 1), ww));
  }
  const __m128 f = _mm_castsi128_ps(bg), s = _mm_castsi128_ps(ra);  // halves of b, g | r, a
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(f, s, 0x88)), _mm_castps_si128(_mm_shuffle_ps(f, s, 0xDD)));
}

void ReduceSse2(const int16_t* pm, const THorizontal& h, bool precise, float* out, int32_t o0, int32_t o1) {
  const __m128 fromFixed = _mm_set1_ps(kFromFixed);
  for (int32_t o = o0; o < o1; ++o) {
    const auto* p = reinterpret_cast<const __m128i*>(pm + size_t(h.Block[size_t(o)]) * 16);
    __m128 v;
    if (precise)
      v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(SumSse2(p, h.Coarse, h, o)), fromFixed),
                                _mm_mul_ps(_mm_cvtepi32_ps(SumSse2(p, h.Fine, h, o)), _mm_set1_ps(h.FineScale))),
                     _mm_set1_ps(32768.0f));
    else
      v = _mm_mul_ps(_mm_cvtepi32_ps(_mm_add_epi32(SumSse2(p, h.Plain, h, o), _mm_set1_epi32(kBiasSum))), fromFixed);
    _mm_storeu_ps(out + 4 * o, v);
  }
}

// One pixel's sums (b, g, r, a) to straight colour, as StorePortable.
inline uint32_t StraightSse2(__m128 v) {
  const __m128 keepColour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 alphaScale = _mm_setr_ps(0, 0, 0, 1.0f / 255.0f);
  const __m128 a = _mm_shuffle_ps(v, v, 0xFF);
  const __m128 scale = _mm_or_ps(_mm_and_ps(_mm_div_ps(_mm_set1_ps(255.0f), a), keepColour), alphaScale);
  const __m128 c = _mm_andnot_ps(_mm_cmplt_ps(a, _mm_set1_ps(127.5f)), _mm_mul_ps(v, scale));
  const __m128i i = _mm_cvtps_epi32(c);  // to nearest, halves to even; the packs clamp to 0..255
  const __m128i s = _mm_packs_epi32(i, i);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(s, s)));
}

void StoreSse2(const float* const* rows, const float* w, int32_t taps, int32_t n, TColor32* d, int32_t from = 0) {
  for (int32_t x = from; x < n; ++x) {
    __m128 s = _mm_mul_ps(_mm_loadu_ps(rows[0] + 4 * x), _mm_set1_ps(w[0]));
    for (int32_t t = 1; t < taps; ++t) s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(rows[t] + 4 * x), _mm_set1_ps(w[t])));
    d[x] = TColor32(StraightSse2(s));
  }
}

// AVX2 without FMA on purpose: the sums must round as the other builds' do.
#define VARNETT_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Four pixels premultiplied into one block.
VARNETT_AVX2 __m256i PremultiplyFourAvx2(__m128i px) {
  const __m128i byChannel = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m128i alphas = _mm_setr_epi8(3, 7, 11, 15, 3, 7, 11, 15, 3, 7, 11, 15, -1, -1, -1, -1);
  const __m256i alphaTimes = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255);
  const __m256i v = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(px, byChannel));
  const __m256i m = _mm256_or_si256(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(px, alphas)), alphaTimes);
  return _mm256_xor_si256(_mm256_mullo_epi16(v, m), _mm256_set1_epi16(int16_t(-32768)));
}

// Where every pixel is opaque, premultiplying multiplies each value by 255 (and the bias
// comes back whole, the weights summing to 1): this build keeps those rows as they are, the
// values unbiased, and applies the 255 to the sums, which gives the very same numbers.
__attribute__((target("avx2"))) bool PremultiplyAvx2(const TColor32* row, int32_t from, int32_t to, int16_t* pm) {
  __m128i all = _mm_set1_epi8(-1);
  int32_t x = from;
  for (; x + 8 <= to; x += 8)
    all = _mm_and_si128(all, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4))));
  bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
  for (int32_t t = x; t < to && opaque; ++t) opaque = row[t].A() == 255;
  if (opaque) {
    const __m128i byChannel = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (x = from; x + 4 <= to; x += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pm + size_t(x) * 4),
                          _mm256_cvtepu8_epi16(_mm_shuffle_epi8(px, byChannel)));
    }
    for (; x < to; ++x)
      for (int32_t c = 0; c < 4; ++c) pm[PremulIndex(x, c)] = int16_t(reinterpret_cast<const uint8_t*>(row + x)[c]);
    return true;
  }
  for (x = from; x + 8 <= to; x += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
    __m256i* d = reinterpret_cast<__m256i*>(pm + size_t(x) * 4);
    _mm256_storeu_si256(d, PremultiplyFourAvx2(a));
    _mm256_storeu_si256(d + 1, PremultiplyFourAvx2(b));
  }
  PremultiplyPortable(row, x, to, pm);
  return false;
}

// One output column's sums over its blocks: four 32-bit channel sums.
VARNETT_AVX2 __m128i SumAvx2(const __m256i* p, const TFixedWeights& fw, const THorizontal& h, int32_t o) {
  const int16_t* w = fw.W.data() + size_t(o) * size_t(h.Groups) * 4;
  const int32_t groups = h.Used[size_t(o)];
  int64_t w4;
  std::memcpy(&w4, w, sizeof w4);
  __m256i acc = _mm256_madd_epi16(_mm256_loadu_si256(p), _mm256_set1_epi64x(w4));
  for (int32_t g = 1; g < groups; ++g) {
    std::memcpy(&w4, w + 4 * g, sizeof w4);
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_loadu_si256(p + g), _mm256_set1_epi64x(w4)));
  }
  // Halves of b, g | r, a: added pairwise, then the lanes joined.
  const __m256i sums = _mm256_hadd_epi32(acc, acc);
  return _mm_unpacklo_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
}

// Two output columns' sums over n groups (N, when above 0, is n known ahead): per column four
// 32-bit channel sums, column 0's then column 1's.
template <int32_t N>
VARNETT_AVX2 __m256i PairSumsAvx2(const __m256i* p0, const __m256i* p1, const int16_t* w0, const int16_t* w1,
                                  int32_t n) {
  if constexpr (N > 0) n = N;
  int64_t a, b;
  std::memcpy(&a, w0, sizeof a);
  std::memcpy(&b, w1, sizeof b);
  __m256i acc0 = _mm256_madd_epi16(_mm256_loadu_si256(p0), _mm256_set1_epi64x(a));
  __m256i acc1 = _mm256_madd_epi16(_mm256_loadu_si256(p1), _mm256_set1_epi64x(b));
#pragma GCC unroll 8
  for (int32_t g = 1; g < n; ++g) {
    std::memcpy(&a, w0 + 4 * g, sizeof a);
    std::memcpy(&b, w1 + 4 * g, sizeof b);
    acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_loadu_si256(p0 + g), _mm256_set1_epi64x(a)));
    acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_loadu_si256(p1 + g), _mm256_set1_epi64x(b)));
  }
  // Lanes: b, g of column 0 and 1 | r, a of column 0 and 1; reordered to the two columns.
  return _mm256_permute4x64_epi64(_mm256_hadd_epi32(acc0, acc1), 0xD8);
}

__attribute__((target("avx2"))) void ReduceAvx2(const int16_t* pm, const THorizontal& h, bool precise, float* out,
                                                int32_t o0, int32_t o1) {
  const __m128 fromFixed = _mm_set1_ps(kFromFixed);
  const int32_t groups = h.Groups;
  if (precise) {
    const __m128 fineScale = _mm_set1_ps(h.FineScale), bias = _mm_set1_ps(32768.0f);
    for (int32_t o = o0; o < o1; ++o) {
      const auto* p = reinterpret_cast<const __m256i*>(pm + size_t(h.Block[size_t(o)]) * 16);
      const __m128 coarse = _mm_mul_ps(_mm_cvtepi32_ps(SumAvx2(p, h.Coarse, h, o)), fromFixed);
      const __m128 fine = _mm_mul_ps(_mm_cvtepi32_ps(SumAvx2(p, h.Fine, h, o)), fineScale);
      _mm_storeu_ps(out + 4 * o, _mm_add_ps(_mm_add_ps(coarse, fine), bias));
    }
    return;
  }
  // Two columns at a time, their sums independent of each other. The row is opaque and kept
  // unpremultiplied (see PremultiplyAvx2): its sum s is the premultiplied sum plus kBiasSum,
  // over 255.
  const __m256 fromFixed2 = _mm256_set1_ps(255.0f * kFromFixed);
  int32_t o = o0;
  for (; o + 2 <= o1; o += 2) {
    const auto* p0 = reinterpret_cast<const __m256i*>(pm + size_t(h.Block[size_t(o)]) * 16);
    const auto* p1 = reinterpret_cast<const __m256i*>(pm + size_t(h.Block[size_t(o) + 1]) * 16);
    const int16_t* w0 = h.Plain.W.data() + size_t(o) * size_t(groups) * 4;
    const int16_t* w1 = w0 + size_t(groups) * 4;
    // The wider column's count for both: the other's weights are 0 there. The usual counts
    // get loops of their own, unrolled, so that the sums are not held up by the loop's upkeep.
    __m256i sums;
    switch (const int32_t n = std::max(h.Used[size_t(o)], h.Used[size_t(o) + 1])) {
      case 1:
        sums = PairSumsAvx2<1>(p0, p1, w0, w1, n);
        break;
      case 2:
        sums = PairSumsAvx2<2>(p0, p1, w0, w1, n);
        break;
      case 3:
        sums = PairSumsAvx2<3>(p0, p1, w0, w1, n);
        break;
      case 4:
        sums = PairSumsAvx2<4>(p0, p1, w0, w1, n);
        break;
      case 5:
        sums = PairSumsAvx2<5>(p0, p1, w0, w1, n);
        break;
      case 6:
        sums = PairSumsAvx2<6>(p0, p1, w0, w1, n);
        break;
      default:
        sums = PairSumsAvx2<0>(p0, p1, w0, w1, n);
        break;
    }
    _mm256_storeu_ps(out + 4 * o, _mm256_mul_ps(_mm256_cvtepi32_ps(sums), fromFixed2));
  }
  for (; o < o1; ++o) {
    const auto* p = reinterpret_cast<const __m256i*>(pm + size_t(h.Block[size_t(o)]) * 16);
    _mm_storeu_ps(out + 4 * o,
                  _mm_mul_ps(_mm_cvtepi32_ps(SumAvx2(p, h.Plain, h, o)), _mm256_castps256_ps128(fromFixed2)));
  }
}

// Two pixels' sums to straight colour, as StraightSse2, given each pixel's alpha sum and
// 255 over it in all four lanes.
VARNETT_AVX2 __m256i StraightScaledAvx2(__m256 v, __m256 a, __m256 inv) {
  const __m256 keepColour = _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0));
  const __m256 alphaScale = _mm256_setr_ps(0, 0, 0, 1.0f / 255.0f, 0, 0, 0, 1.0f / 255.0f);
  const __m256 scale = _mm256_or_ps(_mm256_and_ps(inv, keepColour), alphaScale);
  return _mm256_cvtps_epi32(
      _mm256_andnot_ps(_mm256_cmp_ps(a, _mm256_set1_ps(127.5f), _CMP_LT_OQ), _mm256_mul_ps(v, scale)));
}

VARNETT_AVX2 __m256i StraightAvx2(__m256 v) {
  const __m256 a = _mm256_permute_ps(v, 0xFF);
  return StraightScaledAvx2(v, a, _mm256_div_ps(_mm256_set1_ps(255.0f), a));
}

// Pixels 0, 1 (in a) and 2, 3 (in b) as levels to d.
VARNETT_AVX2 void PackAvx2(__m256i a, __m256i b, TColor32* d) {
  const __m256i s = _mm256_packs_epi32(a, b);  // pixels 0 2 | 1 3
  const __m256i c = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(s, s), _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(c));
}

// Eight pixels' sums (pixels 0, 1 in s[0], 2, 3 in s[1] and so on) to straight colour at d, as
// StraightAvx2 but with one division for all eight alphas.
VARNETT_AVX2 void StraightEightAvx2(const __m256 (&s)[4], TColor32* d) {
  // Alphas of pixels 0 2 4 6 | 1 3 5 7.
  const __m256 alphas =
      _mm256_shuffle_ps(_mm256_shuffle_ps(s[0], s[1], 0xFF), _mm256_shuffle_ps(s[2], s[3], 0xFF), 0x88);
  const __m256 inv = _mm256_div_ps(_mm256_set1_ps(255.0f), alphas);
  PackAvx2(StraightScaledAvx2(s[0], _mm256_permute_ps(alphas, 0x00), _mm256_permute_ps(inv, 0x00)),
           StraightScaledAvx2(s[1], _mm256_permute_ps(alphas, 0x55), _mm256_permute_ps(inv, 0x55)), d);
  PackAvx2(StraightScaledAvx2(s[2], _mm256_permute_ps(alphas, 0xAA), _mm256_permute_ps(inv, 0xAA)),
           StraightScaledAvx2(s[3], _mm256_permute_ps(alphas, 0xFF), _mm256_permute_ps(inv, 0xFF)), d + 4);
}

// The vertical sums of pixels x and x + 1.
VARNETT_AVX2 __m256 VerticalAvx2(const float* const* rows, const float* w, int32_t taps, int32_t x) {
  __m256 s = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * x), _mm256_set1_ps(w[0]));
  for (int32_t t = 1; t < taps; ++t)
    s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_loadu_ps(rows[t] + 4 * x), _mm256_set1_ps(w[t])));
  return s;
}

__attribute__((target("avx2"))) void StoreAvx2(const float* const* rows, const float* w, int32_t taps, int32_t n,
                                               TColor32* d, int32_t from = 0) {
  int32_t x = from;
  // Eight pixels per step, so that each tap's row and weight are fetched once for all of them.
  for (; x + 8 <= n; x += 8) {
    __m256 s[4];
    const __m256 w0 = _mm256_set1_ps(w[0]);
    for (int32_t k = 0; k < 4; ++k) s[k] = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * x + 8 * k), w0);
    for (int32_t t = 1; t < taps; ++t) {
      const float* r = rows[t] + 4 * x;
      const __m256 wt = _mm256_set1_ps(w[t]);
      for (int32_t k = 0; k < 4; ++k) s[k] = _mm256_add_ps(s[k], _mm256_mul_ps(_mm256_loadu_ps(r + 8 * k), wt));
    }
    StraightEightAvx2(s, d + x);
  }
  for (; x + 4 <= n; x += 4)
    PackAvx2(StraightAvx2(VerticalAvx2(rows, w, taps, x)), StraightAvx2(VerticalAvx2(rows, w, taps, x + 2)), d + x);
  StoreSse2(rows, w, taps, n, d, x);
}

// Eight pixels' sums over rows [from, to), added to s (each sum's taps in the same order as
// the single-row loop; starting from 0 changes no level).
VARNETT_AVX2 void AddRowsAvx2(const float* const* rows, const float* w, int32_t from, int32_t to, int32_t x,
                              __m256 (&s)[4]) {
  for (int32_t t = from; t < to; ++t) {
    const float* r = rows[t] + 4 * x;
    const __m256 wt = _mm256_set1_ps(w[t]);
    for (int32_t k = 0; k < 4; ++k) s[k] = _mm256_add_ps(s[k], _mm256_mul_ps(_mm256_loadu_ps(r + 8 * k), wt));
  }
}

// Two output rows at once: the first reads rows [0, tapsA), the second [offB, offB + tapsB),
// overlapping (offB <= tapsA <= offB + tapsB). The rows they share are fetched once for both.
__attribute__((target("avx2"))) void StorePairAvx2(const float* const* rows, const float* wa, int32_t tapsA,
                                                   int32_t offB, const float* wb, int32_t tapsB, int32_t n,
                                                   TColor32* da, TColor32* db) {
  int32_t x = 0;
  const float* const* rowsB = rows + offB;
  for (; x + 8 <= n; x += 8) {
    __m256 a[4], b[4];
    for (int32_t k = 0; k < 4; ++k) a[k] = b[k] = _mm256_setzero_ps();
    AddRowsAvx2(rows, wa, 0, offB, x, a);
    for (int32_t t = offB; t < tapsA; ++t) {
      const float* r = rows[t] + 4 * x;
      const __m256 wt = _mm256_set1_ps(wa[t]), ws = _mm256_set1_ps(wb[t - offB]);
      for (int32_t k = 0; k < 4; ++k) {
        const __m256 v = _mm256_loadu_ps(r + 8 * k);
        a[k] = _mm256_add_ps(a[k], _mm256_mul_ps(v, wt));
        b[k] = _mm256_add_ps(b[k], _mm256_mul_ps(v, ws));
      }
    }
    AddRowsAvx2(rowsB, wb, tapsA - offB, tapsB, x, b);
    StraightEightAvx2(a, da + x);
    StraightEightAvx2(b, db + x);
  }
  StoreAvx2(rows, wa, tapsA, n, da, x);
  StoreAvx2(rowsB, wb, tapsB, n, db, x);
}
#endif

bool Premultiply(TIsa isa, const TColor32* row, int32_t from, int32_t to, int16_t* pm) {
#ifdef VARNETT_RESAMPLE_X86
  if (isa == TIsa::Avx2) return PremultiplyAvx2(row, from, to, pm);
  if (isa == TIsa::Sse2) return PremultiplySse2(row, from, to, pm);
#endif
  (void)isa;
  return PremultiplyPortable(row, from, to, pm);
}

// Reduces source row `row` (from the first column read) to the output columns, a few columns
// at a time: the source pixels they read are premultiplied just before (so that they are still
// in the nearest cache), and kept to the plain weights where all of them are opaque. Meanwhile
// the next source row (`next`, `nextBytes`; may be null) is fetched towards the cache, so that
// reading the source from memory overlaps with the sums instead of stalling them.
void Reduce(TIsa isa, const TColor32* row, int32_t cols, int16_t* pm, const THorizontal& h, float* out, int32_t outCols,
            const void* next, size_t nextBytes) {
  constexpr int32_t kChunk = 64;  // output columns at a time
  constexpr size_t kLine = 64;
  const size_t lines = next ? (nextBytes + kLine - 1) / kLine : 0;
  for (int32_t o0 = 0; o0 < outCols; o0 += kChunk) {
    const int32_t o1 = std::min(outCols, o0 + kChunk);
#if defined(__GNUC__)
    for (size_t l = lines * size_t(o0) / size_t(outCols), e = lines * size_t(o1) / size_t(outCols); l < e; ++l)
      __builtin_prefetch(static_cast<const char*>(next) + l * kLine);
#endif
    const int32_t from = 4 * h.Block[size_t(o0)];
    // Whole steps of eight pixels (every build the same range), so that the vector loops leave
    // no pixels to the plain loop but at the row's end.
    const int32_t to = std::min(cols, from + ((4 * (h.Block[size_t(o1) - 1] + h.Groups) - from + 7) & ~7));
    const bool precise = !Premultiply(isa, row, from, to, pm);
#ifdef VARNETT_RESAMPLE_X86
    if (isa == TIsa::Avx2) {
      ReduceAvx2(pm, h, precise, out, o0, o1);
      continue;
    }
    if (isa == TIsa::Sse2) {
      ReduceSse2(pm, h, precise, out, o0, o1);
      continue;
    }
#endif
    ReducePortable(pm, h, precise, out, o0, o1);
  }
}

void Store(TIsa isa, const float* const* rows, const float* w, int32_t taps, int32_t n, TColor32* d) {
#ifdef VARNETT_RESAMPLE_X86
  if (isa == TIsa::Avx2) return StoreAvx2(rows, w, taps, n, d);
  if (isa == TIsa::Sse2) return StoreSse2(rows, w, taps, n, d);
#endif
  (void)isa;
  StorePortable(rows, w, taps, n, d);
}

// Two output rows, as StorePairAvx2 (the other builds store them one by one).
void StorePair(TIsa isa, const float* const* rows, const float* wa, int32_t tapsA, int32_t offB, const float* wb,
               int32_t tapsB, int32_t n, TColor32* da, TColor32* db) {
#ifdef VARNETT_RESAMPLE_X86
  if (isa == TIsa::Avx2) return StorePairAvx2(rows, wa, tapsA, offB, wb, tapsB, n, da, db);
#endif
  Store(isa, rows, wa, tapsA, n, da);
  Store(isa, rows + offB, wb, tapsB, n, db);
}

}  // namespace

void SetResampleThreads(int32_t count) { GResampleThreads.store(std::max(count, 0), std::memory_order_relaxed); }

bool SetResampleIsa(TResampleIsa isa) {
#ifdef VARNETT_RESAMPLE_X86
  if (isa == TResampleIsa::Avx2 && !__builtin_cpu_supports("avx2")) return false;
#else
  if (isa == TResampleIsa::Avx2 || isa == TResampleIsa::Sse2) return false;
#endif
  GResampleIsa.store(int32_t(isa), std::memory_order_relaxed);
  return true;
}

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
  const THorizontal h = FixHorizontal(wx, colLo, cols);
  const TIsa isa = PickIsa();

  // Rows are reduced first (to the visible width), each source row once per block of output
  // rows, into a ring that holds the rows the current output row reads; the vertical pass then
  // runs over the narrow rows. Colour is weighted by alpha throughout, so transparent pixels
  // lend none.
  const int64_t srcRowsPerOutRow = std::max<int64_t>(1, int64_t(srcRect.Height()) / outH);
  const int64_t work = srcRowsPerOutRow * (int64_t(cols) + int64_t(vw) * h.Groups * 4) + int64_t(vw) * wy.Stride;
  // Neighbouring output rows whose taps overlap are stored together: the ring holds both.
  auto pairs = [&](size_t y) {
    return y + 1 < wy.First.size() && wy.First[y + 1] >= wy.First[y] && wy.First[y + 1] <= wy.First[y] + wy.Count[y] &&
           wy.First[y] + wy.Count[y] <= wy.First[y + 1] + wy.Count[y + 1];
  };
  int32_t ringRows = 1;
  for (size_t y = 0; y < wy.First.size(); ++y)
    ringRows = std::max(ringRows, pairs(y) ? wy.First[y + 1] + wy.Count[y + 1] - wy.First[y] : wy.Count[y]);
  const size_t rowFloats = size_t(vw) * 4;
  ParallelRowBands(vh, work, GResampleThreads.load(std::memory_order_relaxed), [&](TRowBands& bands, int32_t band) {
    // The premultiplied row's slack past `cols` is read with weight 0; it is zeroed once so
    // that every build reads the same numbers. The ring is always written before it is read.
    std::vector<int16_t> premul(size_t(h.Pixels) * 4 + 16, 0);
    const std::unique_ptr<float[]> ring(new float[size_t(ringRows) * rowFloats]);
    std::vector<int32_t> held(static_cast<size_t>(ringRows), -1);  // the source row each ring slot holds
    std::vector<const float*> rows(static_cast<size_t>(ringRows));
    // A slot's row stays valid from block to block: running through a band, the rows an output
    // row shares with the one before are reduced once.
    for (int32_t y0, y1; bands.Take(band, y0, y1);)
      for (int32_t y = y0; y < y1;) {
        const bool two = y + 1 < y1 && pairs(size_t(y));
        const int32_t first = wy.First[size_t(y)], count = wy.Count[size_t(y)];
        const int32_t span = two ? wy.First[size_t(y) + 1] + wy.Count[size_t(y) + 1] - first : count;
        for (int32_t t = 0; t < span; ++t) {
          const int32_t r = first + t;
          const size_t slot = size_t(r % ringRows);
          float* reduced = ring.get() + slot * rowFloats;
          if (held[slot] != r) {
            const bool more = r + 1 < srcRect.Bottom;
            Reduce(isa, src.ScanLine(r) + colLo, cols, premul.data(), h, reduced, vw,
                   more ? src.ScanLine(r + 1) + colLo : nullptr, size_t(cols) * sizeof(TColor32));
            held[slot] = r;
          }
          rows[size_t(t)] = reduced;
        }
        const float* w = &wy.W[size_t(y) * size_t(wy.Stride)];
        if (two)
          StorePair(isa, rows.data(), w, count, wy.First[size_t(y) + 1] - first, w + wy.Stride, wy.Count[size_t(y) + 1],
                    vw, out + size_t(y) * outStride, out + size_t(y + 1) * outStride);
        else
          Store(isa, rows.data(), w, count, vw, out + size_t(y) * outStride);
        y += two ? 2 : 1;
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
