/*
 * Exercises frames, tracks and their two lists without a widget, using a stub host that stores the
 * indexes and counts repaint requests. The lists write the current frame and track index back to
 * the host whenever an insert, move, deletion or selection changes what that index should name.
 * Most cases therefore make an edit and then compare the order of the labels with the host's
 * index. Frames can be selected together, while a track list keeps a single selected track.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "controls/core/StoryboardItems.h"

namespace {

// Plain storage in place of the storyboard, so a test can preset an index and see what the list
// writes back.
class THostStub : public IStoryboardItemsHost {
 public:
  int FrameIndex() const override { return Frame; }
  void SetFrameIndex(int Value) override { Frame = Value; }
  int TrackIndex() const override { return Track; }
  void SetTrackIndex(int Value) override { Track = Value; }
  // One counter keeps both kinds of request apart: CheckTime adds 1 and a request without it adds
  // 100, so two of the first and one of the second give 102.
  void InvalidateComponent(bool CheckTime) override { Repaints += CheckTime ? 1 : 100; }
  int Frame = -1, Track = -1, Repaints = 0;
};

// Frames named by their original position, so orders read as lists of numbers.
void Fill(TFrameList& list, int n) {
  for (int i = 0; i < n; ++i) {
    auto f = std::make_unique<TFrame>(&list);
    f->DataString = QString::number(i);
    list.AddFrame(std::move(f));
  }
}

QString Order(const TFrameList& list) {
  QStringList s;
  for (int i = 0; i < list.Count(); ++i) s << list.GetFrame(i)->DataString;
  return s.join(",");
}

void AddTracks(TTrackList& list, int n) {
  for (int i = 0; i < n; ++i) {
    auto t = std::make_unique<TMusicTrack>(&list);
    t->FileName = QString::number(i);
    list.AddTrack(std::move(t));
  }
}

}  // namespace

TEST(StoryboardItems, NewFrameDefaults) {
  // A null owner is accepted, so a frame can be built and read outside a list.
  TFrame f(nullptr);
  EXPECT_EQ(f.Duration(), 4000);
  EXPECT_EQ(f.EffectDuration(), 2000);
  EXPECT_EQ(f.EffectGroup(), -1);
  EXPECT_EQ(f.EffectIndex(), -1);
  EXPECT_FALSE(f.StarEnabled);
  EXPECT_FALSE(f.TextEnabled);
  EXPECT_FALSE(f.Select());
  EXPECT_FALSE(f.SelectEffect());
  EXPECT_TRUE(f.Bitmap32().Empty());
  EXPECT_EQ(f.DataPointer, nullptr);
  TTrackList tracks(nullptr);
  EXPECT_TRUE(tracks.FadersEnabled);
  EXPECT_EQ(tracks.FadersStart, 3000);
  EXPECT_EQ(tracks.FadersEnd, 3000);
}

TEST(StoryboardItems, SelectRaisesOnceAndSetsFrameIndex) {
  THostStub host;
  TFrameList list(&host);
  Fill(list, 3);
  TFrame* f = list.GetFrame(2);
  std::vector<TStoryboardSender*> senders;
  f->OnSelect = [&](TStoryboardSender* s) { senders.push_back(s); };
  f->SetSelect(true);
  // The second call changes nothing and so raises nothing, which leaves one sender in the list.
  f->SetSelect(true);
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], f);
  EXPECT_EQ(host.Frame, 2);
  f->SetSelectEffect(true);  // Select stays true, SelectEffect changes: raised
  EXPECT_EQ(senders.size(), 2u);
  EXPECT_TRUE(f->SelectEffect());
  // Dropping the frame's selection also drops its effect selection; the effect can't stay selected
  // alone.
  f->SetSelect(false);
  EXPECT_FALSE(f->SelectEffect());
  EXPECT_EQ(senders.size(), 2u);  // deselecting never raises
  // The effect flag is already false here, yet the call still makes frame 0 the host's current
  // frame.
  list.GetFrame(0)->SetSelectEffect(false);
  EXPECT_EQ(host.Frame, 0);  // whatever the value
}

TEST(StoryboardItems, DurationSettersStoreChangesAndRequestThrottledRepaint) {
  THostStub host;
  TFrameList list(&host);
  Fill(list, 1);
  TFrame* f = list.GetFrame(0);
  // 4000 is the default, so no value changes and no repaint is requested.
  f->SetDuration(4000);
  EXPECT_EQ(host.Repaints, 0);
  f->SetDuration(3500);
  f->SetEffectDuration(300);
  EXPECT_EQ(f->Duration(), 3500);
  EXPECT_EQ(f->EffectDuration(), 300);
  // Two changes at 1 each; a single request without CheckTime would have pushed the count past
  // 100.
  EXPECT_EQ(host.Repaints, 2);
}

TEST(StoryboardItems, BitmapIsCopiedWithDraftResampler) {
  TFrame f(nullptr);
  TBitmap32 b(3, 2);
  b.Clear(clRed32);
  f.SetBitmap32(b);
  // Recolouring the source afterwards shows that the frame holds its own pixels: it stays red.
  b.Clear(clBlue32);
  EXPECT_EQ(f.Bitmap32().Width(), 3);
  EXPECT_EQ(f.Bitmap32().Pixel(2, 1), clRed32);
  EXPECT_EQ(f.Bitmap32().Resampler, TResamplerType::rtDraft);
}

TEST(StoryboardItems, FrameListOperations) {
  THostStub host;
  TFrameList list(&host);
  EXPECT_EQ(list.AddFrame(nullptr), -1);
  EXPECT_EQ(list.InsertFrame(0, nullptr), -1);
  Fill(list, 4);
  EXPECT_EQ(list.GetFrame(4), nullptr);
  EXPECT_EQ(list.GetFrame(-1), nullptr);
  // A negative position is refused, while one past the end, such as 99 with four frames, is
  // clamped to an append at 4.
  EXPECT_EQ(list.InsertFrame(-1, std::make_unique<TFrame>(&list)), -1);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.InsertFrame(99, std::make_unique<TFrame>(&list)), 4);
  // Removes the unlabelled frame just appended, so the orders below list the four labelled frames
  // only.
  EXPECT_TRUE(list.DelFrame(4));
  EXPECT_FALSE(list.DelFrame(4));
  EXPECT_FALSE(list.DelFrame(static_cast<const TFrame*>(nullptr)));

  EXPECT_TRUE(list.MoveFrame(0, -1));  // clamped to 0: nothing moves, still true
  EXPECT_EQ(Order(list), "0,1,2,3");
  // Equal positions give false, whereas the move from 0 to -1 above gives true: the two are
  // compared before the target is clamped. A source outside the list is refused, not clamped.
  EXPECT_FALSE(list.MoveFrame(2, 2));
  EXPECT_FALSE(list.MoveFrame(4, 0));
  EXPECT_TRUE(list.MoveFrame(0, 9));
  EXPECT_EQ(Order(list), "1,2,3,0");
  EXPECT_TRUE(list.MoveFrame(3, 1));
  EXPECT_EQ(Order(list), "1,0,2,3");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// The host's index has to keep naming the same frame. Inserting at or before it adds one, a frame
// moved from before it to behind it takes one off, and a frame moved the other way adds one. With
// index 2, moving 0 to 4 gives 1 and moving 4 to 0 gives 3.
TEST(StoryboardItems, FrameIndexFollowsItsFrameOnInsertAndMove) {
  struct Case {
    int frameIndex;
    const char* op;
    int a, b;
    int expected;
  } cases[] = {
      {2, "insert", 0, 0, 3}, {2, "insert", 2, 0, 3}, {2, "insert", 3, 0, 2}, {-1, "insert", 0, 0, -1},
      {2, "move", 2, 4, 4},   {2, "move", 0, 4, 1},   {2, "move", 4, 0, 3},   {2, "move", 3, 4, 2},
  };
  for (const Case& c : cases) {
    THostStub host;
    TFrameList list(&host);
    Fill(list, 5);
    host.Frame = c.frameIndex;
    // Null for the -1 case, where no frame is current and there is nothing to follow.
    const TFrame* named = list.GetFrame(c.frameIndex);
    if (QString(c.op) == "insert")
      list.InsertFrame(c.a, std::make_unique<TFrame>(&list));
    else
      list.MoveFrame(c.a, c.b);
    EXPECT_EQ(host.Frame, c.expected) << c.op << " " << c.a << " " << c.b;
    if (named) {
      EXPECT_EQ(list.GetFrame(host.Frame), named);
    }
  }
}

// The gap is counted in the order before the move, and marked frames keep their relative order.
// For {2, 4, 6} and gap 5, the unmarked 0, 1, 3 come first, then the block, then 5, 7, 8, 9. Gap
// 10 is behind the last frame, and -3 is clamped to 0.
TEST(StoryboardItems, MoveBlockPutsMarkedFramesIntoTheGap) {
  struct Case {
    std::vector<int> marked;
    int gap;
    const char* expected;
  } cases[] = {
      {{2, 5}, 8, "0,1,3,4,6,7,2,5,8,9"},    {{5, 7}, 0, "5,7,0,1,2,3,4,6,8,9"},  {{3}, 6, "0,1,2,4,5,3,6,7,8,9"},
      {{2, 4, 6}, 5, "0,1,3,2,4,6,5,7,8,9"}, {{0, 9}, 10, "1,2,3,4,5,6,7,8,0,9"}, {{1}, -3, "1,0,2,3,4,5,6,7,8,9"},
  };
  for (const Case& c : cases) {
    THostStub host;
    TFrameList list(&host);
    Fill(list, 10);
    std::vector<bool> moves(10, false);
    for (int i : c.marked) moves[size_t(i)] = true;
    // Makes the first marked frame current, so the index has to travel with the block.
    host.Frame = c.marked[0];
    const TFrame* named = list.GetFrame(host.Frame);
    ASSERT_TRUE(list.MoveBlock(moves, c.gap));
    EXPECT_EQ(Order(list), c.expected);
    EXPECT_EQ(list.GetFrame(host.Frame), named);
  }
  THostStub host;
  TFrameList list(&host);
  Fill(list, 2);
  // The flags must match the frame count; one flag for two frames is refused.
  EXPECT_FALSE(list.MoveBlock({true}, 0));
}

TEST(StoryboardItems, OneSelectedTrackAndTrackIndexFollowsIt) {
  THostStub host;
  TTrackList list(&host);
  AddTracks(list, 3);
  list.GetTrack(0)->SetSelect(true);
  // Selecting a second track deselects the first, unlike frames.
  list.GetTrack(1)->SetSelect(true);
  EXPECT_FALSE(list.GetTrack(0)->Select());
  EXPECT_EQ(host.Track, 1);

  // Inserting before the selected track, and moving another one, keep TrackIndex on it.
  EXPECT_TRUE(list.InsertTrack(-5, std::make_unique<TMusicTrack>(&list)));
  // The track without a name is the new one: -5 was clamped to the front, where a frame list would
  // refuse it.
  EXPECT_EQ(list.GetTrack(0)->FileName, "");
  EXPECT_EQ(host.Track, 2);
  EXPECT_TRUE(list.MoveTrack(0, 3));
  EXPECT_EQ(host.Track, 1);
  // The target must be an existing position. With four tracks, 4 is refused, not clamped as
  // MoveFrame would do.
  EXPECT_FALSE(list.MoveTrack(0, 4));
  EXPECT_FALSE(list.MoveTrack(-1, 0));
  EXPECT_TRUE(list.InsertTrack(list.Count() + 3, std::make_unique<TMusicTrack>(&list)));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_FALSE(list.InsertTrack(0, nullptr));
  EXPECT_EQ(list.AddTrack(nullptr), -1);

  // Replacing the selected track by a copy and deleting the old one removes the old one.
  const int old = host.Track;
  auto copy = std::make_unique<TMusicTrack>(&list);
  copy->Assign(list.GetTrack(old));
  // The copy carries the selected flag, so it takes over the selection and the index stays at old.
  // Merely following the earlier track would have moved it to old + 1.
  list.InsertTrack(old, std::move(copy));
  EXPECT_EQ(host.Track, old);
  EXPECT_TRUE(list.GetTrack(old)->Select());
  EXPECT_FALSE(list.GetTrack(old + 1)->Select());
  EXPECT_TRUE(list.DelTrack(old + 1));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetTrack(old)->FileName, "1");
  EXPECT_EQ(list.GetTrack(old + 1)->FileName, "2");
}

TEST(StoryboardItems, DelTrackSelectsTheNextOrLastAndClearResets) {
  THostStub host;
  TTrackList list(&host);
  AddTracks(list, 3);
  EXPECT_FALSE(list.DelTrack(3));
  // Deleting the last track leaves no next one, so the new last track, 1, becomes selected.
  EXPECT_TRUE(list.DelTrack(2));
  EXPECT_EQ(host.Track, 1);
  EXPECT_TRUE(list.GetTrack(1)->Select());
  // Track "1" slides into position 0 and is selected there.
  EXPECT_TRUE(list.DelTrack(0));
  EXPECT_EQ(host.Track, 0);
  EXPECT_EQ(list.GetTrack(0)->FileName, "1");
  EXPECT_TRUE(list.DelTrack(list.GetTrack(0)));
  EXPECT_EQ(host.Track, -1);
  AddTracks(list, 2);
  list.GetTrack(1)->SetSelect(true);
  // Discards the requests made so far, so the 1 below comes from Clear alone.
  host.Repaints = 0;
  list.Clear();
  EXPECT_EQ(host.Track, -1);
  EXPECT_EQ(host.Repaints, 1);
}

TEST(StoryboardItems, AssignCopiesValuesAndSelection) {
  THostStub host;
  TTrackList list(&host);
  AddTracks(list, 2);
  TMusicTrack* a = list.GetTrack(0);
  a->Duration = 9000;
  a->CutBegin = 100;
  a->CutEnd = 8000;
  a->PaintX = 1.5;
  a->PaintW = 20;
  a->IsFullShow = true;
  a->SetSelect(true);
  // The selected flag is copied too, and the rule of one selected track then deselects the source.
  list.GetTrack(1)->Assign(a);
  const TMusicTrack* b = list.GetTrack(1);
  EXPECT_EQ(b->FileName, "0");
  EXPECT_EQ(b->Duration, 9000);
  EXPECT_EQ(b->CutBegin, 100);
  EXPECT_EQ(b->CutEnd, 8000);
  EXPECT_EQ(b->PaintX, 1.5);
  EXPECT_EQ(b->PaintW, 20);
  EXPECT_TRUE(b->IsFullShow);
  EXPECT_TRUE(b->Select());
  EXPECT_FALSE(a->Select());
  EXPECT_EQ(host.Track, 1);
  // Assigning null leaves the track's values as they were.
  list.GetTrack(0)->Assign(nullptr);
  EXPECT_EQ(list.GetTrack(0)->Duration, 9000);
}

// The span from CutBegin to CutEnd is taken first and then held between 0 and Duration. For 1000
// to 20000 that is 19000, cut to 10000; clamping CutEnd first would give 9000. A begin behind the
// end gives 0.
TEST(StoryboardItems, PlayedLength) {
  TMusicTrack t(nullptr);
  struct Case {
    int64_t duration, begin, end, expected;
  } cases[] = {
      {10000, 0, 10000, 10000}, {10000, 1000, 20000, 10000}, {10000, 2000, 5000, 3000}, {10000, 5000, 2000, 0}};
  for (const Case& c : cases) {
    t.Duration = c.duration;
    t.CutBegin = c.begin;
    t.CutEnd = c.end;
    EXPECT_EQ(t.PlayedLength(), c.expected);
  }
}
