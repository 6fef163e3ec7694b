// The photo browser's thumbnails of a folder of 500 camera-sized JPEGs: the time until the
// first screen of the grid shows its pictures and until all are done, ours (the thumbnail filler
// with its decoding pool, visible items first) against a plain QImageReader loop on one thread
// with the reader's scaled size set to the box. Once with EXIF thumbnails, as cameras write
// them, and once without.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <unistd.h>

#include "app/CommandState.h"
#include "app/ThreadPreview.h"
#include "bench/BenchSupport.h"
#include "controls/ThumbGrid.h"
#include "platform/imageio/Exif.h"
#include "platform/imageio/PictureDecoder.h"

namespace {

constexpr int kFiles = 500;
const QSize kBox(140, 110);

struct TFolders {
  QTemporaryDir Dir;
  QString WithExif, WithoutExif;
  QStringList Names;
  TFolders() {
    WithExif = Dir.filePath(QStringLiteral("exif"));
    WithoutExif = Dir.filePath(QStringLiteral("plain"));
    QDir().mkpath(WithExif);
    QDir().mkpath(WithoutExif);
    const TBitmap32 Photo = bench::PhotoLike(4000, 3000);
    imageio::TExifFields Exif;
    Exif.Thumbnail = imageio::EncodeJpeg(bench::PhotoLike(160, 120), 85);
    Exif.DateTimeOriginal = "2023:05:06 07:08:09";
    const QByteArray Plain = imageio::EncodeJpeg(Photo, 90);
    const QByteArray Tagged = imageio::InsertJpegExifBlock(Plain, imageio::BuildExifBlock(Exif));
    for (int i = 0; i < kFiles; ++i) Names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    // One file written, the rest hard links to it: 500 camera files without 500 times the disk.
    for (const auto& [Folder, Bytes] : {std::pair{WithExif, Tagged}, std::pair{WithoutExif, Plain}}) {
      const QString First = Folder + QLatin1Char('/') + Names[0];
      QFile F(First);
      if (F.open(QIODevice::WriteOnly)) F.write(Bytes);
      F.close();
      for (int i = 1; i < kFiles; ++i) {
        const QString Name = Folder + QLatin1Char('/') + Names[i];
        if (::link(QFile::encodeName(First).constData(), QFile::encodeName(Name).constData()) != 0)
          QFile::copy(First, Name);
      }
    }
  }
};

TFolders& Folders() {
  static TFolders F;
  return F;
}

bool Done(const TThumbGrid& G, int Count) {
  for (int i = 0; i < Count; ++i)
    if (G.Item(i)->Picture.isNull()) return false;
  return true;
}

void Thumbnails(benchmark::State& State, const QString& Folder) {
  const QStringList& Names = Folders().Names;
  TThumbGrid Grid;
  Grid.SetThumbSize(kBox.width(), kBox.height());
  Grid.SetHorizBorder(0);
  Grid.resize(620, 420);
  Grid.show();
  QApplication::processEvents();
  TThreadPreview Filler;
  Filler.View = &Grid;
  const int Visible = std::min<int>(kFiles, Grid.Columns() * (Grid.viewport()->height() / (kBox.height() + 20) + 1));
  double OursFirst = 0, OursAll = 0, PeerFirst = 0, PeerAll = 0;
  for (auto _ : State) {
    Filler.PauseLoad();
    Grid.Clear();
    for (const QString& N : Names) {
      TThumbGrid::TItem I;
      I.Caption = N;
      I.Tag = kBrowserPictureTag;
      Grid.AppendItem(std::move(I));
    }
    Filler.Folder = Folder + QLatin1Char('/');
    const auto T0 = bench::Clock::now();
    Filler.ResumeLoad();
    while (!Done(Grid, Visible)) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    OursFirst += bench::Seconds(T0);
    while (!Done(Grid, kFiles)) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    OursAll += bench::Seconds(T0);

    const auto T1 = bench::Clock::now();
    for (int i = 0; i < kFiles; ++i) {
      QImageReader R(Folder + QLatin1Char('/') + Names[i]);
      R.setAutoTransform(true);
      R.setScaledSize(R.size().scaled(kBox, Qt::KeepAspectRatio));
      const QImage I = R.read();
      if (I.isNull()) State.SkipWithError("the reader failed");
      benchmark::DoNotOptimize(I.constBits());
      if (i == Visible - 1) PeerFirst += bench::Seconds(T1);
    }
    PeerAll += bench::Seconds(T1);
  }
  const double N = double(State.iterations());
  State.counters["visible"] = Visible;
  State.counters["workers"] = Filler.WorkerCount();
  State.counters["ours_first_ms"] = OursFirst / N * 1e3;
  State.counters["peer_first_ms"] = PeerFirst / N * 1e3;
  State.counters["ours_all_ms"] = OursAll / N * 1e3;
  State.counters["peer_all_ms"] = PeerAll / N * 1e3;
  State.counters["peer_over_ours_all"] = OursAll > 0 ? PeerAll / OursAll : 0;
  State.counters["peer_over_ours_first"] = OursFirst > 0 ? PeerFirst / OursFirst : 0;
}

void BM_BrowserThumbnails500_ExifThumbnails(benchmark::State& State) { Thumbnails(State, Folders().WithExif); }
BENCHMARK(BM_BrowserThumbnails500_ExifThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BrowserThumbnails500_NoExifThumbnails(benchmark::State& State) { Thumbnails(State, Folders().WithoutExif); }
BENCHMARK(BM_BrowserThumbnails500_NoExifThumbnails)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
