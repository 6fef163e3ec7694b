#include "app/program/ProgramEditors.h"

#include <QTabWidget>
#include <QWidget>

#include "app/api/IMainForm.h"
#include "editors/EditSlideForm.h"
#include "editors/FaceZoom.h"
#include "editors/FormFaceZoom.h"
#include "editors/faces/FaceDetector.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {

// The editors' parent: the main window when it is one.
QWidget* OwnerWidget(IMainForm& Owner) { return dynamic_cast<QWidget*>(&Owner); }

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
  bool RaiseSlideTimes() const override { return FForm.CkeckBoxTimeSlide->isChecked(); }

 private:
  TFormFaceZoom FForm;
};

class TProgramEditorFactory : public IEditorFactory {
 public:
  std::unique_ptr<ISlideEditor> CreateSlideEditor(IMainForm& Owner, TSlideShow& Show) override {
    return std::make_unique<TProgramSlideEditor>(Owner, Show);
  }
  // The project settings dialog and the wizards are added here as they come.
  std::unique_ptr<ISettingsEditor> CreateSettingsEditor(IMainForm&, TSlideShow&) override { return nullptr; }
  std::unique_ptr<IWizard> CreateWizard(TWizardKind, IMainForm&, TSlideShow&) override { return nullptr; }

  std::unique_ptr<IFaceZoomDialog> CreateFaceZoomDialog(IMainForm& Owner) override {
    return std::make_unique<TProgramFaceZoomDialog>(Owner);
  }
  void ApplyZoomFaces(IMainForm& Owner, TSlideShow& Show, const TFaceZoomRequest& Request) override {
    TFaceZoomOptions Options;
    Options.AllSlide = Request.AllSlide;
    Options.SlideIndex = Request.SlideIndex;
    Options.StartIdx = Request.StartIdx;
    Options.EndIdx = Request.EndIdx;
    if (Request.AllSlide == fzmSelected) Options.Selection = StoryboardSelection(Show);
    Options.ZoomPercent = Request.SmallZoom;
    Options.RaiseSlideTimes = Request.RaiseSlideTimes;
    // The cascade loads once for the program's run.
    if (!FDetector) FDetector = CreateCascadeFaceDetector();
    ::ApplyZoomFaces(Show, Options, FDetector.get(), Owner.BlackFaceList(), Show.ProgressForm);
  }

 private:
  std::unique_ptr<IFaceDetector> FDetector;
};

}  // namespace

std::shared_ptr<IEditorFactory> CreateProgramEditorFactory() { return std::make_shared<TProgramEditorFactory>(); }
