// Storyboard thumbnails: composed at the cell's size they look as the full composition does,
// an opened project shows every cell at once and fills the pictures in the background, and a
// slide edited or deleted while its picture is being made ends with the right picture.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "foundation/PictureLoader.h"
#include "platform/core/AppPaths.h"
#include "show/SlideShow.h"
#include "show/SlideThumbnails.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

QString ColourPhoto(const QString& Name, TColor32 Colour, int W = 64, int H = 36) {
  TBitmap32 b(W, H);
  b.Clear(Colour);
  const QString path = testenv::TestDir() + "/" + Name;
  EXPECT_TRUE(SaveBitmap32ToFile(b, path));
  return path;
}

// The mean over the picture of the largest channel difference.
double MeanDifference(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty()) return 1e9;
  double sum = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
      sum += std::max({std::abs(a.R() - b.R()), std::abs(a.G() - b.G()), std::abs(a.B() - b.B())});
    }
  return sum / (double(A.Width()) * A.Height());
}

// Holds every worker at the start of a composition until Open, and says who is waiting.
class TGate {
 public:
  void Enter(uint64_t Serial) {
    std::unique_lock lock(FMutex);
    FEntered.insert(Serial);
    FWake.wait(lock, [this] { return FOpen; });
  }
  void Open() {
    {
      std::lock_guard lock(FMutex);
      FOpen = true;
    }
    FWake.notify_all();
  }
  std::set<uint64_t> Entered() {
    std::lock_guard lock(FMutex);
    return FEntered;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FWake;
  std::set<uint64_t> FEntered;
  bool FOpen = false;
};

class ThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storyboard.PreviewFrameSize = TSize{160, 90};
    show.TimeLine = &storyboard;
  }
  void TearDown() override { show.TimeLine = nullptr; }

  // A saved project of the photos, one slide each, with the canvas at 16:9.
  QString SavedProject(const std::vector<QString>& Photos) {
    TSlideShow maker;
    maker.NewProject();
    maker.ScreenProportion = sp16_9;
    for (const QString& p : Photos) maker.AddSlideImage(p);
    const QString path = testenv::TestDir() + "/project.vnp";
    EXPECT_TRUE(maker.SaveToFile(path));
    return path;
  }
  const TBitmap32& Picture(int Index) { return storyboard.FrameList().GetFrame(Index)->Bitmap32(); }
  // The colour in the middle of frame Index's picture.
  TColor32 Middle(int Index) {
    const TBitmap32& b = Picture(Index);
    return b.Empty() ? TColor32(0) : b.Pixel(b.Width() / 2, b.Height() / 2);
  }

  TFakeStoryboard storyboard;
  TSlideShow show;
};

}  // namespace

TEST_F(ThumbnailsTest, ComposedAtTheCellsSizeLooksLikeTheFullComposition) {
  struct Case {
    const char* name;
    bool theme;
    bool caption;
    TFillStyle fill;
  };
  const Case cases[] = {
      {"photo on one colour", false, false, fsOneColor},
      {"photo, caption and gradient", false, true, fsTwoColor},
      {"photo, caption and theme frame", true, true, fsTwoColor},
  };
  const QString photo = ColourPhoto("wide.png", Color32(200, 40, 40), 400, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSlideShow s;
    s.NewProject();
    s.ScreenProportion = sp16_9;
    s.FillStyle = c.fill;
    s.FillColor1 = TColor(0x00FF00);
    s.FillColor2 = TColor(0x800000);
    if (c.theme) s.SetThemeName(ProgramFolder() + "Themes/Classic/Gold.png");
    ASSERT_GE(s.AddSlideImage(photo), 0);
    if (c.caption) {
      auto text = std::make_unique<TTextObject>();
      text->Text = "Summer %SlideNum%";
      text->Height = 120;
      text->Top = 600;
      text->AlignHorz = TAlignH::aCenter;
      s.Slides[0]->AddObject(std::move(text));
    }
    TBitmap32 full;
    ASSERT_TRUE(s.DrawSlide(full, 0, 192, 108, true));
    const auto scene = MakeThumbnailScene(s, TSize{192, 108});
    EXPECT_EQ(scene->ThemeFrame.Empty(), !c.theme);
    TSlideSnapshot snapshot = SnapshotSlide(*s.Slides[0], s.CountSlides());
    const TBitmap32 thumb = ComposeSlideThumbnail(*scene, snapshot);
    ASSERT_EQ(thumb.Width(), 192);
    ASSERT_EQ(thumb.Height(), 108);
    EXPECT_LT(MeanDifference(full, thumb), 6.0);
    EXPECT_EQ(thumb.Pixel(96, 20).A(), 255);
    // The photo sits in the middle, the background shows beside it (a 4:3 photo on 16:9).
    EXPECT_GT(thumb.Pixel(96, 30).R(), 150);
    if (c.fill == fsOneColor) {
      EXPECT_EQ(thumb.Pixel(3, 54), full.Pixel(3, 54));
    }
  }
}

