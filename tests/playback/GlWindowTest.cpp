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

#include "platform/gl/GlContext.h"
#include "playback/OpenGLPlayer.h"
#include "playback/VexSlideShow.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "tests/support/GlTest.h"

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

}  // namespace
