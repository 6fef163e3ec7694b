/*
 * Exercises project handling in the main form: saving, opening, the recent list, the start page,
 * the box shown after a save and the lookup of DVD templates. The form tests build a
 * TMainFormHarness, queue the answers that dialogs and message boxes are to give, run a menu
 * command or call the form, then read the show, the recent list and the recorded UI calls.
 * SlideShow(), RecentProjects(), SettingsCleared and the stored settings are shared by the whole
 * process. So order matters: queue answers before the command that asks, and store settings before
 * building the form that reads them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>

#include <set>

#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/MessageForm.h"
#include "app/RecentProjects.h"
#include "app/api/DvdTemplates.h"
#include "controls/TimeLine.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/StoredSettings.h"
#include "tests/support/TestEnv.h"

namespace {

QString Picture(const QString& Name, QColor Colour = Qt::red) { return fixtures::WritePicture(Name, Colour); }

// A saved project of N slides at Path, made with a show of its own.
QString SavedProject(const QString& Path, int Slides) {
  TSlideShow Show;
  // With Slides at 0 nothing is added and an empty project is saved, enough for tests that need a
  // file on disk but no slides.
  for (int i = 0; i < Slides; ++i) Show.AddSlideImage(Picture(QStringLiteral("p%1.png").arg(i)));
  // A fatal ASSERT needs a function returning void, so a failed save is recorded here and the path
  // is returned all the same.
  EXPECT_TRUE(Show.SaveToFile(Path));
  return Path;
}

// Writes an integer setting straight to the registry key, so that a form built afterwards finds
// it. On failure the ASSERT leaves this helper alone; the calling test goes on.
void Store(const QString& Name, int Value) {
  TRegistry Reg;
  ASSERT_TRUE(OpenProductKey(Reg, RegistryProductName, MakerName));
  Reg.WriteInteger(Name, Value);
}

// Joins the caption of a visible item with its Tag property, so one comparison covers visibility,
// caption and tag. Hidden items are left out, which is how a skipped file shows up in the result.
QStringList ShownRecentItems(const TMainFormHarness& H) {
  QStringList Out;
  for (int k = 1; k <= 10; ++k) {
    QAction* A = H.Action(QStringLiteral("OldProjectItem%1").arg(k));
    if (A && A->isVisible()) Out << A->text() + QStringLiteral(" #") + A->property("Tag").toString();
  }
  return Out;
}

// The list and the flag outlive a test, and a SettingsCleared left true would make
// SaveRecentProjects() write nothing in the next one. Locals of a test body, forms included, are
// destroyed before TearDown() runs, so a closing form still sees the values its test set.
struct Projects : ::testing::Test {
  void SetUp() override {
    RecentProjects().clear();
    SettingsCleared = false;
  }
  void TearDown() override {
    RecentProjects().clear();
    SettingsCleared = false;
  }
};

TEST_F(Projects, SavedProjectReopensThroughTheDialogsAndHeadsTheRecentList) {
  TMainFormHarness H;
  ASSERT_GE(SlideShow().AddSlideImage(Picture(QStringLiteral("a.png"))), 0);
  ASSERT_GE(SlideShow().AddSlideImage(Picture(QStringLiteral("b.png"), Qt::blue)), 0);
  // Quotes and spaces in the name check that it comes through the dialog, the menu caption and the
  // window title unchanged.
  const QString File = testenv::TestDir() + QStringLiteral("/My \"best\" show.vnp");
  H.Ui.QueueSave(File);
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemSaveProject")));
  const auto Saves = H.Ui.CallsOf(TUiCallKind::SaveFile);
  ASSERT_EQ(Saves.size(), 1u);
  EXPECT_EQ(Saves[0].Text, QStringLiteral("SaveProjectDialog"));
  // Folder holds the full path proposed to the user, directory plus default name, not the
  // directory alone.
  EXPECT_EQ(Saves[0].Folder, testenv::TestDir() + QStringLiteral("/") + CAPTION_DEF_PROJECT_NAME);
  EXPECT_TRUE(QFileInfo(File).isFile());
  EXPECT_FALSE(SlideShow().Modified);
  EXPECT_EQ(RecentProjects(), QStringList{File});
  // The caption counts from 1 while the tag counts from 0, being the entry's index in
  // RecentProjects().
  EXPECT_EQ(ShownRecentItems(H), QStringList{QStringLiteral("&1. My \"best\" show.vnp #0")});
  EXPECT_TRUE(H.Form->windowTitle().contains(QStringLiteral("My \"best\" show")));

  // A second save writes the same file without asking.
  SlideShow().Modified = true;
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemSaveProject")));
  EXPECT_EQ(H.Ui.CallsOf(TUiCallKind::SaveFile).size(), 1u);

  // If the save above left Modified set, this command would ask first and the check for no
  // messages at the end would fail.
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemNewProject")));
  EXPECT_EQ(SlideShow().CountSlides(), 0);
  EXPECT_TRUE(SlideShow().FileProject.isEmpty());

  H.Ui.QueueOpen({File});
  ASSERT_TRUE(H.Trigger(QStringLiteral("ItemOpenProject")));
  EXPECT_EQ(SlideShow().CountSlides(), 2);
  EXPECT_EQ(SlideShow().FileProject, File);
  EXPECT_EQ(H.Form->TimeLineWidget()->FrameIndex(), 0);
  EXPECT_TRUE(H.Ui.Messages().empty());
}

// Takes OpenProject() through its ways of stopping, failing and succeeding. A case begins with
// three slides, so 3 afterwards means the show was left alone and 1 means good.vnp was loaded.
TEST_F(Projects, OpenStopsOrReportsAsAsked) {
  const QString Good = SavedProject(testenv::TestDir() + QStringLiteral("/good.vnp"), 1);
  const QString Text = testenv::WriteFile(QStringLiteral("notes.vnp"), "just some words\n");
  const QString Missing = testenv::TestDir() + QStringLiteral("/gone.vnp");
  struct TCase {
    const char* Name;
    bool Modified;
    std::vector<int> Answers;  // to the save question
    QString Argument;          // empty: through the dialog
    std::vector<QStringList> Dialog;
    bool Result;
    int Slides;     // after the command
    QString Error;  // the box's text starts with this; empty: no error box
  };
  // A dialog with nothing queued acts as cancelled. In the second case IDYES leads to a save
  // dialog that returns no name, so the save fails and the open stops with 3 slides. In the fourth
  // the empty argument leads to an open dialog that returns no file.
  const TCase Cases[] = {
      {"cancel the question", true, {IDCANCEL}, Good, {}, false, 3, {}},
      {"yes, but the save is cancelled", true, {IDYES}, Good, {}, false, 3, {}},
      {"no, then open", true, {IDNO}, Good, {}, true, 1, {}},
      {"dialog cancelled", false, {}, QString(), {}, false, 3, {}},
      {"dialog answered", false, {}, QString(), {{Good}}, true, 1, {}},
      {"missing file", false, {}, Missing, {}, false, 3, MSG_FILE_NOT_FOUND},
      {"not a project", false, {}, Text, {}, false, 3, MSG_FILE_NOT_FOUND + QStringLiteral("\r\n")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The counts rely on the show being empty once a new harness is up; slides left over from the
    // case before would add to the three.
    TMainFormHarness H;
    RecentProjects().clear();  // what the previous case's window stored
    for (int i = 0; i < 3; ++i) SlideShow().AddSlideImage(Picture(QStringLiteral("s%1.png").arg(i)));
    // Set after the slides are added, since adding marks the show as modified and would make the
    // unmodified cases ask too.
    SlideShow().Modified = C.Modified;
    for (int A : C.Answers) H.Ui.QueueAnswer(A);
    for (const QStringList& D : C.Dialog) H.Ui.QueueOpen(D);
    EXPECT_EQ(H.Form->OpenProject(C.Argument), C.Result);
    EXPECT_EQ(SlideShow().CountSlides(), C.Slides);
    const auto Boxes = H.Ui.Messages();
    const size_t Questions = C.Answers.size();
    // One box per queued answer plus one for an error: "no, then open" gives 1 + 0, "missing file"
    // gives 0 + 1. It is fatal because the checks below index into Boxes.
    ASSERT_EQ(Boxes.size(), Questions + (C.Error.isEmpty() ? 0 : 1));
    if (Questions) {
      EXPECT_EQ(Boxes[0].Text, MSG_PROJECT_CHANGE);
      EXPECT_EQ(Boxes[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    if (!C.Error.isEmpty()) {
      // Comparing the start alone leaves free whatever follows the line break in the message for
      // notes.vnp.
      EXPECT_TRUE(Boxes.back().Text.startsWith(C.Error)) << Boxes.back().Text.toStdString();
      // The mask keeps the icon bits, so the buttons of the box do not matter here.
      EXPECT_EQ(Boxes.back().Flags & MB_ICONMASK, MB_ICONERROR);
    }
    // The list was emptied above, so it has an entry just when the open succeeded; a stopped or
    // failed open must not be remembered.
    EXPECT_EQ(RecentProjects().isEmpty(), !C.Result);
  }
}

// SaveProject(true) asks for a name even when the project already has a file, so three calls give
// three dialogs.
TEST_F(Projects, SaveAsProposesTheProjectsName) {
  TMainFormHarness H;
  SlideShow().AddSlideImage(Picture(QStringLiteral("a.png")));
  EXPECT_FALSE(H.Form->SaveProject(true));  // cancelled
  const QString File = testenv::TestDir() + QStringLiteral("/Holiday 2026.vnp");
  H.Ui.QueueSave(File);
  EXPECT_TRUE(H.Form->SaveProject(true));
  const QString Copy = testenv::TestDir() + QStringLiteral("/copy.vnp");
  H.Ui.QueueSave(Copy);
  EXPECT_TRUE(H.Form->SaveProject(true));
  const auto Saves = H.Ui.CallsOf(TUiCallKind::SaveFile);
  // The cancelled dialog is recorded as well, which makes three and not two.
  ASSERT_EQ(Saves.size(), 3u);
  // In the home folder (the test folder) while the project has no file, then beside it.
  EXPECT_EQ(Saves[0].Folder, testenv::TestDir() + QStringLiteral("/Проект1"));
  EXPECT_EQ(Saves[1].Folder, testenv::TestDir() + QStringLiteral("/Проект1"));
  // The proposal drops the extension: Holiday 2026.vnp is offered as "Holiday 2026".
  EXPECT_EQ(Saves[2].Folder, testenv::TestDir() + QStringLiteral("/Holiday 2026"));
  EXPECT_EQ(SlideShow().FileProject, Copy);
  // Saving under another name adds the copy on top and keeps the original as the second entry.
  EXPECT_EQ(RecentProjects(), (QStringList{Copy, File}));
}

TEST_F(Projects, RecentListKeepsOrderCaseAndItsTenAndSkipsVanishedFiles) {
  QStringList Files;
  // The ampersand is there for the menu check further down, where it must be doubled to appear as
  // a character and not as a shortcut mark.
  for (int i = 0; i < 12; ++i) Files << SavedProject(testenv::TestDir() + QStringLiteral("/P&%1.vnp").arg(i), 0);
  // Eleven additions to a list of ten: Files[10] ends up first, Files[1] last, and Files[0] is
  // dropped.
  for (int i = 0; i < 11; ++i) AddRecentProject(Files[i]);
  ASSERT_EQ(RecentProjects().size(), 10);
  EXPECT_EQ(RecentProjects().front(), Files[10]);
  EXPECT_EQ(RecentProjects().back(), Files[1]);  // the oldest fell off
  // The same file in other letters goes to the top in its new spelling, once.
  const QString Upper = Files[5].toUpper();
  AddRecentProject(Upper);
  EXPECT_EQ(RecentProjects().size(), 10);
  EXPECT_EQ(RecentProjects().front(), Upper);
  // Filtering without regard to case would also find the old spelling, had it stayed beside the
  // new one.
  EXPECT_EQ(RecentProjects().filter(QStringLiteral("p&5.vnp"), Qt::CaseInsensitive).size(), 1);
  // Removal ignores case too. The second call finds nothing and returns false, so one entry is
  // gone and the stored count below is 10 - 1 = 9.
  EXPECT_TRUE(RemoveRecentProject(Files[10].toLower()));
  EXPECT_FALSE(RemoveRecentProject(Files[10]));
  ASSERT_TRUE(SaveRecentProjects());
  EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("Projects")).toInt(), 9);
  EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("Project0")).toString(), Upper);

  // RecentProjects() returns a reference, so this replaces the list itself. Once saved, Files[1]
  // is deleted from disk, and loading must leave it out and close the gap.
  RecentProjects() = {Files[0], Files[1], Files[2]};
  ASSERT_TRUE(SaveRecentProjects());
  QFile::remove(Files[1]);
  ASSERT_TRUE(LoadRecentProjects());
  EXPECT_EQ(RecentProjects(), (QStringList{Files[0], Files[2]}));

  // In the menu a file that went while the program runs is skipped, and the tags still name
  // the entries' places.
  RecentProjects() = {Files[0], Files[1], Files[2]};
  TMainFormHarness H;
  EXPECT_TRUE(LoadRecentProjects());
  // Loading has just filtered out the deleted Files[1]. It is put back by hand, because the menu
  // check needs a dead entry in the list.
  RecentProjects() = {Files[0], Files[1], Files[2]};
  H.Form->UpdateRecentProjectsMenu();
  // Captions are numbered without a gap while tags keep the index: Files[2] is the second item
  // shown but carries tag 2.
  EXPECT_EQ(ShownRecentItems(H), (QStringList{QStringLiteral("&1. P&&0.vnp #0"), QStringLiteral("&2. P&&2.vnp #2")}));
  auto* Menu = H.Find<QMenu>(QStringLiteral("ItemOldProjects"));
  EXPECT_TRUE(Menu->menuAction()->isEnabled());
  // Choosing one opens it; choosing the open one does nothing.
  ASSERT_TRUE(H.Trigger(QStringLiteral("OldProjectItem2")));
  // This proves that the tag picks the entry: by position the second item would mean index 1, the
  // deleted Files[1].
  EXPECT_EQ(SlideShow().FileProject, Files[2]);
  EXPECT_EQ(RecentProjects().front(), Files[2]);
  // Forgets the calls made so far, so the empty list checked below speaks for the next command
  // alone.
  H.Ui.Clear();
  // Opening Files[2] moved it to the top and the menu was rebuilt, so item 1 now stands for the
  // project already open.
  ASSERT_TRUE(H.Trigger(QStringLiteral("OldProjectItem1")));
  EXPECT_EQ(SlideShow().FileProject, Files[2]);
  EXPECT_TRUE(H.Ui.Calls.empty());
  // An entry whose file is gone is reported and removed when chosen.
  RecentProjects() = {Files[2], Files[3]};
  H.Form->UpdateRecentProjectsMenu();
  // Deleted after the menu was built, so the item is still visible and the file has to be looked
  // for again when it is chosen.
  QFile::remove(Files[3]);
  ASSERT_TRUE(H.Trigger(QStringLiteral("OldProjectItem2")));
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_FILE_NOT_FOUND);
  EXPECT_EQ(RecentProjects(), QStringList{Files[2]});
  EXPECT_EQ(ShownRecentItems(H).size(), 1);
  // An empty list disables the submenu.
  RecentProjects().clear();
  H.Form->UpdateRecentProjectsMenu();
  EXPECT_FALSE(Menu->menuAction()->isEnabled());
}

TEST_F(Projects, ResetSettingsWriteNoRecentList) {
  AddRecentProject(SavedProject(testenv::TestDir() + QStringLiteral("/a.vnp"), 0));
  SettingsCleared = true;
  // Writing nothing after a reset still counts as success. The invalid value below relies on the
  // stored settings holding no Projects entry when this test begins.
  EXPECT_TRUE(SaveRecentProjects());
  EXPECT_FALSE(fixtures::StoredSetting(QStringLiteral("Projects")).isValid());
}

TEST_F(Projects, StartPageFollowsItsOption) {
  const QString A = SavedProject(testenv::TestDir() + QStringLiteral("/alpha.vnp"), 1);
  const QString B = SavedProject(testenv::TestDir() + QStringLiteral("/beta.vnp"), 2);
  for (bool On : {true, false}) {
    SCOPED_TRACE(On);
    Store(QStringLiteral("FormStart"), On ? 1 : 0);
    // Written anew in both rounds, because the first one opens alpha.vnp and so changes the order.
    // Labels show file names without folders, and slots beyond the list are disabled.
    RecentProjects() = {B, A};
    ASSERT_TRUE(SaveRecentProjects());
    TMainFormHarness H;
    TFrameStart* Page = H.Form->FrameStart();
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Page->isHidden());
    EXPECT_EQ(Page->CheckBoxStart->isChecked(), On);
    EXPECT_EQ(H.Action(QStringLiteral("ItemShowStartForm"))->isChecked(), On);
    EXPECT_EQ(Page->LabelProject[0]->text(), QStringLiteral("beta.vnp"));
    EXPECT_EQ(Page->LabelProject[1]->text(), QStringLiteral("alpha.vnp"));
    EXPECT_EQ(Page->LabelProject[2]->text(), CAPTION_EMPTY);
    EXPECT_FALSE(Page->LabelProject[2]->isEnabled());
    SlideShow().AddSlideImage(Picture(QStringLiteral("x.png")));
    // Adding a slide modified the show, so one question comes in either round: in the first from
    // the link click, in the second from ShowFrame() itself.
    H.Ui.QueueAnswer(IDNO);  // the modified show is not saved
    Page->ShowFrame();
    // Lets pending show and layout events run; the geometry read below depends on them.
    QApplication::processEvents();
    auto* MainPanel = H.Find<QWidget>(QStringLiteral("MainPanel"));
    auto* Status = H.Find<QStatusBar>(QStringLiteral("StatusBar"));
    if (On) {
      EXPECT_TRUE(Page->isVisible());
      EXPECT_TRUE(MainPanel->isHidden());
      EXPECT_TRUE(Status->isHidden());
      EXPECT_EQ(SlideShow().CountSlides(), 1);
      // The page's panel sits in its middle, the logo 16 pixels from its corner.
      const QRect P = Page->PanelClient->geometry();
      // QRect::center() rounds down, so exact centring can still differ by one: page pixels 0 to
      // 100 centre on 50, panel pixels 30 to 69 on 49.
      EXPECT_LE(std::abs(P.center().x() - Page->rect().center().x()), 1);
      EXPECT_LE(std::abs(P.center().y() - Page->rect().center().y()), 1);
      // QRect::right() is the last pixel inside, so one is added to get the true edge.
      EXPECT_EQ(Page->ImageStart->geometry().right() + 1, P.width() - 16);
      EXPECT_EQ(Page->ImageStart->geometry().bottom() + 1, P.height() - 16);
      // A link opens its project and the page gives way to the workspace.
      Page->LabelProject1Click(Page->LabelProject[1]);
      EXPECT_EQ(SlideShow().FileProject, A);
      EXPECT_TRUE(Page->isHidden());
      EXPECT_FALSE(MainPanel->isHidden());
      EXPECT_FALSE(Status->isHidden());
      // Opening alpha.vnp put it on top of the list, and the page's links were refreshed to match.
      EXPECT_EQ(Page->LabelProject[0]->text(), QStringLiteral("alpha.vnp"));
    } else {
      // With the option off a new project begins instead (the modified show asks first).
      EXPECT_TRUE(Page->isHidden());
      EXPECT_FALSE(MainPanel->isHidden());
      EXPECT_EQ(SlideShow().CountSlides(), 0);
      ASSERT_EQ(H.Ui.Messages().size(), 1u);
      EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_PROJECT_CHANGE);
    }
  }
}

TEST_F(Projects, StartPageOptionIsStoredAtTheEndOrAtOnceFromTheMenu) {
  {
    // The braces matter: the form ends with the block, and the value read after it was written on
    // the way out.
    TMainFormHarness H;
    EXPECT_TRUE(H.Form->FrameStart()->CheckBoxStart->isChecked());  // no value yet
    H.Form->FrameStart()->CheckBoxStart->click();
    EXPECT_FALSE(H.Action(QStringLiteral("ItemShowStartForm"))->isChecked());
    EXPECT_FALSE(fixtures::StoredSetting(QStringLiteral("FormStart")).isValid());  // only when the page goes
  }
  EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("FormStart")).toInt(), 0);
  {
    TMainFormHarness H;
    EXPECT_FALSE(H.Form->FrameStart()->CheckBoxStart->isChecked());
    ASSERT_TRUE(H.Trigger(QStringLiteral("ItemShowStartForm")));
    EXPECT_TRUE(H.Action(QStringLiteral("ItemShowStartForm"))->isChecked());
    EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("FormStart")).toInt(), 1);  // at once
    EXPECT_FALSE(H.Form->FrameStart()->CheckBoxStart->isChecked());              // the page's box stays
    ASSERT_TRUE(H.Trigger(QStringLiteral("ItemShowStartForm")));
    EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("FormStart")).toInt(), 0);
    // setChecked() emits no triggered signal, so the action now reads true while 0 is stored. If
    // the action's state were written at the end, the last check would find 1.
    H.Action(QStringLiteral("ItemShowStartForm"))->setChecked(true);
    SettingsCleared = true;  // after a reset nothing is written at the end
  }
  EXPECT_EQ(fixtures::StoredSetting(QStringLiteral("FormStart")).toInt(), 0);
}

TEST_F(Projects, StartPageButtonsRunTheirMenuCommands) {
  const QString File = SavedProject(testenv::TestDir() + QStringLiteral("/opened.vnp"), 2);
  TMainFormHarness H;
  TFrameStart* Page = H.Form->FrameStart();
  // With no FormStart stored the option counts as on, so ShowFrame() shows the page and does not
  // begin a new project. It is called again before the second button, since otherwise the page
  // would already be hidden and the check would prove nothing.
  Page->ShowFrame();
  H.Ui.QueueOpen({File});
  Page->ButtonOpenProject->click();
  EXPECT_EQ(SlideShow().FileProject, File);
  EXPECT_TRUE(Page->isHidden());
  Page->ShowFrame();
  Page->ButtonNewProject->click();
  EXPECT_TRUE(SlideShow().FileProject.isEmpty());
  EXPECT_TRUE(Page->isHidden());
  H.Ui.Clear();
  Page->ImageStartClick();
  ASSERT_EQ(H.Ui.Calls.size(), 1u);
  EXPECT_EQ(H.Ui.Calls[0].Kind, TUiCallKind::OpenDocument);
  EXPECT_EQ(H.Ui.Calls[0].Text, HomePageAddress);
  // A link is underlined while the pointer is over it, and only when it leads somewhere.
  Page->LabelProject1MouseEnter(Page->LabelProject[0]);
  EXPECT_TRUE(Page->LabelProject[0]->font().underline());
  Page->LabelProject1MouseLeave(Page->LabelProject[0]);
  EXPECT_FALSE(Page->LabelProject[0]->font().underline());
  // One project was opened in this test, so slot 0 has a link while slot 3 is empty.
  Page->LabelProject1MouseEnter(Page->LabelProject[3]);
  EXPECT_FALSE(Page->LabelProject[3]->font().underline());
}

TEST_F(Projects, AfterSaveBoxRunsTheShowOrShowsItsFolder) {
  const QString Exe = testenv::TestDir() + QStringLiteral("/my \"show\" 'x'");
  TScriptedUiService Ui;
  // Declared after Ui and so destroyed before it, which keeps the scope from outliving the service
  // it points to.
  TUiServiceScope Scope(&Ui);
  // Round 0 starts the show, round 1 makes the start fail through ShellResult, round 2 opens the
  // folder.
  for (int Button = 0; Button < 3; ++Button) {
    Ui.Clear();
    Ui.ShellResult = Button != 1;
    TMessageForm Box;
    Box.ExeName = Exe;
    EXPECT_EQ(Box.windowTitle(), ProductName);
    EXPECT_TRUE(Box.ButtonOpenFile->isDefault());
    (Button < 2 ? Box.ButtonOpenFile : Box.ButtonOpenFolder)->click();
    EXPECT_EQ(Box.result(), 1);
    ASSERT_FALSE(Ui.Calls.empty());
    if (Button < 2) {
      EXPECT_EQ(Ui.Calls[0].Kind, TUiCallKind::StartProgram);
      EXPECT_EQ(Ui.Calls[0].Text, Exe);
      // The path, quotes and all, travels as the program name with no arguments, so no command
      // line has to be quoted.
      EXPECT_TRUE(Ui.Calls[0].Args.isEmpty());
      EXPECT_EQ(Ui.Calls[0].Folder, testenv::TestDir());
      // A show that cannot be started is handed to the desktop.
      ASSERT_EQ(Ui.Calls.size(), Button == 1 ? 2u : 1u);
      if (Button == 1) {
        EXPECT_EQ(Ui.Calls[1].Kind, TUiCallKind::OpenDocument);
      }
    } else {
      ASSERT_EQ(Ui.Calls.size(), 1u);
      EXPECT_EQ(Ui.Calls[0].Kind, TUiCallKind::RevealInFileManager);
      EXPECT_EQ(Ui.Calls[0].Text, Exe);
    }
  }
}

TEST(DvdTemplates, NamedFolderOfTheUsersDataFolder) {
  const QString Data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  // The test creates files below this folder, so it stops when the variable is not set.
  ASSERT_FALSE(Data.isEmpty());
  EXPECT_EQ(DvdTemplateFile(QStringLiteral("Blue menu")),
            WithTrailingSlash(Data) + QStringLiteral("Tervane/Varnett/DVD/Blue menu/Template.vntf"));
  EXPECT_FALSE(DvdTemplateExists(QStringLiteral("Blue menu")));
  QDir().mkpath(WithTrailingSlash(Data) + QStringLiteral("Tervane/Varnett/DVD/Blue menu"));
  QFile F(DvdTemplateFile(QStringLiteral("Blue menu")));
  // An empty file is enough: existence is what is tested, not content.
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.close();
  EXPECT_TRUE(DvdTemplateExists(QStringLiteral("Blue menu")));
  EXPECT_FALSE(DvdTemplateExists(QStringLiteral("blue menu")));
  // Names that are not a single folder directly under the DVD folder: empty, dots, or containing a
  // separator.
  for (const char* Bad : {"", ".", "..", "../Varnett/DVD/Blue menu", "a/b"})
    EXPECT_FALSE(DvdTemplateExists(QString::fromLatin1(Bad))) << Bad;
}

TEST(MainFormSmoke, StartPageAndAfterSaveBoxPaint) {
  RecentProjects() = {SavedProject(testenv::TestDir() + QStringLiteral("/shown.vnp"), 0)};
  {
    TMainFormHarness H;
    // Assigned a second time because building the form loads the stored list over the first one.
    RecentProjects() = {SavedProject(testenv::TestDir() + QStringLiteral("/shown.vnp"), 0)};
    H.Form->UpdateRecentProjectsMenu();
    H.Form->FrameStart()->ShowFrame();
    QApplication::processEvents();
    const QImage Shot = H.Form->grab().toImage();
    const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
    // Pictures are written just when the variable names a folder; otherwise the test is limited to
    // its checks.
    if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QStringLiteral("/start-page.png"));
    // A window that painted nothing would be one flat colour, so the number of colours stands in
    // for a comparison with a reference picture.
    EXPECT_GT(fixtures::ColourCount(Shot), 20u);
    EXPECT_TRUE(H.Form->FrameStart()->isVisible());
    EXPECT_EQ(H.Form->FrameStart()->LabelProject[0]->text(), QStringLiteral("shown.vnp"));
  }
  TMessageForm Box;
  Box.ExeName = testenv::TestDir() + QStringLiteral("/show");
  Box.show();
  QApplication::processEvents();
  const QImage Shot = Box.grab().toImage();
  const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
  if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QStringLiteral("/after-save.png"));
  EXPECT_GT(fixtures::ColourCount(Shot), 10u);
  // This test does not use the Projects fixture, so it has to empty the shared list itself.
  RecentProjects().clear();
}

}  // namespace
