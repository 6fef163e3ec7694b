#pragma once
// The slide editor: a modal dialog that edits one slide of the show, or one title-slide
// template, on a layered canvas. It works on a copy (the canvas layers and the fields below)
// and writes nothing into the slide or the template until the user saves. Modal results:
// 1 saved, 2 nothing to save, 5 cancelled, 8 saved with the effects given to every slide.
//
// The canvas is a document (Canvas) that the view Image32 shows, so the compositor and the
// template catalogue work on it as on any headless layer view.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "imaging/Effects.h"
#include "imaging/OverlaySet.h"
#include "imaging/RvBitmapLayer.h"
#include "imaging/strLayer.h"
#include "platform/core/Types.h"
#include "platform/imageio/IOParams.h"

class DecimalSpinEdit;
class IMainForm;
class TBackgroundObject;
class TEffectsObject;
class TEffectsPanel;
class TFontsBox;
class TImgView32;
class TOpenGLPlayer;
class TRVShape;
class TSlide;
class TSlideShow;
class TBitmapLayer;
class QSlider;
class QListWidget;

// The editor's modal results besides 1 (saved), 2 (nothing to save) and 5 (cancelled).
inline constexpr int kEditResultAllEffects = 8;

class TEditSlideForm : public QDialog {
 public:
  TEditSlideForm(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent = nullptr);
  ~TEditSlideForm() override;

  // Opening, saving, navigation.
  void LoadSlide(int Index);
  void LoadSlide(TSlide* FSlide);
  void OpenSlide(int Index);
  void SaveToSlide(TSlide* Slide);
  void SaveSlide();
  bool LoadTemplate(int Category, const QString& Name);
  void SaveTemplate();
  void UpdateStatusBar();
  void SaveButtonClick();
  void TemplateButtonClick();
  void BackButtonClick();
  void NextButtonClick();
  void CancelButtonClick();

