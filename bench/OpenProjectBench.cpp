// Opening a project of camera photos (24-megapixel JPEGs, one file hard-linked under 1,000 or
// 5,000 names, made before any timing) onto a real storyboard:
// - the open until the storyboard is painted with every cell, beside parsing the same file
//   alone plus one paint of a storyboard that already holds as many cells;
// - the open until every cell on screen has its picture, beside decoding those photos at the
//   same reduced scale on as many threads as the filler has;
// - the whole open and fill, once: the longest gap between two event passes, and the heap the
//   model and the cells take beyond the cell pictures' own pixels;
// - the file read alone (our document from the UTF-16 file) beside pugixml's load_file on the
//   same document in UTF-8.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/PeerRatio.h"
#include "controls/TimeLine.h"
#include "foundation/PictureLoader.h"
#include "foundation/Xml.h"
#include "show/SlideShow.h"
#include "show/SlideThumbnails.h"

#ifdef VARNETT_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

// One 6000 x 4000 photo with grain, so it is as large a file as a camera's.
QString CameraPhoto(const QString& Folder) {
  const QString path = Folder + QStringLiteral("camera.jpg");
  if (QFile::exists(path)) return path;
  QImage image(6000, 4000, QImage::Format_RGB32);
  QRandomGenerator rng(7);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int n = int(rng.bounded(40));
      row[x] = qRgb((x * 255 / 6000 + n) & 255, (y * 255 / 4000 + n) & 255, (128 + n) & 255);
    }
  }
  image.save(path, "JPG", 92);
  return path;
}

struct TCameraProject {
  QTemporaryDir Dir;
  QString Folder;
  QString File;      // the project, UTF-16LE as the program writes it
  QString Utf8File;  // the same document in UTF-8, for pugixml
  std::vector<QString> Photos;
  explicit TCameraProject(int Slides) : Folder(Dir.path() + QLatin1Char('/')) {
    const QString photo = CameraPhoto(Folder);
    TSlideShow show;
    show.NewProject();
    show.ScreenProportion = sp16_9;
    for (int i = 0; i < Slides; ++i) {
      const QString name = Folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
      if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(name).constData()) != 0)
        QFile::copy(photo, name);
      Photos.push_back(name);
      auto slide = std::make_unique<TSlide>();
      auto image = std::make_unique<TImageObject>();
      image->FileName = name;
      slide->AddObject(std::move(image));
      slide->Name = QStringLiteral("IMG_%1.jpg").arg(i);
      show.AddSlide(std::move(slide), false);
    }
    File = Folder + QStringLiteral("camera.vnp");
    show.SaveToFile(File);
    QString text;
    show.SaveToText(text, Folder, smxFileProject);
    Utf8File = Folder + QStringLiteral("camera-utf8.xml");
    QFile out(Utf8File);
    // An element name may not begin with a digit in XML proper, which pugixml holds to: the
    // slide's "2Passes" becomes "Passes2" there, of the same length.
    text.replace(QStringLiteral("UTF-16"), QStringLiteral("UTF-8"));
    text.replace(QStringLiteral("2Passes>"), QStringLiteral("Passes2>"));
    if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8());
  }
};

TCameraProject& Project(int Slides) {
  if (Slides == 1000) {
    static TCameraProject p(1000);
    return p;
  }
  static TCameraProject p(5000);
  return p;
}

// The storyboard as the main window has it, at a common width.
std::unique_ptr<TTimeLine> Storyboard() {
  auto t = std::make_unique<TTimeLine>();
  t->resize(1280, 203);
  t->show();
  QCoreApplication::processEvents();
  return t;
}

void Quiet(TSlideShow& Show) {
  Show.StopThumbnails();
  Show.NewProject();
}

// Quiet, and the window as a user finds it before opening: the cleared storyboard painted, its
// throttled repaint fired too, so the next open is not billed for a repaint the reset or the
// previous open left pending.
void Settle(TSlideShow& Show) {
  Quiet(Show);
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() <= TTimeLine::kInvalidateThrottleMs + 5)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool VisibleDone(TTimeLine& T) {
  const auto [first, last] = T.VisibleFrames();
  if (last < first) return false;
  for (int i = first; i <= last; ++i)
    if (T.FrameList().GetFrame(i)->Bitmap32().Empty()) return false;
  return true;
}

