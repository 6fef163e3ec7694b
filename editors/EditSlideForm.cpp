/*
 * Builds the slide editor dialog and moves one slide, from the show or from a template, into an
 * editable canvas and back. Loading copies the slide's photo, background, times and effects into
 * layers, controls and member variables; the handlers change only those copies, and saving writes
 * them to the slide or to the template catalogue. Modified and ModifiedBkgnd record unsaved edits
 * and decide whether leaving asks a question. RubLayer is the selection frame in the canvas, and
 * what its child is decides what moving, deleting and text commands act on. A slide must be loaded
 * after construction and before saving, since saving reads the canvas and the controls.
 */
#include "editors/EditSlideForm.h"
#include "editors/EffectsPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "app/api/IMainForm.h"
#include "controls/DecimalSpinEdit.h"
#include "controls/RVShape.h"
#include "controls/core/IStoryboard.h"
#include "controls/core/IThumbGrid.h"
#include "editors/EditNameForm.h"
#include "editors/GradientStyleNames.h"
#include "editors/PictureBox.h"
#include "editors/SlideEditGeometry.h"
#include "foundation/CaptionMacros.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "foundation/Utils.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "show/ShowBitmaps.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {

// Limit in pixels for each side of a photo put on a slide that has none; a replacement photo is
// limited by the screen size instead.
constexpr int kMaxNewPhotoSide = 4096;

// Both separators count, whichever comes last, so "C:\pics/a.jpg" gives "a.jpg". With no separator
// both searches return -1, Slash + 1 is 0 and the whole text comes back.
QString WithoutFolder(const QString& File) {
  const int Slash = int(std::max(File.lastIndexOf(QLatin1Char('/')), File.lastIndexOf(QLatin1Char('\\'))));
  return File.mid(Slash + 1);
}

// The 'g' format drops trailing zeros, so 5000 shows as "5" and 2500 as "2.5". The decimal sign is
// a point in every locale, which BoxMs can read back.
QString SecondsText(int Ms) { return QString::number(Ms / 1000.0, 'g', 10); }

// The box's seconds as milliseconds, rounded; -1 for an empty or unreadable box.
int BoxMs(const DecimalSpinEdit* Box) {
  QString Text = Box->Text().trimmed();
  Text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double Seconds = Text.toDouble(&Ok);
  return Ok ? Round(Seconds * 1000) : -1;
}

// Rotates the bitmap in place by a multiple of 90 degrees. Any other angle leaves it as it is.
void Turn(TBitmap32& Bitmap, int Angle) {
  // The double remainder brings negative and large angles into 0..359: -90 becomes 270, and 450
  // becomes 90.
  switch (((Angle % 360) + 360) % 360) {
    case 90:
      Bitmap.Rotate90();
      break;
    case 180:
      Bitmap.Rotate180();
      break;
    case 270:
      Bitmap.Rotate270();
      break;
    default:
      break;
  }
}

}  // namespace

// The window must be built before LocalizeForm runs, because that walks finished widgets, and the
// captions set from code come after it so that localization does not replace them.
TEditSlideForm::TEditSlideForm(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent)
    : QDialog(Parent), FMainForm(MainForm), FShow(Show) {
  setObjectName(QStringLiteral("EditSlideForm"));
  setWindowTitle(QStringLiteral("Редактирование слайда"));
  setMinimumSize(640, 300);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  Effects = std::make_unique<TEffectsManager>();
  EffectObject = std::make_unique<TEffectsObject>();
  BuildWindow();

  // Creation: localized, filters, texts set from code, then the working state.
  LocalizeForm(this, QStringLiteral("TEditSlideForm"));
  EffectsPanel->PlaceMosaicButtons();
  LabelDurationTransition->setText(CAPTION_DELAY_EFFECT);
  // Language index 5 keeps the button captions already in place; for the other languages they
  // become plain B and I.
  if (GetUserLanguageIndex() != 5) {
    BoldBtn->setText(QStringLiteral("B"));
    ItalicBtn->setText(QStringLiteral("I"));
  }
  FirstPreview = true;
  PageControl1->setCurrentIndex(0);
  TemplateSlide.reset();
  ImageObjectFileName.clear();
  Params = TIOParamsVals{};
  BarMoving = false;
  UpdatingComponents = false;
  UpdateComponents();
  resize(980, 700);
}

// Qt deletes child widgets only in the base class destructor, after this form's own members are
// gone. Whatever points from a widget into a member is therefore cut here first.
TEditSlideForm::~TEditSlideForm() {
  for (QTimer* T : {Timer1, Timer2, PreviewTimer, UpdateLayerTimer}) T->stop();
  // RubLayer is a plain pointer to a layer owned by Canvas, so it is forgotten, not deleted.
  RubLayer = nullptr;
  // The views show documents of this form, and the player's widget shows its player: both go
  // before the members they point at.
  Image32->SetSource(nullptr, nullptr);
  PreviewImage->SetSource(nullptr, nullptr);
  // The handler uses Image32 and redraws the preview, so it must not run while the layers are
  // being destroyed.
  Canvas.Layers().OnChange = nullptr;
  delete OpenGLPlayerView;
  OpenGLPlayerView = nullptr;
  if (OpenGLPlayer) OpenGLPlayer->OnFinishOpenGL = nullptr;
}

