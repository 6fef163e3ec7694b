// The slide editor's content: captions and their controls, the effects panel in both of its
// windows, the background group, the thumbnail, and the animated preview on OpenGL.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <cmath>
#include <memory>

#include "controls/DecimalSpinEdit.h"
#include "controls/FontsBox.h"
#include "controls/RVShape.h"
#include "editors/EditSlideForm.h"
#include "editors/EffectsPanel.h"
#include "editors/SlideEditGeometry.h"
#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "imaging/Effects.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gl/GlContext.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "show/Clipboard.h"
#include "show/SlideShow.h"
#include "tests/editors/EditorTestSupport.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/GlTest.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// Makes a W by H photo of colour C and returns its path. The tests sample C in the middle, because
// a corner carries a red mark that the quarter-turn test looks for.
QString Picture(const QString& Name, int W, int H, TColor32 C) { return edtest::Photo(Name, W, H, C); }

// Nth is counted down only when the layer is a caption, because the cast is tested first; photo
// and background layers don't use up the count. For Nth 1 the first caption compares 1 with 0 and
// is passed over, and the second compares 0 and is returned. Past the last caption the result is
// null.
TstrLayer* Caption(TEditSlideForm& F, int Nth = 0) {
  for (int i = 0; i < F.Canvas.Layers().Count(); ++i)
    if (auto* T = dynamic_cast<TstrLayer*>(F.Canvas.Layers().Items(i)); T && Nth-- == 0) return T;
  return nullptr;
}

// Asks for caption 0, 1, 2 and so on until Caption returns null, so the first missing index is the
// count.
int CaptionCount(TEditSlideForm& F) {
  int n = 0;
  while (Caption(F, n)) ++n;
  return n;
}

// Puts another OpenGL context factory in place for one scope. Restoring it in the destructor
// matters because a failed ASSERT returns from the test early, and later tests would otherwise
// keep the replaced factory.
class TFactoryGuard {
 public:
  explicit TFactoryGuard(TGlContextFactory f) : Old(SetGlContextFactory(std::move(f))) {}
  ~TFactoryGuard() { SetGlContextFactory(Old); }
  // The factory that was in force before, as handed back by SetGlContextFactory.
  TGlContextFactory Old;
};

class SlideContent : public edtest::TEditorTest {
 protected:
  SlideContent() : TEditorTest(testenv::SourceDir() + "/data/") {}
  // Every test starts with three blue 800 by 600 slides on a 4:3 project, whose canvas is 1600 by
  // 1200. The copied caption is cleared first, since the paste test expects Paste to start
  // disabled.
  void SetUp() override {
    CopiedTextLayerText.clear();
    Show.NewProject();
    Show.ScreenProportion = sp4_3;
    // TimeLine points into this fixture's Main, so TearDown has to reset it before Main is
    // destroyed.
    Show.TimeLine = &Main.Storyboard;
    for (int i = 0; i < 3; ++i)
      ASSERT_GE(Show.AddSlideImage(Picture(QString("p%1.png").arg(i), 800, 600, TColor32(0xFF2060C0))), 0);
  }
  // Empties the show and drops the theme that the thumbnail test sets, so that neither reaches the
  // next test.
  void TearDown() override {
    Show.ClearSlides();
    Show.SetThemeName(QString());
    Show.TimeLine = nullptr;
    CopiedTextLayerText.clear();
  }
  // The form is loaded but not shown. Tests that don't call show() themselves therefore ask
  // isVisibleTo(form), because isVisible() is false for every child of a hidden window.
  std::unique_ptr<TEditSlideForm> Open(int Index = 0) {
    auto F = std::make_unique<TEditSlideForm>(Main, Show);
    F->resize(1000, 700);
    F->LoadSlide(Index);
    return F;
  }
};

}  // namespace

// Captions -------------------------------------------------------------------------------------

TEST_F(SlideContent, ANewCaptionHasTheDefaultsAndIsCentred) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->OriginalText, CAPTION_TEXT_DEF);
  EXPECT_EQ(T->CalcText, CAPTION_TEXT_DEF);
  EXPECT_EQ(T->FontName, QStringLiteral("Arial"));
  EXPECT_EQ(T->FontHeight, 150);
  EXPECT_EQ(T->AlignHor, TAlignH::aCenter);
  EXPECT_EQ(T->BackColor, clWhite32);
  EXPECT_FALSE(T->isshadow);
  EXPECT_TRUE(T->Iscontur);
  EXPECT_FLOAT_EQ(T->cnThick, 3);
  EXPECT_EQ(T->CnColor, TColor32(0xFF7F7F7F));
  EXPECT_TRUE(T->style.Empty());
  // The size comes from the drawn text, so it is checked for being above zero before the position
  // is worked out from it.
  ASSERT_GT(T->w, 0);
  ASSERT_GT(T->h, 0);
  // Halving is done in whole pixels before the cast: a caption 301 wide starts at (1600 - 301) / 2
  // = 649 and ends at 950.
  EXPECT_EQ(T->Location(), FloatRect(float((1600 - T->w) / 2), float((1200 - T->h) / 2),
                                     float((1600 - T->w) / 2 + T->w), float((1200 - T->h) / 2 + T->h)));
  EXPECT_EQ(F->PageControl1->currentIndex(), 1);
  EXPECT_TRUE(F->Modified);
  EXPECT_TRUE(F->EditText->isEnabled());
  EXPECT_EQ(F->EditText->text(), CAPTION_TEXT_DEF);
  EXPECT_EQ(F->AngleLabel->text(), QStringLiteral("0°"));
}

// AlignBtnClick counts buttons from 1, while AlignBtns counts from 0. With a caption 500 wide on
// the 1600 canvas, left gives 10, right gives 1600 - 500 - 10 = 1090 and centre gives 550.
TEST_F(SlideContent, AlignmentButtons) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  const float W = T->Location().Right - T->Location().Left;
  struct {
    int Button;
    TAlignH Align;
    float Left;
  } cases[] = {{1, TAlignH::aLeft, 10},
               {3, TAlignH::aRight, 1600 - W - 10},
               {2, TAlignH::aCenter, (1600 - W) / 2},
               {4, TAlignH::aJustify, (1600 - W) / 2}};
  // The order of the cases matters: justify comes last and is expected to have the same position
  // that the centre case has just produced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    F->AlignBtnClick(c.Button);
    EXPECT_EQ(T->AlignHor, c.Align);
    EXPECT_FLOAT_EQ(T->Location().Left, c.Left);
    EXPECT_FLOAT_EQ(T->Location().Right - T->Location().Left, W);
    // The selection frame has to move with the caption, or it would be left around the old place.
    EXPECT_EQ(F->RubLayer->Location(), T->Location());
    EXPECT_TRUE(F->AlignBtns[c.Button - 1]->isChecked());
  }
}

