// The main window's commands that bring pictures and music into the project and take them out:
// the browser's add commands, the open dialogs, files dropped from the desktop, the empty
// slide, deletion, and the music popup of the storyboard.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>

#include "app/BrowserFolder.h"
#include "app/MainForm.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "controls/core/IProgress.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "playback/OpenGLPlayer.h"
#include "show/SlideShow.h"

namespace {
// Hides the progress dialog on every way out of a loop that may have shown it.
struct TProgressHide {
  // May be null, either because the show has no dialog or because the loop is too short to show
  // one; the destructor then does nothing.
  IProgress* Progress;
  ~TProgressHide() {
    if (Progress) Progress->Hide();
  }
};

// One step of a long loop: the bar, pending events, then whether the user asked to stop.
bool ProgressStep(IProgress* Progress, double Done, int Count) {
  // Done is a double, so the division keeps its fraction: step 1 of 4 gives 0.25 and the bar
  // stands at 25. Callers come here from inside their loops, so Count is at least 1.
  if (Progress) Progress->SetPosition(Round(Done / Count * 100));
  // Has to come before Stop is read, because a press on the dialog's stop button is delivered
  // here. It also lets other events run in the middle of a loop, so callers work on copied lists.
  QCoreApplication::processEvents();
  // Without a dialog there is nothing to stop with, and the loop runs to its end.
  return Progress && Progress->Stop();
}

QString RejectedLine(const QString& File, int Code) { return File + QStringLiteral(" (%1)").arg(Code); }

// Adds a music file through the player; a refusal gives the line for the report.
bool AddMusicFile(TSlideShow& Show, TBassPlayer* Player, const QString& File, QStringList& Rejected) {
  int Code = -17;  // no audio library
  if (Player) {
    // A negative index and an exception are both refusals. Neither ends the caller's loop; both go
    // on to read the player's error code for the report line.
    try {
      if (Show.AddTrack(File, *Player) >= 0) return true;
    } catch (const EBassPlayerError&) {}
    Code = Player->ErrorCode();
  }
  Rejected.append(RejectedLine(File, Code));
  return false;
}
}  // namespace

TBassPlayer* TMainForm::MusicPlayer() const { return SharedBassPlayer(); }

QString TMainForm::BrowserPictureFolder() const {
  // The folder the browser lists (a library name already mapped to its folder).
  return FBrowserFolder.isEmpty() ? QString() : PictureFolderOf(FBrowserFolder);
}

void TMainForm::SelectLastSlide() {
  FTimeLine->SelectFrame(FShow.CountSlides() - 1, true);
  FTimeLine->setFocus();
}

// Shows one message for a whole batch, one file to a line, and no message when nothing was
// refused.
void TMainForm::ReportRejectedMusic(const QStringList& Lines) {
  if (Lines.isEmpty()) return;
  ShowMessageBox(MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + Lines.join(QLatin1Char('\n')), MB_ICONINFORMATION);
}