// Creates the widgets and connects them once, from the constructor. Events can arrive while this
// is still running, so the event handlers test FBuilt before they use widget pointers.
void TEditSlideForm::BuildWindow() {
  auto MakeTimer = [this](const char* Name, int Ms) {
    auto* T = new QTimer(this);
    T->setObjectName(QString::fromLatin1(Name));
    // A single-shot timer fires once per start, and starting it again while it waits begins the
    // interval anew. A burst of changes thus ends in one timeout after the last of them.
    T->setSingleShot(true);
    T->setInterval(Ms);
    return T;
  };
  Timer1 = MakeTimer("Timer1", 100);
  Timer2 = MakeTimer("Timer2", 55);
  PreviewTimer = MakeTimer("PreviewTimer", 100);
  UpdateLayerTimer = MakeTimer("UpdateLayerTimer", 400);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(PreviewTimer, &QTimer::timeout, this, [this] { PreviewTimerTimer(); });
  connect(UpdateLayerTimer, &QTimer::timeout, this, [this] { UpdateLayerTimerTimer(); });

  // Top bar over the canvas.
  PanelTopEditor = new QWidget(this);
  PanelTopEditor->setObjectName(QStringLiteral("PanelTopEditor"));
  PanelTopEditor->installEventFilter(this);
  LabelScale = new QLabel(QStringLiteral("Масштаб:"), PanelTopEditor);
  LabelScale->setObjectName(QStringLiteral("LabelScale"));
  ComboBox1 = new QComboBox(PanelTopEditor);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setMaxVisibleItems(13);
  ComboBox1->addItems({QStringLiteral("Авто"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("90%"), QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"),
                       QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%"), QStringLiteral("500%"),
                       QStringLiteral("1600%")});
  // Typed zoom values must not join the list: ComboBox1Change relies on item 0 being the automatic
  // entry.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  // Both signals come only from the user, not from setCurrentIndex or setEditText. Code that
  // changes the zoom box therefore has to call ComboBox1Change itself, as LoadSlide does.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
  BackButton = new QPushButton(QStringLiteral("Предыдущий слайд"), PanelTopEditor);
  BackButton->setObjectName(QStringLiteral("BackButton"));
  connect(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(); });
  NextButton = new QPushButton(QStringLiteral("Следующий слайд"), PanelTopEditor);
  NextButton->setObjectName(QStringLiteral("NextButton"));
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  BackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  NextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  auto* Top = new QHBoxLayout(PanelTopEditor);
  Top->setContentsMargins(4, 2, 4, 2);
  Top->addWidget(BackButton);
  Top->addWidget(NextButton);
  Top->addStretch();
  Top->addWidget(LabelScale);
  Top->addWidget(ComboBox1);

  // The editor area: the canvas, or the animated preview while "Эффекты" is active.
  PanelEditor = new QWidget(this);
  PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
  Image32 = new TImgView32(PanelEditor);
  Image32->setObjectName(QStringLiteral("Image32"));
  // The view keeps pointers to the canvas bitmap and layers, so the destructor has to detach it
  // before Canvas goes.
  Image32->SetSource(&Canvas.Bitmap(), &Canvas.Layers());
  Image32->SetScaleMode(TScaleMode::smScale);
  Image32->setContextMenuPolicy(Qt::CustomContextMenu);
  Image32->installEventFilter(this);
  // Scroll areas deliver many events to their viewport, so the filter watches both widgets.
  Image32->viewport()->installEventFilter(this);
  Image32->OnMouseDown = [this](const TLayerMouseEvent& E, TCustomLayer* Layer) {
    // Only the left button selects; a right click goes to the context menu and leaves the
    // selection alone. The ssDouble bit marks the second press of a double click.
    if (E.Button == TMouseButton::mbLeft) Image32MouseDown(Layer, (E.Shift & ssDouble) != 0);
  };
  Image32->OnMouseMove = [this](const TLayerMouseEvent& E, TCustomLayer*) {
    const bool OverFrame = RubLayer != nullptr && RubLayer->HitTest(E.X, E.Y);
    // The cursor is left alone during a drag, when the pointer can run ahead of the frame and
    // would otherwise make the shape flicker.
    if (!(RubLayer && RubLayer->IsDragging()))
      Image32->viewport()->setCursor(OverFrame ? Qt::SizeAllCursor : Qt::ArrowCursor);
  };
  // Every layer change, whether from the mouse, a button or a caption redraw, refreshes the editor
  // view and the small preview through this one hook.
  Canvas.Layers().OnChange = [this] {
    Image32->viewport()->update();
    DrawPreviewSlide();
  };
  BuildPreview();
  auto* EditorBox = new QVBoxLayout(PanelEditor);
  EditorBox->setContentsMargins(0, 0, 0, 0);
  EditorBox->addWidget(Image32);
  EditorBox->addWidget(PanelPreview);
  PanelPreview->hide();

  MenuImage32 = new QMenu(this);
  MenuImage32->setObjectName(QStringLiteral("MenuImage32"));
  auto AddItem = [this](const char* Name, const char16_t* Caption, QKeySequence Keys) {
    QAction* A = MenuImage32->addAction(QString::fromUtf16(Caption));
    A->setObjectName(QString::fromLatin1(Name));
    A->setShortcut(Keys);
    // The shortcut works only while the canvas or one of its children has the focus, so Ctrl+C or
    // Delete typed in a text box keeps its usual meaning there. This needs the action to be added
    // to Image32 as well as to the menu.
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Image32->addAction(A);
    return A;
  };
  ItemAddImage = AddItem("ItemAddImage", u"Заменить изображение...", QKeySequence(Qt::CTRL | Qt::Key_I));
  ItemAddText = AddItem("ItemAddText", u"Добавить новый текст", QKeySequence(Qt::CTRL | Qt::Key_T));
  MenuImage32->addSeparator();
  ItemCopy = AddItem("ItemCopy", u"Копировать", QKeySequence(Qt::CTRL | Qt::Key_C));
  ItemCut = AddItem("ItemCut", u"Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X));
  ItemPaste = AddItem("ItemPaste", u"Вставить", QKeySequence(Qt::CTRL | Qt::Key_V));
  MenuImage32->addSeparator();
  ItemDel = AddItem("ItemDel", u"Удалить", QKeySequence(Qt::Key_Delete));
  connect(ItemAddImage, &QAction::triggered, this, [this] { ItemAddImageClick(); });
  connect(ItemAddText, &QAction::triggered, this, [this] { AddTexTsButtonClick(); });
  connect(ItemCopy, &QAction::triggered, this, [this] { ItemCopyClick(); });
  connect(ItemCut, &QAction::triggered, this, [this] { ItemCutClick(); });
  connect(ItemPaste, &QAction::triggered, this, [this] { ItemPasteClick(); });
  connect(ItemDel, &QAction::triggered, this, [this] { ItemDelClick(); });
  connect(Image32, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { MenuImage32->popup(Image32->mapToGlobal(At)); });

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSlide = new QWidget;
  TabSlide->setObjectName(QStringLiteral("TabSlide"));
  TabText = new QWidget;
  TabText->setObjectName(QStringLiteral("TabText"));
  TabEffects = new QWidget;
  TabEffects->setObjectName(QStringLiteral("TabEffects"));
  PageControl1->addTab(TabSlide, QStringLiteral("Слайд"));
  PageControl1->addTab(TabText, QStringLiteral("Текст"));
  PageControl1->addTab(TabEffects, QStringLiteral("Эффекты"));
  PageControl1->setFixedWidth(474);
  BuildSlideTab();
  BuildTextTab();
  BuildEffectsTab();
  // Connected after the pages are filled: adding the first tab already emits currentChanged, and
  // the handler would then run on widgets that do not exist yet.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

  // Bottom: status panels and the three buttons.
  auto* Status = new QWidget(this);
  Status->setObjectName(QStringLiteral("StatusBar1"));
  auto* StatusRow = new QHBoxLayout(Status);
  StatusRow->setContentsMargins(2, 0, 2, 0);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(Status);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusRow->addWidget(StatusPanels[i]);
  }
  StatusNote = new QLabel(Status);
  StatusNote->setObjectName(QStringLiteral("StatusNote"));
  StatusRow->addWidget(StatusNote);
  StatusRow->addStretch();
  TemplateButton = new QPushButton(QStringLiteral("Сохранить как заставку"), this);
  TemplateButton->setObjectName(QStringLiteral("TemplateButton"));
  connect(TemplateButton, &QPushButton::clicked, this, [this] { TemplateButtonClick(); });
  SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  // Enter in a field that does not take the key itself triggers saving.
  SaveButton->setDefault(true);
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  auto* Bottom = new QHBoxLayout;
  Bottom->addWidget(TemplateButton);
  Bottom->addStretch();
  Bottom->addWidget(SaveButton);
  Bottom->addWidget(CancelButton);

  auto* Left = new QVBoxLayout;
  Left->addWidget(PanelTopEditor);
  Left->addWidget(PanelEditor, 1);
  auto* Middle = new QHBoxLayout;
  Middle->addLayout(Left, 1);
  Middle->addWidget(PageControl1);
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(4, 4, 4, 0);
  Main->addLayout(Middle, 1);
  Main->addLayout(Bottom);
  Main->addWidget(Status);
  // From here on resizeEvent and eventFilter may use the widget pointers.
  FBuilt = true;
}

