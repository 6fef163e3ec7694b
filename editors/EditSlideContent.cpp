// The slide editor's captions ("Текст"), its background group, the slide thumbnail and the
// layout of the editor area.
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/FontsBox.h"
#include "controls/RVShape.h"
#include "editors/CaptionTools.h"
#include "editors/EditSlideForm.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "show/Clipboard.h"
#include "show/ShowBitmaps.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

// Builds the caption page from top to bottom and connects each control to its handler. Most
// connections use clicked, textEdited or activated, which setting a value from code does not emit.
// The two sliders use valueChanged, which code does trigger, so their handlers rely on
// UpdatingComponents and BarMoving to tell a user's move from a refresh.
void TEditSlideForm::BuildTextTab() {
  auto* Box = new QVBoxLayout(TabText);
  auto* TopRow = new QHBoxLayout;
  AddTexTsButton = new QPushButton(QStringLiteral("Добавить текст"), TabText);
  AddTexTsButton->setObjectName(QStringLiteral("AddTexTsButton"));
  AddTexTsButton->setToolTip(QStringLiteral("Добавление текста на слайд"));
  DelTexTsButton = new QPushButton(QStringLiteral("Удалить"), TabText);
  DelTexTsButton->setObjectName(QStringLiteral("DelTexTsButton"));
  DelTexTsButton->setToolTip(QStringLiteral("Удаление выделенного текста"));
  ButtonCopy = new QPushButton(QStringLiteral("Копировать"), TabText);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  ButtonCopy->setToolTip(QStringLiteral("Копировать слой текста"));
  ButtonPaste = new QPushButton(QStringLiteral("Вставить"), TabText);
  ButtonPaste->setObjectName(QStringLiteral("ButtonPaste"));
  ButtonPaste->setToolTip(QStringLiteral("Вставить слой текста"));
  connect(AddTexTsButton, &QPushButton::clicked, this, [this] { AddTexTsButtonClick(); });
  connect(DelTexTsButton, &QPushButton::clicked, this, [this] { DelTexTsButtonClick(); });
  connect(ButtonCopy, &QPushButton::clicked, this, [this] { ItemCopyClick(); });
  connect(ButtonPaste, &QPushButton::clicked, this, [this] { ItemPasteClick(); });
  for (QPushButton* B : {AddTexTsButton, DelTexTsButton, ButtonCopy, ButtonPaste}) TopRow->addWidget(B);
  Box->addLayout(TopRow);

  // "Текст".
  GroupText = new QGroupBox(QStringLiteral("Текст"), TabText);
  GroupText->setObjectName(QStringLiteral("GroupText"));
  auto* TextGrid = new QGridLayout(GroupText);
  // Makes one tool button of the text group; a null Hint leaves it without a tooltip, and Toggle
  // makes it hold a pressed state.
  auto Tool = [this](const char* Name, const QString& Caption, const char16_t* Hint, bool Toggle) {
    auto* B = new QToolButton(GroupText);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(Caption);
    if (Hint) B->setToolTip(QString::fromUtf16(Hint));
    B->setCheckable(Toggle);
    return B;
  };
  TexTsButton1 = Tool("TexTsButton1", QStringLiteral("A+"), u"Увеличить размер текста", false);
  TexTsButton2 = Tool("TexTsButton2", QStringLiteral("A-"), u"Уменьшить размер текста", false);
  BoldBtn = Tool("BoldBtn", QStringLiteral("Ж"), nullptr, true);
  ItalicBtn = Tool("ItalicBtn", QStringLiteral("К"), nullptr, true);
  const char16_t* AlignCaptions[4] = {u"⇤", u"↔", u"⇥", u"✥"};
  for (int i = 0; i < 4; ++i) {
    // The temporary byte array lives until the end of this full expression, so the name pointer
    // stays valid during the call.
    AlignBtns[i] = Tool(QStringLiteral("Align%1Btn").arg(i + 1).toLatin1().constData(),
                        QString::fromUtf16(AlignCaptions[i]), nullptr, true);
    // Only the four alignment buttons are auto-exclusive, so bold and italic, which share their
    // parent, can still be pressed independently.
    AlignBtns[i]->setAutoExclusive(true);
    // AlignBtnClick counts from 1, while the array counts from 0.
    connect(AlignBtns[i], &QToolButton::clicked, this, [this, i] { AlignBtnClick(i + 1); });
  }
  connect(TexTsButton1, &QToolButton::clicked, this, [this] { TexTsButton1Click(); });
  connect(TexTsButton2, &QToolButton::clicked, this, [this] { TexTsButton2Click(); });
  connect(BoldBtn, &QToolButton::clicked, this, [this] { BoldBtnClick(); });
  connect(ItalicBtn, &QToolButton::clicked, this, [this] { ItalicBtnClick(); });
  auto* Styles = new QHBoxLayout;
  for (QToolButton* B : {TexTsButton1, TexTsButton2, BoldBtn, ItalicBtn}) Styles->addWidget(B);
  for (QToolButton* B : AlignBtns) Styles->addWidget(B);
  Styles->addStretch();
  TextGrid->addLayout(Styles, 0, 0, 1, 2);
  EditText = new QLineEdit(GroupText);
  EditText->setObjectName(QStringLiteral("EditText"));
  EditText->installEventFilter(this);
  connect(EditText, &QLineEdit::textEdited, this, [this] { EditTextChange(); });
  TextGrid->addWidget(EditText, 1, 0, 1, 2);
  AutoTextPasteButton = new QPushButton(QStringLiteral("Спец. вставка"), GroupText);
  AutoTextPasteButton->setObjectName(QStringLiteral("AutoTextPasteButton"));
  ShadowBox = new QCheckBox(QStringLiteral("Показывать тень"), GroupText);
  ShadowBox->setObjectName(QStringLiteral("ShadowBox"));
  connect(ShadowBox, &QCheckBox::clicked, this, [this] { ShadowBoxClick(); });
  TextGrid->addWidget(AutoTextPasteButton, 2, 0);
  TextGrid->addWidget(ShadowBox, 2, 1);
  FontsBox = new TFontsBox(GroupText, EditorFonts());
  FontsBox->setObjectName(QStringLiteral("FontsBox"));
  FontsBox->SetShowRussiansCaption(false);
  // MatchFixedString ignores case, and EditorFonts adds Arial to the source when the system list
  // lacks it.
  const int Arial = FontsBox->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
  FontsBox->setCurrentIndex(Arial);
  connect(FontsBox, &QComboBox::activated, this, [this] { FontBoxChange(); });
  TextGrid->addWidget(FontsBox, 3, 0, 1, 2);
  Box->addWidget(GroupText);

  // The caption-macro menu.
  TexTsLabelsMenu = BuildCaptionMacroMenu(this, [this](int Row) { LabelPasteClick(Row); });
  connect(AutoTextPasteButton, &QPushButton::clicked, this, [this] {
    TexTsLabelsMenu->popup(AutoTextPasteButton->mapToGlobal(QPoint(0, AutoTextPasteButton->height())));
  });

  // "Заливка".
  auto* GroupFill = new QGroupBox(QStringLiteral("Заливка"), TabText);
  GroupFill->setObjectName(QStringLiteral("GroupFill"));
  auto* Fill = new QGridLayout(GroupFill);
  RadioButton4 = new QRadioButton(QStringLiteral("Заливка цветом"), GroupFill);
  RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
  RadioButton5 = new QRadioButton(QStringLiteral("Градиент"), GroupFill);
  RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
  RadioButton6 = new QRadioButton(QStringLiteral("Фоновое изображение"), GroupFill);
  RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
  // The three fill choices share one handler, which reads the buttons to find out which is
  // checked.
  for (QRadioButton* R : {RadioButton4, RadioButton5, RadioButton6})
    connect(R, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
  TextShape = new TRVShape(GroupFill);
  TextShape->setObjectName(QStringLiteral("TextShape"));
  TextShape->setMinimumSize(120, 21);
  TextShape->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { TextShapeMouseDown(); };
  PictureFilenameEdit2 = new QLineEdit(GroupFill);
  PictureFilenameEdit2->setObjectName(QStringLiteral("PictureFilenameEdit2"));
  // The name cannot be typed; PictureFilenameEdit2AfterDialog fills it once a picture has loaded.
  PictureFilenameEdit2->setReadOnly(true);
  PictureFilenameEdit2->installEventFilter(this);
  GradientBox = new QComboBox(GroupFill);
  GradientBox->setObjectName(QStringLiteral("GradientBox"));
  FillGradientBox(*GradientBox);
  connect(GradientBox, &QComboBox::activated, this, [this] { GradientBoxChange(); });
  Fill->addWidget(RadioButton4, 0, 0);
  Fill->addWidget(RadioButton5, 1, 0);
  Fill->addWidget(RadioButton6, 2, 0);
  Fill->addWidget(TextShape, 0, 1);
  Fill->addWidget(GradientBox, 1, 1);
  Fill->addWidget(PictureFilenameEdit2, 2, 1);
  Box->addWidget(GroupFill);

  // "Дополнительно".
  auto* GroupMore = new QGroupBox(QStringLiteral("Дополнительно"), TabText);
  GroupMore->setObjectName(QStringLiteral("GroupMore"));
  auto* More = new QGridLayout(GroupMore);
  ConturCheckBox = new QCheckBox(QStringLiteral("Рисовать контур"), GroupMore);
  ConturCheckBox->setObjectName(QStringLiteral("ConturCheckBox"));
  connect(ConturCheckBox, &QCheckBox::clicked, this, [this] { ConturCheckBoxClick(); });
  ConturLabel1 = new QLabel(QStringLiteral("Цвет:"), GroupMore);
  ConturLabel1->setObjectName(QStringLiteral("ConturLabel1"));
  ConturShape = new TRVShape(GroupMore);
  ConturShape->setObjectName(QStringLiteral("ConturShape"));
  ConturShape->setMinimumSize(60, 21);
  ConturShape->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { ConturShapeMouseDown(); };
  ConturLabel2 = new QLabel(QStringLiteral("Толщина линии:"), GroupMore);
  ConturLabel2->setObjectName(QStringLiteral("ConturLabel2"));
  ConturBar = new QSlider(Qt::Horizontal, GroupMore);
  ConturBar->setObjectName(QStringLiteral("ConturBar"));
  // Setting this range moves the slider from its initial 0 to 1, so it comes before the connection
  // and does not reach ConturBarChange.
  ConturBar->setRange(1, 6);
  connect(ConturBar, &QSlider::valueChanged, this, [this] { ConturBarChange(); });
  ConturBar->installEventFilter(this);
  Label3 = new QLabel(QStringLiteral("Поворот:"), GroupMore);
  Label3->setObjectName(QStringLiteral("Label3"));
  AngleBar = new QSlider(Qt::Horizontal, GroupMore);
  AngleBar->setObjectName(QStringLiteral("AngleBar"));
  AngleBar->setRange(-180, 180);
  connect(AngleBar, &QSlider::valueChanged, this, [this] { AngleBarChange(); });
  AngleBar->installEventFilter(this);
  AngleLabel = new QLabel(QStringLiteral("0°"), GroupMore);
  AngleLabel->setObjectName(QStringLiteral("AngleLabel"));
  AngleButton = new QPushButton(QStringLiteral("Сброс"), GroupMore);
  AngleButton->setObjectName(QStringLiteral("AngleButton"));
  connect(AngleButton, &QPushButton::clicked, this, [this] { AngleButtonClick(); });
  More->addWidget(ConturCheckBox, 0, 0, 1, 2);
  More->addWidget(ConturLabel1, 1, 0);
  More->addWidget(ConturShape, 1, 1);
  More->addWidget(ConturLabel2, 2, 0);
  More->addWidget(ConturBar, 2, 1);
  More->addWidget(Label3, 3, 0);
  More->addWidget(AngleBar, 3, 1);
  More->addWidget(AngleLabel, 3, 2);
  More->addWidget(AngleButton, 4, 1);
  Box->addWidget(GroupMore);
  Box->addStretch();
}

// Captions --------------------------------------------------------------------------------------

void TEditSlideForm::UpdateComponents() {
  // While this is set, handlers triggered by the assignments below do not write back into the
  // caption or ask about auto-text. Every return from this method has to clear it, or later edits
  // would be ignored.
  UpdatingComponents = true;
  TstrLayer* Text = SelectedText();
  const bool On = Text != nullptr;
  for (QWidget* W : std::initializer_list<QWidget*>{
           FontsBox,     TexTsButton1, TexTsButton2, DelTexTsButton, BoldBtn,        ItalicBtn,
           AlignBtns[0], AlignBtns[1], AlignBtns[2], AlignBtns[3],   ShadowBox,      AutoTextPasteButton,
           EditText,     RadioButton4, RadioButton5, RadioButton6,   GradientBox,    PictureFilenameEdit2,
           TextShape,    AngleLabel,   AngleBar,     AngleButton,    ConturCheckBox, ConturLabel1,
           ConturLabel2, ConturShape,  ConturBar,    Label3})
    W->setEnabled(On);
  ButtonCopy->setEnabled(On);
  ItemCopy->setEnabled(On);
  ItemCut->setEnabled(On);
  // Deleting depends on the selection frame rather than on a caption, unlike copying and cutting.
  ItemDel->setEnabled(RubLayer != nullptr);
  // Pasting depends on copied text, not on a selection, so it can be enabled while the caption
  // controls are disabled.
  const bool CanPaste = !CopiedTextLayerText.isEmpty();
  ButtonPaste->setEnabled(CanPaste);
  ItemPaste->setEnabled(CanPaste);
  const bool HasPhoto = GetImageLayer() != nullptr;
  PageControl1->setTabVisible(2, HasPhoto);
  // The page is left before the user can be stranded on a tab that has just been hidden.
  if (!HasPhoto && PageControl1->currentIndex() == 2) PageControl1->setCurrentIndex(0);
  ItemAddImage->setText(ButtonReplaceImage->toolTip());
  // Without a caption only the text box is emptied; the other controls keep their last values but
  // are disabled.
  if (!On) {
    EditText->clear();
    UpdatingComponents = false;
    return;
  }
  // A font missing from the list is shown as Arial, but the caption's own FontName is left as it
  // is.
  int Row = FontsBox->findText(Text->FontName, Qt::MatchFixedString);
  if (Row < 0) Row = FontsBox->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
  FontsBox->setCurrentIndex(Row);
  BoldBtn->setChecked(Text->style.Contains(TFontStyle::fsBold));
  ItalicBtn->setChecked(Text->style.Contains(TFontStyle::fsItalic));
  EditText->setText(Text->OriginalText);
  switch (Text->AlignHor) {
    case TAlignH::aLeft:
      AlignBtns[0]->setChecked(true);
      break;
    case TAlignH::aCenter:
      AlignBtns[1]->setChecked(true);
      break;
    case TAlignH::aRight:
      AlignBtns[2]->setChecked(true);
      break;
    case TAlignH::aJustify:
      AlignBtns[3]->setChecked(true);
      break;
  }
  ShadowBox->setChecked(Text->isshadow);
  // The slider runs opposite to the layer's angle: an Angle of 30 is shown as -30. Timer2Timer
  // applies the same negation on the way back.
  AngleBar->setValue(-Text->Angle);
  // The label is set here too because AngleBarChange returns at once while BarMoving is set, which
  // is the case when a refused auto-text edit rolls the slider back.
  AngleLabel->setText(QString::number(AngleBar->value()) + QStringLiteral("°"));
  TextShape->SetBrushColor(ColorFromColor32(Text->BackColor));
  // The index is limited for display only; the layer's GradIndex is not corrected.
  GradientBox->setCurrentIndex(std::clamp(Text->GradIndex, 0, kGradientPresetRows - 1));
  PictureFilenameEdit2->setText(Text->TextureName);
  ConturShape->SetBrushColor(ColorFromColor32(Text->CnColor));
  // The slider holds whole numbers, so a thickness of 2.4 is shown as 2. Timer1Timer rounds the
  // same way when it looks for a change.
  ConturBar->setValue(Round(Text->cnThick));
  ConturCheckBox->setChecked(Text->Iscontur);
  QRadioButton* Fills[3] = {RadioButton4, RadioButton5, RadioButton6};
  Fills[std::clamp(int(Text->BackGround), 0, 2)]->setChecked(true);
  // Called with UpdatingComponents still set, so it only shows the control that belongs to the
  // checked fill and leaves the layer alone.
  RadioButton4Click();
  UpdatingComponents = false;
}

// Gatekeeper for edits to a caption with Tag 2, the mark of auto-text. Yes clears the mark, so the
// question is not repeated for that caption. No and Cancel both refuse, and UpdateComponents then
// puts the layer's values back into the controls. Callers must ask before they change the layer,
// since nothing here undoes a change already made to it.
bool TEditSlideForm::ConfirmAutoTextEdit(TstrLayer* Layer) {
  if (Layer == nullptr || Layer->Tag != 2 || UpdatingComponents) return true;
  if (ShowMessageBox(MSG_EDIT_AUTOTEXT_1 + QLatin1Char('\n') + MSG_EDIT_AUTOTEXT_2, MB_YESNOCANCEL | MB_ICONQUESTION) ==
      IDYES) {
    Layer->Tag = 0;
    return true;
  }
  UpdateComponents();
  return false;
}

// Repaints the caption after a property change, keeping its top left corner and taking the new
// size from draw(). A caption at 100 whose new width is 240 then spans 100 to 340.
void TEditSlideForm::RedrawSelectedText() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr) return;
  // The frame is hidden and detached while the layer changes size, and attached again only when
  // the final location is set.
  RubLayer->SetVisible(false);
  RubLayer->SetChildLayer(nullptr);
  const TFloatRect Old = Text->Location();
  Text->draw();
  Text->SetLocation(FloatRect(Old.Left, Old.Top, Old.Left + float(Text->w), Old.Top + float(Text->h)));
  RubLayer->SetChildLayer(Text);
  RubLayer->SetVisible(true);
  NoteClippedCaptions();
}

