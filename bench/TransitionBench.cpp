// One frame of every one of the 47 transitions as the surface hands it to the presenter
// (RenderFrame: drawn into the surface's reused buffer, no copy), at 1920 x 1080 and
// 3840 x 2160 on all cores, over progresses spread through the run. The peer, in the same run and
// taking turns with ours, is the memory floor: a plain 50 % blend of the same two pictures on all
// cores into a reused buffer, also handed out as a picture. "ratio" is ours over the peer's.
#include <benchmark/benchmark.h>

#include <QImage>

#include "PeerRatio.h"
#include "platform/core/Clock.h"
#include "platform/gfx/ParallelRows.h"
#include "playback/transitions/Transition.h"
#include "playback/transitions/TransitionSurface.h"

namespace {

constexpr int kRunMs = 1000;

TBitmap32 Picture(int w, int h, int seed) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x) p[x] = Color32(uint8_t(x + seed), uint8_t(y * 3 + seed), uint8_t((x ^ y) + seed));
  }
  return b;
}

// The player's mask pictures are 640 x 480 greys.
QImage MaskPicture() {
  QImage ramp(640, 480, QImage::Format_Grayscale8);
  for (int y = 0; y < ramp.height(); ++y)
    for (int x = 0; x < ramp.width(); ++x) ramp.scanLine(y)[x] = uint8_t((x + y) * 255 / (640 + 480));
  return ramp;
}

// The floor: every pixel the mean of the two, rounded down per channel.
void Blend(const TBitmap32& a, const TBitmap32& b, TBitmap32& out) {
  out.SetSizeForOverwrite(a.Width(), a.Height());
  const int w = a.Width();
  ParallelRows(
      a.Height(), int64_t(w) * 2,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const uint32_t* __restrict pa = reinterpret_cast<const uint32_t*>(a.ScanLine(y));
          const uint32_t* __restrict pb = reinterpret_cast<const uint32_t*>(b.ScanLine(y));
          uint32_t* __restrict po = reinterpret_cast<uint32_t*>(out.ScanLine(y));
          for (int x = 0; x < w; ++x) po[x] = (pa[x] & pb[x]) + (((pa[x] ^ pb[x]) >> 1) & 0x7F7F7F7Fu);
        }
      },
      64);
}

void BM_TransitionFrame(benchmark::State& state) {
  const int entry = int(state.range(0));
  const int w = int(state.range(1)), h = w * 9 / 16;
  const TBitmap32 from = Picture(w, h, 0), to = Picture(w, h, 77);
  auto list = CreateStandardTransitionList();
  TTransition& t = *(*list)[entry];
  t.Milliseconds = kRunMs;
  if (auto* b = dynamic_cast<TBlockTransition*>(&t)) b->BlockWidth = b->BlockHeight = w / 24;
  if (auto* m = dynamic_cast<TBmpMaskTransition*>(&t)) m->Mask = MaskPicture();
  state.SetLabel(t.ClassName());

  TManualClock clock(0);
  TTransitionSurface surface(clock);
  surface.SetSize(w, h);
  surface.SetPicture(from);
  surface.PrepareTransition(&t);
  surface.SetPicture(to);
  surface.ExecuteTransition();
  TBitmap32 floor;
  int step = 0;
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        const QImage frame = surface.RenderFrame(w, h);
        benchmark::DoNotOptimize(frame.constBits());
      },
      [&] {
        Blend(from, to, floor);
        const QImage frame = floor.View();
        benchmark::DoNotOptimize(frame.constBits());
      },
      [&] {
        // Through the run: 5 % to 95 %, so every phase of a kind is met.
        step = (step + 1) % 19;
        clock.Set(kRunMs * (step + 1) / 20);
      });
}

void Register() {
  for (const int w : {1920, 3840})
    for (int e = 0; e < 47; ++e)
      benchmark::RegisterBenchmark("BM_TransitionFrame", BM_TransitionFrame)
          ->Args({e, w})
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
}
const int kRegistered = (Register(), 0);

}  // namespace
