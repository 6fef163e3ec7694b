#include "imaging/ImageLayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/BitmapUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "imaging/OverlayValues.h"
#include "imaging/TextLayer.h"  // the layer type numbers
#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

using overlay::CanvasSide;
using overlay::ReadFinite;
using overlay::ReadInt;

namespace {

// Display scales from a file stay in a range in which a layer keeps a drawable size.
double Scale(double v, double def) { return v > 0 ? std::clamp(v, 1e-4, 1e4) : def; }

void LoadSidePicture(TBitmap32& target, const QString& fileName) {
  // A picture that cannot be read leaves the bitmap empty; nothing is reported.
  target.Delete();
  LoadPictureToBitmap32(&target, fileName, nullptr, 4096, 4096);
  target.Resampler = TResamplerType::rtDraft;
}

}  // namespace

TImageLayer::TImageLayer() {
  ResetCrop();
  ChangeCrop = false;
  Bitmap().DrawMode = TDrawMode::dmBlend;
  Bitmap().Resampler = TResamplerType::rtDraft;
  FSourceBitmap.DrawMode = TDrawMode::dmBlend;
  FSourceBitmap.Resampler = TResamplerType::rtDraft;
  MaskBitmap.Resampler = TResamplerType::rtDraft;
  BorderBitmap.Resampler = TResamplerType::rtDraft;
  SetScaled(true);
  SetCropped(true);
}

void TImageLayer::SetFileName(const QString& v) {
  if (v == FFileName) return;
  ResetCrop();
  FFileName = v;
  ChangeFileName = FCalcCrop;
}

void TImageLayer::SetMaskFileName(const QString& v) {
  if (v == FMaskFileName) return;
  FMaskFileName = v;
  LoadSidePicture(MaskBitmap, v);
}

void TImageLayer::SetBorderFileName(const QString& v) {
  if (v == FBorderFileName) return;
  FBorderFileName = v;
  LoadSidePicture(BorderBitmap, v);
}

void TImageLayer::SetCropLocation(const TFloatRect& v) {
  if (v == FCropLocation) return;
  ChangeCrop = true;
  FCropLocation = v;
}

// ---------------------------------------------------------------------------------------------
// Crop routines

TFloatRect TImageLayer::CropForAspect(const TFloatRect& R, int32_t PW, int32_t PH) {
  if (PW <= 0 || PH <= 0) return FloatRect(0, 0, 1, 1);
  float fw, fh;
  FitImageSize(float(PW), float(PH), R.Width(), R.Height(), fw, fh);
  const float hw = fw / float(PW) / 2, hh = fh / float(PH) / 2;
  return FloatRect(0.5f - hw, 0.5f - hh, 0.5f + hw, 0.5f + hh);
}

void TImageLayer::CalcAutoCrop() {
  if (OldOriginalW <= 0 || OldOriginalH <= 0) return;
  const TFloatRect loc = Location();
  float fw, fh;
  FitImageSize(float(OldOriginalW), float(OldOriginalH), std::abs(loc.Width()), std::abs(loc.Height()), fw, fh);
  const float cx = (FCropLocation.Left + FCropLocation.Right) / 2;
  const float cy = (FCropLocation.Top + FCropLocation.Bottom) / 2;
  const float hw = fw / float(OldOriginalW) / 2, hh = fh / float(OldOriginalH) / 2;
  FCropLocation = FloatRect(cx - hw, cy - hh, cx + hw, cy + hh);
}

bool TImageLayer::ClampCrop() {
  TFloatRect& c = FCropLocation;
  if (!(c.Left >= 0)) c.Left = 0;  // NaN too
  if (!(c.Top >= 0)) c.Top = 0;
  if (!(c.Right <= 1)) c.Right = 1;
  if (!(c.Bottom <= 1)) c.Bottom = 1;
  return !(c == FloatRect(0, 0, 1, 1));
}

