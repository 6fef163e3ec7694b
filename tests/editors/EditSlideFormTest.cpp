// The slide editor: opening slides and templates, the photo on the canvas, saving with its
// results and questions, navigation, closing, and the status bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

#include "controls/DecimalSpinEdit.h"
#include "controls/RVShape.h"
#include "editors/EditNameForm.h"
#include "editors/EditSlideForm.h"
#include "editors/EffectsPanel.h"
#include "editors/SlideEditGeometry.h"
#include "foundation/PictureLoader.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/ImageView.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/editors/EditorTestSupport.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

using edtest::Photo;
using edtest::WriteTemplate;

// The first caption layer of the editor's canvas, or null.
TstrLayer* Caption(TEditSlideForm& F) {
  // Layers are searched from the bottom up, so with several captions the lowest one is returned. A
  // null answer has to be checked before use, as the callers do with ASSERT_NE.
  for (int i = 0; i < F.Canvas.Layers().Count(); ++i)
    if (auto* T = dynamic_cast<TstrLayer*>(F.Canvas.Layers().Items(i))) return T;
  return nullptr;
}

// Writes the whole slide out as text, so one string comparison before and after an action catches
// a change in any value that goes into the XML.
QString SlideXml(const TSlide& Slide) {
  TSimploXML Doc;
  Slide.SaveToXML(Doc.CreateRoot(QStringLiteral("Slide")), QString(), smxFileProject);
  return Doc.AsString();
}

// The fixture's show is the process-wide one and outlives each test, so SetUp has to put it into a
// known state and TearDown has to empty it again. The base class takes the program folder, under
// which SetUp then lays out the template folders.
class SlideEditor : public edtest::TEditorTest {
 protected:
  SlideEditor() : TEditorTest(testenv::TestDir() + "/prog/") {}
  void SetUp() override {
    const QString P = testenv::TestDir() + "/prog/Templates/";
    // The tests address these folders by a category number counted from zero, so category 2 is "3
    // Mine".
    for (const char* C : {"1 Static", "2 Animated", "3 Mine"}) QDir().mkpath(P + C);
    TSlide Default;
    auto Text = std::make_unique<TTextObject>();
    Text->Text = "Hello";
    Text->FontName = "Arial";
    Text->AlignHorz = TAlignH::aJustify;
    Text->Left = 100;
    Text->Top = 600;
    Text->Height = 100;
    Default.AddObject(std::move(Text));
    // The default template lies directly under Templates, outside the three category folders. Its
    // canvas is 1200 high, so its caption figures (top 600, height 100) need no scaling in a 4:3
    // show and shrink in a 16:9 one.
    WriteTemplate(P + "default", Default, 1200);
    Show.NewProject();
    // This must follow NewProject, which would overwrite it. A 4:3 show gives the editor a canvas
    // of 1600 x 1200, and the positions expected in the placement tests are worked out from that
    // size.
    Show.ScreenProportion = sp4_3;  // a new project takes the screen's
    // The storyboard belongs to the fixture's main form while the show lives on, so TearDown must
    // take this pointer back before the fixture's members are destroyed.
    Show.TimeLine = &Main.Storyboard;
  }
  void TearDown() override {
    Show.ClearSlides();
    Show.TimeLine = nullptr;
  }
  // A show of Count photo slides.
  void AddSlides(int Count, int W = 800, int H = 600) {
    // ASSERT_GE leaves only this helper, not the test that called it, so after a failure the test
    // carries on with fewer slides. The photos are named from p0.png upwards, which a later test
    // relies on when it looks for the file name.
    for (int i = 0; i < Count; ++i) ASSERT_GE(Show.AddSlideImage(Photo(QString("p%1.png").arg(i), W, H)), 0);
  }
  // Each call builds a new form, so nothing carries over between two openings except what was
  // written to the show or the main form. The caller owns the form, and it is destroyed at the end
  // of the test body, before TearDown clears the slides.
  std::unique_ptr<TEditSlideForm> Open(int Index) {
    auto F = std::make_unique<TEditSlideForm>(Main, Show);
    F->LoadSlide(Index);
    return F;
  }
  // Enters a time as a user would: the text goes into the box, then the form's handler is run
  // directly. The text is in seconds while slides keep milliseconds, so "4.5" is saved as 4500.
  static int Seconds(TEditSlideForm& F, DecimalSpinEdit* Box, const QString& Text) {
    Box->SetText(Text);
    F.GradientStyleBoxChange();  // the boxes' change event
    return 0;
  }
};

}  // namespace