// ImageIndex is a grid index, or -1 for the whole selection. The slide's index comes back for a
// single picture; the selection branch returns -1 even when pictures were added, so callers can't
// read that as a failure.
int TMainForm::AppendImage(int ImageIndex) {
  SlideShowStop(false);
  TWaitCursor Wait(FImageBrowser->SelectedCount() < 2);
  const QString Folder = BrowserPictureFolder();
  // The single branch below reads Item->Tag without a null check and relies on this range test.
  if (ImageIndex < -1 || ImageIndex >= FImageBrowser->Count() || Folder.isEmpty()) return -1;
  IProgress* Progress = FShow.ProgressForm;
  if (Progress) Progress->SetSettingsDlg(this, true);
  int Result = -1;
  // Set by the call, not by its success: the last slide is selected and the duration refreshed
  // even when AddSlideImage refuses the picture.
  bool Attempted = false;
  if (ImageIndex == -1) {
    // A copy, because ProgressStep runs events that may change the selection during the loop. An
    // index that has meanwhile lost its item is caught by the null test below.
    const std::vector<int> Selected = FImageBrowser->Selection();
    const int Count = int(Selected.size());
    {
      TProgressHide Hide{Progress};
      // Refreshes the bottom text once after the loop, also after a stop or an exception. Declared
      // after Hide, so it runs first and the dialog closes afterwards.
      struct TBold {
        TMainForm* Form;
        ~TBold() { Form->UpdateFontBottomText(); }
      } Bold{this};
      if (Progress && Count > 2) Progress->Show();
      for (int i = 0; i < Count; ++i) {
        if (ProgressStep(Progress, i, Count)) break;
        const TThumbGrid::TItem* Item = FImageBrowser->Item(Selected[size_t(i)]);
        // Folders and the parent entry can be part of a selection. They are skipped but still
        // count as steps of the bar.
        if (!Item || Item->Tag != kBrowserPictureTag) continue;
        FShow.AddSlideImage(Folder + Item->Caption);
        Attempted = true;
      }
    }
  } else if (const TThumbGrid::TItem* Item = FImageBrowser->Item(ImageIndex); Item->Tag == kBrowserPictureTag) {
    Result = FShow.AddSlideImage(Folder + Item->Caption);
    Attempted = true;
    UpdateFontBottomText();
  }
  if (Attempted) {
    SelectLastSlide();
    UpdateDurationProject(true);
  }
  return Result;
}

// Index is the slide position the pictures go to; ImageIndex means the same as in AppendImage.
// Here too the selection branch returns -1 whatever was inserted.
int TMainForm::InsertImage(int Index, int ImageIndex) {
  const QString Folder = BrowserPictureFolder();
  if (ImageIndex < -1 || ImageIndex >= FImageBrowser->Count() || Folder.isEmpty()) return -1;
  IProgress* Progress = FShow.ProgressForm;
  if (Progress) Progress->SetSettingsDlg(this, true);
  int Result = -1;
  if (ImageIndex == -1) {
    const std::vector<int> Selected = FImageBrowser->Selection();
    const int Count = int(Selected.size());
    int Inserted = 0;
    int Last = -1;
    {
      TProgressHide Hide{Progress};
      if (Progress && Count > 2) Progress->Show();
      // From the last to the first, each at Index: they end up in the selection's order.
      for (int i = Count - 1; i >= 0; --i) {
        // The loop runs downwards, so the bar is given Count - i to make it rise: with three items
        // it shows 33, 67 and 100.
        if (ProgressStep(Progress, Count - i, Count)) break;
        const TThumbGrid::TItem* Item = FImageBrowser->Item(Selected[size_t(i)]);
        if (!Item || Item->Tag != kBrowserPictureTag) continue;
        // With A, B and C selected and Index 3, C goes to 3, then B pushes it to 4, then A pushes
        // both on, which leaves A at 3, B at 4 and C at 5.
        Last = FShow.InsertSlide(Index, Folder + Item->Caption);
        if (Last >= 0) ++Inserted;
      }
    }
    UpdateFontBottomText();
    // The last picture inserted is selected: counted in pictures, so a folder in the
    // selection does not shift it.
    if (Last >= 0 && Inserted > 0) {
      // For three pictures inserted at 3 this selects 3 + 3 - 1 = 5, the cell of the selection's
      // last picture.
      FTimeLine->SelectFrame(Index + Inserted - 1, true);
      FTimeLine->setFocus();
      UpdateDurationProject(true);
    }
  } else if (const TThumbGrid::TItem* Item = FImageBrowser->Item(ImageIndex); Item->Tag == kBrowserPictureTag) {
    Result = FShow.InsertSlide(Index, Folder + Item->Caption);
    UpdateFontBottomText();
    if (Result >= 0) {
      FTimeLine->SelectFrame(Result, true);
      FTimeLine->setFocus();
      UpdateDurationProject(true);
    }
  }
  return Result;
}

// AppendImage doesn't call UpdateNavigationButtons itself, so the buttons are refreshed here,
// whether or not anything was added.
void TMainForm::AddButtonClick() {
  AppendImage(-1);
  UpdateNavigationButtons();
}

