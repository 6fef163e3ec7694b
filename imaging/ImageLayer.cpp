/*
 * Builds a picture overlay in two stages: a picture file is loaded near its shown size and cropped
 * into a kept source bitmap, then a repaint copies that source into the layer bitmap and adds
 * colours, mask, frames and shadow. The file name and crop setters only raise flags that
 * RepaintBitmap acts on, while the mask and border setters read their pictures at once. One field
 * table drives saving, loading and copying; its order matters, because later entries use canvas
 * values read by earlier ones. Loading checks a pixel budget before and after the rebuild.
 */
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
using overlay::TCanvas;

namespace {

// Display scales from a file stay in a range in which a layer keeps a drawable size.
double Scale(double v, double def) { return v > 0 ? std::clamp(v, 1e-4, 1e4) : def; }

void LoadSidePicture(TBitmap32& target, const QString& fileName) {
  // A picture that cannot be read leaves the bitmap empty; nothing is reported.
  target.Delete();
  // 4096 by 4096 stands where RepaintBitmap passes the shown size: a side picture is read once,
  // before the size it will be stretched to is known.
  LoadPictureToBitmap32(&target, fileName, nullptr, 4096, 4096);
  target.Resampler = TResamplerType::rtDraft;
}

}  // namespace

TImageLayer::TImageLayer() {
  ResetCrop();
  // ResetCrop has just raised the flag, but a new layer has no earlier crop to replace. Its first
  // rebuild loads the picture anyway, because the source bitmap is empty.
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
  // Nothing is loaded here. ResetCrop has raised ChangeCrop, which forces the reload at the next
  // rebuild; this second flag only adds the crop to the old picture's aspect, and only when
  // FCalcCrop asks for it.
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
  // The rectangle is stored unchecked; RepaintBitmap clamps it before use.
  ChangeCrop = true;
  FCropLocation = v;
}

// ---------------------------------------------------------------------------------------------
// Crop routines

TFloatRect TImageLayer::CropForAspect(const TFloatRect& R, int32_t PW, int32_t PH) {
  if (PW <= 0 || PH <= 0) return FloatRect(0, 0, 1, 1);
  float fw, fh;
  FitImageSize(float(PW), float(PH), R.Width(), R.Height(), fw, fh);
  // Half the fitted size as a fraction of the picture, laid out on both sides of the centre. A 400
  // x 300 picture and a square R fit 300 x 300, so hw is 0.375, hh is 0.5 and the crop is (0.125,
  // 0, 0.875, 1).
  const float hw = fw / float(PW) / 2, hh = fh / float(PH) / 2;
  return FloatRect(0.5f - hw, 0.5f - hh, 0.5f + hw, 0.5f + hh);
}

// Works on the size of the loaded picture before cropping, so OldOriginalW and OldOriginalH must
// be current. The result may reach outside the picture when the centre is near an edge;
// RepaintBitmap calls ClampCrop right after it.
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

// Each edge is limited on one side only and the edges are not put in order: a Left of 1.5 stays
// 1.5. RepaintBitmap therefore still tests the pixel rectangle for emptiness before cutting.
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
  // The same request would give the same picture, so it is kept even when it is smaller than the
  // shown size.
  if (lw == FLoadedW && lh == FLoadedH) return true;
  // These are the sizes after cropping. Both sides must fail a test below before the file is read
  // again: a 400 x 300 source shown at 800 x 600 is reloaded unless it was already at full
  // resolution, but shown at 800 x 300 it is kept.
  const int32_t sw = FSourceBitmap.Width(), sh = FSourceBitmap.Height();
  // Too coarse for the shown size, while the file could give more.
  if (sw < lw && sh < lh && !FLoadedFull) return false;
  // Much finer than needed, and loaded for a larger showing: a reload may decode it smaller.
  if (int64_t(sw) > 2 * int64_t(lw) && int64_t(sh) > 2 * int64_t(lh) && FLoadedW > lw && FLoadedH > lh) return false;
  return true;
}

