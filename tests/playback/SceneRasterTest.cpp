// The animator's scene drawn on the processor beside the same scene drawn by OpenGL (the
// headless EGL context): every pixel of every frame compared, for pictures at their own size,
// enlarged, shrunk (mipmaps), turned, faded, translucent, empty, and printed through a scissor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "playback/SceneRaster.h"
#include "playback/VexSlideShow.h"
#include "tests/support/GlTest.h"

namespace {

constexpr int kW = 160, kH = 90;

// Gradients with fine stripes and sharp squares, so a place or a filter off by a little shows.
TBitmap32 Pattern(int w, int h, int seed, bool translucent) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool square = ((x / 7) + (y / 5) + seed) % 3 == 0;
      const uint8_t r = uint8_t(x * 255 / std::max(1, w - 1));
      const uint8_t g = uint8_t(((x + 2 * y) % 9 < 4) ? 230 : 40);
      const uint8_t bl = uint8_t(square ? 250 : y * 200 / std::max(1, h - 1));
      // Translucent: opaque in the middle, fading out towards the sides, clear at the corners.
      int a = 255;
      if (translucent) a = std::clamp(int(255 - 255.0 * std::abs(x - w / 2.0) / (w / 2.0)) + (square ? 40 : 0), 0, 255);
      if (translucent && x < w / 8 && y < h / 8) a = 0;
      b.SetPixel(x, y, Color32(r, g, bl, uint8_t(a)));
    }
  return b;
}

struct TCase {
  const char* Name;
  TPoint PictureSize;
  bool Translucent;
  TRect From, To;
  TVexSlideShowVector3 AngleFrom, AngleTo;
  float OpacityFrom, OpacityTo;
  TVexSlideShowTextureFilter Filter;
  int Most;  // the largest difference of a channel allowed
};

const TCase kCases[] = {
    {"own size", {kW, kH}, false, {0, 0, kW, kH}, {0, 0, kW, kH}, {}, {}, 1, 1, tfLinearMipmap, 3},
    {"pan and zoom", {120, 80}, false, {20, 5, 140, 85}, {-4, -10, 150, 96}, {}, {}, 1, 1, tfLinearMipmap, 3},
    {"fading out", {120, 80}, false, {20, 5, 140, 85}, {10, 0, 150, 90}, {}, {}, 1, 0, tfLinearMipmap, 3},
    {"shrunk", {600, 400}, false, {10, 10, 130, 90}, {30, 20, 100, 67}, {}, {}, 1, 1, tfLinearMipmap, 8},
    {"turned", {100, 60}, false, {30, 15, 130, 75}, {30, 15, 130, 75}, {0, 0, 0}, {0, 0, 40}, 1, 1, tfLinearMipmap, 3},
    {"tilted", {100, 60}, false, {30, 15, 130, 75}, {30, 15, 130, 75}, {0, 0, 0}, {50, 30, 0}, 1, 1, tfLinearMipmap, 3},
    {"translucent", {kW, kH}, true, {0, 0, kW, kH}, {-8, -5, kW + 8, kH + 5}, {}, {}, 1, 0.5f, tfLinearMipmap, 3},
    {"no mipmaps", {300, 200}, true, {0, 0, kW, kH}, {5, 5, 100, 60}, {}, {}, 1, 1, tfLinear, 3},
    {"nearest", {80, 45}, false, {0, 0, kW, kH}, {3, 2, 150, 88}, {}, {}, 1, 1, tfNearest, 255},
    {"nearest mipmaps", {600, 400}, false, {10, 10, 130, 90}, {30, 20, 100, 67}, {}, {}, 1, 1, tfNearestMipmap, 255},
};

