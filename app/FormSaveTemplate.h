#pragma once
// "Save as template...": the name, category, pace and effects of a whole-show template and
// whether its first and last slides keep their own pictures.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFormSaveTemplate : public QDialog {
  Q_OBJECT

 public:
  explicit TFormSaveTemplate(QWidget* Owner);

  QLineEdit* EditName = nullptr;
  QComboBox* ComboBoxCategory = nullptr;
  QComboBox* ComboBoxSpeed = nullptr;
  QLineEdit* EditEffects = nullptr;
  QCheckBox* CheckFirstSlide = nullptr;
  QCheckBox* CheckLastSlide = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

  void EditNameChange();
};
