/*
 * Formats milliseconds for display and reads a time field back by fixed character positions, with
 * Part turning unreadable pieces into 0.
 */
#include "editors/CutMusicTime.h"

#include "foundation/Helpers.h"

namespace {
// Two characters as a whole number: leading blanks allowed, nothing else but digits.
int64_t Part(QStringView Text) {
  qsizetype i = 0;
  while (i < Text.size() && Text[i] == u' ') ++i;
  if (i == Text.size()) return 0;
  int64_t v = 0;
  for (; i < Text.size(); ++i) {
    // One bad character discards the whole part: "1x" gives 0, not 1.
    if (Text[i] < u'0' || Text[i] > u'9') return 0;
    v = v * 10 + (Text[i].unicode() - u'0');
  }
  return v;
}
}  // namespace

QString CutTimeText(int64_t Ms) { return FormatDurationMs(Ms, false, true, true); }

QString CutTimeFieldText(int64_t Ms) { return CutTimeText(Ms).rightJustified(8, u' '); }

int64_t ParseTimeHMS(const QString& Text) {
  if (Text.size() != 8) return 0;
  const QStringView t(Text);
  const int64_t h = Part(t.mid(0, 2));
  const int64_t m = std::min<int64_t>(Part(t.mid(3, 2)), 59);
  const int64_t s = std::min<int64_t>(Part(t.mid(6, 2)), 59);
  // " 1:02:03" gives (3600 + 120 + 3) * 1000 = 3723000.
  return (h * 3600 + m * 60 + s) * 1000;
}
