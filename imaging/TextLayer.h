#pragma once
// The text overlay layer: a block of outline text (TGR32_Text) rendered into the layer's
// bitmap, the layer sized to the rendered text. It saves itself into one XML element with its
// place and font height as fractions of a canvas, so a set saved on one canvas comes back in
// proportion on another.

#include <QString>

#include "foundation/FieldTable.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "imaging/GR32Text.h"
#include "imaging/OverlayValues.h"
#include "imaging/RvBitmapLayer.h"
#include "platform/core/Types.h"

// The "Type" values of the saved overlay layers.
inline constexpr int kTextLayerType = 2;
inline constexpr int kImageLayerType = 3;

class TTextLayer : public TRvBitmapLayer {
 public:
  TTextLayer();
  ~TTextLayer() override = default;

  // Renders OriginalText and places the layer: the first time keeping the old right edge and
  // top, later around the old centre.
  void RepaintText();
  // Scales the font height by ALocation's height over the bitmap's height (no repaint). Nothing
  // happens while the layer has not been drawn (no bitmap height).
  void AdaptiveText(const TFloatRect& ALocation);
  // From another text layer only: its text, renderer settings and master alpha.
  void CopyFrom(TRvBitmapLayer* layer, bool noRepaint) override;

  // Reads the child TagName of Root (missing values take their defaults) and repaints. With a
  // PixelBudget, the pixels the layer then holds are taken from it; a layer that would need
  // more than is left is not built (it stays empty) and the result is false, as it is when
  // memory runs out: a load never throws. (A stored size beyond the bitmap cap leaves the
  // layer empty too, but counts as read.)
  bool LoadFromFile(TProjectFile& ProjectFile, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize,
                    int64_t* PixelBudget = nullptr);
  // The pixels the layer's bitmaps hold.
  int64_t HeldPixels() const;
  // Writes one element TagName under Root.
  void SaveToFile(TProjectFile& ProjectFile, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize);
  // The saved fields, in their stored order; copying takes the text, its settings and the
  // master alpha.
  static const TFieldTable<TTextLayer, overlay::TCanvas>& Fields();

  TGR32_Text Text;       // the renderer and its settings
  QString OriginalText;  // the text as entered, given to the renderer at each repaint

 private:
  // The bitmap size the current text renders at, and where the text block lies in it.
  struct TPlacement {
    int32_t W, H;
    TFloatRect Rect;
  };
  TPlacement Placement();
};
