/*
 * Builds the main window's panels, menus and shortcuts in code and keeps them in step with the
 * show. Widgets come first, then the menus that attach to them, then the commands, which find
 * actions by object name; those names are therefore part of the contract. Resize hooks measure the
 * controls, pass the numbers to layout functions and move the controls to the results. A selected
 * slide is drawn into the preview by SelectSlide, which then refreshes the times and command
 * states. UpdateNavigationButtons gathers one snapshot of the window and applies the states
 * computed from it by name.
 */
#include "app/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainLayout.h"
#include "app/ShellPictures.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "controls/FormBallon.h"
#include "controls/ImageControls.h"
#include "controls/ProgressForm.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/AppData.h"
#include "foundation/Texts.h"
#include "platform/gfx/TextOutliner.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/transitions/Transition.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "show/Clipboard.h"
#include "show/SlideShow.h"
// Program start and end, preferences and reset: the owned members' types.
#include "app/WindowTimer.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "foundation/AppData.h"
#include "show/Templates.h"

namespace {
// Two blanks follow every tab caption, leaving room beside the tab's picture.
QString TabCaption(const char16_t* Text) { return QString::fromUtf16(Text) + QStringLiteral("  "); }

QWidget* Panel(QWidget* Parent, const char* Name) {
  auto* W = new QWidget(Parent);
  W->setObjectName(QString::fromLatin1(Name));
  return W;
}

QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setCursor(Qt::PointingHandCursor);
  return B;
}

// The button is fixed at 12 more than the picture in width and 10 more in height: 36 by 34 for the
// default 24, 40 by 38 for the player's 28. Callers read this width at once to place the next
// button.
QToolButton* IconButton(QWidget* Parent, const char* Name, const QString& Picture, const QString& Hint, int Size = 24) {
  auto* B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setIcon(QIcon(QPixmap::fromImage(ShellPicture(Picture))));
  B->setIconSize(QSize(Size, Size));
  B->setToolTip(Hint);
  B->setAutoRaise(true);
  B->setFixedSize(Size + 12, Size + 10);
  return B;
}

// The grid width given here is just a start value; PageControl1Resize sets the border and grid
// width from the gallery's real width.
TThumbGrid* Gallery(QWidget* Parent, const char* Name, int W, int H) {
  auto* G = new TThumbGrid(Parent);
  G->setObjectName(QString::fromLatin1(Name));
  G->SetThumbSize(W, H);
  G->SetGridWidth(-1);
  G->SetSoftShadow(true);
  return G;
}

// The 115-wide column of three exclusive gallery buttons at the left of a tab, and the column
// beside it for the gallery; the tab's layout holds both.
QVBoxLayout* GalleryButtonColumn(QWidget* Page, const char* PanelName, const char* const Names[3],
                                 const QString Captions[3], QPushButton* Out[3]) {
  // Constructing the layout with Page installs it there, so a tab built this way must not be given
  // a second layout. The caller fills the returned column from top to bottom.
  auto* H = new QHBoxLayout(Page);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(0);
  auto* Column = Panel(Page, PanelName);
  Column->setFixedWidth(115);
  auto* BV = new QVBoxLayout(Column);
  BV->setContentsMargins(6, 8, 6, 8);
  for (int i = 0; i < 3; ++i) {
    Out[i] = Button(Column, Names[i], Captions[i]);
    Out[i]->setCheckable(true);
    // Auto-exclusive buttons exclude siblings under the same parent. The column panel is that
    // parent, so the three do not affect checkable buttons elsewhere on the tab.
    Out[i]->setAutoExclusive(true);
    Out[i]->setMinimumHeight(32);
    BV->addWidget(Out[i]);
  }
  Out[0]->setChecked(true);
  BV->addStretch(1);
  H->addWidget(Column);
  auto* Right = new QVBoxLayout();
  Right->setContentsMargins(0, 0, 0, 0);
  Right->setSpacing(0);
  H->addLayout(Right, 1);
  return Right;
}

// A label showing its whole text where it fits, else the text shortened in its middle; the
// whole text stays in its hint.
class TElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetWholeText(const QString& Text) {
    // The full text is kept apart because text() holds the shortened form; a wider label could not
    // get the lost middle back from it.
    FWhole = Text;
    setToolTip(Text);
    Elide();
  }

 protected:
  void resizeEvent(QResizeEvent* E) override {
    QLabel::resizeEvent(E);
    Elide();
  }

 private:
  void Elide() {
    // The margin counts on both sides. A label narrower than its margins gives 0 and not a
    // negative width.
    const int Room = std::max(0, contentsRect().width() - 2 * margin());
    setText(fontMetrics().elidedText(FWhole, Qt::ElideMiddle, Room));
  }
  QString FWhole;
};

// A child that re-runs a handler whenever the watched widget is resized.
class TResizeHook : public QObject {
 public:
  // The hook is a child of the widget it watches and dies with it. The handler usually captures
  // the window, so the window must outlive the watched widget's last event.
  TResizeHook(QWidget* Watched, std::function<void()> Handler) : QObject(Watched), FHandler(std::move(Handler)) {
    Watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* E) override {
    // Show counts as well, since a widget on a page that was not visible needs its layout
    // refreshed when it appears. The widget already has its new size when the handler runs, and
    // the event still reaches it afterwards.
    if (E->type() == QEvent::Resize || E->type() == QEvent::Show) FHandler();
    return false;
  }

 private:
  std::function<void()> FHandler;
};

// The hook needs no owner here: W deletes it as its child.
void OnResize(QWidget* W, std::function<void()> Handler) { new TResizeHook(W, std::move(Handler)); }

// Tabs as wide as their picture and caption, 46 high, so the five fit the panel's design width.
class TPageTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  // The 18 extra pixels match the painting below: 6 before the picture, 4 between picture and
  // text, and the remaining 8 after the text. With a 36-wide picture and a 70-wide caption the tab
  // is 70 + 36 + 18 = 124 wide. The trailing blanks of the caption are trimmed here and when
  // drawn, so they add no width.
  QSize tabSizeHint(int Index) const override {
    return QSize(fontMetrics().horizontalAdvance(tabText(Index).trimmed()) + iconSize().width() + 18, 46);
  }
  // Drawn here: the style's own tab centres icon and text in more room than these tabs have.
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    const QPalette& Pal = palette();
    for (int i = 0; i < count(); ++i) {
      // Taking 2 pixels off the top and 1 off the right separates the tab from its neighbour and
      // from the window's edge.
      const QRect R = tabRect(i).adjusted(0, 2, -1, 0);
      const bool Current = i == currentIndex();
      P.fillRect(R, Current ? Pal.color(QPalette::Button).lighter(125) : Pal.color(QPalette::Button));
      P.setPen(Pal.color(QPalette::Window).darker(150));
      P.drawRect(R.adjusted(0, 0, 0, -1));
      const QSize Icon = iconSize();
      const QPixmap Pix = tabIcon(i).pixmap(Icon, isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled);
      P.drawPixmap(R.left() + 6, R.top() + (R.height() - Icon.height()) / 2, Pix);
      P.setPen(Pal.color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
      // The text starts 10 pixels plus the picture's width from the left: the picture's 6-pixel
      // inset and a gap of 4. Changing either number means changing tabSizeHint too, or captions
      // are cut off.
      P.drawText(QRect(R.left() + 10 + Icon.width(), R.top(), R.width() - Icon.width() - 10, R.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, tabText(i).trimmed());
    }
  }
};

class TPageControl : public QTabWidget {
 public:
  // QTabWidget::setTabBar is protected and has to be called before tabs are added, so the bar is
  // replaced in a subclass's constructor.
  explicit TPageControl(QWidget* Parent) : QTabWidget(Parent) { setTabBar(new TPageTabBar(this)); }
};

}  // namespace

// Gives the window its way to make the player's widget. Passing it to the constructor as a
// function keeps the choice of widget outside the window.
TPlayerFactory OpenGLPlayerFactory() {
  return [](TOpenGLPlayer& Player, QWidget* Container) { return CreateOpenGLPlayerWidget(&Player, Container); };
}

// Returns the object name of the action a shared key should trigger, or an empty string when the
// key does nothing in this context. Ctrl+Home, Ctrl+End and Insert go to the music command while a
// track is selected and to the slide command otherwise. Delete and Ctrl+A work only with the photo
// browser focused, so Delete pressed over the storyboard gives an empty string.
QString SharedKeyTarget(TSharedKey Key, const TSharedKeyContext& C) {
  switch (Key) {
    case TSharedKey::CtrlHome:
      return C.TrackSelected ? QStringLiteral("ItemMusicMove1") : QStringLiteral("MoveBeginItem2");
    case TSharedKey::CtrlEnd:
      return C.TrackSelected ? QStringLiteral("ItemMusicMove2") : QStringLiteral("MoveEndItem2");
    case TSharedKey::Insert:
      return C.TrackSelected ? QStringLiteral("ItemMusicAdd") : QStringLiteral("AddImageItem2");
    case TSharedKey::Delete:
      return C.BrowserFocused ? QStringLiteral("DeleteFileItem") : QString();
    case TSharedKey::CtrlA:
      return C.BrowserFocused ? QStringLiteral("SelectAllItem") : QString();
  }
  // Reached by a key value that has no case above; the empty name means no action.
  return {};
}

