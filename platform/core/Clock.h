#pragma once
// The one clock every timer of the program reads: steady milliseconds since an arbitrary start.
// Tests hand a TManualClock to the timer under test and move time by hand.

#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  virtual int64_t NowMs() const = 0;
};

// The process's steady clock; never goes back, unaffected by changes of the wall clock.
IClock& SystemClock();

// A clock that stands still until told: Advance() moves it forward, Set() puts it anywhere.
class TManualClock : public IClock {
 public:
  explicit TManualClock(int64_t startMs = 0) : FNow(startMs) {}
  int64_t NowMs() const override { return FNow; }
  void Advance(int64_t ms) { FNow += ms; }
  void Set(int64_t ms) { FNow = ms; }

 private:
  int64_t FNow;
};
