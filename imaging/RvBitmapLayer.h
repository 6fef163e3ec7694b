#pragma once
// The layers of the editing views: a picture layer that turns by whole degrees, remembers the
// scale it is shown at and marks itself when selected (the base of the text and image overlay
// layers), and the rubber band the editors put around the caption or picture being worked on,
// with handle pictures, an optional crop shading and clicks passed through to layers that lie
// between it and its child.

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"
#include "platform/gfx/RubberBand.h"

// Not read by the layer classes themselves; the owners use it to tell design views from saving.
enum class TRepaintMode { rmDesign, rmSaveImage };

// The marker pictures, relative to the program folder.
inline constexpr const char* kBitmapLayerMarkerFile = "Resources/Images/Marker2.png";
inline constexpr const char* kRubberbandSideMarkerFile = "Resources/Marker1.png";
inline constexpr const char* kRubberbandCornerMarkerFile = "Resources/Marker2.png";

class TRvBitmapLayer : public TBitmapLayer {
 public:
  TRvBitmapLayer();
  ~TRvBitmapLayer() override = default;

  bool Selected() const { return FSelected; }
  // A change switches the cursor between four-way sizing and the default, and repaints.
  void SetSelected(bool value);
  int Angle() const { return FAngle; }
  void SetAngle(int value) { FAngle = value; }  // takes effect at the next RepaintBitmap
  // The corner marker (empty when its file could not be read).
  TBitmap32& Marker() { return FMarker; }
  const TBitmap32& Marker() const { return FMarker; }

  // Turns the current bitmap by Angle and sets the location to the turned size times (Sx, Sy)
  // around the old centre. Kinds that build their bitmap rebuild it first, then call this.
  virtual void RepaintBitmap();
  // Takes over another layer's settings; the overlay kinds fill this in.
  virtual void CopyFrom(TRvBitmapLayer* layer, bool noRepaint);

  void Paint(TBitmap32& buffer, const ViewMapping& mapping) override;

  TRepaintMode RepaintMode = TRepaintMode::rmDesign;
  int OldOriginalW = 0, OldOriginalH = 0;  // source picture size at the last rebuild
  int OldW = 0, OldH = 0;                  // rendered bitmap size at the last rebuild
  double Sx = 1.0, Sy = 1.0;               // bitmap pixels to location units

 private:
  bool FSelected = false;
  TBitmap32 FMarker;
  int FAngle = 0;
};

class TRvRubberbandLayer : public TRubberbandLayer {
 public:
  TRvRubberbandLayer();
  ~TRvRubberbandLayer() override = default;

  TBitmap32& Marker1() { return FMarker1; }  // side handles
  const TBitmap32& Marker1() const { return FMarker1; }
  TBitmap32& Marker2() { return FMarker2; }  // corner handles
  const TBitmap32& Marker2() const { return FMarker2; }

  bool Draging() const { return IsDragging(); }
  void SetDraging(bool v) { SetIsDragging(v); }

  void Paint(TBitmap32& buffer, const ViewMapping& mapping) override;

  // Shades everything outside the band and lets clicks inside it through to any layer below.
  bool CropMode = false;

  // The shade laid over the buffer outside the band in crop mode.
  static constexpr TColor32 kCropShade{0x77000000};

 protected:
  bool DoHitTest(int32_t x, int32_t y) const override;

 private:
  TBitmap32 FMarker1;
  TBitmap32 FMarker2;
};
