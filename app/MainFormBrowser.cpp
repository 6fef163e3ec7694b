// The Photos tab's folder browser: listing a folder into the grid, the folder history, the
// pressed item and its preview, the popup commands, the drag of pictures onto the storyboard,
// and the favourite folders under the tree.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "app/CommandState.h"
#include "app/DragDropForm.h"
#include "app/FavoritesForm.h"
#include "app/MainForm.h"
#include "app/ShellPictures.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "show/SlideShow.h"

namespace {
constexpr int kFavoriteItems = 3;  // add, edit, separator: the favourites follow

// A folder path as listed: "\" read as "/", and "/" appended unless it ends in one.
QString ListedFolder(QString Path) {
  // "C:\Pics" becomes "C:/Pics/". The closing slash is relied on elsewhere, where a caption is
  // appended directly to the folder; an empty path stays empty and means no folder.
  Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/'))) Path += QLatin1Char('/');
  return Path;
}

// Restores a flag however the scope is left.
struct TFlagRestore {
  // A reference to the live flag, while Value is what it gets at the end; that need not be what it
  // held before.
  bool& Flag;
  bool Value;
  ~TFlagRestore() { Flag = Value; }
};

// Override cursors form a stack in Qt, so each object takes off just the one it put on, and nested
// waits work.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void TMainForm::BuildBrowser() {
  // The bitmap is loaded only while it is still empty. The loader returns an empty string on
  // success; after a failure the icon stays null and folders are listed without a picture.
  if (FolderIconBitmap.Empty()) {
    TBitmap32 Icon;
    if (LoadPictureToBitmap32(&Icon, ProgramFolder() + QStringLiteral("Resources/Dir.bmp")).isEmpty())
      FolderIconBitmap = std::move(Icon);
  }
  FFolderIcon = FolderIconBitmap.Empty() ? QImage() : FolderIconBitmap.ToQImage();
  if (!FFolderIcon.isNull())
    FFolderIcon = FFolderIcon.scaled(FImageBrowser->ThumbWidth(), FImageBrowser->ThumbHeight(), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);

  FImageBrowser->SetHorizBorder(0);
  FImageBrowser->SetBackground(QColor(75, 75, 75));
  FImageBrowser->SetMultiSelection(true);
  // The grid leaves the selection to ImageBrowserMouseDown, which has to keep a multiple selection
  // alive when one of its items is pressed for a drag.
  FImageBrowser->PressSelects = false;
  FImageBrowser->OnMouseDown = [this](TThumbGrid*, QMouseEvent* E) { ImageBrowserMouseDown(E); };
  FImageBrowser->OnMouseMove = [this](TThumbGrid*, QMouseEvent* E) { ImageBrowserMouseMove(E); };
  FImageBrowser->OnMouseUp = [this](TThumbGrid*, QMouseEvent* E) { ImageBrowserMouseUp(E); };
  FImageBrowser->OnDblClick = [this](TThumbGrid*, int) { ImageBrowserDblClick(); };
  FImageBrowser->OnAfterDraw = [this](TThumbGrid*, int Index, QPainter& P, const QRect& Cell) {
    ImageBrowserImageDraw2(Index, P, Cell);
  };