void TEditSlideForm::AddTexTsButtonClick() {
  auto* Text = Canvas.Layers().Add<TstrLayer>();
  Text->AlignHor = TAlignH::aCenter;
  Text->OriginalText = CAPTION_TEXT_DEF;
  // Both texts start out equal because this path draws directly, without going through
  // UpdateCaptionText.
  Text->CalcText = CAPTION_TEXT_DEF;
  Text->FontName = FontsBox->currentText().isEmpty() ? QStringLiteral("Arial") : FontsBox->currentText();
  Text->FontHeight = 150;
  Text->BackColor = clWhite32;
  Text->isshadow = false;
  Text->Iscontur = true;
  Text->cnThick = 3;
  Text->CnColor = TColor32(0xFF7F7F7F);
  Text->style = TFontStyles();
  Text->SetScaled(true);
  Text->SetCropped(true);
  Text->Bitmap().Resampler = TResamplerType::rtLinear;
  // Drawing comes before placing because w and h are read from the drawn caption.
  Text->draw();
  // Integer division drops the half pixel: a caption 301 wide on a canvas of 1024 starts at 723 /
  // 2 = 361.
  const int L = (Canvas.Bitmap().Width() - Text->w) / 2, T = (Canvas.Bitmap().Height() - Text->h) / 2;
  Text->SetLocation(FloatRect(float(L), float(T), float(L + Text->w), float(T + Text->h)));
  // A new caption takes the same route as a pasted one to become the current layer.
  Image32MouseDown(Text);
  Modified = true;
}

