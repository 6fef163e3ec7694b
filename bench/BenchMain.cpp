// Benchmark main: an offscreen application object, then Google Benchmark with a reporter that
// also prints each declared pair's ratio (bench/Peers.h).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "Peers.h"
#include "platform/core/PictureHeap.h"

namespace {

std::vector<std::pair<std::string, std::string>>& Pairs() {
  static std::vector<std::pair<std::string, std::string>> pairs;
  return pairs;
}

// The console output as usual, plus each run's real time per iteration kept by name.
std::vector<std::pair<std::string, std::function<void(const std::string&)>>>& ChildModes() {
  static std::vector<std::pair<std::string, std::function<void(const std::string&)>>> modes;
  return modes;
}

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
        FTimes[Name(r)] = r.real_accumulated_time / double(r.iterations) * 1e3;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [ours, peer] : Pairs()) {
      const auto a = FTimes.find(ours), b = FTimes.find(peer);
      if (b == FTimes.end() && a != FTimes.end()) {
        std::printf("%-44s %10.2f ms   peer %s not run (filtered out, or not installed)\n", ours.c_str(), a->second,
                    peer.c_str());
        continue;
      }
      if (a == FTimes.end() || b == FTimes.end()) continue;
      if (!header) {
        std::printf("\n%-44s %10s   %-40s %10s %8s\n", "ours", "ms", "peer", "ms", "ratio");
        header = true;
      }
      std::printf("%-44s %10.2f   %-40s %10.2f %8.2f\n", ours.c_str(), a->second, peer.c_str(), b->second,
                  a->second / b->second);
    }
    std::fflush(stdout);
  }

 private:
  // The name as registered: without the "/real_time" or "/manual_time" the run appends.
  static std::string Name(const Run& r) {
    std::string n = r.benchmark_name();
    for (const std::string suffix : {"/real_time", "/manual_time"})
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        n.resize(n.size() - suffix.size());
    return n;
  }
  std::map<std::string, double> FTimes;
};

}  // namespace

bool ComparePeers(const std::string& ours, const std::string& peer) {
  Pairs().emplace_back(ours, peer);
  return true;
}

bool RegisterChildMode(const std::string& variable, std::function<void(const std::string&)> fn) {
  ChildModes().emplace_back(variable, std::move(fn));
  return true;
}

int main(int argc, char** argv) {
  // As the program does: freed pictures stay in the heap for the next ones.
  KeepFreedPicturesInHeap();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // As the program does: Qt's contexts share with the global one, so a presenter can show the
  // animator's textures (the on-screen benchmarks under xvfb-run).
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  for (const auto& [variable, fn] : ChildModes())
    if (const char* value = std::getenv(variable.c_str())) {
      fn(value);
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
