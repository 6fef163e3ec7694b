// The engine's gradient over a full-HD buffer against the caption gradient's stretch of the same
// size, and 200 polygon fills inside one cache bracket against QPainter filling the same paths
// with a texture brush. Reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

#include "bench/PeerRatio.h"
#include "imaging/Gradient.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexFill.h"

namespace {

// Compares the engine's gradient and gradient-filled polygons with other ways of painting the same
// area. The first benchmark draws a radial gradient over a full buffer on both sides. The second
// turns the hexagons from Shapes into engine polygons and Qt paths, then fills them from a
// gradient on our side and from a ready-made texture on the peer's. Objects, shapes and the
// texture are prepared before the timed calls, and the engine objects are freed after them.
void BM_GradientDraw1080p(benchmark::State& state) {
  TVexGradientData* ours = vexCreate<TVexGradientData>(nullptr);
  ours->SetColors({Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
  ours->SetStyle(TVexGradientStyle::gsRadialC);
  TBitmap32 buffer(1920, 1080);
  TGR32_Gradient peer;
  peer.SetStyle(gsRadialC);
  TBitmap32 peerOut;
  bench::RunAgainstPeer(
      state, [&] { ours->Draw(buffer); }, [&] { peer.Draw(peerOut, TRect(0, 0, 1920, 1080)); });
  benchmark::DoNotOptimize(buffer.Pixel(5, 5));
  vexFree(ours);
}
BENCHMARK(BM_GradientDraw1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

// 200 hexagons spread over the buffer.
std::vector<std::vector<QPointF>> Shapes() {
  std::vector<std::vector<QPointF>> shapes;
  for (int i = 0; i < 200; ++i) {
    // Centres are 48 apart and the radius is 30, so neighbours in a row overlap. Hexagon 21 is
    // centred at (88, 88); the last, at (952, 472), reaches x = 982 and stays inside the 1000 x
    // 520 buffer.
    const double cx = 40 + (i % 20) * 48, cy = 40 + (i / 20) * 48, r = 30;
    std::vector<QPointF> s;
    for (int k = 0; k < 6; ++k) s.emplace_back(cx + r * std::cos(k * M_PI / 3), cy + r * std::sin(k * M_PI / 3));
    shapes.push_back(std::move(s));
  }
  return shapes;
}

void BM_PolygonFillsInOneBracket(benchmark::State& state) {
  const auto shapes = Shapes();
  std::vector<TPolygon32> polygons;
  std::vector<QPainterPath> paths;
  for (const auto& s : shapes) {
    TPolygon32 p;
    QPainterPath path;
    // A path needs a starting point before its first line. The loop then begins with a line to
    // this same point, which adds no length.
    path.moveTo(s[0]);
    for (const QPointF& q : s) {
      p.Add(FixedPoint(q.x(), q.y()));
      path.lineTo(q);
    }
    path.closeSubpath();
    polygons.push_back(std::move(p));
    paths.push_back(std::move(path));
  }
  TVexFill* fill = vexCreate<TVexFill>(nullptr);
  fill->SetMode(fm_Gradient);
  fill->Gradient()->SetColors({Color32(255, 0, 0, 255), Color32(0, 200, 0, 255), Color32(0, 0, 255, 255)});
  fill->Gradient()->SetStyle(TVexGradientStyle::gsDiagonalRB);
  TBitmap32 buffer(1000, 520);
  // The peer's texture: the same rendering, made outside the timed loop.
  TBitmap32 texture(1000, 520);
  fill->Draw(texture);
  const QImage brushImage = texture.ToQImage();
  QImage target(1000, 520, QImage::Format_ARGB32);
  bench::RunAgainstPeer(
      state,
      [&] {
        // One bracket spans all 200 fills, so the cache is opened and closed once per pass, not
        // once per polygon.
        fill->BeginCache(&buffer, buffer.BoundsRect());
        for (TPolygon32& p : polygons) fill->DrawPolygon(buffer, p);
        fill->EndCache();
      },
      [&] {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this, QPainter would also stroke each outline with its default pen, which the
        // engine side does not do.
        painter.setPen(Qt::NoPen);
        // A texture brush starts at the target's origin. The image is as large as the target, so
        // it does not repeat and each hexagon shows the part of the gradient at its own position.
        painter.setBrush(QBrush(brushImage));
        for (const QPainterPath& path : paths) painter.drawPath(path);
      });
  benchmark::DoNotOptimize(buffer.Pixel(40, 40));
  vexFree(fill);
}
BENCHMARK(BM_PolygonFillsInOneBracket)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
