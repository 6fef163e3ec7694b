// Caption rendering at slide scale: the work the compositor does per caption of a 1600 x 1200
// slide (measure, shadow, gradient letters, contour), against QPainter filling and stroking
// the same text as a path, both on one thread and both on all cores; and the first caption of
// a fresh process (fonts found, face built). The rows of ours alone (BM_CaptionGradient and
// BM_CaptionSolid) run on all cores and are no figure against the one-thread QPainter row.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "PeerRatio.h"
#include "Peers.h"
#include "imaging/strLayer.h"
#include "platform/gfx/ParallelRows.h"
#include "platform/gfx/TextOutliner.h"

namespace {

const QString kText = QStringLiteral("Summer in the mountains\nJuly 2024");

void SetUpCaption(TstrLayer& l, TBackground fill, int fontHeight) {
  l.CalcText = kText;
  l.FontName = QStringLiteral("Arial");
  l.FontHeight = fontHeight;  // a large caption on a 1600-pixel-wide canvas
  l.BackGround = fill;
  l.GradIndex = 3;
  l.Iscontur = true;
  l.cnThick = 5;
  l.isshadow = true;
  l.shug = 45;
  l.shLength = 4;
}

void Run(benchmark::State& state, TBackground fill) {
  TstrLayer layer;
  SetUpCaption(layer, fill, int(state.range(0)));
  int64_t pixels = 0;
  for (auto _ : state) {
    layer.draw();
    pixels += int64_t(layer.w) * layer.h;
    benchmark::DoNotOptimize(layer.Bitmap().Bits());
  }
  state.counters["captions/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["MP/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
  state.counters["w"] = layer.w;
  state.counters["h"] = layer.h;
}

void BM_CaptionGradient(benchmark::State& state) { Run(state, TBackground::bgGradient); }
void BM_CaptionSolid(benchmark::State& state) { Run(state, TBackground::bgColor); }

// The peer: the same two lines as one QPainterPath (made outside the loop, its best input) on
// a premultiplied image of the caption's size: the shadow filled and stroked, then the letters
// filled with a gradient and stroked with the contour, all anti-aliased.
struct TQtCaption {
  QPainterPath Path;
  QSize Size;
  double Contour = 0, ShadowX = 0, ShadowY = 0;
  explicit TQtCaption(int fontHeight) {
    const gfx::FontFace face(gfx::FontSpec{QStringLiteral("Arial"), double(fontHeight)});
    QFont f(face.family());
    f.setPixelSize(std::max(1, int(std::lround(face.emSize()))));
    const QStringList lines = kText.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) Path.addText(0, face.ascent() + i * face.lineHeight(), f, lines[i]);
    Contour = fontHeight * 5 / 100.0;
    const double len = 4.0 * fontHeight / 100, a = 45 * std::numbers::pi / 180;
    ShadowX = std::cos(a) * len;
    ShadowY = std::sin(a) * len;
    const QRectF r = Path.boundingRect().adjusted(-Contour, -Contour, Contour + ShadowX, Contour + ShadowY);
    Path.translate(-r.topLeft());
    Size = r.size().toSize() + QSize(1, 1);
  }
  QImage Draw() const {
    QImage img(Size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    DrawRows(img, 0, img.height());
    return img;
  }
  // The same on all cores: one band of rows per pool thread, each a painter on its own view of
  // the image, clipped to its band (QPainter has no threads of its own).
  QImage DrawInBands() const {
    QImage img(Size, QImage::Format_ARGB32_Premultiplied);
    const int bands = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    std::vector<std::function<void()>> jobs;
    QSemaphore done;
    for (int b = 0; b < bands; ++b) {
      const int y0 = img.height() * b / bands, y1 = img.height() * (b + 1) / bands;
      if (y1 <= y0) {
        done.release();
        continue;
      }
      QThreadPool::globalInstance()->start([&, y0, y1] {
        QImage band(img.scanLine(y0), img.width(), y1 - y0, img.bytesPerLine(), img.format());
        band.fill(Qt::transparent);
        DrawRows(band, y0, y1);
        done.release();
      });
    }
    done.acquire(bands);
    return img;
  }
  void DrawRows(QImage& img, int y0, int) const {
    QPainter p(&img);
    p.translate(0, -y0);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen shadowPen(Qt::black, Contour, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(shadowPen);
    p.setBrush(Qt::black);
    p.drawPath(Path.translated(ShadowX, ShadowY));
    QLinearGradient g(Path.boundingRect().topLeft(), Path.boundingRect().bottomRight());
    g.setColorAt(0, QColor(0x1A, 0x91, 0xF7));
    g.setColorAt(0.5, QColor(0x6A, 0x42, 0xDE));
    g.setColorAt(1, QColor(0x21, 0x47, 0xB5));
    p.setPen(QPen(QColor(0, 255, 0), Contour, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(Path);
  }
};

// Ours beside QPainter on the same caption in the same iteration, taking turns, with the same
// threads: range(1) = 1 holds both to this one thread, 0 gives both all cores (ours its row
// splits, QPainter one band per pool thread).
void BM_CaptionBesideQPainter(benchmark::State& state) {
  const int threads = int(state.range(1));
  TstrLayer layer;
  SetUpCaption(layer, TBackground::bgGradient, int(state.range(0)));
  const TQtCaption caption(int(state.range(0)));
  SetRowThreads(threads);
  QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        layer.draw();
        benchmark::DoNotOptimize(layer.Bitmap().Bits());
      },
      [&] {
        const QImage img = threads == 1 ? caption.Draw() : caption.DrawInBands();
        benchmark::DoNotOptimize(img.constBits());
      },
      [] {});
  SetRowThreads(0);
  QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
  state.counters["threads"] = threads > 0 ? threads : QThread::idealThreadCount();
}

void BM_QPainterCaptionPath(benchmark::State& state) {
  const TQtCaption caption(int(state.range(0)));
  for (auto _ : state) {
    const QImage img = caption.Draw();
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["w"] = caption.Size.width();
  state.counters["h"] = caption.Size.height();
}

// The first caption of a process: this program started again in a mode that draws one caption
// (or the peer's) and prints the milliseconds; each iteration is a fresh process.
void FirstInProcess(benchmark::State& state, const char* what) {
  for (auto _ : state) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNETT_BENCH_FIRST_CAPTION"), QString::fromLatin1(what));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(30000)) {
      state.SkipWithError("the child did not finish");
      return;
    }
    bool ok = false;
    const double ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok) {
      state.SkipWithError("the child printed no time");
      return;
    }
    state.SetIterationTime(ms / 1e3);
  }
}
void BM_CaptionFirstInProcess(benchmark::State& state) { FirstInProcess(state, "ours"); }
void BM_QPainterCaptionFirstInProcess(benchmark::State& state) { FirstInProcess(state, "qt"); }

// The child's side: called by a static initialiser, runs once QApplication exists (main calls
// the hook), prints the time and ends the process.
double DrawFirstCaption(bool qt) {
  QElapsedTimer t;
  t.start();
  if (qt) {
    const TQtCaption caption(120);
    benchmark::DoNotOptimize(caption.Draw().constBits());
  } else {
    TstrLayer layer;
    SetUpCaption(layer, TBackground::bgGradient, 120);
    layer.draw();
    benchmark::DoNotOptimize(layer.Bitmap().Bits());
  }
  return double(t.nsecsElapsed()) / 1e6;
}
const bool kChild = RegisterChildMode("VARNETT_BENCH_FIRST_CAPTION", [](const std::string& value) {
  std::printf("%.3f\n", DrawFirstCaption(value == "qt"));
});

}  // namespace

BENCHMARK(BM_CaptionBesideQPainter)
    ->ArgsProduct({{60, 120}, {1, 0}})
    ->ArgNames({"font", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionGradient)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionSolid)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterCaptionPath)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionFirstInProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterCaptionFirstInProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
const bool kPeers =
    ComparePeers("BM_CaptionFirstInProcess/iterations:5", "BM_QPainterCaptionFirstInProcess/iterations:5");
