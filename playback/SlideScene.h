#pragma once
// An animated slide as a scene of five textured quads: which picture each layer shows, where it
// starts and ends, how the photo's pan, zoom and rotation become layer motion, how the photo's
// two looks cross-fade, and how many frames the slide lasts. BuildSlideScene is the rule alone
// (no OpenGL); SetupSlideScene uploads the pictures and applies it to a player.

#include <array>
#include <functional>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "playback/VexSlideShow.h"

class TImageObject;
class TOpenGLPlayer;
class TSlide;
class TSlideShow;

// Scene layers, back to front, and the compositor slot each one shows.
inline constexpr int kSceneBackground = 0;
inline constexpr int kScenePhotoEnd = 1;
inline constexpr int kScenePhotoStart = 2;
inline constexpr int kSceneCaptions = 3;
inline constexpr int kSceneTheme = 4;
inline constexpr int kSceneLayerCount = 5;
// Texture i takes slot kSceneSlotOfLayer[i] of LayerBitmaps (the start look lies on top).
inline constexpr std::array<int, kSceneLayerCount> kSceneSlotOfLayer = {0, 2, 1, 3, 4};

struct TSlideSceneInput {
  TPoint CanvasSize;  // of the show's proportion
  TRect Client;       // the player's client rectangle (0, 0, w, h), logical pixels
  // The theme's effect rectangle at the client size, when the slide shows a theme.
  bool HasEffectRect = false;
  TRect EffectRect;
  const TImageObject* Photo = nullptr;  // the slide's photo (placement and motion); none: none
  TPoint StartLookSize;                 // the start-look picture's size
  bool EndLookHasPixels = false;
  int DisplayMs = 0;  // the slide's effective display time
  int LoadMs = 0;     // what fetching and setting up took (0 for the preview and the first slide)
};

struct TSlideSceneLayer {
  TRect LocationStart, LocationEnd;
  TVexSlideShowVector3 AngleStart, AngleEnd;
  float OpacityStart = 1, OpacityEnd = 1;
  friend bool operator==(const TSlideSceneLayer&, const TSlideSceneLayer&) = default;
};

struct TSlideScene {
  TRect PictureArea;
  std::array<TSlideSceneLayer, kSceneLayerCount> Layers;
  int FrameCount = 0;
};

// Frames at 60 per second over the display time less the load time, truncated; a load longer
// than the display time gives 0 (the end look at once), never a negative count.
int SlideSceneFrameCount(int DisplayMs, int LoadMs);
TSlideScene BuildSlideScene(const TSlideSceneInput& In);
// Sets the scene's frames, rectangles, angles and opacities on the first five layers.
void ApplySlideScene(TVexSlideShow& OpenGL, const TSlideScene& Scene);

// The player's half: the context made current, five texture and layer pairs made when missing,
// the five pictures (in compositor slot order) uploaded, the scene built and applied. False
// without OpenGL on the player.
bool SetupSlideScene(TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide,
                     const std::array<TBitmap32, kSceneLayerCount>& Slots, int DisplayMs, int LoadMs);

// The same for pictures uploaded already into the first five textures: of the pictures the rule
// needs only the start look's size and whether the end look has pixels.
bool ApplySlideSceneTo(TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide, TPoint StartLookSize,
                       bool EndLookHasPixels, int DisplayMs, int LoadMs);
// The scene ApplySlideSceneTo sets up, without setting it up.
TSlideScene SlideSceneFor(const TOpenGLPlayer& Player, const TSlideShow& Show, const TSlide& Slide,
                          TPoint StartLookSize, bool EndLookHasPixels, int DisplayMs, int LoadMs);

// What composes a slide into LayerBitmaps (ComposeSlideLayers unless a test says otherwise).
using TSlideLayerComposer = std::function<void(TSlideShow& Show, TSlide* Slide, TPoint PreviewSize)>;

// The slide editor's animated preview: stops the player at frame 0, composes the slide at
// PreviewSize and sets up its scene over the slide's display time. A composition that fails
// shows MSG_NOT_FOUND_IMAGE_1 with the reason (warning icon) and sets nothing up. The caller
// then starts the player.
bool PrepareOpenGLSlidePreview(TOpenGLPlayer& Player, TSlideShow& Show, TSlide* Slide, TPoint PreviewSize);
bool PrepareOpenGLSlidePreview(TOpenGLPlayer& Player, TSlideShow& Show, TSlide* Slide, TPoint PreviewSize,
                               const TSlideLayerComposer& Compose);
