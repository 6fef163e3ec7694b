/*
 * Turns a snapshot of the main window into a list of command states, and numbers into the texts
 * the window displays. No function here keeps state between calls, so equal input gives equal
 * output as long as the language texts stay the same. NavigationStates pushes its entries in a
 * fixed order, and NavigationStateNames reads the names back from that same list, so the two can't
 * drift apart. The proportion functions look their answers up in tables indexed by the enum's
 * value.
 */
#include "app/CommandState.h"

#include "app/TransitionGalleries.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"

// Every entry is pushed whatever the input, so only the flags vary, never the names or their
// order. Results needed again are kept in locals such as Del and Save, which already include the
// Workspace condition.
std::vector<TCommandState> NavigationStates(const TCommandInputs& In) {
  const bool W = In.Workspace;
  const int S = In.Slides;
  const int Items = int(In.BrowserTags.size());
  // An index outside the list gives 0, which is none of the four browser tags, so callers may pass
  // -1 or index an empty list.
  const auto TagAt = [&](int i) { return i >= 0 && i < Items ? In.BrowserTags[size_t(i)] : 0; };

  std::vector<TCommandState> Out;
  // Returns the flag it stored, so one expression can both add an entry and name its condition for
  // later ones.
  const auto Set = [&](const char* Name, bool Enabled, bool Checked = false) {
    Out.push_back({Name, Enabled, Checked});
    return Enabled;
  };
  const auto Same = [&](std::initializer_list<const char*> Names, bool Enabled) {
    for (const char* n : Names) Set(n, Enabled);
  };

  Set("BackButton", In.NavigationIndex > 0);
  // With no history the test is 0 < -1 and the button stays off; with three entries it is on at
  // indexes 0 and 1.
  Set("NextButton", In.NavigationIndex < In.NavigationCount - 1);
  const bool Add =
      Set("AddButton", Items > 0 && In.ImageIndex != -1 && TagAt(In.ImageIndex) == kBrowserPictureTag && W);
  const bool Del = Set("DeleteButton", In.SelectedFrames > 0 && W);
  // Only the last tag is read, so this relies on pictures coming after folders: tags 1, 2, 3, 3
  // enable it, tags 1, 2 do not.
  const bool AddAll = Set("AddAllButton", Items > 0 && TagAt(Items - 1) == kBrowserPictureTag && W);
  const bool DelAll = Set("DelAllButton", In.Frames > 0 && W);
  Set("ClearSlidesItem2", DelAll);
  const bool ThemeOn = Del && In.Theme;
  // The check mark needs the entry to be enabled too, so it is never shown on a disabled one.
  Set("ShowThemeItem", ThemeOn, ThemeOn && In.SelectedThemeEnabled);
  const bool Save = Set("ButtonSave1", S > 0 && W);
  Same({"ButtonSave2", "ButtonSave3", "ButtonSave4"}, Save);
  const int Page = In.EffectPage;
  // The range test must stay in front, because EffectSelected has just three elements.
  const bool GallerySelected = Page >= 0 && Page < 3 && In.EffectSelected[Page] != -1;
  Set("ApplyEffectButton", GallerySelected && S > 0 && W);
  Set("ButtonRandomTransitions", S > 0 && W);
  Same({"AddTemplateButton", "EditTemplateButton", "DeleteTemplatelButton"}, In.TemplateSelected != -1 && W);
  // The browser's two rotate entries are left out of the menu, so they have no state.
  Same({"AddItem1", "OpenImageItem", "EditImageItem"}, Add);
  Same({"AddItem2", "SelectAllItem"}, AddAll);
  Set("DeselectItem", In.BrowserSelected > 0 && W);
  Set("DeleteFileItem", In.ImageIndex != -1 && TagAt(In.ImageIndex) != kBrowserParentTag && W);
  Set("EditItem1", (S > 0 || In.Clipboard) && W);
  Same({"CutSlideItem1", "CopySlideItem1"}, Del);
  Set("PasteSlideitem1", In.Clipboard && W);
  Set("ViewItem3", Save && In.FrameIndex != -1);
  Same({"TimeDelayItem1", "EffectDelayItem1", "EditSlideItem", "DeleteSlideItem", "StretchItem1", "StretchItem2"}, Del);
  const bool Move = In.SelectedFrames > 0 && W;
  Same({"MoveBeginItem", "MoveEndItem"}, Move);
  Same({"DuplicateItem1", "EditSlideItem2"}, Del);
  Same({"AddImageItem2", "ItemPasteEmpty1"}, W);
  Same({"StretchItem3", "StretchItem4"}, Del);
  Same({"MoveBeginItem2", "MoveEndItem2"}, Move);
  Same({"TimeDelayItem2", "EffectDelayItem2"}, Del);
  Set("ShowThemeItem2", ThemeOn, ThemeOn && In.SelectedThemeEnabled);
  Same({"ItemDelSlide", "ItemCutSlide", "ItemCopySlide", "ItemDoubleSlide"}, Del);
  Set("ItemClearSlides", DelAll);
  Set("ItemPasteSlide", In.Clipboard);
  Same({"ItemThemeSelect", "ItemSettings1", "ItemSettings2", "ItemSettings3", "ItemSettings4"}, W);
  Set("ItemView", Save);
  Set("ItemViewFromSlide", Save && In.FrameIndex != -1);
  Set("ItemThemeDelete", In.Theme);
  Same({"ItemStretchAll", "ItemFitAll"}, Save);
  Same({"ItemSaveProject", "ItemSaveProjectAs"}, W);
  Same({"ItemSaveExe", "ItemSaveScr", "ItemSaveDvd", "ItemSaveVideo"}, Save);
  Set("SettingsItem", W);
  // EditSlideItem is enabled exactly when DeleteButton is.
  Set("ButtonEditSlideBig", Del && (In.PreviewCode == 2 || In.PreviewCode == 3));
  Set("ButtonFullscreen", In.PreviewHasPicture || In.PreviewCode == 4 || In.Playing);
  Same({"ButtonPlay", "ButtonStop"}, S > 0);
  Same({"ItemFaceDetect", "MainFaceDetect"}, Del);
  return Out;
}

