/*
 * Fills slide backgrounds, stores and tests photo effects, works out where a photo lands on the
 * canvas, and carries captions to and from text layers. Background settings are copied from the
 * show and later painted into a bitmap of the asked size. The effects fields are described once in
 * a table, and loading defaults, copying and comparing all run through it, so a new property has
 * to be entered there. A caption goes to a layer by setting the layer up, drawing it and only then
 * placing it, because the placing uses the size of the drawn layer.
 */
#include "show/SlideObjects.h"

#include <algorithm>

#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/Resample.h"
#include "platform/gfx/Transfer.h"
#include "show/ShowBitmaps.h"
#include "show/SlideShow.h"

using show::LoadLimitedPicture;

// Background -------------------------------------------------------------------------------

void TBackgroundObject::AssignBgnd(const TSlideShow& Show) {
  FillStyle = Show.FillStyle;
  FillColor1 = Show.FillColor1;
  FillColor2 = Show.FillColor2;
  GradientStyle = Show.GradientStyle;
  PictureName = Show.PictureName;
  PictureStyle = Show.PictureStyle;
}

bool TBackgroundObject::EqualsObj(const TBackgroundObject* Obj) const {
  if (Obj == nullptr || Obj->FillStyle != FillStyle) return false;
  switch (FillStyle) {
    case fsOneColor:
      return FillColor1 == Obj->FillColor1;
    case fsTwoColor:
      return FillColor1 == Obj->FillColor1 && FillColor2 == Obj->FillColor2 && GradientStyle == Obj->GradientStyle;
    case fsPicture:
      return PictureName == Obj->PictureName && PictureStyle == Obj->PictureStyle;
  }
  // Reached for a fill style outside the three above; such backgrounds count as different, even
  // when compared with themselves.
  return false;
}

void TBackgroundObject::DrawToBitmap(TBitmap32& Bitmap, int W, int H) const {
  // Negative sizes become 0, and an empty or failed bitmap ends here, before anything is painted.
  if (!Bitmap.SetSize(std::max(0, W), std::max(0, H)) || Bitmap.Empty()) return;
  if (FillStyle == fsOneColor) {
    // The gradient painting one colour into both ends gives that colour everywhere.
    Bitmap.Clear(Color32FromColor(FillColor1));
    return;
  }
  if (FillStyle == fsTwoColor) {
    // The gradient's pattern stretched straight over the canvas: the same picture as through
    // the 300 x 300 gradient control, without resampling it twice. It paints opaquely.
    PaintGradientStyle(Bitmap, GradientStyle, FillColor1, FillColor2);
    return;
  }
  Bitmap.Clear(clBlack32);
  TBitmap32 picture;
  if (LoadLimitedPicture(picture, PictureName)) {
    // Opaque mode copies the picture's pixels with their own alpha instead of blending them, which
    // is why the whole bitmap is made opaque at the end.
    picture.DrawMode = TDrawMode::dmOpaque;
    picture.MasterAlpha = 255;
    if (PictureStyle == psTexture) {
      const int pw = picture.Width(), ph = picture.Height();
      // The counts round up generously so that no strip stays bare: with W 1600 and pw 300, i runs
      // from 0 to 6. The tile at 1500 covers the right edge and the one at 1800 already lies
      // outside.
      for (int i = 0; i <= W / pw + 1; ++i)
        for (int j = 0; j <= H / ph + 1; ++j) DrawTo(picture, Bitmap, i * pw, j * ph);
    } else {
      // The picture is stretched to the whole canvas without keeping its proportions, so it is
      // interpolated.
      picture.Resampler = TResamplerType::rtLinear;
      DrawTo(picture, Bitmap, Bitmap.BoundsRect());
    }
  }
  show::SetOpaque(Bitmap);
}

std::unique_ptr<TBackgroundObject> CreateShowBackground(const TSlideShow& Show) {
  auto background = std::make_unique<TBackgroundObject>();
  background->AssignBgnd(Show);
  return background;
}

// Effects ----------------------------------------------------------------------------------

