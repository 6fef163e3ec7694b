// The new-slideshow wizard's title and final pages: the template behind them, the captions and
// their controls, the band, the background and the slides they write.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "controls/FontsBox.h"
#include "controls/RVShape.h"
#include "editors/WizardSlides.h"
#include "editors/WizardTitlePages.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "imaging/RvBitmapLayer.h"
#include "imaging/strLayer.h"
#include "platform/widgets/ImageView.h"
#include "show/SlideShow.h"
#include "tests/editors/EditorTestSupport.h"

namespace {

using edtest::Photo;
using TPages = TWizardTitlePages;
using edtest::WriteTemplate;

// Creates the parent folders first, because QFile::open does not, and WriteOnly empties a file
// that is already there, which lets a test replace a good template with a bad one. The ASSERT
// leaves this helper alone, not the test that called it, and works here because the function
// returns void. The bytes reach the disk when F goes out of scope.
void WriteFile(const QString& File, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(File).absolutePath());
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
}

// Alignment starts as aJustify and the left edge at 100, so a caption later found with aCenter and
// a centred position must have been changed by the page, not by the template.
std::unique_ptr<TTextObject> Text(const QString& S, int Top, int Height) {
  auto T = std::make_unique<TTextObject>();
  T->Text = S;
  T->FontName = "Liberation Serif";
  T->AlignHorz = TAlignH::aJustify;
  T->Left = 100;
  T->Top = Top;
  T->Height = Height;
  T->Color1 = TColor32(0xFFFFFFFF);
  T->Color2 = TColor32(0xFFFFFFFF);
  return T;
}

// The wizard template: the background first, then the photo and the two placeholder captions.
std::unique_ptr<TSlide> WizardSlide(const QString& PhotoFile, bool Placeholders = true) {
  // The order of the AddObject calls fixes the object indexes the tests rely on: background 0,
  // photo 1, title 2, subtitle 3. With Placeholders false the captions carry ordinary texts that
  // the page does not recognise, while their count and places stay the same.
  auto S = std::make_unique<TSlide>();
  auto B = std::make_unique<TBackgroundObject>();
  B->FillStyle = fsOneColor;
  B->FillColor1 = TColor(0x400000);
  S->AddObject(std::move(B));
  auto I = std::make_unique<TImageObject>();
  I->FileName = PhotoFile;
  // The photo has its own place in the template, 400 to 1200 across and 150 to 750 down. The saved
  // slide is later checked against these numbers.
  I->UserPosition = true;
  I->Left = 400;
  I->Top = 150;
  I->Width = 800;
  I->Height = 600;
  S->AddObject(std::move(I));
  S->AddObject(Text(Placeholders ? DEF_SLIDE_TITLE1 : QStringLiteral("Other"), 850, 100));
  S->AddObject(Text(Placeholders ? DEF_SLIDE_SUBTITLE1 : QStringLiteral("More"), 980, 60));
  return S;
}

// Each test starts with two good copies of the template, one in the program folder and one in the
// user folder, and spoils the one it wants to see fail. Damage has to be done before
// PageTitleSlideShow or PageFinalSlideShow runs, since a page that has loaded keeps what it read.
class WizardTitlePages : public edtest::TEditorTest {
 protected:
  WizardTitlePages() : TEditorTest(testenv::TestDir() + "/prog/") {}
  void SetUp() override {
    Show.NewProject();
    // 4:3 with a template height of 1200 gives a 1600 by 1200 slide, the size behind the scale and
    // position numbers in the tests below.
    Show.ScreenProportion = sp4_3;
    Show.ImageBorder = false;
    PhotoFile = Photo("wizard.png", 800, 600, TColor32(0xFF2060C0));
    WriteTemplate(Shipped(), *WizardSlide(PhotoFile), 1200);
    WriteTemplate(UserFolder() + "TemplatesNew/Wizard", *WizardSlide(PhotoFile), 1200);
  }
  // Removes whole folders rather than the two templates, because a test may add others such as
  // Root, Body and Broken. The border is switched off here as well, since one test turns it on.
  void TearDown() override {
    Show.ImageBorder = false;
    Show.ClearSlides();
    QDir(UserFolder()).removeRecursively();
    QDir(testenv::TestDir() + "/prog/Templates").removeRecursively();
  }
  static QString Shipped() { return testenv::TestDir() + "/prog/Templates/Wizard"; }
  static QString UserFolder() { return testenv::TestDir() + "/user/"; }

