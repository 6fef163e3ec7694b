// Transitions: the tables, a new slide's draw, the setter's rule for "no transition", setting
// and replacing transitions with the storyboard's cells following.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "controls/core/StoryboardItems.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"
#include "show/Transitions.h"
#include "tests/support/FakeStoryboard.h"

namespace {

template <class Table>
bool In(const Table& table, int v) {
  return std::find(table.begin(), table.end(), v) != table.end();
}

// A show with N slides and, when Storyboard is given, one frame per slide.
void Fill(TSlideShow& show, int n, TFakeStoryboard* storyboard) {
  // The show owns the slides, while a frame keeps only a raw pointer to its slide. Tests that use
  // a storyboard declare it before the show, so the TimeLine pointer stays valid until the show is
  // gone.
  show.TimeLine = storyboard;
  for (int i = 0; i < n; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->Parent = &show;
    slide->IndexSlide = i;
    if (storyboard != nullptr) {
      auto frame = std::make_unique<TFrame>(&storyboard->FrameList());
      frame->DataPointer = slide.get();
      storyboard->AddFrame(std::move(frame));
    }
    show.Slides.push_back(std::move(slide));
  }
}

}  // namespace

TEST(Transitions, Tables) {
  EXPECT_EQ(RandomPlainTransitions.size(), 43u);
  // Of the 45 values from 0 to 44 just 12 and 13 are absent, which together with the size of 43
  // also rules out duplicates and strays.
  for (int v = 0; v < 45; ++v) EXPECT_EQ(In(RandomPlainTransitions, v), v != 12 && v != 13) << v;
  EXPECT_EQ(ThemedTransitions.size(), 28u);
  for (int v : {3, 10, 16, 24, 29, 36}) EXPECT_FALSE(In(ThemedTransitions, v)) << v;
  for (int v : {45, 46, 0, 44}) EXPECT_TRUE(In(ThemedTransitions, v)) << v;
  for (size_t i = 0; i < RandomMaskTransitions.size(); ++i)
    EXPECT_EQ(GradientMaskList[i], RandomMaskTransitions[i] + 1);
  EXPECT_EQ(RandomMaskTransitions.back(), 43);

  // The columns are the choice, its group and the index shown. A mask of 0 or more gives group 2
  // and is itself the index shown, even with the two-pass flag set, as in {12, 7, true}. Without a
  // mask the flag picks group 3 instead of 1, and the effect is shown.
  const std::tuple<TTransitionChoice, int, int> groups[] = {
      {{12, -1, false}, 1, 12}, {{12, 7, true}, 2, 7}, {{12, -1, true}, 3, 12}, {{46, 0, false}, 2, 0}};
  for (const auto& [choice, group, shown] : groups) {
    EXPECT_EQ(TransitionGroup(choice), group);
    EXPECT_EQ(TransitionShownIndex(choice), shown);
  }
}

TEST(Transitions, DrawsStayInsideTheirTables) {
  std::set<int> plain, masks;
  int maskCount = 0;
  const int kSeeds = 400;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SetRandSeed(seed);
    const TSlide slide;
    EXPECT_FALSE(slide.Effect2Passes);
    EXPECT_EQ(slide.EffectDelay, -1);
    if (slide.EffectIndex() == kMaskTransition) {
      ++maskCount;
      EXPECT_TRUE(In(RandomMaskTransitions, slide.EffectMask)) << seed;
      masks.insert(slide.EffectMask);
    } else {
      EXPECT_EQ(slide.EffectMask, -1);
      EXPECT_TRUE(In(RandomPlainTransitions, slide.EffectIndex())) << seed;
      plain.insert(slide.EffectIndex());
    }
    // 3 is outside the themed table, so it has to be replaced by an entry from it.
    const int mapped = MapToThemedTransition(3);
    EXPECT_TRUE(In(ThemedTransitions, mapped));
  }
  // Three in ten draw the mask transition; every entry of both tables turns up.
  EXPECT_GT(maskCount, kSeeds * 2 / 10);
  // The bounds are 80 and 160 around an expected 120 out of 400. The seeds are fixed, so the count
  // is the same on every run.
  EXPECT_LT(maskCount, kSeeds * 4 / 10);
  // Each drawn value was checked against its table above, so equal sizes mean that the whole table
  // was covered, as long as no entry repeats.
  EXPECT_EQ(plain.size(), RandomPlainTransitions.size());
  EXPECT_EQ(masks.size(), RandomMaskTransitions.size());
  for (int v : ThemedTransitions) EXPECT_EQ(MapToThemedTransition(v), v);

  SetRandSeed(7);
  const int a = Random(1000);
  SetRandSeed(7);
  EXPECT_EQ(Random(1000), a);
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(Random(0), 0);
}

