/*
 * Composes a slide in one of two ways: as layers of an editor view, or as pictures in the shared
 * LayerBitmaps. For a view, PrepareSlideView empties it, sizes it and adds the background, and
 * ComposeSlideObjects then adds photos, captions and the theme, placing them by the size set
 * before. ComposeSlideLayers calls the same photo and caption functions with a null view, which
 * sends their output to the slots. The view path also uses slots 0 and 1 as working space, so
 * composing a view overwrites the scene pictures held there.
 */
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "foundation/BitmapUtils.h"
#include "foundation/CaptionMacros.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "imaging/strLayer.h"
#include "platform/core/AppPaths.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/TextOutliner.h"
#include "platform/gfx/Transfer.h"
#include "show/CompositorParts.h"
#include "show/ShowBitmaps.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

namespace {

using show::kMaxPictureSide;
constexpr int kPlaceholderW = 480, kPlaceholderH = 320;
// "Arial 14 pt" at 96 dpi.
constexpr int kPlaceholderFontPx = 19;

TBitmap32& Slot(int i) { return LayerBitmaps()[size_t(i)]; }

void Linear(TBitmap32& b) { b.Resampler = TResamplerType::rtLinear; }

bool Usable(const TFloatRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

enum class TOneColour { ocNo, ocYes, ocInvisible };

// Whether every pixel of a non-empty picture is the same, or (whatever the colours) none shows.
TOneColour OneColour(const TBitmap32& Picture, TColor32& Colour) {
  // An empty picture has no first pixel to read; answering ocNo makes the compact step leave an
  // empty slot alone.
  if (Picture.Empty()) return TOneColour::ocNo;
  const TColor32* p = Picture.Bits();
  const size_t n = size_t(Picture.Width()) * size_t(Picture.Height());
  const uint32_t first = p[0].argb;
  // differ gathers the bits in which pixels depart from the first one, alpha the bits that are set
  // in them. The scan may stop early only when both are non-zero, because until then a later pixel
  // can still change the answer.
  uint32_t differ = 0, alpha = 0;
  // Blocks with one test each, so that the loop stays simple enough to vectorise.
  for (size_t i = 0; i < n && (differ == 0 || alpha == 0);) {
    const size_t end = std::min(n, i + 1024);
    for (; i < end; ++i) {
      differ |= p[i].argb ^ first;
      alpha |= p[i].argb;
    }
    // Colour bits must not count as visibility: pixels of 0x00FFFFFF OR together to 0x00FFFFFF,
    // which this mask turns into 0, so the picture is found invisible.
    alpha &= 0xFF000000u;
  }
  // Tested before differ, since a wholly transparent picture may hold one colour or many and is
  // invisible either way.
  if (alpha == 0) return TOneColour::ocInvisible;
  if (differ != 0) return TOneColour::ocNo;
  Colour.argb = first;
  return TOneColour::ocYes;
}

}  // namespace

std::array<TBitmap32, 5>& LayerBitmaps() {
  // Built on the first call and kept for the life of the process; the initialiser sets the
  // resampler before a slot can be used.
  static std::array<TBitmap32, 5> bitmaps = [] {
    std::array<TBitmap32, 5> s;
    for (auto& b : s) Linear(b);
    return s;
  }();
  return bitmaps;
}

QStringList DrawMessageLines(TBitmap32& Bitmap, int W, int H, const QStringList& Lines) {
  if (!Bitmap.SetSize(std::max(0, W), std::max(0, H))) return {};
  Bitmap.Clear(clWhite32);
  Bitmap.DrawMode = TDrawMode::dmBlend;
  if (Bitmap.Empty()) return Lines;
  QImage view = Bitmap.View();
  QPainter painter(&view);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font(gfx::ResolveFontFamily(QStringLiteral("Arial")));
  font.setPixelSize(kPlaceholderFontPx);
  painter.setFont(font);
  painter.setPen(QColor(0x7F, 0x7F, 0x7F));
  const QFontMetrics metrics(font);
  int y = 0;
  for (const QString& line : Lines) {
    // y is a text baseline, so it moves down before the drawing; at 0 the first line would lie
    // above the top edge.
    y += metrics.height();
    const int x = (W - metrics.horizontalAdvance(line)) / 2;
    painter.drawText(x, y, line);
  }
  return Lines;
}

void DrawBackgroundObject(const TBackgroundObject& Background, int W, int H) {
  Background.DrawToBitmap(Slot(kLayerBackground), W, H);
  Linear(Slot(kLayerBackground));
}

void DrawSlideBackground(const TSlideShow* Show, const TSlide* Slide, int W, int H) {
  TBitmap32& slot = Slot(kLayerBackground);
  // Sized before the checks, so the slot has the requested size even when there is no slide or
  // show to take a background from.
  slot.SetSize(std::max(0, W), std::max(0, H));
  if (Slide == nullptr) return;
  if (const auto* own = Slide->ObjectAs<TBackgroundObject>(Slide->FindObject(otBackground))) {
    DrawBackgroundObject(*own, W, H);
  } else if (Show != nullptr) {
    DrawBackgroundObject(*CreateShowBackground(*Show), W, H);
  }
}

namespace show {

void LoadSlidePhoto(TBitmap32& Photo, const TImageObject& Image, bool UseTargetSize, TIOParamsVals* Info,
                    int TargetWidth, int TargetHeight) {
  const QString error =
      UseTargetSize
          ? LoadPictureToBitmap32(&Photo, Image.FileName, Info, std::max(0, TargetWidth), std::max(0, TargetHeight))
          : LoadPictureToBitmap32(&Photo, Image.FileName, Info, kMaxPictureSide, kMaxPictureSide);
  // The limit is the same for both sides, so it holds equally before and after a quarter turn.
  if (error.isEmpty() && !UseTargetSize) show::ReduceToFit(Photo, TPoint{kMaxPictureSide, kMaxPictureSide});
  // An angle of 450 is handled as 90. One that does not reduce to 90, 180 or 270 leaves the photo
  // as loaded.
  switch (Image.Angle % 360) {
    case 90:
      Photo.Rotate90();
      break;
    case 180:
      Photo.Rotate180();
      break;
    case 270:
      Photo.Rotate270();
      break;
    default:
      break;
  }
  // Decided after the turn, so the text of the placeholder stays upright whatever the angle. The
  // placeholder then passes through placement and effects like a real photo, as callers get no
  // error.
  if (!error.isEmpty() || Photo.Empty()) {
    const QString file = Image.FileName;
    DrawMessageLines(Photo, kPlaceholderW, kPlaceholderH,
                     {" ", " ", MSG_NOT_FOUND_IMAGE_1, " ", ExtractParentPath(file), " ",
                      file.mid(LastPathSeparator(file) + 1), " ", MSG_NOT_FOUND_IMAGE_3, MSG_NOT_FOUND_IMAGE_4});
  }
  Linear(Photo);
}

TFloatRect PhotoLocation(const TImageObject& Image, bool ImageBorder, int ImageBorderWidth, int PhotoW, int PhotoH,
                         float W, float H) {
  const float B = float(ImageBorderWidth);
  TFloatRect location;
  if (!Image.UserPosition) {
    // The box shrinks by the border width so that the frame stays on the canvas: with 1600 x 1200
    // and a border of 10 it runs from 10 to 1590 and from 10 to 1190. A stretched photo gets the
    // whole canvas, so its frame may fall outside.
    const TFloatRect box = ImageBorder && !Image.Stretch ? FloatRect(B, B, W - B, H - B) : FloatRect(0, 0, W, H);
    // A border that leaves no box (a damaged project) leaves the photo nowhere.
    if (Usable(box))
      location = Image.Stretch ? FitRectF(box, PhotoW, PhotoH)
                               : FitRectAlignedF(box, PhotoW, PhotoH, kAlignCenter, kAlignCenter);
  } else {
    // A position set by the user is taken as stored, with no room kept for the border;
    // ComposeImageLayer adds the frame around the result.
    const TFloatRect box = FloatRect(float(Image.Left), float(Image.Top), float(Image.Left) + float(Image.Width),
                                     float(Image.Top) + float(Image.Height));
    if (Usable(box)) location = FitRectF(box, PhotoW, PhotoH);
  }
  return location;
}

void PlaceCaptionLayer(TstrLayer& Layer, TTextObject& Text, int SlideIndex, int SlideCount, const QString& SlideName,
                       const QString& PhotoName, TIOParamsVals* Info, int CanvasWidth) {
  // The layer must be set up with the expanded text first, because its w and h, read next, decide
  // where the caption goes.
  Text.SetUpLayer(Layer, ExpandCaptionText(Text.Text, SlideIndex, SlideCount, SlideName, PhotoName, Info));
  const int w = Layer.w, h = Layer.h, T = Text.Top;
  int L = 0;
  // On a canvas 1600 wide a caption 300 wide starts at 10, 1290 or 650 for left, right and centre.
  // Only the centred case changes the text object; aJustify is the one case that uses the stored
  // Left.
  switch (Text.AlignHorz) {
    case TAlignH::aLeft:
      L = 10;
      break;
    case TAlignH::aRight:
      L = CanvasWidth - w - 10;
      break;
    case TAlignH::aCenter:
      L = (CanvasWidth - w) / 2;
      Text.Left = L;
      break;
    case TAlignH::aJustify:
      L = Text.Left;
      break;
  }
  Layer.SetLocation(FloatRect(float(L), float(T), float(L + w), float(T + h)));
  if (Text.AutoText) Layer.Tag = 2;
  Layer.Bitmap().Resampler = TResamplerType::rtLinear;
}

}  // namespace show

void ComposeImageLayer(TLayerImage32* View, const TSlideShow& Show, TSlide* Slide, int ObjectIndex, bool UseTargetSize,
                       TIOParamsVals* Info, int TargetWidth, int TargetHeight) {
  if (Slide == nullptr) return;
  auto* image = Slide->ObjectAs<TImageObject>(ObjectIndex);
  if (image == nullptr || image->FileName.isEmpty()) return;
  // Slot 1 is the working bitmap in both modes. With a view its content is copied into a layer
  // afterwards.
  TBitmap32& photo = Slot(kLayerPhotoStart);
  show::LoadSlidePhoto(photo, *image, UseTargetSize, Info, TargetWidth, TargetHeight);
  TEffectsObject& effects = image->EffectsObject();

  if (View == nullptr) {
    TBitmap32& end = Slot(kLayerPhotoEnd);
    // Without effects the start and end looks would be the same, so slot 2 is emptied and slot 1
    // alone holds the photo.
    if (effects.EffectsValues.isEmpty()) {
      end.Delete();
      return;
    }
    // Copied before any painting: the first OnPaint changes photo in place, and the end look has
    // to start from the unpainted picture.
    end = photo;
    Linear(end);
    TEffectsManager manager;
    manager.LoadFromString(effects.EffectsValues);
    manager.Prepare(TPoint{end.Width(), end.Height()});
    // Both pictures get the esNoDynamic effects; they differ in that the start takes esPostDynamic
    // and the end esPreDynamic.
    manager.OnPaint(photo, {esNoDynamic, esPostDynamic}, false);
    manager.OnPaint(end, {esNoDynamic, esPreDynamic}, false);
    effects.EffectsValues = manager.SaveToString();
    return;
  }

  // A view shows a single picture, painted with the same effect groups as the start look of the
  // player.
  if (!effects.EffectsValues.isEmpty()) {
    TEffectsManager manager;
    manager.LoadFromString(effects.EffectsValues);
    manager.Prepare(TPoint{photo.Width(), photo.Height()});
    manager.OnPaint(photo, {esNoDynamic, esPostDynamic}, false);
    effects.EffectsValues = manager.SaveToString();
  }
  auto* layer = View->Layers().Add<TBitmapLayer>();
  // The layer gets its own copy so that the draft resampler does not reach the shared slot, which
  // stays linear.
  TBitmap32 copy = photo;
  copy.Resampler = TResamplerType::rtDraft;
  layer->SetBitmap(copy);
  layer->Tag = 1;
  layer->SetScaled(true);
  layer->SetCropped(true);

  // The view's bitmap stands for the canvas, so it must already have its size; PrepareSlideView
  // sets it.
  const float W = float(View->Bitmap().Width()), H = float(View->Bitmap().Height());
  const float B = float(Show.ImageBorderWidth);
  const TFloatRect location =
      show::PhotoLocation(*image, Show.ImageBorder, Show.ImageBorderWidth, photo.Width(), photo.Height(), W, H);
  layer->SetLocation(location);

  if (Show.ImageBorder) {
    auto* border = View->Layers().Add<TBitmapLayer>();
    // A small bitmap of one colour is enough, as the layer's location stretches it. A photo from
    // 10 to 1590 with a border of 10 gets a frame from 0 to 1600, and the photo covers its middle.
    border->Bitmap().SetSize(10, 10);
    border->Bitmap().Clear(Color32FromColor(Show.ImageBorderColor));
    border->SetLocation(FloatRect(location.Left - B, location.Top - B, location.Right + B, location.Bottom + B));
    border->SetIndex(layer->Index());  // directly under the photo
    border->Tag = -2;
    border->SetScaled(true);
    border->SetCropped(true);
  }
}

void ComposeTextLayer(TLayerImage32* View, TSlide* Slide, int SlideCount, TIOParamsVals* Info, int ObjectIndex) {
  if (Slide == nullptr) return;
  auto* text = Slide->ObjectAs<TTextObject>(ObjectIndex);
  if (text == nullptr) return;
  const TImageObject* photo = Slide->ImageObject();
  const QString photoName = photo != nullptr ? photo->FileName : QString();

  // Without a view no layer list owns the caption layer, so it lives here until its pixels have
  // been drawn into slot 3.
  std::unique_ptr<TstrLayer> standalone;
  TstrLayer* layer = nullptr;
  if (View != nullptr) {
    layer = View->Layers().Add<TstrLayer>();
  } else {
    standalone = std::make_unique<TstrLayer>();
    layer = standalone.get();
  }
  // In slot mode the width comes from the captions slot, which must be sized beforehand, as
  // ComposeSlideLayers does; an empty slot would misplace right and centred captions.
  const int CW = View != nullptr ? View->Bitmap().Width() : Slot(kLayerCaptions).Width();

  show::PlaceCaptionLayer(*layer, *text, Slide->IndexSlide, SlideCount, Slide->Name, photoName, Info, CW);
  if (View == nullptr) DrawTo(layer->Bitmap(), Slot(kLayerCaptions), FloatRectToRect(layer->Location()));
}

void ComposeBackgroundLayer(TLayerImage32& View, const TSlideShow* Show, const TSlide* Slide,
                            const TBackgroundObject* Background) {
  const int W = View.Bitmap().Width(), H = View.Bitmap().Height();
  const auto place = [W, H](TBitmapLayer& layer) {
    TBitmap32 copy = Slot(kLayerBackground);
    copy.Resampler = TResamplerType::rtDraft;
    layer.SetBitmap(copy);
    const float bw = float(copy.Width()), bh = float(copy.Height());
    // Centres a background whose size differs from the canvas: one 1200 high on a canvas 900 high
    // gets y = -150, and cropping cuts the overhang.
    const float x = (float(W) - bw) / 2, y = (float(H) - bh) / 2;
    layer.SetLocation(FloatRect(x, y, x + bw, y + bh));
    layer.SetScaled(true);
    layer.SetCropped(true);
  };
  if (Background == nullptr) {
    DrawSlideBackground(Show, Slide, W, H);
    auto* layer = View.Layers().Add<TBitmapLayer>();
    layer->Tag = -1;
    place(*layer);
    return;
  }
  DrawBackgroundObject(*Background, W, H);
  // Only the bottom layer is considered, and only with tag -1. If it is another kind of layer,
  // slot 0 has been repainted but the view keeps its look.
  if (auto* first = dynamic_cast<TBitmapLayer*>(View.Layers().Items(0)); first != nullptr && first->Tag == -1)
    place(*first);
}

void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide) {
  if (Slide == nullptr) return;
  View.Bitmap().Delete();
  // Old layers must go before the background is added, so that it becomes layer 0, where a later
  // repaint looks for it.
  View.Layers().Clear();
  View.Bitmap().DrawMode = TDrawMode::dmOpaque;
  // The size has to be set before the next call, which reads it to draw and centre the background.
  View.Bitmap().SetSize(kCanvasWidth, Height > 0 ? Height : GetCanvasSize(Show.ScreenProportion).Y);
  ComposeBackgroundLayer(View, &Show, Slide, nullptr);
}

