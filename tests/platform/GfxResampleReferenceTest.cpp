// The resampler against a direct evaluation of its filters: every output pixel computed in
// double precision as the alpha-weighted sum over its whole two-dimensional footprint. The
// resampler's passes, ordering, threads and arithmetic may change; its results may not move
// by more than one level per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Resample.h"

namespace {

// Source pixel weights of one output pixel along one axis, normalised, edges clamped.
std::vector<double> AxisTaps(int lo, int len, int outLen, int i, TResamplerType type, int& first) {
  const double scale = double(len) / outLen;
  const bool shrink = scale > 1, box = type == TResamplerType::rtDraft && shrink;
  const double radius = type == TResamplerType::rtKernel ? 2 : 1, stretch = shrink ? scale : 1;
  const double support = box ? scale / 2 : radius * stretch;
  const double centre = lo + (i + 0.5) * scale;
  const int kMin = int(std::floor(centre - support - 0.5)), kMax = int(std::ceil(centre + support - 0.5));
  first = std::clamp(kMin, lo, lo + len - 1);
  std::vector<double> w(size_t(std::clamp(kMax, lo, lo + len - 1) - first + 1), 0.0);
  double sum = 0;
  for (int k = kMin; k <= kMax; ++k) {
    double v;
    if (box) {
      v = std::max(0.0, std::min(k + 1.0, centre + support) - std::max(double(k), centre - support));
    } else {
      const double x = std::fabs((k + 0.5 - centre) / stretch);
      if (type == TResamplerType::rtKernel)
        v = x < 1 ? (1.5 * x - 2.5) * x * x + 1 : x < 2 ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0;
      else
        v = x < 1 ? 1 - x : 0;
    }
    w[size_t(std::clamp(k, lo, lo + len - 1) - first)] += v;
    sum += v;
  }
  for (double& v : w) v /= sum;
  return w;
}

struct TExpected {
  double a, r, g, b;
};

TExpected Reference(const TBitmap32& src, const TRect& sr, int outW, int outH, int x, int y, TResamplerType type) {
  int fx = 0, fy = 0;
  const std::vector<double> wx = AxisTaps(sr.Left, sr.Width(), outW, x, type, fx);
  const std::vector<double> wy = AxisTaps(sr.Top, sr.Height(), outH, y, type, fy);
  double a = 0, r = 0, g = 0, b = 0;
  for (size_t j = 0; j < wy.size(); ++j)
    for (size_t i = 0; i < wx.size(); ++i) {
      const TColor32 c = src.Pixel(fx + int(i), fy + int(j));
      const double wa = wx[i] * wy[j] * c.A();
      a += wa;
      r += wa * c.R();
      g += wa * c.G();
      b += wa * c.B();
    }
  if (a < 0.5) return {0, 0, 0, 0};
  return {a, r / a, g / a, b / a};
}

// A picture with colour ramps, fine detail and every kind of alpha: opaque, clear, soft edges.
TBitmap32 Varied(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t n = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
      uint8_t a = 255;
      if (x < w / 4) a = uint8_t(std::min(255, x * 1020 / std::max(w, 1)));  // a soft ramp from clear
      if ((x / 5 + y / 7) % 6 == 0) a = 0;                                   // clear patches
      if ((x + y) % 11 == 0) a = uint8_t(n >> 24);                           // scattered partial alpha
      b.SetPixel(x, y, Color32(uint8_t(x * 255 / w), uint8_t(n >> 8), uint8_t(y * 255 / h), a));
    }
  return b;
}

