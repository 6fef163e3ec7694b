// The on-screen context path: on a platform with OpenGL (xcb under xvfb-run, or a desktop) the
// animator's context is Qt's and shares texture names with Qt's global share context, so a
// widget can draw the frames. Skipped where the Qt platform has no OpenGL (offscreen).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>

#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "platform/gl/GlContext.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SlideScene.h"
#include "playback/VexSlideShow.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "show/SlideShow.h"
#include "tests/support/GlTest.h"
#include "tests/support/TestEnv.h"

namespace {

// Mesa's GLX unloads its driver when Qt closes the display at exit; LeakSanitizer then cannot
// name the driver's process-long caches and its suppressions miss them. Pinning the loaded Mesa
// modules keeps them mapped to the end.
void PinMesaModules() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const char* n = info->dlpi_name;
        if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "mesa") || std::strstr(n, "libglapi")))
          static_cast<std::vector<std::string>*>(data)->push_back(n);
        return 0;
      },
      &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

TEST(GlWindow, QtContextSharesWithQt) {
  if (!QtPlatformOffersOpenGL()) GTEST_SKIP() << "the Qt platform here offers no OpenGL";
  TVexSlideShow show;
  if (!show.Init()) {
    if (gltest::RequireGl()) FAIL() << "REQUIRE_GL=1 but no OpenGL context could be made";
    GTEST_SKIP() << "no OpenGL context here";
  }
  PinMesaModules();
  EXPECT_STREQ(show.Context()->Kind(), "Qt");
  EXPECT_TRUE(show.UnionWithHandle());
  TVexSlideShowTexture* t = show.Textures().Add();
  TBitmap32 red(4, 4);
  red.Clear(clRed32);
  ASSERT_TRUE(t->SetBitmap(red));
  TVexSlideShowLayer* layer = show.Layers().Add();
  layer->Texture = t;
  layer->LocationStart = layer->LocationEnd = TRect(0, 0, 8, 8);
  show.SetViewport(TRect(0, 0, 8, 8));
  TBitmap32 frame;
  show.DrawFrameTo(0, &frame);
  ASSERT_EQ(frame.Width(), 8);
  EXPECT_EQ(frame.Pixel(4, 4), clRed32);
}

// The presenter on a real window: the scene's screen framebuffer drawn as a shared texture, the
// same picture through the read-back, and the surface's own look while it paints.
TEST(GlWindow, PresenterShowsTheSceneWithoutReadBack) {
  if (!QtPlatformOffersOpenGL()) GTEST_SKIP() << "the Qt platform here offers no OpenGL";
  TOpenGLPlayer player;
  player.Color = TColor(0x0000FF00u);  // green as a Windows colour
  TOpenGLPlayerView view(&player);
  view.resize(160, 90);
  view.show();
  player.InitOpenGL();
  if (!player.Init()) {
    if (gltest::RequireGl()) FAIL() << "REQUIRE_GL=1 but no OpenGL context could be made";
    GTEST_SKIP() << "no OpenGL context here";
  }
  PinMesaModules();
  TVexSlideShow& gl = player.OpenGL();
  gl.MakeCurrent();
  // Red on the left half, a blue square in the top-right quarter, over the black clear.
  TBitmap32 red(4, 4), blue(4, 4);
  red.Clear(clRed32);
  blue.Clear(clBlue32);
  const struct {
    const TBitmap32* picture;
    TRect place;
  } layers[] = {{&red, TRect(0, 0, 80, 90)}, {&blue, TRect(100, 10, 140, 40)}};
  for (const auto& l : layers) {
    TVexSlideShowTexture* t = gl.Textures().Add(tfNearest);
    ASSERT_TRUE(t->SetBitmap(*l.picture));
    TVexSlideShowLayer* layer = gl.Layers().Add();
    layer->Texture = t;
    layer->LocationStart = layer->LocationEnd = l.place;
  }
  player.SetEnableTEImage(false);
  player.SceneChanged();

  auto check = [&](const QImage& shot, bool scene) {
    ASSERT_FALSE(shot.isNull());
    const qreal ratio = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * ratio), int(y * ratio))); };
    if (!scene) {
      EXPECT_EQ(at(80, 45), QColor(0, 255, 0));
      return;
    }
    EXPECT_EQ(at(40, 45), QColor(255, 0, 0));
    EXPECT_EQ(at(120, 25), QColor(0, 0, 255));
    EXPECT_EQ(at(120, 70), QColor(0, 0, 0));
  };
  const QImage shared = view.grabFramebuffer();
  EXPECT_TRUE(view.LastPaintShared());
  check(shared, true);
  if (const char* png = std::getenv("VARNETT_GRAB_PNG")) shared.save(QString::fromLocal8Bit(png));

  view.SetForceReadBack(true);
  const QImage readBack = view.grabFramebuffer();
  EXPECT_FALSE(view.LastPaintShared());
  check(readBack, true);

  view.SetForceReadBack(false);
  player.SetEnableTEImage(true);  // stopped: the surface paints again
  const QImage surface = view.grabFramebuffer();
  EXPECT_FALSE(view.LastPaintShared());
  check(surface, false);
}

