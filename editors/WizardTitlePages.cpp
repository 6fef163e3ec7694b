/*
 * Runs the title and final slide pages of the wizard. Each page has its own canvas, caption lookup
 * and controls, while the selection band, the photo's placement and the caption texts are shared.
 * Showing a page reads the template, composes it into the canvas and puts the wizard's texts over
 * the placeholders. Caption handlers first move the band to their caption and then change whatever
 * the band holds, so that order matters. Background handlers redraw the background layer from the
 * controls. At the end both pages are written around the photos of the target show.
 */
#include "editors/WizardTitlePages.h"
#include "editors/GradientStyleNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "controls/FontsBox.h"
#include "controls/RVShape.h"
#include "editors/PictureBox.h"
#include "editors/SlideEditGeometry.h"
#include "editors/WizardSlides.h"
#include "foundation/CaptionMacros.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "imaging/RvBitmapLayer.h"
#include "imaging/strLayer.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ImageView.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

// Indexed by page * 2 + line: 0 and 1 are the title page's heading and subtitle, 2 and 3 the final
// page's. The constructor fills it with the default texts.
std::array<TWizardTitlePages::TTextLayer, 4> TWizardTitlePages::WizardTexts;

namespace {

// The controls' names on the two pages, so each page can be told apart in tests and forms.
struct TPageNames {
  const char* Image32;
  const char* SlideOff;
  const char* LabelOff;
  const char* BtnOn;
  const char* UseBox;
  const char* PanelEdit;
  std::array<const char*, 2> Edit, FontBox, Up, Down, TextColor;
  std::array<const char*, 3> Radio;
  const char* Swatch1;
  const char* Swatch2;
  const char* GradientBox;
  const char* TextureBox;
  const char* PictureEdit;
  const char* LabelFill;
  const char* PanelFill;
  const char* Timer;
};

// The rows are picked by page index, the title page first, so their order must follow kTitle and
// kFinal.
const std::array<TPageNames, 2> kNames{{
    {"Image32Title",
     "TitleSlideOff",
     "LabelTitleOff",
     "BtnTitleOn",
     "CheckBoxShowTitleSlide",
     "PanelEditTitle",
     {"EditTitleSlideTitle", "EditTitleSlideSubTitle"},
     {"FontsBoxTitle_Title", "FontsBox"},
     {"sSpeedButton1", "TexTsButton1"},
     {"sSpeedButton2", "TexTsButton2"},
     {"RVShapeTitle_Title", "RVShapeTitle_SubTitle"},
     {"RadioTitle1", "RadioTitle2", "RadioTitle3"},
     "RVShapeTitle2",
     "RVShapeTitle1",
     "GradientStyleBoxTitle",
     "TextureBoxTitle",
     "PictureFilenameEditTitle",
     "LabelFillTitle",
     "PanelFillTitle",
     "Timer1"},
    {"Image32Final",
     "FinalSlideOff",
     "LabelFinalOff",
     "BtnFinalOn",
     "CheckBoxFinalSlide",
     "PanelEditFinal",
     {"EditFinalSlideTitle", "EditFinalSlideSubTitle"},
     {"FontsBoxFinal_Title", "FontsBoxFinal_SubTitle"},
     {"BtnFinalTitleUp", "BtnFinalSubtitleUp"},
     {"BtnFinalTitleDown", "BtnFinalSubTitleDown"},
     {"RVShapeFinal_Title", "RVShapeFinal_SubTitle"},
     {"RadioFinal1", "RadioFinal2", "RadioFinal3"},
     "RVShapeFinal2",
     "RVShapeFinal1",
     "GradientStyleBoxFinal",
     "TextureBoxFinal",
     "PictureFilenameEditFinal",
     "LabelFillFinal",
     "PanelFillFinal",
     "Timer2"},
}};

// Clicks on a picture box open its file dialog; resizes of the switched-off panel and of the
// preview lay them out again.
class TPageEvents : public QObject {
 public:
  TPageEvents(QObject* Parent, std::function<void(QObject*, QEvent::Type)> Handler)
      : QObject(Parent), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::MouseButtonPress || Type == QEvent::Resize) FHandler(Watched, Type);
    return Type == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(Watched) != nullptr;
  }

 private:
  std::function<void(QObject*, QEvent::Type)> FHandler;
};

}  // namespace

TWizardTitlePages::TWizardTitlePages(TSlideShow& Show, const QString& UserDataFolder, QObject* Parent)
    : QObject(Parent), FShow(Show), FUserDataFolder(UserDataFolder) {
  const std::array<QString, 4> Defaults{DEF_SLIDE_TITLE_TITLE, DEF_SLIDE_SUBTITLE_TITLE, DEF_SLIDE_TITLE_FINAL,
                                        DEF_SLIDE_SUBTITLE_FINAL};
  for (size_t i = 0; i < WizardTexts.size(); ++i) WizardTexts[i] = {Defaults[i], Defaults[i]};
  // The page records exist from the start, their widgets only after BuildPage. A template can
  // therefore be loaded and saved without any page on screen, which is why many methods test for
  // null controls.
  for (auto& P : FPages) P = std::make_unique<TPageControls>();
}

TWizardTitlePages::~TWizardTitlePages() {
  // The band points at a caption of one of the canvases, so it goes before they do.
  RemoveBand();
  for (auto& P : FPages) {
    if (P->Page == nullptr) continue;
    // A page with a parent can outlive this object; its view must not keep pointing at a canvas
    // that is destroyed with the page record.
    P->Image32->SetSource(nullptr, nullptr);
    if (P->Page->parent() == nullptr) delete P->Page;  // made without a parent: ours
  }
}