TEST_F(SlideContent, SizeStepsRoundHalvesToEvenAndRedrawOnce) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  const int H0 = T->h;
  F->TexTsButton1Click();
  F->TexTsButton1Click();         // within one delay: one redraw when the timer fires
  EXPECT_EQ(T->FontHeight, 182);  // 150 -> 165 -> 181.5 -> 182
  EXPECT_TRUE(F->UpdateLayerTimer->isActive());
  // Only the font height has changed so far; the bitmap keeps its old size until the timer's
  // handler runs. The test calls that handler itself instead of waiting.
  EXPECT_EQ(T->h, H0);
  F->UpdateLayerTimerTimer();
  EXPECT_GT(T->h, H0);
  EXPECT_FLOAT_EQ(T->Location().Bottom - T->Location().Top, float(T->h));
  // Stepping down divides by the same 1.1 that stepping up multiplies by: 182 / 1.1 = 165.45.
  // Multiplying by 0.9 would give 164.
  F->TexTsButton2Click();
  EXPECT_EQ(T->FontHeight, 165);  // 165.45
}

TEST_F(SlideContent, TurningKeepsTheCentreAndTheLabelShowsTheBar) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  const TFloatRect R0 = T->Location();
  const double Cx = (R0.Left + R0.Right) / 2, Cy = (R0.Top + R0.Bottom) / 2;
  // The layer's angle has the opposite sign to the bar and its label: -30 on the bar becomes 30 on
  // the layer once Timer2 has fired.
  F->AngleBar->setValue(-30);
  EXPECT_EQ(F->AngleLabel->text(), QStringLiteral("-30°"));
  EXPECT_TRUE(F->Timer2->isActive());
  F->Timer2Timer();
  EXPECT_EQ(T->Angle, 30);
  const TFloatRect R = T->Location();
  // One pixel of play is allowed for the turned bitmap's whole-pixel size.
  EXPECT_NEAR((R.Left + R.Right) / 2, Cx, 1.0);
  EXPECT_NEAR((R.Top + R.Bottom) / 2, Cy, 1.0);
  // A wide text needs a taller box when turned. At 30 degrees a box of 600 by 150 grows to about
  // 600 * 0.5 + 150 * 0.87 = 430 high.
  EXPECT_GT(R.Bottom - R.Top, R0.Bottom - R0.Top);
  // The reset button also goes through the delay, so Timer2's handler has to run before the
  // layer's angle is 0 again.
  F->AngleButtonClick();
  F->Timer2Timer();
  EXPECT_EQ(T->Angle, 0);
  EXPECT_EQ(F->AngleLabel->text(), QStringLiteral("0°"));
}

TEST_F(SlideContent, TypingChangesTheTextAfterTheDelayAndFreesThePlacement) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  // Places the caption at the left first, so that the change to justify below can be seen to come
  // from typing.
  F->AlignBtnClick(1);
  F->EditText->setText("Sea [&SlideCount]");
  F->EditTextChange();
  EXPECT_EQ(T->AlignHor, TAlignH::aJustify);
  EXPECT_TRUE(F->AlignBtns[3]->isChecked());
  // The alignment is given up at once, but the text itself waits for Timer1, so a run of
  // keystrokes needs no redraw for each letter.
  EXPECT_EQ(T->OriginalText, CAPTION_TEXT_DEF);
  F->Timer1Timer();
  EXPECT_EQ(T->OriginalText, QStringLiteral("Sea [&SlideCount]"));
  // The macro expands to the number of slides, which is the three added in SetUp. OriginalText
  // keeps the macro and CalcText holds the result.
  EXPECT_EQ(T->CalcText, QStringLiteral("Sea 3"));
  EXPECT_FLOAT_EQ(T->Location().Right - T->Location().Left, float(T->w));
  // The special paste puts the macro at the caret.
  if (MacroNames.isEmpty()) InitCaptionMacros();
  F->EditText->setText("n=");
  // The caret is put after "n=" because the macro goes in at that point.
  F->EditText->setCursorPosition(2);
  F->LabelPasteClick(1);
  EXPECT_EQ(F->EditText->text(), QStringLiteral("n=[&SlideCount]"));
  // EditTextChange is not called here: the paste has already changed the box, and the timer
  // handler takes up the box's present text.
  F->Timer1Timer();
  EXPECT_EQ(T->CalcText, QStringLiteral("n=3"));
  // A font change frees a placed caption too; Tahoma is always offered.
  F->AlignBtnClick(1);
  F->FontsBox->setCurrentIndex(F->FontsBox->findText("Tahoma"));
  F->FontBoxChange();
  EXPECT_EQ(T->FontName, QStringLiteral("Tahoma"));
  EXPECT_EQ(T->AlignHor, TAlignH::aJustify);
}

