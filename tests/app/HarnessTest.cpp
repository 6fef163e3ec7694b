// The window harness's variants (manual clock, fake audio engine, OpenGL context choice) and the
// left splitter's rule while a transition runs.

#include <gtest/gtest.h>

#include <QSplitter>

#include "app/WindowTimer.h"
#include "audio/BassPlayer.h"
#include "playback/OpenGLPlayer.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"

TEST(WindowTimer, FiresWhenItsIntervalHasPassedOnItsClock) {
  TManualClock Clock(1000);
  QObject Owner;
  TWindowTimer T(&Owner, QStringLiteral("T"), 100, Clock);
  int Fired = 0;
  T.OnTimer = [&] { ++Fired; };
  EXPECT_FALSE(T.Poll());  // off
  T.SetEnabled(true);
  Clock.Advance(99);
  EXPECT_FALSE(T.Poll());
  Clock.Advance(1);
  EXPECT_TRUE(T.Poll());
  EXPECT_FALSE(T.Poll());  // the next period starts at the tick
  Clock.Advance(100);
  EXPECT_TRUE(T.Poll());
  EXPECT_EQ(Fired, 2);
  // Switching on again starts a whole interval.
  Clock.Advance(60);
  T.SetEnabled(true);
  Clock.Advance(60);
  EXPECT_FALSE(T.Poll());
  T.SetEnabled(false);
  Clock.Advance(1000);
  EXPECT_FALSE(T.Poll());
  EXPECT_FALSE(T.Fire());
  EXPECT_EQ(Fired, 2);
}

TEST(MainFormHarness, TimersReadTheManualClock) {
  TMainFormHarness H;
  TWindowTimer* T = H.Form->UpdateTimer();
  int Fired = 0;
  T->OnTimer = [&] { ++Fired; };
  T->SetEnabled(true);
  H.AdvanceClock(4999);
  EXPECT_EQ(Fired, 0);
  H.AdvanceClock(1);
  EXPECT_EQ(Fired, 1);
  // Named timers of both kinds fire on request.
  EXPECT_TRUE(H.FireTimer(QStringLiteral("UpdateTimer")));
  EXPECT_EQ(Fired, 2);
  EXPECT_TRUE(H.FireTimer(QStringLiteral("SelectFrameTimer")));
  EXPECT_FALSE(H.FireTimer(QStringLiteral("NoSuchTimer")));
}

TEST(MainFormHarness, TheWindowsAudioPlayerLoadsTheFakeEngine) {
  TMainFormHarness H;
  H.Audio->AddFile(QStringLiteral("song.mp3"), 3000);
  TBassPlayer& P = H.Form->BassPlayer();
  ASSERT_TRUE(P.Init(0));
  EXPECT_EQ(H.Audio->InitCalls, 1);
  P.SetFileName(QStringLiteral("song.mp3"));
  EXPECT_NE(P.Open(), 0u);
  EXPECT_EQ(P.Length(), 3000);
}

TEST(MainFormHarness, PlayerControlOnEglOrWithoutAContext) {
  {
    TGlScope Gl(TGlChoice::Failing);
    TMainFormHarness H(OpenGLPlayerFactory());
    // No context: the window still stands and shows its drawn preview.
    EXPECT_NE(H.Find<QWidget>(QStringLiteral("Image32Preview")), nullptr);
    EXPECT_FALSE(H.Form->PlayerSlideShow()->Init());
  }
  if (!TGlScope::EglAvailable()) {
    if (gltest::RequireGl()) FAIL() << "REQUIRE_GL=1 but no EGL context could be made";
    GTEST_SKIP() << "no EGL context here";
  }
  TGlScope Gl(TGlChoice::Egl);
  TMainFormHarness H(OpenGLPlayerFactory());
  ASSERT_NE(H.Form->Player(), nullptr);
  EXPECT_EQ(H.Form->Player()->parentWidget(), H.Find<QWidget>(QStringLiteral("PanelOpenGL")));
}

TEST(MainForm, SplitterLeftStopsAt250WhileATransitionRuns) {
  TMainFormHarness H(TMainFormHarness::FailingFactory(), QSize(1200, 730));
  auto* Splitter = H.Find<QSplitter>(QStringLiteral("SplitterLeft"));
  // The panel may go narrower than its design allows, so the rule is what stops it.
  H.Find<QWidget>(QStringLiteral("MainPanel"))->setMinimumWidth(1);
  Splitter->setSizes({200, 996});
  H.Form->SplitterLeftMoved(200, false);
  EXPECT_EQ(Splitter->sizes().value(0), 200);
  H.Form->SplitterLeftMoved(200, true);
  EXPECT_EQ(Splitter->sizes().value(0), 250);
  Splitter->setSizes({300, 896});
  H.Form->SplitterLeftMoved(300, true);
  EXPECT_EQ(Splitter->sizes().value(0), 300);
}