// Works by selecting every picture in the grid and then adding the selection. The user's earlier
// selection is lost.
void TMainForm::AddAllButtonClick() {
  IProgress* Progress = FShow.ProgressForm;
  {
    // AppendImage processes events while it loops, so the window is disabled to keep other
    // commands from starting in between. The destructor enables it again even after an exception,
    // once Hide has closed the dialog.
    struct TEnable {
      QWidget* Form;
      ~TEnable() { Form->setEnabled(true); }
    } Enable{this};
    TProgressHide Hide{Progress};
    setEnabled(false);
    if (Progress && FImageBrowser->Count() > 2) Progress->Show();
    FImageBrowser->DeselectAll();
    for (int i = 0; i < FImageBrowser->Count(); ++i)
      if (FImageBrowser->Item(i)->Tag == kBrowserPictureTag) FImageBrowser->MultiSelect(i, false);
    AppendImage(-1);
  }
  UpdateNavigationButtons();
}

// One handler serves pictures and music, and the sender decides: the storyboard itself or the
// action ItemMusicAdd means music, anything else, a null sender included, means pictures.
void TMainForm::AddImageItem2Click(QObject* Sender) {
  SlideShowStop(false);
  const bool Music = Sender == FTimeLine || (Sender && Sender->objectName() == QStringLiteral("ItemMusicAdd"));
  if (Music) {
    const QStringList Files =
        UiService().OpenFiles(FDialogs.OpenMusicDialog, DialogStartFolder(FShow.FileProject, CSIDL_MYMUSIC));
    QStringList Rejected;
    // A refused file doesn't end the loop; the refusals are gathered and shown together
    // afterwards.
    for (const QString& File : Files) AddMusicFile(FShow, MusicPlayer(), File, Rejected);
    ReportRejectedMusic(Rejected);
    UpdateDurationProject(true);
    UpdateNavigationButtons();
  } else {
    const QStringList Files =
        UiService().OpenFiles(FDialogs.OpenImageDialog, DialogStartFolder(FShow.FileProject, CSIDL_MYPICTURES));
    IProgress* Progress = FShow.ProgressForm;
    bool Added = false;
    const int Count = int(Files.size());
    {
      TProgressHide Hide{Progress};
      if (Progress && Count > 2) {
        Progress->SetSettingsDlg(this, true);
        Progress->Show();
      } else if (Progress) {
        // A stop pressed in an earlier command must not end this one.
        Progress->SetSettingsDlg(nullptr, false);
      }
      for (int i = 0; i < Count; ++i) {
        // For one or two files null is passed, so there is no bar and no stop, but events are
        // still processed.
        if (ProgressStep(Count > 2 ? Progress : nullptr, i, Count)) break;
        if (FShow.AddSlideImage(Files[i]) >= 0) Added = true;
      }
    }
    UpdateNavigationButtons();
    UpdateFontBottomText();
    if (Added && FTimeLine->FrameList().Count() > 0) {
      FTimeLine->SelectFrame(FShow.CountSlides() - 1, true);
      UpdateDurationProject(true);
    }
  }
  // The focus goes by way of the page control, so a storyboard that already had it gets it anew.
  // Painting is off meanwhile, which keeps the detour from showing.
  setUpdatesEnabled(false);
  FPageControl->setFocus();
  FTimeLine->setFocus();
  setUpdatesEnabled(true);
}