TEST(Transitions, NoTransitionSetterRule) {
  TFakeStoryboard storyboard;
  TSlideShow show;
  Fill(show, 2, &storyboard);
  TSlide& slide = *show.Slides[1];
  TFrame& frame = *storyboard.FrameList().GetFrame(1);
  slide.SetEffectIndex(12);
  // A value found nowhere else in the test, so the 300 expected below can only come from the
  // setter.
  frame.SetEffectDuration(1234);
  slide.SetEffectIndex(45);
  EXPECT_EQ(slide.EffectDelay, 300);
  EXPECT_EQ(frame.EffectDuration(), 300);
  EXPECT_EQ(storyboard.FrameList().GetFrame(0)->EffectDuration(), 2000);  // untouched default
  // 1500 differs from the frame's default of 2000, so the check below shows that leaving 45 takes
  // the interval from the show.
  show.DefaultEffectInterval = 1500;
  slide.SetEffectIndex(12);
  EXPECT_EQ(slide.EffectDelay, -1);
  EXPECT_EQ(frame.EffectDuration(), 1500);
  EXPECT_EQ(frame.EffectGroup(), -1);  // group and index are not the setter's business

  // Setting the current value changes nothing.
  slide.SetEffectIndex(45);
  // A second run of the rule would put 300 back over this value.
  slide.EffectDelay = 2000;
  slide.SetEffectIndex(45);
  EXPECT_EQ(slide.EffectDelay, 2000);

  // A slide without a show, and a show without a storyboard, only change their own fields.
  TSlide alone;
  // A new slide does not draw 45, so this call is a real change and not the ignored repeat.
  alone.SetEffectIndex(45);
  EXPECT_EQ(alone.EffectDelay, 300);
  EXPECT_EQ(alone.EffectIndex(), 45);
  TSlideShow temporary;
  Fill(temporary, 1, nullptr);
  temporary.Slides[0]->SetEffectIndex(45);
  EXPECT_EQ(temporary.Slides[0]->EffectDelay, 300);
}

TEST(Transitions, SetEffectAndApplyToAll) {
  TFakeStoryboard storyboard;
  TSlideShow show;
  Fill(show, 3, &storyboard);
  show.SetEffect(1, TTransitionChoice{.Effect = 5, .EffectMask = 7, .Ef2Passes = true});
  const TFrame& frame = *storyboard.FrameList().GetFrame(1);
  EXPECT_EQ(frame.EffectGroup(), 2);
  EXPECT_EQ(frame.EffectIndex(), 7);
  EXPECT_EQ(show.Slides[1]->TransitionChoice(), (TTransitionChoice{5, 7, true}));
  EXPECT_TRUE(show.Modified);

  // Cleared so that a refused call can be told from an accepted one: with three slides the valid
  // indexes are 0 to 2.
  show.Modified = false;
  show.SetEffect(3, TTransitionChoice{1, -1, false});
  show.SetEffect(-1, TTransitionChoice{1, -1, false});
  EXPECT_FALSE(show.Modified);

  // An effect of -1 is ignored, so slide 1 keeps the 5 it got from SetEffect.
  show.ApplyEffectOnAllSlides(TTransitionChoice{-1, -1, false});
  EXPECT_EQ(show.Slides[1]->EffectIndex(), 5);
  show.ApplyEffectOnAllSlides(TTransitionChoice{9, -1, true});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(show.Slides[size_t(i)]->TransitionChoice(), (TTransitionChoice{9, -1, true}));
    EXPECT_EQ(storyboard.FrameList().GetFrame(i)->EffectGroup(), 3);
    EXPECT_EQ(storyboard.FrameList().GetFrame(i)->EffectIndex(), 9);
  }
  // Unlike SetEffect, applying to all slides does not raise Modified.
  EXPECT_FALSE(show.Modified);
  show.ApplyEffectOnAllSlides(TTransitionChoice{45, -1, false});
  EXPECT_EQ(storyboard.FrameList().GetFrame(2)->EffectDuration(), 300);
  EXPECT_EQ(storyboard.FrameList().GetFrame(2)->EffectGroup(), 1);
}

