// Reading and writing a project-sized XML document: 2,000 slides of nested elements, about
// 5 MB as a UTF-16 file, parsed side by side with pugixml. MB/s counts the document's UTF-16
// bytes (its size on disk).
#include "PeerRatio.h"
#include "Peers.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"

#include <benchmark/benchmark.h>

#ifdef VARNETT_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void BuildProject(TSimploXML& xml) {
  TProjectFile pf;  // only for its typed writers
  TElementDocXML* root = xml.CreateRoot(QStringLiteral("VarnettProject"));
  TElementDocXML* show = root->AddElement(QStringLiteral("SlideShow"));
  pf.WriteInteger(show, QStringLiteral("TimeDelay"), 5000);
  pf.WriteInteger(show, QStringLiteral("EffectDelay"), 1500);
  pf.WriteString(show, QStringLiteral("Title"), QStringLiteral("Летний отпуск & друзья"));
  TElementDocXML* slides = root->AddElement(QStringLiteral("Slides"));
  for (int i = 0; i < 2000; ++i) {
    TElementDocXML* slide = slides->AddElement(QStringLiteral("Slide"));
    pf.WriteString(slide, QStringLiteral("Name"), QStringLiteral("Slide %1").arg(i));
    pf.WriteInteger(slide, QStringLiteral("TimeDelay"), -1);
    pf.WriteInteger(slide, QStringLiteral("EffectDelay"), -1);
    pf.WriteInteger(slide, QStringLiteral("EffectIndex"), i % 47);
    pf.WriteInteger(slide, QStringLiteral("EffectMask"), -1);
    pf.WriteBoolean(slide, QStringLiteral("2Passes"), i % 2 == 0);
    pf.WriteBoolean(slide, QStringLiteral("ThemeEnabled"), false);
    TElementDocXML* objects = slide->AddElement(QStringLiteral("Objects"));
    for (int k = 0; k < 3; ++k) {
      TElementDocXML* obj = objects->AddElement(QStringLiteral("Object"));
      pf.WriteInteger(obj, QStringLiteral("ObjectType"), k + 1);
      pf.WriteString(obj, QStringLiteral("FileName"), QStringLiteral("C:\\Photos\\Holiday\\IMG_%1.jpg").arg(i * 3 + k));
      TElementDocXML* rect = obj->AddElement(QStringLiteral("Rect"));
      pf.WriteInteger(rect, QStringLiteral("Left"), 10 * k);
      pf.WriteInteger(rect, QStringLiteral("Top"), 20 * k);
      pf.WriteInteger(rect, QStringLiteral("Right"), 1600 - k);
      pf.WriteInteger(rect, QStringLiteral("Bottom"), 900 - k);
      pf.WriteDouble(obj, QStringLiteral("Angle"), 12.5 * k);
      pf.WriteString(obj, QStringLiteral("Eff"),
                     QStringLiteral("&#60;?xml version=\"1.0\"?&#62;&#60;Settings&#62;&#60;Effect&#62;"
                                    "&#60;Kind&#62;%1&#60;/Kind&#62;&#60;/Effect&#62;&#60;/Settings&#62;")
                         .arg(k));
      pf.WriteString(obj, QStringLiteral("Text"), QStringLiteral("Caption <%1> of slide %2").arg(k).arg(i));
    }
  }
}

const QString& ProjectText() {
  static const QString text = [] {
    TSimploXML xml;
    BuildProject(xml);
    return xml.AsString();
  }();
  return text;
}

void SetRate(benchmark::State& state, qsizetype chars) {
  const double bytes = double(chars) * 2.0;
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = bytes / 1e6;
}