// Compares the visible part of an outW x outH resample of sr with the reference.
void ExpectNearReference(const TBitmap32& src, const TRect& sr, int outW, int outH, const TRect& visible,
                         TResamplerType type) {
  std::vector<TColor32> out(size_t(visible.Width()) * visible.Height(), Color32(1, 2, 3, 4));
  ResampleRect(src, sr, outW, outH, visible, out.data(), size_t(visible.Width()), type);
  int bad = 0;
  for (int y = visible.Top; y < visible.Bottom && bad < 5; ++y)
    for (int x = visible.Left; x < visible.Right && bad < 5; ++x) {
      const TColor32 got = out[size_t(y - visible.Top) * visible.Width() + size_t(x - visible.Left)];
      const TExpected e = Reference(src, sr, outW, outH, x, y, type);
      if (std::fabs(e.a - 0.5) < 1e-3) continue;  // on the edge of transparent: either is right
      if (e.a < 0.5) {
        if (got != TColor32()) ++bad;
        EXPECT_EQ(got, TColor32()) << int(type) << " at " << x << "," << y;
        continue;
      }
      auto level = [](double v) { return std::clamp(v, 0.0, 255.0); };
      const bool near = std::fabs(got.A() - level(e.a)) <= 1 && std::fabs(got.R() - level(e.r)) <= 1 &&
                        std::fabs(got.G() - level(e.g)) <= 1 && std::fabs(got.B() - level(e.b)) <= 1;
      if (!near) ++bad;
      EXPECT_TRUE(near) << "type " << int(type) << " " << outW << "x" << outH << " at " << x << "," << y << ": got "
                        << int(got.A()) << "/" << int(got.R()) << "," << int(got.G()) << "," << int(got.B()) << " want "
                        << e.a << "/" << e.r << "," << e.g << "," << e.b;
    }
}

constexpr TResamplerType kFiltered[] = {TResamplerType::rtDraft, TResamplerType::rtLinear, TResamplerType::rtKernel};

TEST(GfxResampleReference, UpDownAndMixedWithAlpha) {
  const TBitmap32 src = Varied(61, 43);
  const int sizes[][2] = {{17, 13}, {29, 43}, {150, 101}, {200, 9}, {7, 120}, {61, 43}, {1, 1}};
  for (TResamplerType type : kFiltered)
    for (auto s : sizes) ExpectNearReference(src, src.BoundsRect(), s[0], s[1], TRect(0, 0, s[0], s[1]), type);
}

TEST(GfxResampleReference, PartOfTheSourceAndPartOfTheOutput) {
  const TBitmap32 src = Varied(80, 60);
  const TRect part(13, 7, 61, 50);
  for (TResamplerType type : kFiltered) {
    ExpectNearReference(src, part, 20, 15, TRect(3, 2, 17, 15), type);      // down, a window of it
    ExpectNearReference(src, part, 190, 130, TRect(40, 0, 190, 77), type);  // up, a window of it
  }
}

// Large enough to be split over threads, with output rows reading many source rows each.
TEST(GfxResampleReference, LargeShrinkOverThreads) {
  const TBitmap32 src = Varied(1500, 1000);
  for (TResamplerType type : kFiltered)
    ExpectNearReference(src, src.BoundsRect(), 400, 300, TRect(0, 0, 400, 300), type);
  for (int threads : {1, 3}) {
    SetResampleThreads(threads);
    ExpectNearReference(src, src.BoundsRect(), 333, 250, TRect(0, 0, 333, 250), TResamplerType::rtLinear);
  }
  SetResampleThreads(0);
}

TEST(GfxResampleReference, NearestIsExactlyTheCentrePixel) {
  const TBitmap32 src = Varied(61, 43);
  for (auto s : {std::pair{17, 13}, std::pair{150, 101}}) {
    TBitmap32 out;
    ASSERT_TRUE(Resample(src, out, s.first, s.second, TResamplerType::rtNearest));
    for (int y = 0; y < s.second; ++y)
      for (int x = 0; x < s.first; ++x)
        ASSERT_EQ(out.Pixel(x, y), src.Pixel((2 * x + 1) * 61 / (2 * s.first), (2 * y + 1) * 43 / (2 * s.second)));
  }
}

}  // namespace

namespace {

// The output is not cleared before it is written: a source with nothing to read must still
// leave no old pixel behind.
TEST(GfxResampleReference, EmptySourceLeavesNoOldPixels) {
  TBitmap32 out(3, 2);
  out.Clear(clRed32);
  ASSERT_TRUE(Resample(TBitmap32(), out, 3, 2, TResamplerType::rtLinear));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.Pixel(x, y), TColor32());
}

}  // namespace