// The case's layer between an opaque background and a translucent caption layer, plus an empty
// texture's layer on top (the scene's missing theme frame), as the player's scene stacks them.
struct TRaster {
  TVexSlideShow Show;
  std::vector<TBitmap32> Frames;
  bool Make(TVexRaster raster, const TCase& c) {
    Show.SetRaster(raster);
    if (!Show.Init()) return false;
    Show.SetClearColor(MakeSlideShowColor(0, 0, 0, 255));
    Show.SetViewport(TRect(0, 0, kW, kH));
    const TBitmap32 pictures[4] = {Pattern(kW, kH, 1, false),
                                   Pattern(c.PictureSize.X, c.PictureSize.Y, 0, c.Translucent),
                                   Pattern(kW, kH, 2, true), TBitmap32()};
    for (int i = 0; i < 4; ++i) {
      TVexSlideShowTexture* t = Show.Textures().Add(i == 1 ? c.Filter : tfLinearMipmap);
      if (!t->SetBitmap(pictures[i])) return false;
      TVexSlideShowLayer* layer = Show.Layers().Add();
      layer->Texture = t;
      layer->FrameStart = 0;
      layer->FrameEnd = 10;
      layer->LocationStart = layer->LocationEnd = TRect(0, 0, kW, kH);
      if (i == 2) layer->OpacityStart = layer->OpacityEnd = 0.75f;
      if (i != 1) continue;
      layer->LocationStart = c.From;
      layer->LocationEnd = c.To;
      layer->AngleStart = c.AngleFrom;
      layer->AngleEnd = c.AngleTo;
      layer->OpacityStart = c.OpacityFrom;
      layer->OpacityEnd = c.OpacityTo;
    }
    for (int frame : {0, 3, 7, 10}) {
      TBitmap32 shown;
      Show.DrawFrameTo(frame, &shown);
      Frames.push_back(std::move(shown));
    }
    // Printed frames, the second one through a scissor (counted from the bottom, as OpenGL does).
    if (!Show.BeginPrint({kW, kH})) return false;
    for (const TRect& scissor : {TRect(0, 0, kW, kH), TRect(25, 10, 120, 50)}) {
      TBitmap32 printed;
      Show.PrintFrame32(printed, 5, scissor);
      Frames.push_back(std::move(printed));
    }
    Show.EndPrint();
    return true;
  }
};

struct TDifference {
  int Most = 0;         // the largest difference of one channel
  int64_t Over1 = 0;    // channels that differ by more than one level
  int64_t Over3 = 0;    // by more than three
  int64_t Changed = 0;  // pixels that differ from black at all (the frame shows something)
};

TDifference Compare(const TBitmap32& a, const TBitmap32& b) {
  TDifference d;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor32 p = a.Pixel(x, y), q = b.Pixel(x, y);
      for (int shift : {0, 8, 16, 24}) {
        const int e = std::abs(int((p.argb >> shift) & 0xFF) - int((q.argb >> shift) & 0xFF));
        d.Most = std::max(d.Most, e);
        d.Over1 += e > 1;
        d.Over3 += e > 3;
      }
      d.Changed += (q.argb & 0xFFFFFFu) != 0;
    }
  return d;
}

TEST(SceneRaster, ProcessorFramesMatchOpenGLs) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TRaster gl, cpu;
    ASSERT_TRUE(gl.Make(vrOpenGL, c));
    ASSERT_TRUE(cpu.Make(vrProcessor, c));
    EXPECT_FALSE(gl.Show.RastersOnProcessor());
    EXPECT_TRUE(cpu.Show.RastersOnProcessor());
    ASSERT_EQ(gl.Frames.size(), cpu.Frames.size());
    for (size_t f = 0; f < gl.Frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      ASSERT_EQ(cpu.Frames[f].Width(), kW);
      ASSERT_EQ(cpu.Frames[f].Height(), kH);
      const TDifference d = Compare(gl.Frames[f], cpu.Frames[f]);
      EXPECT_GT(d.Changed, int64_t(kW) * kH / 10);
      // OpenGL rounds its filter weights and blends its own way: at most three levels apart,
      // more than one on few channels. Shrunk five times, its approximate level of detail mixes
      // the mipmaps a little differently (up to eight levels); nearest sampling may take the
      // neighbouring texel where a pixel's centre falls on the line between two.
      const int64_t channels = int64_t(kW) * kH * 4;
      EXPECT_LE(d.Most, c.Most);
      EXPECT_LE(d.Over1, channels / 40);
      EXPECT_LE(d.Over3, channels / 500);
    }
  }
}