TEST_F(SlideEditor, OpensASlideWithItsPhotoSelectedAndItsTimes) {
  AddSlides(2);
  // The delay is set before the form opens because the boxes are filled on loading: 5000 ms shows
  // as "5". Nothing is set for the transition, so its box shows the default of 2 seconds.
  Show.GetSlide(0)->TimeDelay = 5000;
  auto F = Open(0);
  EXPECT_EQ(F->windowTitle(), QStringLiteral("Редактирование слайда"));
  EXPECT_EQ(F->EditDuration1->Text(), QStringLiteral("5"));
  EXPECT_EQ(F->EditDuration2->Text(), QStringLiteral("2"));
  EXPECT_EQ(F->Canvas.Bitmap().Width(), 1600);
  EXPECT_EQ(F->Canvas.Bitmap().Height(), 1200);
  ASSERT_NE(F->GetImageLayer(), nullptr);
  ASSERT_NE(F->RubLayer, nullptr);
  EXPECT_EQ(F->RubLayer->ChildLayer(), F->GetImageLayer());
  EXPECT_EQ(F->Canvas.Layers().Items(F->Canvas.Layers().Count() - 1), F->RubLayer);  // always on top
  EXPECT_EQ(F->Canvas.Layers().Items(0)->Tag, -1);
  EXPECT_EQ(F->PageControl1->currentIndex(), 0);
  EXPECT_FALSE(F->BackButton->isEnabled());
  EXPECT_TRUE(F->NextButton->isEnabled());
  EXPECT_FALSE(F->Modified);
  EXPECT_FALSE(F->ModifiedBkgnd);
  EXPECT_EQ(F->ButtonReplaceImage->text(), CAPTION_EDIT_REP_IMAGE);
}

TEST_F(SlideEditor, SavingUntouchedAnswersTwoAndLeavesTheSlide) {
  AddSlides(1);
  // Taken before the form is opened, so a change made by loading alone would also be noticed, not
  // just one made by saving.
  const QString Before = SlideXml(*Show.GetSlide(0));
  auto F = Open(0);
  F->SaveButtonClick();
  // The form's result tells the caller what happened: 2 for nothing to save, 1 for saved, 5 for
  // cancelled, and a separate value when the effects went to all slides.
  EXPECT_EQ(F->result(), 2);
  EXPECT_EQ(SlideXml(*Show.GetSlide(0)), Before);
}

TEST_F(SlideEditor, OnlyADurationChangedGivesTheSlideItsOwnBackground) {
  AddSlides(1);
  // A new slide has no background object, shown by the negative index. This precondition matters
  // because the test is about saving having to add one.
  ASSERT_LT(Show.GetSlide(0)->FindObject(otBackground), 0);
  auto F = Open(0);
  Seconds(*F, F->EditDuration1, "4.5");
  EXPECT_TRUE(F->ModifiedBkgnd);
  F->SaveButtonClick();
  EXPECT_EQ(F->result(), 1);
  TSlide* S = Show.GetSlide(0);
  EXPECT_EQ(S->TimeDelay, 4500);
  // The storyboard frame has to follow the slide at once, since it holds a duration of its own
  // beside the slide's TimeDelay.
  EXPECT_EQ(Main.Storyboard.FrameList().GetFrame(0)->Duration(), 4500);
  const int B = S->FindObject(otBackground);
  ASSERT_GE(B, 0);
  // The background added on saving must equal the one the show would supply, so that a slide whose
  // duration alone was edited still looks the same.
  EXPECT_TRUE(S->ObjectAs<TBackgroundObject>(B)->EqualsObj(CreateShowBackground(Show).get()));
  EXPECT_TRUE(Show.Modified);
  EXPECT_EQ(Main.CountOf("UpdateDurationProject(1)"), 1);
  EXPECT_EQ(Main.CountOf("UpdateFontBottomText"), 1);
}

// The defaults are 3 and 2 seconds. Typing exactly these values stores -1, meaning "follow the
// default", instead of 3000 and 2000, while the storyboard frame still receives the real lengths.
TEST_F(SlideEditor, ATimeEqualToTheDefaultFollowsTheDefaultAgain) {
  AddSlides(1);
  Show.GetSlide(0)->TimeDelay = 5000;
  Show.GetSlide(0)->EffectDelay = 1500;
  auto F = Open(0);
  Seconds(*F, F->EditDuration1, "3");
  Seconds(*F, F->EditDuration2, "2");
  F->SaveButtonClick();
  EXPECT_EQ(Show.GetSlide(0)->TimeDelay, -1);
  EXPECT_EQ(Show.GetSlide(0)->EffectDelay, -1);
  EXPECT_EQ(Main.Storyboard.FrameList().GetFrame(0)->Duration(), 3000);
  EXPECT_EQ(Main.Storyboard.FrameList().GetFrame(0)->EffectDuration(), 2000);
}

