// The title-template preview: a template whose photo moves plays in single-slide mode on the
// preview's player (the main window's, or the preview window's while that is open) and keeps
// playing past its length; one without motion shows the slide it gives, drawn; the played slide is
// let go on the next selection, on leaving the tab and on stopping. And a template made for
// another canvas height, previewed and added, over every proportion.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include "app/CommandState.h"
#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "controls/ThumbGrid.h"
#include "foundation/Xml.h"
#include "platform/core/Math.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/VexSlideShow.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedSlideSource.h"
#include "tests/support/TestEnv.h"

namespace {

// The caption every template carries, at these canvas positions.
constexpr int kTextTop = 300, kTextWidth = 640, kTextHeight = 150;
const QColor kPreviewColour(200, 40, 40);

// A template folder under Category of the per-user tree: a photo (moving when Motion), one
// caption, "CanvasH" only when CanvasH > 0, and its "Template.jpg".
void WriteTemplate(const QString& Folder, const QString& Name, bool Motion, int CanvasH) {
  QDir().mkpath(Folder);
  QImage Photo(160, 120, QImage::Format_RGB32);
  Photo.fill(QColor(30, 90, 160));
  ASSERT_TRUE(Photo.save(Folder + QStringLiteral("photo.jpg"), "JPG"));
  QImage Preview(80, 60, QImage::Format_RGB32);
  Preview.fill(kPreviewColour);
  ASSERT_TRUE(Preview.save(Folder + QStringLiteral("Template.jpg"), "JPG"));

  TSlide Slide;
  Slide.Name = Name;
  Slide.TimeDelay = 2000;
  auto Image = std::make_unique<TImageObject>();
  Image->FileName = Folder + QStringLiteral("photo.jpg");
  Image->EffectsObject().IsDefault = false;
  Image->EffectsObject().PanZoomEnabled = Motion;
  Image->EffectsObject().ZoomValue = Motion ? 20 : 0;
  Slide.AddObject(std::move(Image));
  auto Text = std::make_unique<TTextObject>();
  Text->Text = QStringLiteral("Title");
  Text->Left = 100;
  Text->Top = kTextTop;
  Text->Width = kTextWidth;
  Text->Height = kTextHeight;
  Slide.AddObject(std::move(Text));

  TSimploXML Doc;
  TElementDocXML* Body = Doc.CreateRoot(QStringLiteral("VarnettTemplate"))->AddElement(QStringLiteral("Body"));
  Slide.SaveToXML(Body, Folder, smxTemplate);
  if (CanvasH > 0) Body->AddElement(QStringLiteral("CanvasH"))->SetText(QString::number(CanvasH));
  ASSERT_TRUE(Doc.SaveAsFile(Folder + QStringLiteral("Template.vntf")));
}

const TTextObject* Caption(const TSlide* Slide) {
  if (!Slide) return nullptr;
  for (int i = 0; i < Slide->GetCountObjects(); ++i)
    if (const auto* T = Slide->ObjectAs<TTextObject>(i); T && T->Text == QStringLiteral("Title")) return T;
  return nullptr;
}

class TemplatePreview : public ::testing::Test {
 protected:
  explicit TemplatePreview(TPlayerFactory Factory = TMainFormHarness::FailingFactory()) : H(std::move(Factory)) {
    H.Form->SetPlaybackSeams(H.Clock, [] { return std::make_unique<TScriptedSource>(); });
    H.Form->RecreatePlayer();
    const QString User = H.Form->TemplatesManager().TemplatesFolder();
    WriteTemplate(User + QStringLiteral("a/Moving/"), QStringLiteral("Moving"), true, 0);
    WriteTemplate(User + QStringLiteral("a/Still/"), QStringLiteral("Still"), false, 0);
    WriteTemplate(User + QStringLiteral("a/Small/"), QStringLiteral("Small"), true, 900);
    H.Form->SetActivePage(2);
    H.Click(QStringLiteral("ButtonSavers1"));
  }
  TThumbGrid& Grid() { return *H.Find<TThumbGrid>(QStringLiteral("BrowserTemplates")); }
  int IndexOf(const QString& Name) {
    for (int i = 0; i < Grid().Count(); ++i)
      if (Grid().Item(i)->Caption == Name) return i;
    return -1;
  }
  void Show(const QString& Name) {
    const int Index = IndexOf(Name);
    ASSERT_GE(Index, 0) << Name.toStdString();
    // Selecting previews, as a press on the item does.
    Grid().Select(Index);
  }
  TPlayerSlideShow& Player() { return *H.Form->SlideShowPlayer(); }