QWidget* TWizardTitlePages::Page(int P, QWidget* Parent) {
  // Built on the first request. Later calls return the same widget and ignore Parent.
  if (Controls(P).Page == nullptr) BuildPage(P, Parent);
  return Controls(P).Page;
}

void TWizardTitlePages::BuildPage(int P, QWidget* Parent) {
  TPageControls& C = Controls(P);
  const TPageNames& N = kNames[size_t(P)];
  const bool Title = P == kTitle;
  C.Page = new QWidget(Parent);
  C.Page->setObjectName(QLatin1String(Title ? "PageTitleSlide" : "PageFinalSlide"));
  C.Page->resize(640, 420);
  // The filter is a child of the page and is destroyed with it. It looks the controls up when an
  // event arrives, because most of them are still to be created at this point.
  auto* Events = new TPageEvents(C.Page, [this, P](QObject* W, QEvent::Type Type) {
    TPageControls& Page = Controls(P);
    if (Type == QEvent::MouseButtonPress && W == Page.PictureEdit) PictureEditClick(P);
    if (Type == QEvent::Resize && W == Page.SlideOff) SlideOffResize(P);
    if (Type == QEvent::Resize && W == Page.Image32) CalcAutoScale(P);
  });

  C.Image32 = new TImgView32(C.Page);
  C.Image32->setObjectName(QLatin1String(N.Image32));
  C.Image32->setGeometry(8, 8, 400, 300);
  C.Image32->SetSource(&C.Canvas.Bitmap(), &C.Canvas.Layers());
  C.Image32->OnMouseDown = [this, P](const TLayerMouseEvent& E, TCustomLayer* Layer) { Image32MouseDown(P, E, Layer); };
  C.Image32->installEventFilter(Events);

  C.SlideOff = new QWidget(C.Page);
  C.SlideOff->setObjectName(QLatin1String(N.SlideOff));
  C.SlideOff->setGeometry(8, 8, 400, 300);
  C.SlideOff->hide();
  C.LabelOff = new QLabel(
      Title ? QStringLiteral("Титульный слайд отключен") : QStringLiteral("Финальный слайд отключен"), C.SlideOff);
  C.LabelOff->setObjectName(QLatin1String(N.LabelOff));
  C.LabelOff->adjustSize();
  C.BtnOn = new QPushButton(QStringLiteral("Включить"), C.SlideOff);
  C.BtnOn->setObjectName(QLatin1String(N.BtnOn));
  connect(C.BtnOn, &QPushButton::clicked, this, [this, P] { BtnOnClick(P); });
  C.SlideOff->installEventFilter(Events);

  C.UseBox = new QCheckBox(
      Title ? QStringLiteral("Использовать Титульный слайд") : QStringLiteral("Использовать Финальный слайд"), C.Page);
  C.UseBox->setObjectName(QLatin1String(N.UseBox));
  C.UseBox->setChecked(true);
  C.UseBox->setGeometry(8, 316, 400, 20);
  // Qt sends clicked for the user's clicks but not for setChecked, so code that changes the box
  // must call UseBoxClick itself.
  connect(C.UseBox, &QCheckBox::clicked, this, [this, P] { UseBoxClick(P); });

  C.PanelEdit = new QWidget(C.Page);
  C.PanelEdit->setObjectName(QLatin1String(N.PanelEdit));
  C.PanelEdit->setGeometry(416, 8, 216, 404);
  for (int k = 0; k < 2; ++k) {
    // Entry names a caption across both pages: the final page (1) with its subtitle (1) gives 1 *
    // 2 + 1 = 3. Handlers get the line back with Entry % 2.
    const int Entry = P * 2 + k, Y = k * 64;
    auto* Edit = C.Edit[size_t(k)] = new QLineEdit(C.PanelEdit);
    Edit->setObjectName(QLatin1String(N.Edit[size_t(k)]));
    Edit->setGeometry(0, Y, 216, 22);
    // Set before the signal is connected, so filling the field neither moves the band nor starts
    // the timer.
    Edit->setText(WizardTexts[size_t(Entry)].OriginalText);
    connect(Edit, &QLineEdit::textChanged, this, [this, Entry] { EditChange(Entry); });
    Edit->installEventFilter(Events);
    auto* Font = C.FontBox[size_t(k)] = new TFontsBox(C.PanelEdit);
    Font->setObjectName(QLatin1String(N.FontBox[size_t(k)]));
    Font->setGeometry(0, Y + 28, 120, 22);
    connect(Font, &QComboBox::currentIndexChanged, this, [this, Entry] { FontBoxChange(Entry); });
    for (const bool Bigger : {true, false}) {
      auto* B = (Bigger ? C.Up : C.Down)[size_t(k)] = new QToolButton(C.PanelEdit);
      B->setObjectName(QLatin1String((Bigger ? N.Up : N.Down)[size_t(k)]));
      B->setText(Bigger ? QStringLiteral("A+") : QStringLiteral("A-"));
      B->setToolTip(Bigger ? QStringLiteral("Увеличить размер текста") : QStringLiteral("Уменьшить размер текста"));
      B->setGeometry(Bigger ? 124 : 152, Y + 28, 24, 22);
      connect(B, &QToolButton::clicked, this, [this, Entry, Bigger] { SizeButtonClick(Entry, Bigger); });
    }
    auto* Colour = C.TextColor[size_t(k)] = new TRVShape(C.PanelEdit);
    Colour->setObjectName(QLatin1String(N.TextColor[size_t(k)]));
    Colour->setToolTip(k == 0 ? QStringLiteral("Цвет текста заголовка") : QStringLiteral("Цвет текста подзаголовка"));
    Colour->setGeometry(180, Y + 28, 36, 22);
    Colour->SetBrushColor(TColor(0xFFFFFF));
    Colour->OnMouseDown = [this, Entry](QObject*, TMouseButton, TShiftState, int, int) { TextColorMouseDown(Entry); };
  }
  C.PanelFill = new QWidget(C.PanelEdit);
  C.PanelFill->setObjectName(QLatin1String(N.PanelFill));
  C.PanelFill->setGeometry(0, 136, 216, 110);
  const std::array<QString, 3> Fills{QStringLiteral("Заливка цветом"), QStringLiteral("Градиент"),
                                     QStringLiteral("Фоновое изображение")};
  for (int k = 0; k < 3; ++k) {
    auto* R = C.Radio[size_t(k)] = new QRadioButton(Fills[size_t(k)], C.PanelFill);
    R->setObjectName(QLatin1String(N.Radio[size_t(k)]));
    R->setGeometry(0, 11 + 28 * k, 140, 20);
    connect(R, &QRadioButton::clicked, this, [this, P] { RadioClick(P); });
  }
  // The swatches get no geometry here, since their place depends on the fill kind; RadioClick sets
  // it.
  for (int k : {1, 2}) {
    TRVShape*& Swatch = k == 1 ? C.Swatch1 : C.Swatch2;
    Swatch = new TRVShape(C.PanelFill);
    Swatch->setObjectName(QLatin1String(k == 1 ? N.Swatch1 : N.Swatch2));
    Swatch->setToolTip(QStringLiteral("Заливка фона"));
    Swatch->OnMouseDown = [this, P, k](QObject*, TMouseButton, TShiftState, int, int) { FillSwatchMouseDown(P, k); };
  }
  C.GradientBox = new QComboBox(C.PanelFill);
  C.GradientBox->setObjectName(QLatin1String(N.GradientBox));
  // Filled before the connect: the first item moves the index from -1 to 0, which would run
  // StyleBoxChange while later controls don't exist yet.
  C.GradientBox->addItems(GradientStyleNames());
  C.GradientBox->setGeometry(60, 69, 155, 22);
  connect(C.GradientBox, &QComboBox::currentIndexChanged, this, [this, P] { StyleBoxChange(P); });
  C.LabelFill = new QLabel(QStringLiteral("Тип заполнения:"), C.PanelFill);
  C.LabelFill->setObjectName(QLatin1String(N.LabelFill));
  C.LabelFill->setGeometry(0, 110, 100, 20);
  C.TextureBox = new QComboBox(C.PanelFill);
  C.TextureBox->setObjectName(QLatin1String(N.TextureBox));
  C.TextureBox->addItems({QStringLiteral("Растянуть на весь экран"), QStringLiteral("Текстура")});
  C.TextureBox->setGeometry(100, 110, 115, 22);
  connect(C.TextureBox, &QComboBox::currentIndexChanged, this, [this, P] { StyleBoxChange(P); });
  C.PictureEdit = new QLineEdit(C.PanelFill);
  C.PictureEdit->setObjectName(QLatin1String(N.PictureEdit));
  C.PictureEdit->setReadOnly(true);
  C.PictureEdit->setGeometry(60, 81, 155, 22);
  C.PictureEdit->installEventFilter(Events);
  C.Radio[0]->setChecked(true);

  C.Timer = new QTimer(C.Page);
  C.Timer->setObjectName(QLatin1String(N.Timer));
  // Every keystroke restarts this timer, so the preview redraws its text once typing has paused
  // for 250 ms.
  C.Timer->setSingleShot(true);
  C.Timer->setInterval(250);
  connect(C.Timer, &QTimer::timeout, this, [this, P] { TimerTick(P); });
  // Comes last because it touches all the fill controls. Checking the radio button in code sends
  // no clicked signal, so the first layout has to be asked for.
  RadioClick(P);
  Controls(P).ModifiedBkgnd = false;  // the layout above is no edit of the user's
}

