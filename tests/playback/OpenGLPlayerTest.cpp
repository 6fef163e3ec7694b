// The OpenGL player control on the headless EGL context: which of the surface and the scene
// paints, set-up once and again, frames drawn into bitmaps at the client size, the render tick,
// the device pixel ratio, re-creation, and the slide scene set up from generated pictures and
// from a show built in code (PrepareOpenGLSlidePreview).
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <array>
#include <stdexcept>

#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/gl/GlContext.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SlideScene.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

struct TFactoryGuard {
  explicit TFactoryGuard(TGlContextFactory f) : Old(SetGlContextFactory(std::move(f))) {}
  ~TFactoryGuard() { SetGlContextFactory(Old); }
  TGlContextFactory Old;
};

bool Near(TColor32 got, TColor32 want, int tolerance = 3) {
  auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return near(got.R(), want.R()) && near(got.G(), want.G()) && near(got.B(), want.B());
}

TColor32 ImagePixel(const QImage& image, int x, int y) { return TColor32(image.pixel(x, y) | 0xFF000000u); }

// The look the surface paints: its colour, no picture.
constexpr TColor kSurfaceColor{0x00FF00FFu};  // magenta as a Windows colour

// A player of 160 x 90 whose scene is one opaque red layer over the whole client.
struct TRedScene {
  TOpenGLPlayer Player;
  bool Make() {
    Player.Color = kSurfaceColor;
    Player.Resized(160, 90);
    Player.InitOpenGL();
    if (!Player.Init()) return false;
    TVexSlideShow& gl = Player.OpenGL();
    gl.MakeCurrent();
    TVexSlideShowTexture* t = gl.Textures().Add(tfNearest);
    if (!t->SetBitmap(fixtures::Solid(8, 8, clRed32))) return false;
    TVexSlideShowLayer* layer = gl.Layers().Add();
    layer->Texture = t;
    layer->LocationStart = layer->LocationEnd = TRect(0, 0, 160, 90);
    return true;
  }
};

TEST(OpenGLPlayer, WithoutOpenGLTheSurfacePaintsWhatever) {
  TFactoryGuard failing([]() -> std::unique_ptr<TGlContext> { return nullptr; });
  TOpenGLPlayer player;
  player.Color = kSurfaceColor;
  player.InitOpenGL();
  EXPECT_FALSE(player.Init());
  for (bool enable : {true, false}) {
    player.SetEnableTEImage(enable);
    for (bool started : {false, true}) {
      if (started)
        player.Start();
      else
        player.Stop();
      EXPECT_FALSE(player.PaintsScene());
      const QImage frame = player.RenderFrame(40, 30);
      ASSERT_EQ(frame.size(), QSize(40, 30));
      EXPECT_EQ(ImagePixel(frame, 20, 15), Color32FromColor(kSurfaceColor));
    }
  }
  player.Stop();
  TBitmap32 b;
  player.BeginDraw();
  player.Draw(&b, 0);
  player.EndDraw();
  EXPECT_TRUE(b.Empty());  // nothing without OpenGL
  EXPECT_EQ(player.DrawScreenFrame(), 0u);
}

TEST(OpenGLPlayer, SurfaceOrSceneAsTheSwitchesSay) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TRedScene s;
  ASSERT_TRUE(s.Make());
  TOpenGLPlayer& p = s.Player;
  const struct {
    bool started, enableTE, scene;
  } cases[] = {{false, true, false}, {true, true, true}, {true, false, true}, {false, false, true}};
  for (const auto& c : cases) {
    p.SetEnableTEImage(c.enableTE);
    if (c.started)
      p.Start();
    else
      p.Stop();
    EXPECT_EQ(p.OpenGLMode(), c.started);
    EXPECT_EQ(p.PaintsScene(), c.scene) << c.started << c.enableTE;
    const QImage frame = p.RenderFrame(160, 90);
    ASSERT_EQ(frame.size(), QSize(160, 90));
    EXPECT_TRUE(Near(ImagePixel(frame, 80, 45), c.scene ? clRed32 : Color32FromColor(kSurfaceColor)))
        << std::hex << frame.pixel(80, 45);
  }
  p.Stop();
  // Stop keeps the frame where it was.
  p.Start();
  p.OpenGL().SetCurrentFrame(42);
  p.Stop();
  EXPECT_EQ(p.OpenGL().CurrentFrame(), 42);
  EXPECT_FALSE(p.OpenGL().Playing());
}

