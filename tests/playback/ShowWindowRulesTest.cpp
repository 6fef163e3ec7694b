// The show window's rules: its geometry from the show settings, the cursor's quiet period on
// injected ticks and positions, released keys, and the player bar on a real player.
#include "playback/ShowWindowRules.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "show/SlideShow.h"
#include "tests/support/ScriptedSlideSource.h"
#include "tests/support/ScriptedUiService.h"

namespace {

// Each field gets a value of its own, 1024 against 700 and 12 against 7, so a copy that swaps
// width with height or the two borders fails here. The cursor mode must arrive raw as -1; turning
// it into an interval is left to ShowWindowGeometry.
TEST(ShowWindowRules, SettingsComeFromTheShow) {
  TSlideShow show;
  show.WindowTitle = QStringLiteral("Отпуск");
  show.FullScreen = false;
  show.WindowWidth = 1024;
  show.WindowHeight = 700;
  show.SetScreenProportion(sp16_10);
  show.BorderWidth = 12;
  show.BorderHeight = 7;
  show.CursorMode = -1;
  show.ShowPlayer = true;
  const TShowWindowSettings s = ShowWindowSettingsOf(show);
  EXPECT_EQ(s.WindowTitle, QStringLiteral("Отпуск"));
  EXPECT_FALSE(s.FullScreen);
  EXPECT_EQ(s.WindowWidth, 1024);
  EXPECT_EQ(s.WindowHeight, 700);
  EXPECT_EQ(s.ScreenProportion, int(sp16_10));
  EXPECT_EQ(s.BorderWidth, 12);
  EXPECT_EQ(s.BorderHeight, 7);
  EXPECT_EQ(s.CursorMode, -1);
  EXPECT_TRUE(s.ShowPlayer);
}

// The picture is the largest rectangle of the wanted proportion inside the client area less the
// margins on both sides, centred. For 5:4 with margins 100 and 40 on 1920 x 1080, 1720 x 1000 is
// left; the height limits, so the width is 1000 * 5 / 4 = 1250 and the left edge (1920 - 1250) / 2
// = 335. Margins wider than the window collapse it to an empty rectangle at the centre, not an
// inverted one.
TEST(ShowWindowRules, GeometryTable) {
  // W and H count only in a window: full screen takes the client size from the screen, even with
  // both at 0. Interval is the cursor mode itself when positive, down to 1, and 55 for the modes 0
  // and -1.
  struct TCase {
    const char* Name;
    bool FullScreen;
    int W, H;
    TScreenProportion Proportion;
    int BorderW, BorderH;
    int CursorMode;
    bool Frameless;
    TSize Client;
    TRect Picture;
    int Interval;
  };
  const TSize screen{1920, 1080};
  const TCase cases[] = {
      {"windowed 800x600, 16:9, no margins",
       false,
       800,
       600,
       sp16_9,
       0,
       0,
       3000,
       false,
       {800, 600},
       TRect(0, 75, 800, 525),
       3000},
      {"windowed 800x600, 4:3 fills it", false, 800, 600, sp4_3, 0, 0, 0, false, {800, 600}, TRect(0, 0, 800, 600), 55},
      {"full screen 16:9 on 16:9 fills it",
       true,
       800,
       600,
       sp16_9,
       0,
       0,
       -1,
       true,
       {1920, 1080},
       TRect(0, 0, 1920, 1080),
       55},
      {"full screen 4:3 on 16:9 is pillarboxed",
       true,
       800,
       600,
       sp4_3,
       0,
       0,
       3000,
       true,
       {1920, 1080},
       TRect(240, 0, 1680, 1080),
       3000},
      {"full screen 5:4 with margins",
       true,
       0,
       0,
       sp5_4,
       100,
       40,
       1,
       true,
       {1920, 1080},
       TRect(335, 40, 1585, 1040),
       1},
      {"windowed 16:10 with side margins",
       false,
       1000,
       700,
       sp16_10,
       50,
       0,
       3000,
       false,
       {1000, 700},
       TRect(50, 69, 950, 631),
       3000},
      {"windowed 15:9 with top margins",
       false,
       1000,
       700,
       sp15_9,
       0,
       100,
       3000,
       false,
       {1000, 700},
       TRect(83, 100, 916, 600),
       3000},
      {"windowed 15:10", false, 900, 900, sp15_10, 0, 0, 3000, false, {900, 900}, TRect(0, 150, 900, 751), 3000},
      {"margins wider than the window",
       false,
       300,
       200,
       sp16_9,
       400,
       300,
       3000,
       false,
       {300, 200},
       TRect(150, 100, 150, 100),
       3000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TShowWindowSettings s;
    s.FullScreen = c.FullScreen;
    s.WindowWidth = c.W;
    s.WindowHeight = c.H;
    s.ScreenProportion = int(c.Proportion);
    s.BorderWidth = c.BorderW;
    s.BorderHeight = c.BorderH;
    s.CursorMode = c.CursorMode;
    // The last two arguments are the sizes of the player bar and the loading panel. They differ
    // from each other, so mixing them up shows in the positions checked below.
    const TShowWindowGeometry g = ShowWindowGeometry(s, screen, TSize{300, 40}, TSize{200, 60});
    EXPECT_EQ(g.Frameless, c.Frameless);
    EXPECT_EQ(g.Client, c.Client);
    EXPECT_EQ(g.Picture, c.Picture);
    // The bar is placed from the client area, not from the picture: in the 800 x 600 window it
    // stands at (250, 545), although the 16:9 picture there ends at row 525.
    EXPECT_EQ(g.CursorInterval, c.Interval);
    // The bar is centred 15 px above the bottom; the loading panel in the middle.
    EXPECT_EQ(g.PlayerBar, (TPoint{(c.Client.cx - 300) / 2, c.Client.cy - 40 - 15}));
    EXPECT_EQ(g.Loading, (TPoint{(c.Client.cx - 200) / 2, (c.Client.cy - 60) / 2}));
  }
}

// Drives the rules as a host would: a timer that fires Interval() ms after it was (re)started.
class TCursorHost {
 public:
  TCursorHost(int Mode, TPoint At) : Rules(Mode, At) {}
  void Move(TPoint At) {
    // The period restarts only when the rules report a real movement, so an event at an unchanged
    // position leaves the running time alone.
    if (Rules.MouseMoved(At)) FStarted = FNow;
  }
  // Time advances one millisecond at a time, so a tick falls exactly on the due millisecond.
  // FStarted is not renewed after a tick, so the rules must switch their timer off in TimerTick,
  // or they would be ticked again every following millisecond.
  void Pass(int Ms) {
    for (int t = 0; t < Ms; ++t) {
      ++FNow;
      if (Rules.TimerActive() && FNow - FStarted >= Rules.Interval()) Rules.TimerTick();
    }
  }
  TShowCursorRules Rules;

 private:
  int64_t FNow = 0;
  int64_t FStarted = 0;
};

TEST(ShowWindowRules, CursorHidesAfterTheQuietPeriodAndReturnsOnMovement) {
  TCursorHost h(3000, TPoint{10, 10});
  EXPECT_EQ(h.Rules.Interval(), 3000);
  h.Pass(2000);
  h.Move(TPoint{20, 10});  // restarts the period
  // The move at 2000 restarted the count, so the cursor is due at 5000. This stops at 4999, and
  // the single millisecond after it hides the cursor.
  h.Pass(2999);
  EXPECT_FALSE(h.Rules.Hidden());
  h.Pass(1);
  EXPECT_TRUE(h.Rules.Hidden());
  EXPECT_FALSE(h.Rules.TimerActive());
  // A move event at the same place (a surface raised under a still mouse) is no movement.
  h.Move(TPoint{20, 10});
  EXPECT_TRUE(h.Rules.Hidden());
  h.Move(TPoint{21, 11});
  EXPECT_FALSE(h.Rules.Hidden());
  EXPECT_TRUE(h.Rules.TimerActive());
  EXPECT_EQ(h.Rules.OldPos(), (TPoint{21, 11}));
  // The movement at 5000 both showed the cursor and started a new full period, which ends at 8000.
  h.Pass(3000);
  EXPECT_TRUE(h.Rules.Hidden());
}

TEST(ShowWindowRules, CursorModesNeverAndAtOnce) {
  {
    SCOPED_TRACE("-1: never hidden");
    TCursorHost h(-1, TPoint{0, 0});
    EXPECT_EQ(h.Rules.Interval(), 55);
    // The timer still fires once in this mode, at 55 ms; that tick only switches it off and hides
    // nothing.
    h.Pass(55);
    EXPECT_FALSE(h.Rules.TimerActive());
    EXPECT_FALSE(h.Rules.Hidden());
    h.Move(TPoint{5, 5});
    h.Pass(10000);
    EXPECT_FALSE(h.Rules.Hidden());
    EXPECT_EQ(h.Rules.OldPos(), (TPoint{5, 5}));
  }
  {
    SCOPED_TRACE("0: hidden at once, for good");
    TCursorHost h(0, TPoint{0, 0});
    h.Pass(54);
    EXPECT_FALSE(h.Rules.Hidden());
    h.Pass(1);
    EXPECT_TRUE(h.Rules.Hidden());
    // Movement neither brings the cursor back nor restarts the timer, unlike with a positive mode.
    h.Move(TPoint{100, 100});
    h.Pass(10000);
    EXPECT_TRUE(h.Rules.Hidden());
    EXPECT_FALSE(h.Rules.TimerActive());
  }
}

// Escape closes and the other keys count as a click. Qt also reports releases for the repeats of a
// held key; these give None, so holding a key down neither closes the window nor races through the
// slides.
TEST(ShowWindowRules, KeysOnRelease) {
  struct TCase {
    int Key;
    bool AutoRepeat;
    TShowKeyAction Action;
  };
  const TCase cases[] = {
      {Qt::Key_Escape, false, TShowKeyAction::Close}, {Qt::Key_Escape, true, TShowKeyAction::None},
      {Qt::Key_Space, false, TShowKeyAction::Click},  {Qt::Key_Right, false, TShowKeyAction::Click},
      {Qt::Key_Right, true, TShowKeyAction::None},    {Qt::Key_A, false, TShowKeyAction::Click},
      {Qt::Key_Return, false, TShowKeyAction::Click},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(ShowKeyReleased(c.Key, c.AutoRepeat), c.Action);
  }
}

class ShowBarTest : public ::testing::Test {
 protected:
  // Four slides of 3000 ms with a 1000 ms effect each, so the second slide starts at 4000. The
  // player gets raw pointers to the show, image, surface and list, which must all outlive it.
  void SetUp() override {
    SetUiService(&ui);
    list = CreateStandardTransitionList();
    surface = std::make_unique<TOpenGLPlayer>(clock);
    surface->SetSize(320, 240);
    show.DefaultInterval = 3000;
    show.DefaultEffectInterval = 1000;
    for (int i = 0; i < 4; ++i) {
      auto s = std::make_unique<TSlide>();
      s->SetEffectIndex(0);
      s->TimeDelay = 3000;
      s->EffectDelay = 1000;
      show.AddSlide(std::move(s), false);
    }
    auto src = std::make_unique<TScriptedSource>();
    // Taken before the move below empties src; the pointer owns nothing and must not be used once
    // the player is gone.
    source = src.get();
    player = std::make_unique<TPlayerSlideShow>(clock, std::move(src));
    player->Show = &show;
    player->Image32 = &image;
    player->ImageTE = surface.get();
    player->TransitionList = list.get();
    // The cast is unchecked: entry 46 of the standard list has to be a TBmpMaskTransition, so
    // reordering that list can break this line.
    player->MaskTransition = static_cast<TBmpMaskTransition*>(list->Transitions(46));
    player->OnEndShow = [this](TPlayerSlideShow*) { ++ends; };
  }
  void TearDown() override {
    // The player goes first, while the user interface service and the objects it points to still
    // exist.
    player.reset();
    SetUiService(nullptr);
  }
  // The clock moves before the surface and the player are ticked, so both see the new time. Steps
  // are 50 ms, and a length that is not a multiple is rounded up. The duration timer is driven by
  // hand, and only while it is enabled and unlocked.
  void Run(int Ms) {
    for (int t = 0; t < Ms; t += 50) {
      clock.Advance(50);
      surface->FrameTick();
      if (player->DurationTimer().Enabled() && !player->DurationTimer().Lock()) player->DurationTimerTick();
    }
  }
  // The slide count tells the bar where the show ends: with four slides, End lands on index 3.
  void Click(TShowBarButton B) { ShowBarClick(*player, B, show.CountSlides()); }

  TScriptedUiService ui;
  TManualClock clock;
  std::unique_ptr<TTransitionList> list;
  std::unique_ptr<TOpenGLPlayer> surface;
  TSlideShow show;
  TRecordingImage image;
  TScriptedSource* source = nullptr;
  std::unique_ptr<TPlayerSlideShow> player;
  int ends = 0;
};

TEST_F(ShowBarTest, PauseWhileRunningAsStartedHoldsTheCurrentSlideAndPlayResumesThere) {
  player->Start(true, -1, true);
  Run(4100);  // into the second slide
  ASSERT_EQ(player->CurrentSlideIndex(), 1);
  Click(TShowBarButton::Pause);
  EXPECT_EQ(ends, 0);  // the window stays open
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(player->IsPaused());
  EXPECT_FALSE(player->IsPreviewMode());
  EXPECT_EQ(player->CurrentSlideIndex(), 1);
  EXPECT_EQ(source->From, 1);
  // Pausing at 4100 falls back to the start of the slide, 4000, because the source is begun again
  // from slide 1.
  EXPECT_EQ(player->TimePosition(), 4000);
  Run(5000);  // paused: nothing moves
  EXPECT_EQ(player->CurrentSlideIndex(), 1);
  EXPECT_EQ(player->TimePosition(), 4000);
  Click(TShowBarButton::Play);
  EXPECT_FALSE(player->IsPaused());
  // The slide's 3000 ms delay is enough to reach the next one; the 1000 ms effect is not played
  // again on resuming.
  Run(3000);
  EXPECT_EQ(player->CurrentSlideIndex(), 2);
  // Outside preview mode Pause and Play toggle.
  Click(TShowBarButton::Pause);
  EXPECT_TRUE(player->IsPaused());
  Click(TShowBarButton::Play);
  EXPECT_FALSE(player->IsPaused());
}

// The three buttons jump and then hold: End on the last slide, Begin and Stop on the first. None
// of them may end the show, which would raise ends.
TEST_F(ShowBarTest, BeginStopAndEndHoldTheirSlideNotPlaying) {
  player->Start(true, -1, true);
  Run(4100);
  Click(TShowBarButton::End);
  EXPECT_EQ(player->CurrentSlideIndex(), 3);
  EXPECT_TRUE(player->IsPaused());
  Click(TShowBarButton::Begin);
  EXPECT_EQ(player->CurrentSlideIndex(), 0);
  EXPECT_TRUE(player->IsPaused());
  EXPECT_EQ(player->TimePosition(), 0);
  Click(TShowBarButton::Play);
  Run(4100);
  EXPECT_EQ(player->CurrentSlideIndex(), 1);
  Click(TShowBarButton::Stop);
  EXPECT_EQ(player->CurrentSlideIndex(), 0);
  EXPECT_TRUE(player->IsPaused());
  EXPECT_EQ(ends, 0);
}

TEST_F(ShowBarTest, AClickAdvancesAManualShowPlayedInPreviewMode) {
  show.AutoMode = false;
  player->Start(true, -1, true);
  Run(1000);
  // The click comes at 1000 ms, well before the first slide's time is over.
  player->MouseClick();
  EXPECT_EQ(player->CurrentSlideIndex(), 1);
  // The next slide's time counts from the click's change, as a timed change would.
  EXPECT_EQ(player->StartOfSlide(), 4000);
  Run(1000);  // the transition
  player->MouseClick();
  EXPECT_EQ(player->CurrentSlideIndex(), 2);
  // With automatic advance a click changes nothing.
  show.AutoMode = true;
  player->MouseClick();
  EXPECT_EQ(player->CurrentSlideIndex(), 2);
}

TEST_F(ShowBarTest, PlayWhileThePlayerRunsChangesNothing) {
  player->Start(true, -1, true);
  Run(1000);
  // A Play that restarted the player would create slides again and raise this count.
  const int creates = source->Creates;
  Click(TShowBarButton::Play);
  EXPECT_EQ(source->Creates, creates);
  EXPECT_TRUE(player->IsPreviewMode());
}

}  // namespace