TEST_F(SlideEditor, NoTransitionLeavesTheTransitionBoxEmptyAndUnwritten) {
  AddSlides(1);
  Show.GetSlide(0)->SetEffectIndex(45);
  // Read after SetEffectIndex, so the comparison at the end uses whatever delay that call left
  // behind and not a fixed number.
  const int Delay = Show.GetSlide(0)->EffectDelay;
  auto F = Open(0);
  EXPECT_TRUE(F->EditDuration2->Text().isEmpty());
  EXPECT_FALSE(F->EditDuration2->isEnabled());
  EXPECT_FALSE(F->LabelDurationTransition->isEnabled());
  // The box is disabled, so a user could not type here. Forcing a value through the handler proves
  // that saving ignores the box itself, not merely that it was left empty.
  Seconds(*F, F->EditDuration2, "7");
  F->SaveButtonClick();
  EXPECT_EQ(Show.GetSlide(0)->EffectDelay, Delay);
}

TEST_F(SlideEditor, AnimatedEffectsOnAShortSlideAskForFiveSeconds) {
  AddSlides(1);
  struct {
    int Answer;      // of the advice when nothing is remembered
    // The remembered value uses the same numbers as the message box answers: 6 is IDYES and 7 is
    // IDNO. A remembered answer must act without the question being asked.
    int Remembered;  // "FormEffectsTime", 0 for none
    bool Asked;
    // 5000 when the advice is taken; -1 when it is declined, which leaves the slide on the default
    // time.
    int TimeDelay;
  } cases[] = {{IDYES, 0, true, 5000}, {IDNO, 0, true, -1}, {0, 6, false, 5000}, {0, 7, false, -1}};
  for (const auto& c : cases) {
    // Gives each case its own number in a failure message: 6 and 7 for the two asked cases, 60 and
    // 70 for the two remembered ones.
    SCOPED_TRACE(c.Remembered * 10 + c.Answer);
    {
      // The inner block ends the registry object's life before the editor is opened and reads the
      // setting.
      TRegistry R;
      ASSERT_TRUE(OpenProductKey(R, RegistryProductName, MakerName));
      if (c.Remembered)
        R.WriteInteger("FormEffectsTime", c.Remembered);
      else
        R.DeleteValue("FormEffectsTime");
    }
    // All cases share one slide, so the time and effects saved by the previous case are removed
    // first. Otherwise a slide already at 5000 would no longer count as short.
    Show.GetSlide(0)->TimeDelay = -1;
    Show.GetSlide(0)->ImageObject()->EffectsObject().Assign(nullptr);
    // Cleared per case, because CountOf would otherwise include the questions of earlier cases.
    Main.Calls.clear();
    Main.EffectsTimeAnswer = c.Answer;
    auto F = Open(0);
    F->EffectsPanel->SetRowChecked(0, true);  // pan and zoom, zoom 10 by default
    // The timer's handler is called directly because the test runs no event loop between ticking
    // the effect and saving.
    F->UpdateLayerTimerTimer();
    F->SaveButtonClick();
    EXPECT_EQ(Main.CountOf("AskEffectsSlideTime"), c.Asked ? 1 : 0);
    EXPECT_EQ(Show.GetSlide(0)->TimeDelay, c.TimeDelay);
  }
}

TEST_F(SlideEditor, ApplyingTheEffectsToAllSlidesAnswersEight) {
  AddSlides(3);
  // The middle slide is opened so that the check at the end covers neighbours on both sides which
  // the editor never loaded.
  auto F = Open(1);
  F->EffectsPanel->SetRowChecked(8, true);  // black and white
  F->UpdateLayerTimerTimer();
  // Answers are queued before the action that asks, since the scripted service replies while the
  // click is still being handled.
  Ui.QueueAnswer(IDYES);
  F->ButtonApplyEffectsClick();
  EXPECT_EQ(Ui.Messages().back().Text, MSG_EDIT_EFFECTS);
  EXPECT_EQ(Ui.Messages().back().Flags, MB_YESNO | MB_ICONINFORMATION);
  F->SaveButtonClick();
  EXPECT_EQ(F->result(), kEditResultAllEffects);
  for (int i = 0; i < 3; ++i) {
    const TEffectsObject& E = Show.GetSlide(i)->ImageObject()->EffectsObject();
    EXPECT_TRUE(E.IsDefault) << i;
    EXPECT_TRUE(E.EffectsValues.contains("TGrayScaleEffect")) << i;
  }
}

