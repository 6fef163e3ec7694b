#include "platform/gfx/Resample.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Math.h"

namespace {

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

inline uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(Round(v));
}

// Runs fn(rowFrom, rowTo) over [0, rows) on a few threads when the work is large.
template <typename Fn>
void ParallelRows(int32_t rows, int64_t workPerRow, Fn fn) {
  const int64_t total = int64_t(rows) * workPerRow;
  // Asked once: the C library reads the system's processor list on every call.
  static const unsigned cores = std::thread::hardware_concurrency();
  int32_t threads = int32_t(std::min<unsigned>(std::max(1u, cores), 8u));
  threads = int32_t(std::min<int64_t>(threads, std::max<int64_t>(1, total / (1 << 18))));
  threads = std::min(threads, rows);
  if (threads <= 1) {
    fn(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(size_t(threads - 1));
  const int32_t chunk = (rows + threads - 1) / threads;
  for (int32_t t = 1; t < threads; ++t) {
    const int32_t a = t * chunk, b = std::min(rows, a + chunk);
    if (a >= b) continue;
    try {
      pool.emplace_back(fn, a, b);
    } catch (const std::system_error&) {
      fn(a, b);  // no thread to be had: this one does the chunk itself
    }
  }
  fn(0, std::min(rows, chunk));
  for (auto& th : pool) th.join();
}

}  // namespace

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
    ParallelRows(vh, vw, [&](int32_t y0, int32_t y1) {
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

  // Vertical pass first, into one row of alpha-weighted floats (a, r*a, g*a, b*a), then the
  // horizontal pass from that row. Each output row is independent, so rows split over threads.
  ParallelRows(vh, int64_t(cols) * wy.Stride + int64_t(vw) * wx.Stride, [&](int32_t y0, int32_t y1) {
    std::vector<float> acc(size_t(cols) * 4);
    for (int32_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      const float* wv = &wy.W[size_t(y) * size_t(wy.Stride)];
      for (int32_t t = 0; t < wy.Count[size_t(y)]; ++t) {
        const float w = wv[t];
        const uint8_t* s = reinterpret_cast<const uint8_t*>(src.ScanLine(wy.First[size_t(y)] + t) + colLo);
        float* a = acc.data();
        for (int32_t x = 0; x < cols; ++x, s += 4, a += 4) {
          const float wa = w * float(s[3]);
          a[0] += wa;
          a[1] += wa * float(s[2]);
          a[2] += wa * float(s[1]);
          a[3] += wa * float(s[0]);
        }
      }
      TColor32* d = out + size_t(y) * outStride;
      for (int32_t x = 0; x < vw; ++x) {
        const float* wh = &wx.W[size_t(x) * size_t(wx.Stride)];
        const float* a = acc.data() + size_t(wx.First[size_t(x)] - colLo) * 4;
        float sa = 0, sr = 0, sg = 0, sb = 0;
        for (int32_t t = 0; t < wx.Count[size_t(x)]; ++t, a += 4) {
          sa += wh[t] * a[0];
          sr += wh[t] * a[1];
          sg += wh[t] * a[2];
          sb += wh[t] * a[3];
        }
        if (sa < 0.5f) {
          d[x] = TColor32();
          continue;
        }
        const float inv = 1.0f / sa;
        d[x] = Color32(ToByte(sr * inv), ToByte(sg * inv), ToByte(sb * inv), ToByte(sa));
      }
    }
  });
}

bool Resample(const TBitmap32& src, TBitmap32& out, int32_t w, int32_t h, TResamplerType type) {
  if (!out.SetSize(w, h)) return false;
  if (out.Empty() || src.Empty()) return true;
  ResampleRect(src, src.BoundsRect(), w, h, out.BoundsRect(), out.Bits(), size_t(w), type);
  return true;
}