void TEditSlideForm::DelTexTsButtonClick() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr) return;
  // The frame goes first, so it is not left around a layer that no longer exists.
  RemoveFrame();
  Canvas.Layers().Remove(Text);
  NoteClippedCaptions();
  Modified = true;
  // Run after the removal, so the controls reflect that no caption is selected.
  UpdateComponents();
}

// Reacts to an edit of the text box but does not store the text; Timer1Timer does that after the
// delay. If an auto-text edit is refused, the box already holds the old text again when this
// returns.
void TEditSlideForm::EditTextChange() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  // Typing switches to the fourth alignment, the one that leaves the caption where it stands.
  Text->AlignHor = TAlignH::aJustify;
  AlignBtns[3]->setChecked(true);
  Timer1->start();
}

void TEditSlideForm::Timer1Timer() {
  Timer1->stop();
  TstrLayer* Text = SelectedText();
  if (Text == nullptr) return;
  // This timer serves both the text box and the outline slider, so it gives up only when neither
  // differs from the layer.
  if (EditText->text() == Text->OriginalText && ConturBar->value() == Round(Text->cnThick)) return;
  // ConturBarChange has already checked the box when the slider was moved, so a new thickness also
  // turns the outline on here.
  Text->Iscontur = ConturCheckBox->isChecked();
  Text->cnThick = float(ConturBar->value());
  Text->OriginalText = EditText->text();
  // The derived text is refreshed from the new OriginalText before the redraw uses it.
  UpdateCaptionText(*Text);
  Modified = true;
  RedrawSelectedText();
}

