#pragma once
// Screenshots of windows under test, for a person to look at: saved as PNG files in the folder
// VARNETT_SCREENSHOTS names, and not at all when it is unset (as in CI).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace fixtures {

inline void SaveScreenshot(const QImage& Shot, const QString& Name) {
  const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
  if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QLatin1Char('/') + Name);
}

inline void SaveScreenshot(QWidget& Window, const QString& Name) { SaveScreenshot(Window.grab().toImage(), Name); }

}  // namespace fixtures
