// The video converter. Encoding 300 pre-rendered 1280 x 720 frames with TVideoEncoder beside the
// ffmpeg tool encoding the same raw frames with the same settings (H.264 medium, CRF 20,
// yuv420p, AAC 192 kb/s, index at the front) in the same run, less the tool's own start and
// input; the counters give frames per second for both and the ratio (ours / tool, time). Then a whole 10-slide
// conversion with transitions and pan and zoom, in frames per second and against the show's own length.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "BenchSupport.h"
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

// A slide of one photo that zooms in and pans, to the left and to the right by turns.
std::unique_ptr<TSlide> PanZoomPhotoSlide(const QString& name, int i) {
  auto slide = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  image->FileName = name;
  image->EffectsObject().IsDefault = false;
  image->EffectsObject().PanZoomEnabled = true;
  image->EffectsObject().PanValueX = (i % 2) ? 10 : -10;
  image->EffectsObject().ZoomValue = 20;
  slide->AddObject(std::move(image));
  return slide;
}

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
        if (!encoder.Open(ours, Mp4Settings(TPoint{kW, kH}, kFps, QString()), error)) {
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
    auto slide = PanZoomPhotoSlide(name, i);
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

// The whole converter program beside one ffmpeg command making the same show: 20 photos of
// 6000 x 4000 (JPEG), each 2 s plus a 1 s dissolve through black into the next (the last into
// black), with pan and zoom, at 30 fps, H.264 medium CRF 20 yuv420p and silent AAC 192 kb/s.
// The tool decodes each photo once, scales it to fit the frame with room for the zoom, pans and
// zooms it with zoompan and joins the clips with xfade (fadeblack). Both are separate
// processes, taking turns; wall and processor time (user + system) and peak resident memory
// come from wait4, and the ratios are ours / tool.
struct TRun {
  double Wall = 0, Cpu = 0, PeakMb = 0;
  bool Ok = false;
};

extern "C" char** environ;

TRun Spawn(const QStringList& args) {
  std::vector<QByteArray> bytes;
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (auto& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  TRun run;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.PeakMb = double(usage.ru_maxrss) / 1024.0;
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

constexpr int kShowPhotos = 20, kPhotoW = 6000, kPhotoH = 4000, kShowMs = 2000, kFadeMs = 1000;

struct TShowFiles {
  QTemporaryDir Dir;
  QString Project;
  QStringList Photos;
  TShowFiles() {
    CreateFontManager();
    InitCaptionMacros();
    TSlideShow& show = SlideShow();
    show.NewProject();
    show.ScreenProportion = sp16_9;
    const TBitmap32 base = bench::PhotoLike(kPhotoW, kPhotoH);
    for (int i = 0; i < kShowPhotos; ++i) {
      // Each photo its own: the base picture with its colours changed.
      TBitmap32 photo = base;
      const uint32_t tint = uint32_t(i * 0x0B0007) & 0x00FFFFFFu;
      for (int64_t k = 0, n = int64_t(kPhotoW) * kPhotoH; k < n; ++k) photo.Bits()[k].argb ^= tint;
      const QString name = Dir.path() + QString("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
      SaveBitmap32ToFile(photo, name);
      Photos << name;
      auto slide = PanZoomPhotoSlide(name, i);
      slide->SetEffectIndex(0);
      slide->EffectMask = -1;
      slide->TimeDelay = kShowMs;
      slide->EffectDelay = kFadeMs;
      show.AddSlide(std::move(slide), false);
    }
    Project = Dir.path() + "/show.vnp";
    show.SaveToFile(Project);
    show.NewProject();
  }
};

TShowFiles& ShowFiles() {
  static TShowFiles files;
  return files;
}

// The tool's command for the same show at w x h.
QStringList FfmpegShow(const TShowFiles& files, int w, int h, const QString& out) {
  const int clipFrames = (kShowMs + 2 * kFadeMs) * kFps / 1000;  // its own time and both fades
  const int zw = w * 6 / 5, zh = h * 6 / 5;                      // room for a zoom of 1.2
  QStringList args{"ffmpeg", "-y", "-v", "error"};
  for (const QString& p : files.Photos) args << "-i" << p;
  args << "-f"
       << "lavfi"
       << "-i"
       << "anullsrc=r=48000:cl=stereo";
  QString graph;
  for (int i = 0; i < files.Photos.size(); ++i) {
    const QString panX = (i % 2) ? "(iw-iw/zoom)*on/%1" : "(iw-iw/zoom)*(1-on/%1)";
    graph += QString(
                 "[%1:v]scale=%2:%3:force_original_aspect_ratio=decrease,pad=%2:%3:(ow-iw)/2:(oh-ih)/2,"
                 "zoompan=z='1+0.2*on/%4':x='%5':y='(ih-ih/zoom)/2':d=%6:s=%7x%8:fps=%9,format=yuv420p[v%1];")
                 .arg(i)
                 .arg(zw)
                 .arg(zh)
                 .arg(clipFrames)
                 .arg(panX.arg(clipFrames))
                 .arg(clipFrames)
                 .arg(w)
                 .arg(h)
                 .arg(kFps);
  }
  // The first clip starts at its own time, without a fade in; each next fades in over the
  // previous one's last second; the last fades out into black.
  QString last = "v0";
  const double step = (kShowMs + kFadeMs) / 1000.0;
  for (int i = 1; i < files.Photos.size(); ++i) {
    const QString next = QString("x%1").arg(i);
    graph += QString("[%1][v%2]xfade=transition=fadeblack:duration=%3:offset=%4[%5];")
                 .arg(last)
                 .arg(i)
                 .arg(kFadeMs / 1000.0)
                 .arg(step * i)
                 .arg(next);
    last = next;
  }
  const double total = step * files.Photos.size();
  graph += QString("[%1]fade=t=out:st=%2:d=%3,trim=duration=%4[out]")
               .arg(last)
               .arg(total - kFadeMs / 1000.0)
               .arg(kFadeMs / 1000.0)
               .arg(total);
  args << "-filter_complex" << graph << "-map"
       << "[out]"
       << "-map" << QString("%1:a").arg(files.Photos.size()) << "-t" << QString::number(total) << "-c:v"
       << "libx264"
       << "-preset"
       << "medium"
       << "-crf"
       << "20"
       << "-pix_fmt"
       << "yuv420p"
       << "-c:a"
       << "aac"
       << "-b:a"
       << "192k"
       << "-movflags"
       << "+faststart" << out;
  return args;
}

void BM_ShowAgainstFfmpeg(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TShowFiles& files = ShowFiles();
  // VARNETT_BENCH_CONVERTER names another build of the program (an older one, to compare).
  const QString converter = qEnvironmentVariableIsSet("VARNETT_BENCH_CONVERTER")
                                ? qEnvironmentVariable("VARNETT_BENCH_CONVERTER")
                                : QCoreApplication::applicationDirPath() + "/vnptovideo";
  if (!QFileInfo(converter).isExecutable()) {
    state.SkipWithError("vnptovideo is not built");
    return;
  }
  const QString ours = files.Dir.path() + "/ours.mp4", peer = files.Dir.path() + "/peer.mp4";
  const QStringList oursArgs{
      converter, files.Project,        "--batch", "--output", ours, "--size", QString("%1x%2").arg(w).arg(h),
      "--fps",   QString::number(kFps)};
  const QStringList peerArgs = FfmpegShow(files, w, h, peer);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<TRun> o, p;
  bool oursFirst = true;
  for (auto _ : state) {
    TRun a, b;
    if (oursFirst) {
      a = Spawn(oursArgs);
      b = Spawn(peerArgs);
    } else {
      b = Spawn(peerArgs);
      a = Spawn(oursArgs);
    }
    oursFirst = !oursFirst;
    if (!a.Ok || !b.Ok) {
      state.SkipWithError(a.Ok ? "ffmpeg failed" : "vnptovideo failed");
      return;
    }
    state.SetIterationTime(a.Wall);
    o.push_back(a);
    p.push_back(b);
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  std::vector<double> wallRatio, cpuRatio, oWall, pWall, oCpu, pCpu;
  double oPeak = 0, pPeak = 0;
  for (size_t i = 0; i < o.size(); ++i) {
    wallRatio.push_back(o[i].Wall / p[i].Wall);
    cpuRatio.push_back(o[i].Cpu / p[i].Cpu);
    oWall.push_back(o[i].Wall);
    pWall.push_back(p[i].Wall);
    oCpu.push_back(o[i].Cpu);
    pCpu.push_back(p[i].Cpu);
    oPeak = std::max(oPeak, o[i].PeakMb);
    pPeak = std::max(pPeak, p[i].PeakMb);
  }
  state.counters["ours_wall_s"] = median(oWall);
  state.counters["peer_wall_s"] = median(pWall);
  state.counters["ours_cpu_s"] = median(oCpu);
  state.counters["peer_cpu_s"] = median(pCpu);
  state.counters["wall_ratio"] = median(wallRatio);
  state.counters["cpu_ratio"] = median(cpuRatio);
  state.counters["ours_peak_mb"] = oPeak;
  state.counters["peer_peak_mb"] = pPeak;
  state.counters["peak_ratio"] = pPeak > 0 ? oPeak / pPeak : 0;
}
BENCHMARK(BM_ShowAgainstFfmpeg)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
