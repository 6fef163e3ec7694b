#pragma once
// The main window: the photo, transition, title-slide, theme and output tabs on the left, the
// preview with its two bars on the right, the storyboard and the status bar below, the main
// menu and the popup menus. Every control carries its objectName, so language files, tests and
// the refresh routines find it by name. The window never keeps command states itself:
// UpdateNavigationButtons recomputes them from the show, the storyboard and the galleries.

#include <QCommandLinkButton>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/CommandState.h"
#include "app/FileDialogRecords.h"
#include "app/MainFormSeams.h"
#include "app/api/IMainForm.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class TImageButton;
class TBitmap32;
class TImgView32;
class TThumbGrid;
class TTimeLine;
class TSlideShow;
class IClock;
class TAppDataManager;
class TTemplatesManager;
class TProgressForm;
class TFormBallon;
class TBassPlayer;
class TWindowTimer;

// The description line of a command-link button, as a property the language files can set.
class TCommandLinkButton : public QCommandLinkButton {
  Q_OBJECT
  Q_PROPERTY(QString CommandLinkHint READ description WRITE setDescription)

 public:
  using QCommandLinkButton::QCommandLinkButton;
};

class TOpenGLPlayer;

// Makes the widget that shows the preview player inside its container; may answer null (no
// player widget: the preview shows the drawn picture only). Tests pass a failing one.
using TPlayerFactory = std::function<QWidget*(TOpenGLPlayer& Player, QWidget* Container)>;
// The program's factory: the player control of playback/widgets.
TPlayerFactory OpenGLPlayerFactory();

// The keys menus and popups share: one window-level action per key chooses by focus.
enum class TSharedKey { CtrlHome, CtrlEnd, Insert, Delete, CtrlA };
struct TSharedKeyContext {
  bool BrowserFocused = false;  // the image browser has the focus
  bool TrackSelected = false;   // the storyboard's music bar has a selected track
};
// The menu item a shared key triggers, or empty for none.
QString SharedKeyTarget(TSharedKey Key, const TSharedKeyContext& Context);

class TMainForm : public QMainWindow, public IMainForm {
  Q_OBJECT

 public:
  explicit TMainForm(TSlideShow& Show, TPlayerFactory PlayerFactory = OpenGLPlayerFactory(), QWidget* Parent = nullptr);
  ~TMainForm() override;

  // IMainForm
  void UpdateNavigationButtons() override;
  void UpdateDurationProject(bool UpdateDelayEdit) override;
  void UpdateApplicationTitle() override;
  void UpdateStatusBarTexts() override;
  void UpdateScreenProportions() override;
  void UpdateFontBottomText() override;
  void SelectSlide(int Index, bool ChangeTag, bool SelectEffect) override;
  void SelectEffect(bool GoToSheet) override;
  void PageTemplatesShow(int Index) override;
  void BrowserTemplatesImageSelect(int Index) override;
  IStoryboard& TimeLine() override;
  IThumbGrid& BrowserTemplates() override;
  const TFileDialogSpec& OpenImageDialog() const override { return FDialogs.OpenImageDialog; }
  const TFileDialogSpec& OpenMusicDialog() const override { return FDialogs.OpenMusicDialog; }
  int SmallZoom() const override { return FSmallZoom; }
  QStringList& BlackFaceList() override { return FBlackFaceList; }
  int PreviewCode() const override;
  int ActivePage() const override;
  void SetActivePage(int Index) override;
  int ActiveSaversButton() const override { return FSaversButton; }

  // The gathered state the command table is computed from.
  TCommandInputs CommandInputs() const;
  void SetPreviewCode(int Code);
  const TFileDialogRecords& Dialogs() const { return FDialogs; }
  TTimeLine* TimeLineWidget() const { return FTimeLine; }
  // The preview player (PlayerSlideShow) and the widget the factory made for it, or null.
  TOpenGLPlayer* PlayerSlideShow() const { return FPlayerSlideShow.get(); }
  QWidget* Player() const { return FPlayer; }
  // Frees and makes the preview player again.
  void RecreatePlayer();