// A caption too long for one bitmap: the editor draws what fits, it is selected by a click on
// it with its frame, and the status line says once that it is shown in part.
TEST_F(SlideContent, ATenThousandLetterCaptionIsDrawnInPartAndSelectable) {
  {
    // The caption is put into the slide before the editor opens, so this also covers clipping at
    // load time and not just after typing.
    auto Text = std::make_unique<TTextObject>();
    // 2000 spaces, each replaced by the five characters of "Wave ", give 10,000 characters.
    Text->Text = QString(2000, QChar(u' ')).replace(QLatin1Char(' '), QStringLiteral("Wave "));
    Text->FontName = QStringLiteral("Arial");
    Text->Color2 = TColor32(0xFFFFFF00);  // yellow letters
    // Outline and shadow are off so that the letters' yellow is the one caption colour for the
    // pixel count below.
    Text->DrawContur = false;
    Text->Shadow = false;
    Text->Left = 40;
    Text->Top = 500;
    Text->Height = 150;
    Show.GetSlide(0)->AddObject(std::move(Text));
  }
  auto F = Open();
  // The window has to be shown and laid out before it is grabbed and before canvas points are
  // turned into mouse positions.
  F->show();
  QApplication::processEvents();
  TstrLayer* T = Caption(*F);
  ASSERT_NE(T, nullptr);
  EXPECT_TRUE(T->Clipped());
  EXPECT_EQ(T->w, TBitmap32::kMaxSide);
  EXPECT_EQ(F->StatusNote->text(), MSG_CAPTION_CLIPPED);
  // The letters show on the canvas.
  const QImage Shot = F->Image32->grab().toImage();
  int Yellow = 0;
  for (int y = 0; y < Shot.height(); ++y)
    for (int x = 0; x < Shot.width(); ++x) {
      const QRgb P = Shot.pixel(x, y);
      // The photo's colour is red 32, green 96, blue 192 and fails all three limits, so it can't
      // be counted as yellow. Blended letter edges may fail too, which is why the test asks for a
      // minimum and not an exact count.
      Yellow += qRed(P) > 200 && qGreen(P) > 200 && qBlue(P) < 80;
    }
  EXPECT_GT(Yellow, 500);
  // A click on a letter selects the caption and puts the frame on it.
  F->Image32MouseDown(nullptr);  // nothing selected
  ASSERT_EQ(F->SelectedText(), nullptr);
  const TFloatRect R = T->Location();
  // X stays -1 until a letter is found, which both keeps the search going and lets the ASSERT
  // below report that none was.
  TPoint At{-1, -1};
  // Walks along the caption's middle row through its first 400 columns for a fully opaque pixel,
  // so the click lands on a letter and not in a gap. Pixel() counts from the bitmap's own left
  // edge, hence the subtraction of R.Left.
  for (int x = int(R.Left); x < int(R.Left) + 400 && At.X < 0; ++x)
    if (T->Bitmap().Pixel(x - int(R.Left), T->h / 2).A() == 255) At = TPoint{x, int(R.Top) + T->h / 2};
  ASSERT_GE(At.X, 0);
  // The canvas is shown scaled, so a canvas point has to be converted before it can serve as a
  // mouse position.
  const TPoint On = F->Image32->BitmapToControl(At);
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(On.X, On.Y),
                    F->Image32->viewport()->mapToGlobal(QPointF(On.X, On.Y)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(F->Image32->viewport(), &Press);
  // The press is paired with a release so that no drag is left running. The release names the left
  // button as its cause but reports no button as still down.
  QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(On.X, On.Y),
                      F->Image32->viewport()->mapToGlobal(QPointF(On.X, On.Y)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(F->Image32->viewport(), &Release);
  EXPECT_EQ(F->SelectedText(), T);
  ASSERT_NE(F->RubLayer, nullptr);
  EXPECT_TRUE(F->RubLayer->Visible());
  // The frame must be tied to this caption, not merely visible.
  EXPECT_EQ(F->RubLayer->ChildLayer(), T);
  QApplication::processEvents();
  fixtures::SaveScreenshot(*F, QStringLiteral("editor-long-caption.png"));
  // Said in the status line only, never in a box; a short text takes the note away.
  EXPECT_TRUE(Ui.Messages().empty());
  // Cutting the text down to one word brings the caption below the bitmap limit, so both the
  // clipped state and the note have to go.
  F->EditText->setText(QStringLiteral("Short"));
  F->EditTextChange();
  F->Timer1Timer();
  EXPECT_FALSE(T->Clipped());
  EXPECT_TRUE(F->StatusNote->text().isEmpty());
  F->CancelButtonClick();
}

TEST_F(SlideContent, AnAutomaticCaptionAsksPerAnswer) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  // Tag 2 marks the caption as automatic, which is what makes an edit ask first.
  T->Tag = 2;
  const QString Question = MSG_EDIT_AUTOTEXT_1 + "\n" + MSG_EDIT_AUTOTEXT_2;
  struct {
    int Answer;
    int Tag;
    bool Applied;
  } cases[] = {{IDNO, 2, false}, {IDCANCEL, 2, false}, {IDYES, 0, true}};
  // Yes has to come last. No and Cancel leave the tag at 2, so the next pass asks again; Yes sets
  // it to 0, and a later edit would raise no question.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    Ui.QueueAnswer(c.Answer);
    F->EditText->setText("Typed");
    F->EditTextChange();
    EXPECT_EQ(Ui.Messages().back().Text, Question);
    EXPECT_EQ(Ui.Messages().back().Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(T->Tag, c.Tag);
    // A running Timer1 is the sign that the edit was accepted; after No or Cancel nothing is
    // waiting to be applied.
    EXPECT_EQ(F->Timer1->isActive(), c.Applied);
    if (!c.Applied) {
      EXPECT_EQ(F->EditText->text(), T->OriginalText);  // the box put back
    }
  }
  F->Timer1Timer();
  EXPECT_EQ(T->OriginalText, QStringLiteral("Typed"));
  // Alignment never asks.
  T->Tag = 2;
  // No answer is queued for the alignment click; an unchanged message count proves that none was
  // needed.
  const size_t Asked = Ui.Messages().size();
  F->AlignBtnClick(2);
  EXPECT_EQ(Ui.Messages().size(), Asked);
  EXPECT_EQ(T->Tag, 2);
}

TEST_F(SlideContent, PastingTwiceGivesTwoCaptionsBesideTheCopied) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  F->AlignBtnClick(4);
  const TFloatRect R = T->Location();
  EXPECT_FALSE(F->ButtonPaste->isEnabled());
  // The form's Paste button is enabled by the copy alone, with no change of selection in between.
  F->ItemCopyClick();
  EXPECT_TRUE(F->ButtonPaste->isEnabled());
  F->ItemPasteClick();
  F->ItemPasteClick();
  ASSERT_EQ(CaptionCount(*F), 3);
  for (int i = 1; i <= 2; ++i) {
    TstrLayer* P = Caption(*F, i);
    // Both copies are placed from the copied caption's rounded position, not from each other. With
    // the original at 549, both start at 559, one on top of the other.
    EXPECT_NEAR(P->Location().Left, Round(R.Left) + 10, 0.5) << i;
    EXPECT_NEAR(P->Location().Top, Round(R.Top) + 10, 0.5) << i;
    EXPECT_EQ(P->OriginalText, CAPTION_TEXT_DEF);
  }
  // The latest copy becomes the selected caption, so the cut below removes that one and its frame
  // with it.
  EXPECT_EQ(F->SelectedText(), Caption(*F, 2));
  // Cut takes the selected one away.
  F->ItemCutClick();
  EXPECT_EQ(CaptionCount(*F), 2);
  EXPECT_EQ(F->RubLayer, nullptr);
}

TEST_F(SlideContent, WithoutASelectedCaptionTheTextControlsAreOff) {
  auto F = Open();  // the photo is selected
  // The element type is spelled out because the controls have different classes, from which no
  // common list type can be deduced.
  for (QWidget* W : std::initializer_list<QWidget*>{F->EditText, F->FontsBox, F->BoldBtn, F->ItalicBtn, F->AlignBtns[0],
                                                    F->ShadowBox, F->GradientBox, F->AngleBar, F->ConturBar,
                                                    F->ConturCheckBox, F->DelTexTsButton, F->ButtonCopy})
    EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
  EXPECT_TRUE(F->EditText->text().isEmpty());
  EXPECT_TRUE(F->ItemDel->isEnabled());  // the photo is selected
  EXPECT_EQ(F->ItemAddImage->text(), CAPTION_EDIT_REP_IMAGE_HINT);
  // A press on no layer clears the selection; UpdateComponents then brings the buttons into line
  // with it.
  F->Image32MouseDown(nullptr);
  F->UpdateComponents();
  EXPECT_FALSE(F->ItemDel->isEnabled());
}

