#pragma once
// The player's clock: a precise periodic timer on the user-interface thread whose ticks reach
// OnTimer only while the lock is off and a full interval has passed since the lock last
// changed, so ticks stay at least one interval apart however long a tick's work takes. Times
// come from the injectable clock.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "platform/core/Clock.h"

class TSystemTimer : public QObject {
 public:
  explicit TSystemTimer(IClock& Clock = SystemClock(), QObject* Parent = nullptr);
  ~TSystemTimer() override;

  int Interval() const { return FInterval; }
  // Takes effect at the next start.
  void SetInterval(int Value) { FInterval = Value; }
  bool Enabled() const { return FTimer.isActive(); }
  void SetEnabled(bool Value);
  bool Lock() const { return FLock; }
  // Records the time of the change, then sets the lock.
  void SetLock(bool Value);

  std::function<void(QObject* Sender)> OnTimer;

  // One tick of the timer (public so tests can tick by hand).
  void HandleTick();

 private:
  IClock& FClock;
  QTimer FTimer;
  bool FLock = false;
  int FInterval = 50;
  int64_t FLastLockTime = 0;
};