  // The browser's history and the pressed item (kept by the browser commands).
  QStringList NavigationList;
  int NavigationIndex = 0;
  int ImageIndex = -1;

  // Resize handlers (each called from its widget's resize).
  void PageControl1Resize();
  void PanelRightResize();
  void PanelPlayerBottomResize(QObject* Sender);
  void PanelPlayerTopResize();
  void ImageBrowserPanelResize();
  void TabSheet4Resize();
  void Panel10Resize();
  void PanelTemplates2Resize();
  void PageControl1Change();
  // A drag of SplitterLeft to Pos; refused below 250 while a transition runs on the preview.
  void SplitterLeftMoved(int Pos, bool TransitionRunning);

  // The width the style gives a vertical scroll bar.
  int ScrollBarWidth() const;

  // Program start and end, preferences and reset (MainFormStart.cpp, MainFormSettings.cpp) -----
  // The start path fills these before FormCreate; the window's other areas fill Seams.
  TStartSettings StartSettings;
  TMainFormSeams Seams;
  void FormCreate();
  void FormActivate();
  void TimerFormActivateTimer();
  void LoadLanguageSettings();
  void InitApp();
  void LanguageClick(QObject* Sender);
  void ItemCloseClick();
  bool FormCloseQuery();
  void FormDestroy();
  void ItemClearAppClick();
  void ApplicationEventsException(const TUncaughtException& E);
  // Ends what works in the background while the event loop still runs.
  void StopBackgroundWork();
  void LoadMainFormLayout();
  void SaveMainFormLayout();
  void LoadFavoriteFolders();
  void SaveFavoriteFolders();
  void NewItemClick(QObject* Sender);
  bool RegisterProjectFileType();
  void CheckForUpdatesAuto();
  bool FirstActive() const { return FFirstActive; }
  bool Created() const { return FCreated; }
  bool AppInitialised() const { return FTreeBound; }
  TAppDataManager* AppDataManager() const { return FAppDataManager.get(); }
  TTemplatesManager* TemplatesManager() const { return FTemplatesManager.get(); }
  TProgressForm* ProgressForm() const { return FProgressForm; }
  TFormBallon* FormBallon() const { return FFormBallon; }
  TBassPlayer& BassPlayer() const { return *FBassPlayer; }
  TWindowTimer* TimerFormActivate() const { return FTimerFormActivate; }
  TWindowTimer* UpdateTimer() const { return FUpdateTimer; }
  QObject* StartPage() const { return FStartPage; }
  // The folder tree's current folder, and moving it (which raises its change).
  QString ShellTreePath() const;
  void SetShellTreePath(const QString& Folder);
  QString StartPath;
  QStringList FavoritesNames;
  QStringList FavoritesFolders;
  bool ShellView = false;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildWindow();
  void BuildPhotosTab(QWidget* Page);
  void BuildTransitionsTab(QWidget* Page);
  void BuildTemplatesTab(QWidget* Page);
  void BuildThemesTab(QWidget* Page);
  void BuildOutputTab(QWidget* Page);
  void BuildRightPanel(QWidget* Panel);
  void BuildMenus();
  void BuildPopupMenus();
  void BuildSharedKeys();
  void ApplyStyle();
  void DrawPreviewLogo();
  // The picture the preview shows, given to the image view and the player alike.
  void ShowPreviewPicture(const TBitmap32& Picture);
  void OnSharedKey(TSharedKey Key);
  QAction* Item(QMenu* Menu, const char* Name, const QString& Caption, const QString& Shortcut = {});
  QMenu* SubMenu(QMenu* Parent, const char* Name, const QString& Caption);
  void SetEnabledByName(const QString& Name, bool Enabled, bool Checked);

  TSlideShow& FShow;
  TPlayerFactory FPlayerFactory;
  TFileDialogRecords FDialogs;
  QStringList FBlackFaceList;
  int FSmallZoom = 0;
  int FSaversButton = 1;

