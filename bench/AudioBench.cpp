// The audio player's costs on a 5-minute MP3: opening it and reading its length (what adding a
// music track costs), and decoding it to PCM, as a multiple of real time.
#include "audio/BassPlayer.h"
#include "platform/audio/AudioDecoder.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr double kSeconds = 300;

// Made once per run with the ffmpeg tool; empty when the tool is missing or fails.
const QString& FiveMinuteMp3() {
  static std::unique_ptr<QTemporaryDir> dir;
  static QString file;
  if (dir) return file;
  dir = std::make_unique<QTemporaryDir>();
  const QString tool = QStandardPaths::findExecutable("ffmpeg");
  if (tool.isEmpty() || !dir->isValid()) return file;
  const QString out = dir->filePath("five-minutes.mp3");
  QProcess p;
  p.start(tool, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                 "aevalsrc='0.3*sin(2*PI*440*t)+0.2*sin(2*PI*(300+200*sin(t))*t)|0.3*sin(2*PI*660*t)':s=44100:d=" +
                     QString::number(kSeconds),
                 "-b:a", "192k", out});
  if (p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
      QFileInfo(out).size() > 0)
    file = out;
  return file;
}

void BM_OpenMp3AndReadLength(benchmark::State& state) {
  const QString& file = FiveMinuteMp3();
  if (file.isEmpty()) {
    state.SkipWithError("no ffmpeg tool to make the MP3");
    return;
  }
  TBassPlayer player;
  if (!player.Init()) {
    state.SkipWithError("no audio output");
    return;
  }
  player.SetFileName(file);
  int64_t length = 0;
  for (auto _ : state) {
    if (player.Open() == 0) {
      state.SkipWithError("the MP3 did not open");
      return;
    }
    length = player.Length();
    benchmark::DoNotOptimize(length);
    player.Close();
  }
  state.counters["opens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["length_ms"] = double(length);
}
BENCHMARK(BM_OpenMp3AndReadLength)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3ToPcm(benchmark::State& state) {
  const QString& file = FiveMinuteMp3();
  if (file.isEmpty()) {
    state.SkipWithError("no ffmpeg tool to make the MP3");
    return;
  }
  std::vector<float> buf(size_t(8192) * TAudioDecoder::Channels);
  int64_t frames = 0;
  for (auto _ : state) {
    TAudioDecoder d;
    if (d.Open(file, 44100) != 0) {
      state.SkipWithError("the MP3 did not open");
      return;
    }
    for (int64_t n; (n = d.Read(buf.data(), 8192)) > 0;) frames += n;
    benchmark::DoNotOptimize(buf.data());
  }
  // Seconds of sound decoded per second: the multiple of real time.
  state.counters["xRealTime"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3ToPcm)->Unit(benchmark::kMillisecond);

}  // namespace