TEST(OpenGLPlayer, InitOpenGLOnceAndReinitOnlyWhenItWas) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  int contexts = 0;
  TFactoryGuard counting([&contexts] {
    ++contexts;
    return DefaultGlContextFactory();
  });
  TOpenGLPlayer never;
  never.ReinitOpenGL();
  EXPECT_FALSE(never.Init());
  EXPECT_EQ(contexts, 0);

  TOpenGLPlayer p;
  p.Resized(64, 48);
  p.InitOpenGL();
  ASSERT_TRUE(p.Init());
  const TGlContext* first = p.OpenGL().Context();
  p.OpenGL().MakeCurrent();
  p.OpenGL().Textures().Add();
  p.InitOpenGL();
  EXPECT_EQ(contexts, 1);
  EXPECT_EQ(p.OpenGL().Context(), first);
  EXPECT_EQ(p.OpenGL().Textures().Count(), 1);  // the second call cleared nothing
  EXPECT_EQ(p.OpenGL().ClearColor(), MakeSlideShowColor(0, 0, 0, 255));

  const TVexSlideShow* before = &p.OpenGL();
  p.ReinitOpenGL();
  EXPECT_TRUE(p.Init());
  EXPECT_EQ(contexts, 2);
  EXPECT_NE(&p.OpenGL(), before);
  EXPECT_EQ(p.OpenGL().Textures().Count(), 0);
  EXPECT_EQ(p.OpenGL().Viewport(), TRect(0, 0, 64, 48));  // the resize handling ran
}

// The scene's layer slides from the left half to the right half over 100 frames, started.
void SlideAcross(TOpenGLPlayer& p) {
  TVexSlideShowLayer& layer = *p.OpenGL().Layers()[0];
  layer.LocationStart = TRect(0, 0, 80, 90);
  layer.LocationEnd = TRect(80, 0, 160, 90);
  layer.EasingLocation().SetMode(em_Linear);
  p.OpenGL().SetFrameCount(100);
  p.Start();
}

TEST(OpenGLPlayer, DrawAtTheCurrentAndTheFirstFrameSizedToTheClient) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TRedScene s;
  ASSERT_TRUE(s.Make());
  TOpenGLPlayer& p = s.Player;
  SlideAcross(p);
  p.OpenGL().SetCurrentFrame(100);
  TBitmap32 current(3, 3), first;
  p.BeginDraw();
  p.Draw(&current, -1);
  p.Draw(&first, 0);
  p.Draw(nullptr, 0);
  p.EndDraw();
  for (const TBitmap32* b : {&current, &first}) {
    ASSERT_EQ(b->Width(), 160);
    ASSERT_EQ(b->Height(), 90);
  }
  EXPECT_TRUE(Near(current.Pixel(120, 45), clRed32));
  EXPECT_TRUE(Near(current.Pixel(40, 45), clBlack32));
  EXPECT_TRUE(Near(first.Pixel(40, 45), clRed32));
  EXPECT_TRUE(Near(first.Pixel(120, 45), clBlack32));
  p.Stop();
}

TEST(OpenGLPlayer, AFrameOnScreenIsReadAsItIsWithNoPrintBufferMade) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TRedScene s;
  ASSERT_TRUE(s.Make());
  TOpenGLPlayer& p = s.Player;
  SlideAcross(p);
  p.OpenGL().SetCurrentFrame(50);
  const QImage shown = p.RenderFrame(160, 90);
  ASSERT_FALSE(shown.isNull());
  const int drawn = p.OpenGL().FramesDrawn();
  // The slide change's read of the frame on show: the screen as it stands, nothing drawn.
  TBitmap32 current;
  p.BeginDraw();
  EXPECT_FALSE(p.OpenGL().Printing());
  p.Draw(&current, -1);
  EXPECT_FALSE(p.OpenGL().Printing());
  EXPECT_EQ(p.OpenGL().FramesDrawn(), drawn);
  ASSERT_EQ(current.Width(), 160);
  ASSERT_EQ(current.Height(), 90);
  for (int y = 0; y < 90; y += 9)
    for (int x = 0; x < 160; x += 8)
      ASSERT_EQ(current.Pixel(x, y).argb | 0xFF000000u, shown.pixel(x, y) | 0xFF000000u) << x << "," << y;
  // Another frame is printed, and the print ends with the drawing.
  TBitmap32 first;
  p.Draw(&first, 0);
  EXPECT_TRUE(p.OpenGL().Printing());
  EXPECT_EQ(p.OpenGL().FramesDrawn(), drawn + 1);
  EXPECT_TRUE(Near(first.Pixel(40, 45), clRed32));
  p.EndDraw();
  EXPECT_FALSE(p.OpenGL().Printing());
  EXPECT_EQ(p.OpenGL().Viewport(), TRect(0, 0, 160, 90));
  p.Stop();
}