  // Both pages get a size without being shown. Tests that ask isVisible or measure the view must
  // call show on the page themselves, because a Qt child is not visible while its parent is
  // hidden.
  std::unique_ptr<TPages> Make() {
    auto P = std::make_unique<TPages>(Show, UserFolder());
    for (int i : {TPages::kTitle, TPages::kFinal}) {
      P->Page(i)->resize(640, 420);
    }
    return P;
  }
  // Finds a caption by counting text layers instead of using a layer index, as the photo's border
  // shifts the indexes when it is on. The counter moves on only for text layers, so Nth 0 is the
  // title and 1 the subtitle. Returns null when there are fewer captions than asked for.
  static TstrLayer* Caption(TPages& P, int Page, int Nth) {
    int n = 0;
    TLayerCollection& L = P.Controls(Page).Canvas.Layers();
    for (int i = 0; i < L.Count(); ++i)
      if (auto* T = dynamic_cast<TstrLayer*>(L.Items(i)); T && n++ == Nth) return T;
    return nullptr;
  }
  static int CanvasWidth(TPages& P, int Page) { return P.Controls(Page).Canvas.Bitmap().Width(); }
  // Repeats the page's rounding so that exact float comparison works. On a 1600 wide canvas a
  // caption 301 wide starts at 800 - 150.5 = 649.5, which becomes 650, while one 303 wide gives
  // 648.5 and becomes 648. Rounding halves up would miss the second by one pixel.
  static bool Centred(TPages& P, int Page, TstrLayer* T) {
    // Halves go to even.
    return T->Location().Left == float(std::nearbyint(CanvasWidth(P, Page) / 2.0 - T->w / 2.0));
  }
  QString PhotoFile;
};

}  // namespace

// The dragged side decides which dimension leads. Left, right and corner drags take the new width
// and derive the height; top and bottom drags take the new height and derive the width. Moving and
// no drag pass the new rectangle through.
TEST(WizardSlides, BandResizeKeepsTheProportionsPerDragState) {
  const TFloatRect Old = FloatRect(0, 0, 200, 100);
  struct Case {
    TRBDragState State;
    TFloatRect New, Want;
  };
  // The old band is 200 by 100. Dragging the right side to a width of 300 is a factor of 1.5, so
  // the height becomes 150. In the bottom-left case the mouse asks for a height of 120, but the
  // width of 300 wins and gives 150 again. For the top corners the bottom edge stays: top-left has
  // width 300, height 150 and so top 100 - 150 = -50; top-right has width 100, height 50 and top
  // 50.
  const Case Cases[] = {
      {TRBDragState::dsSizeR, FloatRect(0, 0, 300, 100), FloatRect(0, 0, 300, 150)},
      {TRBDragState::dsSizeL, FloatRect(-100, 0, 200, 100), FloatRect(-100, 0, 200, 150)},
      {TRBDragState::dsSizeBL, FloatRect(-100, 0, 200, 120), FloatRect(-100, 0, 200, 150)},
      {TRBDragState::dsSizeBR, FloatRect(0, 0, 400, 120), FloatRect(0, 0, 400, 200)},
      {TRBDragState::dsSizeT, FloatRect(0, -50, 200, 100), FloatRect(0, -50, 300, 100)},
      {TRBDragState::dsSizeB, FloatRect(0, 0, 200, 150), FloatRect(0, 0, 300, 150)},
      {TRBDragState::dsSizeTL, FloatRect(-100, -10, 200, 100), FloatRect(-100, -50, 200, 100)},
      {TRBDragState::dsSizeTR, FloatRect(0, -10, 100, 100), FloatRect(0, 50, 100, 100)},
      {TRBDragState::dsMove, FloatRect(10, 10, 210, 110), FloatRect(10, 10, 210, 110)},
      {TRBDragState::dsNone, FloatRect(1, 2, 3, 4), FloatRect(1, 2, 3, 4)},
  };
  for (const Case& C : Cases) {
    const TFloatRect R = WizardBandResize(Old, C.New, C.State);
    EXPECT_FLOAT_EQ(R.Left, C.Want.Left) << int(C.State);
    EXPECT_FLOAT_EQ(R.Top, C.Want.Top) << int(C.State);
    EXPECT_FLOAT_EQ(R.Right, C.Want.Right) << int(C.State);
    EXPECT_FLOAT_EQ(R.Bottom, C.Want.Bottom) << int(C.State);
  }
  // An empty old rectangle has no proportions to keep.
  const TFloatRect R = WizardBandResize(FloatRect(5, 5, 5, 9), FloatRect(0, 0, 50, 60), TRBDragState::dsSizeR);
  EXPECT_FLOAT_EQ(R.Bottom, 60);
}