// Measures the current scale, reloads and crops the source if needed, corrects the scale for the
// new source size, then builds the layer bitmap from the source and lets the base class finish.
// The flags are cleared only in the reload branch.
void TImageLayer::RepaintBitmap() {
  TBitmap32& bmp = Bitmap();
  const TFloatRect loc = Location();
  // With no bitmap yet there is nothing to measure, and dividing by its size would fail; Sx and Sy
  // keep their present values, such as those read from a project.
  if (!bmp.Empty()) {
    Sx = loc.Width() / bmp.Width();
    Sy = loc.Height() / bmp.Height();
  }
  // The layer's opacity lives in the bitmap that is deleted or overwritten below, so it is saved
  // here and put back on both ways out.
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
  // A changed crop needs the file again because the kept source is already cut, and the pixels
  // outside the old crop are gone.
  if (ChangeCrop || ChangeFileName || !SourceSuits(std::abs(lw), std::abs(lh))) {
    ClampCrop();
    src.Delete();
    TIOParamsVals params;
    LoadPictureToBitmap32(&src, FFileName, &params, std::abs(lw), std::abs(lh));
    FLoadedW = std::abs(lw);
    FLoadedH = std::abs(lh);
    // 64-bit products keep the pixel counts of large pictures from overflowing.
    FLoadedFull = int64_t(params.Width) * params.Height >= int64_t(params.OriginalWidth) * params.OriginalHeight;
    if (src.Empty()) {
      // An unreadable picture becomes a small black square. Marking it as full resolution stops
      // SourceSuits from trying the file again each time the layer grows.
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
      // The place is taken before the new picture changes bitmap size and scale, and is restored
      // at the very end.
      keptLocation = Location();
      FCropLocation = CropForAspect(FloatRect(0, 0, float(OldW), float(OldH)), src.Width(), src.Height());
      ChangeFileName = false;
    }
    // OldW and OldH become the size the new crop would have had at the previous load's resolution,
    // using the same fitting as the real cut below. The scale correction then compares the same
    // part of the picture at two resolutions.
    if (ChangeCrop) {
      const TRect c(Round(OldOriginalW * double(FCropLocation.Left)), Round(OldOriginalH * double(FCropLocation.Top)),
                    Round(OldOriginalW * double(FCropLocation.Right)),
                    Round(OldOriginalH * double(FCropLocation.Bottom)));
      const TRect f =
          FitRectAligned(TRect(0, 0, OldOriginalW, OldOriginalH), c.Width(), c.Height(), kAlignCenter, kAlignCenter);
      OldW = f.Width();
      OldH = f.Height();
    }
    // Must come before CalcAutoCrop, which reads these sizes, and before the cut, which replaces
    // src with a bitmap of another size.
    OldOriginalW = src.Width();
    OldOriginalH = src.Height();
    if (Angle() != 0 || FIsClipart) FAutoCrop = false;
    if (FAutoCrop) CalcAutoCrop();
    if (ClampCrop()) {
      // Fractions become pixels of the loaded picture: with a width of 800, a crop from 0.25 to
      // 0.75 takes columns 200 to 600.
      const TRect c(Round(src.Width() * double(FCropLocation.Left)), Round(src.Height() * double(FCropLocation.Top)),
                    Round(src.Width() * double(FCropLocation.Right)),
                    Round(src.Height() * double(FCropLocation.Bottom)));
      const TRect f = FitRectAligned(src.BoundsRect(), c.Width(), c.Height(), kAlignCenter, kAlignCenter);
      TBitmap32 cropped;
      // If the crop rounds to nothing or the new bitmap cannot be made, the source stays uncut.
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
    // Keeps the shown size when the source size changes: with Sx 0.5 and OldW 800, a new 400 pixel
    // source gives Sx 1.0, and both show 400 pixels. A zero old size means there is nothing to
    // compare with.
    if (OldW != 0 && OldH != 0) {
      Sx = Sx * OldW / src.Width();
      Sy = Sy * OldH / src.Height();
    }
    OldW = src.Width();
    OldH = src.Height();
  }

  // Starting from the untouched source each time keeps adjustments and frames from piling up over
  // repaints. The order matters too: colours and mask affect the picture alone, the frames come
  // after them, and the shadow is drawn last.
  bmp.Assign(src);
  AdjustImageColors(bmp, FBrightness, FContrast, FSaturation);
  if (FMaskEnabled && !MaskBitmap.Empty()) {
    TBitmap32 mask;
    // The mask is stretched to the bitmap's size first; if that copy cannot be made, the picture
    // is shown unmasked.
    if (mask.SetSize(bmp.Width(), bmp.Height()) && !mask.Empty()) {
      StretchTransfer(MaskBitmap, MaskBitmap.BoundsRect(), mask, mask.BoundsRect(), MaskBitmap.Resampler);
      ApplyMaskToAlpha(bmp, mask, false);
    }
  }
  if (FContureEnabled) DrawSolidFrame(bmp, FContureColor, float(FContureSize));
  if (FBorderEnabled) DrawTiledFrame(bmp, BorderBitmap, float(FBorderSize));
  // Measured from the source height, so frames do not alter the shadow's proportions: 600 pixels
  // give 10 and 5.
  if (FShadowEnabled) DrawSoftShadow(bmp, clBlack32, Round(src.Height() * 0.017), Round(src.Height() * 0.008));

  TRvBitmapLayer::RepaintBitmap();
  bmp.MasterAlpha = alpha;
  // Comes after the base class call, so the new picture ends in the old one's place whatever the
  // scale made of it.
  if (keepPlace) SetLocation(keptLocation);
  Changed();
}

void TImageLayer::CopyFrom(TRvBitmapLayer* layer, bool noRepaint) {
  auto* src = dynamic_cast<TImageLayer*>(layer);
  // The cast gives null for a null pointer or another layer type, and then nothing is copied.
  if (!src || src == this) return;
  // A new file or a new crop is cut again at the next rebuild.
  const bool newCrop = src->FFileName != FFileName || !(src->FCropLocation == FCropLocation);
  // The comparison above has to precede this copy, which makes both sides equal.
  Fields().Copy(*this, *src);
  if (newCrop) ChangeCrop = true;
  // The copied crop already belongs to the copied file name; a raised flag would make the rebuild
  // replace it with one computed from the old aspect.
  ChangeFileName = false;
  if (!noRepaint) RepaintBitmap();
}

// ---------------------------------------------------------------------------------------------
// Element format

const TFieldTable<TImageLayer, TCanvas>& TImageLayer::Fields() {
  using L = TImageLayer;
  // Sizes kept in pixels follow the canvas: saved on one OldCanvasX wide, loaded onto another.
  const auto toCanvas = [](bool across) {
    // A width of 200 saved on a canvas 1000 wide becomes 200 * 500 / 1000 = 100 on one 500 wide.
    return [across](double v, const TCanvas& c) {
      return across ? v * c.Size.X / c.OldWidth : v * c.Size.Y / c.OldHeight;
    };
  };
  // Values are written as they are and converted only on reading. The limits apply after the
  // conversion, and a zero, negative or NaN scale falls back to the default.
  const auto scale = [toCanvas](bool across) {
    return TFieldCodec<double, TCanvas>{
        [f = toCanvas(across)](TProjectFile& pf, const TElementDocXML* e, const QString& t, const double& d,
                               TCanvas& c) { return Scale(f(ReadFinite(pf, e, t, d), c), d); },
        [](TProjectFile& pf, TElementDocXML* e, const QString& t, const double& v, const TCanvas&) {
          pf.WriteDouble(e, t, v);
        }};
  };
  const auto pixels = [toCanvas](bool across) {
    return TFieldCodec<int, TCanvas>{
        [f = toCanvas(across)](TProjectFile& pf, const TElementDocXML* e, const QString& t, const int& d, TCanvas& c) {
          return Round(f(fields::ClampToInt32(pf.ReadInteger(e, t, d)), c));
        },
        [](TProjectFile& pf, TElementDocXML* e, const QString& t, const int& v, const TCanvas&) {
          pf.WriteInteger(e, t, v);
        }};
  };
  // The canvas the layer was saved on; none of no size, so nothing divides by zero.
  const auto oldCanvas = [](bool across) {
    return std::make_pair(
        [across](const L&, TProjectFile& pf, TElementDocXML* e, const QString& t, const TCanvas& c) {
          pf.WriteInteger(e, t, int64_t(CanvasSide(across ? c.Size.X : c.Size.Y)));
        },
        [across](L&, TProjectFile& pf, const TElementDocXML* e, const QString& t, TCanvas& c) {
          const int32_t side = across ? c.Size.X : c.Size.Y;
          // A missing value reads as the present side, so the sizes load unscaled.
          double v = double(pf.ReadInteger(e, t, side));
          if (v < 1) v = CanvasSide(side);
          (across ? c.OldWidth : c.OldHeight) = v;
        });
  };
  // Writes the field directly instead of through SetCropLocation, so loading does not raise
  // ChangeCrop and the rebuild uses the stored OldW and OldH instead of recomputing them.
  const auto cropSide = [](float TFloatRect::*s) {
    return std::make_pair([s](const L& l) { return l.FCropLocation.*s; },
                          [s](L& l, float v) { l.FCropLocation.*s = v; });
  };
  const auto [oldX, oldXLoad] = oldCanvas(true);
  const auto [oldY, oldYLoad] = oldCanvas(false);
  const auto [cropL, setCropL] = cropSide(&TFloatRect::Left);
  const auto [cropT, setCropT] = cropSide(&TFloatRect::Top);
  const auto [cropR, setCropR] = cropSide(&TFloatRect::Right);
  const auto [cropB, setCropB] = cropSide(&TFloatRect::Bottom);

  // Built once and shared by all image layers. OldCanvasX and OldCanvasY must stay ahead of the
  // scales and pixel sizes that divide by them, and W ahead of H.
  static const TFieldTable<L, TCanvas> table =
      TFieldTable<L, TCanvas>()
          .With([](auto& t) { overlay::AddConstant(t, "Type", kImageLayerType); })
          .Computed("OldCanvasX", oldX, oldXLoad)
          .Computed("OldCanvasY", oldY, oldYLoad)
          // A stored size beyond the bitmap cap (a broken or hostile file) is refused: the layer
          // stays empty and is not built.
          .Computed(
              "W",
              [](const L& l, TProjectFile& pf, TElementDocXML* e, const QString& t, const TCanvas& c) {
                pf.WriteDouble(e, t, l.Bitmap().Width() / CanvasSide(c.Size.X));
              },
              [](L&, TProjectFile& pf, const TElementDocXML* e, const QString& t, TCanvas& c) {
                // Only noted here; the bitmap is sized under H, when both sides are known. A
                // missing value means a tenth of the canvas.
                c.BitmapWidth = ReadFinite(pf, e, t, 0.1) * c.Size.X;
              })
          .Computed(
              "H",
              [](const L& l, TProjectFile& pf, TElementDocXML* e, const QString& t, const TCanvas& c) {
                pf.WriteDouble(e, t, l.Bitmap().Height() / CanvasSide(c.Size.Y));
              },
              [](L& l, TProjectFile& pf, const TElementDocXML* e, const QString& t, TCanvas& c) {
                const double h = ReadFinite(pf, e, t, 0.1) * c.Size.Y;
                const int32_t bw = Round(c.BitmapWidth), bh = Round(h);
                // Checked against the set's budget before anything is allocated.
                if (TBitmap32::SizeAllowed(bw, bh) && !overlay::Fits(c.PixelBudget, int64_t(bw) * bh)) {
                  // OverBudget makes LoadFromFile return false, whereas SizeAllowed being false
                  // alone skips the rebuild but still counts as read.
                  c.OverBudget = true;
                  c.SizeAllowed = false;
                  l.Bitmap().Delete();
                  return;
                }
                c.SizeAllowed = l.Bitmap().SetSize(bw, bh);
              })
          .With([](auto& t) { overlay::AddPlace(t); })
          .Field("FileName", &L::FFileName, QString())
          .Property("MaskFileName", &L::MaskFileName, &L::SetMaskFileName, QString())
          .Property("BorderFileName", &L::BorderFileName, &L::SetBorderFileName, QString())
          .Field("MaskEnabled", &L::FMaskEnabled, false)
          .Field("ShadowEnabled", &L::FShadowEnabled, false)
          .Field("BorderEnabled", &L::FBorderEnabled, false)
          .Field("BorderSize", &L::FBorderSize, int32_t(5))
          .Field("ContureEnabled", &L::FContureEnabled, false)
          .Field("ContureColor", &L::FContureColor, TColor32(0xFFFFFFFF))
          .Field("ContureSize", &L::FContureSize, int32_t(1))
          .Field("AutoCrop", &L::FAutoCrop, true)
          .Property("Angle", &L::Angle, &L::SetAngle, int32_t(0))
          .Field("Sx", &L::Sx, 0.5, scale(true))
          .Field("Sy", &L::Sy, 0.5, scale(false))
          .Field("OldW", &L::OldW, 0, pixels(true))
          .Field("OldH", &L::OldH, 0, pixels(false))
          .Field("OldOriginalW", &L::OldOriginalW, int32_t(0))
          .Field("OldOriginalH", &L::OldOriginalH, int32_t(0))
          .With([](auto& t) { overlay::AddMasterAlpha(t, "MasterAlpha"); })
          .Field("Brightness", &L::FBrightness, int32_t(0))
          .Field("Contrast", &L::FContrast, int32_t(0))
          .Field("Saturation", &L::FSaturation, int32_t(0))
          .Property("CropL", cropL, setCropL, 0.0f)
          .Property("CropT", cropT, setCropT, 0.0f)
          .Property("CropR", cropR, setCropR, 1.0f)
          .Property("CropB", cropB, setCropB, 1.0f)
          .Field("IsClipart", &L::FIsClipart, false);
  return table;
}

void TImageLayer::SaveToFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  Fields().Save(*this, pf, pf.AddElementXML(TagName, Root), TCanvas{.Size = CanvasSize});
}

