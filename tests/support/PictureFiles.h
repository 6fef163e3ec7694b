#pragma once
// Small picture files made by a test in its own folder, and a look at a window's grab.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSize>

#include <set>

#include "tests/support/TestEnv.h"

namespace fixtures {

// A one-colour PNG at TestDir()/Relative (folders made as needed); its full path.
inline QString WritePicture(const QString& Relative, QColor Colour = Qt::green, QSize Size = QSize(40, 30)) {
  QImage I(Size, QImage::Format_RGB32);
  I.fill(Colour);
  const QString Path = testenv::TestDir() + QLatin1Char('/') + Relative;
  QDir().mkpath(QFileInfo(Path).absolutePath());
  I.save(Path, "PNG");
  return Path;
}

// How many colours every other pixel of every other row holds: a blank window has few.
inline size_t ColourCount(const QImage& Shot) {
  std::set<QRgb> Seen;
  const QImage I = Shot.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < I.height(); y += 2)
    for (int x = 0; x < I.width(); x += 2) Seen.insert(I.pixel(x, y));
  return Seen.size();
}

}  // namespace fixtures
