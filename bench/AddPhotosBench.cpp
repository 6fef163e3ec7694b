// Adding a folder of 200 camera-sized photos through the main window's "add all" command,
// against the same slides added straight to a show bound to a bare storyboard: the window's
// own share is selecting the pictures, the events let through between them and the refreshes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/MainForm.h"
#include "bench/PeerRatio.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "show/SlideShow.h"

namespace {

constexpr int kPhotos = 200;

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

struct TFolder {
  QTemporaryDir Dir;
  QStringList Names;
  TFolder() {
    QImage I(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < I.height(); ++y) {
      auto* Row = reinterpret_cast<QRgb*>(I.scanLine(y));
      for (int x = 0; x < I.width(); ++x) Row[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 0xff);
    }
    const QString First = Dir.path() + QStringLiteral("/IMG_0000.jpg");
    I.save(First, "JPG", 85);
    Names << QStringLiteral("IMG_0000.jpg");
    for (int i = 1; i < kPhotos; ++i) {
      Names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
      QFile::copy(First, Dir.path() + QLatin1Char('/') + Names.back());
    }
  }
};

void BM_AddAllPhotos(benchmark::State& state) {
  static TFolder Folder;
  SlideShow().NewProject();
  TMainForm Form(SlideShow(), NoPlayer);
  Form.resize(964, 730);
  auto* Browser = Form.findChild<TThumbGrid*>(QStringLiteral("ImageBrowser"));
  auto* Tree = Form.findChild<QTreeView*>(QStringLiteral("ShellTreeView1"));
  auto* Model = qobject_cast<QFileSystemModel*>(Tree->model());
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
        Tree->setCurrentIndex(Model->index(Folder.Dir.path()));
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
