/*
 * Reads std::chrono::steady_clock, cut to whole milliseconds, through one shared object that is
 * built on the first call.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace {
class TSystemClock final : public IClock {
 public:
  int64_t NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};
}  // namespace

IClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}
