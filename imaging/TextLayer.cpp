/*
 * Renders a text into the layer's bitmap and saves, loads and copies its settings. Placement
 * measures the text without drawing it; RepaintText sizes the bitmap from that result, draws, and
 * refits the location. One field table, Fields, serves saving, loading and copying, so the three
 * stay in step. Loading fills the fields first, checks the measured size against an optional pixel
 * budget and renders only if it fits. Changes to the text or its settings reach the bitmap at the
 * next RepaintText.
 */
#include "imaging/TextLayer.h"

#include <algorithm>
#include <cmath>

#include "imaging/OverlayValues.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"

using overlay::CanvasSide;
using overlay::TCanvas;

TTextLayer::TTextLayer() {
  SetAlphaHit(false);  // the whole rectangle takes the mouse
  SetScaled(true);
  SetCropped(true);
  Bitmap().Resampler = TResamplerType::rtLinear;
  Bitmap().DrawMode = TDrawMode::dmBlend;
  // Starting values of a new layer. The defaults in Fields are separate and partly different, for
  // instance opaque black instead of white for FillSolid and a contour length of 1 instead of 3.
  Text.SetFontName(QStringLiteral("Arial"));
  Text.SetFontHeight(72);
  Text.SetContureEnable(false);
  Text.SetContureLength(3);
  Text.SetCoreHAlign(tahLeft);
  Text.SetFillMode(tfmSolid);
  Text.SetFillSolid(TColor32(0xFFFFFFFF));
}

// Returns the bitmap size and the rectangle the text is drawn into. It also hands OriginalText to
// the renderer, so measuring and the later drawing use the same string.
TTextLayer::TPlacement TTextLayer::Placement() {
  Text.SetText(OriginalText);

  float w0, h0, w1, h1;
  Text.CallSize(w0, h0, true);
  Text.FullSize(w1, h1, true);
  // The difference between the two measured sizes is the room the contour adds; it is taken before
  // w1 and h1 are replaced by the turned bounds.
  const float dW = w1 - w0, dH = h1 - h0;

  const float angle = Text.CoreAngle();
  TFloatRect rect;
  if (angle != 0) {
    TAffineTransformation t;
    t.Rotate(0, 0, angle);
    const TRect b = t.GetTransformedBoundsInt(FloatRect(0, 0, w1, h1));
    w1 = float(b.Width());
    h1 = float(b.Height());
    // Centres the unturned text rectangle in the turned bounds; its corner may be negative. With
    // w0 = 100, h0 = 40 and full size 106 x 46, a turn of 90 degrees gives bounds of 46 x 106
    // before rounding and a rectangle from (-27, 33) to (73, 73), which the correction below moves
    // by (-3, 3).
    const float l = (w1 - w0) / 2, tp = (h1 - h0) / 2;
    rect = FloatRect(l, tp, l + w0, tp + h0);
    // At a quarter turn the contour's extra width lies along the other axis.
    float mx = 0, my = 0;
    if (angle == 90) mx = -dW / 2, my = dH / 2;
    if (angle == -90) mx = dW / 2, my = -dH / 2;
    rect = FloatRect(rect.Left + mx, rect.Top + my, rect.Right + mx, rect.Bottom + my);
  } else {
    rect = FloatRect(0, 0, w0, h0);
  }
  return {Round(w1), Round(h1), rect};
}

void TTextLayer::RepaintText() {
  TBitmap32& bmp = Bitmap();
  // Has to be read before SetSize, since it decides below how the new location is anchored.
  const bool wasEmpty = bmp.Empty();
  const TPlacement placement = Placement();
  bmp.SetSize(placement.W, placement.H);
  Text.Draw(bmp, placement.Rect);
  bmp.DrawMode = TDrawMode::dmBlend;

  const TFloatRect old = Location();
  const float bw = float(bmp.Width()), bh = float(bmp.Height());
  if (!wasEmpty) {
    const float cx = (old.Left + old.Right) / 2, cy = (old.Top + old.Bottom) / 2;
    // A repaint keeps the centre, so editing the text grows or shrinks it evenly on all sides. The
    // location takes the bitmap's pixel size, which drops any earlier stretching.
    SetLocation(FloatRect(cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2));
  } else {
    // The first rendering keeps the right and top edges of the location: with right 300, top 20
    // and a bitmap of 120 x 40 the layer spans 180..300 by 20..60.
    SetLocation(FloatRect(old.Right - bw, old.Top, old.Right, old.Top + bh));
  }
  Changed();
}

