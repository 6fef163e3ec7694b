#pragma once
// The watermark and text overlay layers of one image: kept as XML text with the effects, and
// turned into layers to edit or draw.

#include <QString>

#include <memory>

#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

// A picture with layers over it, without a screen: the layer view the overlay set builds and
// draws from. The editors' image view offers the same two parts, Bitmap() and Layers().
class TLayerImage32 {
 public:
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  TLayerCollection& Layers() { return FLayers; }
  const TLayerCollection& Layers() const { return FLayers; }

 private:
  TBitmap32 FBitmap;
  TLayerCollection FLayers;
};

// The watermark and text overlay layers of an image, carried as XML text (root "Layers" with
// "Layer0", "Layer1", ... and "Count"): loaded, saved and copied with the effects, taken from
// and put back into a layer view, and drawn from a layer view of its own.
class TVideoWaterMarksAndTexts {
 public:
  // True when XMLData holds more than spaces and control characters.
  bool IsActive() const;
  void CopyFrom(const TVideoWaterMarksAndTexts* Src);
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const;
  void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement);

  // Saves every text and image layer of the collection, in order, as "Layer0", "Layer1", ...
  // with the bitmap's size as the canvas; XMLData stays empty when there is none.
  void CopyLayersFrom(TLayerCollection& Layers, const TBitmap32& Bitmap);
  // Makes a new text or image layer in the collection for every saved layer of XMLData, loaded
  // with the bitmap's size as the canvas. Other types and missing elements are skipped. The
  // layers together hold at most overlay::LayerPixelBudget of the canvas: the first layer
  // that would take more, and every one after it, is refused (not added), as is everything
  // when memory runs out. A set naming more than overlay::kMaxSetLayers layers is refused
  // whole. False when anything was refused or XMLData is not a layers text.
  bool PasteLayersTo(TLayerCollection& Layers, const TBitmap32& Bitmap) const;
  // The same for any view with Bitmap() and Layers() (TLayerImage32, the editors' view).
  template <class TImage32>
  void CopyLayersFrom(TImage32& Image32) {
    CopyLayersFrom(Image32.Layers(), Image32.Bitmap());
  }
  template <class TImage32>
  bool PasteLayersTo(TImage32& Image32) const {
    return PasteLayersTo(Image32.Layers(), Image32.Bitmap());
  }
  // Replaces the own layer view by a new one whose bitmap has ImageSize, pastes the layers into
  // it and moves every positioned layer by OffsetXY. False when layers were refused (see
  // PasteLayersTo); the view holds those that were read.
  bool CreateLayers(TPoint ImageSize, TPoint OffsetXY);
  // Draws every bitmap layer of the own view onto Bitmap32, its bitmap's clip rectangle
  // stretched onto its location rounded to whole pixels. Nothing without a view.
  void DrawLayersTo(TBitmap32& Bitmap32) const;
  // The own layer view; nullptr until CreateLayers.
  TLayerImage32* Layers() const { return FLayers.get(); }

  QString XMLData;

 private:
  std::unique_ptr<TLayerImage32> FLayers;
};