// Building the tree, and (the "AndFree" figures) building it and freeing it again: a project
// closed or loaded anew frees the last one, a cost of its own that each peer pays its way.
void BM_XmlParse(benchmark::State& state) {
  const QString& text = ProjectText();
  for (auto _ : state) {
    auto xml = std::make_unique<TSimploXML>();
    const bool ok = xml->LoadFromString(text);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(xml->Root());
    state.PauseTiming();
    xml.reset();
    state.ResumeTiming();
  }
  SetRate(state, text.size());
}
void BM_XmlParseAndFree(benchmark::State& state) {
  const QString& text = ProjectText();
  for (auto _ : state) {
    TSimploXML xml;
    const bool ok = xml.LoadFromString(text);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(xml.Root());
  }
  SetRate(state, text.size());
}
BENCHMARK(BM_XmlParseAndFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

#ifdef VARNETT_HAVE_PUGIXML
// The peer: pugixml building its document from the same text, given as UTF-8 (its own best
// input) and copied into its buffer each time, as ours reads from the caller's string. Made
// well-formed first: an XML name cannot start with a digit, as the dialect's "2Passes" does.
const QByteArray& PugixmlText() {
  static const QByteArray utf8 =
      ProjectText().toUtf8().replace("<2Passes>", "<_Passes>").replace("</2Passes>", "</_Passes>");
  return utf8;
}
void BM_PugixmlParse(benchmark::State& state) {
  const QByteArray& utf8 = PugixmlText();
  for (auto _ : state) {
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r =
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) state.SkipWithError(r.description());
    benchmark::DoNotOptimize(doc->first_child());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  SetRate(state, ProjectText().size());
}
void BM_PugixmlParseAndFree(benchmark::State& state) {
  const QByteArray& utf8 = PugixmlText();
  for (auto _ : state) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) state.SkipWithError(r.description());
    benchmark::DoNotOptimize(doc.first_child());
  }
  SetRate(state, ProjectText().size());
}
BENCHMARK(BM_PugixmlParseAndFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// Both parses in every iteration, one after the other, so that a machine shared with other work
// weighs on both alike; each document is freed, outside the timing, before the other parse
// starts, so each finds the heap as it would alone. Both parsers run on this thread alone, so its
// processor time is reported too: on a machine with more work than cores it leaves out the
// time the thread waited for a core, which weighs on the two at random.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
void BM_XmlParseBesidePugixml(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const QString& text = ProjectText();
  const QByteArray& utf8 = PugixmlText();
  double oursSec = 0, peerSec = 0, oursCpu = 0, peerCpu = 0;
  for (auto _ : state) {
    auto xml = std::make_unique<TSimploXML>();
    const double c0 = ThreadSeconds();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(xml->LoadFromString(text));
    const auto t1 = Clock::now();
    const double c1 = ThreadSeconds();
    xml.reset();
    auto doc = std::make_unique<pugi::xml_document>();
    const double c2 = ThreadSeconds();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8));
    const auto t3 = Clock::now();
    const double c3 = ThreadSeconds();
    oursCpu += c1 - c0;
    peerCpu += c3 - c2;
    doc.reset();
    oursSec += std::chrono::duration<double>(t1 - t0).count();
    peerSec += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  bench::ReportPair(state, oursSec, peerSec);
  state.counters["ours_cpu_ms"] = oursCpu / double(state.iterations()) * 1e3;
  state.counters["peer_cpu_ms"] = peerCpu / double(state.iterations()) * 1e3;
  state.counters["cpu_ratio"] = peerCpu > 0 ? oursCpu / peerCpu : 0;
  SetRate(state, text.size());
}
BENCHMARK(BM_XmlParseBesidePugixml)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two parses taking turns at going first. As beside, each document is freed untimed
// right after its own parse: freed only after both, the second parse would find the heap
// grown by the first and pay for fresh pages the first never needs (about twice its time on
// this machine, whichever side it is). The median of the per-pair ratios is the figure a
// loaded machine disturbs least.
void BM_XmlParseAlternatingPugixml(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const QString& text = ProjectText();
  const QByteArray& utf8 = PugixmlText();
  const auto ours = [&] {
    auto xml = std::make_unique<TSimploXML>();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(xml->LoadFromString(text));
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  const auto peer = [&] {
    auto doc = std::make_unique<pugi::xml_document>();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8));
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  double oursSec = 0, peerSec = 0;
  bool oursFirst = true;
  std::vector<double> ratios;
  for (auto _ : state) {
    double o = 0, p = 0;
    if (oursFirst) {
      o = ours();
      p = peer();
    } else {
      p = peer();
      o = ours();
    }
    oursFirst = !oursFirst;
    oursSec += o;
    peerSec += p;
    if (p > 0) ratios.push_back(o / p);
    state.SetIterationTime(o);
  }
  bench::ReportPair(state, oursSec, peerSec);
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
  }
  SetRate(state, text.size());
}
BENCHMARK(BM_XmlParseAlternatingPugixml)->UseManualTime()->Unit(benchmark::kMillisecond);

// ... and the same with freeing each document timed as part of its side's work.
void BM_XmlParseAndFreeAlternatingPugixml(benchmark::State& state) {
  const QString& text = ProjectText();
  const QByteArray& utf8 = PugixmlText();
  bench::RunAgainstPeerAlternating(
      state,
      [&] {
        TSimploXML xml;
        benchmark::DoNotOptimize(xml.LoadFromString(text));
      },
      [&] {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8));
      },
      [] {});
  SetRate(state, text.size());
}
BENCHMARK(BM_XmlParseAndFreeAlternatingPugixml)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
const bool kPeers =
    ComparePeers("BM_XmlParse", "BM_PugixmlParse") && ComparePeers("BM_XmlParseAndFree", "BM_PugixmlParseAndFree");

void BM_XmlWrite(benchmark::State& state) {
  TSimploXML xml;
  xml.LoadFromString(ProjectText());
  qsizetype size = 0;
  for (auto _ : state) {
    const QString text = xml.AsString();
    size = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  SetRate(state, size);
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);

void BM_XmlSaveFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("project.vnp"));
  TSimploXML xml;
  xml.LoadFromString(ProjectText());
  for (auto _ : state) benchmark::DoNotOptimize(xml.SaveAsFile(path));
  SetRate(state, ProjectText().size());
}
BENCHMARK(BM_XmlSaveFile)->Unit(benchmark::kMillisecond);

void BM_XmlLoadFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("project.vnp"));
  {
    TSimploXML xml;
    xml.LoadFromString(ProjectText());
    xml.SaveAsFile(path);
  }
  for (auto _ : state) {
    TSimploXML xml;
    benchmark::DoNotOptimize(xml.LoadFromFile(path));
  }
  SetRate(state, ProjectText().size());
}
BENCHMARK(BM_XmlLoadFile)->Unit(benchmark::kMillisecond);

}  // namespace