// Passes on the ratio of the new height to the rendered one as the font factor: a location 90 high
// over a bitmap 60 high gives 1.5. Without a bitmap there is nothing to compare with. The bitmap
// is not redrawn here, so RepaintText has to follow.
void TTextLayer::AdaptiveText(const TFloatRect& ALocation) {
  const int32_t h = Bitmap().Height();
  if (h <= 0) return;
  Text.AdaptiveFontHeight((double(ALocation.Bottom) - ALocation.Top) / h);
}

// A setting listed here takes part in saving, loading and copying at once; one left out is not
// saved.
const TFieldTable<TTextLayer, TCanvas>& TTextLayer::Fields() {
  using L = TTextLayer;
  // The font height is stored as a fraction of the canvas height.
  const TFieldCodec<double, TCanvas> fontHeight{
      [](TProjectFile& pf, const TElementDocXML* e, const QString& t, const double& d, TCanvas& c) {
        // The fallback d is a fraction too: 0.005 on a canvas 1080 high gives a height of 5.
        // Rounding returns whole pixels, so 72 saved on that canvas as about 0.0667 is read back
        // as 72.
        return double(float(Round(overlay::ReadFinite(pf, e, t, d) * c.Size.Y)));
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& t, const double& v, const TCanvas& c) {
        pf.WriteDouble(e, t, v / CanvasSide(c.Size.Y));
      }};
  // Built on the first call and shared by all text layers, so the accessors take the layer as an
  // argument and capture nothing. The names are the keys of the saved values; renaming one cuts it
  // off from existing projects. FillGradientCount is a constant because exactly two gradient
  // colours are listed.
  static const TFieldTable<L, TCanvas> table =
      TFieldTable<L, TCanvas>()
          .With([](auto& t) { overlay::AddConstant(t, "Type", kTextLayerType); })
          .With([](auto& t) { overlay::AddWrittenSize(t); })
          .With([](auto& t) { overlay::AddPlace(t); })
          .Field("Text", &L::OriginalText, QString())
          .Property(
              "FontName", [](const L& l) { return l.Text.FontName(); },
              [](L& l, const QString& v) { l.Text.SetFontName(v); }, QStringLiteral("Arial"))
          .Property(
              "FontH", [](const L& l) { return double(l.Text.FontHeight()); },
              [](L& l, double v) { l.Text.SetFontHeight(float(v)); }, 0.005, fontHeight)
          .Property(
              "FontStyle", [](const L& l) { return int64_t(l.Text.FontStyle().Bits()); },
              [](L& l, int64_t v) { l.Text.SetFontStyle(TFontStyles::FromBits(int(v))); }, int64_t(0))
          .Property(
              "CoreHAlign", [](const L& l) { return l.Text.CoreHAlign(); },
              [](L& l, TGR32_TextHAlign v) { l.Text.SetCoreHAlign(v); }, TextHAlignFromInt(1),
              fields::Enum<TGR32_TextHAlign, TCanvas>([](int64_t v) { return TextHAlignFromInt(v); }))
          .Property(
              "CoreVAlign", [](const L& l) { return l.Text.CoreVAlign(); },
              [](L& l, TGR32_TextVAlign v) { l.Text.SetCoreVAlign(v); }, TextVAlignFromInt(1),
              fields::Enum<TGR32_TextVAlign, TCanvas>([](int64_t v) { return TextVAlignFromInt(v); }))
          .Property(
              "ShadowEnable", [](const L& l) { return l.Text.ShadowEnable(); },
              [](L& l, bool v) { l.Text.SetShadowEnable(v); }, false)
          .Property(
              "FillMode", [](const L& l) { return l.Text.FillMode(); },
              [](L& l, TGR32_TextFillMode v) { l.Text.SetFillMode(v); }, TextFillModeFromInt(0),
              fields::Enum<TGR32_TextFillMode, TCanvas>([](int64_t v) { return TextFillModeFromInt(v); }))
          .Property(
              "FillSolid", [](const L& l) { return l.Text.FillSolid(); },
              [](L& l, TColor32 v) { l.Text.SetFillSolid(v); }, TColor32(0xFF000000))
          .With([](auto& t) { overlay::AddConstant(t, "FillGradientCount", 2); })
          .Property(
              "FillGradientColor1", [](const L& l) { return l.Text.FillGradient().Color1(); },
              [](L& l, TColor32 v) { l.Text.FillGradient().SetColor1(v); }, TColor32(0xFFFFFFFF))
          .Property(
              "FillGradientColor2", [](const L& l) { return l.Text.FillGradient().Color2(); },
              [](L& l, TColor32 v) { l.Text.FillGradient().SetColor2(v); }, TColor32(0xFF7F7F7F))
          .Property(
              "FillTextureName", [](const L& l) { return l.Text.FillTextureName(); },
              [](L& l, const QString& v) { l.Text.SetFillTextureName(v); }, QString(), fields::File<TCanvas>())
          .Property(
              "ContureEnable", [](const L& l) { return l.Text.ContureEnable(); },
              [](L& l, bool v) { l.Text.SetContureEnable(v); }, false)
          .Property(
              "ContureLength", [](const L& l) { return l.Text.ContureLength(); },
              [](L& l, float v) { l.Text.SetContureLength(v); }, 1.0f)
          .Property(
              "ContureColor", [](const L& l) { return l.Text.ContureColor(); },
              [](L& l, TColor32 v) { l.Text.SetContureColor(v); }, TColor32(0xFF000000))
          .Property(
              "CoreAngle", [](const L& l) { return l.Text.CoreAngle(); }, [](L& l, float v) { l.Text.SetCoreAngle(v); },
              0.0f)
          .With([](auto& t) { overlay::AddMasterAlpha(t, "Alpha"); });
  return table;
}

