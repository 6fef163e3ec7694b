#include "imaging/strLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Math.h"
#include "platform/gfx/Blend.h"
#include "platform/gfx/ParallelRows.h"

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
  // A caption longer than a bitmap may be (a few hundred letters at the usual heights) keeps
  // what fits from its left; the rest is cut off rather than the whole caption lost. Only the
  // length is cut, and only for a caption of a line's height (at most a quarter of the largest
  // side, which keeps the bitmap within 256 MB): an absurd contour or shadow still draws nothing.
  constexpr double kMaxSide = TBitmap32::kMaxSide;
  FClipped = W > kMaxSide + 0.5 && H <= kMaxSide / 4;
  h = Round(std::min(H, kMaxSide + 1));
  w = FClipped ? TBitmap32::kMaxSide : Round(std::min(W, kMaxSide + 1));
  // Every pixel is set by the clearing below.
  if (!Bitmap().SetSizeForOverwrite(w, h)) {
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

  // The outlines once; the shadow is the same shapes moved by whole pixels (both origins are
  // rounded to whole pixels), so it is the letters' own coverage merged once more further on.
  gfx::PolyPolygon polys = txt.outlines(QPointF(X0, Y0), CalcText, font);
  const int32_t dx = isshadow ? Round(X0 + sx) - Round(X0) : 0, dy = isshadow ? Round(Y0 + sy) - Round(Y0) : 0;
  const bool fromCaption = isshadow && ShadowFollowsCaption(cw);
  // The shadow made from the caption's coverage takes it from pictures with a margin for the
  // anti-aliasing the bitmap's edge would cut off (painted from the outlines moved by it); the
  // shadow drawn again in black from pictures reaching where it is taken from.
  constexpr int32_t kMargin = 2;
  const int32_t m = fromCaption ? kMargin : 0;
  if (m) polys.offset(m, m);
  const TRect area = fromCaption ? TRect(0, 0, w + 2 * m, h + 2 * m)
                     : isshadow  ? TRect(std::min(0, -dx), std::min(0, -dy), std::max(w, w - dx), std::max(h, h - dy))
                                 : Bitmap().BoundsRect();
  gfx::PaintBatch batch(area);
  const TLetters letters = AddLetters(batch, polys, cw);
  const auto mergeLetters = [&](TBitmap32& target, int32_t ox, int32_t oy, int32_t y0, int32_t y1,
                                const TColor32* shade) {
    for (const gfx::PaintedShape* s : {letters.fill, letters.edge, letters.contour})
      if (s) s->mergeRows(target, ox, oy, y0, y1, shade);
  };
  // Merging is a pass over every pixel of every picture: the rows go to several cores, each row
  // merged in the one order.
  const int64_t mergeWork = int64_t(w) * 8;
  if (!isshadow) {
    batch.run();
    ParallelRows(h, mergeWork, [&](int32_t y0, int32_t y1) { mergeLetters(Bitmap(), 0, 0, y0, y1, nullptr); });
    return;
  }
  if (!fromCaption) {
    // Drawn in black beneath: where the letters' own colours are opaque their alpha is the
    // coverage, and the letters' pictures serve; otherwise the shapes are painted once more.
    const gfx::PaintedShape& fill = letters.opaque ? *letters.fill : batch.fill(polys, gfx::SolidFill{clBlack32});
    const gfx::PaintedShape* line = nullptr;
    if (Iscontur)
      line = letters.contour && letters.contourWidth == cw && CnColor.A() == 255
                 ? letters.contour
                 : &batch.stroke(polys, cw, gfx::JoinStyle::Round, gfx::SolidFill{clBlack32});
    batch.run();
    ParallelRows(h, mergeWork, [&](int32_t y0, int32_t y1) {
      fill.mergeRows(Bitmap(), dx, dy, y0, y1, &clBlack32);
      if (line) line->mergeRows(Bitmap(), dx, dy, y0, y1, &clBlack32);
      mergeLetters(Bitmap(), 0, 0, y0, y1, nullptr);
    });
    return;
  }
  // The caption on its own, then the shadow beneath it from the caption's coverage: the same
  // picture as drawing the text again in black underneath, at a fraction of the work.
  batch.run();
  ParallelRows(h, mergeWork, [&](int32_t y0, int32_t y1) {
    mergeLetters(Bitmap(), -m, -m, y0, y1, nullptr);
    // The coverage of these rows, moved to where the shadow falls.
    TBitmap32 shade;
    if (!shade.SetSize(w, y1 - y0)) return;
    mergeLetters(shade, dx - m, dy - m - y0, 0, y1 - y0, &clBlack32);
    for (int32_t y = y0; y < y1; ++y) {
      const TColor32* s = shade.ScanLine(y - y0);
      TColor32* d = Bitmap().ScanLine(y);
      for (int32_t x = 0; x < w; ++x) {
        const TColor32 ink = d[x];
        if (s[x].A() != 0 && ink.A() != 255) d[x] = MergeReg(ink, s[x]);
      }
    }
  });
}

