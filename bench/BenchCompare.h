#pragma once
// The benchmarks' one way of running ours beside a peer (bench/PeerRatio.h), for callers that
// pass plain callables and need no reset between rounds.
#include "PeerRatio.h"

namespace bench {

template <class Ours, class Peer>
void Compare(benchmark::State& state, Ours ours, Peer peer) {
  RunAgainstPeer(state, ours, peer);
}

}  // namespace bench
