// The main window as a user sees it, on a real display (xvfb-run, the X platform plugin): the
// program started through its own start path with its own editors, driven by clicks and keys,
// its windows grabbed and their pixels probed. The start page's command states, the theme
// frame on the slide editor's canvas, the transition gallery's columns, the title-slide
// preview's proportion and text, the status bar's two texts, and the balloons' corners.
// VARNETT_SCREENSHOTS names a folder to keep the grabs in.
#include <gtest/gtest.h>

#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/MainLayout.h"
#include "app/ShellTree.h"
#include "app/program/ProgramEditors.h"
#include "controls/FormBallon.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "editors/EditSlideForm.h"
#include "platform/widgets/ImageView.h"
#include "show/ShowTypes.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/Spin.h"
#include "tests/support/TemplateFiles.h"

namespace {

void SaveShot(const QImage& Shot, const QString& Name) {
  const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
  if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QLatin1Char('/') + Name);
}

// What the screen shows over a widget's rectangle (the windows as the display composes them).
QImage ScreenOver(const QWidget* W, QRect Local = QRect()) {
  if (Local.isNull()) Local = W->rect();
  const QPoint G = W->mapToGlobal(Local.topLeft());
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, G.x(), G.y(), Local.width(), Local.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Lets the display map and paint what was just shown.
void Settle() { fixtures::SpinFor(250); }
// Waits until a window is on the display, then lets it paint.
void SettleWindow(QWidget* W) {
  fixtures::SpinUntil([W] { return W->windowHandle() && W->windowHandle()->isExposed(); }, 5000);
  Settle();
}

bool Near(QColor A, QColor B, int Tolerance) {
  return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance &&
         std::abs(A.blue() - B.blue()) <= Tolerance;
}

// A left click in the middle of a widget, as the pointer gives it.
void Click(QWidget* W) {
  const QPoint C = W->rect().center();
  mouse::Press(W, C.x(), C.y());
  mouse::Release(W, C.x(), C.y());
  QApplication::processEvents();
}

const QColor kGold(200, 170, 40);
const QColor kPhoto(40, 110, 220);
const QString kTitle = QStringLiteral("Big Day");

// The program folder: a gold theme frame 20 pixels wide around a clear window, and one static
// title-slide template (a dark red background and a white caption) made for a 16:9 canvas.
void WriteProgramFolder() {
  ASSERT_TRUE(fixtures::WriteFrameTheme(testenv::TestDir() + QStringLiteral("/program/Themes/Classic"),
                                        QStringLiteral("Gold"), kGold));
  ASSERT_TRUE(fixtures::WriteTitleTemplate(
      testenv::TestDir() + QStringLiteral("/program/Templates/1. Static/") + kTitle, kTitle,
      QStringLiteral("<Enabled>-1</Enabled><TimeInterval>4000</TimeInterval><EffectInterval>-1</EffectInterval>"
                     "<CountObjects>2</CountObjects><Object0><Type>1</Type><FillStyle>0</FillStyle><FillColor1>"
                     "128</FillColor1></Object0><Object1><Type>4</Type><L>200</L><T>350</T><W>1200</W><H>200</H>"
                     "<Text>%1</Text><FontName>Arial</FontName><Bold>-1</Bold><AlignH>2</AlignH><Bkgnd>0</Bkgnd>"
                     "<Color1>4294967295</Color1><Color2>4294967295</Color2></Object1>")
          .arg(kTitle),
      900));
}

class MainWindowProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the display composes (a popup's shape, a grabbed screen) exists only on a real one.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs a real display: xvfb-run with QT_QPA_PLATFORM=xcb (the main_window_probes test)";
    Harness.emplace(Options(), [] { WriteProgramFolder(); });
    Harness->FirstActivation();
    SettleWindow(Harness->Form.get());
  }
  static TProgramOptions Options() {
    TProgramOptions O;
    O.Wire = InstallProgramEditors;
    return O;
  }
  // The start page's new-project button, clicked.
  void NewProject() {
    TMainForm& Form = *Harness->Form;
    auto* New = Form.FrameStart()->findChild<QPushButton*>(QStringLiteral("ButtonNewProject"));
    ASSERT_NE(New, nullptr);
    Click(New);
    ASSERT_FALSE(Form.FrameStart()->isVisible());
    Settle();
  }
  // A tab of the main window, clicked on its tab.
  void ClickTab(int Index) {
    TMainForm& Form = *Harness->Form;
    auto* Tabs = Form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(Tabs, nullptr);
    QTabBar* Bar = Tabs->tabBar();
    const QPoint C = Bar->tabRect(Index).center();
    mouse::Press(Bar, C.x(), C.y());
    mouse::Release(Bar, C.x(), C.y());
    Settle();
    ASSERT_EQ(Tabs->currentIndex(), Index);
  }

  std::optional<TProgramHarness> Harness;
};

