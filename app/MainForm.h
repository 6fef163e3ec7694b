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
#include "app/GalleryDrag.h"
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

  // The width the style gives a vertical scroll bar.
  int ScrollBarWidth() const;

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
  // Of the adding, preview and preference commands.
  int AppendImage(int ImageIndex);
  int InsertImage(int Index, int ImageIndex);
  void SlideShowStop();
  void SaveFavoriteFolders();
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
  TTemplatesManager* TemplatesManager() const { return FTemplatesManager.get(); }
  // Plays a slide with motion in a loop on the preview's player; unset, the preview shows the
  // template's picture instead.
  std::function<void(const TSlide& Slide)> StartSlide;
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
  std::unique_ptr<TAppDataManager> FAppDataManager;
  std::unique_ptr<TTemplatesManager> FTemplatesManager;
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
};
