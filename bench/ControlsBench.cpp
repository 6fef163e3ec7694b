// The canvas helpers and the font box against Qt's own ways of doing the same work: gradient
// rows of the owner-drawn lists against QLinearGradient fills, and painting the whole font
// list, every font in its own face, against a plain combo box's list.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <chrono>

#include "bench/BenchSupport.h"
#include "controls/CanvasHelpers.h"
#include "controls/FontsBox.h"

namespace {

using bench::Clock;
using bench::Seconds;

// Runs ours and the peer once each per iteration on the same work; the reported time is ours,
// the counters give both and their ratio.
template <typename Ours, typename Peer>
void Pair(benchmark::State& state, Ours ours, Peer peer) {
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    ours();
    const double o = Seconds(t);
    t = Clock::now();
    peer();
    peerTotal += Seconds(t);
    oursTotal += o;
    state.SetIterationTime(o);
  }
  bench::ReportPair(state, oursTotal, peerTotal);
}

constexpr int kRows = 200, kRowW = 300, kRowH = 40;

void BM_FillGradientRectRows(benchmark::State& state) {
  QImage oursImage(kRowW, kRows * kRowH, QImage::Format_ARGB32);
  QImage peerImage(kRowW, kRows * kRowH, QImage::Format_ARGB32);
  const TColor c1(0x489DF2), c2(0x28201E);
  const QColor q1 = QColor::fromRgb(Color32FromColor(c1).argb), q2 = QColor::fromRgb(Color32FromColor(c2).argb);
  Pair(
      state,
      [&] {
        QPainter p(&oursImage);
        for (int i = 0; i < kRows; ++i) FillGradientRect(p, TRect(0, i * kRowH, kRowW, (i + 1) * kRowH), c1, c2, 11);
      },
      [&] {
        QPainter p(&peerImage);
        for (int i = 0; i < kRows; ++i) {
          QLinearGradient g(0, i * kRowH, 0, (i + 1) * kRowH);
          g.setColorAt(0, q1);
          g.setColorAt(1, q2);
          p.fillRect(QRect(0, i * kRowH, kRowW, kRowH), g);
        }
      });
  benchmark::DoNotOptimize(oursImage.constBits());
  benchmark::DoNotOptimize(peerImage.constBits());
}
BENCHMARK(BM_FillGradientRectRows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FontListPaint(benchmark::State& state) {
  TFontsBox box;
  QComboBox plain;
  for (int i = 0; i < box.count(); ++i) plain.addItem(box.itemText(i));
  QImage canvas(300, TFontsBox::kItemHeight, QImage::Format_ARGB32);
  const QRect item(0, 0, 300, TFontsBox::kItemHeight);
  Pair(
      state,
      [&] {
        QPainter p(&canvas);
        for (int i = 0; i < box.count(); ++i) box.DrawItem(p, i, item, QStyle::State_None, true);
      },
      [&] {
        QPainter p(&canvas);
        QStyleOptionViewItem option;
        option.initFrom(plain.view());
        option.rect = item;
        for (int i = 0; i < plain.count(); ++i)
          plain.view()->itemDelegate()->paint(&p, option, plain.model()->index(i, 0));
      });
  state.counters["fonts"] = box.count();
}
BENCHMARK(BM_FontListPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
