/*
 * Provides the shared body of a wizard dialog: a gallery of show templates, a photo page, a music
 * page and the steps that build and deliver the show. Photos and the chosen template go into
 * FTemplateShow, a temporary project, and the open show is changed only in FinishShow through
 * HandOverShow. Selection and photo changes end in UpdatePage, which refreshes the dialog's state.
 * UpdatingComponents silences the gallery's signals while code changes its lists. The music page
 * must be made before the dialog is destroyed, because the destructor uses its list.
 */
#include "editors/WizardPages.h"

#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>

#include "app/api/EndTrackRoute.h"
#include "app/api/IMainForm.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/ThumbGrid.h"
#include "editors/MusicListWidget.h"
#include "editors/WizardTemplateRows.h"
#include "foundation/AppData.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "show/SlideShow.h"

namespace {

constexpr int kPreviewSize = 128;

// A path that is not a file, or a picture that cannot be decoded, gives a null image, which
// callers may store like any other.
QImage LoadPreview(const QString& File) {
  if (!QFileInfo(File).isFile()) return {};
  QImageReader Reader(File);
  Reader.setAutoTransform(true);
  const QSize S = Reader.size();
  // Scaling is set before reading, so the reader delivers the small image directly: 4000 x 3000
  // becomes 128 x 96. The box is square, so a later turn by the picture's orientation still fits
  // it. When the size is not known in advance, the picture is read at full size.
  if (S.isValid()) Reader.setScaledSize(S.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
  return Reader.read();
}

// The button is made without a parent; Qt gives it one when its layout belongs to a widget, and
// that widget then owns it.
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

QLabel* AddLabel(const QString& Caption, const char* Name) {
  auto* Label = new QLabel(Caption);
  Label->setObjectName(QString::fromLatin1(Name));
  return Label;
}

// A fade time in seconds, 1 to 100 with one decimal, starting at 3 like the defaults of
// TWizardMusic.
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

}  // namespace

// Only the frame is built here: the bold header and the empty page stack. The main form and the
// open show are held by reference and must outlive the dialog.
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
  // Playback stops before the widgets and the player it serves are taken down.
  ClosePlayer();
  // The trimming window reports to the list, and the list borrows the player: in this order.
  FMusicList->SetCutMusicForm(nullptr);
  FCutMusic.reset();
  // Deleted by hand because a child widget would otherwise live until the base class destructor,
  // by which time FOwnPlayer, which the list may be using, is already gone.
  delete FMusicList;
}

// Call it once the pages exist. With templates the gallery is filled with every category; without
// them the dialog starts on FPageWithoutTemplates.
int TWizardPages::ShowModalEx(bool ShowTemplates) {
  FUsingTemplates = ShowTemplates;
  if (ShowTemplates) {
    {
      // The guard keeps the row change from running ListTemplates1Click, which would fill the
      // gallery a second time. Its scope ends before FillTemplates, which sets the flag for
      // itself.
      const TUpdating Updating(UpdatingComponents);
      ListTemplates1->setCurrentRow(0);
    }
    // Ends in ListTemplates2Click and so in UpdatePage, which is why this branch has no call of
    // its own.
    FillTemplates(0);
  } else {
    FPages->setCurrentIndex(FPageWithoutTemplates);
    UpdatePage();
  }
  // While open, a track's end repaints the play and stop marks of this list.
  const TEndTrackRoute Route([this](TBassPlayer*) { RepaintMusicList(); });
  return UiService().RunModal(this);
}

