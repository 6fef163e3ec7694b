/*
 * Builds a fresh board on a manual clock for each test and drives it through IStoryboard. Fill
 * labels frames with their starting positions and Order reads the labels back, so a case can check
 * deletions and moves as a list of numbers. The cases cover state that has to stay in step: the
 * board's indexes, the select flags kept on the frames, and the handler the board passes to them.
 */
#pragma once
// The model-facing behaviour every IStoryboard must show, as one typed suite: the widget and the
// test fake run the same cases. A test file instantiates it for its storyboard type through
// StoryboardMaker<T>.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QStringList>

#include "controls/core/IStoryboard.h"
#include "platform/core/Clock.h"

// Has no body here, so a test file must specialise it for its type; without that the suite doesn't
// compile.
template <typename T>
struct StoryboardMaker;  // static std::unique_ptr<T> Make(IClock&);

template <typename T>
class StoryboardContract : public ::testing::Test {
 protected:
  StoryboardContract() : Board(StoryboardMaker<T>::Make(Clock)) {}
  IStoryboard& S() { return *Board; }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      auto f = std::make_unique<TFrame>(&S().FrameList());
      f->DataString = QString::number(i);
      S().AddFrame(std::move(f));
    }
  }
  QString Order() {
    QStringList s;
    for (int i = 0; i < S().FrameList().Count(); ++i) s << S().FrameList().GetFrame(i)->DataString;
    return s.join(",");
  }
  // Must stay declared before Board: members are built in declaration order and destroyed in
  // reverse, so the clock exists when Make takes it and outlives the board.
  TManualClock Clock{100000};
  std::unique_ptr<T> Board;
};

TYPED_TEST_SUITE_P(StoryboardContract);

TYPED_TEST_P(StoryboardContract, Defaults) {
  IStoryboard& s = this->S();
  EXPECT_EQ(s.FrameIndex(), -1);
  EXPECT_EQ(s.TrackIndex(), -1);
  EXPECT_EQ(s.EffectIndex(), -1);
  EXPECT_EQ(s.IsSelect(), 0);
  EXPECT_EQ(s.StoryBoardRatioX(), 4);
  EXPECT_EQ(s.StoryBoardRatioY(), 3);
  EXPECT_EQ(s.FrameList().Count(), 0);
  EXPECT_EQ(s.TrackList().Count(), 0);
}

TYPED_TEST_P(StoryboardContract, DelFrameKeepsFrameIndexInStep) {
  IStoryboard& s = this->S();
  this->Fill(8);
  s.SetFrameIndex(5);
  // Removing an earlier frame shifts the index from 5 to 4, which still names frame "5"; removing
  // that frame itself resets it to -1.
  EXPECT_TRUE(s.DelFrame(2));
  EXPECT_EQ(s.FrameIndex(), 4);
  EXPECT_TRUE(s.DelFrame(4));
  EXPECT_EQ(s.FrameIndex(), -1);
  s.SetFrameIndex(1);
  EXPECT_FALSE(s.DelFrame(9));
  EXPECT_EQ(s.FrameIndex(), 1);
  // Position 3 now holds frame "4", as "2" and "5" are gone. It lies after index 1, which
  // therefore stays.
  EXPECT_TRUE(s.DelFrame(s.FrameList().GetFrame(3)));
  EXPECT_EQ(s.FrameIndex(), 1);
  EXPECT_EQ(this->Order(), "0,1,3,6,7");
}

TYPED_TEST_P(StoryboardContract, ClearSelectionAndClear) {
  IStoryboard& s = this->S();
  this->Fill(5);
  s.SetFrameIndex(2);
  // With nothing selected no frame goes and the result is false, yet the frame index is still
  // reset.
  EXPECT_FALSE(s.ClearSelection());
  EXPECT_EQ(s.FrameIndex(), -1);
  EXPECT_EQ(s.FrameList().Count(), 5);
  s.FrameList().GetFrame(1)->SetSelect(true);
  s.FrameList().GetFrame(3)->SetSelect(true);
  EXPECT_TRUE(s.ClearSelection());
  EXPECT_EQ(this->Order(), "0,2,4");
  EXPECT_EQ(s.FrameIndex(), -1);
  EXPECT_TRUE(s.Clear());
  EXPECT_FALSE(s.Clear());
}

