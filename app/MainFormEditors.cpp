// The main window's commands that open the modal editors on the show (slide editor, project
// settings, face zoom, the two wizards) and refresh the window when they return. Each editor
// comes from the installed factory and is freed on every way out, a throwing editor included;
// what it threw goes on to the error report.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

#include "app/MainForm.h"
#include "controls/ImageControls.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "controls/core/IProgress.h"
#include "foundation/RegistrySettings.h"
#include "platform/ui/WaitCursor.h"
#include "show/SlideShow.h"

namespace {

// Runs its routine when the scope ends, however it ends.
class TScopeExit {
 public:
  // An empty function is accepted here, because the destructor tests it before calling.
  explicit TScopeExit(std::function<void()> Routine) : FRoutine(std::move(Routine)) {}
  ~TScopeExit() {
    if (FRoutine) FRoutine();
  }
  // Copying is barred because a copy would run the same routine a second time when its own scope
  // ended.
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  std::function<void()> FRoutine;
};

// Index in FPageControl of the tab that TimeLineDblClickFrame shows instead of the slide editor.
constexpr int kTransitionsPage = 1;

// Gives the stored setting as text and falls back to "0" both for an empty value and for a read
// that throws a standard exception, so RunFaceZoom can go on without checking either case.
QString ReadZoomFace() {
  try {
    const QString Stored = ReadUserSetting(QStringLiteral("ZoomFace"));
    // A missing value reads as the number 0.
    return Stored.isEmpty() ? QStringLiteral("0") : Stored;
  } catch (const std::exception&) {
    return QStringLiteral("0");
  }
}

}  // namespace

// FTimeLine, the big edit button, the settings button and the template buttons are used without a
// null test, so they must exist before this runs. The commands further down test each
// EditorRefresh entry before calling it, so an entry may also be left empty.
void TMainForm::WireEditorCommands() {
  EditorRefresh.RepaintAllSlides = [this] { RepaintAllSlides(FShow, false); };
  EditorRefresh.RecreatePlayer = [this] { RecreatePlayer(); };
  EditorRefresh.UpdateScreenProportions = [this] { UpdateScreenProportions(); };
  EditorRefresh.PanelRightResize = [this] { PanelRightResize(); };
  EditorRefresh.HideFrame = [this] {
    // Seams.HideFrame is looked up when the call comes, not now, so it may be set or changed after
    // the wiring.
    if (Seams.HideFrame) Seams.HideFrame();
  };

  FTimeLine->OnDblClickFrame = [this](TTimeLine*, int FrameIndex) {
    TimeLineDblClickFrame(TEditRequester::Storyboard, FrameIndex);
  };
  FTimeLine->OnStarClick = [this](TTimeLine*, int FrameIndex) { TimeLineStarClick(FrameIndex); };
  FTimeLine->OnTextClick = [this](TTimeLine*, int FrameIndex) { TimeLineTextClick(FrameIndex); };
  FTimeLine->OnTracksDblClick = [this](TTimeLine*) { ItemSettings2Click(); };
  FButtonEditSlideBig->OnClick = [this](QObject*) { ButtonEditSlideBigEnClick(); };
  OnSaveSlideAsTemplate = [this] { SaveSlideAsTemplate(FTimeLine->FrameIndex()); };
  OnZoomFacesOnAllSlides = [this] { ZoomFacesOnAllSlides(); };

  // Finds the action by its object name and skips it when the window has none, so a misspelt name
  // shows up only as a command that does nothing. With the window as context, the connection ends
  // when the window does.
  const auto OnAction = [this](const char* Name, std::function<void()> Routine) {
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [R = std::move(Routine)] { R(); });
  };
  OnAction("EditSlideItem", [this] { EditSlideItemClick(TEditRequester::Storyboard); });
  OnAction("EditSlideItem2", [this] { EditSlideItemClick(TEditRequester::Storyboard); });
  OnAction("ItemTemplateProject", [this] { ItemTemplateProjectClick(); });
  OnAction("ItemMasterSlideShowNull", [this] { ItemMasterSlideShowNullClick(); });
  OnAction("ItemSettings1", [this] { SettingsButtonClick(); });
  OnAction("SettingsItem", [this] { SettingsButtonClick(); });
  OnAction("ItemSettings2", [this] { ItemSettings2Click(); });
  OnAction("ItemMusicProject", [this] { ItemSettings2Click(); });
  OnAction("ItemSettings3", [this] { AutoTextItemClick(); });
  OnAction("ItemSettings4", [this] { ItemSettingsExeClick(); });
  OnAction("ItemMusicCut", [this] { ItemMusicCutClick(); });
  OnAction("ItemFaceDetect", [this] { ItemFaceDetectClick(); });
  OnAction("MainFaceDetect", [this] { ItemFaceDetectClick(); });
  connect(FSettingsButton, &QPushButton::clicked, this, [this] { SettingsButtonClick(); });
  connect(FTemplateButtons[1], &QPushButton::clicked, this, [this] { NewTemplateButtonClick(); });
  connect(FTemplateButtons[2], &QPushButton::clicked, this, [this] { EditTemplateButtonClick(); });
}

