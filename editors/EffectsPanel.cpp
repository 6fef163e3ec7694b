/*
 * Lets the user tick effects in a list, set their parameters on a page per row and choose how they
 * appear or fade, and carries these values to and from the bound effect objects. EffectsToControls
 * fills the controls, and ControlsToEffects writes ticks and parameters back when the owner asks
 * for it. The dynamics go their own way: they are stored at once for the current row. User edits
 * end in one report through OnChange, while UpdatingEffects silences the reports that programmatic
 * changes would cause. Bind has to come before either transfer, and list rows, pages and class
 * names share one numbering.
 */
#include "editors/EffectsPanel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "imaging/Effects.h"
#include "platform/core/AppPaths.h"
#include "show/SlideObjects.h"

namespace {

// The position is the row number used throughout: it selects the page in PageControlEffects and
// the class in kRowClasses. A row that is moved or added here has to change in those places too.
const char16_t* const kRowCaptions[kEffectRowCount] = {u"Плавное увеличение и смещение",
                                                       u"Плавный поворот",
                                                       u"Автоматическое улучшение",
                                                       u"Яркость, контраст, насыщенность",
                                                       u"Цветовой тон",
                                                       u"Мозаика",
                                                       u"Виньетирование",
                                                       u"Старинное фото",
                                                       u"Черно-белое фото",
                                                       u"Негатив"};

// The manager's effect of each colour row (rows 2 to 9), found by class name.
const char* const kRowClasses[kEffectRowCount] = {
    nullptr,         nullptr,           "TAutoLevelsEffect", "TBCSEffect",       "THSLEffect",
    "TMosaicEffect", "TVignetteEffect", "TOldPhotoEffect",   "TGrayScaleEffect", "TNegativeEffect"};

// Index counts from 0 and becomes the file name, so "Vignette" with 2 gives
// Resources/Vignette/2.jpg under the program folder. MaskPictureIndex is the way back.
QString MaskFileOf(const char* Folder, int Index) {
  return ProgramFolder() + QStringLiteral("Resources/") + QString::fromLatin1(Folder) + QLatin1Char('/') +
         QString::number(Index) + QStringLiteral(".jpg");
}

// LabelName names the page's one label, so that a language file reaches it.
QWidget* NoParameters(QWidget* Parent, const char* LabelName) {
  auto* Page = new QWidget(Parent);
  auto* Box = new QVBoxLayout(Page);
  auto* Label = new QLabel(QStringLiteral("Нет параметров"), Page);
  Label->setObjectName(QString::fromLatin1(LabelName));
  Box->addWidget(Label);
  Box->addStretch();
  return Page;
}

}  // namespace