namespace {

// Every instruction set the resampler can use gives the same bytes: opaque and transparent
// rows, shrinking and enlarging, narrow and wide footprints, a window of the output.
TEST(GfxResampleIsa, EveryBuildGivesTheSameBytes) {
  TBitmap32 varied = Varied(203, 157);
  TBitmap32 opaque = varied;
  for (int y = 0; y < opaque.Height(); ++y)
    for (int x = 0; x < opaque.Width(); ++x) opaque.ScanLine(y)[x] = SetAlpha(opaque.Pixel(x, y), 255);
  struct TCase {
    int w, h;
    TRect visible;
  };
  const TCase cases[] = {{61, 40, TRect(0, 0, 61, 40)},
                         {17, 150, TRect(0, 0, 17, 150)},
                         {640, 9, TRect(0, 0, 640, 9)},
                         {9, 7, TRect(0, 0, 9, 7)},
                         {450, 333, TRect(31, 7, 400, 300)}};
  const TResampleIsa isas[] = {TResampleIsa::Avx2, TResampleIsa::Sse2};
  int compared = 0;
  for (const TBitmap32* src : {&varied, &opaque})
    for (TResamplerType type : kFiltered)
      for (const TCase& c : cases) {
        const size_t n = size_t(c.visible.Width()) * c.visible.Height();
        auto run = [&](TResampleIsa isa) {
          std::vector<TColor32> out(n, Color32(1, 2, 3, 4));
          EXPECT_TRUE(SetResampleIsa(isa));
          ResampleRect(*src, TRect(3, 2, src->Width() - 1, src->Height()), c.w, c.h, c.visible, out.data(),
                       size_t(c.visible.Width()), type);
          return out;
        };
        const std::vector<TColor32> portable = run(TResampleIsa::Portable);
        for (TResampleIsa isa : isas) {
          if (!SetResampleIsa(isa)) continue;  // not on this processor or build
          ++compared;
          EXPECT_TRUE(run(isa) == portable) << "isa " << int(isa) << " type " << int(type) << " " << c.w << "x" << c.h;
        }
      }
  EXPECT_TRUE(SetResampleIsa(TResampleIsa::Best));
#if defined(__x86_64__)
  EXPECT_GT(compared, 0);  // the baseline's SSE2 at least
#endif
}

// Footprints thousands of pixels wide (a long strip shrunk to a few pixels) keep their sums in
// range: near the reference and the same in every build.
TEST(GfxResampleIsa, FootprintsThousandsWide) {
  const TBitmap32 src = Varied(12000, 3);
  for (TResamplerType type : kFiltered) {
    ExpectNearReference(src, src.BoundsRect(), 2, 1, TRect(0, 0, 2, 1), type);
    std::vector<TColor32> portable(2), best(2);
    ASSERT_TRUE(SetResampleIsa(TResampleIsa::Portable));
    ResampleRect(src, src.BoundsRect(), 2, 1, TRect(0, 0, 2, 1), portable.data(), 2, type);
    ASSERT_TRUE(SetResampleIsa(TResampleIsa::Best));
    ResampleRect(src, src.BoundsRect(), 2, 1, TRect(0, 0, 2, 1), best.data(), 2, type);
    EXPECT_EQ(portable, best) << int(type);
  }
}

TEST(GfxResampleIsa, PortableStaysNearTheReference) {
  ASSERT_TRUE(SetResampleIsa(TResampleIsa::Portable));
  const TBitmap32 src = Varied(61, 43);
  for (TResamplerType type : kFiltered) {
    ExpectNearReference(src, src.BoundsRect(), 17, 13, TRect(0, 0, 17, 13), type);
    ExpectNearReference(src, src.BoundsRect(), 150, 101, TRect(0, 0, 150, 101), type);
  }
  EXPECT_TRUE(SetResampleIsa(TResampleIsa::Best));
}

}  // namespace
