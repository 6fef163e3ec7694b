#pragma once
// The benchmarks' one way of running ours beside a peer: each iteration runs both on the same
// prepared input; the counters give their times and the ratio (ours / peer).
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

template <class Ours, class Peer>
void Compare(benchmark::State& state, Ours ours, Peer peer) {
  using Clock = std::chrono::steady_clock;
  double oursSec = 0, peerSec = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    peer();
    const auto t2 = Clock::now();
    oursSec += std::chrono::duration<double>(t1 - t0).count();
    peerSec += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursSec / n * 1000;
  state.counters["peer_ms"] = peerSec / n * 1000;
  state.counters["ratio"] = peerSec > 0 ? oursSec / peerSec : 0;
}

}  // namespace bench
