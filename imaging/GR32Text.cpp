#include "imaging/GR32Text.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "foundation/BitmapUtils.h"
#include "foundation/PictureLoader.h"
#include "imaging/FontManager.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Polygon.h"
#include "platform/gfx/Transfer.h"

QString DefaultTextFontName = QStringLiteral("Arial");
const float DefaultTextFontHeight = 10;

TGR32_TextHAlign TextHAlignFromInt(int64_t v, TGR32_TextHAlign fallback) {
  return v >= tahLeft && v <= tahRight ? TGR32_TextHAlign(v) : fallback;
}
TGR32_TextVAlign TextVAlignFromInt(int64_t v, TGR32_TextVAlign fallback) {
  return v >= tavTop && v <= tavBottom ? TGR32_TextVAlign(v) : fallback;
}
TGR32_TextFillMode TextFillModeFromInt(int64_t v, TGR32_TextFillMode fallback) {
  return v >= tfmSolid && v <= tfmTexture ? TGR32_TextFillMode(v) : fallback;
}

namespace {

// The lines of a text the way a string list takes them: CR LF, CR and LF each end a line, and
// a break at the very end opens no further line.
QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch != u'\r' && ch != u'\n') continue;
    lines << text.mid(start, i - start);
    if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

// Exact values at right angles, so text turned by a quarter lands on whole pixels.
QTransform RotationMatrix(int degrees) {
  double s, c;
  switch (degrees) {
    case 0:
      s = 0, c = 1;
      break;
    case 90:
      s = 1, c = 0;
      break;
    case -90:
      s = -1, c = 0;
      break;
    case 180:
    case -180:
      s = 0, c = -1;
      break;
    default: {
      const double a = degrees * std::numbers::pi / 180.0;
      s = std::sin(a);
      c = std::cos(a);
    }
  }
  // x' = x*cos + y*sin, y' = -x*sin + y*cos: counter-clockwise on a y-down screen.
  return QTransform(c, -s, s, c, 0, 0);
}

int NormalisedDegrees(float angle) {
  int a = Round(angle) % 360;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

}  // namespace

TGR32_Text::TGR32_Text() {
  SetFontName(DefaultTextFontName);
  FFontHeight = DefaultTextFontHeight;
}

TGR32_Text::~TGR32_Text() = default;

void TGR32_Text::Assign(const TGR32_Text* Source) {
  if (!Source || Source == this) return;
  SetFontName(Source->FFontName);
  FFontHeight = Source->FFontHeight;
  FFontStyle = Source->FFontStyle;
  FCoreAngle = Source->FCoreAngle;
  FCoreHAlign = Source->FCoreHAlign;
  FCoreVAlign = Source->FCoreVAlign;
  FFillMode = Source->FFillMode;
  FFillSolid = Source->FFillSolid;
  FFillGradient.Assign(Source->FFillGradient);
  FFillTexture.Assign(Source->FFillTexture);
  FFillTextureName = Source->FFillTextureName;
  FContureEnable = Source->FContureEnable;
  FContureLength = Source->FContureLength;
  FContureColor = Source->FContureColor;
  FShadowEnable = Source->FShadowEnable;
  FText = Source->FText;
  FStringList = Source->FStringList;
}

// ---------------------------------------------------------------------------------------------
// Setters and store operations