// The order of these calls matters. BuildPopupMenus attaches menus to the time line and the photo
// browser, so BuildWindow must have made them. The command builders that follow work on the
// widgets and actions made before them. A new step belongs after whatever it looks up.
TMainForm::TMainForm(TSlideShow& Show, TPlayerFactory PlayerFactory, QWidget* Parent)
    : QMainWindow(Parent), FShow(Show), FPlayerFactory(std::move(PlayerFactory)) {
  setObjectName(QStringLiteral("MainForm"));
  FDialogs = MakeFileDialogRecords();
  ApplyStyle();
  BuildWindow();
  BuildMenus();
  BuildPopupMenus();
  BuildSharedKeys();
  BuildStartBlock();  // program start and end, preferences and reset
  // Slide commands and transition galleries.
  WireSlideCommands();
  WireTransitionGalleries();
  BuildPreviewCommands();
  BuildBrowser();  // photo browser, favourites and the drag hint
  // The show gets a plain pointer to the window's time line; the destructor takes it back.
  FShow.TimeLine = FTimeLine;
  RecreatePlayer();
  // Projects, the start page and the adding commands.
  BuildProjectCommands();
  BindAreaSeams();
  WireEditorCommands();  // the editor, settings and wizard commands
  // The closing calls fill the preview, the title, the times and the command states from the show.
  // They read widgets from the whole window, so they stay at the end.
  DrawPreviewLogo();
  UpdateScreenProportions();
  UpdateApplicationTitle();
  UpdateDurationProject(false);
  UpdateNavigationButtons();
}

// Takes the window apart in dependency order: commands and shared pointers are released while the
// widgets they refer to still exist, because Qt deletes the remaining children after this body has
// run.
TMainForm::~TMainForm() {
  FreeProjectCommands();
  // Program start and end: the window's own end, when it was made through FormCreate.
  if (FCreated) FormDestroy();
  delete FFormEvents;
  // The shared player is cleared only when it is this window's own, so a player registered by
  // someone else stays in place.
  if (SharedBassPlayer() == FBassPlayer.get()) SetSharedBassPlayer(nullptr);
  FreePreviewPanels();
  // The thumbnail workers are joined before the grid they fill goes.
  FThreadPreview.reset();
  // The show can outlive the window, so it must not keep a pointer to the time line about to be
  // deleted. A time line set by another owner is left alone.
  if (FShow.TimeLine == FTimeLine) FShow.TimeLine = nullptr;
  // The widget shows the player: it goes first.
  delete FPlayer;
}

void TMainForm::ApplyStyle() {
  if (QStyle* Fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // QWidget::setStyle does not take ownership, so the style is made a child of the window to be
    // deleted with it.
    Fusion->setParent(this);
    setStyle(Fusion);
  }
  QPalette P;
  P.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  P.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
  P.setColor(QPalette::Base, QColor(0x25, 0x25, 0x25));
  P.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  P.setColor(QPalette::ToolTipBase, QColor(0x25, 0x25, 0x25));
  P.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
  P.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
  P.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
  P.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
  P.setColor(QPalette::BrightText, Qt::red);
  P.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xb8));
  P.setColor(QPalette::HighlightedText, Qt::white);
  P.setColor(QPalette::Link, QColor(0x6a, 0xa8, 0xf0));
  // The role-only setColor calls above write to the active, inactive and disabled groups alike.
  // These three must come after them, or disabled texts would be as bright as enabled ones.
  P.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  P.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  P.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  setPalette(P);
  // The family is resolved first, so a system without the requested font gets the replacement
  // chosen there. The size is in pixels, like the fixed panel heights it has to fit.
  QFont F(gfx::ResolveFontFamily(QStringLiteral("Tahoma")));
  F.setPixelSize(13);
  setFont(F);
}

// The action belongs to the window and not to the menu, so findChild on the window finds it by
// name. An empty Shortcut leaves the key free for another action.
QAction* TMainForm::Item(QMenu* Menu, const char* Name, const QString& Caption, const QString& Shortcut) {
  auto* A = new QAction(Caption, this);
  A->setObjectName(QString::fromLatin1(Name));
  if (!Shortcut.isEmpty()) {
    A->setShortcut(QKeySequence(Shortcut));
    A->setShortcutContext(Qt::WindowShortcut);
  }
  Menu->addAction(A);
  return A;
}

// Without a Parent the menu is owned by the window and attached nowhere; the caller puts it in the
// menu bar or opens it as a popup.
QMenu* TMainForm::SubMenu(QMenu* Parent, const char* Name, const QString& Caption) {
  auto* M = new QMenu(Caption, Parent ? static_cast<QWidget*>(Parent) : this);
  M->setObjectName(QString::fromLatin1(Name));
  // The menu's own action gets the same name, because SetEnabledByName looks for actions first and
  // can then enable or disable a submenu like an ordinary entry.
  M->menuAction()->setObjectName(QString::fromLatin1(Name));
  if (Parent) Parent->addMenu(M);
  return M;
}

