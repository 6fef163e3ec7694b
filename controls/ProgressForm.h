#pragma once
// The one progress window of the program: a modeless dialog with a bar and an optional Cancel
// button. While it shows, the window that owns the operation is disabled; Cancel (or Esc,
// Enter, a close request) sets Stop, which the working loop polls between items.

#include <QDialog>
#include <QPointer>

#include "controls/core/IProgress.h"

class QGroupBox;
class QProgressBar;
class QPushButton;

class TProgressForm : public QDialog, public IProgress {
 public:
  static constexpr int kClientWidth = 400;
  static constexpr int kHeightWithButton = 120;
  static constexpr int kHeightWithoutButton = 90;

  explicit TProgressForm(QWidget* parent = nullptr);

  // IProgress
  void SetSettingsDlg(QObject* ParentForm, bool ShowStopButton) override;
  void SetPosition(int Position) override;
  int Position() const override;
  bool Stop() const override { return FStop; }
  void Show() override { show(); }
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }

  QWidget* ParentForm() const { return FParentForm; }
  QGroupBox* GroupBox1() const { return FGroupBox1; }
  QProgressBar* ProgressBar() const { return FProgressBar; }
  QPushButton* CancelBtn() const { return FCancelBtn; }

  // Esc: the same as Cancel while it can be pressed; the dialog never hides itself.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormActivate();
  void CancelBtnClick();
  void LayOut();

  QGroupBox* FGroupBox1 = nullptr;
  QProgressBar* FProgressBar = nullptr;
  QPushButton* FCancelBtn = nullptr;
  bool FStop = false;
  QPointer<QWidget> FParentForm;
};