void TEditSlideForm::FontBoxChange() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  Text->FontName = FontsBox->currentIndex() >= 0 ? FontsBox->currentText() : QStringLiteral("Arial");
  Text->AlignHor = TAlignH::aJustify;
  // Shows the alignment that was just changed along with the font. The layer is written first,
  // since this call copies the layer into the controls.
  UpdateComponents();
  Modified = true;
  // The layer timer is shared with effect changes; this flag tells UpdateLayerTimerTimer that a
  // caption redraw is due.
  PendingCaptionRedraw = true;
  UpdateLayerTimer->start();
}

// Common path for edits that show at once: check the selection, get consent for auto-text, apply
// Change, mark the slide modified and redraw. Change runs at most once, before this returns, so it
// may capture the caller's locals by reference.
void TEditSlideForm::ChangeSelectedText(const std::function<void(TstrLayer&)>& Change) {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  Change(*Text);
  Modified = true;
  RedrawSelectedText();
}

void TEditSlideForm::ToggleStyle(TFontStyle Style, QToolButton* Button) {
  ChangeSelectedText([&](TstrLayer& Text) {
    if (Text.style.Contains(Style))
      Text.style.Exclude(Style);
    else
      Text.style.Include(Style);
    // The click has already flipped the button, so its state is set from the layer to keep the two
    // in step.
    Button->setChecked(Text.style.Contains(Style));
  });
}

