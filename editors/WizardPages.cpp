#include "editors/WizardPages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>

#include "app/api/IMainForm.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/ThumbGrid.h"
#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "show/SlideShow.h"

namespace {

constexpr int kPreviewSize = 128;

QImage LoadPreview(const QString& File) {
  if (!QFileInfo(File).isFile()) return {};
  QImageReader Reader(File);
  Reader.setAutoTransform(true);
  const QSize S = Reader.size();
  if (S.isValid()) Reader.setScaledSize(S.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
  return Reader.read();
}

QPushButton* AddButton(QLayout* Layout, const QString& Caption, const char* Name) {
  auto* Button = new QPushButton(Caption);
  Button->setObjectName(QString::fromLatin1(Name));
  Layout->addWidget(Button);
  return Button;
}

QCheckBox* AddCheck(QLayout* Layout, const QString& Caption, const char* Name, bool Checked) {
  auto* Box = new QCheckBox(Caption);
  Box->setObjectName(QString::fromLatin1(Name));
  Box->setChecked(Checked);
  Layout->addWidget(Box);
  return Box;
}

QDoubleSpinBox* AddFadeEdit(QLayout* Layout, const char* Name) {
  auto* Edit = new QDoubleSpinBox;
  Edit->setObjectName(QString::fromLatin1(Name));
  Edit->setRange(1, 100);
  Edit->setSingleStep(0.5);
  Edit->setDecimals(1);
  Edit->setValue(3);
  Layout->addWidget(Edit);
  return Edit;
}

QString DurationText(int64_t Ms) { return FormatDurationMs(Ms, false, true, true); }

}  // namespace

TWizardPages::TWizardPages(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent)
    : QDialog(Parent), FMainForm(MainForm), FShow(Show), FTemplateShow(std::make_unique<TSlideShow>()) {
  auto* Layout = new QVBoxLayout(this);
  LabelPage = new QLabel;
  LabelPage->setObjectName(QStringLiteral("LabelPage"));
  QFont Bold = LabelPage->font();
  Bold.setBold(true);
  LabelPage->setFont(Bold);
  Layout->addWidget(LabelPage);
  FPages = new QStackedWidget;
  FPages->setObjectName(QStringLiteral("PagesWizard"));
  Layout->addWidget(FPages, 1);
  resize(720, 520);
}

TWizardPages::~TWizardPages() {
  ClearTemplates();
  ClosePlayer();
}

void TWizardPages::AddBottomButtons() {
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  ButtonBack = AddButton(Row, CAPTION_WIZ_BACK, "ButtonBack");
  ButtonNext = AddButton(Row, CAPTION_WIZ_NEXT, "ButtonNext");
  ButtonNext->setDefault(true);
  ButtonClose = AddButton(Row, QStringLiteral("Отмена"), "ButtonClose");
  static_cast<QVBoxLayout*>(layout())->addLayout(Row);
  connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] {
    FModalResult = mrCancel;
    done(mrCancel);
  });
}

void TWizardPages::ClosePlayer() {
  if (TBassPlayer* Player = SharedBassPlayer()) Player->Close();
}

void TWizardPages::SetHeader(const QString& Caption) { LabelPage->setText(Caption); }

void TWizardPages::SetNextButton(bool Finish, bool Enabled) {
  ButtonNext->setText(Finish ? CAPTION_WIZ_FINISH : CAPTION_WIZ_NEXT);
  QFont Font = ButtonNext->font();
  Font.setBold(Finish);
  ButtonNext->setFont(Font);
  ButtonNext->setProperty("ModalResult", Finish ? mrOk : mrNone);
  ButtonNext->setEnabled(Enabled);
}

// ---- gallery

