/*
 * Turns a dialog description's Windows-era filter string and default extension into the filter
 * list and file name that Qt's dialogs work with.
 */
#include "platform/ui/FileDialogs.h"

#include <QFileInfo>

QStringList VclFilterToQt(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Result;
  // "Images|*.png;*.jpg|All" gives "Images (*.png *.jpg)"; "All" has no partner at i + 1 and is
  // dropped.
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QStringList Patterns;
    for (const QString& p : Parts[i + 1].split(QLatin1Char(';'))) {
      const QString t = p.trimmed();
      if (!t.isEmpty()) Patterns << t;
    }
    if (Patterns.isEmpty()) continue;
    Result << Parts[i].trimmed() + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return Result;
}

QString WithDefaultExt(const QString& FileName, const QString& DefaultExt) {
  if (FileName.isEmpty() || DefaultExt.isEmpty() || !QFileInfo(FileName).suffix().isEmpty()) return FileName;
  return FileName + QLatin1Char('.') + DefaultExt;
}