void TEditSlideForm::BuildSlideTab() {
  auto* Box = new QVBoxLayout(TabSlide);
  // Photo.
  GroupImage = new QGroupBox(QStringLiteral("Изображение"), TabSlide);
  GroupImage->setObjectName(QStringLiteral("GroupImage"));
  GroupImage->setFixedHeight(236);
  CheckBoxTheme = new QCheckBox(QStringLiteral("Показывать оформление"), GroupImage);
  CheckBoxTheme->setObjectName(QStringLiteral("CheckBoxTheme"));
  CheckBoxTheme->move(150, 0);
  // The clicked signal comes only from the user, so setChecked in LoadSlide does not run the
  // handler. The radio buttons below rely on the same thing.
  connect(CheckBoxTheme, &QCheckBox::clicked, this, [this] { CheckBoxThemeClick(); });
  PreviewImage = new TImgView32(GroupImage);
  PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
  PreviewImage->SetSource(&PreviewCanvas.Bitmap(), &PreviewCanvas.Layers());
  PreviewImage->SetScaleMode(TScaleMode::smOptimalScaled);
  PreviewImage->SetColor(TColor(0x808080));
  PreviewImage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PreviewImage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PreviewImage->setFrameShape(QFrame::NoFrame);
  PreviewImage->setGeometry(40, 40, 160, 120);
  struct TPlace {
    const char* Name;
    const char16_t* Caption;
    const char16_t* Hint;
  };
  // The order matters: position plus one is the Tag that ButtonImageLeftClick gets, and there 7
  // and 8 mean the two rotations.
  const TPlace Places[8] = {{"ButtonImageLeft", u"◀", u"Переместить левее"},
                            {"ButtonImageRight", u"▶", u"Переместить правее"},
                            {"ButtonImageTop", u"▲", u"Переместить выше"},
                            {"ButtonImageBottom", u"▼", u"Переместить ниже"},
                            {"ButtonImageZoomIn", u"Увеличить", u"Увеличить фото"},
                            {"ButtonImageZoomOut", u"Уменьшить", u"Уменьшить фото"},
                            {"ButtonRotateImage1", u"↺", u"Повернуть повернуть против часовой стрелки"},
                            {"ButtonRotateImage2", u"↻", u"Повернуть по часовой стрелке"}};
  for (int i = 0; i < 8; ++i) {
    auto* B = new QToolButton(GroupImage);
    B->setObjectName(QString::fromLatin1(Places[i].Name));
    B->setText(QString::fromUtf16(Places[i].Caption));
    B->setToolTip(QString::fromUtf16(Places[i].Hint));
    B->setProperty("Tag", i + 1);
    // The two zoom buttons carry words and grow with their text from 86 pixels; the rotation
    // buttons are 42 wide and the arrows 24.
    B->resize(i == 4 || i == 5 ? std::max(86, B->sizeHint().width()) : (i >= 6 ? 42 : 24), 24);
    connect(B, &QToolButton::clicked, this, [this, i] { ButtonImageLeftClick(i + 1); });
    PlaceButtons[i] = B;
  }
  StretchButton = new QPushButton(QStringLiteral("Растянуть"), GroupImage);
  StretchButton->setObjectName(QStringLiteral("StretchButton"));
  connect(StretchButton, &QPushButton::clicked, this, [this] { StretchButtonClick(); });
  CenterImageButton = new QPushButton(QStringLiteral("Уместить"), GroupImage);
  CenterImageButton->setObjectName(QStringLiteral("CenterImageButton"));
  connect(CenterImageButton, &QPushButton::clicked, this, [this] { CenterImageButtonClick(); });
  DeleteImageButton = new QPushButton(QStringLiteral("Очистить"), GroupImage);
  DeleteImageButton->setObjectName(QStringLiteral("DeleteImageButton"));
  DeleteImageButton->setToolTip(QStringLiteral("Удалить фото со слайда"));
  connect(DeleteImageButton, &QPushButton::clicked, this, [this] { DeleteImageButtonClick(); });
  ButtonReplaceImage = new QPushButton(GroupImage);
  ButtonReplaceImage->setObjectName(QStringLiteral("ButtonReplaceImage"));
  connect(ButtonReplaceImage, &QPushButton::clicked, this, [this] { ItemAddImageClick(); });
  int Y = 24;
  for (QPushButton* B : {ButtonReplaceImage, StretchButton, CenterImageButton, DeleteImageButton}) {
    B->setGeometry(352, Y, 96, 26);
    // The four buttons stand 32 pixels apart, at 24, 56, 88 and 120.
    Y += 32;
  }
  Box->addWidget(GroupImage);

  // Background.
  GroupBkgnd = new QGroupBox(QStringLiteral("Фон"), TabSlide);
  GroupBkgnd->setObjectName(QStringLiteral("GroupBkgnd"));
  GroupBkgnd->setFixedHeight(110);
  RadioButton1 = new QRadioButton(QStringLiteral("Заливка цветом"), GroupBkgnd);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2 = new QRadioButton(QStringLiteral("Градиент"), GroupBkgnd);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton3 = new QRadioButton(QStringLiteral("Фоновое изображение"), GroupBkgnd);
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  RadioButton1->setGeometry(8, 11, 140, 20);
  RadioButton2->setGeometry(8, 39, 140, 20);
  RadioButton3->setGeometry(8, 67, 150, 20);
  for (QRadioButton* R : {RadioButton1, RadioButton2, RadioButton3})
    connect(R, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  Shape2 = new TRVShape(GroupBkgnd);
  Shape2->setObjectName(QStringLiteral("Shape2"));
  Shape2->setGeometry(154, 11, 189, 21);
  Shape2->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { Shape2MouseDown(); };
  Shape1 = new TRVShape(GroupBkgnd);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(154, 39, 90, 21);
  Shape1->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { Shape1MouseDown(); };
  GradientStyleBox = new QComboBox(GroupBkgnd);
  GradientStyleBox->setObjectName(QStringLiteral("GradientStyleBox"));
  GradientStyleBox->addItems(GradientStyleNames());
  GradientStyleBox->setGeometry(154, 69, 189, 22);
  // This signal also fires when code changes the index, which is why SetBackgroundControls blocks
  // it while filling the box.
  connect(GradientStyleBox, &QComboBox::currentIndexChanged, this, [this] { GradientStyleBoxChange(); });
  Label16 = new QLabel(QStringLiteral("Тип заполнения:"), GroupBkgnd);
  Label16->setObjectName(QStringLiteral("Label16"));
  Label16->setGeometry(8, 95, 100, 20);
  PictureFilenameEdit = new QLineEdit(GroupBkgnd);
  PictureFilenameEdit->setObjectName(QStringLiteral("PictureFilenameEdit"));
  PictureFilenameEdit->setReadOnly(true);
  PictureFilenameEdit->setGeometry(160, 67, 183, 22);
  // The box is read-only; the event filter turns a mouse press on it into a file dialog.
  PictureFilenameEdit->installEventFilter(this);
  TextureBox = new QComboBox(GroupBkgnd);
  TextureBox->setObjectName(QStringLiteral("TextureBox"));
  TextureBox->addItems({QStringLiteral("Растянуть на весь экран"), QStringLiteral("Текстура")});
  TextureBox->setGeometry(160, 95, 183, 22);
  connect(TextureBox, &QComboBox::currentIndexChanged, this, [this] { GradientStyleBoxChange(); });
  Box->addWidget(GroupBkgnd);

  // Times.
  auto* GroupTime = new QGroupBox(QStringLiteral("Время"), TabSlide);
  GroupTime->setObjectName(QStringLiteral("GroupTime"));
  auto* Times = new QGridLayout(GroupTime);
  Label4 = new QLabel(QStringLiteral("Длительность показа:"), GroupTime);
  Label4->setObjectName(QStringLiteral("Label4"));
  LabelDurationTransition = new QLabel(GroupTime);
  LabelDurationTransition->setObjectName(QStringLiteral("LabelDurationTransition"));
  SecLabel1 = new QLabel(QStringLiteral("сек."), GroupTime);
  SecLabel1->setObjectName(QStringLiteral("SecLabel1"));
  SecLabel2 = new QLabel(QStringLiteral("сек."), GroupTime);
  SecLabel2->setObjectName(QStringLiteral("SecLabel2"));
  // Makes a box for seconds between 0.3 and 65000 with steps of 0.5. Text changes are caught on
  // the inner line edit and go to the background's handler, so SetDurationBoxes has to silence
  // that same line edit.
  auto MakeDuration = [this, GroupTime](const char* Name) {
    auto* E = new DecimalSpinEdit(GroupTime);
    E->setObjectName(QString::fromLatin1(Name));
    E->MinValue = 0.3;
    E->MaxValue = 65000;
    E->Increment = 0.5;
    if (auto* Line = E->findChild<QLineEdit*>())
      connect(Line, &QLineEdit::textChanged, this, [this] { GradientStyleBoxChange(); });
    return E;
  };
  EditDuration1 = MakeDuration("EditDuration1");
  EditDuration2 = MakeDuration("EditDuration2");
  Times->addWidget(Label4, 0, 0);
  Times->addWidget(EditDuration1, 0, 1);
  Times->addWidget(SecLabel1, 0, 2);
  Times->addWidget(LabelDurationTransition, 1, 0);
  Times->addWidget(EditDuration2, 1, 1);
  Times->addWidget(SecLabel2, 1, 2);
  Box->addWidget(GroupTime);
  Box->addStretch();
}

// Opening ---------------------------------------------------------------------------------------

void TEditSlideForm::LoadSlide(int Index) {
  // The theme switch has no use for a show without a theme, so it is hidden then.
  CheckBoxTheme->setVisible(!FShow.ThemeName().isEmpty());
  // Set before the other overload runs, since that one reads SlideIndex for the navigation buttons
  // and the captions.
  SlideIndex = Index;
  LoadSlide(FShow.GetSlide(Index));
}

// A stored delay of -1 means "follow the show's default", so the box shows the default instead:
// with a default interval of 5000 it reads "5". SaveToSlide turns an equal value back into -1.
void TEditSlideForm::SetDurationBoxes(const TSlide* Slide) {
  // Filling the boxes is no edit: their change event (the background's) stays quiet.
  const QSignalBlocker Block1(EditDuration1->findChild<QLineEdit*>());
  const QSignalBlocker Block2(EditDuration2->findChild<QLineEdit*>());
  UpdatingComponents = true;
  EditDuration1->SetText(SecondsText(Slide->TimeDelay == -1 ? FShow.DefaultInterval : Slide->TimeDelay));
  // The second-last transition index stands for a slide without a transition. Its time box is
  // emptied and disabled; BoxMs then gives -1 and saving leaves EffectDelay untouched.
  const bool NoTransition = Slide->EffectIndex() == FMainForm.TransitionCount() - 2;
  EditDuration2->SetText(
      NoTransition ? QString()
                   : SecondsText(Slide->EffectDelay == -1 ? FShow.DefaultEffectInterval : Slide->EffectDelay));
  for (QWidget* W : {static_cast<QWidget*>(EditDuration2), static_cast<QWidget*>(LabelDurationTransition),
                     static_cast<QWidget*>(SecLabel2)})
    W->setEnabled(!NoTransition);
  UpdatingComponents = false;
}

// The reverse of BackgroundFromControls. A field added to one must be added to the other, or it is
// lost between loading and saving.
void TEditSlideForm::SetBackgroundControls(const TBackgroundObject& Bkgnd) {
  // The canvas already shows this background: the controls only take its values.
  const QSignalBlocker Block1(GradientStyleBox), Block2(TextureBox);
  UpdatingComponents = true;
  Shape2->SetBrushColor(Bkgnd.FillColor1);
  Shape1->SetBrushColor(Bkgnd.FillColor2);
  // A style outside the list, such as one from damaged data, is brought to the nearest entry so
  // that the box never loses its selection.
  GradientStyleBox->setCurrentIndex(std::clamp(int(Bkgnd.GradientStyle), 0, GradientStyleBox->count() - 1));
  PictureFilenameEdit->setText(Bkgnd.PictureName);
  TextureBox->setCurrentIndex(Bkgnd.PictureStyle == psTexture ? 1 : 0);
  QRadioButton* Radios[3] = {RadioButton1, RadioButton2, RadioButton3};
  // The fill style is used as an index, so the array order has to agree with the mapping in
  // CheckedFillStyle.
  Radios[std::clamp(int(Bkgnd.FillStyle), 0, 2)]->setChecked(true);
  UpdatingComponents = false;
  LayoutBackgroundGroup();
}

// Fills canvas, controls and edit state from the slide, which is either the show's slide at
// SlideIndex or TemplateSlide. A null slide changes nothing. The slide itself is not written to
// until a save.
void TEditSlideForm::LoadSlide(TSlide* FSlide) {
  if (FSlide == nullptr) return;
  {
    TWaitCursor Wait;
    ImageObjectFileName.clear();
    Params = TIOParamsVals{};
    // The frame goes before the canvas is refilled, because RubLayer would otherwise point at a
    // layer that has been replaced.
    RemoveFrame();
    SetDurationBoxes(FSlide);

    // The canvas: the photo at full size; the theme frame lies over it in the view alone.
    const bool Template = FSlide == TemplateSlide.get();
    PrepareSlideView(Canvas, Template ? CanvasH : -1, FShow, FSlide);
    Canvas.Bitmap().Resampler = TResamplerType::rtNearest;
    ComposeSlideObjects(Canvas, TSize{Image32->width(), Image32->height()}, FShow, FSlide, &Params, false, false,
                        Template ? 0 : FShow.CountSlides());
    Image32->BitmapChanged();
    // The canvas may have a new size, so the zoom is worked out again.
    ComboBox1Change();

    if (const TImageObject* Image = FSlide->ImageObject()) {
      // The effects are edited in this separate object, so leaving without saving does not alter
      // the slide.
      EffectObject->Assign(&Image->EffectsObject());
      Effects->LoadFromString(EffectObject->EffectsValues);
      EffectsToControls();
    }

    if (const int i = FSlide->FindObject(otBackground); i >= 0) {
      SetBackgroundControls(*FSlide->ObjectAs<TBackgroundObject>(i));
    } else {
      // A slide without a background object of its own shows the background of the show, and the
      // controls start from those values.
      TBackgroundObject Show;
      Show.AssignBgnd(FShow);
      SetBackgroundControls(Show);
    }

    BackButton->setEnabled(SlideIndex > 0);
    NextButton->setEnabled(SlideIndex < FShow.CountSlides() - 1);

    if (const TImageObject* Image = FSlide->ImageObject()) {
      ImageObjectFileName = Image->FileName;
      ImageAngle = Image->Angle;
      Stretch = Image->Stretch;
      UserPosition = Image->UserPosition;
      // The slide stores position and size, while the editor works with edges: Left 100 and Width
      // 400 give Right 500. SaveToSlide converts back.
      UserLocation = FloatRect(float(Image->Left), float(Image->Top), float(Image->Left + Image->Width),
                               float(Image->Top + Image->Height));
    } else {
      Stretch = false;
      UserPosition = false;
    }
    CheckBoxTheme->setChecked(FSlide->ThemeEnabled);
    UpdateCanvasTheme();
    // Captions can contain the photo's name and data, so they are expanded only after
    // ImageObjectFileName and Params have been set for this slide.
    UpdateImageAndCaptions();
    ReplacingImage.clear();
    UpdateStatusBar();
    // The edit flags are cleared after the controls above are filled, so that filling them does
    // not count as an edit.
    Modified = false;
    ModifiedBkgnd = false;
    ApplyEffects = false;
  }
  FAuto = true;
  ComboBox1->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, so the automatic zoom is applied by an explicit call.
  ComboBox1Change();
  ButtonApplyEffects->setVisible(!InTemplateMode());
  if (TBitmapLayer* Photo = GetImageLayer())
    Image32MouseDown(Photo);
  else
    PageControl1->setCurrentIndex(0);
  // Opening always ends on the first tab, with the photo already selected if there is one.
  PageControl1->setCurrentIndex(0);
  // Called directly rather than through the timer, so the preview does not wait out the interval.
  PreviewTimerTimer();
}

// Asks about unsaved edits before moving on. Cancel stays on the slide, No drops the edits because
// loading overwrites them, and Yes saves first, while SlideIndex still names the edited slide.
void TEditSlideForm::OpenSlide(int Index) {
  if (Modified || ModifiedBkgnd) {
    const int Answer = ShowMessageBox(MSG_SLIDE_CHANGE, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) return;
    if (Answer == IDYES) {
      SaveSlide();
      FShow.Modified = true;
    }
  }
  LoadSlide(Index);
}

void TEditSlideForm::BackButtonClick() {
  if (SlideIndex > 0) OpenSlide(SlideIndex - 1);
}

void TEditSlideForm::NextButtonClick() {
  if (SlideIndex < FShow.CountSlides() - 1) OpenSlide(SlideIndex + 1);
}

// Opens a template instead of a slide of the show. Returns false after a message when it is
// missing or unreadable, and then no slide has been loaded into the form.
bool TEditSlideForm::LoadTemplate(int Category, const QString& Name) {
  BackButton->hide();
  NextButton->hide();
  TemplateButton->hide();
  setWindowTitle(CAPTION_EDIT_TEMP);
  CheckBoxTheme->show();
  const bool IsDefault = Name == QStringLiteral("default");
  TTemplatesManager& Manager = FMainForm.TemplatesManager();
  if (!Manager.TemplateExists(Category, Name)) {
    ShowMessageBox(IsDefault ? MSG_TEMP_NO_LOAD2 : MSG_TEMP_NO_LOAD1, MB_OK | MB_ICONERROR);
    return false;
  }
  TemplateName = Name;
  TemplateCategory = Category;
  std::unique_ptr<TSlide> Slide;
  // Height to fall back on: it also replaces a result of zero or less below, so that CanvasH is
  // positive for the division.
  int Height = 1200;
  const QString Error = Manager.ReadTemplate(Category, Name, Height, Slide);
  if (!Slide) {
    // Listed but unreadable: say why and stay closed.
    ShowMessageBox(Error.isEmpty() ? MSG_TEMP_NO_LOAD1 : Error, MB_OK | MB_ICONERROR);
    return false;
  }
  TemplateSlide = std::move(Slide);
  CanvasH = Height > 0 ? Height : 1200;
  if (IsDefault) {
    const int ShowHeight = GetCanvasSize(FShow.ScreenProportion).Y;
    // The default template is fitted to the show's canvas. With a show height of 900 and a
    // template height of 1200, positions are scaled by 0.75, and CanvasH then has to become 900
    // too.
    TemplateSlide->CalcPositions(double(ShowHeight) / CanvasH);
    CanvasH = ShowHeight;
  }
  SlideIndex = 0;
  LoadSlide(TemplateSlide.get());
  // Set after LoadSlide, which clears the flag. The default template counts as edited from the
  // start, so Save asks for a name instead of closing as unchanged.
  Modified = IsDefault;
  return true;
}

// Saving ----------------------------------------------------------------------------------------

TFrame* TEditSlideForm::FrameOf(const TSlide* Slide) const {
  // Finds the time line frame whose DataPointer is this very slide. The result is null without a
  // time line, for a null slide or when no frame matches, as for a template, so callers test it.
  if (FShow.TimeLine == nullptr || Slide == nullptr) return nullptr;
  TFrameList& Frames = FShow.TimeLine->FrameList();
  for (int i = 0; i < Frames.Count(); ++i)
    if (Frames.GetFrame(i)->DataPointer == Slide) return Frames.GetFrame(i);
  return nullptr;
}

int TEditSlideForm::CheckedFillStyle() const {
  if (RadioButton2->isChecked()) return fsTwoColor;
  if (RadioButton3->isChecked()) return fsPicture;
  // Also the answer when no radio button is checked.
  return fsOneColor;
}

std::unique_ptr<TBackgroundObject> TEditSlideForm::BackgroundFromControls() const {
  auto B = std::make_unique<TBackgroundObject>();
  B->FillStyle = TFillStyle(CheckedFillStyle());
  B->FillColor1 = Shape2->BrushColor();
  B->FillColor2 = Shape1->BrushColor();
  // A combo box without a selection reports -1, which would be no valid style; it becomes 0.
  B->GradientStyle = TGradientStyle(std::max(0, GradientStyleBox->currentIndex()));
  B->PictureName = PictureFilenameEdit->text();
  B->PictureStyle = TextureBox->currentIndex() == 1 ? psTexture : psStretch;
  return B;
}

// Writes the canvas and controls into the slide and its time line frame. It neither clears the
// edit flags nor refreshes the main window; SaveSlide does that.
void TEditSlideForm::SaveToSlide(TSlide* Slide) {
  if (Slide == nullptr) return;
  TFrame* Frame = FrameOf(Slide);
  // Times: a value equal to the show's default makes the slide follow the default again.
  if (const int T = BoxMs(EditDuration1); T > 0) {
    // With a default of 5000, a box reading "5" stores -1 and "6" stores 6000. The frame gets the
    // real duration in both cases, since it has no notion of a default. Empty, unreadable or zero
    // boxes leave the old time.
    Slide->TimeDelay = T == FShow.DefaultInterval ? -1 : T;
    if (Frame) Frame->SetDuration(T);
  }
  if (const int E = BoxMs(EditDuration2); E > 0 && Slide->EffectIndex() != FMainForm.TransitionCount() - 2) {
    Slide->EffectDelay = E == FShow.DefaultEffectInterval ? -1 : E;
    if (Frame) Frame->SetEffectDuration(E);
  }

  // Background: a new object only when it differs, or when the background was touched.
  std::unique_ptr<TBackgroundObject> Bkgnd = BackgroundFromControls();
  ReplaceSlideBackground(*Slide, FShow, std::move(Bkgnd), ModifiedBkgnd);

  // Photo.
  TImageObject* Image = &SlideImageObject(*Slide);
  if (GetImageLayer() != nullptr) {
    Image->Angle = ImageAngle;
    Image->Stretch = Stretch;
    Image->UserPosition = UserPosition;
    // A newly chosen file wins over the one the slide was loaded with.
    const QString File = ReplacingImage.isEmpty() ? ImageObjectFileName : ReplacingImage;
    Image->FileName = File;
    Slide->Name = WithoutFolder(File);
    // The rectangle is stored only for a photo placed by hand; for a stretched or centred one the
    // old numbers stay, and the flags above say how to place it.
    if (UserPosition) {
      Image->Left = Round(UserLocation.Left);
      Image->Top = Round(UserLocation.Top);
      Image->Width = Round(double(UserLocation.Right) - UserLocation.Left);
      Image->Height = Round(double(UserLocation.Bottom) - UserLocation.Top);
    }
    // The live settings are turned into their text form first, because that is what Assign copies
    // and what the comparison with the show's effects looks at.
    EffectObject->EffectsValues = Effects->SaveToString();
    Image->EffectsObject().Assign(EffectObject.get());
    Image->EffectsObject().IsDefault = EffectObject->EqualsObj(&FShow.EffectsObject);
  } else {
    // With no photo layer the image object stays in the slide, but without a file and without
    // rotation.
    Image->Angle = 0;
    Image->FileName.clear();
  }

  // Captions, in layer order.
  Slide->DeleteTextObjects();
  for (int i = 0; i < Canvas.Layers().Count(); ++i)
    if (auto* Text = dynamic_cast<TstrLayer*>(Canvas.Layers().Items(i))) {
      auto Object = std::make_unique<TTextObject>();
      Object->LoadFromLayer(*Text);
      Slide->AddObject(std::move(Object));
    }
  Slide->ThemeEnabled = CheckBoxTheme->isChecked();
}

// Saves into the show's slide at SlideIndex and brings the show's file list, the time line and the
// main window in line with it.
void TEditSlideForm::SaveSlide() {
  TSlide* Slide = FShow.GetSlide(SlideIndex);
  if (Slide == nullptr) return;
  SaveToSlide(Slide);
  const TImageObject* Image = Slide->ImageObject();
  // ImageFiles runs parallel to the slides, so the entry at the same index follows the photo, and
  // becomes empty when there is none.
  if (SlideIndex < FShow.ImageFiles.size()) FShow.ImageFiles[SlideIndex] = Image ? Image->FileName : QString();
  bool Raised = false;
  // OpenGL effects on a slide shown for less than 4 seconds bring up a question; on Yes the slide
  // gets 5 seconds, in its own data and in its frame. At exactly 4000 ms nothing is asked.
  if (Image && Image->EffectsObject().IsOpenGLMode() && FShow.SlideTimeDelay(*Slide) < 4000 &&
      FMainForm.AskEffectsSlideTime() == IDYES) {
    Slide->TimeDelay = 5000;
    if (TFrame* Frame = FrameOf(Slide)) Frame->SetDuration(5000);
    Raised = true;
  }
  // The photo's effects become the show's defaults and are spread to the slides. The raised time
  // of 5000 goes along only if the question above was answered with Yes; otherwise -1 is passed.
  if (ApplyEffects && Image) {
    FShow.EffectsObject.Assign(&Image->EffectsObject());
    ApplyDefaultsToAllSlides(FShow, Raised ? 5000 : -1);
  }
  if (TFrame* Frame = FrameOf(Slide)) Frame->Name = Slide->Name;
  FMainForm.UpdateFontBottomText();
  FShow.RepaintSlideVideoLine(SlideIndex, false);
  if (FShow.TimeLine) FShow.TimeLine->SelectFrame(SlideIndex, true);
  FMainForm.UpdateDurationProject(true);
  Modified = false;
  ModifiedBkgnd = false;
  // Clearing ApplyEffects here is the reason SaveButtonClick works out its result code before it
  // calls this method.
  ApplyEffects = false;
}

// Stores the present canvas and controls as a template and returns the error text, empty on
// success. The slide passed in is not changed.
QString TEditSlideForm::AddTemplateFromCanvas(int Category, const QString& Name, const TSlide* Slide) {
  std::unique_ptr<TBackgroundObject> Bkgnd = BackgroundFromControls();
  EffectObject->EffectsValues = Effects->SaveToString();
  // The catalogue keeps a photo only for a slide that has one: a photo added in the editor to a
  // slide without one would be lost, so such a slide goes in as a copy with an empty photo.
  std::unique_ptr<TSlide> WithPhoto;
  if (GetImageLayer() != nullptr && Slide != nullptr && Slide->ImageObject() == nullptr) {
    // WithPhoto owns the copy and has to live until AddTemplate returns, as Slide points into it
    // from here on.
    WithPhoto = DuplicateSlide(Slide);
    WithPhoto->AddObject(std::make_unique<TImageObject>());
    Slide = WithPhoto.get();
  }
  const QString File = ReplacingImage.isEmpty() ? ImageObjectFileName : ReplacingImage;
  if (RubLayer) RubLayer->SetVisible(false);  // not painted into the preview picture
  TTemplatesManager& Manager = FMainForm.TemplatesManager();
  // For the copy with an empty photo the file is passed in full; otherwise only a replacement is
  // named, and the text is empty if the photo was not exchanged. Unreadable time boxes give -1 and
  // are passed as 0.
  const QString Error = Manager.AddTemplate(
      Category, Name, Canvas, Slide, ImageAngle, Stretch, UserPosition, UserLocation, std::move(Bkgnd),
      GetImageLayer() == nullptr, WithPhoto ? File : ReplacingImage, EffectObject.get(), CheckBoxTheme->isChecked(),
      std::max(0, BoxMs(EditDuration1)), std::max(0, BoxMs(EditDuration2)));
  // The frame comes back on failure too, since the editor may stay open.
  if (RubLayer) RubLayer->SetVisible(true);
  if (Error.isEmpty()) Manager.LoadTemplates();  // the catalogue knows the new template
  return Error;
}

// Selects the template in the main window's grid, and does nothing unless the templates page is
// open. With an empty name it only shows the category and clears the selection.
void TEditSlideForm::ShowSavedTemplate(int Category, const QString& Name) {
  if (FMainForm.ActivePage() != kPageTemplates) return;
  FMainForm.PageTemplatesShow(Category + 1);
  IThumbGrid& Grid = FMainForm.BrowserTemplates();
  Grid.DeselectAll();
  for (int i = 0; i < Grid.Count(); ++i)
    if (!Name.isEmpty() && QFileInfo(Grid.FileOf(i)).dir().dirName() == Name) {
      Grid.Select(i);
      if (FMainForm.PreviewCode() == pcTemplate) FMainForm.BrowserTemplatesImageSelect(i);
      break;
    }
}

// Saves under TemplateCategory and TemplateName and closes with 1. On an error the dialog stays
// open and the edit flags stay set, so nothing is lost.
void TEditSlideForm::SaveTemplate() {
  const QString Error = AddTemplateFromCanvas(TemplateCategory, TemplateName, TemplateSlide.get());
  if (!Error.isEmpty()) {
    ShowMessageBox(Error, MB_OK | MB_ICONWARNING);
    return;
  }
  Modified = false;
  ModifiedBkgnd = false;
  setResult(1);
  // Read before the call below, which changes what the main window shows.
  const bool OnTemplates = FMainForm.ActivePage() == kPageTemplates;
  ShowSavedTemplate(TemplateCategory, TemplateName);
  if (OnTemplates) FMainForm.UpdateNavigationButtons();
  done(1);
}

// Returns the chosen name, or an empty text when the dialog was not confirmed. Callers treat empty
// as "cancelled".
QString TEditSlideForm::AskTemplateName() {
  TEditNameForm Dialog(this);
  Dialog.Edit1->setText(CAPTION_TEMP_MY);
  Dialog.TemplatesCategory = 2;
  Dialog.TemplatesManager = &FMainForm.TemplatesManager();
  return UiService().RunModal(&Dialog) == 1 ? Dialog.TemplateName() : QString();
}

// Stores a copy of the edited slide as a template in category 2. The slide in the show is not
// saved by this and the edit flags stay as they are.
void TEditSlideForm::TemplateButtonClick() {
  const QString Name = AskTemplateName();
  if (!Name.isEmpty()) {
    TWaitCursor Wait;
    const QString Error = AddTemplateFromCanvas(2, Name, FShow.GetSlide(SlideIndex));
    if (!Error.isEmpty())
      ShowMessageBox(Error, MB_OK | MB_ICONWARNING);
    else
      ShowMessageBox(MSG_TEMP_SAVE, MB_OK | MB_ICONINFORMATION);
  }
  ShowSavedTemplate(2, Name);
}

// Closes with 2 when nothing was changed, 1 after a normal save, and kEditResultAllEffects when
// the effects were applied to the whole show.
void TEditSlideForm::SaveButtonClick() {
  if (!Modified && !ModifiedBkgnd) {
    done(2);
    return;
  }
  if (!InTemplateMode()) {
    // Taken before SaveSlide, which resets ApplyEffects.
    const int Result = ApplyEffects ? kEditResultAllEffects : 1;
    SaveSlide();
    FShow.Modified = true;
    done(Result);
    return;
  }
  // A named template is saved over itself. The default one is never overwritten from here: it
  // needs a new name and goes to category 2.
  if (TemplateName != QStringLiteral("default")) {
    SaveTemplate();
    return;
  }
  const QString Name = AskTemplateName();
  if (Name.isEmpty()) return;  // the editor stays open with the edit
  TemplateCategory = 2;
  TemplateName = Name;
  SaveTemplate();
}

// Cancel drops the edits without a question; it goes straight to done() and so past the check in
// reject().
void TEditSlideForm::CancelButtonClick() { done(5); }

void TEditSlideForm::reject() {
  // Escape and the title bar come here: ask as closing does.
  if ((Modified || ModifiedBkgnd) && result() != 5) {
    const int Answer = ShowMessageBox(MSG_SLIDE_CHANGE, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) return;
    if (Answer == IDYES) {
      // Close only when the save handler saved; a failed or unnamed save keeps the edit.
      SaveButtonClick();
      return;
    }
  }
  // Reached when there were no edits or the answer was No. The caller sees the same code as for an
  // unchanged slide.
  done(2);
}

// The event is refused so that the window closes only through done(). Otherwise answering Cancel
// to the question would still close it.
void TEditSlideForm::closeEvent(QCloseEvent* Event) {
  Event->ignore();
  reject();
}

void TEditSlideForm::UpdateStatusBar() {
  const QFontMetrics Metrics(StatusPanels[0]->font());
  auto Set = [&](int i, const QString& Text, bool Sized) {
    StatusPanels[i]->setText(Text);
    // Each panel is as wide as its text plus 10 pixels; a width of 0 hides a panel that has
    // nothing to say.
    StatusPanels[i]->setFixedWidth(Sized ? Metrics.horizontalAdvance(Text) + 10 : 0);
  };
  if (GetImageLayer() != nullptr) {
    Set(0, WithoutFolder(ImageObjectFileName), true);
    // Size and quality come from the dimensions recorded when the file was read, not from the
    // canvas bitmap, which may have been reduced.
    Set(1,
        CAPTION_SIZE + QStringLiteral(": ") + QString::number(Params.OriginalWidth) + QLatin1Char('x') +
            QString::number(Params.OriginalHeight),
        true);
    Set(2, CAPTION_QUALITY + QualityVerdict(Params.OriginalWidth, Params.OriginalHeight), true);
  } else {
    Set(0, QString(), false);
    Set(1, QString(), false);
    Set(2, CAPTION_QUALITY + QStringLiteral(": Full HD"), true);
  }
}

// Canvas and photo ------------------------------------------------------------------------------

TBitmapLayer* TEditSlideForm::GetImageLayer() const {
  for (int i = 0; i < Canvas.Layers().Count(); ++i) {
    auto* L = dynamic_cast<TBitmapLayer*>(Canvas.Layers().Items(i));
    // The photo is the bitmap layer with Tag 1. Caption layers are ruled out by type, so one with
    // the same Tag is not mistaken for it. A null result is used throughout as "this slide has no
    // photo".
    if (L != nullptr && L->Tag == 1 && dynamic_cast<TstrLayer*>(L) == nullptr) return L;
  }
  return nullptr;
}

// Null when nothing is selected and also when the photo is, so text commands need no further
// check.
TstrLayer* TEditSlideForm::SelectedText() const {
  return RubLayer != nullptr ? dynamic_cast<TstrLayer*>(RubLayer->ChildLayer()) : nullptr;
}

// Takes the selection away and leaves the selected layer in place. RubLayer is cleared first, so a
// handler that runs during the removal sees no frame, and the child is detached before the band is
// removed.
void TEditSlideForm::RemoveFrame() {
  if (RubLayer == nullptr) return;
  TRvRubberbandLayer* Band = RubLayer;
  RubLayer = nullptr;
  Band->SetVisible(false);
  Band->SetChildLayer(nullptr);
  Canvas.Layers().Remove(Band);
}

// Puts a new frame around the layer. It does not look for an old one, so RemoveFrame has to come
// first or the earlier frame would stay in the canvas with nothing pointing at it.
void TEditSlideForm::SelectLayer(TPositionedLayer* Layer) {
  auto* Band = Canvas.Layers().Add<TRvRubberbandLayer>();
  Band->SetChildLayer(Layer);
  Band->SetScaled(true);
  Band->SetVisible(true);
  Band->OnResizing = [this](const TFloatRect& Old, TFloatRect& New, TRBDragState State, TShiftState) {
    RBResizing(Old, New, State);
  };
  Band->OnMouseUp = [this](TCustomLayer*, const TLayerMouseEvent&) { RBMouseUp(); };
  // On top of the other layers, so that its handles can be seen and caught.
  Band->BringToFront();
  RubLayer = Band;
}

void TEditSlideForm::Image32MouseDown(TCustomLayer* Layer, bool DoubleClick) {
  if (DoubleClick) {
    Image32DblClick();
    return;
  }
  if (Image32->isVisible()) Image32->setFocus();
  // A press on the frame itself starts a drag, and the selection must survive it.
  if (Layer != nullptr && Layer == RubLayer) return;
  // A click beside all layers first only drops the selection and keeps the tab. With nothing
  // selected, it falls through and leads to the first tab.
  if (Layer == nullptr && RubLayer != nullptr) {
    RemoveFrame();
    return;
  }
  RemoveFrame();
  if (auto* Text = dynamic_cast<TstrLayer*>(Layer)) {
    SelectLayer(Text);
    PageControl1->setCurrentIndex(1);
  } else if (Layer != nullptr && Layer == GetImageLayer()) {
    SelectLayer(static_cast<TBitmapLayer*>(Layer));
    PageControl1->setCurrentIndex(0);
  } else {
    PageControl1->setCurrentIndex(0);
  }
  UpdateComponents();
  // Called by hand because setCurrentIndex emits no signal when the tab is already the current
  // one.
  PageControl1Change();
}

void TEditSlideForm::Image32DblClick() {
  // The first press of the double click has already selected the layer, so only the selection
  // needs checking.
  if (SelectedText() == nullptr) return;
  PageControl1->setCurrentIndex(1);
  EditText->setFocus();
}

// Runs for every step of a drag and, through MoveFrameTo, for moves by button. NewLocation is
// changed in place, and the caller uses the corrected rectangle.
void TEditSlideForm::RBResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState) {
  Modified = true;
  NewLocation = KeepProportions(OldLocation, NewLocation, DragState);
  if (RubLayer == nullptr) return;
  TPositionedLayer* Child = RubLayer->ChildLayer();
  if (Child != nullptr && Child == GetImageLayer()) {
    // Once moved, the photo is neither stretched nor centred any more; its own rectangle counts
    // and will be saved.
    Stretch = false;
    UserPosition = true;
    UserLocation = NewLocation;
    // If layer 1 has a negative Tag other than -1, it is the border around the photo and has to
    // follow it, larger by the border width on each side. With a width of 10, a photo from 100 to
    // 500 gets a border from 90 to 510.
    if (auto* Frame = dynamic_cast<TPositionedLayer*>(Canvas.Layers().Items(1));
        Frame && Frame->Tag < 0 && Frame->Tag != -1) {
      const float B = float(FShow.ImageBorderWidth);
      Frame->SetLocation(
          FloatRect(NewLocation.Left - B, NewLocation.Top - B, NewLocation.Right + B, NewLocation.Bottom + B));
    }
  } else if (auto* Text = dynamic_cast<TstrLayer*>(Child)) {
    // Changing the frame of a caption switches it to justified, and the fourth alignment button is
    // set to match.
    Text->AlignHor = TAlignH::aJustify;
    AlignBtns[3]->setChecked(true);
  }
}

