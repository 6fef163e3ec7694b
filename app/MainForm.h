#pragma once
// The main window: the photo, transition, title-slide, theme and output tabs on the left, the
// preview with its two bars on the right, the storyboard and the status bar below, the main
// menu and the popup menus. Every control carries its objectName, so language files, tests and
// the refresh routines find it by name. The window never keeps command states itself:
// UpdateNavigationButtons recomputes them from the show, the storyboard and the galleries.

#include <QCommandLinkButton>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/CommandState.h"
#include "app/FileDialogRecords.h"
#include "app/GalleryDrag.h"
#include "app/MainFormSeams.h"
#include "app/api/EditorFactory.h"
#include "app/api/IMainForm.h"
#include "app/api/SharedBassPlayer.h"
#include "show/Transitions.h"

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
class TShellTree;
enum class TMovingMode;
class TThreadPreview;
class TDragDropForm;
class TAppDataManager;
class TTemplatesManager;
class TSlide;
class QMouseEvent;
class QPainter;
class TBitmap32;
class TImgView32;
class TThumbGrid;
class TTimeLine;
class TSlideShow;
class IClock;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class TBassPlayer;
class TFrameStart;
class TAppDataManager;
class TTemplatesManager;
class TProgressForm;
class TFormBallon;
class TBassPlayer;
class TWindowTimer;
class IProgress;
class QMouseEvent;
class TBmpMaskTransition;
class TFormBallon;
class TProgressForm;
class TTransitionList;
class TTransitionSurface;
class TAppDataManager;
class TTemplatesManager;

// The description line of a command-link button, as a property the language files can set.
class TCommandLinkButton : public QCommandLinkButton {
  Q_OBJECT
  Q_PROPERTY(QString CommandLinkHint READ description WRITE setDescription)

 public:
  using QCommandLinkButton::QCommandLinkButton;
};