TEST_F(SlideContent, StyleFillAndOutlineHandlers) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  F->BoldBtnClick();
  F->ItalicBtnClick();
  // Bold is bit 0 with value 1 and italic is bit 1 with value 2, so both give 3. The second click
  // on Bold takes 1 away and leaves 2.
  EXPECT_EQ(T->style.Bits(), 3);  // bits 0 and 1
  F->BoldBtnClick();
  EXPECT_EQ(T->style.Bits(), 2);
  // The picked colour is queued as a Windows RGB value, which has red in its lowest byte. The
  // layer keeps it as a Color32, so the two checks below show that the channels are not swapped on
  // the way.
  Ui.QueueColor(RGB(10, 20, 30));
  F->TextShapeMouseDown();
  EXPECT_EQ(T->BackGround, TBackground::bgColor);
  EXPECT_EQ(T->BackColor, Color32(10, 20, 30));
  EXPECT_EQ(F->TextShape->BrushColor(), RGB(10, 20, 30));
  // setChecked does not raise a click, so the handler is called by hand. RadioButton4Click serves
  // the fill radios as a group and reads which one is checked.
  F->RadioButton5->setChecked(true);
  F->RadioButton4Click();
  EXPECT_EQ(T->BackGround, TBackground::bgGradient);
  EXPECT_TRUE(F->GradientBox->isVisibleTo(F.get()));
  EXPECT_FALSE(F->TextShape->isVisibleTo(F.get()));
  F->GradientBox->setCurrentIndex(7);
  F->GradientBoxChange();
  EXPECT_EQ(T->GradIndex, 7);
  // A missing texture file fills white; an unreadable one is refused from the box.
  F->RadioButton6->setChecked(true);
  F->RadioButton4Click();
  EXPECT_EQ(T->BackGround, TBackground::bgTexture);
  EXPECT_EQ(T->texture.Pixel(0, 0), clWhite32);
  // The file exists but holds two letters instead of a PNG, so the load fails on content and not
  // on a missing path.
  const QString Bad = testenv::WriteFile("bad.png", "no");
  F->PictureFilenameEdit2AfterDialog(Bad);
  EXPECT_EQ(Ui.Messages().back().Text, MSG_TEXTURE_NO_LOAD);
  EXPECT_EQ(Ui.Messages().back().Flags, MB_OK | MB_ICONWARNING);
  EXPECT_TRUE(F->PictureFilenameEdit2->text().isEmpty());
  Ui.QueueColor(RGB(255, 0, 0));
  F->ConturCheckBox->setChecked(false);
  F->ConturCheckBoxClick();
  EXPECT_FALSE(T->Iscontur);
  // Picking an outline colour turns the outline back on and ticks its box, even though it was
  // switched off just before.
  F->ConturShapeMouseDown();
  EXPECT_TRUE(T->Iscontur);
  EXPECT_TRUE(F->ConturCheckBox->isChecked());
  EXPECT_EQ(T->CnColor, Color32(255, 0, 0));
  F->ConturBar->setValue(5);
  EXPECT_TRUE(F->Timer1->isActive());
  F->Timer1Timer();
  EXPECT_FLOAT_EQ(T->cnThick, 5);
}

// Caption redraws and effect changes share UpdateLayerTimer, and each has its own pending flag.
// With one shared state, the later change could make the handler forget the earlier one.
TEST_F(SlideContent, ACaptionAndAnEffectsChangeInOneDelayBothTakeEffect) {
  auto F = Open();
  F->AddTexTsButtonClick();
  TstrLayer* T = F->SelectedText();
  const int H0 = T->h;
  F->TexTsButton1Click();
  F->EffectsPanel->SetRowChecked(8, true);  // black and white, 400 ms later
  EXPECT_TRUE(F->PendingCaptionRedraw);
  EXPECT_TRUE(F->PendingEffectsApply);
  F->UpdateLayerTimerTimer();
  EXPECT_GT(T->h, H0);
  const TBitmap32& P = F->GetImageLayer()->Bitmap();
  const TColor32 C = P.Pixel(P.Width() / 2, P.Height() / 2);
  // The photo's red, green and blue are 32, 96 and 192; equal channels show that the black and
  // white effect has been applied.
  EXPECT_EQ(C.R(), C.G());
  EXPECT_EQ(C.G(), C.B());
  EXPECT_FALSE(F->PendingCaptionRedraw);
  EXPECT_FALSE(F->PendingEffectsApply);
}

// Effects panel --------------------------------------------------------------------------------

TEST(EffectsPanelRules, MaskPicturesAndValueBoxes) {
  struct {
    const char* File;
    int Count, Index;
  } masks[] = {{"Resources\\Vignette\\2.jpg", 3, 2},
               {"/x/Resources/Vignette/0.jpg", 3, 0},
               {"abc.jpg", 3, 0},
               {"7.jpg", 3, -1},
               {"5.jpg", 6, 5},
               {"", 6, 0}};
  // The index is the number in the file name, whichever slash the path uses. A number outside the
  // count gives -1, so "7.jpg" with three pictures chooses none, while an empty or non-numeric
  // name falls back to 0.
  for (const auto& m : masks) EXPECT_EQ(MaskPictureIndex(m.File, m.Count), m.Index) << m.File;
  struct {
    const char16_t* Typed;
    bool Degrees;
    const char16_t* Shown;
    int Value;
  } boxes[] = {{u"45", true, u"45°", 45},      {u"4 5°", true, u"45°", 45}, {u"x", true, u"-1°", -1},
               {u"500%", false, u"500%", 500}, {u"%", false, u"", 0},       {u"-20", false, u"-20%", -20}};
  // Characters that don't belong to the number are dropped and the unit is put back, so "4 5°"
  // becomes "45°". A degrees box without digits becomes -1, a lone percent sign leaves the box
  // empty, and 500 is not limited here.
  for (const auto& b : boxes) {
    int V = 0;
    EXPECT_EQ(MotionBoxText(QString::fromUtf16(b.Typed), b.Degrees, &V), QString::fromUtf16(b.Shown));
    // For a box left empty only the text is checked, not the number.
    if (!QString::fromUtf16(b.Shown).isEmpty()) {
      EXPECT_EQ(V, b.Value);
    }
  }
}

// Runs each panel test once for the slide editor and once for the settings window, with a fresh
// model and panel every time.
class EffectsPanelModes : public ::testing::TestWithParam<TEffectsPanelMode> {
 protected:
  void SetUp() override {
    // Bind connects the panel to the model first, because EffectsToControls fills the controls
    // from what is bound.
    Panel.Bind(&Effects, &Object);
    Panel.OnChange = [this] { ++Changes; };
    Panel.EffectsToControls();
  }
  testenv::ProgramFolderAt Program{testenv::SourceDir() + "/data/"};
  // The panel is given pointers to both model objects, so they are declared before it and are
  // destroyed after it.
  TEffectsManager Effects;
  TEffectsObject Object;
  TEffectsPanel Panel{GetParam()};
  int Changes = 0;
};