void TGR32_Text::SetFontName(const QString& Value) {
  if (Value != FFontName) StoreFontName(Value);
}
void TGR32_Text::SetFontHeight(float Value) {
  if (Value != FFontHeight) StoreFontHeight(Value);
}
void TGR32_Text::SetFontStyle(TFontStyles Value) {
  if (!(Value == FFontStyle)) StoreFontStyle(Value);
}
void TGR32_Text::SetFontScale(TFloatPoint Value) {
  if (Value.X != FFontScale.X || Value.Y != FFontScale.Y) StoreFontScale(Value);
}
void TGR32_Text::SetFontSkew(TFloatPoint Value) {
  if (Value.X != FFontSkew.X || Value.Y != FFontSkew.Y) StoreFontSkew(Value);
}
void TGR32_Text::SetCoreAngle(float Value) {
  // A value that is not a number would turn every point into NaN: it is not taken.
  if (std::isfinite(Value) && Value != FCoreAngle) StoreCoreAngle(Value);
}
void TGR32_Text::SetCoreHAlign(TGR32_TextHAlign Value) {
  if (Value != FCoreHAlign) StoreCoreHAlign(Value);
}
void TGR32_Text::SetCoreVAlign(TGR32_TextVAlign Value) {
  if (Value != FCoreVAlign) StoreCoreVAlign(Value);
}
void TGR32_Text::SetFillMode(TGR32_TextFillMode Value) {
  if (Value != FFillMode) StoreFillMode(Value);
}
void TGR32_Text::SetFillSolid(TColor32 Value) {
  if (Value != FFillSolid) StoreFillSolid(Value);
}
void TGR32_Text::SetContureEnable(bool Value) {
  if (Value != FContureEnable) StoreContureEnable(Value);
}
void TGR32_Text::SetContureLength(float Value) {
  if (std::isfinite(Value) && Value != FContureLength) StoreContureLength(Value);
}
void TGR32_Text::SetContureColor(TColor32 Value) {
  if (Value != FContureColor) StoreContureColor(Value);
}
void TGR32_Text::SetShadowEnable(bool Value) {
  if (Value != FShadowEnable) StoreShadowEnable(Value);
}
void TGR32_Text::SetText(const QString& Value) {
  // The line list starts empty, so the first text (even an empty one) is always stored.
  if (Value != FText || FStringList.isEmpty()) StoreText(Value);
}
void TGR32_Text::SetFillTextureName(const QString& Value) {
  if (Value != FFillTextureName) StoreFillTextureName(Value);
}

void TGR32_Text::StoreFontName(const QString& Value) {
  const TFontManager* fonts = FontManager();
  if (fonts && fonts->AllFonts().contains(Value, Qt::CaseInsensitive)) {
    FFontName = Value;
    return;
  }
  // Two decorative fonts of older projects have their own stand-ins; anything else missing
  // becomes the default font.
  const QString lower = Value.toLower();
  if (lower == u"venecia")
    FFontName = QStringLiteral("Majestic");
  else if (lower == u"elzevir")
    FFontName = QStringLiteral("Dovrelin");
  else
    FFontName = DefaultTextFontName;
}

void TGR32_Text::StoreFontHeight(float Value) {
  if (std::isnan(Value)) return;  // not a height at all
  FFontHeight = Value;
  if (FFontHeight > kMaxFontHeight) FFontHeight = kMaxFontHeight;
}

void TGR32_Text::StoreText(const QString& Value) {
  FText = Value;
  FStringList = SplitTextLines(Value);
  if (FStringList.isEmpty()) FStringList << QStringLiteral(" ");
}

void TGR32_Text::StoreFillTextureName(const QString& Value) {
  FFillTextureName = Value;
  // A picture that cannot be read leaves no texture (the letters then take FillSolid).
  FFillTexture.Delete();
  LoadPictureToBitmap32(&FFillTexture, Value, nullptr, 4096, 4096);
}

// ---------------------------------------------------------------------------------------------
// Measuring

gfx::FontSpec TGR32_Text::FontSpec() const {
  gfx::FontSpec f;
  f.family = FFontName;
  f.cellHeightPx = Round(FFontHeight);
  f.bold = FFontStyle.Contains(TFontStyle::fsBold);
  f.italic = FFontStyle.Contains(TFontStyle::fsItalic);
  f.underline = FFontStyle.Contains(TFontStyle::fsUnderline);
  f.strikeOut = FFontStyle.Contains(TFontStyle::fsStrikeOut);
  return f;
}

double TGR32_Text::BlockHeight(const gfx::TextOutliner& Txt, const gfx::FontSpec& Font, double Lh,
                               double* MaxWidth) const {
  const double gap = Lh * 0;
  double h = 0;
  if (MaxWidth) *MaxWidth = 0;
  for (qsizetype i = 0; i < FStringList.size(); ++i) {
    const QRectF ink = Txt.inkRect(QPointF(0, 0), FStringList[i], Font);
    if (MaxWidth) *MaxWidth = std::max(*MaxWidth, ink.right() - ink.left());
    if (i == 0)
      h -= Lh + ink.top();
    else
      h += gap;
    h += Lh + ink.bottom();
  }
  return h;
}

