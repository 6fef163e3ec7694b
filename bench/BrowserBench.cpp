// The photo browser's thumbnails of a folder of 500 camera-sized JPEGs: the time until the
// first screen of the grid shows its pictures and until all are done, ours (the thumbnail filler
// with its decoding pool, visible items first) against QImageReader with the reader's scaled
// size set to the box, on as many threads as the filler has workers (one row with one each).
// Once with EXIF thumbnails, as cameras write them, where the peer too takes the thumbnail
// (libexif finds it, QImage decodes it), and once without.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

#include <unistd.h>

#ifdef VARNETT_HAVE_LIBEXIF
#include <libexif/exif-data.h>
#endif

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

// The peer's picture for one file: the EXIF thumbnail when asked for and there, else the
// reader's decode at the box size.
QImage PeerThumbnail(const QString& Path, bool UseExif) {
#ifdef VARNETT_HAVE_LIBEXIF
  if (UseExif) {
    if (ExifData* Data = exif_data_new_from_file(QFile::encodeName(Path).constData())) {
      QImage I;
      if (Data->data && Data->size > 0) I.loadFromData(Data->data, int(Data->size), "JPEG");
      exif_data_unref(Data);
      if (!I.isNull())
        return I.scaled(I.size().scaled(kBox, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
#else
  (void)UseExif;
#endif
  QImageReader R(Path);
  R.setAutoTransform(true);
  R.setScaledSize(R.size().scaled(kBox, Qt::KeepAspectRatio));
  return R.read();
}

void Thumbnails(benchmark::State& State, const QString& Folder, bool UseExif, int Workers) {
  const QStringList& Names = Folders().Names;
  TThumbGrid Grid;
  Grid.SetThumbSize(kBox.width(), kBox.height());
  Grid.SetHorizBorder(0);
  Grid.resize(620, 420);
  Grid.show();
  QApplication::processEvents();
  TThreadPreview Filler(Workers);
  Filler.View = &Grid;
  const int Threads = Filler.WorkerCount();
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

    // The peer: Threads workers taking the files in order; the first screen is done when the
    // last of its files is.
    std::atomic<int> Next{0}, VisibleDone{0};
    std::atomic<bool> Failed{false};
    std::atomic<int64_t> FirstNs{0};
    QSemaphore Finished;
    const auto T1 = bench::Clock::now();
    auto Work = [&] {
      for (int i; (i = Next.fetch_add(1)) < kFiles;) {
        const QImage I = PeerThumbnail(Folder + QLatin1Char('/') + Names[i], UseExif);
        if (I.isNull()) Failed = true;
        benchmark::DoNotOptimize(I.constBits());
        if (i < Visible && VisibleDone.fetch_add(1) + 1 == Visible)
          FirstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(bench::Clock::now() - T1).count();
      }
      Finished.release();
    };
    for (int t = 1; t < Threads; ++t) QThreadPool::globalInstance()->start(Work);
    Work();
    Finished.acquire(Threads);
    PeerAll += bench::Seconds(T1);
    PeerFirst += double(FirstNs.load()) / 1e9;
    if (Failed) State.SkipWithError("the reader failed");
  }
  const double N = double(State.iterations());
  State.counters["visible"] = Visible;
  State.counters["threads"] = Threads;
  State.counters["ours_first_ms"] = OursFirst / N * 1e3;
  State.counters["peer_first_ms"] = PeerFirst / N * 1e3;
  State.counters["ours_all_ms"] = OursAll / N * 1e3;
  State.counters["peer_all_ms"] = PeerAll / N * 1e3;
  State.counters["ratio_all"] = PeerAll > 0 ? OursAll / PeerAll : 0;
  State.counters["ratio_first"] = PeerFirst > 0 ? OursFirst / PeerFirst : 0;
}

// range(0): the threads of each side (0: the filler's own pool size, the peer as many).
void BM_BrowserThumbnails500_ExifThumbnails(benchmark::State& State) {
  Thumbnails(State, Folders().WithExif, true, int(State.range(0)));
}
BENCHMARK(BM_BrowserThumbnails500_ExifThumbnails)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BrowserThumbnails500_NoExifThumbnails(benchmark::State& State) {
  Thumbnails(State, Folders().WithoutExif, false, int(State.range(0)));
}
BENCHMARK(BM_BrowserThumbnails500_NoExifThumbnails)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