// Showing and loading --------------------------------------------------------------------------

void TWizardTitlePages::PageShow(int P) {
  TPageControls& C = Controls(P);
  // A page is loaded once; coming back to it keeps the user's edits. A failed load sets none of
  // these flags, so the next showing tries again.
  if (C.Modified || C.ModifiedBkgnd || C.Loaded) return;
  LoadTemplate(0, QStringLiteral("Wizard"), P + 1);
  CalcAutoScale(P);
}

bool TWizardTitlePages::LoadTemplate(int Category, const QString& Name, int Num) {
  // Num counts from 1, page indexes from 0: 1 is the title page and any other number the final
  // one.
  const int P = Num == 1 ? kTitle : kFinal;
  TPageControls& C = Controls(P);
  TWizardTemplate Read;
  // In this case Read stays empty, and the null slide below leads to the switched-off page.
  if (!QFileInfo(ShippedWizardTemplateFile()).isFile()) {
    ShowMessageBox(MSG_TEMP_NO_LOAD1, MB_OK | MB_ICONERROR);
  } else {
    TemplateName = Name;
    TemplateCategory = Category;
    Read = ReadWizardTemplateOrShipped(FUserDataFolder, Category, Name);
    // Shown even when the shipped template then fills in, so the user learns why their own copy
    // isn't used.
    if (!Read.Error.isEmpty()) ShowMessageBox(Read.Error, MB_OK | MB_ICONERROR);
  }
  C.TemplateSlide = std::move(Read.Slide);
  if (C.TemplateSlide == nullptr) {
    // Nothing to edit: the page is switched off and its slide is left out.
    if (C.UseBox != nullptr) {
      C.UseBox->setChecked(false);
      UseBoxClick(P);
    }
    return false;
  }
  CanvasH = Read.CanvasH;
  // Brings the template from its own canvas height to the show's: a show canvas 900 high and a
  // template made for 1200 give K = 0.75. It is applied before LoadSlide, which composes the
  // preview from the slide.
  const float K = float(GetCanvasSize(FShow.ScreenProportion).Y) / float(CanvasH);
  C.TemplateSlide->CalcPositions(K);
  // LoadSlide comes first because it builds the caption lookup that RenameTextLayer searches.
  LoadSlide(C.TemplateSlide.get(), P);
  RenameTextLayer(C.TemplateSlide.get(), P);
  // LoadSlide has just cleared this flag. Setting it afterwards keeps PageShow from reading the
  // template again.
  C.Modified = true;
  return true;
}

