// The storyboard strip against Qt's own item views doing the same work in the same run: filling
// 1,000 slides with thumbnails, repainting while scrolling, dragging across the strip; the
// default skin drawn in code against loading it from PNGs; moving every other of 10,000 frames
// against std::stable_partition. Each reports our time, the peer's and peer / ours.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "controls/skin/StoryboardSkin.h"
#include "tests/support/FakeStoryboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time of one call to work, in seconds. The steady clock never runs backwards, so an
// adjustment of the system time cannot give a negative result.
double Seconds(const std::function<void()>& work) {
  const auto t0 = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times ours (as the benchmark's time) and the peer on the same work each iteration.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer,
             double unitsPerRun = 1) {
  // Only our time is handed to SetIterationTime, so a benchmark built on this has to be registered
  // with UseManualTime; the peer's time shows up in the counters alone.
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double o = Seconds(ours);
    peerTotal += Seconds(peer);
    oursTotal += o;
    state.SetIterationTime(o);
  }
  // The millisecond counters are per unit of work, while the reported benchmark time stays per
  // whole run: 3 iterations of 200 steps give n = 600, so a total of 1.2 s reads as 2 ms a step.
  const double n = double(state.iterations()) * unitsPerRun;
  state.counters["ours_ms"] = oursTotal / n * 1e3;
  state.counters["peer_ms"] = peerTotal / n * 1e3;
  // Both totals cover the same units, so the ratio needs no division by n. Above 1 means ours is
  // faster; a zero total reports 0 instead of dividing by it.
  state.counters["peer/ours"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
}

// Built on the first call and shared by all benchmarks here, so callers must leave the pictures
// unchanged.
std::vector<TBitmap32>& Thumbnails() {
  static std::vector<TBitmap32> thumbs = [] {
    std::vector<TBitmap32> v;
    for (int i = 0; i < 1000; ++i) {
      TBitmap32 b(94, 81);
      // The casts wrap modulo 256, which gives neighbouring frames clearly different colours: i =
      // 40 yields 280, 520 and 1160, stored as 24, 8 and 136.
      b.Clear(Color32(uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29)));
      v.push_back(b);
    }
    return v;
  }();
  return thumbs;
}

// The same pictures for the Qt side. QPixmap needs a running QApplication, so the first call must
// not come before one exists.
std::vector<QIcon>& Icons() {
  static std::vector<QIcon> icons = [] {
    std::vector<QIcon> v;
    for (const TBitmap32& b : Thumbnails()) v.emplace_back(QPixmap::fromImage(b.ToQImage()));
    return v;
  }();
  return icons;
}

std::unique_ptr<TTimeLine> MakeStrip() {
  auto t = std::make_unique<TTimeLine>();
  ApplyStoryBoardSkin(*t);
  ApplyMainWindowStoryBoardLayout(*t);
  t->resize(1920, 203);
  return t;
}

// Appends to whatever the strip already holds, so a fresh strip is needed for exactly 1,000
// frames. The lock and unlock calls must stay paired around the loop, and callers run Resize
// afterwards, before they read the scroll bar.
void FillStrip(TTimeLine& t) {
  t.LockOnChange();
  for (const TBitmap32& b : Thumbnails()) {
    auto f = std::make_unique<TFrame>(&t.FrameList());
    f->SetBitmap32(b);
    t.AddFrame(std::move(f));
  }
  t.UnlockOnChange();
}

std::unique_ptr<QListView> MakeListView(QStandardItemModel& model) {
  auto v = std::make_unique<QListView>();
  v->setViewMode(QListView::IconMode);
  // Icon mode wraps and allows dragging by default, so these settings have to follow setViewMode.
  // Without wrapping the items form one row that scrolls sideways, like the strip.
  v->setFlow(QListView::LeftToRight);
  v->setWrapping(false);
  v->setIconSize(QSize(94, 81));
  v->setUniformItemSizes(true);
  // With item dragging off, a press and move extends the selection instead of starting a
  // drag-and-drop operation.
  v->setDragEnabled(false);
  v->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view does not own the model, which must outlive it.
  v->setModel(&model);
  v->resize(1920, 203);
  return v;
}