void TEditSlideForm::RBMouseUp() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr) return;
  // The caption takes on the frame's height when the mouse is released, so the text is redrawn
  // once and not at every drag step.
  Text->offerh(double(RubLayer->Location().Bottom) - RubLayer->Location().Top);
  RedrawSelectedText();
}

// Moves frame and selected layer together from code. Going through RBResizing gives the same
// effects as a mouse drag: Modified is set, and a photo counts as placed by hand.
void TEditSlideForm::MoveFrameTo(const TFloatRect& Rect) {
  if (RubLayer == nullptr) return;
  TFloatRect New = Rect;
  RBResizing(RubLayer->Location(), New, TRBDragState::dsMove);
  RubLayer->SetLocation(New);
  if (RubLayer->ChildLayer()) RubLayer->ChildLayer()->SetLocation(New);
}

void TEditSlideForm::ComboBox1Change() {
  // While the user types, an editable box can keep index 0 although the text differs, so the text
  // is compared as well.
  if (ComboBox1->currentIndex() == 0 && ComboBox1->currentText() == ComboBox1->itemText(0)) {
    FAuto = true;
    Image32->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Image32->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitCanvasToView();
    return;
  }
  FAuto = false;
  Image32->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Image32->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const TZoomText Zoom = ApplyZoomText(ComboBox1->currentText(), Image32->Scale());
  // Text that is not to be rewritten, for example because typing is not finished, stays as it is
  // and the scale does not change.
  if (!Zoom.Rewrite) return;
  if (Zoom.Changes) Image32->SetScale(Zoom.Scale);
  const QSignalBlocker Block(ComboBox1);
  ComboBox1->setEditText(Zoom.Shown);
  // Setting the text moves the caret to its end, which would disturb typing, so it is put back
  // where it belongs.
  ComboBox1->lineEdit()->setCursorPosition(Zoom.Caret);
}