TEST(WizardSlides, SwitchedOffPanelLayoutAndSizeSteps) {
  struct Case {
    int W, H, Label;
    TSlideOffLayout Want;
  };
  // For 400 by 300 and a label of 150, the button is 4 wider than the label, 154, and starts at
  // (400 - 154) / 2 = 123, while the label starts at (400 - 150) / 2 = 125. The tops lie 5 below
  // and 25 above the middle of 150. Odd sizes bring in the halves: with a height of 299 the button
  // top is 149.5 + 5 = 154.5, which becomes 154.
  const Case Cases[] = {
      {400, 300, 150, {123, 155, 154, 125, 125}},
      {401, 301, 150, {124, 156, 154, 126, 126}},  // halves to even
      {399, 299, 151, {122, 154, 155, 124, 124}},
  };
  for (const Case& C : Cases) {
    const TSlideOffLayout L = SlideOffLayout(C.W, C.H, C.Label);
    EXPECT_EQ(L.ButtonLeft, C.Want.ButtonLeft) << C.W;
    EXPECT_EQ(L.ButtonTop, C.Want.ButtonTop) << C.W;
    EXPECT_EQ(L.ButtonWidth, C.Want.ButtonWidth) << C.W;
    EXPECT_EQ(L.LabelLeft, C.Want.LabelLeft) << C.W;
    EXPECT_EQ(L.LabelTop, C.Want.LabelTop) << C.W;
  }
  // A step up multiplies by 1.1 and a step down divides by it, both rounded. The pair for 100
  // tells division from multiplying by 0.9: 100 / 1.1 = 90.9 gives 91, not 90. A height of 1 stays
  // at 1 both ways, so it can never step down to zero.
  const struct { int H, Up, Down; } Steps[] = {{20, 22, 18}, {10, 11, 9}, {100, 110, 91}, {1, 1, 1}};
  for (const auto& S : Steps) {
    EXPECT_EQ(FontHeightStep(S.H, true), S.Up) << S.H;
    EXPECT_EQ(FontHeightStep(S.H, false), S.Down) << S.H;
  }
}

// An empty string means success, and the number in brackets tells how far reading got. Code 2 is a
// name with no template in the user folder, 3 a wrong root element and 4 a root without Body. XML
// that does not parse gets a different message, followed by a line break and further text.
TEST_F(WizardTitlePages, ReadingTheTemplateGivesItsErrorCodes) {
  const QString User = UserFolder() + "TemplatesNew/";
  const QString NoLoad = MSG_TEMP_NO_LOAD1;
  int H = 0;
  std::unique_ptr<TSlide> S;
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "Wizard", H, S), QString());
  ASSERT_TRUE(S);
  EXPECT_EQ(H, 1200);
  EXPECT_EQ(S->GetCountObjects(), 4);
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "Missing", H, S), NoLoad + " (2)");
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "../Wizard", H, S), NoLoad + " (2)");

  WriteFile(User + "Root/Template.vntf", "<?xml version=\"1.0\"?><Other><Body/></Other>");
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "Root", H, S), NoLoad + " (3)");
  WriteFile(User + "Body/Template.vntf", "<?xml version=\"1.0\"?><VarnettTemplate><Head/></VarnettTemplate>");
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "Body", H, S), NoLoad + " (4)");
  // The root element is never closed, so the parser itself fails and the bad CanvasH value is not
  // what is reported.
  WriteFile(User + "Broken/Template.vntf", "<?xml version=\"1.0\"?><VarnettTemplate><Body><CanvasH>x</CanvasH></Body>");
  EXPECT_TRUE(ReadWizardTemplate(UserFolder(), 0, "Broken", H, S).startsWith(MSG_NOT_READ_TEMP + "\r\n"));

  // Must stay last, because the cases above need the shipped template in place. The user's Wizard
  // is still there, yet the result is code 1: the shipped file is required even when the user's
  // copy could be read.
  QFile::remove(Shipped() + "/Template.vntf");
  EXPECT_EQ(ReadWizardTemplate(UserFolder(), 0, "Wizard", H, S), NoLoad + " (1)");
}

TEST_F(WizardTitlePages, FirstShowingRenamesAndCentresThePlaceholders) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& C = P->Controls(TPages::kTitle);
  ASSERT_TRUE(C.TemplateSlide);
  EXPECT_TRUE(C.Loaded);
  EXPECT_TRUE(C.Modified);
  TstrLayer* Title = Caption(*P, TPages::kTitle, 0);
  TstrLayer* Sub = Caption(*P, TPages::kTitle, 1);
  ASSERT_TRUE(Title && Sub);
  EXPECT_EQ(Title->OriginalText, DEF_SLIDE_TITLE_TITLE);
  EXPECT_EQ(Title->CalcText, DEF_SLIDE_TITLE_TITLE);
  EXPECT_EQ(Sub->OriginalText, DEF_SLIDE_SUBTITLE_TITLE);
  EXPECT_EQ(Title->AlignHor, TAlignH::aCenter);
  EXPECT_TRUE(Centred(*P, TPages::kTitle, Title));
  EXPECT_TRUE(Centred(*P, TPages::kTitle, Sub));
  // The new texts are written into the template slide too, not just into the preview layers, and
  // the objects keep their indexes 2 and 3.
  EXPECT_EQ(C.TemplateSlide->FingObjText(DEF_SLIDE_TITLE_TITLE), 2);
  EXPECT_EQ(C.TemplateSlide->FingObjText(DEF_SLIDE_SUBTITLE_TITLE), 3);
  EXPECT_EQ(C.FontBox[0]->currentText(), "Liberation Serif");
  // The photo is selected as a click would; the photo state is the template's.
  ASSERT_TRUE(P->RubLayer);
  EXPECT_EQ(P->RubLayer->ChildLayer(), P->GetImageLayer(TPages::kTitle));
  EXPECT_EQ(QFileInfo(P->ImageObjectFileName).fileName(), "wizard.png");
  EXPECT_TRUE(P->UserPosition);
  // A second showing keeps the page as it is.
  Title->CalcText = "kept";
  P->PageTitleSlideShow();
  EXPECT_EQ(Caption(*P, TPages::kTitle, 0)->CalcText, "kept");
  // The final page gets its own texts.
  P->PageFinalSlideShow();
  EXPECT_EQ(Caption(*P, TPages::kFinal, 0)->OriginalText, DEF_SLIDE_TITLE_FINAL);
  EXPECT_EQ(Caption(*P, TPages::kFinal, 1)->OriginalText, DEF_SLIDE_SUBTITLE_FINAL);
}