  // Has to exist before the first folder is listed, because FillFolderView uses it without a null
  // check. That is why it is made before the tree's OnChange is set.
  FThreadPreview = std::make_unique<TThreadPreview>();
  FThreadPreview->View = FImageBrowser;
  // Whichever comes first, the window's end or the application's, stops the workers.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (FThreadPreview) FThreadPreview->Shutdown();
  });

  FDragDropForm = new TDragDropForm(this);
  // However the hint window closes, the drag flag falls with it, so the next mouse move doesn't
  // open the hint again.
  FDragDropForm->OnClose = [this] { Drag.DragDrop = false; };

  // Through the window's seam, so the start can count and order the tree's changes.
  FShellTree->OnChange = [this] {
    if (Seams.ShellTreeView1Change) Seams.ShellTreeView1Change();
  };
  connect(FSelectImageTimer, &QTimer::timeout, this, [this] { SelectImageTimerTimer(); });
  ConnectAction("OpenImageItem", &TMainForm::OpenImageItemClick);
  ConnectAction("EditImageItem", &TMainForm::EditImageItemClick);
  ConnectAction("SelectAllItem", &TMainForm::SelectAllItemClick);
  ConnectAction("DeselectItem", &TMainForm::DeselectItemClick);
  ConnectAction("DeleteFileItem", &TMainForm::DeleteFileItemClick);
  ConnectAction("SettingsFileItem", &TMainForm::SettingsFileItemClick);
  ConnectAction("AddFavoritesItem", &TMainForm::AddFavoritesItemClick);
  ConnectAction("EditFavoritesItem1", &TMainForm::EditFavoritesItem1Click);
  ConnectAction("EditFavoritesItem2", &TMainForm::EditFavoritesItem1Click);
  // Buttons are looked up by object name, and a name the window doesn't have is skipped without a
  // message, as in ConnectAction.
  if (auto* B = findChild<QAbstractButton*>(QStringLiteral("BackButton")))
    connect(B, &QAbstractButton::clicked, this, &TMainForm::BackButtonClick);
  if (auto* B = findChild<QAbstractButton*>(QStringLiteral("NextButton")))
    connect(B, &QAbstractButton::clicked, this, &TMainForm::NextButtonClick);
  if (auto* B = findChild<QAbstractButton*>(QStringLiteral("FavoritesButton")))
    connect(B, &QAbstractButton::clicked, this, &TMainForm::FavoritesButtonClick);
  connect(FFavoritesMenu, &QMenu::aboutToShow, this, &TMainForm::FavoritesMenuPopup);
  BuildThemes();
  BuildTemplates();
}

// The name must match the action's object name exactly; a misspelt one leaves the command dead
// without any error.
void TMainForm::ConnectAction(const char* Name, void (TMainForm::*Handler)()) {
  if (auto* A = findChild<QAction*>(QString::fromLatin1(Name))) connect(A, &QAction::triggered, this, Handler);
}

// Returns the pressed item, or -1 for empty space and for a double click. Empty space also clears
// the selection; a double click leaves it alone.
int TMainForm::GalleryPress(TThumbGrid* Grid, QMouseEvent* E) {
  Drag.DragDrop = false;
  if (E->type() == QEvent::MouseButtonDblClick) return -1;
  const QPoint At = E->position().toPoint();
  const int Index = Grid->ItemAt(At);
  if (Index < 0) {
    Grid->DeselectAll();
  } else {
    // The thumbnail's place and the scroll offset are recorded before ScrollIntoView, which may
    // move the item away from under the pointer. Only the left button arms a drag.
    Drag.Press(At, Grid->ThumbRect(Index), Grid->ScrollOffset(), E->button() == Qt::LeftButton);
    Grid->ScrollIntoView(Index);
  }
  Drag.OldPos = At;
  return Index;
}

// The preview goes back to the logo only if it still shows something from this gallery, which Code
// tells; a picture from elsewhere stays.
void TMainForm::LeaveGallery(TThumbGrid* Grid, int Code) {
  Grid->Clear();
  if (PreviewCode() == Code) {
    DrawPreviewLogo();
    SetPreviewCode(pcNothing);
  }
  UpdateNavigationButtons();
}

// Listing ------------------------------------------------------------------------------------