void TEditSlideForm::FitCanvasToView() {
  // Works only in automatic zoom; a zoom chosen by the user survives resizing.
  if (!FAuto || Canvas.Bitmap().Empty()) return;
  const double Scale = FitCanvasScale(Image32->width(), Image32->viewport()->height(), Canvas.Bitmap().Width(),
                                      Canvas.Bitmap().Height());
  // A view without a usable size yields no positive scale, and the old one is kept.
  if (Scale > 0) Image32->SetScale(Scale);
}

void TEditSlideForm::ButtonImageLeftClick(int Tag) {
  TBitmapLayer* Photo = GetImageLayer();
  if (Photo == nullptr) return;
  RemoveFrame();
  SelectLayer(Photo);
  TFloatRect New;
  // The new rectangle is derived from the frame just set, so the photo must be selected first. A
  // false result leaves it where it was, but selected.
  if (!PlacePhotoRect(Tag, RubLayer->Location(), Canvas.Bitmap().Width(), Canvas.Bitmap().Height(), New)) return;
  if (Tag == 7 || Tag == 8) {
    // A left turn is added as 270, so the angle only grows: two left turns from 0 give 540, which
    // Turn reads as 180.
    ImageAngle += Tag == 7 ? 270 : 90;
    // Only the new step is applied, because the layer's bitmap already carries the earlier turns.
    Turn(Photo->Bitmap(), Tag == 7 ? 270 : 90);
    Photo->Changed();
  }
  MoveFrameTo(New);
}