TEST_P(EffectsPanelModes, TypedValuesMoveTheirBars) {
  Panel.EditEffectRotate->setText("45");
  Panel.EditEffectZoomChange(Panel.EditEffectRotate);
  EXPECT_EQ(Panel.EditEffectRotate->text(), QStringLiteral("45°"));
  EXPECT_EQ(Panel.TrackBarEffectRotate->value(), 45);
  Panel.EditEffectRotate->setText("a");
  Panel.EditEffectZoomChange(Panel.EditEffectRotate);
  EXPECT_EQ(Panel.EditEffectRotate->text(), QStringLiteral("-1°"));
  EXPECT_EQ(Panel.TrackBarEffectRotate->value(), -1);
  Panel.EditEffectZoom->setText("500");
  Panel.EditEffectZoomChange(Panel.EditEffectZoom);
  // The bar stops at its maximum of 100 although 500 was typed.
  EXPECT_EQ(Panel.TrackBarEffectZoom->value(), 100);
  // The caret sits after the three digits and before the percent sign, so typing can go on in the
  // number.
  EXPECT_EQ(Panel.EditEffectZoom->cursorPosition(), 3);
  EXPECT_FALSE(Panel.RowChecked(kEffectRowPanZoom));  // a box ticks nothing
  // Three edited boxes give three reports in all; filling the controls in SetUp has added none.
  EXPECT_EQ(Changes, 3);
  // A bar rewrites all four boxes.
  Panel.TrackBarEffectPanX->setValue(-7);
  // The bar is moved without calling a handler, so this also proves that its signal is connected.
  EXPECT_EQ(Panel.EditEffectPanX->text(), QStringLiteral("-7%"));
  EXPECT_EQ(Panel.EditEffectRotate->text(), QStringLiteral("-1°"));
}

// The controls share one change handler, which decides from the sender which row to tick. The
// second vignette bar is the one case here that depends on the window: it ticks its row in the
// slide editor and nothing in the settings.
TEST_P(EffectsPanelModes, WhichControlTicksWhichRow) {
  const bool Editor = GetParam() == TEffectsPanelMode::epmSlideEditor;
  struct {
    QObject* Control;
    int Row;  // -1: none
  } cases[] = {{Panel.TrackBarEffectRotate, kEffectRowRotate},
               {Panel.TrackBarEffectZoom, kEffectRowPanZoom},
               {Panel.TrackBarEffectPanY, kEffectRowPanZoom},
               {Panel.TrackBarHue, kEffectRowHSL},
               {Panel.TrackBarLightness, kEffectRowHSL},
               {Panel.TrackBarBrightness, kEffectRowBCS},
               {Panel.TrackBarSaturation, kEffectRowBCS},
               {Panel.TrackBarVignette2, Editor ? kEffectRowVignette : -1},
               {Panel.TrackBarMosaic1, -1},
               {Panel.ButtonMosaic[1], -1},
               {Panel.ButtonDynamic[2], -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control->objectName().toStdString());
    // Rows are cleared before each case, since a tick left by the case before would hide a wrong
    // or missing one.
    for (int r = 0; r < kEffectRowCount; ++r) Panel.SetRowChecked(r, false);
    Changes = 0;
    Panel.TrackBarBrightnessChange(c.Control);
    for (int r = 0; r < kEffectRowCount; ++r) EXPECT_EQ(Panel.RowChecked(r), r == c.Row) << r;
    EXPECT_GE(Changes, 1);
  }
}

TEST_P(EffectsPanelModes, DynamicsPerRowAndHeaders) {
  const bool Editor = GetParam() == TEffectsPanelMode::epmSlideEditor;
  // These two rows have no choice of fading, so the dynamic buttons are disabled while either is
  // current.
  for (int Row : {0, 1}) {
    Panel.ListBoxEffects->setCurrentRow(Row);
    EXPECT_FALSE(Panel.ButtonDynamic[0]->isEnabled()) << Row;
  }
  Panel.ListBoxEffects->setCurrentRow(kEffectRowBCS);
  EXPECT_TRUE(Panel.ButtonDynamic[0]->isEnabled());
  // The parameter pages stand in the same order as the list rows, so one index serves both.
  EXPECT_EQ(Panel.PageControlEffects->currentIndex(), kEffectRowBCS);
  EXPECT_EQ(Panel.LabelHeader8->text(), Editor
                                            ? CAPTION_PARAMS + ": " + QStringLiteral("Яркость, контраст, насыщенность")
                                            : QStringLiteral("Параметры:"));
  Panel.ButtonDynamic[2]->setChecked(true);
  Panel.TrackBarBrightnessChange(Panel.ButtonDynamic[2]);
  Panel.ControlsToEffects();
  // The third dynamic button means esPostDynamic, and it is stored with the effect of the row that
  // is current.
  EXPECT_EQ(Effects.FindEffectByName("TBCSEffect")->Data, esPostDynamic);
  Panel.ListBoxEffects->setCurrentRow(kEffectRowPanZoom);
  Panel.ButtonDynamic[1]->setChecked(true);
  Panel.TrackBarBrightnessChange(Panel.ButtonDynamic[1]);
  // Pan and zoom keep their dynamic in the object rather than in the effects list, and the handler
  // writes it there without a call to ControlsToEffects.
  EXPECT_EQ(Object.PanZoomDynamic, esPreDynamic);
  Panel.ListBoxEffects->setCurrentRow(kEffectRowBCS);
  // Going back to the row brings its own choice back, so the button pressed for pan and zoom has
  // not overwritten it.
  EXPECT_TRUE(Panel.ButtonDynamic[2]->isChecked());
  EXPECT_EQ(Panel.ButtonApplyEffects->text(), Editor ? QStringLiteral("Применить эффекты\nко всем слайдам")
                                                     : QStringLiteral("Применить ко всем слайдам"));
}

TEST_P(EffectsPanelModes, ControlsAndModelRoundTripWithMasks) {
  Panel.SetRowChecked(kEffectRowVignette, true);
  Panel.ButtonVignette[2]->setChecked(true);
  Panel.SetRowChecked(kEffectRowMosaic, true);
  Panel.TrackBarMosaic2->setValue(4);
  Panel.ButtonMosaic[0]->setChecked(true);
  Panel.SetRowChecked(kEffectRowOldPhoto, true);
  Panel.ButtonMask[4]->setChecked(true);
  Panel.TrackBarHue->setValue(-90);
  Panel.ControlsToEffects();
  auto* V = static_cast<TVignetteEffect*>(Effects.FindEffectByName("TVignetteEffect"));
  EXPECT_TRUE(V->Enabled);
  // The chosen button's index becomes the file name, so button 2 gives 2.jpg under the program
  // folder. MaskPictureIndex turns it back into a button when the controls are filled.
  EXPECT_EQ(V->MaskFile, ProgramFolder() + "Resources/Vignette/2.jpg");
  auto* M = static_cast<TMosaicEffect*>(Effects.FindEffectByName("TMosaicEffect"));
  // The bar counts in tens: position 4 is stored as a line width of 40 and has to come back as 4
  // below.
  EXPECT_EQ(M->LineWidth, 40);
  EXPECT_EQ(M->TypeCell, 0);
  EXPECT_EQ(static_cast<TOldPhotoEffect*>(Effects.FindEffectByName("TOldPhotoEffect"))->MaskFile,
            ProgramFolder() + "Resources/OldPhoto/4.jpg");
  EXPECT_EQ(static_cast<THSLEffect*>(Effects.FindEffectByName("THSLEffect"))->Hue, -90);
  // Back through the string the slide keeps.
  TEffectsManager Copy;
  Copy.LoadFromString(Effects.SaveToString());
  // A second panel is used because the first still shows the choices made above and would pass
  // even if the string had lost them.
  TEffectsPanel Other(GetParam());
  Other.Bind(&Copy, &Object);
  Other.EffectsToControls();
  EXPECT_TRUE(Other.ButtonVignette[2]->isChecked());
  EXPECT_TRUE(Other.ButtonMask[4]->isChecked());
  EXPECT_TRUE(Other.ButtonMosaic[0]->isChecked());
  EXPECT_EQ(Other.TrackBarMosaic2->value(), 4);
  EXPECT_EQ(Other.TrackBarHue->value(), -90);
  EXPECT_TRUE(Other.RowChecked(kEffectRowVignette));
}

