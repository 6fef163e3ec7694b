#include "controls/ProgressForm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/Localization.h"
#include "platform/gfx/TextOutliner.h"

namespace {
constexpr int kMargin = 12;        // the group box's margins on every side
constexpr int kGroupHeight = 57;   // designed height of the group box
constexpr int kButtonWidth = 113;  // Cancel, anchored to the bottom-right corner
constexpr int kButtonHeight = 33;
constexpr int kButtonRight = 16;   // 400 - 271 - 113
constexpr int kButtonBottom = 12;  // 120 - 75 - 33
}  // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("ProgressForm"));
  setModal(false);
  setWindowTitle(QStringLiteral("Загрузка..."));
  QFont f(gfx::ResolveFontFamily(QStringLiteral("Tahoma")));
  f.setPixelSize(13);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  setPalette(pal);
  setAutoFillBackground(true);

  FGroupBox1 = new QGroupBox(QStringLiteral("Пожалуйста подождите..."), this);
  FGroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  FProgressBar = new QProgressBar(FGroupBox1);
  FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  FProgressBar->setRange(0, 100);
  FProgressBar->setValue(0);
  FProgressBar->setTextVisible(false);
  FCancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->setEnabled(false);
  FCancelBtn->setDefault(true);  // Enter presses it; Esc comes through reject()
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  setFixedSize(kClientWidth, kHeightWithButton);
  LayOut();
  LocalizeForm(this, QStringLiteral("TProgressForm"));
}

void TProgressForm::LayOut() {
  FGroupBox1->setGeometry(kMargin, kMargin, width() - 2 * kMargin, kGroupHeight);
  const QRect inner = FGroupBox1->contentsRect();
  // Margins 12 left, 7 top, 12 right, 12 bottom inside the box's frame and title.
  FProgressBar->setGeometry(inner.left() + 12, inner.top() + 7, inner.width() - 24, std::max(1, inner.height() - 19));
  FCancelBtn->setGeometry(width() - kButtonRight - kButtonWidth, height() - kButtonBottom - kButtonHeight, kButtonWidth,
                          kButtonHeight);
}

void TProgressForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  LayOut();
}

void TProgressForm::SetSettingsDlg(QObject* ParentForm, bool ShowStopButton) {
  FStop = false;
  if (ParentForm) FParentForm = qobject_cast<QWidget*>(ParentForm);
  FCancelBtn->setEnabled(ShowStopButton);
  FCancelBtn->setVisible(ShowStopButton);
  setFixedSize(kClientWidth, ShowStopButton ? kHeightWithButton : kHeightWithoutButton);
  FProgressBar->setValue(0);
}

void TProgressForm::SetPosition(int Position) { FProgressBar->setValue(std::clamp(Position, 0, 100)); }
int TProgressForm::Position() const { return FProgressBar->value(); }

// Runs when the dialog is shown, not on every activation: a Cancel pressed before the user
// switched windows and back must still stop the loop.
void TProgressForm::FormActivate() {
  if (FParentForm) {
    FParentForm->setEnabled(false);
    // Qt disables child windows with their parent; this one must stay usable to cancel.
    setEnabled(true);
    if (!parentWidget()) {
      const QRect owner = FParentForm->window()->geometry();
      move(owner.center() - QPoint(width() / 2, height() / 2));
    }
  }
  FStop = false;
}

// Only the caller's Show and Hide count: the desktop hiding and showing the dialog with a
// minimised owner neither ends the operation nor clears a Cancel.
void TProgressForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TProgressForm::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (!e->spontaneous() && FParentForm) FParentForm->setEnabled(true);
}

void TProgressForm::CancelBtnClick() {
  FCancelBtn->setEnabled(false);
  FStop = true;
}

void TProgressForm::reject() {
  if (FCancelBtn->isEnabled() && FCancelBtn->isVisible()) CancelBtnClick();
}

// A close request cancels a cancellable operation and never closes the dialog: only the
// operation's own clean-up hides it.
void TProgressForm::closeEvent(QCloseEvent* e) {
  if (FCancelBtn->isEnabled()) CancelBtnClick();
  e->ignore();
}