TYPED_TEST_P(StoryboardContract, SelectFrameClampsAndRaises) {
  IStoryboard& s = this->S();
  int raised = 0;
  TStoryboardSender* last = nullptr;
  s.SetOnSelectFrame([&](TStoryboardSender* sender) {
    ++raised;
    last = sender;
  });
  EXPECT_FALSE(s.SelectFrame(0, true));
  EXPECT_EQ(s.FrameIndex(), -1);
  this->Fill(10);
  s.TrackList().AddTrack(std::make_unique<TMusicTrack>(&s.TrackList()));
  s.TrackList().GetTrack(0)->SetSelect(true);
  // 99 is clamped to the last frame, and picking a frame drops the track selection made above.
  EXPECT_TRUE(s.SelectFrame(99, true));
  EXPECT_EQ(s.FrameIndex(), 9);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(last, s.FrameList().GetFrame(9));
  EXPECT_EQ(s.TrackIndex(), -1);
  EXPECT_TRUE(s.SelectFrame(9, true));  // again, raised again
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(s.SelectFrame(3, false));
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(s.IsSelect(), 1);
  EXPECT_EQ(s.FrameIndex(), 3);
  s.FrameList().GetFrame(3)->SetSelectEffect(true);
  EXPECT_EQ(s.EffectIndex(), 3);
  EXPECT_EQ(raised, 3);  // its handler was handed back
  EXPECT_TRUE(s.SelectAll());
  EXPECT_EQ(s.IsSelect(), 10);
  EXPECT_EQ(s.FrameIndex(), 9);
  // The argument names the one frame that stays selected.
  EXPECT_TRUE(s.DeselectAll(4));
  EXPECT_EQ(s.IsSelect(), 1);
  EXPECT_TRUE(s.FrameList().GetFrame(4)->Select());
}

TYPED_TEST_P(StoryboardContract, FramesGetTheSelectionHandler) {
  IStoryboard& s = this->S();
  int raised = 0;
  s.SetOnSelectFrame([&](TStoryboardSender*) { ++raised; });
  TFrame* a = s.AddEmptyFrame();
  TFrame* b = s.InsertEmptyFrame(0);
  auto c = std::make_unique<TFrame>(&s.FrameList());
  // Taken before the move below hands the frame's ownership to the board.
  TFrame* cr = c.get();
  EXPECT_EQ(s.InsertFrame(1, std::move(c)), 1);
  EXPECT_EQ(s.InsertFrame(-1, std::make_unique<TFrame>(&s.FrameList())), -1);
  EXPECT_EQ(s.AddFrame(nullptr), -1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->SetSelect(true);
  b->SetSelect(true);
  cr->SetSelect(true);
  EXPECT_EQ(raised, 3);
  s.SetOnSelectFrame(nullptr);
  // Deselected first, since selecting an already selected frame raises nothing even with a handler
  // in place.
  a->SetSelect(false);
  a->SetSelect(true);
  EXPECT_EQ(raised, 3);
}

TYPED_TEST_P(StoryboardContract, SelectMusicNeedsFrames) {
  IStoryboard& s = this->S();
  s.TrackList().AddTrack(std::make_unique<TMusicTrack>(&s.TrackList()));
  s.TrackList().AddTrack(std::make_unique<TMusicTrack>(&s.TrackList()));
  EXPECT_FALSE(s.SelectMusic(0));
  EXPECT_EQ(s.TrackIndex(), -1);
  this->Fill(2);
  s.FrameList().GetFrame(0)->SetSelect(true);
  // 7 is clamped to the last track, 1, and choosing music deselects the frames.
  EXPECT_TRUE(s.SelectMusic(7));
  EXPECT_EQ(s.TrackIndex(), 1);
  EXPECT_EQ(s.IsSelect(), 0);
}

TYPED_TEST_P(StoryboardContract, MoveFrameAndMoveSelection) {
  IStoryboard& s = this->S();
  this->Fill(10);
  EXPECT_TRUE(s.MoveFrame(0, 2));
  EXPECT_EQ(this->Order(), "1,2,0,3,4,5,6,7,8,9");
  EXPECT_TRUE(s.MoveFrame(2, 0));
  s.FrameList().GetFrame(2)->SetSelect(true);
  s.FrameList().GetFrame(5)->SetSelect(true);
  // Frames 2 and 5 land side by side before frame 8 in their old order, although the result is
  // false.
  EXPECT_FALSE(s.MoveSelection(5, 8));
  EXPECT_EQ(this->Order(), "0,1,3,4,6,7,2,5,8,9");
}

// Each case must also be named here, because gtest instantiates the suite from this list.
REGISTER_TYPED_TEST_SUITE_P(StoryboardContract, Defaults, DelFrameKeepsFrameIndexInStep, ClearSelectionAndClear,
                            SelectFrameClampsAndRaises, FramesGetTheSelectionHandler, SelectMusicNeedsFrames,
                            MoveFrameAndMoveSelection);
