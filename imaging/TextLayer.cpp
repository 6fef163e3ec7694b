#include "imaging/TextLayer.h"

#include <algorithm>
#include <cmath>

#include "imaging/OverlayValues.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"

using overlay::CanvasSide;
using overlay::ReadColour;
using overlay::ReadFinite;

TTextLayer::TTextLayer() {
  SetAlphaHit(false);  // the whole rectangle takes the mouse
  SetScaled(true);
  SetCropped(true);
  Bitmap().Resampler = TResamplerType::rtLinear;
  Bitmap().DrawMode = TDrawMode::dmBlend;
  Text.SetFontName(QStringLiteral("Arial"));
  Text.SetFontHeight(72);
  Text.SetContureEnable(false);
  Text.SetContureLength(3);
  Text.SetCoreHAlign(tahLeft);
  Text.SetFillMode(tfmSolid);
  Text.SetFillSolid(TColor32(0xFFFFFFFF));
}

void TTextLayer::RepaintText() {
  TBitmap32& bmp = Bitmap();
  const bool wasEmpty = bmp.Empty();
  Text.SetText(OriginalText);

  float w0, h0, w1, h1;
  Text.CallSize(w0, h0, true);
  Text.FullSize(w1, h1, true);
  const float dW = w1 - w0, dH = h1 - h0;

  const float angle = Text.CoreAngle();
  TFloatRect rect;
  if (angle != 0) {
    TAffineTransformation t;
    t.Rotate(0, 0, angle);
    const TRect b = t.GetTransformedBoundsInt(FloatRect(0, 0, w1, h1));
    w1 = float(b.Width());
    h1 = float(b.Height());
    bmp.SetSize(Round(w1), Round(h1));
    const float l = (w1 - w0) / 2, tp = (h1 - h0) / 2;
    rect = FloatRect(l, tp, l + w0, tp + h0);
    // At a quarter turn the contour's extra width lies along the other axis.
    float mx = 0, my = 0;
    if (angle == 90) mx = -dW / 2, my = dH / 2;
    if (angle == -90) mx = dW / 2, my = -dH / 2;
    rect = FloatRect(rect.Left + mx, rect.Top + my, rect.Right + mx, rect.Bottom + my);
  } else {
    bmp.SetSize(Round(w1), Round(h1));
    rect = FloatRect(0, 0, w0, h0);
  }
  Text.Draw(bmp, rect);
  bmp.DrawMode = TDrawMode::dmBlend;

  const TFloatRect old = Location();
  const float bw = float(bmp.Width()), bh = float(bmp.Height());
  if (!wasEmpty) {
    const float cx = (old.Left + old.Right) / 2, cy = (old.Top + old.Bottom) / 2;
    SetLocation(FloatRect(cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2));
  } else {
    SetLocation(FloatRect(old.Right - bw, old.Top, old.Right, old.Top + bh));
  }
  Changed();
}

void TTextLayer::AdaptiveText(const TFloatRect& ALocation) {
  const int32_t h = Bitmap().Height();
  if (h <= 0) return;
  Text.AdaptiveFontHeight((double(ALocation.Bottom) - ALocation.Top) / h);
}

void TTextLayer::CopyFrom(TRvBitmapLayer* layer, bool noRepaint) {
  auto* src = dynamic_cast<TTextLayer*>(layer);
  if (!src || src == this) return;
  OriginalText = src->OriginalText;
  Text.Assign(&src->Text);
  Bitmap().MasterAlpha = src->Bitmap().MasterAlpha;
  if (!noRepaint) RepaintText();
}