void TWizardPages::AddBottomButtons() {
  auto* Row = new QHBoxLayout;
  Row->addStretch(1);
  ButtonBack = AddButton(Row, CAPTION_WIZ_BACK, "ButtonBack");
  ButtonNext = AddButton(Row, CAPTION_WIZ_NEXT, "ButtonNext");
  ButtonNext->setDefault(true);
  ButtonClose = AddButton(Row, QStringLiteral("Отмена"), "ButtonClose");
  // The cast relies on the constructor having installed a QVBoxLayout. The row is appended, so it
  // lies below the page stack.
  static_cast<QVBoxLayout*>(layout())->addLayout(Row);
  connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
  connect(ButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
}

// QDialog also sends the Escape key here, so cancelling by key or by button leaves the same
// result.
void TWizardPages::reject() {
  FModalResult = mrCancel;
  done(mrCancel);
}

// The own player exists only when there was no shared one as the music page was made. The shared
// player is closed but not destroyed, since it does not belong to this dialog.
void TWizardPages::ClosePlayer() {
  if (TBassPlayer* Player = SharedBassPlayer()) Player->Close();
  if (FOwnPlayer) FOwnPlayer->Close();
}

void TWizardPages::SetHeader(const QString& Caption) { LabelPage->setText(Caption); }

void TWizardPages::SetNextButton(bool Finish, bool Enabled) {
  ButtonNext->setText(Finish ? CAPTION_WIZ_FINISH : CAPTION_WIZ_NEXT);
  QFont Font = ButtonNext->font();
  Font.setBold(Finish);
  ButtonNext->setFont(Font);
  // The property records whether the button finishes the wizard; a click still goes through
  // ButtonNextClick.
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
  // The list does not take ownership of a delegate, so the list is passed as its parent to have it
  // deleted along with it.
  ListTemplates1->setItemDelegate(new TTemplateCategoryDelegate(ListTemplates1));
  Row->addWidget(ListTemplates1);
  auto* Right = new QStackedWidget;
  ListTemplates2 = new QListWidget;
  ListTemplates2->setObjectName(QStringLiteral("ListTemplates2"));
  ListTemplates2->setItemDelegate(new TTemplateRowDelegate(
      [this](int Index, TInfoTemplate& Info, QImage& Preview) {
        // The row number indexes both record arrays. Returning false tells the delegate there is
        // no record, as can happen while the arrays are already cleared and the old rows are still
        // in the list.
        if (Index < 0 || size_t(Index) >= FTemplatesInfo.size()) return false;
        Info = FTemplatesInfo[size_t(Index)];
        Preview = FTemplatesPreview[size_t(Index)];
        return true;
      },
      ListTemplates2));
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
  // Row is -1 when the list loses its current row; that is not a category and is ignored.
  connect(ListTemplates1, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (!UpdatingComponents && Row >= 0) ListTemplates1Click(Row);
  });
  // No check for -1 is needed here, because ListTemplates2Click turns it into an empty template
  // name.
  connect(ListTemplates2, &QListWidget::currentRowChanged, this, [this] {
    if (!UpdatingComponents) ListTemplates2Click();
  });
  // A double click acts as the next button, on the row made current by its first click.
  connect(ListTemplates2, &QListWidget::itemDoubleClicked, this, [this] { ButtonNextClick(); });
  return Page;
}

void TWizardPages::ListTemplates1Click(int Category) {
  TWaitCursor Wait;
  FillTemplates(Category);
  // Focus moves to the templates only when their list is on screen.
  if (ListTemplates2->isVisible()) ListTemplates2->setFocus();
}

// The three lists are parallel, one entry per template at the same index, so they are emptied
// together.
void TWizardPages::ClearTemplates() {
  FTemplatesPreview.clear();
  FTemplates.clear();
  FTemplatesInfo.clear();
}

// Rebuilds the records first and the visible rows second, so a row always finds its record when it
// is drawn.
void TWizardPages::FillTemplates(int Category) {
  ClearTemplates();
  const TAppDataManager UserData(RegistryProductName);
  FTemplates = FindWizardTemplates(UserData.ApplicationDataPath(), Category);
  for (const QString& File : FTemplates) {
    const QString Folder = QFileInfo(File).absolutePath() + QLatin1Char('/');
    TInfoTemplate Info;
    ReadTemplateInfo(Folder, Info);
    FTemplatesInfo.push_back(Info);
    // A preview is added for every file, even a null one when the picture is missing; skipping it
    // would shift the later previews onto the wrong templates.
    FTemplatesPreview.push_back(LoadPreview(Folder + QLatin1String(kShowTemplatePreviewFile)));
  }
  // The old value is restored rather than set to false, so a caller that had already silenced the
  // signals keeps them silenced.
  const bool Was = UpdatingComponents;
  UpdatingComponents = true;
  ListTemplates2->clear();
  // The rows are drawn from the records; an item's text is its file, never shown.
  for (const QString& File : FTemplates) ListTemplates2->addItem(File);
  if (!FTemplates.isEmpty()) ListTemplates2->setCurrentRow(0);
  UpdatingComponents = Was;
  // Stands in for the signals held back above. With no templates found it also clears the active
  // template left from the previous category.
  ListTemplates2Click();
}

