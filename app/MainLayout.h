#pragma once
// The main window's resize rules as functions of sizes only, so every rule can be checked
// without a window; the handlers of TMainForm read the sizes, call these and apply the result.

#include "platform/core/Types.h"

// A gallery's columns: W := width - scroll-bar width - 4, n := W div thumbnail width; with n > 0
// the spare pixels spread over the n + 1 gaps and the grid fills itself (-1), else one column
// without border.
struct TGalleryColumns {
  int Border = 0;
  int GridWidth = -1;
  friend bool operator==(const TGalleryColumns&, const TGalleryColumns&) = default;
};
TGalleryColumns GalleryColumns(int GalleryWidth, int ScrollBarWidth, int ThumbWidth);

// The player bar below the preview.
struct TPlayerBottomLayout {
  int FullscreenLeft = 0;
  int TimeBgLeft = 0, TimeBgWidth = 0;
  int LabelLeft = 0;  // centred on the time background
  int FrontLeft = 0, FrontTop = 2;
  int EditBigLeft = 0;  // centred on the front picture
  friend bool operator==(const TPlayerBottomLayout&, const TPlayerBottomLayout&) = default;
};
TPlayerBottomLayout PlayerBottomLayout(int BarWidth, int FullscreenWidth, int LabelWidth, int FrontWidth,
                                       int EditBigWidth);

// The bar above the preview: where the placement and settings buttons go.
struct TPlayerTopLayout {
  int StretchLeft = 0;
  int SettingsLeft = 0;
  friend bool operator==(const TPlayerTopLayout&, const TPlayerTopLayout&) = default;
};
TPlayerTopLayout PlayerTopLayout(int BarWidth, int ProportionsRight, int StretchWidth, int SettingsWidth);

// The preview's place in the right-hand panel: the area between the two bars, and the largest
// rectangle of the canvas shape centred in it.
TRect PreviewArea(int PanelWidth, int TopBarBottom, int BottomBarTop);
TRect PreviewRect(const TRect& Area, TPoint CanvasSize);

// The output tab's four buttons, stacked 8 apart and centred: their common left and the tops.
struct TOutputButtonsLayout {
  int Left = 0;
  int Tops[4] = {0, 0, 0, 0};
  friend bool operator==(const TOutputButtonsLayout&, const TOutputButtonsLayout&) = default;
};
TOutputButtonsLayout OutputButtonsLayout(int PageWidth, int PageHeight, int ButtonWidth, const int Heights[4]);

// The theme bar: the remove button's left.
int ThemeDeleteButtonLeft(int BarWidth, int DeleteWidth, int ApplyRight);

// The title-slide bar: New, Edit and Delete from the right, 8 apart; laid out left to right
// from 8 right of Add when New would come closer than 8 to it.
struct TTemplateButtonsLayout {
  int NewLeft = 0, EditLeft = 0, DeleteLeft = 0;
  friend bool operator==(const TTemplateButtonsLayout&, const TTemplateButtonsLayout&) = default;
};
TTemplateButtonsLayout TemplateButtonsLayout(int BarWidth, int AddRight, int NewWidth, int EditWidth, int DeleteWidth);

// A child of width W centred in a parent of width ParentWidth.
inline int CenteredLeft(int ParentWidth, int W) { return (ParentWidth - W) / 2; }

// The left splitter refuses a size below 250 while a transition runs on the preview.
inline bool SplitterLeftCanResize(int NewSize, bool TransitionRunning) { return !(TransitionRunning && NewSize < 250); }
