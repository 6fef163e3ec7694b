// Face finding: our detector on a 1600 x 1200 bitmap (grey conversion included) beside a bare
// detectMultiScale with the same parameters on the same picture already grey; the cascade load
// apart; and a whole face-zoom run per slide of a 24-megapixel JPEG beside its two big steps
// done by hand (Qt's reduced read and a bare detection).
#include <benchmark/benchmark.h>

#include <QImageReader>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "PeerRatio.h"
#include "Peers.h"
#include "editors/FaceDetect.h"
#include "editors/FaceZoom.h"
#include "foundation/PictureLoader.h"
#include "show/SlideShow.h"

namespace {
// Something for the cascade to work through: soft blobs on a gradient, no face.
TBitmap32 Scene(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = (x * 7 + y * 3 + ((x / 37) ^ (y / 29)) * 23) & 0xFF;
      b.SetPixel(x, y, TColor32(0xFF000000u | uint32_t(v) << 16 | uint32_t((v * 3) & 0xFF) << 8 | uint32_t(255 - v)));
    }
  return b;
}

struct Fixtures {
  TBitmap32 Picture = Scene(1600, 1200);
  cv::Mat Grey;
  QTemporaryDir Dir;
  QString Big;
  Fixtures() {
    const cv::Mat bgra(Picture.Height(), Picture.Width(), CV_8UC4, Picture.Bits());
    cv::cvtColor(bgra, Grey, cv::COLOR_BGRA2GRAY);
    Big = Dir.filePath(QStringLiteral("big.jpg"));
    SaveBitmap32ToFile(Scene(6000, 4000), Big, 90);
  }
};
Fixtures& Files() {
  static Fixtures f;
  return f;
}
// Asked when a benchmark runs, not at start-up.
std::string CascadeFile() { return FaceCascadePath().toStdString(); }

// Both on the same picture in the same iteration, each warmed up once first (OpenCV sets up
// its evaluator for a picture size on the first call).
void BM_DetectFaceRect1600x1200(benchmark::State& state) {
  auto detector = CreateCascadeFaceDetector();
  cv::CascadeClassifier cascade(CascadeFile());
  std::vector<cv::Rect> faces;
  auto ours = [&] { benchmark::DoNotOptimize(DetectFaceRect(detector.get(), Files().Picture, 10)); };
  auto peer = [&] {
    cascade.detectMultiScale(Files().Grey, faces, 1.1, 3, 0, cv::Size(40, 40));
    benchmark::DoNotOptimize(faces.data());
  };
  ours();
  peer();
  bench::RunAgainstPeer(state, ours, peer);
}
BENCHMARK(BM_DetectFaceRect1600x1200)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CascadeLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CreateCascadeFaceDetector());
}
BENCHMARK(BM_CascadeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareCascadeLoad(benchmark::State& state) {
  for (auto _ : state) {
    cv::CascadeClassifier cascade(CascadeFile());
    benchmark::DoNotOptimize(cascade.empty());
  }
}
BENCHMARK(BM_BareCascadeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyZoomFaces24MPPerSlide(benchmark::State& state) {
  auto detector = CreateCascadeFaceDetector();
  TSlideShow show;
  show.AddSlideImage(Files().Big);
  TFaceZoomOptions o;
  o.AllSlide = fzmOneSlide;
  for (auto _ : state) {
    QStringList blackList;  // fresh, so every slide is examined
    benchmark::DoNotOptimize(ApplyZoomFaces(show, o, detector.get(), blackList, nullptr));
  }
}
BENCHMARK(BM_ApplyZoomFaces24MPPerSlide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtReadAndBareDetect24MP(benchmark::State& state) {
  cv::CascadeClassifier cascade(CascadeFile());
  std::vector<cv::Rect> faces;
  for (auto _ : state) {
    QImageReader r(Files().Big);
    r.setScaledSize(QSize(800, 533));
    const QImage img = r.read().convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat grey(img.height(), img.width(), CV_8UC1, const_cast<uchar*>(img.constBits()),
                       size_t(img.bytesPerLine()));
    cascade.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(40, 40));
    benchmark::DoNotOptimize(faces.data());
  }
}
BENCHMARK(BM_QtReadAndBareDetect24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kFacePeers = ComparePeers("BM_CascadeLoad", "BM_BareCascadeLoad") &&
                        ComparePeers("BM_ApplyZoomFaces24MPPerSlide", "BM_QtReadAndBareDetect24MP");
}  // namespace