void TMainForm::BuildWindow() {
  resize(964, 730);
  setMinimumSize(700, 580);
  auto* Central = Panel(this, "ClientPanel");
  setCentralWidget(Central);
  auto* V = new QVBoxLayout(Central);
  V->setContentsMargins(0, 0, 0, 0);
  V->setSpacing(0);

  FSplitterLeft = new QSplitter(Qt::Horizontal, Central);
  FSplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
  FSplitterLeft->setHandleWidth(4);
  // Neither side can be dragged down to nothing.
  FSplitterLeft->setChildrenCollapsible(false);
  FMainPanel = Panel(FSplitterLeft, "MainPanel");
  FMainPanel->setMinimumWidth(345);
  auto* MV = new QVBoxLayout(FMainPanel);
  MV->setContentsMargins(0, 0, 0, 0);
  FPageControl = new TPageControl(FMainPanel);
  FPageControl->setObjectName(QStringLiteral("PageControl1"));
  FPageControl->setIconSize(QSize(36, 32));
  FPageControl->setDocumentMode(true);
  MV->addWidget(FPageControl);
  struct TTab {
    const char* Name;
    const char16_t* Caption;
    const char* Picture;
  };
  // The order is relied on by number: SelectSlide and SelectEffect open the transitions tab as
  // page 1, and the pages built below are taken by the same positions.
  const TTab Tabs[] = {{"TabSheet1", u"Фотографии", "TabPhotos"},
                       {"TabSheet2", u"Переходы", "TabTransitions"},
                       {"PageTemplates", u"Заставки", "TabTemplates"},
                       {"TabSheet5", u"Оформление", "TabThemes"},
                       {"TabSheet4", u"Создать", "TabCreate"}};
  QWidget* Pages[5];
  for (int i = 0; i < 5; ++i) {
    Pages[i] = Panel(FPageControl, Tabs[i].Name);
    FPageControl->addTab(Pages[i], QIcon(QPixmap::fromImage(ShellPicture(QString::fromLatin1(Tabs[i].Picture)))),
                         TabCaption(Tabs[i].Caption));
  }
  // Together these settings keep the widths from tabSizeHint: tabs are not stretched, no scroll
  // arrows take room, and captions are not shortened.
  FPageControl->tabBar()->setExpanding(false);
  FPageControl->setUsesScrollButtons(false);
  FPageControl->tabBar()->setElideMode(Qt::ElideNone);
  BuildPhotosTab(Pages[0]);
  BuildTransitionsTab(Pages[1]);
  BuildTemplatesTab(Pages[2]);
  BuildThemesTab(Pages[3]);
  BuildOutputTab(Pages[4]);

  FPanelRight = Panel(FSplitterLeft, "PanelRight");
  FPanelRight->setMinimumWidth(345);
  BuildRightPanel(FPanelRight);
  // Adding the panels in this order fixes the galleries as index 0 and the preview side as index
  // 1. The stretch factors below use those indexes, so extra window width goes to the preview.
  FSplitterLeft->addWidget(FMainPanel);
  FSplitterLeft->addWidget(FPanelRight);
  FSplitterLeft->setStretchFactor(0, 0);
  FSplitterLeft->setStretchFactor(1, 1);
  // At the design width of 964 the right side gets 964 - 595 - 4 = 365 pixels, the 4 being the
  // handle; that is above its minimum of 345.
  FSplitterLeft->setSizes({595, 964 - 595 - 4});
  V->addWidget(FSplitterLeft, 1);

  FTimeLine = new TTimeLine(Central);
  FTimeLine->setObjectName(QStringLiteral("TimeLine"));
  FTimeLine->setFixedHeight(203);
  {
    TBitmap32 Hint;
    // If the picture cannot be converted, the storyboard keeps whatever hint it has of its own.
    if (Hint.FromQImage(ShellPicture(QStringLiteral("StoryBoardHint")))) FTimeLine->SetStoryBoardHint(Hint);
  }
  V->addWidget(FTimeLine);

  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName(QStringLiteral("StatusBar"));
  FStatusBar->setFixedHeight(20);
  FStatusBar->setSizeGripEnabled(false);
  FStatusPanel0 = new QLabel(FStatusBar);
  FStatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  FStatusPanel0->setFixedWidth(170);
  // Each text in its own panel: the path takes the rest of the bar and never covers the count.
  FStatusPanel1 = new TElidedLabel(FStatusBar);
  FStatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  FStatusPanel1->setMinimumWidth(50);
  FStatusBar->addWidget(FStatusPanel0);
  FStatusBar->addWidget(FStatusPanel1, 1);
  setStatusBar(FStatusBar);

  // These timers are single-shot, and starting a running QTimer begins its wait again. A burst of
  // starts therefore ends in one timeout, 100 ms after the last one for the two selection timers.
  // Just this first timer gets its handler here.
  FSelectFrameTimer = new QTimer(this);
  FSelectFrameTimer->setObjectName(QStringLiteral("SelectFrameTimer"));
  FSelectFrameTimer->setSingleShot(true);
  FSelectFrameTimer->setInterval(100);
  connect(FSelectFrameTimer, &QTimer::timeout, this, [this] { SelectFrameTimerTimer(); });
  FSelectImageTimer = new QTimer(this);
  FSelectImageTimer->setObjectName(QStringLiteral("SelectImageTimer"));
  FSelectImageTimer->setSingleShot(true);
  FSelectImageTimer->setInterval(100);
  FTimerRunTransition = new QTimer(this);
  FTimerRunTransition->setObjectName(QStringLiteral("TimerRunTransition"));
  FTimerRunTransition->setSingleShot(true);
  FTimerRunTransition->setInterval(55);

  FTimeLine->SetOnSelectFrame([this](TStoryboardSender*) { TimeLineSelectFrame(); });

  // This signal comes from dragging the handle. Setting the sizes in code does not raise it, so
  // SplitterLeftMoved can correct a position without being called again.
  connect(FSplitterLeft, &QSplitter::splitterMoved, this, [this](int Pos, int) {
    // With no preview surface there can be no running transition, hence the null test before
    // asking it.
    SplitterLeftMoved(Pos, FPlayerSlideShow && FPlayerSlideShow->TransitionExecuting());
  });
  connect(FPageControl, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // The hooks are installed after the tabs and the right panel are built, since the handlers
  // measure controls from both.
  OnResize(FPageControl, [this] { PageControl1Resize(); });
  OnResize(FPanelRight, [this] { PanelRightResize(); });
}

// A splitter holds the folder tree at the left and the photo gallery with its button bar at the
// right. The bar has no layout: the two navigation buttons stay at the left and the group of edit
// buttons is kept centred by a resize hook.
void TMainForm::BuildPhotosTab(QWidget* Page) {
  auto* H = new QHBoxLayout(Page);
  H->setContentsMargins(0, 0, 0, 0);
  auto* Split = new QSplitter(Qt::Horizontal, Page);
  Split->setObjectName(QStringLiteral("Splitter1"));
  Split->setChildrenCollapsible(false);
  H->addWidget(Split);

  auto* Shell = Panel(Split, "ShellPanel");
  Shell->setMinimumWidth(150);
  auto* SV = new QVBoxLayout(Shell);
  SV->setContentsMargins(0, 0, 0, 0);
  FShellTree = new TShellTree(Shell);
  FShellTree->setObjectName(QStringLiteral("ShellTreeView1"));
  SV->addWidget(FShellTree, 1);
  auto* Fav = Button(Shell, "FavoritesButton", QStringLiteral("Избранные папки"));
  SV->addWidget(Fav);

  auto* P1 = Panel(Split, "Panel1");
  P1->setMinimumWidth(150);
  auto* PV = new QVBoxLayout(P1);
  PV->setContentsMargins(0, 0, 0, 0);
  PV->setSpacing(0);
  FImageBrowser = Gallery(P1, "ImageBrowser", 140, 110);
  PV->addWidget(FImageBrowser, 1);
  FImageBrowserPanel = Panel(P1, "ImageBrowserPanel");
  FImageBrowserPanel->setFixedHeight(39);
  PV->addWidget(FImageBrowserPanel);
  auto* Back = IconButton(FImageBrowserPanel, "BackButton", QStringLiteral("Back"), QString());
  auto* Next = IconButton(FImageBrowserPanel, "NextButton", QStringLiteral("Next"), QString());
  Back->move(4, 2);
  // Follows the first button's fixed width: 4 + 36 + 2 = 42.
  Next->move(4 + Back->width() + 2, 2);
  FEditSlidesPanel = Panel(FImageBrowserPanel, "EditSlidesPanel");
  auto* EH = new QHBoxLayout(FEditSlidesPanel);
  EH->setContentsMargins(0, 0, 0, 0);
  EH->setSpacing(4);
  EH->addWidget(IconButton(FEditSlidesPanel, "AddButton", QStringLiteral("Add"), QStringLiteral("Добавить фото")));
  EH->addWidget(IconButton(FEditSlidesPanel, "DeleteButton", QStringLiteral("Delete"), QString()));
  EH->addWidget(IconButton(FEditSlidesPanel, "AddAllButton", QStringLiteral("AddAll"), QString()));
  EH->addWidget(IconButton(FEditSlidesPanel, "DelAllButton", QStringLiteral("DelAll"), QString()));
  // No layout sizes this group inside its bar, so it takes its natural size here;
  // ImageBrowserPanelResize needs that width to centre it.
  FEditSlidesPanel->adjustSize();
  OnResize(FImageBrowserPanel, [this] { ImageBrowserPanelResize(); });
  // Dragging the inner splitter changes the gallery's width without resizing the page control, so
  // this panel needs a hook of its own.
  OnResize(P1, [this] { PageControl1Resize(); });
  Split->addWidget(Shell);
  Split->addWidget(P1);
  Split->setSizes({185, 400});
  Split->setStretchFactor(1, 1);
}

// The three galleries sit in a stacked widget with one visible at a time, chosen by the buttons in
// the left column. Button i, sheet i and gallery i belong together, and SelectEffect relies on
// those shared numbers.
void TMainForm::BuildTransitionsTab(QWidget* Page) {
  const char* const Names[] = {"EffectsButton1", "EffectsButton2", "EffectsButton3"};
  const QString Captions[] = {QStringLiteral("Стандартные"), QStringLiteral("Градиенты"), QStringLiteral("Двойные")};
  QVBoxLayout* Right = GalleryButtonColumn(Page, "Panel2", Names, Captions, FEffectsButton);
  FEffectPages = new QStackedWidget(Page);
  FEffectPages->setObjectName(QStringLiteral("EffectPages"));
  for (int i = 0; i < 3; ++i) {
    // The converted name is a temporary that lives to the end of this statement. Panel makes a
    // string of its own from it, so the pointer is not kept.
    auto* Sheet = Panel(FEffectPages, QStringLiteral("EffectSheet%1").arg(i + 1).toLatin1().constData());
    auto* SL = new QVBoxLayout(Sheet);
    SL->setContentsMargins(0, 0, 0, 0);
    FEffectBrowser[i] = Gallery(Sheet, QStringLiteral("EffectBrowser%1").arg(i + 1).toLatin1().constData(), 113, 85);
    SL->addWidget(FEffectBrowser[i]);
    FEffectPages->addWidget(Sheet);
    OnResize(FEffectBrowser[i], [this] { PageControl1Resize(); });
    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    connect(FEffectsButton[i], &QPushButton::clicked, this, [this, i] { EffectsButtonClick(i); });
  }
  Right->addWidget(FEffectPages, 1);
  auto* EP = Panel(Page, "EffectsPanel");
  EP->setFixedHeight(46);
  auto* EH = new QHBoxLayout(EP);
  EH->setContentsMargins(8, 6, 8, 6);
  EH->addWidget(Button(EP, "ApplyEffectButton", QStringLiteral("Применить ко всем")));
  EH->addStretch(1);
  EH->addWidget(Button(EP, "ButtonRandomTransitions", QStringLiteral("Случайные переходы")));
  Right->addWidget(EP);
}

void TMainForm::BuildTemplatesTab(QWidget* Page) {
  const char* const Names[] = {"ButtonSavers1", "ButtonSavers2", "ButtonSavers3"};
  const QString Captions[] = {QStringLiteral("Статические"), QStringLiteral("Анимированные"),
                              QStringLiteral("Мои заставки")};
  QVBoxLayout* Right = GalleryButtonColumn(Page, "PanelTemplates1", Names, Captions, FSaversButtons);
  FBrowserTemplates = Gallery(Page, "BrowserTemplates", 140, 110);
  OnResize(FBrowserTemplates, [this] { PageControl1Resize(); });
  Right->addWidget(FBrowserTemplates, 1);
  // The label's parent is the gallery's viewport, so it lies over the picture area and moves with
  // the gallery.
  FLabelEmptyTemplates = new QLabel(QStringLiteral("(пусто)"), FBrowserTemplates->viewport());
  FLabelEmptyTemplates->setObjectName(QStringLiteral("LabelEmptyTemplates"));
  FLabelEmptyTemplates->move(16, 16);
  FPanelTemplates2 = Panel(Page, "PanelTemplates2");
  FPanelTemplates2->setFixedHeight(46);
  const char* BNames[] = {"AddTemplateButton", "NewTemplateButton", "EditTemplateButton", "DeleteTemplatelButton"};
  const QString BCaptions[] = {QStringLiteral("Добавить в слайд-шоу"), QStringLiteral("Создать"),
                               QStringLiteral("Изменить"), QStringLiteral("Удалить")};
  // The four buttons start at the same place, 8 from the left. The first stays there and
  // PanelTemplates2Resize spreads the others, which is why adjustSize must give them their widths
  // now.
  for (int i = 0; i < 4; ++i) {
    FTemplateButtons[i] = Button(FPanelTemplates2, BNames[i], BCaptions[i]);
    FTemplateButtons[i]->adjustSize();
    FTemplateButtons[i]->move(8, (46 - FTemplateButtons[i]->height()) / 2);
  }
  Right->addWidget(FPanelTemplates2);
  OnResize(FPanelTemplates2, [this] { PanelTemplates2Resize(); });
}

void TMainForm::BuildThemesTab(QWidget* Page) {
  auto* V = new QVBoxLayout(Page);
  V->setContentsMargins(0, 0, 0, 0);
  V->setSpacing(0);
  auto* P8 = Panel(Page, "Panel8");
  auto* H8 = new QHBoxLayout(P8);
  H8->setContentsMargins(8, 6, 8, 6);
  auto* L = new QLabel(QStringLiteral("Темы оформлений:"), P8);
  L->setObjectName(QStringLiteral("LabelThemes"));
  H8->addWidget(L);
  auto* Box = new QComboBox(P8);
  Box->setObjectName(QStringLiteral("ThemesBox"));
  Box->setMinimumWidth(200);
  H8->addWidget(Box, 1);
  V->addWidget(P8);
  FThemesBrowser = Gallery(Page, "ThemesBrowser", 140, 110);
  OnResize(FThemesBrowser, [this] { PageControl1Resize(); });
  V->addWidget(FThemesBrowser, 1);
  FPanel10 = Panel(Page, "Panel10");
  FPanel10->setFixedHeight(46);
  FApplyThemeButton = Button(FPanel10, "ApplyThemeButton", QStringLiteral("Применить оформление"));
  FDeleteThemeButton = Button(FPanel10, "DeleteThemeButton", QStringLiteral("Убрать оформление"));
  // Both buttons start 16 from the left and are centred in the 46-high panel. The apply button
  // keeps this place; Panel10Resize moves the delete button from behind it.
  for (QPushButton* B : {FApplyThemeButton, FDeleteThemeButton}) {
    B->adjustSize();
    B->move(16, (46 - B->height()) / 2);
  }
  V->addWidget(FPanel10);
  OnResize(FPanel10, [this] { Panel10Resize(); });
}

void TMainForm::BuildOutputTab(QWidget* Page) {
  // Kept because TabSheet4Resize places the buttons from the page's size; the page has no layout
  // of its own.
  FTabSheet4 = Page;
  const char* Names[] = {"ButtonSave1", "ButtonSave2", "ButtonSave3", "ButtonSave4"};
  const QString Captions[] = {QStringLiteral("Создать видео слайд-шоу"), QStringLiteral("Создать DVD слайд-шоу"),
                              QStringLiteral("Создать экранную заставку"), QStringLiteral("Создать EXE слайд-шоу")};
  for (int i = 0; i < 4; ++i) {
    FSaveButtons[i] = new TCommandLinkButton(Captions[i], Page);
    FSaveButtons[i]->setObjectName(QString::fromLatin1(Names[i]));
    FSaveButtons[i]->setFixedSize(527, 70);
  }
  OnResize(Page, [this] { TabSheet4Resize(); });
}

// Nothing on this side is in a layout. PanelRightResize places the bars and the preview, and the
// two bar handlers place the buttons, so many positions given here are start values that the first
// resize replaces.
void TMainForm::BuildRightPanel(QWidget* Right) {
  FPanelPlayerTop = Panel(Right, "PanelPlayerTop");
  FPanelPlayerTop->setFixedHeight(49);
  FButtonProportions = Button(FPanelPlayerTop, "ButtonProportions", QStringLiteral("16:9"));
  FButtonProportions->setFixedSize(70, 30);
  FButtonProportions->move(8, 10);
  FButtonStretch = Button(FPanelPlayerTop, "ButtonStretch", QStringLiteral("Положение фото"));
  FButtonStretch->setIconSize(QSize(24, 24));
  FButtonStretch->setIcon(QIcon(QPixmap::fromImage(ShellPicture(QStringLiteral("StretchOff")))));
  FButtonStretch->adjustSize();
  FButtonStretch->setFixedHeight(30);
  FSettingsButton = Button(FPanelPlayerTop, "SettingsButton", QStringLiteral("Настройки проекта"));
  FSettingsButton->adjustSize();
  FSettingsButton->setFixedHeight(30);
  // Left 0 is a placeholder: PanelPlayerTopResize sets the real position. The top of 10 is kept,
  // as the handler reuses the button's own y.
  FButtonStretch->move(0, 10);
  FSettingsButton->move(0, 10);

  FPanelOpenGL = Panel(Right, "PanelOpenGL");
  // The panel's Tag stores what the preview is showing. PreviewCode and SetPreviewCode are the
  // access to it.
  FPanelOpenGL->setProperty("Tag", 0);
  // The picture view gets the same rectangle as PanelOpenGL in PanelRightResize. It is made later
  // under the same parent and so starts above it.
  FImage32Preview = new TImgView32(Right);
  FImage32Preview->setObjectName(QStringLiteral("Image32Preview"));
  FImage32Preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FImage32Preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FImage32Preview->setFrameShape(QFrame::NoFrame);
  FImage32Preview->SetScaleMode(TScaleMode::smOptimalScaled);
  FPanelLoading = new QLabel(Right);
  FPanelLoading->setObjectName(QStringLiteral("PanelLoading"));
  FPanelLoading->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("Play"))));
  FPanelLoading->setFixedSize(48, 48);
  FPanelLoading->setAlignment(Qt::AlignCenter);
  FPanelLoading->hide();

  FPanelPlayerBottom = Panel(Right, "PanelPlayerBottom");
  FPanelPlayerBottom->setFixedHeight(51);
  FButtonPlay = IconButton(FPanelPlayerBottom, "ButtonPlay", QStringLiteral("Play"), CAPTION_PLAY, 28);
  FButtonPlay->move(8, 6);
  FButtonStop = IconButton(FPanelPlayerBottom, "ButtonStop", QStringLiteral("Stop"), QStringLiteral("Остановить"), 28);
  // Placed from the play button's fixed width: 8 + 40 + 4 = 52.
  FButtonStop->move(8 + FButtonPlay->width() + 4, 6);
  FButtonFullscreen = IconButton(FPanelPlayerBottom, "ButtonFullscreen", QStringLiteral("Fullscreen"),
                                 QStringLiteral("Полноэкранный просмотр"), 28);
  FButtonFullscreen->move(0, 6);
  FImageTimeBg = new QLabel(FPanelPlayerBottom);
  FImageTimeBg->setObjectName(QStringLiteral("ImageTimeBg"));
  FImageTimeBg->setScaledContents(true);
  FImageTimeBg->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("TimeBg"))));
  FImageTimeBg->setFixedHeight(28);
  FLabelTime = new QLabel(QStringLiteral("00:00 / 00:00"), FPanelPlayerBottom);
  FLabelTime->setObjectName(QStringLiteral("LabelTime"));
  FImagePlayerBgFront = new QLabel(FPanelPlayerBottom);
  FImagePlayerBgFront->setObjectName(QStringLiteral("ImagePlayerBgFront"));
  const QImage Front = ShellPicture(QStringLiteral("PlayerBgFront"));
  FImagePlayerBgFront->setPixmap(QPixmap::fromImage(Front));
  FImagePlayerBgFront->setFixedSize(Front.size());
  FButtonEditSlideBig = new TImageButton(FPanelPlayerBottom);
  FButtonEditSlideBig->setObjectName(QStringLiteral("ButtonEditSlideBig"));
  {
    TBitmap32 B;
    const char* States[] = {"EditBigNormal", "EditBigMove", "EditBigDown", "EditBigDisabled"};
    for (int s = 0; s < 4; ++s) {
      // A state whose picture cannot be loaded is skipped, leaving that state of the button unset
      // while the others still get theirs.
      if (!B.FromQImage(ShellPicture(QString::fromLatin1(States[s])))) continue;
      if (s == 0) FButtonEditSlideBig->SetNormalImage(B);
      if (s == 1) FButtonEditSlideBig->SetMoveImage(B);
      if (s == 2) FButtonEditSlideBig->SetDownImage(B);
      if (s == 3) FButtonEditSlideBig->SetDisabledImage(B);
    }
    // The size comes from what B holds after the loop, so the state pictures are expected to share
    // one size. An empty width or height falls back to 64 or 44.
    FButtonEditSlideBig->setFixedSize(B.Width() > 0 ? B.Width() : 64, B.Height() > 0 ? B.Height() : 44);
  }
  // The button is placed over the front picture's row, so it must be above it to be seen and
  // clicked.
  FButtonEditSlideBig->raise();

  // The hidden source pictures the preview and the storyboard copy from.
  const char* Hidden[] = {"ImageLogoEn", "ImageLogoRus", "ImageAddedImage", "ButtonEditSlideBigEn", "Image32TimeLine1"};
  // These labels are never shown; they serve as named picture stores. The start page, for
  // instance, takes its logo from ImageLogoEn. Two of them are filled below and the rest stay
  // empty here.
  for (const char* Name : Hidden) {
    auto* L = new QLabel(Right);
    L->setObjectName(QString::fromLatin1(Name));
    L->hide();
  }
  qobject_cast<QLabel*>(Right->findChild<QLabel*>(QStringLiteral("ImageLogoEn")))
      ->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("Logo"))));
  qobject_cast<QLabel*>(Right->findChild<QLabel*>(QStringLiteral("ImageAddedImage")))
      ->setPixmap(QPixmap::fromImage(ShellPicture(QStringLiteral("Marker"))));

  // PanelPlayerBottomResize also reads the time line, which BuildWindow makes after this panel. Qt
  // holds back the resize events of a hidden widget until it is shown, so the handler first runs
  // once the window is complete.
  OnResize(FPanelPlayerBottom, [this] { PanelPlayerBottomResize(FPanelPlayerBottom); });
  OnResize(FPanelPlayerTop, [this] { PanelPlayerTopResize(); });
}