// Returns false when the drop holds no local file at all. Otherwise it returns true, even if every
// file was refused or of an unknown type.
bool TMainForm::HandleDroppedFiles(const QMimeData& Data) {
  SlideShowStop(false);
  TWaitCursor Wait;
  QStringList Files;
  for (const QUrl& Url : Data.urls()) {
    if (!Url.isLocalFile()) continue;
    const QString File = Url.toLocalFile();
    // Keeps folders out: a dropped folder is ignored, not searched.
    if (QFileInfo(File).isFile()) Files.append(File);
  }
  if (Files.isEmpty()) return false;
  IProgress* Progress = FShow.ProgressForm;
  const int Count = int(Files.size());
  QStringList Rejected;
  bool Added = false;
  try {
    // Here the dialog starts at five files, and for fewer the guard gets null, so a dialog this
    // drop didn't show is left alone.
    TProgressHide Hide{Count > 4 ? Progress : nullptr};
    if (Progress && Count > 4) {
      Progress->SetSettingsDlg(this, true);
      Progress->Show();
    }
    for (int i = 1; i <= Count; ++i) {
      if (ProgressStep(Count > 4 ? Progress : nullptr, i, Count)) break;
      const QString& File = Files[i - 1];
      // The extension decides, with audio tested first. A file of neither kind is passed over
      // without a line in the report, and so is a picture the show refuses.
      if (IsExtInUpperList(File, DropAudioExtensions()))
        AddMusicFile(FShow, MusicPlayer(), File, Rejected);
      else if (IsExtInUpperList(File, DropImageExtensions()) && FShow.AddSlideImage(File) >= 0)
        Added = true;
    }
  } catch (const std::exception&) {
    // A failure ends the drop where it is; what came in stays.
  }
  UpdateNavigationButtons();
  UpdateFontBottomText();
  // Music alone leaves the selected slide as it was.
  if (Added && FTimeLine->FrameList().Count() > 0) SelectLastSlide();
  UpdateDurationProject(true);
  ReportRejectedMusic(Rejected);
  return true;
}

// Takes anything that carries URLs; whether they are usable local files is decided at the drop.
void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event) {
  if (HandleDroppedFiles(*Event->mimeData())) Event->acceptProposedAction();
}

// On an empty storyboard the command opens the picture dialog instead of the music one. The action
// is found by name, and nothing happens if there is none.
void TMainForm::TimeLineAddTrackClick() {
  const char* Target = FTimeLine->FrameList().Count() == 0 ? "AddImageItem1" : "ItemMusicAdd";
  if (auto* A = findChild<QAction*>(QString::fromLatin1(Target))) A->trigger();
}

void TMainForm::ItemPasteEmpty1Click() {
  SlideShowStop(false);
  const int Selected = FTimeLine->FrameIndex();
  auto Slide = std::make_unique<TSlide>();
  Slide->ClearObjects();
  // The new slide goes behind the selected one: with slide 2 selected it becomes 3, and with none
  // selected (-1) it becomes the first, at 0.
  const int Index = FShow.InsertSlide(Selected >= 0 ? Selected + 1 : 0, Slide);
  if (Index >= 0) FTimeLine->SelectFrame(Index, true);
  UpdateNavigationButtons();
  UpdateDurationProject(true);
  UpdateFontBottomText();
}

