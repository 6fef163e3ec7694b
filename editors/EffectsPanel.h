#pragma once
// The photo-effects panel: two motion effects (smooth zoom and pan, smooth rotation) kept in
// an effects object, and the eight colour effects of an effects manager, each with an on/off
// check, a page of parameters and a dynamics choice. The slide editor and the project
// settings dialog both carry it; the mode holds their few differences (the settings dialog
// keeps its headers, does not tick the vignette row from its bars, and names its apply button
// differently). The owner binds its working pair and decides what a change does (OnChange) and
// what the apply button does (OnApply).

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QWidget>

#include <functional>

class TEffectsManager;
class TEffectsObject;

enum class TEffectsPanelMode { epmSlideEditor, epmSettings };

// Rows of the effects list.
inline constexpr int kEffectRowPanZoom = 0;
inline constexpr int kEffectRowRotate = 1;
inline constexpr int kEffectRowBCS = 3;
inline constexpr int kEffectRowHSL = 4;
inline constexpr int kEffectRowMosaic = 5;
inline constexpr int kEffectRowVignette = 6;
inline constexpr int kEffectRowOldPhoto = 7;
inline constexpr int kEffectRowCount = 10;

// The picture a stored mask file selects: its name without folder and extension read as a
// number (0 when it is not one), or -1 when that number has no picture of Count.
int MaskPictureIndex(const QString& MaskFile, int Count);
// Typed text of a value box: "%", "°" and blanks removed; empty when nothing is left, else the
// number (-1 when it is not one) followed by the unit.
QString MotionBoxText(const QString& Typed, bool Degrees, int* Value);

class TEffectsPanel : public QWidget {
 public:
  TEffectsPanel(TEffectsPanelMode Mode, QWidget* Parent = nullptr);

  TEffectsPanelMode Mode() const { return FMode; }
  // The working pair the panel shows and writes (not owned).
  void Bind(TEffectsManager* Effects, TEffectsObject* EffectObject);

  void EffectsToControls();
  // Places the mosaic shape buttons in a row by their captions' widths (again after the
  // window translated them).
  void PlaceMosaicButtons();
  // Writes every control into the pair (nothing without a manager).
  void ControlsToEffects();

  // Handlers.
  void ListBoxEffectsClick();
  void ListBoxEffectsClickCheck();
  void ListBoxEffectsDblClick(int Row);
  void TrackBarEffectZoomChange();
  void TrackBarBrightnessChange(QObject* Control);
  void EditEffectZoomChange(QLineEdit* Box);
  void ButtonClearPanZoomClick();
  void ButtonClearRotateClick();
  void ButtonClearBCSClick();
  void ButtonClearHSLClick();
  void ButtonClearVignetteClick();
  void ImageVignetteClick(int Index);
  void ButtonVignetteClick(int Index);
  void ImageMaskClick(int Index);
  void ButtonMaskClick(int Index);
  void ButtonApplyEffectsClick();

  // The check of a row (its effect's Enabled).
  bool RowChecked(int Row) const;
  void SetRowChecked(int Row, bool Checked);

  // A row was checked or unchecked, or a parameter changed.
  std::function<void()> OnChange;
  std::function<void()> OnApply;
  bool UpdatingEffects = false;

  QListWidget* ListBoxEffects;
  QStackedWidget* PageControlEffects;
  QLabel* LabelHeader8;
  QLabel* LabelHeader9;
  QSlider* TrackBarEffectZoom;
  QSlider* TrackBarEffectPanX;
  QSlider* TrackBarEffectPanY;
  QLineEdit* EditEffectZoom;
  QLineEdit* EditEffectPanX;
  QLineEdit* EditEffectPanY;
  QPushButton* ButtonClearPanZoom;
  QSlider* TrackBarEffectRotate;
  QLineEdit* EditEffectRotate;
  QPushButton* ButtonClearRotate;
  QSlider* TrackBarBrightness;
  QSlider* TrackBarContrast;
  QSlider* TrackBarSaturation;
  QPushButton* ButtonClearBCS;
  QSlider* TrackBarHue;
  QSlider* TrackBarLightness;
  QPushButton* ButtonClearHSL;
  QSlider* TrackBarMosaic1;
  QSlider* TrackBarMosaic2;
  QRadioButton* ButtonMosaic[3];
  QSlider* TrackBarVignette1;
  QLabel* LabelVignette1;
  QSlider* TrackBarVignette2;
  QLabel* ImageVignette[3];
  QRadioButton* ButtonVignette[3];
  QWidget* ShapeVignette;
  QPushButton* ButtonClearVignette;
  QLabel* ImageMask[6];
  QRadioButton* ButtonMask[6];
  QWidget* ShapeMaskSelect;
  QRadioButton* ButtonDynamic[3];
  QPushButton* ButtonApplyEffects;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Build();
  QWidget* MaskRow(QWidget* Page, const char* Folder, int Count, QLabel** Pictures, QRadioButton** Radios,
                   QWidget*& Shape, const char* ShapeName, const char* PictureName, const char* RadioName,
                   const std::function<void(int)>& Chosen);
  QWidget* SliderRow(QWidget* Page, const char16_t* Caption, QSlider*& Bar, const char* Name, int Min, int Max,
                     QLineEdit** Box = nullptr, const char* BoxName = nullptr);
  // The row a parameter control ticks, or -1.
  int RowOfControl(const QObject* Control) const;
  // The dynamics of a row, and storing one.
  int RowDynamic(int Row) const;
  void SetRowDynamic(int Row, int Dynamic);
  void ShowDynamicOf(int Row);
  void MoveSelection(QWidget* Shape, QWidget* Picture);
  // A row of mask pictures with their radios and selection rectangle (vignette, old photo).
  struct TMaskChoice {
    QWidget* Shape;
    QLabel* const* Pictures;
    QRadioButton* const* Radios;
    int Count;
    int Row;
  };
  TMaskChoice VignetteChoice();
  TMaskChoice OldPhotoChoice();
  void PictureClicked(TMaskChoice Choice, int Index);
  void RadioChosen(TMaskChoice Choice, int Index);
  int CheckedOf(QRadioButton* const* Radios, int Count) const;

  TEffectsPanelMode FMode;
  TEffectsManager* FEffects = nullptr;
  TEffectsObject* FEffectObject = nullptr;
};
