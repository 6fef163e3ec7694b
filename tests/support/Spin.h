#pragma once
// Waiting in tests for what arrives through the event loop (timers, queued signals, another
// thread's work), never by sleeping a fixed time and hoping.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace fixtures {

// Runs the event loop until cond holds or timeoutMs have passed; whether it held.
inline bool SpinUntil(const std::function<bool()>& cond, int timeoutMs = 2000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs the event loop for ms milliseconds: for checking that something does not happen.
inline void SpinFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace fixtures