// Makes the menu bar's entries with their names, captions and keys. Apart from the exit entry they
// get no handler here; the command builders find them by name. Renaming an entry therefore breaks
// its command without a compile error.
void TMainForm::BuildMenus() {
  QMenuBar* Bar = menuBar();
  Bar->setObjectName(QStringLiteral("MainMenu"));
  // The menu has no parent menu, so SubMenu gives it to the window; adding it to the bar is what
  // makes it visible.
  auto Top = [&](const char* Name, const QString& Caption) {
    QMenu* M = SubMenu(nullptr, Name, Caption);
    Bar->addMenu(M);
    return M;
  };
  // Keys that popups share are shown only (after a tab); the window-level actions carry them.
  const auto Shown = [](const QString& Caption, const char* Key) {
    return Caption + QLatin1Char('\t') + QLatin1String(Key);
  };

  QMenu* File = Top("MenuFile", QStringLiteral("Файл"));
  Item(File, "ItemNewProject", QStringLiteral("Новый проект"), QStringLiteral("Ctrl+N"));
  Item(File, "ItemTemplateProject", QStringLiteral("Шаблоны слайд-шоу"));
  Item(File, "ItemMasterSlideShowNull", QStringLiteral("Мастер создания слайд-шоу"));
  File->addSeparator();
  Item(File, "ItemOpenProject", QStringLiteral("Открыть проект"), QStringLiteral("Ctrl+O"));
  QMenu* Old = SubMenu(File, "ItemOldProjects", QStringLiteral("Недавние проекты"));
  // Ten entries are made in advance, hidden and without captions. The start page reads the first
  // four: an entry's visibility tells whether the link has a project, and its Tag gives the
  // position in the recent list.
  for (int i = 1; i <= 10; ++i) {
    QAction* A = Item(Old, QStringLiteral("OldProjectItem%1").arg(i).toLatin1().constData(), QString());
    A->setVisible(false);
  }
  File->addSeparator();
  Item(File, "ItemSaveProject", QStringLiteral("Сохранить проект"), QStringLiteral("Ctrl+S"));
  Item(File, "ItemSaveProjectAs", QStringLiteral("Сохранить проект как..."));
  Item(File, "ItemAddTemplate", QStringLiteral("Сохранить проект как шаблон..."))->setVisible(false);
  File->addSeparator();
  Item(File, "ItemSaveVideo", QStringLiteral("Создать видео слайд-шоу"), QStringLiteral("F9"));
  Item(File, "ItemSaveDvd", QStringLiteral("Создать DVD слайд-шоу"), QStringLiteral("F10"));
  Item(File, "ItemSaveScr", QStringLiteral("Создать Экранную заставку"), QStringLiteral("F11"));
  Item(File, "ItemSaveExe", QStringLiteral("Создать EXE слайд-шоу"), QStringLiteral("F12"));
  File->addSeparator();
  // Exit goes through QWidget::close, the same path as the window's own close button, so the close
  // handling applies to both.
  connect(Item(File, "ItemClose", QStringLiteral("Выход"), QStringLiteral("Alt+F4")), &QAction::triggered, this,
          &QWidget::close);

  QMenu* Edit = Top("MenuEdit", QStringLiteral("Правка"));
  Item(Edit, "ItemCutSlide", QStringLiteral("Вырезать слайд"), QStringLiteral("Ctrl+X"));
  Item(Edit, "ItemCopySlide", QStringLiteral("Копировать слайд"), QStringLiteral("Ctrl+C"));
  Item(Edit, "ItemPasteSlide", QStringLiteral("Вставить слайд"), QStringLiteral("Ctrl+V"));
  Item(Edit, "ItemDelSlide", QStringLiteral("Удалить"));
  Item(Edit, "ItemClearSlides", QStringLiteral("Очистить список слайдов"), QStringLiteral("Ctrl+Del"));
  Edit->addSeparator();
  Item(Edit, "ItemDoubleSlide", QStringLiteral("Дублировать слайд"), QStringLiteral("Ctrl+D"));

  QMenu* Project = Top("MenuProject", QStringLiteral("Проект"));
  Item(Project, "ItemView", QStringLiteral("Просмотр"), QStringLiteral("F5"));
  Item(Project, "ItemViewFromSlide", QStringLiteral("Просмотр с выделенного слайда"), QStringLiteral("Ctrl+F5"));
  Project->addSeparator();
  Item(Project, "ItemThemeSelect", QStringLiteral("Выбрать оформление для проекта"));
  Item(Project, "ItemThemeDelete", QStringLiteral("Убрать оформление"));
  Project->addSeparator();
  Item(Project, "ItemStretchAll", QStringLiteral("Растянуть все..."), QStringLiteral("Ctrl+H"));
  Item(Project, "ItemFitAll", QStringLiteral("Уместить все..."), QStringLiteral("Ctrl+J"));
  Project->addSeparator();
  Item(Project, "ItemSettings1", QStringLiteral("Основные настройки"));
  Item(Project, "ItemSettings2", QStringLiteral("Музыка проекта"), QStringLiteral("Ctrl+M"));
  Item(Project, "ItemSettings3", QStringLiteral("Авто-текст"));
  Item(Project, "ItemSettings4", QStringLiteral("Настройки создания EXE слайд-шоу"));

  QMenu* Slide = Top("MenuSlide", QStringLiteral("Слайд"));
  Item(Slide, "EditSlideItem2", QStringLiteral("Редактировать слайд"));
  Slide->addSeparator();
  Item(Slide, "AddImageItem2", Shown(QStringLiteral("Добавить изображения"), "Ins"));
  Item(Slide, "ItemPasteEmpty1", QStringLiteral("Вставить пустой слайд"), QStringLiteral("Ctrl+Ins"));
  Slide->addSeparator();
  Item(Slide, "StretchItem3", QStringLiteral("Растянуть изображение"));
  Item(Slide, "StretchItem4", QStringLiteral("Разместить изображение по центру"));
  Item(Slide, "MainFaceDetect", QStringLiteral("Приблизить лица"));
  Slide->addSeparator();
  Item(Slide, "MoveBeginItem2", Shown(QStringLiteral("Переместить в начало"), "Ctrl+Home"));
  Item(Slide, "MoveEndItem2", Shown(QStringLiteral("Переместить в конец шоу"), "Ctrl+End"));
  Slide->addSeparator();
  QMenu* Delay2 = SubMenu(Slide, "TimeDelayItem2", QStringLiteral("Длительность показа"));
  QMenu* Effect2 = SubMenu(Slide, "EffectDelayItem2", QStringLiteral("Длительность эффекта"));
  // These names follow no pattern, so the array ties them to the durations: position s - 1 is the
  // entry for s seconds.
  const char* Effect2Names[] = {"N111", "N211", "N311", "N46", "N53"};
  for (int s = 1; s <= 5; ++s) {
    // The popup menu already uses TimeDelay1 to TimeDelay5, so these continue from 6: the entry
    // for 1 second is TimeDelay6. The duration is read from the Tag and not from the name.
    Item(Delay2, QStringLiteral("TimeDelay%1").arg(s + 5).toLatin1().constData(), QStringLiteral("%1 сек.").arg(s))
        ->setProperty("Tag", s);
    Item(Effect2, Effect2Names[s - 1], QStringLiteral("%1 сек.").arg(s))->setProperty("Tag", s);
  }
  Slide->addSeparator();
  Item(Slide, "ShowThemeItem2", QStringLiteral("Показывать оформление"))->setCheckable(true);

  QMenu* Settings = Top("MenuSettings", QStringLiteral("Настройки"));
  Item(Settings, "SettingsItem", QStringLiteral("Настройки проекта"), QStringLiteral("Ctrl+P"));
  Item(Settings, "EditFavoritesItem2", QStringLiteral("Избранные папки"));
  Settings->addSeparator();
  Item(Settings, "ItemClearApp", QStringLiteral("Сбросить настройки программы"));
  QMenu* Lang = SubMenu(Settings, "ItemLanguage", QStringLiteral("Язык интерфейса"));
  // Hides the whole submenu. Its entries still exist and can be found by name.
  Lang->menuAction()->setVisible(false);
  const char* Languages[] = {"English", "French", "German", "Italian", "Polish", "Russian", "Spanish", "Czech"};
  auto* LangGroup = new QActionGroup(this);
  for (int i = 0; i < 8; ++i) {
    QAction* A =
        Item(Lang, QStringLiteral("LangItem%1").arg(i).toLatin1().constData(), QString::fromLatin1(Languages[i]));
    A->setCheckable(true);
    A->setProperty("Tag", i);
    // The action group is exclusive, so checking one language clears the one checked before.
    A->setActionGroup(LangGroup);
    // Entry 5, Russian, is not offered, but it keeps its place so that the Tags of the languages
    // after it do not shift.
    if (i == 5) A->setVisible(false);
  }
  Settings->addSeparator();
  QAction* Start = Item(Settings, "ItemShowStartForm", QStringLiteral("Показывать окно начала работы"));
  Start->setCheckable(true);
  // Checked until the start page reads the stored option and sets it.
  Start->setChecked(true);

  QMenu* Help = Top("MenuHelp", QStringLiteral("Справка"));
  Item(Help, "ItemHelp", QStringLiteral("Справочная система..."), QStringLiteral("F1"));
  Item(Help, "ItemOnlineHelp", QStringLiteral("Он-лайн учебник"));
  Item(Help, "ItemCodecs", QStringLiteral("Скачать кодеки"));
  Help->addSeparator();
  Item(Help, "ItemSite", QStringLiteral("Сайт программы"));
  Item(Help, "ItemSamples", QStringLiteral("Примеры слайд-шоу"));
  Item(Help, "ItemSupport", QStringLiteral("Техническая поддержка"));
  Item(Help, "ItemSuggest", QStringLiteral("Предложить новую функцию"));
  Help->addSeparator();
  Item(Help, "ItemAbout", QStringLiteral("О программе..."));
  Item(Help, "ItemUpdate", QStringLiteral("Проверить обновление..."));
}

