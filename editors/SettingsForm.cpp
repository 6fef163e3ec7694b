/*
 * Shows the project settings as five pages of controls and writes them into the slide show on
 * saving. The constructor builds and localises the pages, then LoadFromSlideShow fills them while
 * FLoading mutes the change handlers. Editing works on copies (the controls, the music list's
 * tracks, EffectObject) and raises flags such as ModifiedAutoText, ApplyEffects or RandomEffects.
 * SaveToSlideShow turns both into changes of the show, in a fixed order, and its result tells the
 * caller whether to repaint. The face zoom button is the exception: it changes the photos first
 * and saves afterwards.
 */
#include "editors/SettingsForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <random>

#include "app/api/IMainForm.h"
#include "audio/BassPlayer.h"
#include "controls/FontsBox.h"
#include "controls/core/IStoryboard.h"
#include "controls/core/StoryboardItems.h"
#include "editors/CaptionTools.h"
#include "editors/FaceDetect.h"
#include "editors/FormFaceZoom.h"
#include "editors/GradientStyleNames.h"
#include "editors/PictureBox.h"
#include "editors/RandomEffects.h"
#include "foundation/CaptionMacros.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "imaging/Effects.h"
#include "imaging/strLayer.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "show/ShowBitmaps.h"
#include "show/ShowTypes.h"
#include "show/SlideShow.h"

// Rounds to the nearest millisecond, because a product such as 1.001 * 1000 may come out just
// below the whole number and a plain cast would then lose a millisecond.
int SecondsToMs(double Seconds) { return int(std::nearbyint(Seconds * 1000.0)); }

namespace {
QDoubleSpinBox* SecondsSpin(QWidget* Parent, const char* Name, double Min, double Max) {
  auto* s = new QDoubleSpinBox(Parent);
  s->setObjectName(QString::fromLatin1(Name));
  s->setRange(Min, Max);
  s->setSingleStep(0.5);
  s->setDecimals(3);
  return s;
}

QSpinBox* WholeSpin(QWidget* Parent, const char* Name, int Min, int Max) {
  auto* s = new QSpinBox(Parent);
  s->setObjectName(QString::fromLatin1(Name));
  s->setRange(Min, Max);
  return s;
}

// Sets the object name and hands the widget back with its own type, so it can be created, named
// and stored in one expression. The names matter: localisation reaches controls by them, and
// AskBoxFile passes a box's name to the file dialog.
template <class W>
W* Named(W* w, const char* Name) {
  w->setObjectName(QString::fromLatin1(Name));
  return w;
}

// The order of Items is part of the stored data: the dialog saves several of these boxes as a bare
// index or casts it to an enum, so an item inserted in the middle would change the meaning of
// values already saved.
QComboBox* Choice(QWidget* Parent, const char* Name, std::initializer_list<const char16_t*> Items) {
  auto* b = Named(new QComboBox(Parent), Name);
  for (const char16_t* i : Items) b->addItem(QString::fromUtf16(i));
  return b;
}

QString Tr(const char16_t* s) { return QString::fromUtf16(s); }

// A row's caption as a named label, so the language file can reach it by name.
QLabel* Caption(QWidget* Parent, const char* Name, const char16_t* Text) {
  return Named(new QLabel(Tr(Text), Parent), Name);
}

// The auto-text sample's picture.
constexpr int kSampleWidth = 480, kSampleHeight = 110;

// TColor keeps red in its lowest byte, so the parts are taken out one by one: TColor 0x0000FF
// becomes QColor(255, 0, 0), which the swatch style writes as "#ff0000".
QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The default caption: "Слайд №" and the slide-number macro.
QString DefaultAutoText() { return CAPTION_SLIDE_NUM + QStringLiteral("[&SlideNum]"); }

// A time shown in seconds; the stored milliseconds are kept while the shown value is untouched,
// so a value the spin's limits or decimals cannot show is not rewritten by a save.
void SetMs(QDoubleSpinBox* s, int Ms) {
  s->setValue(Ms / 1000.0);
  s->setProperty("LoadedMs", Ms);
  // Read back after setValue, since the spin may clamp or round: 200 ms in a spin with a minimum
  // of 0.3 shows 0.3, and 0.3 is what ReadMs has to compare with.
  s->setProperty("LoadedShown", s->value());
}
// Gives back the stored milliseconds while the spin shows what SetMs left there, else converts the
// shown seconds. With 200 ms shown as 0.3, an untouched spin returns 200, and 0.5 entered by the
// user returns 500. A spin that SetMs has not filled has no LoadedShown and is simply converted.
int ReadMs(const QDoubleSpinBox* s) {
  const QVariant Shown = s->property("LoadedShown");
  if (Shown.isValid() && Shown.toDouble() == s->value()) return s->property("LoadedMs").toInt();
  return SecondsToMs(s->value());
}

// The fade edits take only digits, "," and "." as typed characters.
QLineEdit* SpinLine(QAbstractSpinBox* s) { return s->findChild<QLineEdit*>(); }
}  // namespace

// ---- swatch

TColorSwatch::TColorSwatch(const char* Name, QWidget* Parent) : QPushButton(Parent) {
  setObjectName(QString::fromLatin1(Name));
  setFixedSize(90, 21);
  SetColor(TColor(0));
  connect(this, &QPushButton::pressed, this, [this] { Pick(); });
}

// Sets and paints the colour without calling OnPicked, so loading a show or restoring defaults is
// not taken for a choice of the user.
void TColorSwatch::SetColor(TColor Value) {
  FColor = Value;
  setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #444;").arg(ToQColor(Value).name()));
}

// The dialog works on a copy, so cancelling leaves FColor and the button as they were. OnPicked
// comes last, when the swatch already holds the new colour that a handler may read; it may be
// unset.
bool TColorSwatch::Pick() {
  TColor c = FColor;
  if (!UiService().PickColor(c)) return false;
  SetColor(c);
  if (OnPicked) OnPicked();
  return true;
}

// ---- the dialog

TSettingsForm::TSettingsForm(IMainForm& MainForm, TSlideShow& Show, TBassPlayer& Player, QWidget* Parent,
                             bool OwnCutMusic)
    : QDialog(Parent), FMainForm(MainForm), FShow(Show), FPlayer(Player) {
  setObjectName(QStringLiteral("SettingsForm"));
  setWindowTitle(QStringLiteral("Настройки проекта"));
  // Set before the first page is built and cleared near the end: controls can send change signals
  // while they are filled and localised, and AutoTextChanged and the effects panel's OnChange
  // return early while this is true.
  FLoading = true;

  // The order of these calls defines the page index: 0 base, 1 music, 2 effects, 3 auto text, 4
  // built show. ButtonPage, the headers in SetActivePage and the cases in SetDefaultSettings count
  // the same way.
  PageControl = Named(new QStackedWidget(this), "PageControl");
  PageControl->addWidget(BuildBasePage());
  PageControl->addWidget(BuildMusicPage());
  PageControl->addWidget(BuildEffectsPage());
  PageControl->addWidget(BuildAutoTextPage());
  PageControl->addWidget(BuildExePage());

  auto* Buttons = new QVBoxLayout;
  const char16_t* Captions[5] = {u"Основные", u"Музыка", u"Эффекты", u"Авто-текст", u"Создание EXE"};
  auto* Group = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    ButtonPage[i] = new QToolButton(this);
    ButtonPage[i]->setObjectName(QStringLiteral("ButtonPage%1").arg(i + 1));
    ButtonPage[i]->setText(Tr(Captions[i]));
    ButtonPage[i]->setCheckable(true);
    ButtonPage[i]->setMinimumWidth(110);
    Group->addButton(ButtonPage[i], i);
    Buttons->addWidget(ButtonPage[i]);
    connect(ButtonPage[i], &QToolButton::clicked, this, [this, i] { ButtonPageClick(i); });
  }
  Buttons->addStretch(1);
  LabelPage = Named(new QLabel(this), "LabelPage");
  QFont hf = LabelPage->font();
  hf.setBold(true);
  hf.setPointSize(hf.pointSize() + 3);
  LabelPage->setFont(hf);

  ButtonSave = Named(new QPushButton(EditSlideForm_SaveButton_Caption, this), "ButtonSave");
  ButtonCancel = Named(new QPushButton(CAPTION_CANCEL, this), "ButtonCancel");
  ButtonDefault = Named(new QPushButton(SettingsForm_Button1_Caption, this), "Button1");
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonDefault, &QPushButton::clicked, this, [this] { ButtonDefaultClick(); });

  auto* Bottom = new QHBoxLayout;
  Bottom->addWidget(ButtonDefault);
  Bottom->addStretch(1);
  Bottom->addWidget(ButtonSave);
  Bottom->addWidget(ButtonCancel);
  auto* Right = new QVBoxLayout;
  Right->addWidget(LabelPage);
  Right->addWidget(PageControl, 1);
  auto* Top = new QHBoxLayout;
  Top->addLayout(Buttons);
  Top->addLayout(Right, 1);
  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Top, 1);
  Main->addLayout(Bottom);
  resize(720, 560);

  // Localisation needs the finished controls, and the texts that the code composes itself follow
  // it, because it could overwrite them.
  LocalizeForm(this, QStringLiteral("TSettingsForm"));
  EffectsPanel->PlaceMosaicButtons();
  // Not Russian: the bold and italic buttons read "B" and "I".
  if (GetUserLanguageIndex() != 5) {
    BoldBtn->setText(QStringLiteral("B"));
    ItalicBtn->setText(QStringLiteral("I"));
  }
  AutoTexTsEdit->setText(DefaultAutoText());
  const int Native = int(GetDefaultScreenProportion());
  ProportionModeBox->setItemText(Native, ProportionModeBox->itemText(Native) + CAPTION_SCREEN_PROPORTION);

  Effects = std::make_unique<TEffectsManager>();
  EffectObject = std::make_unique<TEffectsObject>();
  EffectsPanel->Bind(Effects.get(), EffectObject.get());

  LoadFromSlideShow();
  // The handlers are called by hand because loading does not reliably fire them: the fill buttons
  // are wired to clicked, which setChecked does not emit, and a combo box or check box that
  // already has the loaded value sends no change signal. Without these calls a show with no
  // password would open with the password field enabled.
  RadioButton1Click();
  CursorBoxChange();
  ScreenModeBoxChange();
  CheckBox7Click();
  BitBtn1->setEnabled(FShow.CountSlides() > 0);
  BitBtn2->setEnabled(FShow.CountSlides() > 0);

  if (OwnCutMusic) {
    // The dialog owns the cut window and the list only borrows it, which is why the destructor
    // takes the pointer back before the window goes.
    FCutMusic = std::make_unique<TFormCutMusic>(FPlayer, MusicList, this);
    FCutMusic->setWindowFlag(Qt::Popup);
    MusicList->SetCutMusicForm(FCutMusic.get());
  }
  RandomEffects = false;
  FLoading = false;
  DrawAutoTextSample();
  SetActivePage(0);
}

