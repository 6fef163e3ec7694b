// The slide scene rules without OpenGL: picture area, photo motion (pan, zoom, dynamics),
// rotation, the cross-fade and the frame count.
#include <gtest/gtest.h>

#include "playback/SlideScene.h"
#include "show/SlideObjects.h"

namespace {

// The defaults describe a stretched photo with pan, zoom and rotation off, so a case names just
// what it changes. Cases use designated initialisers, which must follow the order of declaration
// here.
struct TPhoto {
  bool Stretch = true, User = false;
  TRect UserBox = TRect();
  bool PanZoom = false;
  int Zoom = 0, PanX = 0, PanY = 0;
  TEffectState PanZoomDynamic = esPreDynamic;
  bool Rotate = false;
  int RotateValue = 0;
  TEffectState RotateDynamic = esPreDynamic;
};

// The box goes over as a corner plus a size: TRect(100, 100, 1000, 700) becomes left 100, top 100,
// width 900, height 600. Zoom, pan and angle are written even when their switch is off, so the
// "off" cases prove that leftover values have no effect.
void FillPhoto(TImageObject& image, const TPhoto& p) {
  image.Stretch = p.Stretch;
  image.UserPosition = p.User;
  image.Left = p.UserBox.Left;
  image.Top = p.UserBox.Top;
  image.Width = p.UserBox.Width();
  image.Height = p.UserBox.Height();
  TEffectsObject& e = image.EffectsObject();
  e.PanZoomEnabled = p.PanZoom;
  e.ZoomValue = p.Zoom;
  e.PanValueX = p.PanX;
  e.PanValueY = p.PanY;
  e.PanZoomDynamic = p.PanZoomDynamic;
  e.RotateEnabled = p.Rotate;
  e.RotateValue = p.RotateValue;
  e.RotateDynamic = p.RotateDynamic;
}

// Half the 1600 x 900 canvas used below, with the same 16:9 shape, so a photo of the canvas size
// fills it exactly.
constexpr TRect kClient(0, 0, 800, 450);
constexpr TVexSlideShowVector3 kFlat{};
// 600 x 300 widened to 16:9 is 600 x 338 (337.5 to even), 19 above and below.
constexpr TRect kThemeWindow(100, 75, 700, 375), kThemeArea(100, 56, 700, 394);

TEST(SlideScene, PhotoMotionAndPictureArea) {
  // The defaults expect a photo that stands unturned in a client without a theme. A case must
  // still give from and to, because an empty rectangle is what they hold otherwise.
  struct Case {
    const char* name = "";
    TPhoto photo = {};
    TPoint startLook = {};
    TRect from = {}, to = {};  // layers 1 and 2 from .. to
    TVexSlideShowVector3 turnFrom = kFlat, turnTo = kFlat;
    bool hasPhoto = true;
    TRect client = kClient;
    bool theme = false;
    TRect area = kClient;  // the picture area
  };
  // Zoom 10 scales 800 x 450 by 1.1 about its centre: 40 more on the left and right, and 22.5,
  // rounded to the even 22, above and below. Zoom -50 divides by 1.5 instead, so 900 x 600 becomes
  // 600 x 400 around the same centre (550, 400). An unstretched 400 x 400 photo is fitted to the
  // height of 450 and centred, which leaves (800 - 450) / 2 = 175 at each side.
  const Case cases[] = {
      {.name = "no photo: the photo layers stand at the picture area",
       .from = kClient,
       .to = kClient,
       .hasPhoto = false},
      {.name = "photo filling the canvas, zoom 10",
       .photo = {.PanZoom = true, .Zoom = 10},
       .startLook = {1600, 900},
       .from = kClient,
       .to = TRect(-40, -22, 840, 472)},
      {.name = "zoom -50 shrinks to two thirds, centred",
       .photo = {.Stretch = false, .User = true, .UserBox = TRect(100, 100, 1000, 700), .PanZoom = true, .Zoom = -50},
       .startLook = {900, 600},
       .from = TRect(100, 100, 1000, 700),
       .to = TRect(250, 200, 850, 600),
       .client = TRect(0, 0, 1600, 900),
       .area = TRect(0, 0, 1600, 900)},
      {.name = "pan 10 percent of 800 moves 80 right",
       .photo = {.PanZoom = true, .Zoom = 0, .PanX = 10, .PanY = -10},
       .startLook = {1600, 900},
       .from = kClient,
       .to = TRect(80, -45, 880, 405)},
      {.name = "post dynamics start zoomed and end plain",
       .photo = {.PanZoom = true, .Zoom = 10, .PanZoomDynamic = esPostDynamic},
       .startLook = {1600, 900},
       .from = TRect(-40, -22, 840, 472),
       .to = kClient},
      // A square photo on a wide canvas: without dynamics it stays where it is placed, not
      // stretched over the picture area.
      {.name = "no dynamics: the photo stands still at its place",
       .photo = {.Stretch = false, .PanZoom = true, .Zoom = 10, .PanZoomDynamic = esNoDynamic},
       .startLook = {400, 400},
       .from = TRect(175, 0, 625, 450),
       .to = TRect(175, 0, 625, 450)},
      {.name = "pan and zoom off: still at its place",
       .photo = {.Stretch = false, .PanZoom = false, .Zoom = 10},
       .startLook = {400, 400},
       .from = TRect(175, 0, 625, 450),
       .to = TRect(175, 0, 625, 450)},
      {.name = "rotation before",
       .photo = {.Rotate = true, .RotateValue = 15},
       .startLook = {1600, 900},
       .from = kClient,
       .to = kClient,
       .turnTo = {0, 0, 15}},
      {.name = "rotation after",
       .photo = {.Rotate = true, .RotateValue = -7, .RotateDynamic = esPostDynamic},
       .startLook = {1600, 900},
       .from = kClient,
       .to = kClient,
       .turnFrom = {0, 0, -7}},
      {.name = "rotation without dynamics",
       .photo = {.Rotate = true, .RotateValue = 30, .RotateDynamic = esNoDynamic},
       .startLook = {1600, 900},
       .from = kClient,
       .to = kClient},
      {.name = "rotation off",
       .photo = {.Rotate = false, .RotateValue = 30},
       .startLook = {1600, 900},
       .from = kClient,
       .to = kClient},
      {.name = "theme area, no photo",
       .from = kThemeArea,
       .to = kThemeArea,
       .hasPhoto = false,
       .theme = true,
       .area = kThemeArea},
      {.name = "theme area with a zoomed photo",
       .photo = {.PanZoom = true, .Zoom = 10},
       .startLook = {1600, 900},
       .from = kThemeArea,
       .to = TRect(70, 39, 730, 411),
       .theme = true,
       .area = kThemeArea},
  };
  for (const Case& c : cases) {
    TImageObject photo;
    FillPhoto(photo, c.photo);
    TSlideSceneInput in;
    in.CanvasSize = {1600, 900};
    in.Client = c.client;
    in.HasEffectRect = c.theme;
    // The window is set in every case, so the cases without a theme also show that it is ignored
    // while HasEffectRect is false.
    in.EffectRect = kThemeWindow;
    // A null pointer stands for a slide without a photo. The photo object lives until the end of
    // the loop body, longer than the scene is built from it.
    in.Photo = c.hasPhoto ? &photo : nullptr;
    in.StartLookSize = c.startLook;
    in.DisplayMs = 1000;
    const TSlideScene s = BuildSlideScene(in);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.PictureArea, c.area);
    // Background and captions stay on the picture area and end unturned, whatever the photo does.
    for (int i : {kSceneBackground, kSceneCaptions}) {
      EXPECT_EQ(s.Layers[size_t(i)].LocationStart, c.area);
      EXPECT_EQ(s.Layers[size_t(i)].LocationEnd, c.area);
      EXPECT_EQ(s.Layers[size_t(i)].AngleEnd, kFlat);
    }
    // The theme layer covers the whole client even when the picture area is the smaller window
    // inside it.
    EXPECT_EQ(s.Layers[kSceneTheme].LocationStart, c.client);
    EXPECT_EQ(s.Layers[kSceneTheme].LocationEnd, c.client);
    // Both photo layers must follow one path: the start layer fades out to leave the end layer,
    // and two different paths would show the photo twice during the fade.
    for (int i : {kScenePhotoEnd, kScenePhotoStart}) {
      const TSlideSceneLayer& l = s.Layers[size_t(i)];
      EXPECT_EQ(l.LocationStart, c.from) << i;
      EXPECT_EQ(l.LocationEnd, c.to) << i;
      EXPECT_EQ(l.AngleStart, c.turnFrom) << i;
      EXPECT_EQ(l.AngleEnd, c.turnTo) << i;
    }
  }
}