TEST(OpenGLPlayer, RenderTickRepaintsOnlyForANewFrameOrScene) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TManualClock clock(1000);
  TOpenGLPlayer p(clock);
  p.Resized(32, 32);
  p.InitOpenGL();
  ASSERT_TRUE(p.Init());
  int repaints = 0;
  p.OnFrameChanged = [&] { ++repaints; };
  p.Start();
  EXPECT_EQ(repaints, 1);
  RenderTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, 2);  // the scene is new: not drawn yet
  p.RenderFrame(32, 32);
  RenderTimerProc(p.OpenGL());
  RenderTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, 2);  // same frame, same scene: nothing to draw
  clock.Advance(17);
  FrameTimerProc(p.OpenGL());
  EXPECT_EQ(p.OpenGL().CurrentFrame(), 1);
  RenderTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, 3);
  EXPECT_EQ(p.DrawScreenFrame(), p.OpenGL().ScreenTexture());
  EXPECT_NE(p.OpenGL().ScreenTexture(), 0u);
  RenderTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, 3);
  p.SceneChanged();
  EXPECT_EQ(repaints, 4);
  p.Stop();
  const int stopped = repaints;
  RenderTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, stopped);  // the surface paints: the tick has nothing to draw
}

TEST(OpenGLPlayer, ANewFrameAsksForARepaintTheMomentItIsCounted) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TManualClock clock(1000);
  TOpenGLPlayer p(clock);
  p.Resized(32, 32);
  p.InitOpenGL();
  ASSERT_TRUE(p.Init());
  p.Start();
  p.RenderFrame(32, 32);
  int repaints = 0;
  p.OnFrameChanged = [&] { ++repaints; };
  // Frames are due every 16 ms; each asks at once, without waiting for the 10 ms render tick.
  for (int frame = 1; frame <= 5; ++frame) {
    clock.Advance(16);
    FrameTimerProc(p.OpenGL());
    ASSERT_EQ(p.OpenGL().CurrentFrame(), frame);
    EXPECT_EQ(repaints, frame);
    RenderTimerProc(p.OpenGL());
    EXPECT_EQ(repaints, frame);  // the tick finds it asked for already
    p.RenderFrame(32, 32);
  }
  // A frame timer tick that counts no new frame asks nothing.
  clock.Advance(5);
  FrameTimerProc(p.OpenGL());
  EXPECT_EQ(repaints, 5);
  p.Stop();
}

TEST(OpenGLPlayer, SceneFramesReuseTheirBufferOnceLetGoAndAKeptOneKeepsItsPixels) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TRedScene s;
  ASSERT_TRUE(s.Make());
  TOpenGLPlayer& p = s.Player;
  p.Start();
  for (int i = 0; i < 5; ++i) {
    const QImage frame = p.RenderFrame(160, 90);
    ASSERT_EQ(frame.size(), QSize(160, 90));
    EXPECT_EQ(frame.pixel(80, 45) & 0xFFFFFFu, 0xFF0000u);
  }
  EXPECT_EQ(p.SceneBuffersMade(), 1);  // each frame let go before the next
  // An encoder may hold frames: a held one is never drawn over.
  const QImage held = p.RenderFrame(160, 90);
  p.OpenGL().Layers()[0]->OpacityStart = p.OpenGL().Layers()[0]->OpacityEnd = 0;
  p.SceneChanged();
  const QImage next = p.RenderFrame(160, 90);
  EXPECT_EQ(p.SceneBuffersMade(), 2);
  EXPECT_EQ(held.pixel(80, 45) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(next.pixel(80, 45) & 0xFFFFFFu, 0u);
  // Frames may outlive the player.
  QImage late;
  {
    TRedScene other;
    ASSERT_TRUE(other.Make());
    other.Player.Start();
    late = other.Player.RenderFrame(160, 90);
  }
  EXPECT_EQ(late.pixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
  p.Stop();
}

TEST(OpenGLPlayer, DevicePixelsInTheFramebufferLogicalPixelsInTheLayers) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TRedScene s;
  ASSERT_TRUE(s.Make());
  TOpenGLPlayer& p = s.Player;
  p.OpenGL().Layers()[0]->LocationStart = p.OpenGL().Layers()[0]->LocationEnd = TRect(0, 0, 80, 45);
  p.SetDevicePixelRatio(2);
  EXPECT_EQ(p.OpenGL().Viewport(), TRect(0, 0, 320, 180));
  EXPECT_EQ(p.OpenGL().ProjectionSize(), (TPoint{160, 90}));
  p.SetEnableTEImage(false);
  const QImage frame = p.RenderFrame(160, 90);
  ASSERT_EQ(frame.size(), QSize(320, 180));
  EXPECT_EQ(frame.devicePixelRatio(), 2);
  EXPECT_TRUE(Near(ImagePixel(frame, 150, 80), clRed32));     // inside the logical quarter
  EXPECT_TRUE(Near(ImagePixel(frame, 170, 100), clBlack32));  // just outside it
  // Printing stays logical: the client size.
  TBitmap32 printed;
  p.BeginDraw();
  p.Draw(&printed, 0);
  p.EndDraw();
  EXPECT_EQ(printed.Width(), 160);
  EXPECT_TRUE(Near(printed.Pixel(70, 40), clRed32));
  EXPECT_TRUE(Near(printed.Pixel(90, 50), clBlack32));
}

