// The slide editor beside the compositor calls it is built on, in the same run: opening a slide
// with a 24-megapixel photo and three captions (LoadSlide until the canvas has been painted
// once) against PrepareSlideView and ComposeSlideObjects of the same slide on a headless layer
// view; and entering the "Эффекты" tab (UpdateOpenGLPanel) against PrepareOpenGLSlidePreview
// and the two PrintFrame32 of its first and last frame done directly.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "bench/BenchCompare.h"
#include "bench/BenchSupport.h"
#include "editors/EditSlideForm.h"
#include "platform/imageio/PictureDecoder.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SlideScene.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "tests/support/FakeMainForm.h"

namespace {

using bench::Compare;

struct TEditorFixture {
  QTemporaryDir Dir;
  THeadlessUiService Ui;
  TUiServiceScope Scope{&Ui};
  TFakeMainForm Main;
  TSlideShow& Show = SlideShow();
  TSlide* Slide = nullptr;

  explicit TEditorFixture(bool Animated) {
    const QString Big = Dir.filePath("big.jpg");
    imageio::EncodePictureFile(bench::PhotoLike(6000, 4000), Big, 90);
    Show.NewProject();
    Show.ScreenProportion = sp4_3;
    Show.TimeLine = &Main.Storyboard;
    Show.AddSlideImage(Big);
    Slide = Show.GetSlide(0);
    for (int i = 0; i < 3; ++i) {
      auto Text = std::make_unique<TTextObject>();
      Text->Text = QStringLiteral("Caption %1").arg(i + 1);
      Text->FontName = QStringLiteral("Arial");
      Text->Height = 120;
      Text->Top = 100 + 300 * i;
      Slide->AddObject(std::move(Text));
    }
    if (Animated) {
      TEffectsObject& E = Slide->ImageObject()->EffectsObject();
      E.PanZoomEnabled = true;
      E.ZoomValue = 20;
    }
  }
  ~TEditorFixture() {
    Show.ClearSlides();
    Show.TimeLine = nullptr;
  }
};

void BM_OpenSlide24MP(benchmark::State& state) {
  TEditorFixture F(false);
  TEditSlideForm Form(F.Main, F.Show);
  Form.resize(1000, 700);
  Form.show();
  QApplication::processEvents();
  TBitmap32 Buffer;
  const TSize ViewSize{Form.Image32->width(), Form.Image32->height()};
  Compare(
      state,
      [&] {
        Form.LoadSlide(0);
        Form.Image32->PaintToBuffer(Buffer);
        benchmark::DoNotOptimize(Buffer.Bits());
      },
      [&] {
        TLayerImage32 View;
        TIOParamsVals Params;
        PrepareSlideView(View, -1, F.Show, F.Slide);
        ComposeSlideObjects(View, ViewSize, F.Show, F.Slide, &Params, false, false, F.Show.CountSlides());
        benchmark::DoNotOptimize(View.Layers().Count());
      });
  state.counters["layers"] = Form.Canvas.Layers().Count();
  Form.CancelButtonClick();
}

void BM_EnterEffectsTab24MP(benchmark::State& state) {
  TEditorFixture F(true);
  TEditSlideForm Form(F.Main, F.Show);
  Form.resize(1000, 700);
  Form.show();
  QApplication::processEvents();
  Form.LoadSlide(0);
  Form.PageControl1->setCurrentIndex(2);  // lays the preview out and builds it once
  QApplication::processEvents();
  if (!Form.OpenGLPlayer->Init()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const int W = Form.OpenGLPlayer->Width(), H = Form.OpenGLPlayer->Height();
  TOpenGLPlayer Peer;
  Peer.Resized(W, H);
  Peer.InitOpenGL();
  TBitmap32 First(W, H), Last(W, H);
  const TRect Scissor(0, 0, W, H);
  Compare(
      state, [&] { Form.UpdateOpenGLPanel(); },
      [&] {
        PrepareOpenGLSlidePreview(Peer, F.Show, F.Slide, TPoint{W, H});
        if (Peer.OpenGL().BeginPrint(TPoint{W, H})) {
          Peer.OpenGL().PrintFrame32(First, 0, Scissor);
          Peer.OpenGL().PrintFrame32(Last, Peer.OpenGL().FrameCount(), Scissor);
          Peer.OpenGL().EndPrint();
        }
        benchmark::DoNotOptimize(Last.Bits());
      });
  state.counters["frames"] = Form.OpenGLPlayer->OpenGL().FrameCount();
  Form.CancelButtonClick();
}

}  // namespace

BENCHMARK(BM_OpenSlide24MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EnterEffectsTab24MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