class TOpenGLPlayer;
class TPlayerSlideShow;
class TTransitionList;
class TBmpMaskTransition;
class TBassPlayer;
class TFormView;
class TPreviewForm;
class IPlayerImage;
class ISlideSource;
struct TPlaybackServices;
class ILoadingPanel;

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
  // Slide editor: the title-slide catalogue, the transition count and the effects-time advice.
  TTemplatesManager& TemplatesManager() override;
  int TransitionCount() const override;
  int AskEffectsSlideTime() override;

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
  int NavigationIndex = -1;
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
  // Binds each seam to its area's routine (MainFormAreas.cpp); the constructor calls it.
  void BindAreaSeams();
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
  void NewItemClick(QObject* Sender);  // Tag: the favourite's index
  bool RegisterProjectFileType();
  void CheckForUpdatesAuto();
  bool FirstActive() const { return FFirstActive; }
  bool Created() const { return FCreated; }
  bool AppInitialised() const { return FTreeBound; }
  TAppDataManager* AppDataManager() const { return FAppDataManager.get(); }
  TProgressForm* ProgressForm() const { return FProgressForm; }
  TBassPlayer& BassPlayer() const { return FBassPlayer ? *FBassPlayer : *SharedBassPlayer(); }
  TWindowTimer* TimerFormActivate() const { return FTimerFormActivate; }
  TWindowTimer* UpdateTimer() const { return FUpdateTimer; }
  QObject* StartPage() const { return FStartPage; }
  // The folder tree's current folder, and moving it (which raises its change).
  QString ShellTreePath() const;
  void SetShellTreePath(const QString& Folder);
  QString StartPath;
  // Slide commands and transition galleries (MainFormSlides.cpp, MainFormTransitions.cpp) ------
  // Storyboard events.
  void TimeLineChangeFrame(int FrameIndex);
  void TimeLineSelectFrame();
  void SelectFrameTimerTimer();
  void TimeLineMoveFrames(int FrameIndex, bool MovingComplete);
  void TimeLineMouseDown(uint32_t Shift);
  void TimeLineDblClickHintFrame();
  void VideoLinePopupMenuPopup();
  // Slide commands of the storyboard's popup and the main menu.
  void CopySlideItem1Click();
  void CutSlideItem1Click();
  void PasteSlideitem1Click();
  void DuplicateItem1Click();
  // FromMusicPopup: the music bar's "Переместить в начало/конец" moves the selected track.
  void MoveBeginItemClick(bool FromMusicPopup);
  void MoveEndItemClick(bool FromMusicPopup);
  void StretchItem1Click();
  void StretchItem2Click();
  // Tag: whole seconds.
  void TimeDelay1Click(int Tag);
  void N110Click(int Tag);
  void ClearEffectItem1Click();
  void SetEffectItem1Click();
  // The two balloon pickers above the preview.
  void ButtonStretchClick();
  void ButtonProportionsClick();
  void FitButtonClick();
  void StretchButtonClick();
  void FormBallonItemClick(int Index);
  TFormBallon& FormBallon();
  // Filled by the editor commands: a storyboard cell dropped on the title-slide gallery is saved
  // as a title slide; the photo-placement balloon's face zoom runs on every slide.
  std::function<void()> OnSaveSlideAsTemplate;
  std::function<void()> OnZoomFacesOnAllSlides;
  // Transition galleries: 0 plain, 1 mask, 2 two-pass.
  void LoadTransitionGalleries(bool Standard, bool Gradient, bool Dual);
  void EffectsButtonClick(int Gallery);
  void EffectBrowserImageSelect(int Gallery);
  void EffectBrowserDblClick(int Gallery);
  void EffectBrowserMouseDown(int Gallery, QMouseEvent* Event);
  void EffectBrowserMouseMove(int Gallery, QMouseEvent* Event);
  void EffectBrowserMouseUp(int Gallery, QMouseEvent* Event);
  void TimerRunTransitionTimer();
  void Transition2EndTransition();
  void ApplyEffectButtonClick();
  void ButtonRandomTransitionsClick();
  TThumbGrid* EffectBrowser(int Gallery) const;
  // The 47 transitions slides refer to by number; 46 is the mask transition.
  TTransitionList& TransitionList1() const;
  TBmpMaskTransition& MaskTransition() const;
  // The full-screen preview window's transition surface while that window is open (it sets and
  // clears this); the transition preview then prepares there and the window runs it.
  TTransitionSurface* PreviewWindowSurface = nullptr;
  // The surface the transition preview uses now.
  TTransitionSurface* TransitionPreviewSurface();
  // --- Photo browser, favourite folders and the drag hint (MainFormBrowser.cpp) ---
  void FillFolderView(const QString& Path, TThumbGrid* Grid, QString& ListedPath, QStringList& SubFolderPaths);
  void SetNavigationPath(const QString& Path, QObject* Sender);
  bool AddNavigationPath(const QString& Path);
  bool IsBrowserItemSelected(int Index) const;
  // Main-window coordinates; the storyboard's edges count as inside.
  bool IsPointOverTimeLine(int X, int Y) const;
  void ShellTreeView1Change();
  void BackButtonClick();
  void NextButtonClick();
  void ImageBrowserClick();
  void ImageBrowserDblClick();
  void ImageBrowserMouseDown(QMouseEvent* Event);
  void ImageBrowserMouseMove(QMouseEvent* Event);
  void ImageBrowserMouseUp(QMouseEvent* Event);
  void ImageBrowserImageDraw2(int Index, QPainter& Painter, const QRect& Cell);
  void SelectImageTimerTimer();
  void OpenImageItemClick();
  void EditImageItemClick();
  void SelectAllItemClick();
  void DeselectItemClick();
  void DeleteFileItemClick();
  void SettingsFileItemClick();
  // The folder the browser lists, ending with "/" (a library name already mapped to its
  // folder); empty before the first listing.
  QString BrowserFolder() const { return FBrowserFolder; }
  // The path a browser item stands for: a picture's file, a sub-folder, or the listed folder
  // itself for the parent item and for no item.
  QString BrowserItemPath(int Index) const;
  TThumbGrid* ImageBrowser() const { return FImageBrowser; }
  TShellTree* ShellTreeView1() const { return FShellTree; }
  TThreadPreview* ThreadPreview() const { return FThreadPreview.get(); }
  TDragDropForm* DragDropForm() const { return FDragDropForm; }
  // One step of a drag out of a gallery: shows and moves the hint past the threshold and
  // shows the storyboard's drop marker in Mode (mmNone: none) while over it.
  void GalleryDragMove(TThumbGrid* Grid, int Pressed, QMouseEvent* Event, TMovingMode Mode);
  // The end of a gallery drag: hides the hint; true when it was shown and the release lies over
  // the storyboard. DropIndex receives StopMoving's index, -1 when no cell answered on a
  // storyboard that has cells.
  bool GalleryDragEnd(QMouseEvent* Event, int& DropIndex);
  TGalleryDrag Drag;  // OldPos, MouseDx, MouseDy, DragDrop
  QStringList FolderList;
  bool ShellView = true;
  // The preview window's picture view while that window is open; null otherwise.
  std::function<TImgView32*()> PreviewWindowImage;
  // Favourites: parallel lists, entry i of both is one favourite.
  QStringList FavoritesNames;
  QStringList FavoritesFolders;
  int AddFolder(const QString& Name, const QString& Path);
  void UpdateFavoritesFolders();
  void FavoritesButtonClick();
  void FavoritesMenuPopup();
  void AddFavoritesItemClick();
  void EditFavoritesItem1Click();
  void NewItemClick(int Index);
  // Themes tab (MainFormThemes.cpp).
  int ThemeIndex = -1;
  void TabSheet5Show();
  void TabSheet5Hide();
  void ThemesBoxChange();
  void ThemesBrowserImageSelect(int Index);
  void UpdateThemeButtons();
  void ApplyThemeButtonClick();
  void DeleteThemeButtonClick();
  void ShowThemeItemClick();
  void SelectThemeItem1Click();
  void ThemesBrowserMouseDown(QMouseEvent* Event);
  void ThemesBrowserMouseMove(QMouseEvent* Event);
  void ThemesBrowserMouseUp(QMouseEvent* Event);
  TThumbGrid* ThemesBrowser() const { return FThemesBrowser; }
  QComboBox* ThemesBox() const { return FThemesBox; }
  // Title-slide templates tab (MainFormTemplates.cpp).
  int TemplateIndex = -1;
  void PageTemplatesHide();
  // The category of the three buttons: 0 static, 1 animated, 2 the user's own.
  int TemplateCategory() const { return FSaversButton - 1; }
  QString SelectedTemplateName() const;
  void AddTemplateButtonClick();
  void DeleteTemplatelButtonClick();
  void BrowserTemplatesMouseDown(QMouseEvent* Event);
  void BrowserTemplatesMouseMove(QMouseEvent* Event);
  void BrowserTemplatesMouseUp(QMouseEvent* Event);
  // "Save project as template...": a whole-show template in the per-user data folder's
  // "Examples/" + (category + 1), where the wizards find it after the program folder's.
  void ItemAddTemplateClick();
  // The template slide the preview player plays now (scaled to the show's canvas), null when
  // none: it lives until the preview stops or another template is shown.
  const TSlide* TemplatePreviewSlide() const { return FTemplateSlide.get(); }
  // --- end of the photo browser block ---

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
  // --- Photo browser (MainFormBrowser.cpp) ---
  void BuildBrowser();
  std::unique_ptr<TThreadPreview> FThreadPreview;
  TDragDropForm* FDragDropForm = nullptr;
  QMenu* FFavoritesMenu = nullptr;
  QString FBrowserFolder;
  QImage FFolderIcon;
  void BuildThemes();
  void ShowThemePreview(const QString& File);
  QComboBox* FThemesBox = nullptr;
  int FShownPage = 0;
  void BuildTemplates();
  // Connects a named menu action to a handler.
  void ConnectAction(const char* Name, void (TMainForm::*Handler)());
  // The press on a gallery all four share: the pressed item (-1 none) with the drag recorded
  // and scrolled into view; a double-click press and a miss record no drag.
  int GalleryPress(TThumbGrid* Grid, QMouseEvent* Event);
  // Leaving a gallery's tab: the gallery emptied, its preview (by code) cleared.
  void LeaveGallery(TThumbGrid* Grid, int Code);
  // Template's insertion at Index (-1 appends): the error box or the new slide selected.
  void InsertTemplateAt(int Index);
  // Stops a template that plays on the preview window's player and frees the played slide.
  void ReleaseTemplateSlide();
  std::unique_ptr<TSlide> FTemplateSlide;
  // --- end of the photo browser block ---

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
  TShellTree* FShellTree = nullptr;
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

  // --- Projects, recent projects and the start page; adding photos and music; outputs, help ---
 public:
  // Opens a project (the open dialog for an empty name); true on success.
  bool OpenProject(const QString& FileName);
  // Saves the project (the save dialog when it has no file yet or for SaveAs); true on success.
  bool SaveProject(bool SaveAs);
  void ItemNewProjectClick();
  void ItemOpenProjectClick();
  void ItemSaveProjectClick();
  void ItemSaveProjectAsClick();
  void OldProjectItem1Click(QAction* Sender);
  void ItemShowStartFormClick();
  void UpdateRecentProjectsMenu();
  TFrameStart* FrameStart() const { return FFrameStart; }
  QString CurrentProjectFile() const;

  // Browser pictures in as slides: one (ImageIndex >= 0) or the selection (-1); the new
  // slide's index for one picture, else -1.
  int AppendImage(int ImageIndex);
  int InsertImage(int Index, int ImageIndex);
  void AddButtonClick();
  void AddAllButtonClick();
  // The picture dialog, or the music dialog for ItemMusicAdd and the storyboard.
  void AddImageItem2Click(QObject* Sender);
  // Files dropped from the desktop: pictures become slides, music files tracks. True when an
  // existing file was among them (the drop is then taken).
  bool HandleDroppedFiles(const QMimeData& Data);
  void TimeLineAddTrackClick();
  void ItemPasteEmpty1Click();
  void DeleteButtonClick(QObject* Sender);
  void DelAllButtonClick();
  void PopupMenuMusicPopup();
  void ItemMusicReplaceClick();
  void ItemMusicCopyClick();
  void ItemMusicClearClick();

  // Output commands: the self-running show and screen saver built here, video and DVD handed
  // to the converter program beside this one.
  void SaveExeItemClick();
  void SaveScrItemClick();
  void ItemSaveVideoClick();
  void SaveDvdButtonClick();
  // The converter; the program's own folder + kConverterProgram unless a test points it elsewhere.
  QString ConverterFile;
  // Help, update check and About.
  void HelpItemClick();
  void ItemOnlineHelpClick();
  void ItemCodecsClick();
  void ItemSiteClick();
  void ItemWebExamplesClick();
  void ItemSupportClick();
  void ItemSupportNewFunctionClick();
  void AboutItemClick();
  void ItemUpdatesClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void BuildProjectCommands();
  void FreeProjectCommands();
  // The asking of a modified project before it is replaced: false when the user cancelled or
  // the save failed.
  bool AskSaveModified();
  // The browser's folder with "/" at its end; empty when the tree names none.
  QString BrowserPictureFolder() const;
  // The last slide selected in the storyboard, and its focus.
  void SelectLastSlide();
  void ReportRejectedMusic(const QStringList& Lines);
  TBassPlayer* MusicPlayer() const;
  void BuildOutputCommands();
  // Builds a self-running show (ScreenSaver: the screen saver) through its save dialog.
  void SaveShowProgram(bool ScreenSaver);
  // Saves the project and starts the converter on it (Dvd: for a DVD).
  void StartConverter(bool Dvd);
  TFrameStart* FFrameStart = nullptr;  // a child of the central widget, freed first
  // --- end of projects and adding ---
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
  // Slide commands and transition galleries ---------------------------------------------------
  void WireSlideCommands();
  void WireTransitionGalleries();
  // Stops what the preview plays before a command changes the show.
  void StopPreview();
  // The show's progress dialog, made here when nobody bound one yet.
  IProgress& ProgressDialog();
  void MoveSelectedSlides(bool ToBegin);
  void SetPhotoPlacement(bool Stretch);
  void SetSelectedDurations(int Tag, bool Transition);
  void SetSelectedTransition(const TTransitionChoice& Choice, int CellDuration);
  void AfterBalloonLayoutChange();
  bool PointOverWidget(const QWidget* Widget, const QPoint& Global) const;
  std::unique_ptr<TTransitionList> FTransitionList1;
  std::unique_ptr<TProgressForm> FOwnProgress;
  QList<QPixmap> FImageList33x32, FImageList24x24;
  int FEffectPressed = -1;  // the transition item a press in a gallery hit
  QTimer* FTimerNoTransitionPause = nullptr;
  // --- end of projects, adding, outputs and help ---
  // --- Preview and playback, the show window and the preview window ---
 public:
  // The preview player (bound to the preview surface, the storyboard and the audio player).
  TPlayerSlideShow* SlideShowPlayer() const { return FSlideShowPlayer.get(); }
  // The preview window while it is open, else null; the surface and the player that the
  // browser, gallery and template previews draw on (the preview window's while it is open).
  TPreviewForm* OpenPreviewForm() const { return FPreviewForm; }
  TOpenGLPlayer* PreviewSurface() const;
  TPlayerSlideShow* PreviewPlayer() const;
  // The picture the preview shows.
  const TBitmap32& PreviewPicture() const;
  bool PreviewHasPicture() const { return FPreviewHasPicture; }

  void SlideShowStop(bool SelectFirstPlayFrame);
  void FocusTimeLine();
  void ButtonPlayClick();
  void ButtonStopClick();
  // Sender: the action ItemView, ItemViewFromSlide or ViewItem3.
  void ViewButtonClick(QObject* Sender);
  void PreviewImageDblClick();
  void PreviewImageClick();
  void PreviewImageEnter();
  void SlideShowProgress(TPlayerSlideShow* Sender);
  void SlideShowEnd(TPlayerSlideShow* Sender);
  void PlayerNotify(TBassPlayer* Sender);
  // The deferred browser-selection and transition-preview routines, run now, and the selected
  // title template played again: the preview window's browser picture, transition and template.
  void RunImageBrowserSelection();
  void RunTransitionPreview();
  void ReplayTemplatePreview();
  // What the show window and the preview window borrow; the clock and the loader client of
  // every player the window makes (tests give their own, then call RecreatePlayer).
  TPlaybackServices PlaybackServices() const;
  void SetPlaybackSeams(IClock& Clock, std::function<std::unique_ptr<ISlideSource>()> SlideSource);

 private:
  void BuildPreviewCommands();
  void FreePreviewPanels();
  // Draws slide Index at the screen's width into the open preview window.
  void SelectSlideIntoPreviewForm(int Index);
  IClock* FPlaybackClock = nullptr;
  std::function<std::unique_ptr<ISlideSource>()> FSlideSource;
  std::unique_ptr<TPlayerSlideShow> FSlideShowPlayer;
  std::unique_ptr<IPlayerImage> FPreviewImageHost;
  std::unique_ptr<ILoadingPanel> FPreviewLoadingHost;
  TPreviewForm* FPreviewForm = nullptr;
  // --- end of preview and playback ---
  // --- Editor, settings and wizard commands (MainFormEditors.cpp) ---
 public:
  // Made by the program; without one the commands open nothing.
  std::shared_ptr<IEditorFactory> EditorFactory;
  // The window's refresh steps after an editor, each replaceable (tests count them).
  struct TEditorRefresh {
    std::function<void()> RepaintAllSlides, RecreatePlayer, UpdateScreenProportions, PanelRightResize, HideFrame;
  } EditorRefresh;
  enum class TEditRequester { Storyboard, ButtonEditSlideBig };
  void TimeLineDblClickFrame(TEditRequester Requester, int FrameIndex);
  void TimeLineStarClick(int FrameIndex);
  void TimeLineTextClick(int FrameIndex);
  void EditSlideItemClick(TEditRequester Requester);
  void ButtonEditSlideBigEnClick();
  // A storyboard cell dropped on the title-slide gallery becomes a title slide.
  void SaveSlideAsTemplate(int FrameIndex);
  void NewTemplateButtonClick();
  void EditTemplateButtonClick();
  void ItemTemplateProjectClick();
  void ItemMasterSlideShowNullClick();
  void SettingsButtonClick();
  void ItemSettings2Click();
  void AutoTextItemClick();
  void ItemSettingsExeClick();
  void ItemMusicCutClick();
  void ItemFaceDetectClick();
  void ZoomFacesOnAllSlides();

 private:
  void WireEditorCommands();
  void RunSlideEditor(int FrameIndex, int Page);
  void RunTemplateEditor(int Category, const QString& Name, bool StopFirst);
  void RunWizard(TWizardKind Kind);
  void RunSettings(TSettingsPage Page, int TrackForTrimming);
  void RunFaceZoom(int AllSlide);
  // --- end of editor commands ---
};
