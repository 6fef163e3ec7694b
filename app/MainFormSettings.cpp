// The main window's preferences: its layout, the favourite folders, the ".vnp" association and
// the rule of the automatic update check, in the per-user settings key.

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>

#include "app/FileTypeRegistration.h"
#include "app/MainForm.h"
#include "app/Preferences.h"
#include "app/WindowTimer.h"
#include "foundation/Helpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"

namespace {
// Keeps the window's layout, the favourite folders and the moment of the last update check in one
// per-user registry key, and registers the project file type. Layout and favourites each have a
// load and a save over the same value names; a registry error ends them where it occurs, silently
// for the layout and with a message for the favourites. Once SettingsCleared is set, the saves and
// the update check do nothing, so cleared settings are not written back. The favourites are two
// parallel lists, names and folders, whose indices must keep matching.
bool OpenKey(TRegistry& R) { return OpenProductKey(R, RegistryProductName, MakerName); }

// Puts the first pane of a splitter at Width, the second taking the rest.
void SetFirstPaneWidth(QSplitter* Splitter, int Width) {
  if (!Splitter || Splitter->count() < 2) return;
  const QList<int> Sizes = Splitter->sizes();
  int Total = 0;
  for (int S : Sizes) Total += S;
  // The sizes can add up to 0 while the splitter has not been laid out; its own width then serves
  // as the total.
  if (Total <= 0) Total = Splitter->width();
  Width = ClampPaneWidth(Width, Total);
  // The two sizes add up to Total: with a Total of 1000 and a clamped Width of 300 the panes get
  // 300 and 700.
  Splitter->setSizes({Width, Total - Width});
}
}  // namespace

// Restores what SaveMainFormLayout stored. The order of the reads matters, because an error skips
// everything after it, including the search for a default theme category and the ThemesBoxChange
// call at the end.
void TMainForm::LoadMainFormLayout() {
  TRegistry R;
  if (!OpenKey(R)) return;
  auto* Box = findChild<QComboBox*>(QStringLiteral("ThemesBox"));
  auto* Splitter1 = findChild<QSplitter*>(QStringLiteral("Splitter1"));
  // A value of the wrong type throws: what follows it keeps the form's design, silently.
  try {
    StartPath.clear();
    if (R.ValueExists(prefs::Path)) {
      const QString P = R.ReadString(prefs::Path);
      // A folder that has gone since it was stored leaves StartPath empty.
      if (!P.isEmpty() && QFileInfo(P).isDir()) StartPath = P;
    }
    if (R.ValueExists(prefs::PanelW)) SetFirstPaneWidth(FSplitterLeft, R.ReadInteger(prefs::PanelW));
    if (R.ValueExists(prefs::ShellW)) SetFirstPaneWidth(Splitter1, R.ReadInteger(prefs::ShellW));
    if (R.ValueExists(prefs::ThemesCategory) && Box) {
      const int I = R.ReadInteger(prefs::ThemesCategory);
      // An index outside the box, say 12 with 10 categories, becomes -1 and is replaced by the
      // default search further down.
      Box->setCurrentIndex(I >= 0 && I < Box->count() ? I : -1);
    }
    if (R.ValueExists(prefs::PageSavers)) {
      const int V = R.ReadInteger(prefs::PageSavers);
      // The stored numbers run from 1 to 3. Anything else becomes 1, which keeps the array index
      // below between 0 and 2.
      FSaversButton = V == 2 || V == 3 ? V : 1;
      FSaversButtons[FSaversButton - 1]->setChecked(true);
    }
    // Client sizes, as the window keeps them everywhere.
    const bool HasW = R.ValueExists(prefs::MainFormW), HasH = R.ValueExists(prefs::MainFormH);
    // One stored measure is enough: the other keeps its present value, and both are then clamped
    // to the minimum size and the screen's available area.
    if (HasW || HasH) {
      const int W = HasW ? R.ReadInteger(prefs::MainFormW) : width();
      const int H = HasH ? R.ReadInteger(prefs::MainFormH) : height();
      const QScreen* Screen = screen();
      resize(ClampWindowSize(QSize(W, H), minimumSize(), Screen ? Screen->availableGeometry() : QRect()));
    }
    // Without a stored state the window opens maximised. 2 is the code SaveMainFormLayout writes
    // for maximised; 0 and 1 change nothing here, so a window closed while minimised does not come
    // back minimised.
    if (!R.ValueExists(prefs::WindowState) || R.ReadInteger(prefs::WindowState) == 2)
      setWindowState(windowState() | Qt::WindowMaximized);
    // Still no category chosen, so the CAPTION_SCREENS entry is looked up by its text. If none
    // matches, the box stays at -1.
    if (Box && Box->currentIndex() < 0) {
      for (int i = 0; i < Box->count(); ++i)
        if (Box->itemText(i).compare(CAPTION_SCREENS, Qt::CaseInsensitive) == 0) {
          Box->setCurrentIndex(i);
          break;
        }
    }
    // Called directly, because the box signals a change only when its index really differs, and
    // the gallery has to follow the category in either case.
    if (Seams.ThemesBoxChange) Seams.ThemesBoxChange();
  } catch (const ERegistryException&) {}
}

