// A document of 1,000 layers (polygon and text, alternating) saved and loaded through the
// document view against TSimploXML writing and reading the same elements and texts (each
// attribute as a child element with its text, as it has no attributes). Saving walks the
// objects into XML bytes; loading reads a file, creates every object and renders its layers.
// Each reports ours / peer as "ratio". Undoing a print-format resize that reaches every layer of
// a page of 1,000 and 10,000 layers runs beside the resize itself, and reports the heap the
// document holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "bench/PeerRatio.h"
#include "foundation/Xml.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexView.h"
#include "vexengine/VexXml.h"

namespace {

constexpr int kLayers = 1000;

// The peer's input: the engine document's elements and texts as a plain tree.
struct Node {
  QString name;
  std::vector<std::pair<QString, QString>> texts;
  std::vector<Node> children;
};

Node TreeOf(const TVexXmlNote* note) {
  Node n{note->Name(), {}, {}};
  for (const auto& [name, value] : note->Attributes()) n.texts.emplace_back(name, value);
  for (const TVexXmlNote* child : note->Elements()) n.children.push_back(TreeOf(child));
  return n;
}

void Write(TElementDocXML* to, const Node& from) {
  for (const auto& [name, value] : from.texts) to->AddElement(name)->SetText(value);
  for (const Node& child : from.children) Write(to->AddElement(child.name), child);
}

void AddLayers(TVexPage* page, int count) {
  for (int i = 0; i < count; ++i) {
    const float x = float((i % 40) * 20), y = float((i / 40) % 25 * 24);
    TVexLayerPolygon* l = nullptr;
    if (i % 2) {
      auto* t = vexCreate<TVexLayerText>(page);
      t->Text()->SetText(QStringLiteral("T%1").arg(i));
      l = t;
    } else {
      l = vexCreate<TVexLayerPolygon>(page);
      for (const TFloatPoint p : {TFloatPoint{0, 0}, TFloatPoint{1, 0.2f}, TFloatPoint{0.8f, 1}})
        l->Polygon().Add(FixedPoint(p.X, p.Y));
    }
    l->SetLocation(TFloatRect{x, y, x + 18, y + 22});
    l->SetAngle(float(i % 7) * 5);
  }
}

struct Document {
  QTemporaryDir dir;
  TVexView* view = nullptr;
  Node tree;
  QString enginePath, peerPath;
  Document() {
    vex::engineStartup();
    view = vexCreate<TVexView>(nullptr);
    view->Empty();
    auto* page = vex::As<TVexPage>(view->Pages()->Item(0));
    AddLayers(page, kLayers);
    enginePath = dir.path() + QStringLiteral("/doc.xml");
    peerPath = dir.path() + QStringLiteral("/peer.xml");
    view->Save(enginePath);
    TVexXml xml;
    view->Save(&xml, nullptr);
    tree = TreeOf(xml.Root());
    TSimploXML simplo;
    Write(simplo.CreateRoot(tree.name), tree);
    // The peer reads its own text as it writes it.
    QFile f(peerPath);
    f.open(QIODevice::WriteOnly);
    f.write(simplo.AsString().toUtf8());
  }
};

Document& Doc() {
  static Document doc;
  return doc;
}

void BM_VexViewSave1000Layers(benchmark::State& state) {
  Document& d = Doc();
  bench::RunAgainstPeer(
      state,
      [&] {
        TVexXml xml;
        d.view->Save(&xml, nullptr);
        benchmark::DoNotOptimize(xml.SaveToBytes());
      },
      [&] {
        TSimploXML simplo;
        Write(simplo.CreateRoot(d.tree.name), d.tree);
        benchmark::DoNotOptimize(simplo.AsString());
      });
}
BENCHMARK(BM_VexViewSave1000Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VexViewLoad1000Layers(benchmark::State& state) {
  Document& d = Doc();
  TVexView* view = vexCreate<TVexView>(nullptr);
  bench::RunAgainstPeer(
      state, [&] { benchmark::DoNotOptimize(view->Load(d.enginePath)); },
      [&] {
        TSimploXML simplo;
        benchmark::DoNotOptimize(simplo.LoadFromFile(d.peerPath));
      },
      [&] {
        vexFree(view);
        view = vexCreate<TVexView>(nullptr);
      });
  vexFree(view);
}
BENCHMARK(BM_VexViewLoad1000Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

// Undo of a change that reaches every layer (the print-format resize rescales each page and its
// layers, one step in the journal) beside the change itself; the two take turns by nature, the
// change always first. heap_MiB is what the document holds once built.
void BM_VexViewUndoEveryLayer(benchmark::State& state) {
  const int layers = int(state.range(0));
  vex::engineStartup();
  const size_t heapBefore = mallinfo2().uordblks;
  TVexView* view = vexCreate<TVexView>(nullptr);
  view->Empty();
  // Built in one bracket: the document is drawn once, not once per layer added.
  view->BeginUpdate();
  view->Resize(1000, 700);
  AddLayers(vex::As<TVexPage>(view->Pages()->Item(0)), layers);
  view->EndUpdate(0);
  const double heapMiB = double(mallinfo2().uordblks - heapBefore) / (1 << 20);
  view->History->SetEnable(true);
  using Clock = std::chrono::steady_clock;
  double changeSec = 0, undoSec = 0;
  bool small = false;
  for (auto _ : state) {
    small = !small;
    const auto t0 = Clock::now();
    view->Format()->SetSize(small ? TFloatPoint{400, 300} : TFloatPoint{1200, 900});
    const auto t1 = Clock::now();
    view->History->Undo();
    const auto t2 = Clock::now();
    changeSec += std::chrono::duration<double>(t1 - t0).count();
    undoSec += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  bench::ReportPair(state, undoSec, changeSec);
  state.counters["heap_MiB"] = heapMiB;
  state.counters["heap_KiB_per_layer"] = heapMiB * 1024 / layers;
  vexFree(view);
}
BENCHMARK(BM_VexViewUndoEveryLayer)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