// Pixels a later layer paints opaque are left by the layers under it, and every frame is the
// one drawn without leaving them, byte for byte: pictures at their own size, enlarged, shrunk
// through mipmaps, faded, turned and translucent over an opaque background.
TEST(SceneRaster, PixelsALaterLayerCoversOpaqueAreLeftAndTheFrameIsTheSame) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  const auto draw = [](TRaster& r, int frame, bool skip, int64_t& pixels) {
    TSceneRasterView view;
    view.Projection = {kW, kH};
    view.Viewport = TRect(0, 0, kW, kH);
    view.Clip = TRect(0, 0, kW, kH);
    view.ClearsTarget = true;
    view.ClearColor = 0xFF000000u;
    view.SkipHidden = skip;
    view.Pixels = &pixels;
    TBitmap32 out(kW, kH);
    RasterSceneLayers(r.Show.Layers(), frame, view, out);
    return out;
  };
  int64_t leftInAll = 0;
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TRaster cpu;
    ASSERT_TRUE(cpu.Make(vrProcessor, c));
    int64_t left = 0;
    for (int frame : {0, 3, 7, 10}) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      int64_t all = 0, fewer = 0;
      const TBitmap32 whole = draw(cpu, frame, false, all);
      const TBitmap32 skipped = draw(cpu, frame, true, fewer);
      ASSERT_EQ(whole.Width(), kW);
      EXPECT_EQ(std::memcmp(whole.Bits(), skipped.Bits(), size_t(kW) * kH * 4), 0);
      EXPECT_LE(fewer, all);
      left += all - fewer;
    }
    leftInAll += left;
    const std::string name = c.Name;
    // An opaque picture at full opacity, upright, covers most of the background under it.
    if (name == "own size" || name == "pan and zoom" || name == "shrunk" || name == "nearest") {
      EXPECT_GT(left, int64_t(kW) * kH);
    }
    // A translucent picture covers nothing.
    if (name == "translucent" || name == "no mipmaps") {
      EXPECT_EQ(left, 0);
    }
  }
  EXPECT_GT(leftInAll, 0);
}

// On a software OpenGL the processor draws (it samples textures much faster); on a graphics
// card OpenGL keeps drawing.
TEST(SceneRaster, AutoTakesTheProcessorForASoftwareOpenGL) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  TVexSlideShow show;
  show.SetRaster(vrAuto);
  ASSERT_TRUE(show.Init());
  const QString name = show.RendererName();
  ASSERT_FALSE(name.isEmpty());
  const bool software = name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast");
  EXPECT_EQ(show.RastersOnProcessor(), software) << name.toStdString();
  // Textures made from then on keep their pixels for it.
  TVexSlideShowTexture* t = show.Textures().Add();
  ASSERT_TRUE(t->SetBitmap(Pattern(40, 30, 0, false)));
  EXPECT_EQ(t->KeepsPixels(), software);
  TVexSlideShow plain;
  ASSERT_TRUE(plain.Init());
  EXPECT_FALSE(plain.RastersOnProcessor());
}

// A texture's kept pixels: the picture in its transparent margin, what it covers, and mipmaps
// each the mean of the four texels beneath.
TEST(SceneRaster, KeptPixelsCoverageAndMipmaps) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  TVexSlideShow show;
  show.SetRaster(vrProcessor);
  ASSERT_TRUE(show.Init());
  struct TCoverageCase {
    TBitmap32 Picture;
    TTexelCoverage Want;
  };
  TBitmap32 clear(30, 20), opaque(30, 20), partial(30, 20);
  opaque.Clear(Color32(10, 20, 30));
  partial.Clear(Color32(10, 20, 30, 128));
  const TCoverageCase cases[] = {{clear, tcNone}, {opaque, tcOpaque}, {partial, tcPartial}, {TBitmap32(), tcNone}};
  for (const TCoverageCase& c : cases) {
    TVexSlideShowTexture* t = show.Textures().Add();
    ASSERT_TRUE(t->SetBitmap(c.Picture));
    EXPECT_EQ(t->Coverage(), c.Want);
  }
  TVexSlideShowTexture* t = show.Textures()[1];
  // 30 x 20 in an 8-pixel margin: 64 x 64, then 32, 16, 8, 4, 2 and 1.
  ASSERT_EQ(t->LevelCount(), 7);
  EXPECT_EQ(t->Level(0).Width(), 64);
  EXPECT_EQ(t->Level(0).Pixel(8, 8), Color32(10, 20, 30));
  EXPECT_EQ(t->Level(0).Pixel(7, 8).argb, 0u);
  EXPECT_EQ(t->Level(0).Pixel(37, 27), Color32(10, 20, 30));
  EXPECT_EQ(t->Level(0).Pixel(38, 27).argb, 0u);
  const TBitmap32& one = t->Level(1);
  ASSERT_EQ(one.Width(), 32);
  ASSERT_EQ(one.Height(), 32);
  EXPECT_EQ(one.Pixel(4, 4), Color32(10, 20, 30));
  // Texels 36 and 37 hold the picture, 38 and 39 nothing.
  EXPECT_EQ(one.Pixel(18, 4), Color32(10, 20, 30));
  EXPECT_EQ(one.Pixel(19, 4).argb, 0u);
  EXPECT_EQ(t->Level(6).Width(), 1);
  EXPECT_TRUE(t->Level(7).Empty());
  // One picture column more: texel 19 is half picture, half margin, straight values averaged.
  TBitmap32 wider(31, 20);
  wider.Clear(Color32(10, 20, 30));
  TVexSlideShowTexture* w = show.Textures().Add();
  ASSERT_TRUE(w->SetBitmap(wider));
  EXPECT_EQ(w->Level(1).Pixel(19, 4), Color32(5, 10, 15, 128));
}

