#pragma once
// Splits work on rows over the cores. Small jobs stay on the calling thread; without a thread
// to be had, the threads there share the work. The work must be safe to run concurrently on
// different rows.

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Hands out the rows [0, rows) in blocks, one block at a time, so that a thread the system
// holds back delays only the block it has. With a share above 0 the blocks shrink as the rows
// run out (each the rest divided by the share, at least `block`): few blocks where starting one
// costs, and small ones last, so that the threads finish together.
class TRowBlocks {
 public:
  TRowBlocks(int32_t rows, int32_t block, int32_t share = 0)
      : FRows(rows), FBlock(std::max(block, 1)), FShare(std::max(share, 0)) {}
  bool Take(int32_t& from, int32_t& to) {
    int32_t size = FBlock;
    if (FShare == 0) {
      from = FNext.fetch_add(FBlock, std::memory_order_relaxed);
    } else {
      from = FNext.load(std::memory_order_relaxed);
      do {
        if (from >= FRows) return false;
        size = std::max(FBlock, (FRows - from) / FShare);
      } while (!FNext.compare_exchange_weak(from, from + size, std::memory_order_relaxed));
    }
    if (from >= FRows) return false;
    to = std::min(FRows, from + size);
    return true;
  }

 private:
  const int32_t FRows, FBlock, FShare;
  std::atomic<int32_t> FNext{0};
};

// Runs worker(blocks) on one thread per core (or Limit, when above 0) when the work is large, else
// once on this thread; each worker takes blocks of rows (at least minBlock) until none are left.
// Shrinking blocks (see TRowBlocks) suit work where a block's start costs. The helpers come
// from Qt's global pool, whose threads are already running; from inside that pool, plain
// threads are started instead, so that the pool never waits on itself.
template <typename Worker>
void ParallelRowBlocks(int32_t rows, int64_t workPerRow, int32_t limit, Worker worker, int32_t minBlock = 8,
                       bool shrinking = false) {
  const int64_t total = int64_t(rows) * workPerRow;
  int32_t threads = limit > 0 ? limit : int32_t(std::max(1u, std::thread::hardware_concurrency()));
  threads = int32_t(std::min<int64_t>(threads, std::max<int64_t>(1, total / (1 << 18))));
  threads = std::min(threads, rows);
  TRowBlocks blocks(rows,
                    threads <= 1 ? rows
                    : shrinking  ? minBlock
                                 : std::max(minBlock, rows / (threads * 2)),
                    threads > 1 && shrinking ? threads * 2 : 0);
  if (threads <= 1) {
    worker(blocks);
    return;
  }
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool && !pool->contains(QThread::currentThread())) {
    QSemaphore done;
    std::exception_ptr failure;
    std::mutex failureLock;
    int helpers = 0;
    for (int32_t t = 1; t < threads; ++t) {
      if (!pool->tryStart([&] {
            try {
              worker(blocks);
            } catch (...) {
              const std::lock_guard<std::mutex> lock(failureLock);
              failure = std::current_exception();
            }
            done.release();
          }))
        break;  // the pool is busy: the helpers started share the blocks
      ++helpers;
    }
    worker(blocks);
    done.acquire(helpers);
    if (failure) std::rethrow_exception(failure);
    return;
  }
  std::vector<std::thread> own;
  own.reserve(size_t(threads - 1));
  for (int32_t t = 1; t < threads; ++t) {
    try {
      own.emplace_back([&] { worker(blocks); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there share the blocks
    }
  }
  worker(blocks);
  for (auto& th : own) th.join();
}

// fn(rowFrom, rowTo) on disjoint ranges covering [0, rows), at most MaxThreads at once.
template <typename Fn>
void ParallelRows(int32_t rows, int64_t workPerRow, Fn fn, unsigned maxThreads = 8) {
  if (rows <= 0) return;
  ParallelRowBlocks(rows, workPerRow, int32_t(maxThreads), [&](TRowBlocks& blocks) {
    for (int32_t from, to; blocks.Take(from, to);) fn(from, to);
  });
}
