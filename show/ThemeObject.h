#pragma once
// The show's theme frame: a decorative picture over every slide with a transparent window in
// which the slide is shown. Three files make one frame: the picture, a grey mask (brightness
// becomes opacity, white opaque) and an optional settings file (section "Frame": the window
// L, T, R, B in pixels of the picture file, and E, every transition allowed).

#include <QString>

#include <memory>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"
#include "show/SlideObjects.h"

class TThemeObject : public TSlideObject {
 public:
  TThemeObject() : TSlideObject(otTheme) {}

  // Loads the frame set of FileName (LoadThemeBitmap), or frees the picture when it is empty.
  void CreateBitmap();
  void FreeBitmap() { FBitmap.reset(); }
  // Takes Other's loaded picture (Other is left without one).
  void TakeBitmap(TThemeObject& Other) { FBitmap = std::move(Other.FBitmap); }
  // The picture with the mask as alpha; null while no frame is loaded.
  TBitmap32* Bitmap() const { return FBitmap.get(); }

  // Puts the view's current picture (with its layers) into the frame window and the frame
  // over it, as two layers. Works on any view with Bitmap() and Layers().
  template <class TView>
  void Draw(TView& Image32) {
    DrawLayers(Image32.Bitmap(), Image32.Layers());
  }
  void DrawLayers(const TBitmap32& ViewBitmap, TLayerCollection& Layers);
  // The frame alone, stretched over a transparent bitmap.
  void Draw(TBitmap32& Bitmap32);
  // The window scaled to a bitmap of BitmapW x BitmapH, and through Mapping (when given) into
  // the view's coordinates. False without a loaded frame.
  bool GetEffectRect(const ViewMapping* Mapping, int BitmapW, int BitmapH, TRect& Rect) const;

  QString FileName;
  TFloatRect FrameLocation = FloatRect(0, 0, 1, 1);
  bool AllEffectsUsed = false;

 private:
  void LoadThemeBitmap();
  std::unique_ptr<TBitmap32> FBitmap;
};