void TEditSlideForm::BoldBtnClick() { ToggleStyle(TFontStyle::fsBold, BoldBtn); }

void TEditSlideForm::ItalicBtnClick() { ToggleStyle(TFontStyle::fsItalic, ItalicBtn); }

// Serves all three fill buttons and has two halves. The first shows the control of the checked
// fill and runs even without a caption; the second writes the fill to the selected caption.
// UpdateComponents uses only the first half, and TextShapeMouseDown calls this to store a new
// colour.
void TEditSlideForm::RadioButton4Click() {
  PictureFilenameEdit2->setVisible(RadioButton6->isChecked());
  TextShape->setVisible(RadioButton4->isChecked());
  GradientBox->setVisible(RadioButton5->isChecked());
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  if (RadioButton4->isChecked()) {
    Text->BackGround = TBackground::bgColor;
    Text->BackColor = Color32FromColor(TextShape->BrushColor());
  } else if (RadioButton5->isChecked()) {
    // Only the kind of fill changes here; the preset number is written by GradientBoxChange.
    Text->BackGround = TBackground::bgGradient;
  } else {
    Text->BackGround = TBackground::bgTexture;
    Text->TextureName = PictureFilenameEdit2->text();
    if (QFileInfo(Text->TextureName).isFile()) {
      TBitmap32 Texture;
      if (show::LoadLimitedPicture(Texture, Text->TextureName)) {
        // The picture is loaded into a local bitmap, so the layer's texture is replaced only after
        // a successful load.
        Text->texture = Texture;
      } else {
        ShowMessageBox(MSG_TEXTURE_NO_LOAD, MB_OK | MB_ICONWARNING);
      }
    } else {
      // With no picture file, a small white tile stands in, so the texture fill has something to
      // paint.
      Text->texture.SetSize(8, 8);
      Text->texture.Clear(clWhite32);
    }
  }
  Modified = true;
  RedrawSelectedText();
}

void TEditSlideForm::TextShapeMouseDown() {
  if (SelectedText() == nullptr) return;
  TColor Color = TextShape->BrushColor();
  if (!UiService().PickColor(Color)) return;
  // The colour goes into the shape first because RadioButton4Click reads it from there.
  TextShape->SetBrushColor(Color);
  RadioButton4Click();
}

void TEditSlideForm::GradientBoxChange() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  // The list position is the preset number, since FillGradientBox adds the presets in order.
  Text->GradIndex = GradientBox->currentIndex();
  Modified = true;
  PendingCaptionRedraw = true;
  UpdateLayerTimer->start();
}

void TEditSlideForm::PictureFilenameEdit2AfterDialog(const QString& File) {
  TstrLayer* Text = SelectedText();
  // Consent is asked last, so a missing file does not raise the auto-text question.
  if (Text == nullptr || UpdatingComponents || !QFileInfo(File).isFile() || !ConfirmAutoTextEdit(Text)) return;
  TBitmap32 Texture;
  if (!show::LoadLimitedPicture(Texture, File)) {
    ShowMessageBox(MSG_TEXTURE_NO_LOAD, MB_OK | MB_ICONWARNING);
    return;  // refused: the box keeps its file
  }
  // The bitmap and its name change together, and only once the picture has loaded.
  Text->texture = Texture;
  Text->TextureName = File;
  PictureFilenameEdit2->setText(File);
  Modified = true;
  RedrawSelectedText();
}

void TEditSlideForm::ShadowBoxClick() {
  ChangeSelectedText([this](TstrLayer& Text) { Text.isshadow = ShadowBox->isChecked(); });
}

// Button is 1 to 4. The first three move the caption across the canvas without redrawing it; the
// fourth keeps its place and redraws it.
void TEditSlideForm::AlignBtnClick(int Button) {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents) return;
  const TFloatRect R = Text->Location();
  // On a canvas 1000 wide, a caption of 300 goes to 10 for left, (1000 - 300) / 2 = 350 for centre
  // and 1000 - 300 - 10 = 690 for right.
  const float W = R.Right - R.Left, CanvasW = float(Canvas.Bitmap().Width());
  float Left = R.Left;
  switch (Button) {
    case 1:
      Text->AlignHor = TAlignH::aLeft;
      Left = 10;
      break;
    case 2:
      Text->AlignHor = TAlignH::aCenter;
      Left = (CanvasW - W) / 2;
      break;
    case 3:
      Text->AlignHor = TAlignH::aRight;
      Left = CanvasW - W - 10;
      break;
    default:
      Text->AlignHor = TAlignH::aJustify;
      break;
  }
  AlignBtns[Button - 1]->setChecked(true);
  Modified = true;
  if (Button == 4) {
    RedrawSelectedText();
    return;
  }
  const TFloatRect New = FloatRect(Left, R.Top, Left + W, R.Bottom);
  // The frame and the caption get the same rectangle, so the frame stays around the text; top and
  // bottom do not change.
  RubLayer->SetLocation(New);
  Text->SetLocation(New);
}