void TWizardPages::ListTemplates2Click() {
  const int Row = ListTemplates2->currentRow();
  // An empty name is a valid outcome: BuildFromPhotos then makes the show without a template.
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
  FPopupMenuImageBrowser = new QMenu(this);
  FPopupMenuImageBrowser->setObjectName(QStringLiteral("PopupMenuImageBrowser"));
  // Ties a menu item to the same method as the matching button, so both routes share their checks
  // and refreshes.
  const auto AddItem = [this](const QString& Caption, const char* Name, void (TWizardPages::*Click)()) {
    QAction* Item = FPopupMenuImageBrowser->addAction(Caption);
    Item->setObjectName(QString::fromLatin1(Name));
    connect(Item, &QAction::triggered, this, [this, Click] { (this->*Click)(); });
    return Item;
  };
  ItemAdd1 = AddItem(QStringLiteral("Добавить фото..."), "ItemAdd1", &TWizardPages::ButtonAdd1Click);
  ItemAdd2 = AddItem(QStringLiteral("Добавить папку с фото..."), "ItemAdd2", &TWizardPages::ButtonAdd2Click);
  FPopupMenuImageBrowser->addSeparator();
  ItemDel = AddItem(QStringLiteral("Удалить"), "ItemDel", &TWizardPages::ButtonDelClick);
  ItemClear = AddItem(QStringLiteral("Очистить..."), "ItemClear", &TWizardPages::ButtonClearClick);
  FImageBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FImageBrowser, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { PopupPhotoMenu(FImageBrowser->mapToGlobal(At)); });
  FImageBrowser->SetMultiSelection(true);
  // A change of selection alters which commands are possible, hence the full page update.
  FImageBrowser->OnImageSelect = [this](TThumbGrid*, int) { UpdatePage(); };
  FImageBrowser->OnDblClick = [this](TThumbGrid*, int) { ImageBrowserDblClick(); };
  return Page;
}

// Appends in the given order and does not look for duplicates, so a file chosen twice appears
// twice. Callers run UpdatePage afterwards. The early return also guarantees that the last index
// below exists.
void TWizardPages::AddPhotos(const QStringList& Files) {
  if (Files.isEmpty()) return;
  BtnPanelAddImg->hide();
  for (const QString& File : Files)
    FImageBrowser->AppendFile(File, QFileInfo(File).fileName(), TThumbCaptionCut::Right, TColor32(0xFFFFFFFF));
  FImageBrowser->ScrollIntoView(FImageBrowser->Count() - 1);
}

void TWizardPages::ButtonAdd1Click() {
  // The dialog's start folder is worked out from the open project's file, not from the temporary
  // show, with the pictures folder passed as the alternative.
  const QStringList Files =
      UiService().OpenFiles(FMainForm.OpenImageDialog(), DialogStartFolder(FShow.FileProject, CSIDL_MYPICTURES));
  if (Files.isEmpty()) return;
  AddPhotos(Files);
  UpdatePage();
}

void TWizardPages::ButtonAdd2Click() {
  const QString Folder = BrowseForFolder(FFolderTitle);
  if (Folder.isEmpty()) return;
  const QStringList Files = PicturesInFolder(Folder);
  // A folder without pictures is reported and leaves the grid as it was; a cancelled choice has
  // already returned in silence.
  if (Files.isEmpty())
    ShowMessageBox(MSG_EMPTY_FOLDER, MB_OK | MB_ICONINFORMATION);
  else
    AddPhotos(Files);
  UpdatePage();
}

