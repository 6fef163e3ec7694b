/*
 * Builds the dialog that asks for a template's settings and keeps Save enabled only while the name
 * is not blank. The dialog stores nothing itself: Save accepts, Cancel rejects, and the choices
 * stay readable in the public controls afterwards.
 */
#include "app/FormSaveTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Localization.h"

namespace {
// Sets the object name and returns the same pointer with its own type, so a control can be
// created, named and assigned in one expression.
template <class T>
T* Named(T* W, const char* Name) {
  W->setObjectName(QString::fromLatin1(Name));
  return W;
}
}  // namespace

TFormSaveTemplate::TFormSaveTemplate(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormSaveTemplate"));
  setWindowTitle(QStringLiteral("Сохранить как шаблон..."));
  auto* V = new QVBoxLayout(this);
  auto* Group = Named(new QGroupBox(QStringLiteral("Параметры:"), this), "GroupBox1");
  auto* F = new QFormLayout(Group);
  EditName = Named(new QLineEdit(QStringLiteral("Мой шаблон"), Group), "EditName");
  ComboBoxCategory = Named(new QComboBox(Group), "ComboBoxCategory");
  // The category names keep their trailing blanks, as they are stored.
  ComboBoxCategory->addItems({QStringLiteral("Простые "), QStringLiteral("Старинные"), QStringLiteral("Свадебные "),
                              QStringLiteral("Путешествия "), QStringLiteral("Детские "), QStringLiteral("Модерн"),
                              QStringLiteral("Праздничные")});
  ComboBoxCategory->setCurrentIndex(0);
  ComboBoxSpeed = Named(new QComboBox(Group), "ComboBoxSpeed");
  ComboBoxSpeed->addItems({QStringLiteral("Быстрый"), QStringLiteral("Средний"), QStringLiteral("Медленный")});
  // Index 1 selects the middle pace, so the order of the items above matters.
  ComboBoxSpeed->setCurrentIndex(1);
  EditEffects = Named(new QLineEdit(QStringLiteral("Все"), Group), "EditEffects");
  CheckFirstSlide = Named(new QCheckBox(QStringLiteral("Сохранять титульный слайд"), Group), "CheckFirstSlide");
  CheckFirstSlide->setChecked(true);
  CheckLastSlide = Named(new QCheckBox(QStringLiteral("Сохранять последний слайд"), Group), "CheckLastSlide");
  CheckLastSlide->setChecked(true);
  F->addRow(Named(new QLabel(QStringLiteral("Имя шаблона:"), Group), "Label1"), EditName);
  F->addRow(Named(new QLabel(QStringLiteral("Категория:"), Group), "Label2"), ComboBoxCategory);
  F->addRow(Named(new QLabel(QStringLiteral("Темп:"), Group), "Label3"), ComboBoxSpeed);
  F->addRow(Named(new QLabel(QStringLiteral("Эффекты:"), Group), "Label4"), EditEffects);
  F->addRow(CheckFirstSlide);
  F->addRow(CheckLastSlide);
  V->addWidget(Group);
  // Created without a parent; addLayout below hands it to V, which then owns it.
  auto* H = new QHBoxLayout();
  H->addStretch(1);
  ButtonSave = Named(new QPushButton(QStringLiteral("Сохранить"), this), "ButtonSave");
  // Return in the name field presses Save, though not while EditNameChange has it disabled.
  ButtonSave->setDefault(true);
  ButtonCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "ButtonCancel");
  H->addWidget(ButtonSave);
  H->addWidget(ButtonCancel);
  V->addLayout(H);
  connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
  connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  LocalizeForm(this, QStringLiteral("TFormSaveTemplate"));
  // The starting name was set before textChanged was connected, so the button's first state has to
  // be worked out by hand. This also takes in the text as it stands after LocalizeForm.
  EditNameChange();
}

// The name is trimmed only for this test: three blanks disable Save, while blanks around a real
// name remain in the field.
void TFormSaveTemplate::EditNameChange() { ButtonSave->setEnabled(!EditName->text().trimmed().isEmpty()); }