void TEditSlideForm::AngleBarChange() {
  // A refused auto-text edit makes UpdateComponents move the slider back, which fires this handler
  // again; the flag ends that nested call.
  if (BarMoving) return;
  BarMoving = true;
  AngleLabel->setText(QString::number(AngleBar->value()) + QStringLiteral("°"));
  TstrLayer* Text = SelectedText();
  // The turn itself waits for Timer2Timer; only the label follows the slider at once.
  if (Text != nullptr && !UpdatingComponents && ConfirmAutoTextEdit(Text)) Timer2->start();
  BarMoving = false;
}

void TEditSlideForm::Timer2Timer() {
  Timer2->stop();
  TstrLayer* Text = SelectedText();
  // Nothing is redrawn if the slider has returned to the angle the caption already has.
  if (Text == nullptr || -AngleBar->value() == Text->Angle) return;
  const TFloatRect Old = Text->Location();
  // The size is saved before draw(), because turning the text changes w and h.
  const double OldW = Text->w, OldH = Text->h;
  Text->Angle = -AngleBar->value();
  RubLayer->SetVisible(false);
  RubLayer->SetChildLayer(nullptr);
  Text->draw();
  // The centre stays fixed. A caption at 100 with width 200 has its centre at 200; if the turned
  // one is 120 wide, it starts at 100 + 100 - 60 = 140.
  const double L = Old.Left + OldW / 2 - Text->w / 2.0, T = Old.Top + OldH / 2 - Text->h / 2.0;
  Text->SetLocation(FloatRect(float(L), float(T), float(L + Text->w), float(T + Text->h)));
  RubLayer->SetChildLayer(Text);
  RubLayer->SetVisible(true);
  NoteClippedCaptions();
  Modified = true;
}

// Moving the slider emits valueChanged, so the reset takes the same path as a drag; at 0 already,
// nothing happens.
void TEditSlideForm::AngleButtonClick() { AngleBar->setValue(0); }

void TEditSlideForm::ConturShapeMouseDown() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || !ConfirmAutoTextEdit(Text)) return;
  TColor Color = ConturShape->BrushColor();
  if (!UiService().PickColor(Color)) return;
  ConturShape->SetBrushColor(Color);
  // Choosing a colour also turns the outline on. Setting the check from code does not emit
  // clicked, so the layer's flag is set separately below.
  ConturCheckBox->setChecked(true);
  Text->Iscontur = true;
  Text->CnColor = Color32FromColor(Color);
  Modified = true;
  RedrawSelectedText();
}

void TEditSlideForm::ConturCheckBoxClick() {
  ChangeSelectedText([this](TstrLayer& Text) { Text.Iscontur = ConturCheckBox->isChecked(); });
}

// Moving the slider turns the outline on and starts the delay; the thickness is not stored here
// but read from the slider in Timer1Timer.
void TEditSlideForm::ConturBarChange() {
  if (BarMoving) return;
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || UpdatingComponents || !ConfirmAutoTextEdit(Text)) return;
  BarMoving = true;
  ConturCheckBox->setChecked(true);
  Timer1->start();
  BarMoving = false;
}

void TEditSlideForm::TexTsButton1Click() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || !ConfirmAutoTextEdit(Text)) return;
  // Each press changes the height by a tenth, rounded and kept within the layer's limits: 150
  // becomes 165.
  Text->FontHeight = TstrLayer::ClampFontHeight(Round(Text->FontHeight * 1.1));
  Modified = true;
  PendingCaptionRedraw = true;
  UpdateLayerTimer->start();
}

void TEditSlideForm::TexTsButton2Click() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr || !ConfirmAutoTextEdit(Text)) return;
  // Division mirrors the enlarging step, so 165 returns to 150, though rounding can shift other
  // values slightly.
  Text->FontHeight = TstrLayer::ClampFontHeight(Round(Text->FontHeight / 1.1));
  Modified = true;
  PendingCaptionRedraw = true;
  UpdateLayerTimer->start();
}

void TEditSlideForm::UpdateLayerTimerTimer() {
  UpdateLayerTimer->stop();
  OpenGLPlayerFinishOpenGL(false);
  // Waiting events run before the flags are read, so a change they make is included in this pass.
  QApplication::processEvents();
  // Both may be pending: a caption change and an effects change within one delay.
  const bool Caption = PendingCaptionRedraw, Apply = PendingEffectsApply;
  // Both flags are cleared before the work starts, so a request raised during it is not wiped out
  // afterwards.
  PendingCaptionRedraw = false;
  PendingEffectsApply = false;
  if (Caption) RedrawSelectedText();
  if (Apply) ControlsToEffects();
}

void TEditSlideForm::LabelPasteClick(int Row) {
  // A row without a macro leaves the box untouched, so no caption update is started for it.
  if (PasteCaptionMacro(*EditText, Row)) EditTextChange();
}