void TMainForm::FillFolderView(const QString& Path, TThumbGrid* Grid, QString& ListedPath,
                               QStringList& SubFolderPaths) {
  // Path may also be the name of a library. Its index counts from 1, so index 2 takes
  // ShellFolderPaths[1]; zero or less means an ordinary path.
  QString Folder = Path;
  if (const int Library = IndexOfShellFolderName(Path); Library > 0) Folder = ShellFolderPaths[size_t(Library - 1)];
  Folder = ListedFolder(Folder);
  // The loader works on this grid, so it is paused before the items go. It resumes only after a
  // successful listing; for a folder that can't be read the grid stays empty and loading stays
  // paused.
  FThreadPreview->PauseLoad();
  Grid->Clear();
  SubFolderPaths.clear();
  QStringList Files;
  if (!Folder.isEmpty() && ListImageFiles(Folder, nullptr, &Files, -1)) {
    QStringList Names;
    // Fills Names and SubFolderPaths together. The rows go in as parent, folders, pictures, and
    // BrowserItemPath relies on that order to get from a folder's row to its path.
    ListShellSubfolders(Folder, Names, SubFolderPaths);
    const auto Append = [&](const QString& Caption, int Tag, const QImage& Picture, bool Bold) {
      TThumbGrid::TItem I;
      I.Caption = Caption;
      I.Cut = TThumbCaptionCut::Left;
      I.CaptionColor = Qt::white;
      I.Tag = Tag;
      I.Picture = Picture;
      I.Bold = Bold;
      Grid->AppendItem(std::move(I));
    };
    // The file system's root has no parent to go to.
    if (Folder != QStringLiteral("/")) Append(QStringLiteral("<..>"), kBrowserParentTag, FFolderIcon, false);
    for (const QString& Name : Names) Append(Name, kBrowserFolderTag, FFolderIcon, false);
    // Pictures start without a thumbnail. Bold marks those already in the show, and
    // ImageBrowserImageDraw2 draws its marker from it.
    for (const QString& File : Files)
      Append(File, kBrowserPictureTag, QImage(), FShow.FoundImageInSlideShow(Folder + File));
    Grid->Select(0);
    // Folder and subfolder list must be those of the new rows before loading resumes, or
    // thumbnails would be sought in the old folder.
    FThreadPreview->Folder = Folder;
    FThreadPreview->FolderList = SubFolderPaths;
    FThreadPreview->ResumeLoad();
  }
  // Set even if the listing failed, so the caller learns which folder was tried.
  ListedPath = Folder;
}

// ShellView is false while SetNavigationPath runs, so a tree change made by that method doesn't
// list the folder a second time.
void TMainForm::ShellTreeView1Change() {
  if (ShellView) SetNavigationPath(FShellTree->CurrentPath(), FShellTree);
}

// Sender decides who leads. From the tree, the folder is listed and entered in the history; from
// anyone else, such as the back button, the tree is moved to the folder and the history stays as
// it is.
void TMainForm::SetNavigationPath(const QString& Path, QObject* Sender) {
  // Puts the flag to true at the end, not to its earlier value, also when listing throws.
  TFlagRestore Restore{ShellView, true};
  ShellView = false;
  if (Sender != FShellTree) FShellTree->SetCurrentPath(Path);
  // The pressed index belongs to the old listing and would point at an unrelated item in the new
  // one.
  ImageIndex = -1;
  QString Listed;
  {
    TWaitCursor Wait;
    FillFolderView(Path, FImageBrowser, Listed, FolderList);
  }
  FBrowserFolder = Listed;
  if (!Listed.isEmpty() && Sender == FShellTree) AddNavigationPath(Listed);
  PageControl1Resize();
  ShowStatusFolder(FShellTree->CurrentPath());
  UpdateNavigationButtons();
}

// Entries after the current one are dropped first, as in a web browser: with A, B, C and A
// current, adding D leaves A, D with the index at 1. A path equal to the last entry, ignoring
// case, isn't added twice.
bool TMainForm::AddNavigationPath(const QString& Path) {
  if (!QFileInfo(Path).isDir()) return false;
  while (NavigationList.size() > NavigationIndex + 1) NavigationList.removeLast();
  if (NavigationList.isEmpty() || NavigationList.last().compare(Path, Qt::CaseInsensitive) != 0) {
    NavigationList.append(Path);
    NavigationIndex = int(NavigationList.size()) - 1;
  }
  UpdateNavigationButtons();
  return true;
}

void TMainForm::BackButtonClick() {
  if (NavigationIndex > 0) {
    // The index moves before the listing. Since the sender is the button and not the tree,
    // SetNavigationPath records nothing, and the entries ahead survive for the next button.
    --NavigationIndex;
    SetNavigationPath(NavigationList[NavigationIndex], sender());
  }
  UpdateNavigationButtons();
}

void TMainForm::NextButtonClick() {
  if (NavigationIndex < int(NavigationList.size()) - 1) {
    ++NavigationIndex;
    SetNavigationPath(NavigationList[NavigationIndex], sender());
  }
  UpdateNavigationButtons();
}

// Items --------------------------------------------------------------------------------------

