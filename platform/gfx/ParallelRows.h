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
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Hands out the rows [0, rows) in blocks, one block at a time, so that a thread the system
// holds back delays only the block it has.
class TRowBlocks {
 public:
  TRowBlocks(int32_t rows, int32_t block) : FRows(rows), FBlock(std::max(block, 1)) {}
  bool Take(int32_t& from, int32_t& to) {
    from = FNext.fetch_add(FBlock, std::memory_order_relaxed);
    if (from >= FRows) return false;
    to = std::min(FRows, from + FBlock);
    return true;
  }

 private:
  const int32_t FRows, FBlock;
  std::atomic<int32_t> FNext{0};
};

// Hands out the rows [0, rows) as one band per worker, for work that carries something from a
// row to the next (rows already read, say): each worker runs through its own band in order, a
// block at a time, and when that is done takes over the second half of what is left of the
// fullest band. So a worker the system holds back has its rows taken, and the bands are
// entered afresh only as often as that happens.
class TRowBands {
 public:
  TRowBands(int32_t rows, int32_t bands, int32_t block)
      : FCount(std::max(bands, 1)), FBlock(std::max(block, 1)), FBands(new TBand[size_t(std::max(bands, 1))]) {
    for (int32_t i = 0; i < FCount; ++i)
      FBands[size_t(i)].Range.store(
          Pack(int32_t(int64_t(rows) * i / FCount), int32_t(int64_t(rows) * (i + 1) / FCount)),
          std::memory_order_relaxed);
  }
  // A worker's own band: each worker calls this once, first.
  int32_t Join() { return std::min(FJoined.fetch_add(1, std::memory_order_relaxed), FCount - 1); }
  bool Take(int32_t band, int32_t& from, int32_t& to) {
    for (;;) {
      std::atomic<uint64_t>& own = FBands[size_t(band)].Range;
      uint64_t r = own.load(std::memory_order_acquire);
      while (Front(r) < End(r)) {
        const int32_t next = std::min(End(r), Front(r) + FBlock);
        if (own.compare_exchange_weak(r, Pack(next, End(r)), std::memory_order_acq_rel)) {
          from = Front(r);
          to = next;
          return true;
        }
      }
      if (!Steal(band)) return false;
    }
  }

 private:
  struct alignas(64) TBand {
    std::atomic<uint64_t> Range{0};  // front | end << 32
  };
  static uint64_t Pack(int32_t front, int32_t end) {
    return uint64_t(uint32_t(front)) | (uint64_t(uint32_t(end)) << 32);
  }
  static int32_t Front(uint64_t r) { return int32_t(uint32_t(r)); }
  static int32_t End(uint64_t r) { return int32_t(uint32_t(r >> 32)); }
  // Moves the second half of the fullest band to `band` (empty); false when all are empty.
  bool Steal(int32_t band) {
    for (;;) {
      int32_t victim = -1, most = 0;
      for (int32_t i = 0; i < FCount; ++i) {
        const uint64_t r = FBands[size_t(i)].Range.load(std::memory_order_acquire);
        if (End(r) - Front(r) > most) {
          most = End(r) - Front(r);
          victim = i;
        }
      }
      if (victim < 0) return false;
      std::atomic<uint64_t>& range = FBands[size_t(victim)].Range;
      uint64_t r = range.load(std::memory_order_acquire);
      const int32_t left = End(r) - Front(r);
      if (left <= 0) continue;
      // A last block is not worth splitting: take it whole.
      const int32_t mid = left <= FBlock ? Front(r) : Front(r) + left / 2;
      if (!range.compare_exchange_strong(r, Pack(Front(r), mid), std::memory_order_acq_rel)) continue;
      FBands[size_t(band)].Range.store(Pack(mid, End(r)), std::memory_order_release);
      return true;
    }
  }
  const int32_t FCount, FBlock;
  std::unique_ptr<TBand[]> FBands;
  std::atomic<int32_t> FJoined{0};
};

