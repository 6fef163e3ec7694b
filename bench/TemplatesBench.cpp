// Templates beside their peers in the same run: pouring 200 photos into a five-slide whole-show
// template against reading the resulting 202-slide project text, and loading a catalogue of
// 300 slide templates against a plain listing of the same tree. Each iteration runs both; the
// counters give their times and the ratio (ours / peer).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "bench/BenchCompare.h"
#include "bench/BenchSupport.h"
#include "foundation/AppData.h"
#include "foundation/PictureLoader.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {

using bench::Compare;

void SmallJpeg(const QString& path) {
  TBitmap32 b(32, 24);
  b.Clear(clGray32);
  SaveBitmap32ToFile(b, path);
}

void BM_ApplyShowTemplate200(benchmark::State& state) {
  QTemporaryDir dir;
  THeadlessUiService ui;
  TUiServiceScope scope(&ui);
  TSlideShow pattern;
  pattern.ScreenProportion = sp4_3;
  for (int i = 0; i < 5; ++i) {
    const QString photo = dir.path() + QString("/src%1.jpg").arg(i);
    SmallJpeg(photo);
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = photo;
    slide->AddObject(std::move(image));
    auto text = std::make_unique<TTextObject>();
    text->Text = "Caption";
    slide->AddObject(std::move(text));
    pattern.AddSlide(std::move(slide), false);
  }
  const TInfoTemplate info{"Bench", "", "", true, true, dir.path() + "/Examples/Cat"};
  if (!SaveShowTemplate(pattern, info)) state.SkipWithError("template not saved");
  const QString file = dir.path() + "/Examples/Cat/Bench/SlideShow.template";
  QStringList photos;
  for (int i = 0; i < 200; ++i) photos.append(dir.path() + QString("/photos/p%1.jpg").arg(i));
  // The peer reads the very project text the template gives.
  TSlideShow result;
  ApplyShowTemplate(result, file, photos);
  QString text;
  result.SaveToText(text, QString(), smxFileProject);
  state.counters["slides"] = result.CountSlides();
  Compare(
      state,
      [&] {
        TSlideShow show;
        ApplyShowTemplate(show, file, photos);
        benchmark::DoNotOptimize(show.CountSlides());
      },
      [&] {
        TSlideShow show;
        show.LoadFromText(text, QString(), smxFileProject);
        benchmark::DoNotOptimize(show.CountSlides());
      });
}

void BM_LoadTemplates300(benchmark::State& state) {
  QTemporaryDir dir;
  setenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit().constData(), 1);
  setenv("VARNETT_DATA", (dir.path() + "/prog/").toLocal8Bit().constData(), 1);
  QDir().mkpath(dir.path() + "/prog/Templates");
  TAppDataManager data("Varnett");
  TTemplatesManager manager(&data);
  const QString root = manager.TemplatesFolder();
  for (int i = 0; i < 300; ++i) {
    const QString folder = root + QString("%1. Category/Template %2/").arg(i % 3).arg(i);
    QDir().mkpath(folder);
    QFile(folder + "Template.vntf").open(QIODevice::WriteOnly);
    QFile(folder + "Template.jpg").open(QIODevice::WriteOnly);
  }
  manager.LoadTemplates();  // the first run's copy and marker, outside the timing
  Compare(
      state,
      [&] {
        manager.LoadTemplates();
        benchmark::DoNotOptimize(manager.CategoryFolders().size());
      },
      [&] { benchmark::DoNotOptimize(bench::CountFilesBelow(root)); });
  state.counters["templates"] = manager.CategoryFolders().empty() ? 0 : 3 * manager.CategoryFolders()[0].size();
  unsetenv("VARNETT_DATA");
}

}  // namespace

BENCHMARK(BM_ApplyShowTemplate200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTemplates300)->Unit(benchmark::kMillisecond);