TEST_P(EffectsPanelModes, Resets) {
  Panel.TrackBarEffectZoom->setValue(40);
  Panel.TrackBarEffectPanX->setValue(10);
  Panel.ButtonClearPanZoomClick();
  EXPECT_EQ(Panel.TrackBarEffectZoom->value(), 0);
  EXPECT_EQ(Panel.EditEffectZoom->text(), QStringLiteral("0%"));
  EXPECT_EQ(Panel.TrackBarEffectPanX->value(), 0);
  Panel.TrackBarHue->setValue(30);
  Panel.ButtonClearHSLClick();
  EXPECT_EQ(Panel.TrackBarHue->value(), 0);
  Panel.TrackBarBrightness->setValue(30);
  Panel.ButtonClearBCSClick();
  EXPECT_EQ(Panel.TrackBarBrightness->value(), 0);
  // The vignette row is ticked only when the first picture was not already chosen.
  Panel.ButtonVignette[0]->setChecked(true);
  Panel.SetRowChecked(kEffectRowVignette, false);
  Panel.TrackBarVignette2->setValue(20);
  Panel.ButtonClearVignetteClick();
  // The vignette's reset values are not zero as in the other groups: the bars go to 100 and 255.
  EXPECT_EQ(Panel.TrackBarVignette1->value(), 100);
  EXPECT_EQ(Panel.TrackBarVignette2->value(), 255);
  EXPECT_FALSE(Panel.RowChecked(kEffectRowVignette));
  // Another picture is chosen first, so the reset has to change the picture.
  Panel.ButtonVignette[1]->setChecked(true);
  Panel.ButtonClearVignetteClick();
  EXPECT_TRUE(Panel.ButtonVignette[0]->isChecked());
  EXPECT_TRUE(Panel.RowChecked(kEffectRowVignette));
}

INSTANTIATE_TEST_SUITE_P(BothWindows, EffectsPanelModes,
                         ::testing::Values(TEffectsPanelMode::epmSlideEditor, TEffectsPanelMode::epmSettings));

TEST_F(SlideContent, AQuarterTurnedPhotoShowsTurnedWithItsEffect) {
  auto F = Open();
  F->ButtonImageLeftClick(8);
  F->EffectsPanel->SetRowChecked(9, true);  // negative
  F->UpdateLayerTimerTimer();
  const TBitmap32& P = F->GetImageLayer()->Bitmap();
  // The 800 by 600 photo is wider than it is high, so a greater height can only come from the
  // turn.
  ASSERT_GT(P.Height(), P.Width());  // turned
  const TColor32 Mid = P.Pixel(P.Width() / 2, P.Height() / 2);
  // A negative is 255 minus each channel: red 32 becomes 223 and blue 192 becomes 63.
  EXPECT_EQ(Mid.R(), 255 - 0x20);
  EXPECT_EQ(Mid.B(), 255 - 0xC0);
  const TColor32 Corner = P.Pixel(P.Width() - 1, 0);  // the red mark, turned and negated
  // Pure red 255, 0, 0 turns into 0, 255, 255, and finding it at the top right shows that the turn
  // and the effect were both applied.
  EXPECT_EQ(Corner.R(), 0);
  EXPECT_EQ(Corner.G(), 255);
}

TEST_F(SlideContent, AFadingInEffectIsNotOnTheCanvas) {
  auto F = Open();
  // The row is made current first, because a dynamic button applies to the current row.
  F->EffectsPanel->ListBoxEffects->setCurrentRow(9);
  F->EffectsPanel->ButtonDynamic[1]->setChecked(true);
  F->EffectsPanel->SetRowChecked(9, true);
  F->EffectsPanel->TrackBarBrightnessChange(F->EffectsPanel->ButtonDynamic[1]);
  F->UpdateLayerTimerTimer();
  EXPECT_EQ(F->Effects->FindEffectByName("TNegativeEffect")->Data, esPreDynamic);
  EXPECT_TRUE(F->Effects->FindEffectByName("TNegativeEffect")->Enabled);
  const TBitmap32& P = F->GetImageLayer()->Bitmap();
  // The effect is enabled in the model, yet the pixel keeps the photo's own colour.
  EXPECT_EQ(P.Pixel(P.Width() / 2, P.Height() / 2), TColor32(0xFF2060C0));
}

// Background and thumbnail ---------------------------------------------------------------------

TEST_F(SlideContent, BackgroundRadiosLayOutTheGroupAndRedraw) {
  auto F = Open();
  // The checks below use isVisible(), which needs the window itself to be shown.
  F->show();
  struct {
    QRadioButton* Radio;
    int GroupH;
    bool Shape1, Shape2, Styles, Picture;
    QRect Shape2Rect;
  } cases[] = {
      {F->RadioButton2, 110, true, true, true, false, QRect(253, 39, 90, 21)},
      {F->RadioButton3, 136, false, false, false, true, QRect(253, 39, 90, 21)},
      {F->RadioButton1, 110, false, true, false, false, QRect(154, 11, 189, 21)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Radio->objectName().toStdString());
    c.Radio->setChecked(true);
    // Reset in each pass, so that the flag proves this very click and not an earlier one.
    F->ModifiedBkgnd = false;
    F->RadioButton1Click();
    EXPECT_TRUE(F->ModifiedBkgnd);
    EXPECT_EQ(F->GroupBkgnd->height(), c.GroupH);
    EXPECT_EQ(F->Shape1->isVisible(), c.Shape1);
    EXPECT_EQ(F->Shape2->isVisible(), c.Shape2);
    EXPECT_EQ(F->GradientStyleBox->isVisible(), c.Styles);
    EXPECT_EQ(F->PictureFilenameEdit->isVisible(), c.Picture);
    EXPECT_EQ(F->TextureBox->isVisible(), c.Picture);
    EXPECT_EQ(F->Label16->isVisible(), c.Picture);
    // With a single colour the second swatch moves up to the top row and widens from 90 to 189;
    // with the other two fills it stays at its place below.
    EXPECT_EQ(F->Shape2->geometry(), c.Shape2Rect);
    if (c.Styles) {
      EXPECT_EQ(F->Shape1->y(), 39);
      EXPECT_EQ(F->GradientStyleBox->y(), 69);
    }
  }
  // A colour pick redraws the background layer at once.
  Ui.QueueColor(RGB(0, 200, 0));
  // The last case left the single-colour fill chosen, and there this swatch sets FillColor1, as
  // the saved slide shows below.
  F->Shape2MouseDown();
  // Layer 0 is the background, beneath the photo and the captions, so it can be checked although
  // the photo covers it.
  auto* Back = static_cast<TBitmapLayer*>(F->Canvas.Layers().Items(0));
  EXPECT_EQ(Back->Bitmap().Pixel(5, 5), Color32(0, 200, 0));
  F->SaveButtonClick();
  const int B = Show.GetSlide(0)->FindObject(otBackground);
  ASSERT_GE(B, 0);
  EXPECT_EQ(Show.GetSlide(0)->ObjectAs<TBackgroundObject>(B)->FillColor1, RGB(0, 200, 0));
}