void TImageLayer::ResetCrop() {
  FCropLocation = FloatRect(0, 0, 1, 1);
  ChangeCrop = true;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

bool TImageLayer::SourceSuits(int32_t lw, int32_t lh) const {
  if (FSourceBitmap.Empty()) return false;
  if (lw == FLoadedW && lh == FLoadedH) return true;
  const int32_t sw = FSourceBitmap.Width(), sh = FSourceBitmap.Height();
  // Too coarse for the shown size, while the file could give more.
  if (sw < lw && sh < lh && !FLoadedFull) return false;
  // Much finer than needed, and loaded for a larger showing: a reload may decode it smaller.
  if (int64_t(sw) > 2 * int64_t(lw) && int64_t(sh) > 2 * int64_t(lh) && FLoadedW > lw && FLoadedH > lh) return false;
  return true;
}

void TImageLayer::RepaintBitmap() {
  TBitmap32& bmp = Bitmap();
  const TFloatRect loc = Location();
  if (!bmp.Empty()) {
    Sx = loc.Width() / bmp.Width();
    Sy = loc.Height() / bmp.Height();
  }
  const uint8_t alpha = bmp.MasterAlpha;
  const int32_t lw = Round(loc.Width()), lh = Round(loc.Height());
  // A place far beyond any bitmap the program makes (a broken or hostile file) shows nothing.
  if (!TBitmap32::SizeAllowed(std::abs(int64_t(lw)), std::abs(int64_t(lh)))) {
    bmp.Delete();
    bmp.MasterAlpha = alpha;
    Changed();
    return;
  }

  bool keepPlace = false;
  TFloatRect keptLocation;
  TBitmap32& src = FSourceBitmap;
  if (ChangeCrop || ChangeFileName || !SourceSuits(std::abs(lw), std::abs(lh))) {
    ClampCrop();
    src.Delete();
    TIOParamsVals params;
    LoadPictureToBitmap32(&src, FFileName, &params, std::abs(lw), std::abs(lh));
    FLoadedW = std::abs(lw);
    FLoadedH = std::abs(lh);
    FLoadedFull = int64_t(params.Width) * params.Height >= int64_t(params.OriginalWidth) * params.OriginalHeight;
    if (src.Empty()) {
      src.SetSize(5, 5);
      src.Clear(clBlack32);
      FLoadedFull = true;
    }
    src.DrawMode = TDrawMode::dmBlend;
    src.Resampler = TResamplerType::rtDraft;
    src.MasterAlpha = 255;

    if (ChangeFileName) {
      // The new picture is cut to the aspect in which the old one was shown.
      keepPlace = true;
      keptLocation = Location();
      FCropLocation = CropForAspect(FloatRect(0, 0, float(OldW), float(OldH)), src.Width(), src.Height());
      ChangeFileName = false;
    }
    if (ChangeCrop) {
      const TRect c(Round(OldOriginalW * double(FCropLocation.Left)), Round(OldOriginalH * double(FCropLocation.Top)),
                    Round(OldOriginalW * double(FCropLocation.Right)),
                    Round(OldOriginalH * double(FCropLocation.Bottom)));
      const TRect f =
          FitRectAligned(TRect(0, 0, OldOriginalW, OldOriginalH), c.Width(), c.Height(), kAlignCenter, kAlignCenter);
      OldW = f.Width();
      OldH = f.Height();
    }
    OldOriginalW = src.Width();
    OldOriginalH = src.Height();
    if (Angle() != 0 || FIsClipart) FAutoCrop = false;
    if (FAutoCrop) CalcAutoCrop();
    if (ClampCrop()) {
      const TRect c(Round(src.Width() * double(FCropLocation.Left)), Round(src.Height() * double(FCropLocation.Top)),
                    Round(src.Width() * double(FCropLocation.Right)),
                    Round(src.Height() * double(FCropLocation.Bottom)));
      const TRect f = FitRectAligned(src.BoundsRect(), c.Width(), c.Height(), kAlignCenter, kAlignCenter);
      TBitmap32 cropped;
      if (!c.IsEmpty() && cropped.SetSize(f.Width(), f.Height()) && !cropped.Empty()) {
        cropped.DrawMode = TDrawMode::dmBlend;
        cropped.Resampler = TResamplerType::rtDraft;
        cropped.Clear(clTransparent32);
        // The crop's pixels as they are (alpha included), stretched to the new size.
        StretchTransfer(src, c, cropped, cropped.BoundsRect(), TResamplerType::rtDraft);
        src = std::move(cropped);
      }
    }
    ChangeCrop = false;
    if (OldW != 0 && OldH != 0) {
      Sx = Sx * OldW / src.Width();
      Sy = Sy * OldH / src.Height();
    }
    OldW = src.Width();
    OldH = src.Height();
  }

  bmp.Assign(src);
  AdjustImageColors(bmp, FBrightness, FContrast, FSaturation);
  if (FMaskEnabled && !MaskBitmap.Empty()) {
    TBitmap32 mask;
    if (mask.SetSize(bmp.Width(), bmp.Height()) && !mask.Empty()) {
      StretchTransfer(MaskBitmap, MaskBitmap.BoundsRect(), mask, mask.BoundsRect(), MaskBitmap.Resampler);
      ApplyMaskToAlpha(bmp, mask, false);
    }
  }
  if (FContureEnabled) DrawSolidFrame(bmp, FContureColor, float(FContureSize));
  if (FBorderEnabled) DrawTiledFrame(bmp, BorderBitmap, float(FBorderSize));
  if (FShadowEnabled) DrawSoftShadow(bmp, clBlack32, Round(src.Height() * 0.017), Round(src.Height() * 0.008));

  TRvBitmapLayer::RepaintBitmap();
  bmp.MasterAlpha = alpha;
  if (keepPlace) SetLocation(keptLocation);
  Changed();
}

void TImageLayer::CopyFrom(TRvBitmapLayer* layer, bool noRepaint) {
  auto* src = dynamic_cast<TImageLayer*>(layer);
  if (!src || src == this) return;
  FAutoCrop = src->FAutoCrop;
  FIsClipart = src->FIsClipart;
  SetFileName(src->FFileName);
  SetMaskFileName(src->FMaskFileName);
  SetBorderFileName(src->FBorderFileName);
  FShadowEnabled = src->FShadowEnabled;
  FMaskEnabled = src->FMaskEnabled;
  FBorderEnabled = src->FBorderEnabled;
  FContureEnabled = src->FContureEnabled;
  FBorderSize = src->FBorderSize;
  FContureColor = src->FContureColor;
  FContureSize = src->FContureSize;
  Sx = src->Sx;
  Sy = src->Sy;
  OldW = src->OldW;
  OldH = src->OldH;
  OldOriginalW = src->OldOriginalW;
  OldOriginalH = src->OldOriginalH;
  SetAngle(src->Angle());
  FBrightness = src->FBrightness;
  FContrast = src->FContrast;
  FSaturation = src->FSaturation;
  Bitmap().MasterAlpha = src->Bitmap().MasterAlpha;
  SetCropLocation(src->FCropLocation);
  ChangeFileName = false;
  if (!noRepaint) RepaintBitmap();
}

// ---------------------------------------------------------------------------------------------
// Element format

void TImageLayer::SaveToFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  TElementDocXML* e = pf.AddElementXML(TagName, Root);
  if (!e) return;
  const double cw = CanvasSide(CanvasSize.X), ch = CanvasSide(CanvasSize.Y);
  const TFloatRect loc = Location();
  const TBitmap32& bmp = Bitmap();
  pf.WriteInteger(e, QStringLiteral("Type"), kImageLayerType);
  pf.WriteInteger(e, QStringLiteral("OldCanvasX"), int64_t(cw));
  pf.WriteInteger(e, QStringLiteral("OldCanvasY"), int64_t(ch));
  pf.WriteDouble(e, QStringLiteral("W"), bmp.Width() / cw);
  pf.WriteDouble(e, QStringLiteral("H"), bmp.Height() / ch);
  overlay::WritePlace(pf, e, loc, float(cw), float(ch));
  pf.WriteString(e, QStringLiteral("FileName"), FFileName);
  pf.WriteString(e, QStringLiteral("MaskFileName"), FMaskFileName);
  pf.WriteString(e, QStringLiteral("BorderFileName"), FBorderFileName);
  pf.WriteBoolean(e, QStringLiteral("MaskEnabled"), FMaskEnabled);
  pf.WriteBoolean(e, QStringLiteral("ShadowEnabled"), FShadowEnabled);
  pf.WriteBoolean(e, QStringLiteral("BorderEnabled"), FBorderEnabled);
  pf.WriteInteger(e, QStringLiteral("BorderSize"), FBorderSize);
  pf.WriteBoolean(e, QStringLiteral("ContureEnabled"), FContureEnabled);
  pf.WriteInteger(e, QStringLiteral("ContureColor"), FContureColor.argb);
  pf.WriteInteger(e, QStringLiteral("ContureSize"), FContureSize);
  pf.WriteBoolean(e, QStringLiteral("AutoCrop"), FAutoCrop);
  pf.WriteInteger(e, QStringLiteral("Angle"), Angle());
  pf.WriteDouble(e, QStringLiteral("Sx"), Sx);
  pf.WriteDouble(e, QStringLiteral("Sy"), Sy);
  pf.WriteInteger(e, QStringLiteral("OldW"), OldW);
  pf.WriteInteger(e, QStringLiteral("OldH"), OldH);
  pf.WriteInteger(e, QStringLiteral("OldOriginalW"), OldOriginalW);
  pf.WriteInteger(e, QStringLiteral("OldOriginalH"), OldOriginalH);
  pf.WriteInteger(e, QStringLiteral("MasterAlpha"), bmp.MasterAlpha);
  pf.WriteInteger(e, QStringLiteral("Brightness"), FBrightness);
  pf.WriteInteger(e, QStringLiteral("Contrast"), FContrast);
  pf.WriteInteger(e, QStringLiteral("Saturation"), FSaturation);
  pf.WriteDouble(e, QStringLiteral("CropL"), FCropLocation.Left);
  pf.WriteDouble(e, QStringLiteral("CropT"), FCropLocation.Top);
  pf.WriteDouble(e, QStringLiteral("CropR"), FCropLocation.Right);
  pf.WriteDouble(e, QStringLiteral("CropB"), FCropLocation.Bottom);
  pf.WriteBoolean(e, QStringLiteral("IsClipart"), FIsClipart);
}