TEST_F(WizardTitlePages, TypingKeepsACentredCaptionCentredAndAMovedOneItsLeftEdge) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& C = P->Controls(TPages::kTitle);
  TstrLayer* Title = Caption(*P, TPages::kTitle, 0);
  // The old width is kept to prove that the caption grew; without that, the centring check could
  // pass on a caption that was never laid out again.
  const int OldW = Title->w;
  C.Edit[0]->setText("A much longer title for the show");
  ASSERT_TRUE(C.Timer->isActive());
  EXPECT_EQ(C.Timer->interval(), 250);
  EXPECT_EQ(P->RubLayer->ChildLayer(), Title);        // the edit selected its caption
  EXPECT_EQ(Title->CalcText, DEF_SLIDE_TITLE_TITLE);  // nothing before the tick
  // Calls the tick directly instead of waiting 250 ms for the timer. The text reaches the layer in
  // the tick, which also stops the timer, so a run of keystrokes leads to one layout.
  P->TimerTick(TPages::kTitle);
  EXPECT_FALSE(C.Timer->isActive());
  EXPECT_EQ(Title->CalcText, "A much longer title for the show");
  // WizardTexts keeps both texts: ShowedText follows the typing, while OriginalText stays as the
  // default the caption started with.
  EXPECT_EQ(TPages::WizardTexts[0].ShowedText, "A much longer title for the show");
  EXPECT_EQ(TPages::WizardTexts[0].OriginalText, DEF_SLIDE_TITLE_TITLE);
  EXPECT_GT(Title->w, OldW);
  EXPECT_TRUE(Centred(*P, TPages::kTitle, Title));
  EXPECT_FLOAT_EQ(P->RubLayer->Location().Left, Title->Location().Left);

  // The band resizes it: its height offers the font size, and the caption stays put.
  P->RBMouseUp();
  EXPECT_EQ(Title->AlignHor, TAlignH::aJustify);
  Title->SetLocation(FloatRect(40, Title->Location().Top, 40 + Title->w, Title->Location().Bottom));
  C.Edit[0]->setText("Short");
  P->TimerTick(TPages::kTitle);
  EXPECT_EQ(Title->CalcText, "Short");
  EXPECT_FLOAT_EQ(Title->Location().Left, 40);

  // The subtitle edit selects and changes the subtitle.
  TstrLayer* Sub = Caption(*P, TPages::kTitle, 1);
  C.Edit[1]->setText("Sub text");
  P->TimerTick(TPages::kTitle);
  EXPECT_EQ(P->RubLayer->ChildLayer(), Sub);
  EXPECT_EQ(Sub->CalcText, "Sub text");
  // The subtitle was not touched by the band, so it is still centred: the alignment belongs to
  // each caption, not to the page.
  EXPECT_TRUE(Centred(*P, TPages::kTitle, Sub));
}

TEST_F(WizardTitlePages, SizeFontAndColourControlsActOnTheirCaption) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& C = P->Controls(TPages::kTitle);
  TstrLayer* Sub = Caption(*P, TPages::kTitle, 1);
  // A known height makes the steps predictable: 20 * 1.1 = 22 going up and 20 / 1.1 = 18.18, so
  // 18, going down. It is set again before the second click, as stepping down from 22 would just
  // return to 20.
  Sub->FontHeight = 20;
  C.Modified = false;
  C.Up[1]->click();
  EXPECT_EQ(Sub->FontHeight, 22);
  EXPECT_FALSE(C.Modified);  // size steps do not mark the page
  Sub->FontHeight = 20;
  C.Down[1]->click();
  EXPECT_EQ(Sub->FontHeight, 18);
  EXPECT_TRUE(Centred(*P, TPages::kTitle, Sub));

  // The font has to be in the list for the rest to mean something, so its absence ends the test
  // here.
  const int Mono = C.FontBox[1]->findText("Liberation Mono", Qt::MatchFixedString);
  ASSERT_GE(Mono, 0);
  C.FontBox[1]->setCurrentIndex(Mono);
  EXPECT_EQ(Sub->FontName, "Liberation Mono");
  EXPECT_TRUE(C.Modified);
  // Clearing the selection leaves no font name to take, and the caption falls back to Arial.
  C.FontBox[1]->setCurrentIndex(-1);
  EXPECT_EQ(Sub->FontName, "Arial");

  C.Modified = false;
  // The colour is queued before the click because the click asks the scripted dialog at once. The
  // choice colours the area behind the caption, switching its background style to bgColor, and the
  // swatch takes the same colour.
  Ui.QueueColor(TColor(0x0000FF));
  C.TextColor[1]->OnMouseDown(nullptr, TMouseButton::mbLeft, 0, 1, 1);
  EXPECT_EQ(Sub->BackGround, TBackground::bgColor);
  EXPECT_EQ(Sub->BackColor, Color32FromColor(TColor(0x0000FF)));
  EXPECT_EQ(C.TextColor[1]->BrushColor(), TColor(0x0000FF));
  EXPECT_TRUE(C.Modified);
}