QWidget* TWizardPages::MakeTemplatesPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("PageTemplates"));
  auto* Row = new QHBoxLayout(Page);
  ListTemplates1 = new QListWidget;
  ListTemplates1->setObjectName(QStringLiteral("ListTemplates1"));
  ListTemplates1->addItems(WizardTemplateCategories());
  ListTemplates1->setMaximumWidth(180);
  Row->addWidget(ListTemplates1);
  auto* Right = new QStackedWidget;
  ListTemplates2 = new QListWidget;
  ListTemplates2->setObjectName(QStringLiteral("ListTemplates2"));
  ListTemplates2->setIconSize(QSize(kPreviewSize, kPreviewSize));
  PanelInfo1 = new QLabel(QStringLiteral("(Пусто)"));
  PanelInfo1->setObjectName(QStringLiteral("PanelInfo1"));
  PanelInfo1->setAlignment(Qt::AlignCenter);
  auto* Holder = new QWidget;
  auto* Stack = new QVBoxLayout(Holder);
  Stack->setContentsMargins(0, 0, 0, 0);
  Stack->addWidget(ListTemplates2, 1);
  Stack->addWidget(PanelInfo1);
  Right->addWidget(Holder);
  Row->addWidget(Right, 1);
  connect(ListTemplates1, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (!UpdatingComponents && Row >= 0) ListTemplates1Click(Row);
  });
  connect(ListTemplates2, &QListWidget::currentRowChanged, this, [this] {
    if (!UpdatingComponents) ListTemplates2Click();
  });
  connect(ListTemplates2, &QListWidget::itemDoubleClicked, this, [this] { ButtonNextClick(); });
  return Page;
}

void TWizardPages::ListTemplates1Click(int Category) {
  TWaitCursor Wait;
  FillTemplates(Category);
  if (ListTemplates2->isVisible()) ListTemplates2->setFocus();
}

void TWizardPages::ClearTemplates() {
  FTemplatesPreview.clear();
  FTemplates.clear();
  FTemplatesInfo.clear();
}

void TWizardPages::FillTemplates(int Category) {
  ClearTemplates();
  const TAppDataManager UserData(RegistryProductName);
  FTemplates = FindWizardTemplates(UserData.ApplicationDataPath(), Category);
  for (const QString& File : FTemplates) {
    const QString Folder = QFileInfo(File).absolutePath() + QLatin1Char('/');
    TInfoTemplate Info;
    ReadTemplateInfo(Folder, Info);
    FTemplatesInfo.push_back(Info);
    FTemplatesPreview.push_back(LoadPreview(Folder + QLatin1String(kShowTemplatePreviewFile)));
  }
  const bool Was = UpdatingComponents;
  UpdatingComponents = true;
  ListTemplates2->clear();
  for (size_t i = 0; i < FTemplatesInfo.size(); ++i) {
    auto* Item = new QListWidgetItem(FTemplatesInfo[i].Name + QStringLiteral("\n") + CAPTION_WIZ_INFOSTR1 +
                                     QLatin1Char(' ') + FTemplatesInfo[i].InfoStr1 + QStringLiteral("\n") +
                                     CAPTION_WIZ_INFOSTR2 + QLatin1Char(' ') + FTemplatesInfo[i].InfoStr2);
    QImage Picture = FTemplatesPreview[i];
    if (Picture.isNull()) {
      // No preview: a black picture box.
      Picture = QImage(kPreviewSize, kPreviewSize * 3 / 4, QImage::Format_RGB32);
      Picture.fill(Qt::black);
    }
    Item->setIcon(QIcon(QPixmap::fromImage(Picture)));
    Item->setSizeHint(QSize(0, 82));
    ListTemplates2->addItem(Item);
  }
  if (!FTemplates.isEmpty()) ListTemplates2->setCurrentRow(0);
  UpdatingComponents = Was;
  ListTemplates2Click();
}

void TWizardPages::ListTemplates2Click() {
  const int Row = ListTemplates2->currentRow();
  FActiveTemplate = Row >= 0 && Row < FTemplates.size() ? FTemplates[Row] : QString();
  UpdatePage();
}

// ---- photos

