#pragma once
// Splits work on rows over a few threads: fn(rowFrom, rowTo) runs on disjoint ranges covering
// [0, rows). Small jobs stay on the calling thread; without a thread to be had the caller does
// the chunk itself. fn must be safe to run concurrently on different rows.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

template <typename Fn>
void ParallelRows(int32_t rows, int64_t workPerRow, Fn fn, unsigned maxThreads = 8) {
  const int64_t total = int64_t(rows) * workPerRow;
  // Asked once: the C library reads the system's processor list on every call.
  static const unsigned cores = std::thread::hardware_concurrency();
  int32_t threads = int32_t(std::min<unsigned>(std::max(1u, cores), maxThreads));
  threads = int32_t(std::min<int64_t>(threads, std::max<int64_t>(1, total / (1 << 18))));
  threads = std::min(threads, rows);
  if (threads <= 1) {
    if (rows > 0) fn(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(size_t(threads - 1));
  const int32_t chunk = (rows + threads - 1) / threads;
  for (int32_t t = 1; t < threads; ++t) {
    const int32_t a = t * chunk, b = std::min(rows, a + chunk);
    if (a >= b) continue;
    try {
      pool.emplace_back(fn, a, b);
    } catch (const std::system_error&) {
      fn(a, b);
    }
  }
  fn(0, std::min(rows, chunk));
  for (auto& th : pool) th.join();
}