// A cap on the threads of every row split (0: none), so that a measurement can hold our side to
// the threads its peer has.
inline std::atomic<int32_t> GRowThreadCap{0};
inline void SetRowThreads(int32_t count) { GRowThreadCap.store(std::max(count, 0), std::memory_order_relaxed); }

// How many threads `rows` rows of workPerRow each deserve, at most `limit` (0: one per core).
inline int32_t RowThreads(int32_t rows, int64_t workPerRow, int32_t limit) {
  const int64_t total = int64_t(rows) * workPerRow;
  int32_t threads = limit > 0 ? limit : int32_t(std::max(1u, std::thread::hardware_concurrency()));
  if (const int32_t cap = GRowThreadCap.load(std::memory_order_relaxed); cap > 0) threads = std::min(threads, cap);
  threads = int32_t(std::min<int64_t>(threads, std::max<int64_t>(1, total / (1 << 18))));
  return std::min(threads, rows);
}

// Runs work() on `threads` threads, this one included, and returns when all are done. The
// helpers come from Qt's global pool, whose threads are already running; from inside that pool,
// plain threads are started instead, so that the pool never waits on itself. Fewer may run
// when no more threads are to be had: the work must then share itself out. An exception from
// any share, this thread's included, is passed on only once every helper is done, since the
// helpers use this frame and the caller's; the first one thrown wins.
template <typename Work>
void RunOnThreads(int32_t threads, Work& work) {
  if (threads <= 1) {
    work();
    return;
  }
  std::exception_ptr failure;
  std::mutex failureLock;
  auto share = [&]() noexcept {
    try {
      work();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool && !pool->contains(QThread::currentThread())) {
    QSemaphore done;
    int helpers = 0;
    for (int32_t t = 1; t < threads; ++t) {
      if (!pool->tryStart([&] {
            share();
            done.release();
          }))
        break;  // the pool is busy: the helpers started share the work
      ++helpers;
    }
    share();
    done.acquire(helpers);
  } else {
    std::vector<std::thread> own;
    own.reserve(size_t(threads - 1));
    for (int32_t t = 1; t < threads; ++t) {
      try {
        own.emplace_back(share);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there share the work
      }
    }
    share();
    for (auto& th : own) th.join();
  }
  if (failure) std::rethrow_exception(failure);
}

// Runs worker(blocks) on one thread per core (or Limit, when above 0) when the work is large, else
// once on this thread; each worker takes blocks of rows (at least minBlock) until none are left.
template <typename Worker>
void ParallelRowBlocks(int32_t rows, int64_t workPerRow, int32_t limit, Worker worker, int32_t minBlock = 8) {
  const int32_t threads = RowThreads(rows, workPerRow, limit);
  TRowBlocks blocks(rows, threads <= 1 ? rows : std::max(minBlock, rows / (threads * 2)));
  auto work = [&] { worker(blocks); };
  RunOnThreads(threads, work);
}

// The same with bands (see TRowBands): worker(bands, band) takes rows by bands.Take(band, ...).
template <typename Worker>
void ParallelRowBands(int32_t rows, int64_t workPerRow, int32_t limit, Worker worker, int32_t block = 4) {
  const int32_t threads = RowThreads(rows, workPerRow, limit);
  TRowBands bands(rows, threads, block);
  auto work = [&] { worker(bands, bands.Join()); };
  RunOnThreads(threads, work);
}

// fn(rowFrom, rowTo) on disjoint ranges covering [0, rows), at most MaxThreads at once.
template <typename Fn>
void ParallelRows(int32_t rows, int64_t workPerRow, Fn fn, unsigned maxThreads = 8) {
  if (rows <= 0) return;
  ParallelRowBlocks(rows, workPerRow, int32_t(maxThreads), [&](TRowBlocks& blocks) {
    for (int32_t from, to; blocks.Take(from, to);) fn(from, to);
  });
}
