// Opening a project of a few hundred slides in the window: every cell is there when the open
// returns, the pictures arrive a few per event pass while the window keeps processing events,
// and a Cancel in the progress dialog of a second open, while the first project's pictures are
// still being made, leaves the empty project and no late picture anywhere.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "controls/ProgressForm.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"
#include "show/SlideThumbnails.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kSlides = 300;

QString BigProject(const QString& Path) {
  TSlideShow Show;
  const QColor Colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  QStringList Photos;
  for (int i = 0; i < 4; ++i)
    Photos << fixtures::WritePicture(QStringLiteral("photo%1.png").arg(i), Colours[i], QSize(64, 48));
  for (int i = 0; i < kSlides; ++i) Show.AddSlideImage(Photos[i % 4]);
  EXPECT_TRUE(Show.SaveToFile(Path));
  return Path;
}

int FramesWithPictures(const TTimeLine& T) {
  int N = 0;
  for (int i = 0; i < T.FrameList().Count(); ++i) N += T.FrameList().GetFrame(i)->Bitmap32().Empty() ? 0 : 1;
  return N;
}

// A clock that moves on by a millisecond each time it is read: the load's passes of the event
// loop come after a fixed number of slides, whatever the machine's speed.
class TTickingClock : public IClock {
 public:
  int64_t NowMs() const override { return ++FNow; }

 private:
  mutable int64_t FNow = 0;
};

}  // namespace

TEST(OpenBigProject, CellsAtOnceThenPicturesAFewPerEventPassAndCancelHonoured) {
  RecentProjects().clear();
  const QString File = BigProject(testenv::TestDir() + QStringLiteral("/big.vnp"));
  TProgramHarness H;
  TTimeLine* T = H.Form->TimeLineWidget();
  ASSERT_NE(T, nullptr);
  auto* Progress = H.Form->findChild<TProgressForm*>(QStringLiteral("ProgressForm"));
  ASSERT_NE(Progress, nullptr);

  // A zero-interval timer fires once per pass of the event loop; it watches how many cells got
  // their picture since the pass before, and presses Cancel once the second open is half read.
  int Passes = 0, Pictured = 0, MostPerPass = 0;
  bool CancelAtHalf = false;
  QTimer Pass;
  Pass.setInterval(0);
  QObject::connect(&Pass, &QTimer::timeout, [&] {
    ++Passes;
    const int Now = FramesWithPictures(*T);
    MostPerPass = std::max(MostPerPass, Now - Pictured);
    Pictured = Now;
    if (CancelAtHalf && Progress->isVisible() && Progress->Position() >= 50) {
      CancelAtHalf = false;
      Progress->CancelBtn()->click();
    }
  });
  Pass.start();
  TTickingClock Ticking;
  SlideShow().LoadClock = &Ticking;
  struct TClockBack {
    ~TClockBack() { SlideShow().LoadClock = nullptr; }
  } ClockBack;  // also when an assertion ends the test early

  ASSERT_TRUE(H.Form->OpenProject(File));
  EXPECT_EQ(SlideShow().CountSlides(), kSlides);
  ASSERT_EQ(T->FrameList().Count(), kSlides);
  EXPECT_GT(Passes, kSlides / 8);  // the read let the loop run every few slides
  EXPECT_GT(SlideShow().PendingThumbnails(), 0);
  const int Workers = SlideShow().Thumbnails().WorkerCount();

  // The second open starts while the first project's pictures are still being made.
  CancelAtHalf = true;
  EXPECT_FALSE(H.Form->OpenProject(File));
  const auto Boxes = H.Ui.Messages();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, MSG_ABORT_LOAD_PROJECT);
  EXPECT_EQ(Boxes[0].Flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(SlideShow().CountSlides(), 0);
  EXPECT_TRUE(SlideShow().FileProject.isEmpty());
  EXPECT_FALSE(SlideShow().Modified);
  EXPECT_EQ(T->FrameList().Count(), 0);
  EXPECT_EQ(SlideShow().PendingThumbnails(), 0);
  fixtures::SpinFor(100);  // results of the dropped fill arrive and are dropped
  EXPECT_EQ(T->FrameList().Count(), 0);

  // Opened again and left alone, every cell gets its picture, never many in one pass.
  Pictured = 0;
  MostPerPass = 0;
  ASSERT_TRUE(H.Form->OpenProject(File));
  ASSERT_EQ(T->FrameList().Count(), kSlides);
  EXPECT_LT(FramesWithPictures(*T), kSlides);
  // A cell still waiting shows the grey placeholder in its picture part.
  const QImage Before = T->grab().toImage();
  ASSERT_FALSE(T->CurrentFrames().empty());
  const TRect Cell = T->CurrentFrames().front().FrameRect;
  ASSERT_TRUE(T->FrameList().GetFrame(0)->Bitmap32().Empty());  // no event pass yet: nothing stored
  EXPECT_EQ(Before.pixel((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2) & 0xFFFFFF, 0x3C3C3Cu);
  ASSERT_TRUE(fixtures::SpinUntil([] { return SlideShow().PendingThumbnails() == 0; }, 60000));
  QApplication::processEvents();
  EXPECT_EQ(FramesWithPictures(*T), kSlides);
  // Each pass stores at most what the workers had in hand, twice over for a drain that comes
  // in while another is being handled.
  EXPECT_LE(MostPerPass, 2 * Workers);
  EXPECT_GT(MostPerPass, 0);
  const QImage After = T->grab().toImage();
  EXPECT_NE(After.pixel((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2) & 0xFFFFFF, 0x3C3C3Cu);
  const TBitmap32& First = T->FrameList().GetFrame(0)->Bitmap32();
  ASSERT_FALSE(First.Empty());
  const TColor32 Mid = First.Pixel(First.Width() / 2, First.Height() / 2);
  EXPECT_GT(Mid.R(), 200);  // photo0 is red
  EXPECT_LT(Mid.G(), 60);
  Pass.stop();
  RecentProjects().clear();
}
