/*
 * Computes the numbers behind slide editing: zoom parsing and fitting, moving and resizing
 * rectangles, picture placement, and labels chosen from pixel sizes. The functions keep no state
 * between calls, so they can be called in any order. Rectangle arithmetic runs in double and is
 * narrowed to float only when a result is stored.
 */
#include "editors/SlideEditGeometry.h"

#include <algorithm>

#include "foundation/Texts.h"
#include "platform/core/Math.h"

TZoomText ApplyZoomText(const QString& Text, double CurrentScale) {
  TZoomText Result;
  Result.Scale = CurrentScale;
  QString Digits = Text;
  Digits.remove(QLatin1Char('%')).remove(QLatin1Char(' '));
  // Blank input, or just "%", returns before Rewrite is set, with the current scale kept.
  if (Digits.isEmpty()) return Result;
  bool Ok = false;
  int Value = Digits.toInt(&Ok);
  // Text that is no int, overflow included, joins the out-of-range path and shows the current
  // scale again.
  if (!Ok) Value = -1;
  Result.Rewrite = true;
  if (Value >= 1 && Value <= 2000) {
    Result.Changes = true;
    Result.Scale = Value / 100.0;
  } else {
    Value = Round(CurrentScale * 100);
  }
  Result.Shown = QString::number(Value) + QLatin1Char('%');
  // The caret lands just before the percent sign: "150%" gives 3.
  Result.Caret = int(Result.Shown.size()) - 1;
  return Result;
}

double FitCanvasScale(int ViewWidth, int ViewClientHeight, int CanvasWidth, int CanvasHeight) {
  if (CanvasWidth <= 0 || CanvasHeight <= 0) return 0;
  double Scale = double(ViewWidth - 12) / CanvasWidth;
  // Width is tried first, and height takes over only if the canvas would be too tall. A 1012 by
  // 512 view of a 1600 by 1200 canvas gives 0.625, but 750 exceeds 500, so the result is 500/1200.
  if (ViewClientHeight - 12 < CanvasHeight * Scale) Scale = double(ViewClientHeight - 12) / CanvasHeight;
  return Scale;
}

TFloatRect QuarterTurn(const TFloatRect& Rect) {
  const double Cx = (double(Rect.Left) + Rect.Right) / 2, Cy = (double(Rect.Top) + Rect.Bottom) / 2;
  // Half-width and half-height swap around a fixed centre: (0, 0, 100, 40) becomes (30, -30, 70,
  // 70).
  const double Hw = (double(Rect.Bottom) - Rect.Top) / 2, Hh = (double(Rect.Right) - Rect.Left) / 2;
  return FloatRect(float(Cx - Hw), float(Cy - Hh), float(Cx + Hw), float(Cy + Hh));
}

// Moves step by 4% of the canvas, while resizing shifts each edge by 2% of the rectangle's own
// size. On false, NewRect is left untouched.
bool PlacePhotoRect(int Tag, const TFloatRect& Rect, int CanvasWidth, int CanvasHeight, TFloatRect& NewRect) {
  const double L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  const double Dx = 0.04 * CanvasWidth, Dy = 0.04 * CanvasHeight;
  const double Gx = 0.02 * (R - L), Gy = 0.02 * (B - T);
  auto Make = [&](double l, double t, double r, double b) {
    NewRect = FloatRect(float(l), float(t), float(r), float(b));
    return true;
  };
  switch (Tag) {
    case 1:
      return Make(L - Dx, T, R - Dx, B);
    case 2:
      return Make(L + Dx, T, R + Dx, B);
    case 3:  // down the canvas
      return Make(L, T + Dy, R, B + Dy);
    case 4:  // up the canvas
      return Make(L, T - Dy, R, B - Dy);
    case 5:
      return Make(L - Gx, T - Gy, R + Gx, B + Gy);
    case 6:
      // The size after shrinking is what counts: a side of 16 would become 15.36, so the step is
      // refused.
      if ((R - Gx) - (L + Gx) < 16 || (B - Gy) - (T + Gy) < 16) return false;
      return Make(L + Gx, T + Gy, R - Gx, B - Gy);
    case 7:
    case 8:
      // Both turn directions give the same upright bounds, so the tags share one result.
      NewRect = QuarterTurn(Rect);
      return true;
    default:
      return false;
  }
}