void TTextLayer::SaveToFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  TElementDocXML* e = pf.AddElementXML(TagName, Root);
  if (!e) return;
  const double cw = CanvasSide(CanvasSize.X), ch = CanvasSide(CanvasSize.Y);
  const TFloatRect loc = Location();
  const TBitmap32& bmp = Bitmap();
  pf.WriteInteger(e, QStringLiteral("Type"), kTextLayerType);
  pf.WriteDouble(e, QStringLiteral("W"), bmp.Width() / cw);
  pf.WriteDouble(e, QStringLiteral("H"), bmp.Height() / ch);
  overlay::WritePlace(pf, e, loc, float(cw), float(ch));
  pf.WriteString(e, QStringLiteral("Text"), OriginalText);
  pf.WriteString(e, QStringLiteral("FontName"), Text.FontName());
  pf.WriteDouble(e, QStringLiteral("FontH"), double(Text.FontHeight()) / ch);
  pf.WriteInteger(e, QStringLiteral("FontStyle"), Text.FontStyle().Bits());
  pf.WriteInteger(e, QStringLiteral("CoreHAlign"), int(Text.CoreHAlign()));
  pf.WriteInteger(e, QStringLiteral("CoreVAlign"), int(Text.CoreVAlign()));
  pf.WriteBoolean(e, QStringLiteral("ShadowEnable"), Text.ShadowEnable());
  pf.WriteInteger(e, QStringLiteral("FillMode"), int(Text.FillMode()));
  pf.WriteInteger(e, QStringLiteral("FillSolid"), Text.FillSolid().argb);
  pf.WriteInteger(e, QStringLiteral("FillGradientCount"), 2);
  pf.WriteInteger(e, QStringLiteral("FillGradientColor1"), Text.FillGradient().Color1().argb);
  pf.WriteInteger(e, QStringLiteral("FillGradientColor2"), Text.FillGradient().Color2().argb);
  pf.WriteFile(e, QStringLiteral("FillTextureName"), Text.FillTextureName());
  pf.WriteBoolean(e, QStringLiteral("ContureEnable"), Text.ContureEnable());
  pf.WriteDouble(e, QStringLiteral("ContureLength"), Text.ContureLength());
  pf.WriteInteger(e, QStringLiteral("ContureColor"), Text.ContureColor().argb);
  pf.WriteDouble(e, QStringLiteral("CoreAngle"), Text.CoreAngle());
  pf.WriteInteger(e, QStringLiteral("Alpha"), bmp.MasterAlpha);
}

void TTextLayer::LoadFromFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  // A missing element reads as one without values (every default), never as another element.
  const TElementDocXML none;
  const TElementDocXML* found = pf.GetElementXML(TagName, Root);
  const TElementDocXML* e = found ? found : &none;
  const double cw = CanvasSize.X, ch = CanvasSize.Y;

  SetLocation(overlay::ReadPlace(pf, e, cw, ch));
  OriginalText = pf.ReadString(e, QStringLiteral("Text"), QString());
  Text.SetFontName(pf.ReadString(e, QStringLiteral("FontName"), QStringLiteral("Arial")));
  Text.SetFontHeight(float(Round(ReadFinite(pf, e, QStringLiteral("FontH"), 0.005) * ch)));
  Text.SetFontStyle(TFontStyles::FromBits(int(pf.ReadInteger(e, QStringLiteral("FontStyle"), 0))));
  Text.SetCoreHAlign(TextHAlignFromInt(pf.ReadInteger(e, QStringLiteral("CoreHAlign"), 1)));
  Text.SetCoreVAlign(TextVAlignFromInt(pf.ReadInteger(e, QStringLiteral("CoreVAlign"), 1)));
  Text.SetShadowEnable(pf.ReadBoolean(e, QStringLiteral("ShadowEnable"), false));
  Text.SetFillMode(TextFillModeFromInt(pf.ReadInteger(e, QStringLiteral("FillMode"), 0)));
  Text.SetFillSolid(ReadColour(pf, e, QStringLiteral("FillSolid"), 0xFF000000));
  Text.FillGradient().SetColor1(ReadColour(pf, e, QStringLiteral("FillGradientColor1"), 0xFFFFFFFF));
  Text.FillGradient().SetColor2(ReadColour(pf, e, QStringLiteral("FillGradientColor2"), 0xFF7F7F7F));
  Text.SetFillTextureName(pf.ReadFile(e, QStringLiteral("FillTextureName"), QString()));
  Text.SetContureEnable(pf.ReadBoolean(e, QStringLiteral("ContureEnable"), false));
  Text.SetContureLength(float(ReadFinite(pf, e, QStringLiteral("ContureLength"), 1)));
  Text.SetContureColor(ReadColour(pf, e, QStringLiteral("ContureColor"), 0xFF000000));
  Text.SetCoreAngle(float(ReadFinite(pf, e, QStringLiteral("CoreAngle"), 0)));
  Bitmap().MasterAlpha = overlay::ReadAlpha(pf, e, QStringLiteral("Alpha"));
  RepaintText();
}
