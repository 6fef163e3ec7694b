/*
 * Loads a picture, its mask and optional settings into one bitmap whose alpha comes from the mask,
 * and draws that bitmap over a slide. The window read from the settings is kept in pixels of the
 * loaded picture, which may be smaller than the file, and DrawLayers and GetEffectRect rescale it
 * to their target. FileName has to be set before CreateBitmap, and the drawing methods return at
 * once while no bitmap is loaded.
 */
#include "show/ThemeObject.h"

#include <QFileInfo>

#include <algorithm>

#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/gfx/Resample.h"
#include "platform/gfx/Transfer.h"
#include "platform/ui/UiService.h"
#include "show/ShowBitmaps.h"
#include "show/ThemeCatalogue.h"

void TThemeObject::CreateBitmap() {
  if (FileName.isEmpty()) {
    FreeBitmap();
    return;
  }
  LoadThemeBitmap();
}

void TThemeObject::LoadThemeBitmap() {
  try {
    FBitmap = std::make_unique<TBitmap32>();
    TBitmap32 mask;
    // The picture's own record scales the window: a mask of another size must not.
    TIOParamsVals info, maskInfo;
    // Both files are decoded for the display size, so FBitmap may hold fewer pixels than the file
    // while info still carries the file's own size.
    const TPoint screen = DisplaySize();
    const QString pictureError = LoadPictureToBitmap32(FBitmap.get(), FileName, &info, screen.X, screen.Y);
    const QString maskError = LoadPictureToBitmap32(&mask, ThemeMaskFileName(FileName), &maskInfo, screen.X, screen.Y);
    // An error on either file drops the whole frame; one box shows both texts, of which one may be
    // empty.
    if (!pictureError.isEmpty() || !maskError.isEmpty()) {
      ShowMessageBox(MSG_NOT_LOAD_THEME + "\r\n" + pictureError + "\r\n" + maskError, MB_OK | MB_ICONWARNING);
      FreeBitmap();
      return;
    }
    if (!show::ReduceToFit(*FBitmap, screen)) {
      FreeBitmap();
      return;
    }
    if (FBitmap->Empty() || info.OriginalWidth <= 0 || info.OriginalHeight <= 0) return;
    // File pixels to loaded pixels: a file 4000 wide decoded to 1000 gives kx = 0.25, so a window
    // edge L = 400 becomes 100.
    const float kx = float(FBitmap->Width()) / float(info.OriginalWidth);
    const float ky = float(FBitmap->Height()) / float(info.OriginalHeight);
    FBitmap->DrawMode = TDrawMode::dmBlend;
    // A mask of another size is brought to the picture's size first, so every pixel of the
    // picture has its own opacity.
    if (mask.Width() != FBitmap->Width() || mask.Height() != FBitmap->Height()) {
      TBitmap32 sized;
      if (mask.Empty() || !Resample(mask, sized, FBitmap->Width(), FBitmap->Height(), TResamplerType::rtDraft)) {
        FreeBitmap();
        return;
      }
      mask = std::move(sized);
    }
    TColor32* p = FBitmap->Bits();
    const TColor32* m = mask.Bits();
    for (size_t i = 0, n = size_t(FBitmap->Width()) * size_t(FBitmap->Height()); i < n; ++i) {
      // The weights 61 + 174 + 21 sum to 256, so the shift by 8 stays within 0 .. 255: white gives
      // 255 * 256 >> 8 = 255, black gives 0.
      const uint32_t intensity = (m[i].R() * 61u + m[i].G() * 174u + m[i].B() * 21u) >> 8;
      p[i] = SetAlpha(p[i], uint8_t(intensity));
    }
    const QString iniName = ThemeIniFileName(FileName);
    if (QFileInfo(iniName).isFile()) {
      if (const auto ini = TLanguageIni::FromFile(iniName)) {
        const QString section = QStringLiteral("Frame");
        // The missing edges default to the whole picture file, so after scaling the window
        // covers the whole loaded picture.
        FrameLocation.Left = float(ReadIniInteger(*ini, section, QStringLiteral("L"), 0)) * kx;
        FrameLocation.Top = float(ReadIniInteger(*ini, section, QStringLiteral("T"), 0)) * ky;
        FrameLocation.Right = float(ReadIniInteger(*ini, section, QStringLiteral("R"), info.OriginalWidth)) * kx;
        FrameLocation.Bottom = float(ReadIniInteger(*ini, section, QStringLiteral("B"), info.OriginalHeight)) * ky;
        AllEffectsUsed = ReadIniBool(*ini, section, QStringLiteral("E"), false);
      }
    }
  } catch (...) {
    // An exception from any step releases the half-built bitmap, so Bitmap() is null rather than a
    // picture without its mask.
    FreeBitmap();
  }
}