void TEditSlideForm::ItemCopyClick() {
  TstrLayer* Text = SelectedText();
  if (Text == nullptr) return;
  CopyTextLayerToClipboard(Text);
  // Copying may have made pasting possible, so the paste button and menu item are refreshed.
  UpdateComponents();
}

void TEditSlideForm::ItemCutClick() {
  if (SelectedText() == nullptr) return;
  // The copy must come first, while the caption is still selected.
  ItemCopyClick();
  ItemDelClick();
  Modified = true;
}

void TEditSlideForm::ItemPasteClick() {
  if (CopiedTextLayerText.isEmpty()) return;
  TstrLayer* Text = PasteTextLayerFromClipboard(Canvas.Layers());
  if (Text == nullptr) return;
  // The text is brought up to date before drawing, because the drawn size depends on it.
  UpdateCaptionText(*Text);
  const TFloatRect Old = Text->Location();
  Text->draw();
  // The pasted caption keeps the corner it arrived with, but its size comes from the fresh
  // drawing.
  Text->SetLocation(FloatRect(Old.Left, Old.Top, Old.Left + float(Text->w), Old.Top + float(Text->h)));
  Image32MouseDown(Text);
  NoteClippedCaptions();
  Modified = true;
}

// Background ------------------------------------------------------------------------------------

void TEditSlideForm::RadioButton1Click() {
  // The group is rearranged for the newly checked kind before the background is drawn. Background
  // edits set ModifiedBkgnd, a separate flag from the Modified used for captions.
  LayoutBackgroundGroup();
  ModifiedBkgnd = true;
  DrawBkgnd();
}

// Arranges the background group for the checked kind. Shape2 serves both plain colour and
// gradient, so a colour chosen in one carries over to the other; Shape1 and the style list belong
// to the gradient alone.
void TEditSlideForm::LayoutBackgroundGroup() {
  const bool Colour = RadioButton1->isChecked(), Gradient = RadioButton2->isChecked(),
             Picture = RadioButton3->isChecked();
  if (Colour) {
    // The right edge is the same in both arrangements: 154 + 189 = 343 here and 253 + 90 = 343
    // below.
    Shape2->setGeometry(154, 11, 189, Shape2->height());
  } else {
    Shape1->move(Shape1->x(), 39);
    Shape2->setGeometry(253, 39, 90, Shape2->height());
    GradientStyleBox->move(GradientStyleBox->x(), 69);
  }
  // The picture kind needs a taller group for its own controls.
  GroupBkgnd->setFixedHeight(Picture ? 136 : 110);
  TextureBox->setVisible(Picture);
  PictureFilenameEdit->setVisible(Picture);
  Label16->setVisible(Picture);
  Shape2->setVisible(Colour || Gradient);
  Shape1->setVisible(Gradient);
  GradientStyleBox->setVisible(Gradient);
}

void TEditSlideForm::GradientStyleBoxChange() {
  DrawBkgnd();
  ModifiedBkgnd = true;
}

void TEditSlideForm::Shape1MouseDown() {
  TColor Color = Shape1->BrushColor();
  if (!UiService().PickColor(Color)) return;
  // The shape holds the chosen colour, so it must be set before DrawBkgnd builds the background
  // from the controls. A cancelled picker changes nothing.
  Shape1->SetBrushColor(Color);
  DrawBkgnd();
  ModifiedBkgnd = true;
}

void TEditSlideForm::Shape2MouseDown() {
  TColor Color = Shape2->BrushColor();
  if (!UiService().PickColor(Color)) return;
  Shape2->SetBrushColor(Color);
  DrawBkgnd();
  ModifiedBkgnd = true;
}

void TEditSlideForm::PictureFilenameEditAfterDialog(const QString& File) {
  // An empty name leaves the present picture and the modified flag as they are.
  if (File.isEmpty()) return;
  ModifiedBkgnd = true;
  PictureFilenameEdit->setText(File);
  DrawBkgnd();
}

void TEditSlideForm::DrawBkgnd() {
  if (Canvas.Bitmap().Empty()) return;
  // The background is a temporary object built from the controls and freed on return; the canvas
  // is composed from it without storing it in the show here.
  const std::unique_ptr<TBackgroundObject> Bkgnd = BackgroundFromControls();
  ComposeBackgroundLayer(Canvas, &FShow, nullptr, Bkgnd.get());
}

void TEditSlideForm::CheckBoxThemeClick() {
  // The theme appears both in the thumbnail and over the canvas, so both are renewed.
  PreviewTimer->start();
  UpdateCanvasTheme();
  Modified = true;
}

// Draws the theme into its own canvas-sized bitmap and lays that over the view, leaving the
// slide's bitmap and layers untouched.
void TEditSlideForm::UpdateCanvasTheme() {
  const TBitmap32& Picture = Canvas.Bitmap();
  // The order matters: SetSize comes last, so the overlay bitmap is sized only if a theme is
  // wanted and the canvas has a picture. A failed SetSize counts as no theme.
  const bool Shown = !FShow.ThemeName().isEmpty() && CheckBoxTheme->isChecked() && FShow.Theme.Bitmap() != nullptr &&
                     !Picture.Empty() && CanvasTheme.SetSize(Picture.Width(), Picture.Height());
  if (!Shown) {
    CanvasTheme.Delete();
    Image32->SetOverlay(nullptr);
    return;
  }
  CanvasTheme.DrawMode = TDrawMode::dmBlend;
  FShow.Theme.Draw(CanvasTheme);
  // The selection frame stays above the theme, so a caption under it can still be taken.
  Image32->SetOverlay(&CanvasTheme, [this](const TCustomLayer* L) { return L == RubLayer; });
}