// Covers the whole canvas with the photo or fits it inside, and selects it.
void TEditSlideForm::PutPhoto(bool Cover) {
  TBitmapLayer* Photo = GetImageLayer();
  if (Photo == nullptr) return;
  const int W = Photo->Bitmap().Width(), H = Photo->Bitmap().Height();
  const int CW = Canvas.Bitmap().Width(), CH = Canvas.Bitmap().Height();
  const TFloatRect R = Cover ? CoverRect(W, H, CW, CH) : FitInsideRect(W, H, FloatRect(0, 0, float(CW), float(CH)));
  RemoveFrame();
  SelectLayer(Photo);
  MoveFrameTo(R);
  // Must follow MoveFrameTo, which goes through RBResizing and there sets Stretch to false and
  // UserPosition to true. Set earlier, these values would be overwritten.
  Stretch = Cover;
  UserPosition = false;
  Modified = true;
}

void TEditSlideForm::StretchButtonClick() { PutPhoto(true); }

void TEditSlideForm::CenterImageButtonClick() { PutPhoto(false); }

// Adds a photo when the slide has none and replaces it otherwise. The button and the menu item
// both lead here.
void TEditSlideForm::ItemAddImageClick() {
  const TFileDialogSpec OpenImageDialog{
      QStringLiteral("OpenImageDialog"),
      CAPTION_IMG_FILTER +
          QStringLiteral("|*.jpg;*.jpeg;*.tif;*.gif;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;*.emf;*.tga;"
                         "*.pxm;*.wbmp;*.jp2;*.j2k;*.dcx;*.crw;*.psd;*.iev;*.lyr;*.all;"),
      QString(),
      false,
      false,
      QString()};
  const QStringList Files =
      UiService().OpenFiles(OpenImageDialog, DialogStartFolder(FShow.FileProject, CSIDL_MYPICTURES));
  // A cancelled dialog or a path that is not a file changes nothing.
  if (Files.isEmpty() || !QFileInfo(Files.first()).isFile()) return;
  const QString File = Files.first();
  TBitmapLayer* Photo = GetImageLayer();
  if (Photo == nullptr) {
    auto Layer = std::make_unique<TBitmapLayer>();
    // The raw pointer stays usable after ownership passes to the canvas. If loading fails, the
    // layer is never inserted and is freed with its unique_ptr.
    TBitmapLayer* New = Layer.get();
    TBitmap32 Picture;
    TIOParamsVals Loaded;
    const QString Error = LoadPictureToBitmap32(&Picture, File, &Loaded, kMaxNewPhotoSide, kMaxNewPhotoSide);
    if (!Error.isEmpty() || Picture.Empty()) {
      ShowMessageBox(MSG_TEXTURE_NO_LOAD, MB_OK | MB_ICONINFORMATION);
    } else {
      show::ReduceToFit(Picture, TPoint{kMaxNewPhotoSide, kMaxNewPhotoSide});
      Params = Loaded;
      Picture.Resampler = TResamplerType::rtDraft;
      New->SetBitmap(Picture);
      New->Tag = 1;
      New->SetScaled(true);
      New->SetCropped(true);
      New->SetLocation(FitInsideRect(Picture.Width(), Picture.Height(),
                                     FloatRect(0, 0, float(Canvas.Bitmap().Width()), float(Canvas.Bitmap().Height()))));
      // Index 1 keeps layer 0 at the bottom and puts the photo beneath the captions. It must be
      // inserted with its Tag set before CenterImageButtonClick, which finds it through
      // GetImageLayer.
      Canvas.Layers().Insert(1, std::move(Layer));
      ImageObjectFileName = File;
      ReplacingImage = File;
      CenterImageButtonClick();
      ImageAngle = 0;
    }
  } else {
    // A replacement is read at the display's size, as the canvas shows it.
    const QSize Screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1920, 1080);
    TBitmap32 Picture;
    TIOParamsVals Loaded;
    const QString Error = LoadPictureToBitmap32(&Picture, File, &Loaded, Screen.width(), Screen.height());
    if (!Error.isEmpty() || Picture.Empty()) {
      ShowMessageBox(MSG_TEXTURE_NO_LOAD, MB_OK | MB_ICONINFORMATION);
    } else {
      Params = Loaded;
      Picture.Resampler = TResamplerType::rtDraft;
      const TFloatRect Old = Photo->Location();
      Photo->SetBitmap(Picture);
      ReplacingImage = File;
      ImageObjectFileName = File;
      // The replacement follows the old photo's placement: a stretched one covers the canvas
      // again, one placed by hand is fitted into the old rectangle, and any other is centred.
      if (Stretch && !UserPosition) {
        StretchButtonClick();
      } else if (UserPosition) {
        RemoveFrame();
        SelectLayer(Photo);
        MoveFrameTo(FitInsideRect(Picture.Width(), Picture.Height(), Old));
      } else {
        CenterImageButtonClick();
      }
      UserLocation = Photo->Location();
      // A freshly read file has no turns applied, so the old photo's angle must not carry over.
      ImageAngle = 0;
    }
  }
  ControlsToEffects();
  UpdateImageAndCaptions();
  UpdateStatusBar();
  Modified = true;
  RemoveFrame();
  // Selecting by the same path as a click also brings up the right tab and refreshes its controls.
  if (TBitmapLayer* P = GetImageLayer()) Image32MouseDown(P);
}