bool TMainForm::IsBrowserItemSelected(int Index) const { return FImageBrowser->IsSelected(Index); }

// The parent entry and a missing item both give the listed folder itself, so callers that must not
// touch that folder have to rule them out first, as DeleteFileItemClick does.
QString TMainForm::BrowserItemPath(int Index) const {
  const TThumbGrid::TItem* I = FImageBrowser->Item(Index);
  if (!I || I->Tag == kBrowserParentTag) return FBrowserFolder;
  if (I->Tag == kBrowserPictureTag) return FBrowserFolder + I->Caption;
  // Folder rows start at 1 behind the parent entry, but at 0 in the file system's root, which has
  // none. So row 3 is FolderList[2] in an ordinary folder and FolderList[3] in the root.
  const bool Root = FImageBrowser->Count() > 0 && FImageBrowser->Item(0)->Tag != kBrowserParentTag;
  const int Entry = Root ? Index : Index - 1;
  return Entry >= 0 && Entry < FolderList.size() ? FolderList[Entry] : QString();
}

// X and Y are in this window's coordinates, so callers map the global pointer position first.
bool TMainForm::IsPointOverTimeLine(int X, int Y) const {
  const QPoint TopLeft = FTimeLine->mapTo(this, QPoint(0, 0));
  return X >= TopLeft.x() && X <= TopLeft.x() + FTimeLine->width() && Y >= TopLeft.y() &&
         Y <= TopLeft.y() + FTimeLine->height();
}

// The preview is left to the timer. Starting a running timer again restarts it, so quick clicks
// end in one load, of the item pressed last.
void TMainForm::ImageBrowserClick() { FSelectImageTimer->start(); }

void TMainForm::ImageBrowserMouseDown(QMouseEvent* E) {
  // Leaves before GalleryPress, which would return -1 here: ImageBrowserDblClick still needs the
  // ImageIndex set by the first press.
  if (E->type() == QEvent::MouseButtonDblClick) {
    Drag.DragDrop = false;
    return;
  }
  ImageIndex = GalleryPress(FImageBrowser, E);
  if (ImageIndex < 0) {
    // With ImageIndex at -1 the timer finds no item and puts the logo back. It is started only if
    // the preview shows a browser picture, so other previews survive a click on empty space.
    if (PreviewCode() == pcBrowserPicture) FSelectImageTimer->start();
  } else {
    const Qt::KeyboardModifiers Keys = E->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!IsBrowserItemSelected(ImageIndex)) {
      FSelectImageTimer->start();
      // A press on a selected item keeps a multiple selection, so that it can be dragged.
      if (Keys == Qt::NoModifier) FImageBrowser->Select(ImageIndex);
    }
    // With Ctrl or Shift the grid works out the new selection from the pressed item and the keys.
    if (Keys != Qt::NoModifier) FImageBrowser->PressSelect(ImageIndex, Keys);
    // The parent item is not dragged.
    if (FImageBrowser->Item(ImageIndex)->Tag == kBrowserParentTag) Drag.DragDrop = false;
  }
  UpdateNavigationButtons();
}

void TMainForm::GalleryDragMove(TThumbGrid* Grid, int Pressed, QMouseEvent* E, TMovingMode Mode) {
  // Can only end a drag, not begin one: if the left button was released where this window didn't
  // see it, the next move notices here.
  Drag.DragDrop = Drag.DragDrop && (E->buttons() & Qt::LeftButton);
  const QPoint Global = E->globalPosition().toPoint();
  // The hint opens once the pointer has gone beyond the press. From then on its visibility is the
  // sign of a running drag, for this method as well as for GalleryDragEnd.
  if (Drag.Beyond(E->position().toPoint()) && Drag.DragDrop && FDragDropForm->isHidden()) {
    FDragDropForm->SetHintSize(QSize(Grid->ThumbWidth(), Grid->ThumbHeight()));
    const bool Several = Grid->SelectedCount() >= 2;
    // One item is shown by its own thumbnail; for two or more the picture is left empty and the
    // flag tells the hint to stand for several.
    FDragDropForm->SetPicture(Several ? QImage() : Grid->CopyThumbnail(Pressed), Several);
    FDragDropForm->MoveToGlobal(Drag.HintTopLeft(Global));
    FDragDropForm->show();
  } else if (!FDragDropForm->isHidden()) {
    if (!Drag.DragDrop) FDragDropForm->hide();
    FDragDropForm->MoveToGlobal(Drag.HintTopLeft(Global));
  }
  if (FDragDropForm->isHidden()) return;
  const QPoint Local = mapFromGlobal(Global);
  if (IsPointOverTimeLine(Local.x(), Local.y())) {
    const QPoint P = FTimeLine->mapFromGlobal(Global);
    // With mmNone the hint still follows the pointer, but the storyboard is not told of the drag.
    if (Mode != TMovingMode::mmNone) FTimeLine->StartMoving(Mode, TPoint{P.x(), P.y()});
  } else {
    // Away from the storyboard its drop mark is withdrawn; coming back starts it again.
    FTimeLine->StopMoving();
  }
}