// Start page: every project command is off while it shows (menus, shortcuts and buttons alike);
// the workspace's commands come back with a new project.
TEST_F(MainWindowProbes, StartPageDisablesEveryProjectCommand) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  ASSERT_TRUE(Form.FrameStart() && Form.FrameStart()->isVisible());
  SaveShot(ScreenOver(&Form), QStringLiteral("probe-start.png"));
  const char* const Project[] = {"ItemSaveProject", "ItemSaveProjectAs", "SettingsItem",  "AddImageItem2",
                                 "ItemPasteEmpty1", "ItemThemeSelect",   "ItemSettings1", "ItemSettings2",
                                 "ItemSettings3",   "ItemSettings4"};
  for (const char* Name : Project) {
    QAction* A = Form.findChild<QAction*>(QString::fromLatin1(Name));
    ASSERT_NE(A, nullptr) << Name;
    EXPECT_FALSE(A->isEnabled()) << Name;
  }
  // A disabled command takes no shortcut either: nothing was asked and the project is untouched.
  EXPECT_TRUE(H.Ui.CallsOf(TUiCallKind::OpenFiles).empty());
  EXPECT_EQ(SlideShow().CountSlides(), 0);

  NewProject();
  for (const char* Name : {"ItemSaveProject", "ItemSaveProjectAs", "AddImageItem2", "ItemPasteEmpty1"})
    EXPECT_TRUE(Form.findChild<QAction*>(QString::fromLatin1(Name))->isEnabled()) << Name;
}

// The slide editor's canvas shows the theme frame while "Show theme" is ticked, and the photo
// alone once it is cleared.
TEST_F(MainWindowProbes, SlideEditorCanvasDrawsTheThemeFrame) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  NewProject();
  ASSERT_GE(SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("blue.png"), kPhoto, QSize(400, 300))), 0);
  SlideShow().SetThemeName(testenv::TestDir() + QStringLiteral("/program/Themes/Classic/Gold.png"));
  ASSERT_NE(SlideShow().Theme.Bitmap(), nullptr);
  Form.TimeLineWidget()->SelectFrame(0, false);
  Form.UpdateNavigationButtons();
  struct TSeen {
    QColor Edge, Middle;
  };
  std::vector<TSeen> Seen;
  bool Opened = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* Editor = dynamic_cast<TEditSlideForm*>(W);
    EXPECT_NE(Editor, nullptr);
    if (!Editor) return 0;
    Opened = true;
    Editor->show();
    Editor->PageControl1->setCurrentIndex(0);
    SettleWindow(Editor);
    TImgView32* Canvas = Editor->findChild<TImgView32*>(QStringLiteral("Image32"));
    EXPECT_NE(Canvas, nullptr);
    if (!Canvas) return 0;
    const auto Look = [&](const QString& Shot) {
      QApplication::processEvents();
      const QImage I = ScreenOver(Canvas->viewport());
      SaveShot(I, Shot);
      const TRect R = Canvas->GetBitmapRect();
      // The frame is a twentieth of the picture wide: probe inside it and in the middle.
      const int EdgeX = R.Left + R.Width() / 50, MidY = (R.Top + R.Bottom) / 2;
      Seen.push_back({I.pixelColor(EdgeX, MidY), I.pixelColor((R.Left + R.Right) / 2, MidY)});
    };
    EXPECT_TRUE(Editor->CheckBoxTheme->isChecked());
    Look(QStringLiteral("probe-editor-theme.png"));
    Click(Editor->CheckBoxTheme);
    EXPECT_FALSE(Editor->CheckBoxTheme->isChecked());
    Look(QStringLiteral("probe-editor-notheme.png"));
    Editor->done(kModalCancelled);
    return Editor->result();
  });
  ASSERT_TRUE(Form.findChild<QAction*>(QStringLiteral("EditSlideItem"))->isEnabled());
  Form.findChild<QAction*>(QStringLiteral("EditSlideItem"))->trigger();
  ASSERT_TRUE(Opened);
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_TRUE(Near(Seen[0].Edge, kGold, 30)) << Seen[0].Edge.name().toStdString();
  EXPECT_TRUE(Near(Seen[0].Middle, kPhoto, 30)) << Seen[0].Middle.name().toStdString();
  EXPECT_TRUE(Near(Seen[1].Edge, kPhoto, 30)) << Seen[1].Edge.name().toStdString();
  EXPECT_TRUE(Near(Seen[1].Middle, kPhoto, 30)) << Seen[1].Middle.name().toStdString();
}