TEST_F(WizardTitlePages, EachPreviewHasItsMouseRulesAndOneBandMovesBetweenThem) {
  auto P = Make();
  P->PageTitleSlideShow();
  P->PageFinalSlideShow();
  TstrLayer* TitleCap = Caption(*P, TPages::kTitle, 0);
  TstrLayer* FinalCap = Caption(*P, TPages::kFinal, 0);
  TLayerMouseEvent Right;
  Right.Button = TMouseButton::mbRight;
  // A click that hits no layer drops the band that the first showing had put on the photo, which
  // gives the right-button checks a null RubLayer to start from.
  P->Image32MouseDown(TPages::kTitle, TLayerMouseEvent{}, nullptr);
  EXPECT_EQ(P->RubLayer, nullptr);
  P->Image32MouseDown(TPages::kTitle, Right, TitleCap);
  EXPECT_EQ(P->RubLayer, nullptr);  // the title preview takes the left button only
  P->Image32MouseDown(TPages::kFinal, Right, FinalCap);
  ASSERT_NE(P->RubLayer, nullptr);
  EXPECT_EQ(P->RubLayer->ChildLayer(), FinalCap);
  EXPECT_EQ(P->RubLayer->LayerCollection(), &P->Controls(TPages::kFinal).Canvas.Layers());
  TLayerMouseEvent Double;
  // Without the double-click flag this same call, with no layer under the mouse, would remove the
  // band.
  Double.Shift = ssDouble;
  P->Image32MouseDown(TPages::kFinal, Double, nullptr);
  EXPECT_NE(P->RubLayer, nullptr);  // a double click does nothing
  // The title page's edit takes the band over to the title preview.
  P->SelectCaption(0);
  ASSERT_NE(P->RubLayer, nullptr);
  EXPECT_EQ(P->RubLayer->ChildLayer(), TitleCap);
  EXPECT_EQ(P->RubLayer->LayerCollection(), &P->Controls(TPages::kTitle).Canvas.Layers());
  // Counts bands in both previews together, since a band left behind in the final preview would
  // not show through RubLayer.
  int Bands = 0;
  for (int Page : {TPages::kTitle, TPages::kFinal})
    for (int i = 0; i < P->Controls(Page).Canvas.Layers().Count(); ++i)
      Bands += dynamic_cast<TRvRubberbandLayer*>(P->Controls(Page).Canvas.Layers().Items(i)) != nullptr;
  EXPECT_EQ(Bands, 1);
  // The background layer selects nothing.
  P->Image32MouseDown(TPages::kTitle, TLayerMouseEvent{}, P->Controls(TPages::kTitle).Canvas.Layers().Items(0));
  EXPECT_EQ(P->RubLayer, nullptr);
}

TEST_F(WizardTitlePages, SwitchingOffAndOnKeepsTheEdits) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& C = P->Controls(TPages::kTitle);
  // The page has to be shown, otherwise isVisible would be false for all its children and the
  // checks after the click would prove nothing.
  C.Page->show();
  C.Edit[0]->setText("Kept");
  P->TimerTick(TPages::kTitle);
  C.UseBox->click();
  EXPECT_FALSE(C.UseBox->isChecked());
  EXPECT_TRUE(C.SlideOff->isVisible());
  EXPECT_FALSE(C.Image32->isVisible());
  EXPECT_FALSE(C.PanelEdit->isVisible());
  EXPECT_FALSE(P->SlideUsed(TPages::kTitle));
  C.BtnOn->click();
  EXPECT_TRUE(C.UseBox->isChecked());
  EXPECT_TRUE(C.Image32->isVisible());
  EXPECT_TRUE(P->SlideUsed(TPages::kTitle));
  // Switching the page back on does not clear its loaded state, so this showing must not bring the
  // default text back.
  P->PageTitleSlideShow();
  EXPECT_EQ(Caption(*P, TPages::kTitle, 0)->CalcText, "Kept");
  C.Page->hide();
}

TEST_F(WizardTitlePages, ATemplateWithoutPlaceholdersChangesNothing) {
  WriteTemplate(UserFolder() + "TemplatesNew/Wizard", *WizardSlide(PhotoFile, false), 1200);
  auto P = Make();
  P->PageTitleSlideShow();
  TstrLayer* First = Caption(*P, TPages::kTitle, 0);
  ASSERT_TRUE(First);
  EXPECT_EQ(First->OriginalText, "Other");
  // Drops the photo's band first. After that, a null RubLayer proves that neither typing nor the
  // size button found a caption to select.
  P->Image32MouseDown(TPages::kTitle, TLayerMouseEvent{}, nullptr);
  P->Controls(TPages::kTitle).Edit[0]->setText("Typed");
  EXPECT_EQ(P->RubLayer, nullptr);
  // The tick still runs after typing, but with no matching caption it must leave the text of the
  // first one alone.
  P->TimerTick(TPages::kTitle);
  EXPECT_EQ(First->CalcText, "Other");
  P->Controls(TPages::kTitle).Up[0]->click();
  EXPECT_EQ(P->RubLayer, nullptr);
}

