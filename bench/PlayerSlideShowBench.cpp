// The player's slide change in plain mode at 1920 x 1080: from the clock tick to the transition
// started, with the loader's picture ready. The peer in the same iteration is a bare NextImage
// of the same picture; ours minus the peer is the player's own share.
#include <benchmark/benchmark.h>

#include "PeerRatio.h"
#include "platform/core/Clock.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "show/SlideShow.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// The loader with its picture already rendered: each request hands out a copy of it.
class TReadySource : public ISlideSource {
 public:
  TReadySource() : Picture(kW, kH) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) Picture.SetPixel(x, y, TColor32(0xFF000000u | uint32_t(x * 131 + y * 7)));
  }
  void Setup(TSlideShow*, int, bool, bool) override {}
  void CreateStorage(const std::vector<int>&, int) override {}
  std::unique_ptr<TBitmap32> NextImage() override { return std::make_unique<TBitmap32>(Picture); }
  bool IsError() const override { return false; }
  TBitmap32 Picture;
};

class TView : public IPlayerImage {
 public:
  TBitmap32& Bitmap() override { return Picture; }
  void Changed() override {}
  int Width() const override { return kW; }
  int Height() const override { return kH; }
  void SetVisible(bool) override {}
  TBitmap32 Picture;
};

struct TNoInhibit : IScreenSaverInhibitor {
  void Inhibit() override {}
  void UnInhibit() override {}
};

void BM_PlayerSlideChange(benchmark::State& state) {
  TManualClock clock;
  TSlideShow show;
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_unique<TSlide>();
    s->SetEffectIndex(0);
    s->TimeDelay = 3000;
    s->EffectDelay = 1000;
    show.AddSlide(std::move(s), false);
  }
  show.EventEndShow = eesReplay;
  auto list = CreateStandardTransitionList();
  TOpenGLPlayer surface(clock);
  surface.SetSize(kW, kH);
  TView view;
  auto source = std::make_unique<TReadySource>();
  TReadySource& peerSource = *source;
  TPlayerSlideShow player(clock, std::move(source), std::make_unique<TNoInhibit>());
  player.Show = &show;
  player.Image32 = &view;
  player.ImageTE = &surface;
  player.TransitionList = list.get();
  player.MaskTransition = static_cast<TBmpMaskTransition*>(list->Transitions(46));
  player.Start(false, -1, true);
  bench::RunAgainstPeer(
      state,
      [&] {
        clock.Advance(4000);
        player.DurationTimerTick();
      },
      [&] { benchmark::DoNotOptimize(peerSource.NextImage()); }, [&] { surface.UnPrepareTransition(); });
  player.Stop(false);
}
BENCHMARK(BM_PlayerSlideChange)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
