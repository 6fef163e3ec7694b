// The video converter. Encoding 300 pre-rendered 1280 x 720 frames with TVideoEncoder beside the
// ffmpeg tool encoding the same raw frames with the same settings (H.264 medium, CRF 20,
// yuv420p, AAC 192 kb/s, index at the front) in the same run, less the tool's own start and
// input; the counters give frames per second for both and the ratio (ours / tool, time). Then a whole 10-slide
// conversion with transitions and pan and zoom, in frames per second and against the show's own length.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <vector>

#include "PeerRatio.h"
#include "export/converter/ConvertOptions.h"
#include "export/converter/Converter.h"
#include "export/converter/VideoEncoder.h"
#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "imaging/FontManager.h"
#include "platform/gfx/Bitmap32.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"

namespace {

constexpr int kW = 1280, kH = 720, kFps = 30, kFrames = 300;

// A detailed picture panned across: what a slideshow's frames look like to the encoder.
std::vector<std::vector<uint8_t>> MakeFrames() {
  const int bigW = kW + kFrames * 2, bigH = kH + 200;
  std::vector<uint8_t> big(size_t(bigW) * size_t(bigH) * 4);
  for (int y = 0; y < bigH; ++y)
    for (int x = 0; x < bigW; ++x) {
      uint8_t* p = &big[(size_t(y) * size_t(bigW) + size_t(x)) * 4];
      const double v = std::sin(x * 0.05) * std::cos(y * 0.03);
      p[0] = uint8_t(128 + 100 * v);
      p[1] = uint8_t((x ^ y) & 0xFF);
      p[2] = uint8_t((x * 3 + y) / 7 & 0xFF);
      p[3] = 255;
    }
  std::vector<std::vector<uint8_t>> frames(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    frames[size_t(f)].resize(size_t(kW) * kH * 4);
    const int ox = f * 2, oy = (f / 3) % 200;
    for (int y = 0; y < kH; ++y)
      std::memcpy(&frames[size_t(f)][size_t(y) * kW * 4], &big[(size_t(y + oy) * size_t(bigW) + size_t(ox)) * 4],
                  size_t(kW) * 4);
  }
  return frames;
}

// Runs the ffmpeg tool to the end; its wall seconds, or -1 when it cannot start.
double RunTool(const QStringList& args) {
  const auto t0 = std::chrono::steady_clock::now();
  QProcess tool;
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.start("ffmpeg", args);
  if (!tool.waitForStarted()) return -1;
  tool.waitForFinished(-1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The tool reads the frames from a file made before the loop (in the page cache, not through a
// pipe from us), and the same command with a null output instead of the encoders (its start,
// the file read and the demuxing) is timed beside it: peer_encode_ms is the tool's time less that
// floor, the work ours does, and ratio_encode ours / that. Both sides take turns going first.
void BM_EncodeFramesAgainstFfmpeg(benchmark::State& state) {
  QTemporaryDir dir;
  const auto frames = MakeFrames();
  const int64_t samplesPerFrame = 48000 / kFps;
  const std::vector<float> silence(size_t(samplesPerFrame) * 2, 0.0f);
  const QString ours = dir.path() + "/ours.mp4", peer = dir.path() + "/peer.mp4", raw = dir.path() + "/frames.bgra";
  {
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the raw frames");
      return;
    }
    for (const auto& fr : frames) f.write(reinterpret_cast<const char*>(fr.data()), qsizetype(fr.size()));
  }
  const QStringList input{"-y",
                          "-v",
                          "error",
                          "-f",
                          "rawvideo",
                          "-pix_fmt",
                          "bgra",
                          "-s",
                          "1280x720",
                          "-r",
                          "30",
                          "-i",
                          raw,
                          "-f",
                          "lavfi",
                          "-i",
                          "anullsrc=r=48000:cl=stereo",
                          "-frames:v",
                          "300",
                          "-t",
                          "10"};
  const QStringList encode{"-c:v", "libx264", "-preset", "medium", "-crf",      "20",         "-pix_fmt", "yuv420p",
                           "-c:a", "aac",     "-b:a",    "192k",   "-movflags", "+faststart", peer};
  const QStringList floor{"-f", "null", "-"};
  // Warm the page cache and the tool's libraries before anything is timed.
  if (RunTool(input + floor) < 0) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  double floorSec = 0;
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        TVideoEncoder encoder;
        QString error;
        if (!encoder.Open(ours, Mp4Settings(TPoint(kW, kH), kFps, QString()), error)) {
          state.SkipWithError(error.toUtf8().constData());
          return;
        }
        for (const auto& f : frames) {
          encoder.AddFrame(f.data(), kW * 4);
          encoder.AddSound(silence.data(), samplesPerFrame);
        }
        if (!encoder.Finish(error)) state.SkipWithError(error.toUtf8().constData());
      },
      [&] { RunTool(input + encode); },
      [&] {
        floorSec += RunTool(input + floor);
        QFile::remove(ours);
        QFile::remove(peer);
      });
  const double floorMs = floorSec / double(state.iterations()) * 1e3;
  const double peerEncodeMs = state.counters["peer_ms"] - floorMs;
  state.counters["peer_floor_ms"] = floorMs;
  state.counters["peer_encode_ms"] = peerEncodeMs;
  state.counters["ratio_encode"] = peerEncodeMs > 0 ? state.counters["ours_ms"] / peerEncodeMs : 0;
  state.counters["ours_fps"] = kFrames / (state.counters["ours_ms"] / 1e3);
  state.counters["peer_fps"] = kFrames / (peerEncodeMs / 1e3);
}
BENCHMARK(BM_EncodeFramesAgainstFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

void BM_ConvertTenSlideShow(benchmark::State& state) {
  QTemporaryDir dir;
  CreateFontManager();
  InitCaptionMacros();
  TSlideShow& show = SlideShow();
  show.NewProject();
  show.ScreenProportion = sp16_9;
  for (int i = 0; i < 10; ++i) {
    TBitmap32 photo(1600, 900);
    for (int y = 0; y < 900; ++y)
      for (int x = 0; x < 1600; ++x)
        photo.Bits()[size_t(y) * 1600 + size_t(x)] =
            Color32(uint8_t(x * 255 / 1600), uint8_t((x ^ (y + i * 40)) & 0xFF), uint8_t(y * 255 / 900));
    const QString name = dir.path() + QString("/photo%1.jpg").arg(i);
    SaveBitmap32ToFile(photo, name);
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = name;
    image->EffectsObject().IsDefault = false;
    image->EffectsObject().PanZoomEnabled = true;
    image->EffectsObject().PanValueX = (i % 2) ? 10 : -10;
    image->EffectsObject().ZoomValue = 20;
    slide->AddObject(std::move(image));
    slide->SetEffectIndex(i % 45);
    slide->EffectMask = -1;
    slide->TimeDelay = 2000;
    slide->EffectDelay = 1000;
    show.AddSlide(std::move(slide), false);
  }
  const QString project = dir.path() + "/show.vnp";
  show.SaveToFile(project);
  const QString error0 = LoadConvertProject(project);
  if (!error0.isEmpty()) {
    state.SkipWithError(error0.toUtf8().constData());
    return;
  }
  const int64_t durationMs = show.GetDurationShow(-1);
  TConvertOptions options;
  options.Project = project;
  options.Batch = true;
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    QString error;
    if (ConvertShow(options, dir.path() + "/show.mp4", {}, error) != crDone)
      state.SkipWithError(error.toUtf8().constData());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double perRun = seconds / double(state.iterations());
  state.counters["fps"] = double(FrameCount(durationMs, kFps)) / perRun;
  state.counters["x_realtime"] = (double(durationMs) / 1000.0) / perRun;
  show.NewProject();
}
BENCHMARK(BM_ConvertTenSlideShow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