TEST_F(WizardTitlePages, WithTheImageBorderTheCaptionsStillMeetTheirLayers) {
  Show.ImageBorder = true;
  auto P = Make();
  P->PageTitleSlideShow();
  TLayerCollection& L = P->Controls(TPages::kTitle).Canvas.Layers();
  // With the border on, layer 1 is the border and no longer the photo, so layer indexes run one
  // ahead of the template's object indexes from there. A match by plain index would put the
  // subtitle's text on the title.
  ASSERT_LT(L.Items(1)->Tag, -1);  // the border below the photo
  TstrLayer* Title = Caption(*P, TPages::kTitle, 0);
  TstrLayer* Sub = Caption(*P, TPages::kTitle, 1);
  EXPECT_EQ(Title->OriginalText, DEF_SLIDE_TITLE_TITLE);
  EXPECT_EQ(Sub->OriginalText, DEF_SLIDE_SUBTITLE_TITLE);
  P->SelectCaption(1);
  EXPECT_EQ(P->RubLayer->ChildLayer(), Sub);
  // Resizing the photo moves its border with it.
  P->Image32MouseDown(TPages::kTitle, TLayerMouseEvent{}, P->GetImageLayer(TPages::kTitle));
  // The photo gets the rectangle 100 to 500 by 100 to 400. The border lies outside it by its width
  // B on each side checked, so its left is 100 - B and its bottom 400 + B. With dsMove no
  // proportions are applied to the rectangle.
  TFloatRect New = FloatRect(100, 100, 500, 400);
  P->RBResizing(TPages::kTitle, P->RubLayer->Location(), New, TRBDragState::dsMove);
  const float B = float(Show.ImageBorderWidth);
  auto* Border = static_cast<TPositionedLayer*>(L.Items(1));
  EXPECT_FLOAT_EQ(Border->Location().Left, 100 - B);
  EXPECT_FLOAT_EQ(Border->Location().Bottom, 400 + B);
  EXPECT_TRUE(P->UserPosition);
  EXPECT_FALSE(P->Stretch);
}

TEST_F(WizardTitlePages, AMissingUserCopyFallsBackToTheShippedTemplate) {
  // Done after SetUp wrote the copy and before the page first loads. The failure is reported once,
  // as an error with code 2, and the page then carries on with the shipped template as usual.
  QDir(UserFolder() + "TemplatesNew/Wizard").removeRecursively();
  auto P = Make();
  P->PageTitleSlideShow();
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_TEMP_NO_LOAD1 + " (2)");
  EXPECT_EQ(Ui.Messages()[0].Flags & MB_ICONERROR, MB_ICONERROR);
  EXPECT_TRUE(P->SlideUsed(TPages::kTitle));
  EXPECT_EQ(Caption(*P, TPages::kTitle, 0)->OriginalText, DEF_SLIDE_TITLE_TITLE);
}

TEST_F(WizardTitlePages, WhenTheShippedTemplateFailsTooThePageIsOff) {
  QDir(UserFolder() + "TemplatesNew/Wizard").removeRecursively();
  // Overwrites the shipped template with one that has the wrong root. The file exists, so the
  // fallback is tried, but it cannot be read either and the page unticks its own box.
  WriteFile(Shipped() + "/Template.vntf", "<?xml version=\"1.0\"?><Other/>");
  auto P = Make();
  P->PageTitleSlideShow();
  EXPECT_FALSE(P->SlideUsed(TPages::kTitle));
  EXPECT_FALSE(P->Controls(TPages::kTitle).UseBox->isChecked());
  TSlideShow Temp;
  Temp.AddSlide(std::make_unique<TSlide>(), false);
  // Temp holds one slide, at index 0, so index 5 is out of range. The call must return quietly and
  // leave slide 0 without objects.
  P->SaveWizardSlide(Temp, 5, 1);  // no such slide: nothing
  EXPECT_EQ(Temp.GetSlide(0)->GetCountObjects(), 0);
}

