// Throughput of the imaging core: resizing with each resampler against Qt's smooth scaling,
// the pixel filters, the colour adjustment and a full gradient fill.
#include <benchmark/benchmark.h>

#include <QImage>

#include "foundation/BitmapUtils.h"
#include "imaging/Gradient.h"
#include "imaging/PixelFilters.h"

namespace {

// A deterministic photo-like picture: smooth colour fields with some fine detail.
const TBitmap32& Picture(int w, int h) {
  static TBitmap32 big, small;
  TBitmap32& b = w > 2000 ? big : small;
  if (b.Width() != w) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      TColor32* p = b.ScanLine(y);
      for (int x = 0; x < w; ++x)
        p[x] = Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x ^ y) & 0xFF), 255);
    }
  }
  return b;
}

void SetRate(benchmark::State& state, int64_t pixels) {
  state.counters["MP/s"] =
      benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Resize(benchmark::State& state) {
  const TBitmap32& src = Picture(6000, 4000);
  const auto r = TResamplerType(state.range(0));
  for (auto _ : state) {
    TBitmap32 b = src;
    ResizeBitmap32(&b, 1600, 1200, false, r);
    benchmark::DoNotOptimize(b.Bits());
  }
  SetRate(state, 6000ll * 4000);  // source megapixels per second
}
BENCHMARK(BM_Resize)->DenseRange(0, 3)->ArgName("resampler")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtSmoothScale(benchmark::State& state) {
  const QImage src = Picture(6000, 4000).View().copy();
  for (auto _ : state) {
    QImage copy = src;  // shared, like the bitmap copy above costs a copy
    copy.detach();
    QImage out = copy.scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
  SetRate(state, 6000ll * 4000);
}
BENCHMARK(BM_QtSmoothScale)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Fn>
void RunFilter(benchmark::State& state, Fn fn) {
  TBitmap32 b = Picture(1600, 1200);
  for (auto _ : state) {
    fn(b);
    benchmark::DoNotOptimize(b.Bits());
  }
  SetRate(state, 1600ll * 1200);
}

void BM_Sepia(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { SepiaOrBrightness(b, 0); });
}
void BM_Brightness(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { SepiaOrBrightness(b, 40); });
}
void BM_GrayScale(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { GrayScale(b); });
}
void BM_Negative(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { Negative(b); });
}
void BM_BlendColor(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { BlendColor(b, Color32(10, 20, 30, 128), 0); });
}
void BM_Flip(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { Flip(b, true, true); });
}
void BM_AdjustHSL(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AdjustHSL(b, 30, 40, 10); });
}
void BM_BCSLut(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) {
    TBCSCorrectLut lut;
    BuildBCSLut(lut, 10, 20, 30);
    ApplyBCSLut(b, lut);
  });
}
void BM_AutoLevels(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AutoLevels(b, 1); });
}
void BM_AdjustImageColors(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AdjustImageColors(b, 10, 20, 30); });
}
void BM_AlphaFromMask(benchmark::State& s) {
  const TBitmap32 mask = Picture(1600, 1200);
  RunFilter(s, [&mask](TBitmap32& b) { AlphaFromMask(b, mask, true, false); });
}
void BM_BlendByMask(benchmark::State& s) {
  const TBitmap32 mask = Picture(1600, 1200);
  RunFilter(s, [&mask](TBitmap32& b) { BlendByMask(b, mask, clRed32, true); });
}
BENCHMARK(BM_Sepia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustHSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BCSLut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustImageColors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaFromMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendByMask)->Unit(benchmark::kMillisecond);

void BM_GradientFill(benchmark::State& state) {
  TGR32_Gradient g;
  g.SetStyle(TGR32_GradientStyle(state.range(0)));
  TBitmap32 dst;
  for (auto _ : state) {
    g.Draw(dst, TRect(0, 0, 1600, 1200));
    benchmark::DoNotOptimize(dst.Bits());
  }
  SetRate(state, 1600ll * 1200);
}
BENCHMARK(BM_GradientFill)
    ->Arg(gsRadialC)
    ->Arg(gsLinearV)
    ->Arg(gsDiamond)
    ->ArgName("style")
    ->Unit(benchmark::kMillisecond);

}  // namespace
