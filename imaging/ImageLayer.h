#pragma once
// The picture overlay layer: a picture file, cropped, colour-adjusted, optionally masked,
// framed by a solid contour and a tiled border picture, given a soft shadow and turned. The
// picture is loaded at the size it is shown and kept between repaints, so moving the layer
// does not read the file again. It saves itself into one XML element with its place and sizes
// as fractions of a canvas.

#include <QString>

#include "foundation/FieldTable.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "imaging/OverlayValues.h"
#include "imaging/RvBitmapLayer.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class TImageLayer : public TRvBitmapLayer {
 public:
  TImageLayer();
  ~TImageLayer() override = default;

  // A clip-art picture is never cropped to the layer's aspect.
  bool IsClipart() const { return FIsClipart; }
  void SetIsClipart(bool v) { FIsClipart = v; }
  // Whether a new file name crops the new picture to the old one's shown aspect.
  bool CalcCrop() const { return FCalcCrop; }
  void SetCalcCrop(bool v) { FCalcCrop = v; }
  // Crop to the layer's aspect at every rebuild; switched off for good by a turn or clip-art.
  bool AutoCrop() const { return FAutoCrop; }
  void SetAutoCrop(bool v) { FAutoCrop = v; }

  const QString& FileName() const { return FFileName; }
  // A different name resets the crop to the whole picture.
  void SetFileName(const QString& v);
  TBitmap32& SourceBitmap() { return FSourceBitmap; }
  const TBitmap32& SourceBitmap() const { return FSourceBitmap; }

  bool MaskEnabled() const { return FMaskEnabled; }
  void SetMaskEnabled(bool v) { FMaskEnabled = v; }
  const QString& MaskFileName() const { return FMaskFileName; }
  void SetMaskFileName(const QString& v);  // loads the mask picture
  bool ShadowEnabled() const { return FShadowEnabled; }
  void SetShadowEnabled(bool v) { FShadowEnabled = v; }
  bool BorderEnabled() const { return FBorderEnabled; }
  void SetBorderEnabled(bool v) { FBorderEnabled = v; }
  int32_t BorderSize() const { return FBorderSize; }  // margin in percent
  void SetBorderSize(int32_t v) { FBorderSize = v; }
  const QString& BorderFileName() const { return FBorderFileName; }
  void SetBorderFileName(const QString& v);  // loads the border picture
  bool ContureEnabled() const { return FContureEnabled; }
  void SetContureEnabled(bool v) { FContureEnabled = v; }
  TColor32 ContureColor() const { return FContureColor; }
  void SetContureColor(TColor32 v) { FContureColor = v; }
  int32_t ContureSize() const { return FContureSize; }  // margin in percent
  void SetContureSize(int32_t v) { FContureSize = v; }
  int32_t Brightness() const { return FBrightness; }
  void SetBrightness(int32_t v) { FBrightness = v; }
  int32_t Contrast() const { return FContrast; }
  void SetContrast(int32_t v) { FContrast = v; }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t v) { FSaturation = v; }

  // The crop as fractions of the picture; (0, 0, 1, 1) is the whole picture.
  const TFloatRect& CropLocation() const { return FCropLocation; }
  void SetCropLocation(const TFloatRect& v);  // a change marks the crop changed

  // The largest centred crop of a PW x PH picture with R's aspect.
  static TFloatRect CropForAspect(const TFloatRect& R, int32_t PW, int32_t PH);
  // The largest crop with the layer's aspect around the current crop's centre.
  void CalcAutoCrop();
  // Pulls the crop inside the picture; true when it is anything but the whole picture.
  bool ClampCrop();
  // The whole picture, marked changed.
  void ResetCrop();

  // Rebuilds the layer bitmap from the (kept or reloaded) picture and places the layer.
  void RepaintBitmap() override;
  // From another image layer only.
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
  void SaveToFile(TProjectFile& ProjectFile, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize);
  // The saved fields, in their stored order; copying takes all but the place and sizes.
  static const TFieldTable<TImageLayer, overlay::TCanvas>& Fields();

  bool ChangeFileName = false;  // the file name changed since the last rebuild
  TBitmap32 MaskBitmap;
  TBitmap32 BorderBitmap;
  bool ChangeCrop = false;  // the crop changed since the last rebuild

 private:
  // Whether the kept picture still suits a layer shown at lw x lh.
  bool SourceSuits(int32_t lw, int32_t lh) const;

  bool FIsClipart = false;
  bool FCalcCrop = true;
  bool FAutoCrop = true;
  QString FFileName;
  TBitmap32 FSourceBitmap;
  bool FMaskEnabled = false;
  QString FMaskFileName;
  bool FShadowEnabled = false;
  bool FBorderEnabled = false;
  int32_t FBorderSize = 5;
  QString FBorderFileName;
  bool FContureEnabled = false;
  TColor32 FContureColor{0xFFFFFFFF};
  int32_t FContureSize = 2;
  int32_t FBrightness = 0, FContrast = 0, FSaturation = 0;
  TFloatRect FCropLocation{0, 0, 1, 1};
  // The shown size the kept picture was loaded for, and whether that load gave the picture's
  // full resolution (a smaller shown size could not ask for more).
  int32_t FLoadedW = -1, FLoadedH = -1;
  bool FLoadedFull = false;
};
