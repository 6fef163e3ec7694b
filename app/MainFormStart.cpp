// The main window's life: its creation in order, the first activation, the deferred start of
// the audio library, the galleries and the folder tree, the language switch, closing,
// destruction, the reset of every stored setting and uncaught exceptions.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGraphicsOpacityEffect>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include "app/MainForm.h"
#include "app/Preferences.h"
#include "app/ShellPictures.h"
#include "app/ShellTree.h"
#include "app/WindowTimer.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/FormBallon.h"
#include "controls/ImageControls.h"
#include "controls/ProgressForm.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/AppData.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "show/ThemeCatalogue.h"

namespace {
// Watches the window for what its own events mean here: activation, the first turn of the
// event loop after it is shown (where no activation comes: Wayland, a display without a window
// manager), and a close request.
class TFormEvents : public QObject {
 public:
  explicit TFormEvents(TMainForm* Form) : QObject(Form), FForm(Form) { Form->installEventFilter(this); }

  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (Watched != FForm) return false;
    const QEvent::Type Type = E->type();
    if (Type != QEvent::WindowActivate && Type != QEvent::Show && Type != QEvent::Close) return false;
    if (!FForm->Created()) return false;
    switch (Type) {
      case QEvent::WindowActivate:
        FForm->FormActivate();
        break;
      case QEvent::Show:
        if (FForm->FirstActive())
          QTimer::singleShot(0, FForm, [F = FForm] {
            if (F->FirstActive() && !F->TimerFormActivate()->Enabled()) F->FormActivate();
          });
        break;
      case QEvent::Close:
        if (!FForm->FormCloseQuery()) {
          E->ignore();
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  TMainForm* FForm;
};

// The hourglass for as long as a step runs, put back also when it throws.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The suffix of a language's own pictures in "Lang/Images/"; none for the other languages.
QString LocalisedPictureSuffix(int Language) {
  switch (Language) {
    case 1:
      return QStringLiteral("FR");
    case 2:
      return QStringLiteral("GR");
    case 3:
      return QStringLiteral("IT");
    case 7:
      return QStringLiteral("CZ");
    default:
      return {};
  }
}

// The start-page option as stored (shown at start-up when it was never set).
bool StartPageOptionOn() {
  try {
    TRegistry R;
    if (OpenProductKey(R, RegistryProductName, MakerName) && R.ValueExists(prefs::FormStart))
      return R.ReadInteger(prefs::FormStart) != 0;
  } catch (const ERegistryException&) {}
  return true;
}
}  // namespace

IClock& TMainForm::Clock() const { return StartSettings.Clock ? *StartSettings.Clock : SystemClock(); }

QDateTime TMainForm::WallNow() const {
  return StartSettings.WallClock ? StartSettings.WallClock().toUTC() : QDateTime::currentDateTimeUtc();
}

void TMainForm::BuildStartBlock() {
  // A player bound before the window (a test's, on its fake engine) is the one it uses.
  if (!SharedBassPlayer()) {
    FBassPlayer = std::make_unique<TBassPlayer>();
    SetSharedBassPlayer(FBassPlayer.get());
  }
  FTimerFormActivate = new TWindowTimer(this, QStringLiteral("TimerFormActivate"), 100, Clock());
  FTimerFormActivate->OnTimer = [this] { TimerFormActivateTimer(); };
  FUpdateTimer = new TWindowTimer(this, QStringLiteral("UpdateTimer"), 5000, Clock());
  FUpdateTimer->OnTimer = [this] { CheckForUpdatesAuto(); };
  for (int i = 0; i < 8; ++i)
    if (auto* A = findChild<QAction*>(QStringLiteral("LangItem%1").arg(i)))
      connect(A, &QAction::triggered, this, [this, A] { LanguageClick(A); });
  if (auto* A = findChild<QAction*>(QStringLiteral("ItemClearApp")))
    connect(A, &QAction::triggered, this, [this] { ItemClearAppClick(); });
  FFormEvents = new TFormEvents(this);
}

void TMainForm::FormCreate() {
  FCreated = true;
  FTimerFormActivate->SetClock(Clock());
  FUpdateTimer->SetClock(Clock());
  LoadLanguageSettings();
  if (StartSettings.RandomSeed)
    SetRandSeed(*StartSettings.RandomSeed);
  else
    Randomize();
  FFirstActive = true;
  ImageIndex = -1;
  // The folder picture and the thumbnail thread; a failure leaves folders without a picture.
  if (Seams.PrepareBrowser) Seams.PrepareBrowser();
  // The data folder keeps the registry's product word whatever name the texts show.
  if (!FAppDataManager) FAppDataManager = std::make_unique<TAppDataManager>(RegistryProductName);
  for (TThumbGrid* G : {FImageBrowser, FThemesBrowser, FBrowserTemplates}) G->SetSoftShadow(true);
  // The preview player was made with the window.
  FShow.TimeLine = FTimeLine;
  ShellView = true;
  NavigationIndex = -1;
  NavigationList.clear();
  if (auto* Box = findChild<QComboBox*>(QStringLiteral("ThemesBox"))) {
    QStringList Categories;
    ListThemeCategories(Categories);
    Box->clear();
    Box->addItems(Categories);
    // No category is chosen until the layout names one.
    Box->setCurrentIndex(-1);
  }
  if (!FTemplatesManager) FTemplatesManager = std::make_unique<TTemplatesManager>(FAppDataManager.get());
  FTemplatesManager->LoadTemplates();
  LoadMainFormLayout();
  LoadFavoriteFolders();
  // The balloon list: made here so the language reaches it; its choice goes to the slide commands.
  FormBallon();
  if (Seams.CreateDragHint) Seams.CreateDragHint();
  FProgressForm = new TProgressForm(this);
  FProgressForm->SetSettingsDlg(this, false);
  FShow.ProgressForm = FProgressForm;
  FShow.NewProject();
  SetPreviewCode(pcNothing);
  DrawPreviewLogo();
  FPageControl->setCurrentIndex(0);
  UpdateScreenProportions();
  UpdateDurationProject(true);
  UpdateNavigationButtons();
  if (Seams.LoadRecentProjects) Seams.LoadRecentProjects();
  if (Seams.UpdateRecentProjectsMenu) Seams.UpdateRecentProjectsMenu();
  BassPlayer().SetBassLibrary(ProgramFolder() + QStringLiteral("LibAV/Bass.dll"));
  BassPlayer().SetBassWMALibrary(ProgramFolder() + QStringLiteral("LibAV/Basswma.dll"));
  {
    const QImage Logo = ShellPicture(QStringLiteral("Logo"));
    FPanelLoading->setPixmap(QPixmap::fromImage(Logo));
    FPanelLoading->setFixedSize(Logo.width() + 6, 200);
    PanelRightResize();
  }
  setAcceptDrops(true);
  RegisterProjectFileType();
  FBlackFaceList.clear();
  if (Seams.CreateStartPage) FStartPage = Seams.CreateStartPage();
  if (FStartPage) {
    TranslateForm(FStartPage, QStringLiteral("VERSION425"));
    TranslateForm(FStartPage, QStringLiteral("VERSION515"));
  }
  // With its option on the start page hides the workspace; with it off a new project starts.
  if (Seams.ShowFrame)
    Seams.ShowFrame();
  else
    InitApp();
  if (Seams.HideFrame) Seams.HideFrame();
  FUpdateTimer->SetEnabled(true);
}

void TMainForm::FormActivate() {
  UpdateApplicationTitle();
  if (FFirstActive && !FTimerFormActivate->Enabled()) FTimerFormActivate->SetEnabled(true);
}

void TMainForm::TimerFormActivateTimer() {
  FTimerFormActivate->SetEnabled(false);
  if (!FFirstActive) return;
  FFirstActive = false;
  UpdateNavigationButtons();
  const QString Argument = StartSettings.Arguments.value(0);
  if (!Argument.isEmpty() && QFileInfo(Argument).isFile()) {
    const bool Opened = Seams.OpenProject && Seams.OpenProject(Argument);
    // Neither the project nor the start page would otherwise be on show.
    if (!Opened && StartPageOptionOn() && Seams.ShowFrame) Seams.ShowFrame();
    return;
  }
  ShowStartPageBlended();
}

void TMainForm::ShowStartPageBlended() {
  const int Duration = StartSettings.FadeDuration;
  QLabel* Cover = nullptr;
  if (Duration > 0 && isVisible()) {
    // The window as it was fades out over what ShowFrame puts in its place.
    Cover = new QLabel(this);
    Cover->setObjectName(QStringLiteral("Transition1"));
    Cover->setPixmap(grab(rect()));
    Cover->setGeometry(rect());
    Cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    Cover->show();
    Cover->raise();
  }
  if (Seams.ShowFrame)
    Seams.ShowFrame();
  else
    InitApp();
  if (!Cover) return;
  auto* Effect = new QGraphicsOpacityEffect(Cover);
  Cover->setGraphicsEffect(Effect);
  auto* Fade = new QPropertyAnimation(Effect, "opacity", Cover);
  Fade->setDuration(Duration);
  Fade->setStartValue(1.0);
  Fade->setEndValue(0.0);
  connect(Fade, &QPropertyAnimation::finished, Cover, &QObject::deleteLater);
  Fade->start();
}

void TMainForm::LoadLanguageSettings() {
  const int Language = GetUserLanguageIndex();
  if (FProgressForm) TranslateForm(FProgressForm, QString());
  // Each tab starts from its design caption, so a language without one shows that and the two
  // blanks below never pile up.
  if (FDesignTabCaptions.isEmpty())
    for (int i = 0; i < FPageControl->count(); ++i) FDesignTabCaptions << FPageControl->tabText(i).trimmed();
  for (int i = 0; i < FPageControl->count() && i < FDesignTabCaptions.size(); ++i)
    FPageControl->setTabText(i, FDesignTabCaptions[i]);
  TranslateForm(this, QString());
  for (const char* Section : {"VERSION300", "VERSION425", "VERSION515"})
    TranslateForm(this, QString::fromLatin1(Section));
  if (FStartPage) {
    TranslateForm(FStartPage, QStringLiteral("VERSION425"));
    TranslateForm(FStartPage, QStringLiteral("VERSION515"));
    if (Seams.UpdateRecentFiles) Seams.UpdateRecentFiles();
  }
  if (PreviewCode() == pcNothing) DrawPreviewLogo();
  if (auto* Menu = findChild<QMenu*>(QStringLiteral("ItemLanguage"))) Menu->menuAction()->setVisible(true);
  for (int i = 0; i < 8; ++i) {
    auto* A = findChild<QAction*>(QStringLiteral("LangItem%1").arg(i));
    if (!A) continue;
    A->setVisible(i != 5 && QFileInfo(LanguageFilePath(i)).isFile());
    A->setChecked(i == Language);
  }
  for (int i = 0; i < FPageControl->count(); ++i)
    FPageControl->setTabText(i, FPageControl->tabText(i) + QStringLiteral("  "));
  LoadLocalisedPictures(Language);
  UpdateStatusBarTexts();
  UpdateDurationProject(true);
  UpdateApplicationTitle();
  FDialogs = MakeFileDialogRecords();
}

void TMainForm::LoadLocalisedPictures(int Language) {
  const QString Suffix = LocalisedPictureSuffix(Language);
  const QString Folder = ProgramFolder() + QStringLiteral("Lang/Images/");
  TBitmap32 Buttons[4];
  bool Own = !Suffix.isEmpty();
  for (int s = 0; s < 4 && Own; ++s)
    Own = LoadPictureToBitmap32(&Buttons[s], Folder + QStringLiteral("EditSlide_%1_%2.png").arg(Suffix).arg(s + 1))
              .isEmpty();
  if (Own) {
    // A hint that cannot be loaded leaves the one shown before.
    TBitmap32 Hint;
    if (LoadPictureToBitmap32(&Hint, Folder + QStringLiteral("AddSlide_") + Suffix + QStringLiteral(".png"), nullptr,
                              4096, 4096)
            .isEmpty())
      FTimeLine->SetStoryBoardHint(Hint);
  } else {
    // The built-in pictures carry no words, so they serve every other language.
    TBitmap32 Hint;
    if (Hint.FromQImage(ShellPicture(QStringLiteral("StoryBoardHint")))) FTimeLine->SetStoryBoardHint(Hint);
    const char* States[] = {"EditBigNormal", "EditBigMove", "EditBigDown", "EditBigDisabled"};
    for (int s = 0; s < 4; ++s) Buttons[s].FromQImage(ShellPicture(QString::fromLatin1(States[s])));
  }
  FButtonEditSlideBig->SetNormalImage(Buttons[0]);
  FButtonEditSlideBig->SetMoveImage(Buttons[1]);
  FButtonEditSlideBig->SetDownImage(Buttons[2]);
  FButtonEditSlideBig->SetDisabledImage(Buttons[3]);
  FButtonEditSlideBig->update();
}

void TMainForm::InitApp() {
  const TWaitCursor Wait;
  if (!BassPlayer().IsBassLoaded()) BassPlayer().Init(0);
  if (FEffectBrowser[0]->Count() == 0 && Seams.LoadTransitionGalleries) Seams.LoadTransitionGalleries();
  BindShellTree();
}

void TMainForm::BindShellTree() {
  if (FTreeBound) return;
  FTreeBound = true;
  if (!StartPath.isEmpty() && StartPath.compare(ShellTreePath(), Qt::CaseInsensitive) != 0)
    SetShellTreePath(StartPath);
  else if (Seams.ShellTreeView1Change)
    Seams.ShellTreeView1Change();
}

QString TMainForm::ShellTreePath() const { return FShellTree->CurrentPath(); }

void TMainForm::SetShellTreePath(const QString& Folder) {
  // A folder the tree cannot reach from its top is listed all the same.
  const QString Clean = QDir::cleanPath(Folder);
  if (!FShellTree->SetCurrentPath(Clean)) SetNavigationPath(Clean, FShellTree);
}

void TMainForm::LanguageClick(QObject* Sender) {
  if (!Sender) return;
  const int Number = Sender->property("Tag").toInt();
  try {
    TRegistry R;
    if (OpenProductKey(R, RegistryProductName, MakerName))
      R.WriteInteger(prefs::Language, LanguageIndexToLangId(Number));
  } catch (const ERegistryException&) {
    // The language still switches for this run.
  }
  ReloadLanguage(Number);
  SetUiProductName(ProductName);
  LoadLanguageSettings();
}

void TMainForm::ItemCloseClick() { close(); }

bool TMainForm::FormCloseQuery() {
  if (FProgressForm && FProgressForm->isVisible()) return false;
  if (Seams.SlideShowStop) Seams.SlideShowStop(false);
  if (!FShow.Modified) return true;
  switch (ShowMessageBox(MSG_PROJECT_CHANGE, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      if (Seams.SaveProject) return Seams.SaveProject(false);
      {
        // Without the project commands: the project's own file, else a name asked for.
        QString File = FShow.FileProject;
        if (File.isEmpty())
          File = UiService().SaveFile(FDialogs.SaveProjectDialog,
                                      DialogStartFolder(FShow.FileProject, CSIDL_PERSONAL) + FShow.ProjectName());
        return !File.isEmpty() && FShow.SaveToFile(File);
      }
    case IDNO:
      return true;
    default:
      return false;
  }
}

void TMainForm::StopBackgroundWork() {
  if (FUpdateTimer) FUpdateTimer->SetEnabled(false);
  if (FTimerFormActivate) FTimerFormActivate->SetEnabled(false);
  if (Seams.StopThumbnailThread) Seams.StopThumbnailThread();
  FShow.StopThumbnails();
}

void TMainForm::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  StopBackgroundWork();
  // The layout stores the tree's folder, or StartPath when the tree was never bound; the audio
  // library and the galleries are not loaded only to be freed.
  if (!SettingsCleared) {
    SaveMainFormLayout();
    if (Seams.SaveRecentProjects) Seams.SaveRecentProjects();
  }
  if (FShow.TimeLine == FTimeLine) FShow.TimeLine = nullptr;
  if (FShow.ProgressForm == FProgressForm) FShow.ProgressForm = nullptr;
  NavigationList.clear();
  FavoritesNames.clear();
  FavoritesFolders.clear();
  FTemplatesManager.reset();
  FAppDataManager.reset();
  delete FProgressForm;
  FProgressForm = nullptr;
  delete FFormBallon;
  FFormBallon = nullptr;
  FBlackFaceList.clear();
  if (Seams.FreeStartPage) Seams.FreeStartPage();
  FStartPage = nullptr;
}

void TMainForm::ItemClearAppClick() {
  if (ShowMessageBox(MSG_QUE_CLEAR_APP_SETTINS, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A modified project is asked about whether it was saved before or not; a failed save ends here.
  if (!FormCloseQuery()) return;
  if (!FAppDataManager || !ResetStoredSettings(FAppDataManager->ApplicationDataPath())) {
    ShowMessageBox(MSG_INF_CLEAR_APP_FAIL, MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShowMessageBox(MSG_INF_CLEAR_APP_OK, MB_OK | MB_ICONINFORMATION);
  const QString Program =
      StartSettings.ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : StartSettings.ProgramFile;
  // The path travels as one argument, blanks and quotes included; "" when never saved.
  UiService().StartProgram(Program, {FShow.FileProject}, QString());
  if (StartSettings.EndProcess)
    StartSettings.EndProcess();
  else
    QCoreApplication::exit(0);
}

void TMainForm::ApplicationEventsException(const TUncaughtException& E) {
  if (Seams.ShowErrorReport) {
    Seams.ShowErrorReport(E);
    return;
  }
  ShowMessageBox(QStringLiteral("Version: ") + ProgramVersion + QStringLiteral("\nType: ") + E.Type +
                     QStringLiteral("\nMsg: ") + E.Message,
                 MB_OK | MB_ICONERROR);
}
