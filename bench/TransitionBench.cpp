// One frame of each transition kind at progress 0.5, 1920 x 1080, on the CPU with all cores. The
// peer, in the same run, is a QPainter cross-fade of the same two frames (opacity 0.5 over a copy
// of the old frame); "ratio" is ours over the peer's.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <chrono>

#include "PeerRatio.h"
#include "playback/transitions/TransitionRender.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

TBitmap32 Picture(int seed) {
  TBitmap32 b(kW, kH);
  for (int y = 0; y < kH; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < kW; ++x) p[x] = Color32(uint8_t(x + seed), uint8_t(y * 3 + seed), uint8_t((x ^ y) + seed));
  }
  return b;
}

// One entry per kind, as the standard list configures it (the mask with a grey ramp).
const int kEntries[] = {0, 1, 3, 4, 8, 10, 11, 14, 16, 20, 21, 25, 29, 33, 37, 41, 46};

void BM_TransitionFrame(benchmark::State& state) {
  static const TBitmap32 from = Picture(0), to = Picture(77);
  static const QImage fromImage = from.ToQImage(), toImage = to.ToQImage();
  auto list = CreateStandardTransitionList();
  TTransition& t = *(*list)[int(state.range(0))];
  if (auto* b = dynamic_cast<TBlockTransition*>(&t)) b->BlockWidth = b->BlockHeight = kW / 24;
  if (auto* m = dynamic_cast<TBmpMaskTransition*>(&t)) {
    QImage ramp(kW, kH, QImage::Format_Grayscale8);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ramp.scanLine(y)[x] = uint8_t((x + y) * 255 / (kW + kH));
    m->Mask = ramp;
  }
  state.SetLabel(t.ClassName());
  TBitmap32 out;
  QImage peer(kW, kH, QImage::Format_ARGB32);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    RenderTransition(t, from, to, 0.5, out);
    const auto b = Clock::now();
    {
      QPainter painter(&peer);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(0, 0, fromImage);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setOpacity(0.5);
      painter.drawImage(0, 0, toImage);
    }
    const auto c = Clock::now();
    benchmark::DoNotOptimize(out.Bits());
    benchmark::DoNotOptimize(peer.bits());
    const double oursS = std::chrono::duration<double>(b - a).count();
    ours += oursS;
    theirs += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(oursS);
  }
  bench::ReportPair(state, ours, theirs);
}
BENCHMARK(BM_TransitionFrame)->DenseRange(0, 0)->UseManualTime()->Unit(benchmark::kMillisecond);

void Register() {
  for (int e : kEntries)
    if (e != 0)
      benchmark::RegisterBenchmark("BM_TransitionFrame", BM_TransitionFrame)
          ->Arg(e)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
}
const int kRegistered = (Register(), 0);

}  // namespace