void TEditSlideForm::DeleteImageButtonClick() {
  if (GetImageLayer() != nullptr) {
    if (ShowMessageBox(MSG_DEL_IMG_SLIDE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The frame must go before its child is deleted, or it would keep a pointer to a dead layer. A
    // frame around a caption may stay.
    if (RubLayer && RubLayer->ChildLayer() == GetImageLayer()) RemoveFrame();
    // Backwards, because deleting shifts the later layers down by one and a forward loop would
    // skip some.
    for (int i = Canvas.Layers().Count() - 1; i >= 0; --i) {
      TCustomLayer* L = Canvas.Layers().Items(i);
      // Tag 1 is the photo and -2 a layer that goes with it; captions are kept whatever their Tag.
      if ((L->Tag == 1 || L->Tag == -2) && dynamic_cast<TstrLayer*>(L) == nullptr) Canvas.Layers().Delete(i);
    }
    Params = TIOParamsVals{};
    ImageObjectFileName.clear();
    ImageAngle = 0;
  }
  ControlsToEffects();
  Modified = true;
  UpdateImageAndCaptions();
  UpdateStatusBar();
  UpdateComponents();
}

void TEditSlideForm::ItemDelClick() {
  if (RubLayer == nullptr) return;
  // With a frame present the selection is either a caption or the photo, so anything that is not
  // text takes the photo's path, which asks first.
  if (SelectedText() != nullptr)
    DelTexTsButtonClick();
  else
    DeleteImageButtonClick();
}

QString TEditSlideForm::MacroSlideName() const {
  // A template is not part of the show, so its name comes from TemplateSlide. Index and count
  // below are 0 for the same reason.
  if (InTemplateMode()) return TemplateSlide->Name;
  const TSlide* Slide = FShow.GetSlide(SlideIndex);
  return Slide ? Slide->Name : QString();
}

int TEditSlideForm::MacroSlideIndex() const { return InTemplateMode() ? 0 : SlideIndex; }
int TEditSlideForm::MacroSlideCount() const { return InTemplateMode() ? 0 : FShow.CountSlides(); }

// OriginalText keeps the macros as typed and only CalcText is replaced, so expansion can be
// repeated whenever the photo or slide data change. The layer is not redrawn here.
void TEditSlideForm::UpdateCaptionText(TstrLayer& Layer) {
  Layer.CalcText = ExpandCaptionText(Layer.OriginalText, MacroSlideIndex(), MacroSlideCount(), MacroSlideName(),
                                     ImageObjectFileName, &Params);
}

// To be called whenever a photo appears, goes or is exchanged: the buttons depend on it, and so
// may the text of the captions.
void TEditSlideForm::UpdateImageAndCaptions() {
  const bool HasPhoto = GetImageLayer() != nullptr;
  for (QWidget* W : {static_cast<QWidget*>(StretchButton), static_cast<QWidget*>(CenterImageButton),
                     static_cast<QWidget*>(DeleteImageButton)})
    W->setEnabled(HasPhoto);
  for (QToolButton* B : PlaceButtons) B->setEnabled(HasPhoto);
  ButtonReplaceImage->setText(HasPhoto ? CAPTION_EDIT_REP_IMAGE : CAPTION_EDIT_ADD_IMAGE);
  ButtonReplaceImage->setToolTip(HasPhoto ? CAPTION_EDIT_REP_IMAGE_HINT : CAPTION_EDIT_ADD_IMAGE_HINT);
  for (int i = 0; i < Canvas.Layers().Count(); ++i) {
    auto* Text = dynamic_cast<TstrLayer*>(Canvas.Layers().Items(i));
    if (Text == nullptr) continue;
    TRvRubberbandLayer* Band = RubLayer && RubLayer->ChildLayer() == Text ? RubLayer : nullptr;
    // The frame lets go of its caption while that is redrawn and resized, and takes it back
    // afterwards.
    if (Band) Band->SetChildLayer(nullptr);
    UpdateCaptionText(*Text);
    Text->draw();
    const TFloatRect R = Text->Location();
    // The top left corner stays, and the size is taken from the drawing just made: with Left 100
    // and w 240 the right edge lands at 340.
    Text->SetLocation(FloatRect(R.Left, R.Top, R.Left + float(Text->w), R.Top + float(Text->h)));
    if (Band) Band->SetChildLayer(Text);
  }
  NoteClippedCaptions();
}

void TEditSlideForm::NoteClippedCaptions() {
  // Worked out anew over all captions, so the note disappears as soon as the last clipped one
  // fits.
  bool Clipped = false;
  for (int i = 0; i < Canvas.Layers().Count(); ++i)
    if (auto* Text = dynamic_cast<TstrLayer*>(Canvas.Layers().Items(i)); Text && Text->Clipped()) Clipped = true;
  // A line that stays while it holds, rather than a message at every keystroke.
  StatusNote->setText(Clipped ? MSG_CAPTION_CLIPPED : QString());
}

// Window events ---------------------------------------------------------------------------------

void TEditSlideForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The view gets its real size only when the dialog is laid out for showing, so a zoom worked out
  // earlier has to be repeated.
  ComboBox1Change();
}

void TEditSlideForm::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // A resize can arrive before the widgets exist, so it is passed over until FBuilt is set.
  if (FBuilt) PageControl1Change();
}