// Slide editor ------------------------------------------------------------------------------

void TMainForm::RunSlideEditor(int FrameIndex, int Page) {
  // Leaving before the guard exists means that without a factory the player is not made again.
  if (!EditorFactory) return;
  std::unique_ptr<ISlideEditor> Editor;
  // Editor is declared before the guard, so the guard is destroyed first and its reference is
  // still valid. The routine frees the editor itself, so that the editor is gone before the
  // timeline repaints and the player is made again.
  const TScopeExit Done([this, &Editor] {
    Editor.reset();
    FTimeLine->Invalidate();
    if (EditorRefresh.RecreatePlayer) EditorRefresh.RecreatePlayer();
  });
  // The guard is already set, so a factory that throws or returns null still leads to a new
  // player.
  Editor = EditorFactory->CreateSlideEditor(*this, FShow);
  if (!Editor) return;
  Editor->LoadSlide(FrameIndex);
  // Page -1 leaves the editor on the page it opens with; the star and text clicks pass a page of
  // their own.
  if (Page >= 0) Editor->SetPage(Page);
  // The slides are repainted while the editor still exists; the guard's routine follows, so the
  // new player is made after the repaint.
  if (Editor->ShowModal() == kModalAllSlidesChanged && EditorRefresh.RepaintAllSlides) EditorRefresh.RepaintAllSlides();
}

void TMainForm::TimeLineDblClickFrame(TEditRequester Requester, int FrameIndex) {
  SlideShowStop(false);
  TFrameList& Frames = FTimeLine->FrameList();
  // With 5 frames, 0 to 4 pass. The big edit button can arrive with -1 when no slide is current,
  // and it ends here with the show already stopped.
  if (FrameIndex < 0 || FrameIndex >= Frames.Count()) return;
  // A frame whose transition part is selected leads to the Transitions tab, but not for the big
  // edit button, which opens the slide editor even then.
  if (Frames.GetFrame(FrameIndex)->SelectEffect() && Requester != TEditRequester::ButtonEditSlideBig) {
    FPageControl->setCurrentIndex(kTransitionsPage);
    return;
  }
  RunSlideEditor(FrameIndex, -1);
}

void TMainForm::TimeLineStarClick(int FrameIndex) {
  SlideShowStop(false);
  // Unlike the double click, a star click does not look at SelectEffect: it opens the editor for
  // any index in range.
  if (FrameIndex < 0 || FrameIndex >= FTimeLine->FrameList().Count()) return;
  RunSlideEditor(FrameIndex, kSlideEditorEffectsPage);
}

void TMainForm::TimeLineTextClick(int FrameIndex) {
  SlideShowStop(false);
  if (FrameIndex < 0 || FrameIndex >= FTimeLine->FrameList().Count()) return;
  RunSlideEditor(FrameIndex, kSlideEditorTextPage);
}