TEST_F(WizardTitlePages, TheAuthorsShowGetsTheEditedTitleAndFinalSlides) {
  auto P = Make();
  P->PageTitleSlideShow();
  P->PageFinalSlideShow();
  TPages::TPageControls& T = P->Controls(TPages::kTitle);
  TPages::TPageControls& F = P->Controls(TPages::kFinal);
  T.Edit[0]->setText("Our summer");
  P->TimerTick(TPages::kTitle);
  Ui.QueueColor(TColor(0x00FF00));
  T.TextColor[0]->OnMouseDown(nullptr, TMouseButton::mbLeft, 0, 1, 1);
  F.Edit[1]->setText("Thanks for watching");
  P->TimerTick(TPages::kFinal);
  // The final page takes a gradient.
  F.Radio[1]->click();
  F.GradientBox->setCurrentIndex(5);
  Ui.QueueColor(TColor(0x123456));
  F.Swatch1->OnMouseDown(nullptr, TMouseButton::mbLeft, 0, 1, 1);
  EXPECT_TRUE(F.ModifiedBkgnd);

  TSlideShow Temp;
  Temp.NewProject();
  // The target show gets the same proportion as the one the pages were built for, so positions
  // need no conversion and the photo must come back at left 400 and width 800.
  Temp.SetScreenProportion(Show.ScreenProportion);
  const int First = Temp.AddSlide(std::make_unique<TSlide>(), false);
  // The last argument picks the page: 1 writes the title page and 2 the final one. The slide must
  // already exist, as the call fills it and does not add it.
  P->SaveWizardSlide(Temp, First, 1);
  const int Last = Temp.AddSlide(std::make_unique<TSlide>(), false);
  P->SaveWizardSlide(Temp, Last, 2);

  const TSlide* S = Temp.GetSlide(First);
  ASSERT_GE(S->FingObjText("Our summer"), 0);
  const auto* Title = S->ObjectAs<TTextObject>(S->FingObjText("Our summer"));
  EXPECT_EQ(Title->FontName, "Liberation Serif");
  EXPECT_EQ(Title->BkgndStyle, TBackground::bgColor);
  // The colour chosen for the caption's background is stored in Color2, and BkgndStyle says that
  // it is a plain colour.
  EXPECT_EQ(Title->Color2, Color32FromColor(TColor(0x00FF00)));
  EXPECT_GE(S->FingObjText(DEF_SLIDE_SUBTITLE_TITLE), 0);
  const TImageObject* Image = S->ImageObject();
  ASSERT_TRUE(Image);
  EXPECT_EQ(Image->FileName, P->ImageObjectFileName);
  // The slide takes its name from the photo's file name, without the folder.
  EXPECT_EQ(S->Name, "wizard.png");
  EXPECT_TRUE(Image->UserPosition);
  EXPECT_EQ(Image->Left, 400);
  EXPECT_EQ(Image->Width, 800);
  // A background was edited on one page, so both slides get their own.
  ASSERT_GE(S->FindObject(otBackground), 0);
  // The title page's background was not edited, so the colour written is still the one from the
  // template.
  EXPECT_EQ(S->ObjectAs<TBackgroundObject>(S->FindObject(otBackground))->FillColor1, TColor(0x400000));

  const TSlide* E = Temp.GetSlide(Last);
  ASSERT_GE(E->FingObjText("Thanks for watching"), 0);
  EXPECT_GE(E->FingObjText(DEF_SLIDE_TITLE_FINAL), 0);
  const auto* Bk = E->ObjectAs<TBackgroundObject>(E->FindObject(otBackground));
  ASSERT_TRUE(Bk);
  EXPECT_EQ(Bk->FillStyle, fsTwoColor);
  EXPECT_EQ(Bk->GradientStyle, TGradientStyle(5));
  EXPECT_EQ(Bk->FillColor1, TColor(0x123456));
  // The band is never written as a caption.
  int Captions = 0;
  // ObjectAs gives null for an object of another type, so this counts the text objects alone.
  for (int i = 0; i < E->GetCountObjects(); ++i) Captions += E->ObjectAs<TTextObject>(i) != nullptr;
  EXPECT_EQ(Captions, 2);
}

TEST_F(WizardTitlePages, AnUnchangedBackgroundEqualToTheShowsIsNotCopied) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& T = P->Controls(TPages::kTitle);
  TSlideShow Temp;
  Temp.NewProject();
  // The page shows the show's own background and nobody changed it.
  {
    // Sets the controls to the values of Temp's own background, field by field, so that a
    // comparison of the page with the show finds no difference.
    TBackgroundObject B;
    B.AssignBgnd(Temp);
    T.Radio[size_t(B.FillStyle)]->setChecked(true);
    T.Swatch1->SetBrushColor(B.FillColor1);
    T.Swatch2->SetBrushColor(B.FillColor2);
    T.GradientBox->setCurrentIndex(int(B.GradientStyle));
    T.TextureBox->setCurrentIndex(int(B.PictureStyle));
    T.PictureEdit->setText(B.PictureName);
  }
  // Cleared after the controls were filled, so nothing that filling them did counts as an edit.
  // Both flags matter, because an edit on either page gives both slides a background of their own.
  T.ModifiedBkgnd = false;
  P->Controls(TPages::kFinal).ModifiedBkgnd = false;
  const int First = Temp.AddSlide(std::make_unique<TSlide>(), false);
  P->SaveWizardSlide(Temp, First, 1);
  EXPECT_LT(Temp.GetSlide(First)->FindObject(otBackground), 0);
}

