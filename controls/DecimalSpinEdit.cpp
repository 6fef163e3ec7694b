#include "controls/DecimalSpinEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

#include "foundation/Utils.h"

DecimalSpinEdit::DecimalSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
}

QString DecimalSpinEdit::Text() const { return lineEdit()->text(); }

void DecimalSpinEdit::SetText(const QString& Text) {
  // The owner's own text is taken as it stands.
  FAccepted = Text;
  lineEdit()->setText(Text);
}

void DecimalSpinEdit::SetMaxLength(int Length) { lineEdit()->setMaxLength(Length); }

void DecimalSpinEdit::stepBy(int steps) {
  const double current = StrToFloatAnySeparator(Text(), float(MinValue));
  const double v = std::clamp(current + steps * Increment, MinValue, MaxValue);
  SetText(QLocale().toString(v, 'f', Decimals));
}

// Every change of the text comes through here, typed or not: what it inserted is held to the
// rule typing follows, so a pasted "-5" or "1e9" cannot get past it; the rest stands as it is.
QValidator::State DecimalSpinEdit::validate(QString& input, int& pos) const {
  input = AdmitInserted(FAccepted, input, pos);
  FAccepted = input;
  return QValidator::Acceptable;
}

QChar DecimalSpinEdit::Admit(QChar C, const QString& Context) const {
  const QChar sep = QLocale().decimalPoint().at(0);
  const bool separator = C == QLatin1Char('.') || C == QLatin1Char(',') || C == sep;
  const bool hasSeparator =
      Context.contains(QLatin1Char('.')) || Context.contains(QLatin1Char(',')) || Context.contains(sep);
  if (!(C.isDigit() || C == QLatin1Char('+') || C == QLatin1Char('-') || (separator && !hasSeparator))) return QChar();
  if (OnKeyPress) OnKeyPress(C);
  return C;
}

QString DecimalSpinEdit::AdmitInserted(const QString& Before, const QString& After, int& Cursor) const {
  // The inserted run lies between the longest common head and tail of the two texts.
  const qsizetype shorter = std::min(Before.size(), After.size());
  qsizetype head = 0;
  while (head < shorter && Before[head] == After[head]) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head && Before[Before.size() - 1 - tail] == After[After.size() - 1 - tail]) ++tail;
  const QString inserted = After.mid(head, After.size() - head - tail);
  if (inserted.isEmpty()) return After;
  QString result = After.left(head) + After.right(tail);
  qsizetype at = head;
  for (const QChar c : inserted) {
    const QChar admitted = Admit(c, result);
    if (admitted.isNull()) continue;
    result.insert(at++, admitted);
  }
  // The cursor stays where it was relative to the tail.
  Cursor = int(std::clamp<qsizetype>(Cursor - (After.size() - result.size()), 0, result.size()));
  return result;
}

void DecimalSpinEdit::fixup(QString&) const {}

void DecimalSpinEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    if (OnKeyDown && OnKeyDown(key == Qt::Key_Escape ? 27 : 13)) return;
    event->ignore();
    return;
  }
  const QString text = event->text();
  if (text.size() != 1 || !text[0].isPrint()) {
    QAbstractSpinBox::keyPressEvent(event);
    return;
  }
  const QChar c = Admit(text[0], Text());
  if (c.isNull()) return;
  if (c == text[0]) {
    QAbstractSpinBox::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), 0, event->modifiers(), QString(c));
  QAbstractSpinBox::keyPressEvent(&replaced);
}

void DecimalSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // Switching windows or opening a menu is no decision to store the value.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (OnExit) OnExit();
}
