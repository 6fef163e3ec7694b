// Adding a folder of 200 camera-sized photos through the main window's "add all" command,
// against the same slides added straight to a show bound to a bare storyboard: the window's
// own share is selecting the pictures, the events let through between them and the refreshes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/MainForm.h"
#include "app/ShellTree.h"
#include "bench/BenchSupport.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "show/SlideShow.h"

namespace {

constexpr int kPhotos = 200;

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

void BM_AddAllPhotos(benchmark::State& state) {
  static bench::TCameraFolder Folder(kPhotos);
  SlideShow().NewProject();
  TMainForm Form(SlideShow(), NoPlayer);
  Form.resize(964, 730);
  auto* Browser = Form.findChild<TThumbGrid*>(QStringLiteral("ImageBrowser"));
  auto* Tree = Form.findChild<TShellTree*>(QStringLiteral("ShellTreeView1"));
  for (const QString& Name : Folder.Names) {
    TThumbGrid::TItem It;
    It.Caption = Name;
    It.Tag = kBrowserPictureTag;
    Browser->AppendItem(std::move(It));
  }
  TSlideShow Peer;
  TTimeLine Bare;
  Bare.resize(964, 203);
  Peer.TimeLine = &Bare;
  const QString Path = Folder.Dir.path() + QLatin1Char('/');
  bench::RunAgainstPeer(
      state,
      [&] {
        Tree->SetCurrentPath(Folder.Dir.path());
        Form.AddAllButtonClick();
      },
      [&] {
        for (const QString& Name : Folder.Names) Peer.AddSlideImage(Path + Name);
      },
      [&] {
        if (SlideShow().CountSlides() != kPhotos || Peer.CountSlides() != kPhotos) state.SkipWithError("not all added");
        SlideShow().ClearSlides();
        Peer.ClearSlides();
      });
  Peer.TimeLine = nullptr;
  SlideShow().NewProject();
}
BENCHMARK(BM_AddAllPhotos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