bool TstrLayer::ShadowFollowsCaption(double cw) const {
  // The caption's alpha is then the coverage of letters and contour alone: opaque ink, and a
  // gradient's edge line lying inside a contour at least 4 pixels wide (it keeps within 2
  // pixels of the outline but at the tips of the sharpest corners, whose mitres reach up to 4),
  // so that at most its anti-aliased fringe and those tips differ.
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

TstrLayer::TLetters TstrLayer::AddLetters(gfx::PaintBatch& batch, const gfx::PolyPolygon& polys, double cw) const {
  TLetters out;
  if (BackGround == TBackground::bgColor) {
    const TColor32 colour = Iscontur ? BackColor : SetAlpha(BackColor, 255);
    out.fill = &batch.fill(polys, gfx::SolidFill{colour});
    out.opaque = colour.A() == 255;
    if (Iscontur) {
      out.contour = &batch.stroke(polys, cw, gfx::JoinStyle::Round, gfx::SolidFill{CnColor});
      out.contourWidth = cw;
    }
    return out;
  }
  if (BackGround == TBackground::bgGradient) {
    out.fill = &batch.fill(polys, gfx::GradientFill{Gradcolors, 45.0});
    out.opaque = !Gradcolors.empty() &&
                 std::all_of(Gradcolors.begin(), Gradcolors.end(), [](TColor32 c) { return c.A() == 255; });
  } else {
    // A texture may hold transparent pixels.
    out.fill = &batch.fill(polys, gfx::PatternFill{&texture, QPointF(0, 0)});
  }
  // The contour line here has no lower bound of one pixel.
  const double contour = Iscontur ? FontHeight * Finite(cnThick) / 100 : 0;
  // The gradient's one-pixel edge line (a texture has none) is left out where an opaque contour
  // of the same colour covers it: for a contour at least 2 (2 + sqrt(2)) wide on the whole, as
  // captions have always been drawn (only the mitred tips of the sharpest corners could show),
  // else contour by contour where the contour covers every pixel the line touches.
  if (BackGround == TBackground::bgGradient && CnColor.A() != 0) {
    const bool covered = Iscontur && CnColor.A() == 255;
    if (!covered || contour < kEdgeHiddenContour) {
      const gfx::PolyPolygon edges = covered ? gfx::EdgesShowingBeside(polys, contour) : polys;
      if (!edges.isEmpty()) out.edge = &batch.stroke(edges, 1.0, gfx::JoinStyle::Miter, gfx::SolidFill{CnColor});
    }
  }
  if (Iscontur) {
    out.contour = &batch.stroke(polys, contour, gfx::JoinStyle::Round, gfx::SolidFill{CnColor});
    out.contourWidth = contour;
  }
  return out;
}

void TstrLayer::offerh(double offeredh) {
  if (Bitmap().Height() <= 0 || !std::isfinite(offeredh)) return;
  const float q = float(Round(offeredh)) / float(Bitmap().Height());
  FontHeight = ClampFontHeight(Round(double(FontHeight) * double(q)));
}
