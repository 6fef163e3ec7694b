#pragma once
// The new-slideshow wizard's title and final pages: two small slide editors, each a preview of
// the wizard template's slide with a photo and two captions (a title and a subtitle) whose
// texts, fonts, sizes and colours are edited with the page's controls, a background fill, a
// selection band that moves and sizes the photo and the captions, and a switch to leave the
// slide out. One band serves both previews; the photo state is one for both pages. The pages
// write nothing into a project until SaveWizardSlide.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "imaging/OverlaySet.h"
#include "platform/core/Types.h"
#include "platform/gfx/RubberBand.h"
#include "platform/imageio/IOParams.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TBackgroundObject;
class TBitmapLayer;
class TCustomLayer;
class TPositionedLayer;
class TFontsBox;
class TImgView32;
class TRVShape;
class TRvRubberbandLayer;
class TSlide;
class TSlideShow;
class TstrLayer;
struct TLayerMouseEvent;

class TWizardTitlePages : public QObject {
 public:
  // One wizard caption: the text its template object is found by, the text its layer shows.
  struct TTextLayer {
    QString OriginalText;
    QString ShowedText;
  };
  // Title and subtitle of the title page (0, 1) and of the final page (2, 3); set afresh by
  // every new set of pages.
  static std::array<TTextLayer, 4> WizardTexts;

  static constexpr int kTitle = 0;  // pages
  static constexpr int kFinal = 1;

  // Show is the open project (its proportion, border and background); UserDataFolder the
  // per-user data folder ending with "/".
  TWizardTitlePages(TSlideShow& Show, const QString& UserDataFolder, QObject* Parent = nullptr);
  ~TWizardTitlePages() override;

  // The page widgets, made on first use inside Parent.
  QWidget* Page(int P, QWidget* Parent = nullptr);

  void PageTitleSlideShow() { PageShow(kTitle); }
  void PageFinalSlideShow() { PageShow(kFinal); }
  void PageShow(int P);
  // Reads the template into the page's slide (Num 1 title, 2 final) and shows it.
  bool LoadTemplate(int Category, const QString& Name, int Num);
  void LoadSlide(TSlide* FSlide, int P);
  void RenameTextLayer(TSlide* FSlide, int P);
  // Puts the band on the caption of text object IDx; null when the preview has none there.
  TstrLayer* GetTextLayer(int IDx, int P);
  TBitmapLayer* GetImageLayer(int P) const;
  void CalcAutoScale(int P);
  void UpdateText();
  void FontUp();
  void FontDown();
  void ApplyTextColor(TRVShape* ColorShape);
  void DrawBkgndTitle() { DrawBkgnd(kTitle); }
  void DrawBkgndFinal() { DrawBkgnd(kFinal); }
  void DrawBkgnd(int P);
  void RBResizing(int P, const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState);
  void RBMouseUp();
  void Image32MouseDown(int P, const TLayerMouseEvent& E, TCustomLayer* Layer);

  // Caption controls by WizardTexts entry (0..3).
  void EditChange(int Entry);
  void SelectCaption(int Entry);
  void FontBoxChange(int Entry);
  void SizeButtonClick(int Entry, bool Bigger);
  void TextColorMouseDown(int Entry);
  void TimerTick(int P);  // Timer1Timer, Timer2Timer

  // Background controls.
  void RadioClick(int P);
  void FillSwatchMouseDown(int P, int Swatch);  // 1 fill colour 1, 2 fill colour 2
  void StyleBoxChange(int P);
  void PictureAfterDialog(int P, const QString& File);
  void PictureEditClick(int P);

  void UseBoxClick(int P);
  void BtnOnClick(int P);
  void SlideOffResize(int P);

  // Whether the page's slide goes into the show: switched on and with a template slide.
  bool SlideUsed(int P) const;
  // The page written into slide Index of the temporary project (Kind 1 title, 2 final).
  void SaveWizardSlide(TSlideShow& Target, int Index, int Kind);
  // The author's show in the temporary project: a new project of the open one's proportion,
  // the title slide when used, one slide per photo in order, the final slide when used.
  void BuildAuthorsShow(TSlideShow& Target, const QStringList& Photos);

  // The wizard's page refresh and its active page (1 title, 2 final; other values none).
  std::function<void()> OnUpdatePage;
  std::function<int()> ActivePage;
  bool UpdatingComponents = false;

  // State (shared by both pages where not per page).
  struct TPageControls;
  TPageControls& Controls(int P) { return *FPages[size_t(P)]; }
  TRvRubberbandLayer* RubLayer = nullptr;
  int RubPage = -1;
  bool Stretch = false, UserPosition = false;
  TFloatRect UserLocation;
  QString ImageObjectFileName;
  QString ReplacingImage;
  TIOParamsVals Params;
  int TemplateCategory = 0;
  QString TemplateName;
  int CanvasH = 1200;

 private:
  void BuildPage(int P, QWidget* Parent);
  std::unique_ptr<TBackgroundObject> BackgroundFromControls(int P) const;
  void RemoveBand();
  void NewBand(int P, TPositionedLayer* Child);
  TstrLayer* BandCaption() const;
  void PlaceCaption(TstrLayer& Caption, bool Centre);
  void SetUpCaption(int P, int ObjectIndex, const QString& Text);
  void SelectFont(TFontsBox* Box, const QString& Font);
  int EntryPage(int Entry) const { return Entry / 2; }
  void SetModified(int P);

  TSlideShow& FShow;
  QString FUserDataFolder;
  std::array<std::unique_ptr<TPageControls>, 2> FPages;
};

struct TWizardTitlePages::TPageControls {
  TLayerImage32 Canvas;
  std::unique_ptr<TSlide> TemplateSlide;
  std::map<int, TstrLayer*> Captions;        // by text-object index, made when the preview is composed
  std::array<int, 2> CaptionObject{-1, -1};  // text objects of the title and the subtitle, or -1
  bool Modified = false, ModifiedBkgnd = false, Loaded = false;
  QPointer<QWidget> Page;  // gone when its parent went first
  TImgView32* Image32 = nullptr;
  QWidget* SlideOff = nullptr;
  QLabel* LabelOff = nullptr;
  QPushButton* BtnOn = nullptr;
  QCheckBox* UseBox = nullptr;
  QWidget* PanelEdit = nullptr;
  std::array<QLineEdit*, 2> Edit{};
  std::array<TFontsBox*, 2> FontBox{};
  std::array<QToolButton*, 2> Up{}, Down{};
  std::array<TRVShape*, 2> TextColor{};
  std::array<QRadioButton*, 3> Radio{};
  TRVShape* Swatch1 = nullptr;  // fill colour 1
  TRVShape* Swatch2 = nullptr;  // fill colour 2
  QComboBox* GradientBox = nullptr;
  QComboBox* TextureBox = nullptr;
  QLineEdit* PictureEdit = nullptr;
  QLabel* LabelFill = nullptr;
  QWidget* PanelFill = nullptr;
  QTimer* Timer = nullptr;
};