// Thumbnail -------------------------------------------------------------------------------------

void TEditSlideForm::DrawPreviewSlide() { PreviewTimer->start(); }

// Renders the slide for the thumbnail at the canvas's full size: black ground, then the layers,
// then the theme if it is switched on.
void TEditSlideForm::PreviewTimerTimer() {
  PreviewTimer->stop();
  PreviewCanvas.Layers().Clear();
  TBitmap32& Thumb = PreviewCanvas.Bitmap();
  if (!Canvas.Bitmap().Empty() && Thumb.SetSize(Canvas.Bitmap().Width(), Canvas.Bitmap().Height())) {
    Thumb.Clear(clBlack32);
    // The selection frame is one of the canvas layers, so it is hidden while they are painted and
    // shown again only if it was visible before.
    const bool Band = RubLayer != nullptr && RubLayer->Visible();
    if (Band) RubLayer->SetVisible(false);
    Canvas.Layers().PaintAll(Thumb, ViewMapping{});
    if (Band) RubLayer->SetVisible(true);
    show::SetOpaque(Thumb);
    if (!FShow.ThemeName().isEmpty() && CheckBoxTheme->isChecked()) {
      FShow.Theme.Draw(PreviewCanvas);
      Thumb.Clear(clBlack32);
    }
  }
  PreviewImage->BitmapChanged();
  // The buttons are laid out here on the first preview only, because their places follow from the
  // canvas's proportions.
  if (FirstPreview) {
    LayoutPreviewButtons();
    FirstPreview = false;
  }
}

void TEditSlideForm::LayoutPreviewButtons() {
  // The zoom and turn buttons stand in a column at the left; the thumbnail takes the canvas's
  // proportions in the room between that column and the photo buttons, its arrows around it.
  QToolButton *ZoomIn = PlaceButtons[4], *ZoomOut = PlaceButtons[5], *Turn1 = PlaceButtons[6], *Turn2 = PlaceButtons[7];
  for (QToolButton* B : {ZoomIn, ZoomOut}) B->move(4, B->y());
  Turn1->move(4, Turn1->y());
  // The second turn button is aligned with the right edge of the zoom buttons above it.
  Turn2->move(4 + ZoomIn->width() - Turn2->width(), Turn2->y());
  // Width taken on the left by the margin, a zoom button, the left arrow and a gap of 3.
  const int Column = 4 + ZoomIn->width() + PlaceButtons[0]->width() + 3;
  // The column is subtracted on both sides so that the thumbnail can be centred; the minimums keep
  // its room from vanishing in a small window.
  const int RoomW = std::max(40, DeleteImageButton->x() - 2 * Column), RoomH = std::max(30, GroupImage->height() - 90);
  int W = RoomW, H = RoomH;
  if (!Canvas.Bitmap().Empty()) {
    // The smaller ratio makes both sides fit. In a room of 200 x 100, a canvas of 800 x 600 gives
    // min(0.25, 0.167), so the thumbnail is 133 x 100.
    const double K = std::min(double(RoomW) / Canvas.Bitmap().Width(), double(RoomH) / Canvas.Bitmap().Height());
    W = Round(Canvas.Bitmap().Width() * K);
    H = Round(Canvas.Bitmap().Height() * K);
  }
  const int L = (DeleteImageButton->x() - W) / 2, T = (GroupImage->height() - H) / 2;
  PreviewImage->setGeometry(L, T, W, H);
  QToolButton *Left = PlaceButtons[0], *Right = PlaceButtons[1], *Up = PlaceButtons[2], *Down = PlaceButtons[3];
  Left->move(L - 1 - Left->width(), T + (H - Left->height()) / 2);
  Right->move(L + W + 1, Left->y());
  Up->move(L + (W - Up->width()) / 2, T - 1 - Up->height());
  Down->move(Up->x(), T + H + 1);
  // The column is stacked downwards from the thumbnail's top, each button reading the new position
  // of the one before, so these moves must keep their order.
  ZoomIn->move(ZoomIn->x(), T - 4);
  ZoomOut->move(ZoomOut->x(), ZoomIn->y() + ZoomIn->height() + 4);
  Turn1->move(Turn1->x(), ZoomOut->y() + ZoomOut->height() + 4);
  Turn2->move(Turn2->x(), Turn1->y());
}

// Switches the two slide buttons between captions and a narrow form, depending on how far right
// LabelScale stands.
void TEditSlideForm::PanelTopEditorResize() {
  const int X = LabelScale->x();
  // The button's own width records the current form: 164 is wide and 37 is narrow. At X = 400 a
  // narrow button is widened once, and further resizes above 344 do nothing. A width from 38 to
  // 163 passes either test, so the first resize settles it.
  if (X > 344 && NextButton->width() <= 163) {
    NextButton->setText(CAPTION_NEXT_SLIDE);
    BackButton->setText(CAPTION_PREV_SLIDE);
    NextButton->setFixedWidth(164);
    BackButton->setFixedWidth(164);
  } else if (X <= 344 && NextButton->width() >= 38) {
    NextButton->setText(QString());
    BackButton->setText(QString());
    NextButton->setFixedWidth(37);
    BackButton->setFixedWidth(37);
  }
}