void TMainForm::SaveMainFormLayout() {
  if (SettingsCleared) return;
  TRegistry R;
  if (!OpenKey(R)) return;
  try {
    // Until the tree is bound, StartPath is written back, so a run that ends early does not lose
    // the stored folder.
    R.WriteString(prefs::Path, FTreeBound ? ShellTreePath() : StartPath);
    R.WriteInteger(prefs::PanelW, FMainPanel->width());
    if (auto* Shell = findChild<QWidget*>(QStringLiteral("ShellPanel"))) R.WriteInteger(prefs::ShellW, Shell->width());
    if (auto* Box = findChild<QComboBox*>(QStringLiteral("ThemesBox")))
      R.WriteInteger(prefs::ThemesCategory, Box->currentIndex());
    const bool Maximised = isMaximized();
    R.WriteInteger(prefs::WindowState, Maximised ? 2 : isMinimized() ? 1 : 0);
    // The size is not written while maximised, so the normal size stored earlier survives.
    if (!Maximised) {
      R.WriteInteger(prefs::MainFormW, width());
      R.WriteInteger(prefs::MainFormH, height());
    }
    // Counted from 1, as LoadMainFormLayout expects: the second button writes 2. With none checked
    // the old value stays.
    for (int i = 0; i < 3; ++i)
      if (FSaversButtons[i]->isChecked()) {
        R.WriteInteger(prefs::PageSavers, i + 1);
        break;
      }
  } catch (const ERegistryException&) {}
}

// The lists are emptied before anything is read. They stay empty if the key cannot be opened, and
// hold the entries read so far if a value has the wrong type; the menu is updated only after a
// complete read.
void TMainForm::LoadFavoriteFolders() {
  FavoritesNames.clear();
  FavoritesFolders.clear();
  try {
    TRegistry R;
    if (!OpenKey(R)) return;
    const int N = R.ValueExists(prefs::Favorites) ? R.ReadInteger(prefs::Favorites) : 0;
    // The stored count is capped at kMaxFavoriteFolders, and a zero or negative one reads nothing.
    for (int i = 0; i < std::min(N, kMaxFavoriteFolders); ++i) {
      const QString NameKey = prefs::FavoriteName + QString::number(i);
      const QString PathKey = prefs::FavoritePath + QString::number(i);
      const QString Name = R.ValueExists(NameKey) ? R.ReadString(NameKey) : QString();
      const QString Folder = R.ValueExists(PathKey) ? R.ReadString(PathKey) : QString();
      // An incomplete pair is left out of both lists, so that an index names the same favourite in
      // each. Later entries move up, and the next save numbers them without the gap.
      if (Name.isEmpty() || Folder.isEmpty()) continue;
      FavoritesNames << Name;
      FavoritesFolders << Folder;
    }
    if (Seams.UpdateFavoritesFolders) Seams.UpdateFavoritesFolders();
  } catch (const ERegistryException&) {
    ShowMessageBox(MSG_NOT_READ_FAVORITES, MB_OK | MB_ICONERROR);
  }
}