void TWizardTitlePages::LoadSlide(TSlide* FSlide, int P) {
  if (FSlide == nullptr) return;
  TPageControls& C = Controls(P);
  {
    TWaitCursor Wait;
    ImageObjectFileName.clear();
    Params = TIOParamsVals{};
    // The band may hold a layer of the canvas that is about to be composed anew, so it is taken
    // away first.
    RemoveBand();
    PrepareSlideView(C.Canvas, -1, FShow, FSlide);
    C.Canvas.Bitmap().Resampler = TResamplerType::rtNearest;
    // Without a view the size BuildPage gives it, 400 x 300, is used.
    const TSize Size = C.Image32 ? TSize{C.Image32->width(), C.Image32->height()} : TSize{400, 300};
    ComposeSlideObjects(C.Canvas, Size, FShow, FSlide, &Params, false, false, FShow.CountSlides());
    // The lookup holds plain pointers into the canvas, so it has to be made again after each
    // composition.
    C.Captions = MapCaptionLayers(*FSlide, C.Canvas.Layers());
    if (C.Image32) C.Image32->BitmapChanged();

    std::unique_ptr<TBackgroundObject> ShowBkgnd;
    const TBackgroundObject* Own = FSlide->ObjectAs<TBackgroundObject>(FSlide->FindObject(otBackground));
    // A slide without its own background shows the show's. ShowBkgnd keeps that temporary object
    // alive while the controls are filled from it.
    if (Own == nullptr) ShowBkgnd = CreateShowBackground(FShow);
    const TBackgroundObject& Bkgnd = Own ? *Own : *ShowBkgnd;
    if (C.Page != nullptr) {
      // While the flag is set the combo box handlers return at once and RadioClick stops after its
      // layout. The former value is put back, so a refresh that was already running stays muted.
      const bool Was = UpdatingComponents;
      UpdatingComponents = true;
      C.Swatch1->SetBrushColor(Bkgnd.FillColor1);
      C.Swatch2->SetBrushColor(Bkgnd.FillColor2);
      C.GradientBox->setCurrentIndex(int(Bkgnd.GradientStyle));
      C.PictureEdit->setText(Bkgnd.PictureName);
      C.TextureBox->setCurrentIndex(int(Bkgnd.PictureStyle));
      // The fill style serves as the index of the radio button; clamping keeps a value outside 0
      // to 2 from reading past the three buttons.
      C.Radio[size_t(std::clamp(int(Bkgnd.FillStyle), 0, 2))]->setChecked(true);
      RadioClick(P);  // lays the fill controls out; the background was just composed
      UpdatingComponents = Was;
    }

    if (const TImageObject* Image = FSlide->ImageObject()) {
      ImageObjectFileName = Image->FileName;
      Stretch = Image->Stretch;
      UserPosition = Image->UserPosition;
      // Turned from position and size into edges: left 100 with width 400 gives right 500.
      UserLocation = FloatRect(float(Image->Left), float(Image->Top), float(Image->Left + Image->Width),
                               float(Image->Top + Image->Height));
    } else {
      Stretch = false;
      UserPosition = false;
    }
    ReplacingImage.clear();
    // Cleared after the controls are filled, so that loading doesn't count as an edit.
    C.Modified = false;
    C.ModifiedBkgnd = false;
  }
  // Page numbers here count from 1. Without a callback the page being loaded counts as the open
  // one.
  const int Active = ActivePage ? ActivePage() : P + 1;
  if (Active == 1 || Active == 2) {
    if (TBitmapLayer* Photo = GetImageLayer(P)) Image32MouseDown(P, TLayerMouseEvent{}, Photo);
    C.Loaded = true;
  }
}

void TWizardTitlePages::SelectFont(TFontsBox* Box, const QString& Font) {
  if (Box == nullptr) return;
  int Row = Box->findText(Font, Qt::MatchFixedString);
  // A font that isn't installed falls back to Arial. If that is missing too, Row stays -1 and the
  // box shows no selection.
  if (Row < 0) Row = Box->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
  // Blocks FontBoxChange, which would otherwise treat this choice as the user's and change the
  // caption in the band.
  const QSignalBlocker Block(Box);
  Box->setCurrentIndex(Row);
}

void TWizardTitlePages::PlaceCaption(TstrLayer& Caption, bool Centre) {
  const TFloatRect Old = Caption.Location();
  // Drawn first, because the new rectangle is made from the w and h read afterwards.
  Caption.draw();
  const TLayerCollection* Owner = Caption.LayerCollection();
  int CanvasWidth = 0;
  // The caption knows its layer collection but not its page, so the canvas width is found by
  // comparing collections.
  for (auto& Page : FPages)
    if (&Page->Canvas.Layers() == Owner) CanvasWidth = Page->Canvas.Bitmap().Width();
  // On a canvas 1600 wide, a caption 500 wide is centred at 800 - 250 = 550. Otherwise the left
  // edge stays; the top edge stays in both cases.
  const float L = Centre ? float(std::nearbyint(CanvasWidth / 2.0 - Caption.w / 2.0)) : Old.Left;
  Caption.SetLocation(FloatRect(L, Old.Top, L + float(Caption.w), Old.Top + float(Caption.h)));
}