  QStatusBar* FStatusBar = nullptr;
  QLabel* FStatusPanel0 = nullptr;
  QLabel* FStatusPanel1 = nullptr;
  TTimeLine* FTimeLine = nullptr;
  QWidget* FMainPanel = nullptr;
  QSplitter* FSplitterLeft = nullptr;
  QTabWidget* FPageControl = nullptr;
  QWidget* FPanelRight = nullptr;

  // Photos.
  TThumbGrid* FImageBrowser = nullptr;
  QWidget* FImageBrowserPanel = nullptr;
  QWidget* FEditSlidesPanel = nullptr;
  QTreeView* FShellTree = nullptr;
  // Transitions.
  QStackedWidget* FEffectPages = nullptr;
  TThumbGrid* FEffectBrowser[3] = {nullptr, nullptr, nullptr};
  QPushButton* FEffectsButton[3] = {nullptr, nullptr, nullptr};
  // Templates and themes.
  TThumbGrid* FBrowserTemplates = nullptr;
  QLabel* FLabelEmptyTemplates = nullptr;
  QWidget* FPanelTemplates2 = nullptr;
  QPushButton* FSaversButtons[3] = {nullptr, nullptr, nullptr};
  QPushButton* FTemplateButtons[4] = {nullptr, nullptr, nullptr, nullptr};  // Add, New, Edit, Delete
  TThumbGrid* FThemesBrowser = nullptr;
  QWidget* FPanel10 = nullptr;
  QPushButton* FApplyThemeButton = nullptr;
  QPushButton* FDeleteThemeButton = nullptr;
  // Outputs.
  QWidget* FTabSheet4 = nullptr;
  TCommandLinkButton* FSaveButtons[4] = {nullptr, nullptr, nullptr, nullptr};
  // Preview.
  QWidget* FPanelPlayerTop = nullptr;
  QWidget* FPanelPlayerBottom = nullptr;
  QPushButton* FButtonProportions = nullptr;
  QPushButton* FButtonStretch = nullptr;
  QPushButton* FSettingsButton = nullptr;
  QWidget* FPanelOpenGL = nullptr;
  std::unique_ptr<TOpenGLPlayer> FPlayerSlideShow;
  QPointer<QWidget> FPlayer;
  TImgView32* FImage32Preview = nullptr;
  QLabel* FPanelLoading = nullptr;
  QToolButton* FButtonPlay = nullptr;
  QToolButton* FButtonStop = nullptr;
  QToolButton* FButtonFullscreen = nullptr;
  QLabel* FImageTimeBg = nullptr;
  QLabel* FLabelTime = nullptr;
  QLabel* FImagePlayerBgFront = nullptr;
  TImageButton* FButtonEditSlideBig = nullptr;
  bool FPreviewHasPicture = false;

  QTimer* FSelectFrameTimer = nullptr;
  QTimer* FSelectImageTimer = nullptr;
  QTimer* FTimerRunTransition = nullptr;

  // Program start and end, preferences and reset -------------------------------------------
  IClock& Clock() const;
  QDateTime WallNow() const;
  void BuildStartBlock();
  void ShowStartPageBlended();
  void BindShellTree();
  void LoadLocalisedPictures(int Language);
  bool FFirstActive = false;
  bool FCreated = false;
  bool FDestroyed = false;
  bool FTreeBound = false;
  std::unique_ptr<TAppDataManager> FAppDataManager;
  std::unique_ptr<TTemplatesManager> FTemplatesManager;
  std::unique_ptr<TBassPlayer> FBassPlayer;
  TProgressForm* FProgressForm = nullptr;
  TFormBallon* FFormBallon = nullptr;
  QObject* FStartPage = nullptr;
  QObject* FFormEvents = nullptr;  // goes first in the destructor: no event reaches a half-destroyed window
  TWindowTimer* FTimerFormActivate = nullptr;
  TWindowTimer* FUpdateTimer = nullptr;
  QStringList FDesignTabCaptions;
};