void TGR32_Text::CallSize(float& W, float& H, bool Scaled) const {
  W = 0;
  H = 0;
  if (FStringList.isEmpty()) return;
  gfx::TextOutliner txt;
  double lh = FFontHeight;
  if (Scaled) {
    txt.setScale(FFontScale.X, FFontScale.Y);
    lh = double(FFontHeight) * FFontScale.Y;
  }
  txt.setSkew(FFontSkew.X, FFontSkew.Y);
  double w = 0;
  H = float(BlockHeight(txt, FontSpec(), lh, &w));
  W = float(w);
}

void TGR32_Text::FullSize(float& W, float& H, bool Scaled) const {
  CallSize(W, H, Scaled);
  if (FContureEnable) {
    const float h = Scaled ? FFontHeight * FFontScale.Y : FFontHeight;
    const float c = h / 100 * FContureLength;
    W += c;
    H += c;
  }
  W += 1;
  H += 1;
}

// ---------------------------------------------------------------------------------------------
// Rendering

void TGR32_Text::MakeFillTile(const TBitmap32& Buffer, TBitmap32& Tile) {
  auto solidTile = [&] {
    Tile.SetSize(8, 8);
    Tile.Clear(FFillSolid);
  };
  switch (FFillMode) {
    case tfmSolid:
      solidTile();
      return;
    case tfmGradient:
      // The gradient spans the whole buffer, so every line shows its own part of it.
      FFillGradient.Draw(Tile, Buffer.BoundsRect());
      return;
    case tfmTexture:
      break;
  }
  FFillTexture.Delete();
  LoadPictureToBitmap32(&FFillTexture, FFillTextureName, nullptr, Buffer.Width(), Buffer.Height());
  FFillTexture.Resampler = TResamplerType::rtDraft;
  bool made = false;
  if (!FFillTexture.Empty()) {
    // The tile is 15 % of the buffer's shorter direction and keeps the picture's aspect.
    const double r = double(FFillTexture.Height()) / FFillTexture.Width();
    int32_t tw, th;
    if (Buffer.Height() > Buffer.Width()) {
      const double w = Buffer.Width() * 0.15;
      tw = Round(w);
      th = Round(w * r);
    } else {
      const double h = Buffer.Height() * 0.15;
      th = Round(h);
      tw = Round(h / r);
    }
    if (tw > 0 && th > 0 && Tile.SetSize(tw, th)) {
      FFillTexture.DrawMode = TDrawMode::dmOpaque;  // the picture's pixels as they are
      StretchTransfer(FFillTexture, FFillTexture.BoundsRect(), Tile, Tile.BoundsRect(), TResamplerType::rtDraft);
      made = true;
    }
  }
  if (!made) solidTile();
  FFillTexture.Delete();  // loaded again by the next Draw
}