void TWizardTitlePages::SetUpCaption(int P, int ObjectIndex, const QString& Text) {
  TPageControls& C = Controls(P);
  const auto Found = C.Captions.find(ObjectIndex);
  if (Found == C.Captions.end()) return;
  TstrLayer& Caption = *Found->second;
  Caption.AlignHor = TAlignH::aCenter;
  Caption.OriginalText = Text;
  // OriginalText keeps what was typed and CalcText the expanded form. TimerTick compares
  // OriginalText, so the two must not be swapped.
  Caption.CalcText =
      ExpandCaptionText(Text, 0, 0, C.TemplateSlide ? C.TemplateSlide->Name : QString(), ImageObjectFileName, &Params);
  PlaceCaption(Caption, true);
}

void TWizardTitlePages::RenameTextLayer(TSlide* FSlide, int P) {
  if (FSlide == nullptr) return;
  TPageControls& C = Controls(P);
  const std::array<const QString*, 2> Placeholders{&DEF_SLIDE_TITLE1, &DEF_SLIDE_SUBTITLE1};
  for (int k = 0; k < 2; ++k) {
    // The shipped template keeps the placeholders as it was made, in the built-in language; a
    // template saved by the user may hold them in the language of that day.
    int i = FSlide->FingObjText(BuiltInText(*Placeholders[size_t(k)]));
    if (i < 0) i = FSlide->FingObjText(*Placeholders[size_t(k)]);
    // Kept for SelectCaption, since the placeholder can't be searched for again once the text
    // below has replaced it. A missing placeholder leaves a negative index, which has no entry in
    // the caption lookup.
    C.CaptionObject[size_t(k)] = i;
    const QString& Text = WizardTexts[size_t(P * 2 + k)].OriginalText;
    SelectFont(C.FontBox[size_t(k)], FSlide->GetObjFontByIdx(i));
    if (i < 0) continue;
    SetUpCaption(P, i, Text);
    // The slide's object gets the same text as the preview's layer, so the two stay in step.
    FSlide->ObjectAs<TTextObject>(i)->Text = Text;
  }
}

// The band ----------------------------------------------------------------------------------

void TWizardTitlePages::RemoveBand() {
  if (RubLayer == nullptr) return;
  TRvRubberbandLayer* Band = RubLayer;
  // The members are cleared before the layer is touched, so code that runs during the removal
  // already finds no band.
  RubLayer = nullptr;
  RubPage = -1;
  Band->SetVisible(false);
  Band->SetChildLayer(nullptr);
  if (TLayerCollection* Owner = Band->LayerCollection()) Owner->Remove(Band);
}

void TWizardTitlePages::NewBand(int P, TPositionedLayer* Child) {
  TLayerCollection& Layers = Controls(P).Canvas.Layers();
  if (RubLayer == nullptr) {
    // The layer collection owns the band; RubLayer merely points at it.
    RubLayer = Layers.Add<TRvRubberbandLayer>();
  } else if (RubLayer->LayerCollection() != &Layers) {
    // The band follows the caption to the other preview.
    RubLayer->SetChildLayer(nullptr);
    // Extract hands over the ownership and Insert gives it to the other canvas. The object itself
    // stays the same, so RubLayer remains valid.
    std::unique_ptr<TCustomLayer> Moved = RubLayer->LayerCollection()->Extract(RubLayer);
    Layers.Insert(Layers.Count(), std::move(Moved));
  }
  RubPage = P;
  RubLayer->SetChildLayer(Child);
  RubLayer->SetScaled(true);
  RubLayer->SetVisible(true);
  // Set on every call, because the handler captures the page and the band may just have changed
  // pages.
  RubLayer->OnResizing = [this, P](const TFloatRect& Old, TFloatRect& New, TRBDragState State, TShiftState) {
    RBResizing(P, Old, New, State);
  };
  RubLayer->OnMouseUp = [this](TCustomLayer*, const TLayerMouseEvent&) { RBMouseUp(); };
  RubLayer->BringToFront();
}

TstrLayer* TWizardTitlePages::BandCaption() const {
  // Null without a band and also when the band holds the photo, so caption commands then do
  // nothing.
  return RubLayer != nullptr ? dynamic_cast<TstrLayer*>(RubLayer->ChildLayer()) : nullptr;
}

TstrLayer* TWizardTitlePages::GetTextLayer(int IDx, int P) {
  const auto Found = Controls(P).Captions.find(IDx);
  if (Found == Controls(P).Captions.end()) return nullptr;
  // Looking a caption up also selects it: the callers rely on the band being on it afterwards.
  NewBand(P, Found->second);
  return Found->second;
}

TBitmapLayer* TWizardTitlePages::GetImageLayer(int P) const {
  const TLayerCollection& Layers = FPages[size_t(P)]->Canvas.Layers();
  for (int i = 0; i < Layers.Count(); ++i) {
    auto* L = dynamic_cast<TBitmapLayer*>(Layers.Items(i));
    // The photo carries tag 1. The second cast keeps a caption from being taken for it.
    if (L != nullptr && L->Tag == 1 && dynamic_cast<TstrLayer*>(L) == nullptr) return L;
  }
  return nullptr;
}

void TWizardTitlePages::CalcAutoScale(int P) {
  TPageControls& C = Controls(P);
  if (C.Image32 == nullptr || C.Canvas.Bitmap().Empty()) return;
  // The scroll bars go first, so they take no room from the viewport measured below.
  C.Image32->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  C.Image32->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const double Scale = FitCanvasScale(C.Image32->width(), C.Image32->viewport()->height(), C.Canvas.Bitmap().Width(),
                                      C.Canvas.Bitmap().Height());
  if (Scale > 0) C.Image32->SetScale(Scale);
}