const TShowFieldTable<TEffectsObject>& TEffectsObject::Fields() {
  using namespace showxml;
  using T = TEffectsObject;
  // Built on the first call and shared from then on. NotCopied applies to the field named just
  // before it, so it must stay directly behind "Def".
  static const TShowFieldTable<T> table =
      TShowFieldTable<T>()
          .Computed(
              "Type",
              [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
                WriteElement(e, tag, QString::number(o.ObjectType()));
              },
              nullptr)
          .Field("Def", &T::IsDefault, true, Bool())
          .NotCopied()  // Assign copies it; EqualsObj ignores it
          .Field("Fun", &T::OpenGLFunction, 0, Int())
          .Field("Eff", &T::EffectsValues, QString(), Str())
          .Field("Dur", &T::Duration, 100, Int())
          .Field("RotE", &T::RotateEnabled, false, Bool())
          .Field("Rot", &T::RotateValue, 5, Int())
          .Field("RotD", &T::RotateDynamic, esPreDynamic, Enum<TEffectState>(3))
          .Field("PanE", &T::PanZoomEnabled, false, Bool())
          .Field("PanX", &T::PanValueX, 0, Int())
          .Field("PanY", &T::PanValueY, 0, Int())
          .Field("Zoom", &T::ZoomValue, 10, Int())
          .Field("PanD", &T::PanZoomDynamic, esPreDynamic, Enum<TEffectState>(3));
  return table;
}

void TEffectsObject::Assign(const TEffectsObject* Obj) {
  if (Obj == nullptr) {
    // The defaults are the table's read defaults: what an element without children reads.
    static TProjectFile unused;
    const TElementDocXML empty;
    TXmlContext context;
    Fields().Load(*this, unused, &empty, context);
    return;
  }
  Fields().Copy(*this, *Obj);
  // The table's Copy passes over this field, so it is taken across by hand.
  IsDefault = Obj->IsDefault;
}

bool TEffectsObject::EqualsObj(const TEffectsObject* Obj) const {
  return Obj != nullptr && Fields().Equal(*this, *Obj);
}

// Rotation, pan or zoom settles both answers at once, without parsing the effects string. A switch
// alone is not enough: rotation by 0 does not count, while pan and zoom switched on with the
// default zoom of 10 does.
std::pair<bool, bool> TEffectsObject::Tests() const {
  if ((RotateEnabled && RotateValue != 0) || (PanZoomEnabled && (PanValueX != 0 || PanValueY != 0 || ZoomValue != 0)))
    return {true, true};
  if (EffectsValues.isEmpty()) return {false, false};
  bool active = false, openGL = false;
  try {
    TEffectsManager manager;
    manager.LoadFromString(EffectsValues);
    for (int i = 0; i < manager.EffectsCount(); ++i) {
      const TImageEffect* effect = manager.GetEffect(i);
      // Disabled effects stay in the string but change nothing. An enabled one makes the photo
      // active, and needs the animated renderer as well if its Data is anything but esNoDynamic.
      if (effect == nullptr || !effect->Enabled) continue;
      active = true;
      if (effect->Data != esNoDynamic) openGL = true;
    }
  } catch (...) {
    // An unreadable string counts as what was found so far.
  }
  return {active, openGL};
}

// Nothing is cached: each call may parse the effects string again, which matters when many slides
// are asked.
bool TEffectsObject::IsOpenGLMode() const { return Tests().second; }

bool TEffectsObject::IsActive() const { return Tests().first; }

// Image ------------------------------------------------------------------------------------

TRect TImageObject::GetLocation(TPoint CanvasSize, TPoint ImageSize) const {
  const bool noImage = ImageSize.X <= 0 || ImageSize.Y <= 0;
  // The user's box wins when both flags are set. An image without a size has no proportions to
  // fit, so the box is returned as it is.
  if (UserPosition || Stretch) {
    const TRect box =
        UserPosition ? TRect(Left, Top, Left + Width, Top + Height) : TRect(0, 0, CanvasSize.X, CanvasSize.Y);
    return noImage ? box : FitRectCentered(box, ImageSize.X, ImageSize.Y);
  }
  return FitRectAligned(TRect(0, 0, CanvasSize.X, CanvasSize.Y), ImageSize.X, ImageSize.Y, kAlignCenter, kAlignCenter);
}

TRect TImageObject::GetLocation(TPoint CanvasSize, TPoint TargetSize, TPoint ImageSize) const {
  const TRect r = GetLocation(CanvasSize, ImageSize);
  // An axis of zero canvas size gets factor 0, collapsing the rectangle instead of dividing by
  // zero. With a canvas width of 1600 and a target of 400, sx is 0.25 and edges at 200 and 1000
  // become 50 and 250.
  const double sx = CanvasSize.X != 0 ? double(TargetSize.X) / CanvasSize.X : 0;
  const double sy = CanvasSize.Y != 0 ? double(TargetSize.Y) / CanvasSize.Y : 0;
  return TRect(Round(r.Left * sx), Round(r.Top * sy), Round(r.Right * sx), Round(r.Bottom * sy));
}

