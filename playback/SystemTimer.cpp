/*
 * Passes a Qt timer's ticks on to OnTimer, except while locked and for one interval after the last
 * lock change.
 */
#include "playback/SystemTimer.h"

TSystemTimer::TSystemTimer(IClock& Clock, QObject* Parent) : QObject(Parent), FClock(Clock) {
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] { HandleTick(); });
}

TSystemTimer::~TSystemTimer() { FTimer.stop(); }

void TSystemTimer::SetEnabled(bool Value) {
  if (Value == Enabled()) return;
  if (Value) {
    FTimer.start(FInterval);
  } else {
    FTimer.stop();
  }
}

void TSystemTimer::SetLock(bool Value) {
  // Unlocking restamps the time too, so a tick due right after it is dropped.
  FLastLockTime = FClock.NowMs();
  FLock = Value;
}

void TSystemTimer::HandleTick() {
  if (OnTimer && !FLock && FClock.NowMs() - FLastLockTime >= FInterval) OnTimer(this);
}
