#pragma once
// The template wizard: a whole-show template, photos and music, handed to the open project at
// the finish with the template's own times, transitions and effects.

#include "editors/WizardPages.h"

class TFormWizard : public TWizardPages {
  Q_OBJECT

 public:
  TFormWizard(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent = nullptr);

  int ShowModalEx(bool ShowTemplates);
  void ButtonNextClick() override;
  void ButtonBackClick() override;
  void UpdatePage() override;
  bool BuildTemporaryShow() override;
  void CreateSlideShow() override;
};
