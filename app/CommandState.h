#pragma once
// The enabled state of every command of the main window, computed from one record of what the
// window shows, in the order the window applies them; and the texts of the refresh routines.
// Pure: the window gathers the record, calls these and sets its controls from the result.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "show/ShowTypes.h"

// Browser item tags.
inline constexpr int kBrowserParentTag = 1;  // "<..>"
inline constexpr int kBrowserFolderTag = 2;
inline constexpr int kBrowserPictureTag = 3;
inline constexpr int kBrowserFolderDoneTag = 4;  // a sub-folder whose thumbnail is made

struct TCommandInputs {
  bool Workspace = true;  // MainPanel shown (no start page)
  int Slides = 0;
  int Frames = 0;                     // storyboard frames
  int FrameIndex = -1;                // selected frame
  int SelectedFrames = 0;             // IsSelect
  bool SelectedThemeEnabled = false;  // ThemeEnabled of the selected slide
  bool Clipboard = false;
  bool Theme = false;
  std::vector<int> BrowserTags;  // tag of each browser item, in order
  int ImageIndex = -1;           // pressed browser item
  int BrowserSelected = 0;       // browser multi-selection count
  int NavigationIndex = 0;
  int NavigationCount = 0;
  int EffectPage = 0;                    // active page of EffectPages
  int EffectSelected[3] = {-1, -1, -1};  // selected item of EffectBrowser1..3
  int TemplateSelected = -1;             // BrowserTemplates
  bool PreviewHasPicture = false;
  int PreviewCode = 0;
  bool Playing = false;
};

struct TCommandState {
  const char* Name;
  bool Enabled;
  bool Checked;  // meaningful for ShowThemeItem and ShowThemeItem2 only
  friend bool operator==(const TCommandState& a, const TCommandState& b) {
    return QString::fromLatin1(a.Name) == QString::fromLatin1(b.Name) && a.Enabled == b.Enabled &&
           a.Checked == b.Checked;
  }
};

// Every control and menu item of the state table, in table order.
std::vector<TCommandState> NavigationStates(const TCommandInputs& In);
// The names alone, in the same order.
QStringList NavigationStateNames();

// The duration label (LabelTime) and its hint from the show's length, the selected slide's
// start and the player bar's width.
struct TDurationTexts {
  QString Label;
  QString Hint;
  friend bool operator==(const TDurationTexts&, const TDurationTexts&) = default;
};
TDurationTexts DurationTexts(int64_t TotalMs, int64_t StartMs, int Slides, int BarWidth);

// "Слайд: 3 из 10", "Всего слайдов 10" or "Добавьте слайды в проект...".
QString StatusBarText(int Slides, int FrameIndex);

// The proportion button's caption ("4:3" ...) and the storyboard cell ratio of a proportion.
QString ProportionCaption(TScreenProportion Proportion);
TPoint ProportionRatio(TScreenProportion Proportion);
// Height-to-width ratio of the preview window (0.75 ... 0.666).
double ProportionHeightRatio(TScreenProportion Proportion);

// The folder of UpdateFontBottomText: a path longer than one character gets "/" unless it
// already ends in a separator.
QString FolderWithSeparator(const QString& Path);

// Which gallery and item show a slide's transition: gallery 0..2 of EffectBrowser1..3.
struct TEffectSelection {
  int Gallery = 0;
  int Item = -1;
  friend bool operator==(const TEffectSelection&, const TEffectSelection&) = default;
};
TEffectSelection EffectSelectionFor(int EffectIndex, int EffectMask, bool Effect2Passes);

// The window's title: project name + " - " + product name.
QString ApplicationTitle(const QString& ProjectName, const QString& ProductName);