// The transition gallery fills the columns its panel has room for, as the title-slide gallery.
TEST_F(MainWindowProbes, TransitionGalleryFillsItsColumns) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  NewProject();
  ClickTab(1);
  TThumbGrid& Gallery = *Form.EffectBrowser(0);
  ASSERT_GT(Gallery.Count(), 8);
  const int Room = Gallery.width() - Form.ScrollBarWidth() - 4;
  const int Expected = Room / Gallery.ThumbWidth();
  ASSERT_GE(Expected, 3) << Gallery.width();
  EXPECT_EQ(Gallery.Columns(), Expected);
  const QImage I = ScreenOver(Gallery.viewport());
  SaveShot(I, QStringLiteral("probe-transitions.png"));
  // The first row holds Expected thumbnails side by side: the middle of each is drawn, not the
  // gallery's empty ground right of the first.
  const QColor Ground = I.pixelColor(I.width() - 2, I.height() - 2);
  for (int i = 0; i < Expected; ++i) {
    const QRect R = Gallery.ThumbRect(i);
    EXPECT_EQ(R.top(), Gallery.ThumbRect(0).top()) << i;
    EXPECT_FALSE(Near(I.pixelColor(R.center() - QPoint(0, Gallery.ScrollOffset())), Ground, 4)) << i;
  }
  // The second gallery, opened by its button, is laid out the same way.
  Click(Form.findChild<QPushButton*>(QStringLiteral("EffectsButton2")));
  Settle();
  EXPECT_EQ(Form.EffectBrowser(1)->Columns(), Expected);
}

// The title-slide preview has the show's proportion, no empty band, and the template's text.
TEST_F(MainWindowProbes, TitleTemplatePreviewHasTheShowsProportionAndItsText) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  NewProject();
  SlideShow().SetScreenProportion(sp16_9);
  Form.UpdateScreenProportions();
  ClickTab(2);
  Click(Form.findChild<QPushButton*>(QStringLiteral("ButtonSavers1")));
  TThumbGrid& Titles = *Form.findChild<TThumbGrid*>(QStringLiteral("BrowserTemplates"));
  ASSERT_EQ(Titles.Count(), 1);
  const QPoint P = Titles.ThumbRect(0).center() - QPoint(0, Titles.ScrollOffset());
  mouse::Press(Titles.viewport(), P.x(), P.y());
  mouse::Release(Titles.viewport(), P.x(), P.y());
  Settle();
  ASSERT_EQ(Form.PreviewCode(), pcTemplate);
  QWidget* Preview = Form.findChild<QWidget*>(QStringLiteral("Image32Preview"));
  ASSERT_NE(Preview, nullptr);
  EXPECT_NEAR(double(Preview->width()) / Preview->height(), 16.0 / 9.0, 0.02);
  const QImage I = ScreenOver(Preview);
  SaveShot(I, QStringLiteral("probe-title.png"));
  const QColor Red(128, 0, 0);
  // The background reaches every edge: no black band above, below or beside the slide.
  for (const QPoint& Edge : {QPoint(I.width() / 2, 1), QPoint(I.width() / 2, I.height() - 2), QPoint(1, I.height() / 2),
                             QPoint(I.width() - 2, I.height() / 2), QPoint(I.width() / 2, I.height() * 7 / 8)})
    EXPECT_TRUE(Near(I.pixelColor(Edge), Red, 24)) << Edge.x() << "," << Edge.y();
  // The caption's rows (350 to 550 of the 900-high canvas) hold white text; none is outside.
  const auto WhiteIn = [&](int Top, int Bottom) {
    int N = 0;
    for (int y = Top * I.height() / 900; y < Bottom * I.height() / 900; ++y)
      for (int x = 0; x < I.width(); ++x)
        if (Near(I.pixelColor(x, y), Qt::white, 60)) ++N;
    return N;
  };
  EXPECT_GT(WhiteIn(350, 550), 40);
  EXPECT_EQ(WhiteIn(600, 900), 0);
}

