#include "imaging/strLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Math.h"
#include "platform/gfx/Polygon.h"

const std::array<TColor32, kGradientPresetRows* kGradientPresetColours> GradientPresets = {
    TColor32(0xFFFF0000), TColor32(0xFFFFFF00), TColor32(0xFF00FF00), TColor32(0xFF00FFFF), TColor32(0xFF0000FF),
    TColor32(0xFFD1E2EE), TColor32(0xFF7792BA), TColor32(0xFFFCFDFD), TColor32(0xFF833532), TColor32(0xFFEBD9D3),
    TColor32(0xFFC8C8C8), TColor32(0xFF5F5F5F), TColor32(0xFFF7F7F7), TColor32(0xFF333333), TColor32(0xFFE4E4E4),
    TColor32(0xFF8F26A4), TColor32(0xFF7F77F8), TColor32(0xFF77AF67), TColor32(0xFFA007D3), TColor32(0xFF1352F3),
    TColor32(0xFF1646C2), TColor32(0xFF31FC23), TColor32(0xFF28FAAB), TColor32(0xFF40ED88), TColor32(0xFF0CAF99),
    TColor32(0xFF2A253A), TColor32(0xFF8B540D), TColor32(0xFFC08444), TColor32(0xFF6D1624), TColor32(0xFF2A253A),
    TColor32(0xFF8C87AD), TColor32(0xFFDEC6EB), TColor32(0xFF6A003E), TColor32(0xFFDEC6EB), TColor32(0xFF8C87AD),
    TColor32(0xFF5B711D), TColor32(0xFFEFE22D), TColor32(0xFFE463D5), TColor32(0xFFEFE22D), TColor32(0xFF5B711D),
    TColor32(0xFF90CB6B), TColor32(0xFF4F948F), TColor32(0xFF7EE2A4), TColor32(0xFF4F948F), TColor32(0xFF90CB6B),
    TColor32(0xFF6A42DE), TColor32(0xFF1A91F7), TColor32(0xFF2147B5), TColor32(0xFF1A91F7), TColor32(0xFF6A42DE),
    TColor32(0xFFE8F1D0), TColor32(0xFFC39E86), TColor32(0xFF5D6CB1), TColor32(0xFFC39E86), TColor32(0xFFE8F1D0),
};

TAlignH AlignHFromInt(int v) { return v >= 0 && v <= int(TAlignH::aJustify) ? TAlignH(v) : TAlignH::aLeft; }
TAlignV AlignVFromInt(int v) { return v >= 0 && v <= int(TAlignV::aTop) ? TAlignV(v) : TAlignV::aBottom; }
TBackground BackgroundFromInt(int v) {
  return v >= 0 && v <= int(TBackground::bgTexture) ? TBackground(v) : TBackground::bgColor;
}

namespace {
// A stored float that is not a number (or is infinite) counts as 0, so it can never become a
// wild size.
double Finite(float v) { return std::isfinite(v) ? double(v) : 0.0; }
}  // namespace

TstrLayer::TstrLayer()
    : CalcText(QStringLiteral("Text")),
      FontName(QStringLiteral("Arial")),
      BackColor(0xFF333333),
      Gradcolors(GradientPresets.begin(), GradientPresets.begin() + kGradientPresetColours),
      CnColor(0xFF00FF00) {
  Bitmap().Resampler = TResamplerType::rtLinear;
  texture.SetSize(1, 1);
  texture.Clear(TColor32(0xFF000000));
}

int TstrLayer::ClampFontHeight(int height) { return std::clamp(height, 1, kMaxFontHeight); }

gfx::FontSpec TstrLayer::FontSpec() const {
  gfx::FontSpec f;
  f.family = FontName;
  f.cellHeightPx = FontHeight;
  f.bold = style.Contains(TFontStyle::fsBold);
  f.italic = style.Contains(TFontStyle::fsItalic);
  f.underline = style.Contains(TFontStyle::fsUnderline);
  f.strikeOut = style.Contains(TFontStyle::fsStrikeOut);
  return f;
}