TEST(Transitions, RandomAndThemedReplacement) {
  TFakeStoryboard storyboard;
  TSlideShow show;
  // Sixty slides give the draw enough tries to produce both kinds, which the check after the loop
  // requires.
  Fill(show, 60, &storyboard);
  show.ApplyRandomTransitions();
  bool sawMask = false, sawPlain = false;
  for (int i = 0; i < show.CountSlides(); ++i) {
    const TSlide& s = *show.Slides[size_t(i)];
    const TFrame& f = *storyboard.FrameList().GetFrame(i);
    if (s.EffectIndex() == kMaskTransition) {
      sawMask = true;
      EXPECT_TRUE(s.EffectMask >= 0 && s.EffectMask < kMaskCount);
      EXPECT_EQ(f.EffectGroup(), 2);
      EXPECT_EQ(f.EffectIndex(), s.EffectMask);
    } else {
      sawPlain = true;
      // This range also admits 12 and 13, which the table for a new slide's draw leaves out.
      EXPECT_TRUE(s.EffectIndex() >= 0 && s.EffectIndex() < 45);
      EXPECT_EQ(s.EffectMask, -1);
      EXPECT_EQ(f.EffectGroup(), 1);
    }
  }
  EXPECT_TRUE(sawMask && sawPlain);
  EXPECT_FALSE(show.Modified);

  // With a frame named (even one that fails to load) the draws come from the themed set.
  show.Theme.FileName = "/nowhere/frame.png";
  for (int round = 0; round < 5; ++round) {
    show.ApplyRandomTransitions();
    for (const auto& s : show.Slides) {
      EXPECT_TRUE(In(ThemedTransitions, s->EffectIndex())) << s->EffectIndex();
      // Compares two conditions: the mask is -1 exactly when the slide is not on the mask
      // transition.
      EXPECT_EQ(s->EffectMask == -1, s->EffectIndex() != kMaskTransition);
      if (s->EffectIndex() == kMaskTransition) {
        EXPECT_TRUE(In(RandomMaskTransitions, s->EffectMask));
      }
    }
  }

  // ReplaceThemeEffects keeps slides on the mask transition and maps the others; frames stay.
  show.Slides[0]->SetEffectIndex(46);
  show.Slides[0]->EffectMask = 2;
  show.Slides[1]->SetEffectIndex(3);
  show.Slides[1]->Effect2Passes = true;
  show.Slides[2]->SetEffectIndex(44);
  // A marker no transition would give: if it survives, the replacement changed the slide without
  // writing to its frame.
  storyboard.FrameList().GetFrame(1)->SetEffectIndex(-5);
  show.ReplaceThemeEffects();
  EXPECT_EQ(show.Slides[0]->TransitionChoice(), (TTransitionChoice{46, 2, false}));
  EXPECT_TRUE(In(ThemedTransitions, show.Slides[1]->EffectIndex()));
  EXPECT_FALSE(show.Slides[1]->Effect2Passes);
  EXPECT_EQ(show.Slides[2]->TransitionChoice(), (TTransitionChoice{44, -1, false}));
  EXPECT_EQ(storyboard.FrameList().GetFrame(1)->EffectIndex(), -5);
  EXPECT_FALSE(show.Modified);
}
