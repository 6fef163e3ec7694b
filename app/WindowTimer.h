#pragma once
// A window timer that reads the injectable clock: it fires when it is enabled and its interval
// has passed on that clock, then again every interval until it is switched off. The toolkit's
// timer only wakes it; whether the time has come is the clock's answer, so tests move a manual
// clock and poll.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class IClock;

class TWindowTimer : public QObject {
  Q_OBJECT

 public:
  TWindowTimer(QObject* Parent, const QString& Name, int Interval, IClock& Clock);

  int Interval() const { return FInterval; }
  bool Enabled() const { return FEnabled; }
  // Switching on (again) starts a whole interval from now.
  void SetEnabled(bool Value);
  void SetClock(IClock& Clock);

  std::function<void()> OnTimer;

  // Fires when the interval has passed; true when it fired.
  bool Poll();
  // Fires now, as if the interval had passed (nothing when switched off).
  bool Fire();

 private:
  void Arm();

  IClock* FClock;
  QTimer FWake;
  int FInterval;
  bool FEnabled = false;
  int64_t FStartedAt = 0;
};
