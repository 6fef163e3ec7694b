/*
 * Turns a slide and its composed pictures into motion for the player's layers. SetupSlideScene
 * uploads the pictures and hands over to ApplySlideSceneTo, where SlideSceneFor gathers the
 * inputs, BuildSlideScene computes the scene and ApplySlideScene copies it onto the layers.
 * ApplySlideSceneTo refuses to work until the layers exist, so an upload has to come first. The
 * preview path composes before it sets up, because the pictures reach it through the shared
 * LayerBitmaps.
 */
#include "playback/SlideScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/imageio/IOParams.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

namespace {

constexpr int kSceneFps = 60;

TRect Shifted(const TRect& r, int dx, int dy) { return TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }

// One side of the zoomed rectangle: a positive zoom grows by the percentage, a negative one
// divides by (100 - zoom) percent, so -50 shrinks to two thirds.
int ZoomedSide(int side, int zoom) {
  if (zoom > 0) return std::abs(Round(double(side) * (zoom + 100) / 100));
  // The divisor is negative here, so abs restores the sign: side 300 at zoom -50 gives 300 / -1.5
  // = -200, hence 200.
  if (zoom < 0) return std::abs(Round(double(side) / ((zoom - 100) / 100.0)));
  return side;
}

void ComposeForPreview(TSlideShow& Show, TSlide* Slide, TPoint PreviewSize) {
  TIOParamsVals info;
  ComposeSlideLayers(Show, Slide, Show.CountSlides(), true, PreviewSize.X, PreviewSize.Y, &info);
}

}  // namespace

// For example, 5000 ms less 1250 ms of loading gives 3750 * 60 / 1000 = 225 frames. The 64-bit
// operands keep the product from overflowing.
int SlideSceneFrameCount(int DisplayMs, int LoadMs) {
  // Integer arithmetic is the exact truncation of (display - load) / 1000 * 60.
  const int64_t frames = (int64_t(DisplayMs) - int64_t(LoadMs)) * kSceneFps / 1000;
  // Clamped before the cast, as a very long display time could exceed what an int holds.
  return frames < 0 ? 0 : int(std::min<int64_t>(frames, INT32_MAX));
}

TSlideScene BuildSlideScene(const TSlideSceneInput& In) {
  TSlideScene scene;
  const TRect C = In.Client;
  // The theme's window widened or heightened to the client's aspect, centred on it.
  const TRect A = In.HasEffectRect ? FitRectCentered(In.EffectRect, C.Width(), C.Height()) : C;
  scene.PictureArea = A;
  // Defaults for a slide without a photo: these layers fill the picture area and stand still. With
  // a photo, the two photo layers are overwritten below.
  for (int i : {kSceneBackground, kScenePhotoEnd, kScenePhotoStart, kSceneCaptions})
    scene.Layers[size_t(i)].LocationStart = scene.Layers[size_t(i)].LocationEnd = A;
  scene.Layers[kSceneTheme].LocationStart = scene.Layers[kSceneTheme].LocationEnd = C;

  if (In.Photo != nullptr) {
    const TEffectsObject& effects = In.Photo->EffectsObject();
    // GetLocation is given only the area's size, so its result is shifted by the area's origin
    // into client coordinates.
    const TRect L =
        Shifted(In.Photo->GetLocation(In.CanvasSize, {A.Width(), A.Height()}, In.StartLookSize), A.Left, A.Top);
    TRect Z = L;
    if (effects.PanZoomEnabled) {
      const int W = L.Width(), H = L.Height();
      // Half the growth goes to each side, so the zoom keeps the centre: a width of 300 at zoom 50
      // becomes 450 and dW is 75. A negative zoom makes dW and dH negative, which shrinks the
      // rectangle.
      const int dW = (ZoomedSide(W, effects.ZoomValue) - W) / 2, dH = (ZoomedSide(H, effects.ZoomValue) - H) / 2;
      Z = TRect(L.Left - dW, L.Top - dH, L.Right + dW, L.Bottom + dH);
      // Pan is a percentage of the unzoomed size.
      Z = Shifted(Z, Round(double(W) * effects.PanValueX / 100), Round(double(H) * effects.PanValueY / 100));
    }
    TRect from = L, to = L;  // no dynamics: the photo stands still where it is placed
    // With pan and zoom disabled Z still equals L, so neither dynamic moves the photo.
    if (effects.PanZoomDynamic == esPreDynamic) to = Z;
    if (effects.PanZoomDynamic == esPostDynamic) from = Z;
    TVexSlideShowVector3 turnFrom, turnTo;
    // Rotation has its own switch and dynamic: the photo may turn towards the angle while its pan
    // and zoom run back from Z, or turn without moving at all.
    if (effects.RotateEnabled) {
      const TVexSlideShowVector3 turned = MakeVector3(0, 0, float(effects.RotateValue));
      if (effects.RotateDynamic == esPreDynamic) turnTo = turned;
      if (effects.RotateDynamic == esPostDynamic) turnFrom = turned;
    }
    // Both looks get the same motion, so they stay aligned while one fades into the other.
    for (int i : {kScenePhotoEnd, kScenePhotoStart}) {
      TSlideSceneLayer& layer = scene.Layers[size_t(i)];
      layer.LocationStart = from;
      layer.LocationEnd = to;
      layer.AngleStart = turnFrom;
      layer.AngleEnd = turnTo;
    }
  }
  // The start look lies on top and fades out, revealing the end look underneath.
  scene.Layers[kScenePhotoStart].OpacityEnd = In.EndLookHasPixels ? 0 : 1;
  scene.FrameCount = SlideSceneFrameCount(In.DisplayMs, In.LoadMs);
  return scene;
}

