// The player's timer on the manual clock: start and stop, and the lock rule.
#include <gtest/gtest.h>

#include "playback/SystemTimer.h"
#include "tests/support/Spin.h"

TEST(SystemTimer, StartsOnceAndStops) {
  TManualClock clock(1000);
  TSystemTimer timer(clock);
  EXPECT_EQ(timer.Interval(), 50);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Lock());
  timer.SetEnabled(false);  // stopped: nothing happens
  EXPECT_FALSE(timer.Enabled());
  timer.SetEnabled(true);
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
}

TEST(SystemTimer, LockDropsTicksForOneInterval) {
  TManualClock clock(1000);
  TSystemTimer timer(clock);
  std::vector<int64_t> ticks;
  QObject* sender = nullptr;
  timer.HandleTick();  // no handler: dropped
  timer.OnTimer = [&](QObject* s) {
    sender = s;
    ticks.push_back(clock.NowMs());
  };
  timer.HandleTick();
  EXPECT_EQ(sender, &timer);
  timer.SetLock(true);
  clock.Advance(500);
  timer.HandleTick();  // locked
  timer.SetLock(false);
  for (const int step : {1, 48, 1, 1}) {  // 1501, 1549, 1550, 1551
    clock.Advance(step);
    timer.HandleTick();
  }
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 1550, 1551}));
  // A longer interval counts from the last change of the lock too.
  timer.SetInterval(200);
  timer.SetLock(false);
  clock.Advance(199);
  timer.HandleTick();
  clock.Advance(1);
  timer.HandleTick();
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 1550, 1551, 1751}));
}

TEST(SystemTimer, TicksArriveOnTheEventLoop) {
  TSystemTimer timer;
  timer.SetInterval(5);
  int count = 0;
  timer.OnTimer = [&](QObject*) { ++count; };
  timer.SetEnabled(true);
  EXPECT_TRUE(fixtures::SpinUntil([&] { return count >= 2; }));
  timer.SetEnabled(false);
}