// Text -------------------------------------------------------------------------------------

void TTextObject::Clear() {
  AutoText = false;
  Left = Top = Width = Height = 0;
  Text.clear();
  FontName = QStringLiteral("Arial");
  FontBold = FontItalic = FontUnderline = false;
  AlignHorz = TAlignH::aLeft;
  TextureName.clear();
  Color1 = TColor32(0xFFFFFF00u);
  Color2 = TColor32(0xFF0000FFu);
  BkgndStyle = TBackground::bgColor;
  DrawContur = false;
  ConturWidth = 1.0f;
  ColorContur = TColor32(0xFFFFFF00u);
  Shadow = true;
  Angle = 0;
}

void TTextObject::LoadFromLayer(const TstrLayer& Layer) {
  // The defaults come first because some fields below are set only for certain fills; Color1, for
  // example, is taken only from a gradient of two colours.
  Clear();
  const TFloatRect& location = Layer.Location();
  Left = Round(location.Left);
  Top = Round(location.Top);
  // The exact width is rounded once, not taken from rounded edges: 10.4 to 20.6 gives 10, where
  // the rounded edges would give 11.
  Width = Round(double(location.Right) - double(location.Left));
  Height = Layer.FontHeight;
  Text = Layer.OriginalText;
  FontName = Layer.FontName;
  FontBold = Layer.style.Contains(TFontStyle::fsBold);
  FontItalic = Layer.style.Contains(TFontStyle::fsItalic);
  FontUnderline = Layer.style.Contains(TFontStyle::fsUnderline);
  AlignHorz = Layer.AlignHor;
  DrawContur = Layer.Iscontur;
  ConturWidth = Layer.cnThick;
  ColorContur = Layer.CnColor;
  IndexGradient = Layer.GradIndex;
  BkgndStyle = Layer.BackGround;
  if (BkgndStyle == TBackground::bgColor) {
    Color2 = Layer.BackColor;
  } else if (BkgndStyle == TBackground::bgGradient && Layer.Gradcolors.size() == 2) {
    Color1 = Layer.Gradcolors[0];
    Color2 = Layer.Gradcolors[1];
  }
  TextureName = Layer.TextureName;
  Shadow = Layer.isshadow;
  Angle = Layer.Angle;
  // Tag 2 marks an automatic caption on a layer; SaveToLayer writes the same mark.
  AutoText = Layer.Tag == 2;
}

void TTextObject::SetUpLayer(TstrLayer& Layer, const QString& CalcText) const {
  Layer.OriginalText = Text;
  Layer.CalcText = CalcText;
  Layer.AlignHor = AlignHorz;
  Layer.FontName = FontName;
  Layer.FontHeight = Height;
  if (FontBold) Layer.style.Include(TFontStyle::fsBold);
  if (FontItalic) Layer.style.Include(TFontStyle::fsItalic);
  if (FontUnderline) Layer.style.Include(TFontStyle::fsUnderline);
  Layer.Angle = Angle;
  Layer.BackGround = BkgndStyle;
  Layer.BackColor = Color2;
  Layer.TextureName = TextureName;
  Layer.GradIndex = IndexGradient;

  // White is the texture for an empty name. It is painted again after a failed or throwing load,
  // so that a bad file does not stop the caption from being drawn.
  Layer.texture.Clear(clWhite32);
  try {
    if (!TextureName.isEmpty() && !LoadLimitedPicture(Layer.texture, TextureName)) Layer.texture.Clear(clWhite32);
  } catch (...) {
    Layer.texture.Clear(clWhite32);
  }

  Layer.isshadow = Shadow;
  Layer.Iscontur = DrawContur;
  Layer.cnThick = ConturWidth;
  Layer.CnColor = ColorContur;
  Layer.SetScaled(true);
  Layer.SetCropped(true);
  // Drawing comes last, once all the settings above are in place.
  Layer.draw();
}

void TTextObject::SaveToLayer(TstrLayer* Layer) const {
  if (Layer == nullptr) return;
  // Must come before the placing, which reads w and h: with Left 100 and w 300 the layer spans 110
  // to 410.
  SetUpLayer(*Layer, Text);
  // A caption set up from a text object lies 10 pixels right of and below its stored place.
  Layer->SetLocation(
      FloatRect(float(Left + 10), float(Top + 10), float(Left + Layer->w + 10), float(Top + Layer->h + 10)));
  if (AutoText) Layer->Tag = 2;
  Layer->Bitmap().Resampler = TResamplerType::rtLinear;
}