TEST(OpenGLPlayer, MadeAndFreedManyTimesLeavesNoContextCurrent) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made->DoneCurrent();
  for (int i = 0; i < 25; ++i) {
    TRedScene s;
    ASSERT_TRUE(s.Make());
    s.Player.Start();
    s.Player.RenderFrame(160, 90);
    TBitmap32 b;
    s.Player.BeginDraw();
    s.Player.Draw(&b, -1);
    if (i % 2) s.Player.ReinitOpenGL();
  }
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

// ---- the slide scene ----

void ExpectFive(TVexSlideShow& gl) {
  ASSERT_EQ(gl.Textures().Count(), 5);
  ASSERT_EQ(gl.Layers().Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gl.Layers()[i]->Texture, gl.Textures()[i]);
}

TEST(OpenGLPlayer, SceneOfGeneratedPicturesFadesFromTheStartToTheEndLook) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TSlideShow show;
  show.ScreenProportion = sp16_9;
  TSlide slide;
  slide.ThemeEnabled = false;
  auto image = std::make_unique<TImageObject>();
  image->Stretch = true;
  image->EffectsObject().PanZoomEnabled = true;
  image->EffectsObject().ZoomValue = 0;
  slide.AddObject(std::move(image));
  TOpenGLPlayer p;
  p.Resized(160, 90);
  p.InitOpenGL();
  ASSERT_TRUE(p.Init());
  std::array<TBitmap32, 5> pictures;
  pictures[kLayerBackground] = fixtures::Solid(160, 90, clBlue32);
  pictures[kLayerPhotoStart] = fixtures::Solid(80, 45, clRed32);
  pictures[kLayerPhotoEnd] = fixtures::Solid(80, 45, clLime32);
  // Captions: transparent but for a white band at the top; no theme.
  pictures[kLayerCaptions] = fixtures::Solid(160, 90, TColor32(0x00FFFFFFu));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 160; ++x) pictures[kLayerCaptions].SetPixel(x, y, clWhite32);
  ASSERT_TRUE(SetupSlideScene(p, show, slide, pictures, 2000, 500));
  TVexSlideShow& gl = p.OpenGL();
  ExpectFive(gl);
  EXPECT_EQ(gl.FrameCount(), 90);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gl.Layers()[i]->FrameEnd, 90);
  EXPECT_EQ(gl.Textures()[1]->Size(), (TPoint{80, 45}));  // texture 1 holds the end look
  EXPECT_EQ(gl.Textures()[4]->Size(), (TPoint{0, 0}));    // no theme: nothing to show
  TBitmap32 start, end, middle;
  p.BeginDraw();
  p.Draw(&start, 0);
  p.Draw(&middle, 45);
  p.Draw(&end, 90);
  p.EndDraw();
  ASSERT_EQ(start.Width(), 160);
  EXPECT_TRUE(Near(start.Pixel(80, 50), clRed32, 4)) << std::hex << start.Pixel(80, 50).argb;
  EXPECT_TRUE(Near(end.Pixel(80, 50), clLime32, 4)) << std::hex << end.Pixel(80, 50).argb;
  EXPECT_TRUE(Near(middle.Pixel(80, 50), Color32(128, 128, 0, 255), 6)) << std::hex << middle.Pixel(80, 50).argb;
  for (const TBitmap32* b : {&start, &end}) EXPECT_TRUE(Near(b->Pixel(80, 4), clWhite32, 4));
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    InitCaptionMacros();
    SetUiService(&ui);
    show.NewProject();
    show.ScreenProportion = sp16_9;
    show.DefaultInterval = 2500;
  }
  void TearDown() override {
    SetUiService(nullptr);
    SetDisplaySize(std::nullopt);
  }
  // A slide of a generated photo, zoomed in by 10 percent over its time.
  TSlide* AddPhotoSlide(const QString& file, int timeDelay) {
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = file;
    image->Stretch = true;
    image->EffectsObject().PanZoomEnabled = true;
    image->EffectsObject().ZoomValue = 10;
    slide->AddObject(std::move(image));
    slide->TimeDelay = timeDelay;
    slide->ThemeEnabled = false;
    show.Slides.push_back(std::move(slide));
    return show.Slides.back().get();
  }
  QString Photo(TColor32 c) {
    const QString path = testenv::TestDir() + "/photo.png";
    EXPECT_TRUE(SaveBitmap32ToFile(fixtures::Solid(320, 180, c), path));
    return path;
  }
  TScriptedUiService ui;
  TSlideShow show;
};

