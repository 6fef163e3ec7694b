/*
 * Checks that a queue hands frames and their sound to an encoder callback on another thread, in
 * order and within a limit on waiting frames. A sink that blocks on its first frame holds the
 * encoder still, so the tests can fill the queue, see a push wait and then let everything run on.
 * Waits on futures have time limits, so a hang in those places shows up as a failed check.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "export/converter/EncodeQueue.h"

namespace {

using namespace std::chrono_literals;

// The index is stored as the red value, which the sink reads back with qRed, so it must stay
// within 0 to 255.
QImage Frame(int index) {
  QImage img(4, 2, QImage::Format_RGB32);
  img.fill(QColor::fromRgb(index, 0, 0));
  return img;
}

// A sink that holds each frame until let go, recording what it saw.
struct THeldSink {
  std::mutex Lock;
  std::vector<int> Seen;
  std::vector<size_t> SoundSizes;
  std::promise<void> Entered, Release;
  std::shared_future<void> Go = Release.get_future().share();
  std::atomic<int> Calls{0};
  bool operator()(const QImage& f, const std::vector<float>& s) {
    // Only the first call signals and waits; a promise can be set just once.
    if (Calls++ == 0) {
      Entered.set_value();
      Go.wait();
    }
    const std::lock_guard lock(Lock);
    Seen.push_back(qRed(f.pixel(0, 0)));
    SoundSizes.push_back(s.size());
    return true;
  }
};

TEST(EncodeQueue, NextFrameIsTakenWhileTheLastIsEncodedInOrder) {
  THeldSink sink;
  TEncodeQueue queue([&](const QImage& f, const std::vector<float>& s) { return sink(f, s); }, 2);
  ASSERT_TRUE(queue.Push(Frame(1), std::vector<float>(6)));
  ASSERT_EQ(sink.Entered.get_future().wait_for(5s), std::future_status::ready);
  // Frame 1 is still in the encoder; two more go in without waiting for it.
  auto pushing = std::async(std::launch::async, [&] {
    return queue.Push(Frame(2), std::vector<float>(4)) && queue.Push(Frame(3), std::vector<float>(2));
  });
  ASSERT_EQ(pushing.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(pushing.get());
  // The queue is full now: a fourth waits for room.
  auto fourth = std::async(std::launch::async, [&] { return queue.Push(Frame(4), {}); });
  // Frame 1 is in the encoder and 2 and 3 fill the limit of two, so this push must still be
  // waiting.
  EXPECT_EQ(fourth.wait_for(100ms), std::future_status::timeout);
  sink.Release.set_value();
  ASSERT_EQ(fourth.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(fourth.get());
  EXPECT_TRUE(queue.Finish());
  EXPECT_EQ(sink.Seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(sink.SoundSizes, (std::vector<size_t>{6, 4, 2, 0}));
  EXPECT_EQ(queue.MostQueued(), 2u);
}

TEST(EncodeQueue, AFailedFrameStopsTheEncodingAndIsReported) {
  std::atomic<int> calls{0};
  // The first frame succeeds and the second fails.
  TEncodeQueue queue([&](const QImage&, const std::vector<float>&) { return ++calls < 2; }, 1);
  bool pushed = true;
  int accepted = 0;
  for (int i = 0; i < 50 && pushed; ++i) {
    pushed = queue.Push(Frame(i), {});
    accepted += pushed;
  }
  EXPECT_FALSE(pushed);
  // Frames 0 and 1 must both be accepted before the encoder can fail on the second; how many more
  // get in depends on timing.
  EXPECT_GE(accepted, 2);
  EXPECT_FALSE(queue.Finish());
  EXPECT_EQ(calls.load(), 2);
}

TEST(EncodeQueue, AbortDropsWhatIsQueued) {
  THeldSink sink;
  TEncodeQueue queue([&](const QImage& f, const std::vector<float>& s) { return sink(f, s); }, 3);
  ASSERT_TRUE(queue.Push(Frame(1), {}));
  ASSERT_EQ(sink.Entered.get_future().wait_for(5s), std::future_status::ready);
  ASSERT_TRUE(queue.Push(Frame(2), {}));
  ASSERT_TRUE(queue.Push(Frame(3), {}));
  auto aborting = std::async(std::launch::async, [&] { queue.Abort(); });
  // Abort drops frames 2 and 3 at once, then waits for the frame in the encoder.
  EXPECT_EQ(aborting.wait_for(200ms), std::future_status::timeout);
  sink.Release.set_value();
  ASSERT_EQ(aborting.wait_for(5s), std::future_status::ready);
  // Frame 1 was already in the encoder, so it is finished and recorded.
  EXPECT_EQ(sink.Seen, (std::vector<int>{1}));
  EXPECT_FALSE(queue.Push(Frame(4), {}));
}

}  // namespace
