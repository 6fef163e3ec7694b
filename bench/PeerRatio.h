#pragma once
// Runs our code and its peer on the same work within one benchmark iteration and reports both
// times and their ratio (ours / peer), so the two always meet the same machine state.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// The counters every ours-beside-peer benchmark reports: both times per iteration in
// milliseconds, and ours / peer. The totals are seconds over all iterations.
inline void ReportPair(benchmark::State& state, double oursTotal, double peerTotal) {
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursTotal / n * 1e3;
  state.counters["peer_ms"] = peerTotal / n * 1e3;
  state.counters["ratio"] = peerTotal > 0 ? oursTotal / peerTotal : 0;
}

// ours and peer each do one full round of the work; reset (untimed) restores the inputs.
inline void RunAgainstPeer(benchmark::State& state, const std::function<void()>& ours,
                           const std::function<void()>& peer, const std::function<void()>& reset = {}) {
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
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (reset) reset();
  }
  ReportPair(state, oursSec, peerSec);
}

// The same, with the two taking turns at going first: for work that allocates much right after
// an untimed reset, whichever runs first pays for the fresh memory, and a fixed order would bill
// that to one side only. Each side times itself and returns the seconds its measured part took,
// so that set-up and tear-down around it stay out of the figures.
// Between (untimed) runs after whichever side went first, for work that leaves something running
// which must not slow the other side: the other side then meets the machine as the first did.
inline void RunAgainstPeerAlternatingTimed(benchmark::State& state, const std::function<double()>& ours,
                                           const std::function<double()>& peer, const std::function<void()>& reset = {},
                                           const std::function<void()>& between = {}) {
  double oursSec = 0, peerSec = 0;
  bool oursFirst = true;
  std::vector<double> ratios;
  for (auto _ : state) {
    double o = 0, p = 0;
    if (oursFirst) {
      o = ours();
      if (between) between();
      p = peer();
    } else {
      p = peer();
      if (between) between();
      o = ours();
    }
    oursFirst = !oursFirst;
    oursSec += o;
    peerSec += p;
    if (p > 0) ratios.push_back(o / p);
    state.SetIterationTime(o);
    if (reset) reset();
  }
  ReportPair(state, oursSec, peerSec);
  // Each pair ran back to back, so its own ratio shares the machine's moment; the median of
  // those is what a loaded machine disturbs least.
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
  }
}

// The same, each side timed whole.
inline void RunAgainstPeerAlternating(benchmark::State& state, const std::function<void()>& ours,
                                      const std::function<void()>& peer, const std::function<void()>& reset,
                                      const std::function<void()>& between = {}) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [](const std::function<void()>& work) {
    return [&work] {
      const auto t0 = Clock::now();
      work();
      return std::chrono::duration<double>(Clock::now() - t0).count();
    };
  };
  RunAgainstPeerAlternatingTimed(state, timed(ours), timed(peer), reset, between);
}

}  // namespace bench
