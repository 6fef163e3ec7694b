/*
 * Checks the window's layout arithmetic, its label texts, the command state table and the file
 * dialog filters with worked numbers, without building a window. The functions under test take
 * plain numbers, strings or records and return values compared as a whole, mostly in a loop over a
 * table of cases. The command states start from one record with everything available, and each
 * case alters a copy of it. Sizes are in pixels and durations in milliseconds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include "app/CommandState.h"
#include "app/FileDialogRecords.h"
#include "app/MainLayout.h"
#include "foundation/Texts.h"
#include "platform/ui/FileDialogs.h"

namespace {

// W is the width less the bar and 4 more: 600 - 17 - 4 = 579. Four thumbnails of 140 leave 19, and
// 19 over 5 gaps rounds down to the 3 expected as the first number. Widths 160 and 161 give W 139
// and 140, one on each side of the point where a thumbnail just fits.
TEST(MainLayout, GalleryColumns) {
  struct TCase {
    int Width, Bar, Thumb;
    TGalleryColumns Want;
  };
  const TCase Cases[] = {
      {600, 17, 140, {3, -1}},  // W 579: 4 columns, 19 spare over 5 gaps
      {160, 17, 140, {0, 1}},   // narrower than one thumbnail plus bar: one column, no border
      {161, 17, 140, {0, -1}},  // W 140: exactly one
      {305, 17, 140, {1, -1}},  // W 284: 2 columns, 4 spare over 3 gaps
      {0, 17, 113, {0, 1}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(GalleryColumns(C.Width, C.Bar, C.Thumb), C.Want) << C.Width;
}

TEST(MainLayout, PlayerBars) {
  // Wide bar: full-screen button 8 from the right, the time 6 left of it, the edit button centred.
  TPlayerBottomLayout L = PlayerBottomLayout(600, 36, 80, 72, 64);
  // 600 - 36 - 8 = 556. The time background is the text width 80 plus 8, so it starts at 556 - 6 -
  // 88 = 462, with its label 4 further in.
  EXPECT_EQ(L.FullscreenLeft, 556);
  EXPECT_EQ(L.TimeBgWidth, 88);
  EXPECT_EQ(L.TimeBgLeft, 462);
  EXPECT_EQ(L.LabelLeft, 466);
  EXPECT_EQ(L.FrontLeft, 264);  // min(462 - 72 + 8, 264) = 264
  EXPECT_EQ(L.EditBigLeft, 268);
  EXPECT_EQ(L.FrontTop, 2);
  // Narrow bar: the full-screen button never left of 190, the front never left of 62.
  L = PlayerBottomLayout(150, 36, 40, 72, 64);
  // 150 - 36 - 8 would give 106, which the lower limit raises to 190. The time is then placed from
  // the raised value, with a background of 40 + 8 = 48.
  EXPECT_EQ(L.FullscreenLeft, 190);
  EXPECT_EQ(L.TimeBgLeft, 190 - 6 - 48);
  // The centred position (150 - 72) / 2 = 39 is smaller than 136 - 72 + 8 = 72, and the lower
  // limit lifts it to 62.
  EXPECT_EQ(L.FrontLeft, 62);

  // With room, both parts are set from the right, 6 apart: 500 - 130 - 6 = 364, then 364 - 120 - 6
  // = 238. At width 200 that would run into the first 78, so they go from the left instead: 78 + 6
  // = 84, then 84 + 120 + 6 = 210.
  EXPECT_EQ(PlayerTopLayout(500, 78, 120, 130), (TPlayerTopLayout{238, 364}));
  EXPECT_EQ(PlayerTopLayout(200, 78, 120, 130), (TPlayerTopLayout{84, 210}));
}

TEST(MainLayout, PreviewKeepsTheCanvasShape) {
  const TRect Area = PreviewArea(400, 49, 300);
  EXPECT_EQ(Area, (TRect{2, 50, 399, 299}));
  // The area is 397 wide and 249 high. At 16:9 the full width needs a height of about 223, so the
  // width is the limit and the spare height is shared above and below.
  const TRect R = PreviewRect(Area, {1600, 900});
  EXPECT_EQ(R.Width(), 397);
  // Whole pixels cannot meet the ratio exactly: 397 / 223 is about 1.780 against 1.778, hence the
  // tolerance.
  EXPECT_NEAR(double(R.Width()) / R.Height(), 16.0 / 9.0, 0.01);
  EXPECT_EQ(R.Left, 2);
  EXPECT_EQ(R.Top + R.Height() / 2, Area.Top + Area.Height() / 2);
}

TEST(MainLayout, OutputThemeAndTemplateBars) {
  const int H[4] = {70, 70, 70, 70};
  // The left edge centres 527 in 600: 73 / 2 rounds down to 36. Four heights of 70 and three gaps
  // of 8 take 304 of 500, so the first top is 98 and each next one lies 78 lower.
  const TOutputButtonsLayout O = OutputButtonsLayout(600, 500, 527, H);
  EXPECT_EQ(O.Left, 36);
  EXPECT_EQ(O.Tops[0], (500 - 280 - 24) / 2);
  EXPECT_EQ(O.Tops[3], O.Tops[0] + 3 * 78);

  // The button stands 16 in from the right, 500 - 150 - 16 = 334, but no further left than 170 +
  // 16 = 186. At width 300 the first rule would give 134, so the second one applies.
  EXPECT_EQ(ThemeDeleteButtonLeft(500, 150, 170), 334);
  EXPECT_EQ(ThemeDeleteButtonLeft(300, 150, 170), 186);

  // Room enough: from the right, 8 apart.
  EXPECT_EQ(TemplateButtonsLayout(600, 160, 70, 70, 70), (TTemplateButtonsLayout{366, 444, 522}));
  // Too narrow: left to right from 8 right of Add.
  EXPECT_EQ(TemplateButtonsLayout(300, 160, 70, 70, 70), (TTemplateButtonsLayout{168, 246, 324}));
  // The limit of 250 is inclusive and counts only when the second argument is true; with false
  // even 100 is accepted.
  EXPECT_FALSE(SplitterLeftCanResize(249, true));
  EXPECT_TRUE(SplitterLeftCanResize(250, true));
  EXPECT_TRUE(SplitterLeftCanResize(100, false));
}

TEST(RefreshTexts, DurationLabel) {
  struct TCase {
    int64_t Total, Start;
    int Slides, Bar;
    const char* Label;
    const char* Hint;
  };
  // 599000 ms gives "9:59" and 600000 ms gives "10:00". The start time follows the total's form:
  // 90000 ms reads "01:30" beside a ten-minute total, while a start of 0 beside "9:59" reads
  // "0:00". A bar of 369 drops the total from the label, and the hint still carries it.
  const TCase Cases[] = {
      {61 * 60000, 61 * 60000, 5, 400, "1:01:00 / 1:01:00", "1:01:00"},
      {9 * 60000 + 59000, 0, 5, 400, "0:00 / 9:59", "9:59"},
      {10 * 60000, 90000, 5, 400, "01:30 / 10:00", "10:00"},
      {10 * 60000, 90000, 5, 369, "01:30", "10:00"},
      {0, 0, 0, 400, "0:00 / 0:00", "0:00"},
      {0, 0, 0, 300, "0:00", "0:00"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(DurationTexts(C.Total, C.Start, C.Slides, C.Bar),
              (TDurationTexts{QString::fromLatin1(C.Label), QString::fromLatin1(C.Hint)}))
        << C.Label;
}

TEST(RefreshTexts, StatusProportionFolderTitle) {
  // The index counts from 0 and the text from 1, so index 2 reads as slide 3. Index -1 means no
  // current slide and gives the total, or the prompt to add slides when there are none.
  EXPECT_EQ(StatusBarText(10, 2), "Слайд: 3 из 10");
  EXPECT_EQ(StatusBarText(10, -1), "Всего слайдов 10");
  EXPECT_EQ(StatusBarText(0, -1), "Добавьте слайды в проект...");
  const char* Captions[] = {"4:3", "5:4", "16:9", "16:10", "15:9", "15:10"};
  const double Ratios[] = {0.75, 0.8, 0.5625, 0.625, 0.6, 0.666};
  // The cast relies on the enum values running from 0 to 5 in the order of both arrays. Ratios are
  // height over width, 3 / 4 = 0.75, and are compared exactly, so 0.666 must be that very literal
  // and not 2.0 / 3.
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(ProportionCaption(TScreenProportion(p)), Captions[p]);
    EXPECT_EQ(ProportionHeightRatio(TScreenProportion(p)), Ratios[p]);
  }
  EXPECT_EQ(ProportionRatio(sp16_10), (TPoint{16, 10}));
  EXPECT_EQ(FolderWithSeparator("/home/u/Pictures"), "/home/u/Pictures/");
  EXPECT_EQ(FolderWithSeparator("/home/u/Pictures/"), "/home/u/Pictures/");
  EXPECT_EQ(FolderWithSeparator("/"), "/");
  EXPECT_EQ(FolderWithSeparator("C:\\"), "C:\\");
  EXPECT_EQ(ApplicationTitle("Проект1", "Quillory"), "Проект1 - Quillory");
}

// With the flag true the first number is 2 and positions after 9 move down by one: 12 gives 11,
// and 9 and 10 both give 9. With it false, a second argument of 5 is taken as it is with 1, while
// -1 falls back to the first argument with 0.
TEST(RefreshTexts, EffectSelection) {
  EXPECT_EQ(EffectSelectionFor(12, -1, true), (TEffectSelection{2, 11}));
  EXPECT_EQ(EffectSelectionFor(9, -1, true), (TEffectSelection{2, 9}));
  EXPECT_EQ(EffectSelectionFor(10, -1, true), (TEffectSelection{2, 9}));
  EXPECT_EQ(EffectSelectionFor(46, 5, false), (TEffectSelection{1, 5}));
  EXPECT_EQ(EffectSelectionFor(3, -1, false), (TEffectSelection{0, 3}));
}

// The state table: one record per situation, each naming the commands whose state it pins.
TEST(CommandStates, Table) {
  // Keyed by name, so that a case checks just the commands it lists. A repeated name would
  // silently overwrite the earlier entry here, which is why the end of the test looks for
  // duplicates in the name list.
  const auto State = [](const TCommandInputs& In) {
    std::map<QString, std::pair<bool, bool>> M;
    for (const TCommandState& S : NavigationStates(In)) M[QString::fromLatin1(S.Name)] = {S.Enabled, S.Checked};
    return M;
  };
  TCommandInputs Full;
  Full.Slides = 10;
  Full.Frames = 10;
  Full.FrameIndex = 2;
  Full.SelectedFrames = 1;
  Full.Clipboard = true;
  Full.Theme = true;
  Full.SelectedThemeEnabled = true;
  Full.BrowserTags = {kBrowserParentTag, kBrowserFolderTag, kBrowserPictureTag};
  // Index 2 points at the picture in BrowserTags. The indexes and lists of this record have to
  // agree, and a case that shortens a list must move its index too.
  Full.ImageIndex = 2;
  Full.BrowserSelected = 1;
  // Position 1 of 3 has an entry on both sides, which enables both BackButton and NextButton.
  Full.NavigationIndex = 1;
  Full.NavigationCount = 3;
  Full.EffectSelected[0] = 4;
  Full.TemplateSelected = 0;
  Full.PreviewCode = 2;

  struct TCase {
    const char* What;
    std::function<void(TCommandInputs&)> Change;
    std::vector<std::tuple<const char*, bool, bool>> Want;  // name, enabled, checked
  };
  const std::vector<TCase> Cases = {
      {"everything available",
       [](TCommandInputs&) {},
       {{"BackButton", true, false},
        {"NextButton", true, false},
        {"AddButton", true, false},
        {"ShowThemeItem", true, true},
        {"ShowThemeItem2", true, true},
        {"ApplyEffectButton", true, false},
        {"ButtonEditSlideBig", true, false},
        {"ViewItem3", true, false},
        {"DeleteFileItem", true, false}}},
      {"start page shown",
       [](TCommandInputs& In) { In.Workspace = false; },
       {{"AddButton", false, false},
        {"DeleteButton", false, false},
        {"ButtonSave1", false, false},
        {"ItemSaveProject", false, false},
        {"SettingsItem", false, false},
        {"EditItem1", false, false},
        {"PasteSlideitem1", false, false},
        {"ItemPasteSlide", true, false},
        {"ItemThemeDelete", true, false},
        {"BackButton", true, false},
        {"NextButton", true, false},
        {"ButtonPlay", true, false},
        {"ButtonStop", true, false},
        {"ItemView", false, false},
        {"ShowThemeItem", false, false}}},
      {"folder of folders only",
       [](TCommandInputs& In) {
         In.BrowserTags = {kBrowserParentTag, kBrowserFolderTag};
         // Index 1 is the folder, still inside the shortened list. With no picture there is
         // nothing to add or select, yet the folder itself can be deleted.
         In.ImageIndex = 1;
       },
       {{"AddAllButton", false, false},
        {"AddItem2", false, false},
        {"SelectAllItem", false, false},
        {"AddButton", false, false},
        {"DeleteFileItem", true, false}}},
      {"\"<..>\" pressed",
       [](TCommandInputs& In) { In.ImageIndex = 0; },
       {{"AddButton", false, false},
        {"AddItem1", false, false},
        {"OpenImageItem", false, false},
        {"DeleteFileItem", false, false},
        {"AddAllButton", true, false}}},
      {"transition gallery without selection",
       [](TCommandInputs& In) {
         // The base record has its selection in EffectSelected[0]. Moving to page 1 shows that a
         // selection on another page does not enable ApplyEffectButton, while the random command
         // needs none.
         In.EffectPage = 1;
         In.TemplateSelected = -1;
       },
       {{"ApplyEffectButton", false, false},
        {"AddTemplateButton", false, false},
        {"DeleteTemplatelButton", false, false},
        {"ButtonRandomTransitions", true, false}}},
      {"theme off for the selected slide",
       [](TCommandInputs& In) { In.SelectedThemeEnabled = false; },
       {{"ShowThemeItem", true, false}, {"ShowThemeItem2", true, false}}},
      {"no slides, nothing selected",
       [](TCommandInputs& In) {
         // Slides, frames, index and selection are emptied together, as an index without frames
         // would describe a state that contradicts itself.
         In.Slides = 0;
         In.Frames = 0;
         In.FrameIndex = -1;
         In.SelectedFrames = 0;
         In.Clipboard = false;
       },
       {{"ButtonPlay", false, false},
        {"DelAllButton", false, false},
        {"EditItem1", false, false},
        {"ItemViewFromSlide", false, false},
        {"ShowThemeItem", false, false},
        {"AddImageItem2", true, false},
        {"ButtonEditSlideBig", false, false}}},
      {"preview codes",
       [](TCommandInputs& In) { In.PreviewCode = 4; },
       {{"ButtonFullscreen", true, false}, {"ButtonEditSlideBig", false, false}}},
      {"preview shows a transition",
       [](TCommandInputs& In) { In.PreviewCode = 3; },
       {{"ButtonEditSlideBig", true, false}, {"ButtonFullscreen", false, false}}},
      {"preview playing",
       [](TCommandInputs& In) {
         In.PreviewCode = 0;
         In.Playing = true;
       },
       {{"ButtonFullscreen", true, false}}},
      {"history at its ends",
       [](TCommandInputs& In) {
         In.NavigationIndex = 0;
         In.NavigationCount = 1;
       },
       {{"BackButton", false, false}, {"NextButton", false, false}}},
  };
  for (const TCase& C : Cases) {
    TCommandInputs In = Full;
    C.Change(In);
    const auto M = State(In);
    for (const auto& [Name, Enabled, Checked] : C.Want) {
      // at() throws for an unknown key. Asserting first turns a missing or renamed command into a
      // message with its name.
      ASSERT_TRUE(M.count(Name)) << Name;
      EXPECT_EQ(M.at(Name).first, Enabled) << C.What << ": " << Name;
      EXPECT_EQ(M.at(Name).second, Checked) << C.What << ": " << Name;
    }
  }
  // Table order: the first and last entries, and no name twice.
  QStringList Names = NavigationStateNames();
  EXPECT_EQ(Names.first(), "BackButton");
  EXPECT_EQ(Names.last(), "MainFaceDetect");
  // removeDuplicates() returns how many entries it took out and changes the list, so the first and
  // last names are read before it.
  EXPECT_EQ(Names.removeDuplicates(), 0);
}

TEST(FileDialogs, VclFilterToQt) {
  const TFileDialogRecords R = MakeFileDialogRecords();
  // The dialog filter joins descriptions and patterns with "|". Each pair becomes one Qt entry
  // with the patterns in brackets, and since the descriptions already name them, they appear
  // twice.
  EXPECT_EQ(VclFilterToQt(R.OpenProjectDialog1.Filter),
            QStringList({"Файлы проектов (*.vnp) (*.vnp)", "Все файлы (*.*) (*.*)"}));
  EXPECT_EQ(VclFilterToQt(R.OpenMusicDialog.Filter),
            QStringList({"Музыкальный файлы (*.mp3; *.wma; *.wav) (*.mp3 *.wma *.wav *.wave)"}));
  // Built shows have no extension on this system: every file is listed, and the description
  // names no Windows extension.
  EXPECT_EQ(VclFilterToQt(R.SaveExeDialog.Filter), QStringList({"Исполняемый файл (*)"}));
  EXPECT_EQ(VclFilterToQt(R.SaveScrDialog.Filter), QStringList({"Экранная заставка (*)"}));
  // The image filter: its description holds ";" and its pattern list ends with one.
  const QStringList Img = VclFilterToQt(R.OpenImageDialog.Filter);
  ASSERT_EQ(Img.size(), 1);
  EXPECT_TRUE(Img[0].startsWith(CAPTION_IMG_FILTER + " (*.jpg *.jpeg *.tif"));
  EXPECT_TRUE(Img[0].endsWith("*.lyr *.all)"));
  // A description without a pattern yields no entry. In the next check the pattern of A holds
  // nothing but separators, so A is dropped and B still gets its own pattern.
  EXPECT_EQ(VclFilterToQt("Only a description"), QStringList());
  EXPECT_EQ(VclFilterToQt("A|;;|B|*.b"), QStringList({"B (*.b)"}));
  EXPECT_TRUE(R.OpenImageDialog.MultiSelect);
  EXPECT_TRUE(R.OpenMusicDialog.MultiSelect);
  EXPECT_TRUE(R.SaveProjectDialog.OverwritePrompt);
  EXPECT_FALSE(R.OpenProjectDialog1.OverwritePrompt);
  EXPECT_EQ(R.SaveExeDialog.DefaultExt, "");
  EXPECT_EQ(R.SaveScrDialog.DefaultExt, "");
  EXPECT_EQ(R.SaveProjectDialog.DefaultExt, "vnp");
  // The default extension is given without its dot and is added only to a name that has none:
  // "show.old" keeps its own.
  EXPECT_EQ(WithDefaultExt("/a/show", "vnp"), "/a/show.vnp");
  EXPECT_EQ(WithDefaultExt("/a/show.old", "vnp"), "/a/show.old");
}

}  // namespace
