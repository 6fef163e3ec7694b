#pragma once
// The storyboard as the main window lays it out, at 1000 x 203 with the solid-colour test skin.

#include <gtest/gtest.h>

#include <memory>

#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "platform/core/Clock.h"

class TimeLineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    T = std::make_unique<TTimeLine>(nullptr, Clock);
    ApplyStoryBoardSkin(*T, TSkinLook::slTest);
    ApplyMainWindowStoryBoardLayout(*T);
    T->resize(1000, 203);
    T->Resize();
  }
  // Frames with solid thumbnails, named by their first position.
  void Fill(int n, TColor32 thumb = Color32(10, 200, 30)) {
    for (int i = 0; i < n; ++i) {
      auto f = std::make_unique<TFrame>(&T->FrameList());
      TBitmap32 b(94, 81);
      b.Clear(thumb);
      f->SetBitmap32(b);
      f->DataString = QString::number(i);
      T->AddFrame(std::move(f));
    }
  }
  TColor32 Px(int x, int y) const { return T->Buffer().Pixel(x, y); }

  TManualClock Clock{100000};
  std::unique_ptr<TTimeLine> T;
};
