// Caption rendering at slide scale: the work the compositor does per caption of a 1600 x 1200
// slide (measure, shadow, gradient letters, contour).
#include <benchmark/benchmark.h>

#include "imaging/strLayer.h"

namespace {

void SetUpCaption(TstrLayer& l, TBackground fill, int fontHeight) {
  l.CalcText = QStringLiteral("Summer in the mountains\nJuly 2024");
  l.FontName = QStringLiteral("Arial");
  l.FontHeight = fontHeight;  // a large caption on a 1600-pixel-wide canvas
  l.BackGround = fill;
  l.GradIndex = 3;
  l.Iscontur = true;
  l.cnThick = 5;
  l.isshadow = true;
  l.shug = 45;
  l.shLength = 4;
}

void Run(benchmark::State& state, TBackground fill) {
  TstrLayer layer;
  SetUpCaption(layer, fill, int(state.range(0)));
  int64_t pixels = 0;
  for (auto _ : state) {
    layer.draw();
    pixels += int64_t(layer.w) * layer.h;
    benchmark::DoNotOptimize(layer.Bitmap().Bits());
  }
  state.counters["captions/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MP/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
  state.counters["w"] = layer.w;
  state.counters["h"] = layer.h;
}

void BM_CaptionGradient(benchmark::State& state) { Run(state, TBackground::bgGradient); }
void BM_CaptionSolid(benchmark::State& state) { Run(state, TBackground::bgColor); }

}  // namespace

BENCHMARK(BM_CaptionGradient)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionSolid)->Arg(120)->Unit(benchmark::kMillisecond);
