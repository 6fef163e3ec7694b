#pragma once
// The new-slideshow wizard: the kind of show (author's, by template, quick), then that kind's
// pages, built in a temporary project and handed to the open project at the finish.

#include <QCommandLinkButton>
#include <QRadioButton>

#include <array>
#include <memory>

#include "editors/WizardPages.h"

class TWizardTitlePages;
class IFaceDetector;

class TFormWizardNull : public TWizardPages {
  Q_OBJECT

 public:
  TFormWizardNull(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent = nullptr);
  ~TFormWizardNull() override;

  void ButtonSave1Click() { ChooseKind(1); }
  void ButtonSave2Click() { ChooseKind(2); }
  void ButtonSave3Click() { ChooseKind(3); }
  void ButtonNextClick() override;
  void ButtonBackClick() override;
  // One step of the page sequence; 0.
  int WhichTabINneed(bool ForwardButton);
  void UpdatePage() override;
  bool BuildTemporaryShow() override;
  void CreateSlideShow() override;

  // The settings page, read as the first checked choice of each group.
  int GetSlideSpeedSetting() const;
  int GetTransSpeedSetting() const;
  int GetSettingEffect() const;
  int SlideShowNullType() const { return FKind; }
  // The settings page's groups, by their choices' numbers (1-based).
  QRadioButton& EffectChoice(int Number) { return *RBSEff[size_t(Number - 1)]; }
  QRadioButton& SpeedChoice(int Number) { return *RBSSpeed[size_t(Number - 1)]; }
  QRadioButton& FitChoice(int Number) { return *(Number == 1 ? RadioFit1 : RadioFit2); }
  QRadioButton& TransChoice(int Number) { return *RadioTrans[size_t(Number - 1)]; }
  QCheckBox& TitleSlideBox() { return *CheckBoxShowTitleSlide; }
  QCheckBox& FinalSlideBox() { return *CheckBoxFinalSlide; }
  TWizardTitlePages& TitlePages() { return *FTitlePages; }
  // Draws the gradient masks and presets: 0 .. n-1.
  void SetRandom(std::function<int(int)> Random) { FRandom = std::move(Random); }
  // Face zoom over the photo slides of the open project just built: the options dialog, then
  // the run. Nothing when the options are cancelled.
  void ApplyZoomFaseSEnd();
  // The face finder of the face-zoom step; null loads the program's cascade on first use.
  IFaceDetector* FaceDetector = nullptr;

 protected:
  // The title (Kind 1) or final (Kind 2) page written into slide Index of the temporary
  // project.
  virtual void SaveWizardSlide(int Index, int Kind);

 private:
  void ChooseKind(int Kind);
  void ApplyEffects(const QString& PresetsFile, TSlideRange Range);
  QWidget* MakeKindPage();
  QWidget* MakeSlidePage(int Page, QCheckBox*& Box);
  QWidget* MakeSettingsPage();

  int FKind = 0;
  TWizardTitlePages* FTitlePages = nullptr;  // the title and final pages, owned as a child
  std::function<int(int)> FRandom;
  std::unique_ptr<IFaceDetector> FOwnDetector;
  QCommandLinkButton* ButtonSave1 = nullptr;
  QCommandLinkButton* ButtonSave2 = nullptr;
  QCommandLinkButton* ButtonSave3 = nullptr;
  QCheckBox* CheckBoxShowTitleSlide = nullptr;
  QCheckBox* CheckBoxFinalSlide = nullptr;
  std::array<QRadioButton*, 5> RBSEff{};
  std::array<QRadioButton*, 5> RBSSpeed{};
  QRadioButton* RadioFit1 = nullptr;
  QRadioButton* RadioFit2 = nullptr;
  std::array<QRadioButton*, 3> RadioTrans{};
};