void TWizardTitlePages::RBResizing(int P, const TFloatRect& OldLocation, TFloatRect& NewLocation,
                                   TRBDragState DragState) {
  // NewLocation is a reference, so the corrected rectangle goes back to the band.
  NewLocation = WizardBandResize(OldLocation, NewLocation, DragState);
  if (RubLayer == nullptr) return;
  TPositionedLayer* Child = RubLayer->ChildLayer();
  if (Child != nullptr && Child == GetImageLayer(P)) {
    // Resizing the photo by hand ends its stretching and makes the band's rectangle its position,
    // which is saved with the slide.
    Stretch = false;
    UserPosition = true;
    UserLocation = NewLocation;
    // The photo and the band both lie in this collection, so index 1 exists. The negative tag
    // tells whether that layer is the border.
    auto* Border = dynamic_cast<TPositionedLayer*>(Controls(P).Canvas.Layers().Items(1));
    if (Border != nullptr && Border->Tag < 0) {
      const float B = float(FShow.ImageBorderWidth);
      // The border reaches its own width beyond the photo: with a width of 5, edges at 100 and 500
      // become 95 and 505.
      Border->SetLocation(
          FloatRect(NewLocation.Left - B, NewLocation.Top - B, NewLocation.Right + B, NewLocation.Bottom + B));
    }
  } else if (auto* Caption = dynamic_cast<TstrLayer*>(Child)) {
    if (!Controls(P).Modified) Caption->AlignHor = TAlignH::aCenter;
  }
}

void TWizardTitlePages::RBMouseUp() {
  TstrLayer* Caption = BandCaption();
  if (Caption == nullptr) return;
  // The caption is offered the band's height and then redrawn.
  Caption->offerh(double(RubLayer->Location().Bottom) - RubLayer->Location().Top);
  Caption->draw();
  // A caption resized by hand is no longer centred: later text and font changes see this value and
  // keep its left edge.
  Caption->AlignHor = TAlignH::aJustify;
}

void TWizardTitlePages::Image32MouseDown(int P, const TLayerMouseEvent& E, TCustomLayer* Layer) {
  if ((E.Shift & ssDouble) != 0) return;
  if (P == kTitle && E.Button != TMouseButton::mbLeft) return;
  TPageControls& C = Controls(P);
  if (C.Image32 != nullptr && C.Image32->isVisible()) C.Image32->setFocus();
  // A press on the band itself starts a drag, so the selection must survive it.
  if (Layer != nullptr && Layer == RubLayer) return;
  if (Layer == nullptr) {
    RemoveBand();
    return;
  }
  // The old band leaves the canvas before a new one is made, and it stays away when the clicked
  // layer is neither a caption nor the photo.
  RemoveBand();
  auto* Caption = dynamic_cast<TstrLayer*>(Layer);
  TBitmapLayer* Photo = GetImageLayer(P);
  if (Caption != nullptr && (Caption->Tag == 0 || Caption->Tag == 2)) {
    NewBand(P, Caption);
  } else if (Layer == Photo) {
    NewBand(P, Photo);
  } else {
    if (OnUpdatePage) OnUpdatePage();
    return;
  }
  if (OnUpdatePage) OnUpdatePage();
}

// Captions ----------------------------------------------------------------------------------

void TWizardTitlePages::SelectCaption(int Entry) {
  const int P = EntryPage(Entry);
  // Before a template is read there are no caption objects to select.
  if (Controls(P).TemplateSlide == nullptr) return;
  // By the object found when the template was read: the texts it is found by depend on the
  // language.
  GetTextLayer(Controls(P).CaptionObject[size_t(Entry % 2)], P);
}

void TWizardTitlePages::EditChange(int Entry) {
  if (UpdatingComponents) return;
  // Selected now, because the timer's handler works on the caption the band holds when it fires.
  SelectCaption(Entry);
  QTimer* Timer = Controls(EntryPage(Entry)).Timer;
  if (Timer == nullptr) return;
  Timer->stop();
  Timer->start();
}

void TWizardTitlePages::UpdateText() {
  TstrLayer* Caption = BandCaption();
  if (Caption == nullptr) return;
  RubLayer->SetVisible(false);
  // The band lets go of its caption while the caption changes size and is attached again
  // afterwards.
  RubLayer->SetChildLayer(nullptr);
  PlaceCaption(*Caption, Caption->AlignHor == TAlignH::aCenter);
  RubLayer->SetChildLayer(Caption);
  RubLayer->SetVisible(true);
}

void TWizardTitlePages::FontBoxChange(int Entry) {
  if (UpdatingComponents) return;
  SelectCaption(Entry);
  const int P = EntryPage(Entry);
  if (TstrLayer* Caption = BandCaption()) {
    TFontsBox* Box = Controls(P).FontBox[size_t(Entry % 2)];
    // An empty selection means Arial, the same fallback as in SelectFont.
    Caption->FontName = Box->currentIndex() >= 0 ? Box->currentText() : QStringLiteral("Arial");
  }
  UpdateText();
  if (OnUpdatePage) OnUpdatePage();
  Controls(P).Modified = true;
}

void TWizardTitlePages::FontUp() {
  if (TstrLayer* Caption = BandCaption()) {
    // One step takes a height of 40 to 44; FontDown brings 44 back to 40.
    Caption->FontHeight = FontHeightStep(Caption->FontHeight, true);
    UpdateText();
  }
}

