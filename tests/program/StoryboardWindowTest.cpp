// The storyboard as a user sees it, on a real display under xvfb-run (label storyboard-window):
// the program started through its own start path with the program's data, a new project, eight
// photos, two transitions, the wheel, a song, the preview playing and the full-screen show.
// After each step the window is grabbed from the screen and its pixels probed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <cstdlib>
#include <map>

#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "app/TransitionGalleries.h"
#include "app/program/ProgramEditors.h"
#include "controls/ImageControls.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "platform/core/AppPaths.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/Spin.h"
#include "tests/support/StoryboardLook.h"
#include "tests/support/WavFixture.h"

namespace {

using storyboardlook::Distance;

QPoint ItemCentre(TThumbGrid& Grid, int Index) {
  return Grid.ThumbRect(Index).center() - QPoint(0, Grid.ScrollOffset());
}

// The gallery shows the selected slide's transition first: the item is scrolled into view as a
// user would, and found again after each step.
void DoubleClickItem(TThumbGrid& Grid, int Index) {
  Grid.ScrollToTop(Index);
  QApplication::processEvents();
  QPoint P = ItemCentre(Grid, Index);
  mouse::Press(Grid.viewport(), P.x(), P.y());
  mouse::Release(Grid.viewport(), P.x(), P.y());
  QApplication::processEvents();
  P = ItemCentre(Grid, Index);
  mouse::DoubleClick(Grid.viewport(), P.x(), P.y());
  mouse::Release(Grid.viewport(), P.x(), P.y());
  QApplication::processEvents();
}

void Wheel(QWidget* W, int Delta) {
  const QPointF At(W->width() / 2.0, W->height() / 2.0);
  QWheelEvent E(At, W->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(W, &E);
}

// The storyboard probed on what the screen shows of it.
class TStripProbe {
 public:
  TStripProbe(TMainForm& Form, TTimeLine& Strip) : FForm(Form), FStrip(Strip) {}

  // The window as the screen shows it, cut to the strip.
  QImage Grab() {
    FStrip.update();
    fixtures::SpinFor(60);
    // The offscreen platform's screen is smaller than the window: there the window paints itself.
    QImage Window;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      Window = FForm.screen()->grabWindow(FForm.winId()).toImage();
    if (Window.isNull()) Window = FForm.grab().toImage();
    const QPoint At = FStrip.mapTo(&FForm, QPoint(0, 0));
    return Window.copy(QRect(At, FStrip.size())).convertToFormat(QImage::Format_RGB32);
  }

  // Probes one step; Label names it in the failures. Shot is kept for the next look.
  void Check(const char* Label, bool ExpectMusic = false) {
    SCOPED_TRACE(Label);
    Shot = Grab();
    ASSERT_EQ(Shot.size(), FStrip.size());
    SaveShot(Label);
    for (const QString& Fault : storyboardlook::Faults(Shot, FStrip, ExpectMusic)) ADD_FAILURE() << Fault.toStdString();
    for (const TFrameImageInfo& R : FStrip.CurrentFrames())
      if (R.EffectRect.Left >= 0 && R.EffectRect.Right < Shot.width())
        Effects[R.Index] = Shot.copy(storyboardlook::EffectArea(R));

    // Nothing of what the strip showed before: a paint over a buffer wiped to another colour
    // shows the same picture, so every pixel is painted afresh.
    FStrip.Buffer().Clear(Color32(255, 0, 255));
    const QImage Clean = Grab();
    int Changed = 0;
    for (int y = 0; y < Shot.height(); ++y)
      for (int x = 0; x < Shot.width(); ++x)
        if (Distance(Shot.pixelColor(x, y), Clean.pixelColor(x, y)) > 2) ++Changed;
    EXPECT_EQ(Changed, 0) << "pixels left from an earlier paint";
  }

  // The cell of the slide Index shows the selection's rim.
  bool MarkOn(int Index) {
    const QImage S = Grab();
    bool On = false;
    for (const TFrameImageInfo& R : FStrip.CurrentFrames()) {
      const QPoint Rim = storyboardlook::RimPoint(R);
      if (Rim.x() < 0 || Rim.x() >= S.width()) continue;
      const QColor Seen = S.pixelColor(Rim);
      if (R.Index == Index)
        On = Distance(Seen, storyboardlook::kSelectedRim) <= 3;
      else if (Distance(Seen, storyboardlook::kRim) > 3)
        return false;
    }
    return On;
  }

  void SaveShot(const char* Label) const {
    const char* Folder = std::getenv("VARNETT_SCREENSHOTS");
    if (!Folder || !*Folder) return;
    QDir().mkpath(QString::fromLocal8Bit(Folder));
    FForm.grab().save(QString::fromLocal8Bit(Folder) + QStringLiteral("/storyboard-%1.png").arg(QLatin1String(Label)));
    Shot.save(QString::fromLocal8Bit(Folder) + QStringLiteral("/strip-%1.png").arg(QLatin1String(Label)));
  }

  QImage Shot;
  std::map<int, QImage> Effects;  // the transition parts as the last probe saw them

 private:
  TMainForm& FForm;
  TTimeLine& FStrip;
};

int MeanDifference(const QImage& A, const QImage& B) {
  if (A.size() != B.size() || A.isNull()) return 0;
  int64_t Sum = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) Sum += Distance(A.pixelColor(x, y), B.pixelColor(x, y));
  return int(Sum / (int64_t(A.width()) * A.height()));
}

}  // namespace