// The list forgets the cut window before that window is destroyed, and both steps run while the
// list still exists: child widgets die later, in the base class destructor. Without a cut window
// of its own the reset does nothing.
TSettingsForm::~TSettingsForm() {
  MusicList->SetCutMusicForm(nullptr);
  FCutMusic.reset();
}

QWidget* TSettingsForm::BuildBasePage() {
  auto* Page = Named(new QWidget, "PageSettingsMain");
  auto* Form = new QFormLayout;
  SlideIntervalEdit = SecondsSpin(Page, "SlideIntervalEdit", 0.3, 65000);
  BitBtn1 = Named(new QPushButton(QStringLiteral("Применить ко всем"), Page), "BitBtn1");
  // Only notes the wish. SaveToSlideShow applies the interval to the slides once it has stored the
  // new default, so Cancel drops this request too.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { SetDefaultInterval = true; });
  auto* Row1 = new QHBoxLayout;
  Row1->addWidget(SlideIntervalEdit);
  Row1->addWidget(BitBtn1);
  Form->addRow(Caption(Page, "Label1", u"Длительность слайда:"), Row1);
  EffectIntervalEdit = SecondsSpin(Page, "EffectIntervalEdit", 0.3, 65000);
  BitBtn2 = Named(new QPushButton(QStringLiteral("Применить ко всем"), Page), "BitBtn2");
  connect(BitBtn2, &QPushButton::clicked, this, [this] { SetEffectDefaultInterval = true; });
  auto* Row2 = new QHBoxLayout;
  Row2->addWidget(EffectIntervalEdit);
  Row2->addWidget(BitBtn2);
  Form->addRow(Caption(Page, "Label2", u"Длительность перехода:"), Row2);
  ProportionModeBox = Choice(Page, "ProportionModeBox", {u"4:3", u"5:4", u"16:9", u"16:10", u"15:9", u"15:10"});
  Form->addRow(Caption(Page, "Label3", u"Пропорции:"), ProportionModeBox);

  // The fill buttons in a column; beside them the swatches on the first or second row, the
  // gradient style or the picture on the third (RadioButton1Click moves them).
  GroupBkgnd = Named(new QGroupBox(QStringLiteral("Фон"), Page), "GroupBkgnd");
  auto* Bkgnd = GroupBkgnd;
  auto* B = new QGridLayout(Bkgnd);
  RadioButton1 = Named(new QRadioButton(QStringLiteral("Заливка цветом"), Bkgnd), "RadioButton1");
  RadioButton2 = Named(new QRadioButton(QStringLiteral("Градиент"), Bkgnd), "RadioButton2");
  RadioButton3 = Named(new QRadioButton(QStringLiteral("Фоновое изображение"), Bkgnd), "RadioButton3");
  // Shape2 holds the first colour and Shape1 the second: they load from and save to FillColor1 and
  // FillColor2 crosswise. The plain fill shows Shape2 alone.
  Shape2 = new TColorSwatch("Shape2", Bkgnd);
  Shape1 = new TColorSwatch("Shape1", Bkgnd);
  GradientStyleBox = Named(new QComboBox(Bkgnd), "GradientStyleBox");
  GradientStyleBox->addItems(GradientStyleNames());
  GradientStyleBox->setFixedWidth(260);
  FilenameEdit1 = FileBox(Bkgnd, "FilenameEdit1");
  TextureBox = Choice(Bkgnd, "TextureBox", {u"Растянуть на весь экран", u"Текстура"});
  Label16 = Named(new QLabel(QStringLiteral("Тип заполнения:"), Bkgnd), "Label16");
  int Row = 0;
  for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
    B->addWidget(r, Row++, 0);
    connect(r, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  }
  // The two rows start with just a stretch; RadioButton1Click inserts the swatches before it. That
  // method finds the rows by their grid cells (0, 1) and (1, 1) and casts them to QHBoxLayout, so
  // moving them or changing their type here breaks it.
  auto* Top = new QHBoxLayout;
  Top->setObjectName(QStringLiteral("BkgndTopRow"));
  auto* Second = new QHBoxLayout;
  Second->setObjectName(QStringLiteral("BkgndSecondRow"));
  Second->setSpacing(8);
  Top->addStretch(1);
  Second->addStretch(1);
  B->addLayout(Top, 0, 1);
  B->addLayout(Second, 1, 1);
  B->addWidget(GradientStyleBox, 2, 1, Qt::AlignLeft);
  B->addWidget(FilenameEdit1, 2, 1);
  auto* PictureStyle = new QHBoxLayout;
  PictureStyle->addWidget(Label16);
  PictureStyle->addWidget(TextureBox, 1);
  B->addLayout(PictureStyle, 3, 1);
  B->setColumnStretch(1, 1);
  auto* V = new QVBoxLayout(Page);
  V->addLayout(Form);
  V->addWidget(GroupBkgnd);
  V->addStretch(1);
  return Page;
}

QWidget* TSettingsForm::BuildMusicPage() {
  auto* Page = Named(new QWidget, "PageSettingsMusic");
  auto Policy = TMusicListPolicy::Settings(FMainForm.OpenMusicDialog());
  Policy.ShowDuration = [this] { return int64_t(FShow.GetDurationShow(-1)); };
  Policy.SlideCount = [this] { return FShow.CountSlides(); };
  MusicList = new MusicListWidget(FPlayer, std::move(Policy), Page);
  CheckBox5 = Named(new QCheckBox(QStringLiteral("Случайный порядок"), Page), "CheckBox5");
  CheckBox6 = Named(new QCheckBox(QStringLiteral("Повтор музыки"), Page), "CheckBox6");
  PlayBeginBox =
      Named(new QCheckBox(QStringLiteral("Запускать музыку сначала при повторном показе"), Page), "PlayBeginBox");
  FaderCheckBox = Named(new QCheckBox(QStringLiteral("Эффекты появления/затухания"), Page), "FaderCheckBox");
  FaderInEdit = SecondsSpin(Page, "FaderInEdit", 1, 100);
  FaderOuTsEdit = SecondsSpin(Page, "FaderOuTsEdit", 1, 100);
  // One decimal and five characters fit together: the longest value in range, 100.0, has exactly
  // five. The decimals are set before loading, so SetMs notes the value as rounded to one place
  // and ReadMs still returns a stored 1250 ms while the spin is untouched.
  for (QDoubleSpinBox* s : {FaderInEdit, FaderOuTsEdit}) {
    s->setDecimals(1);
    SpinLine(s)->setMaxLength(5);
    InstallFaderFilter(SpinLine(s), FaderCheckBox);
  }
  auto* V = new QVBoxLayout(Page);
  V->addWidget(MusicList, 1);
  auto* Opt = new QFormLayout;
  Opt->addRow(CheckBox5);
  Opt->addRow(CheckBox6);
  Opt->addRow(PlayBeginBox);
  Opt->addRow(FaderCheckBox);
  Opt->addRow(Caption(Page, "Label4", u"Время появления:"), FaderInEdit);
  Opt->addRow(Caption(Page, "Label5", u"Время затухания:"), FaderOuTsEdit);
  V->addLayout(Opt);
  return Page;
}

