/*
 * Turns a stored style number into a gradient shape and paints a bitmap with it through a
 * temporary gradient object.
 */
#include "imaging/GradientStyle.h"

TGR32_GradientStyle GradientPainterStyle(int StyleValue) {
  if (StyleValue < 1 || StyleValue >= kGradientStyleValues) return gsDiagonalRB;
  return TGR32_GradientStyle(StyleValue - 1);
}

void PaintGradientStyle(TBitmap32& Dest, int StyleValue, TColor Color1, TColor Color2) {
  if (Dest.Width() <= 0 || Dest.Height() <= 0) return;
  TGR32_Gradient gradient;
  gradient.SetColor1(Color32FromColor(Color1));
  gradient.SetColor2(Color32FromColor(Color2));
  gradient.SetStyle(GradientPainterStyle(StyleValue));
  // Starting at 0, 0 makes Draw's resize keep Dest's size.
  gradient.Draw(Dest, TRect{0, 0, Dest.Width(), Dest.Height()});
}