void TWizardTitlePages::FontDown() {
  if (TstrLayer* Caption = BandCaption()) {
    Caption->FontHeight = FontHeightStep(Caption->FontHeight, false);
    UpdateText();
  }
}

void TWizardTitlePages::SizeButtonClick(int Entry, bool Bigger) {
  SelectCaption(Entry);
  Bigger ? FontUp() : FontDown();
}

void TWizardTitlePages::TextColorMouseDown(int Entry) {
  TRVShape* Swatch = Controls(EntryPage(Entry)).TextColor[size_t(Entry % 2)];
  TColor Colour = Swatch->BrushColor();
  // The dialog starts from the swatch's colour. Cancelling leaves both swatch and caption as they
  // were.
  if (!UiService().PickColor(Colour)) return;
  Swatch->SetBrushColor(Colour);
  // Must come before ApplyTextColor, which colours the caption in the band.
  SelectCaption(Entry);
  ApplyTextColor(Swatch);
}

void TWizardTitlePages::SetModified(int P) { Controls(P).Modified = true; }

void TWizardTitlePages::ApplyTextColor(TRVShape* ColorShape) {
  if (UpdatingComponents || ColorShape == nullptr) return;
  if (TstrLayer* Caption = BandCaption()) {
    // The fill mode is set along with the colour, so a caption with another kind of fill takes the
    // plain colour.
    Caption->BackGround = TBackground::bgColor;
    Caption->BackColor = Color32FromColor(ColorShape->BrushColor());
  }
  UpdateText();
  // Without a callback the page is told by the band; with no band the title page is taken.
  const int Active = ActivePage ? ActivePage() : (RubPage == kFinal ? 2 : 1);
  SetModified(Active == 1 ? kTitle : kFinal);
}

void TWizardTitlePages::TimerTick(int P) {
  TPageControls& C = Controls(P);
  if (C.Timer != nullptr) C.Timer->stop();
  TstrLayer* Caption = BandCaption();
  if (Caption == nullptr) return;
  int Entry = -1;
  // The band doesn't say which line it holds, so the caption is recognised by the text it shows
  // now, among the two of this page.
  if (Caption->OriginalText == WizardTexts[size_t(P * 2)].ShowedText)
    Entry = P * 2;
  else if (Caption->OriginalText == WizardTexts[size_t(P * 2 + 1)].ShowedText)
    Entry = P * 2 + 1;
  if (Entry < 0) return;
  const QString Text = C.Edit[size_t(Entry % 2)] ? C.Edit[size_t(Entry % 2)]->text() : Caption->OriginalText;
  // Unchanged text returns before the page is marked as modified.
  if (Text == Caption->OriginalText) return;
  Caption->OriginalText = Text;
  // Has to change together with OriginalText. After "Trip" is typed both hold "Trip", and the next
  // tick finds the entry by it.
  WizardTexts[size_t(Entry)].ShowedText = Text;
  Caption->CalcText =
      ExpandCaptionText(Text, 0, 0, C.TemplateSlide ? C.TemplateSlide->Name : QString(), ImageObjectFileName, &Params);
  RubLayer->SetChildLayer(nullptr);
  PlaceCaption(*Caption, Caption->AlignHor == TAlignH::aCenter);
  RubLayer->SetChildLayer(Caption);
  C.Modified = true;
}

// Background --------------------------------------------------------------------------------

std::unique_ptr<TBackgroundObject> TWizardTitlePages::BackgroundFromControls(int P) const {
  // The page must have been built, as its controls are read without a test; the callers check
  // that.
  const TPageControls& C = *FPages[size_t(P)];
  auto B = std::make_unique<TBackgroundObject>();
  B->FillStyle = C.Radio[2]->isChecked() ? fsPicture : C.Radio[1]->isChecked() ? fsTwoColor : fsOneColor;
  B->FillColor1 = C.Swatch1->BrushColor();
  B->FillColor2 = C.Swatch2->BrushColor();
  // A combo box without a selection answers -1, which is no style, so it becomes 0.
  B->GradientStyle = TGradientStyle(std::max(0, C.GradientBox->currentIndex()));
  B->PictureStyle = TPictureStyle(std::max(0, C.TextureBox->currentIndex()));
  B->PictureName = C.PictureEdit->text();
  return B;
}

void TWizardTitlePages::DrawBkgnd(int P) {
  TPageControls& C = Controls(P);
  // Before a template is composed there is nothing to draw on, so layout calls made while a page
  // is built end here.
  if (C.Canvas.Bitmap().Empty() || C.Page == nullptr) return;
  const std::unique_ptr<TBackgroundObject> Bkgnd = BackgroundFromControls(P);
  // Just the background is composed again, so the captions and the band keep their places.
  ComposeBackgroundLayer(C.Canvas, &FShow, nullptr, Bkgnd.get());
  if (C.Image32) C.Image32->viewport()->update();
}

void TWizardTitlePages::RadioClick(int P) {
  TPageControls& C = Controls(P);
  if (C.Page == nullptr) return;
  const bool Colour = C.Radio[0]->isChecked(), Gradient = C.Radio[1]->isChecked(), Picture = C.Radio[2]->isChecked();
  if (Colour) {
    // One colour takes the whole width of the gradient box, 60 to 215.
    C.Swatch1->setGeometry(C.GradientBox->x(), 11, C.GradientBox->width(), 21);
  } else {
    // Two swatches share that width: Swatch2 at 60 to 135, a gap of 5, then Swatch1 at 140 to 215.
    // Swatch1 is placed from Swatch2, so this order matters.
    C.Swatch2->setGeometry(C.GradientBox->x(), 39, 75, 21);
    C.Swatch1->setGeometry(C.Swatch2->x() + C.Swatch2->width() + 5, 39, 75, 21);
    C.GradientBox->move(C.GradientBox->x(), 69);
  }
  C.PanelFill->resize(C.PanelFill->width(), Picture ? 136 : 110);
  C.TextureBox->setVisible(Picture);
  C.PictureEdit->setVisible(Picture);
  C.LabelFill->setVisible(Picture);
  C.Swatch1->setVisible(Colour || Gradient);
  C.Swatch2->setVisible(Gradient);
  C.GradientBox->setVisible(Gradient);
  // While LoadSlide fills the controls just the layout above is wanted, not the edit mark or a
  // redraw.
  if (UpdatingComponents) return;
  C.ModifiedBkgnd = true;
  DrawBkgnd(P);
}

