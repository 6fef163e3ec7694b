#include "imaging/strLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/core/Math.h"
#include "platform/gfx/Blend.h"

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
constexpr double kEdgeHiddenContour = 2 * (2 + std::numbers::sqrt2);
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

  if (BackGround == TBackground::bgGradient && GradIndex >= 0 && GradIndex < kGradientPresetRows) {
    // A row outside the preset table leaves the caller's colours, as -1 does.
    if (Gradcolors.size() < size_t(kGradientPresetColours)) Gradcolors.resize(kGradientPresetColours);
    std::copy_n(GradientPresets.begin() + GradIndex * kGradientPresetColours, kGradientPresetColours,
                Gradcolors.begin());
  }

  // The outlines once; the shadow's are the same moved by whole pixels (both origins are
  // rounded to whole pixels).
  gfx::PolyPolygon polys = txt.outlines(QPointF(X0, Y0), CalcText, font);
  const int32_t dx = Round(X0 + sx) - Round(X0), dy = Round(Y0 + sy) - Round(Y0);
  const bool fromCaption = isshadow && ShadowFollowsCaption(cw);
  if (isshadow && !fromCaption) {
    gfx::PolyPolygon shadow = polys;
    shadow.offset(dx, dy);
    gfx::fill(Bitmap(), shadow, gfx::SolidFill{clBlack32}, gfx::FillRule::NonZero, true);
    if (Iscontur) gfx::stroke(Bitmap(), shadow, cw, gfx::JoinStyle::Round, gfx::SolidFill{clBlack32}, true);
  }
  if (!fromCaption) {
    PaintLetters(Bitmap(), polys, cw);
    return;
  }
  // The caption on its own, with a margin for anti-aliasing that the bitmap's edge would cut
  // off, then the shadow made from its coverage: the same picture as drawing the text again in
  // black underneath, at a fraction of the work.
  constexpr int32_t kMargin = 2;
  TBitmap32 caption;
  if (!caption.SetSize(w + 2 * kMargin, h + 2 * kMargin)) {
    w = h = 0;
    Bitmap().Delete();
    return;
  }
  polys.offset(kMargin, kMargin);
  PaintLetters(caption, polys, cw);
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* c = caption.ScanLine(y + kMargin) + kMargin;
    const int32_t sy0 = y + kMargin - dy;
    const TColor32* s = sy0 >= 0 && sy0 < caption.Height() ? caption.ScanLine(sy0) : nullptr;
    TColor32* d = Bitmap().ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx0 = x + kMargin - dx;
      const uint8_t shade = s && sx0 >= 0 && sx0 < caption.Width() ? s[sx0].A() : 0;
      const TColor32 ink = c[x];
      d[x] = shade == 0 || ink.A() == 255 ? ink : MergeReg(ink, Color32(0, 0, 0, shade));
    }
  }
}

bool TstrLayer::ShadowFollowsCaption(double cw) const {
  // The caption's alpha is then the coverage of letters and contour alone: opaque ink, and a
  // gradient's edge line lying inside a contour at least 4 pixels wide (its mitred corners
  // reach 2 pixels from the outline), so that at most its anti-aliased fringe differs.
  if (Iscontur && CnColor.A() != 255) return false;
  switch (BackGround) {
    case TBackground::bgColor:
      return !Iscontur || BackColor.A() == 255;
    case TBackground::bgGradient:
      if (!Iscontur || CnColor.A() != 255 || FontHeight * Finite(cnThick) / 100 < 4 || cw < 4) return false;
      return std::all_of(Gradcolors.begin(), Gradcolors.end(), [](TColor32 c) { return c.A() == 255; });
    case TBackground::bgTexture:
      break;  // a texture may hold transparent pixels
  }
  return false;
}

void TstrLayer::PaintLetters(TBitmap32& target, const gfx::PolyPolygon& polys, double cw) {
  if (BackGround == TBackground::bgColor) {
    if (Iscontur) {
      gfx::fill(target, polys, gfx::SolidFill{BackColor}, gfx::FillRule::NonZero, true);
      gfx::stroke(target, polys, cw, gfx::JoinStyle::Round, gfx::SolidFill{CnColor}, true);
    } else {
      gfx::fill(target, polys, gfx::SolidFill{SetAlpha(BackColor, 255)}, gfx::FillRule::NonZero, true);
    }
    return;
  }
  // The contour line here has no lower bound of one pixel. The gradient's one-pixel edge line
  // (a texture has none) is left out where an opaque contour of the same colour covers every
  // pixel it touches: its mitred corners reach 2 pixels from the outline, the far corner of a
  // pixel it touches 2 + sqrt(2).
  const double contour = Iscontur ? FontHeight * Finite(cnThick) / 100 : 0;
  const std::optional<TColor32> edge =
      contour >= kEdgeHiddenContour && CnColor.A() == 255 ? std::nullopt : std::optional<TColor32>(CnColor);
  if (BackGround == TBackground::bgGradient)
    gfx::fill(target, polys, gfx::GradientFill{Gradcolors, 45.0}, gfx::FillRule::NonZero, true, edge);
  else
    gfx::fill(target, polys, gfx::PatternFill{&texture, QPointF(0, 0)}, gfx::FillRule::NonZero, true);
  if (Iscontur) gfx::stroke(target, polys, contour, gfx::JoinStyle::Round, gfx::SolidFill{CnColor}, true);
}

void TstrLayer::offerh(double offeredh) {
  if (Bitmap().Height() <= 0 || !std::isfinite(offeredh)) return;
  const float q = float(Round(offeredh)) / float(Bitmap().Height());
  FontHeight = ClampFontHeight(Round(double(FontHeight) * double(q)));
}
