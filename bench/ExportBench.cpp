// Building a self-running show of 200 camera-sized photos beside the copy floor: `cat` of the
// same stub and files into one file, in the same run. The counters give both times and the
// ratio (ours / cat).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include "PeerRatio.h"
#include "export/ExeBuilder.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"

namespace {

constexpr int kPhotos = 200;
constexpr int kPhotoBytes = 4 * 1024 * 1024;  // a 12-megapixel JPEG

void BM_BuildShowOf200Photos(benchmark::State& state) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/";
  QByteArray stub(2 * 1024 * 1024, 'S');
  stub[0] = 0x7f;
  {
    QFile f(root + "Blank1.dat");
    f.open(QIODevice::WriteOnly);
    f.write(stub);
  }
  std::mt19937 random(7);
  QByteArray photo(kPhotoBytes, '\0');
  QStringList files{root + "Blank1.dat"};
  TSlideShow show;
  for (int i = 0; i < kPhotos; ++i) {
    for (auto& c : photo) c = char(random());
    const QString name = root + QString("photo%1.jpg").arg(i);
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(photo);
    files << name;
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = name;
    slide->AddObject(std::move(image));
    show.AddSlide(std::move(slide), false);
  }
  const QString ours = root + "show.exe", peer = root + "cat.out";
  bench::RunAgainstPeer(
      state,
      [&] {
        TExeBuilder builder;
        if (!builder.BuildExe(root + "Blank1.dat", &show, ours)) state.SkipWithError("build failed");
      },
      [&] {
        QProcess cat;
        cat.setStandardOutputFile(peer);
        cat.start("cat", files);
        cat.waitForFinished(-1);
      },
      [&] {
        QFile::remove(ours);
        QFile::remove(peer);
      });
}
BENCHMARK(BM_BuildShowOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