// Copies the unselected items, empties the grid and appends them again in their old order. Of five
// photos with 1 and 3 selected, 0, 2 and 4 remain as 0, 1 and 2. The copies must be made before
// Clear, which removes the originals.
void TWizardPages::ButtonDelClick() {
  std::vector<TThumbGrid::TItem> Kept;
  for (int i = 0; i < FImageBrowser->Count(); ++i)
    if (!FImageBrowser->IsSelected(i)) Kept.push_back(*FImageBrowser->Item(i));
  FImageBrowser->Clear();
  for (TThumbGrid::TItem& Item : Kept) FImageBrowser->AppendItem(std::move(Item));
  UpdatePage();
}

void TWizardPages::ButtonClearClick() {
  // Any answer but Yes keeps the photos.
  if (ShowMessageBox(MSG_CLEAR, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  FImageBrowser->Clear();
  UpdatePage();
}

void TWizardPages::ImageBrowserDblClick() {
  if (FImageBrowser->Count() == 0)
    ButtonAdd1Click();
  else
    PopupPhotoMenu(QCursor::pos());
}

void TWizardPages::PopupPhotoMenu(const QPoint& At) {
  // The menu items take their enabled state here, so it must run before the menu appears.
  UpdatePhotoButtons();
  FPopupMenuImageBrowser->popup(At);
}

int TWizardPages::PhotoCount() const { return FImageBrowser->Count(); }

// Lists the files in grid order, the order in which they are handed to the builder.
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
  // Follows the button rather than counting again, so menu and button cannot disagree.
  ItemDel->setEnabled(ButtonDel->isEnabled());
  ItemClear->setEnabled(Any);
}

// ---- music

QWidget* TWizardPages::MakeMusicPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("PageMusic"));
  auto* Column = new QVBoxLayout(Page);
  TBassPlayer* Player = SharedBassPlayer();
  // Without a shared player the dialog makes its own and keeps it until it is destroyed; the list
  // and the trimming window hold whichever was chosen.
  if (!Player) {
    FOwnPlayer = std::make_unique<TBassPlayer>();
    Player = FOwnPlayer.get();
  }
  TMusicListPolicy Policy = TMusicListPolicy::Wizard();
  // The two callbacks ask the temporary show when they are called, so the list sees the current
  // duration and slide count after a rebuild.
  Policy.ShowDuration = [this] { return int64_t(FTemplateShow->GetDurationShow(-1)); };
  Policy.SlideCount = [this] { return FTemplateShow->CountSlides(); };
  FMusicList = new MusicListWidget(*Player, std::move(Policy));
  FMusicList->setObjectName(QStringLiteral("MusicList"));
  // The wizard's own trimming window; closing it updates the list's lengths.
  FCutMusic = std::make_unique<TFormCutMusic>(*Player, FMusicList, this);
  FCutMusic->setWindowFlag(Qt::Popup);
  FMusicList->SetCutMusicForm(FCutMusic.get());
  Column->addWidget(FMusicList, 1);
  auto* Modes = new QHBoxLayout;
  CheckRandom = AddCheck(Modes, QStringLiteral("Случайный порядок"), "CheckRandom", false);
  CheckRepeat = AddCheck(Modes, QStringLiteral("Повтор музыки"), "CheckRepeat", false);
  CheckReplay =
      AddCheck(Modes, QStringLiteral("Воспроизводить музыку сначала при повторном показе"), "CheckReplay", false);
  Column->addLayout(Modes);
  auto* Fades = new QHBoxLayout;
  CheckFaders = AddCheck(Fades, QStringLiteral("Эффекты появления/затухания"), "CheckFaders", true);
  Fades->addWidget(AddLabel(QStringLiteral("Время появления:"), "LabelFader1"));
  EditFader1 = AddFadeEdit(Fades, "EditFader1");
  Fades->addWidget(AddLabel(QStringLiteral("Время затухания:"), "LabelFader2"));
  EditFader2 = AddFadeEdit(Fades, "EditFader2");
  Column->addLayout(Fades);
  // Connected after the start values are set, so only later changes count. Editing either time
  // switches the fades on, since a time would have no effect with them off.
  for (QDoubleSpinBox* Edit : {EditFader1, EditFader2})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, [this] { CheckFaders->setChecked(true); });
  UpdateMusicTime();
  return Page;
}