TEST_F(SlideContent, GradientRowIsTheStyleAndPicturesComeFromTheBox) {
  auto F = Open();
  F->RadioButton2->setChecked(true);
  F->RadioButton1Click();
  F->GradientStyleBox->setCurrentIndex(0);
  // The row number is used directly as the enum value, so the list must keep the enum's order;
  // rows 0 and 23 check both ends.
  EXPECT_EQ(F->BackgroundFromControls()->GradientStyle, TGradientStyle(0));
  F->GradientStyleBox->setCurrentIndex(23);
  EXPECT_EQ(F->GradientStyleBox->count(), 24);
  EXPECT_EQ(F->BackgroundFromControls()->GradientStyle, TGradientStyle(23));
  EXPECT_EQ(F->BackgroundFromControls()->FillStyle, fsTwoColor);
  const QString Back = Picture("back.png", 40, 30, Color32(250, 250, 0));
  F->RadioButton3->setChecked(true);
  F->RadioButton1Click();
  F->PictureFilenameEditAfterDialog(Back);
  EXPECT_EQ(F->PictureFilenameEdit->text(), Back);
  auto* Layer = static_cast<TBitmapLayer*>(F->Canvas.Layers().Items(0));
  // The picture is 40 by 30 and the layer 1600 by 1200, so yellow at the centre means that it was
  // spread beyond its own size.
  EXPECT_EQ(Layer->Bitmap().Pixel(800, 600), Color32(250, 250, 0));
}

TEST_F(SlideContent, TopBarButtonsFollowTheScaleLabel) {
  auto F = Open();
  struct {
    int LabelX, StartWidth, Width;
    bool Captions;
  } cases[] = {{345, 37, 164, true}, {345, 164, 164, true}, {344, 164, 37, false},
               {344, 37, 37, false}, {200, 100, 37, false}, {400, 163, 164, true}};
  // The label's position decides alone: from 345 on the buttons are 164 wide with captions, and at
  // 344 or less they are 37 without. Each side is tried from both a wide and a narrow start, so
  // the earlier width must not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LabelX);
    F->NextButton->setFixedWidth(c.StartWidth);
    F->NextButton->setText(c.StartWidth > 37 ? CAPTION_NEXT_SLIDE : QString());
    F->LabelScale->move(c.LabelX, F->LabelScale->y());
    F->PanelTopEditorResize();
    EXPECT_EQ(F->NextButton->width(), c.Width);
    EXPECT_EQ(F->NextButton->text().isEmpty(), !c.Captions);
    if (c.Captions) {
      EXPECT_EQ(F->BackButton->text(), CAPTION_PREV_SLIDE);
    }
  }
}

// The heights belong to a canvas 1600 wide: 1600 * 9 / 16 = 900 and 1600 * 3 / 4 = 1200. For 15:10
// the exact value is 1066.7 and the canvas height is 1068. Heights that match no proportion, here
// 1100 and 0, return the second argument.
TEST(SlideEditGeometry, PreviewProportionByCanvasHeight) {
  struct {
    int H;
    TScreenProportion P;
  } cases[] = {{900, sp16_9}, {960, sp15_9}, {1000, sp16_10}, {1068, sp15_10},
               {1200, sp4_3}, {1280, sp5_4}, {1100, sp16_10}, {0, sp16_10}};
  for (const auto& c : cases) EXPECT_EQ(PreviewProportion(c.H, sp16_10), c.P) << c.H;
}

TEST_F(SlideContent, TheThumbnailWithAndWithoutTheTheme) {
  // A frame whose left half lets the slide through and whose right half is the frame's red.
  const QString Base = testenv::TestDir() + "/Frame";
  TBitmap32 Frame(400, 300);
  Frame.Clear(Color32(200, 40, 40));
  ASSERT_TRUE(SaveBitmap32ToFile(Frame, Base + ".png"));
  // In the mask, black lets the slide through and white keeps the frame. The picture, mask and ini
  // share one base name, so all three must be written before the theme is set.
  TBitmap32 Mask(400, 300);
  Mask.Clear(clBlack32);
  FillRect(Mask, TRect(200, 0, 400, 300), clWhite32);
  ASSERT_TRUE(SaveBitmap32ToFile(Mask, Base + ".mask", 95));
  testenv::WriteFile("Frame.ini", "[Frame]\r\nL=0\r\nT=0\r\nR=400\r\nB=300\r\n");
  // This form is opened before the theme is set and serves as the comparison: without a theme the
  // slide is drawn into the thumbnail's bitmap itself.
  auto Plain = Open();
  EXPECT_FALSE(Plain->CheckBoxTheme->isVisibleTo(Plain.get()));
  const TBitmap32& P = Plain->PreviewCanvas.Bitmap();
  ASSERT_EQ(P.Width(), 1600);
  EXPECT_EQ(P.Pixel(800, 600), TColor32(0xFF2060C0));
  Show.SetThemeName(Base + ".png");
  ASSERT_NE(Show.Theme.Bitmap(), nullptr);
  auto F = Open();
  EXPECT_TRUE(F->CheckBoxTheme->isVisibleTo(F.get()));
  EXPECT_TRUE(F->CheckBoxTheme->isChecked());
  const TBitmap32& T = F->PreviewCanvas.Bitmap();
  EXPECT_EQ(T.Pixel(10, 10), clBlack32);  // the thumbnail's own bitmap is black behind the theme
  ASSERT_GE(F->PreviewCanvas.Layers().Count(), 2);
  // With a theme the slide and frame are layers over the black bitmap, so they have to be painted
  // together before a pixel can be judged.
  TBitmap32 Painted(1600, 1200);
  Painted.Clear(clBlack32);
  F->PreviewCanvas.Layers().PaintAll(Painted, ViewMapping{});
  // The 400-wide frame is stretched four times to 1600: x 1500 comes from column 375, in the white
  // half of the mask, and x 400 from column 100, in the black half.
  EXPECT_EQ(Painted.Pixel(1500, 600).R(), 200);  // the frame on the right
  EXPECT_EQ(Painted.Pixel(400, 600).B(), 0xC0);  // the slide on the left
  F->CheckBoxTheme->setChecked(false);
  F->CheckBoxThemeClick();
  EXPECT_TRUE(F->Modified);
  EXPECT_TRUE(F->PreviewTimer->isActive());
  // The thumbnail is redrawn after a delay, so the handler is called before the layers are
  // counted.
  F->PreviewTimerTimer();
  EXPECT_EQ(F->PreviewCanvas.Layers().Count(), 0);
  EXPECT_EQ(F->PreviewCanvas.Bitmap().Pixel(1500, 600), TColor32(0xFF2060C0));
}

