#pragma once
// A progress dialog for the model's tests: records what a long operation does with it and can
// ask to stop at a chosen bar position, as a user pressing Cancel mid-way would.

#include <QObject>

#include <vector>

#include "controls/core/IProgress.h"

class TFakeProgress : public IProgress {
 public:
  struct TSettings {
    QObject* ParentForm;
    bool ShowStopButton;
  };

  void SetSettingsDlg(QObject* ParentForm, bool ShowStopButton) override {
    FStop = false;
    if (ParentForm) FParentForm = ParentForm;
    FShowStopButton = ShowStopButton;
    FPosition = 0;
    Settings.push_back({ParentForm, ShowStopButton});
  }
  void SetPosition(int Position) override {
    FPosition = Position;
    Positions.push_back(Position);
    if (StopAtPosition >= 0 && Position >= StopAtPosition && FShowStopButton) FStop = true;
  }
  int Position() const override { return FPosition; }
  bool Stop() const override { return FStop; }
  void Show() override {
    FVisible = true;
    FStop = false;  // as the dialog clears it when shown
    ++ShowCount;
  }
  void Hide() override {
    FVisible = false;
    ++HideCount;
  }
  bool Visible() const override { return FVisible; }

  // What a click on Cancel does (only when the operation offered it).
  void PressCancel() {
    if (FShowStopButton) FStop = true;
  }
  QObject* ParentForm() const { return FParentForm; }
  bool ShowStopButton() const { return FShowStopButton; }

  // Cancel as soon as the bar reaches this position; -1 never.
  int StopAtPosition = -1;
  std::vector<TSettings> Settings;
  std::vector<int> Positions;
  int ShowCount = 0;
  int HideCount = 0;

 private:
  QObject* FParentForm = nullptr;
  bool FShowStopButton = false;
  bool FStop = false;
  bool FVisible = false;
  int FPosition = 0;
};