// A slide composed from a show built in code, played on the presenter: a photo zooming in under
// a caption. VARNETT_GRAB_SLIDE names a folder for the first and last frames as PNG.
TEST(GlWindow, PresenterPlaysAComposedSlide) {
  if (!QtPlatformOffersOpenGL()) GTEST_SKIP() << "the Qt platform here offers no OpenGL";
  SetDisplaySize(TPoint{1600, 900});
  InitCaptionMacros();
  TSlideShow show;
  show.NewProject();
  show.ScreenProportion = sp16_9;
  // Left half orange, right half sky blue.
  TBitmap32 photo(320, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) photo.SetPixel(x, y, x < 160 ? Color32(255, 128, 0, 255) : Color32(0, 160, 255, 255));
  const QString file = testenv::TestDir() + "/halves.png";
  ASSERT_TRUE(SaveBitmap32ToFile(photo, file));
  auto slide = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  image->FileName = file;
  image->Stretch = true;
  image->EffectsObject().PanZoomEnabled = true;
  image->EffectsObject().ZoomValue = 40;
  image->EffectsObject().PanValueX = 20;
  slide->AddObject(std::move(image));
  auto caption = std::make_unique<TTextObject>();
  caption->Text = "Varnett";
  caption->Height = 120;
  caption->Top = 60;
  caption->AlignHorz = TAlignH::aCenter;
  slide->AddObject(std::move(caption));
  slide->TimeDelay = 1000;
  slide->ThemeEnabled = false;
  show.Slides.push_back(std::move(slide));

  TOpenGLPlayer player;
  TOpenGLPlayerView view(&player);
  view.resize(480, 270);
  view.show();
  player.Resized(480, 270);
  if (!PrepareOpenGLSlidePreview(player, show, show.GetSlide(0), {480, 270}) || !player.Init()) {
    SetDisplaySize(std::nullopt);
    if (gltest::RequireGl()) FAIL() << "REQUIRE_GL=1 but the slide scene could not be set up";
    GTEST_SKIP() << "no OpenGL context here";
  }
  PinMesaModules();
  player.Start();
  player.OpenGL().Stop();  // frames by hand
  const QImage first = view.grabFramebuffer();
  EXPECT_TRUE(view.LastPaintShared());
  player.OpenGL().SetCurrentFrame(player.OpenGL().FrameCount());
  player.SceneChanged();
  const QImage last = view.grabFramebuffer();
  if (const char* folder = std::getenv("VARNETT_GRAB_SLIDE")) {
    first.save(QString::fromLocal8Bit(folder) + "/first.png");
    last.save(QString::fromLocal8Bit(folder) + "/last.png");
  }
  const qreal r = first.devicePixelRatio();
  auto at = [r](const QImage& i, int x, int y) { return QColor(i.pixel(int(x * r), int(y * r))); };
  // At frame 0 the photo fills the client, its halves meeting in the middle; by the last frame
  // it has grown 40 percent about the centre and moved 20 percent of 480 = 96 pixels right.
  const QColor orange(255, 128, 0), sky(0, 160, 255);
  EXPECT_EQ(at(first, 100, 240), orange);
  EXPECT_EQ(at(first, 230, 240), orange);
  EXPECT_EQ(at(first, 250, 240), sky);
  EXPECT_EQ(at(first, 300, 240), sky);
  EXPECT_EQ(at(last, 300, 240), orange);
  EXPECT_EQ(at(last, 330, 240), orange);
  EXPECT_EQ(at(last, 350, 240), sky);
  player.Stop();
  SetDisplaySize(std::nullopt);
}

}  // namespace