TEST_F(ThumbnailsTest, OpenShowsEveryCellAtOnceAndFillsThePicturesInTheBackground) {
  std::vector<QString> photos;
  const TColor32 colours[] = {Color32(250, 0, 0), Color32(0, 250, 0), Color32(0, 0, 250)};
  for (int i = 0; i < 3; ++i) photos.push_back(ColourPhoto(QString("c%1.png").arg(i), colours[i]));
  std::vector<QString> slides;
  for (int i = 0; i < 240; ++i) slides.push_back(photos[size_t(i % 3)]);
  const QString path = SavedProject(slides);

  ASSERT_EQ(show.LoadFromFile(path), "");
  ASSERT_EQ(storyboard.FrameList().Count(), 240);
  // No picture yet: the read did not compose any on this thread.
  for (int i = 0; i < 240; ++i) ASSERT_TRUE(Picture(i).Empty()) << i;
  EXPECT_EQ(show.PendingThumbnails(), 240);
  EXPECT_EQ(storyboard.FrameList().GetFrame(7)->Duration(), show.SlideTimeDelay(*show.Slides[7]));

  // Saving while the pictures are being made writes the project as it is.
  const QString during = testenv::TestDir() + "/during.vnp";
  ASSERT_TRUE(show.SaveToFile(during));
  EXPECT_GT(show.PendingThumbnails(), 0);

  ASSERT_TRUE(fixtures::SpinUntil([&] { return show.PendingThumbnails() == 0; }, 60000));
  const QString after = testenv::TestDir() + "/after.vnp";
  ASSERT_TRUE(show.SaveToFile(after));
  EXPECT_EQ(testenv::ReadFile(during), testenv::ReadFile(after));
  for (int i = 0; i < 240; ++i) {
    ASSERT_EQ(Picture(i).Width(), 160) << i;
    const TColor32 m = Middle(i), want = colours[i % 3];
    EXPECT_NEAR(m.R(), want.R(), 8) << i;
    EXPECT_NEAR(m.G(), want.G(), 8) << i;
    EXPECT_NEAR(m.B(), want.B(), 8) << i;
  }
  EXPECT_GE(storyboard.InvalidateCount, 1);
}

TEST_F(ThumbnailsTest, SlidesOnScreenComeFirst) {
  std::vector<QString> slides;
  for (int i = 0; i < 40; ++i) slides.push_back(ColourPhoto(QString("p%1.png").arg(i), Color32(uint8_t(i * 6), 9, 9)));
  const QString path = SavedProject(slides);
  struct TShownStoryboard : TFakeStoryboard {
    std::pair<int, int> VisibleFrames() const override { return {30, 33}; }
  } shown;
  shown.PreviewFrameSize = TSize{160, 90};
  show.TimeLine = &shown;
  std::vector<uint64_t> order;
  std::mutex orderMutex;
  std::condition_variable allIn;
  TSlideThumbnailer& filler = show.Thumbnails();
  // The workers' first jobs wait for one another here, so a worker done early cannot start its
  // next job before the last of the first ones is counted: the count is the order handed out.
  const size_t first = size_t(std::min(filler.WorkerCount(), 4));
  filler.OnComposeStart = [&](uint64_t serial) {
    std::unique_lock lock(orderMutex);
    order.push_back(serial);
    allIn.notify_all();
    allIn.wait_for(lock, std::chrono::seconds(20), [&] { return order.size() >= first; });
  };
  ASSERT_EQ(show.LoadFromFile(path), "");
  ASSERT_TRUE(fixtures::SpinUntil([&] { return show.PendingThumbnails() == 0; }, 30000));
  show.TimeLine = &storyboard;  // before the local storyboard goes
  ASSERT_EQ(order.size(), 40u);
  // The four on screen are handed out before any other.
  const std::set<uint64_t> firstFour(order.begin(), order.begin() + 4);
  const std::set<uint64_t> onScreen = {show.Slides[30]->Serial(), show.Slides[31]->Serial(), show.Slides[32]->Serial(),
                                       show.Slides[33]->Serial()};
  EXPECT_EQ(firstFour, onScreen);
}

