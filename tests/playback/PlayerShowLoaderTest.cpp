// A two-slide show played end to end through the real slide loader, in plain mode and in
// animated mode on an OpenGL context.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "imaging/FontManager.h"
#include "platform/core/Clock.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs the real loader against a manual clock and checks what reached the screen and what was left
// behind. The fixture builds a show of two generated photos, and Play wires a player to a surface
// and to this view, then steps time by hand until the show ends. Each change notification adds the
// current picture to Shown, so a test can compare the whole sequence afterwards. Play also hands
// back the loader's process id, which ExpectGone uses to check that the process has ended.
class TViewImage : public IPlayerImage {
 public:
  TBitmap32& Bitmap() override { return Picture; }
  void Changed() override { Shown.push_back(Picture); }
  int Width() const override { return 320; }
  int Height() const override { return 180; }
  void SetVisible(bool) override {}
  TBitmap32 Picture;
  std::vector<TBitmap32> Shown;
};

class PlayerShowLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    CreateFontManager();
    InitCaptionMacros();
    show.NewProject();
    show.ScreenProportion = sp16_9;
    show.DefaultInterval = 1000;
    show.DefaultEffectInterval = 500;
    for (int i = 0; i < 2; ++i) {
      auto slide = std::make_unique<TSlide>();
      auto image = std::make_unique<TImageObject>();
      // One blue and one green photo, so a repeated or swapped slide fails the pixel comparison.
      image->FileName = Photo("p" + QString::number(i) + ".png", i ? Color32(0, 200, 0) : clBlue32);
      slide->AddObject(std::move(image));
      slide->SetEffectIndex(0);
      slide->TimeDelay = 1000;
      slide->EffectDelay = 500;
      show.AddSlide(std::move(slide), false);
    }
    list = CreateStandardTransitionList();
  }
  // Lifts the display size set in SetUp, so that it does not carry over into other tests.
  void TearDown() override { SetDisplaySize(std::nullopt); }

  static QString Photo(const QString& name, TColor32 c) {
    TBitmap32 b = fixtures::Solid(160, 90, c);
    const QString path = testenv::TestDir() + "/" + name;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(SaveBitmap32ToFile(b, path));
    return path;
  }

  // Plays the show to its end on the manual clock; the loader's process id.
  int64_t Play(TOpenGLPlayer& surface, TViewImage& image, int& ends) {
    TPlayerSlideShow player(clock, CreateLoaderSlideSource(), std::make_unique<TNoInhibit>());
    player.Show = &show;
    player.Image32 = &image;
    player.ImageTE = &surface;
    player.TransitionList = list.get();
    // The cast is unchecked: entry 46 of the standard list has to be the mask transition.
    player.MaskTransition = static_cast<TBmpMaskTransition*>(list->Transitions(46));
    player.OnEndShow = [&](TPlayerSlideShow*) { ++ends; };
    player.Start(false, -1, true);
    EXPECT_TRUE(player.IsPlaying());
    // Read while the show is running; the caller checks it after Play returns, when the player has
    // been destroyed.
    const int64_t pid = player.Storage().LoaderProcessId();
    // The slides need 2 x (1000 + 500) = 3000 ms, so 6000 ms leaves room to spare, and a show that
    // never ends fails below instead of hanging the test.
    for (int t = 0; t < 6000 && player.IsPlaying(); t += 50) {
      clock.Advance(50);
      surface.FrameTick();
      // The timer's tick is called by hand, and skipped while the timer is disabled or locked.
      if (player.DurationTimer().Enabled() && !player.DurationTimer().Lock()) player.DurationTimerTick();
      QCoreApplication::processEvents();
    }
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.Storage().IsError());
    return pid;
  }
  static void ExpectGone(int64_t pid) {
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only probes the id. ESRCH alone counts as gone, since another
    // error such as EPERM would mean the process still exists. An exited child that nobody has
    // waited for still answers, so it must be reaped too.
    EXPECT_TRUE(fixtures::SpinUntil([&] { return kill(pid_t(pid), 0) != 0 && errno == ESRCH; }, 5000));
  }

  struct TNoInhibit : IScreenSaverInhibitor {
    void Inhibit() override {}
    void UnInhibit() override {}
  };

  TScriptedUiService ui;
  // Declared after ui, whose address it holds, so it is destroyed first.
  TUiServiceScope scope{&ui};
  TManualClock clock;
  TSlideShow show;
  std::unique_ptr<TTransitionList> list;
};

TEST_F(PlayerShowLoaderTest, PlainModeShowsBothSlidesAndEndsOnce) {
  TOpenGLPlayer surface(clock);
  surface.SetSize(320, 180);
  TViewImage image;
  int ends = 0;
  const int64_t pid = Play(surface, image, ends);
  EXPECT_EQ(ends, 1);
  // The view showed slide 0 and then slide 1, each as the compositor draws it.
  std::vector<TBitmap32> want(2);
  for (int i = 0; i < 2; ++i) show.DrawSlide(want[size_t(i)], show.GetSlide(i), 320, 180, false, true);
  std::vector<TBitmap32> shown;
  // Notifications that came with an empty picture are left out, so exactly one drawn picture per
  // slide must remain.
  for (const TBitmap32& b : image.Shown)
    if (!b.Empty()) shown.push_back(b);
  ASSERT_EQ(shown.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(shown[size_t(i)].Width(), want[size_t(i)].Width());
    ASSERT_EQ(shown[size_t(i)].Height(), want[size_t(i)].Height());
    // All 320 * 180 * 4 = 230400 bytes must match, alpha included; the size assertions above keep
    // the comparison inside both bitmaps.
    EXPECT_EQ(std::memcmp(shown[size_t(i)].Bits(), want[size_t(i)].Bits(), size_t(320 * 180 * 4)), 0) << i;
  }
  EXPECT_TRUE(ui.Messages().empty());
  ExpectGone(pid);
}

TEST_F(PlayerShowLoaderTest, AnimatedModeOnTheGlContext) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  // Only the second slide gets pan and zoom, and that is enough for the whole show to report
  // OpenGL mode.
  TImageObject* photo = show.GetSlide(1)->ImageObject();
  photo->EffectsObject().IsDefault = false;
  photo->EffectsObject().PanZoomEnabled = true;
  photo->EffectsObject().PanValueX = 10;
  photo->EffectsObject().ZoomValue = 20;
  ASSERT_TRUE(show.IsOpenGLMode());
  TOpenGLPlayer surface(clock);
  surface.SetSize(320, 180);
  TViewImage image;
  int ends = 0;
  const int64_t pid = Play(surface, image, ends);
  ASSERT_TRUE(surface.Init());
  EXPECT_EQ(ends, 1);
  // The scene's five and the five the next slide was taken into while the first one played.
  EXPECT_EQ(surface.OpenGL().Textures().Count(), 10);
  // The scene's last frame went into the transition as the old picture: drawn, not black.
  TBitmap32 frame;
  surface.Draw(&frame, 0);
  EXPECT_FALSE(frame.Empty());
  EXPECT_TRUE(ui.Messages().empty());
  ExpectGone(pid);
}

}  // namespace