// The animated preview -------------------------------------------------------------------------

TEST_F(SlideContent, ThePreviewShowsFirstAndLastFramesOfAPanZoomSlide) {
  // Where no OpenGL context can be made, the test is skipped and not failed.
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  TEffectsObject& E = Show.GetSlide(0)->ImageObject()->EffectsObject();
  // The motion is written into the slide before Open, because the editor takes its effects from
  // the slide when it loads.
  E.PanZoomEnabled = true;
  E.ZoomValue = 60;
  E.PanValueX = 40;
  Show.OpenGLResampler = TResamplerType::rtKernel;
  auto F = Open();
  F->show();
  QApplication::processEvents();
  F->PageControl1->setCurrentIndex(2);
  // Lets the newly shown preview handle its pending events before the frames are read.
  QApplication::processEvents();
  ASSERT_TRUE(F->OpenGLPlayer->Init());
  EXPECT_TRUE(F->PanelPreview->isVisible());
  EXPECT_FALSE(F->Image32->isVisible());
  const TBitmap32& A = F->ImageFrame1->Bitmap();
  const TBitmap32& B = F->ImageFrame2->Bitmap();
  ASSERT_FALSE(A.Empty());
  // The loop below uses one pair of coordinates for both bitmaps, so their widths have to agree.
  ASSERT_EQ(A.Width(), B.Width());
  int Differ = 0;
  for (int y = 0; y < A.Height(); y += 3)
    for (int x = 0; x < A.Width(); x += 3) Differ += A.Pixel(x, y) != B.Pixel(x, y);
  // Every third pixel in both directions is compared. More than 20 differences show that the last
  // frame is not just a copy of the first.
  EXPECT_GT(Differ, 20);
  EXPECT_TRUE(F->PanelPlay->isVisibleTo(F.get()));
  // Making the preview must leave the show's own resampler setting as it was.
  EXPECT_EQ(Show.OpenGLResampler, TResamplerType::rtKernel);
  F->ButtonPlayClick();
  EXPECT_TRUE(F->OpenGLPlayer->OpenGL().Playing());
  EXPECT_FALSE(F->PanelPlay->isVisibleTo(F.get()));
  // The end of playback is reported by hand so that the test need not wait. The player then goes
  // back to frame 0 and the play panel returns.
  F->OpenGLPlayerFinishOpenGL(true);
  EXPECT_FALSE(F->OpenGLPlayer->OpenGL().Playing());
  EXPECT_EQ(F->OpenGLPlayer->OpenGL().CurrentFrame(), 0);
  EXPECT_TRUE(F->PanelPlay->isVisibleTo(F.get()));
  // Back to the canvas.
  F->PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(F->Image32->isVisible());
  EXPECT_FALSE(F->PanelPreview->isVisible());
}

TEST_F(SlideContent, NoActiveEffectsNoPlayButton) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  auto F = Open();
  F->show();
  F->PageControl1->setCurrentIndex(2);
  QApplication::processEvents();
  ASSERT_TRUE(F->OpenGLPlayer->Init());
  EXPECT_FALSE(F->PanelPlay->isVisibleTo(F.get()));
  // Without motion there is nothing to play, but the still frame has to be drawn all the same.
  EXPECT_FALSE(F->ImageFrame1->Bitmap().Empty());
}

TEST_F(SlideContent, AFailingContextGivesTheMessageAndKeepsTheFrames) {
  // The factory is replaced before the form is opened, so the editor can get no context at any
  // point.
  TFactoryGuard Guard([]() -> std::unique_ptr<TGlContext> { return nullptr; });
  Show.OpenGLResampler = TResamplerType::rtNearest;
  auto F = Open();
  // A small lime bitmap serves as a marker: if the failed preview touched the frame, its size or
  // colour would change.
  F->ImageFrame1->Bitmap().SetSize(4, 4);
  F->ImageFrame1->Bitmap().Clear(clLime32);
  F->show();
  F->PageControl1->setCurrentIndex(2);
  // No events are processed before this check, so the message has to come from the page change
  // itself.
  ASSERT_FALSE(Ui.Messages().empty());
  EXPECT_EQ(Ui.Messages().back().Text,
            MSG_EDIT_NOTLOAD_OPENGL + "\n(EOpenGLPreviewError: no OpenGL context could be made)");
  EXPECT_EQ(Ui.Messages().back().Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(F->ImageFrame1->Bitmap().Width(), 4);
  EXPECT_EQ(F->ImageFrame1->Bitmap().Pixel(1, 1), clLime32);
  EXPECT_EQ(Show.OpenGLResampler, TResamplerType::rtNearest);
}

// This test has no fixture, so it sets up the program folder, the scripted answers and the show
// itself, and has to clean up the show at the end.
TEST(EditorsWindow, TheSlideEditorOnTheEffectsTabDraws) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  testenv::ProgramFolderAt Program(testenv::SourceDir() + "/data/");
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TFakeMainForm Main;
  TSlideShow& Show = SlideShow();
  Show.NewProject();
  Show.ScreenProportion = sp4_3;
  Show.TimeLine = &Main.Storyboard;
  ASSERT_GE(Show.AddSlideImage(Picture("fx.png", 640, 480, TColor32(0xFF2060C0))), 0);
  Show.GetSlide(0)->ImageObject()->EffectsObject().PanZoomEnabled = true;
  {
    // The form lives in an inner block so that it is destroyed before its slides are cleared and
    // the storyboard is let go.
    TEditSlideForm F(Main, Show);
    F.LoadSlide(0);
    F.resize(1000, 700);
    F.show();
    QApplication::processEvents();
    F.PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(Ui.Messages().empty());
    // Grabs the widget and not its bitmap, so the test covers what is really painted on screen.
    const QImage Frame = F.ImageFrame1->grab().toImage();
    int Blue = 0;
    for (int y = 0; y < Frame.height(); y += 2)
      for (int x = 0; x < Frame.width(); x += 2) {
        const QColor C = Frame.pixelColor(x, y);
        // The photo's blue of 192 and red of 32 pass these limits, while grey or white window
        // parts fail because their red is as high as their blue.
        Blue += C.blue() > 150 && C.red() < 80;
      }
    EXPECT_GT(Blue, 50);
    const QImage Shot = F.grab().toImage();
    // The grab has exactly the size asked for, so no control has forced the window to grow.
    EXPECT_EQ(Shot.size(), QSize(1000, 700));
    F.CancelButtonClick();
  }
  Show.ClearSlides();
  // Main is about to go out of scope, and the show must not keep a pointer to its storyboard.
  Show.TimeLine = nullptr;
}
