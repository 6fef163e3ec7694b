#include "app/WindowTimer.h"

#include <algorithm>

#include "platform/core/Clock.h"

TWindowTimer::TWindowTimer(QObject* Parent, const QString& Name, int Interval, IClock& Clock)
    : QObject(Parent), FClock(&Clock), FInterval(Interval) {
  setObjectName(Name);
  FWake.setSingleShot(true);
  connect(&FWake, &QTimer::timeout, this, [this] {
    if (!Poll()) Arm();
  });
}

void TWindowTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  if (!Value) {
    FWake.stop();
    return;
  }
  FStartedAt = FClock->NowMs();
  Arm();
}

void TWindowTimer::SetClock(IClock& Clock) {
  FClock = &Clock;
  if (FEnabled) SetEnabled(true);
}

void TWindowTimer::Arm() {
  if (!FEnabled) return;
  const int64_t Left = FStartedAt + FInterval - FClock->NowMs();
  // A clock that stands still (a test's) is asked again an interval later.
  FWake.start(int(std::clamp<int64_t>(Left > 0 ? Left : FInterval, 1, FInterval > 0 ? FInterval : 1)));
}

bool TWindowTimer::Poll() {
  if (!FEnabled || FClock->NowMs() - FStartedAt < FInterval) return false;
  return Fire();
}

bool TWindowTimer::Fire() {
  if (!FEnabled) return false;
  // The next period counts from this tick, as a repeating window timer's does.
  FStartedAt = FClock->NowMs();
  Arm();
  if (OnTimer) OnTimer();
  return true;
}
