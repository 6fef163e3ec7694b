/*
 * Keeps an ordered list of text lines and looks up values by the name before the first "=".
 * SetText, SetValue, Add, Delete and Clear each build the complete new list and hand it to Edit,
 * which runs the hooks around a single assignment. The lookups are static scans, so they work on
 * any list of lines.
 */
#include "vexengine/VexDatabase.h"

#include <QRegularExpression>

namespace {
QStringView NameOf(const QString& line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QStringView() : QStringView(line).left(eq);
}
}  // namespace

QString TVexDatabase::Text() const {
  QString text;
  for (const QString& line : mLines) text += line + QStringLiteral("\r\n");
  return text;
}

void TVexDatabase::SetText(const QString& value) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = value.split(breaks);
  // Text() ends the last line with a break too: "a\r\nb\r\n" splits into a, b and an empty piece,
  // which is dropped here.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  Edit(lines);
}

QString TVexDatabase::Name(int Index) const {
  return Index >= 0 && Index < Count() ? NameOf(mLines[Index]).toString() : QString();
}

QString TVexDatabase::ValueFromIndex(int Index) const {
  if (Index < 0 || Index >= Count()) return QString();
  const QString& line = mLines[Index];
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

void TVexDatabase::SetValue(const QString& Name, const QString& Value) {
  QStringList lines = mLines;
  const int i = IndexOfName(Name);
  if (Value.isEmpty()) {
    if (i < 0) return;
    lines.removeAt(i);
  } else if (i < 0) {
    lines.append(Name + QLatin1Char('=') + Value);
  } else {
    lines[i] = Name + QLatin1Char('=') + Value;
  }
  Edit(lines);
}

void TVexDatabase::Add(const QString& Line) { Edit(mLines + QStringList{Line}); }

bool TVexDatabase::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  QStringList lines = mLines;
  lines.removeAt(Index);
  Edit(lines);
  return true;
}

void TVexDatabase::Clear() { Edit(QStringList()); }

int TVexDatabase::IndexOfNameIn(const QStringList& Lines, const QString& Name) {
  for (qsizetype i = 0; i < Lines.size(); ++i) {
    const QString& line = Lines[i];
    // Without the "=" test an empty Name would match a line that has no name. The first of several
    // equal names wins.
    if (line.indexOf(QLatin1Char('=')) >= 0 && NameOf(line).compare(Name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}

QString TVexDatabase::ValueIn(const QStringList& Lines, const QString& Name) {
  const int i = IndexOfNameIn(Lines, Name);
  return i < 0 ? QString() : Lines[i].mid(Lines[i].indexOf(QLatin1Char('=')) + 1);
}

void TVexDatabase::Edit(const QStringList& lines) {
  if (lines == mLines) return;
  // This hook must run before the assignment, while mLines still holds the old text.
  if (OnChanging) OnChanging();
  mLines = lines;
  if (OnChanged) OnChanged();
}