void ComposeSlideObjects(TLayerImage32& View, TSize ViewSize, TSlideShow& Show, TSlide* Slide, TIOParamsVals* Info,
                         bool WithTheme, bool UseTargetSize, int SlideCount) {
  if (Slide == nullptr) return;
  // Layers are added in object order, so later objects lie above earlier ones; kinds other than
  // photo and text add nothing here. The theme comes last, on top of them.
  for (int i = 0; i < Slide->GetCountObjects(); ++i) {
    const int type = Slide->GetObject(i)->ObjectType();
    if (type == otImage)
      ComposeImageLayer(&View, Show, Slide, i, UseTargetSize, Info, ViewSize.cx, ViewSize.cy);
    else if (type == otText)
      ComposeTextLayer(&View, Slide, SlideCount, Info, i);
  }
  if (Slide->ThemeEnabled && WithTheme) Show.Theme.Draw(View);
}

void ComposeSlideLayers(TSlideShow& Show, TSlide* Slide, int SlideCount, bool Preview, int PreviewWidth,
                        int PreviewHeight, TIOParamsVals* Info, bool Compact) {
  if (Slide == nullptr) return;
  // Emptied first because a slide without a photo never writes these slots and would otherwise
  // show the photo of the slide before.
  Slot(kLayerPhotoStart).Delete();
  Slot(kLayerPhotoEnd).Delete();
  const TPoint C = GetCanvasSize(Show.ScreenProportion);
  // The captions slot needs its full width and a transparent ground before the first caption is
  // drawn, since captions are placed by that width and blended over each other.
  for (int i : {kLayerCaptions, kLayerBackground}) {
    Slot(i).SetSize(C.X, C.Y);
    Slot(i).Clear(TColor32(0x00FFFFFFu));
  }
  Slot(kLayerCaptions).DrawMode = TDrawMode::dmBlend;
  if (Slide->EffectsEnabled()) {
    DrawSlideBackground(&Show, Slide, C.X, C.Y);
    for (int i = 0; i < Slide->GetCountObjects(); ++i) {
      const int type = Slide->GetObject(i)->ObjectType();
      if (type == otImage)
        ComposeImageLayer(nullptr, Show, Slide, i, Preview, Info, Preview ? PreviewWidth : C.X,
                          Preview ? PreviewHeight : C.Y);
      else if (type == otText)
        ComposeTextLayer(nullptr, Slide, SlideCount, Info, i);
    }
  } else {
    // Drawn into a local bitmap because DrawSlide may go through the compositor, whose view path
    // uses slots 0 and 1 itself. The flat picture already holds photo and captions, so their slots
    // are emptied afterwards.
    TBitmap32 flat;
    Show.DrawSlide(flat, Slide, C.X, C.Y, Preview, false);
    Slot(kLayerBackground) = std::move(flat);
    for (int i : {kLayerCaptions, kLayerPhotoStart, kLayerPhotoEnd}) Slot(i).Delete();
  }
  TBitmap32& theme = Slot(kLayerTheme);
  if (Slide->ThemeEnabled && !Show.ThemeName().isEmpty()) {
    theme.SetSize(C.X, C.Y);
    theme.Clear(TColor32(0x00FFFFFFu));
    theme.DrawMode = TDrawMode::dmBlend;
    Show.Theme.Draw(theme);
  } else {
    theme.Delete();
  }
  // Marks the slots cut down to one colour, so that the preview step does not enlarge them again.
  std::array<bool, 5> sized{};
  if (Compact) {
    for (int i : {kLayerBackground, kLayerCaptions, kLayerTheme}) {
      TColor32 colour;
      switch (OneColour(Slot(i), colour)) {
        case TOneColour::ocNo:
          break;
        case TOneColour::ocInvisible:
          Slot(i).Delete();
          break;
        case TOneColour::ocYes:
          Slot(i).SetSizeForOverwrite(kOneColourSide, kOneColourSide);
          Slot(i).Clear(colour);
          sized[size_t(i)] = true;
          break;
      }
    }
  }
  // Runs after the compact step, so slots already emptied or reduced there cost no resizing.
  if (Preview) {
    for (int i : {kLayerBackground, kLayerCaptions, kLayerTheme, kLayerPhotoStart, kLayerPhotoEnd}) {
      if (Slot(i).Empty()) continue;
      // A preview size that leaves nothing (a damaged caller) gives an empty slot.
      if (PreviewWidth <= 0 || PreviewHeight <= 0)
        Slot(i).Delete();
      else if (!sized[size_t(i)])
        ResizeBitmap32(&Slot(i), PreviewWidth, PreviewHeight, true, Show.OpenGLResampler);
    }
  }
  // Set again at the end because slots were assigned, moved into or resized above and may carry
  // another resampler.
  for (auto& b : LayerBitmaps()) Linear(b);
}