TEST_F(SlideEditor, NavigationAsksPerAnswer) {
  AddSlides(3);
  auto F = Open(2);
  EXPECT_FALSE(F->NextButton->isEnabled());
  // The cases run in order on one form, each starting where the last one ended. Cancel stays on
  // slide 2, No drops the edit and goes to slide 1, and Yes saves 6000 on slide 1 and goes to
  // slide 0.
  struct {
    int Answer;
    int From, To;
    int Time;  // of the slide edited
  } cases[] = {{IDCANCEL, 2, 2, -1}, {IDNO, 2, 1, -1}, {IDYES, 1, 0, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    Seconds(*F, F->EditDuration1, "6");
    Ui.QueueAnswer(c.Answer);
    F->BackButtonClick();
    EXPECT_EQ(Ui.Messages().back().Text, MSG_SLIDE_CHANGE);
    EXPECT_EQ(Ui.Messages().back().Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(F->SlideIndex, c.To);
    // The time is checked on the slide that was left, not on the one now shown: -1 proves that the
    // edit was not written.
    EXPECT_EQ(Show.GetSlide(c.From)->TimeDelay, c.Time);
  }
  EXPECT_FALSE(F->BackButton->isEnabled());
}

TEST_F(SlideEditor, ClosingByTheTitleBarAsksAndCancelKeepsTheEdit) {
  AddSlides(1);
  auto F = Open(0);
  F->show();
  Seconds(*F, F->EditDuration1, "8");
  Ui.QueueAnswer(IDCANCEL);
  F->close();
  // Cancel must refuse the close and keep the modified flag, or the pending edit would be lost
  // without a word.
  EXPECT_TRUE(F->isVisible());
  EXPECT_TRUE(F->ModifiedBkgnd);
  Ui.QueueAnswer(IDNO);
  F->close();
  EXPECT_FALSE(F->isVisible());
  EXPECT_EQ(Show.GetSlide(0)->TimeDelay, -1);
  // Cancel never asks.
  auto G = Open(0);
  Seconds(*G, G->EditDuration1, "8");
  // Counted after the edit and before the click, so an equal count afterwards shows that the
  // cancel button raised no message despite the change.
  const size_t Asked = Ui.Messages().size();
  G->CancelButton->click();
  EXPECT_EQ(G->result(), 5);
  EXPECT_EQ(Ui.Messages().size(), Asked);
}

TEST_F(SlideEditor, TheDefaultTemplateIsScaledToTheShowAndNamedOnSave) {
  // Set before the form is built, so that the template is loaded for a canvas of 1600 x 900.
  Show.ScreenProportion = sp16_9;
  TEditSlideForm F(Main, Show);
  ASSERT_TRUE(F.LoadTemplate(2, "default"));
  EXPECT_EQ(F.windowTitle(), CAPTION_EDIT_TEMP);
  EXPECT_FALSE(F.TemplateButton->isVisibleTo(&F));
  EXPECT_EQ(F.CanvasH, 900);
  EXPECT_EQ(F.Canvas.Bitmap().Height(), 900);
  // The default template counts as modified straight after loading, unlike the named template
  // further down, which opens unmodified.
  EXPECT_TRUE(F.Modified);
  ASSERT_NE(Caption(F), nullptr);
  // The template was made for a height of 1200 and the canvas is 900, a factor of 0.75: the
  // caption height goes from 100 to 75 and its top from 600 to 450.
  EXPECT_EQ(Caption(F)->FontHeight, 75);
  EXPECT_FLOAT_EQ(Caption(F)->Location().Top, 450);
  // The name dialog: cancelled first (the editor stays), then named.
  Ui.QueueModal([](QObject*) { return 2; });
  F.SaveButtonClick();
  EXPECT_EQ(F.result(), 0);
  EXPECT_TRUE(F.Modified);
  // The script plays the user inside the dialog. The cast is unchecked, so it holds only while the
  // name form is the dialog that saving opens.
  Ui.QueueModal([](QObject* W) {
    auto* D = static_cast<TEditNameForm*>(W);
    EXPECT_EQ(D->Edit1->text(), CAPTION_TEMP_MY);
    EXPECT_EQ(D->TemplatesCategory, 2);
    D->Edit1->setText("Trip");
    D->OKBtnClick();
    return D->result();
  });
  F.SaveButtonClick();
  EXPECT_EQ(F.result(), 1);
  EXPECT_EQ(F.TemplateName, QStringLiteral("Trip"));
  EXPECT_EQ(F.TemplateCategory, 2);
  // The lookup uses another letter case than the name that was saved, so it also checks that
  // template names are matched without regard to case.
  EXPECT_TRUE(Main.TemplatesManager().TemplateExists(2, "trip"));
  int H = 0;
  std::unique_ptr<TSlide> Saved;
  // ReadTemplate returns an error text, empty on success, and hands back the canvas height and the
  // slide through its last two arguments.
  EXPECT_TRUE(Main.TemplatesManager().ReadTemplate(2, "Trip", H, Saved).isEmpty());
  EXPECT_EQ(H, 900);
  // A named template keeps its own canvas in a show of another shape, and needs no name.
  Show.ScreenProportion = sp4_3;
  TEditSlideForm G(Main, Show);
  ASSERT_TRUE(G.LoadTemplate(2, "Trip"));
  // A 4:3 show would give 1200, so 900 comes from the template itself. The caption height staying
  // at 75 shows that no second scaling took place.
  EXPECT_EQ(G.CanvasH, 900);
  EXPECT_EQ(G.Canvas.Bitmap().Height(), 900);
  EXPECT_FALSE(G.Modified);
  ASSERT_NE(Caption(G), nullptr);
  EXPECT_EQ(Caption(G)->FontHeight, 75);
  G.CheckBoxTheme->setChecked(false);
  G.CheckBoxThemeClick();
  // The count of modal dialogs is compared across the save to prove that a template which already
  // has a name is written without asking for one.
  const size_t Modals = Ui.CallsOf(TUiCallKind::RunModal).size();
  G.SaveButtonClick();
  EXPECT_EQ(G.result(), 1);
  EXPECT_EQ(Ui.CallsOf(TUiCallKind::RunModal).size(), Modals);
  ASSERT_TRUE(Main.TemplatesManager().ReadTemplate(2, "Trip", H, Saved).isEmpty());
  EXPECT_FALSE(Saved->ThemeEnabled);
}

TEST_F(SlideEditor, AMissingOrUnreadableTemplateDoesNotOpen) {
  TEditSlideForm F(Main, Show);
  EXPECT_FALSE(F.LoadTemplate(2, "Nothing"));
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_TEMP_NO_LOAD1);
  EXPECT_EQ(Ui.Messages()[0].Flags, MB_OK | MB_ICONERROR);
  // Listed, but its document has another root.
  const QString Folder = Main.TemplatesManager().TemplatesFolder() + "3 Mine/Broken/";
  ASSERT_TRUE(QDir().mkpath(Folder));
  QFile Doc(Folder + "Template.vntf");
  ASSERT_TRUE(Doc.open(QIODevice::WriteOnly));
  Doc.write("<?xml version=\"1.0\"?><Other/>");
  // Closed before the rescan so that the content has reached the disk when LoadTemplates looks at
  // the folder.
  Doc.close();
  // Photo uses this path as it stands only because it starts with a slash; a relative one would
  // end up below the test folder.
  Photo(Folder + "Template.jpg", 8, 6);
  // The folder was created behind the manager's back, so the list has to be read again before the
  // template can be found.
  Main.TemplatesManager().LoadTemplates();
  ASSERT_TRUE(Main.TemplatesManager().TemplateExists(2, "Broken"));
  TEditSlideForm G(Main, Show);
  EXPECT_FALSE(G.LoadTemplate(2, "Broken"));
  // The added number sets a template that was found but could not be read apart from one that does
  // not exist, which gives the plain text.
  EXPECT_EQ(Ui.Messages().back().Text, MSG_TEMP_NO_LOAD1 + " (3)");
  EXPECT_EQ(Ui.Messages().back().Flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(G.TemplateSlide, nullptr);
}

// Two prompts follow each other here: Yes to saving leads to the name dialog, because the default
// template has no name yet. Cancelling that dialog means nothing was saved, so the close has to be
// refused as well.
TEST_F(SlideEditor, ClosingWithYesWhenTheNameIsCancelledKeepsTheEditorOpen) {
  TEditSlideForm F(Main, Show);
  ASSERT_TRUE(F.LoadTemplate(2, "default"));
  F.show();
  Ui.QueueAnswer(IDYES);
  Ui.QueueModal([](QObject*) { return 2; });
  F.close();
  EXPECT_TRUE(F.isVisible());
  EXPECT_TRUE(F.Modified);
}

TEST_F(SlideEditor, SavingAsTemplateFromSlideModeKeepsTheSlidesFlags) {
  AddSlides(1);
  // The main form is put on its templates page first; the test then expects exactly one call to
  // show that page again after the template is saved.
  Main.Page = kPageTemplates;
  auto F = Open(0);
  Seconds(*F, F->EditDuration1, "4");
  Ui.QueueModal([](QObject* W) {
    auto* D = static_cast<TEditNameForm*>(W);
    D->Edit1->setText("From slide");
    D->OKBtnClick();
    return D->result();
  });
  F->TemplateButtonClick();
  EXPECT_EQ(Ui.Messages().back().Text, MSG_TEMP_SAVE);
  EXPECT_EQ(Ui.Messages().back().Flags, MB_OK | MB_ICONINFORMATION);
  // The template is only a copy. The slide itself has not been saved, so its flag must survive or
  // closing would drop the edit unasked.
  EXPECT_TRUE(F->ModifiedBkgnd);
  EXPECT_EQ(Main.CountOf("PageTemplatesShow(3)"), 1);
  int H = 0;
  std::unique_ptr<TSlide> Saved;
  ASSERT_TRUE(Main.TemplatesManager().ReadTemplate(2, "From slide", H, Saved).isEmpty());
  ASSERT_NE(Saved->ImageObject(), nullptr);
  EXPECT_EQ(QFileInfo(Saved->ImageObject()->FileName).fileName(), QStringLiteral("p0.png"));
  // The four seconds typed into the box go into the template although the slide was never saved,
  // so the copy is made from the editor's current state.
  EXPECT_EQ(Saved->TimeDelay, 4000);
}

TEST_F(SlideEditor, StatusBarPerPhotoSize) {
  // The sizes sit around the limits: 1919 x 1080 is one pixel short of Full HD width and stays HD
  // Ready. 599 x 800 has more pixels than 640 x 480 yet misses DVD, so the pixel total alone does
  // not decide.
  struct {
    int W, H;
    QString Quality;
  } cases[] = {{1080, 720, ": HD Ready"},
               {1919, 1080, ": HD Ready"},
               {599, 800, ": " + CAPTION_NO_DVD_QUALITY},
               {640, 480, ": DVD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.W);
    // Cleared per case so that the new photo is always slide 0, the one that is opened.
    Show.ClearSlides();
    ASSERT_GE(Show.AddSlideImage(Photo("s.png", c.W, c.H)), 0);
    auto F = Open(0);
    EXPECT_EQ(F->StatusPanels[0]->text(), QStringLiteral("s.png"));
    EXPECT_EQ(F->StatusPanels[1]->text(), CAPTION_SIZE + QString(": %1x%2").arg(c.W).arg(c.H));
    EXPECT_EQ(F->StatusPanels[2]->text(), CAPTION_QUALITY + c.Quality);
    // The expected width is measured in the panel's own font, so the check holds whatever font the
    // machine provides.
    const QFontMetrics M(F->StatusPanels[1]->font());
    EXPECT_EQ(F->StatusPanels[1]->width(), M.horizontalAdvance(F->StatusPanels[1]->text()) + 10);
  }
}

TEST_F(SlideEditor, RemovingThePhotoAsksAndLeavesFullHd) {
  AddSlides(1);
  // Switched on before opening so that the canvas gets a border layer, tagged -2. Removing the
  // photo must take that layer away too, or an empty border would remain.
  Show.ImageBorder = true;
  auto F = Open(0);
  bool HasFrame = false;
  for (int i = 0; i < F->Canvas.Layers().Count(); ++i) HasFrame |= F->Canvas.Layers().Items(i)->Tag == -2;
  ASSERT_TRUE(HasFrame);
  Ui.QueueAnswer(IDNO);
  F->DeleteImageButtonClick();
  ASSERT_NE(F->GetImageLayer(), nullptr);
  Ui.QueueAnswer(IDYES);
  F->DeleteImageButtonClick();
  EXPECT_EQ(Ui.Messages().back().Text, MSG_DEL_IMG_SLIDE);
  EXPECT_EQ(F->GetImageLayer(), nullptr);
  EXPECT_EQ(F->RubLayer, nullptr);
  for (int i = 0; i < F->Canvas.Layers().Count(); ++i) EXPECT_NE(F->Canvas.Layers().Items(i)->Tag, -2);
  EXPECT_EQ(F->StatusPanels[2]->text(), CAPTION_QUALITY + ": Full HD");
  // Without a photo there is no file name to show, so the first panel shrinks to nothing.
  EXPECT_EQ(F->StatusPanels[0]->width(), 0);
  EXPECT_FALSE(F->StretchButton->isEnabled());
  EXPECT_FALSE(F->PlaceButtons[0]->isEnabled());
  EXPECT_EQ(F->ButtonReplaceImage->text(), CAPTION_EDIT_ADD_IMAGE);
  EXPECT_FALSE(F->PageControl1->isTabVisible(2));
  F->SaveButtonClick();
  // The slide keeps its image object after the removal; only the file name is emptied. Code that
  // looks for a photo therefore has to check the name as well.
  EXPECT_TRUE(Show.GetSlide(0)->ImageObject()->FileName.isEmpty());
}

TEST_F(SlideEditor, PlacementTurnsAndCoverFit) {
  AddSlides(1, 800, 400);
  auto F = Open(0);
  // This pointer is used through all the steps below, so turning, covering and centring must
  // change the layer in place and not replace it.
  TBitmapLayer* P = F->GetImageLayer();
  ASSERT_NE(P, nullptr);
  // 800 x 400 is doubled to fill the width, giving 1600 x 800, and the 400 left over in height is
  // split into 200 above and below.
  const TFloatRect Fit = P->Location();  // fitted: 1600 x 800 at top 200
  EXPECT_FLOAT_EQ(Fit.Top, 200);
  F->ButtonImageLeftClick(3);  // down the canvas
  // One step moves the photo by 48 canvas units, from 200 to 248.
  EXPECT_FLOAT_EQ(P->Location().Top, 248);
  EXPECT_TRUE(F->UserPosition);
  EXPECT_FALSE(F->Stretch);
  EXPECT_FLOAT_EQ(F->UserLocation.Top, 248);
  F->ButtonImageLeftClick(8);  // a quarter clockwise: the marked corner goes top right
  EXPECT_EQ(F->ImageAngle, 90);
  const TBitmap32& B = P->Bitmap();
  EXPECT_EQ(B.Width(), 400);
  EXPECT_EQ(B.Pixel(B.Width() - 1, 0), clRed32);
  // The turned bitmap is 400 wide and is still drawn at twice its size, so the turn keeps the
  // scale. Fitting it anew into a height of 1200 would have given a width of 600.
  EXPECT_FLOAT_EQ(P->Location().Right - P->Location().Left, 800);
  // Three more quarters make 360, and the angle is kept and saved as 360, not wrapped to 0, though
  // the red corner is back at the top left.
  for (int i = 0; i < 3; ++i) F->ButtonImageLeftClick(8);
  EXPECT_EQ(F->ImageAngle, 360);
  EXPECT_EQ(P->Bitmap().Pixel(0, 0), clRed32);
  F->StretchButtonClick();
  EXPECT_TRUE(F->Stretch);
  EXPECT_FALSE(F->UserPosition);
  // Covering takes the larger factor, 1200 / 400 = 3, so the photo fills the full height and its
  // width of 2400 runs over the sides.
  EXPECT_FLOAT_EQ(P->Location().Top, 0);
  EXPECT_FLOAT_EQ(P->Location().Bottom, 1200);
  F->CenterImageButtonClick();
  EXPECT_FALSE(F->Stretch);
  EXPECT_FALSE(F->UserPosition);
  EXPECT_FLOAT_EQ(P->Location().Top, 200);
  F->SaveButtonClick();
  EXPECT_EQ(Show.GetSlide(0)->ImageObject()->Angle, 360);
}

TEST_F(SlideEditor, ReplacingAPhotoKeepsItsPlacementKind) {
  AddSlides(1, 800, 400);
  const QString Square = Photo("square.png", 500, 500);
  struct {
    int Kind;  // 0 fitted, 1 covered, 2 placed by the user
    // The square is 500 x 500. Fitted, it becomes 1200 x 1200, centred across. Covering, it
    // becomes 1600 x 1600 and overhangs by 200 above and below. Placed by the user, it is fitted
    // into the old photo's rectangle of 1600 x 800, giving 800 x 800 around the same centre.
    TFloatRect Expected;
  } cases[] = {
      {0, FloatRect(200, 0, 1400, 1200)}, {1, FloatRect(0, -200, 1600, 1400)}, {2, FloatRect(400, 200, 1200, 1000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    // No case saves, so each new form starts again from the original 800 x 400 photo.
    auto F = Open(0);
    if (c.Kind == 1) F->StretchButtonClick();
    if (c.Kind == 2) {
      F->ButtonImageLeftClick(1);  // moved and back: placed by the user where it was
      F->ButtonImageLeftClick(2);
    }
    Ui.QueueOpen({Square});
    F->ItemAddImageClick();
    const TFloatRect R = F->GetImageLayer()->Location();
    EXPECT_FLOAT_EQ(R.Left, c.Expected.Left);
    EXPECT_FLOAT_EQ(R.Top, c.Expected.Top);
    EXPECT_FLOAT_EQ(R.Right, c.Expected.Right);
    EXPECT_FLOAT_EQ(R.Bottom, c.Expected.Bottom);
    EXPECT_EQ(F->ReplacingImage, Square);
    EXPECT_EQ(F->ImageAngle, 0);
    EXPECT_TRUE(F->Modified);
  }
}

TEST_F(SlideEditor, AddingAPhotoToASlideWithoutOneAndAnUnreadablePicture) {
  AddSlides(1);
  auto F = Open(0);
  Ui.QueueAnswer(IDYES);
  F->DeleteImageButtonClick();
  ASSERT_EQ(F->GetImageLayer(), nullptr);
  // The extension is right but the content is no picture, so the failure comes from reading the
  // file and must leave the slide without a photo layer.
  const QString Bad = testenv::WriteFile("bad.jpg", "not a picture");
  Ui.QueueOpen({Bad});
  F->ItemAddImageClick();
  EXPECT_EQ(Ui.Messages().back().Text, MSG_TEXTURE_NO_LOAD);
  EXPECT_EQ(Ui.Messages().back().Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(F->GetImageLayer(), nullptr);
  Ui.QueueOpen({Photo("new.png", 400, 300)});
  F->ItemAddImageClick();
  TBitmapLayer* P = F->GetImageLayer();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(F->Canvas.Layers().IndexOf(P), 1);  // just above the background
  // 400 x 300 has the canvas's own 4:3 shape, so fitting it enlarges it four times and fills the
  // canvas exactly.
  EXPECT_EQ(P->Location(), FloatRect(0, 0, 1600, 1200));
  EXPECT_EQ(F->RubLayer->ChildLayer(), P);
  F->SaveButtonClick();
  EXPECT_EQ(Show.GetSlide(0)->Name, QStringLiteral("new.png"));
}

TEST_F(SlideEditor, ClickingEmptyCanvasRemovesTheFrameOnly) {
  AddSlides(1);
  auto F = Open(0);
  ASSERT_NE(F->RubLayer, nullptr);
  const int Layers = F->Canvas.Layers().Count();
  // The argument is the layer under the mouse; null stands for a click that hit none.
  F->Image32MouseDown(nullptr);
  EXPECT_EQ(F->RubLayer, nullptr);
  // Exactly one layer fewer means that only the selection frame went and the photo stayed. Losing
  // the selection is not an edit, so Modified remains false.
  EXPECT_EQ(F->Canvas.Layers().Count(), Layers - 1);
  EXPECT_FALSE(F->Modified);
  F->Image32MouseDown(F->Canvas.Layers().Items(0));  // the background takes no frame
  EXPECT_EQ(F->RubLayer, nullptr);
  EXPECT_EQ(F->PageControl1->currentIndex(), 0);
}

TEST_F(SlideEditor, TheZoomBox) {
  AddSlides(1);
  auto F = Open(0);
  F->resize(900, 700);
  F->show();
  // Lets the window be laid out, because the fit check at the end depends on the real size of the
  // view.
  QApplication::processEvents();
  F->ComboBox1->setEditText("200");
  F->ComboBox1Change();
  EXPECT_DOUBLE_EQ(F->Image32->Scale(), 2.0);
  EXPECT_EQ(F->ComboBox1->currentText(), QStringLiteral("200%"));
  // Position 3 is just before the percent sign in "200%", so the user can go on typing digits.
  EXPECT_EQ(F->ComboBox1->lineEdit()->cursorPosition(), 3);
  EXPECT_EQ(F->Image32->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  F->ComboBox1->setEditText("zoom");
  F->ComboBox1Change();
  // Text that is no number leaves the scale alone, and the box returns to the last valid value.
  EXPECT_DOUBLE_EQ(F->Image32->Scale(), 2.0);
  EXPECT_EQ(F->ComboBox1->currentText(), QStringLiteral("200%"));
  F->ComboBox1->setCurrentIndex(0);
  F->ComboBox1Change();
  EXPECT_EQ(F->Image32->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The first entry fits the canvas to the view. The expected scale takes the control's full width
  // but the viewport's height, so a change to how the editor measures the view must be matched
  // here.
  EXPECT_DOUBLE_EQ(F->Image32->Scale(),
                   FitCanvasScale(F->Image32->width(), F->Image32->viewport()->height(), 1600, 1200));
}

// Sets up by hand what the fixture does elsewhere. The scripted service is declared before the
// scope that points to it, so it also outlives that scope.
TEST(EditorsWindow, TheSlideEditorDraws) {
  testenv::ProgramFolderAt Program(testenv::TestDir() + "/prog/");
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TFakeMainForm Main;
  TSlideShow& Show = SlideShow();
  Show.NewProject();
  Show.TimeLine = &Main.Storyboard;
  ASSERT_GE(Show.AddSlideImage(Photo("w.png", 640, 480, TColor32(0xFF2060C0))), 0);
  {
    // The form lives in its own block so that it is destroyed before the slides are cleared and
    // the time line is detached.
    TEditSlideForm F(Main, Show);
    F.LoadSlide(0);
    F.resize(1000, 700);
    F.show();
    QApplication::processEvents();
    const QImage Shot = F.grab().toImage();
    // A grab is measured in device pixels, so this equality presumes a device pixel ratio of 1.
    ASSERT_EQ(Shot.size(), QSize(1000, 700));
    // The canvas shows the blue photo somewhere on its grey surround.
    const QImage Canvas = F.Image32->grab().toImage();
    int Blue = 0;
    // Every fourth pixel is sampled in both directions, one in sixteen, so more than 100 hits
    // stand for roughly 1600 pixels of exactly the photo's colour.
    for (int y = 0; y < Canvas.height(); y += 4)
      for (int x = 0; x < Canvas.width(); x += 4) Blue += Canvas.pixel(x, y) == qRgb(0x20, 0x60, 0xC0);
    EXPECT_GT(Blue, 100);
    F.CancelButtonClick();
  }
  Show.ClearSlides();
  Show.TimeLine = nullptr;
}