// True means a visible drag ended over the storyboard. The caller must still test DropIndex, which
// can be -1 even then.
bool TMainForm::GalleryDragEnd(QMouseEvent* E, int& DropIndex) {
  Drag.DragDrop = false;
  // Called before any return, so the storyboard leaves its moving state even if the drop misses
  // it.
  DropIndex = FTimeLine->StopMoving();
  if (FDragDropForm->isHidden()) return false;
  FDragDropForm->hide();
  const QPoint Local = mapFromGlobal(E->globalPosition().toPoint());
  if (!IsPointOverTimeLine(Local.x(), Local.y())) return false;
  // Over a strip with cells, a point between no cells is no target.
  if (FTimeLine->LastRawDropIndex() < 0 && FTimeLine->FrameList().Count() > 0) DropIndex = -1;
  return true;
}

void TMainForm::ImageBrowserMouseMove(QMouseEvent* E) {
  GalleryDragMove(FImageBrowser, ImageIndex, E, TMovingMode::mmFrame);
}

void TMainForm::ImageBrowserMouseUp(QMouseEvent* E) {
  // Read first, because GalleryDragEnd hides the hint and the answer would be lost.
  const bool WasDragging = !FDragDropForm->isHidden();
  int Index = -1;
  if (GalleryDragEnd(E, Index) && Index >= 0) {
    // With five slides, a drop at 5 appends and a drop at 2 inserts there. Both get -1 and so take
    // the whole selection.
    if (Index >= FShow.CountSlides())
      AppendImage(-1);
    else
      InsertImage(Index, -1);
  }
  // The end of a drag isn't a click and loads no preview.
  if (!WasDragging && E->button() == Qt::LeftButton) ImageBrowserClick();
  UpdateNavigationButtons();
}

void TMainForm::ImageBrowserDblClick() {
  const TThumbGrid::TItem* I = FImageBrowser->Item(ImageIndex);
  if (!I) return;
  QString NewFolder;
  if (I->Tag == kBrowserParentTag) {
    QString Current = FBrowserFolder;
    // The closing slash goes first, so that "/a/b/" is cut to "/a/b" and its parent is "/a". The
    // root "/" is left whole.
    if (Current.size() > 1) Current.chop(1);
    NewFolder = ExtractParentPath(Current);
  } else if (I->Tag == kBrowserPictureTag) {
    AppendImage(ImageIndex);
  } else {
    NewFolder = BrowserItemPath(ImageIndex);
  }
  // The tree's change event lists the folder and records it; a folder the tree does not show
  // (a hidden one) is listed and recorded directly.
  if (!NewFolder.isEmpty() && !FShellTree->SetCurrentPath(NewFolder)) SetNavigationPath(NewFolder, FShellTree);
  UpdateNavigationButtons();
}

void TMainForm::ImageBrowserImageDraw2(int Index, QPainter& P, const QRect& Cell) {
  const TThumbGrid::TItem* I = FImageBrowser->Item(Index);
  if (!I || !I->Bold) return;
  // Loaded at the first marked item and kept for all later drawing.
  static const QImage Marker = ShellPicture(QStringLiteral("Marker"));
  const QRect Thumb(Cell.left(), Cell.top(), FImageBrowser->ThumbWidth(), FImageBrowser->ThumbHeight());
  // Puts a 16 pixel marker into the lower right corner. QRect::right is the last pixel inside,
  // hence the + 1: for a thumbnail from 10 to 109 the marker starts at 94.
  P.drawImage(Thumb.right() + 1 - 16, Thumb.bottom() + 1 - 16, Marker);
}