// Makes the right-click menus for slides, photos, favourites and music. Their entries have their
// own names, separate from the matching ones in the menu bar, so both sets need their states and
// handlers set.
void TMainForm::BuildPopupMenus() {
  // The key is shown as text and not set as a shortcut. Two actions with the same key in one
  // window would be ambiguous to Qt, and the key would trigger neither.
  const auto Shown = [](const QString& Caption, const char* Key) {
    return Caption + QLatin1Char('\t') + QLatin1String(Key);
  };
  QMenu* V = SubMenu(nullptr, "VideoLinePopupMenu", QString());
  Item(V, "EditSlideItem", QStringLiteral("Редактировать слайд"));
  V->addSeparator();
  Item(V, "StretchItem1", QStringLiteral("Растянуть изображение"));
  Item(V, "StretchItem2", QStringLiteral("Разместить изображение по центру"));
  Item(V, "ItemFaceDetect", QStringLiteral("Приблизить лица"));
  V->addSeparator();
  QMenu* E = SubMenu(V, "EditItem1", QStringLiteral("Правка"));
  Item(E, "CutSlideItem1", Shown(QStringLiteral("Вырезать слайд"), "Ctrl+X"));
  Item(E, "CopySlideItem1", Shown(QStringLiteral("Копировать слайд"), "Ctrl+C"));
  Item(E, "PasteSlideitem1", Shown(QStringLiteral("Вставить слайд"), "Ctrl+V"));
  Item(E, "DeleteSlideItem", QStringLiteral("Удалить"));
  Item(E, "ClearSlidesItem2", Shown(QStringLiteral("Очистить список слайдов"), "Ctrl+Del"));
  Item(E, "DuplicateItem1", Shown(QStringLiteral("Дублировать слайд"), "Ctrl+D"));
  Item(V, "MoveBeginItem", Shown(QStringLiteral("Переместить в начало"), "Ctrl+Home"));
  Item(V, "MoveEndItem", Shown(QStringLiteral("Переместить в конец шоу"), "Ctrl+End"));
  V->addSeparator();
  QMenu* D1 = SubMenu(V, "TimeDelayItem1", QStringLiteral("Длительность показа"));
  QMenu* E1 = SubMenu(V, "EffectDelayItem1", QStringLiteral("Длительность эффекта"));
  // As in the slide menu, position s - 1 is the entry for s seconds; the names differ from that
  // menu's because lookups by name need one match.
  const char* EffectNames[] = {"N110", "N210", "N310", "N42", "N52"};
  for (int s = 1; s <= 5; ++s) {
    Item(D1, QStringLiteral("TimeDelay%1").arg(s).toLatin1().constData(), QStringLiteral("%1 сек.").arg(s))
        ->setProperty("Tag", s);
    Item(E1, EffectNames[s - 1], QStringLiteral("%1 сек.").arg(s))->setProperty("Tag", s);
  }
  Item(V, "ClearEffectItem1", QStringLiteral("Убрать эффект"));
  Item(V, "SetEffectItem1", QStringLiteral("Эффект растворения"));
  V->addSeparator();
  Item(V, "ShowThemeItem", QStringLiteral("Показывать оформление"))->setCheckable(true);
  Item(V, "ViewItem3", Shown(QStringLiteral("Просмотр с выделенного слайда"), "Ctrl+F5"));
  V->addSeparator();
  Item(V, "AddImageItem1", Shown(QStringLiteral("Добавить изображения"), "Ins"));
  Item(V, "ItemPasteEmpty2", Shown(QStringLiteral("Вставить пустой слайд"), "Ctrl+Ins"));
  // The time line gets the finished menu and opens it itself; the window still owns it.
  FTimeLine->PopupMenu = V;

  QMenu* B = SubMenu(nullptr, "ImageBrowserMenu", QString());
  QAction* Add1 = Item(B, "AddItem1", QStringLiteral("Добавить"));
  // The default entry is the one a menu draws emphasised.
  B->setDefaultAction(Add1);
  Item(B, "AddItem2", QStringLiteral("Добавить все..."));
  B->addSeparator();
  Item(B, "OpenImageItem", QStringLiteral("Открыть изображение"));
  Item(B, "EditImageItem", QStringLiteral("Изменить изображение"));
  B->addSeparator();
  Item(B, "SelectAllItem", Shown(QStringLiteral("Выделить все"), "Ctrl+A"));
  Item(B, "DeselectItem", QStringLiteral("Отменить выделение"));
  B->addSeparator();
  Item(B, "DeleteFileItem", Shown(QStringLiteral("Удалить"), "Del"));
  Item(B, "SettingsFileItem", QStringLiteral("Свойства"));
  FImageBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
  // The states are brought up to date before the menu opens, so its entries match the current
  // selection.
  connect(FImageBrowser, &QWidget::customContextMenuRequested, this, [this, B](const QPoint& At) {
    UpdateNavigationButtons();
    B->popup(FImageBrowser->mapToGlobal(At));
  });

  QMenu* F = SubMenu(nullptr, "FavoritesMenu", QString());
  Item(F, "AddFavoritesItem", QStringLiteral("Добавить в избранное"));
  Item(F, "EditFavoritesItem1", QStringLiteral("Редактировать избранное"));
  // The separator is named so that it can be found later like an entry.
  F->addSeparator()->setObjectName(QStringLiteral("ItemSep23"));
  FFavoritesMenu = F;

  QMenu* M = SubMenu(nullptr, "PopupMenuMusic", QString());
  Item(M, "ItemMusicProject", QStringLiteral("Музыка проекта"));
  M->addSeparator();
  Item(M, "ItemMusicAdd", Shown(QStringLiteral("Добавить музыку"), "Ins"));
  Item(M, "ItemMusicReplace", QStringLiteral("Заменить музыку"));
  Item(M, "ItemMusicDel", QStringLiteral("Удалить"));
  Item(M, "ItemMusicCopy", QStringLiteral("Дублировать"));
  Item(M, "ItemMusicClear", QStringLiteral("Очистить музыку"));
  M->addSeparator();
  Item(M, "ItemMusicCut", QStringLiteral("Обрезать музыку"));
  M->addSeparator();
  Item(M, "ItemMusicMove1", Shown(QStringLiteral("Переместить в начало"), "Ctrl+Home"));
  Item(M, "ItemMusicMove2", Shown(QStringLiteral("Переместить в конец"), "Ctrl+End"));
  FTimeLine->PopupTracksMenu = M;
  connect(M, &QMenu::aboutToShow, this, [this] { PopupMenuMusicPopup(); });
  // The time line opens this menu itself, so aboutToShow is the moment to refresh the entries; the
  // music menu has its own handler above.
  connect(V, &QMenu::aboutToShow, this, [this] { UpdateNavigationButtons(); });
}