TEST_F(WizardTitlePages, ThePreviewFitsItsView) {
  auto P = Make();
  P->PageTitleSlideShow();
  TPages::TPageControls& C = P->Controls(TPages::kTitle);
  C.Page->show();
  C.Image32->resize(412, 500);
  // Lets pending resize and layout events run, so that CalcAutoScale measures the new view and not
  // the old one.
  QApplication::processEvents();
  P->CalcAutoScale(TPages::kTitle);
  // The fit leaves a margin of 12 and takes the smaller of the two scales. The width gives (412 -
  // 12) / 1600 = 0.25 and the height (500 - 12) / 1200, about 0.41, so the width decides.
  EXPECT_DOUBLE_EQ(C.Image32->Scale(), 400.0 / 1600.0);
  C.Image32->resize(1000, 312);
  QApplication::processEvents();
  P->CalcAutoScale(TPages::kTitle);
  // Now the width would allow (1000 - 12) / 1600, about 0.62, and the height about 300 / 1200 =
  // 0.25, so the height decides. The expected value uses the viewport's actual height.
  EXPECT_DOUBLE_EQ(C.Image32->Scale(), double(C.Image32->viewport()->height() - 12) / 1200.0);
  EXPECT_EQ(C.Image32->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  C.Page->hide();
}

// Stands outside the fixture, so it sets up the program folder, the scripted dialogs and the
// template itself. The page lives in an inner block and is destroyed before the show's slides are
// cleared.
TEST(EditorsWindow, TheWizardTitlePageDraws) {
  testenv::ProgramFolderAt Program(testenv::TestDir() + "/prog/");
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TSlideShow& Show = SlideShow();
  Show.NewProject();
  const QString PhotoFile = Photo("wizard-window.png", 800, 600, TColor32(0xFF2060C0));
  WriteTemplate(testenv::TestDir() + "/prog/Templates/Wizard", *WizardSlide(PhotoFile), 1200);
  {
    TWizardTitlePages Pages(Show, testenv::TestDir() + "/nouser/");
    QWidget* Page = Pages.Page(TWizardTitlePages::kTitle);
    Page->resize(640, 420);
    Page->show();
    Pages.PageTitleSlideShow();  // no per-user copy: the shipped template, after the message
    QApplication::processEvents();
    const QImage Shot = Pages.Controls(TWizardTitlePages::kTitle).Image32->grab().toImage();
    ASSERT_FALSE(Shot.isNull());
    // The photo is one flat colour, so its pixels can be compared exactly. Every fourth pixel in
    // both directions is read, which makes 100 blue hits stand for roughly 1600 pixels. Other
    // counts pixels unlike the top left corner, blue ones included, and guards against a blank
    // picture.
    int Blue = 0, Other = 0;
    for (int y = 0; y < Shot.height(); y += 4)
      for (int x = 0; x < Shot.width(); x += 4) {
        const QRgb Px = Shot.pixel(x, y);
        Blue += Px == qRgb(0x20, 0x60, 0xC0);
        Other += Px != Shot.pixel(0, 0);
      }
    EXPECT_GT(Blue, 100);
    EXPECT_GT(Other, 200);
    EXPECT_EQ(Ui.Messages().size(), 1u);
  }
  Show.ClearSlides();
  QDir(testenv::TestDir() + "/prog/Templates").removeRecursively();
}

TEST_F(WizardTitlePages, TheAuthorsShowHoldsTheUsedSlidesAroundThePhotos) {
  auto P = Make();
  P->PageTitleSlideShow();
  P->PageFinalSlideShow();
  P->Controls(TPages::kTitle).Edit[0]->setText("Hello");
  P->TimerTick(TPages::kTitle);
  const QStringList Photos{Photo("a.png", 64, 48), Photo("b.png", 64, 48)};
  // Changed after the pages were loaded in 4:3. The built show must take the proportion in force
  // when it is built.
  Show.ScreenProportion = sp16_9;
  TSlideShow Temp;
  P->BuildAuthorsShow(Temp, Photos);
  // Title, two photos and final slide make 4, in that order.
  ASSERT_EQ(Temp.CountSlides(), 4);
  EXPECT_EQ(Temp.ScreenProportion, sp16_9);
  EXPECT_GE(Temp.GetSlide(0)->FingObjText("Hello"), 0);
  EXPECT_EQ(Temp.GetSlide(1)->ImageObject()->FileName, Photos[0]);
  EXPECT_EQ(Temp.GetSlide(2)->ImageObject()->FileName, Photos[1]);
  EXPECT_GE(Temp.GetSlide(3)->FingObjText(DEF_SLIDE_TITLE_FINAL), 0);
  // Switched off, a slide is left out; built again, the show starts afresh.
  P->Controls(TPages::kTitle).UseBox->click();
  // Temp still holds the 4 slides of the first build. Appending would give 7; a fresh start
  // without the title gives 3, with the first photo at index 0 and the final slide at 2.
  P->BuildAuthorsShow(Temp, Photos);
  ASSERT_EQ(Temp.CountSlides(), 3);
  EXPECT_EQ(Temp.GetSlide(0)->ImageObject()->FileName, Photos[0]);
  EXPECT_GE(Temp.GetSlide(2)->FingObjText(DEF_SLIDE_TITLE_FINAL), 0);
}