void FillModel(QStandardItemModel& model) {
  for (int i = 0; i < 1000; ++i) {
    auto* item = new QStandardItem(Icons()[size_t(i)], QString::number(i + 1));
    // The model takes ownership of the item.
    model.appendRow(item);
  }
}

void BM_StoryboardFill1000(benchmark::State& state) {
  // Builds the icons, and through them the thumbnails, before any clock runs; otherwise the first
  // iteration would be charged for making them.
  Icons();
  // The loop is written out here instead of using Compare because each iteration needs a new,
  // empty strip made outside the timed part.
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    auto t = MakeStrip();  // the control and its skin exist before the project loads
    const double o = Seconds([&] {
      FillStrip(*t);
      t->Resize();
      benchmark::DoNotOptimize(t->ScrollBar()->Max());
    });
    peerTotal += Seconds([] {
      QStandardItemModel model;
      FillModel(model);
      benchmark::DoNotOptimize(model.rowCount());
    });
    oursTotal += o;
    state.SetIterationTime(o);
  }
  state.counters["ours_ms"] = oursTotal / double(state.iterations()) * 1e3;
  state.counters["peer_ms"] = peerTotal / double(state.iterations()) * 1e3;
  state.counters["peer/ours"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
}
BENCHMARK(BM_StoryboardFill1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StoryboardSkinGenerate(benchmark::State& state) {
  // The directory deletes its files when destroyed, so it has to stay alive until Compare has
  // returned. Writing the PNGs is set-up and is not timed.
  QTemporaryDir dir;
  std::vector<QString> files;
  for (const TSkinPictureSize& s : StoryBoardSkinPictureSizes()) {
    const QString path = dir.filePath(QString::fromLatin1(s.Name) + ".png");
    StoryBoardSkinPicture(s.Name).ToQImage().save(path);
    files.push_back(path);
  }
  Compare(
      state,
      [] {
        for (const TSkinPictureSize& s : StoryBoardSkinPictureSizes())
          benchmark::DoNotOptimize(StoryBoardSkinPicture(s.Name).Width());
      },
      [&] {
        for (const QString& f : files) {
          TBitmap32 b;
          b.FromQImage(QImage(f));
          benchmark::DoNotOptimize(b.Width());
        }
      });
}
BENCHMARK(BM_StoryboardSkinGenerate)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kScrollSteps = 200;

// The strip and the list view, both holding the 1,000 thumbnails.
struct TPeers {
  std::unique_ptr<TTimeLine> t = MakeStrip();
  QStandardItemModel model;
  // Declared after the model so that it is destroyed first, while the model it points to still
  // exists.
  std::unique_ptr<QListView> view;
  QImage target{1920, 203, QImage::Format_ARGB32_Premultiplied};
  TPeers() {
    FillStrip(*t);
    t->Resize();
    FillModel(model);
    view = MakeListView(model);
    view->show();
  }
};

void BM_StoryboardScrollRepaint(benchmark::State& state) {
  TPeers peers;
  auto& t = peers.t;
  auto& view = peers.view;
  QImage& target = peers.target;
  // The furthest scroll position is the maximum less one page. Steps run from 0 to 199, so a range
  // of 1000 would be visited at 0, 5, 10 and so on up to 995; the multiplication is done in int
  // and must not overflow.
  const int range = t->ScrollBar()->Max() - t->ScrollBar()->PageSize();
  Compare(
      state,
      [&] {
        for (int i = 0; i < kScrollSteps; ++i) {
          t->SetScrollPosition(range * i / kScrollSteps);
          t->PaintBuffer();
        }
      },
      [&] {
        QScrollBar* bar = view->horizontalScrollBar();
        for (int i = 0; i < kScrollSteps; ++i) {
          // A Qt scroll bar's maximum already leaves out the visible page, so nothing is
          // subtracted here.
          bar->setValue(bar->maximum() * i / kScrollSteps);
          QPainter p(&target);
          view->viewport()->render(&p);
        }
      },
      kScrollSteps);
}
BENCHMARK(BM_StoryboardScrollRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// Delivers the event synchronously, so the widget's handling falls inside the timed work, and the
// event can live on the stack. b is the button that caused the event and held the buttons down
// after it: a move passes NoButton with LeftButton held, a release the reverse.
void Send(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

constexpr int kMoves = 400;

void BM_StoryboardDrag1000(benchmark::State& state) {
  TPeers peers;
  auto& t = peers.t;
  auto& view = peers.view;
  QImage& target = peers.target;
  Compare(
      state,
      [&] {
        // A press on a cell, then the pointer held at the right edge: each move is followed
        // by an auto-scroll tick and a repaint, across the whole strip.
        t->SetScrollPosition(0);
        Send(t.get(), QEvent::MouseButtonPress, 60, 60, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < kMoves; ++i) {
          // x cycles through 1900 to 1919, staying within the 1920-pixel width while differing
          // from the previous move each time.
          Send(t.get(), QEvent::MouseMove, 1900 + (i % 20), 60, Qt::NoButton, Qt::LeftButton);
          t->HelperTimerTick();
          t->PaintBuffer();
        }
        Send(t.get(), QEvent::MouseButtonRelease, 1900, -10, Qt::LeftButton, Qt::NoButton);
      },
      [&] {
        QWidget* vp = view->viewport();
        QScrollBar* bar = view->horizontalScrollBar();
        bar->setValue(0);
        Send(vp, QEvent::MouseButtonPress, 60, 60, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < kMoves; ++i) {
          Send(vp, QEvent::MouseMove, 1900 + (i % 20), 60, Qt::NoButton, Qt::LeftButton);
          // Stands in for the strip's auto-scroll tick. setValue clamps at the maximum, so the 400
          // moves advance by 15,600 at most.
          bar->setValue(bar->value() + 39);
          QPainter p(&target);
          vp->render(&p);
        }
        Send(vp, QEvent::MouseButtonRelease, 1900, 60, Qt::LeftButton, Qt::NoButton);
      },
      kMoves);
}
BENCHMARK(BM_StoryboardDrag1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MoveSelectionEveryOther10000(benchmark::State& state) {
  TFakeStoryboard board;
  for (int i = 0; i < 10000; ++i) board.AddFrame(std::make_unique<TFrame>(&board.FrameList()));
  // The peer partitions the same frames, reading the same selection flags.
  std::vector<TFrame*> peer(10000);
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Selects the even positions and clears the odd ones. The move changes the order of the
    // frames, so each iteration sets the flags again by position and copies the current order for
    // the peer, which then reorders only its own pointers.
    board.SelectAll();
    for (int i = 1; i < 10000; i += 2) board.FrameList().GetFrame(i)->SetSelect(false);
    for (int i = 0; i < 10000; ++i) peer[size_t(i)] = board.FrameList().GetFrame(i);
    state.ResumeTiming();
    auto ours = [&] { board.MoveSelection(0, 5000); };
    auto partition = [&] {
      // The same block move: the selected frames before the gap go after the others, those
      // after it before the rest, each kept in order.
      auto mid = peer.begin() + 5000;
      // With six frames, capitals selected and the gap at 3, "A b C | d E f" becomes "b A C | E d
      // f": the selected ones meet at the gap. Here they end up in positions 2500 to 7499.
      std::stable_partition(peer.begin(), mid, [](const TFrame* f) { return !f->Select(); });
      std::stable_partition(mid, peer.end(), [](const TFrame* f) { return f->Select(); });
    };
    // Whoever runs second finds the frames in the cache: the order alternates.
    double o;
    if (state.iterations() % 2) {
      o = Seconds(ours);
      peerTotal += Seconds(partition);
    } else {
      peerTotal += Seconds(partition);
      o = Seconds(ours);
    }
    oursTotal += o;
    state.SetIterationTime(o);
  }
  state.counters["ours_ms"] = oursTotal / double(state.iterations()) * 1e3;
  state.counters["peer_ms"] = peerTotal / double(state.iterations()) * 1e3;
  // This ratio is the other way up from the other benchmarks in this group: below 1 means ours is
  // faster.
  state.counters["ours/peer"] = peerTotal > 0 ? oursTotal / peerTotal : 0;
}
BENCHMARK(BM_MoveSelectionEveryOther10000)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