void BM_OpenToPaintedStoryboard_vs_ParsePlusPaint(benchmark::State& state) {
  TCameraProject& p = Project(1000);
  auto t = Storyboard();
  TSlideShow show;
  show.TimeLine = t.get();
  // The peer's storyboard holds as many cells, with placeholders, made untimed.
  auto peerBoard = Storyboard();
  for (int i = 0; i < 1000; ++i) peerBoard->AddEmptyFrame();
  const auto ours = [&] {
    if (!show.LoadFromFile(p.File).isEmpty()) state.SkipWithError("open failed");
    t->PaintBuffer();
  };
  const auto peer = [&] {
    TSimploXML xml;
    benchmark::DoNotOptimize(xml.LoadFromFile(p.File));
    peerBoard->PaintBuffer();
  };
  // Once each, untimed, from the window as a user finds it: the first open of a process grows
  // the heap and starts the folder and slide readers' first threads, and whichever side came
  // first would pay for memory the other then reuses.
  Settle(show);
  ours();
  peer();
  Settle(show);
  // The thumbnails the open starts are stopped before the peer runs, so they never slow it.
  bench::RunAgainstPeerAlternating(
      state, ours, peer, [&] { Settle(show); }, [&] { show.StopThumbnails(); });
  show.TimeLine = nullptr;
}
BENCHMARK(BM_OpenToPaintedStoryboard_vs_ParsePlusPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenToVisibleThumbnails_vs_ReducedDecode(benchmark::State& state) {
  TCameraProject& p = Project(1000);
  auto t = Storyboard();
  TSlideShow show;
  show.TimeLine = t.get();
  const int workers = show.Thumbnails().WorkerCount();
  const TSize cell = t->GetPreviewFrameSize();
  int visible = 0;
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        show.LoadFromFile(p.File);
        while (!VisibleDone(*t)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto [first, last] = t->VisibleFrames();
        visible = last - first + 1;
      },
      [&] {
        // The same photos at the same reduced scale, shared out over as many threads.
        const int n = std::max(visible, 1);
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w)
          pool.emplace_back([&] {
            for (int i = next++; i < n; i = next++) {
              TBitmap32 b;
              LoadPictureToBitmap32(&b, p.Photos[size_t(i)], nullptr, cell.cx, cell.cy);
              benchmark::DoNotOptimize(b.Width());
            }
          });
        for (auto& th : pool) th.join();
      },
      [&] { Quiet(show); });
  state.counters["visible_cells"] = visible;
  state.counters["workers"] = workers;
  show.TimeLine = nullptr;
}
BENCHMARK(BM_OpenToVisibleThumbnails_vs_ReducedDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Once: the whole open and fill, the longest gap between two passes of the event loop, and the
// heap kept afterwards beyond the cell pictures' pixels, per 1,000 slides.
void OpenAndFill(benchmark::State& state, int Slides) {
  TCameraProject& p = Project(Slides);
  auto t = Storyboard();
  double longestGap = 0, fillSeconds = 0;
  double beyondPixels = 0, pixels = 0;
  for (auto _ : state) {
    TSlideShow show;
    show.TimeLine = t.get();
    show.Thumbnails();
    malloc_trim(0);
    const size_t before = HeapInUse();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
      last = now;
    });
    pass.start();
    const auto t0 = Clock::now();
    last = t0;
    show.LoadFromFile(p.File);
    while (show.PendingThumbnails() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto t1 = Clock::now();
    pass.stop();
    fillSeconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(fillSeconds);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const size_t after = HeapInUse();
    for (int i = 0; i < t->FrameList().Count(); ++i) {
      const TBitmap32& b = t->FrameList().GetFrame(i)->Bitmap32();
      pixels += double(b.Width()) * b.Height() * 4;
    }
    beyondPixels = double(after) - double(before) - pixels;
    Quiet(show);
    show.TimeLine = nullptr;
  }
  state.counters["longest_gap_ms"] = longestGap * 1e3;
  state.counters["fill_s"] = fillSeconds;
  state.counters["pictures_MB"] = pixels / 1e6;
  state.counters["beyond_pictures_MB_per_1000"] = beyondPixels / 1e6 / (Slides / 1000.0);
}
void BM_OpenAndFill1000(benchmark::State& state) { OpenAndFill(state, 1000); }
void BM_OpenAndFill5000(benchmark::State& state) { OpenAndFill(state, 5000); }
BENCHMARK(BM_OpenAndFill1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenAndFill5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef VARNETT_HAVE_PUGIXML
// A hundred pairs: the median of their ratios barely moves with the machine's load, which twenty
// left to a few unlucky pairs.
void BM_ProjectFileRead_vs_PugixmlLoadFile(benchmark::State& state) {
  TCameraProject& p = Project(5000);
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        TSimploXML xml;
        benchmark::DoNotOptimize(xml.LoadFromFile(p.File));
      },
      [&] {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(QFile::encodeName(p.Utf8File).constData());
        if (!r) state.SkipWithError(r.description());
      },
      [] {});
}
BENCHMARK(BM_ProjectFileRead_vs_PugixmlLoadFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
#endif

}  // namespace

namespace {

// The storyboard holding 5,000 slides with their thumbnails, repainted where it stands, beside
// QPainter drawing the same cells' pictures at their places into an image of the same size.
void BM_StoryboardRepaint5000Thumbnails_vs_QPainterCells(benchmark::State& state) {
  auto t = Storyboard();
  const TSize cell = t->GetPreviewFrameSize();
  TBitmap32 picture(std::max(1, cell.cx), std::max(1, cell.cy));
  picture.Clear(Color32(90, 120, 200));
  t->LockOnChange();
  for (int i = 0; i < 5000; ++i) t->AddEmptyFrame()->SetBitmap32(picture);
  t->UnlockOnChange();
  t->SetScrollPosition(2500 * 100);
  t->PaintBuffer();
  const QImage cellImage = picture.ToQImage();
  QImage target(t->width(), t->height(), QImage::Format_ARGB32_Premultiplied);
  std::vector<QRect> cells;
  for (const TFrameImageInfo& info : t->CurrentFrames())
    cells.emplace_back(info.FrameRect.Left, info.FrameRect.Top, info.FrameRect.Width(), info.FrameRect.Height());
  bench::RunAgainstPeerAlternating(
      state, [&] { t->PaintBuffer(); },
      [&] {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::black);
        for (const QRect& r : cells) p.drawImage(r, cellImage);
      },
      [] {});
  state.counters["cells_painted"] = double(cells.size());
}
BENCHMARK(BM_StoryboardRepaint5000Thumbnails_vs_QPainterCells)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
