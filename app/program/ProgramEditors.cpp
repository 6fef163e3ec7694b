/*
 * Puts the program's editor dialogs behind the abstract editor interfaces, so a caller can open
 * and preset them without knowing the form classes. A small adapter owns each form by value and
 * passes calls on to it, and showing one runs the form modally. The factory makes a fresh adapter
 * per request and applies face zoom itself, without a dialog. Presets such as the page or the
 * slide belong between creating an adapter and showing it, as the modal run returns only once the
 * dialog has closed.
 */
#include "app/program/ProgramEditors.h"

#include <QTabWidget>
#include <QWidget>

#include "app/MainForm.h"
#include "app/api/IMainForm.h"
#include "app/api/SharedBassPlayer.h"
#include "editors/EditSlideForm.h"
#include "editors/FaceZoom.h"
#include "editors/FormFaceZoom.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/MusicListWidget.h"
#include "editors/SettingsForm.h"
#include "editors/faces/FaceDetector.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {

// The editors' parent: the main window when it is one.
QWidget* OwnerWidget(IMainForm& Owner) { return dynamic_cast<QWidget*>(&Owner); }

// The form is a member but has the main window as its Qt parent. A parent deletes its remaining
// children, so the adapter must be destroyed before that window.
class TProgramSlideEditor : public ISlideEditor {
 public:
  TProgramSlideEditor(IMainForm& Owner, TSlideShow& Show) : FForm(Owner, Show, OwnerWidget(Owner)) {}
  void LoadSlide(int Index) override { FForm.LoadSlide(Index); }
  bool LoadTemplate(int Category, const QString& Name) override { return FForm.LoadTemplate(Category, Name); }
  void SetPage(int Index) override { FForm.PageControl1->setCurrentIndex(Index); }
  void TemplateButton() override { FForm.TemplateButtonClick(); }
  int ShowModal() override { return UiService().RunModal(&FForm); }

 private:
  TEditSlideForm FForm;
};

class TProgramFaceZoomDialog : public IFaceZoomDialog {
 public:
  explicit TProgramFaceZoomDialog(IMainForm& Owner) : FForm(OwnerWidget(Owner)) {}
  int ShowModal() override { return UiService().RunModal(&FForm); }
  // Reads the check box at the moment of the call, so ask after ShowModal returns and before this
  // object is destroyed.
  bool RaiseSlideTimes() const override { return FForm.CkeckBoxTimeSlide->isChecked(); }

 private:
  TFormFaceZoom FForm;
};

class TProgramSettingsEditor : public ISettingsEditor {
 public:
  TProgramSettingsEditor(IMainForm& Owner, TSlideShow& Show, TBassPlayer& Player)
      : FForm(Owner, Show, Player, OwnerWidget(Owner)) {}
  void SetPage(TSettingsPage Page) override {
    // The dialog's pages: main, music, effects, automatic text, self-running show.
    static constexpr int kPageIndex[] = {0, 1, 3, 4};
    // The table skips dialog page 2, effects: a Page with value 2 opens page 3, automatic text.
    // Page values must stay within 0 to 3 and in the table's order.
    FForm.SetActivePage(kPageIndex[int(Page)]);
  }
  void SelectTrackForTrimming(int Index) override {
    FForm.MusicList->SetItemIndex(Index);
    FForm.MusicList->OpenCutOnActivate = 1;
  }
  int ShowModal() override { return UiService().RunModal(&FForm); }

 private:
  TSettingsForm FForm;
};

// TForm needs a constructor taking the owner, the show and a parent widget, plus
// ShowModalEx(bool).
template <class TForm>
class TProgramWizard : public IWizard {
 public:
  TProgramWizard(IMainForm& Owner, TSlideShow& Show) : FForm(Owner, Show, OwnerWidget(Owner)) {}
  int ShowModalEx(bool Reset) override { return FForm.ShowModalEx(Reset); }

 private:
  TForm FForm;
};

class TProgramEditorFactory : public IEditorFactory {
 public:
  std::unique_ptr<ISlideEditor> CreateSlideEditor(IMainForm& Owner, TSlideShow& Show) override {
    return std::make_unique<TProgramSlideEditor>(Owner, Show);
  }
  std::unique_ptr<ISettingsEditor> CreateSettingsEditor(IMainForm& Owner, TSlideShow& Show) override {
    TBassPlayer* Player = SharedBassPlayer();
    // The settings form takes the player by reference, so without a player there is no editor and
    // the caller must handle null.
    if (!Player) return nullptr;
    return std::make_unique<TProgramSettingsEditor>(Owner, Show, *Player);
  }
  std::unique_ptr<IWizard> CreateWizard(TWizardKind Kind, IMainForm& Owner, TSlideShow& Show) override {
    // Every kind other than Template gets the TFormWizardNull dialog.
    if (Kind == TWizardKind::Template) return std::make_unique<TProgramWizard<TFormWizard>>(Owner, Show);
    return std::make_unique<TProgramWizard<TFormWizardNull>>(Owner, Show);
  }

  std::unique_ptr<IFaceZoomDialog> CreateFaceZoomDialog(IMainForm& Owner) override {
    return std::make_unique<TProgramFaceZoomDialog>(Owner);
  }
  void ApplyZoomFaces(IMainForm& Owner, TSlideShow& Show, const TFaceZoomRequest& Request) override {
    TFaceZoomOptions Options;
    Options.AllSlide = Request.AllSlide;
    Options.SlideIndex = Request.SlideIndex;
    Options.StartIdx = Request.StartIdx;
    Options.EndIdx = Request.EndIdx;
    // The storyboard selection is read only for fzmSelected; otherwise Options.Selection keeps its
    // default.
    if (Request.AllSlide == fzmSelected) Options.Selection = StoryboardSelection(Show);
    Options.ZoomPercent = Request.SmallZoom;
    Options.RaiseSlideTimes = Request.RaiseSlideTimes;
    // The cascade loads once for the program's run.
    if (!FDetector) FDetector = CreateCascadeFaceDetector();
    ::ApplyZoomFaces(Show, Options, FDetector.get(), Owner.BlackFaceList(), Show.ProgressForm);
  }

 private:
  // Empty until the first ApplyZoomFaces, then kept as long as the factory; a second factory loads
  // its own.
  std::unique_ptr<IFaceDetector> FDetector;
};

}  // namespace

std::shared_ptr<IEditorFactory> CreateProgramEditorFactory() { return std::make_shared<TProgramEditorFactory>(); }

void InstallProgramEditors(TMainForm& Form) { Form.EditorFactory = CreateProgramEditorFactory(); }