// The status bar: "Slide: n of m" and the browsed folder each in a section of their own; the
// folder never covers the count, and a long one is shortened to its section.
TEST_F(MainWindowProbes, StatusBarTextsDoNotOverlap) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  NewProject();
  const QString Deep = testenv::TestDir() + QStringLiteral("/") +
                       QStringLiteral("a folder with a rather long name/").repeated(6) + QStringLiteral("photos");
  QDir().mkpath(Deep);
  for (int i = 0; i < 3; ++i)
    ASSERT_GE(SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("s%1.png").arg(i), kPhoto)), 0);
  Form.TimeLineWidget()->SelectFrame(1, false);
  Form.UpdateNavigationButtons();
  QStatusBar* Bar = Form.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
  QLabel* Count = Form.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  QLabel* Folder = Form.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
  ASSERT_TRUE(Bar && Count && Folder);
  Settle();
  const QImage Before = ScreenOver(Bar);
  ASSERT_TRUE(Form.ShellTreeView1()->SetCurrentPath(Deep));
  Settle();
  const QImage After = ScreenOver(Bar);
  SaveShot(After, QStringLiteral("probe-status.png"));
  EXPECT_TRUE(Count->isVisible());
  EXPECT_TRUE(Folder->isVisible());
  const QRect CountRect = Count->geometry(), FolderRect = Folder->geometry();
  EXPECT_FALSE(CountRect.intersects(FolderRect));
  EXPECT_LE(FolderRect.right(), Bar->width());
  // The count's section looks as it did before the folder was browsed, and holds its text.
  EXPECT_EQ(After.copy(CountRect), Before.copy(CountRect));
  const QImage CountPixels = After.copy(CountRect);
  int Ink = 0;
  const QColor Ground = CountPixels.pixelColor(CountPixels.width() - 1, CountPixels.height() / 2);
  for (int y = 0; y < CountPixels.height(); ++y)
    for (int x = 0; x < CountPixels.width(); ++x)
      if (!Near(CountPixels.pixelColor(x, y), Ground, 40)) ++Ink;
  EXPECT_GT(Ink, 20);
  // The folder's section shows it, shortened in the middle to fit, the whole path in the hint.
  EXPECT_NE(After.copy(FolderRect), Before.copy(FolderRect));
  EXPECT_EQ(Folder->toolTip(), Form.ShellTreeView1()->CurrentPath());
  EXPECT_TRUE(Folder->text().contains(QChar(0x2026))) << Folder->text().toStdString();
  EXPECT_LE(Folder->fontMetrics().horizontalAdvance(Folder->text()), Folder->contentsRect().width());
}

// The photo-position and proportion balloons show the window beneath outside their rounded
// shape: no black rectangle at their corners or beside their arrow.
TEST_F(MainWindowProbes, BalloonCornersShowTheWindowBeneath) {
  TProgramHarness& H = *Harness;
  TMainForm& Form = *H.Form;
  NewProject();
  for (const char* Button : {"ButtonStretch", "ButtonProportions"}) {
    SCOPED_TRACE(Button);
    QPushButton* B = Form.findChild<QPushButton*>(QString::fromLatin1(Button));
    ASSERT_NE(B, nullptr);
    const QImage Beneath =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    Click(B);
    Settle();
    TFormBallon* Balloon = nullptr;
    for (QWidget* W : QApplication::topLevelWidgets())
      if (auto* F = dynamic_cast<TFormBallon*>(W); F && F->isVisible()) Balloon = F;
    ASSERT_NE(Balloon, nullptr);
    SettleWindow(Balloon);
    const QImage Shown = ScreenOver(Balloon);
    SaveShot(Shown, QStringLiteral("probe-balloon-%1.png").arg(QString::fromLatin1(Button)));
    const QPoint Origin = Balloon->mapToGlobal(QPoint(0, 0));
    // Outside the shape: the four corners and the band above the body left of the arrow.
    const int W = Shown.width(), Hh = Shown.height();
    for (const QPoint& P : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, Hh - 1), QPoint(W - 1, Hh - 1), QPoint(1, 3)}) {
      const QColor Under = Beneath.pixelColor(Origin + P);
      EXPECT_EQ(Shown.pixelColor(P), Under) << P.x() << "," << P.y() << " " << Shown.pixelColor(P).name().toStdString();
    }
    // Inside: the list's grey.
    EXPECT_TRUE(Near(Shown.pixelColor(W / 2, Hh / 2), QColor(124, 124, 124), 60));
    Balloon->close();
    Settle();
  }
}

}  // namespace