TEST_F(ThumbnailsTest, EditedAndDeletedSlidesWhilePendingEndWithTheRightPictures) {
  const QString red = ColourPhoto("red.png", Color32(250, 0, 0));
  const QString blue = ColourPhoto("blue.png", Color32(0, 0, 250));
  const QString green = ColourPhoto("green.png", Color32(0, 250, 0));
  std::vector<QString> slides(8, red);
  const QString path = SavedProject(slides);

  TGate gate;
  TSlideThumbnailer& filler = show.Thumbnails();
  filler.OnComposeStart = [&](uint64_t serial) { gate.Enter(serial); };
  ASSERT_EQ(show.LoadFromFile(path), "");
  const int workers = filler.WorkerCount();
  ASSERT_TRUE(fixtures::SpinUntil([&] { return int(gate.Entered().size()) == std::min(workers, 8); }, 10000));
  const std::set<uint64_t> busy = gate.Entered();

  // One slide being composed is deleted, another one is given a new photo and redrawn as the
  // editor does; a slide not handed out yet is deleted too.
  int deletedBusy = -1, editedBusy = -1, deletedWaiting = -1;
  for (int i = 0; i < show.CountSlides(); ++i) {
    const bool isBusy = busy.count(show.Slides[size_t(i)]->Serial()) > 0;
    if (isBusy && deletedBusy < 0)
      deletedBusy = i;
    else if (isBusy && editedBusy < 0)
      editedBusy = i;
    else if (!isBusy && deletedWaiting < 0)
      deletedWaiting = i;
  }
  const uint64_t edited = editedBusy >= 0 ? show.Slides[size_t(editedBusy)]->Serial() : 0;
  if (edited != 0) {
    show.Slides[size_t(editedBusy)]->ImageObject()->FileName = blue;
    show.RepaintSlideVideoLine(editedBusy, false);
    EXPECT_NEAR(Middle(editedBusy).B(), 250, 8);
  }
  std::vector<uint64_t> deleted;  // by serial: a freed slide's address may come back
  for (int index : {std::max(deletedBusy, deletedWaiting), std::min(deletedBusy, deletedWaiting)})
    if (index >= 0) {
      deleted.push_back(show.Slides[size_t(index)]->Serial());
      ASSERT_TRUE(show.DeleteSlide(index));
    }
  // A slide added meanwhile is drawn at once and never handed to the filler.
  ASSERT_GE(show.AddSlideImage(green), 0);
  const int added = show.CountSlides() - 1;

  gate.Open();
  ASSERT_TRUE(fixtures::SpinUntil([&] { return show.PendingThumbnails() == 0; }, 30000));
  fixtures::SpinFor(50);  // late results of the dropped jobs arrive and are dropped
  ASSERT_EQ(storyboard.FrameList().Count(), show.CountSlides());
  EXPECT_EQ(show.CountSlides(), 8 - int(deleted.size()) + 1);
  for (int i = 0; i < show.CountSlides(); ++i) {
    const TSlide* slide = show.Slides[size_t(i)].get();
    EXPECT_EQ(storyboard.FrameList().GetFrame(i)->DataPointer, slide);
    for (uint64_t gone : deleted) EXPECT_NE(slide->Serial(), gone);
    const TColor32 m = Middle(i);
    if (slide->Serial() == edited) {
      EXPECT_NEAR(m.B(), 250, 8) << "edited slide " << i;
    } else if (i == added) {
      EXPECT_NEAR(m.G(), 250, 8) << "added slide " << i;
    } else {
      EXPECT_NEAR(m.R(), 250, 8) << "slide " << i;
    }
  }
}
