// Captions against pictures of them kept from before their drawing was reworked for speed
// (tests/imaging/captions/*.png): a set covering solid and gradient letters, contour widths on
// both sides of the one where the edge line hides under the contour, shadows in each quadrant,
// turned and leant text. Where the work is the same by design the pixels may differ only by
// the rounding of compositing in another order: one level per channel, a few pixels at most
// by two.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>

#include "imaging/strLayer.h"
#include "tests/support/TestEnv.h"

namespace {

struct TCaseDef {
  const char* name;
  TBackground fill;
  int height;
  float thick;      // percent of the height; 0 = no contour
  int shadowAngle;  // -1 = no shadow
  int angle;
  float skew;
};

constexpr TCaseDef kCases[] = {
    {"solid-contour-shadow", TBackground::bgColor, 60, 5, 45, 0, 0},
    {"solid-shadow-up-left", TBackground::bgColor, 48, 0, 225, 0, 0},
    {"gradient-thin-contour-shadow", TBackground::bgGradient, 60, 5, 45, 0, 0},
    {"gradient-thick-contour-shadow", TBackground::bgGradient, 72, 12, 135, 0, 0},
    {"gradient-5px-contour-shadow", TBackground::bgGradient, 100, 5, 60, 0, 0},
    {"gradient-shadow-turned", TBackground::bgGradient, 56, 8, 300, 15, 0.3f},
    {"gradient-no-shadow", TBackground::bgGradient, 60, 5, -1, 0, 0},
};

void SetUpCaption(TstrLayer& l, const TCaseDef& c) {
  l.CalcText = QStringLiteral("Summer AVWMy\nJuly 2024");
  l.FontName = QStringLiteral("Arial");
  l.FontHeight = c.height;
  l.BackGround = c.fill;
  l.BackColor = TColor32(0xFF3366CC);
  l.CnColor = TColor32(0xFFF0E020);
  l.GradIndex = 3;
  l.Iscontur = c.thick > 0;
  l.cnThick = c.thick;
  l.isshadow = c.shadowAngle >= 0;
  l.shug = c.shadowAngle;
  l.shLength = 6;
  l.Angle = c.angle;
  l.skewX = c.skew;
}

QString GoldenPath(const char* name) {
  return testenv::SourceDir() + QStringLiteral("/tests/imaging/captions/") + QString::fromLatin1(name) +
         QStringLiteral(".png");
}

TEST(strLayerGolden, CaptionsMatchTheirPictures) {
  const bool write = std::getenv("VARNETT_WRITE_CAPTION_PICTURES") != nullptr;
  for (const TCaseDef& c : kCases) {
    TstrLayer layer;
    SetUpCaption(layer, c);
    layer.draw();
    const QImage got = layer.Bitmap().ToQImage();
    if (write) {
      QDir().mkpath(testenv::SourceDir() + QStringLiteral("/tests/imaging/captions"));
      ASSERT_TRUE(got.save(GoldenPath(c.name)));
      continue;
    }
    const QImage want = QImage(GoldenPath(c.name)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(want.isNull()) << c.name;
    ASSERT_EQ(got.size(), want.size()) << c.name;
    int off1 = 0, off2 = 0, worst = 0;
    for (int y = 0; y < got.height(); ++y) {
      const QRgb* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
      const QRgb* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
      for (int x = 0; x < got.width(); ++x) {
        // Premultiplied, as the caption shows when drawn: a faint pixel's colour may round
        // further in straight form without looking any different.
        auto pm = [](QRgb p, int c) { return c * qAlpha(p) / 255.0; };
        const int d = int(std::lround(std::max({std::abs(double(qAlpha(g[x]) - qAlpha(w[x]))),
                                                std::abs(pm(g[x], qRed(g[x])) - pm(w[x], qRed(w[x]))),
                                                std::abs(pm(g[x], qGreen(g[x])) - pm(w[x], qGreen(w[x]))),
                                                std::abs(pm(g[x], qBlue(g[x])) - pm(w[x], qBlue(w[x])))})));
        worst = std::max(worst, d);
        if (d > 2 && std::getenv("DBG")) printf("%s %d,%d got %08x want %08x\n", c.name, x, y, g[x], w[x]);
        off1 += d == 1;
        off2 += d == 2;
      }
    }
    EXPECT_LE(worst, 2) << c.name << ": " << off1 << " pixels off by 1, " << off2 << " by 2";
    EXPECT_LE(off2, 8) << c.name;
    RecordProperty(c.name, off1);
  }
}

}  // namespace
