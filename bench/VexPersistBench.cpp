// Engine persistence against its peers: a 10,000-element engine document written and parsed
// against TSimploXML on the same elements (its values as child texts, as it has no
// attributes), and Pack / UnPack of 200 files (100 MB) against QFile::copy of them. Each
// reports ours / peer time as "ratio", and MB/s of both for the documents.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/PeerRatio.h"
#include "foundation/Xml.h"
#include "vexengine/VexObject.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexXml.h"

namespace {

// Measures writing and reading an engine document, then packing and unpacking files, each against
// a simpler way of handling the same data. BuildEngine makes the document and BuildSimplo copies
// its tree, so both XML classes hold equal content; Docs keeps the pair for the write and parse
// benchmarks. The file benchmarks each make their own folder of sources, and PackOf lists those
// files in a pack. Rates turns the times left in the counters into throughput, so it has to run
// after RunAgainstPeer.
constexpr int kElements = 10000;

void BuildEngine(TVexXml& xml) {
  TVexXmlNote* root = xml.Root();
  root->SetName("TVexView");
  TVexXmlNote* page = root->CreateNote("TVexPage");
  // Starts at 1, giving 9,999 layers; with their page that makes 10,000 elements below the root.
  for (int i = 1; i < kElements; ++i) {
    TVexXmlNote* layer = page->CreateNote("TVexLayerImage");
    layer->SetProperty("Visible", i % 3 != 0, true);
    layer->SetProperty("Location", TFloatRect{float(i), 2.5f, float(i) + 100.25f, 300}, TFloatRect{});
    // The half keeps the angle from ever being 0: layer 360 gets 0.5.
    layer->SetProperty("Angle", float(i % 360) + 0.5f, 0.0f);
    layer->SetProperty("Color", TColor32(0xFF000000u | uint32_t(i)), TColor32());
    layer->SetProperty("FileName", QStringLiteral("Textures/wood_%1.jpg").arg(i), QString());
  }
}

void BuildSimplo(TSimploXML& xml, const TVexXml& engine) {
  TElementDocXML* root = xml.CreateRoot(engine.Root()->Name());
  // A std::function, because the lambda has to call itself for each child. Attributes are copied
  // before child elements, so a layer's properties become child elements holding text.
  std::function<void(TElementDocXML*, const TVexXmlNote*)> copy = [&](TElementDocXML* to, const TVexXmlNote* from) {
    for (const auto& [name, value] : from->Attributes()) to->AddElement(name)->SetText(value);
    for (const TVexXmlNote* child : from->Elements()) copy(to->AddElement(child->Name()), child);
  };
  copy(root, engine.Root());
}

struct Documents {
  TVexXml engine;
  TSimploXML simplo;
  QByteArray engineBytes;
  QString simploText;
  Documents() {
    BuildEngine(engine);
    BuildSimplo(simplo, engine);
    engineBytes = engine.SaveToBytes();
    simploText = simplo.AsString();
  }
};

const Documents& Docs() {
  // Built on the first call, before that benchmark starts timing, and then shared unchanged.
  static const Documents docs;
  return docs;
}

void Rates(benchmark::State& state, double oursBytes, double peerBytes) {
  const double ours = state.counters["ours_ms"], peer = state.counters["peer_ms"];
  // Bytes to megabytes over milliseconds to seconds: 3,000,000 bytes in 20 ms is 3 / 0.02 = 150
  // MB/s. A time of zero gives a rate of 0 instead of a division by zero.
  state.counters["ours_MB/s"] = ours > 0 ? oursBytes / 1e6 / (ours / 1e3) : 0;
  state.counters["peer_MB/s"] = peer > 0 ? peerBytes / 1e6 / (peer / 1e3) : 0;
}

void BM_EngineDocumentWrite(benchmark::State& state) {
  const Documents& d = Docs();
  bench::RunAgainstPeer(
      state, [&] { benchmark::DoNotOptimize(d.engine.SaveToBytes()); },
      [&] { benchmark::DoNotOptimize(d.simplo.AsString()); });
  // QString counts UTF-16 units of two bytes each, hence the doubling; the engine's output is
  // already counted in bytes.
  Rates(state, double(d.engineBytes.size()), double(d.simploText.size()) * 2);
}
BENCHMARK(BM_EngineDocumentWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineDocumentParse(benchmark::State& state) {
  const Documents& d = Docs();
  bench::RunAgainstPeer(
      state,
      [&] {
        // A new document for each pass, so nothing parsed earlier is left in it. Its destruction
        // is part of the timed work, as it is for the peer.
        TVexXml xml;
        benchmark::DoNotOptimize(xml.LoadFromBytes(d.engineBytes));
      },
      [&] {
        TSimploXML xml;
        benchmark::DoNotOptimize(xml.LoadFromString(d.simploText));
      });
  Rates(state, double(d.engineBytes.size()), double(d.simploText.size()) * 2);
}
BENCHMARK(BM_EngineDocumentParse)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Files {
  QTemporaryDir dir;
  QStringList names;
  Files() {
    // QFile::open does not create missing folders, so src must exist first.
    QDir().mkpath(dir.path() + "/src");
    QByteArray body(500 * 1000, '\0');
    for (int i = 0; i < 200; ++i) {
      // Marks one byte in every 4096. As 4096 is a multiple of 256, k drops out of the char and
      // file 5 holds the value 5 at offsets 0, 4096 and so on. The files therefore differ from
      // each other, while file 0 stays all zeros.
      for (qsizetype k = 0; k < body.size(); k += 4096) body[k] = char(i + k);
      const QString name = QStringLiteral("src/f%1.jpg").arg(i);
      QFile f(dir.path() + "/" + name);
      f.open(QIODevice::WriteOnly);
      f.write(body);
      names << name;
    }
  }
};

// The caller must free the returned pack with vexFree. Sources are full paths, while destination
// names stay relative, such as src/f0.jpg.
TVexPacked* PackOf(const Files& files) {
  TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
  for (const QString& n : files.names) {
    auto* block = vexCreate<TVexPackedBlockFile>(pack);
    block->SetSrcName(files.dir.path() + "/" + n);
    block->SetDstName(n);
  }
  return pack;
}

void BM_Pack200Files(benchmark::State& state) {
  static Files files;
  const QString root = files.dir.path();
  TVexPacked* pack = PackOf(files);
  bench::RunAgainstPeer(
      state, [&] { benchmark::DoNotOptimize(pack->Pack(root + "/all.vpk")); },
      [&] {
        QDir().mkpath(root + "/copy");
        // QFile::copy refuses to overwrite an existing file, so the copy folder has to be removed
        // between passes or the peer would do almost no work.
        for (const QString& n : files.names) QFile::copy(root + "/" + n, root + "/copy/" + QFileInfo(n).fileName());
      },
      [&] { QDir(root + "/copy").removeRecursively(); });
  vexFree(pack);
}
BENCHMARK(BM_Pack200Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnPack200Files(benchmark::State& state) {
  // Separate from the static in the packing benchmark, so this one works when it is run alone.
  static Files files;
  const QString root = files.dir.path();
  {
    // The archive is written once, before timing, and its pack is freed; the timed passes only
    // read the file.
    TVexPacked* pack = PackOf(files);
    pack->Pack(root + "/all.vpk");
    vexFree(pack);
  }
  bench::RunAgainstPeer(
      state,
      [&] {
        TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
        benchmark::DoNotOptimize(pack->UnPack(root + "/all.vpk", root + "/out"));
        vexFree(pack);
      },
      [&] {
        QDir().mkpath(root + "/copy");
        for (const QString& n : files.names) QFile::copy(root + "/" + n, root + "/copy/" + QFileInfo(n).fileName());
      },
      [&] {
        // Clears both outputs, so that each side writes into an empty place again.
        QDir(root + "/copy").removeRecursively();
        QDir(root + "/out").removeRecursively();
      });
}
BENCHMARK(BM_UnPack200Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