QWidget* TWizardPages::MakeImagesPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("PageImages"));
  auto* Column = new QVBoxLayout(Page);
  auto* Row = new QHBoxLayout;
  ButtonAdd1 = AddButton(Row, QStringLiteral("Добавить фото"), "ButtonAdd1");
  ButtonAdd2 = AddButton(Row, QStringLiteral("Добавить папку"), "ButtonAdd2");
  ButtonDel = AddButton(Row, QStringLiteral("Удалить"), "ButtonDel");
  ButtonClear = AddButton(Row, QStringLiteral("Очистить"), "ButtonClear");
  Row->addStretch(1);
  Column->addLayout(Row);
  FImageBrowser = new TThumbGrid;
  FImageBrowser->setObjectName(QStringLiteral("ImageBrowser"));
  FImageBrowser->SetThumbSize(140, 110);
  FImageBrowser->SetSoftShadow(true);
  Column->addWidget(FImageBrowser, 1);
  BtnPanelAddImg = AddButton(Column, QStringLiteral("Добавить фотографии..."), "BtnPanelAddImg");
  connect(ButtonAdd1, &QPushButton::clicked, this, [this] { ButtonAdd1Click(); });
  connect(BtnPanelAddImg, &QPushButton::clicked, this, [this] { ButtonAdd1Click(); });
  connect(ButtonAdd2, &QPushButton::clicked, this, [this] { ButtonAdd2Click(); });
  connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });
  connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  FImageBrowser->SetMultiSelection(true);
  FImageBrowser->OnImageSelect = [this](TThumbGrid*, int) { UpdatePage(); };
  FImageBrowser->OnDblClick = [this](TThumbGrid*, int) { ImageBrowserDblClick(); };
  return Page;
}

void TWizardPages::AddPhotos(const QStringList& Files) {
  if (Files.isEmpty()) return;
  BtnPanelAddImg->hide();
  for (const QString& File : Files)
    FImageBrowser->AppendFile(File, QFileInfo(File).fileName(), TThumbCaptionCut::Right, TColor32(0xFFFFFFFF));
  FImageBrowser->ScrollIntoView(FImageBrowser->Count() - 1);
}

void TWizardPages::ButtonAdd1Click() {
  const QStringList Files = UiService().OpenFiles(FMainForm.OpenImageDialog(), QString());
  if (Files.isEmpty()) return;
  AddPhotos(Files);
  UpdatePage();
}

void TWizardPages::ButtonAdd2Click() {
  const QString Folder = BrowseForFolder(FFolderTitle);
  if (Folder.isEmpty()) return;
  const QStringList Files = PicturesInFolder(Folder);
  if (Files.isEmpty())
    ShowMessageBox(MSG_EMPTY_FOLDER, MB_OK | MB_ICONINFORMATION);
  else
    AddPhotos(Files);
  UpdatePage();
}

void TWizardPages::ButtonDelClick() {
  std::vector<TThumbGrid::TItem> Kept;
  for (int i = 0; i < FImageBrowser->Count(); ++i)
    if (!FImageBrowser->IsSelected(i)) Kept.push_back(*FImageBrowser->Item(i));
  FImageBrowser->Clear();
  for (TThumbGrid::TItem& Item : Kept) FImageBrowser->AppendItem(std::move(Item));
  UpdatePage();
}

