/*
 * Turns a count of finished frames and the elapsed time into a short caption, and seconds into
 * clock text.
 */
#include "export/converter/ConvertProgress.h"

#include "foundation/Texts.h"

QString ClockText(int64_t Seconds) {
  const int64_t s = Seconds < 0 ? 0 : Seconds;
  if (s >= 3600)
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressCaption(int64_t Done, int64_t Total, int64_t ElapsedMs) {
  const int percent = Total > 0 ? int(Done * 100 / Total) : 0;
  if (Done <= 0 || Total <= 0 || ElapsedMs < 0) return QString::number(percent) + QStringLiteral("%");
  // The + 999 rounds up to a whole second: 10 of 40 frames done in 4100 ms leave 12300 ms, shown
  // as 0:13.
  const int64_t leftSec = (ElapsedMs * (Total - Done) / Done + 999) / 1000;
  return QString(CONVERTER_PROGRESS_LEFT).arg(QString::number(percent), ClockText(leftSec));
}
