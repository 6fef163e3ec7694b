// Journalled location writes on rotated graphics (each recomputing its corners, the journal
// on) against the same number of QTransform maps of ten points plus a QUndoStack push.
// Reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include <QPointF>
#include <QTransform>
#include <QUndoCommand>
#include <QUndoStack>

#include <array>
#include <vector>

#include "bench/PeerRatio.h"
#include "vexengine/VexGraphicEx.h"

namespace {

// Writes per round, also used as the history depth. Spread over 100 graphics, each graphic is
// moved 100 times a round.
constexpr int kWrites = 10000;
constexpr int kGraphics = 100;

struct PlainBox {
  QRectF Location;
  std::array<QPointF, 10> Corners;
};

// The old location is read at construction, so a command must be created before its box changes.
// The box is not owned: the vector holding it must neither be resized nor destroyed while commands
// remain.
class MoveCommand : public QUndoCommand {
 public:
  MoveCommand(PlainBox* box, const QRectF& to) : mBox(box), mOld(box->Location), mNew(to) {}
  void undo() override { mBox->Location = mOld; }
  void redo() override { mBox->Location = mNew; }

 private:
  PlainBox* mBox;
  QRectF mOld, mNew;
};

void BM_JournalledLocationWrites(benchmark::State& state) {
  TVexHistory history;
  history.SetDepth(kWrites);
  TVexObjectList2* doc = vexCreate<TVexObjectList2>(nullptr);
  doc->History = &history;
  std::vector<TVexGraphic3*> graphics;
  for (int i = 0; i < kGraphics; ++i) {
    graphics.push_back(vexCreate<TVexGraphic3>(doc));
    graphics.back()->SetAngle(float(10 + i));
  }
  std::vector<PlainBox> boxes(kGraphics);
  QUndoStack stack;
  int round = 0;
  bench::RunAgainstPeer(
      state,
      [&] {
        history.SetEnable(true);
        for (int i = 0; i < kWrites; ++i) {
          // Successive writes to one graphic always differ: in round 0, graphic 5 goes to x = 5,
          // 105, 205, 305, 405, then back to 5.
          const float x = float(i % 500) + float(round);
          graphics[size_t(i % kGraphics)]->SetLocation(TFloatRect{x, 5, x + 100, 55});
        }
        history.SetEnable(false);
      },
      [&] {
        for (int i = 0; i < kWrites; ++i) {
          PlainBox& box = boxes[size_t(i % kGraphics)];
          const double x = double(i % 500) + double(round);
          const QRectF to(x, 5, 100, 50);
          // push takes ownership and calls redo at once, which is what writes the box's location.
          stack.push(new MoveCommand(&box, to));
          QTransform t;
          // QTransform applies the last added step to a point first: centre to origin, rotate,
          // shift back, then move into place. For x = 0 the centre (50, 25) lands on (50, 30) at
          // any angle.
          t.translate(to.left(), to.top());
          t.translate(to.width() / 2, to.height() / 2);
          t.rotate(-double(10 + i % kGraphics));
          t.translate(-to.width() / 2, -to.height() / 2);
          const double w = to.width(), h = to.height();
          const QPointF pts[10] = {{0, 0},     {w / 2, 0}, {w, 0},     {0, h / 2}, {w / 2, h / 2},
                                   {w, h / 2}, {0, h},     {w / 2, h}, {w, h},     {w / 2, -35}};
          for (int k = 0; k < 10; ++k) box.Corners[size_t(k)] = t.map(pts[k]);
        }
      },
      [&] {
        // Both journals are emptied between rounds; the stack has no undo limit and would
        // otherwise grow by 10,000 commands each time.
        history.Clear();
        stack.clear();
        ++round;
      });
  benchmark::DoNotOptimize(boxes.back().Corners[9]);
  vexFree(doc);
}
BENCHMARK(BM_JournalledLocationWrites)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