// Deletes one kind of thing per call, in a fixed order: the selected track, else the selected
// transition, else the selected slides.
void TMainForm::DeleteButtonClick(QObject* Sender) {
  SlideShowStop(false);
  const int Track = FTimeLine->TrackIndex();
  if (Track != -1) {
    // A call from an action deletes the track at once; any other sender, such as a button, or
    // null, brings the question first.
    if (!qobject_cast<QAction*>(Sender) && ShowMessageBox(MSG_QUE_DELETE_MUSIC, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    FShow.DeleteTrack(Track);
  } else if (FTimeLine->EffectIndex() != -1) {
    // The player gives up the transition before the action below takes it out of the slide.
    FPlayerSlideShow->AbortTransition();
    FPlayerSlideShow->UnPrepareTransition();
    // Removing the transition itself belongs to the slide commands' "no transition".
    if (auto* A = findChild<QAction*>(QStringLiteral("ClearEffectItem1"))) A->trigger();
  } else if (FTimeLine->IsSelect() > 0) {
    TWaitCursor Wait;
    // From the last to the first, so deleting one never moves a cell still to be looked at.
    const TFrameList& Frames = FTimeLine->FrameList();
    for (int i = Frames.Count() - 1; i >= 0; --i) {
      const TFrame* Frame = Frames.GetFrame(i);
      // A cell counts as selected through its transition as well as through its picture. With
      // cells 2 and 4 selected, 4 goes first and 2 keeps its index.
      if (Frame && (Frame->Select() || Frame->SelectEffect())) FShow.DeleteSlide(i);
    }
    SetPreviewCode(pcNothing);
    DrawPreviewLogo();
  }
  UpdateFontBottomText();
  UpdateDurationProject(true);
  UpdateNavigationButtons();
}

void TMainForm::DelAllButtonClick() {
  SlideShowStop(false);
  if (ShowMessageBox(MSG_DEL_ALL_SLIDES, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  {
    // Enables the window again even if clearing the slides throws.
    struct TEnable {
      QWidget* Form;
      ~TEnable() { Form->setEnabled(true); }
    } Enable{this};
    TWaitCursor Wait;
    setEnabled(false);
    FShow.ClearSlides();
  }
  UpdateDurationProject(true);
  UpdateFontBottomText();
  UpdateNavigationButtons();
}

// T is -1 without a selected track. Of three tracks, the first (0) allows only ItemMusicMove2, the
// last (2) only ItemMusicMove1, and the middle one both.
void TMainForm::PopupMenuMusicPopup() {
  const int T = FTimeLine->TrackIndex();
  const int N = FShow.CountTracks();
  for (const char* Name : {"ItemMusicReplace", "ItemMusicDel", "ItemMusicCopy", "ItemMusicCut"})
    SetEnabledByName(QString::fromLatin1(Name), T != -1, false);
  SetEnabledByName(QStringLiteral("ItemMusicMove1"), T > 0, false);
  SetEnabledByName(QStringLiteral("ItemMusicMove2"), T != -1 && T < N - 1, false);
  SetEnabledByName(QStringLiteral("ItemMusicClear"), N > 0, false);
  SetEnabledByName(QStringLiteral("ItemMusicProject"), true, false);
  SetEnabledByName(QStringLiteral("ItemMusicAdd"), true, false);
}

// The new file is opened and measured before the old track is touched, so a file that can't be
// played leaves the music as it was.
void TMainForm::ItemMusicReplaceClick() {
  const int Track = FTimeLine->TrackIndex();
  if (Track == -1) return;
  SlideShowStop(false);
  // A copy, so that turning off multiple selection doesn't reach the dialog used for adding.
  TFileDialogSpec Single = FDialogs.OpenMusicDialog;
  Single.MultiSelect = false;
  const QStringList Files = UiService().OpenFiles(Single, DialogStartFolder(FShow.FileProject, CSIDL_MYMUSIC));
  if (Files.isEmpty()) return;
  const QString File = Files.front();
  TBassPlayer* Player = MusicPlayer();
  int64_t Length = -1;
  int Code = -17;
  if (Player) {
    try {
      // The player is shared, so whatever it has open is closed before it gets the new name.
      Player->Close();
      Player->SetFileName(File);
      // A nonzero result means the file is open. Otherwise Length stays at -1, which is the mark
      // of failure tested below. The error code is read before Close.
      if (Player->Open() != 0) Length = Player->Length();
      Code = Player->ErrorCode();
      Player->Close();
    } catch (const EBassPlayerError&) {
      Length = -1;
    }
  }
  if (Length == -1) {
    ReportRejectedMusic({RejectedLine(File, Code)});
    return;
  }
  // Deleting and inserting at the same index keeps the track's place. The new track plays its file
  // in full, from 0 to Length; cuts made on the old one aren't carried over.
  FShow.DeleteTrack(Track);
  auto New = std::make_unique<TMusicTrack>(&FTimeLine->TrackList());
  New->FileName = File;
  New->Duration = Length;
  New->CutBegin = 0;
  New->CutEnd = Length;
  FShow.InsertTrack(Track, New);
  UpdateDurationProject(true);
  UpdateNavigationButtons();
}

void TMainForm::ItemMusicCopyClick() {
  SlideShowStop(false);
  const int Track = FTimeLine->TrackIndex();
  if (Track != -1) FShow.DuplicateTrack(Track);
  UpdateDurationProject(true);
  UpdateNavigationButtons();
}

void TMainForm::ItemMusicClearClick() {
  SlideShowStop(false);
  if (FTimeLine->TrackList().Count() == 0) return;
  if (ShowMessageBox(MSG_CLEAR_MUSIC, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The storyboard's list and the show's music are cleared one after the other, and only after the
  // user agreed.
  FTimeLine->TrackList().Clear();
  FShow.ClearMusic();
  UpdateDurationProject(true);
  UpdateNavigationButtons();
}
