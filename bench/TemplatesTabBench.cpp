// The Title slides tab switched to with 300 templates in its category (the catalogue reloaded
// and the gallery refilled on every switch), against listing the same template tree. Each
// iteration runs both; the counters give their times and the ratio (ours / peer). The switch
// is meant to stay under 150 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

#include "app/MainForm.h"
#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "controls/ThumbGrid.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

void BM_PageTemplatesShow300(benchmark::State& state) {
  QTemporaryDir dir;
  setenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit().constData(), 1);
  setenv("VARNETT_DATA", (dir.path() + "/prog/").toLocal8Bit().constData(), 1);
  QDir().mkpath(dir.path() + "/prog/Templates");
  THeadlessUiService ui;
  TUiServiceScope scope(&ui);
  SlideShow().NewProject();
  {
    TMainForm form(SlideShow(), NoPlayer);
    form.resize(964, 730);
    const QString root = form.TemplatesManager().TemplatesFolder();
    QImage preview(140, 105, QImage::Format_RGB32);
    preview.fill(Qt::darkCyan);
    for (int i = 0; i < 300; ++i) {
      const QString folder = root + QString("1. Static/Template %1/").arg(i);
      QDir().mkpath(folder);
      QFile(folder + "Template.vntf").open(QIODevice::WriteOnly);
      preview.save(folder + "Template.jpg", "JPG");
    }
    form.SetActivePage(2);
    auto* grid = form.findChild<TThumbGrid*>(QStringLiteral("BrowserTemplates"));
    if (!grid || grid->Count() != 300) {
      state.SkipWithError("the gallery does not list the 300 templates");
      return;
    }
    state.counters["templates"] = grid->Count();
    form.SetActivePage(0);
    bench::RunAgainstPeer(
        state,
        [&] {
          form.SetActivePage(2);
          benchmark::DoNotOptimize(grid->Count());
        },
        [&] { benchmark::DoNotOptimize(bench::CountFilesBelow(root)); }, [&] { form.SetActivePage(0); });
  }
  SlideShow().NewProject();
  unsetenv("VARNETT_DATA");
}

}  // namespace

BENCHMARK(BM_PageTemplatesShow300)->Unit(benchmark::kMillisecond)->UseManualTime();
