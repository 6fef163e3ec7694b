// The slide commands on a 1,000-slide project in the main window. "Apply to all" from the
// transition gallery with the storyboard bound, against the model's own apply on a show bound
// to no storyboard plus one repaint of the same storyboard: what the window and the storyboard
// add. And moving every other slide to the beginning, against the same moves on an unbound show.
// Each reports both times and ours / peer.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/MainForm.h"
#include "bench/PeerRatio.h"
#include "bench/SlideProject.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "show/SlideShow.h"

namespace {

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

constexpr int kSlides = bench::TSlideProject::kSlides;

// The window with the project loaded and shown.
struct TWindow {
  std::unique_ptr<TMainForm> Form;
  TWindow() {
    SlideShow().NewProject();
    Form = std::make_unique<TMainForm>(SlideShow(), NoPlayer);
    Form->resize(964, 730);
    Form->show();
    SlideShow().LoadFromText(bench::SlideProject().Text, bench::SlideProject().Folder, smxFileProject);
    QApplication::processEvents();
  }
  ~TWindow() {
    Form.reset();
    SlideShow().NewProject();
  }
};

void BM_ApplyEffectButtonClick(benchmark::State& state) {
  TWindow W;
  TTimeLine* T = W.Form->TimeLineWidget();
  TThumbGrid* Gallery = W.Form->EffectBrowser(0);
  TSlideShow Unbound;
  Unbound.LoadFromText(bench::SlideProject().Text, bench::SlideProject().Folder, smxFileProject);
  int Round = 0;
  bench::RunAgainstPeer(
      state,
      [&] {
        // A different transition each round, so every slide and cell really changes.
        Gallery->Select(Round % 2 == 0 ? 5 : 6);
        W.Form->ApplyEffectButtonClick();
        T->PaintBuffer();
      },
      [&] {
        Unbound.ApplyEffectOnAllSlides({Round % 2 == 0 ? 5 : 6, -1, false});
        T->PaintBuffer();
      },
      [&] { ++Round; });
}
BENCHMARK(BM_ApplyEffectButtonClick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_MoveBeginItemClickEveryOther(benchmark::State& state) {
  TWindow W;
  TTimeLine* T = W.Form->TimeLineWidget();
  TSlideShow Unbound;
  Unbound.LoadFromText(bench::SlideProject().Text, bench::SlideProject().Folder, smxFileProject);
  const auto SelectEveryOther = [&] {
    T->DeselectAll(-1);
    for (int i = 1; i < kSlides; i += 2) T->FrameList().GetFrame(i)->SetSelect(true);
  };
  SelectEveryOther();
  bench::RunAgainstPeer(
      state, [&] { W.Form->MoveBeginItemClick(false); },
      [&] {
        // The same 500 moves, each to the front, walking from the last slide.
        for (int i = kSlides - 1, Moved = 0; Moved < kSlides / 2; --i, ++Moved) Unbound.MoveSlide(i, 0);
      },
      SelectEveryOther);
}
BENCHMARK(BM_MoveBeginItemClickEveryOther)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