QWidget* TSettingsForm::BuildEffectsPage() {
  auto* Page = Named(new QWidget, "PageSettingsEffects");
  EffectsPanel = new TEffectsPanel(TEffectsPanelMode::epmSettings, Page);
  // Filling the panel from code may report changes as well. Passing those on would write a
  // half-filled panel back into the effects and mark them modified, so they are dropped here.
  EffectsPanel->OnChange = [this] {
    if (UpdatingEffects || FLoading) return;
    ControlsToEffects();
  };
  EffectsPanel->OnApply = [this] {
    ApplyEffects = true;
    ModifiedEffects = true;
  };
  auto* Res = Named(new QGroupBox(QStringLiteral("Ресемплинг при просмотре:"), Page), "GroupResampler");
  auto* R = new QVBoxLayout(Res);
  ButtonResampler1 = Named(new QRadioButton(QStringLiteral("Простой (быстрая загрузка)"), Res), "ButtonResampler1");
  ButtonResampler2 = Named(new QRadioButton(QStringLiteral("Линейный (небольшое размытие)"), Res), "ButtonResampler2");
  ButtonResampler3 =
      Named(new QRadioButton(QStringLiteral("Бикубический (высокое качество)"), Res), "ButtonResampler3");
  for (QRadioButton* b : {ButtonResampler1, ButtonResampler2, ButtonResampler3}) R->addWidget(b);
  ButtonRandomEffects = Named(new QPushButton(QStringLiteral("Перемешать"), Page), "ButtonRandomEffects");
  connect(ButtonRandomEffects, &QPushButton::clicked, this, [this] { ButtonRandomEffectsClick(); });
  BtnFaceZoom = Named(new QPushButton(QStringLiteral("Приближать лица"), Page), "BtnFaceZoom");
  connect(BtnFaceZoom, &QPushButton::clicked, this, [this] { BtnFaceZoomClick(); });
  auto* V = new QVBoxLayout(Page);
  V->addWidget(EffectsPanel, 1);
  auto* H = new QHBoxLayout;
  H->addWidget(Res, 1);
  H->addWidget(ButtonRandomEffects);
  H->addWidget(BtnFaceZoom);
  V->addLayout(H);
  return Page;
}

QWidget* TSettingsForm::BuildAutoTextPage() {
  auto* Page = Named(new QWidget, "PageSettingsText");
  AutoTexTsBitBtn = Named(new QPushButton(CAPTION_SHOW_AUTOTEXT, Page), "AutoTexTsBitBtn");
  connect(AutoTexTsBitBtn, &QPushButton::clicked, this, [this] { AutoTexTsBitBtnClick(); });
  // The auto-text controls share this parent, so EnableAutoTextControls can switch them with one
  // call. The toggle button stays outside, as it has to work while the text is off.
  AutoTextControls = new QWidget(Page);
  auto* F = new QFormLayout(AutoTextControls);
  AutoTextBox1 = Choice(AutoTextControls, "AutoTextBox1",
                        {u"Сверху по центру", u"Сверху слева", u"Сверху справа", u"Снизу по центру", u"Снизу слева",
                         u"Снизу справа", u"По центру слайда", u"По центру слева", u"По центру справа"});
  F->addRow(Caption(AutoTextControls, "Label6", u"Положение:"), AutoTextBox1);
  FontsBox = Named(new TFontsBox(AutoTextControls, EditorFonts()), "FontsBox");
  FontsBox->SetShowRussiansCaption(false);
  F->addRow(Caption(AutoTextControls, "Label7", u"Шрифт:"), FontsBox);
  AutoTextSpinEdit = WholeSpin(AutoTextControls, "AutoTextSpinEdit", 10, 1000);
  BoldBtn = Named(new QToolButton(AutoTextControls), "BoldBtn");
  BoldBtn->setText(QStringLiteral("Ж"));
  BoldBtn->setCheckable(true);
  ItalicBtn = Named(new QToolButton(AutoTextControls), "ItalicBtn");
  ItalicBtn->setText(QStringLiteral("К"));
  ItalicBtn->setCheckable(true);
  auto* SizeRow = new QHBoxLayout;
  SizeRow->addWidget(AutoTextSpinEdit);
  SizeRow->addWidget(BoldBtn);
  SizeRow->addWidget(ItalicBtn);
  SizeRow->addStretch(1);
  F->addRow(Caption(AutoTextControls, "Label8", u"Размер:"), SizeRow);
  AngleBar = Named(new QSlider(Qt::Horizontal, AutoTextControls), "AngleBar");
  // The slider runs opposite to the stored angle: an Angle of 30 is shown as -30, and both loading
  // and saving change the sign.
  AngleBar->setRange(-180, 180);
  AngleLabel = Named(new QLabel(AutoTextControls), "AngleLabel");
  auto* AngleRow = new QHBoxLayout;
  AngleRow->addWidget(AngleBar, 1);
  AngleRow->addWidget(AngleLabel);
  F->addRow(Caption(AutoTextControls, "Label9", u"Поворот:"), AngleRow);
  ShadowBox = Named(new QCheckBox(QStringLiteral("Показывать тень"), AutoTextControls), "ShadowBox");
  F->addRow(ShadowBox);
  AutoTexTsEdit = Named(new QLineEdit(AutoTextControls), "AutoTexTsEdit");
  AutoTextPasteButton =
      Named(new QPushButton(QStringLiteral("Спец. вставка"), AutoTextControls), "AutoTextPasteButton");
  connect(AutoTextPasteButton, &QPushButton::clicked, this, [this] { AutoTextPasteButtonClick(); });
  auto* TextRow = new QHBoxLayout;
  TextRow->addWidget(AutoTexTsEdit, 1);
  TextRow->addWidget(AutoTextPasteButton);
  F->addRow(Caption(AutoTextControls, "Label10", u"Текст:"), TextRow);
  AutoTextRadio1 = Named(new QRadioButton(QStringLiteral("Заливка цветом"), AutoTextControls), "AutoTextRadio1");
  AutoTextRadio2 = Named(new QRadioButton(QStringLiteral("Градиент"), AutoTextControls), "AutoTextRadio2");
  AutoTextRadio3 = Named(new QRadioButton(QStringLiteral("Фоновое изображение"), AutoTextControls), "AutoTextRadio3");
  auto* FillRow = new QHBoxLayout;
  for (QRadioButton* r : {AutoTextRadio1, AutoTextRadio2, AutoTextRadio3}) FillRow->addWidget(r);
  F->addRow(FillRow);
  ATShape = new TColorSwatch("ATShape", AutoTextControls);
  GradientBox = Named(new QComboBox(AutoTextControls), "GradientBox");
  FillGradientBox(*GradientBox);
  PictureFilenameEdit = FileBox(AutoTextControls, "PictureFilenameEdit");
  auto* FillCtl = new QHBoxLayout;
  FillCtl->addWidget(ATShape);
  FillCtl->addWidget(GradientBox);
  FillCtl->addWidget(PictureFilenameEdit, 1);
  F->addRow(FillCtl);
  ConturCheckBox = Named(new QCheckBox(QStringLiteral("Рисовать контур"), AutoTextControls), "ConturCheckBox");
  ConturShape = new TColorSwatch("ConturShape", AutoTextControls);
  ConturBar = Named(new QSlider(Qt::Horizontal, AutoTextControls), "ConturBar");
  ConturBar->setRange(1, 6);
  auto* ConturRow = new QHBoxLayout;
  ConturRow->addWidget(ConturCheckBox);
  ConturRow->addWidget(ConturShape);
  ConturRow->addWidget(Caption(AutoTextControls, "Label11", u"Толщина линии:"));
  ConturRow->addWidget(ConturBar, 1);
  F->addRow(ConturRow);

  // Every change marks the auto text modified.
  auto Changed = [this] { AutoTextChanged(); };
  connect(AutoTextBox1, &QComboBox::currentIndexChanged, this, Changed);
  connect(FontsBox, &QComboBox::currentIndexChanged, this, Changed);
  connect(AutoTextSpinEdit, &QSpinBox::valueChanged, this, Changed);
  connect(BoldBtn, &QToolButton::toggled, this, Changed);
  connect(ItalicBtn, &QToolButton::toggled, this, Changed);
  connect(ShadowBox, &QCheckBox::toggled, this, Changed);
  connect(AutoTexTsEdit, &QLineEdit::textChanged, this, Changed);
  connect(GradientBox, &QComboBox::currentIndexChanged, this, Changed);
  connect(ConturCheckBox, &QCheckBox::toggled, this, Changed);
  connect(PictureFilenameEdit, &QLineEdit::textChanged, this, Changed);
  // A change sends toggled twice, from the button that goes off and from the one that goes on.
  // Only the second is handled, so the fill control is switched and the sample drawn once. Unlike
  // clicked, the signal also comes when loading or the defaults check a button.
  for (QRadioButton* r : {AutoTextRadio1, AutoTextRadio2, AutoTextRadio3})
    connect(r, &QRadioButton::toggled, this, [this](bool On) {
      if (!On) return;
      ATShape->setVisible(AutoTextRadio1->isChecked());
      GradientBox->setVisible(AutoTextRadio2->isChecked());
      PictureFilenameEdit->setVisible(AutoTextRadio3->isChecked());
      AutoTextChanged();
    });
  for (TColorSwatch* s : {ATShape, ConturShape}) s->OnPicked = [this] { AutoTextChanged(); };
  connect(AngleBar, &QSlider::valueChanged, this, [this](int v) {
    AngleLabel->setText(QString::number(v) + QChar(0x00B0));
    AutoTextChanged();
  });
  connect(ConturBar, &QSlider::valueChanged, this, [this] {
    ConturCheckBox->setChecked(true);
    AutoTextChanged();
  });

  Image32 = Named(new TImgView32(Page), "Image32");
  Image32->setFixedHeight(kSampleHeight + 4);
  Image32->SetScaleMode(TScaleMode::smOptimal);
  Image32->SetColor(TColor(0x404040));
  Image32->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Image32->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Image32->Bitmap().SetSize(kSampleWidth, kSampleHeight);
  Image32->Bitmap().Clear(clBlack32);
  Image32->BitmapChanged();
  TexTsLabelsMenu = BuildCaptionMacroMenu(this, [this](int Row) { LabelPasteClick(Row); });

  auto* V = new QVBoxLayout(Page);
  V->addWidget(AutoTexTsBitBtn, 0, Qt::AlignLeft);
  V->addWidget(AutoTextControls);
  V->addWidget(Image32);
  V->addStretch(1);
  return Page;
}

