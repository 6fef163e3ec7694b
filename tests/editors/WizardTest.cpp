// The slideshow wizards: page steps, settings, template and photo look-ups, and the hand-over
// of the built show to the open project, which no failed or cancelled finish may lose.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "app/api/EndTrackRoute.h"
#include "controls/ThumbGrid.h"
#include "editors/FormFaceZoom.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/MusicListWidget.h"
#include "editors/WizardCore.h"
#include "editors/WizardTemplateRows.h"
#include "editors/WizardTitlePages.h"
#include "editors/faces/FaceDetector.h"
#include "foundation/AppData.h"
#include "foundation/PictureLoader.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "imaging/strLayer.h"
#include "platform/widgets/WidgetTranslators.h"
#include "show/NamedErrors.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

QString Dir() { return testenv::TestDir(); }

// The parent folders are made first, so nested names such as "album/sub/c.jpg" work. The absolute
// path returned is what tests later compare with the file names stored in slides.
QString Photo(const QString& Relative, uint32_t Colour = 0xFF336699) {
  const QString Path = Dir() + QLatin1Char('/') + Relative;
  QDir().mkpath(QFileInfo(Path).absolutePath());
  EXPECT_TRUE(SaveBitmap32ToFile(fixtures::Solid(16, 12, TColor32(Colour)), Path));
  return Path;
}

// The saved text stands in for a deep comparison: two equal texts mean that nothing the project
// format stores has changed.
QString ProjectText(const TSlideShow& Show) {
  QString Text;
  Show.SaveToText(Text, QString(), smxFileProject);
  return Text;
}

// --- decisions without widgets

TEST(WizardSteps, EachKindWalksItsPagesBothWays) {
  using S = TWizardStep;
  struct Row {
    int Kind, Page;
    TWizardMove Forward, Back;
  };
  // Kind 1 walks pages 0, 1, 2, 4, 5, 6, kind 2 walks 0, 3, 4, 5 and kind 3 walks 0, 4, 5. Page 0
  // gives the kind's first page in both directions, leaving page 4 forwards is marked as the photo
  // step, and going on from the last page means Build with no page.
  const Row Rows[] = {
      {1, 0, {S::Page, 1}, {S::Page, 1}},      {1, 1, {S::Page, 2}, {S::Page, 0}},
      {1, 2, {S::Page, 4}, {S::Page, 1}},      {1, 4, {S::PhotoStep, 5}, {S::Page, 2}},
      {1, 5, {S::Page, 6}, {S::Page, 4}},      {1, 6, {S::Build, -1}, {S::Page, 5}},
      {2, 0, {S::Page, 3}, {S::Page, 3}},      {2, 3, {S::Page, 4}, {S::Page, 0}},
      {2, 4, {S::PhotoStep, 5}, {S::Page, 3}}, {2, 5, {S::Build, -1}, {S::Page, 4}},
      {3, 0, {S::Page, 4}, {S::Page, 4}},      {3, 4, {S::PhotoStep, 5}, {S::Page, 0}},
      {3, 5, {S::Build, -1}, {S::Page, 4}},
  };
  // Counts the rows that the loops actually reached, so a row outside the looped ranges or entered
  // twice cannot go untested unnoticed.
  int Listed = 0;
  for (int Kind = 0; Kind <= 4; ++Kind)
    for (int Page = -1; Page <= 7; ++Page) {
      const Row* Found = nullptr;
      for (const Row& R : Rows)
        if (R.Kind == Kind && R.Page == Page) Found = &R;
      SCOPED_TRACE(testing::Message() << "kind " << Kind << " page " << Page);
      if (Found) {
        ++Listed;
        EXPECT_EQ(WhichTabINneed(Kind, Page, true), Found->Forward);
        EXPECT_EQ(WhichTabINneed(Kind, Page, false), Found->Back);
      } else {
        // Pairs outside the table, including kinds 0 and 4 and pages -1 and 7, must give the
        // default move.
        EXPECT_EQ(WhichTabINneed(Kind, Page, true), TWizardMove{});
        EXPECT_EQ(WhichTabINneed(Kind, Page, false), TWizardMove{});
      }
    }
  EXPECT_EQ(Listed, 13);
}

TEST(WizardSteps, PaceAndEffectsRange) {
  // Paces 1 to 5 are valid; 0 and 6 lie just outside and give 0.
  const int Slide[] = {0, 1000, 2000, 3000, 5000, 8000, 0};
  const int Trans[] = {0, 500, 1000, 2000, 3000, 5000, 0};
  for (int Pace = 0; Pace <= 6; ++Pace) {
    EXPECT_EQ(SlideSpeedSetting(Pace), Slide[Pace]) << Pace;
    EXPECT_EQ(TransSpeedSetting(Pace), Trans[Pace]) << Pace;
  }
  struct Case {
    int Count;
    bool Title, Final;
    TSlideRange Range;
  };
  // The range holds the first and last slide index, leaving out a title or final slide: 5 slides
  // with both give 1 to 3. With 2 slides the start 1 would pass the end 0, so the range falls back
  // to 0 to 1. An empty show gives 0 to -1.
  const Case Cases[] = {
      {5, true, true, {1, 3}},    {5, false, false, {0, 4}}, {5, true, false, {1, 4}},
      {5, false, true, {0, 3}},   {3, true, true, {1, 1}},  // one photo between title and final
      {2, true, true, {0, 1}},                              // end before start: the whole show
      {0, false, false, {0, -1}},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(WizardEffectsRange(C.Count, C.Title, C.Final), C.Range) << C.Count << C.Title << C.Final;
}

TEST(WizardSteps, TransitionsForTheWholeShow) {
  TSlideShow Show;
  for (int i = 0; i < 4; ++i) Show.AddSlide(std::make_unique<TSlide>(), false);
  std::vector<int> Draws;
  ApplyGradientTransition(Show, [&, i = 0](int n) mutable {
    Draws.push_back(n);
    const int Picks[] = {0, 18, 4, 2};
    return Picks[i++];
  });
  EXPECT_EQ(Draws, (std::vector<int>{19, 19, 19, 19}));
  // A draw is an index into a list of 19 masks, not the mask itself: pick 18 gives mask 43 and
  // pick 4 gives mask 12.
  const int Masks[] = {0, 43, 12, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Show.GetSlide(i)->EffectIndex(), 46);
    EXPECT_EQ(Show.GetSlide(i)->EffectMask, Masks[i]);
    EXPECT_FALSE(Show.GetSlide(i)->Effect2Passes);
  }
  // Runs on slides that already carry the gradient transition, so it has to overwrite both the
  // effect and the mask.
  ApplyOneTransition(Show);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Show.GetSlide(i)->EffectIndex(), 0);
    EXPECT_EQ(Show.GetSlide(i)->EffectMask, -1);
  }
}

