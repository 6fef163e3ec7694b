// Captions against pictures of them kept from earlier drawing code (tests/imaging/captions/).
//
// The first set was kept from before their drawing was reworked for speed: solid and gradient
// letters, contour widths on both sides of the one where the edge line hides under the
// contour, shadows in each quadrant, turned and leant text. Where the work is the same by
// design the pixels may differ only by the rounding of compositing in another order: one level
// per channel, a few pixels at most by two.
//
// The second set (ref-*.png) was kept from before letters, contour and shadow were painted as
// pieces merged afterwards: the slide sizes the editor shows (60 and 120 pixels), contour
// widths around the ones where the edge line hides, shadows from letters that are not opaque,
// textures with holes, turned text. The pieces are the same shapes painted the same way, so
// every pixel must agree within one level per channel.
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
  uint32_t letters = 0xFF3366CC;  // BackColor
  uint32_t contour = 0xFFF0E020;  // CnColor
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

constexpr TCaseDef kReferences[] = {
    {"gradient-60", TBackground::bgGradient, 60, 5, 45, 0, 0, 0xFF3366CC, 0xFF00FF00},
    {"gradient-120", TBackground::bgGradient, 120, 5, 45, 0, 0, 0xFF3366CC, 0xFF00FF00},
    {"solid-120", TBackground::bgColor, 120, 5, 45, 0, 0, 0xFF3366CC, 0xFF00FF00},
    {"gradient-90-contour-7", TBackground::bgGradient, 90, 7.5f, 200, 0, 0},
    {"gradient-80-contour-4", TBackground::bgGradient, 80, 5, 300, -20, 0},
    {"gradient-no-contour", TBackground::bgGradient, 70, 0, 30, 0, 0},
    {"gradient-clear-contour", TBackground::bgGradient, 70, 6, 45, 0, 0, 0xFF3366CC, 0x80F0E020},
    {"solid-clear-letters", TBackground::bgColor, 64, 6, 120, 0, 0, 0x803366CC},
    {"solid-clear-no-contour", TBackground::bgColor, 64, 0, 45, 0, 0, 0x603366CC},
    {"texture-contour-shadow", TBackground::bgTexture, 64, 6, 45, 10, 0},
    {"solid-thin-contour", TBackground::bgColor, 30, 2, 45, 0, 0},
};

void SetUpCaption(TstrLayer& l, const TCaseDef& c, const QString& text, float shadowLength) {
  l.CalcText = text;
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
  l.shLength = shadowLength;
  l.Angle = c.angle;
  l.skewX = c.skew;
  if (c.fill == TBackground::bgTexture) {
    // Stripes with a transparent one, so the letters' alpha is not their coverage.
    l.texture.SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        l.texture.SetPixel(x, y, TColor32(y == 1 ? 0x00000000 : x % 2 ? 0xFFC02040 : 0xA020C040));
  }
}

QString PicturePath(const QString& name) {
  return testenv::SourceDir() + QStringLiteral("/tests/imaging/captions/") + name + QStringLiteral(".png");
}

struct TDifference {
  int worst = 0, off1 = 0, off2 = 0;
};

// Draws the caption and compares it with its picture; writes the picture instead when the
// variable `write` names is set.
TDifference Compare(TstrLayer& layer, const QString& name, const char* write) {
  layer.draw();
  const QImage got = layer.Bitmap().ToQImage();
  TDifference diff;
  if (std::getenv(write)) {
    QDir().mkpath(testenv::SourceDir() + QStringLiteral("/tests/imaging/captions"));
    EXPECT_TRUE(got.save(PicturePath(name)));
    return diff;
  }
  const QImage want = QImage(PicturePath(name)).convertToFormat(QImage::Format_ARGB32);
  EXPECT_FALSE(want.isNull()) << name.toStdString();
  EXPECT_EQ(got.size(), want.size()) << name.toStdString();
  if (want.isNull() || got.size() != want.size()) return TDifference{1000, 0, 0};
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
      diff.worst = std::max(diff.worst, d);
      if (d > 1 && std::getenv("DBG")) printf("%s %d,%d got %08x want %08x\n", qPrintable(name), x, y, g[x], w[x]);
      diff.off1 += d == 1;
      diff.off2 += d == 2;
    }
  }
  return diff;
}

TEST(strLayerGolden, CaptionsMatchTheirPictures) {
  for (const TCaseDef& c : kCases) {
    TstrLayer layer;
    SetUpCaption(layer, c, QStringLiteral("Summer AVWMy\nJuly 2024"), 6);
    const TDifference d = Compare(layer, QString::fromLatin1(c.name), "VARNETT_WRITE_CAPTION_PICTURES");
    EXPECT_LE(d.worst, 2) << c.name << ": " << d.off1 << " pixels off by 1, " << d.off2 << " by 2";
    EXPECT_LE(d.off2, 8) << c.name;
    RecordProperty(c.name, d.off1);
  }
}

TEST(strLayerGolden, CaptionsMatchThePreviousDrawing) {
  for (const TCaseDef& c : kReferences) {
    TstrLayer layer;
    SetUpCaption(layer, c, QStringLiteral("Summer in the AVWMy\nJuly 2024 #4"), 4);
    const TDifference d =
        Compare(layer, QStringLiteral("ref-") + QString::fromLatin1(c.name), "VARNETT_WRITE_CAPTION_REFERENCES");
    EXPECT_LE(d.worst, 1) << c.name << ": " << d.off1 << " pixels off by 1";
  }
}

}  // namespace