// Reads the picture's number from the file name alone, so a path saved in another folder still
// finds its radio. A path ending in OldPhoto\4.jpg gives 4 for a Count of 6 and -1 for a Count of
// 3. A name that is not a number counts as 0, the first picture.
int MaskPictureIndex(const QString& MaskFile, int Count) {
  bool Ok = false;
  // Backslashes are turned into slashes first, because QFileInfo does not split a path at them on
  // every platform.
  int N = QFileInfo(QString(MaskFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName().toInt(&Ok);
  if (!Ok) N = 0;
  return N >= 0 && N < Count ? N : -1;
}

// Normalises what was typed into a motion box: signs and spaces go, the number is read and one
// unit is put back, so "15 %" becomes "15%". If nothing remains, the result is a null string and
// Value is left untouched.
QString MotionBoxText(const QString& Typed, bool Degrees, int* Value) {
  QString Digits = Typed;
  Digits.remove(QLatin1Char('%')).remove(QChar(0x00B0)).remove(QLatin1Char(' '));
  if (Digits.isEmpty()) return QString();
  bool Ok = false;
  int N = Digits.toInt(&Ok);
  // Text that is not a whole number reads as -1. A lone minus, the start of a negative value,
  // therefore turns into "-1%".
  if (!Ok) N = -1;
  if (Value) *Value = N;
  return QString::number(N) + (Degrees ? QString(QChar(0x00B0)) : QStringLiteral("%"));
}

TEffectsPanel::TEffectsPanel(TEffectsPanelMode Mode, QWidget* Parent) : QWidget(Parent), FMode(Mode) {
  setObjectName(QStringLiteral("EffectsPanel"));
  Build();
  ListBoxEffects->setCurrentRow(0);
  // Called explicitly because setCurrentRow sends no signal if row 0 is already current, and the
  // page and captions must still be set.
  ListBoxEffectsClick();
}

// Keeps plain pointers and does not take ownership, so both objects must live as long as the panel
// uses them. The controls keep their old values until EffectsToControls is called.
void TEffectsPanel::Bind(TEffectsManager* Effects, TEffectsObject* EffectObject) {
  FEffects = Effects;
  FEffectObject = EffectObject;
}

// Makes a caption and a slider, and with Box also a text field that mirrors the slider. The slider
// and the field are handed out through the parameters, the returned widget is the row to put on
// the page.
QWidget* TEffectsPanel::SliderRow(QWidget* Page, const char16_t* Caption, QSlider*& Bar, const char* Name, int Min,
                                  int Max, QLineEdit** Box, const char* BoxName) {
  auto* Row = new QWidget(Page);
  auto* Line = new QHBoxLayout(Row);
  Line->setContentsMargins(0, 0, 0, 0);
  auto* Label = new QLabel(QString::fromUtf16(Caption), Row);
  Label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(Name));
  Label->setMinimumWidth(110);
  Bar = new QSlider(Qt::Horizontal, Row);
  Bar->setObjectName(QString::fromLatin1(Name));
  Bar->setRange(Min, Max);
  Line->addWidget(Label);
  Line->addWidget(Bar, 1);
  QSlider* Made = Bar;
  // The change is reported when the handle is let go, so a drag causes one report instead of one
  // for each step.
  connect(Bar, &QSlider::sliderReleased, this, [this, Made] { TrackBarBrightnessChange(Made); });
  if (Box) {
    *Box = new QLineEdit(Row);
    (*Box)->setObjectName(QString::fromLatin1(BoxName));
    (*Box)->setMaxLength(4);
    (*Box)->setFixedWidth(48);
    QLineEdit* B = *Box;
    // textEdited fires for the user's typing but not for setText, so texts written by the panel
    // itself do not come back here as edits.
    connect(B, &QLineEdit::textEdited, this, [this, B] { EditEffectZoomChange(B); });
    // This one does follow each step of a drag, but it just refreshes the texts and reports
    // nothing.
    connect(Bar, &QSlider::valueChanged, this, [this] { TrackBarEffectZoomChange(); });
    Line->addWidget(B);
  }
  return Row;
}

// Fills the caller's Pictures and Radios arrays, which must have room for Count entries. The index
// in them is also the number of the mask file.
QWidget* TEffectsPanel::MaskRow(QWidget* Page, const char* Folder, int Count, QLabel** Pictures, QRadioButton** Radios,
                                QWidget*& Shape, const char* ShapeName, const char* PictureName, const char* RadioName,
                                const std::function<void(int)>& Chosen) {
  // Three pictures a row, each with its radio below, and the selection rectangle behind.
  auto* Row = new QWidget(Page);
  // Adding 2 before the division rounds the number of lines up: 3 pictures take one line and 96
  // pixels, 6 take two lines and 184.
  Row->setMinimumHeight(8 + ((Count + 2) / 3) * 88);
  Shape = new QWidget(Row);
  Shape->setObjectName(QString::fromLatin1(ShapeName));
  Shape->setStyleSheet(QStringLiteral("border: 2px solid #3070d0;"));
  for (int i = 0; i < Count; ++i) {
    Pictures[i] = new QLabel(Row);
    Pictures[i]->setObjectName(QString::fromLatin1(PictureName) + QString::number(i + 1));
    Pictures[i]->setGeometry(8 + (i % 3) * 80, 4 + (i / 3) * 88, 64, 48);
    Pictures[i]->setScaledContents(true);
    Pictures[i]->setPixmap(QPixmap(MaskFileOf(Folder, i)));
    // A QLabel has no click signal, so eventFilter catches the mouse press on the picture.
    Pictures[i]->installEventFilter(this);
    Radios[i] = new QRadioButton(Row);
    Radios[i]->setObjectName(QString::fromLatin1(RadioName) + QString::number(i + 1));
    Radios[i]->move(30 + (i % 3) * 80, 60 + (i / 3) * 88);
    // Chosen is captured by copy, since the lambda outlives the argument this method was given.
    connect(Radios[i], &QRadioButton::clicked, this, [Chosen, i] { Chosen(i); });
  }
  // Frames the first picture with a margin of 3: 8 - 3 = 5, 4 - 3 = 1, 64 + 6 = 70 and 48 + 6 =
  // 54. MoveSelection uses the same margin and leaves the size alone, so a change here concerns
  // both.
  Shape->setGeometry(5, 1, 70, 54);
  Shape->lower();
  return Row;
}

void TEffectsPanel::Build() {
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  ListBoxEffects = new QListWidget(this);
  ListBoxEffects->setObjectName(QStringLiteral("ListBoxEffects"));
  for (int i = 0; i < kEffectRowCount; ++i) {
    auto* Item = new QListWidgetItem(QString::fromUtf16(kRowCaptions[i]), ListBoxEffects);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(Qt::Unchecked);
    Item->setSizeHint(QSize(0, i == 1 ? 29 : 25));
  }
  // Nine rows of 25 and the taller second one of 29 make 254, plus the frame and 8 spare pixels.
  // The sum has to follow the size hints set in the loop above.
  ListBoxEffects->setFixedHeight(25 * 9 + 29 + 2 * ListBoxEffects->frameWidth() + 8);
  // Connected after the rows are filled, so setting their first check states calls none of these
  // handlers.
  connect(ListBoxEffects, &QListWidget::currentRowChanged, this, [this] { ListBoxEffectsClick(); });
  connect(ListBoxEffects, &QListWidget::itemChanged, this, [this] { ListBoxEffectsClickCheck(); });
  connect(ListBoxEffects, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* Item) { ListBoxEffectsDblClick(ListBoxEffects->row(Item)); });
  Main->addWidget(ListBoxEffects);

  LabelHeader8 = new QLabel(QStringLiteral("Параметры:"), this);
  LabelHeader8->setObjectName(QStringLiteral("LabelHeader8"));
  Main->addWidget(LabelHeader8);
  PageControlEffects = new QStackedWidget(this);
  PageControlEffects->setObjectName(QStringLiteral("PageControlEffects"));
  Main->addWidget(PageControlEffects);

  // The page is only created here. It joins the stack in the loop further down, and the order of
  // that loop gives it its index.
  auto Page = [this](const char* Name) {
    auto* P = new QWidget(PageControlEffects);
    P->setObjectName(QString::fromLatin1(Name));
    new QVBoxLayout(P);
    return P;
  };
  auto Reset = [](QWidget* P, const char* Name) {
    auto* B = new QPushButton(QStringLiteral("Сброс"), P);
    B->setObjectName(QString::fromLatin1(Name));
    P->layout()->addWidget(B);
    return B;
  };
  // 0: zoom and pan.
  QWidget* PanZoom = Page("PagePanAndZoom");
  PanZoom->layout()->addWidget(SliderRow(PanZoom, u"Увеличение:", TrackBarEffectZoom, "TrackBarEffectZoom", -100, 100,
                                         &EditEffectZoom, "EditEffectZoom"));
  PanZoom->layout()->addWidget(SliderRow(PanZoom, u"Смещение по X:", TrackBarEffectPanX, "TrackBarEffectPanX", -100,
                                         100, &EditEffectPanX, "EditEffectPanX"));
  PanZoom->layout()->addWidget(SliderRow(PanZoom, u"Смещение по Y:", TrackBarEffectPanY, "TrackBarEffectPanY", -100,
                                         100, &EditEffectPanY, "EditEffectPanY"));
  ButtonClearPanZoom = Reset(PanZoom, "ButtonClearPanZoom");
  connect(ButtonClearPanZoom, &QPushButton::clicked, this, [this] { ButtonClearPanZoomClick(); });
  // 1: rotation.
  QWidget* Rotate = Page("PageRotate");
  Rotate->layout()->addWidget(SliderRow(Rotate, u"Угол поворота:", TrackBarEffectRotate, "TrackBarEffectRotate", -360,
                                        360, &EditEffectRotate, "EditEffectRotate"));
  // Marks the one motion box that holds degrees. EditEffectZoomChange reads the property to choose
  // between the degree and the percent sign.
  EditEffectRotate->setProperty("Tag", 1);
  ButtonClearRotate = Reset(Rotate, "ButtonClearRotate");
  connect(ButtonClearRotate, &QPushButton::clicked, this, [this] { ButtonClearRotateClick(); });
  // 2: automatic levels.
  QWidget* Auto = NoParameters(PageControlEffects, "LabelNoParameters1");
  Auto->setObjectName(QStringLiteral("sTabSheet1"));
  // 3: brightness, contrast, saturation.
  QWidget* BCS = Page("PageBCS");
  BCS->layout()->addWidget(SliderRow(BCS, u"Яркость:", TrackBarBrightness, "TrackBarBrightness", 0, 255));
  BCS->layout()->addWidget(SliderRow(BCS, u"Контраст:", TrackBarContrast, "TrackBarContrast", 0, 80));
  BCS->layout()->addWidget(SliderRow(BCS, u"Насыщенность:", TrackBarSaturation, "TrackBarSaturation", 0, 255));
  ButtonClearBCS = Reset(BCS, "ButtonClearBCS");
  connect(ButtonClearBCS, &QPushButton::clicked, this, [this] { ButtonClearBCSClick(); });
  // 4: hue and lightness.
  QWidget* HSL = Page("PageHSL");
  HSL->layout()->addWidget(SliderRow(HSL, u"Цветовой тон:", TrackBarHue, "TrackBarHue", -180, 180));
  HSL->layout()->addWidget(SliderRow(HSL, u"Свечение:", TrackBarLightness, "TrackBarLightness", -255, 255));
  ButtonClearHSL = Reset(HSL, "ButtonClearHSL");
  connect(ButtonClearHSL, &QPushButton::clicked, this, [this] { ButtonClearHSLClick(); });
  // 5: mosaic.
  QWidget* Mosaic = Page("PageMosaic");
  Mosaic->layout()->addWidget(SliderRow(Mosaic, u"Размер ячейки:", TrackBarMosaic1, "TrackBarMosaic1", 20, 4000));
  TrackBarMosaic1->setValue(30);
  Mosaic->layout()->addWidget(SliderRow(Mosaic, u"Толщина контура:", TrackBarMosaic2, "TrackBarMosaic2", 0, 7));
  auto* ShapeLabel = new QLabel(QStringLiteral("Форма ячейки:"), Mosaic);
  ShapeLabel->setObjectName(QStringLiteral("LabelMosaicShape"));
  Mosaic->layout()->addWidget(ShapeLabel);
  // This holder has no layout. PlaceMosaicButtons positions the radios and sets the minimum size
  // that keeps them from being cut off.
  auto* Shapes = new QWidget(Mosaic);
  const char16_t* ShapeCaptions[3] = {u"Ромб", u"Квадрат", u"Многоугольник"};
  for (int i = 0; i < 3; ++i) {
    ButtonMosaic[i] = new QRadioButton(QString::fromUtf16(ShapeCaptions[i]), Shapes);
    ButtonMosaic[i]->setObjectName(QStringLiteral("ButtonMosaic%1").arg(i + 1));
    QRadioButton* R = ButtonMosaic[i];
    connect(R, &QRadioButton::clicked, this, [this, R] { TrackBarBrightnessChange(R); });
  }
  PlaceMosaicButtons();
  Mosaic->layout()->addWidget(Shapes);
  // 6: vignette.
  QWidget* Vignette = Page("PageEffectVignette");
  QWidget* SizeRow = SliderRow(Vignette, u"Размер:", TrackBarVignette1, "TrackBarVignette1", 80, 120);
  // The row is hidden, yet its slider still carries the vignette's Scale between EffectsToControls
  // and ControlsToEffects, limited to its range of 80 to 120.
  SizeRow->hide();
  LabelVignette1 = SizeRow->findChild<QLabel*>();
  Vignette->layout()->addWidget(SizeRow);
  Vignette->layout()->addWidget(SliderRow(Vignette, u"Прозрачность:", TrackBarVignette2, "TrackBarVignette2", 10, 255));
  QWidget* VignetteRow = MaskRow(Vignette, "Vignette", 3, ImageVignette, ButtonVignette, ShapeVignette, "ShapeVignette",
                                 "ImageVignette", "ButtonVignette", [this](int i) { ButtonVignetteClick(i); });
  Vignette->layout()->addWidget(VignetteRow);
  ButtonClearVignette = Reset(Vignette, "ButtonClearVignette");
  connect(ButtonClearVignette, &QPushButton::clicked, this, [this] { ButtonClearVignetteClick(); });
  // 7: old photo.
  QWidget* OldPhoto = Page("PageEffect3");
  QWidget* Masks = MaskRow(OldPhoto, "OldPhoto", 6, ImageMask, ButtonMask, ShapeMaskSelect, "ShapeMaskSelect",
                           "ImageMask", "ButtonMask", [this](int i) { ButtonMaskClick(i); });
  OldPhoto->layout()->addWidget(Masks);
  // 8, 9: black and white, negative.
  QWidget* Gray = NoParameters(PageControlEffects, "LabelNoParameters2");
  Gray->setObjectName(QStringLiteral("PageEffect4"));
  QWidget* Negative = NoParameters(PageControlEffects, "LabelNoParameters3");
  Negative->setObjectName(QStringLiteral("sTabSheet3"));
  // Each set of radios is one choice, whatever is disabled or hidden at the moment.
  auto Group = [this](QRadioButton* const* Radios, int Count) {
    auto* G = new QButtonGroup(this);
    G->setExclusive(true);
    for (int i = 0; i < Count; ++i) G->addButton(Radios[i]);
  };
  Group(ButtonMosaic, 3);
  Group(ButtonVignette, 3);
  Group(ButtonMask, 6);
  // The order of this list is the order of the list rows, because ListBoxEffectsClick uses the row
  // number directly as the page index.
  for (QWidget* P : {PanZoom, Rotate, Auto, BCS, HSL, Mosaic, Vignette, OldPhoto, Gray, Negative}) {
    if (auto* Box = qobject_cast<QVBoxLayout*>(P->layout())) Box->addStretch();
    PageControlEffects->addWidget(P);
  }

  LabelHeader9 = new QLabel(QStringLiteral("Динамика:"), this);
  LabelHeader9->setObjectName(QStringLiteral("LabelHeader9"));
  Main->addWidget(LabelHeader9);
  auto* Dynamics = new QVBoxLayout;
  const char16_t* DynamicCaptions[3] = {u"Без динамики", u"Плавное появление", u"Плавное затухание"};
  for (int i = 0; i < 3; ++i) {
    ButtonDynamic[i] = new QRadioButton(QString::fromUtf16(DynamicCaptions[i]), this);
    ButtonDynamic[i]->setObjectName(QStringLiteral("ButtonDynamic%1").arg(i + 1));
    QRadioButton* R = ButtonDynamic[i];
    connect(R, &QRadioButton::clicked, this, [this, R] { TrackBarBrightnessChange(R); });
    Dynamics->addWidget(R);
  }
  auto* DynamicGroup = new QButtonGroup(this);
  DynamicGroup->setExclusive(true);
  for (QRadioButton* R : ButtonDynamic) DynamicGroup->addButton(R);
  // setChecked does not emit clicked, so this default is set without reporting a change.
  ButtonDynamic[0]->setChecked(true);
  Main->addLayout(Dynamics);
  ButtonApplyEffects =
      new QPushButton(FMode == TEffectsPanelMode::epmSlideEditor ? QStringLiteral("Применить эффекты\nко всем слайдам")
                                                                 : QStringLiteral("Применить ко всем слайдам"),
                      this);
  ButtonApplyEffects->setObjectName(QStringLiteral("ButtonApplyEffects"));
  connect(ButtonApplyEffects, &QPushButton::clicked, this, [this] { ButtonApplyEffectsClick(); });
  Main->addWidget(ButtonApplyEffects);
  Main->addStretch();
}

