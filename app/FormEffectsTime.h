#pragma once
// The advice window of AskEffectsSlideTime (app/api/EffectsTime.h).

#include <QDialog>

#include "app/api/EffectsTime.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TFormEffectsTime : public QDialog {
  Q_OBJECT

 public:
  explicit TFormEffectsTime(QWidget* Owner = nullptr);

  QLabel* ImageIcon = nullptr;
  QLabel* LabelText = nullptr;
  QCheckBox* CheckBox = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

  // The close box (and Escape) answers 2.
  void reject() override { done(2); }
};

// Shows the window through the UI service; the window the main window installs.
TEffectsTimeAnswer ShowEffectsTimeWindow(QObject* Owner);