QWidget* TSettingsForm::BuildExePage() {
  auto* Page = Named(new QWidget, "PageSettingsExe");
  CheckBox1 = Named(new QCheckBox(QStringLiteral("Показывать слайды в случайном порядке"), Page), "CheckBox1");
  CheckBox2 = Named(new QCheckBox(QStringLiteral("Ручной режим переключения слайдов"), Page), "CheckBox2");
  CheckBox3 = Named(new QCheckBox(QStringLiteral("Показывать панель плеера"), Page), "CheckBox3");
  CursorBox = Choice(Page, "CursorBox", {u"Скрывать курсор через:", u"Всегда показывать", u"Всегда скрывать"});
  SpinEdit1 = SecondsSpin(Page, "SpinEdit1", 1, 65000);
  SpinEdit1->setSingleStep(1);
  // Connected after Choice has filled the box: the first item moves the index from -1 to 0, and
  // the handler would then use LabelCursorSeconds before it is created. ScreenModeBox below
  // depends on the same order for its size fields.
  connect(CursorBox, &QComboBox::currentIndexChanged, this, [this] { CursorBoxChange(); });
  RadioButtonInEnd1 = Named(new QRadioButton(QStringLiteral("Выйти из слайд-шоу"), Page), "RadioButtonInEnd1");
  RadioButtonInEnd2 = Named(new QRadioButton(QStringLiteral("Повторить просмотр"), Page), "RadioButtonInEnd2");
  RadioButtonInEnd3 = Named(new QRadioButton(QStringLiteral("Спросить пользователя"), Page), "RadioButtonInEnd3");
  ScreenModeBox = Choice(Page, "ScreenModeBox", {u"Полноэкранный режим", u"Оконный режим"});
  connect(ScreenModeBox, &QComboBox::currentIndexChanged, this, [this] { ScreenModeBoxChange(); });
  // The four ranges fit into 16 bits, so the uint16_t casts in SaveToSlideShow lose nothing; a
  // maximum above 65535 would wrap there.
  SpinEdit2 = WholeSpin(Page, "SpinEdit2", 100, 5000);
  SpinEdit3 = WholeSpin(Page, "SpinEdit3", 100, 5000);
  SpinEdit4 = WholeSpin(Page, "SpinEdit4", 0, 5000);
  SpinEdit5 = WholeSpin(Page, "SpinEdit5", 0, 5000);
  Edit1 = Named(new QLineEdit(Page), "Edit1");
  FilenameEdit2 = FileBox(Page, "FilenameEdit2");
  IconImage = Named(new QLabel(Page), "IconImage");
  IconImage->setFixedSize(32, 32);
  CheckBox7 = Named(new QCheckBox(QStringLiteral("Запрашивать пароль при показе"), Page), "CheckBox7");
  connect(CheckBox7, &QCheckBox::toggled, this, [this] { CheckBox7Click(); });
  Edit2 = Named(new QLineEdit(Page), "Edit2");
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setPlaceholderText(QStringLiteral("Введите пароль..."));

  auto* F = new QFormLayout(Page);
  F->addRow(CheckBox1);
  F->addRow(CheckBox2);
  F->addRow(CheckBox3);
  auto* C = new QHBoxLayout;
  C->addWidget(CursorBox);
  C->addWidget(SpinEdit1);
  LabelCursorSeconds = Named(new QLabel(QStringLiteral("сек."), Page), "LabelCursorSeconds");
  C->addWidget(LabelCursorSeconds);
  F->addRow(C);
  F->addRow(RadioButtonInEnd1);
  F->addRow(RadioButtonInEnd2);
  F->addRow(RadioButtonInEnd3);
  F->addRow(ScreenModeBox);
  auto* S = new QHBoxLayout;
  S->addWidget(SpinEdit2);
  LabelWindowX = Named(new QLabel(QStringLiteral("x"), Page), "LabelWindowX");
  S->addWidget(LabelWindowX);
  S->addWidget(SpinEdit3);
  F->addRow(Caption(Page, "Label12", u"Размер окна:"), S);
  auto* O = new QHBoxLayout;
  O->addWidget(SpinEdit4);
  O->addWidget(SpinEdit5);
  F->addRow(Caption(Page, "Label13", u"Оступы:"), O);
  F->addRow(Caption(Page, "Label14", u"Заголовок окна:"), Edit1);
  auto* I = new QHBoxLayout;
  I->addWidget(IconImage);
  I->addWidget(FilenameEdit2, 1);
  F->addRow(Caption(Page, "Label15", u"Иконка слайд-шоу:"), I);
  F->addRow(CheckBox7);
  F->addRow(Edit2);
  return Page;
}

// ---- filling

void TSettingsForm::ShowDefaultIcon() {
  // Changes only what is shown. IconFileName stays as it is, and LoadFromSlideShow relies on that
  // to keep the name of an icon it cannot display. A caller that wants no icon at all clears
  // IconFileName itself, as SetDefaultSettings does.
  FilenameEdit2->setText(CAPTION_DEFAULT_ICON);
  IconImage->setPixmap(windowIcon().pixmap(32, 32));
}

