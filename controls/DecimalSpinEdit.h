#pragma once
// A small decimal editor with spin steps: its range and step apply to spinning only, typed text
// is kept exactly as typed (a QDoubleSpinBox would turn 999 into its maximum). The owner sees
// keys, typed characters and the loss of focus through callbacks, as the storyboard's in-place
// duration editor needs.

#include <QAbstractSpinBox>

#include <functional>

class DecimalSpinEdit : public QAbstractSpinBox {
 public:
  explicit DecimalSpinEdit(QWidget* parent = nullptr);

  double MinValue = 0.3;
  double MaxValue = 60.0;
  double Increment = 0.5;
  int Decimals = 2;

  QString Text() const;
  void SetText(const QString& Text);
  void SetMaxLength(int Length);

  // Key down (Key is the Windows key code: 13 Enter, 27 Escape); true when handled.
  std::function<bool(int Key)> OnKeyDown;
  // A typed character; set it to QChar() to drop it.
  std::function<void(QChar& Key)> OnKeyPress;
  // The editor lost the focus for a reason that commits.
  std::function<void()> OnExit;

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // A character as typing would take it into Context: the editor's own check (digits, signs,
  // one decimal separator), then OnKeyPress. QChar() when it is dropped.
  QChar Admit(QChar C, const QString& Context) const;
  // What an edit inserted (a paste, a drop, a middle click) passes Admit character by character.
  QString AdmitInserted(const QString& Before, const QString& After, int& Cursor) const;

  mutable QString FAccepted;  // the text as the last validation left it
};
