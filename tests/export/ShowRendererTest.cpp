// The converter's frames drawn by OpenGL and on the processor: the same small show (pan and
// zoom, a caption, a cross-fade, a turned photo) played through the real player and slide
// loader both ways, every frame compared pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/converter/Converter.h"
#include "export/converter/ShowRenderer.h"
#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "imaging/FontManager.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kW = 320, kH = 180, kFps = 25;

QString Photo(const QString& name, int seed) {
  TBitmap32 b(400, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool square = ((x / 25) + (y / 20) + seed) % 2 == 0;
      b.SetPixel(x, y,
                 Color32(uint8_t(square ? 220 : x * 255 / 399), uint8_t(((x + y) % 12 < 6) ? 200 - seed * 60 : 50),
                         uint8_t(y * 255 / 299)));
    }
  const QString path = testenv::TestDir() + "/" + name;
  EXPECT_TRUE(SaveBitmap32ToFile(b, path));
  return path;
}

// Slide 0 pans and zooms under a caption and fades into slide 1, which turns as it zooms out.
QString MakeProject() {
  CreateFontManager();
  InitCaptionMacros();
  TSlideShow& show = SlideShow();
  show.NewProject();
  show.ScreenProportion = sp16_9;
  for (int i = 0; i < 2; ++i) {
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = Photo("p" + QString::number(i) + ".png", i);
    image->EffectsObject().IsDefault = false;
    image->EffectsObject().PanZoomEnabled = true;
    image->EffectsObject().PanValueX = i ? -10 : 10;
    image->EffectsObject().ZoomValue = i ? -20 : 25;
    if (i == 1) {
      image->EffectsObject().RotateEnabled = true;
      image->EffectsObject().RotateValue = 10;
    }
    slide->AddObject(std::move(image));
    if (i == 0) {
      auto text = std::make_unique<TTextObject>();
      text->Text = "Caption";
      text->Height = 120;
      text->Top = 100;
      text->Left = 100;
      slide->AddObject(std::move(text));
    }
    slide->SetEffectIndex(0);
    slide->EffectMask = -1;
    slide->Effect2Passes = false;
    slide->TimeDelay = 1200;
    slide->EffectDelay = 400;
    show.AddSlide(std::move(slide), false);
  }
  const QString project = testenv::TestDir() + "/show.vnp";
  EXPECT_TRUE(show.SaveToFile(project));
  return project;
}

std::vector<QImage> RenderAll(const QString& project, TVexRaster raster, bool& onProcessor) {
  std::vector<QImage> frames;
  if (!LoadConvertProject(project).isEmpty()) return frames;
  TShowRenderer renderer(SlideShow(), {kW, kH}, kFps, raster);
  QString error;
  if (!renderer.Begin(error)) {
    ADD_FAILURE() << error.toStdString();
    return frames;
  }
  onProcessor = renderer.RastersOnProcessor();
  QImage frame;
  std::vector<float> sound;
  while (renderer.Render(frame, sound)) frames.push_back(frame.copy());
  return frames;
}

TEST(ShowRendererRaster, ProcessorFramesMatchOpenGLsThroughTheWholeShow) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  TScriptedUiService ui;
  TUiServiceScope scope{&ui};
  const QString project = MakeProject();
  bool glOnProcessor = true, cpuOnProcessor = false;
  const std::vector<QImage> gl = RenderAll(project, vrOpenGL, glOnProcessor);
  const std::vector<QImage> cpu = RenderAll(project, vrProcessor, cpuOnProcessor);
  SlideShow().NewProject();
  EXPECT_FALSE(glOnProcessor);
  EXPECT_TRUE(cpuOnProcessor);
  ASSERT_GT(gl.size(), size_t(60));
  ASSERT_EQ(cpu.size(), gl.size());
  int64_t worstOver3 = 0;
  int worst = 0;
  for (size_t f = 0; f < gl.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    ASSERT_EQ(cpu[f].size(), QSize(kW, kH));
    ASSERT_EQ(gl[f].size(), QSize(kW, kH));
    int64_t over1 = 0, over3 = 0, over8 = 0, lit = 0;
    for (int y = 0; y < kH; ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(gl[f].constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(cpu[f].constScanLine(y));
      for (int x = 0; x < kW; ++x) {
        int most = 0;
        for (int shift : {0, 8, 16}) {
          const int e = std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF));
          most = std::max(most, e);
          over1 += e > 1;
          over3 += e > 3;
        }
        over8 += most > 8;
        worst = std::max(worst, most);
        lit += (b[x] & 0xFFFFFFu) != 0;
      }
    }
    // Every frame shows the photo (the show has no black frame before its last fade).
    if (f + 5 < gl.size()) {
      EXPECT_GT(lit, int64_t(kW) * kH / 4);
    }
    // The tolerances of the scene's own comparison: a few levels, more than one on few
    // channels. Along the slanted edge of a turned photo OpenGL decides a pixel on its
    // fixed-point grid (corners snapped to 1/256 of a pixel): a pixel whose centre lies that
    // close to the edge is drawn by one and not the other, a few a frame at most.
    const int64_t channels = int64_t(kW) * kH * 3;
    EXPECT_LE(over1, channels / 40);
    EXPECT_LE(over3, channels / 500);
    EXPECT_LE(over8, 4);
    worstOver3 = std::max(worstOver3, over3);
  }
  RecordProperty("worst_channel_difference", worst);
  RecordProperty("worst_channels_over_3", int(worstOver3));
}

}  // namespace
