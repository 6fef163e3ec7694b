#pragma once
// The project settings dialog: every setting of the open show that belongs to no single slide,
// on five pages (base, music, effects, auto text, built show). It fills its controls from the
// show when made, the user edits only the controls and the working copies, and "Сохранить"
// writes everything back in one pass. The dialog's result tells the caller whether the
// thumbnails need repainting: 8 saved and repaint, 1 saved, 2 cancelled.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>
#include <memory>

#include "controls/FontsBox.h"
#include "editors/EffectsPanel.h"
#include "editors/FaceZoom.h"
#include "editors/MusicListWidget.h"
#include "platform/core/Types.h"
#include "show/SlideObjects.h"

class IMainForm;
class QMenu;
class TImgView32;
class TBassPlayer;
class TEffectsManager;
class TSlideShow;

inline constexpr int kSettingsSavedRepaint = 8;
inline constexpr int kSettingsSaved = 1;
inline constexpr int kSettingsCancelled = 2;

// A colour swatch: a press opens the colour dialog preset with its colour.
class TColorSwatch : public QPushButton {
 public:
  TColorSwatch(const char* Name, QWidget* Parent);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Opens the colour dialog; true when a colour was chosen.
  bool Pick();
  // A colour was chosen in the dialog.
  std::function<void()> OnPicked;

 private:
  TColor FColor;
};

class TSettingsForm : public QDialog {
 public:
  // OwnCutMusic: false when the owner (the new-slideshow wizard) keeps its own trimming window.
  TSettingsForm(IMainForm& MainForm, TSlideShow& Show, TBassPlayer& Player, QWidget* Parent = nullptr,
                bool OwnCutMusic = true);
  ~TSettingsForm() override;

  // Fields.
  QString IconFileName;
  bool ModifiedAutoText = false;
  bool SetDefaultInterval = false;
  bool SetEffectDefaultInterval = false;
  bool ModifiedEffects = false;
  bool UpdatingEffects = false;
  bool ApplyEffects = false;
  std::unique_ptr<TEffectsManager> Effects;
  std::unique_ptr<TEffectsObject> EffectObject;
  bool RandomEffects = false;
  bool ZoomFaces = false;

  void LoadFromSlideShow();
  // Writes everything into the show; true when the thumbnails must be repainted.
  bool SaveToSlideShow();
  // The defaults of the active page only.
  void SetDefaultSettings();
  void CalcTotalDuration() { MusicList->CalcTotalDuration(); }
  void PlayPauseMusic(int ItemIndex) { MusicList->PlayPauseMusic(ItemIndex); }
  void EffectsToControls();
  void ControlsToEffects();
  // Random presets on every slide (the shipped presets file).
  void ApplyRandomEffects();
  // Face zoom over the show with the options as arguments (the main window calls it too); the
  // run's error, empty when it ran through. Detector may be null: the cascade detector is made.
  TFaceZoomReport ApplyZoomFaces(const TFaceZoomOptions& Options, IFaceDetector* Detector = nullptr);

  // The active page, 0 .. 4.
  int ActivePage() const { return PageControl->currentIndex(); }
  void SetActivePage(int Index);

  // Handlers.
  void ButtonSaveClick();
  void ButtonCancelClick();
  void ButtonDefaultClick() { SetDefaultSettings(); }
  void ButtonPageClick(int Index);
  void RadioButton1Click();
  void CursorBoxChange();
  void ScreenModeBoxChange();
  void CheckBox7Click();
  void AutoTexTsBitBtnClick();
  void AutoTextChanged();
  // "Спец. вставка": the caption-macro menu below the button.
  void AutoTextPasteButtonClick();
  // A menu item: "[&" + the macro name at Tag + "]" replaces the selection of the caption text.
  void LabelPasteClick(int Tag);
  // The file boxes: a click opens the file dialog.
  void FilenameEdit1Click();
  void FilenameEdit2Click();
  void PictureFilenameEditClick();
  void FormActivate();
  void ButtonRandomEffectsClick();
  void BtnFaceZoomClick();
  // The detector face zoom uses (tests set their own; null: the cascade detector).
  IFaceDetector* FaceDetector = nullptr;
  // Chooses an icon file; false (and the message) when it cannot be loaded.
  bool SetIconFile(const QString& File);