void TMainForm::EditSlideItemClick(TEditRequester Requester) {
  const int Index = FTimeLine->FrameIndex();
  // The big button goes on even with -1 and leaves the range check to TimeLineDblClickFrame; it
  // never searches for a selected transition.
  if (Index != -1 || Requester == TEditRequester::ButtonEditSlideBig) {
    TimeLineDblClickFrame(Requester, Index);
    return;
  }
  // Only a transition part is selected: the double-click path shows the Transitions tab.
  const TFrameList& Frames = FTimeLine->FrameList();
  // The first frame with a selected transition wins. When there is none, the command does nothing
  // and the show is not stopped.
  for (int i = 0; i < Frames.Count(); ++i)
    if (Frames.GetFrame(i)->SelectEffect()) {
      TimeLineDblClickFrame(TEditRequester::Storyboard, i);
      return;
    }
}

void TMainForm::ButtonEditSlideBigEnClick() {
  TimeLineDblClickFrame(TEditRequester::ButtonEditSlideBig, FTimeLine->FrameIndex());
}

void TMainForm::SaveSlideAsTemplate(int FrameIndex) {
  if (!EditorFactory || FrameIndex < 0 || FrameIndex >= FTimeLine->FrameList().Count()) return;
  std::unique_ptr<ISlideEditor> Editor;
  const TScopeExit Done([this, &Editor] {
    Editor.reset();
    if (EditorRefresh.RecreatePlayer) EditorRefresh.RecreatePlayer();
  });
  Editor = EditorFactory->CreateSlideEditor(*this, FShow);
  if (!Editor) return;
  Editor->LoadSlide(FrameIndex);
  // The editor is never shown modally from here: the slide is loaded and the editor's template
  // command is called on it directly.
  Editor->TemplateButton();
}

void TMainForm::RunTemplateEditor(int Category, const QString& Name, bool StopFirst) {
  // StopFirst chooses the moment of the stop. When true, the show stops before anything is
  // created; when false, it stops only after the template has loaded.
  if (StopFirst) SlideShowStop(false);
  if (!EditorFactory) return;
  std::unique_ptr<ISlideEditor> Editor;
  const TScopeExit Done([this, &Editor] {
    Editor.reset();
    if (EditorRefresh.RecreatePlayer) EditorRefresh.RecreatePlayer();
  });
  Editor = EditorFactory->CreateSlideEditor(*this, FShow);
  // A template that fails to load leaves before the modal call, yet the guard still frees the
  // editor and has the player made again.
  if (!Editor || !Editor->LoadTemplate(Category, Name)) return;
  if (!StopFirst) SlideShowStop(false);
  Editor->ShowModal();
}

void TMainForm::NewTemplateButtonClick() { RunTemplateEditor(0, QStringLiteral("default"), true); }

void TMainForm::EditTemplateButtonClick() {
  const int Index = FBrowserTemplates->SelectedItem();
  if (Index < 0) return;
  // Each template's preview lies in the template's own folder, named as the template.
  const QString Name = QFileInfo(FBrowserTemplates->FileOf(Index)).dir().dirName();
  // Categories are counted from 0 and the buttons one higher: button 1 gives category 0, the one a
  // new template uses.
  RunTemplateEditor(ActiveSaversButton() - 1, Name, false);
}

// Wizards -----------------------------------------------------------------------------------

void TMainForm::RunWizard(TWizardKind Kind) {
  SlideShowStop(false);
  // The order matters: a refusal here returns before InitApp, so the open project is left as it
  // was.
  if (!AskSaveModified()) return;
  InitApp();
  if (!EditorFactory) return;
  std::unique_ptr<IWizard> Wizard = EditorFactory->CreateWizard(Kind, *this, FShow);
  if (!Wizard) return;
  // Any result other than cancel counts as a finished wizard and hides the frame.
  if (Wizard->ShowModalEx(true) != kModalCancel && EditorRefresh.HideFrame) EditorRefresh.HideFrame();
}

