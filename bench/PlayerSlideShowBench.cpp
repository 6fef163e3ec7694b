// The player's slide change in plain mode at 1920 x 1080: from the clock tick to the transition
// started, with the loader's picture ready. The peer in the same iteration is a bare NextImage
// of the same picture; ours minus the peer is the player's own share.
// AnimatedSlideCycle: one whole slide of an animated show at 1920 x 1080 on llvmpipe, the
// loader's five pictures ready, clock tick by clock tick: the longest the user-interface thread
// is held by one tick (the frame that stands still longest; "change_ms" is the change's own
// tick). The peer, taking turns with it, is the least one tick could do with a whole picture: one
// bare upload of one such picture at its own size with the texture's margin, no mipmaps.
// FirstFrame: from Play to the first frame on show, with the real loader program, for an
// animated show of 24-megapixel photos: ours is the show window (1920 x 1080, not in preview),
// the peer the in-window preview (640 x 360), taking turns; the target is a ratio of 1.3 at most
// ("median_ratio", the median of the pairs' own ratios).
// FramePacing: the same show of 24-megapixel photos with pan and zoom and transitions played on
// the real clock with the loader program, each frame fetched as a presenter would on its
// repaint: the show window's 99th percentile of frame intervals over their median (slide changes
// included), the peer the preview's; the target is 2 at most for each ("p99_over_median" and
// "peer_p99_over_median").
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include "PeerRatio.h"
#include "foundation/PictureLoader.h"
#include "platform/gfx/Transfer.h"
#include "platform/gl/Gl.h"
// clang-format off
#include "playback/OpenGLPlayer.h"
// clang-format on
#include "platform/core/Clock.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SlideScene.h"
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

// The player drawing the show into the view and onto the surface, with the standard transitions
// (the mask transition last).
void Wire(TPlayerSlideShow& player, TSlideShow& show, TView& view, TOpenGLPlayer& surface, TTransitionList& list) {
  player.Show = &show;
  player.Image32 = &view;
  player.ImageTE = &surface;
  player.TransitionList = &list;
  player.MaskTransition = static_cast<TBmpMaskTransition*>(list.Transitions(46));
}