// Gives each key that serves several commands one window-level action. Its real command is chosen
// when the key is pressed, from the focus and selection at that moment, so no two actions compete
// for the same key.
void TMainForm::BuildSharedKeys() {
  struct TKey {
    const char* Name;
    QKeySequence Sequence;
    TSharedKey Key;
  };
  const TKey Keys[] = {{"KeyCtrlHome", QKeySequence(Qt::CTRL | Qt::Key_Home), TSharedKey::CtrlHome},
                       {"KeyCtrlEnd", QKeySequence(Qt::CTRL | Qt::Key_End), TSharedKey::CtrlEnd},
                       {"KeyInsert", QKeySequence(Qt::Key_Insert), TSharedKey::Insert},
                       {"KeyDelete", QKeySequence(Qt::Key_Delete), TSharedKey::Delete},
                       {"KeyCtrlA", QKeySequence(Qt::CTRL | Qt::Key_A), TSharedKey::CtrlA}};
  for (const TKey& K : Keys) {
    auto* A = new QAction(this);
    A->setObjectName(QString::fromLatin1(K.Name));
    A->setShortcut(K.Sequence);
    A->setShortcutContext(Qt::WindowShortcut);
    // Copied for the lambda, because K refers to an array that is gone when this function returns.
    const TSharedKey Key = K.Key;
    connect(A, &QAction::triggered, this, [this, Key] { OnSharedKey(Key); });
    // A shortcut works only while its action is attached to a widget. These are in no menu, so
    // they are added to the window itself.
    addAction(A);
  }
}

// Collects the context, asks SharedKeyTarget for a name and triggers that action. An empty name,
// an unknown action or a disabled one leaves the key without effect. The enabled states come from
// the last UpdateNavigationButtons, so that has to run after changes to the selection.
void TMainForm::OnSharedKey(TSharedKey Key) {
  TSharedKeyContext C;
  C.BrowserFocused = FImageBrowser->hasFocus();
  C.TrackSelected = FTimeLine->TrackIndex() != -1;
  const QString Target = SharedKeyTarget(Key, C);
  if (Target.isEmpty()) return;
  if (auto* A = findChild<QAction*>(Target); A && A->isEnabled()) A->trigger();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) { return QMainWindow::eventFilter(Watched, Event); }

// Gives the picture to both the still view and the player's surface, so they agree on what the
// preview shows. SelectSlide passes an empty bitmap here to clear them.
void TMainForm::ShowPreviewPicture(const TBitmap32& Picture) {
  FImage32Preview->SetBitmap(Picture);
  if (FPlayerSlideShow) FPlayerSlideShow->SetPicture(Picture);
}

void TMainForm::DrawPreviewLogo() {
  // The logo centred on black at the preview's size, so the empty preview has no border.
  const QSize Size = FImage32Preview->size().expandedTo(QSize(1, 1));
  QImage Canvas(Size, QImage::Format_ARGB32);
  Canvas.fill(Qt::black);
  QImage Logo = ShellPicture(QStringLiteral("Logo"));
  // The logo is only made smaller, never larger. A logo of 400 by 100 in a preview of 365 by 205
  // becomes 365 by 91 and is drawn 57 from the top.
  if (Logo.width() > Size.width() || Logo.height() > Size.height())
    Logo = Logo.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  {
    // The painter's block ends before Canvas is read, since painting must be finished before the
    // image is used.
    QPainter P(&Canvas);
    P.drawImage((Size.width() - Logo.width()) / 2, (Size.height() - Logo.height()) / 2, Logo);
  }
  TBitmap32 B;
  if (B.FromQImage(Canvas)) ShowPreviewPicture(B);
  // The logo does not count as a picture, so commands that need a slide in the preview can tell
  // the difference.
  FPreviewHasPicture = false;
}