QStringList NavigationStateNames() {
  QStringList Names;
  // Default inputs are enough, as the names don't depend on them.
  for (const TCommandState& s : NavigationStates({})) Names << QString::fromLatin1(s.Name);
  return Names;
}

TDurationTexts DurationTexts(int64_t TotalMs, int64_t StartMs, int Slides, int BarWidth) {
  // Both format flags come from the total and are used for the start as well, so the two times
  // match in form. A total of 3600000 ms sets both flags, and a start of 5000 ms is then formatted
  // with them too.
  const bool Hours = TotalMs >= 3600000;
  const bool Pad = TotalMs >= 600000;
  TDurationTexts T;
  // Set before the test for slides, so an empty show also gets its hint.
  T.Hint = FormatDurationMs(TotalMs, false, Hours, Pad);
  const bool Wide = BarWidth >= 370;
  if (Slides <= 0) {
    T.Label = Wide ? QStringLiteral("0:00 / 0:00") : QStringLiteral("0:00");
    return T;
  }
  const QString P = FormatDurationMs(StartMs, false, Hours, Pad);
  // A bar 370 wide shows start and total; at 369 only the start remains.
  T.Label = Wide ? P + QStringLiteral(" / ") + T.Hint : P;
  return T;
}

namespace {
// A language text with "%d" placeholders filled in order (texts come from language files, so
// they are never handed to a format routine).
QString FillNumbers(QString Text, std::initializer_list<int> Values) {
  // The search resumes after each inserted number. With 3 and 10, "%d из %d" becomes "3 из %d" and
  // then "3 из 10". Values without a placeholder are dropped, and placeholders without a value
  // stay in the text.
  qsizetype From = 0;
  for (int v : Values) {
    const qsizetype At = Text.indexOf(QStringLiteral("%d"), From);
    if (At < 0) break;
    const QString n = QString::number(v);
    Text.replace(At, 2, n);
    From = At + n.size();
  }
  return Text;
}
}  // namespace

QString StatusBarText(int Slides, int FrameIndex) {
  if (Slides <= 0) return CAPTION_COUNT_NULL;
  // FrameIndex counts from zero while the text counts from one, so index 2 of 10 slides reads as 3
  // and 10.
  if (FrameIndex >= 0) return FillNumbers(CAPTION_STATUS_SLIDE, {FrameIndex + 1, Slides});
  return FillNumbers(CAPTION_TOTAL_SLIDES, {Slides});
}

QString ProportionCaption(TScreenProportion P) {
  static const char* const Captions[] = {"4:3", "5:4", "16:9", "16:10", "15:9", "15:10"};
  // The table follows the order of the enum's values, as do those of the next two functions. A new
  // proportion needs an entry in all three and a higher bound; a value out of range falls back to
  // the first entry.
  const int i = int(P);
  return QString::fromLatin1(i >= 0 && i < 6 ? Captions[i] : Captions[0]);
}

TPoint ProportionRatio(TScreenProportion P) {
  static const TPoint Ratios[] = {{4, 3}, {5, 4}, {16, 9}, {16, 10}, {15, 9}, {15, 10}};
  const int i = int(P);
  return Ratios[i >= 0 && i < 6 ? i : 0];
}

double ProportionHeightRatio(TScreenProportion P) {
  // 15:10 is kept at 0.666, as the preview window has always drawn it.
  static const double Ratios[] = {0.75, 0.8, 0.5625, 0.625, 0.6, 0.666};
  const int i = int(P);
  return Ratios[i >= 0 && i < 6 ? i : 0];
}

// An empty path and a lone "/" come back unchanged, "/a" becomes "/a/", and a path ending in a
// backslash counts as finished.
QString FolderWithSeparator(const QString& Path) {
  if (Path.size() > 1 && !Path.endsWith(QLatin1Char('/')) && !Path.endsWith(QLatin1Char('\\')))
    return Path + QLatin1Char('/');
  return Path;
}

TEffectSelection EffectSelectionFor(int EffectIndex, int EffectMask, bool Effect2Passes) {
  return GalleryItemOf({EffectIndex, EffectMask, Effect2Passes});
}

QString ApplicationTitle(const QString& ProjectName, const QString& ProductName) {
  return ProjectName + QStringLiteral(" - ") + ProductName;
}