// The show played with the real loader program in the show window (1920 x 1080) or the preview
// (640 x 360), wired as the program wires them.
struct TLoaderPlayback {
  struct TSized : TView {
    int W = 0, H = 0;
    int Width() const override { return W; }
    int Height() const override { return H; }
  };
  TLoaderPlayback(IClock& clock, TSlideShow& show, TTransitionList& list, bool preview)
      : Surface(clock), Player(clock, CreateLoaderSlideSource(), std::make_unique<TNoInhibit>()) {
    View.W = preview ? 640 : 1920;
    View.H = preview ? 360 : 1080;
    Surface.SetSize(View.W, View.H);
    Wire(Player, show, View, Surface, list);
  }
  QImage Frame() { return Surface.RenderFrame(View.W, View.H); }
  TOpenGLPlayer Surface;
  TSized View;
  TPlayerSlideShow Player;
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
  Wire(player, show, view, surface, *list);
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

void BM_AnimatedSlideCycle(benchmark::State& state) {
  using Steady = std::chrono::steady_clock;
  TManualClock clock;
  TSlideShow show;
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_unique<TSlide>();
    s->SetEffectIndex(0);
    s->TimeDelay = 3000;
    s->EffectDelay = 1000;
    auto photo = std::make_unique<TImageObject>();
    photo->EffectsObject().IsDefault = false;
    photo->EffectsObject().PanZoomEnabled = true;
    photo->EffectsObject().ZoomValue = 20;
    s->AddObject(std::move(photo));
    show.AddSlide(std::move(s), false);
  }
  show.EventEndShow = eesReplay;
  auto list = CreateStandardTransitionList();
  TOpenGLPlayer surface(clock);
  surface.SetSize(kW, kH);
  TView view;
  auto source = std::make_unique<TReadySource>();
  const TBitmap32 picture = source->Picture;
  TPlayerSlideShow player(clock, std::move(source), std::make_unique<TNoInhibit>());
  Wire(player, show, view, surface, *list);
  player.Start(false, -1, true);
  if (!surface.Init()) {
    state.SkipWithError("no OpenGL here");
    return;
  }
  const int pw = kW + 16, ph = kH + 16;
  TBitmap32 padded(pw, ph);
  CopyRect(picture, picture.BoundsRect(), padded, 8, 8);
  surface.OpenGL().MakeCurrent();
  GLuint peer = 0;
  glGenTextures(1, &peer);
  double oursS = 0, peerS = 0, changeS = 0;
  bool oursFirst = true;
  const auto cycle = [&] {
    // Every tick of one slide: 3000 ms shown and the 1000 ms transition into the next.
    double longest = 0;
    const int slide = player.CurrentSlideIndex();
    for (int t = 0; t < 4000 && player.CurrentSlideIndex() == slide; t += 50) {
      clock.Advance(50);
      const auto a = Steady::now();
      surface.FrameTick();
      if (!player.DurationTimer().Lock()) player.DurationTimerTick();
      glFinish();
      const double tick = std::chrono::duration<double>(Steady::now() - a).count();
      longest = std::max(longest, tick);
      if (player.CurrentSlideIndex() != slide) changeS += tick;
    }
    while (surface.TransitionExecuting()) {
      clock.Advance(50);
      surface.FrameTick();
      if (!player.DurationTimer().Lock()) player.DurationTimerTick();
    }
    return longest;
  };
  const auto upload = [&] {
    const auto a = Steady::now();
    surface.OpenGL().MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, peer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.Bits());
    glFinish();
    return std::chrono::duration<double>(Steady::now() - a).count();
  };
  for (auto _ : state) {
    double o = 0, p = 0;
    if (oursFirst) {
      o = cycle();
      p = upload();
    } else {
      p = upload();
      o = cycle();
    }
    oursFirst = !oursFirst;
    oursS += o;
    peerS += p;
    state.SetIterationTime(o);
  }
  bench::ReportPair(state, oursS, peerS);
  state.counters["change_ms"] = changeS / double(state.iterations()) * 1e3;
  surface.OpenGL().MakeCurrent();
  glDeleteTextures(1, &peer);
  player.Stop(false);
}
BENCHMARK(BM_AnimatedSlideCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

namespace {

void BM_FirstFrame(benchmark::State& state) {
  using Steady = std::chrono::steady_clock;
  const QString folder = QDir::tempPath() + "/varnett-bench-firstframe";
  QDir().mkpath(folder);
  TSlideShow show;
  show.ScreenProportion = sp16_9;
  for (int i = 0; i < 3; ++i) {
    const QString file = folder + "/photo" + QString::number(i) + ".jpg";
    if (!QFileInfo::exists(file)) {
      TBitmap32 photo(6000, 4000);
      for (int y = 0; y < 4000; ++y) {
        TColor32* p = photo.ScanLine(y);
        for (int x = 0; x < 6000; ++x) p[x] = Color32(uint8_t(x / 24 + i * 70), uint8_t(y / 16), uint8_t((x ^ y) >> 4));
      }
      SaveBitmap32ToFile(photo, file);
    }
    auto s = std::make_unique<TSlide>();
    s->SetEffectIndex(0);
    s->TimeDelay = 3000;
    s->EffectDelay = 1000;
    auto image = std::make_unique<TImageObject>();
    image->FileName = file;
    image->EffectsObject().IsDefault = false;
    image->EffectsObject().PanZoomEnabled = true;
    image->EffectsObject().ZoomValue = 20;
    s->AddObject(std::move(image));
    show.AddSlide(std::move(s), false);
  }
  auto list = CreateStandardTransitionList();
  const auto firstFrame = [&](bool preview) {
    TManualClock clock;
    TLoaderPlayback run(clock, show, *list, preview);
    const auto a = Steady::now();
    run.Player.Start(preview, -1, true);
    const QImage frame = run.Frame();
    const double s = std::chrono::duration<double>(Steady::now() - a).count();
    if (!run.Player.IsPlaying() || frame.isNull()) state.SkipWithError("the show did not start");
    run.Player.Stop(false);
    return s;
  };
  // The process's first OpenGL context loads and sets up the driver (about 90 ms here), once for
  // whichever side comes first: both sides play once untimed, so each measured start is one the
  // program makes after its first.
  firstFrame(false);
  firstFrame(true);
  bench::RunAgainstPeerAlternatingTimed(
      state, [&] { return firstFrame(false); }, [&] { return firstFrame(true); });
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

double P99OverMedian(std::vector<double> intervals) {
  if (intervals.size() < 2) return 0;
  std::sort(intervals.begin(), intervals.end());
  const double median = intervals[intervals.size() / 2];
  const double p99 = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
  return median > 0 ? p99 / median : 0;
}

void BM_FramePacing(benchmark::State& state) {
  const QString folder = QDir::tempPath() + "/varnett-bench-firstframe";
  TSlideShow show;
  show.ScreenProportion = sp16_9;
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_unique<TSlide>();
    s->SetEffectIndex(i % 2 ? 5 : 0);
    s->TimeDelay = 1500;
    s->EffectDelay = 500;
    auto image = std::make_unique<TImageObject>();
    image->FileName = folder + "/photo" + QString::number(i % 3) + ".jpg";
    image->EffectsObject().IsDefault = false;
    image->EffectsObject().PanZoomEnabled = true;
    image->EffectsObject().ZoomValue = 20;
    s->AddObject(std::move(image));
    show.AddSlide(std::move(s), false);
  }
  if (!QFileInfo::exists(folder + "/photo2.jpg")) {
    state.SkipWithError("run BM_FirstFrame first: it makes the photos");
    return;
  }
  auto list = CreateStandardTransitionList();
  // The intervals between frames shown, in ms, from the first frame to the end of the show.
  const auto play = [&](bool preview, double& firstMs) {
    TLoaderPlayback run(SystemClock(), show, *list, preview);
    bool due = false;
    run.Surface.OnFrameChanged = [&] { due = true; };
    QElapsedTimer clock;
    clock.start();
    run.Player.Start(preview, -1, true);
    std::vector<double> intervals;
    double last = -1;
    while (run.Player.IsPlaying() && clock.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      if (!due) continue;
      due = false;
      const QImage frame = run.Frame();
      const double now = double(clock.nsecsElapsed()) / 1e6;
      if (last < 0)
        firstMs = now;
      else
        intervals.push_back(now - last);
      last = now;
    }
    return intervals;
  };
  // As in BM_FirstFrame: the process's first OpenGL context sets up the driver, once for
  // whichever side comes first, so each side starts once untimed.
  for (const bool preview : {false, true}) {
    TLoaderPlayback run(SystemClock(), show, *list, preview);
    run.Player.Start(preview, -1, true);
    run.Frame();
    run.Player.Stop(false);
  }
  double oursS = 0, peerS = 0, oursRatio = 0, peerRatio = 0, oursFirst = 0, peerFirst = 0;
  bool oursTurn = true;
  for (auto _ : state) {
    std::vector<double> o, p;
    double of = 0, pf = 0;
    if (oursTurn) {
      o = play(false, of);
      p = play(true, pf);
    } else {
      p = play(true, pf);
      o = play(false, of);
    }
    oursTurn = !oursTurn;
    oursRatio += P99OverMedian(o);
    peerRatio += P99OverMedian(p);
    oursFirst += of;
    peerFirst += pf;
    const double om = o.empty() ? 0 : *std::max_element(o.begin(), o.end());
    const double pm = p.empty() ? 0 : *std::max_element(p.begin(), p.end());
    oursS += om / 1e3;
    peerS += pm / 1e3;
    state.SetIterationTime(om / 1e3);
  }
  const double n = double(state.iterations());
  // ours_ms and peer_ms: the longest interval, show window and preview.
  bench::ReportPair(state, oursS, peerS);
  state.counters["p99_over_median"] = oursRatio / n;
  state.counters["peer_p99_over_median"] = peerRatio / n;
  state.counters["first_frame_ms"] = oursFirst / n;
  state.counters["peer_first_frame_ms"] = peerFirst / n;
}
BENCHMARK(BM_FramePacing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