void TWizardPages::ButtonClearClick() {
  if (ShowMessageBox(MSG_CLEAR, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  FImageBrowser->Clear();
  UpdatePage();
}

void TWizardPages::ImageBrowserDblClick() {
  if (FImageBrowser->Count() == 0) ButtonAdd1Click();
}

int TWizardPages::PhotoCount() const { return FImageBrowser->Count(); }

QStringList TWizardPages::Photos() const {
  QStringList Files;
  for (int i = 0; i < FImageBrowser->Count(); ++i) Files.append(FImageBrowser->FileOf(i));
  return Files;
}

void TWizardPages::UpdatePhotoButtons() {
  const bool Any = FImageBrowser->Count() > 0;
  ButtonDel->setEnabled(FImageBrowser->SelectedCount() > 0);
  ButtonClear->setEnabled(Any);
  BtnPanelAddImg->setVisible(!Any);
}

// ---- music

QWidget* TWizardPages::MakeMusicPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("PageMusic"));
  auto* Column = new QVBoxLayout(Page);
  auto* Row = new QHBoxLayout;
  ButtonAddMusic1 = AddButton(Row, QStringLiteral("Добавить музыку"), "ButtonAddMusic1");
  ButtonDeleteMusic = AddButton(Row, QStringLiteral("Удалить музыку"), "ButtonDeleteMusic");
  ButtonClearMusic = AddButton(Row, QStringLiteral("Очистить музыку"), "ButtonClearMusic");
  Row->addStretch(1);
  Column->addLayout(Row);
  ListBoxMusic = new QListWidget;
  ListBoxMusic->setObjectName(QStringLiteral("ListBoxMusic"));
  Column->addWidget(ListBoxMusic, 1);
  ButtonAddMusic = AddButton(Column, QStringLiteral("Добавить музыкальный файл..."), "ButtonAddMusic");
  LabelTime1 = new QLabel;
  LabelTime2 = new QLabel;
  Column->addWidget(LabelTime1);
  Column->addWidget(LabelTime2);
  ButtonMusicSync = AddButton(Column, QStringLiteral("Синхронизировать"), "ButtonMusicSync");
  ButtonMusicSync->setEnabled(false);
  auto* Modes = new QHBoxLayout;
  CheckRandom = AddCheck(Modes, QStringLiteral("Случайный порядок"), "CheckRandom", false);
  CheckRepeat = AddCheck(Modes, QStringLiteral("Повтор музыки"), "CheckRepeat", false);
  CheckReplay =
      AddCheck(Modes, QStringLiteral("Воспроизводить музыку сначала при повторном показе"), "CheckReplay", false);
  Column->addLayout(Modes);
  auto* Fades = new QHBoxLayout;
  CheckFaders = AddCheck(Fades, QStringLiteral("Эффекты появления/затухания"), "CheckFaders", true);
  Fades->addWidget(new QLabel(QStringLiteral("Время появления:")));
  EditFader1 = AddFadeEdit(Fades, "EditFader1");
  Fades->addWidget(new QLabel(QStringLiteral("Время затухания:")));
  EditFader2 = AddFadeEdit(Fades, "EditFader2");
  Column->addLayout(Fades);
  for (QDoubleSpinBox* Edit : {EditFader1, EditFader2})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, [this] { CheckFaders->setChecked(true); });
  connect(ButtonAddMusic1, &QPushButton::clicked, this, [this] { ButtonAddMusic1Click(); });
  connect(ButtonAddMusic, &QPushButton::clicked, this, [this] { ButtonAddMusic1Click(); });
  connect(ButtonDeleteMusic, &QPushButton::clicked, this, [this] { ButtonDeleteMusicClick(); });
  connect(ButtonClearMusic, &QPushButton::clicked, this, [this] { ButtonClearMusicClick(); });
  connect(ButtonMusicSync, &QPushButton::clicked, this, [this] { ButtonMusicSyncClick(); });
  connect(ListBoxMusic, &QListWidget::currentRowChanged, this, [this] { UpdateMusicTime(); });
  UpdateMusicTime();
  return Page;
}

void TWizardPages::AddMusicTrack(const TSoundParams& Track) {
  FTracks.push_back(Track);
  ListBoxMusic->addItem(QFileInfo(Track.FileName).fileName() + QStringLiteral("  ") +
                        DurationText(Track.CutEnd - Track.CutBegin));
  UpdateMusicTime();
}

void TWizardPages::ButtonAddMusic1Click() {
  const TFileDialogSpec Dialog{QStringLiteral("OpenMusicDialog"),
                               CAPTION_MUS_FILTER + QStringLiteral("|*.mp3;*.wma;*.wav;*.wave"),
                               QStringLiteral("mp3"),
                               true,
                               false,
                               QString()};
  const QStringList Files = UiService().OpenFiles(Dialog, QString());
  TBassPlayer* Player = SharedBassPlayer();
  QStringList Refused;
  for (const QString& File : Files) {
    int64_t Length = 0;
    if (Player) {
      Player->Close();
      Player->SetFileName(File);
      if (Player->Open() != 0) Length = Player->Length();
      Player->Close();
    }
    if (Length <= 0) {
      Refused.append(QFileInfo(File).fileName());
      continue;
    }
    AddMusicTrack(TSoundParams{File, Length, 0, Length});
  }
  if (!Refused.isEmpty())
    ShowMessageBox(QStringLiteral("Некоторые файлы не добавлены, возможно они имеют неверный формат.\r\n\r\n") +
                       Refused.join(QStringLiteral("\r\n")),
                   MB_OK | MB_ICONINFORMATION);
}