void TMainForm::SaveFavoriteFolders() {
  if (SettingsCleared) return;
  try {
    TRegistry R;
    if (!OpenKey(R)) return;
    const int N = int(std::min(FavoritesNames.size(), FavoritesFolders.size()));
    // Values left over from a longer list are not removed, but they lie beyond this count, where
    // LoadFavoriteFolders does not read.
    R.WriteInteger(prefs::Favorites, N);
    for (int i = 0; i < N; ++i) {
      R.WriteString(prefs::FavoriteName + QString::number(i), FavoritesNames[i]);
      R.WriteString(prefs::FavoritePath + QString::number(i), FavoritesFolders[i]);
    }
  } catch (const ERegistryException&) {
    ShowMessageBox(MSG_NOT_WRITE_FAVORITES, MB_OK | MB_ICONERROR);
  }
}

void TMainForm::NewItemClick(QObject* Sender) {
  if (Sender) NewItemClick(Sender->property("Tag").toInt());
}

// Shows the favourite folder at Index in the tree. A folder that no longer exists is reported and
// dropped from both lists, the menu and the registry.
void TMainForm::NewItemClick(int Index) {
  if (Index < 0 || Index >= FavoritesFolders.size() || Index >= FavoritesNames.size()) return;
  if (QFileInfo(FavoritesFolders[Index]).isDir()) {
    SetShellTreePath(FavoritesFolders[Index]);
    return;
  }
  ShowMessageBox(MSG_PATH_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
  FavoritesNames.removeAt(Index);
  FavoritesFolders.removeAt(Index);
  // The entries after the removed one have moved down by one, so Tags set earlier would now name
  // the wrong folders.
  if (Seams.UpdateFavoritesFolders) Seams.UpdateFavoritesFolders();
  SaveFavoriteFolders();
}

bool TMainForm::RegisterProjectFileType() {
  const QString DataHome = SpecialFolderLocation(CSIDL_APPDATA);
  if (DataHome.isEmpty()) return false;
  // A program file given in StartSettings goes before the running executable. It is made absolute
  // below, since a relative path would depend on the working directory.
  const QString Program =
      StartSettings.ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : StartSettings.ProgramFile;
  return RegisterProjectFileTypeIn(
      DataHome, QFileInfo(Program).absoluteFilePath(),
      [](const QString& Tool, const QStringList& Args) { return UiService().StartProgram(Tool, Args, QString()); },
      [](const QString& Name) { return QStandardPaths::findExecutable(Name); });
}

// Turns its timer off first, so that it runs once, then starts a check if one is due.
void TMainForm::CheckForUpdatesAuto() {
  FUpdateTimer->SetEnabled(false);
  if (SettingsCleared) return;
  try {
    TRegistry R;
    if (!OpenKey(R)) return;
    const QDateTime Now = WallNow();
    if (!R.ValueExists(prefs::Update)) {
      // With no stored moment nothing is checked yet: the present time is written, and the waiting
      // time counts from there.
      R.WriteString(prefs::Update, EncodeUpdateMoment(Now));
      return;
    }
    const std::optional<QDateTime> Last = DecodeUpdateMoment(R.ReadString(prefs::Update));
    if (!Last || !UpdateCheckDue(*Last, Now) || !Seams.StartUpdateCheck) return;
  } catch (const ERegistryException&) {
    return;
  }
  // The result arrives later, when the window may be gone. The pointer is null then, and the
  // callback tests it before it uses a member.
  QPointer<TMainForm> Self(this);
  Seams.StartUpdateCheck([Self](TUpdateCheckResult Result) {
    // A failed check leaves the date, so the next start checks again.
    if (!Self || Result == ucPending || Result == ucFailed || SettingsCleared) return;
    try {
      TRegistry R;
      // Written for both completed results, before the update window opens, so a modal window left
      // open does not delay it.
      if (OpenKey(R)) R.WriteString(prefs::Update, EncodeUpdateMoment(Self->WallNow()));
    } catch (const ERegistryException&) {
      return;
    }
    if (Result == ucNewerVersion && Self->Seams.ShowUpdateWindow) Self->Seams.ShowUpdateWindow();
  });
}
