/*
 * Shows a modal question about the slide time and turns the dialog's result code and its check box
 * into a TEffectsTimeAnswer. The buttons end the dialog with 6 or 7 and reject() with 2, and
 * ShowEffectsTimeWindow accepts just these three codes.
 */
#include "app/FormEffectsTime.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"

TFormEffectsTime::TFormEffectsTime(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormEffectsTime"));
  setFixedSize(463, 143);
  ImageIcon = new QLabel(this);
  ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
  ImageIcon->setGeometry(16, 16, 32, 32);
  ImageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  LabelText = new QLabel(
      QStringLiteral("При использовании эффектов рекомендуется установить время каждого слайда 5 секунд и более."),
      this);
  LabelText->setObjectName(QStringLiteral("LabelText"));
  LabelText->setWordWrap(true);
  LabelText->setGeometry(64, 12, 383, 48);
  {
    QPalette P = LabelText->palette();
    P.setColor(QPalette::WindowText, Qt::white);
    LabelText->setPalette(P);
  }
  CheckBox = new QCheckBox(QStringLiteral("Больше не показывать это сообщение"), this);
  CheckBox->setObjectName(QStringLiteral("CheckBox"));
  CheckBox->setGeometry(64, 66, 383, 22);
  ButtonOk = new QPushButton(QStringLiteral("Установить время 5 сек."), this);
  ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
  ButtonOk->setDefault(true);
  ButtonOk->setGeometry(120, 102, 170, 28);
  ButtonCancel = new QPushButton(QStringLiteral("Оставить как есть"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(298, 102, 150, 28);
  connect(ButtonOk, &QPushButton::clicked, this, [this] { done(6); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(7); });
  LocalizeForm(this, QStringLiteral("TFormEffectsTime"));
  // Set after LocalizeForm, so the product name is the title that stays.
  setWindowTitle(ProductName);
}

TEffectsTimeAnswer ShowEffectsTimeWindow(QObject* Owner) {
  // An owner that is not a widget casts to null, and the window then has no parent.
  TFormEffectsTime Form(qobject_cast<QWidget*>(Owner));
  TEffectsTimeAnswer Answer;
  const int Result = UiService().RunModal(&Form);
  // A window that could not be shown answers "leave as is", and nothing is remembered.
  if (Result != 2 && Result != 6 && Result != 7) return Answer;
  Answer.Result = Result;
  // The form outlives RunModal on this stack, so its check box can still be read. The tick counts
  // with each of the three codes, closing the window included.
  Answer.DontAskAgain = Form.CheckBox->isChecked();
  return Answer;
}
