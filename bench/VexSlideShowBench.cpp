// The OpenGL layer animator on llvmpipe (the headless EGL context). Each iteration runs ours and
// the peer on the same work and the same context, interleaved; the reported time is ours, and
// "ratio" is ours over the peer's.
//   DrawFrame: five textured layers drawn and read back, against five textured quads drawn with
//     plain GL calls into the same framebuffer and read back the same way.
//   SetBitmap: a picture uploaded with padding and mipmaps, against a bare glTexImage2D plus
//     glGenerateMipmap of the same padded size.
#include <benchmark/benchmark.h>

#include <chrono>

#include "PeerRatio.h"
#include "platform/gl/Gl.h"
// clang-format off
#include "GlPeer.h"
// clang-format on
// clang-format off
#include "playback/VexSlideShow.h"
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

TBitmap32 Picture(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x) p[x] = Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255);
  }
  return b;
}

void BM_DrawFrameTo5Layers(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TVexSlideShow show;
  if (!show.Init()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  show.SetViewport(TRect(0, 0, w, h));
  show.SetFrameCount(1 << 30);
  const TBitmap32 picture = Picture(w / 2, h / 2);
  for (int i = 0; i < 5; ++i) {
    TVexSlideShowTexture* t = show.Textures().Add();
    t->SetBitmap(picture);
    TVexSlideShowLayer* layer = show.Layers().Add();
    layer->Texture = t;
    layer->LocationStart = TRect(i * 20, i * 10, w / 2 + i * 20, h / 2 + i * 10);
    layer->LocationEnd = TRect(w / 2 - i * 20, h / 2 - i * 10, w - i * 20, h - i * 10);
    layer->OpacityStart = 1;
    layer->OpacityEnd = 0.5f;
    layer->AngleEnd = MakeVector3(0, 0, 10);
  }
  TBitmap32 ours, peer;
  show.DrawFrameTo(0, &ours);  // warm: the framebuffer and the textures exist
  GLint fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  const TFloatRect tc = show.Textures()[0]->Rect();
  std::vector<unsigned> textures;
  for (int i = 0; i < 5; ++i) textures.push_back(unsigned(show.Textures()[i]->Id()));
  double oursS = 0, peerS = 0;
  int frame = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    show.DrawFrameTo(frame % 100, &ours);
    const auto b = Clock::now();
    // The peer: the same five quads, fixed in place, with nothing eased.
    bench::DrawPeerQuads(
        GLuint(fbo), w, h, textures, tc, 0.75f,
        [&](int i) {
          const float x0 = float(i * 20 + frame % 100), y0 = float(i * 10);
          return FloatRect(x0, y0, x0 + float(w) / 2, y0 + float(h) / 2);
        },
        peer);
    const auto c = Clock::now();
    benchmark::DoNotOptimize(ours.Bits());
    benchmark::DoNotOptimize(peer.Bits());
    oursS += Seconds(a, b);
    peerS += Seconds(b, c);
    state.SetIterationTime(Seconds(a, b));
    ++frame;
  }
  bench::ReportPair(state, oursS, peerS);
}
BENCHMARK(BM_DrawFrameTo5Layers)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetBitmap(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TVexSlideShow show;
  if (!show.Init()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const TBitmap32 picture = Picture(w, h);
  TVexSlideShowTexture* ours = show.Textures().Add();
  ours->SetBitmap(picture);
  const int pw = NextPowerOfTwo(w + 16, 4096), ph = NextPowerOfTwo(h + 16, 4096);
  TBitmap32 padded(pw, ph);  // the peer's best input: already padded
  GLuint peer = 0;
  glGenTextures(1, &peer);
  double oursS = 0, peerS = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    benchmark::DoNotOptimize(ours->SetBitmap(picture));
    glFinish();
    const auto b = Clock::now();
    glBindTexture(GL_TEXTURE_2D, peer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.Bits());
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    const auto c = Clock::now();
    oursS += Seconds(a, b);
    peerS += Seconds(b, c);
    state.SetIterationTime(Seconds(a, b));
  }
  glDeleteTextures(1, &peer);
  bench::ReportPair(state, oursS, peerS);
}
BENCHMARK(BM_SetBitmap)->Args({1920, 1080})->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
