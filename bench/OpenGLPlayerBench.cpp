// The OpenGL player control on llvmpipe. Each iteration runs ours and the peer on the same work
// and the same context; the reported time is ours, "ratio" is ours over the peer's.
//   PlayerScene: a five-layer slide scene played by the control, each frame handed out as the
//     frame source's picture, against five textured quads in plain GL into a framebuffer of the
//     same size with the same read-back.
//   SceneSetup: the five uploads of a 1920 x 1080 slide, against five bare glTexImage2D plus
//     glGenerateMipmap of the same padded sizes.
//   GlWindow (gl-window, needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb): the
//     presenter on screen at 1920 x 1080 drawing the shared texture, against the same presenter
//     forced through the read-back.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "PeerRatio.h"
#include "platform/gl/Gl.h"
// clang-format off
#include "GlPeer.h"
// clang-format on
// clang-format off
#include "playback/OpenGLPlayer.h"
// clang-format on
#include "platform/gl/GlContext.h"
#include "playback/SlideScene.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

TBitmap32 Picture(int w, int h, uint8_t alpha = 255) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x) p[x] = Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), alpha);
  }
  return b;
}

void Report(benchmark::State& state, double ours, double peer) {
  const double n = double(state.iterations());
  bench::ReportPair(state, ours, peer);
  state.counters["fps"] = ours > 0 ? n / ours : 0;
  state.counters["peer_fps"] = peer > 0 ? n / peer : 0;
}

// A slide whose photo zooms in and turns, with an end look to cross-fade to.
struct TBenchSlide {
  TSlideShow Show;
  TSlide Slide;
  std::array<TBitmap32, kSceneLayerCount> Slots;
  TBenchSlide(int w, int h) {
    Show.ScreenProportion = sp16_9;
    Slide.ThemeEnabled = false;
    auto image = std::make_unique<TImageObject>();
    image->Stretch = true;
    TEffectsObject& e = image->EffectsObject();
    e.PanZoomEnabled = true;
    e.ZoomValue = 20;
    e.RotateEnabled = true;
    e.RotateValue = 5;
    Slide.AddObject(std::move(image));
    Slots[kLayerBackground] = Picture(w, h);
    Slots[kLayerPhotoStart] = Picture(w, h);
    Slots[kLayerPhotoEnd] = Picture(w, h);
    Slots[kLayerCaptions] = Picture(w, h, 96);
    Slots[kLayerTheme] = Picture(w, h, 64);
  }
};

// A player of w x h with OpenGL set up; false (the benchmark skipped) without a context.
bool MakePlayer(benchmark::State& state, TOpenGLPlayer& player, int w, int h) {
  player.Resized(w, h);
  player.InitOpenGL();
  if (!player.Init()) state.SkipWithError("no OpenGL context");
  return player.Init();
}

void BM_PlayerScene(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TOpenGLPlayer player;
  if (!MakePlayer(state, player, w, h)) return;
  TBenchSlide slide(w / 2, h / 2);
  if (!SetupSlideScene(player, slide.Show, slide.Slide, slide.Slots, 5000, 0)) {
    state.SkipWithError("scene set-up failed");
    return;
  }
  player.Start();
  player.OpenGL().Stop();  // frames chosen by hand below, not by the clock
  QImage ours = player.RenderFrame(w, h);
  TVexSlideShow& gl = player.OpenGL();
  GLint fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  TBitmap32 peer(w, h);
  const TFloatRect tc = gl.Textures()[0]->Rect();
  std::vector<unsigned> textures;
  for (int i = 0; i < kSceneLayerCount; ++i) textures.push_back(unsigned(gl.Textures()[i]->Id()));
  double oursS = 0, peerS = 0;
  int frame = 0;
  for (auto _ : state) {
    gl.SetCurrentFrame(frame % gl.FrameCount());
    const auto a = Clock::now();
    ours = player.RenderFrame(w, h);
    const auto b = Clock::now();
    bench::DrawPeerQuads(
        GLuint(fbo), w, h, textures, tc, 0.75f,
        [&](int i) {
          const float x0 = float(frame % 100) - 50, y0 = float(i);
          return FloatRect(x0, y0, x0 + float(w), y0 + float(h));
        },
        peer);
    const auto c = Clock::now();
    benchmark::DoNotOptimize(ours.constBits());
    benchmark::DoNotOptimize(peer.Bits());
    oursS += Seconds(a, b);
    peerS += Seconds(b, c);
    state.SetIterationTime(Seconds(a, b));
    ++frame;
  }
  Report(state, oursS, peerS);
}
BENCHMARK(BM_PlayerScene)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SceneSetup(benchmark::State& state) {
  const int w = 1920, h = 1080;
  TOpenGLPlayer player;
  if (!MakePlayer(state, player, w, h)) return;
  TBenchSlide slide(w, h);
  SetupSlideScene(player, slide.Show, slide.Slide, slide.Slots, 5000, 0);
  const int pw = NextPowerOfTwo(w + 16, 4096), ph = NextPowerOfTwo(h + 16, 4096);
  const TBitmap32 padded(pw, ph);  // the peer's best input: already padded
  GLuint peer[kSceneLayerCount] = {};
  glGenTextures(kSceneLayerCount, peer);
  double oursS = 0, peerS = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    benchmark::DoNotOptimize(SetupSlideScene(player, slide.Show, slide.Slide, slide.Slots, 5000, 0));
    glFinish();
    const auto b = Clock::now();
    for (GLuint t : peer) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.Bits());
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    glFinish();
    const auto c = Clock::now();
    oursS += Seconds(a, b);
    peerS += Seconds(b, c);
    state.SetIterationTime(Seconds(a, b));
  }
  glDeleteTextures(kSceneLayerCount, peer);
  Report(state, oursS, peerS);
}
BENCHMARK(BM_SceneSetup)->UseManualTime()->Unit(benchmark::kMillisecond);

// One paint of the presenter, finished on its context.
double PaintOnce(TOpenGLPlayerView& view, TOpenGLPlayer& player, int frame) {
  player.OpenGL().SetCurrentFrame(frame);
  player.SceneChanged();
  const auto a = Clock::now();
  view.repaint();
  view.makeCurrent();
  glFinish();
  const auto b = Clock::now();
  return Seconds(a, b);
}

void BM_GlWindow(benchmark::State& state) {
  if (!QtPlatformOffersOpenGL()) {
    state.SkipWithError("gl-window: needs a display with OpenGL (xvfb-run, QT_QPA_PLATFORM=xcb)");
    return;
  }
  const int w = 1920, h = 1080;
  TOpenGLPlayer player;
  TOpenGLPlayerView view(&player);
  view.resize(w, h);
  view.show();
  QCoreApplication::processEvents();
  player.InitOpenGL();
  TBenchSlide slide(w / 2, h / 2);
  if (!player.Init() || !SetupSlideScene(player, slide.Show, slide.Slide, slide.Slots, 5000, 0)) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  player.Start();
  player.OpenGL().Stop();
  PaintOnce(view, player, 0);
  if (!view.LastPaintShared()) {
    state.SkipWithError("the presenter's context does not share with the animator's");
    return;
  }
  double oursS = 0, peerS = 0;
  int frame = 0;
  for (auto _ : state) {
    view.SetForceReadBack(false);
    const double ours = PaintOnce(view, player, frame % 300);
    view.SetForceReadBack(true);
    const double peer = PaintOnce(view, player, frame % 300);
    oursS += ours;
    peerS += peer;
    state.SetIterationTime(ours);
    ++frame;
  }
  Report(state, oursS, peerS);
}
BENCHMARK(BM_GlWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