TFloatRect KeepProportions(const TFloatRect& Old, const TFloatRect& New, TRBDragState DragState) {
  const double W0 = double(Old.Right) - Old.Left, H0 = double(Old.Bottom) - Old.Top;
  TFloatRect R = New;
  // Without a positive old size there is no ratio to keep, and New is returned as is.
  if (W0 <= 0 || H0 <= 0) return R;
  switch (DragState) {
    case TRBDragState::dsSizeL:
    case TRBDragState::dsSizeR:
    case TRBDragState::dsSizeBL:
    case TRBDragState::dsSizeBR: {
      // Width decides and the top edge stays: 200 by 100 widened to 300 becomes 150 high.
      const double h = (double(R.Right) - R.Left) * H0 / W0;
      R.Bottom = float(R.Top + h);
      break;
    }
    case TRBDragState::dsSizeT:
    case TRBDragState::dsSizeB: {
      const double w = W0 * (double(R.Bottom) - R.Top) / H0;
      R.Right = float(R.Left + w);
      break;
    }
    case TRBDragState::dsSizeTL:
    case TRBDragState::dsSizeTR: {
      const double h = (double(R.Right) - R.Left) * H0 / W0;
      // For the top corners the bottom edge is the anchor, so the top absorbs the height change.
      R.Top = float(R.Bottom - h);
      break;
    }
    case TRBDragState::dsMove:
    case TRBDragState::dsNone:
      break;
  }
  return R;
}

namespace {

TFloatRect ScaledCentred(int PictureWidth, int PictureHeight, const TFloatRect& Box, bool Cover) {
  if (PictureWidth <= 0 || PictureHeight <= 0) return Box;
  const double Bw = double(Box.Right) - Box.Left, Bh = double(Box.Bottom) - Box.Top;
  const double Fx = Bw / PictureWidth, Fy = Bh / PictureHeight;
  // The larger factor fills the box and may overhang it; the smaller stays inside. A 100 by 100
  // picture in a 200 by 100 box gets 2 or 1.
  const double K = Cover ? std::max(Fx, Fy) : std::min(Fx, Fy);
  const double W = PictureWidth * K, H = PictureHeight * K;
  const double L = Box.Left + (Bw - W) / 2, T = Box.Top + (Bh - H) / 2;
  return FloatRect(float(L), float(T), float(L + W), float(T + H));
}

}  // namespace

TFloatRect CoverRect(int PictureWidth, int PictureHeight, int CanvasWidth, int CanvasHeight) {
  return ScaledCentred(PictureWidth, PictureHeight, FloatRect(0, 0, float(CanvasWidth), float(CanvasHeight)), true);
}

TFloatRect FitInsideRect(int PictureWidth, int PictureHeight, const TFloatRect& Box) {
  return ScaledCentred(PictureWidth, PictureHeight, Box, false);
}

QString QualityVerdict(int SourceWidth, int SourceHeight) {
  // The order matters, as sizes passing this test also pass the next one.
  if (SourceWidth >= 1920 && SourceHeight >= 1080) return QStringLiteral(": Full HD");
  if (SourceWidth >= 1080 && SourceHeight >= 720) return QStringLiteral(": HD Ready");
  if (SourceWidth < 600 || SourceHeight < 400) return QStringLiteral(": ") + CAPTION_NO_DVD_QUALITY;
  return QStringLiteral(": DVD");
}

// Heights must match exactly: 1068 gives sp15_10, but 1067 returns Otherwise.
TScreenProportion PreviewProportion(int CanvasH, TScreenProportion Otherwise) {
  switch (CanvasH) {
    case 900:
      return sp16_9;
    case 960:
      return sp15_9;
    case 1000:
      return sp16_10;
    case 1068:
      return sp15_10;
    case 1200:
      return sp4_3;
    case 1280:
      return sp5_4;
    default:
      return Otherwise;
  }
}