TEST_F(PreviewTest, AnimatesAShowBuiltInCode) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TOpenGLPlayer p;
  p.Resized(160, 90);
  p.Start();
  p.OpenGL().SetCurrentFrame(30);
  const QString file = Photo(clRed32);
  // Zero or less means the show's default interval, not only -1.
  const struct { int timeDelay, frames; } cases[] = {{2000, 120}, {-1, 150}, {0, 150}, {-20, 150}};
  for (const auto& c : cases) {
    TSlide* slide = AddPhotoSlide(file, c.timeDelay);
    ASSERT_TRUE(PrepareOpenGLSlidePreview(p, show, slide, {160, 90}));
    EXPECT_FALSE(p.OpenGLMode());  // stopped; the caller starts it
    EXPECT_EQ(p.OpenGL().CurrentFrame(), 0);
    EXPECT_EQ(p.OpenGL().FrameCount(), c.frames) << c.timeDelay;
  }
  EXPECT_TRUE(ui.Messages().empty());
  ExpectFive(p.OpenGL());
  // The photo zooms from its place to 10 percent larger; no effects string: no cross-fade.
  const TVexSlideShowLayer& top = *p.OpenGL().Layers()[kScenePhotoStart];
  EXPECT_EQ(top.LocationStart, TRect(0, 0, 160, 90));
  EXPECT_EQ(top.LocationEnd, TRect(-8, -4, 168, 94));
  EXPECT_EQ(top.OpacityEnd, 1);
  p.Start();
  EXPECT_TRUE(p.PaintsScene());
  const QImage frame = p.RenderFrame(160, 90);
  EXPECT_TRUE(Near(ImagePixel(frame, 80, 45), clRed32, 4));
  p.Stop();
}

TEST_F(PreviewTest, AFailedCompositionShowsTheWarningAndSetsNothingUp) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TOpenGLPlayer p;
  p.Resized(160, 90);
  TSlide* slide = AddPhotoSlide(Photo(clRed32), 1000);
  const bool ok = PrepareOpenGLSlidePreview(p, show, slide, {160, 90}, [](TSlideShow&, TSlide*, TPoint) {
    throw std::runtime_error("cannot decode photo.png");
  });
  EXPECT_FALSE(ok);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_NOT_FOUND_IMAGE_1 + "\r\ncannot decode photo.png");
  EXPECT_EQ(ui.Messages()[0].Text.left(36), QString::fromUtf8("Не удалось открыть файл изображения."));
  EXPECT_EQ(ui.Messages()[0].Flags & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(p.OpenGL().Textures().Count(), 0);
  EXPECT_EQ(p.OpenGL().Layers().Count(), 0);
}

TEST_F(PreviewTest, AMissingPhotoPreviewsItsPlaceholder) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TOpenGLPlayer p;
  p.Resized(160, 90);
  TSlide* slide = AddPhotoSlide(testenv::TestDir() + "/gone.jpg", 1000);
  ASSERT_TRUE(PrepareOpenGLSlidePreview(p, show, slide, {160, 90}));
  // The compositor draws its placeholder in place of the photo and raises nothing.
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(p.OpenGL().FrameCount(), 60);
  p.Start();
  const QImage frame = p.RenderFrame(160, 90);
  EXPECT_TRUE(Near(ImagePixel(frame, 4, 45), clWhite32, 8)) << std::hex << frame.pixel(4, 45);
  p.Stop();
}

}  // namespace
