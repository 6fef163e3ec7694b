/*
 * Computes positions for the main window's bars, galleries and buttons from plain sizes. Each
 * function depends on its arguments alone, so calls need no order and share no state. Bars are
 * mostly laid out from the right edge, with a lower limit that keeps controls from sliding over
 * their left neighbours. In a narrow bar that limit wins, and controls may run past the right
 * edge.
 */
#include "app/MainLayout.h"

#include <algorithm>

#include "foundation/Helpers.h"

TGalleryColumns GalleryColumns(int GalleryWidth, int ScrollBarWidth, int ThumbWidth) {
  const int W = GalleryWidth - ScrollBarWidth - 4;
  // For a width of 320, a scroll bar of 17 and thumbnails of 96, W is 299 and n is 3; the 11 spare
  // pixels over 4 gaps give a border of 2.
  const int n = ThumbWidth > 0 && W > 0 ? W / ThumbWidth : 0;
  if (n > 0) return {(W % ThumbWidth) / (n + 1), -1};
  return {0, 1};
}

TPlayerBottomLayout PlayerBottomLayout(int BarWidth, int FullscreenWidth, int LabelWidth, int FrontWidth,
                                       int EditBigWidth) {
  TPlayerBottomLayout L;
  L.FullscreenLeft = std::max(BarWidth - FullscreenWidth - 8, 190);
  L.TimeBgWidth = LabelWidth + 8;
  L.TimeBgLeft = L.FullscreenLeft - 6 - L.TimeBgWidth;
  L.LabelLeft = L.TimeBgLeft + (L.TimeBgWidth - LabelWidth) / 2;
  L.FrontTop = 2;
  // Centred in the bar, unless that would overlap the time background by more than 8; never left
  // of 62.
  L.FrontLeft = std::max(std::min(L.TimeBgLeft - FrontWidth + 8, (BarWidth - FrontWidth) / 2), 62);
  L.EditBigLeft = L.FrontLeft + (FrontWidth - EditBigWidth) / 2;
  return L;
}

TPlayerTopLayout PlayerTopLayout(int BarWidth, int ProportionsRight, int StretchWidth, int SettingsWidth) {
  TPlayerTopLayout L;
  L.StretchLeft = std::max(BarWidth - SettingsWidth - StretchWidth - 12, ProportionsRight + 6);
  L.SettingsLeft = L.StretchLeft + StretchWidth + 6;
  return L;
}

TRect PreviewArea(int PanelWidth, int TopBarBottom, int BottomBarTop) {
  return TRect{2, TopBarBottom + 1, PanelWidth - 1, BottomBarTop - 1};
}

TRect PreviewRect(const TRect& Area, TPoint CanvasSize) {
  return FitRectAligned(Area, CanvasSize.X, CanvasSize.Y, kAlignCenter, kAlignCenter);
}

TOutputButtonsLayout OutputButtonsLayout(int PageWidth, int PageHeight, int ButtonWidth, const int Heights[4]) {
  TOutputButtonsLayout L;
  L.Left = (PageWidth - ButtonWidth) / 2;
  // The 24 is the three gaps of 8 between four buttons.
  L.Tops[0] = (PageHeight - Heights[0] - Heights[1] - Heights[2] - Heights[3] - 24) / 2;
  for (int i = 1; i < 4; ++i) L.Tops[i] = L.Tops[i - 1] + Heights[i - 1] + 8;
  return L;
}

int ThemeDeleteButtonLeft(int BarWidth, int DeleteWidth, int ApplyRight) {
  return std::max(BarWidth - DeleteWidth - 16, ApplyRight + 16);
}

TTemplateButtonsLayout TemplateButtonsLayout(int BarWidth, int AddRight, int NewWidth, int EditWidth, int DeleteWidth) {
  TTemplateButtonsLayout L;
  L.DeleteLeft = BarWidth - 8 - DeleteWidth;
  L.EditLeft = L.DeleteLeft - 8 - EditWidth;
  L.NewLeft = L.EditLeft - 8 - NewWidth;
  // With Add ending at 100 and NewLeft at 90, New moves to 108 and the others follow.
  if (L.NewLeft < AddRight + 8) {
    L.NewLeft = AddRight + 8;
    L.EditLeft = L.NewLeft + NewWidth + 8;
    L.DeleteLeft = L.EditLeft + EditWidth + 8;
  }
  return L;
}