// Works on a copy and hands the whole list back through SetTracks instead of changing the widget's
// vector behind its back.
void TWizardPages::AddMusicTrack(const TSoundParams& Track) {
  std::vector<TSoundParams> List = FMusicList->Tracks;
  List.push_back(Track);
  FMusicList->SetTracks(std::move(List));
}

const std::vector<TSoundParams>& TWizardPages::Tracks() const { return FMusicList->Tracks; }

void TWizardPages::UpdateMusicTime() { FMusicList->CalcTotalDuration(); }

void TWizardPages::RepaintMusicList() {
  FMusicList->RepaintMusicList();
  ++FMusicRepaints;
}

// A snapshot of the page for HandOverShow. Fade times stay in seconds here and are converted when
// they are put into the show.
TWizardMusic TWizardPages::MusicSettings() const {
  TWizardMusic Music;
  Music.RandomMusic = CheckRandom->isChecked();
  Music.RepeatMusic = CheckRepeat->isChecked();
  Music.BeginPlayMusic = CheckReplay->isChecked();
  Music.FaderEnabled = CheckFaders->isChecked();
  Music.FaderIn = EditFader1->value();
  Music.FaderOut = EditFader2->value();
  Music.SyncMusic = FMusicList->SyncMusic;
  Music.Tracks = FMusicList->Tracks;
  return Music;
}

// ---- building

bool TWizardPages::BuildFromPhotos(bool KeepProportion, const std::function<void(const QStringList&)>& Fill) {
  // An existing template file takes over the whole build, and then neither KeepProportion nor Fill
  // is used. Otherwise a new project is started and Fill adds the photos. A template whose file
  // has vanished is treated like none.
  TWaitCursor Wait;
  try {
    const QStringList Files = Photos();
    if (!FActiveTemplate.isEmpty() && QFileInfo(FActiveTemplate).isFile())
      return ApplyShowTemplate(*FTemplateShow, FActiveTemplate, Files);
    FTemplateShow->NewProject();
    // Set after NewProject and before Fill, so the photos are laid into a project that already has
    // the open show's proportion.
    if (KeepProportion) FTemplateShow->SetScreenProportion(FShow.ScreenProportion);
    Fill(Files);
    return true;
  } catch (const std::exception& E) {
    // An exception becomes a message and a false result, so the wizard can stay on the photo page.
    ShowMessageBox(WizardErrorText(E), MB_OK | MB_ICONINFORMATION);
    return false;
  }
}

bool TWizardPages::LeavePhotoPage(int MusicPage) {
  // A failed build changes no page, leaving the user with the photos still in place.
  if (!BuildTemporaryShow()) return false;
  // Must follow the build, because the list compares its music with the temporary show's length
  // through the policy callbacks.
  UpdateMusicTime();
  // The audio library is started here if the shared player has not loaded it yet, before the music
  // page can ask for playback.
  if (TBassPlayer* Player = SharedBassPlayer(); Player && !Player->IsBassLoaded()) Player->Init();
  FPages->setCurrentIndex(MusicPage);
  FMusicList->ListBoxMusic->setFocus();
  return true;
}

void TWizardPages::FinishShow(const std::function<void()>& AfterLoad) {
  TWaitCursor Wait;
  // Set ahead of the hand-over and taken back if nothing was loaded; in that case the dialog stays
  // open and the user can try again.
  FModalResult = mrOk;
  const THandOverResult Result = HandOverShow(*FTemplateShow, FShow, FMainForm, MusicSettings());
  if (Result != THandOverResult::Loaded) {
    FModalResult = mrNone;
    return;
  }
  // Runs with the new project already in FShow and the dialog still open, so it can adjust the
  // loaded show. It is skipped when the hand-over did not succeed.
  if (AfterLoad) AfterLoad();
  done(mrOk);
}