void TGR32_Text::Draw(TBitmap32& Buffer, const TFloatRect& Rect) {
  // Alpha 0 with the colour of the letters' edge, so anti-aliased edges blend towards it.
  TColor32 back = clWhite32;
  if (FContureEnable)
    back = FContureColor;
  else if (FFillMode == tfmSolid)
    back = FFillSolid;
  else if (FFillMode == tfmGradient)
    back = FFillGradient.Color1();
  Buffer.Clear(SetAlpha(back, 0));
  // Sub-pixel glyph colouring needs an opaque background; on alpha 0 it has no effect.
  if (FStringList.isEmpty() || Buffer.Empty()) return;

  TBitmap32 tile;
  MakeFillTile(Buffer, tile);

  gfx::TextOutliner txt;
  txt.setScale(FFontScale.X, FFontScale.Y);
  txt.setSkew(FFontSkew.X, FFontSkew.Y);
  const bool mirrored = Rect.Right < Rect.Left;
  const bool inverted = Rect.Bottom < Rect.Top;
  txt.setInverted(inverted);
  const gfx::FontSpec font = FontSpec();

  const double lh = double(FFontHeight) * FFontScale.Y;
  const double gap = 0;
  const double th = BlockHeight(txt, font, lh);
  const double cw = FContureEnable ? lh / 100 * FContureLength : 0;
  const double cx = (double(Rect.Left) + Rect.Right) / 2, cy = (double(Rect.Top) + Rect.Bottom) / 2;

  // The glyphs are laid out upright at the origin, then mirrored (the line then runs to the
  // left of its start), turned by the whole-degree angle and moved to the start point.
  const int degrees = NormalisedDegrees(FCoreAngle);
  QTransform glyphTurn;
  if (mirrored) glyphTurn = QTransform(-1, 0, 0, 1, 0, 0);
  glyphTurn *= RotationMatrix(degrees);
  TAffineTransformation turn;
  turn.Rotate(FCoreAngle);

  auto drawLine = [&](const QString& line, double x, double yp) {
    double sx, sy;
    turn.Transform(x - cx + cw / 2, yp - cy + cw / 2, sx, sy);
    sx += cx;
    sy += cy;
    gfx::PolyPolygon shape = txt.outlines(QPointF(0, 0), line, font);
    if (shape.isEmpty()) return;
    shape.transform(glyphTurn * QTransform::fromTranslate(Round(sx), Round(sy)));
    if (cw > 0) gfx::stroke(Buffer, shape, cw, gfx::JoinStyle::Round, gfx::SolidFill{FContureColor}, true);
    gfx::fill(Buffer, shape, gfx::PatternFill{&tile, QPointF(0, 0)}, gfx::FillRule::NonZero, true);
  };

  const qsizetype n = FStringList.size();
  double y = 0;
  for (qsizetype k = 0; k < n; ++k) {
    const QString& line = FStringList[inverted ? n - 1 - k : k];
    const QRectF ink = txt.inkRect(QPointF(0, 0), line, font);
    const double w = ink.right() - ink.left();
    if (k == 0) y -= lh + ink.top();
    y += lh;
    double x;
    switch (FCoreHAlign) {
      case tahLeft:
        x = mirrored ? Rect.Left + w : Rect.Left;
        break;
      case tahRight:
        x = mirrored ? Rect.Right : Rect.Right - w;
        break;
      default:
        x = mirrored ? cx + w / 2 : cx - w / 2;
        break;
    }
    double yp;
    switch (FCoreVAlign) {
      case tavTop:
        yp = Rect.Top + y;
        break;
      case tavBottom:
        yp = y + (Rect.Bottom - th);
        break;
      default:
        yp = y + (cy - th / 2);
        break;
    }
    y += gap + ink.bottom();
    drawLine(line, x, yp);
  }

  if (FShadowEnable) DrawSoftShadow(Buffer, clBlack32, Round(lh / 30), Round(lh / 50));
}

// ---------------------------------------------------------------------------------------------
// Adapting

void TGR32_Text::AdaptiveFontHeight(double Scale) {
  if (FStringList.isEmpty() || !std::isfinite(Scale)) return;
  FFontHeight = float(Round(double(FFontHeight) * Scale));
}

TFloatRect TGR32_Text::AdaptiveRect(const TFloatRect& Rect) {
  const int32_t rw = std::abs(Round(Rect.Width()));
  const int32_t rh = std::abs(Round(Rect.Height()));
  // Measured sizes rounded, a difference of one pixel taken as a match.
  auto snapped = [&](float W, float H, int32_t& wi, int32_t& hi) {
    wi = Round(W);
    hi = Round(H);
    if (std::abs(int64_t(wi) - rw) == 1) wi = rw;
    if (std::abs(int64_t(hi) - rh) == 1) hi = rh;
  };
  auto centred = [&](float W, float H) {
    const float cx = (Rect.Left + Rect.Right) / 2, cy = (Rect.Top + Rect.Bottom) / 2;
    return FloatRect(cx - W / 2, cy - H / 2, cx + W / 2, cy + H / 2);
  };

  float W, H;
  CallSize(W, H, true);
  int32_t wi, hi;
  snapped(W, H, wi, hi);
  if ((wi == rw && hi == rh) || FStringList.isEmpty()) return Rect;

  // The font follows the tighter of the two directions (a side measured as 0 does not count).
  double ratio = std::numeric_limits<double>::infinity();
  if (W > 0) ratio = std::min(ratio, rw / double(W));
  if (H > 0) ratio = std::min(ratio, rh / double(H));
  AdaptiveFontHeight(ratio);

  if (FFontHeight < 1) {
    FFontHeight = 1;
    CallSize(W, H, true);
    return centred(W, H);
  }

  CallSize(W, H, false);
  // The scale stretches the text onto the box; a direction without extent keeps its scale.
  SetFontScale(FloatPoint(W > 0 ? float(rw / double(W)) : FFontScale.X, H > 0 ? float(rh / double(H)) : FFontScale.Y));
  CallSize(W, H, true);
  snapped(W, H, wi, hi);
  if (wi == rw && hi == rh) return Rect;
  return centred(float(wi), float(hi));
}