void TMainForm::ItemTemplateProjectClick() { RunWizard(TWizardKind::Template); }
void TMainForm::ItemMasterSlideShowNullClick() { RunWizard(TWizardKind::Null); }

// Project settings --------------------------------------------------------------------------

void TMainForm::RunSettings(TSettingsPage Page, int TrackForTrimming) {
  SlideShowStop(false);
  if (!EditorFactory) return;
  std::unique_ptr<ISettingsEditor> Settings;
  // This runs on every result, cancel included: the duration is updated while the settings editor
  // still exists, then the editor is freed and the timeline repainted.
  const TScopeExit Done([this, &Settings] {
    UpdateDurationProject(true);
    Settings.reset();
    FTimeLine->Invalidate();
  });
  Settings = EditorFactory->CreateSettingsEditor(*this, FShow);
  if (!Settings) return;
  Settings->SetPage(Page);
  // Track 0 is a valid choice, so only a negative number means that no track is to be trimmed.
  if (TrackForTrimming >= 0) Settings->SelectTrackForTrimming(TrackForTrimming);
  if (Settings->ShowModal() == kModalAllSlidesChanged) {
    if (EditorRefresh.UpdateScreenProportions) EditorRefresh.UpdateScreenProportions();
    if (EditorRefresh.RepaintAllSlides) EditorRefresh.RepaintAllSlides();
    if (EditorRefresh.PanelRightResize) EditorRefresh.PanelRightResize();
  }
}

void TMainForm::SettingsButtonClick() { RunSettings(TSettingsPage::Main, -1); }
void TMainForm::ItemSettings2Click() { RunSettings(TSettingsPage::Music, -1); }
void TMainForm::AutoTextItemClick() { RunSettings(TSettingsPage::Text, -1); }
void TMainForm::ItemSettingsExeClick() { RunSettings(TSettingsPage::Exe, -1); }

void TMainForm::ItemMusicCutClick() {
  // The first selected track is taken: with tracks 2 and 4 selected, 2 is passed. With none
  // selected, -1 opens the Music page without choosing a track.
  int Track = -1;
  const TTrackList& Tracks = FTimeLine->TrackList();
  for (int i = 0; i < Tracks.Count(); ++i)
    if (Tracks.GetTrack(i)->Select()) {
      Track = i;
      break;
    }
  RunSettings(TSettingsPage::Music, Track);
}

// Face zoom ---------------------------------------------------------------------------------

void TMainForm::RunFaceZoom(int AllSlide) {
  if (!EditorFactory) return;
  std::unique_ptr<IFaceZoomDialog> Options = EditorFactory->CreateFaceZoomDialog(*this);
  // Cancelling leaves before the guard is set, so FSmallZoom and the progress form are not
  // touched.
  if (!Options || Options->ShowModal() != kModalOk) return;
  const TScopeExit Done([this] {
    if (FShow.ProgressForm) FShow.ProgressForm->Hide();
    FTimeLine->Invalidate();
    // The run uses the strength once.
    FSmallZoom = 0;
  });
  const TWaitCursor Wait;
  // The current FSmallZoom goes in as the second argument and is replaced by the result; the guard
  // sets it back to 0 even if the run throws.
  FSmallZoom = SmallZoomFromZoomFace(ReadZoomFace(), FSmallZoom);
  TFaceZoomRequest Request;
  Request.AllSlide = AllSlide;
  Request.SmallZoom = FSmallZoom;
  // The dialog is read after it has closed, so Options has to outlive ShowModal.
  Request.RaiseSlideTimes = Options->RaiseSlideTimes();
  EditorFactory->ApplyZoomFaces(*this, FShow, Request);
}

void TMainForm::ItemFaceDetectClick() {
  SlideShowStop(false);
  if (FTimeLine->IsSelect() == 0) return;
  // Mode 3 is sent when something is selected on the timeline; ZoomFacesOnAllSlides sends 0 and
  // needs no selection.
  RunFaceZoom(3);
}

void TMainForm::ZoomFacesOnAllSlides() { RunFaceZoom(0); }
