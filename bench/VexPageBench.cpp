// A 1920 x 1080 page of 200 polygon and text layers, each with a contour and a soft shadow.
// Full render (every layer re-rendered, then the page painted) against QPainter filling and
// stroking the same 200 shapes into a QImage; repaint (the page painted from the rendered
// layers) against QPainter drawing the 200 layer images turned. Reports ours / peer as "ratio".
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "bench/PeerRatio.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexPage.h"

namespace {

// Builds one page of 200 layers together with the QPainter paths and transforms that imitate it,
// then times both ways of drawing them. The fixture starts the engine before it creates the page,
// and frees the page before it shuts the engine down. Its layers, paths and turns share one index,
// so entry i of each describes the same shape. The full render makes every layer update before
// painting the page, while the repaint only paints, and its peer draws images copied from the
// layers' buffers.
struct PageFixture {
  TVexPage* page = nullptr;
  std::vector<TVexLayer*> layers;
  std::vector<QPainterPath> paths;
  std::vector<QTransform> turns;
  PageFixture() {
    vex::engineStartup();
    page = vexCreate<TVexPage>(nullptr);
    page->SetLocationSize(TFloatPoint{1920, 1080});
    for (int i = 0; i < 200; ++i) {
      // A grid of 20 columns and 10 rows. Layer 21 is in column 1, row 1, so x = 95, y = 105 and
      // its rectangle runs from (100, 110) to (180, 170). The last one ends at (1890, 1010),
      // inside the page.
      const float x = float((i % 20) * 95), y = float((i / 20) * 105);
      const TFloatRect r{x + 5, y + 5, x + 85, y + 65};
      TVexLayerPolygon* l = nullptr;
      QPainterPath path;
      if (i % 2) {
        auto* t = vexCreate<TVexLayerText>(page);
        t->Text()->SetText(QStringLiteral("Text %1").arg(i));
        l = t;
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(40);
        // Qt places text by its baseline, so the point lies 15 pixels above the bottom edge, not
        // at the top left.
        path.addText(QPointF(r.Left, r.Bottom - 15), f, QStringLiteral("Text %1").arg(i));
      } else {
        l = vexCreate<TVexLayerPolygon>(page);
        for (const TFloatPoint p :
             {TFloatPoint{0, 0}, TFloatPoint{1, 0.2f}, TFloatPoint{0.8f, 1}, TFloatPoint{0.1f, 0.7f}})
          l->Polygon().Add(FixedPoint(p.X, p.Y));
        // The layer's unit-square corners scaled to its 80 x 60 rectangle: 0.2 of the height is 12
        // down, 0.8 of the width is 16 short of the right edge, and (0.1, 0.7) is 8 in and 18 up.
        path.addPolygon(QPolygonF{QPointF(r.Left, r.Top), QPointF(r.Right, r.Top + 12), QPointF(r.Right - 16, r.Bottom),
                                  QPointF(r.Left + 8, r.Bottom - 18)});
        path.closeSubpath();
      }
      l->Stroke()->SetEnable(true);
      l->Stroke()->SetWidth(2);
      // Effects are picked by their position in the list, so a change in that order would switch
      // on a different effect here and break the shadow cast below.
      vex::As<TVexEffect>(l->Effects()->Item(0))->SetEnable(true);  // contour
      auto* shadow = vex::As<TVexEffectShadow>(l->Effects()->Item(3));
      shadow->SetSmooth(3);
      shadow->SetEnable(true);
      l->SetLocation(r);
      l->SetAngle(float(i % 7) * 5);
      layers.push_back(l);
      paths.push_back(path);
      QTransform q;
      // Qt applies the later call first: the image turns about its own top left corner and is then
      // moved into place. The angle has the opposite sign to SetAngle, so layer 8 gets 5 there and
      // -5 here.
      q.translate(r.Left, r.Top);
      q.rotate(-float(i % 7) * 5);
      turns.push_back(q);
    }
  }
  ~PageFixture() {
    vexFree(page);
    vex::engineShutdown();
  }
};

void BM_PageFullRender200Layers(benchmark::State& state) {
  PageFixture f;
  TBitmap32 screen(1920, 1080);
  QImage peer(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  bench::RunAgainstPeer(
      state,
      [&] {
        for (TVexLayer* l : f.layers) {
          l->BeginUpdate();
          l->EndUpdate(2);
        }
        f.page->Paint(screen, pf_Bitmap);
      },
      [&] {
        // Wipes the previous pass; otherwise the antialiased edges would build up over the old
        // ones.
        peer.fill(Qt::white);
        QPainter p(&peer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(127, 0, 0), 2));
        p.setBrush(Qt::black);
        for (const QPainterPath& path : f.paths) p.drawPath(path);
      });
  benchmark::DoNotOptimize(screen.Pixel(5, 5));
}
BENCHMARK(BM_PageFullRender200Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PageRepaint200Layers(benchmark::State& state) {
  PageFixture f;
  TBitmap32 screen(1920, 1080);
  std::vector<QImage> images;
  // Converted once before timing, so the peer pays for drawing the images and not for making them.
  for (TVexLayer* l : f.layers) images.push_back(l->Buffer().ToQImage());
  QImage peer(1920, 1080, QImage::Format_ARGB32);
  bench::RunAgainstPeer(
      state, [&] { f.page->Paint(screen, pf_Bitmap); },
      [&] {
        peer.fill(Qt::white);
        QPainter p(&peer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < images.size(); ++i) {
          // Replaces the previous transform instead of adding to it, so turns do not pile up from
          // image to image.
          p.setTransform(f.turns[i]);
          p.drawImage(QPointF(0, 0), images[i]);
        }
      });
  benchmark::DoNotOptimize(screen.Pixel(5, 5));
}
BENCHMARK(BM_PageRepaint200Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
