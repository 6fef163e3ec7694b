#pragma once
// Shared by the control tests: a host window of one known colour and pixel sampling of what
// the screen would show.

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>

#include "controls/skin/Skin.h"
#include "platform/core/Types.h"

constexpr QRgb kHostColor = 0xFF102030;

inline std::unique_ptr<QWidget> MakeHost(int w = 400, int h = 100) {
  auto host = std::make_unique<QWidget>();
  QPalette pal = host->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kHostColor));
  host->setPalette(pal);
  host->setAutoFillBackground(true);
  host->resize(w, h);
  return host;
}

// What the window shows, children included.
inline QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

inline QRgb TestColor(const char* name) { return TestSkinColor(QString::fromLatin1(name)).argb; }

inline TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}
