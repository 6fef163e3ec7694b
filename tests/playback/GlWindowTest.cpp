// The on-screen context path: on a platform with OpenGL (xcb under xvfb-run, or a desktop) the
// animator's context is Qt's and shares texture names with Qt's global share context, so a
// widget can draw the frames. Skipped where the Qt platform has no OpenGL (offscreen).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gl/GlContext.h"
#include "playback/VexSlideShow.h"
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

}  // namespace
