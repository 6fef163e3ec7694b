// Captions against pictures drawn by the caption code before it painted letters, contour and
// shadow as pieces merged afterwards (tests/imaging/captions/ref-*.png): the slide sizes the
// editor shows (60 and 120 pixels), contour widths around the ones where the edge line hides,
// shadows from letters that are not opaque, textures with holes, turned text. The pieces are
// the same shapes painted the same way, so every pixel must agree within one level per
// channel.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdlib>

#include "imaging/strLayer.h"
#include "tests/support/TestEnv.h"

namespace {

struct TReference {
  const char* name;
  TBackground fill;
  int height;
  float thick;      // percent of the height; 0 = no contour
  int shadowAngle;  // -1 = no shadow
  int angle;
  uint32_t letters;  // BackColor
  uint32_t contour;  // CnColor
};

constexpr TReference kReferences[] = {
    {"gradient-60", TBackground::bgGradient, 60, 5, 45, 0, 0xFF3366CC, 0xFF00FF00},
    {"gradient-120", TBackground::bgGradient, 120, 5, 45, 0, 0xFF3366CC, 0xFF00FF00},
    {"solid-120", TBackground::bgColor, 120, 5, 45, 0, 0xFF3366CC, 0xFF00FF00},
    {"gradient-90-contour-7", TBackground::bgGradient, 90, 7.5f, 200, 0, 0xFF3366CC, 0xFFF0E020},
    {"gradient-80-contour-4", TBackground::bgGradient, 80, 5, 300, -20, 0xFF3366CC, 0xFFF0E020},
    {"gradient-no-contour", TBackground::bgGradient, 70, 0, 30, 0, 0xFF3366CC, 0xFFF0E020},
    {"gradient-clear-contour", TBackground::bgGradient, 70, 6, 45, 0, 0xFF3366CC, 0x80F0E020},
    {"solid-clear-letters", TBackground::bgColor, 64, 6, 120, 0, 0x803366CC, 0xFFF0E020},
    {"solid-clear-no-contour", TBackground::bgColor, 64, 0, 45, 0, 0x603366CC, 0xFFF0E020},
    {"texture-contour-shadow", TBackground::bgTexture, 64, 6, 45, 10, 0xFF3366CC, 0xFFF0E020},
    {"solid-thin-contour", TBackground::bgColor, 30, 2, 45, 0, 0xFF3366CC, 0xFFF0E020},
};

void SetUpReference(TstrLayer& l, const TReference& c) {
  l.CalcText = QStringLiteral("Summer in the AVWMy\nJuly 2024 #4");
  l.FontName = QStringLiteral("Arial");
  l.FontHeight = c.height;
  l.BackGround = c.fill;
  l.BackColor = TColor32(c.letters);
  l.CnColor = TColor32(c.contour);
  l.GradIndex = 3;
  l.Iscontur = c.thick > 0;
  l.cnThick = c.thick;
  l.isshadow = c.shadowAngle >= 0;
  l.shug = c.shadowAngle;
  l.shLength = 4;
  l.Angle = c.angle;
  if (c.fill == TBackground::bgTexture) {
    // Stripes with a transparent one, so the letters' alpha is not their coverage.
    l.texture.SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        l.texture.SetPixel(x, y, TColor32(y == 1 ? 0x00000000 : x % 2 ? 0xFFC02040 : 0xA020C040));
  }
}

QString PicturePath(const char* name) {
  return testenv::SourceDir() + QStringLiteral("/tests/imaging/captions/ref-") + QString::fromLatin1(name) +
         QStringLiteral(".png");
}

TEST(strLayerReference, CaptionsMatchThePreviousDrawing) {
  const bool write = std::getenv("VARNETT_WRITE_CAPTION_REFERENCES") != nullptr;
  for (const TReference& c : kReferences) {
    SCOPED_TRACE(c.name);
    TstrLayer layer;
    SetUpReference(layer, c);
    layer.draw();
    const QImage got = layer.Bitmap().ToQImage();
    if (write) {
      ASSERT_TRUE(got.save(PicturePath(c.name)));
      continue;
    }
    const QImage want = QImage(PicturePath(c.name)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(want.isNull());
    ASSERT_EQ(got.size(), want.size());
    int worst = 0, off = 0;
    for (int y = 0; y < got.height(); ++y) {
      const QRgb* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
      const QRgb* w = reinterpret_cast<const QRgb*>(want.constScanLine(y));
      for (int x = 0; x < got.width(); ++x) {
        // Compared premultiplied, the way the caption is seen when drawn.
        const QRgb pg = qPremultiply(g[x]), pw = qPremultiply(w[x]);
        const int d = std::max({std::abs(qAlpha(pg) - qAlpha(pw)), std::abs(qRed(pg) - qRed(pw)),
                                std::abs(qGreen(pg) - qGreen(pw)), std::abs(qBlue(pg) - qBlue(pw))});
        worst = std::max(worst, d);
        off += d != 0;
      }
    }
    EXPECT_LE(worst, 1) << off << " pixels differ";
  }
}

}  // namespace