// Only the start layer may change its opacity. Without pixels in the end look it has to stay
// opaque to the end, as there is nothing to fade to; the end layer is at full opacity from the
// beginning, so the fade never lets the background through.
TEST(SlideScene, CrossFadeOnlyWithAnEndLook) {
  for (bool endLook : {false, true}) {
    TSlideSceneInput in;
    in.Client = TRect(0, 0, 80, 45);
    in.EndLookHasPixels = endLook;
    const TSlideScene s = BuildSlideScene(in);
    EXPECT_EQ(s.Layers[kScenePhotoStart].OpacityStart, 1);
    EXPECT_EQ(s.Layers[kScenePhotoStart].OpacityEnd, endLook ? 0 : 1);
    for (int i : {kSceneBackground, kScenePhotoEnd, kSceneCaptions, kSceneTheme}) {
      EXPECT_EQ(s.Layers[size_t(i)].OpacityStart, 1);
      EXPECT_EQ(s.Layers[size_t(i)].OpacityEnd, 1);
    }
  }
}

// The count is the time left after loading at 60 frames a second, rounded down: (5000 - 500) x 60
// / 1000 = 270, while 16 ms give 0.96 and so no frame. A load as long as the slide or longer gives
// 0, not a negative count.
TEST(SlideScene, FrameCount) {
  const struct {
    int display, load, frames;
  } cases[] = {
      {5000, 500, 270},  // the animation ends with the display time, even after a slow load
      {5000, 0, 300},   {3000, 0, 180},  {1001, 0, 60},   {50, 0, 3},
      {16, 0, 0},       {2000, 2000, 0}, {2000, 6000, 0},  // a load longer than the slide: the end look at once
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlideSceneFrameCount(c.display, c.load), c.frames) << c.display << " " << c.load;
    TSlideSceneInput in;
    in.DisplayMs = c.display;
    in.LoadMs = c.load;
    // The scene has to carry the same count as the free function, or the two would disagree on
    // when the slide ends.
    EXPECT_EQ(BuildSlideScene(in).FrameCount, c.frames);
  }
}

}  // namespace
