#include <gtest/gtest.h>

#include "tests/controls/StoryboardContract.h"
#include "tests/support/FakeStoryboard.h"

template <>
struct StoryboardMaker<TFakeStoryboard> {
  static std::unique_ptr<TFakeStoryboard> Make(IClock& clock) { return std::make_unique<TFakeStoryboard>(clock); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, StoryboardContract, TFakeStoryboard);

TEST(StoryboardCore, ThrottleLetsOneInvalidatePer55MsAndShowsTheLastChange) {
  TManualClock clock(1000);
  TFakeStoryboard s(clock);
  s.InvalidateComponent(true);
  EXPECT_EQ(s.InvalidateCount, 1);
  clock.Advance(20);
  s.InvalidateComponent(true);
  s.InvalidateComponent(true);
  EXPECT_EQ(s.InvalidateCount, 1);
  ASSERT_EQ(s.DeferredDelays, std::vector<int>({36}));  // one timer for the rest of the interval
  clock.Advance(36);
  s.DeferredInvalidateFired();
  EXPECT_EQ(s.InvalidateCount, 2);
  EXPECT_FALSE(s.DeferredInvalidateArmed());
  clock.Advance(55);  // exactly 55 ms: still throttled
  s.InvalidateComponent(true);
  EXPECT_EQ(s.InvalidateCount, 2);
  clock.Advance(1);
  s.InvalidateComponent(false);  // without CheckTime always
  EXPECT_EQ(s.InvalidateCount, 3);
  s.InvalidateComponent(false);
  EXPECT_EQ(s.InvalidateCount, 4);
  s.RepaintNow();
  EXPECT_EQ(s.InvalidateCount, 5);
  clock.Set(500);  // a clock behind the last invalidate counts by the absolute difference
  s.InvalidateComponent(true);
  EXPECT_EQ(s.InvalidateCount, 6);
}

TEST(StoryboardCore, LockOnChangeHoldsTheScrollRange) {
  TFakeStoryboard s;
  s.LockOnChange();
  s.LockOnChange();
  for (int i = 0; i < 3; ++i) s.AddFrame(std::make_unique<TFrame>(&s.FrameList()));
  EXPECT_EQ(s.ScrollRangeUpdates, 0);
  s.UnlockOnChange();
  EXPECT_EQ(s.ScrollRangeUpdates, 0);
  s.UnlockOnChange();
  EXPECT_EQ(s.ScrollRangeUpdates, 1);
  s.UnlockOnChange();  // below zero counts as zero
  EXPECT_EQ(s.ChangeLockCount(), 0);
  s.AddFrame(std::make_unique<TFrame>(&s.FrameList()));
  EXPECT_EQ(s.ScrollRangeUpdates, 3);
}

TEST(StoryboardCore, ScreenSideHooks) {
  TFakeStoryboard s;
  s.ScrollToFrame(0);
  EXPECT_TRUE(s.ScrolledToFrames.empty());
  for (int i = 0; i < 4; ++i) s.AddFrame(std::make_unique<TFrame>(&s.FrameList()));
  s.SelectFrame(2, false);
  EXPECT_EQ(s.Anchor, 2);
  EXPECT_EQ(s.ScrolledToFrames, std::vector<int>({2}));
  s.DelFrame(0);
  s.Clear();
  EXPECT_EQ(s.CancelEditCount, 2);
  s.SetStoryBoardRatioX(16);
  s.SetStoryBoardRatioY(9);
  EXPECT_EQ(s.RatioChanges, 2);
  EXPECT_EQ(s.StoryBoardRatioX(), 16);
  // Without the storyboard layout selection does nothing.
  for (int i = 0; i < 2; ++i) s.AddFrame(std::make_unique<TFrame>(&s.FrameList()));
  s.Active = false;
  EXPECT_FALSE(s.SelectFrame(1, true));
  EXPECT_EQ(s.IsSelect(), 0);
}

TEST(StoryboardCore, LockedChangesRepaintOnceOnUnlockAndTheSameRatioLaysNothingOut) {
  TManualClock clock(1000);
  TFakeStoryboard s(clock);
  s.LockOnChange();
  for (int i = 0; i < 5; ++i) {
    auto frame = std::make_unique<TFrame>(&s.FrameList());
    frame->SetDuration(1000 + i);
    s.AddFrame(std::move(frame));
    clock.Advance(100);  // past the throttle each time: only the lock holds them back
  }
  EXPECT_EQ(s.InvalidateCount, 0);
  EXPECT_FALSE(s.DeferredInvalidateArmed());
  s.UnlockOnChange();
  EXPECT_EQ(s.InvalidateCount, 1);

  // An opened project sets the ratio it already has: the cells are laid out only on a change.
  s.SetStoryBoardRatioX(4);
  s.SetStoryBoardRatioY(3);
  EXPECT_EQ(s.RatioChanges, 0);
  s.SetStoryBoardRatioX(16);
  s.SetStoryBoardRatioY(9);
  s.SetStoryBoardRatioY(9);
  EXPECT_EQ(s.RatioChanges, 2);
  EXPECT_EQ(s.StoryBoardRatioX(), 16);
  EXPECT_EQ(s.StoryBoardRatioY(), 9);
}