  TMainFormHarness H;
};

class TemplatePreviewOnScreen : public TemplatePreview {
 protected:
  TemplatePreviewOnScreen() : TemplatePreview(OpenGLPlayerFactory()) {}
  // The surface's frame clock and its repaint, as their timers would run them.
  void Run(int64_t Ms) {
    TOpenGLPlayer& Surface = *H.Form->PlayerSlideShow();
    for (int64_t t = 0; t < Ms; t += 100) {
      H.Clock.Advance(100);
      if (Surface.OpenGL().Playing()) FrameTimerProc(Surface.OpenGL());
      Surface.RenderFrame(160, 120);
    }
  }
};

TEST_F(TemplatePreviewOnScreen, AMovingTemplateKeepsPlayingAndAStillOneShowsItsPicture) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  Show(QStringLiteral("Moving"));
  EXPECT_EQ(H.Form->PreviewCode(), pcTemplate);
  ASSERT_NE(H.Form->TemplatePreviewSlide(), nullptr);
  ASSERT_TRUE(Player().IsModeSlide());
  ASSERT_TRUE(Player().IsPlaying());
  EXPECT_TRUE(H.Form->PlayerSlideShow()->PaintsScene());
  EXPECT_TRUE(H.Form->PlayerSlideShow()->OpenGL().Playing());
  // Well past the slide's two seconds it still plays, and the scene stays on the panel.
  Run(6000);
  EXPECT_TRUE(Player().IsModeSlide());
  EXPECT_TRUE(Player().IsPlaying());
  EXPECT_TRUE(H.Form->PlayerSlideShow()->PaintsScene());

  // Another selection: the loop stops, the slide is let go, and the slide the template gives is
  // drawn at the preview's size (the show's proportion) with its caption; its stored picture
  // (another proportion, no text) is not what the preview shows.
  Show(QStringLiteral("Still"));
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_EQ(H.Form->TemplatePreviewSlide(), nullptr);
  EXPECT_FALSE(H.Form->PlayerSlideShow()->PaintsScene());
  EXPECT_TRUE(H.Form->PreviewHasPicture());
  const TBitmap32& Picture = H.Form->PreviewPicture();
  const QWidget* Preview = H.Find<QWidget>(QStringLiteral("Image32Preview"));
  ASSERT_NE(Preview, nullptr);
  ASSERT_EQ(Picture.Width(), Preview->width());
  ASSERT_EQ(Picture.Height(), Preview->height());
  const TPoint Canvas = GetCanvasSize(SlideShow().ScreenProportion);
  EXPECT_NEAR(double(Picture.Width()) / Picture.Height(), double(Canvas.X) / Canvas.Y, 0.02);
  const QImage Shown = Picture.ToQImage();
  for (const QColor& C : {Shown.pixelColor(Shown.width() / 2, Shown.height() * 3 / 4)}) {
    EXPECT_NEAR(C.red(), 30, 16);
    EXPECT_NEAR(C.blue(), 160, 16);
    EXPECT_GT(std::abs(C.red() - kPreviewColour.red()), 100);
  }
  // The caption's rows hold the text's pixels, far from the photo's colour; the rows below it
  // hold none.
  const auto TextPixels = [&](int Top, int Bottom) {
    int N = 0;
    const double K = double(Shown.height()) / Canvas.Y;
    for (int y = int(Top * K); y < int(Bottom * K); ++y)
      for (int x = 0; x < Shown.width(); ++x)
        if (const QColor C = Shown.pixelColor(x, y); std::abs(C.green() - 90) > 40 && std::abs(C.blue() - 160) > 20)
          ++N;
    return N;
  };
  EXPECT_GT(TextPixels(kTextTop, kTextTop + kTextHeight), 50);
  EXPECT_EQ(TextPixels(kTextTop + kTextHeight + 50, kTextTop + 2 * kTextHeight + 50), 0);
  EXPECT_EQ(H.Form->PreviewCode(), pcTemplate);
}

// The player holds a single slide's first picture when its motion has run through; the tab
// starts the template again then, so it keeps moving for as long as it is previewed.
TEST_F(TemplatePreviewOnScreen, AMovingTemplateStartsAgainEachTimeItsMotionEnds) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  Show(QStringLiteral("Moving"));
  const TSlide* Played = H.Form->TemplatePreviewSlide();
  ASSERT_NE(Played, nullptr);
  TOpenGLPlayer& Surface = *H.Form->PlayerSlideShow();
  ASSERT_TRUE(Surface.OpenGL().Playing());
  // Seven seconds of a two-second slide, as the frame clock, the repaint and the event loop
  // run them: the frame number falls back to the start at each end.
  int Restarts = 0, Last = Surface.OpenGL().CurrentFrame(), Highest = Last;
  for (int64_t t = 0; t < 7000; t += 100) {
    H.Clock.Advance(100);
    if (Surface.OpenGL().Playing()) FrameTimerProc(Surface.OpenGL());
    Surface.RenderFrame(160, 120);
    QCoreApplication::processEvents();
    const int Frame = Surface.OpenGL().CurrentFrame();
    if (Frame < Last) ++Restarts;
    Highest = std::max(Highest, Frame);
    Last = Frame;
  }
  fixtures::SaveScreenshot(*H.Form, QStringLiteral("title-slides-tab.png"));
  EXPECT_GE(Restarts, 2);
  EXPECT_GT(Highest, 10);
  EXPECT_TRUE(Surface.OpenGL().Playing());
  EXPECT_TRUE(Player().IsModeSlide());
  EXPECT_TRUE(Player().IsPlaying());
  EXPECT_EQ(H.Form->TemplatePreviewSlide(), Played);
  // Stopped, it stays stopped.
  H.Form->ButtonStopClick();
  for (int i = 0; i < 40; ++i) {
    H.Clock.Advance(100);
    if (Surface.OpenGL().Playing()) FrameTimerProc(Surface.OpenGL());
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_FALSE(Surface.OpenGL().Playing());
}

