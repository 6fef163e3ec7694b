/*
 * Runs the main window's editor commands against scripted dialogs and checks which dialog opens,
 * what it is loaded with and what the window refreshes afterwards. A test sets the script on
 * Editors (Result, Throw and similar switches), issues the command, then compares the log, an
 * ordered list of the dialogs' calls, and the counters raised by the EditorRefresh hooks. A
 * closing "Freed" entry shows that the dialog was released, also after an exception. Cases build
 * their own harness so that logs and counters start fresh, but stored user settings can last from
 * one case to the next within a test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>

#include "app/MainForm.h"
#include "controls/ImageControls.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/RegistrySettings.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ScriptedEditors.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TemplateFiles.h"

namespace {

// The window with scripted editors and counted refresh steps.
struct TEditorsHarness : TMainFormHarness {
  // The hooks replace the window's own refresh steps, so a test counts requests for a refresh and
  // sees nothing of its effect. They capture this, so the harness has to stay in place while Form
  // can call them. Three slides are added, which makes 0 to 2 the valid cell indexes in the tests
  // below.
  TEditorsHarness() {
    Form->EditorFactory = Editors;
    Form->EditorRefresh.RepaintAllSlides = [this] { ++RepaintAll; };
    Form->EditorRefresh.RecreatePlayer = [this] { ++Recreated; };
    Form->EditorRefresh.UpdateScreenProportions = [this] { ++Proportions; };
    Form->EditorRefresh.PanelRightResize = [this] { ++RightResized; };
    Form->EditorRefresh.HideFrame = [this] { ++FrameHidden; };
    for (int i = 1; i <= 3; ++i)
      SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("e%1.png").arg(i), QColor(40 * i, 0, 0)));
  }
  TTimeLine& Storyboard() const { return *Form->TimeLineWidget(); }
  int Page() const { return Find<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(); }

  // Shared with Form->EditorFactory. The harness's own reference keeps the log readable after a
  // test resets the factory, and the default initialiser runs before the constructor body that
  // hands the object to the window.
  std::shared_ptr<TScriptedEditors> Editors = std::make_shared<TScriptedEditors>();
  int RepaintAll = 0, Recreated = 0, Proportions = 0, RightResized = 0, FrameHidden = 0;
};

// Runs a command; what it throws is caught and told.
bool Threw(const std::function<void()>& Command) {
  // Catching here lets a test go on to check the log and counters after a failed command.
  // Exceptions not derived from std::exception are not turned into true; they pass on to the test
  // framework.
  try {
    Command();
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

}  // namespace

// The repaint of all slides needs both kModalAllSlidesChanged and a normal return: the last row
// scripts that same result with a throw and expects 0. The player is made again once in every row,
// so that step must depend neither on the result nor on the dialog ending without an exception.
TEST(EditorCommands, SlideEditorResultsDecideTheRepaint) {
  struct TCase {
    int Result;
    bool Throw;
    int RepaintAll;
  };
  const TCase Cases[] = {{kModalSaved, false, 0},
                         {kModalNothingToSave, false, 0},
                         {kModalCancelled, false, 0},
                         {kModalAllSlidesChanged, false, 1},
                         {kModalAllSlidesChanged, true, 0}};
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    H.Editors->Result = C.Result;
    H.Editors->Throw = C.Throw;
    // Comparing with C.Throw checks both directions: a scripted exception must reach the caller
    // after the clean-up, and the other rows must not throw.
    EXPECT_EQ(Threw([&] { H.Form->TimeLineDblClickFrame(TMainForm::TEditRequester::Storyboard, 1); }), C.Throw);
    EXPECT_EQ(H.Editors->Log, (QStringList{"Slide.Created", "Slide.LoadSlide(1)", "Slide.ShowModal", "Slide.Freed"}))
        << C.Result;
    EXPECT_EQ(H.RepaintAll, C.RepaintAll) << C.Result;
    EXPECT_EQ(H.Recreated, 1) << C.Result;
  }
}

// A star click opens the editor on page 2 and a text click on page 1. SetPage comes after
// LoadSlide and before ShowModal, and the comparison of whole logs fixes that order.
TEST(EditorCommands, EditorPagesFollowTheStoryboardPart) {
  struct TCase {
    std::function<void(TMainForm&)> Command;
    QStringList Log;
  };
  const TCase Cases[] = {
      {[](TMainForm& F) { F.TimeLineStarClick(2); },
       {"Slide.Created", "Slide.LoadSlide(2)", "Slide.SetPage(2)", "Slide.ShowModal", "Slide.Freed"}},
      {[](TMainForm& F) { F.TimeLineTextClick(0); },
       {"Slide.Created", "Slide.LoadSlide(0)", "Slide.SetPage(1)", "Slide.ShowModal", "Slide.Freed"}},
      // No such cell: nothing opens.
      {[](TMainForm& F) { F.TimeLineStarClick(7); }, {}},
      {[](TMainForm& F) { F.TimeLineDblClickFrame(TMainForm::TEditRequester::Storyboard, -1); }, {}},
  };
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    C.Command(*H.Form);
    EXPECT_EQ(H.Editors->Log, C.Log);
    // Indexes 7 and -1 lie outside the three cells. As no editor opened for them, the player must
    // be left alone too, unlike the case of an editor that opened and was cancelled.
    EXPECT_EQ(H.Recreated, C.Log.isEmpty() ? 0 : 1);
  }
}

// A selected transition part turns a Storyboard edit request into a switch to tab 1, with no
// editor and no new player. The same selection with ButtonEditSlideBig as the requester opens the
// slide editor and leaves tab 0 showing, so the requester argument decides between the two.
TEST(EditorCommands, ASelectedTransitionShowsTheTransitionsTabUnlessTheBigButtonAsks) {
  {
    TEditorsHarness H;
    H.Storyboard().SelectFrame(1, false);
    H.Storyboard().FrameList().GetFrame(1)->SetSelectEffect(true);
    H.Form->TimeLineDblClickFrame(TMainForm::TEditRequester::Storyboard, 1);
    EXPECT_TRUE(H.Editors->Log.isEmpty());
    EXPECT_EQ(H.Page(), 1);
    EXPECT_EQ(H.Recreated, 0);
  }
  {
    TEditorsHarness H;
    H.Storyboard().SelectFrame(1, false);
    H.Storyboard().FrameList().GetFrame(1)->SetSelectEffect(true);
    H.Form->TimeLineDblClickFrame(TMainForm::TEditRequester::ButtonEditSlideBig, 1);
    // Entry 1 is the call after "Slide.Created". value() gives an empty string when the log is too
    // short, so a missing editor fails the comparison instead of reading past the end of the list.
    EXPECT_EQ(H.Editors->Log.value(1), QStringLiteral("Slide.LoadSlide(1)"));
    EXPECT_EQ(H.Page(), 0);
  }
  {
    // The menu item with only a transition part selected takes the double-click path.
    TEditorsHarness H;
    H.Storyboard().FrameList().GetFrame(2)->SetSelectEffect(true);
    // With no current cell, the command has to find its target through the transition mark on cell
    // 2.
    H.Storyboard().SetFrameIndex(-1);
    H.Form->EditSlideItemClick(TMainForm::TEditRequester::Storyboard);
    EXPECT_TRUE(H.Editors->Log.isEmpty());
    EXPECT_EQ(H.Page(), 1);
  }
  {
    TEditorsHarness H;
    H.Storyboard().SelectFrame(2, false);
    // Brings the action states in line with the selection made just above, before the menu action
    // is triggered by name.
    H.Form->UpdateNavigationButtons();
    ASSERT_TRUE(H.Trigger(QStringLiteral("EditSlideItem")));
    EXPECT_EQ(H.Editors->Log.value(1), QStringLiteral("Slide.LoadSlide(2)"));
  }
}

// A title slide template is edited in the slide editor, filled by LoadTemplate instead of
// LoadSlide. All four blocks expect one new player, whether the dialog was shown, its template
// failed to load, it worked hidden or it threw.
TEST(EditorCommands, TitleSlideTemplates) {
  {
    TEditorsHarness H;
    H.Form->NewTemplateButtonClick();
    EXPECT_EQ(H.Editors->Log,
              (QStringList{"Slide.Created", "Slide.LoadTemplate(0,default)", "Slide.ShowModal", "Slide.Freed"}));
    EXPECT_EQ(H.Recreated, 1);
  }
  {
    // A template that does not load opens no editor, and the player is made again all the same.
    TEditorsHarness H;
    H.Editors->TemplateLoads = false;
    H.Form->NewTemplateButtonClick();
    EXPECT_EQ(H.Editors->Log, (QStringList{"Slide.Created", "Slide.LoadTemplate(0,default)", "Slide.Freed"}));
    EXPECT_EQ(H.Recreated, 1);
  }
  {
    // A cell dropped on the gallery: the hidden editor saves it as a title slide.
    TEditorsHarness H;
    H.Storyboard().SelectFrame(1, false);
    ASSERT_TRUE(H.Form->OnSaveSlideAsTemplate);
    H.Form->OnSaveSlideAsTemplate();
    // The log has no ShowModal: the slide is loaded, the editor's template button is pressed from
    // code and the editor is freed without waiting for the user.
    EXPECT_EQ(H.Editors->Log,
              (QStringList{"Slide.Created", "Slide.LoadSlide(1)", "Slide.TemplateButton", "Slide.Freed"}));
    EXPECT_EQ(H.Recreated, 1);
  }
  {
    TEditorsHarness H;
    H.Editors->Throw = true;
    H.Storyboard().SelectFrame(0, false);
    // The exception arises on the hidden path, where no modal call is made, and still passes
    // through the callback to its caller. Freeing the editor and making the player again must
    // therefore not rely on ShowModal returning.
    EXPECT_TRUE(Threw([&] { H.Form->OnSaveSlideAsTemplate(); }));
    EXPECT_EQ(H.Editors->Log.last(), QStringLiteral("Slide.Freed"));
    EXPECT_EQ(H.Recreated, 1);
  }
}

// The first table ties menu items to settings pages: the item number is one above the page, so
// ItemSettings4 opens page 3, while SettingsItem and ItemSettings1 both open page 0. The second
// table checks what follows when the dialog closes.
TEST(EditorCommands, SettingsPagesAndRefreshes) {
  struct TCase {
    const char* Action;
    int Page;
  };
  const TCase Pages[] = {
      {"SettingsItem", 0}, {"ItemSettings1", 0}, {"ItemSettings2", 1}, {"ItemSettings3", 2}, {"ItemSettings4", 3}};
  for (const TCase& C : Pages) {
    TEditorsHarness H;
    ASSERT_TRUE(H.Trigger(QString::fromLatin1(C.Action))) << C.Action;
    EXPECT_EQ(H.Editors->Log, (QStringList{"Settings.Created", QStringLiteral("Settings.SetPage(%1)").arg(C.Page),
                                           "Settings.ShowModal", "Settings.Freed"}))
        << C.Action;
  }
  struct TResult {
    int Result;
    bool Throw;
    int Refreshed;
  };
  // The three refresh steps run together or not at all: kModalAllSlidesChanged with a normal
  // return gives 1 for each, and the same result with a throw gives 0.
  const TResult Results[] = {{kModalSaved, false, 0},
                             {kModalNothingToSave, false, 0},
                             {kModalCancelled, false, 0},
                             {kModalAllSlidesChanged, false, 1},
                             {kModalAllSlidesChanged, true, 0}};
  for (const TResult& C : Results) {
    TEditorsHarness H;
    H.Editors->Result = C.Result;
    H.Editors->Throw = C.Throw;
    // The duration label is written again in every case.
    H.Find<QLabel>(QStringLiteral("LabelTime"))->setText(QStringLiteral("stale"));
    EXPECT_EQ(Threw([&] { H.Form->SettingsButtonClick(); }), C.Throw);
    EXPECT_EQ(H.Editors->Log.last(), QStringLiteral("Settings.Freed"));
    EXPECT_EQ(H.Proportions, C.Refreshed) << C.Result;
    EXPECT_EQ(H.RepaintAll, C.Refreshed) << C.Result;
    EXPECT_EQ(H.RightResized, C.Refreshed) << C.Result;
    // Unlike the slide editor, the settings dialog leaves the player as it is, whatever its
    // result.
    EXPECT_EQ(H.Recreated, 0);
    EXPECT_NE(H.Find<QLabel>(QStringLiteral("LabelTime"))->text(), QStringLiteral("stale")) << C.Result;
  }
}

// Track index 2, the last of three, has to reach the dialog as Trim(2). The call stands after
// SetPage(1) and before ShowModal, so the trimming is requested while the dialog is being
// prepared.
TEST(EditorCommands, MusicTrimmingOpensOnTheSelectedTrack) {
  TEditorsHarness H;
  TTrackList& Tracks = H.Storyboard().TrackList();
  // The list takes ownership through the unique_ptr, and each track is given a pointer to the list
  // that holds it.
  for (int i = 0; i < 3; ++i) Tracks.AddTrack(std::make_unique<TMusicTrack>(&Tracks));
  H.Storyboard().SelectMusic(2);
  H.Form->ItemMusicCutClick();
  EXPECT_EQ(H.Editors->Log, (QStringList{"Settings.Created", "Settings.SetPage(1)", "Settings.Trim(2)",
                                         "Settings.ShowModal", "Settings.Freed"}));
}

TEST(EditorCommands, WizardAsksAboutAModifiedProject) {
  struct TCase {
    bool Modified;
    int Answer;
    QString SaveTo;  // the save dialog's answer; empty cancels it, so saving fails
    int WizardResult;
    bool Opened;
    int Hidden;
  };
  const QString Saved = testenv::TestDir() + QStringLiteral("/saved.vnp");
  // IDCANCEL stops the command. IDYES goes on only if the save succeeds: with no file name the
  // wizard stays closed, with saved.vnp it opens. IDNO opens it without saving. In the last row
  // the wizard opens but is cancelled, so Opened is true while Hidden is 0: the start frame goes
  // away on a finished wizard, not on an opened one.
  const TCase Cases[] = {
      {false, 0, {}, kModalSaved, true, 1},     {true, IDCANCEL, {}, kModalSaved, false, 0},
      {true, IDYES, {}, kModalSaved, false, 0}, {true, IDYES, Saved, kModalSaved, true, 1},
      {true, IDNO, {}, kModalSaved, true, 1},   {false, 0, {}, kModalCancel, true, 0},
  };
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    H.Editors->Result = C.WizardResult;
    SlideShow().Modified = C.Modified;
    // Answers are queued beforehand because the command asks its question and acts on the reply
    // within a single call.
    if (C.Modified) H.Ui.QueueAnswer(C.Answer);
    if (!C.SaveTo.isEmpty()) H.Ui.QueueSave(C.SaveTo);
    H.Form->ItemMasterSlideShowNullClick();
    if (C.Modified) {
      ASSERT_FALSE(H.Ui.Messages().empty());
      EXPECT_EQ(H.Ui.Messages().front().Text, MSG_PROJECT_CHANGE);
    }
    EXPECT_EQ(H.Editors->Log.contains(QStringLiteral("WizardNull.ShowModalEx(1)")), C.Opened) << C.Answer;
    // last() needs a list with at least one entry, so it is read just for the rows in which the
    // wizard opened.
    if (C.Opened) {
      EXPECT_EQ(H.Editors->Log.last(), QStringLiteral("WizardNull.Freed"));
    }
    EXPECT_EQ(H.FrameHidden, C.Hidden) << C.Answer;
  }
  // The other wizard command logs under "Wizard" instead of "WizardNull". An unmodified show lets
  // it run without a question, and the window must count as initialised afterwards.
  TEditorsHarness H;
  SlideShow().Modified = false;
  H.Form->ItemTemplateProjectClick();
  EXPECT_EQ(H.Editors->Log, (QStringList{"Wizard.Created", "Wizard.ShowModalEx(1)", "Wizard.Freed"}));
  EXPECT_TRUE(H.Form->AppInitialised());
}

TEST(EditorCommands, SmallZoomFromTheStoredChoice) {
  struct TCase {
    const char* Stored;
    int Current, Want;
  };
  // Stored 1, 2 and 3 stand for 20, 50 and 100 whatever the current value: "3" with 7 gives 100.
  // Text that is no number, such as "abc", also gives 100. Other numbers keep the current value,
  // so "4" with 20 stays 20 and "-1" with 33 stays 33.
  const TCase Cases[] = {{"1", 0, 20},  {"2", 0, 50},  {"3", 7, 100},  {"abc", 0, 100},
                         {"0", 50, 50}, {"4", 20, 20}, {"-1", 33, 33}, {"", 0, 100}};
  for (const TCase& C : Cases)
    EXPECT_EQ(SmallZoomFromZoomFace(QString::fromLatin1(C.Stored), C.Current), C.Want) << C.Stored;
}

TEST(EditorCommands, FaceZoom) {
  {
    // Cancelled: nothing runs.
    TEditorsHarness H;
    H.Editors->Result = kModalCancel;
    H.Storyboard().SelectFrame(0, false);
    H.Form->ItemFaceDetectClick();
    EXPECT_EQ(H.Editors->Log, (QStringList{"FaceZoom.Created", "FaceZoom.ShowModal", "FaceZoom.Freed"}));
  }
  {
    // No selected slide: not even the options dialog.
    TEditorsHarness H;
    H.Storyboard().DeselectAll(-1);
    H.Form->ItemFaceDetectClick();
    EXPECT_TRUE(H.Editors->Log.isEmpty());
  }
  struct TCase {
    const char* Stored;  // nullptr: no stored choice
    int Want;
  };
  // The stored choice stays from case to case: the missing one comes first.
  const TCase Cases[] = {{nullptr, 0}, {"1", 20}, {"2", 50}, {"3", 100}, {"abc", 100}};
  // The options dialog is still alive while the routine runs, since ApplyZoomFaces is logged
  // before "FaceZoom.Freed". With no stored choice the strength stays at its current 0.
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    if (C.Stored) WriteUserSetting(QStringLiteral("ZoomFace"), QString::fromLatin1(C.Stored));
    // This switch comes back as the last field of the recorded request: true here, and false in
    // the block below, which does not set it.
    H.Editors->RaiseSlideTimes = true;
    H.Storyboard().SelectFrame(1, false);
    H.Form->ItemFaceDetectClick();
    EXPECT_EQ(H.Editors->Log,
              (QStringList{"FaceZoom.Created", "FaceZoom.ShowModal", "ApplyZoomFaces(3,0,0,0)", "FaceZoom.Freed"}));
    ASSERT_EQ(H.Editors->ZoomRuns.size(), 1u);
    EXPECT_EQ(H.Editors->ZoomRuns[0], (TFaceZoomRequest{3, 0, 0, 0, C.Want, true})) << (C.Stored ? C.Stored : "-");
    // The strength holds for the length of the run. With "1" stored, the request records 20, yet
    // SmallZoom() is 0 again afterwards.
    EXPECT_EQ(H.Form->SmallZoom(), 0);
    // Qt keeps override cursors on a stack, and a null pointer means that each one set was also
    // restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  {
    // The balloon's choice zooms every slide.
    TEditorsHarness H;
    WriteUserSetting(QStringLiteral("ZoomFace"), QStringLiteral("2"));
    ASSERT_TRUE(H.Form->OnZoomFacesOnAllSlides);
    H.Form->OnZoomFacesOnAllSlides();
    ASSERT_EQ(H.Editors->ZoomRuns.size(), 1u);
    // The stored "2" gives strength 50. The first field is 0 here against 3 for the menu command,
    // which works from the selected slide.
    EXPECT_EQ(H.Editors->ZoomRuns[0], (TFaceZoomRequest{0, 0, 0, 0, 50, false}));
  }
}

// With no factory the commands must return quietly instead of calling through a null pointer. The
// log can still be read because the harness holds its own reference to the editors.
TEST(EditorCommands, WithoutAFactoryNothingOpens) {
  TEditorsHarness H;
  H.Form->EditorFactory.reset();
  H.Form->TimeLineDblClickFrame(TMainForm::TEditRequester::Storyboard, 0);
  H.Form->SettingsButtonClick();
  H.Form->ItemFaceDetectClick();
  H.Form->ItemTemplateProjectClick();
  EXPECT_TRUE(H.Editors->Log.isEmpty());
}

// Earlier tests mostly call the form's methods directly; this one goes through the actions,
// buttons and storyboard events to check that they are bound. One telling log entry per trigger is
// enough, so the log is searched instead of compared whole.
TEST(EditorCommands, EveryTriggerReachesItsCommand) {
  struct TCase {
    const char* Trigger;  // "action:Name", "button:Name" or a storyboard event
    QString Want;         // the log entry the command leads to
  };
  const TCase Cases[] = {
      {"action:EditSlideItem", "Slide.LoadSlide(1)"},
      {"action:EditSlideItem2", "Slide.LoadSlide(1)"},
      {"image:ButtonEditSlideBig", "Slide.LoadSlide(1)"},
      {"action:ItemTemplateProject", "Wizard.ShowModalEx(1)"},
      {"action:ItemMasterSlideShowNull", "WizardNull.ShowModalEx(1)"},
      {"button:SettingsButton", "Settings.SetPage(0)"},
      // The music bar's popup item.
      {"action:ItemMusicProject", "Settings.SetPage(1)"},
      {"action:ItemMusicCut", "Settings.Trim(0)"},
      {"action:ItemFaceDetect", "ApplyZoomFaces(3,0,0,0)"},
      {"action:MainFaceDetect", "ApplyZoomFaces(3,0,0,0)"},
      {"button:NewTemplateButton", "Slide.LoadTemplate(0,default)"},
      {"storyboard:dblclick", "Slide.LoadSlide(2)"},
      {"storyboard:star", "Slide.SetPage(2)"},
      {"storyboard:text", "Slide.SetPage(1)"},
      {"storyboard:tracks", "Settings.SetPage(1)"},
  };
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    // A modified show would make the wizard commands ask about saving first, and no answer is
    // queued here.
    SlideShow().Modified = false;
    TTrackList& Tracks = H.Storyboard().TrackList();
    Tracks.AddTrack(std::make_unique<TMusicTrack>(&Tracks));
    // Cell 1 is selected while the double-click event below passes 2. The expected LoadSlide(2)
    // thus proves that the event's own index is used and not the selection.
    H.Storyboard().SelectFrame(1, false);
    const QString Trigger = QString::fromLatin1(C.Trigger);
    // A selected track takes the storyboard's selection from the cells.
    if (Trigger.endsWith("ItemMusicCut")) H.Storyboard().SelectMusic(0);
    // Takes the part after the colon: "action:EditSlideItem" gives "EditSlideItem".
    const QString Name = Trigger.section(QLatin1Char(':'), 1);
    if (Trigger.startsWith("action:")) {
      QAction* A = H.Action(Name);
      ASSERT_NE(A, nullptr) << C.Trigger;
      // What is bound is asked here, not when the window enables it.
      A->setEnabled(true);
      A->trigger();
    } else if (Trigger.startsWith("button:")) {
      auto* B = H.Find<QAbstractButton>(Name);
      ASSERT_NE(B, nullptr) << C.Trigger;
      // click() does nothing on a disabled button, so the button is enabled first to test the
      // binding alone.
      B->setEnabled(true);
      B->click();
    } else if (Trigger.startsWith("image:")) {
      auto* B = H.Find<TImageButton>(Name);
      ASSERT_TRUE(B && B->OnClick) << C.Trigger;
      B->OnClick(B);
    } else {
      TTimeLine& S = H.Storyboard();
      if (Name == "dblclick") S.OnDblClickFrame(&S, 2);
      if (Name == "star") S.OnStarClick(&S, 0);
      if (Name == "text") S.OnTextClick(&S, 0);
      if (Name == "tracks") S.OnTracksDblClick(&S);
    }
    EXPECT_TRUE(H.Editors->Log.contains(C.Want)) << C.Trigger << ": " << H.Editors->Log.join(' ').toStdString();
  }
}

// Category buttons count from 1 and the logged category from 0: ButtonSavers3 leads to
// LoadTemplate(2,Mine). With no selection the command opens nothing and leaves the player alone.
TEST(EditorCommands, EditingATitleSlideTemplateOpensTheSelectedOne) {
  struct TCase {
    int Category;  // the category button, 1 to 3; 0 leaves the gallery without a selection
    bool Loads;
    QStringList Log;
  };
  const TCase Cases[] = {
      {1, true, {"Slide.Created", "Slide.LoadTemplate(0,Two)", "Slide.ShowModal", "Slide.Freed"}},
      {3, true, {"Slide.Created", "Slide.LoadTemplate(2,Mine)", "Slide.ShowModal", "Slide.Freed"}},
      // A template that does not load is not shown.
      {1, false, {"Slide.Created", "Slide.LoadTemplate(0,Two)", "Slide.Freed"}},
      {0, true, {}},
  };
  for (const TCase& C : Cases) {
    TEditorsHarness H;
    const QString User = H.Form->TemplatesManager().TemplatesFolder();
    ASSERT_TRUE(fixtures::WriteTitleTemplate(User + "a/One", "One"));
    ASSERT_TRUE(fixtures::WriteTitleTemplate(User + "a/Two", "Two"));
    // Folder b gets no template. It stands between a and c, so that the third button belongs to c.
    QDir().mkpath(User + "b");
    ASSERT_TRUE(fixtures::WriteTitleTemplate(User + "c/Mine", "Mine"));
    H.Form->SetActivePage(2);
    H.Editors->TemplateLoads = C.Loads;
    auto& Gallery = *H.Find<TThumbGrid>(QStringLiteral("BrowserTemplates"));
    if (C.Category > 0) {
      ASSERT_TRUE(H.Click(QStringLiteral("ButtonSavers%1").arg(C.Category)));
      // Picks the last thumbnail. Category a holds One and Two, so Two is expected, which shows
      // that the selection and not simply the first template is opened.
      Gallery.Select(Gallery.Count() - 1);
    }
    H.Form->EditTemplateButtonClick();
    EXPECT_EQ(H.Editors->Log, C.Log) << C.Category;
    EXPECT_EQ(H.Recreated, C.Log.isEmpty() ? 0 : 1) << C.Category;
  }
}

TEST(EditorCommands, AFailingRunLeavesNoCursorAndStillRefreshes) {
  {
    // The face-zoom routine throws: the cursor, the progress dialog and the strength are put back.
    TEditorsHarness H;
    TFakeProgress Progress;
    // The show gets a plain pointer to a local object. It is set back to null right after the
    // command, before the object goes out of scope.
    SlideShow().ProgressForm = &Progress;
    H.Editors->ZoomThrows = true;
    WriteUserSetting(QStringLiteral("ZoomFace"), QStringLiteral("1"));
    H.Storyboard().SelectFrame(0, false);
    EXPECT_TRUE(Threw([&] { H.Form->ItemFaceDetectClick(); }));
    SlideShow().ProgressForm = nullptr;
    EXPECT_EQ(H.Editors->Log.last(), QStringLiteral("FaceZoom.Freed"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Progress.Visible());
    EXPECT_EQ(H.Form->SmallZoom(), 0);
    EXPECT_TRUE(H.Form->isEnabled());
  }
  {
    // A throwing wizard is freed and the start page stays.
    TEditorsHarness H;
    SlideShow().Modified = false;
    H.Editors->Throw = true;
    EXPECT_TRUE(Threw([&] { H.Form->ItemMasterSlideShowNullClick(); }));
    EXPECT_EQ(H.Editors->Log, (QStringList{"WizardNull.Created", "WizardNull.ShowModalEx(1)", "WizardNull.Freed"}));
    // An exception from the wizard must not count as a finished one, so the step that hides the
    // start frame is skipped.
    EXPECT_EQ(H.FrameHidden, 0);
  }
  {
    // A throwing slide editor from a storyboard event: freed, the player made again.
    TEditorsHarness H;
    H.Editors->Throw = true;
    EXPECT_TRUE(Threw([&] { H.Form->TimeLineStarClick(0); }));
    EXPECT_EQ(H.Editors->Log.last(), QStringLiteral("Slide.Freed"));
    EXPECT_EQ(H.Recreated, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}