void ApplySlideScene(TVexSlideShow& OpenGL, const TSlideScene& Scene) {
  OpenGL.SetFrameCount(Scene.FrameCount);
  for (int i = 0; i < OpenGL.Layers().Count(); ++i) {
    TVexSlideShowLayer& layer = *OpenGL.Layers()[i];
    layer.FrameStart = 0;
    layer.FrameEnd = Scene.FrameCount;
    // Layers beyond the scene's five still get the frame range above, but keep their own
    // placement, angles and opacity.
    if (i >= kSceneLayerCount) continue;
    const TSlideSceneLayer& s = Scene.Layers[size_t(i)];
    layer.LocationStart = s.LocationStart;
    layer.LocationEnd = s.LocationEnd;
    layer.AngleStart = s.AngleStart;
    layer.AngleEnd = s.AngleEnd;
    layer.OpacityStart = s.OpacityStart;
    layer.OpacityEnd = s.OpacityEnd;
  }
}

bool SetupSlideScene(TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide,
                     const std::array<TBitmap32, kSceneLayerCount>& Slots, int DisplayMs, int LoadMs) {
  if (!Player.Init()) return false;
  TVexSlideShow& gl = Player.OpenGL();
  // The context has to be current before textures are created or filled.
  if (!gl.MakeCurrent()) return false;
  // Pairs are added only up to five, so later slides reuse the same textures and just replace
  // their bitmaps.
  while (gl.Textures().Count() < kSceneLayerCount) {
    TVexSlideShowTexture* texture = gl.Textures().Add();
    gl.Layers().Add()->Texture = texture;
  }
  // The slots are in compositor order, not layer order: layer 1, the end look, takes slot 2, and
  // layer 2 takes slot 1.
  for (int i = 0; i < kSceneLayerCount; ++i) gl.Textures()[i]->SetBitmap(Slots[size_t(kSceneSlotOfLayer[size_t(i)])]);
  const TBitmap32& start = Slots[kLayerPhotoStart];
  return ApplySlideSceneTo(Player, Show, Slide, {start.Width(), start.Height()}, !Slots[kLayerPhotoEnd].Empty(),
                           DisplayMs, LoadMs);
}

TSlideScene SlideSceneFor(const TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide,
                          TPoint StartLookSize, bool EndLookHasPixels, int DisplayMs, int LoadMs) {
  TSlideSceneInput in;
  in.CanvasSize = GetCanvasSize(Show.ScreenProportion);
  in.Client = TRect(0, 0, Player.Width(), Player.Height());
  // Without a theme HasEffectRect stays false, and the picture area is then the whole client
  // rectangle.
  if (Slide.ThemeEnabled && !Show.ThemeName().isEmpty())
    in.HasEffectRect = Show.Theme.GetEffectRect(nullptr, Player.Width(), Player.Height(), in.EffectRect);
  in.Photo = Slide.ImageObject();
  in.StartLookSize = StartLookSize;
  in.EndLookHasPixels = EndLookHasPixels;
  in.DisplayMs = DisplayMs;
  in.LoadMs = LoadMs;
  return BuildSlideScene(in);
}

bool ApplySlideSceneTo(TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide, TPoint StartLookSize,
                       bool EndLookHasPixels, int DisplayMs, int LoadMs) {
  if (!Player.Init()) return false;
  TVexSlideShow& gl = Player.OpenGL();
  if (gl.Layers().Count() < kSceneLayerCount) return false;
  ApplySlideScene(gl, SlideSceneFor(Player, Show, Slide, StartLookSize, EndLookHasPixels, DisplayMs, LoadMs));
  // Comes last, once the layers hold the complete new scene.
  Player.SceneChanged();
  return true;
}

bool PrepareOpenGLSlidePreview(TOpenGLPlayer& Player, TSlideShow& Show, TSlide* Slide, TPoint PreviewSize) {
  return PrepareOpenGLSlidePreview(Player, Show, Slide, PreviewSize, ComposeForPreview);
}

bool PrepareOpenGLSlidePreview(TOpenGLPlayer& Player, TSlideShow& Show, TSlide* Slide, TPoint PreviewSize,
                               const TSlideLayerComposer& Compose) {
  // The player is stopped and rewound before any check, so a null slide or a failed composition
  // also leaves it stopped at frame 0.
  Player.Stop();
  Player.OpenGL().SetCurrentFrame(0);
  if (Slide == nullptr) return false;
  QString reason;
  bool failed = false;
  try {
    Compose(Show, Slide, PreviewSize);
  } catch (const std::exception& e) {
    failed = true;
    reason = QString::fromLocal8Bit(e.what());
  } catch (...) {
    // An exception of unknown type carries no text, so the message is shown with an empty reason.
    failed = true;
  }
  if (failed) {
    ShowMessageBox(MSG_NOT_FOUND_IMAGE_1 + "\r\n" + reason, MB_OK | MB_ICONWARNING);
    return false;
  }
  // The editor may preview before any show played here: OpenGL is set up on first use.
  if (!Player.Init()) Player.InitOpenGL();
  // Zero or less means the show's default, as everywhere else.
  return SetupSlideScene(Player, Show, *Slide, LayerBitmaps(), Show.SlideTimeDelay(*Slide), 0);
}
