/*
 * Drives the settings dialog through its controls and checks what reaches the show, the storyboard
 * and the main form. The dialog takes its values from the show when it is built, so a test sets up
 * the show first, then builds the form, changes controls and calls Save. The result code tells
 * whether the slides need drawing again. Questions, file choices and nested dialogs are answered
 * from queues or preset answers, which must be filled before the action that asks. The show and
 * storyboard outlive each form, so loops over cases put back what an earlier case saved.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "audio/BassPlayer.h"
#include "controls/core/StoryboardItems.h"
#include "editors/EffectsPanel.h"
#include "editors/FormFaceZoom.h"
#include "editors/SettingsForm.h"
#include "foundation/Texts.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "tests/editors/SettingsTestSupport.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

using settingstest::Settings;

TEST_F(Settings, SavedUntouchedAnswersOneAndLeavesTheProjectAsItWas) {
  AddSlides(3);
  AddSong();
  show.Password = QStringLiteral("secret");
  show.CursorMode = 2500;
  show.AutoTextEnabled = true;
  // Values away from the plain defaults, so that a field lost or rounded on its way through the
  // controls would show up in the text.
  show.FillStyle = fsTwoColor;
  const QString before = Text();
  TSettingsForm f(main, show, player);
  EXPECT_EQ(Save(f), kSettingsSaved);
  const QString after = Text();
  EXPECT_EQ(after, before);
  // On a mismatch the differing lines are listed one by one, up to the length of the shorter text,
  // as the whole project text is hard to compare by eye.
  if (after != before) {
    const QStringList a = after.split(QLatin1Char('\n')), b = before.split(QLatin1Char('\n'));
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) ADD_FAILURE() << a[i].toStdString() << " vs " << b[i].toStdString();
  }
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(Settings, TheRepaintFlagFollowsSingleChanges) {
  // A change to the window, password, title or times leaves the drawn slides as they are, so a
  // plain save is enough. Shape2 holds the colour of a one-colour fill; Shape1 is then not in use,
  // and changing it calls for no repaint.
  struct {
    const char* Name;
    std::function<void(TSettingsForm&)> Change;
    int Result;
  } cases[] = {
      {"window size", [](TSettingsForm& f) { f.SpinEdit2->setValue(1024); }, kSettingsSaved},
      {"password", [](TSettingsForm& f) { f.CheckBox7->setChecked(true), f.Edit2->setText(QStringLiteral("x")); },
       kSettingsSaved},
      {"title", [](TSettingsForm& f) { f.Edit1->setText(QStringLiteral("T")); }, kSettingsSaved},
      {"slide time", [](TSettingsForm& f) { f.SlideIntervalEdit->setValue(7); }, kSettingsSaved},
      {"fader", [](TSettingsForm& f) { f.FaderCheckBox->setChecked(true); }, kSettingsSaved},
      {"proportion", [](TSettingsForm& f) { f.ProportionModeBox->setCurrentIndex(2); }, kSettingsSavedRepaint},
      {"border", [](TSettingsForm& f) { f.SpinEdit4->setValue(10); }, kSettingsSavedRepaint},
      {"fill kind", [](TSettingsForm& f) { f.RadioButton2->setChecked(true); }, kSettingsSavedRepaint},
      {"fill colour", [](TSettingsForm& f) { f.Shape2->SetColor(TColor(0xFF)); }, kSettingsSavedRepaint},
      {"second colour, one-colour fill", [](TSettingsForm& f) { f.Shape1->SetColor(TColor(0xFF)); }, kSettingsSaved},
      {"auto text on", [](TSettingsForm& f) { f.AutoTexTsBitBtnClick(); }, kSettingsSavedRepaint},
      {"effects", [](TSettingsForm& f) { f.EffectsPanel->OnChange(); }, kSettingsSavedRepaint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSettingsForm f(main, show, player);
    c.Change(f);
    EXPECT_EQ(Save(f), c.Result);
    // The forms of this loop share one show, so a saved change would carry over. The second-colour
    // case, for one, depends on the fill kind being one colour again after the "fill kind" case.
    show.ScreenProportion = sp4_3;  // back for the next case
    show.SetScreenProportion(sp4_3);
    show.BorderWidth = 0;
    show.FillStyle = fsOneColor;
    show.FillColor1 = TColor(0);
    show.AutoTextEnabled = false;
  }
}

TEST_F(Settings, CursorModeMapsToTheBoxAndBack) {
  // The stored number is in milliseconds when positive: 2500 selects row 0 with 2.5 in the seconds
  // box. -1 is row 1 and 0 is row 2, where the seconds box is disabled. Seconds of -1 in this
  // table means that the box is not checked.
  struct {
    int Stored;
    int Item;
    double Seconds;
  } cases[] = {{-1, 1, -1}, {0, 2, -1}, {2500, 0, 2.5}, {7000, 0, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    show.CursorMode = c.Stored;
    TSettingsForm f(main, show, player);
    EXPECT_EQ(f.CursorBox->currentIndex(), c.Item);
    EXPECT_EQ(f.SpinEdit1->isEnabled(), c.Item == 0);
    if (c.Seconds >= 0) {
      EXPECT_EQ(f.SpinEdit1->value(), c.Seconds);
    }
  }
  // The way back: starting from a timed mode, choosing row 1 must store -1 and not the 3 seconds
  // still held by the box.
  show.CursorMode = 3000;
  TSettingsForm f(main, show, player);
  f.CursorBox->setCurrentIndex(1);
  Save(f);
  EXPECT_EQ(show.CursorMode, -1);
}

TEST_F(Settings, DefaultsResetOnlyTheActivePageThenCancelOrSave) {
  AddSlides(2);
  AddSong();
  show.DefaultInterval = 9000;
  {
    TSettingsForm f(main, show, player);
    // Page 1 is the music page. The default button changes the controls alone; the show keeps its
    // track until Save, which is why the cancel below still finds one.
    f.SetActivePage(1);
    f.ButtonDefaultClick();
    EXPECT_EQ(f.MusicList->Count(), 0);
    EXPECT_EQ(f.SlideIntervalEdit->value(), 9);  // another page: untouched
    f.ButtonCancelClick();
    EXPECT_EQ(f.result(), kSettingsCancelled);
  }
  EXPECT_EQ(show.CountTracks(), 1);
  {
    TSettingsForm f(main, show, player);
    f.SetActivePage(1);
    f.ButtonDefaultClick();
    Save(f);
  }
  EXPECT_EQ(show.CountTracks(), 0);
  // Saving empties the storyboard's track list together with the show's, so the two stay in step.
  EXPECT_EQ(main.Storyboard.TrackList().Count(), 0);
  {
    TSettingsForm f(main, show, player);
    f.SetActivePage(0);
    f.ButtonDefaultClick();
    EXPECT_EQ(f.SlideIntervalEdit->value(), 3);
    EXPECT_EQ(f.EffectIntervalEdit->value(), 2);
    // The password, window size and icon are on page 4. The times reset on page 0 just before must
    // survive this second reset and be saved with it.
    f.SetActivePage(4);
    f.CheckBox7->setChecked(true);
    f.Edit2->setText(QStringLiteral("pw"));
    f.SpinEdit2->setValue(1000);
    f.ButtonDefaultClick();
    EXPECT_FALSE(f.CheckBox7->isChecked());
    EXPECT_EQ(f.SpinEdit2->value(), 800);
    EXPECT_EQ(f.FilenameEdit2->text(), CAPTION_DEFAULT_ICON);
    Save(f);
  }
  EXPECT_EQ(show.DefaultInterval, 3000);
  EXPECT_TRUE(show.Password.isEmpty());
}

TEST_F(Settings, AnUnreachableTrackSurvivesASaveThatNeverTouchedTheMusic) {
  AddSong();
  const QString gone = testenv::TestDir() + QStringLiteral("/unmounted.wav");
  // The file does not exist, as with a drive that is not mounted. The track must not be lost
  // because some other setting was saved.
  show.Tracks[0]->Params.FileName = gone;
  {
    TSettingsForm f(main, show, player);
    // A change outside the music page, so the save has something to write while the track list
    // stays untouched.
    f.SlideIntervalEdit->setValue(5);
    Save(f);
  }
  ASSERT_EQ(show.CountTracks(), 1);
  EXPECT_EQ(show.GetTrack(0)->Params.FileName, gone);
  EXPECT_TRUE(ui.Messages().empty());
  // A changed list is written as it stands: the missing file is reported and dropped.
  {
    TSettingsForm f(main, show, player);
    // Adding a song changes the list, which makes Save write it. It then holds two rows, the
    // missing file and the new one, and one track is left.
    ui.QueueOpen({song});
    f.MusicList->ButtonAddMusicClick();
    Save(f);
  }
  ASSERT_EQ(show.CountTracks(), 1);
  EXPECT_EQ(show.GetTrack(0)->Params.FileName, song);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_FILE_NOT_FOUND + QStringLiteral("\r\n") + gone);
}

TEST_F(Settings, SynchronisingWithTheMusicSetsTheDefaultTimes) {
  AddSlides(10);
  AddSong();  // 1:30
  TSettingsForm f(main, show, player);
  ASSERT_TRUE(f.MusicList->MusicSyncButton->isEnabled());
  // The sync button asks before it acts, so the answer is queued ahead of the click.
  ui.QueueAnswer(IDYES);
  f.MusicList->MusicSyncButtonClick();
  Save(f);
  // 90 seconds over 10 slides is 9 seconds each. They are split three to one: 6750 ms for the
  // slide and 2250 ms for the transition.
  EXPECT_EQ(show.DefaultInterval, 6750);
  EXPECT_EQ(show.DefaultEffectInterval, 2250);
}

TEST_F(Settings, TheAutoTextQuestionOnlyWhenStyledWhileOnAndSomeSlidesLackIt) {
  // An Answer of 0 means that none is queued, because no question is expected. Slides get the text
  // without a question when it is switched on; once on, a new style asks only if some slides lack
  // it. "No" leaves the text on the one slide that had it, "yes" brings it to all three.
  struct {
    const char* Name;
    bool WasOn;
    bool AllHave;
    bool Toggle;  // switch it on (from off)
    int Answer;
    bool Asked;
    int WithText;  // slides with an auto text after saving, of 3
  } cases[] = {
      {"turned on", false, false, true, 0, false, 3},
      {"restyled, some lack it, no", true, false, false, IDNO, true, 1},
      {"restyled, some lack it, yes", true, false, false, IDYES, true, 3},
      {"restyled, all have it", true, true, false, 0, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Slides that got an auto text in the case before would spoil the count, so each case starts
    // with three new ones.
    show.ClearSlides();
    main.Storyboard.Clear();
    AddSlides(3);
    show.AutoTextEnabled = c.WasOn;
    // A case before may have saved bold as on; ticking the button below must be a real change of
    // style.
    show.AutoText.FontBold = false;
    if (c.WasOn) {
      for (int i = 0; i < (c.AllHave ? 3 : 1); ++i) show.UpdateAutoText(i, true);
    }
    ui.Calls.clear();
    if (c.Answer) ui.QueueAnswer(c.Answer);
    TSettingsForm f(main, show, player);
    if (c.Toggle)
      f.AutoTexTsBitBtnClick();
    else
      f.BoldBtn->setChecked(true);
    EXPECT_EQ(Save(f), kSettingsSavedRepaint);
    EXPECT_EQ(ui.Messages().size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(ui.Messages()[0].Text, MSG_QUE_AUTO_TEXT);
    }
    int With = 0;
    // FoundAutoText gives a negative number when the slide has no auto text, so each comparison
    // adds 0 or 1.
    for (int i = 0; i < 3; ++i) With += show.GetSlide(i)->FoundAutoText() >= 0;
    EXPECT_EQ(With, c.WithText);
  }
}

TEST_F(Settings, AMovingDefaultEffectAsksForFiveSeconds) {
  AddSlides(2);
  // Slide 1 has a time of its own, 2 seconds, which is too short for a moving effect.
  show.GetSlide(1)->TimeDelay = 2000;
  main.EffectsTimeAnswer = IDYES;
  TSettingsForm f(main, show, player);
  f.EffectsPanel->SetRowChecked(kEffectRowPanZoom, true);
  f.EffectsPanel->TrackBarEffectZoom->setValue(30);
  Save(f);
  EXPECT_EQ(main.CountOf(QStringLiteral("AskEffectsSlideTime")), 1);
  EXPECT_EQ(show.DefaultInterval, 5000);
  // After a yes the slide gives up its own time: -1 makes it follow the default, so its storyboard
  // frame lasts 5000 ms as well.
  EXPECT_EQ(show.GetSlide(1)->TimeDelay, -1);
  EXPECT_TRUE(show.GetSlide(0)->ImageObject()->EffectsObject().PanZoomEnabled);
  EXPECT_EQ(main.Storyboard.FrameList().GetFrame(1)->Duration(), 5000);
  // With a long default time there is no question.
  main.Calls.clear();
  // Pan and zoom is still on in the defaults; it is the 6 seconds, above the five asked for, that
  // keep the question away.
  show.DefaultInterval = 6000;
  TSettingsForm g(main, show, player);
  Save(g);
  EXPECT_EQ(main.CountOf(QStringLiteral("AskEffectsSlideTime")), 0);
}

// What the effects page shows is what is saved: ticking smooth zoom and pan (the check reports
// a change, the slider moved by the keyboard does not) gives the show its default effects, and
// the slides that follow the defaults, or with "apply to all" every slide, take them.
TEST_F(Settings, TheEffectsPageIsStoredAsTheDefaultsAndOnTheSlides) {
  for (const bool ApplyAll : {false, true}) {
    SCOPED_TRACE(ApplyAll ? "apply to all" : "defaults only");
    AddSlides(2);
    // Slide 1 has its own effect, a rotation, and does not follow the defaults. It should change
    // only when the effects are applied to all; slide 0 follows the defaults in both rounds.
    TEffectsObject& Own = show.GetSlide(1)->ImageObject()->EffectsObject();
    Own.IsDefault = false;
    Own.RotateEnabled = true;
    Own.RotateValue = 12;
    show.DefaultInterval = 6000;  // no question about the slide time
    {
      TSettingsForm f(main, show, player);
      ASSERT_FALSE(f.EffectsPanel->RowChecked(kEffectRowPanZoom));
      f.EffectsPanel->SetRowChecked(kEffectRowPanZoom, true);
      f.EffectsPanel->TrackBarEffectZoom->setValue(30);
      f.EffectsPanel->TrackBarEffectPanX->setValue(-20);
      // Pressed after the values are set and before Save, so that it covers the values just
      // chosen.
      if (ApplyAll) f.EffectsPanel->ButtonApplyEffects->click();
      f.SetActivePage(2);
      f.show();
      fixtures::SaveScreenshot(f, QStringLiteral("settings-effects-ticked.png"));
      EXPECT_EQ(Save(f), kSettingsSavedRepaint);
    }
    EXPECT_TRUE(show.EffectsObject.PanZoomEnabled);
    EXPECT_EQ(show.EffectsObject.ZoomValue, 30);
    EXPECT_EQ(show.EffectsObject.PanValueX, -20);
    const TEffectsObject& First = show.GetSlide(0)->ImageObject()->EffectsObject();
    EXPECT_TRUE(First.PanZoomEnabled);
    EXPECT_EQ(First.ZoomValue, 30);
    EXPECT_TRUE(First.IsDefault);
    const TEffectsObject& Second = show.GetSlide(1)->ImageObject()->EffectsObject();
    EXPECT_EQ(Second.PanZoomEnabled, ApplyAll);
    // Without "apply to all" the zoom is still that of a new effects object, since the setup above
    // changed the rotation alone.
    EXPECT_EQ(Second.ZoomValue, ApplyAll ? 30 : TEffectsObject().ZoomValue);
    EXPECT_EQ(Second.RotateEnabled, !ApplyAll);
    EXPECT_EQ(Second.IsDefault, ApplyAll);
    // Opened again, the page shows what was saved.
    TSettingsForm g(main, show, player);
    EXPECT_TRUE(g.EffectsPanel->RowChecked(kEffectRowPanZoom));
    EXPECT_EQ(g.EffectsPanel->TrackBarEffectZoom->value(), 30);
    EXPECT_EQ(g.EffectsPanel->TrackBarEffectPanX->value(), -20);
    g.SetActivePage(2);
    g.show();
    fixtures::SaveScreenshot(g, QStringLiteral("settings-effects-reopened.png"));
    g.hide();
    show.ClearSlides();
    // Switches the show's default effects off again; otherwise the second round would open with
    // the pan and zoom row already ticked and stop at the assertion.
    show.EffectsObject.Assign(nullptr);
  }
}

TEST(SecondsToMs, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(SecondsToMs(2.5), 2500);
  // Half a millisecond rounds down to 0 and one and a half rounds up to 2, both even. Plain
  // rounding up of halves would give 1 for the first.
  EXPECT_EQ(SecondsToMs(0.0005), 0);
  EXPECT_EQ(SecondsToMs(0.0015), 2);
  EXPECT_EQ(SecondsToMs(65000), 65000000);
}

namespace {
// Finds no face in any picture and counts how often it is asked, which shows whether a photo was
// looked at again.
struct TNoFaces : IFaceDetector {
  int Calls = 0;
  std::vector<TFaceRect> Detect(const TBitmap32&) override {
    ++Calls;
    return {};
  }
};
}  // namespace

TEST_F(Settings, FaceZoomFromTheEffectsPageRunsOnEverySlideThenSaves) {
  AddSlides(2);
  // The form keeps a plain pointer to the detector, so the detector is declared first and outlives
  // it.
  TNoFaces detector;
  TSettingsForm f(main, show, player);
  f.FaceDetector = &detector;
  f.Edit1->setText(QStringLiteral("Title"));
  // Cancelled options: nothing runs, the dialog stays.
  ui.QueueModal([](QObject*) { return int(QDialog::Rejected); });
  f.BtnFaceZoomClick();
  EXPECT_EQ(detector.Calls, 0);
  // Still 0: the dialog has not been closed by the cancelled options.
  EXPECT_EQ(f.result(), 0);
  ui.QueueModal([](QObject* w) {
    EXPECT_NE(dynamic_cast<TFormFaceZoom*>(w), nullptr);
    return int(QDialog::Accepted);
  });
  f.BtnFaceZoomClick();
  EXPECT_EQ(detector.Calls, 1);  // one photo, then known to have no face
  // The photo is remembered as having no face, which is why the second slide costs no further call
  // to the detector.
  EXPECT_EQ(main.BlackFaceList().size(), 1);
  // There is no Save call in this test: the accepted run stores the settings and ends the dialog
  // by itself.
  EXPECT_EQ(f.result(), kSettingsSaved);
  EXPECT_EQ(show.WindowTitle, QStringLiteral("Title"));  // the dialog's own edits are saved too
  // The run raised the 3 s default: the edit shows 5 s, so saving keeps it.
  EXPECT_EQ(f.SlideIntervalEdit->value(), 5);
  EXPECT_EQ(show.DefaultInterval, 5000);
}