void TMainForm::SelectImageTimerTimer() {
  // The timer is stopped by hand so that one click leads to one load.
  FSelectImageTimer->stop();
  const TThumbGrid::TItem* I = FImageBrowser->Item(ImageIndex);
  if (!I) {
    DrawPreviewLogo();
    SetPreviewCode(pcNothing);
  } else {
    // The player and the still picture share the same panel, so a running show has to end first.
    SlideShowStop(false);
    TImgView32* Window = PreviewWindowImage ? PreviewWindowImage() : nullptr;
    QSize Size = FPanelOpenGL->size();
    // An open preview window may fill its screen, so the picture is loaded for the screen's size
    // instead of the small panel's.
    if (Window && Window->screen()) Size = Window->screen()->size();
    if (I->Tag == kBrowserPictureTag) {
      TBitmap32 B;
      B.Resampler = TResamplerType::rtDraft;
      const bool Ok =
          LoadPictureToBitmap32(&B, BrowserItemPath(ImageIndex), nullptr, Size.width(), Size.height()).isEmpty();
      if (Ok) {
        ShowPreviewPicture(B);
        FPreviewHasPicture = true;
        SetPreviewCode(pcBrowserPicture);
      }
      // After a failed load the preview window gets an empty bitmap, so it doesn't go on showing
      // the previous picture.
      if (Window) Window->SetBitmap(Ok ? B : TBitmap32());
    } else {
      DrawPreviewLogo();
      SetPreviewCode(pcNothing);
    }
  }
  FPanelOpenGL->update();
  UpdateNavigationButtons();
}

// Popup commands -----------------------------------------------------------------------------

void TMainForm::OpenImageItemClick() { UiService().OpenDocument(BrowserItemPath(ImageIndex)); }

void TMainForm::EditImageItemClick() { UiService().EditDocument(BrowserItemPath(ImageIndex)); }

void TMainForm::SelectAllItemClick() {
  // MultiSelect adds to what is selected, so the grid is emptied first; folders and the parent
  // entry stay out.
  FImageBrowser->DeselectAll();
  for (int i = 0; i < FImageBrowser->Count(); ++i)
    if (FImageBrowser->Item(i)->Tag == kBrowserPictureTag) FImageBrowser->MultiSelect(i, false);
  UpdateNavigationButtons();
}

void TMainForm::DeselectItemClick() {
  FImageBrowser->DeselectAll();
  UpdateNavigationButtons();
}