  // Pages.
  QStackedWidget* PageControl;
  QToolButton* ButtonPage[5];
  QLabel* LabelPage;
  QPushButton* ButtonSave;
  QPushButton* ButtonCancel;
  QPushButton* ButtonDefault;

  // Base page.
  QDoubleSpinBox* SlideIntervalEdit;
  QPushButton* BitBtn1;
  QDoubleSpinBox* EffectIntervalEdit;
  QPushButton* BitBtn2;
  QComboBox* ProportionModeBox;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  TColorSwatch* Shape2;
  TColorSwatch* Shape1;
  QComboBox* GradientStyleBox;
  QLineEdit* FilenameEdit1 = nullptr;
  QComboBox* TextureBox;
  QLabel* Label16;
  QGroupBox* GroupBkgnd;

  // Music page.
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox6;
  QCheckBox* PlayBeginBox;
  QCheckBox* FaderCheckBox;
  QDoubleSpinBox* FaderInEdit;
  QDoubleSpinBox* FaderOuTsEdit;
  MusicListWidget* MusicList;

  // Effects page.
  TEffectsPanel* EffectsPanel;
  QRadioButton* ButtonResampler1;
  QRadioButton* ButtonResampler2;
  QRadioButton* ButtonResampler3;
  QPushButton* ButtonRandomEffects;
  QPushButton* BtnFaceZoom;

  // Auto-text page.
  QPushButton* AutoTexTsBitBtn;
  QComboBox* AutoTextBox1;
  TFontsBox* FontsBox;
  QSpinBox* AutoTextSpinEdit;
  QToolButton* BoldBtn;
  QToolButton* ItalicBtn;
  QSlider* AngleBar;
  QLabel* AngleLabel;
  QCheckBox* ShadowBox;
  QLineEdit* AutoTexTsEdit;
  QPushButton* AutoTextPasteButton;
  QMenu* TexTsLabelsMenu;
  QRadioButton* AutoTextRadio1;
  QRadioButton* AutoTextRadio2;
  QRadioButton* AutoTextRadio3;
  TColorSwatch* ATShape;
  QComboBox* GradientBox;
  QLineEdit* PictureFilenameEdit = nullptr;
  QCheckBox* ConturCheckBox;
  TColorSwatch* ConturShape;
  QSlider* ConturBar;
  QWidget* AutoTextControls;
  // The sample of the auto text: one caption layer centred on a small picture.
  TImgView32* Image32;

  // Built-show page.
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QComboBox* CursorBox;
  QDoubleSpinBox* SpinEdit1;
  QLabel* LabelCursorSeconds;
  QRadioButton* RadioButtonInEnd1;
  QRadioButton* RadioButtonInEnd2;
  QRadioButton* RadioButtonInEnd3;
  QComboBox* ScreenModeBox;
  QSpinBox* SpinEdit2;
  QSpinBox* SpinEdit3;
  QLabel* LabelWindowX;
  QSpinBox* SpinEdit4;
  QSpinBox* SpinEdit5;
  QLineEdit* Edit1;
  QLineEdit* FilenameEdit2 = nullptr;
  QLabel* IconImage;
  QCheckBox* CheckBox7;
  QLineEdit* Edit2;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void done(int r) override;

 private:
  QWidget* BuildBasePage();
  QWidget* BuildMusicPage();
  QWidget* BuildEffectsPage();
  QWidget* BuildAutoTextPage();
  QWidget* BuildExePage();
  void EnableAutoTextControls(bool Value);
  void DrawAutoTextSample();
  // The caption of the auto-text page's controls into T (as saving writes the show's template).
  void AutoTextControlsTo(TTextObject& T) const;
  QLineEdit* FileBox(QWidget* Parent, const char* Name);
  void SetAutoTextToggle(bool On);
  bool AutoTextOn() const;
  TFillStyle CheckedFill(bool& Any) const;
  void ShowDefaultIcon();

  IMainForm& FMainForm;
  TSlideShow& FShow;
  TBassPlayer& FPlayer;
  std::unique_ptr<TFormCutMusic> FCutMusic;
  bool FLoading = false;
};

// Seconds shown to milliseconds stored: to the nearest, a half to the even neighbour.
int SecondsToMs(double Seconds);