// A Tag that was never set would read as 0, the same as the start value given in BuildRightPanel.
int TMainForm::PreviewCode() const { return FPanelOpenGL->property("Tag").toInt(); }
void TMainForm::SetPreviewCode(int Code) { FPanelOpenGL->setProperty("Tag", Code); }
int TMainForm::ActivePage() const { return FPageControl->currentIndex(); }
void TMainForm::SetActivePage(int Index) { FPageControl->setCurrentIndex(Index); }
IStoryboard& TMainForm::TimeLine() { return *FTimeLine; }
IThumbGrid& TMainForm::BrowserTemplates() { return *FBrowserTemplates; }

int TMainForm::ScrollBarWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

// Copies what the command rules need into one value, so NavigationStates works from plain data and
// does not touch widgets. A rule that needs a new condition gets it by adding a field here.
TCommandInputs TMainForm::CommandInputs() const {
  TCommandInputs In;
  // isHidden tells whether the panel itself was hidden, as the start page does. isVisible would
  // also be false whenever the window around it is hidden.
  In.Workspace = !FMainPanel->isHidden();
  In.Slides = FShow.CountSlides();
  In.Frames = FTimeLine->FrameList().Count();
  In.FrameIndex = FTimeLine->FrameIndex();
  In.SelectedFrames = FTimeLine->IsSelect();
  // With no current slide there is nothing to read, and the field keeps its default.
  if (const TSlide* S = FShow.GetSlide(In.FrameIndex)) In.SelectedThemeEnabled = S->ThemeEnabled;
  In.Clipboard = SlideClipboardHasData();
  In.Theme = !FShow.ThemeName().isEmpty();
  // One Tag is added for each browser entry in grid order, so positions in this list are the
  // browser's own indexes.
  for (int i = 0; i < FImageBrowser->Count(); ++i) In.BrowserTags.push_back(FImageBrowser->Item(i)->Tag);
  In.ImageIndex = ImageIndex;
  In.BrowserSelected = FImageBrowser->SelectedCount();
  In.NavigationIndex = NavigationIndex;
  In.NavigationCount = int(NavigationList.size());
  In.EffectPage = FEffectPages->currentIndex();
  for (int i = 0; i < 3; ++i) In.EffectSelected[i] = FEffectBrowser[i]->SelectedItem();
  In.TemplateSelected = FBrowserTemplates->SelectedItem();
  In.PreviewHasPicture = FPreviewHasPicture;
  In.PreviewCode = PreviewCode();
  // No player means nothing is playing; the null test comes first because the player may not exist
  // yet.
  In.Playing = FSlideShowPlayer && FSlideShowPlayer->IsPlaying();
  return In;
}

// Actions are tried first and end the search, so a widget with the same name is not touched.
// Checked matters just for checkable actions, and setting it does not trigger the command. A name
// found nowhere is ignored silently, so a misspelt one shows up only as a state that does not
// change.
void TMainForm::SetEnabledByName(const QString& Name, bool Enabled, bool Checked) {
  if (auto* A = findChild<QAction*>(Name)) {
    A->setEnabled(Enabled);
    if (A->isCheckable()) A->setChecked(Checked);
    return;
  }
  if (auto* W = findChild<QWidget*>(Name)) W->setEnabled(Enabled);
}

// Works out the command states afresh and applies them, so it can be called after whatever change
// without knowing what changed. Code that alters the selection, the preview or the workspace's
// visibility should end with this call.
void TMainForm::UpdateNavigationButtons() {
  for (const TCommandState& S : NavigationStates(CommandInputs()))
    SetEnabledByName(QString::fromLatin1(S.Name), S.Enabled, S.Checked);
  // The hint names what a click does: pause while the show plays.
  FButtonPlay->setToolTip(FButtonPlay->isChecked() ? CAPTION_PAUSE : CAPTION_PLAY);
  UpdateStatusBarTexts();
}

// Refreshes the times, the stretch picture and the proportion caption from the show. The parameter
// is not used. The panel's width goes into the text computation, so the label has to be redone
// when the panel is resized.
void TMainForm::UpdateDurationProject(bool) {
  const int64_t Total = FShow.GetDurationShow(-1);
  const int F = FTimeLine->FrameIndex();
  // With no frame selected, index -1, the start time is taken as the whole duration.
  const int64_t Start = F >= 0 ? FShow.GetDurationShow(F) : Total;
  const TDurationTexts T = DurationTexts(Total, Start, FShow.CountSlides(), FPanelPlayerBottom->width());
  FLabelTime->setToolTip(T.Hint);
  FLabelTime->setText(T.Label);
  // The layout step at the end measures the label, so its width must match the new text by then.
  FLabelTime->adjustSize();
  FButtonStretch->setIcon(QIcon(QPixmap::fromImage(
      ShellPicture(FShow.IsStretchMode() ? QStringLiteral("StretchOn") : QStringLiteral("StretchOff")))));
  FButtonProportions->setText(ProportionCaption(FShow.ScreenProportion));
  FTimeLine->Invalidate();
  // Null tells the handler to move the controls without calling back here; passing the panel would
  // make the two functions call each other without end.
  PanelPlayerBottomResize(nullptr);
}

void TMainForm::UpdateApplicationTitle() {
  const QString Title = ApplicationTitle(FShow.ProjectName(), ProductName);
  // Qt adds a non-empty display name to window titles on some platforms. The empty one keeps the
  // title exactly as computed.
  QApplication::setApplicationDisplayName(QString());
  setWindowTitle(Title);
}

// The cast relies on BuildWindow making this panel as a TElidedLabel; the member's declared type
// does not show that.
void TMainForm::ShowStatusFolder(const QString& Path) { static_cast<TElidedLabel*>(FStatusPanel1)->SetWholeText(Path); }

void TMainForm::UpdateStatusBarTexts() {
  FStatusPanel0->setText(StatusBarText(FShow.CountSlides(), FTimeLine->FrameIndex()));
}

// Passes the ratio to the storyboard and lays out the right side again, since the preview's
// rectangle follows the show's proportions. Call it after the proportion changes, or the preview
// keeps its old shape.
void TMainForm::UpdateScreenProportions() {
  const TPoint R = ProportionRatio(FShow.ScreenProportion);
  FTimeLine->SetStoryBoardRatioX(R.X);
  FTimeLine->SetStoryBoardRatioY(R.Y);
  PanelRightResize();
}

// Shows in bold the photos of the current folder that the show already uses. Call it after slides
// are added or removed, as the marks are not updated by themselves.
void TMainForm::UpdateFontBottomText() {
  const QString Folder = BrowserFolder();
  for (int i = 0; i < FImageBrowser->Count(); ++i) {
    TThumbGrid::TItem* I = FImageBrowser->Item(i);
    I->CaptionColor = Qt::white;
    // The Tag test comes first, so entries that are not pictures skip the search through the show.
    // Folder and caption are joined with nothing between them, so the folder must end with its own
    // separator.
    I->Bold = I->Tag == kBrowserPictureTag && FShow.FoundImageInSlideShow(Folder + I->Caption);
  }
  FImageBrowser->viewport()->update();
}

// Shows a slide in the preview. ChangeTag records that the preview now holds a slide; callers that
// merely redraw pass false to keep the code as it is. DoSelectEffect also opens the transitions
// tab at the slide's effect. An index outside the show does nothing, so callers may pass -1 or one
// past the last slide.
void TMainForm::SelectSlide(int Index, bool ChangeTag, bool DoSelectEffect) {
  if (Index < 0 || Index >= FShow.CountSlides()) return;
  // While the separate preview window is open it takes the slide instead. The picture in the main
  // window is left alone and DoSelectEffect has no effect on this path.
  if (FPreviewForm) {
    SelectSlideIntoPreviewForm(Index);
    if (ChangeTag) SetPreviewCode(pcSlide);
    UpdateDurationProject(true);
    UpdateNavigationButtons();
    return;
  }
  // While the preview plays the show the surface is the player's; the selection that follows
  // each of its slides must not draw over it.
  if (!FSlideShowPlayer || !FSlideShowPlayer->IsPlaying() || FSlideShowPlayer->IsModeSlide()) {
    if (FPlayerSlideShow) {
      // A running transition is aborted before its preparation is undone, and both happen before
      // the new picture is set, so the old transition cannot draw over it.
      FPlayerSlideShow->AbortTransition();
      FPlayerSlideShow->UnPrepareTransition();
    }
    const QSize Size = FImage32Preview->size();
    TBitmap32 B;
    // A preview not laid out yet can have no size, so the bitmap is at least 1 by 1.
    B.SetSize(std::max(1, Size.width()), std::max(1, Size.height()));
    // If the slide cannot be drawn the preview is cleared, so the previous slide's picture does
    // not stay under the new selection.
    if (FShow.DrawSlide(B, Index, B.Width(), B.Height(), true)) {
      ShowPreviewPicture(B);
      FPreviewHasPicture = true;
    } else {
      ShowPreviewPicture(TBitmap32());
      FPreviewHasPicture = false;
    }
  }
  if (DoSelectEffect) {
    // Changing the page runs PageControl1Change, which stops the show and its transition. The page
    // is already open when SelectEffect runs, hence its false.
    FPageControl->setCurrentIndex(1);
    SelectEffect(false);
  }
  if (ChangeTag) SetPreviewCode(pcSlide);
  // The texts and states are updated even when the drawing was skipped during play, because the
  // selected frame has changed all the same.
  UpdateDurationProject(true);
  UpdateNavigationButtons();
}