TEST(StoryboardWindow, WhatTheUserSeesStepByStep) {
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  const QString Data = ProgramFolder();
  ASSERT_TRUE(QFileInfo::exists(Data + QStringLiteral("Resources/Effects/Standard/4.png")))
      << "the transition galleries' pictures are built with the program";
  TProgramOptions Options;
  Options.Factory = OpenGLPlayerFactory();
  Options.Wire = InstallProgramEditors;
  TProgramHarness H(std::move(Options), [&] { storyboardlook::LinkProgramData(Data); });
  H.FirstActivation();
  H.Form->InitApp();
  TMainForm& Form = *H.Form;
  Form.resize(1280, 900);
  fixtures::SpinFor(100);
  TTimeLine& Strip = *Form.TimeLineWidget();
  TStripProbe Probe(Form, Strip);

  // New project from the start page.
  ASSERT_TRUE(Form.FrameStart() && Form.FrameStart()->isVisible());
  auto* NewProject = Form.FrameStart()->findChild<QPushButton*>(QStringLiteral("ButtonNewProject"));
  ASSERT_NE(NewProject, nullptr);
  NewProject->click();
  fixtures::SpinFor(100);
  Probe.Check("1-new-project");

  // Eight photos of a folder, added with "add all".
  const QString Album = testenv::TestDir() + QStringLiteral("/album");
  QDir().mkpath(Album);
  for (int i = 0; i < 8; ++i)
    fixtures::WritePhoto(QStringLiteral("album/photo%1.png").arg(i), QColor::fromHsv(i * 45, 200, 220),
                         QSize(320, 240));
  Form.SetActivePage(0);
  ASSERT_TRUE(Form.ShellTreeView1()->SetCurrentPath(Album));
  ASSERT_TRUE(fixtures::SpinUntil(
      [&] {
        TThumbGrid& G = *Form.ImageBrowser();
        for (int i = 0; i < G.Count(); ++i)
          if (G.Item(i)->Tag == kBrowserPictureTag && G.Item(i)->Picture.isNull()) return false;
        return G.Count() == 9 && Form.ThreadPreview()->InFlight() == 0;
      },
      60000));
  auto* AddAll = Form.findChild<QAbstractButton*>(QStringLiteral("AddAllButton"));
  ASSERT_TRUE(AddAll && AddAll->isEnabled());
  AddAll->click();
  ASSERT_EQ(SlideShow().CountSlides(), 8);
  fixtures::SpinFor(200);
  Probe.Check("2-eight-photos");

  // Two transitions by a double click in the galleries: a plain one on slide 2, a mask on slide 3.
  Form.SetActivePage(1);
  const auto ClickCell = [&](int Index) {
    Strip.SetScrollPosition(0);
    Strip.PaintBuffer();
    for (const TFrameImageInfo& R : Strip.CurrentFrames())
      if (R.Index == Index) {
        const int X = (R.FrameRect.Left + R.FrameRect.Right) / 2, Y = R.FrameRect.Top + 20;
        mouse::Press(&Strip, X, Y);
        mouse::Release(&Strip, X, Y);
        fixtures::SpinFor(150);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(ClickCell(1));
  DoubleClickItem(*Form.EffectBrowser(0), 3);
  EXPECT_EQ(SlideShow().GetSlide(1)->TransitionChoice(), GalleryItemChoice(0, 3));
  ASSERT_TRUE(ClickCell(2));
  Form.findChild<QAbstractButton*>(QStringLiteral("EffectsButton2"))->click();
  DoubleClickItem(*Form.EffectBrowser(1), 20);
  EXPECT_EQ(SlideShow().GetSlide(2)->TransitionChoice(), GalleryItemChoice(1, 20));
  fixtures::SpinFor(200);
  Probe.Check("3-two-transitions");
  ASSERT_TRUE(Probe.Effects.count(1) && Probe.Effects.count(2));
  EXPECT_GT(MeanDifference(Probe.Effects[1], Probe.Effects[2]), 10) << "the two transitions look alike";

  // The wheel, in eighths of a step as a touchpad sends them.
  const int Before = Strip.ScrollPosition();
  for (int i = 0; i < 12; ++i) Wheel(&Strip, -15);
  EXPECT_GT(Strip.ScrollPosition(), Before);
  fixtures::SpinFor(100);
  Probe.Check("4-scrolled");

  // A song dropped on the window.
  const QString Song = testenv::WriteFile(
      QStringLiteral("album/song.wav"),
      fixtures::PcmWav(44100, 2, 44100 * 20, [](int64_t f, int) { return (f % 100) / 100.0 - 0.5; }));
  H.AudioScope.Audio->AddFile(Song, 20000);
  ASSERT_TRUE(mouse::DropFiles(Form, {Song}));
  ASSERT_EQ(SlideShow().CountTracks(), 1);
  Strip.SetScrollPosition(0);
  fixtures::SpinFor(100);
  Probe.Check("5-song", true);

  // The preview plays from the first slide with short times: the selection's rim moves from
  // slide to slide and the preview keeps playing past the window's delayed selection.
  // Three seconds a slide and one a transition, from the storyboard's menu with every cell
  // selected.
  ASSERT_TRUE(ClickCell(0));
  for (int i = 0; i < Strip.FrameList().Count(); ++i) Strip.FrameList().GetFrame(i)->SetSelect(true);
  for (const char* Item : {"TimeDelay3", "N110"}) {
    Form.UpdateNavigationButtons();
    QAction* A = Form.findChild<QAction*>(QString::fromLatin1(Item));
    ASSERT_TRUE(A && A->isEnabled()) << Item;
    A->trigger();
  }
  ASSERT_EQ(Strip.FrameList().GetFrame(5)->Duration(), 3000);
  // A slow zoom on one photo, as the slide editor gives it: the preview then plays the show on
  // its animated surface.
  TImageObject* Zoomed = SlideShow().GetSlide(4)->ImageObject();
  ASSERT_NE(Zoomed, nullptr);
  Zoomed->EffectsObject().PanZoomEnabled = true;
  Zoomed->EffectsObject().ZoomValue = 20;
  ASSERT_TRUE(SlideShow().IsOpenGLMode());
  ASSERT_TRUE(ClickCell(0));
  auto* Play = Form.findChild<QToolButton*>(QStringLiteral("ButtonPlay"));
  ASSERT_TRUE(Play && Play->isEnabled());
  Play->click();
  TPlayerSlideShow* Player = Form.SlideShowPlayer();
  ASSERT_NE(Player, nullptr);
  ASSERT_TRUE(fixtures::SpinUntil([&] { return Player->IsPlaying(); }, 10000));
  // The preview's centre as the screen shows it.
  const auto PreviewCentre = [&] {
    QWidget* Surface = Form.Player();
    const QPoint C = Surface->mapTo(&Form, Surface->rect().center());
    QImage Window;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      Window = Form.screen()->grabWindow(Form.winId(), C.x(), C.y(), 1, 1).toImage();
    if (Window.isNull()) Window = Form.grab(QRect(C, QSize(1, 1))).toImage();
    return Window.pixelColor(0, 0);
  };
  // Three moves of the selection, whatever pace the machine keeps: each time the rim marks the
  // slide the preview shows, past the window's delayed selection.
  for (int Moves = 0, Last = 0; Moves < 3; ++Moves) {
    ASSERT_TRUE(fixtures::SpinUntil([&] { return Strip.FrameIndex() > Last; }, 15000)) << "still on " << Last;
    Last = Strip.FrameIndex();
    fixtures::SpinFor(250);
    EXPECT_TRUE(Player->IsPlaying()) << "the preview stopped at slide " << Last;
    EXPECT_TRUE(Play->isChecked());
    EXPECT_TRUE(fixtures::SpinUntil([&] { return Probe.MarkOn(Strip.FrameIndex()); }, 2000))
        << "no selection rim on slide " << Strip.FrameIndex();
    // After its transition the preview shows the slide's photo.
    EXPECT_TRUE(fixtures::SpinUntil(
        [&] { return Distance(PreviewCentre(), QColor::fromHsv(Strip.FrameIndex() * 45, 200, 220)) <= 8; }, 4000))
        << "the preview does not show slide " << Strip.FrameIndex() << ": " << PreviewCentre().name().toStdString();
  }
  Form.findChild<QToolButton*>(QStringLiteral("ButtonStop"))->click();
  fixtures::SpinFor(200);
  Probe.Check("6-played", true);

  // The full-screen show, opened and closed.
  bool Shown = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* Window = qobject_cast<QWidget*>(W);
    if (!Window) return 0;
    Window->show();
    fixtures::SpinFor(600);
    Shown = Window->isVisible();
    Window->hide();
    return 0;
  });
  ASSERT_TRUE(ClickCell(1));
  Form.findChild<QToolButton*>(QStringLiteral("ButtonFullscreen"))->click();
  EXPECT_TRUE(Shown);
  fixtures::SpinFor(300);
  Probe.Check("7-after-full-screen", true);
}
