// The main window with a 1,000-slide project to its first paint, against the floor of the same
// open: parsing the project text and one paint of a storyboard holding as many cells. And the
// thumbnail grid with 10,000 thumbnails scrolled and repainted against a QListView in icon mode
// showing the same pictures. Each reports both times and ours / peer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>

#include "app/MainForm.h"
#include "bench/PeerRatio.h"
#include "bench/SlideProject.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Xml.h"
#include "show/SlideShow.h"

namespace {

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

void BM_MainWindowFirstPaint(benchmark::State& state) {
  bench::TSlideProject& P = bench::SlideProject();
  const QString& Folder = P.Folder;
  // The peer's storyboard holds as many cells (placeholders), made before any timing.
  TTimeLine Cells;
  Cells.resize(964, 203);
  for (int i = 0; i < bench::TSlideProject::kSlides; ++i) Cells.AddEmptyFrame();
  bench::RunAgainstPeer(
      state,
      [&] {
        SlideShow().NewProject();
        TMainForm Form(SlideShow(), NoPlayer);
        Form.resize(964, 730);
        SlideShow().LoadFromText(P.Text, Folder, smxFileProject);
        Form.UpdateNavigationButtons();
        Form.UpdateDurationProject(true);
        benchmark::DoNotOptimize(Form.grab());
      },
      [&] {
        // The floor of the same open: parsing the text and painting the storyboard once.
        TSimploXML Xml;
        benchmark::DoNotOptimize(Xml.LoadFromString(P.Text));
        benchmark::DoNotOptimize(Cells.grab());
      });
  SlideShow().NewProject();
}
BENCHMARK(BM_MainWindowFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ThumbGridScroll(benchmark::State& state) {
  constexpr int kItems = 10000;
  std::vector<QImage> Pictures;
  for (int i = 0; i < 16; ++i) {
    QImage I(140, 105, QImage::Format_ARGB32_Premultiplied);
    I.fill(QColor::fromHsv(i * 22, 160, 200));
    Pictures.push_back(I);
  }
  TThumbGrid Grid;
  Grid.resize(600, 500);
  for (int i = 0; i < kItems; ++i) {
    TThumbGrid::TItem It;
    It.Caption = QStringLiteral("photo%1.jpg").arg(i);
    It.Picture = Pictures[size_t(i % 16)];
    Grid.AppendItem(std::move(It));
  }
  QStandardItemModel Model;
  for (int i = 0; i < kItems; ++i)
    Model.appendRow(
        new QStandardItem(QIcon(QPixmap::fromImage(Pictures[size_t(i % 16)])), QStringLiteral("photo%1.jpg").arg(i)));
  QListView List;
  List.setViewMode(QListView::IconMode);
  List.setIconSize(QSize(140, 110));
  List.setUniformItemSizes(true);
  List.setModel(&Model);
  List.resize(600, 500);
  // Both shown and laid out, so the list view's delayed layout is not left out of its time.
  Grid.show();
  List.show();
  QApplication::processEvents();
  List.doItemsLayout();
  QPixmap Target(600, 500);
  const auto Scroll = [&Target](QAbstractScrollArea& View) {
    QScrollBar* Bar = View.verticalScrollBar();
    for (int Step = 0; Step < 40; ++Step) {
      Bar->setValue(Bar->maximum() * Step / 40);
      View.viewport()->render(&Target);
    }
  };
  Scroll(Grid);
  Scroll(List);
  bench::RunAgainstPeer(
      state, [&] { Scroll(Grid); }, [&] { Scroll(List); });
}
BENCHMARK(BM_ThumbGridScroll)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