bool TEffectsPanel::RowChecked(int Row) const {
  const QListWidgetItem* Item = ListBoxEffects->item(Row);
  return Item != nullptr && Item->checkState() == Qt::Checked;
}

// The radios are placed by the measured width of their captions, so this must run again if a
// caption or the font changes. Widths of 40 and 50 put the three at 0, 64 and 138.
void TEffectsPanel::PlaceMosaicButtons() {
  // One after another: each starts at the previous one's left plus its caption and 24.
  int Left = 0;
  for (QRadioButton* B : ButtonMosaic) {
    B->move(Left, 0);
    B->adjustSize();
    Left += B->fontMetrics().horizontalAdvance(B->text()) + 24;
  }
  ButtonMosaic[0]->parentWidget()->setMinimumSize(Left + 24, 24);
}

// A real change of the check state emits itemChanged. Callers that do not want it reported on its
// own raise UpdatingEffects around the call.
void TEffectsPanel::SetRowChecked(int Row, bool Checked) {
  if (QListWidgetItem* Item = ListBoxEffects->item(Row)) Item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

// Gives -1 when none is checked. Callers take that as a reason to keep the value the effect
// already has.
int TEffectsPanel::CheckedOf(QRadioButton* const* Radios, int Count) const {
  for (int i = 0; i < Count; ++i)
    if (Radios[i]->isChecked()) return i;
  return -1;
}

void TEffectsPanel::EffectsToControls() {
  // The former state is put back at the end instead of false, so a call made while another update
  // is running does not end that one's silence.
  const bool Was = UpdatingEffects;
  UpdatingEffects = true;
  if (FEffectObject) {
    SetRowChecked(kEffectRowPanZoom, FEffectObject->PanZoomEnabled);
    TrackBarEffectZoom->setValue(FEffectObject->ZoomValue);
    TrackBarEffectPanX->setValue(FEffectObject->PanValueX);
    TrackBarEffectPanY->setValue(FEffectObject->PanValueY);
    SetRowChecked(kEffectRowRotate, FEffectObject->RotateEnabled);
    TrackBarEffectRotate->setValue(FEffectObject->RotateValue);
    // A slider that already has the value sends no valueChanged. Without this call a box could
    // stay blank next to a slider at 0.
    TrackBarEffectZoomChange();
  }
  if (FEffects) {
    for (int Row = 2; Row < kEffectRowCount; ++Row) {
      TImageEffect* E = FEffects->FindEffectByName(QString::fromLatin1(kRowClasses[Row]));
      // The manager need not contain the effect. Its row then keeps whatever it showed before.
      if (E == nullptr) continue;
      SetRowChecked(Row, E->Enabled);
      if (auto* B = dynamic_cast<TBCSEffect*>(E)) {
        TrackBarBrightness->setValue(B->Values().Brightness);
        TrackBarContrast->setValue(B->Values().Contrast);
        TrackBarSaturation->setValue(B->Values().Saturation);
      } else if (auto* H = dynamic_cast<THSLEffect*>(E)) {
        TrackBarHue->setValue(H->Hue);
        TrackBarLightness->setValue(H->Lightness);
      } else if (auto* M = dynamic_cast<TMosaicEffect*>(E)) {
        TrackBarMosaic1->setValue(M->CountElements);
        // The slider counts in tens, so the last digit is lost: a width of 37 shows as 3, and
        // ControlsToEffects writes back 30.
        TrackBarMosaic2->setValue(M->LineWidth / 10);
        // A cell type outside 0 to 2 has no radio, and the present choice stays.
        if (M->TypeCell >= 0 && M->TypeCell < 3) ButtonMosaic[M->TypeCell]->setChecked(true);
      } else if (auto* V = dynamic_cast<TVignetteEffect*>(E)) {
        TrackBarVignette1->setValue(V->Scale);
        TrackBarVignette2->setValue(V->Opacity);
        const int i = MaskPictureIndex(V->MaskFile, 3);
        if (i >= 0) {
          ButtonVignette[i]->setChecked(true);
          MoveSelection(ShapeVignette, ImageVignette[i]);
        }
      } else if (auto* O = dynamic_cast<TOldPhotoEffect*>(E)) {
        const int i = MaskPictureIndex(O->MaskFile, 6);
        if (i >= 0) {
          ButtonMask[i]->setChecked(true);
          MoveSelection(ShapeMaskSelect, ImageMask[i]);
        }
      }
    }
  }
  ShowDynamicOf(ListBoxEffects->currentRow());
  UpdatingEffects = Was;
}

// Without a manager nothing is written, not even the motion values. The dynamics are left out
// here, since SetRowDynamic has already put them into the objects.
void TEffectsPanel::ControlsToEffects() {
  if (FEffects == nullptr) return;
  if (FEffectObject) {
    FEffectObject->PanZoomEnabled = RowChecked(kEffectRowPanZoom);
    FEffectObject->PanValueX = TrackBarEffectPanX->value();
    FEffectObject->PanValueY = TrackBarEffectPanY->value();
    FEffectObject->ZoomValue = TrackBarEffectZoom->value();
    FEffectObject->RotateEnabled = RowChecked(kEffectRowRotate);
    FEffectObject->RotateValue = TrackBarEffectRotate->value();
  }
  for (int Row = 2; Row < kEffectRowCount; ++Row) {
    TImageEffect* E = FEffects->FindEffectByName(QString::fromLatin1(kRowClasses[Row]));
    if (E == nullptr) continue;
    E->Enabled = RowChecked(Row);
    if (auto* B = dynamic_cast<TBCSEffect*>(E)) {
      B->SetValues(TBCSValues{TrackBarBrightness->value(), TrackBarContrast->value(), TrackBarSaturation->value()});
    } else if (auto* H = dynamic_cast<THSLEffect*>(E)) {
      H->Hue = TrackBarHue->value();
      H->Lightness = TrackBarLightness->value();
    } else if (auto* M = dynamic_cast<TMosaicEffect*>(E)) {
      M->CountElements = TrackBarMosaic1->value();
      M->LineWidth = TrackBarMosaic2->value() * 10;
      // With no radio checked the stored type is kept, and the mask files below follow the same
      // rule.
      if (const int i = CheckedOf(ButtonMosaic, 3); i >= 0) M->TypeCell = i;
    } else if (auto* V = dynamic_cast<TVignetteEffect*>(E)) {
      V->Scale = TrackBarVignette1->value();
      V->Opacity = TrackBarVignette2->value();
      // The path is rebuilt from the radio's number, so a mask saved under a different folder now
      // points into this program's own Resources.
      if (const int i = CheckedOf(ButtonVignette, 3); i >= 0) V->MaskFile = MaskFileOf("Vignette", i);
    } else if (auto* O = dynamic_cast<TOldPhotoEffect*>(E)) {
      if (const int i = CheckedOf(ButtonMask, 6); i >= 0) O->MaskFile = MaskFileOf("OldPhoto", i);
    }
  }
}

// The dynamics live in three places: two fields of the effects object for the motion rows and Data
// of the effect for the others. An unbound object or an unknown row reads as 0, the first radio.
int TEffectsPanel::RowDynamic(int Row) const {
  if (Row == kEffectRowPanZoom) return FEffectObject ? int(FEffectObject->PanZoomDynamic) : 0;
  if (Row == kEffectRowRotate) return FEffectObject ? int(FEffectObject->RotateDynamic) : 0;
  if (FEffects == nullptr || Row < 2 || Row >= kEffectRowCount) return 0;
  const TImageEffect* E = FEffects->FindEffectByName(QString::fromLatin1(kRowClasses[Row]));
  return E ? int(E->Data) : 0;
}

void TEffectsPanel::SetRowDynamic(int Row, int Dynamic) {
  // The radio's number is the state's number. Clamping keeps a number outside 0 to 2 from becoming
  // an undefined state: 5 would be stored as 2.
  const TEffectState State = TEffectState(std::clamp(Dynamic, 0, 2));
  if (Row == kEffectRowPanZoom && FEffectObject) FEffectObject->PanZoomDynamic = State;
  if (Row == kEffectRowRotate && FEffectObject) FEffectObject->RotateDynamic = State;
  // The motion rows end here too, as they have no entry in kRowClasses to look up.
  if (FEffects == nullptr || Row < 2 || Row >= kEffectRowCount) return;
  if (TImageEffect* E = FEffects->FindEffectByName(QString::fromLatin1(kRowClasses[Row]))) E->Data = State;
}

void TEffectsPanel::ShowDynamicOf(int Row) {
  const bool Was = UpdatingEffects;
  UpdatingEffects = true;
  // The first choice, no dynamics, is offered from row 2 on. For the two motion rows it is greyed
  // out, leaving appearing and fading.
  ButtonDynamic[0]->setEnabled(Row >= 2);
  const int D = RowDynamic(Row);
  if (D >= 0 && D < 3) ButtonDynamic[D]->setChecked(true);
  UpdatingEffects = Was;
}

void TEffectsPanel::ListBoxEffectsClick() {
  const int Row = ListBoxEffects->currentRow();
  // No current row gives -1, which is neither a page nor an item, so the panel keeps what it
  // shows.
  if (Row < 0) return;
  PageControlEffects->setCurrentIndex(Row);
  // In the slide editor the headers name the chosen effect. In the other mode they keep the plain
  // captions from Build.
  if (FMode == TEffectsPanelMode::epmSlideEditor) {
    const QString Caption = ListBoxEffects->item(Row)->text();
    LabelHeader8->setText(CAPTION_PARAMS + QStringLiteral(": ") + Caption);
    LabelHeader9->setText(CAPTION_DYNAMIC + QStringLiteral(": ") + Caption);
  }
  ShowDynamicOf(Row);
}

// itemChanged arrives for programmatic ticks as well as the user's, and the flag tells them apart.
// Nothing is written to the effects here: the owner answers OnChange with ControlsToEffects at a
// time of its choosing.
void TEffectsPanel::ListBoxEffectsClickCheck() {
  if (UpdatingEffects) return;
  if (OnChange) OnChange();
}

void TEffectsPanel::ListBoxEffectsDblClick(int Row) {
  if (Row < 0 || Row >= kEffectRowCount) return;
  const bool Was = UpdatingEffects;
  UpdatingEffects = true;  // one change, reported once below
  SetRowChecked(Row, !RowChecked(Row));
  UpdatingEffects = Was;
  ListBoxEffectsClickCheck();
}

// Finds the row that moving a slider should tick. Boxes, reset buttons, radios and the mosaic
// sliders give -1, so their changes are reported without touching a tick. The vignette sliders
// count in the slide editor mode only.
int TEffectsPanel::RowOfControl(const QObject* Control) const {
  if (Control == TrackBarEffectRotate) return kEffectRowRotate;
  if (Control == TrackBarEffectZoom || Control == TrackBarEffectPanX || Control == TrackBarEffectPanY)
    return kEffectRowPanZoom;
  if (Control == TrackBarHue || Control == TrackBarLightness) return kEffectRowHSL;
  if (Control == TrackBarBrightness || Control == TrackBarContrast || Control == TrackBarSaturation)
    return kEffectRowBCS;
  if ((Control == TrackBarVignette1 || Control == TrackBarVignette2) && FMode == TEffectsPanelMode::epmSlideEditor)
    return kEffectRowVignette;
  return -1;
}

// The common end of the panel's edits: tick the control's row, report once, then store the
// dynamics.
void TEffectsPanel::TrackBarBrightnessChange(QObject* Control) {
  if (UpdatingEffects) return;
  if (const int Row = RowOfControl(Control); Row >= 0) {
    // Ticking the row would otherwise send a report of its own through itemChanged, in addition to
    // the one below.
    UpdatingEffects = true;
    SetRowChecked(Row, true);
    UpdatingEffects = false;
  }
  ListBoxEffectsClickCheck();
  // The dynamics belong to the row selected in the list, not to the control's row. They are stored
  // after the report, so an OnChange handler that needs them has to put its work off, as the slide
  // editor does with a timer.
  if (const int D = CheckedOf(ButtonDynamic, 3); D >= 0) SetRowDynamic(ListBoxEffects->currentRow(), D);
}

void TEffectsPanel::TrackBarEffectZoomChange() {
  auto Set = [](QLineEdit* Box, int Value, const QString& Unit) {
    const QString Text = QString::number(Value) + Unit;
    // Writing an equal text would still move the cursor to the end, so it is skipped.
    if (Box->text() != Text) Box->setText(Text);
  };
  Set(EditEffectZoom, TrackBarEffectZoom->value(), QStringLiteral("%"));
  Set(EditEffectPanX, TrackBarEffectPanX->value(), QStringLiteral("%"));
  Set(EditEffectPanY, TrackBarEffectPanY->value(), QStringLiteral("%"));
  Set(EditEffectRotate, TrackBarEffectRotate->value(), QString(QChar(0x00B0)));
}

void TEffectsPanel::EditEffectZoomChange(QLineEdit* Box) {
  const bool Degrees = Box->property("Tag").toInt() == 1;
  int Value = 0;
  const QString Shown = MotionBoxText(Box->text(), Degrees, &Value);
  // An emptied box is taken as unfinished typing: the slider keeps its value and no change is
  // reported.
  if (Shown.isEmpty()) return;
  Box->setText(Shown);
  // Puts the cursor in front of the unit, so typing goes on after the digits: in "15%" it stands
  // at 2.
  Box->setCursorPosition(int(Shown.size()) - 1);
  if (UpdatingEffects) return;
  // The slider limits the number to its own range while the box does not: typing 250 for the zoom
  // leaves 250% in the box and the slider at 100. ControlsToEffects reads the slider.
  QSlider* Bar = Box == EditEffectZoom   ? TrackBarEffectZoom
                 : Box == EditEffectPanX ? TrackBarEffectPanX
                 : Box == EditEffectPanY ? TrackBarEffectPanY
                                         : TrackBarEffectRotate;
  {
    const QSignalBlocker Block(Bar);  // the box keeps what was typed
    Bar->setValue(Value);
  }
  TrackBarBrightnessChange(Box);
}

// setValue refreshes the boxes through valueChanged but sends no sliderReleased, so the three
// changes make one report. Passing the box, which has no row of its own, leaves the tick as it is.
void TEffectsPanel::ButtonClearPanZoomClick() {
  TrackBarEffectZoom->setValue(0);
  TrackBarEffectPanX->setValue(0);
  TrackBarEffectPanY->setValue(0);
  TrackBarBrightnessChange(EditEffectZoom);
}

void TEffectsPanel::ButtonClearRotateClick() {
  TrackBarEffectRotate->setValue(0);
  TrackBarBrightnessChange(EditEffectRotate);
}

void TEffectsPanel::ButtonClearBCSClick() {
  TrackBarBrightness->setValue(0);
  TrackBarContrast->setValue(0);
  TrackBarSaturation->setValue(0);
  // The button has no row in RowOfControl, so a reset reports the new values and does not switch
  // the effect on.
  TrackBarBrightnessChange(ButtonClearBCS);
}

void TEffectsPanel::ButtonClearHSLClick() {
  TrackBarHue->setValue(0);
  TrackBarLightness->setValue(0);
  TrackBarBrightnessChange(ButtonClearHSL);
}

void TEffectsPanel::ButtonClearVignetteClick() {
  TrackBarVignette1->setValue(100);
  TrackBarVignette2->setValue(255);
  // Choosing the first mask goes through ButtonVignetteClick, which moves the frame, ticks the row
  // and reports. If that mask is chosen already, only the report is needed, and the tick stays as
  // it was.
  if (!ButtonVignette[0]->isChecked()) {
    ButtonVignette[0]->setChecked(true);
    ButtonVignetteClick(0);
  } else {
    TrackBarBrightnessChange(ButtonClearVignette);
  }
}

// The offset of 3 is the margin given to the frame in MaskRow: for a picture at (88, 92) the frame
// goes to (85, 89).
void TEffectsPanel::MoveSelection(QWidget* Shape, QWidget* Picture) { Shape->move(Picture->x() - 3, Picture->y() - 3); }

void TEffectsPanel::PictureClicked(TMaskChoice Choice, int Index) {
  if (Index < 0 || Index >= Choice.Count) return;
  MoveSelection(Choice.Shape, Choice.Pictures[Index]);
  // Clicking the picture that is already chosen changes nothing, so no report is sent and an
  // unticked row stays unticked.
  if (Choice.Radios[Index]->isChecked()) return;
  Choice.Radios[Index]->setChecked(true);
  // setChecked emits no clicked signal, so the radio's own handler would not run without this
  // call.
  RadioChosen(Choice, Index);
}

void TEffectsPanel::RadioChosen(TMaskChoice Choice, int Index) {
  if (Index < 0 || Index >= Choice.Count) return;
  MoveSelection(Choice.Shape, Choice.Pictures[Index]);
  if (UpdatingEffects) return;
  UpdatingEffects = true;
  SetRowChecked(Choice.Row, true);
  // Plain false is right here, unlike in EffectsToControls, because the method has already
  // returned if the flag was set on entry. It must be down again before the next call, which would
  // otherwise do nothing.
  UpdatingEffects = false;
  TrackBarBrightnessChange(Choice.Radios[Index]);
}

// Bundles what the shared handlers need for one set of masks. The count must match the arrays
// filled by MaskRow, since it is the only bound on the index.
TEffectsPanel::TMaskChoice TEffectsPanel::VignetteChoice() {
  return {ShapeVignette, ImageVignette, ButtonVignette, 3, kEffectRowVignette};
}

TEffectsPanel::TMaskChoice TEffectsPanel::OldPhotoChoice() {
  return {ShapeMaskSelect, ImageMask, ButtonMask, 6, kEffectRowOldPhoto};
}

void TEffectsPanel::ImageVignetteClick(int Index) { PictureClicked(VignetteChoice(), Index); }
void TEffectsPanel::ButtonVignetteClick(int Index) { RadioChosen(VignetteChoice(), Index); }
void TEffectsPanel::ImageMaskClick(int Index) { PictureClicked(OldPhotoChoice(), Index); }
void TEffectsPanel::ButtonMaskClick(int Index) { RadioChosen(OldPhotoChoice(), Index); }

void TEffectsPanel::ButtonApplyEffectsClick() {
  if (OnApply) OnApply();
}

// Handles the mouse press on the mask pictures. True stops the event there, and the rest goes on
// to QWidget.
bool TEffectsPanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    for (int i = 0; i < 3; ++i)
      if (Watched == ImageVignette[i]) {
        ImageVignetteClick(i);
        return true;
      }
    for (int i = 0; i < 6; ++i)
      if (Watched == ImageMask[i]) {
        ImageMaskClick(i);
        return true;
      }
  }
  return QWidget::eventFilter(Watched, Event);
}