TEST_F(TemplatePreviewOnScreen, ThePlayedSlideGoesOnStopAndOnLeavingTheTab) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  Show(QStringLiteral("Moving"));
  ASSERT_TRUE(Player().IsPlaying());
  // The stop button's handler (the button itself waits for slides in the show).
  H.Form->ButtonStopClick();
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_EQ(H.Form->TemplatePreviewSlide(), nullptr);
  Run(500);

  Show(QStringLiteral("Moving"));
  ASSERT_TRUE(Player().IsPlaying());
  // Another moving template replaces the slide being played.
  Show(QStringLiteral("Small"));
  EXPECT_TRUE(Player().IsPlaying());
  const TTextObject* Playing = Caption(H.Form->TemplatePreviewSlide());
  ASSERT_NE(Playing, nullptr);
  EXPECT_EQ(Playing->Top, Round(kTextTop * double(GetCanvasSize(SlideShow().ScreenProportion).Y) / 900));
  Run(500);

  H.Form->SetActivePage(0);
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_EQ(H.Form->TemplatePreviewSlide(), nullptr);
  EXPECT_EQ(H.Form->PreviewCode(), pcNothing);
  Run(3000);
}

TEST_F(TemplatePreviewOnScreen, WithThePreviewWindowOpenItsPlayerPlaysTheTemplate) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  Show(QStringLiteral("Still"));
  bool Checked = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* Form = dynamic_cast<TPreviewForm*>(W);
    EXPECT_NE(Form, nullptr);
    if (!Form) return 2;
    EXPECT_EQ(H.Form->OpenPreviewForm(), Form);
    // Shown, the window sizes its surface so; here it stays hidden.
    Form->ImageTransitions()->SetSize(320, 240);
    Show(QStringLiteral("Moving"));
    EXPECT_TRUE(Form->Player()->IsModeSlide());
    EXPECT_TRUE(Form->Player()->IsPlaying());
    EXPECT_FALSE(Player().IsPlaying());
    // The next still template stops the window's loop and lets the slide go.
    Show(QStringLiteral("Still"));
    EXPECT_FALSE(Form->Player()->IsPlaying());
    EXPECT_EQ(H.Form->TemplatePreviewSlide(), nullptr);
    Checked = true;
    return 2;
  });
  H.Form->PreviewImageDblClick();
  EXPECT_TRUE(Checked);
  EXPECT_EQ(H.Form->OpenPreviewForm(), nullptr);
}

// Every proportion's canvas over the template's own height ("CanvasH", 1200 when absent): the
// previewed slide and the added one have their caption scaled alike.
TEST_F(TemplatePreview, AnotherCanvasHeightIsScaledInThePreviewAndTheAddedSlide) {
  struct TCase {
    TScreenProportion Proportion;
    const char* Template;
    int CanvasH;
  };
  const TCase Cases[] = {
      {sp4_3, "Moving", 1200}, {sp16_9, "Moving", 1200}, {sp5_4, "Moving", 1200}, {sp16_10, "Small", 900},
      {sp15_9, "Small", 900},  {sp15_10, "Small", 900},  {sp4_3, "Small", 900},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Template << " on proportion " << int(C.Proportion));
    SlideShow().ScreenProportion = C.Proportion;
    const double K = double(GetCanvasSize(C.Proportion).Y) / C.CanvasH;
    Show(QString::fromLatin1(C.Template));
    const TTextObject* Shown = Caption(H.Form->TemplatePreviewSlide());
    ASSERT_NE(Shown, nullptr);
    // Adding stops the preview, which lets its slide go.
    const struct { int Left, Top, Width, Height; } Previewed{Shown->Left, Shown->Top, Shown->Width, Shown->Height};
    EXPECT_EQ(Previewed.Top, Round(kTextTop * K));
    EXPECT_EQ(Previewed.Width, Round(kTextWidth * K));
    EXPECT_EQ(Previewed.Height, Round(kTextHeight * K));
    EXPECT_EQ(Previewed.Left, 100);
    const int Before = SlideShow().CountSlides();
    ASSERT_TRUE(H.Click(QStringLiteral("AddTemplateButton")));
    ASSERT_EQ(SlideShow().CountSlides(), Before + 1);
    const TTextObject* Added = Caption(SlideShow().GetSlide(Before));
    ASSERT_NE(Added, nullptr);
    EXPECT_EQ(Added->Top, Previewed.Top);
    EXPECT_EQ(Added->Width, Previewed.Width);
    EXPECT_EQ(Added->Height, Previewed.Height);
  }
}

}  // namespace
