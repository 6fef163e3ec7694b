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

void DecimalSpinEdit::SetText(const QString& Text) { lineEdit()->setText(Text); }

void DecimalSpinEdit::SetMaxLength(int Length) { lineEdit()->setMaxLength(Length); }

void DecimalSpinEdit::stepBy(int steps) {
  const double current = StrToFloatAnySeparator(Text(), float(MinValue));
  const double v = std::clamp(current + steps * Increment, MinValue, MaxValue);
  SetText(QLocale().toString(v, 'f', Decimals));
}

// Everything typed stands; the owner reads the text as it is.
QValidator::State DecimalSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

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
  QChar c = text[0];
  // The editor's own check: digits, signs and one decimal separator.
  const QChar sep = QLocale().decimalPoint().at(0);
  const bool separator = c == QLatin1Char('.') || c == QLatin1Char(',') || c == sep;
  const bool hasSeparator =
      Text().contains(QLatin1Char('.')) || Text().contains(QLatin1Char(',')) || Text().contains(sep);
  if (!(c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || (separator && !hasSeparator))) return;
  if (OnKeyPress) OnKeyPress(c);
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