void TImageLayer::LoadFromFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  const TElementDocXML none;
  const TElementDocXML* found = pf.GetElementXML(TagName, Root);
  const TElementDocXML* e = found ? found : &none;
  const double cw = CanvasSize.X, ch = CanvasSize.Y;
  double ocw = double(pf.ReadInteger(e, QStringLiteral("OldCanvasX"), CanvasSize.X));
  double och = double(pf.ReadInteger(e, QStringLiteral("OldCanvasY"), CanvasSize.Y));
  if (ocw < 1) ocw = CanvasSide(CanvasSize.X);  // no division by a canvas of no size
  if (och < 1) och = CanvasSide(CanvasSize.Y);

  // A stored size beyond the bitmap cap (a broken or hostile file) is refused: the layer stays
  // empty and is not built.
  const double w = ReadFinite(pf, e, QStringLiteral("W"), 0.1) * cw;
  const double h = ReadFinite(pf, e, QStringLiteral("H"), 0.1) * ch;
  const bool sizeAllowed = Bitmap().SetSize(Round(w), Round(h));
  SetLocation(overlay::ReadPlace(pf, e, cw, ch));
  FFileName = pf.ReadString(e, QStringLiteral("FileName"), QString());
  SetMaskFileName(pf.ReadString(e, QStringLiteral("MaskFileName"), QString()));
  SetBorderFileName(pf.ReadString(e, QStringLiteral("BorderFileName"), QString()));
  FMaskEnabled = pf.ReadBoolean(e, QStringLiteral("MaskEnabled"), false);
  FShadowEnabled = pf.ReadBoolean(e, QStringLiteral("ShadowEnabled"), false);
  FBorderEnabled = pf.ReadBoolean(e, QStringLiteral("BorderEnabled"), false);
  FBorderSize = ReadInt(pf, e, QStringLiteral("BorderSize"), 5);
  FContureEnabled = pf.ReadBoolean(e, QStringLiteral("ContureEnabled"), false);
  FContureColor = overlay::ReadColour(pf, e, QStringLiteral("ContureColor"), 0xFFFFFFFF);
  FContureSize = ReadInt(pf, e, QStringLiteral("ContureSize"), 1);
  FAutoCrop = pf.ReadBoolean(e, QStringLiteral("AutoCrop"), true);
  SetAngle(ReadInt(pf, e, QStringLiteral("Angle"), 0));
  Sx = Scale(ReadFinite(pf, e, QStringLiteral("Sx"), 0.5) * cw / ocw, 0.5);
  Sy = Scale(ReadFinite(pf, e, QStringLiteral("Sy"), 0.5) * ch / och, 0.5);
  OldW = Round(ReadInt(pf, e, QStringLiteral("OldW"), 0) * cw / ocw);
  OldH = Round(ReadInt(pf, e, QStringLiteral("OldH"), 0) * ch / och);
  OldOriginalW = ReadInt(pf, e, QStringLiteral("OldOriginalW"), 0);
  OldOriginalH = ReadInt(pf, e, QStringLiteral("OldOriginalH"), 0);
  Bitmap().MasterAlpha = overlay::ReadAlpha(pf, e, QStringLiteral("MasterAlpha"));
  FBrightness = ReadInt(pf, e, QStringLiteral("Brightness"), 0);
  FContrast = ReadInt(pf, e, QStringLiteral("Contrast"), 0);
  FSaturation = ReadInt(pf, e, QStringLiteral("Saturation"), 0);
  FCropLocation = FloatRect(
      float(ReadFinite(pf, e, QStringLiteral("CropL"), 0)), float(ReadFinite(pf, e, QStringLiteral("CropT"), 0)),
      float(ReadFinite(pf, e, QStringLiteral("CropR"), 1)), float(ReadFinite(pf, e, QStringLiteral("CropB"), 1)));
  FIsClipart = pf.ReadBoolean(e, QStringLiteral("IsClipart"), false);
  if (sizeAllowed) RepaintBitmap();
}