// Counts the kept source and the side pictures as well as the visible bitmap, since all four stay
// in memory between repaints.
int64_t TImageLayer::HeldPixels() const {
  return overlay::Pixels(Bitmap()) + overlay::Pixels(FSourceBitmap) + overlay::Pixels(MaskBitmap) +
         overlay::Pixels(BorderBitmap);
}

bool TImageLayer::LoadFromFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize,
                               int64_t* PixelBudget) {
  const auto load = [&] {
    TCanvas canvas{.Size = CanvasSize, .PixelBudget = PixelBudget};
    overlay::LoadElement(Fields(), *this, pf, Root, TagName, canvas);
    if (canvas.OverBudget) return false;
    // Even an unbuilt layer may hold mask and border pictures, which their setters loaded while
    // the fields were read, so these are still charged.
    if (!canvas.SizeAllowed) return overlay::Take(PixelBudget, HeldPixels());  // not built
    // The rebuild loads the picture at the shown size (none beyond the bitmap cap): refused
    // before it when that would not fit.
    const TFloatRect loc = Location();
    // Widened before abs, because the lowest 32-bit integer has no positive 32-bit counterpart.
    const int64_t lw = std::abs(int64_t(Round(loc.Width()))), lh = std::abs(int64_t(Round(loc.Height())));
    // Beyond the cap RepaintBitmap loads nothing, so nothing is added to the estimate.
    const int64_t shown = TBitmap32::SizeAllowed(lw, lh) ? lw * lh : 0;
    if (!overlay::Fits(PixelBudget, HeldPixels() + shown)) return false;
    RepaintBitmap();
    // Charges what is really held now, which can differ from the estimate once the picture is
    // loaded, cropped and framed.
    return overlay::Take(PixelBudget, HeldPixels());
  };
  // The second function empties all four bitmaps, so a refused layer keeps no pixels.
  return overlay::LoadOrRefuse(load, [this] {
    Bitmap().Delete();
    FSourceBitmap.Delete();
    MaskBitmap.Delete();
    BorderBitmap.Delete();
  });
}