void TstrLayer::draw() {
  Bitmap().Resampler = TResamplerType::rtLinear;
  FontHeight = ClampFontHeight(FontHeight);
  if (CalcText.isEmpty()) CalcText = QStringLiteral(" ");
  // Sub-pixel glyph colouring needs an opaque background; the caption is drawn on alpha 0, so
  // plain anti-aliasing is all there is to switch on.
  Bitmap().DrawMode = TDrawMode::dmBlend;

  const gfx::FontSpec font = FontSpec();
  gfx::TextOutliner txt;
  txt.setSkew(Finite(skewX), Finite(skewY));
  txt.setAngle(Angle);

  const QRectF ink = txt.inkRect(QPointF(0, FontHeight), CalcText, font);
  const double L = ink.left(), T = ink.top(), R = ink.right(), B = ink.bottom();
  double W = R - L, H = B - T;
  double X0 = -L, Y0 = FontHeight - T;  // puts the top-left of the ink at (0, 0)

  const double thick = Finite(cnThick);
  double cw = FontHeight * thick / 100;
  if (cw < 1) cw = 1;
  const double a = shug * std::numbers::pi / 180.0;
  const double len = Finite(shLength) * FontHeight / 100;
  const double sx = std::cos(a) * len, sy = std::sin(a) * len;

  if (Iscontur) {
    X0 += cw / 2;
    Y0 += cw / 2;
    W += cw + 0.5;
    H += cw + 0.5;
  } else {
    W += 0.5;
    H += 0.5;
  }
  if (isshadow) {
    // A negative offset moves the letters away from the corner, so the shadow lands at the old
    // origin.
    if (sx > 0) {
      W += sx;
    } else {
      X0 -= sx;
      W = Round(W - sx);
    }
    if (sy > 0) {
      H += sy;
    } else {
      Y0 -= sy;
      H = Round(H - sy);
    }
  }
  h = Round(H);
  w = Round(W);
  if (!Bitmap().SetSize(w, h)) {
    // Too large for a bitmap (an absurd contour or shadow): nothing to show.
    w = h = 0;
    return;
  }
  if (Bitmap().Empty()) return;  // a line of spaces without contour or shadow has no height

  if (isshadow)
    Bitmap().Clear(TColor32(0x00000000));
  else if (Iscontur)
    Bitmap().Clear(SetAlpha(CnColor, 0));
  else
    Bitmap().Clear(SetAlpha(BackColor, 0));

  if (isshadow) {
    const QPointF at(X0 + sx, Y0 + sy);
    if (Iscontur)
      txt.drawAndOutline(Bitmap(), at, CalcText, font, cw, clBlack32, clBlack32);
    else
      txt.draw(Bitmap(), at, CalcText, font, clBlack32);
  }

  const QPointF at(X0, Y0);
  if (BackGround == TBackground::bgColor) {
    if (Iscontur)
      txt.drawAndOutline(Bitmap(), at, CalcText, font, cw, CnColor, BackColor);
    else
      txt.draw(Bitmap(), at, CalcText, font, SetAlpha(BackColor, 255));
    return;
  }

  const gfx::PolyPolygon polys = txt.outlines(at, CalcText, font);
  if (BackGround == TBackground::bgGradient) {
    // A row outside the preset table leaves the caller's colours, as -1 does.
    if (GradIndex >= 0 && GradIndex < kGradientPresetRows) {
      if (Gradcolors.size() < size_t(kGradientPresetColours)) Gradcolors.resize(kGradientPresetColours);
      std::copy_n(GradientPresets.begin() + GradIndex * kGradientPresetColours, kGradientPresetColours,
                  Gradcolors.begin());
    }
    gfx::fill(Bitmap(), polys, gfx::GradientFill{Gradcolors, 45.0}, gfx::FillRule::NonZero, true, CnColor);
  } else {
    gfx::fill(Bitmap(), polys, gfx::PatternFill{&texture, QPointF(0, 0)}, gfx::FillRule::NonZero, true);
  }
  // The contour line here has no lower bound of one pixel.
  if (Iscontur)
    gfx::stroke(Bitmap(), polys, FontHeight * thick / 100, gfx::JoinStyle::Round, gfx::SolidFill{CnColor}, true);
}

void TstrLayer::offerh(double offeredh) {
  if (Bitmap().Height() <= 0 || !std::isfinite(offeredh)) return;
  const float q = float(Round(offeredh)) / float(Bitmap().Height());
  FontHeight = ClampFontHeight(Round(double(FontHeight) * double(q)));
}