void TWizardPages::ButtonDeleteMusicClick() {
  const int Row = ListBoxMusic->currentRow();
  if (Row < 0 || Row >= int(FTracks.size())) return;
  if (FCloseMusicOnEdit) ClosePlayer();
  FTracks.erase(FTracks.begin() + Row);
  delete ListBoxMusic->takeItem(Row);
  UpdateMusicTime();
}

void TWizardPages::ButtonClearMusicClick() {
  if (FTracks.empty()) return;
  if (ShowMessageBox(QStringLiteral("Очистить список музыки?"), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (FCloseMusicOnEdit) ClosePlayer();
  FTracks.clear();
  ListBoxMusic->clear();
  UpdateMusicTime();
}

void TWizardPages::ButtonMusicSyncClick() {
  FSyncMusic = true;
  UpdateMusicTime();
}

void TWizardPages::UpdateMusicTime() {
  const int64_t Music = WizardMusicTotal(FTracks);
  const int64_t ShowTime = FTemplateShow->GetDurationShow(-1);
  LabelTime1->setText(CAPTION_DURATION_MUSIC + QLatin1Char(' ') + DurationText(Music));
  LabelTime2->setText(CAPTION_DURATION_SHOW + QLatin1Char(' ') + DurationText(FSyncMusic ? Music : ShowTime));
  ButtonMusicSync->setEnabled(Music > 0 && ShowTime > 0);
  const int Row = ListBoxMusic->currentRow();
  ButtonAddMusic->setVisible(FTracks.empty());
  ButtonDeleteMusic->setEnabled(Row >= 0);
  ButtonClearMusic->setEnabled(!FTracks.empty());
}

TWizardMusic TWizardPages::MusicSettings() const {
  TWizardMusic Music;
  Music.RandomMusic = CheckRandom->isChecked();
  Music.RepeatMusic = CheckRepeat->isChecked();
  Music.BeginPlayMusic = CheckReplay->isChecked();
  Music.FaderEnabled = CheckFaders->isChecked();
  Music.FaderIn = EditFader1->value();
  Music.FaderOut = EditFader2->value();
  Music.SyncMusic = FSyncMusic;
  Music.Tracks = FTracks;
  return Music;
}

// ---- building

bool TWizardPages::BuildFromPhotos(bool KeepProportion, const std::function<void(const QStringList&)>& Fill) {
  TWaitCursor Wait;
  try {
    const QStringList Files = Photos();
    if (!FActiveTemplate.isEmpty() && QFileInfo(FActiveTemplate).isFile())
      return ApplyShowTemplate(*FTemplateShow, FActiveTemplate, Files);
    FTemplateShow->NewProject();
    if (KeepProportion) FTemplateShow->SetScreenProportion(FShow.ScreenProportion);
    Fill(Files);
    return true;
  } catch (const std::exception& E) {
    ShowMessageBox(WizardErrorText(E), MB_OK | MB_ICONINFORMATION);
    return false;
  }
}

bool TWizardPages::LeavePhotoPage(int MusicPage) {
  if (!BuildTemporaryShow()) return false;
  UpdateMusicTime();
  if (TBassPlayer* Player = SharedBassPlayer(); Player && !Player->IsBassLoaded()) Player->Init();
  FPages->setCurrentIndex(MusicPage);
  ListBoxMusic->setFocus();
  return true;
}

void TWizardPages::FinishShow() {
  TWaitCursor Wait;
  FModalResult = mrOk;
  const THandOverResult Result = HandOverShow(*FTemplateShow, FShow, FMainForm, MusicSettings());
  if (Result != THandOverResult::Loaded) {
    FModalResult = mrNone;
    return;
  }
  done(mrOk);
}
