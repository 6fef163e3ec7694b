// The engine object model against plain peers: undo and redo of a long journal against
// QUndoStack doing the same writes as commands, and making and freeing engine objects against
// new and delete of plain structs. Each reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <vector>

#include "bench/PeerRatio.h"
#include "vexengine/VexObjectEx.h"

namespace {

// Times the engine's journal and its object creation against Qt and plain C++ doing the same work.
// TBenchObject sends each changed value through JournalledWrite and takes it back in ApplyHistory,
// while SetValueCommand keeps the old and new value of a PlainObject for QUndoStack. Both sides
// make the same writes before timing starts, so the timed part is undo and redo alone.
// CreateAndFree sets up no journal and runs the same loops for two engine types.
constexpr int kObjects = 1000;
// Also the depth given to both journals, so that the first steps are not dropped. With 1,000
// objects, each one is written 10 times.
constexpr int kNotes = 10000;

// An engine object with one journalled integer property.
class TBenchObject : public TVexObject6 {
  VEX_CLASS(TBenchObject)
 public:
  int Value() const { return mValue; }
  void SetValue(int value) {
    // An equal value is not journalled. The benchmark writes i + 1, which never repeats, so all
    // 10,000 writes get past this test.
    if (value == mValue) return;
    const int old = mValue;
    JournalledWrite(QStringLiteral("Value"), VexValue(value), VexValue(old), 2, [&] { mValue = value; });
  }
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override {
    if (Action == fha_Undo || Action == fha_Redo) {
      VexValue v;
      // Sets the field directly, because SetValue would send the replay through JournalledWrite
      // again. If GetValue returns false, the field keeps its value.
      if (Note->GetValue(this, QStringLiteral("Value"), Action, v)) mValue = v.ToInt();
    }
    TVexObject6::ApplyHistory(Action, Note);
  }

 protected:
  TBenchObject() = default;

 private:
  int mValue = 0;
};
VEX_CLASS_IMPL(TBenchObject, TVexObject6)

struct PlainObject {
  int Value = 0;
};

class SetValueCommand : public QUndoCommand {
 public:
  // Reads the old value but writes nothing: QUndoStack::push calls redo(), which makes the first
  // write. The second command for object 0 holds old 1 and new 1001.
  SetValueCommand(PlainObject* target, int value) : mTarget(target), mOld(target->Value), mNew(value) {}
  void undo() override { mTarget->Value = mOld; }
  void redo() override { mTarget->Value = mNew; }

 private:
  PlainObject* mTarget;
  int mOld, mNew;
};

void BM_UndoRedo10000Notes(benchmark::State& state) {
  TVexHistory history;
  TVexObjectList2* doc = vexCreate<TVexObjectList2>(nullptr);
  doc->History = &history;
  std::vector<TBenchObject*> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(vexCreate<TBenchObject>(doc));
  history.SetDepth(kNotes);
  history.SetEnable(true);
  for (int i = 0; i < kNotes; ++i) objects[size_t(i % kObjects)]->SetValue(i + 1);

  std::vector<PlainObject> plain(kObjects);
  QUndoStack stack;
  // Qt takes a limit only while the stack is empty, so this must come before the pushes.
  stack.setUndoLimit(kNotes);
  for (int i = 0; i < kNotes; ++i) stack.push(new SetValueCommand(&plain[size_t(i % kObjects)], i + 1));

  bench::RunAgainstPeer(
      state,
      [&] {
        // Undoing everything and then redoing it ends where the pass began, so the next pass again
        // has a full journal to undo.
        for (int i = 0; i < kNotes; ++i) history.Undo();
        for (int i = 0; i < kNotes; ++i) history.Redo();
      },
      [&] {
        for (int i = 0; i < kNotes; ++i) stack.undo();
        for (int i = 0; i < kNotes; ++i) stack.redo();
      });
  benchmark::DoNotOptimize(objects.back()->Value());
  benchmark::DoNotOptimize(plain.back().Value);
  history.SetEnable(false);
  vexFree(doc);
}
BENCHMARK(BM_UndoRedo10000Notes)->UseManualTime()->Unit(benchmark::kMillisecond);

template <class T>
void CreateAndFree(benchmark::State& state) {
  constexpr int kCount = 100000;
  std::vector<T*> engine(kCount);
  std::vector<PlainObject*> plain(kCount);
  bench::RunAgainstPeer(
      state,
      [&] {
        for (auto& o : engine) o = vexCreate<T>(nullptr);
        for (auto* o : engine) vexFree(o);
      },
      [&] {
        for (auto& o : plain) {
          o = new PlainObject();
          // Keeps the compiler from removing the paired new and delete.
          benchmark::DoNotOptimize(o);
        }
        for (auto* o : plain) delete o;
      });
}

void BM_CreateFree100000Objects(benchmark::State& state) { CreateAndFree<TVexObject>(state); }
BENCHMARK(BM_CreateFree100000Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateFree100000JournalledObjects(benchmark::State& state) { CreateAndFree<TBenchObject>(state); }
BENCHMARK(BM_CreateFree100000JournalledObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