void TMainForm::DeleteFileItemClick() {
  const TThumbGrid::TItem* I = FImageBrowser->Item(ImageIndex);
  if (!I || I->Tag == kBrowserParentTag) return;
  const QString Path = BrowserItemPath(ImageIndex);
  if (Path.isEmpty()) return;
  // The trash asks nothing, so we ask first; the default answer keeps the file.
  const QString Question = QString(MSG_QUE_DELETE_FILE).replace(QStringLiteral("%s"), QFileInfo(Path).fileName());
  if (ShowMessageBox(Question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  const int Tag = I->Tag;
  const bool Root = FImageBrowser->Item(0)->Tag != kBrowserParentTag;
  UiService().MoveToTrash(Path);
  // Success is judged by the file being gone. A link whose target is missing counts as not
  // existing, so links are asked about separately; otherwise one still in place would vanish from
  // the list.
  if (!QFileInfo::exists(Path) && !QFileInfo(Path).isSymLink()) {
    const int Removed = ImageIndex;
    // The grid has no removal of one item: the listing is rebuilt without it, pictures kept.
    std::vector<TThumbGrid::TItem> Items;
    for (int i = 0; i < FImageBrowser->Count(); ++i)
      if (i != Removed) Items.push_back(*FImageBrowser->Item(i));
    // As in FillFolderView, loading pauses before the rows change, and resumes once the loader has
    // the matching folder list.
    FThreadPreview->PauseLoad();
    FImageBrowser->Clear();
    for (TThumbGrid::TItem& Item : Items) FImageBrowser->AppendItem(std::move(Item));
    const int Entry = Root ? Removed : Removed - 1;
    // A folder leaves FolderList too, or the later folder rows would open their neighbours: row 3
    // behind a parent entry takes out entry 2. Pictures have no entry there.
    if (Tag != kBrowserPictureTag && Entry >= 0 && Entry < FolderList.size()) FolderList.removeAt(Entry);
    FThreadPreview->FolderList = FolderList;
    ImageIndex = -1;
    FThreadPreview->ResumeLoad();
  }
  UpdateNavigationButtons();
}

void TMainForm::SettingsFileItemClick() { ShowFileProperties(BrowserItemPath(ImageIndex)); }

// Favourites ---------------------------------------------------------------------------------

int TMainForm::AddFolder(const QString& Name, const QString& Path) {
  // Returns -1 and changes nothing if the path isn't an existing folder.
  if (!QFileInfo(Path).isDir()) return -1;
  FavoritesNames.append(Name);
  FavoritesFolders.append(Path);
  const int Index = int(FavoritesNames.size()) - 1;
  QAction* A = FFavoritesMenu->addAction(Name);
  A->setProperty("Tag", Index);
  // The index is captured by value and stays right only while the lists keep their order. Any edit
  // of them has to be followed by UpdateFavoritesFolders, which builds the entries anew.
  connect(A, &QAction::triggered, this, [this, Index] { NewItemClick(Index); });
  SaveFavoriteFolders();
  return Index;
}

void TMainForm::UpdateFavoritesFolders() {
  // A copy of the list, so removing actions from the menu doesn't shift the ones still to come.
  // The fixed commands at the top are left in place.
  const QList<QAction*> Items = FFavoritesMenu->actions();
  for (int i = kFavoriteItems; i < Items.size(); ++i) {
    FFavoritesMenu->removeAction(Items[i]);
    // removeAction only takes the action out of the menu; without the delete, old entries would
    // pile up with each rebuild.
    delete Items[i];
  }
  for (int i = 0; i < FavoritesNames.size(); ++i) {
    QAction* A = FFavoritesMenu->addAction(FavoritesNames[i]);
    A->setProperty("Tag", i);
    connect(A, &QAction::triggered, this, [this, i] { NewItemClick(i); });
  }
}

void TMainForm::FavoritesButtonClick() {
  auto* B = findChild<QAbstractButton*>(QStringLiteral("FavoritesButton"));
  // The point (0, height) is the button's lower left corner, so the menu opens right beneath it.
  if (B) FFavoritesMenu->popup(B->mapToGlobal(QPoint(0, B->height())));
}

void TMainForm::FavoritesMenuPopup() {
  // Checked at each opening, since the listed folder can have been deleted or unplugged in the
  // meantime.
  SetEnabledByName(QStringLiteral("AddFavoritesItem"), QFileInfo(FBrowserFolder).isDir(), false);
}

void TMainForm::AddFavoritesItemClick() {
  TEditForm Form(this);
  QString Folder = FBrowserFolder;
  // With its closing slash, fileName would give an empty name: "/a/b" suggests "b", "/a/b/"
  // nothing. The root keeps its slash and gets no suggestion.
  if (Folder.size() > 1) Folder.chop(1);
  Form.Edit1->setText(Folder == QStringLiteral("/") ? QString() : QFileInfo(Folder).fileName());
  Form.Edit2->setText(Folder);
  Form.AddFolder = [this](const QString& Name, const QString& Path) { return AddFolder(Name, Path); };
  UiService().RunModal(&Form);
}

void TMainForm::EditFavoritesItem1Click() {
  SlideShowStop(false);
  TFavoritesForm Form(this, FavoritesNames, FavoritesFolders);
  // Both lists are replaced together, as name and folder belong together by index. Then the menu
  // is rebuilt, because its old entries still hold the old indexes, and the lists are stored.
  Form.OnSave = [this](const QStringList& Names, const QStringList& Folders) {
    FavoritesNames = Names;
    FavoritesFolders = Folders;
    UpdateFavoritesFolders();
    SaveFavoriteFolders();
  };
  UiService().RunModal(&Form);
}
