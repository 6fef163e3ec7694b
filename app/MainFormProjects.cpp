// The main window's project commands: new, open, save, the recent-project menu and the start
// page.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>

#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "controls/TimeLine.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "playback/OpenGLPlayer.h"
#include "show/SlideShow.h"

// Runs a project's life in the main window: the question about unsaved changes, loading, saving,
// starting empty and the menu of recent files. Commands that would replace the show stop the
// preview, then ask about unsaved changes, and give up if the user cancels or the save fails. A
// successful load or save enters its path in the recent list, from which the menu items are
// refilled, each carrying its list index in Tag. BuildProjectCommands connects the actions by
// object name and makes the start page; FreeProjectCommands stores the list and deletes that page.
QString TMainForm::CurrentProjectFile() const { return FShow.FileProject; }

// Returns true when the caller may discard the current show: nothing was changed, the user
// answered no, or the save succeeded. A cancelled file dialog or a failed write inside SaveProject
// comes back as false, so the changes are kept.
bool TMainForm::AskSaveModified() {
  if (!FShow.Modified) return true;
  switch (ShowMessageBox(MSG_PROJECT_CHANGE, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return SaveProject(false);
    case IDNO:
      return true;
    default:
      return false;
  }
}

// An empty FileName asks the user for a file. Returns true only after a load without an error
// text; a refused save question, a cancelled dialog and a failed load all give false.
bool TMainForm::OpenProject(const QString& FileName) {
  SlideShowStop(false);
  if (!AskSaveModified()) return false;
  InitApp();
  QString Error;
  QString Path = FileName;
  if (Path.isEmpty()) {
    const QStringList Chosen =
        UiService().OpenFiles(FDialogs.OpenProjectDialog1, DialogStartFolder(FShow.FileProject, CSIDL_PERSONAL));
    if (Chosen.isEmpty()) {
      FocusTimeLine();
      return false;
    }
    Path = Chosen.front();
  }
  {
    // The block confines the wait cursor to the load, so that it is gone before the error box
    // below opens.
    TWaitCursor Wait;
    Error = FShow.LoadFromFile(Path);  // names its own reason: missing, not a file, too large, damaged
  }
  const bool Ok = Error.isEmpty();
  if (Ok) {
    AddRecentProject(Path);
    UpdateRecentProjectsMenu();
  } else {
    ShowMessageBox(Error, MB_ICONERROR);
  }
  // These refreshes run after a failed load too, so the window shows whatever the show holds by
  // then.
  UpdateNavigationButtons();
  UpdateApplicationTitle();
  UpdateFontBottomText();
  UpdateDurationProject(true);
  UpdateScreenProportions();
  // Guarded for a project without slides, where index 0 names no frame.
  if (FTimeLine->FrameList().Count() > 0) FTimeLine->SelectFrame(0, true);
  // After a failed load the start page is left as it was, so it can still be used to choose
  // another project.
  if (Ok && FFrameStart) FFrameStart->HideFrame();
  FocusTimeLine();
  return Ok;
}

// Asks for a file name when SaveAs is set or the project has no file yet. A cancelled dialog and a
// failed write both return false, and AskSaveModified relies on that to stop the command that
// would discard the changes.
bool TMainForm::SaveProject(bool SaveAs) {
  SlideShowStop(false);
  TWaitCursor Wait;
  bool Ok = false;
  QString Target = FShow.FileProject;
  if (Target.isEmpty() || SaveAs)
    Target = UiService().SaveFile(FDialogs.SaveProjectDialog,
                                  DialogStartFolder(FShow.FileProject, CSIDL_PERSONAL) + FShow.ProjectName());
  if (!Target.isEmpty()) {
    Ok = FShow.SaveToFile(Target);
    if (Ok) {
      AddRecentProject(Target);
      UpdateRecentProjectsMenu();
    }
  }
  UpdateApplicationTitle();
  return Ok;
}

void TMainForm::ItemNewProjectClick() {
  SlideShowStop(false);
  if (!AskSaveModified()) return;
  InitApp();
  {
    TWaitCursor Wait;
    // Unmodified whatever happens below: a new project has nothing to save.
    struct TUnmodified {
      TSlideShow& Show;
      // The destructor does the work, so the flag is cleared after the last update below, and also
      // when one of them throws.
      ~TUnmodified() { Show.Modified = false; }
    } Unmodified{FShow};
    FShow.NewProject();
    SetPreviewCode(pcNothing);
    DrawPreviewLogo();
    FPageControl->setCurrentIndex(0);
    UpdateScreenProportions();
    UpdateDurationProject(true);
    UpdateApplicationTitle();
    UpdateFontBottomText();
    if (FFrameStart) FFrameStart->HideFrame();
    UpdateNavigationButtons();
  }
}

void TMainForm::ItemOpenProjectClick() { OpenProject(QString()); }
void TMainForm::ItemSaveProjectClick() { SaveProject(false); }
void TMainForm::ItemSaveProjectAsClick() { SaveProject(true); }

// Opens the list entry that the item's Tag points at. Choosing the project that is already open
// neither reloads it nor asks about saving. The menu is refilled in every case, even without a
// sender.
void TMainForm::OldProjectItem1Click(QAction* Sender) {
  if (Sender) {
    const QStringList& List = RecentProjects();
    const int Index = Sender->property("Tag").toInt();
    if (Index >= 0 && Index < List.size() && List[Index] != FShow.FileProject) {
      // A copy, since OpenProject and RemoveRecentProject can change the list that List refers to
      // while the path is still needed.
      const QString Path = List[Index];
      // The entry is dropped only if its file is gone. A cancelled save question or a damaged file
      // also returns false, but keeps the entry.
      if (!OpenProject(Path) && !QFileInfo(Path).exists()) RemoveRecentProject(Path);
    }
  }
  UpdateRecentProjectsMenu();
}

// Flips the start page option and stores it. The key is opened first; if that fails, the check
// mark stays as it was.
void TMainForm::ItemShowStartFormClick() {
  auto* Item = findChild<QAction*>(QStringLiteral("ItemShowStartForm"));
  if (!Item) return;
  TRegistry Reg;
  if (!OpenProductKey(Reg, RegistryProductName, MakerName)) return;
  Item->setChecked(!Item->isChecked());
  try {
    Reg.WriteBool(QStringLiteral("FormStart"), Item->isChecked());
  } catch (const ERegistryException&) {
    // Stored again when the start page goes.
  }
}

// Fills the items from the top with the entries whose files exist. An item's position and its list
// index can differ: for entries A, B and C with B's file gone, item 1 gets Tag 0 and item 2 gets
// Tag 2, and OldProjectItem1Click looks up that Tag.
void TMainForm::UpdateRecentProjectsMenu() {
  QAction* Items[kMaxRecentProjects];
  for (int k = 0; k < kMaxRecentProjects; ++k) {
    Items[k] = findChild<QAction*>(QStringLiteral("OldProjectItem%1").arg(k + 1));
    // Hidden first, so that items left over from a longer list disappear.
    if (Items[k]) Items[k]->setVisible(false);
  }
  const QStringList& List = RecentProjects();
  int Shown = 0;
  for (int i = 0; i < List.size() && Shown < kMaxRecentProjects; ++i) {
    // A vanished file keeps its place in the list, so the items' tags still name their entries.
    if (!QFileInfo(List[i]).isFile()) continue;
    // Shown is raised here, before the caption is built, so the item at Items[0] is captioned as
    // number 1. A place without an action still uses up its entry.
    QAction* A = Items[Shown++];
    if (!A) continue;
    A->setText(RecentProjectCaption(Shown, List[i]));
    A->setProperty("Tag", i);
    A->setVisible(true);
  }
  if (auto* Menu = findChild<QMenu*>(QStringLiteral("ItemOldProjects"))) Menu->menuAction()->setEnabled(Shown > 0);
  if (FFrameStart) FFrameStart->UpdateRecentFiles();
}

// Connects actions and buttons to their handlers; a name that is not found is skipped without a
// message. Call it once, after the timeline, the menus and the buttons exist: a second call would
// connect the handlers twice and make another start page.
void TMainForm::BuildProjectCommands() {
  const auto On = [this](const char* Name, auto Handler) {
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name))) connect(A, &QAction::triggered, this, Handler);
  };
  On("ItemNewProject", [this] { ItemNewProjectClick(); });
  On("ItemOpenProject", [this] { ItemOpenProjectClick(); });
  On("ItemSaveProject", [this] { ItemSaveProjectClick(); });
  On("ItemSaveProjectAs", [this] { ItemSaveProjectAsClick(); });
  // Each item passes itself on, because the handler needs the Tag it has at the time of the click,
  // not the one it has now.
  for (int k = 1; k <= kMaxRecentProjects; ++k)
    if (auto* A = findChild<QAction*>(QStringLiteral("OldProjectItem%1").arg(k)))
      connect(A, &QAction::triggered, this, [this, A] { OldProjectItem1Click(A); });
  if (auto* A = findChild<QAction*>(QStringLiteral("ItemShowStartForm")))
    connect(A, &QAction::triggered, this, [this, A] {
      // The action has toggled itself already; the command does the toggling (and only when
      // the option can be stored), so undo Qt's first.
      A->setChecked(!A->isChecked());
      ItemShowStartFormClick();
    });

  On("AddItem1", [this] { AddButtonClick(); });
  On("AddItem2", [this] { AddAllButtonClick(); });
  // These handlers want the action as their sender, which On does not pass, so they are connected
  // directly.
  for (const char* Name : {"AddImageItem1", "AddImageItem2", "ItemMusicAdd"})
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [this, A] { AddImageItem2Click(A); });
  for (const char* Name : {"ItemPasteEmpty1", "ItemPasteEmpty2"}) On(Name, [this] { ItemPasteEmpty1Click(); });
  for (const char* Name : {"ItemDelSlide", "DeleteSlideItem", "ItemMusicDel"})
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [this, A] { DeleteButtonClick(A); });
  for (const char* Name : {"ItemClearSlides", "ClearSlidesItem2"}) On(Name, [this] { DelAllButtonClick(); });
  On("ItemMusicReplace", [this] { ItemMusicReplaceClick(); });
  On("ItemMusicCopy", [this] { ItemMusicCopyClick(); });
  On("ItemMusicClear", [this] { ItemMusicClearClick(); });
  const auto OnButton = [this](const char* Name, auto Handler) {
    if (auto* B = findChild<QAbstractButton*>(QString::fromLatin1(Name)))
      connect(B, &QAbstractButton::clicked, this, Handler);
  };
  OnButton("AddButton", [this] { AddButtonClick(); });
  OnButton("AddAllButton", [this] { AddAllButtonClick(); });
  OnButton("DelAllButton", [this] { DelAllButtonClick(); });
  if (auto* B = findChild<QAbstractButton*>(QStringLiteral("DeleteButton")))
    connect(B, &QAbstractButton::clicked, this, [this, B] { DeleteButtonClick(B); });
  FTimeLine->OnAddTrackClick = [this](TTimeLine*) { TimeLineAddTrackClick(); };
  FTimeLine->OnDeleteDown = [this](TTimeLine* Sender) { DeleteButtonClick(Sender); };

  BuildOutputCommands();
  setAcceptDrops(true);
  // The list has to be loaded before UpdateRecentProjectsMenu fills the menu from it. The start
  // page is made in between, so that the same call refreshes it as well.
  LoadRecentProjects();
  FFrameStart = new TFrameStart(*this, centralWidget());
  UpdateRecentProjectsMenu();
}

void TMainForm::FreeProjectCommands() {
  SaveRecentProjects();
  // The page reads the menu's option as it goes, so it goes before the menus.
  delete FFrameStart;
  // Cleared so that the checks in OpenProject, ItemNewProjectClick and UpdateRecentProjectsMenu
  // skip the deleted page.
  FFrameStart = nullptr;
}