// Finds the gallery and entry of the current slide's transition and selects it. The selection is
// cleared in the three galleries first, so one left in another gallery does not remain beside the
// new one. Without a current slide nothing changes.
void TMainForm::SelectEffect(bool GoToSheet) {
  const TSlide* S = FShow.GetSlide(FTimeLine->FrameIndex());
  if (!S) return;
  for (TThumbGrid* G : FEffectBrowser) G->DeselectAll();
  const TEffectSelection Sel = EffectSelectionFor(S->EffectIndex(), S->EffectMask, S->Effect2Passes);
  if (GoToSheet) FPageControl->setCurrentIndex(1);
  // Clicking the button runs the same path as the user's click: it checks the button and calls
  // EffectsButtonClick for that gallery.
  FEffectsButton[Sel.Gallery]->click();
  TThumbGrid* G = FEffectBrowser[Sel.Gallery];
  // Scrolls only if the entry could be selected, so an effect missing from the gallery leaves its
  // position alone.
  if (G->Select(Sel.Item)) G->ScrollToTop(Sel.Item);
}

// Resize handlers ------------------------------------------------------------------------------

void TMainForm::PageControl1Resize() {
  if (!FEffectPages || !FBrowserTemplates || !FThemesBrowser) return;  // still being built
  // The scroll bar's width comes from the style and is handed to the column computation along with
  // the gallery's own width.
  const int Bar = ScrollBarWidth();
  // A gallery on a page not shown keeps the size it had (a new one the toolkit's default), so
  // the transition galleries are measured by the one on show and each gallery is measured again
  // when it is shown or resized.
  TThumbGrid* Effects = FEffectBrowser[std::clamp(FEffectPages->currentIndex(), 0, 2)];
  for (TThumbGrid* G : {FImageBrowser, Effects, FBrowserTemplates, FThemesBrowser}) {
    const TGalleryColumns C = GalleryColumns(G->width(), Bar, G->ThumbWidth());
    G->SetHorizBorder(C.Border);
    G->SetGridWidth(C.GridWidth);
  }
  // The galleries that are not showing have no reliable width, so they get the values of the
  // visible one. Switching the page then shows a gallery already laid out for the same space.
  for (TThumbGrid* G : FEffectBrowser) {
    G->SetHorizBorder(Effects->HorizBorder());
    G->SetGridWidth(Effects->GridWidth());
  }
  PanelTemplates2Resize();
}

// Places the two bars, fits the preview between them in the show's proportions, and redraws what
// the preview was showing at the new size. It runs on resizes and after a change of proportions.
void TMainForm::PanelRightResize() {
  if (!FPanelRight) return;
  // QRect::bottom is the last row inside the rectangle, so 1 is added to get the first free one: a
  // bar 49 high at 0 has its bottom at 48 and the area starts at 49. Both bars have fixed heights,
  // so they can be read before they are placed.
  const TRect Area = PreviewArea(FPanelRight->width(), FPanelPlayerTop->geometry().bottom() + 1,
                                 FPanelRight->height() - FPanelPlayerBottom->height());
  FPanelPlayerTop->setGeometry(0, 0, FPanelRight->width(), 49);
  FPanelPlayerBottom->setGeometry(0, FPanelRight->height() - 51, FPanelRight->width(), 51);
  const TRect R = PreviewRect(Area, GetCanvasSize(FShow.ScreenProportion));
  // A window too low for both bars could give a negative size, which is cut to 0.
  const QRect Q(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height()));
  FPanelOpenGL->setGeometry(Q);
  FImage32Preview->setGeometry(Q);
  // The player's widget lies inside PanelOpenGL, so it takes that panel's local rectangle starting
  // at 0, 0 and not the position in the right side.
  if (FPlayer) FPlayer->setGeometry(FPanelOpenGL->rect());
  FPanelLoading->move(Q.center().x() - FPanelLoading->width() / 2, Q.center().y() - FPanelLoading->height() / 2);
  // The stored code decides how to redraw, and the calls leave that code unchanged. With no
  // frames, a transition preview runs its sample again after the timer's short delay, so a
  // continuous resize starts it once. With frames, the slide after the current one is drawn; past
  // the last slide SelectSlide does nothing.
  if (PreviewCode() == pcSlide)
    SelectSlide(FTimeLine->FrameIndex(), false, false);
  else if (PreviewCode() == pcNothing)
    DrawPreviewLogo();
  else if (PreviewCode() == pcTransition && FTimeLine->FrameList().Count() == 0)
    FTimerRunTransition->start();  // the sample transition again
  else if (PreviewCode() == pcTransition)
    SelectSlide(FTimeLine->FrameIndex() + 1, false, false);
}

// A non-null Sender means a real resize: the time text is computed again first, because it depends
// on the width. UpdateDurationProject then calls back with null, which goes straight to the
// placement below.
void TMainForm::PanelPlayerBottomResize(QObject* Sender) {
  if (Sender) UpdateDurationProject(false);
  const TPlayerBottomLayout L =
      PlayerBottomLayout(FPanelPlayerBottom->width(), FButtonFullscreen->width(), FLabelTime->width(),
                         FImagePlayerBgFront->width(), FButtonEditSlideBig->width());
  FButtonFullscreen->move(L.FullscreenLeft, FButtonFullscreen->y());
  // Centred in the 51-high bar: a background 28 high starts at (51 - 28) / 2 = 11. The time label
  // is then centred on the background and not on the bar.
  FImageTimeBg->setGeometry(L.TimeBgLeft, (51 - FImageTimeBg->height()) / 2, L.TimeBgWidth, FImageTimeBg->height());
  FLabelTime->move(L.LabelLeft, FImageTimeBg->y() + (FImageTimeBg->height() - FLabelTime->height()) / 2);
  FImagePlayerBgFront->move(L.FrontLeft, L.FrontTop);
  FButtonEditSlideBig->move(L.EditBigLeft,
                            L.FrontTop + (FImagePlayerBgFront->height() - FButtonEditSlideBig->height()) / 2);
}

void TMainForm::PanelPlayerTopResize() {
  // The proportions button starts at 8 and is 70 wide, so its right() is 77 and the free space
  // begins at 78. The other two buttons are placed in what is left.
  const TPlayerTopLayout L = PlayerTopLayout(FPanelPlayerTop->width(), FButtonProportions->geometry().right() + 1,
                                             FButtonStretch->width(), FSettingsButton->width());
  FButtonStretch->move(L.StretchLeft, FButtonStretch->y());
  FSettingsButton->move(L.SettingsLeft, FSettingsButton->y());
}

void TMainForm::ImageBrowserPanelResize() {
  FEditSlidesPanel->move(CenteredLeft(FImageBrowserPanel->width(), FEditSlidesPanel->width()),
                         (FImageBrowserPanel->height() - FEditSlidesPanel->height()) / 2);
}

void TMainForm::TabSheet4Resize() {
  int Heights[4];
  // The real heights are passed on, so the column stays evenly placed if the buttons' fixed size
  // is changed in BuildOutputTab.
  for (int i = 0; i < 4; ++i) Heights[i] = FSaveButtons[i]->height();
  const TOutputButtonsLayout L =
      OutputButtonsLayout(FTabSheet4->width(), FTabSheet4->height(), FSaveButtons[0]->width(), Heights);
  for (int i = 0; i < 4; ++i) FSaveButtons[i]->move(L.Left, L.Tops[i]);
  // The galleries on the other tabs share this page's space, so a resize seen here measures them
  // again too.
  PageControl1Resize();
}

void TMainForm::Panel10Resize() {
  // The apply button's right edge is the limit passed in, so it must have its final size and place
  // first. The y set when the button was built is kept.
  FDeleteThemeButton->move(
      ThemeDeleteButtonLeft(FPanel10->width(), FDeleteThemeButton->width(), FApplyThemeButton->geometry().right() + 1),
      FDeleteThemeButton->y());
}

// The first button stays where it was built, and its right edge bounds the space for the other
// three. Captions that change width, for example after a language change, need another call.
void TMainForm::PanelTemplates2Resize() {
  const TTemplateButtonsLayout L =
      TemplateButtonsLayout(FPanelTemplates2->width(), FTemplateButtons[0]->geometry().right() + 1,
                            FTemplateButtons[1]->width(), FTemplateButtons[2]->width(), FTemplateButtons[3]->width());
  FTemplateButtons[1]->move(L.NewLeft, FTemplateButtons[1]->y());
  FTemplateButtons[2]->move(L.EditLeft, FTemplateButtons[2]->y());
  FTemplateButtons[3]->move(L.DeleteLeft, FTemplateButtons[3]->y());
}

void TMainForm::SplitterLeftMoved(int Pos, bool TransitionRunning) {
  // An allowed position is left as the user dragged it. The running state is passed in by the
  // caller, so this function does not ask the player itself.
  if (SplitterLeftCanResize(Pos, TransitionRunning)) return;
  // The refused size stops at the smallest one allowed.
  const QList<int> Sizes = FSplitterLeft->sizes();
  int Total = 0;
  for (int S : Sizes) Total += S;
  constexpr int kLeast = 250;
  // The right side gets what remains of the combined size, and never a negative amount. This call
  // does not emit splitterMoved, so the handler is not entered again.
  FSplitterLeft->setSizes({kLeast, std::max(0, Total - kLeast)});
}

// Leaving a tab ends what its preview was doing. The timer is stopped first so that a waiting
// sample transition cannot start afterwards; then the show is stopped, and a transition still on
// the surface is aborted before its preparation is undone. This also runs when SelectSlide or
// SelectEffect changes the page in code.
void TMainForm::PageControl1Change() {
  FTimerRunTransition->stop();
  SlideShowStop(false);
  if (TOpenGLPlayer* Surface = PlayerSlideShow()) {
    Surface->AbortTransition();
    Surface->UnPrepareTransition();
  }
}