// Kept pixels are written over storage that may hold an earlier picture's: every texel outside
// the picture is transparent and every one inside is the picture's own, for every size class.
TEST(SceneRaster, KeptPixelsPaddingIsTransparentOverReusedMemory) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  TVexSlideShow show;
  show.SetRaster(vrProcessor);
  ASSERT_TRUE(show.Init());
  const TPoint sizes[] = {{30, 20}, {200, 90}, {1, 1}, {500, 700}};
  for (const TPoint size : sizes) {
    {
      // Freed just before: the kept buffer likely takes these bytes back.
      TBitmap32 dirty(1100, 1100);
      dirty.Clear(Color32(200, 100, 50));
      TVexSlideShowTexture* old = show.Textures().Add();
      ASSERT_TRUE(old->SetBitmap(dirty));
      show.Textures().Clear();
    }
    TBitmap32 picture(size.X, size.Y);
    for (int y = 0; y < size.Y; ++y)
      for (int x = 0; x < size.X; ++x) picture.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), 7));
    TVexSlideShowTexture* t = show.Textures().Add();
    ASSERT_TRUE(t->SetBitmap(picture));
    EXPECT_EQ(t->Coverage(), tcOpaque);
    const TBitmap32& level = t->Level(0);
    int wrong = 0;
    for (int y = 0; y < level.Height(); ++y)
      for (int x = 0; x < level.Width(); ++x) {
        const bool inside = x >= 8 && y >= 8 && x < 8 + size.X && y < 8 + size.Y;
        const uint32_t want = inside ? picture.Pixel(x - 8, y - 8).argb : 0u;
        if (level.Pixel(x, y).argb != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << size.X << " x " << size.Y;
  }
}

// A frame drawn on the processor into a bitmap that held an earlier frame: every pixel the layer
// leaves is the clear colour, whole frames and printed ones through a scissor alike, in frames
// large enough to be drawn by several threads.
TEST(SceneRaster, ProcessorFrameClearsWhatItReuses) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  constexpr int w = 1280, h = 720;
  TVexSlideShow show;
  show.SetRaster(vrProcessor);
  ASSERT_TRUE(show.Init());
  show.SetClearColor(MakeSlideShowColor(10, 20, 30, 255));
  show.SetViewport(TRect(0, 0, w, h));
  TBitmap32 picture(64, 64);
  picture.Clear(Color32(200, 100, 50));
  TVexSlideShowTexture* t = show.Textures().Add(tfLinear);
  ASSERT_TRUE(t->SetBitmap(picture));
  TVexSlideShowLayer* layer = show.Layers().Add();
  layer->Texture = t;
  layer->FrameStart = 0;
  layer->FrameEnd = 10;
  layer->LocationStart = layer->LocationEnd = TRect(100, 300, 420, 620);
  const TColor32 clear = Color32(10, 20, 30), shown = Color32(200, 100, 50);
  const auto check = [&](const TBitmap32& frame, const TRect& drawn) {
    ASSERT_EQ(frame.Width(), w);
    ASSERT_EQ(frame.Height(), h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = x >= drawn.Left && x < drawn.Right && y >= drawn.Top && y < drawn.Bottom;
        const bool edge = x >= drawn.Left - 2 && x < drawn.Right + 2 && y >= drawn.Top - 2 && y < drawn.Bottom + 2;
        if (edge && !in) continue;  // filtered edge pixels
        if (frame.Pixel(x, y) != (in ? shown : clear)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << std::hex << frame.Pixel(0, 0).argb << " " << frame.Pixel(200, 400).argb << " "
                        << frame.Pixel(200, 100).argb << " " << frame.Pixel(200, 310).argb;
  };
  TBitmap32 frame(w, h);
  frame.Clear(Color32(255, 0, 255));
  show.DrawFrameTo(0, &frame);
  check(frame, TRect(102, 302, 418, 618));
  ASSERT_TRUE(show.BeginPrint({w, h}));
  frame.Clear(Color32(255, 0, 255));
  // Rows 400 to 500 from the bottom: 220 to 320 from the top.
  show.PrintFrame32(frame, 0, TRect(0, 400, w, 500));
  show.EndPrint();
  check(frame, TRect(102, 302, 418, 320));
}

}  // namespace
