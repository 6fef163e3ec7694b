#include "export/converter/ConvertProgress.h"

QString ProgressCaption(int64_t Done, int64_t Total, int64_t ElapsedMs) {
  const int percent = Total > 0 ? int(Done * 100 / Total) : 0;
  QString caption = QString::number(percent) + QStringLiteral("%");
  if (Done <= 0 || Total <= 0 || ElapsedMs < 0) return caption;
  const int64_t leftSec = (ElapsedMs * (Total - Done) / Done + 999) / 1000;
  const QString time = leftSec >= 3600
                           ? QStringLiteral("%1:%2:%3")
                                 .arg(leftSec / 3600)
                                 .arg(leftSec / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(leftSec % 60, 2, 10, QLatin1Char('0'))
                           : QStringLiteral("%1:%2").arg(leftSec / 60).arg(leftSec % 60, 2, 10, QLatin1Char('0'));
  return caption + QStringLiteral(" - ") + time + QStringLiteral(" left");
}
