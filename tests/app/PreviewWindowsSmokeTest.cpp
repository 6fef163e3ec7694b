// The show window and the preview window as a user sees them: the show plays its first slide
// with the real slide loader, the preview window shows the main preview's picture. Offscreen
// here; the gl-window run repeats it on a display. Screenshots go where VARNETT_SCREENSHOTS
// points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <map>

#include "app/FormView.h"
#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "controls/TimeLine.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// Draws ellipses from the largest to the smallest, so that each one paints over the middle of the
// one before. The radius runs from 300 down to 30 in steps of 30; the innermost gives 30 / 30 = 1,
// odd, so the centre has colour A.
QString WriteRings(const QString& Name, QColor A, QColor B) {
  QImage I(480, 360, QImage::Format_RGB32);
  I.fill(Qt::darkGray);
  QPainter P(&I);
  for (int r = 300; r > 0; r -= 30) {
    P.setBrush((r / 30) % 2 ? A : B);
    P.drawEllipse(QPoint(240, 180), r, r * 3 / 4);
  }
  P.end();
  const QString Path = testenv::TestDir() + QLatin1Char('/') + Name;
  I.save(Path, "PNG");
  return Path;
}

// Counts distinct colours on every second pixel in both directions. The conversion to RGB32 first
// keeps differing alpha from counting as another colour.
size_t Colours(const QImage& Shot) {
  std::map<QRgb, int> Counts;
  const QImage I = Shot.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < I.height(); y += 2)
    for (int x = 0; x < I.width(); x += 2) ++Counts[I.pixel(x, y)];
  return Counts.size();
}

void SaveShot(const QImage& Shot, const QString& Name) {
  const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
  if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QLatin1Char('/') + Name);
}

TEST(PreviewWindowsSmoke, ShowWindowAndPreviewWindowPaint) {
  SetDisplaySize(TPoint{1024, 576});
  {
    // The inner block ends the harness before the display size set above is taken back.
    TMainFormHarness H(OpenGLPlayerFactory());
    ASSERT_GE(SlideShow().AddSlideImage(WriteRings(QStringLiteral("a.png"), Qt::red, Qt::yellow)), 0);
    ASSERT_GE(SlideShow().AddSlideImage(WriteRings(QStringLiteral("b.png"), Qt::blue, Qt::white)), 0);
    SlideShow().SetScreenProportion(sp16_9);
    SlideShow().FullScreen = false;
    SlideShow().WindowWidth = 640;
    SlideShow().WindowHeight = 360;
    H.Form->TimeLineWidget()->SelectFrame(0, false);
    H.Form->SelectSlide(0, true, false);
    H.Form->UpdateNavigationButtons();

    QImage ShowShot;
    // The handler is queued before the click, because the click runs the window modally and the
    // handler plays the user. A window of another type leaves ShowShot null, which the assertion
    // after the click reports.
    H.Ui.QueueModal([&](QObject* W) {
      auto* V = dynamic_cast<TFormView*>(W);
      if (!V) return 0;
      V->show();
      V->TimerStartShowTimer();
      // The slide loader delivers later than the timer start, so the picture is awaited for up to
      // ten seconds, then 100 ms more are left for painting.
      fixtures::SpinUntil([&] { return !V->OpenGLPlayer()->Picture().Empty(); }, 10000);
      fixtures::SpinFor(100);
      ShowShot = V->grab().toImage();
      V->close();
      return 0;
    });
    H.Form->ViewButtonClick(H.Form->findChild<QAction*>(QStringLiteral("ItemViewFromSlide")));
    ASSERT_FALSE(ShowShot.isNull());
    SaveShot(ShowShot, QStringLiteral("show-window.png"));
    EXPECT_EQ(ShowShot.size(), QSize(640, 360));
    // The first slide, its red centre, fitted on black.
    EXPECT_GE(Colours(ShowShot), 3u);
    EXPECT_EQ(QColor(ShowShot.pixel(320, 180)).rgb() & 0xFFFFFF, 0xFF0000u);
    // A 480 x 360 picture in a 640 x 360 window leaves bars of (640 - 480) / 2 = 80 pixels at each
    // side, so x = 2 lies in the left bar.
    EXPECT_EQ(QColor(ShowShot.pixel(2, 180)).rgb() & 0xFFFFFF, 0u);

    QImage PreviewShot;
    H.Form->SetPreviewCode(pcTheme);
    H.Ui.QueueModal([&](QObject* W) {
      auto* P = dynamic_cast<TPreviewForm*>(W);
      if (!P) return 0;
      P->resize(1024, 576);
      P->show();
      fixtures::SpinFor(300);
      PreviewShot = P->grab().toImage();
      P->close();
      return 0;
    });
    H.Form->PreviewImageDblClick();
    ASSERT_FALSE(PreviewShot.isNull());
    SaveShot(PreviewShot, QStringLiteral("preview-window.png"));
    EXPECT_GE(Colours(PreviewShot), 3u);
    // Slide 0 is still selected, so its red innermost ring must be in the middle. The centre is
    // computed from the grab itself, not from the size asked for.
    EXPECT_EQ(QColor(PreviewShot.pixel(PreviewShot.width() / 2, PreviewShot.height() / 2)).rgb() & 0xFFFFFF, 0xFF0000u);
  }
  SetDisplaySize(std::nullopt);
}

}  // namespace