// Natural order puts img2 before img10, where plain text order would do the opposite. The
// extension's case does not matter, while subfolders and other file types are left out.
TEST(WizardSteps, PicturesDirectlyInAFolderInNaturalOrder) {
  Photo(QStringLiteral("f/img10.jpg"));
  Photo(QStringLiteral("f/img2.JPG"));
  Photo(QStringLiteral("f/img1.png"));
  Photo(QStringLiteral("f/sub/deeper.jpg"));
  testenv::WriteFile(QStringLiteral("f/notes.txt"), "x");
  QStringList Names;
  for (const QString& F : PicturesInFolder(Dir() + QStringLiteral("/f/"))) Names.append(QFileInfo(F).fileName());
  EXPECT_EQ(Names, (QStringList{"img1.png", "img2.JPG", "img10.jpg"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(PicturesInFolder(Dir() + QStringLiteral("/none/")).isEmpty());
}

TEST(WizardSteps, MusicTotalCountsTrimmedLengths) {
  // The first track counts from 1000 to 4000, which is 3000 of its 10000, and the second adds its
  // full 5000.
  EXPECT_EQ(WizardMusicTotal({{"a", 10000, 1000, 4000}, {"b", 5000, 0, 5000}}), 8000);
  EXPECT_EQ(WizardMusicTotal({}), 0);
}

// --- the wizards over a fake main window

struct WizardFixture : ::testing::Test {
  TScriptedUiService Ui;
  // Declared after Ui so that the scope ends before the service it points to is destroyed.
  TUiServiceScope UiScope{&Ui};
  // Held by pointer because SetUp creates it and the shipped-gallery test swaps it for another
  // folder.
  std::unique_ptr<testenv::ProgramFolderAt> Program;
  // Declared before Show, whose TimeLine points into this window's storyboard, so the storyboard
  // outlives the show.
  TFakeMainForm Main;
  TSlideShow Show;

  void SetUp() override {
    Program = std::make_unique<testenv::ProgramFolderAt>(Dir() + QStringLiteral("/prog/"));
    // Two effect templates in the temporary program folder, so the wizards do not depend on an
    // installed one.
    testenv::WriteFile(QStringLiteral("prog/Resources/Effects.data"),
                       "<EffectsTemplates><A><PanE>True</PanE><PanX>7</PanX><Zoom>30</Zoom><PanD>2</PanD></A>"
                       "<B><RotE>-1</RotE><Rot>12</Rot><Fun>3</Fun><Dur>80</Dur></B></EffectsTemplates>");
    Show.TimeLine = &Main.Storyboard;
    Show.AddSlideImage(Photo(QStringLiteral("open/old.jpg")));
    Show.FileProject = QStringLiteral("/projects/old.vnp");
    // Set last, after the slide is added, so that a true value later on comes from the wizard and
    // not from this setup.
    Show.Modified = false;
  }
  // The probe is global, and one that throws would otherwise carry over into the next test's
  // hand-over.
  void TearDown() override { SetHandOverProbe(nullptr); }

  // Calls share the same file names, so a second call rewrites the earlier files. The grey level
  // rises by 0x10 per photo, which keeps the colours apart and inside their bytes for up to 16
  // photos.
  QStringList Photos(int n) {
    QStringList Files;
    for (int i = 0; i < n; ++i)
      Files.append(Photo(QStringLiteral("photos/p%1.jpg").arg(i), 0xFF000000u + 0x101010u * i));
    return Files;
  }
  // A template with Slots photo slides between an optional kept first and last slide, under
  // Root ("prog/Examples/1" and the like).
  QString MakeTemplate(const QString& Root, const QString& Name, int Slots, bool First, bool Last,
                       bool Preview = true) {
    // The template's pictures live under "src/", apart from those of Photos, so a test can tell a
    // kept slide from one filled with a user's photo.
    TSlideShow T;
    if (First)
      T.AddSlide(fixtures::PhotoSlide(Photo(QStringLiteral("src/") + Name + QStringLiteral("/first.jpg"))), false);
    for (int i = 0; i < Slots; ++i)
      T.AddSlide(fixtures::PhotoSlide(Photo(QStringLiteral("src/%1/s%2.jpg").arg(Name).arg(i))), false);
    if (Last)
      T.AddSlide(fixtures::PhotoSlide(Photo(QStringLiteral("src/") + Name + QStringLiteral("/last.jpg"))), false);
    // An odd value that no pace setting yields, so finding it in a finished show proves that it
    // came from the template.
    T.DefaultInterval = 4321;
    const TInfoTemplate Info{Name, QStringLiteral("slow"), QStringLiteral("zoom"), First, Last, Root};
    EXPECT_TRUE(SaveShowTemplate(T, Info));
    const QString Folder = Root + QLatin1Char('/') + Name + QLatin1Char('/');
    // Deleted after saving, which leaves a complete template whose preview is missing.
    if (!Preview) QFile::remove(Folder + QLatin1String(kShowTemplatePreviewFile));
    return Folder + QLatin1String(kShowTemplateFile);
  }
  // Returns no trailing slash, because MakeTemplate puts its own between root and name.
  QString Examples(const QString& Sub = QString()) {
    return Dir() + QStringLiteral("/prog/Examples") + (Sub.isEmpty() ? QString() : QLatin1Char('/') + Sub);
  }
  // Gives null for an unknown name, and the callers dereference the result at once, so the names
  // must match the forms' object names.
  QPushButton* Button(QWidget& W, const char* Name) { return W.findChild<QPushButton*>(QString::fromLatin1(Name)); }
  // Either wizard, opened on its photo page: the template wizard without its gallery, the
  // new-slideshow wizard as a quick show.
  std::unique_ptr<TWizardPages> OnPhotoPage(bool Template) {
    if (Template) {
      auto T = std::make_unique<TFormWizard>(Main, Show);
      // With no modal answer queued, the scripted UI service lets this return, and the test
      // presses the buttons afterwards.
      T->ShowModalEx(false);
      return T;
    }
    auto N = std::make_unique<TFormWizardNull>(Main, Show);
    N->ShowModalEx(true);
    N->ButtonSave3Click();
    return N;
  }
  // An author's show with Files walked to its settings page.
  void ToSettingsPage(TFormWizardNull& W, const QStringList& Files) {
    // The first two Next clicks pass the title and final pages, the last two the photo and music
    // pages. With no wizard template in the program folder, this walk also leaves two messages in
    // Ui.
    W.ShowModalEx(true);
    W.ButtonSave1Click();
    W.ButtonNextClick();
    W.ButtonNextClick();
    W.AddPhotos(Files);
    W.ButtonNextClick();
    W.ButtonNextClick();
  }
  // The open project exactly as it was.
  void ExpectOpenProjectKept(const QString& Before) {
    EXPECT_EQ(ProjectText(Show), Before);
    EXPECT_EQ(Show.FileProject, QStringLiteral("/projects/old.vnp"));
    EXPECT_FALSE(Show.Modified);
    // The storyboard is a second view of the show, so a restored project must have its frames back
    // as well.
    EXPECT_EQ(Main.Storyboard.FrameList().Count(), Show.CountSlides());
  }
};

TEST_F(WizardFixture, GalleryListsNestedTemplatesOfBothFoldersInNaturalOrder) {
  const QString A = MakeTemplate(Examples(QStringLiteral("1")), QStringLiteral("t10"), 1, false, false);
  // Lies one folder deeper than the category, so the search has to go down through subfolders.
  const QString B = MakeTemplate(Examples(QStringLiteral("1/deep")), QStringLiteral("t2"), 1, false, false);
  const QString C = MakeTemplate(Examples(QStringLiteral("3")), QStringLiteral("wed"), 1, false, false, false);
  const QString Top = MakeTemplate(Examples(), QStringLiteral("top"), 1, false, false);
  const TAppDataManager User(RegistryProductName);
  const QString Mine =
      MakeTemplate(User.ApplicationDataPath() + QStringLiteral("Examples/1"), QStringLiteral("mine"), 1, false, false);
  TFormWizard W(Main, Show);
  W.FillTemplates(1);
  // The program folder's templates come first and the user's own follow.
  EXPECT_EQ(W.Templates(), (QStringList{B, A, Mine}));
  // Category 0 takes in all folders, including a template directly under Examples: four from the
  // program folder and one from the user's.
  W.FillTemplates(0);
  ASSERT_EQ(W.Templates().size(), 5);
  EXPECT_TRUE(W.Templates().contains(Top));
  EXPECT_TRUE(W.Templates().contains(C));
  EXPECT_EQ(W.Templates().last(), Mine);
  const int Wed = int(W.Templates().indexOf(C));
  // A missing preview leaves the template listed with a null image, so previews and infos keep the
  // same indexes as the template list.
  EXPECT_TRUE(W.TemplatePreview(Wed).isNull());
  EXPECT_EQ(W.TemplatesInfo()[size_t(Wed)].Name, QStringLiteral("wed"));
  const QImage& P = W.TemplatePreview(int(W.Templates().indexOf(A)));
  ASSERT_FALSE(P.isNull());
  EXPECT_LE(std::max(P.width(), P.height()), 128);
  EXPECT_EQ(W.ActiveTemplate(), W.Templates().first());
  // Refilling has to drop the earlier list and the active template; otherwise Next would stay
  // enabled for an entry no longer shown.
  W.FillTemplates(5);  // no such category folder
  EXPECT_TRUE(W.Templates().isEmpty());
  EXPECT_TRUE(W.ActiveTemplate().isEmpty());
  EXPECT_FALSE(Button(W, "ButtonNext")->isEnabled());
}

TEST_F(WizardFixture, QuickShowReplacesTheOpenProject) {
  TFormWizardNull W(Main, Show);
  // A constant pick makes the effects and transitions repeatable.
  W.SetRandom([](int) { return 0; });
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  EXPECT_EQ(W.Pages().currentIndex(), wpImages);
  EXPECT_FALSE(Button(W, "ButtonNext")->isEnabled());  // no photos yet
  const QStringList Files = Photos(3);
  W.AddPhotos(Files);
  // The buttons are brought up to date here, after the list of photos has changed.
  W.UpdatePage();
  EXPECT_TRUE(Button(W, "ButtonNext")->isEnabled());
  // Leaving the photo page builds the temporary project in TemplateShow; the open project is
  // replaced by the second click, on the music page.
  W.ButtonNextClick();
  ASSERT_EQ(W.Pages().currentIndex(), wpMusic);
  EXPECT_EQ(Button(W, "ButtonNext")->text(), CAPTION_WIZ_FINISH);
  EXPECT_EQ(W.TemplateShow().CountSlides(), 3);
  W.ButtonNextClick();
  EXPECT_EQ(W.ModalResult(), mrOk);
  ASSERT_EQ(Show.CountSlides(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Show.GetSlide(i)->ImageObject()->FileName, Files[i]);
  // These times equal the third entries of the slide and transition pace tables.
  EXPECT_EQ(Show.DefaultInterval, 3000);
  EXPECT_EQ(Show.DefaultEffectInterval, 2000);
  EXPECT_TRUE(Show.Modified);
  // The new show has no file name, so saving it cannot overwrite the old project's file.
  EXPECT_TRUE(Show.FileProject.isEmpty());
  EXPECT_EQ(Main.Storyboard.FrameList().Count(), 3);
  // The main window is refreshed once per hand-over, not once per slide.
  EXPECT_EQ(Main.CountOf(QStringLiteral("UpdateScreenProportions")), 1);
  EXPECT_EQ(Main.CountOf(QStringLiteral("UpdateDurationProject")), 1);
  EXPECT_EQ(Main.CountOf(QStringLiteral("UpdateFontBottomText")), 1);
  EXPECT_TRUE(Show.FaderEnabled);
  EXPECT_EQ(Show.FaderIn, 3000);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Show.GetSlide(i)->ImageObject()->EffectsObject().PanZoomEnabled) << i;
  EXPECT_TRUE(Ui.Messages().empty());
}

TEST_F(WizardFixture, TemplateShowKeepsFirstAndLastAndRepeatsOrDropsSlots) {
  MakeTemplate(Examples(QStringLiteral("2")), QStringLiteral("old"), 2, true, true);
  // The template has two slots between its kept slides. Three photos make the slots repeat and one
  // photo leaves a slot out, giving n + 2 slides either way. The second round replaces the show
  // finished by the first.
  for (const int n : {3, 1}) {
    SCOPED_TRACE(n);
    TFormWizard W(Main, Show);
    W.ShowModalEx(true);
    ASSERT_FALSE(W.ActiveTemplate().isEmpty());
    W.ButtonNextClick();
    const QStringList Files = Photos(n);
    W.AddPhotos(Files);
    W.ButtonNextClick();
    ASSERT_EQ(W.Pages().currentIndex(), 2);
    W.ButtonNextClick();
    ASSERT_EQ(W.ModalResult(), mrOk);
    ASSERT_EQ(Show.CountSlides(), n + 2);
    // The outer slides must still show the template's own pictures.
    EXPECT_FALSE(Files.contains(Show.GetSlide(0)->ImageObject()->FileName));
    EXPECT_FALSE(Files.contains(Show.GetSlide(n + 1)->ImageObject()->FileName));
    for (int i = 0; i < n; ++i) EXPECT_EQ(Show.GetSlide(i + 1)->ImageObject()->FileName, Files[i]);
    EXPECT_EQ(Show.DefaultInterval, 4321);  // the template's times stay
  }
}

TEST_F(WizardFixture, TemplateWizardWithoutTemplatesCannotGoOnButPlainShowWithout) {
  {
    TFormWizard W(Main, Show);
    W.ShowModalEx(true);
    EXPECT_TRUE(W.Templates().isEmpty());
    EXPECT_FALSE(Button(W, "ButtonNext")->isEnabled());
    // Asks for isHidden because isVisible would be false for any child of a window that is not on
    // screen.
    EXPECT_FALSE(W.findChild<QLabel*>(QStringLiteral("PanelInfo1"))->isHidden());
  }
  Show.ScreenProportion = sp16_9;
  TFormWizard W(Main, Show);
  // Without the gallery the wizard opens on its photo page, which is its first page here, so there
  // is nothing to go back to.
  W.ShowModalEx(false);
  EXPECT_EQ(W.Pages().currentIndex(), 1);
  EXPECT_FALSE(Button(W, "ButtonBack")->isEnabled());
  W.AddPhotos(Photos(2));
  W.ButtonNextClick();
  W.ButtonNextClick();
  EXPECT_EQ(Show.CountSlides(), 2);
  // A proportion of 16:9 was set above, so equality with a fresh show proves that it was replaced.
  EXPECT_EQ(Show.ScreenProportion, TSlideShow().ScreenProportion);  // NewProject's proportion
}

TEST_F(WizardFixture, ShowByTemplateWithoutGalleryKeepsTheOpenProportion) {
  Show.ScreenProportion = sp16_9;
  Show.Modified = false;
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave2Click();
  EXPECT_EQ(W.Pages().currentIndex(), wpTemplates);
  // Unlike the template wizard, this one lets the user go on with an empty gallery, and the show
  // built then keeps the open project's proportion.
  EXPECT_TRUE(Button(W, "ButtonNext")->isEnabled());
  W.ButtonNextClick();
  W.AddPhotos(Photos(2));
  W.ButtonNextClick();
  W.ButtonNextClick();
  EXPECT_EQ(Show.CountSlides(), 2);
  EXPECT_EQ(Show.ScreenProportion, sp16_9);
}

TEST_F(WizardFixture, TemplateWithoutSlotKeepsPhotoPageAndProject) {
  // Zero slots between two kept slides: the template loads but has no place for a photo.
  MakeTemplate(Examples(QStringLiteral("1")), QStringLiteral("bad"), 0, true, true);
  const QString Before = ProjectText(Show);
  TFormWizard W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonNextClick();
  W.AddPhotos(Photos(2));
  W.ButtonNextClick();
  // The refusal comes when leaving the photo page, before any hand-over, so the user can still go
  // back and pick another template.
  EXPECT_EQ(W.Pages().currentIndex(), 1);
  ASSERT_FALSE(Ui.Messages().empty());
  EXPECT_EQ(Ui.Messages().back().Text, MSG_WIZ_ERR_COUNT);
  ExpectOpenProjectKept(Before);
}

TEST_F(WizardFixture, FinishLoadingNoSlideKeepsWizardAndProject) {
  const QString Before = ProjectText(Show);
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  QStringList Files = Photos(1);
  W.AddPhotos(Files);
  QFile::remove(Files[0]);  // gone before the temporary project is built
  W.ButtonNextClick();
  ASSERT_EQ(W.Pages().currentIndex(), wpMusic);
  // The unreadable photo is dropped, and an empty temporary project does not yet stop the wizard;
  // the refusal comes at the finish.
  EXPECT_EQ(W.TemplateShow().CountSlides(), 0);
  W.ButtonNextClick();
  // mrNone keeps the wizard open, where mrOk would close it over a show that was not replaced.
  EXPECT_EQ(W.ModalResult(), mrNone);
  EXPECT_EQ(W.Pages().currentIndex(), wpMusic);
  EXPECT_TRUE(Button(W, "ButtonNext")->isEnabled());  // can be finished again
  ExpectOpenProjectKept(Before);
}

TEST_F(WizardFixture, ErrorDuringHandOverIsReportedAndTheProjectRestored) {
  const QString Before = ProjectText(Show);
  // Throws in the middle of the hand-over, when the open project may already be partly replaced,
  // so the wizard has to put it back. The probe stays set for both rounds.
  SetHandOverProbe([] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
  for (const bool Template : {false, true}) {
    SCOPED_TRACE(Template);
    // Drops the first wizard's message so that the count of one below holds per round.
    Ui.Clear();
    std::unique_ptr<TWizardPages> W = OnPhotoPage(Template);
    W->AddPhotos(Photos(2));
    W->ButtonNextClick();
    W->ButtonNextClick();
    EXPECT_EQ(W->ModalResult(), mrNone);
    ASSERT_EQ(Ui.Messages().size(), 1u);
    // The report is the general read error, a line break, then "!", the error's class name and its
    // text.
    EXPECT_EQ(Ui.Messages()[0].Text,
              MSG_ERROR_READ + QStringLiteral("\r\n!EConvertError: 'x' is not a valid integer value"));
    ExpectOpenProjectKept(Before);
  }
}

TEST_F(WizardFixture, CancelAfterTheTemporaryProjectLeavesTheOpenOne) {
  const QString Before = ProjectText(Show);
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  W.AddPhotos(Photos(2));
  W.ButtonNextClick();
  // Shows that the temporary project exists before the cancel, since otherwise the test would
  // prove nothing about keeping the two apart.
  ASSERT_EQ(W.TemplateShow().CountSlides(), 2);
  // Clicks the real button, so its connection to the cancel is tested too.
  Button(W, "ButtonClose")->click();
  EXPECT_EQ(W.ModalResult(), mrCancel);
  ExpectOpenProjectKept(Before);
}

TEST_F(WizardFixture, AuthorsShowTakesPaceTransitionsAndPlacement) {
  TFormWizardNull W(Main, Show);
  W.SetRandom([](int) { return 1; });
  W.ShowModalEx(true);
  W.ButtonSave1Click();
  EXPECT_EQ(W.Pages().currentIndex(), wpTitleSlide);
  // Photo slides only here; the title and final slides are checked on their own below.
  W.TitleSlideBox().setChecked(false);
  // Both boxes have to be off for the show to hold just the three photos.
  W.FinalSlideBox().setChecked(false);
  W.ButtonNextClick();
  W.ButtonNextClick();
  ASSERT_EQ(W.Pages().currentIndex(), wpImages);
  W.AddPhotos(Photos(3));
  W.ButtonNextClick();
  W.ButtonNextClick();
  ASSERT_EQ(W.Pages().currentIndex(), wpSettings);
  W.EffectChoice(1).setChecked(true);
  W.SpeedChoice(5).setChecked(true);
  // The button's number is not the pace number: choice 3 gives 5000 below, while
  // TransSpeedSetting(3) gives 2000.
  W.TransChoice(3).setChecked(true);
  W.FitChoice(2).setChecked(true);
  EXPECT_EQ(W.GetSlideSpeedSetting(), 8000);
  EXPECT_EQ(W.GetTransSpeedSetting(), 5000);
  EXPECT_EQ(W.GetSettingEffect(), 1);
  W.ButtonNextClick();
  ASSERT_EQ(W.ModalResult(), mrOk);
  ASSERT_EQ(Show.CountSlides(), 3);
  EXPECT_EQ(Show.DefaultInterval, 8000);
  EXPECT_EQ(Show.DefaultEffectInterval, 5000);
  for (int i = 0; i < 3; ++i) {
    const TSlide& S = *Show.GetSlide(i);
    EXPECT_EQ(S.TimeDelay, -1);  // the pace is the default, not written into slides
    EXPECT_EQ(S.EffectIndex(), 46);
    EXPECT_EQ(S.EffectMask, 1);  // list entry 2, minus 1
    // Comes from the second placement choice set above.
    EXPECT_TRUE(S.ImageObject()->Stretch);
  }
  // Back from the kind's first page reaches the kind choice, and another kind applies there.
}

TEST_F(WizardFixture, KindChangedOnTheFirstPageTakesItsOwnSequence) {
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave1Click();
  // Goes back from the first kind's title page, so that kind is already stored when another is
  // chosen.
  W.ButtonBackClick();
  EXPECT_EQ(W.Pages().currentIndex(), wpSelectType);
  EXPECT_TRUE(Button(W, "ButtonNext")->isHidden());
  W.ButtonSave3Click();
  EXPECT_EQ(W.Pages().currentIndex(), wpImages);
  // One step back must reach the kind choice; following the first kind's sequence would land on
  // the final-slide page instead.
  W.ButtonBackClick();
  EXPECT_EQ(W.Pages().currentIndex(), wpSelectType);
}

TEST_F(WizardFixture, PhotoPageAddsFolderDeletesAndClears) {
  Photo(QStringLiteral("album/b.JPG"));
  Photo(QStringLiteral("album/a.png"));
  Photo(QStringLiteral("album/sub/c.jpg"));
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  Ui.QueueFolder(Dir() + QStringLiteral("/album"));
  W.ButtonAdd2Click();
  ASSERT_EQ(W.PhotoCount(), 2);
  // Two of the three pictures are added, sorted by name; the one in "sub" is left out.
  EXPECT_TRUE(W.Photos()[0].endsWith(QStringLiteral("a.png")));
  EXPECT_TRUE(Button(W, "BtnPanelAddImg")->isHidden());
  Ui.QueueFolder(Dir() + QStringLiteral("/album/sub/none"));
  // The folder has to exist but hold no pictures, so that the empty-folder message is reached and
  // the list stays as it was.
  QDir().mkpath(Dir() + QStringLiteral("/album/sub/none"));
  W.ButtonAdd2Click();
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_EMPTY_FOLDER);
  EXPECT_EQ(W.PhotoCount(), 2);
  W.ImageBrowser().Select(0);
  W.ButtonDelClick();
  ASSERT_EQ(W.PhotoCount(), 1);
  // Deleting the first entry moves the second to index 0.
  EXPECT_TRUE(W.Photos()[0].endsWith(QStringLiteral("b.JPG")));
  // Clearing asks first: No keeps the photo, and the Yes queued next empties the list.
  Ui.QueueAnswer(IDNO);
  W.ButtonClearClick();
  EXPECT_EQ(W.PhotoCount(), 1);
  Ui.QueueAnswer(IDYES);
  W.ButtonClearClick();
  EXPECT_EQ(W.PhotoCount(), 0);
  EXPECT_FALSE(Button(W, "ButtonNext")->isEnabled());
  EXPECT_FALSE(Button(W, "BtnPanelAddImg")->isHidden());
}

TEST_F(WizardFixture, MusicGoesIntoTheNewShowAndMissingTracksAreRefused) {
  // Three bytes are enough here, because the track's times are passed in below and not read from
  // the file.
  const QString Song = testenv::WriteFile(QStringLiteral("music/a.mp3"), "ID3");
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  W.AddPhotos(Photos(1));
  W.ButtonNextClick();
  // File, full length, then the start and end of the kept part, so 10000 of the 60000 will play.
  W.AddMusicTrack({Song, 60000, 1000, 11000});
  W.AddMusicTrack({Dir() + QStringLiteral("/music/gone.mp3"), 5000, 0, 5000});
  W.ButtonNextClick();
  ASSERT_EQ(W.ModalResult(), mrOk);
  ASSERT_EQ(Show.CountTracks(), 1);
  // The trim points must arrive unchanged, not be reset to the whole track.
  EXPECT_EQ(Show.GetTrack(0)->Params, (TSoundParams{Song, 60000, 1000, 11000}));
  // The track has to be on the storyboard as well as in the show.
  EXPECT_EQ(Main.Storyboard.TrackList().Count(), 1);
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_TRUE(Ui.Messages()[0].Text.endsWith(QStringLiteral("gone.mp3")));
}

}  // namespace

TEST_F(WizardFixture, AuthorsShowWithoutTheWizardTemplateLeavesTheTitleAndFinalSlidesOut) {
  // SetUp puts no wizard template into the program folder, so neither page can offer its slide.
  TFormWizardNull W(Main, Show);
  W.SetRandom([](int) { return 1; });
  W.ShowModalEx(true);
  W.ButtonSave1Click();
  ASSERT_EQ(W.Pages().currentIndex(), wpTitleSlide);
  EXPECT_FALSE(W.TitleSlideBox().isChecked());  // no template to design from
  W.ButtonNextClick();
  ASSERT_EQ(W.Pages().currentIndex(), wpFinalSlide);
  EXPECT_FALSE(W.FinalSlideBox().isChecked());
  W.ButtonNextClick();
  W.AddPhotos(Photos(2));
  W.ButtonNextClick();
  W.ButtonNextClick();
  W.ButtonNextClick();
  ASSERT_EQ(W.ModalResult(), mrOk);
  EXPECT_EQ(Show.CountSlides(), 2);
  int Missing = 0;
  // Adds one for each message with this text, so other messages would not disturb the count.
  for (const auto& M : Ui.Messages()) Missing += M.Text == MSG_TEMP_NO_LOAD1;
  // One for the title page and one for the final page.
  EXPECT_EQ(Missing, 2);
}

namespace {
// A face finder that counts its pictures and fails on the one numbered FailOn (1-based).
struct TCountingDetector : IFaceDetector {
  int Calls = 0;
  // Zero means no failure, since the first picture already has number 1.
  int FailOn = 0;
  std::vector<TFaceRect> Detect(const TBitmap32&) override {
    // Counts before comparing, so the picture that fails is included in Calls.
    if (++Calls == FailOn) throw std::runtime_error("detector broke");
    return {};
  }
};
}  // namespace

TEST_F(WizardFixture, AuthorsShowWithFaceZoomAsksItsOptionsThenZoomsTheLoadedShow) {
  struct Case {
    bool Accept;
    int FailOn;
    int Calls;  // pictures the finder saw
    bool Error;
    // Also decides whether the 5000 expected below is the untouched default or a raised one.
    bool Fast;  // the very fast pace: the options' advice raises the 1 s default to 5 s
  };
  // In order: declined at the fast pace, accepted, accepted with an error on the second picture,
  // and accepted at the fast pace.
  const Case Cases[] = {
      {false, 0, 0, false, true}, {true, 0, 3, false, false}, {true, 2, 2, true, false}, {true, 0, 3, false, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Accept << C.FailOn);
    // The service, the window and the show are shared by all rounds, so what the last round
    // recorded has to go before the counts below.
    Ui.Clear();
    Main.BlackFaceList().clear();
    Main.Calls.clear();
    // Declared before the wizard, which keeps a plain pointer to it, so it is destroyed after the
    // wizard.
    TCountingDetector Detector;
    Detector.FailOn = C.FailOn;
    TFormWizardNull W(Main, Show);
    W.FaceDetector = &Detector;
    ToSettingsPage(W, Photos(3));
    ASSERT_EQ(W.Pages().currentIndex(), wpSettings);
    W.EffectChoice(5).setChecked(true);
    if (C.Fast) W.SpeedChoice(1).setChecked(true);
    int SlidesWhenAsked = -1;
    // Runs inside ButtonNextClick. The first round is the telling one: the open project had one
    // slide, so seeing three proves that the hand-over came before the question.
    Ui.QueueModal([&](QObject* Dialog) {
      EXPECT_NE(dynamic_cast<TFormFaceZoom*>(Dialog), nullptr);
      SlidesWhenAsked = Show.CountSlides();  // asked once the new show is in
      return C.Accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    W.ButtonNextClick();
    EXPECT_EQ(SlidesWhenAsked, 3);
    // Declining the options or a failing finder does not undo the finish, because the new show is
    // already in place.
    EXPECT_EQ(W.ModalResult(), mrOk);
    EXPECT_EQ(Show.CountSlides(), 3);
    // An error on the second picture ends the run, so the third is not looked at.
    EXPECT_EQ(Detector.Calls, C.Calls);
    const std::vector<TUiCall> Errors = Ui.Messages();
    if (C.Error) {
      ASSERT_EQ(Errors.size(), 3u);  // the two missing wizard templates, then the run's error
      EXPECT_EQ(Errors.back().Text, QStringLiteral("detector broke"));
      EXPECT_EQ(Errors.back().Flags, MB_OK | MB_ICONERROR);
    } else {
      EXPECT_EQ(Errors.size(), 2u);
    }
    // Declining leaves the 1000 as chosen. Accepting raises it to 5000, and the changed length
    // needs a second duration update after that of the hand-over.
    const bool Raised = C.Fast && C.Accept;
    EXPECT_EQ(Show.DefaultInterval, Raised ? 5000 : C.Fast ? 1000 : 5000);
    EXPECT_EQ(Main.CountOf(QStringLiteral("UpdateDurationProject")), Raised ? 2 : 1);
    EXPECT_TRUE(Show.Modified);
  }
}

TEST_F(WizardFixture, FaceZoomIsSkippedWhenTheFinishLoadedNothing) {
  const QString Before = ProjectText(Show);
  TCountingDetector Detector;
  TFormWizardNull W(Main, Show);
  W.FaceDetector = &Detector;
  QStringList Files = Photos(1);
  QFile::remove(Files[0]);  // gone before the temporary project is built
  ToSettingsPage(W, Files);
  W.EffectChoice(5).setChecked(true);
  // Forgets what opening and walking the wizard recorded, so a RunModal call found below could
  // come just from the finish.
  Ui.Clear();
  W.ButtonNextClick();
  EXPECT_EQ(W.ModalResult(), mrNone);
  // With no slide loaded there is nothing to zoom, so the options are not even asked for.
  EXPECT_TRUE(Ui.CallsOf(TUiCallKind::RunModal).empty());
  EXPECT_EQ(Detector.Calls, 0);
  ExpectOpenProjectKept(Before);
}

TEST_F(WizardFixture, PhotoMenuItemsFollowTheButtonsInBothWizards) {
  Photo(QStringLiteral("menu/a.jpg"));
  Photo(QStringLiteral("menu/b.jpg"));
  for (const bool Template : {false, true}) {
    SCOPED_TRACE(Template);
    std::unique_ptr<TWizardPages> W = OnPhotoPage(Template);
    QMenu& Menu = W->PopupMenuImageBrowser();
    // Looks the items up by object name, which stays the same in every language while the texts
    // change.
    const auto Item = [&](const char* Name) { return Menu.findChild<QAction*>(QString::fromLatin1(Name)); };
    ASSERT_NE(Item("ItemAdd1"), nullptr);
    EXPECT_EQ(Item("ItemAdd1")->text(), QStringLiteral("Добавить фото..."));
    EXPECT_EQ(Item("ItemAdd2")->text(), QStringLiteral("Добавить папку с фото..."));
    EXPECT_EQ(Item("ItemDel")->text(), QStringLiteral("Удалить"));
    EXPECT_EQ(Item("ItemClear")->text(), QStringLiteral("Очистить..."));
    EXPECT_FALSE(Item("ItemDel")->isEnabled());
    EXPECT_FALSE(Item("ItemClear")->isEnabled());
    // An empty grid's double click adds photos.
    Ui.QueueOpen({Dir() + QStringLiteral("/menu/a.jpg")});
    W->ImageBrowserDblClick();
    EXPECT_EQ(W->PhotoCount(), 1);
    EXPECT_FALSE(Menu.isVisible());
    Ui.QueueFolder(Dir() + QStringLiteral("/menu"));
    Item("ItemAdd2")->trigger();
    // The folder adds two more to the one already there. a.jpg is now listed twice, so duplicates
    // are kept.
    ASSERT_EQ(W->PhotoCount(), 3);
    EXPECT_FALSE(Item("ItemDel")->isEnabled());  // nothing selected
    EXPECT_TRUE(Item("ItemClear")->isEnabled());
    W->ImageBrowser().Select(1);
    // The menu items take the new selection into account after this call.
    W->UpdatePage();
    EXPECT_TRUE(Item("ItemDel")->isEnabled());
    Item("ItemDel")->trigger();
    EXPECT_EQ(W->PhotoCount(), 2);
    // A grid with photos: the double click opens the menu.
    W->ImageBrowserDblClick();
    EXPECT_TRUE(Menu.isVisible());
    // Closes the popup so that it is not left open while the next item is triggered.
    Menu.hide();
    Ui.QueueAnswer(IDYES);
    Item("ItemClear")->trigger();
    EXPECT_EQ(W->PhotoCount(), 0);
    EXPECT_FALSE(Item("ItemClear")->isEnabled());
  }
}

TEST_F(WizardFixture, BothWizardsTrimInTheirOwnWindowAndRepaintTheirListWhenATrackEnds) {
  for (const bool Template : {false, true}) {
    SCOPED_TRACE(Template);
    // Built here and not by OnPhotoPage, because the state before the wizard opens is part of the
    // test.
    std::unique_ptr<TWizardPages> W;
    if (Template)
      W = std::make_unique<TFormWizard>(Main, Show);
    else
      W = std::make_unique<TFormWizardNull>(Main, Show);
    // Each wizard has its own trimming window.
    ASSERT_NE(W->MusicList().CutMusicForm(), nullptr);
    // As the wizard's child, the trimming window is destroyed together with it.
    EXPECT_EQ(W->MusicList().CutMusicForm()->parent(), W.get());
    EXPECT_FALSE(RouteEndTrack(nullptr));  // not open yet: the main window keeps the event
    bool Routed = false;
    Ui.QueueModal([&](QObject*) {
      // The end of a track is reported while the wizard is running, which is the one moment when
      // it should take the event from the main window.
      Routed = RouteEndTrack(nullptr);
      return int(mrCancel);
    });
    EXPECT_EQ(W->ShowModalEx(true), mrCancel);
    EXPECT_TRUE(Routed);
    // One repaint for the one event routed; those before opening and after closing do not reach
    // the list.
    EXPECT_EQ(W->MusicRepaints(), 1);
    // Closing must end the routing, or the event would go to a wizard that is no longer open.
    EXPECT_FALSE(RouteEndTrack(nullptr));
  }
}

TEST(WizardTemplateRows, ColoursLayoutAndPainting) {
  EXPECT_EQ(WizardRowColor(kWizardRowTop), QColor(0xFD, 0xEA, 0x9A));
  EXPECT_EQ(WizardRowColor(kWizardRowBottom), QColor(0xF2, 0x9D, 0x48));
  QFont Font;
  Font.setPointSize(8);
  const QFontMetrics M(Font);
  const TTemplateRowLayout L = TemplateRowLayout(QRect(0, 82, 400, 82), M);
  // A QRect built from two points includes both, so this box is 112 x 66, set in by 8 from the
  // row's left and top.
  EXPECT_EQ(L.Picture, QRect(QPoint(8, 90), QPoint(119, 155)));
  const int H = M.height();
  // Half the row's height puts the middle at 123. The pace line is centred there and lowered by 2,
  // and the name ends one pixel above it.
  const int Y = 82 + 41 - H / 2 + 2;
  EXPECT_EQ(L.Name, QRect(QPoint(128, 90), QPoint(399, Y - 1)));
  EXPECT_EQ(L.PaceLabel.top(), Y);
  EXPECT_EQ(L.PaceLabel.left(), 128);
  EXPECT_EQ(L.PaceValue.left(), L.PaceLabel.right() + 1);
  // The row ends at 164 and the effects line stops 14 above that; the extra 1 is there because
  // bottom() is the last row inside.
  EXPECT_EQ(L.EffectsLabel.bottom(), 164 - 14 - 1);
  EXPECT_EQ(L.EffectsValue.right(), 399);
  // Halved to 100 x 50, which leaves 25 above and below. An empty size gives a null rectangle
  // instead of a division by zero.
  EXPECT_EQ(FitCentred(QSize(200, 100), QRect(0, 0, 100, 100)), QRect(0, 25, 100, 50));
  EXPECT_TRUE(FitCentred(QSize(), QRect(0, 0, 10, 10)).isNull());

  // A selected row with no preview, an unselected one with a red preview.
  QImage Red(64, 64, QImage::Format_RGB32);
  Red.fill(Qt::red);
  const std::vector<QImage> Previews{QImage(), Red};
  QListWidget List;
  List.addItems({QStringLiteral("a.template"), QStringLiteral("b.template")});
  TTemplateRowDelegate Rows(
      [&](int Index, TInfoTemplate& Info, QImage& Preview) {
        Info.Name = QStringLiteral("Name");
        Preview = Previews[size_t(Index)];
        return true;
      },
      nullptr);
  for (int Row = 0; Row < 2; ++Row) {
    QImage Canvas(400, 82, QImage::Format_RGB32);
    // Grey is neither the gradient nor white, so the pixels checked below must have been painted
    // by the row itself.
    Canvas.fill(Qt::gray);
    QPainter P(&Canvas);
    QStyleOptionViewItem Option;
    Option.rect = QRect(0, 0, 400, 82);
    Option.font = Font;
    if (Row == 0) Option.state |= QStyle::State_Selected;
    Rows.paint(&P, Option, List.model()->index(Row, 0));
    // Ends painting before the canvas is read.
    P.end();
    SCOPED_TRACE(Row);
    if (Row == 0) {
      // The gradient's first line, within the blend of half a pixel.
      const QColor Top(Canvas.pixel(2, 0));
      EXPECT_NEAR(Top.red(), 0xFD, 2);
      EXPECT_NEAR(Top.green(), 0xEA, 2);
      EXPECT_NEAR(Top.blue(), 0x9A, 2);
      const QColor Bottom(Canvas.pixel(2, 81));
      EXPECT_NEAR(Bottom.red(), 0xF2, 2);
      EXPECT_NEAR(Bottom.blue(), 0x48, 2);
      // Without a preview the picture box is filled black.
      EXPECT_EQ(QColor(Canvas.pixel(60, 40)), QColor(Qt::black));
    } else {
      EXPECT_EQ(QColor(Canvas.pixel(2, 0)), QColor(Qt::white));
      EXPECT_EQ(QColor(Canvas.pixel(60, 40)), QColor(Qt::red));
      // Still inside the picture box but left of the centred square: it would be red if the
      // picture were stretched to the box's full width.
      EXPECT_EQ(QColor(Canvas.pixel(12, 40)), QColor(Qt::white));  // fitted: a square in a wide box
    }
  }
}

TEST_F(WizardFixture, ShippedGalleryHasAShowTemplateInEveryCategoryThatTakesPhotos) {
  // The old folder scope has to end first. A plain assignment would create the new scope before
  // destroying the old one, whose clean-up would then come last.
  Program.reset();
  Program = std::make_unique<testenv::ProgramFolderAt>(testenv::SourceDir() + QStringLiteral("/data/"));
  const TAppDataManager User(RegistryProductName);
  const QStringList Files = Photos(3);
  QStringList All;
  for (int Category = 1; Category <= 7; ++Category) {
    SCOPED_TRACE(Category);
    const QStringList Found = FindWizardTemplates(User.ApplicationDataPath(), Category);
    ASSERT_EQ(Found.size(), 1);
    All += Found;
    const QString Folder = QFileInfo(Found[0]).absolutePath() + QLatin1Char('/');
    QFile InfoFile(Folder + QLatin1String(kShowTemplateInfoFile));
    ASSERT_TRUE(InfoFile.open(QIODevice::ReadOnly));
    // Read as raw bytes, so the UTF-8 byte order mark in front of the section is checked as well.
    EXPECT_TRUE(InfoFile.readAll().startsWith("\xEF\xBB\xBF[Info]"));
    TInfoTemplate Info;
    ReadTemplateInfo(Folder, Info);
    EXPECT_FALSE(Info.Name.isEmpty());
    EXPECT_FALSE(QImage(Folder + QLatin1String(kShowTemplatePreviewFile)).isNull());
    TSlideShow Built;
    ASSERT_TRUE(ApplyShowTemplate(Built, Found[0], Files));
    // The two flags count as 0 or 1 each, so one kept slide makes four slides out of three photos.
    const int Kept = int(Info.SaveFirstSlide) + int(Info.SaveLastSlide);
    ASSERT_EQ(Built.CountSlides(), 3 + Kept);
    // A kept first slide pushes the photos up by one index.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Built.GetSlide(i + int(Info.SaveFirstSlide))->ImageObject()->FileName, Files[i]);
    // A kept slide's own picture is found beside the template.
    if (Info.SaveFirstSlide) {
      EXPECT_TRUE(QFileInfo::exists(Built.GetSlide(0)->ImageObject()->FileName));
    }
  }
  // From a fresh install the template wizard lists them all and builds from the first.
  TFormWizard W(Main, Show);
  W.ShowModalEx(true);
  EXPECT_EQ(W.Templates().size(), 7);
  for (const QString& F : All) EXPECT_TRUE(W.Templates().contains(F)) << F.toStdString();
  W.ButtonNextClick();
  W.AddPhotos(Files);
  W.ButtonNextClick();
  W.ButtonNextClick();
  EXPECT_EQ(W.ModalResult(), mrOk);
  // A lower bound, because the number of kept slides depends on which template comes first.
  EXPECT_GE(Show.CountSlides(), 3);
}

TEST_F(WizardFixture, PhotoMenuItemsSpeakTheLoadedLanguage) {
  struct TRestore {
    // Restoring in a destructor also covers a fatal check that leaves the test early, so later
    // tests do not run with German texts.
    ~TRestore() { RestoreBuiltInTexts(); }
  } Restore;
  langcheck::ShipAllLanguages(Dir() + QStringLiteral("/prog"));
  // Comes before the wizards are built, so both are created with the German texts in place.
  ReloadLanguage(2);  // German
  {
    TFormWizardNull N(Main, Show);
    TFormWizard T(Main, Show);
    for (TWizardPages* W : std::initializer_list<TWizardPages*>{&N, &T}) {
      const auto Item = [&](const char* Name) {
        return W->PopupMenuImageBrowser().findChild<QAction*>(QString::fromLatin1(Name))->text();
      };
      EXPECT_EQ(Item("ItemAdd1"), QStringLiteral("Fotos hinzufügen..."));
      EXPECT_EQ(Item("ItemAdd2"), QStringLiteral("Ordner mit Fotos hinzufügen..."));
      EXPECT_EQ(Item("ItemDel"), QStringLiteral("Löschen"));
      EXPECT_EQ(Item("ItemClear"), QStringLiteral("Leeren..."));
    }
  }
}

// The shipped wizard template marks its captions in the built-in language; in any other
// language the pages still find them, the previews show the language's texts and what is typed,
// and the finished show carries the typed texts.
TEST_F(WizardFixture, TheTypedTitleAndFinalTextsReachTheShowInEveryLanguage) {
  struct TRestore {
    ~TRestore() { RestoreBuiltInTexts(); }
  } Restore;
  langcheck::ShipAllLanguages(Dir() + QStringLiteral("/prog"));
  InstallWidgetTranslators();  // as the program's start does
  const QString Shipped = Dir() + QStringLiteral("/prog/Templates/Wizard/");
  QDir().mkpath(Shipped);
  // Without these files the title and final boxes stay off and neither slide would be made.
  for (const char* F : {"Template.vntf", "Template.jpg", "Background.jpg"})
    QFile::copy(testenv::SourceDir() + QStringLiteral("/data/Templates/Wizard/") + QLatin1String(F),
                Shipped + QLatin1String(F));
  struct TLanguage {
    int Number;
    const char* Name;
    const char16_t* Title;  // the title page's title as the language has it
  };
  for (const TLanguage& L : {TLanguage{0, "English", u"Title slide"}, TLanguage{2, "German", u"Titelfolie"}}) {
    SCOPED_TRACE(L.Name);
    ReloadLanguage(L.Number);
    // Fatal, because the placeholder checks below compare with these same variables and would also
    // agree if the language had not loaded.
    ASSERT_EQ(DEF_SLIDE_TITLE_TITLE, QString::fromUtf16(L.Title));
    TFormWizardNull W(Main, Show);
    W.SetRandom([](int) { return 1; });
    W.ShowModalEx(true);
    W.show();  // on screen, as its modal run shows it
    W.ButtonSave1Click();
    ASSERT_EQ(W.Pages().currentIndex(), wpTitleSlide);
    TWizardTitlePages& Pages = W.TitlePages();
    // Collects the texts shown in the preview, in layer order, skipping layers that are not text.
    const auto Captions = [&](int Page) {
      QStringList Texts;
      const TLayerCollection& Layers = Pages.Controls(Page).Canvas.Layers();
      for (int i = 0; i < Layers.Count(); ++i)
        if (auto* T = dynamic_cast<TstrLayer*>(Layers.Items(i))) Texts << T->CalcText;
      return Texts;
    };
    EXPECT_EQ(Captions(TWizardTitlePages::kTitle), QStringList({DEF_SLIDE_TITLE_TITLE, DEF_SLIDE_SUBTITLE_TITLE}));
    fixtures::SaveScreenshot(W, QStringLiteral("wizard-placeholders-%1.png").arg(QLatin1String(L.Name)));
    const auto Type = [&](const char* Edit, const QString& Text) {
      auto* E = W.findChild<QLineEdit*>(QString::fromLatin1(Edit));
      // Inside a lambda a fatal check leaves just the lambda, so the test goes on and the caption
      // check after it fails too.
      ASSERT_NE(E, nullptr) << Edit;
      E->setText(Text);
      // The preview takes up typed text a little later, so this waits up to two seconds. Running
      // out of time is not reported here but shows in the comparison that follows.
      fixtures::SpinUntil([&] { return Captions(Pages.RubPage).contains(Text); }, 2000);
    };
    Type("EditTitleSlideTitle", QStringLiteral("Our summer"));
    Type("EditTitleSlideSubTitle", QStringLiteral("By the sea"));
    EXPECT_EQ(Captions(TWizardTitlePages::kTitle), QStringList({"Our summer", "By the sea"}));
    fixtures::SaveScreenshot(W, QStringLiteral("wizard-title-%1.png").arg(QLatin1String(L.Name)));
    W.ButtonNextClick();
    ASSERT_EQ(W.Pages().currentIndex(), wpFinalSlide);
    // Typing on the title page must not have touched the final page's placeholders.
    EXPECT_EQ(Captions(TWizardTitlePages::kFinal), QStringList({DEF_SLIDE_TITLE_FINAL, DEF_SLIDE_SUBTITLE_FINAL}));
    Type("EditFinalSlideTitle", QStringLiteral("The end"));
    Type("EditFinalSlideSubTitle", QStringLiteral("Thanks for watching"));
    EXPECT_EQ(Captions(TWizardTitlePages::kFinal), QStringList({"The end", "Thanks for watching"}));
    W.ButtonNextClick();
    W.AddPhotos(Photos(2));
    W.ButtonNextClick();
    W.ButtonNextClick();
    W.ButtonNextClick();
    ASSERT_EQ(W.ModalResult(), mrOk);
    // Title, two photos and final, which puts the final slide at index 3.
    ASSERT_EQ(Show.CountSlides(), 4);
    // Reads the text objects of the finished show's slide, not the preview, so this proves that
    // the typed texts survived the build and the hand-over.
    const auto Texts = [&](int Slide) {
      QStringList Out;
      const TSlide& S = *Show.GetSlide(Slide);
      for (int i = 0; i < S.GetCountObjects(); ++i)
        if (const auto* T = S.ObjectAs<TTextObject>(i)) Out << T->Text;
      return Out;
    };
    EXPECT_EQ(Texts(0), QStringList({"Our summer", "By the sea"}));
    EXPECT_EQ(Texts(3), QStringList({"The end", "Thanks for watching"}));
  }
}

TEST_F(WizardFixture, PageStateFollowsKindAndPage) {
  struct State {
    int Page;
    bool Back, Finish, NextEnabled;
  };
  struct Walk {
    int Kind;
    std::vector<State> States;  // forward from the kind's first page; the photo page before photos
  };
  // The last page depends on the kind: music finishes kinds 2 and 3 but is an ordinary step for
  // kind 1, which ends with the settings.
  const Walk Walks[] = {
      {1,
       {{wpTitleSlide, true, false, true},
        {wpFinalSlide, true, false, true},
        {wpImages, true, false, false},
        {wpMusic, true, false, true},
        {wpSettings, true, true, true}}},
      {2, {{wpTemplates, true, false, true}, {wpImages, true, false, false}, {wpMusic, true, true, true}}},
      {3, {{wpImages, true, false, false}, {wpMusic, true, true, true}}},
  };
  const QStringList Files = Photos(1);
  for (const Walk& K : Walks) {
    SCOPED_TRACE(K.Kind);
    TFormWizardNull W(Main, Show);
    W.ShowModalEx(true);
    EXPECT_TRUE(Button(W, "ButtonNext")->isHidden());
    if (K.Kind == 1) W.ButtonSave1Click();
    if (K.Kind == 2) W.ButtonSave2Click();
    if (K.Kind == 3) W.ButtonSave3Click();
    for (const State& S : K.States) {
      SCOPED_TRACE(S.Page);
      ASSERT_EQ(W.Pages().currentIndex(), S.Page);
      QPushButton* Next = Button(W, "ButtonNext");
      EXPECT_FALSE(Next->isHidden());
      EXPECT_EQ(Button(W, "ButtonBack")->isEnabled(), S.Back);
      EXPECT_EQ(Next->text(), S.Finish ? CAPTION_WIZ_FINISH : CAPTION_WIZ_NEXT);
      EXPECT_EQ(Next->font().bold(), S.Finish);
      // The button's ModalResult has to change with its caption, so that an ordinary step does not
      // close the wizard.
      EXPECT_EQ(Next->property("ModalResult").toInt(), S.Finish ? mrOk : mrNone);
      // Checked before photos are added, which is why the table has the photo page's Next
      // disabled.
      EXPECT_EQ(Next->isEnabled(), S.NextEnabled);
      if (S.Page == wpImages) {
        W.AddPhotos(Files);
        W.UpdatePage();
        EXPECT_TRUE(Next->isEnabled());
      }
      // The finish page is left unclicked, so the wizard stays open for the walk back.
      if (!S.Finish) W.ButtonNextClick();
    }
    // Back to the kind choice: no Next or Back there.
    for (int Step = 0; Step < 8 && W.Pages().currentIndex() != wpSelectType; ++Step) W.ButtonBackClick();
    // The walk back is limited to eight steps, so a broken sequence fails here instead of looping
    // forever.
    ASSERT_EQ(W.Pages().currentIndex(), wpSelectType);
    EXPECT_TRUE(Button(W, "ButtonNext")->isHidden());
    EXPECT_TRUE(Button(W, "ButtonBack")->isHidden());
  }
}
