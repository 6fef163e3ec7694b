// The slideshow wizards from leaving the photo page to the finish, with 200 camera-sized photos,
// as a quick show and as a template show, against the same model calls made directly in the
// same run (the slides added or poured into the template on a scratch show, its project text,
// and that text loaded into a show bound to a storyboard of the same kind); and adding the 200
// as a folder to the wizard's photo grid against loading their thumbnails alone.
#include <benchmark/benchmark.h>

#include <QImageReader>

#include <memory>

#include "app/api/IMainForm.h"
#include "bench/BenchSupport.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/WizardCore.h"
#include "foundation/AppData.h"
#include "foundation/RegistrySettings.h"
#include "platform/ui/UiService.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {

constexpr int kPhotos = 200;
constexpr int kThumbWidth = 140, kThumbHeight = 110;

bench::TCameraFolder& Folder() {
  static bench::TCameraFolder F(kPhotos);
  return F;
}

// The folder picker answers the photo folder; everything else as the headless service.
struct TBenchUi : THeadlessUiService {
  QString FolderAnswer;
  QString BrowseForFolder(const QString&) override { return FolderAnswer; }
  int MessageBox(const QString&, const QString&, int) override { return IDYES; }
};

// The main window as the wizards see it, with a real storyboard.
struct TBenchMainForm : IMainForm {
  TTimeLine Board;
  TThumbGrid Templates;
  TFileDialogSpec Dialog;
  QStringList Faces;
  std::unique_ptr<TAppDataManager> AppData;
  std::unique_ptr<TTemplatesManager> Manager;
  TBenchMainForm() { Board.resize(964, 203); }
  void UpdateNavigationButtons() override {}
  void UpdateDurationProject(bool) override {}
  void UpdateApplicationTitle() override {}
  void UpdateStatusBarTexts() override {}
  void UpdateScreenProportions() override {}
  void UpdateFontBottomText() override {}
  void SelectSlide(int, bool, bool) override {}
  void SelectEffect(bool) override {}
  void PageTemplatesShow(int) override {}
  void BrowserTemplatesImageSelect(int) override {}
  IStoryboard& TimeLine() override { return Board; }
  IThumbGrid& BrowserTemplates() override { return Templates; }
  const TFileDialogSpec& OpenImageDialog() const override { return Dialog; }
  const TFileDialogSpec& OpenMusicDialog() const override { return Dialog; }
  int SmallZoom() const override { return 0; }
  QStringList& BlackFaceList() override { return Faces; }
  int PreviewCode() const override { return 0; }
  int ActivePage() const override { return 0; }
  void SetActivePage(int) override {}
  int ActiveSaversButton() const override { return 1; }
  TTemplatesManager& TemplatesManager() override {
    if (!Manager) {
      AppData = std::make_unique<TAppDataManager>(RegistryProductName);
      Manager = std::make_unique<TTemplatesManager>(AppData.get());
    }
    return *Manager;
  }
  int TransitionCount() const override { return 47; }
  int AskEffectsSlideTime() override { return IDNO; }
};

struct TWorld {
  TBenchUi Ui;
  TUiServiceScope Scope{&Ui};
  TBenchMainForm Main;
  TSlideShow Show;  // the open project
  TTimeLine PeerBoard;
  TSlideShow PeerShow;
  TWorld() {
    Show.TimeLine = &Main.Board;
    PeerBoard.resize(964, 203);
    PeerShow.TimeLine = &PeerBoard;
  }
  ~TWorld() {
    Show.ClearSlides();
    PeerShow.ClearSlides();
    Show.TimeLine = nullptr;
    PeerShow.TimeLine = nullptr;
  }
  // The peer's second half: the scratch show's text into the bound show.
  void LoadIntoPeer(const TSlideShow& Scratch) {
    QString Text;
    Scratch.SaveToText(Text, QString(), smxFileProject);
    PeerShow.NewProject();
    PeerShow.LoadFromText(Text, QString(), smxFileProject);
  }
  void Reset(benchmark::State& State, TWizardPages& W, int PhotoPage) {
    if (Show.CountSlides() < kPhotos || PeerShow.CountSlides() < kPhotos) State.SkipWithError("not all slides");
    Show.ClearSlides();
    PeerShow.ClearSlides();
    W.Pages().setCurrentIndex(PhotoPage);
    W.UpdatePage();
  }
};

void BM_WizardQuickShowFinish(benchmark::State& State) {
  TWorld World;
  TFormWizardNull W(World.Main, World.Show);
  W.SetRandom([](int n) { return n > 1 ? 1 : 0; });
  W.ShowModalEx(true);
  W.ButtonSave3Click();
  W.AddPhotos(Folder().Files);
  bench::RunAgainstPeer(
      State,
      [&] {
        W.ButtonNextClick();  // the photo step
        W.ButtonNextClick();  // the finish
      },
      [&] {
        TSlideShow Scratch;
        Scratch.NewProject();
        Scratch.SetScreenProportion(World.Show.ScreenProportion);
        for (const QString& File : Folder().Files) Scratch.AddSlideImage(File);
        World.LoadIntoPeer(Scratch);
      },
      [&] { World.Reset(State, W, wpImages); });
}

void BM_WizardTemplateShowFinish(benchmark::State& State) {
  TWorld World;
  TFormWizard W(World.Main, World.Show);
  W.ShowModalEx(true);  // the shipped gallery, its first template selected
  const QString Template = W.ActiveTemplate();
  if (Template.isEmpty()) {
    State.SkipWithError("no shipped template");
    return;
  }
  W.ButtonNextClick();
  W.AddPhotos(Folder().Files);
  bench::RunAgainstPeer(
      State,
      [&] {
        W.ButtonNextClick();
        W.ButtonNextClick();
      },
      [&] {
        TSlideShow Scratch;
        ApplyShowTemplate(Scratch, Template, Folder().Files);
        World.LoadIntoPeer(Scratch);
      },
      [&] { World.Reset(State, W, 1); });
}

void BM_WizardAddPhotoFolder(benchmark::State& State) {
  TWorld World;
  TFormWizard W(World.Main, World.Show);
  W.ShowModalEx(false);
  World.Ui.FolderAnswer = Folder().Dir.path();
  int Thumbs = 0;
  bench::RunAgainstPeer(
      State, [&] { W.ButtonAdd2Click(); },
      [&] {
        for (const QString& File : Folder().Files) {
          QImageReader Reader(File);
          Reader.setAutoTransform(true);
          Reader.setScaledSize(Reader.size().scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio));
          Thumbs += !Reader.read().isNull();
        }
      },
      [&] {
        if (W.PhotoCount() != kPhotos) State.SkipWithError("not all photos");
        W.ImageBrowser().Clear();
      });
  benchmark::DoNotOptimize(Thumbs);
}

}  // namespace

BENCHMARK(BM_WizardQuickShowFinish)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WizardTemplateShowFinish)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WizardAddPhotoFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