// Takes the icon only after it has been decoded; on failure the message is shown, and the picture,
// the box and IconFileName stay as they were. The picture is fitted into 32 x 32 with its
// proportions kept: 64 x 48 becomes 32 x 24.
bool TSettingsForm::SetIconFile(const QString& File) {
  QImageReader r(File);
  const QImage img = r.read();
  if (img.isNull()) {
    ShowMessageBox(MSG_ICON_NOT_FOUND, MB_OK | MB_ICONERROR);
    return false;
  }
  IconImage->setPixmap(QPixmap::fromImage(img.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  FilenameEdit2->setText(File);
  IconFileName = File;
  return true;
}

// The button's caption is the state itself: AutoTextOn compares it, and there is no separate flag.
// The two captions must therefore differ in each language, and code that sets this text elsewhere
// would change what a save stores.
void TSettingsForm::SetAutoTextToggle(bool On) {
  AutoTexTsBitBtn->setText(On ? CAPTION_HIDE_AUTOTEXT : CAPTION_SHOW_AUTOTEXT);
  AutoTexTsBitBtn->setProperty("ImageIndex", On ? 1 : 0);
}

bool TSettingsForm::AutoTextOn() const { return AutoTexTsBitBtn->text() != CAPTION_SHOW_AUTOTEXT; }

void TSettingsForm::EnableAutoTextControls(bool Value) {
  AutoTextControls->setEnabled(Value);
  // The sample shows only while the auto text is on.
  Image32->setVisible(Value);
  if (Value) DrawAutoTextSample();
}

void TSettingsForm::LoadFromSlideShow() {
  // FLoading is restored at the end, not just cleared: the constructor calls this with it already
  // set and still needs it afterwards.
  const bool WasLoading = FLoading;
  FLoading = true;
  TSlideShow& S = FShow;
  // Base page.
  SetMs(SlideIntervalEdit, S.DefaultInterval);
  SetMs(EffectIntervalEdit, S.DefaultEffectInterval);
  ProportionModeBox->setCurrentIndex(int(S.ScreenProportion));
  // A fill style that is none of the three leaves the buttons unchecked when the dialog opens, and
  // CheckedFill then keeps that style on saving.
  RadioButton1->setChecked(S.FillStyle == fsOneColor);
  RadioButton2->setChecked(S.FillStyle == fsTwoColor);
  RadioButton3->setChecked(S.FillStyle == fsPicture);
  Shape2->SetColor(S.FillColor1);
  Shape1->SetColor(S.FillColor2);
  GradientStyleBox->setCurrentIndex(int(S.GradientStyle));
  FilenameEdit1->setText(S.PictureName);
  TextureBox->setCurrentIndex(int(S.PictureStyle));
  // Music page.
  CheckBox5->setChecked(S.RandomMusic);
  CheckBox6->setChecked(S.RepeatMusic);
  PlayBeginBox->setChecked(S.BeginPlayMusic);
  SetMs(FaderInEdit, S.FaderIn);
  SetMs(FaderOuTsEdit, S.FaderOut);
  FaderCheckBox->setChecked(S.FaderEnabled);
  // The list gets copies of the track parameters, so edits stay in the dialog until
  // SaveToSlideShow rebuilds the show's tracks from them.
  std::vector<TSoundParams> Copy;
  for (const auto& t : S.Tracks) Copy.push_back(t->Params);
  MusicList->SetTracks(std::move(Copy));
  MusicList->SyncMusic = false;
  // Effects page.
  ApplyEffects = false;
  // From the show into the working object, from its EffectsValues into the manager, from there to
  // the panel: each step reads the result of the one before, so the order is fixed.
  EffectObject->Assign(&S.EffectsObject);
  Effects->LoadFromString(EffectObject->EffectsValues);
  EffectsToControls();
  ButtonResampler2->setChecked(S.OpenGLResampler == TResamplerType::rtLinear);
  ButtonResampler3->setChecked(S.OpenGLResampler == TResamplerType::rtKernel);
  // The simple resampler stands for any value other than the two above, so a button is checked in
  // each case; saving then stores rtDraft for such a value.
  ButtonResampler1->setChecked(S.OpenGLResampler != TResamplerType::rtLinear &&
                               S.OpenGLResampler != TResamplerType::rtKernel);
  // Auto-text page.
  const TTextObject& T = S.AutoText;
  SetAutoTextToggle(S.AutoTextEnabled);
  AutoTextBox1->setCurrentIndex(S.AutoTextPosition);
  // A font missing from the box gives -1, which means no selection. AutoTextControlsTo then leaves
  // the stored font name alone, so opening and saving the dialog does not replace it.
  FontsBox->setCurrentIndex(FontsBox->findText(T.FontName, Qt::MatchFixedString));
  AutoTextSpinEdit->setValue(T.Height);
  BoldBtn->setChecked(T.FontBold);
  ItalicBtn->setChecked(T.FontItalic);
  AngleBar->setValue(-T.Angle);
  // The slider reports no change when the angle is 0, its starting value, so the label is filled
  // here directly.
  AngleLabel->setText(QString::number(AngleBar->value()) + QChar(0x00B0));
  ShadowBox->setChecked(T.Shadow);
  AutoTexTsEdit->setText(T.Text);
  AutoTextRadio1->setChecked(T.BkgndStyle == TBackground::bgColor);
  AutoTextRadio2->setChecked(T.BkgndStyle == TBackground::bgGradient);
  AutoTextRadio3->setChecked(T.BkgndStyle == TBackground::bgTexture);
  ATShape->SetColor(ColorFromColor32(T.Color2));
  GradientBox->setCurrentIndex(T.IndexGradient);
  PictureFilenameEdit->setText(T.TextureName);
  ConturCheckBox->setChecked(T.DrawContur);
  ConturShape->SetColor(ColorFromColor32(T.ColorContur));
  ConturBar->setValue(int(std::nearbyint(T.ConturWidth)));
  EnableAutoTextControls(S.AutoTextEnabled);
  // Built-show page.
  CheckBox1->setChecked(S.RandomSlides);
  CheckBox2->setChecked(!S.AutoMode);
  CheckBox3->setChecked(S.ShowPlayer);
  // CursorMode packs two things into one number: -1 keeps the cursor visible, 0 keeps it hidden,
  // and anything else is the delay in milliseconds, so 5000 selects the first item with 5 seconds.
  // In the first two cases the delay spin is not filled from the show.
  if (S.CursorMode == -1) {
    CursorBox->setCurrentIndex(1);
  } else if (S.CursorMode == 0) {
    CursorBox->setCurrentIndex(2);
  } else {
    CursorBox->setCurrentIndex(0);
    SetMs(SpinEdit1, S.CursorMode);
  }
  RadioButtonInEnd1->setChecked(S.EventEndShow == eesExit);
  RadioButtonInEnd2->setChecked(S.EventEndShow == eesReplay);
  RadioButtonInEnd3->setChecked(S.EventEndShow == eesConfirmUser);
  ScreenModeBox->setCurrentIndex(S.FullScreen ? 0 : 1);
  SpinEdit2->setValue(S.WindowWidth);
  SpinEdit3->setValue(S.WindowHeight);
  SpinEdit4->setValue(S.BorderWidth);
  SpinEdit5->setValue(S.BorderHeight);
  Edit1->setText(S.WindowTitle);
  // A stored icon that cannot be shown keeps its name, so saving writes it back unchanged.
  IconFileName = S.IconName;
  if (S.IconName.isEmpty() || QImageReader(S.IconName).read().isNull()) {
    ShowDefaultIcon();
  } else {
    IconImage->setPixmap(QPixmap::fromImage(QImageReader(S.IconName).read().scaled(32, 32, Qt::KeepAspectRatio)));
    FilenameEdit2->setText(S.IconName);
  }
  CheckBox7->setChecked(!S.Password.isEmpty());
  Edit2->setText(S.Password);

  ModifiedAutoText = false;
  ModifiedEffects = false;
  SetDefaultInterval = false;
  SetEffectDefaultInterval = false;
  FLoading = WasLoading;
}

void TSettingsForm::EffectsToControls() {
  UpdatingEffects = true;
  EffectsPanel->EffectsToControls();
  UpdatingEffects = false;
}

// Takes a change by the user over into the effects. ModifiedEffects makes SaveToSlideShow ask for
// a repaint, so the save itself calls the panel directly and not this method, which would set the
// flag on each save.
void TSettingsForm::ControlsToEffects() {
  EffectsPanel->ControlsToEffects();
  ModifiedEffects = true;
}

// ---- layouts

void TSettingsForm::RadioButton1Click() {
  const bool Colour = RadioButton1->isChecked(), Gradient = RadioButton2->isChecked(),
             Picture = RadioButton3->isChecked();
  auto* Grid = static_cast<QGridLayout*>(GroupBkgnd->layout());
  auto* Top = static_cast<QHBoxLayout*>(Grid->itemAtPosition(0, 1)->layout());
  auto* Second = static_cast<QHBoxLayout*>(Grid->itemAtPosition(1, 1)->layout());
  // The swatch rows are rearranged from scratch on each call. Shape2 may sit in either row from
  // the call before, so it is taken out of both; removing a widget that a layout does not hold has
  // no effect.
  Top->removeWidget(Shape2);
  Second->removeWidget(Shape1);
  Second->removeWidget(Shape2);
  if (Colour) {
    // One colour: the swatch alone on the top row, as wide as the style box.
    Shape2->setFixedWidth(GradientStyleBox->minimumWidth());
    Top->insertWidget(0, Shape2);
  } else {
    // Gradient: both swatches side by side on the second row, the same width.
    Shape2->setFixedWidth(Shape1->minimumWidth());
    Second->insertWidget(0, Shape1);
    Second->insertWidget(1, Shape2);
  }
  Shape2->setVisible(Colour || Gradient);
  Shape1->setVisible(Gradient);
  GradientStyleBox->setVisible(Gradient);
  FilenameEdit1->setVisible(Picture);
  TextureBox->setVisible(Picture);
  Label16->setVisible(Picture);
  GroupBkgnd->setFixedHeight(Picture ? 150 : 120);
}

void TSettingsForm::CursorBoxChange() {
  const bool After = CursorBox->currentIndex() == 0;
  SpinEdit1->setEnabled(After);
  LabelCursorSeconds->setEnabled(After);
}

// The size fields are disabled for a full-screen show but not cleared, so SaveToSlideShow still
// stores them.
void TSettingsForm::ScreenModeBoxChange() {
  const bool Windowed = ScreenModeBox->currentIndex() == 1;
  SpinEdit2->setEnabled(Windowed);
  SpinEdit3->setEnabled(Windowed);
  LabelWindowX->setEnabled(Windowed);
}

// Switching the box off keeps the typed text in the disabled edit, but saving then stores an empty
// password.
void TSettingsForm::CheckBox7Click() { Edit2->setEnabled(CheckBox7->isChecked()); }

void TSettingsForm::AutoTexTsBitBtnClick() {
  // This click does not pass through AutoTextChanged, so ModifiedAutoText is set below. The flag
  // makes the save call UpdateAutoText, also when the text has just been switched off.
  const bool On = !AutoTextOn();
  EnableAutoTextControls(On);
  SetAutoTextToggle(On);
  ModifiedAutoText = true;
}

void TSettingsForm::AutoTextChanged() {
  if (FLoading) return;
  ModifiedAutoText = true;
  DrawAutoTextSample();
}

void TSettingsForm::AutoTextPasteButtonClick() {
  TexTsLabelsMenu->popup(AutoTextPasteButton->mapToGlobal(QPoint(0, AutoTextPasteButton->height())));
}

void TSettingsForm::LabelPasteClick(int Tag) { PasteCaptionMacro(*AutoTexTsEdit, Tag); }

QLineEdit* TSettingsForm::FileBox(QWidget* Parent, const char* Name) {
  // Takes no typing; a click on the box or on its button opens the dialog.
  auto* Box = Named(new QLineEdit(Parent), Name);
  Box->setReadOnly(true);
  // Both ways in are needed: the trailing action has a small button of its own inside the edit, so
  // a press there does not reach this filter, and a press on the text does not trigger the action.
  Box->installEventFilter(this);
  QAction* Button = Box->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  Button->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Button"));
  // The members are compared when the action runs, not now: FileBox returns before FilenameEdit1
  // and the others are assigned. A new file box needs a branch here and in eventFilter.
  connect(Button, &QAction::triggered, this, [this, Box] {
    if (Box == FilenameEdit1) FilenameEdit1Click();
    if (Box == FilenameEdit2) FilenameEdit2Click();
    if (Box == PictureFilenameEdit) PictureFilenameEditClick();
  });
  return Box;
}

bool TSettingsForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    if (Watched == FilenameEdit1) FilenameEdit1Click();
    if (Watched == FilenameEdit2) FilenameEdit2Click();
    if (Watched == PictureFilenameEdit) PictureFilenameEditClick();
    // Swallows the press, so the edit does not place its cursor or start a selection once the
    // dialog has closed. The button is not checked, so a right click opens the dialog too.
    if (Watched == FilenameEdit1 || Watched == FilenameEdit2 || Watched == PictureFilenameEdit) return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TSettingsForm::FilenameEdit1Click() {
  const QString File = AskBoxPicture(*FilenameEdit1);
  if (!File.isEmpty()) FilenameEdit1->setText(File);
}

void TSettingsForm::PictureFilenameEditClick() {
  const QString File = AskBoxPicture(*PictureFilenameEdit);
  if (!File.isEmpty()) PictureFilenameEdit->setText(File);
}

void TSettingsForm::FilenameEdit2Click() {
  const QString File =
      AskBoxFile(*FilenameEdit2, CAPTION_ICO_FILTER + QStringLiteral("|*.ico"), IconFileName, QStringLiteral("Icons/"));
  if (!File.isEmpty()) SetIconFile(File);
}

// Serves both the save and the sample, so the two see the same settings. Font name and fill style
// are left as the caller had them when no font or no fill button is selected, so the object passed
// in should already hold usable values for these.
void TSettingsForm::AutoTextControlsTo(TTextObject& T) const {
  if (FontsBox->currentIndex() >= 0) T.FontName = FontsBox->currentText();
  T.Height = AutoTextSpinEdit->value();
  T.FontBold = BoldBtn->isChecked();
  T.FontItalic = ItalicBtn->isChecked();
  T.Angle = -AngleBar->value();
  T.Shadow = ShadowBox->isChecked();
  T.Text = AutoTexTsEdit->text();
  if (AutoTextRadio1->isChecked()) T.BkgndStyle = TBackground::bgColor;
  if (AutoTextRadio2->isChecked()) T.BkgndStyle = TBackground::bgGradient;
  if (AutoTextRadio3->isChecked()) T.BkgndStyle = TBackground::bgTexture;
  T.Color2 = Color32FromColor(ATShape->Color());
  T.IndexGradient = GradientBox->currentIndex();
  T.TextureName = PictureFilenameEdit->text();
  T.DrawContur = ConturCheckBox->isChecked();
  T.ColorContur = Color32FromColor(ConturShape->Color());
  T.ConturWidth = float(ConturBar->value());
}

void TSettingsForm::DrawAutoTextSample() {
  TLayerCollection& Layers = Image32->Layers();
  // The first call creates the text layer; later calls find it here and reuse it, with the texture
  // it has.
  auto* Layer = dynamic_cast<TstrLayer*>(Layers.Items(0));
  if (Layer == nullptr) {
    // The sample keeps one size whatever the size spin says.
    Layer = Layers.Add<TstrLayer>();
    Layer->FontHeight = 24;
    Layer->SetScaled(true);
    Layer->SetCropped(true);
    Layer->texture.SetSize(8, 8);
    Layer->texture.Clear(clWhite32);
  }
  TTextObject T;
  // Stands in when no font is selected, as AutoTextControlsTo then does not touch the name.
  T.FontName = QStringLiteral("Arial");
  AutoTextControlsTo(T);
  // The macros as they read on slide 1 of 5 with an 800 x 600 photo and its EXIF facts.
  TIOParamsVals Sample;
  Sample.OriginalWidth = 800;
  Sample.OriginalHeight = 600;
  Sample.EXIF_HasEXIFData = true;
  Sample.EXIF_DateTime = QByteArrayLiteral("2010:01:01 00:00:01");
  Sample.EXIF_UserComment = CAPTION_EXIF_COMMENT_DEF;
  Sample.EXIF_ImageDescription = WideToAnsiCodePage(CAPTION_EXIF_DESCRIP_DEF, AnsiCodePage());
  Layer->OriginalText = T.Text;
  Layer->CalcText =
      ExpandCaptionText(T.Text, 0, 5, QStringLiteral("Example"), QStringLiteral("C:\\Images\\Example.jpg"), &Sample);
  Layer->FontName = T.FontName;
  Layer->style = TFontStyles{};
  if (T.FontBold) Layer->style.Include(TFontStyle::fsBold);
  if (T.FontItalic) Layer->style.Include(TFontStyle::fsItalic);
  Layer->GradIndex = T.IndexGradient;
  Layer->Angle = T.Angle;
  Layer->isshadow = T.Shadow;
  Layer->BackGround = T.BkgndStyle;
  Layer->BackColor = T.Color2;
  // A texture that cannot be read leaves the one the sample had.
  if (!T.TextureName.isEmpty() && T.TextureName != Layer->TextureName && QFileInfo(T.TextureName).isFile()) {
    // The picture is read only when its name differs from the one last loaded, because this method
    // runs on each change of a control. The name is stored after a successful load, so a file that
    // failed is tried again next time.
    TBitmap32 Texture;
    if (show::LoadLimitedPicture(Texture, T.TextureName)) {
      Layer->texture = std::move(Texture);
      Layer->TextureName = T.TextureName;
    }
  }
  Layer->Iscontur = T.DrawContur;
  Layer->CnColor = T.ColorContur;
  Layer->cnThick = T.ConturWidth;
  Layer->draw();
  const TBitmap32& View = Image32->Bitmap();
  // Centres the layer by the size it has after draw. A layer of 200 x 30 goes to (140, 40) in the
  // 480 x 110 view; one that is 600 wide starts at -60 and sticks out equally on both sides.
  const float Left = float((View.Width() - Layer->w) / 2), Top = float((View.Height() - Layer->h) / 2);
  Layer->SetLocation(FloatRect(Left, Top, Left + float(Layer->w), Top + float(Layer->h)));
  Layer->Changed();
}

// ---- pages

void TSettingsForm::SetActivePage(int Index) {
  if (Index < 0 || Index > 4) return;
  PageControl->setCurrentIndex(Index);
  // Checking the button from code emits no clicked signal, so this does not lead back into
  // ButtonPageClick.
  ButtonPage[Index]->setChecked(true);
  const QString* Headers[5] = {&CAPTION_SETTINGS_1, &CAPTION_SETTINGS_2, &CAPTION_SETTINGS_3, &CAPTION_SETTINGS_4,
                               &CAPTION_SETTINGS_5};
  LabelPage->setText(*Headers[Index]);
}

void TSettingsForm::ButtonPageClick(int Index) {
  // Music started from the list stops when the user goes to another page; a click on the music
  // page's own button lets it play on.
  if (Index != 1) FPlayer.Close();
  SetActivePage(Index);
}

void TSettingsForm::FormActivate() { MusicList->FormActivate(); }

void TSettingsForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TSettingsForm::closeEvent(QCloseEvent* e) {
  FPlayer.Close();
  QDialog::closeEvent(e);
}

// Save and Cancel end the dialog here and not through a close event, so the player is closed in
// both places; otherwise a track could play on after the dialog is gone.
void TSettingsForm::done(int r) {
  FPlayer.Close();
  QDialog::done(r);
}

// ---- defaults

void TSettingsForm::SetDefaultSettings() {
  // Resets the controls of the visible page and leaves the other pages alone; the show itself
  // changes when the user saves.
  switch (ActivePage()) {
    case 0:
      SlideIntervalEdit->setValue(3);
      EffectIntervalEdit->setValue(2);
      SetDefaultInterval = false;
      SetEffectDefaultInterval = false;
      ProportionModeBox->setCurrentIndex(int(GetDefaultScreenProportion()));
      RadioButton1->setChecked(true);
      Shape2->SetColor(TColor(0));
      Shape1->SetColor(TColor(0x808080));
      GradientStyleBox->setCurrentIndex(0);
      FilenameEdit1->clear();
      TextureBox->setCurrentIndex(0);
      RadioButton1Click();
      break;
    case 1:
      CheckBox5->setChecked(false);
      CheckBox6->setChecked(false);
      PlayBeginBox->setChecked(false);
      FaderInEdit->setValue(3);
      FaderOuTsEdit->setValue(3);
      FaderCheckBox->setChecked(false);
      MusicList->SetTracks({});
      // Loading fills the list through the same SetTracks and must not count as an edit, so
      // emptying it is marked as one explicitly; the save rebuilds the show's music only when
      // TracksChanged says so.
      MusicList->MarkChanged();
      MusicList->SyncMusic = false;
      MusicList->CalcTotalDuration();
      break;
    case 2:
      ApplyEffects = false;
      EffectObject->Assign(nullptr);
      Effects->LoadFromString(EffectObject->EffectsValues);
      EffectsToControls();
      ButtonResampler1->setChecked(true);
      break;
    case 3:
      // Uses the click handler, so switching off also disables the controls, hides the sample and
      // sets ModifiedAutoText. When the text is off already, a click would turn it on, hence the
      // test.
      if (AutoTexTsBitBtn->text() == CAPTION_HIDE_AUTOTEXT) AutoTexTsBitBtnClick();
      AutoTextBox1->setCurrentIndex(0);
      FontsBox->setCurrentIndex(FontsBox->findText(QStringLiteral("Arial"), Qt::MatchFixedString));
      AutoTextSpinEdit->setValue(72);
      BoldBtn->setChecked(false);
      ItalicBtn->setChecked(false);
      AngleBar->setValue(0);
      ShadowBox->setChecked(true);
      AutoTexTsEdit->setText(DefaultAutoText());
      AutoTextRadio1->setChecked(true);
      ATShape->SetColor(TColor(0xFFFFFF));
      GradientBox->setCurrentIndex(0);
      PictureFilenameEdit->clear();
      ConturCheckBox->setChecked(true);
      ConturShape->SetColor(TColor(0x808080));
      ConturBar->setValue(2);
      break;
    case 4:
      CheckBox1->setChecked(false);
      CheckBox2->setChecked(false);
      CheckBox3->setChecked(false);
      CursorBox->setCurrentIndex(0);
      SpinEdit1->setValue(3);
      RadioButtonInEnd1->setChecked(true);
      ScreenModeBox->setCurrentIndex(0);
      SpinEdit2->setValue(800);
      SpinEdit3->setValue(600);
      SpinEdit4->setValue(0);
      SpinEdit5->setValue(0);
      Edit1->clear();
      CheckBox7->setChecked(false);
      Edit2->clear();
      ScreenModeBoxChange();
      CursorBoxChange();
      // Cleared here because ShowDefaultIcon leaves the name alone, and saving would write the old
      // icon back.
      IconFileName.clear();
      ShowDefaultIcon();
      break;
    default:
      break;
  }
}

// ---- saving

TFillStyle TSettingsForm::CheckedFill(bool& Any) const {
  // Any tells whether a button is checked at all. When none is, the show's own style is returned
  // and the caller leaves it unchanged, so a style without a button survives a save.
  Any = true;
  if (RadioButton1->isChecked()) return fsOneColor;
  if (RadioButton2->isChecked()) return fsTwoColor;
  if (RadioButton3->isChecked()) return fsPicture;
  Any = false;
  return FShow.FillStyle;
}

// Writes the controls into the show and returns whether the picture must be redrawn. For Repaint,
// old and new values are compared before the new ones are stored, so each test has to stay above
// its assignment. The steps build on each other: first the defaults, then the slides that follow
// them, then the bulk changes, and last the storyboard.
bool TSettingsForm::SaveToSlideShow() {
  TSlideShow& S = FShow;
  bool Repaint = false;
  // 1, 2: the built show's behaviour.
  S.RandomSlides = CheckBox1->isChecked();
  S.AutoMode = !CheckBox2->isChecked();
  S.ShowPlayer = CheckBox3->isChecked();
  switch (CursorBox->currentIndex()) {
    case 1:
      S.CursorMode = -1;
      break;
    case 2:
      S.CursorMode = 0;
      break;
    default:
      S.CursorMode = ReadMs(SpinEdit1);
  }
  if (RadioButtonInEnd1->isChecked()) S.EventEndShow = eesExit;
  if (RadioButtonInEnd2->isChecked()) S.EventEndShow = eesReplay;
  if (RadioButtonInEnd3->isChecked()) S.EventEndShow = eesConfirmUser;
  // 3, 4: times.
  S.DefaultInterval = ReadMs(SlideIntervalEdit);
  // The new default has to be stored before the slides are told to take it, and the main form
  // updates the project's duration after both.
  if (SetDefaultInterval) {
    S.SetDefaultTimeOnAllSlides();
    FMainForm.UpdateDurationProject(true);
  }
  S.DefaultEffectInterval = ReadMs(EffectIntervalEdit);
  if (SetEffectDefaultInterval) {
    S.SetDefaultEffectTimeOnAllSlides();
    FMainForm.UpdateDurationProject(true);
  }
  // 5: screen.
  S.FullScreen = ScreenModeBox->currentIndex() == 0;
  const auto Proportion = TScreenProportion(ProportionModeBox->currentIndex());
  if (Proportion != S.ScreenProportion) {
    Repaint = true;
    S.SetScreenProportion(Proportion);
  }
  // 6: window.
  if (uint16_t(SpinEdit4->value()) != S.BorderWidth || uint16_t(SpinEdit5->value()) != S.BorderHeight) Repaint = true;
  S.WindowWidth = uint16_t(SpinEdit2->value());
  S.WindowHeight = uint16_t(SpinEdit3->value());
  S.WindowTitle = Edit1->text();
  S.BorderWidth = uint16_t(SpinEdit4->value());
  S.BorderHeight = uint16_t(SpinEdit5->value());
  S.IconName = IconFileName;
  // 7: background.
  bool AnyFill = false;
  const TFillStyle Fill = CheckedFill(AnyFill);
  // Only values that the chosen fill uses can cause a repaint: a new picture name under a plain
  // colour changes nothing on the screen. The values are still stored below, so they are there
  // when the user switches the fill later.
  if (AnyFill) {
    if (Fill != S.FillStyle)
      Repaint = true;
    else if (Fill == fsOneColor)
      Repaint = Repaint || Shape2->Color() != S.FillColor1;
    else if (Fill == fsTwoColor)
      Repaint = Repaint || Shape2->Color() != S.FillColor1 || Shape1->Color() != S.FillColor2 ||
                GradientStyleBox->currentIndex() != int(S.GradientStyle);
    else
      Repaint = Repaint || FilenameEdit1->text() != S.PictureName || TextureBox->currentIndex() != int(S.PictureStyle);
    S.FillStyle = Fill;
  }
  S.FillColor2 = Shape1->Color();
  S.FillColor1 = Shape2->Color();
  S.GradientStyle = TGradientStyle(GradientStyleBox->currentIndex());
  S.PictureName = FilenameEdit1->text();
  S.PictureStyle = TPictureStyle(TextureBox->currentIndex());
  // 8: music options and the password.
  S.RandomMusic = CheckBox5->isChecked();
  S.RepeatMusic = CheckBox6->isChecked();
  S.BeginPlayMusic = PlayBeginBox->isChecked();
  S.FaderEnabled = FaderCheckBox->isChecked();
  S.FaderIn = ReadMs(FaderInEdit);
  S.FaderOut = ReadMs(FaderOuTsEdit);
  S.Password = CheckBox7->isChecked() ? Edit2->text() : QString();
  // 9: music. Rebuilt only when the list, a cut or the order changed: a track whose file is
  // briefly unreachable is not dropped by a save that never touched the music.
  if (MusicList->TracksChanged()) {
    // The old tracks go first, then new ones are built from the list's copies in its order, each
    // given the storyboard's track list when there is a storyboard.
    S.ClearMusic();
    for (const TSoundParams& t : MusicList->Tracks) {
      auto Track = std::make_unique<TMusicTrack>(S.TimeLine ? &S.TimeLine->TrackList() : nullptr);
      Track->FileName = t.FileName;
      Track->Duration = t.Duration;
      Track->CutBegin = t.CutBegin;
      Track->CutEnd = t.CutEnd;
      try {
        S.AddTrack(Track);
      } catch (const std::exception&) {
        // Any other failure skips the record.
      }
    }
  }
  if (MusicList->SyncMusic) S.SyncMusic();
  // 10: auto text.
  const bool On = AutoTextOn();
  if (On != S.AutoTextEnabled || ModifiedAutoText) Repaint = true;
  // The question comes only when the text was edited, was on before and stays on, and
  // AllSlidesHaveAutoText says no; the answer becomes the Add passed to UpdateAutoText. In the
  // other cases Add is true: switching the text on in a show that had it off, for instance, asks
  // nothing.
  bool Add = true;
  if (ModifiedAutoText && On && S.AutoTextEnabled && !AllSlidesHaveAutoText(S))
    Add = ShowMessageBox(MSG_QUE_AUTO_TEXT, MB_YESNO | MB_ICONQUESTION) == IDYES;
  S.AutoTextEnabled = On;
  S.AutoTextPosition = AutoTextBox1->currentIndex();
  AutoTextControlsTo(S.AutoText);
  // Comes after the switch, the position and the text are stored in the show, so the update works
  // from the new settings.
  if (ModifiedAutoText) S.UpdateAutoText(-1, Add);
  // 11: effects. A slider moved by the keyboard reports no change, so the page is read once more.
  EffectsPanel->ControlsToEffects();
  EffectObject->EffectsValues = Effects->SaveToString();
  bool Raised = false;
  // Asks only when the default is under 4 seconds and the effects are in OpenGL mode or presets
  // are about to be drawn. With yes, a default of 3000 ms becomes 5000. The spin is not changed,
  // so this has to come after step 3, which reads it.
  if ((EffectObject->IsOpenGLMode() || RandomEffects) && S.DefaultInterval < 4000 &&
      FMainForm.AskEffectsSlideTime() == IDYES) {
    S.DefaultInterval = 5000;
    Raised = true;
  }
  if (ButtonResampler1->isChecked()) S.OpenGLResampler = TResamplerType::rtDraft;
  if (ButtonResampler2->isChecked()) S.OpenGLResampler = TResamplerType::rtLinear;
  if (ButtonResampler3->isChecked()) S.OpenGLResampler = TResamplerType::rtKernel;
  S.EffectsObject.Assign(EffectObject.get());
  // 12: photos that follow the defaults take them.
  for (const auto& Slide : S.Slides) {
    TImageObject* Image = Slide->ImageObject();
    if (!Image) continue;
    if (Image->EffectsObject().IsDefault || ApplyEffects) {
      Image->EffectsObject().Assign(EffectObject.get());
      Image->EffectsObject().IsDefault = true;
      // A short time of its own would keep the slide from using the raised default, so it is
      // replaced by -1: 2500 becomes -1 and then counts as 5000, while 6000 stays. A slide already
      // at -1 is not affected.
      if (Raised && Slide->TimeDelay < 4000) Slide->TimeDelay = -1;
    }
  }
  // 13: bulk operations.
  if (RandomEffects) {
    // Has to follow step 12: with ApplyEffects set, that step would overwrite the drawn presets
    // with the default effects.
    ApplyRandomEffects();
    Repaint = true;
  }
  if (ZoomFaces) {
    TFaceZoomOptions All;
    All.ZoomPercent = FMainForm.SmallZoom();
    ApplyZoomFaces(All, FaceDetector);
    Repaint = true;
  }
  // 14: the storyboard shows the new times.
  if (S.TimeLine) {
    TFrameList& TL = S.TimeLine->FrameList();
    for (int i = 0; i < TL.Count(); ++i) {
      TFrame* Frame = TL.GetFrame(i);
      TSlide* Slide = Frame ? static_cast<TSlide*>(Frame->DataPointer) : nullptr;
      if (!Slide) continue;
      // Only frames whose time changed: each setting redraws the frame.
      const int D = Slide->TimeDelay == -1 ? S.DefaultInterval : Slide->TimeDelay;
      // In both delays -1 stands for the show's default, so the frame gets a real number: a
      // TimeDelay of -1 with a default of 5000 gives a duration of 5000.
      const int E = Slide->EffectDelay == -1 ? S.DefaultEffectInterval : Slide->EffectDelay;
      if (Frame->Duration() != D) Frame->SetDuration(D);
      if (Frame->EffectDuration() != E) Frame->SetEffectDuration(E);
    }
  }
  S.Modified = true;
  return Repaint || ModifiedEffects;
}

// The leading :: in the call selects the free function of the same name; without it the member
// would be found and the call would not compile. Each call seeds a new generator. The lambda
// answers 0 to n - 1, for 5 presets 0 to 4, and catches n <= 0, for which the distribution would
// get an invalid range.
void TSettingsForm::ApplyRandomEffects() {
  std::mt19937 Gen(std::random_device{}());
  ::ApplyRandomEffects(FShow, EffectsPresetsFile(), 0, FShow.CountSlides() - 1,
                       [&Gen](int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(Gen); });
}

void TSettingsForm::ButtonSaveClick() { done(SaveToSlideShow() ? kSettingsSavedRepaint : kSettingsSaved); }

// Needs no undoing: the edits so far sit in the controls, flags and copies, which end with the
// dialog.
void TSettingsForm::ButtonCancelClick() { done(kSettingsCancelled); }

void TSettingsForm::ButtonRandomEffectsClick() {
  if (ShowMessageBox(MSG_QUE_RANDOM_EFFECTS, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The presets are drawn inside the save, after the other settings have been stored, so this
  // button also saves the other pages and closes the dialog.
  RandomEffects = true;
  ButtonSaveClick();
}

TFaceZoomReport TSettingsForm::ApplyZoomFaces(const TFaceZoomOptions& Options, IFaceDetector* Detector) {
  // Own keeps a detector created here alive until the call below returns; one passed in stays the
  // property of the caller.
  std::unique_ptr<IFaceDetector> Own;
  if (!Detector) {
    Own = CreateCascadeFaceDetector();
    Detector = Own.get();
  }
  return ::ApplyZoomFaces(FShow, Options, Detector, FMainForm.BlackFaceList(), FShow.ProgressForm);
}

void TSettingsForm::BtnFaceZoomClick() {
  TFormFaceZoom Options(this);
  if (UiService().RunModal(&Options) != QDialog::Accepted) return;
  // The dialog is out of the way during the run and does not come back, as the save at the end
  // closes it.
  hide();
  TFaceZoomOptions o;
  o.AllSlide = fzmAllSlides;
  // The strength is read from the user setting once the options window has been accepted, not from
  // its controls; the check box for the slide times is read from the window itself.
  o.ZoomPercent = ZoomFaceStrength(ReadUserSetting(QStringLiteral("ZoomFace")), FMainForm.SmallZoom());
  o.RaiseSlideTimes = Options.CkeckBoxTimeSlide->isChecked();
  const TFaceZoomReport Report = ApplyZoomFaces(o, FaceDetector);
  // What was done is kept and saved; a run that ended early says why first.
  if (!Report.Error.isEmpty()) ShowMessageBox(Report.Error, MB_OK | MB_ICONERROR);
  // The save reads the interval from the spin and would put the old one back over the raised one,
  // so the spin gets 5 seconds as well, which ReadMs turns into 5000.
  if (Report.IntervalRaised) SlideIntervalEdit->setValue(5);
  ButtonSaveClick();
}
