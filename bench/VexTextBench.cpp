// A 40-line text laid out and outlined by TVexText::DrawPolygon against the platform outliner
// outlining the same lines at the same height. Reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include "bench/PeerRatio.h"
#include "vexengine/VexText.h"

namespace {

void BM_TextDrawPolygon40Lines(benchmark::State& state) {
  QStringList lines;
  for (int i = 0; i < 40; ++i) lines << QStringLiteral("Line %1 of the quick brown fox jumping over dogs").arg(i);
  const QString all = lines.join(QLatin1Char('\n'));
  TVexText* text = vexCreate<TVexText>(nullptr);
  text->SetHeight(24);
  text->SetText(all);
  text->SetHAlign(tah_Center);
  gfx::TextOutliner outliner;
  gfx::FontSpec spec;
  spec.family = QStringLiteral("Arial");
  spec.cellHeightPx = 24;
  size_t contours = 0;
  bench::RunAgainstPeer(
      state,
      [&] {
        TPolygon32 polygon;
        text->DrawPolygon(polygon, TFloatRect{0, 0, 1200, 1200});
        contours += polygon.Points().size();
      },
      [&] {
        double y = 20;
        for (const QString& line : lines) {
          contours += outliner.outlines(QPointF(0, y), line, spec).count();
          y += 24;
        }
      });
  benchmark::DoNotOptimize(contours);
  vexFree(text);
}
BENCHMARK(BM_TextDrawPolygon40Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
