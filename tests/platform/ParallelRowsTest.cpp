// The row splitter's threads and failures: whichever share throws, every helper has finished
// before the exception leaves, and the first exception thrown is the one passed on.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/gfx/ParallelRows.h"

namespace {

struct TOutcome {
  int Entered = 0;
  int FinishedBeforeReturn = 0;
  std::string Message;
};

// Four shares; the calling thread's throws once a helper has started, while the helpers still
// work. helperThrowsFirst: one helper throws before the caller does.
TOutcome RunWithThrowingCaller(bool helperThrowsFirst) {
  TOutcome out;
  std::atomic<int> entered{0}, finished{0};
  std::atomic<bool> helperThrew{false};
  const std::thread::id caller = std::this_thread::get_id();
  auto work = [&] {
    if (std::this_thread::get_id() == caller) {
      while (entered.load() == 0) std::this_thread::yield();
      if (helperThrowsFirst) {
        while (!helperThrew.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the helper's is caught first
      }
      throw std::runtime_error("caller");
    }
    const int me = entered.fetch_add(1);
    if (helperThrowsFirst && me == 0) {
      helperThrew = true;
      finished.fetch_add(1);
      throw std::runtime_error("helper");
    }
    // Long enough that a caller leaving at once would leave before this ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    finished.fetch_add(1);
  };
  try {
    RunOnThreads(4, work);
  } catch (const std::runtime_error& e) {
    out.Message = e.what();
  }
  out.FinishedBeforeReturn = finished.load();
  out.Entered = entered.load();
  return out;
}

}  // namespace

TEST(ParallelRowsTest, AThrowingShareWaitsForEveryHelperThenPassesTheFirstOn) {
  for (const bool helperFirst : {false, true}) {
    // From an ordinary thread (helpers from the pool) and from inside the pool (own threads).
    const TOutcome outside = RunWithThrowingCaller(helperFirst);
    EXPECT_GE(outside.Entered, 1);
    EXPECT_EQ(outside.FinishedBeforeReturn, outside.Entered) << helperFirst;
    EXPECT_EQ(outside.Message, helperFirst ? "helper" : "caller");

    TOutcome inside;
    std::atomic<bool> done{false};
    QThreadPool::globalInstance()->start([&] {
      inside = RunWithThrowingCaller(helperFirst);
      done = true;
    });
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(done.load());
    EXPECT_EQ(inside.Entered, 3);
    EXPECT_EQ(inside.FinishedBeforeReturn, 3) << helperFirst;
    EXPECT_EQ(inside.Message, helperFirst ? "helper" : "caller");
  }
}

TEST(ParallelRowsTest, RowsAreCoveredOnceWhateverTheThreads) {
  for (const int32_t rows : {1, 7, 1000}) {
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    ParallelRows(rows, int64_t(1) << 20, [&](int32_t from, int32_t to) {
      for (int32_t y = from; y < to; ++y) seen[size_t(y)].fetch_add(1);
    });
    for (int32_t y = 0; y < rows; ++y) EXPECT_EQ(seen[size_t(y)].load(), 1) << rows << " " << y;
  }
}
