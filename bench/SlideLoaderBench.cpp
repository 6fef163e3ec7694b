// The slide loader at 1920 x 1080: a picture fetched from our loader program when it was
// rendered ahead, and when it is rendered on demand, beside rendering the same slide in-process
// (DrawSlide for the flat picture, ComposeSlideLayers for the five scene pictures).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "bench/BenchSupport.h"
#include "foundation/CaptionMacros.h"
#include "imaging/FontManager.h"
#include "platform/imageio/PictureDecoder.h"
#include "playback/StorageImages.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

namespace {

using bench::Clock;
using bench::PhotoLike;
using bench::Seconds;

// One slide: a 3000 x 2000 photo that moves, and a caption; the show repeats, so the loader
// never runs out of pictures.
struct TBenchShow {
  QTemporaryDir Dir;
  TSlideShow Show;
  TBenchShow() {
    SetDisplaySize(TPoint{1920, 1080});
    CreateFontManager();
    InitCaptionMacros();
    Show.NewProject();
    Show.ScreenProportion = sp16_9;
    Show.EventEndShow = eesReplay;
    const QString photo = Dir.filePath("photo.jpg");
    imageio::EncodePictureFile(PhotoLike(3000, 2000), photo, 90);
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = photo;
    slide->AddObject(std::move(image));
    auto caption = std::make_unique<TTextObject>();
    caption->Text = "Varnett";
    caption->Height = 80;
    caption->Top = 100;
    slide->AddObject(std::move(caption));
    Show.AddSlide(std::move(slide), false);
    TEffectsObject& effects = Show.GetSlide(0)->ImageObject()->EffectsObject();
    effects.IsDefault = false;
    effects.PanZoomEnabled = true;
    effects.PanValueX = 10;
    effects.ZoomValue = 20;
  }
};

TBenchShow& Bench() {
  static TBenchShow b;
  return b;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Ours: Pictures fetched from the loader; peer: the same slide rendered in-process. Ready
// lets the loader render ahead before asking; otherwise a new set-up drops what it made ahead.
void LoaderPair(benchmark::State& state, bool OpenGL, bool Ready) {
  TSlideShow& show = Bench().Show;
  TStorageImages storage;
  storage.SetSlideShow(&show);
  storage.SetPreviewWidth(1920);
  storage.SetPreviewMode(false);
  storage.SetOpenGLMode(OpenGL);
  storage.CreateStorage({0}, 0);
  const int pictures = OpenGL ? 5 : 1;
  for (int i = 0; i < pictures; ++i) storage.NextImage();  // warm: fonts, first decode
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    if (OpenGL) {
      ComposeSlideLayers(show, show.GetSlide(0), 1, false, 1920, 1080, nullptr);
    } else {
      TBitmap32 b;
      show.DrawSlide(b, show.GetSlide(0), 1920, 1080, false, true);
    }
    const double peer = Seconds(t);
    peerTotal += peer;
    // Long enough for the loader to finish what it renders ahead.
    Sleep(2 * peer + 0.3);
    if (!Ready) {
      storage.CreateStorage({0}, 0);
      Sleep(0.02);  // the loader reads the project text
    }
    t = Clock::now();
    for (int i = 0; i < pictures; ++i) benchmark::DoNotOptimize(storage.NextImage());
    const double ours = Seconds(t);
    oursTotal += ours;
    state.SetIterationTime(ours);
  }
  bench::ReportPair(state, oursTotal, peerTotal);
}

void BM_NextImageReady_vs_DrawSlide(benchmark::State& state) { LoaderPair(state, false, true); }
void BM_NextImageOnDemand_vs_DrawSlide(benchmark::State& state) { LoaderPair(state, false, false); }
void BM_FiveImagesReady_vs_ComposeSlideLayers(benchmark::State& state) { LoaderPair(state, true, true); }
void BM_FiveImagesOnDemand_vs_ComposeSlideLayers(benchmark::State& state) { LoaderPair(state, true, false); }

}  // namespace

BENCHMARK(BM_NextImageReady_vs_DrawSlide)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextImageOnDemand_vs_DrawSlide)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveImagesReady_vs_ComposeSlideLayers)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveImagesOnDemand_vs_ComposeSlideLayers)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
