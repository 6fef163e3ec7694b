// Throughput of the photo effects on a 1600 x 1200 picture: Prepare plus OnPaint with one
// effect enabled at a time, and the mosaic with 1000 cells in each of its three cell shapes.
#include <benchmark/benchmark.h>

#include "imaging/Effects.h"
#include "platform/core/AppPaths.h"

namespace {

constexpr int kW = 1600, kH = 1200;

const TBitmap32& Picture() {
  static TBitmap32 b;
  if (b.Empty()) {
    b.SetSize(kW, kH);
    for (int y = 0; y < kH; ++y) {
      TColor32* p = b.ScanLine(y);
      for (int x = 0; x < kW; ++x)
        p[x] = Color32(uint8_t(x * 255 / kW), uint8_t(y * 255 / kH), uint8_t((x ^ y) & 0xFF), 255);
    }
  }
  return b;
}

void SetRate(benchmark::State& state) {
  state.counters["MP/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A manager with only effect `index` enabled, set to values that make it paint.
void Configure(TEffectsManager& m, int index) {
  for (int i = 0; i < m.EffectsCount(); ++i) m.GetEffect(i)->Enabled = i == index;
  if (auto* bcs = dynamic_cast<TBCSEffect*>(m.GetEffect(index))) bcs->SetValues({20, 30, 40});
  if (auto* hsl = dynamic_cast<THSLEffect*>(m.GetEffect(index))) {
    hsl->Hue = 40;
    hsl->Saturation = 30;
    hsl->Lightness = -20;
  }
  if (auto* v = dynamic_cast<TVignetteEffect*>(m.GetEffect(index))) {
    v->MaskFile = ProgramFolder() + QStringLiteral("Resources/Vignette/1.jpg");
    v->Scale = 110;
    v->Opacity = 200;
  }
  if (auto* o = dynamic_cast<TOldPhotoEffect*>(m.GetEffect(index)))
    o->MaskFile = ProgramFolder() + QStringLiteral("Resources/OldPhoto/3.jpg");
}

// The effects paint in place, so each run gets a fresh copy of the picture, made untimed.
void Run(benchmark::State& state, TEffectsManager& m) {
  TBitmap32 b;
  for (auto _ : state) {
    state.PauseTiming();
    b = Picture();
    state.ResumeTiming();
    m.Prepare({kW, kH});
    benchmark::DoNotOptimize(m.OnPaint(b, {}, false));
    benchmark::DoNotOptimize(b.Bits());
  }
  SetRate(state);
}

void BM_Effect(benchmark::State& state) {
  TEffectsManager m;
  Configure(m, int(state.range(0)));
  state.SetLabel(m.GetEffect(int(state.range(0)))->ClassName().toStdString());
  Run(state, m);
}
BENCHMARK(BM_Effect)->DenseRange(0, 7)->ArgName("effect")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mosaic1000(benchmark::State& state) {
  TEffectsManager m;
  const int mosaic = m.FindEffect(QStringLiteral("TMosaicEffect"));
  Configure(m, mosaic);
  auto* e = dynamic_cast<TMosaicEffect*>(m.GetEffect(mosaic));
  e->CountElements = 1000;
  e->LineWidth = 10;
  e->TypeCell = int32_t(state.range(0));
  state.SetLabel(state.range(0) == 0 ? "diamonds" : state.range(0) == 1 ? "squares" : "hexagons");
  Run(state, m);
}
BENCHMARK(BM_Mosaic1000)->DenseRange(0, 2)->ArgName("type")->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole set as a slide uses it: load the string, prepare, paint.
void BM_StringLoadPreparePaint(benchmark::State& state) {
  TEffectsManager source;
  Configure(source, 1);
  for (int i : {0, 1, 2, 4, 6}) source.GetEffect(i)->Enabled = true;
  dynamic_cast<TVignetteEffect*>(source.GetEffect(4))->MaskFile = QStringLiteral("1");
  const QString s = source.SaveToString();
  for (auto _ : state) {
    TEffectsManager m;
    m.LoadFromString(s);
    TBitmap32 b = Picture();
    m.Prepare({kW, kH});
    benchmark::DoNotOptimize(m.OnPaint(b, {esNoDynamic, esPostDynamic}, false));
  }
  SetRate(state);
}
BENCHMARK(BM_StringLoadPreparePaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