void TThemeObject::DrawLayers(const TBitmap32& ViewBitmap, TLayerCollection& Layers) {
  if (!FBitmap || FileName.isEmpty() || FBitmap->Empty()) return;
  const int W = ViewBitmap.Width(), H = ViewBitmap.Height();
  if (W <= 0 || H <= 0) return;
  const float sx = float(W) / float(FBitmap->Width()), sy = float(H) / float(FBitmap->Height());
  const TFloatRect window =
      FloatRect(FrameLocation.Left * sx, FrameLocation.Top * sy, FrameLocation.Right * sx, FrameLocation.Bottom * sy);

  TBitmap32 current(W, H);
  CopyRect(ViewBitmap, ViewBitmap.BoundsRect(), current, 0, 0);
  // The existing layers are flattened into current before Clear; the other way round their content
  // would be lost.
  Layers.PaintAll(current, ViewMapping{});
  Layers.Clear();

  auto* slide = Layers.Add<TBitmapLayer>();
  current.Resampler = TResamplerType::rtDraft;
  slide->SetBitmap(current);
  slide->SetLocation(FitRectF(window, W, H));
  slide->SetScaled(true);
  slide->SetCropped(true);

  // Added after the slide so that it lies on top, and the slide shows through where the mask made
  // it transparent.
  auto* frame = Layers.Add<TBitmapLayer>();
  TBitmap32 copy = *FBitmap;
  copy.Resampler = TResamplerType::rtDraft;
  frame->SetBitmap(copy);
  frame->SetLocation(FloatRect(0, 0, float(W), float(H)));
  frame->SetScaled(true);
  frame->SetCropped(true);
}

void TThemeObject::Draw(TBitmap32& Bitmap32) {
  if (!FBitmap || FileName.isEmpty() || FBitmap->Empty()) return;
  FBitmap->DrawMode = TDrawMode::dmBlend;
  FBitmap->CombineMode = TCombineMode::cmMerge;
  // The target starts transparent, so it stays see-through where the mask is black.
  Bitmap32.Clear(clTransparent32);
  DrawTo(*FBitmap, Bitmap32, Bitmap32.BoundsRect());
}

bool TThemeObject::GetEffectRect(const ViewMapping* Mapping, int BitmapW, int BitmapH, TRect& Rect) const {
  if (!FBitmap || FBitmap->Empty()) return false;
  const double a = double(BitmapW) / FBitmap->Width(), c = double(BitmapH) / FBitmap->Height();
  // With a frame 1000 wide and BitmapW 500, a = 0.5 and Left = 120 becomes 60.
  Rect = TRect(Round(FrameLocation.Left * a), Round(FrameLocation.Top * c), Round(FrameLocation.Right * a),
               Round(FrameLocation.Bottom * c));
  if (Mapping != nullptr) {
    // The corners are already rounded to bitmap pixels here, then mapped and rounded again to view
    // pixels.
    const TFloatPoint tl = Mapping->LocalToView(FloatPoint(float(Rect.Left), float(Rect.Top)));
    const TFloatPoint br = Mapping->LocalToView(FloatPoint(float(Rect.Right), float(Rect.Bottom)));
    Rect = TRect(Round(tl.X), Round(tl.Y), Round(br.X), Round(br.Y));
  }
  return true;
}
