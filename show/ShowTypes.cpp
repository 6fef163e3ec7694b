/*
 * Parallel tables, indexed by the position of a proportion in its enumeration, hold each canvas
 * height and ratio. DisplaySize takes the override if one is set, then the primary screen, then a
 * fixed size, and NearestScreenProportion turns that into the default proportion. The override is
 * one static value behind both display functions, so setting it also hides the real size of a
 * given screen.
 */
#include "show/ShowTypes.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::array<int, kScreenProportionCount> kCanvasHeights = {1200, 1280, 900, 1000, 960, 1068};
constexpr std::array<uint8_t, kScreenProportionCount> kRatioNumerators = {4, 5, 16, 16, 15, 15};
constexpr std::array<uint8_t, kScreenProportionCount> kRatioDenominators = {3, 4, 9, 10, 9, 10};

std::optional<TPoint>& DisplayOverride() {
  static std::optional<TPoint> size;
  return size;
}

}  // namespace

TPoint GetCanvasSize(int Proportion) {
  if (Proportion < 0 || Proportion >= kScreenProportionCount) return TPoint{kCanvasWidth, 1200};
  return TPoint{kCanvasWidth, kCanvasHeights[size_t(Proportion)]};
}

TScreenProportion NearestScreenProportion(TPoint Size) {
  if (Size.X <= 0 || Size.Y <= 0) return sp4_3;
  const double ratio = double(Size.X) / double(Size.Y);
  // A 1680 x 1050 display has ratio 1.6 and matches 16:10 exactly. A ratio above about 6.8 is 5 or
  // more from all entries, so the result stays sp4_3.
  double best = 5.0;
  TScreenProportion result = sp4_3;
  for (int i = 0; i < kScreenProportionCount; ++i) {
    const double d = std::fabs(double(kRatioNumerators[size_t(i)]) / kRatioDenominators[size_t(i)] - ratio);
    if (d < best) {
      best = d;
      result = TScreenProportion(i);
    }
  }
  return result;
}

TScreenProportion GetDefaultScreenProportion() { return NearestScreenProportion(DisplaySize()); }

TPoint DisplaySize() {
  if (DisplayOverride()) return *DisplayOverride();
  // The cast gives null without an application or with one that has no GUI, and then no screen is
  // asked for.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QSize s = screen->size();
      if (s.width() > 0 && s.height() > 0) return TPoint{s.width(), s.height()};
    }
  }
  return TPoint{1600, 1200};
}

void SetDisplaySize(std::optional<TPoint> Size) { DisplayOverride() = Size; }

TPoint DisplaySizeOf(const QScreen* Screen) {
  if (DisplayOverride() || !Screen) return DisplaySize();
  const QSize s = Screen->size();
  if (s.width() > 0 && s.height() > 0) return TPoint{s.width(), s.height()};
  return DisplaySize();
}