void TWizardTitlePages::FillSwatchMouseDown(int P, int Swatch) {
  TRVShape* Shape = Swatch == 1 ? Controls(P).Swatch1 : Controls(P).Swatch2;
  TColor Colour = Shape->BrushColor();
  if (!UiService().PickColor(Colour)) return;
  Shape->SetBrushColor(Colour);
  DrawBkgnd(P);
  Controls(P).ModifiedBkgnd = true;
}

void TWizardTitlePages::StyleBoxChange(int P) {
  if (UpdatingComponents) return;
  DrawBkgnd(P);
  Controls(P).ModifiedBkgnd = true;
}

void TWizardTitlePages::PictureAfterDialog(int P, const QString& File) {
  if (File.isEmpty()) return;
  Controls(P).ModifiedBkgnd = true;
  // The field is set before the redraw, which reads the file name from it.
  Controls(P).PictureEdit->setText(File);
  DrawBkgnd(P);
}

void TWizardTitlePages::PictureEditClick(int P) {
  const QString File = AskBoxPicture(*Controls(P).PictureEdit);
  if (!File.isEmpty()) PictureAfterDialog(P, File);
}

// Switching off and on ------------------------------------------------------------------------

void TWizardTitlePages::UseBoxClick(int P) {
  TPageControls& C = Controls(P);
  if (C.Page == nullptr) return;
  const bool On = C.UseBox->isChecked();
  // The panel and the preview share one place, so exactly one of them is shown. The template and
  // its edits stay in memory, and switching on again brings them back.
  C.SlideOff->setVisible(!On);
  C.Image32->setVisible(On);
  C.PanelEdit->setEnabled(On);
  C.PanelEdit->setVisible(On);
}

void TWizardTitlePages::BtnOnClick(int P) {
  TPageControls& C = Controls(P);
  if (C.UseBox == nullptr) return;
  C.UseBox->setChecked(true);
  // Called by hand, since setChecked sends no clicked signal.
  UseBoxClick(P);
}

void TWizardTitlePages::SlideOffResize(int P) {
  TPageControls& C = Controls(P);
  if (C.SlideOff == nullptr) return;
  const TSlideOffLayout L = SlideOffLayout(C.SlideOff->width(), C.SlideOff->height(), C.LabelOff->width());
  C.BtnOn->setGeometry(L.ButtonLeft, L.ButtonTop, L.ButtonWidth, C.BtnOn->height());
  C.LabelOff->move(L.LabelLeft, L.LabelTop);
}

// Into the project ----------------------------------------------------------------------------

bool TWizardTitlePages::SlideUsed(int P) const {
  const TPageControls& C = *FPages[size_t(P)];
  // A page that was never built has no box and counts as switched on, but a slide without a
  // template is left out in either case.
  return C.TemplateSlide != nullptr && (C.UseBox == nullptr || C.UseBox->isChecked());
}

void TWizardTitlePages::SaveWizardSlide(TSlideShow& Target, int Index, int Kind) {
  const int P = Kind == 1 ? kTitle : kFinal;
  TPageControls& C = Controls(P);
  TWizardPageContent Content;
  // Without a built page there are no controls to read, so the target show's own background is
  // used.
  Content.Background = C.Page != nullptr ? BackgroundFromControls(P) : CreateShowBackground(Target);
  Content.BackgroundChanged = Controls(kTitle).ModifiedBkgnd || Controls(kFinal).ModifiedBkgnd;
  Content.HasPhoto = GetImageLayer(P) != nullptr;
  Content.Stretch = Stretch;
  Content.UserPosition = UserPosition;
  Content.UserLocation = UserLocation;
  // A picture chosen as a replacement goes before the template's own.
  Content.PhotoFile = ReplacingImage.isEmpty() ? ImageObjectFileName : ReplacingImage;
  // The band is no caption of the slide.
  const bool BandHere = RubLayer != nullptr && RubPage == P;
  if (BandHere) RubLayer->SetVisible(false);
  // The layers are lent for the call and stay in the page's canvas, so the page can be edited and
  // saved again.
  Content.Layers = &C.Canvas.Layers();
  ::SaveWizardSlide(Target, Index, Content);
  if (BandHere) RubLayer->SetVisible(true);
}

void TWizardTitlePages::BuildAuthorsShow(TSlideShow& Target, const QStringList& Photos) {
  // Each build starts from an empty project, so going back and building again doesn't pile up
  // slides.
  Target.NewProject();
  Target.SetScreenProportion(FShow.ScreenProportion);
  // The slide is added empty and then filled at the index AddSlide returns. The order of these
  // three steps is the order of the show: title, photos as listed, final slide.
  if (SlideUsed(kTitle)) SaveWizardSlide(Target, Target.AddSlide(std::make_unique<TSlide>(), false), 1);
  for (const QString& Photo : Photos) Target.AddSlideImage(Photo);
  if (SlideUsed(kFinal)) SaveWizardSlide(Target, Target.AddSlide(std::make_unique<TSlide>(), false), 2);
}
