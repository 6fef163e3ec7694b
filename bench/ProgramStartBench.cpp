// `varnett` with empty settings from its start to the first paint of its window, against a
// bare QMainWindow program doing the same, both started as processes on the same X display
// (run under xvfb-run). Each start gets fresh, empty settings and data folders.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/PeerRatio.h"

namespace {

// Seconds from the start of Program until it tells of its first paint; -1 when it failed.
double TimeToFirstPaint(const QString& Program) {
  QTemporaryDir Home;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.path() + QStringLiteral("/config"));
  Env.insert(QStringLiteral("XDG_DATA_HOME"), Home.path() + QStringLiteral("/data"));
  Env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  Env.insert(QStringLiteral("VARNETT_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
  QProcess P;
  P.setProcessEnvironment(Env);
  P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer T;
  T.start();
  P.start(Program, {});
  double Seconds = -1;
  while (P.waitForReadyRead(60000)) {
    if (P.readAllStandardOutput().contains("first-paint")) {
      Seconds = double(T.nsecsElapsed()) / 1e9;
      break;
    }
  }
  // Its end is not part of the time.
  if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) return -1;
  return Seconds;
}

void BM_ProgramFirstPaint(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    state.SkipWithError("needs an X display: run under xvfb-run");
    return;
  }
  const QString Bin = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  const QString Ours = Bin + QStringLiteral("varnett"), Peer = Bin + QStringLiteral("bench_peer_bare_window");
  // One start of each first, so neither pays for the disk cache alone.
  if (TimeToFirstPaint(Ours) < 0 || TimeToFirstPaint(Peer) < 0) {
    state.SkipWithError("a program did not start and paint");
    return;
  }
  double OursTotal = 0, PeerTotal = 0;
  for (auto _ : state) {
    const double O = TimeToFirstPaint(Ours);
    const double P = TimeToFirstPaint(Peer);
    OursTotal += O;
    PeerTotal += P;
    state.SetIterationTime(O);
  }
  bench::ReportPair(state, OursTotal, PeerTotal);
}
BENCHMARK(BM_ProgramFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
