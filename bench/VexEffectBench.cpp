// Contour, glow, soft shadow and reflection applied in turn to a 1000 x 750 content bitmap
// against the landed SoftShadow alone on the same bitmap. Reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include "bench/PeerRatio.h"
#include "platform/gfx/SoftShadow.h"
#include "vexengine/VexEffect.h"

namespace {

void BM_EffectChain1000x750(benchmark::State& state) {
  TBitmap32 content(1000, 750);
  for (int32_t y = 100; y < 650; ++y)
    for (int32_t x = 100; x < 900; ++x) content.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 90, 255));
  auto* conture = vexCreate<TVexEffectConture>(nullptr);
  auto* glow = vexCreate<TVexEffectGlow>(nullptr);
  auto* shadow = vexCreate<TVexEffectShadow>(nullptr);
  auto* reflect = vexCreate<TVexEffectReflect>(nullptr);
  glow->SetSmooth(4);
  shadow->SetSmooth(4);
  reflect->SetDepth(40);
  TBitmap32 ours = content, peer = content;
  bench::RunAgainstPeer(
      state,
      [&] {
        TFloatRect r{100, 100, 900, 650};
        conture->Apply(nullptr, ours, r);
        glow->Apply(nullptr, ours, r);
        shadow->Apply(nullptr, ours, r);
        reflect->Apply(nullptr, ours, r);
      },
      [&] { SoftShadow(peer, 4, 2, 2, Color32(0, 0, 0, 255), 100, false); },
      [&] {
        ours = content;
        peer = content;
      });
  benchmark::DoNotOptimize(ours.Pixel(5, 5));
  for (TVexObject* o : std::initializer_list<TVexObject*>{conture, glow, shadow, reflect}) vexFree(o);
}
BENCHMARK(BM_EffectChain1000x750)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