void TTextLayer::CopyFrom(TRvBitmapLayer* layer, bool noRepaint) {
  // The cast gives null for a null pointer or a layer of another kind, and the call then changes
  // nothing.
  auto* src = dynamic_cast<TTextLayer*>(layer);
  if (!src || src == this) return;
  // The renderer copies itself whole, settings that are not saved included.
  Text.Assign(&src->Text);
  Fields().Copy(*this, *src);
  // With noRepaint the bitmap still shows the old text, and the caller has to call RepaintText.
  if (!noRepaint) RepaintText();
}

void TTextLayer::SaveToFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize) {
  // The canvas size travels with the call because the font height is stored relative to it: 0.1
  // means 108 on a canvas 1080 high and 54 on one of 540.
  Fields().Save(*this, pf, pf.AddElementXML(TagName, Root), TCanvas{.Size = CanvasSize});
}

// Counts the fill texture along with the bitmap, since both stay in memory with the layer.
int64_t TTextLayer::HeldPixels() const { return overlay::Pixels(Bitmap()) + overlay::Pixels(Text.FillTexture()); }

// A null PixelBudget skips the size check before rendering.
bool TTextLayer::LoadFromFile(TProjectFile& pf, TElementDocXML* Root, const QString& TagName, TPoint CanvasSize,
                              int64_t* PixelBudget) {
  const auto load = [&] {
    TCanvas canvas{.Size = CanvasSize};
    overlay::LoadElement(Fields(), *this, pf, Root, TagName, canvas);
    if (PixelBudget) {
      // Measured before anything is drawn: a text that would not fit is never rendered.
      const TPlacement p = Placement();
      // Negative sizes count as 0, because two of them would multiply to a positive area. The
      // product is formed in 64 bits: 50000 x 50000 would not fit into 32.
      const int64_t needed = int64_t(std::max(p.W, 0)) * std::max(p.H, 0) + overlay::Pixels(Text.FillTexture());
      if (!overlay::Fits(PixelBudget, needed)) return false;
    }
    RepaintText();
    // The budget is charged after rendering, with the pixels really held rather than the estimate.
    return overlay::Take(PixelBudget, HeldPixels());
  };
  // The second function releases both pixel stores that HeldPixels counts, so a refused text keeps
  // neither its bitmap nor its texture.
  return overlay::LoadOrRefuse(load, [this] {
    Bitmap().Delete();
    Text.FillTexture().Delete();
  });
}