  // Canvas and photo.
  TBitmapLayer* GetImageLayer() const;
  // A press on the canvas with the layer it hit (null: none).
  void Image32MouseDown(TCustomLayer* Layer, bool DoubleClick = false);
  void Image32DblClick();
  void RBResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState);
  void RBMouseUp();
  void ComboBox1Change();
  void FitCanvasToView();
  void ButtonImageLeftClick(int Tag);
  void StretchButtonClick();
  void CenterImageButtonClick();
  void ItemAddImageClick();
  void DeleteImageButtonClick();
  void ItemDelClick();
  void UpdateImageAndCaptions();

  // Captions (the "Текст" tab).
  void UpdateComponents();
  bool ConfirmAutoTextEdit(TstrLayer* Layer);
  void RedrawSelectedText();
  // The status line's note while a caption of the canvas is too long to be drawn whole.
  void NoteClippedCaptions();
  void AddTexTsButtonClick();
  void DelTexTsButtonClick();
  void EditTextChange();
  void Timer1Timer();
  void FontBoxChange();
  void BoldBtnClick();
  void ItalicBtnClick();
  void RadioButton4Click();
  void TextShapeMouseDown();
  void GradientBoxChange();
  void PictureFilenameEdit2AfterDialog(const QString& File);
  void ShadowBoxClick();
  void AlignBtnClick(int Button);
  void AngleBarChange();
  void Timer2Timer();
  void AngleButtonClick();
  void ConturShapeMouseDown();
  void ConturCheckBoxClick();
  void ConturBarChange();
  void TexTsButton1Click();
  void TexTsButton2Click();
  void UpdateLayerTimerTimer();
  void LabelPasteClick(int Row);
  void ItemCopyClick();
  void ItemCutClick();
  void ItemPasteClick();
  // The selected caption, or null.
  TstrLayer* SelectedText() const;

  // Effects (the "Эффекты" tab).
  void EffectsToControls();
  void ControlsToEffects();
  // The panel's check handler: the delayed apply and Modified.
  void EffectsChanged();
  void ButtonApplyEffectsClick();

  // Background, theme, thumbnail and preview.
  void RadioButton1Click();
  // The background group's layout and visibility for the checked fill style.
  void LayoutBackgroundGroup();
  void GradientStyleBoxChange();
  void Shape1MouseDown();
  void Shape2MouseDown();
  void PictureFilenameEditAfterDialog(const QString& File);
  void CheckBoxThemeClick();
  // The theme frame over the canvas view while the show has a theme and the box is ticked, as
  // the show and the video lay it over the slide.
  void UpdateCanvasTheme();
  void DrawBkgnd();
  void DrawPreviewSlide();
  void PreviewTimerTimer();
  void LayoutPreviewButtons();
  void PageControl1Change();
  void PanelPlayerResize();
  void PanelTopEditorResize();
  void UpdateOpenGLPanel();
  void ButtonPlayClick();
  void OpenGLPlayerFinishOpenGL(bool BySender);
  // The background object the controls describe (the caller owns it).
  std::unique_ptr<TBackgroundObject> BackgroundFromControls() const;
  // The fill style whose radio is checked (0 colour, 1 gradient, 2 picture).
  int CheckedFillStyle() const;

  // Fields, in the order the editor declares them.
  bool FirstPreview = true;
  bool BarMoving = false;
  int TemplateCategory = 0;
  QString TemplateName;
  std::unique_ptr<TSlide> TemplateSlide;
  int SlideIndex = 0;
  bool Modified = false;
  bool ModifiedBkgnd = false;
  TRvRubberbandLayer* RubLayer = nullptr;
  int CanvasH = 1200;
  QString ImageObjectFileName;
  TIOParamsVals Params;
  bool UpdatingComponents = false;
  int ImageAngle = 0;
  bool Stretch = false;
  bool UserPosition = false;
  TFloatRect UserLocation;
  QString ReplacingImage;
  bool ApplyEffects = false;
  // (UpdatingEffects is the effects panel's, shared with the settings dialog.)
  std::unique_ptr<TEffectsManager> Effects;
  std::unique_ptr<TEffectsObject> EffectObject;

  // The canvas document and its view.
  TLayerImage32 Canvas;
  TImgView32* Image32;

  // Components.
  QTabWidget* PageControl1;
  QWidget* TabSlide;
  QWidget* TabText;
  QWidget* TabEffects;
  QWidget* PanelTopEditor;
  QLabel* LabelScale;
  QPushButton* BackButton;
  QPushButton* NextButton;
  QComboBox* ComboBox1;
  QWidget* PanelEditor;
  QPushButton* SaveButton;
  QPushButton* CancelButton;
  QPushButton* TemplateButton;
  QLabel* StatusPanels[3];
  QLabel* StatusNote;  // empty, or the note that a caption is drawn only in part
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* PreviewTimer;
  QTimer* UpdateLayerTimer;
  // What UpdateLayerTimer does when it fires: redraw the caption, apply the effects.
  bool PendingCaptionRedraw = false;
  bool PendingEffectsApply = false;
  QMenu* MenuImage32;
  QAction* ItemAddImage;
  QAction* ItemAddText;
  QAction* ItemCopy;
  QAction* ItemCut;
  QAction* ItemPaste;
  QAction* ItemDel;

  // "Слайд": photo group.
  QGroupBox* GroupImage;
  QCheckBox* CheckBoxTheme;
  TBitmap32 CanvasTheme;  // the frame at the canvas's size, the canvas view's overlay
  TImgView32* PreviewImage;
  TLayerImage32 PreviewCanvas;
  QToolButton* PlaceButtons[8];  // tags 1 .. 8
  QPushButton* StretchButton;
  QPushButton* CenterImageButton;
  QPushButton* DeleteImageButton;
  QPushButton* ButtonReplaceImage;
  // "Слайд": background group.
  QGroupBox* GroupBkgnd;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  TRVShape* Shape1;
  TRVShape* Shape2;
  QComboBox* GradientStyleBox;
  QLabel* Label16;
  QLineEdit* PictureFilenameEdit;
  QComboBox* TextureBox;
  // "Слайд": time group.
  QLabel* Label4;
  DecimalSpinEdit* EditDuration1;
  QLabel* SecLabel1;
  QLabel* LabelDurationTransition;
  DecimalSpinEdit* EditDuration2;
  QLabel* SecLabel2;

  // "Текст".
  QPushButton* AddTexTsButton;
  QPushButton* DelTexTsButton;
  QPushButton* ButtonCopy;
  QPushButton* ButtonPaste;
  QGroupBox* GroupText;
  QToolButton* TexTsButton1;
  QToolButton* TexTsButton2;
  QToolButton* BoldBtn;
  QToolButton* ItalicBtn;
  QToolButton* AlignBtns[4];
  QLineEdit* EditText;
  QPushButton* AutoTextPasteButton;
  QCheckBox* ShadowBox;
  TFontsBox* FontsBox;
  QMenu* TexTsLabelsMenu;
  TRVShape* TextShape;
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton5;
  QRadioButton* RadioButton6;
  QLineEdit* PictureFilenameEdit2;
  QComboBox* GradientBox;
  QLabel* ConturLabel1;
  TRVShape* ConturShape;
  QLabel* ConturLabel2;
  QSlider* ConturBar;
  QCheckBox* ConturCheckBox;
  QLabel* Label3;
  QSlider* AngleBar;
  QLabel* AngleLabel;
  QPushButton* AngleButton;

  // "Эффекты" and the animated preview.
  TEffectsPanel* EffectsPanel;
  QPushButton* ButtonApplyEffects;
  QWidget* PanelPreview;
  QWidget* PanelPlayer;
  QWidget* PanelPlay;
  QToolButton* ButtonPlay;
  QLabel* LabelHeader10;
  QWidget* PanelFrames;
  QWidget* FramePanel1;
  QWidget* FramePanel2;
  QLabel* FrameLabel1;
  QLabel* FrameLabel2;
  TImgView32* ImageFrame1;
  TImgView32* ImageFrame2;
  QLabel* ImageToFrame;
  std::unique_ptr<TOpenGLPlayer> OpenGLPlayer;
  QWidget* OpenGLPlayerView = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void reject() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildWindow();
  void BuildSlideTab();
  void BuildTextTab();
  void BuildEffectsTab();
  void BuildPreview();
  // Removes the frame (hidden, detached, freed).
  void RemoveFrame();
  // Puts a new frame around Layer.
  void SelectLayer(TPositionedLayer* Layer);
  // Moves the frame (and its child) to Rect and runs RBResizing as a move.
  void MoveFrameTo(const TFloatRect& Rect);
  void SetDurationBoxes(const TSlide* Slide);
  void SetBackgroundControls(const TBackgroundObject& Bkgnd);
  // The slide's name and the number shown in caption macros.
  QString MacroSlideName() const;
  int MacroSlideIndex() const;
  int MacroSlideCount() const;
  bool InTemplateMode() const { return TemplateSlide != nullptr; }
  // The storyboard frame of the show's slide, or null.
  class TFrame* FrameOf(const TSlide* Slide) const;
  // Shows the templates tab's result of a template save (category button, list, selection).
  void ShowSavedTemplate(int Category, const QString& Name);
  // The add-template call both saves share.
  QString AddTemplateFromCanvas(int Category, const QString& Name, const TSlide* Slide);
  // Runs the name dialog; the chosen name, empty after Cancel.
  QString AskTemplateName();
  // Writes the canvas's photo back from its file (view-size load, turn, effects at start).
  void ReloadPhotoWithEffects();
  void UpdateCaptionText(TstrLayer& Layer);
  // Bold and italic: one style bit of the selected caption toggled.
  void ToggleStyle(TFontStyle Style, QToolButton* Button);
  // A change of the selected caption that asks first for an automatic one and redraws at once.
  void ChangeSelectedText(const std::function<void(TstrLayer&)>& Change);
  // "Растянуть" (Cover) and "Уместить": the photo scaled over or into the canvas, centred.
  void PutPhoto(bool Cover);

  IMainForm& FMainForm;
  TSlideShow& FShow;
  bool FClosingAsked = false;
  bool FAuto = true;  // the zoom box shows "Авто"
  bool FPreviewBuilt = false;
  bool FBuilt = false;  // every component made (events before that are the building's own)
};