// Watches several widgets for resizing, loss of focus and clicks. Events go on to their widget as
// usual, except for a press on a picture box.
bool TEditSlideForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (!FBuilt) return QDialog::eventFilter(Watched, Event);
  if ((Watched == Image32 || Watched == Image32->viewport()) && Event->type() == QEvent::Resize) FitCanvasToView();
  if (Watched == PanelTopEditor && Event->type() == QEvent::Resize) PanelTopEditorResize();
  if (Watched == PanelPlayer && Event->type() == QEvent::Resize) PanelPlayerResize();
  if (Event->type() == QEvent::FocusOut) {
    // Leaving the control cancels the update still waiting on its timer.
    if (Watched == EditText || Watched == ConturBar) Timer1->stop();
    if (Watched == AngleBar) Timer2->stop();
  }
  // The two picture boxes take no typing: a click opens their file dialog.
  if ((Watched == PictureFilenameEdit || Watched == PictureFilenameEdit2) &&
      Event->type() == QEvent::MouseButtonPress) {
    const QString File = AskBoxPicture(*static_cast<QLineEdit*>(Watched));
    if (!File.isEmpty()) {
      if (Watched == PictureFilenameEdit)
        PictureFilenameEditAfterDialog(File);
      else
        PictureFilenameEdit2AfterDialog(File);
    }
    // The press is used up even if the file dialog was cancelled, so the box does not react to it
    // as well.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
