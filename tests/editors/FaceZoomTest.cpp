/*
 * Runs ApplyZoomFaces over small slide shows and checks the pan and zoom it leaves in the effects
 * of the slides. A fake detector supplies the faces, so the placement can be worked out by hand
 * from the picture size, the canvas and the face box. The fixture holds the show, the black list
 * and the progress fake that a run works on, and these carry over between runs within one test.
 * Further tests cover the choice of slides, stopping, errors, slide times and the storyboard.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "controls/core/StoryboardItems.h"
#include "editors/FaceZoom.h"
#include "foundation/PictureLoader.h"
#include "show/SlideShow.h"
#include "tests/editors/FaceTestSupport.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {
// Saves a one-colour picture in the test folder. A failed save marks the test as failed, but the
// path is still returned.
QString Picture(const QString& name, int w, int h) {
  const QString path = testenv::TestDir() + QStringLiteral("/") + name;
  EXPECT_TRUE(SaveBitmap32ToFile(fixtures::Solid(w, h, TColor32(0xFF406080)), path));
  return path;
}

// The black list is passed to each run by reference, so a second Run in the same test sees the
// files that the first one put there.
struct FaceZoom : ::testing::Test {
  TScriptedUiService ui;
  TSlideShow show;
  TFakeFaceDetector detector;
  QStringList blackList;
  TFakeProgress progress;

  void SetUp() override {
    SetUiService(&ui);
    show.ScreenProportion = sp4_3;  // a 1600 x 1200 canvas
    // A face off the centre of an 800 x 600 picture: the box with its margin is 20, 40, 280, 260.
    detector.Faces = {{100, 100, 100, 100}};
  }
  void TearDown() override { SetUiService(nullptr); }

  // File names restart at p0.png on each call, so a second call in one test would write over the
  // pictures of the first.
  int AddPhotos(int n, int w = 800, int h = 600) {
    for (int i = 0; i < n; ++i) show.AddSlideImage(Picture(QStringLiteral("p%1.png").arg(i), w, h));
    return show.CountSlides();
  }
  TEffectsObject& Effects(int slide) { return show.GetSlide(slide)->ImageObject()->EffectsObject(); }
  TFaceZoomReport Run(TFaceZoomOptions o) { return ApplyZoomFaces(show, o, &detector, blackList, &progress); }
};

// PanZoomEnabled, the dynamic and IsDefault are the same for a found face and for the default
// zoom; the pan and zoom values tell the two apart.
void ExpectPanZoom(const TEffectsObject& e, int x, int y, int zoom) {
  EXPECT_TRUE(e.PanZoomEnabled);
  EXPECT_EQ(e.PanValueX, x);
  EXPECT_EQ(e.PanValueY, y);
  EXPECT_EQ(e.ZoomValue, zoom);
  EXPECT_EQ(e.PanZoomDynamic, esPreDynamic);
  EXPECT_FALSE(e.IsDefault);
}
}  // namespace

TEST(FaceZoomChoices, StoredZoomFaceToStrengthAndButton) {
  // A number outside 1 to 3 gives the caller's fallback strength, here 77, with button 2. Text
  // that is no number gives the full strength, 100, with button 3.
  struct {
    const char* Stored;
    int Strength, Button;
  } cases[] = {{"1", 20, 1}, {"2", 50, 2}, {"3", 100, 3}, {"0", 77, 2}, {"7", 77, 2}, {"x", 100, 3}, {"", 100, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    EXPECT_EQ(ZoomFaceStrength(QString::fromUtf8(c.Stored), 77), c.Strength);
    EXPECT_EQ(ZoomFaceButton(QString::fromUtf8(c.Stored)), c.Button);
  }
}

TEST(FaceZoomChoices, DetectionSizeIs800OnTheLongerSide) {
  EXPECT_EQ(FaceDetectionSize(1600, 1200).X, 800);
  EXPECT_EQ(FaceDetectionSize(1600, 1200).Y, 600);
  // 1000 * 800 / 3000 is 266.7, rounded to 267. A side of zero must give zero rather than a
  // division by it.
  EXPECT_EQ(FaceDetectionSize(1000, 3000).X, 267);
  EXPECT_EQ(FaceDetectionSize(1000, 3000).Y, 800);
  EXPECT_EQ(FaceDetectionSize(0, 10).X, 0);
}

TEST_F(FaceZoom, PlacementForEachStrength) {
  // Worked by hand: t = 1418 / 260, full zoom 4363 x 3272 at -18, -218 on the 1600 x 1200 canvas.
  struct {
    int Z;
    int PanX, PanY, Zoom;
  } cases[] = {{20, 17, 14, 35}, {50, 43, 34, 86}, {100, 85, 68, 173}, {0, 43, 34, 86}, {101, 43, 34, 86}};
  AddPhotos(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Z);
    TFaceZoomOptions o;
    o.AllSlide = fzmOneSlide;
    o.ZoomPercent = c.Z;
    const TFaceZoomReport r = Run(o);
    EXPECT_EQ(r.SlidesDone, 1);
    EXPECT_TRUE(r.Error.isEmpty());
    ExpectPanZoom(Effects(0), c.PanX, c.PanY, c.Zoom);
    // The zoom lives in the effects alone while the image keeps its base place. That is why
    // repeated runs on one slide do not add up.
    const TImageObject& image = *show.GetSlide(0)->ImageObject();
    EXPECT_EQ(image.Left, 0);
    EXPECT_EQ(image.Width, 1600);
    EXPECT_EQ(image.Height, 1200);
  }
  // Each run looked at the picture reduced to 800 on its longer side.
  ASSERT_FALSE(detector.Seen.empty());
  EXPECT_EQ(detector.Seen[0].X, 800);
  EXPECT_EQ(detector.Seen[0].Y, 600);
  EXPECT_TRUE(blackList.isEmpty());
}

TEST_F(FaceZoom, ALargePictureIsExaminedAt800Pixels) {
  AddPhotos(1, 1600, 1200);
  TFaceZoomOptions o;
  o.AllSlide = fzmOneSlide;
  o.ZoomPercent = 50;
  Run(o);
  ASSERT_EQ(detector.Seen.size(), 1u);
  // The fake's rectangle is in pixels of the reduced picture, so this picture gets the same pan
  // and zoom as one of 800 x 600.
  EXPECT_EQ(detector.Seen[0].X, 800);
  EXPECT_EQ(detector.Seen[0].Y, 600);
  ExpectPanZoom(Effects(0), 43, 34, 86);
}

TEST_F(FaceZoom, NoFaceOrTooSmallJoinsTheBlackListAndIsNotExaminedAgain) {
  AddPhotos(2);
  // With the 10 % margin every real box passes the 3 % size test: what fails it is no face at
  // all, or a box without width.
  for (const std::vector<TFaceRect>& faces : {std::vector<TFaceRect>{}, std::vector<TFaceRect>{{100, 100, 0, 300}}}) {
    // Both rounds use the same file, so without this the second round would find it listed and
    // never reach the detector.
    blackList.clear();
    detector.Seen.clear();
    detector.Faces = faces;
    // A leftover pan shows that the default zoom also puts the pan back to 0.
    Effects(0).PanValueX = 33;
    TFaceZoomOptions o;
    o.AllSlide = fzmOneSlide;
    o.SlideIndex = 0;
    Run(o);
    ExpectPanZoom(Effects(0), 0, 0, 10);
    EXPECT_EQ(blackList, QStringList{show.GetSlide(0)->ImageObject()->FileName});
    Run(o);
    // Still one picture seen after two runs: the black list, keyed by file name, kept the second
    // run from asking the detector.
    EXPECT_EQ(detector.Seen.size(), 1u);
    ExpectPanZoom(Effects(0), 0, 0, 10);
  }
}

TEST_F(FaceZoom, AnUnreadablePictureGetsTheDefaultZoomButStaysOffTheBlackList) {
  AddPhotos(1);
  show.GetSlide(0)->ImageObject()->FileName = testenv::TestDir() + QStringLiteral("/gone.png");
  TFaceZoomOptions o;
  o.AllSlide = fzmOneSlide;
  Run(o);
  ExpectPanZoom(Effects(0), 0, 0, 10);
  EXPECT_TRUE(blackList.isEmpty());
  // The picture could not be loaded, so the detector was never asked. The black list holds
  // pictures that were examined without success, and this one was not.
  EXPECT_TRUE(detector.Seen.empty());
}

TEST_F(FaceZoom, FacesOverTheWholePictureGiveNoFurtherZoom) {
  AddPhotos(1);
  detector.Faces = {{0, 0, 800, 600}};
  TFaceZoomOptions o;
  o.AllSlide = fzmOneSlide;
  Run(o);
  // The margin is clamped away and the box has the canvas's 4:3 shape, so it fits exactly at the
  // base size. The result is a computed zoom of 0, not the default of 10.
  ExpectPanZoom(Effects(0), 0, 0, 0);
}

TEST_F(FaceZoom, FacesThatAlreadyFillAStretchedViewGiveTheDefaultZoom) {
  AddPhotos(1, 800, 300);
  TImageObject& image = *show.GetSlide(0)->ImageObject();
  // Covering 1600 x 1200 takes a factor of 4 from the height, so the picture is 3200 wide and
  // starts at (1600 - 3200) / 2 = -800. Showing the whole face box would need a factor of 2, which
  // is smaller than the base, so the default zoom is used.
  image.Stretch = true;
  detector.Faces = {{0, 0, 800, 300}};
  TFaceZoomOptions o;
  o.AllSlide = fzmOneSlide;
  Run(o);
  ExpectPanZoom(Effects(0), 0, 0, 10);
  // The picture keeps its base place: covering the canvas.
  EXPECT_EQ(image.Left, -800);
  EXPECT_EQ(image.Top, 0);
  EXPECT_EQ(image.Width, 3200);
  EXPECT_EQ(image.Height, 1200);
  EXPECT_TRUE(blackList.isEmpty());
}

TEST_F(FaceZoom, ModesChooseTheSlides) {
  AddPhotos(4);
  show.AddSlide(std::make_unique<TSlide>(), false);  // no photo: never taken
  // The option values run in this order: mode, single slide, first and last of the range,
  // selection flags, strength, raising of slide times. The fifth flag of "selected" names the
  // slide without a photo, which must not be counted.
  struct {
    const char* Name;
    TFaceZoomOptions Options;
    std::vector<bool> Zoomed;
  } cases[] = {
      {"all", {fzmAllSlides, 0, 0, 0, {}, 50, false}, {true, true, true, true}},
      {"one", {fzmOneSlide, 2, 0, 0, {}, 50, false}, {false, false, true, false}},
      {"one out of range", {fzmOneSlide, 9, 0, 0, {}, 50, false}, {false, false, false, false}},
      {"range", {fzmRange, 0, 1, 2, {}, 50, false}, {false, true, true, false}},
      {"range reversed", {fzmRange, 0, 3, 1, {}, 50, false}, {false, false, false, false}},
      {"selected", {fzmSelected, 0, 0, 0, {true, false, false, true, true}, 50, false}, {true, false, false, true}},
      {"none selected",
       {fzmSelected, 0, 0, 0, {false, false, false, false, false}, 50, false},
       {false, false, false, false}},
      {"unknown mode", {7, 0, 0, 3, {true, true, true, true, true}, 50, false}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the zoom left by the previous row, which would otherwise pass for a result of this
    // one.
    for (int i = 0; i < 4; ++i) Effects(i).Assign(nullptr);
    show.Modified = false;
    const TFaceZoomReport r = Run(c.Options);
    int expectedDone = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Effects(i).PanZoomEnabled, c.Zoomed[size_t(i)]) << i;
      expectedDone += c.Zoomed[size_t(i)];
    }
    EXPECT_EQ(r.SlidesDone, expectedDone);
    // The show is marked as modified even by the rows that zoom no slide.
    EXPECT_TRUE(show.Modified);
    EXPECT_FALSE(progress.Visible());
  }
}

TEST_F(FaceZoom, TheStopButtonEndsTheRunAndKeepsTheSlidesDone) {
  AddPhotos(5);
  // Five slides make steps of 20 percent, and a position is reported after its slide is finished.
  // Stopping at 40 therefore leaves two slides done and the third untouched.
  progress.StopAtPosition = 40;
  TFaceZoomOptions o;
  const TFaceZoomReport r = Run(o);
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.SlidesDone, 2);
  EXPECT_TRUE(Effects(1).PanZoomEnabled);
  EXPECT_FALSE(Effects(2).PanZoomEnabled);
  EXPECT_EQ(progress.Positions, (std::vector<int>{20, 40}));
  EXPECT_GE(progress.ShowCount, 1);  // more than 3 slides: the dialog was shown
  EXPECT_FALSE(progress.Visible());
  ASSERT_FALSE(progress.Settings.empty());
  EXPECT_TRUE(progress.Settings.back().ShowStopButton);
}

TEST_F(FaceZoom, AShortRunDoesNotShowTheProgressDialog) {
  AddPhotos(3);
  Run(TFaceZoomOptions{});
  EXPECT_EQ(progress.ShowCount, 0);
  // Positions are still reported while the dialog stays hidden: 1/3, 2/3 and 3/3 in rounded
  // percent.
  EXPECT_EQ(progress.Positions, (std::vector<int>{33, 67, 100}));
}

TEST_F(FaceZoom, ShortSlideTimesRiseToFiveSecondsWhenAsked) {
  AddPhotos(1);
  // The limit is 4000 ms: 3999 rises to 5000, while 4000 stays although it is below the new value.
  struct {
    int Interval;
    bool Raise;
    int After;
  } cases[] = {{3000, true, 5000}, {3999, true, 5000}, {4000, true, 4000}, {3000, false, 3000}};
  for (const auto& c : cases) {
    show.DefaultInterval = c.Interval;
    TFaceZoomOptions o;
    o.RaiseSlideTimes = c.Raise;
    const TFaceZoomReport r = Run(o);
    EXPECT_EQ(show.DefaultInterval, c.After) << c.Interval;
    EXPECT_EQ(r.IntervalRaised, c.After != c.Interval);
  }
}

TEST_F(FaceZoom, TheStoryboardFrameTakesTheRaisedTimeAndGivesTheSelection) {
  TFakeStoryboard storyboard;
  // Set before the photos are added, so that the storyboard gets a frame for each of them.
  show.TimeLine = &storyboard;
  AddPhotos(2);
  show.GetSlide(1)->TimeDelay = 7000;
  ASSERT_EQ(storyboard.FrameList().Count(), 2);
  storyboard.FrameList().GetFrame(1)->SetSelect(true);
  EXPECT_EQ(StoryboardSelection(show), (std::vector<bool>{false, true}));
  TFaceZoomOptions o;
  o.RaiseSlideTimes = true;
  Run(o);
  EXPECT_EQ(storyboard.FrameList().GetFrame(0)->Duration(), 5000);
  // This slide has a time of its own, so the raised default does not touch its frame.
  EXPECT_EQ(storyboard.FrameList().GetFrame(1)->Duration(), 7000);
  // The storyboard is local to this test and dies before the fixture's show, which must not keep a
  // pointer to it.
  show.TimeLine = nullptr;
}

namespace {
// A finder that fails on its second picture, as a library error would.
struct TFailingDetector : IFaceDetector {
  int Calls = 0;
  std::vector<TFaceRect> Detect(const TBitmap32&) override {
    // The first picture gets a normal face, so the run has one finished slide before the failure.
    if (++Calls == 2) throw std::runtime_error("detector broke");
    return {{100, 100, 100, 100}};
  }
};
}  // namespace

TEST_F(FaceZoom, AnErrorEndsTheRunAtThatSlideAndIsReturned) {
  AddPhotos(4);
  TFailingDetector failing;
  TFaceZoomOptions o;
  o.ZoomPercent = 50;
  // Called directly because Run passes the fixture's own detector.
  const TFaceZoomReport r = ApplyZoomFaces(show, o, &failing, blackList, &progress);
  EXPECT_EQ(r.Error, QStringLiteral("detector broke"));
  EXPECT_EQ(r.SlidesDone, 1);
  ExpectPanZoom(Effects(0), 43, 34, 86);  // the slide before keeps its result
  // The failing slide does not even get the default zoom, unlike one whose picture cannot be read.
  for (int i : {1, 2, 3}) EXPECT_FALSE(Effects(i).PanZoomEnabled) << i;
  EXPECT_FALSE(progress.Visible());
  EXPECT_TRUE(show.Modified);
}
