// The wizard's title page beside the pieces it is built from, in the same run: its first showing
// (LoadTemplate with composing and RenameTextLayer) against reading the same template file,
// PrepareSlideView and ComposeSlideObjects on a headless layer view; and a caption's timer
// redraw after typing against a bare TstrLayer::draw of the same caption.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "bench/BenchCompare.h"
#include "editors/WizardSlides.h"
#include "editors/WizardTitlePages.h"
#include "imaging/strLayer.h"
#include "platform/ui/UiService.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {

using bench::Compare;

struct TWizardFixture {
  QTemporaryDir Dir;
  THeadlessUiService Ui;
  TUiServiceScope Scope{&Ui};
  TSlideShow& Show = SlideShow();
  QString UserFolder = Dir.path() + QStringLiteral("/");
  QString TemplateFolder = UserFolder + QStringLiteral("TemplatesNew/Wizard/");

  TWizardFixture() {
    Show.NewProject();
    Show.ScreenProportion = sp4_3;
    // The per-user copy is the shipped template, as the first start makes it.
    QDir().mkpath(TemplateFolder);
    const QString Shipped = QFileInfo(ShippedWizardTemplateFile()).absolutePath() + QStringLiteral("/");
    for (const QString& F : QDir(Shipped).entryList(QDir::Files)) QFile::copy(Shipped + F, TemplateFolder + F);
  }
  ~TWizardFixture() { Show.ClearSlides(); }
};

void BM_WizardTitleFirstShowing(benchmark::State& state) {
  TWizardFixture F;
  TWizardTitlePages Pages(F.Show, F.UserFolder);
  QWidget* Page = Pages.Page(TWizardTitlePages::kTitle);
  Page->resize(640, 420);
  const TSize ViewSize{400, 300};
  Compare(
      state,
      [&] {
        Pages.LoadTemplate(0, QStringLiteral("Wizard"), 1);
        Pages.CalcAutoScale(TWizardTitlePages::kTitle);
        benchmark::DoNotOptimize(Pages.Controls(TWizardTitlePages::kTitle).Canvas.Layers().Count());
      },
      [&] {
        int CanvasH = 1200;
        std::unique_ptr<TSlide> Slide;
        ReadTemplateFile(F.TemplateFolder, CanvasH, Slide);
        Slide->CalcPositions(double(GetCanvasSize(F.Show.ScreenProportion).Y) / CanvasH);
        TLayerImage32 View;
        TIOParamsVals Params;
        PrepareSlideView(View, -1, F.Show, Slide.get());
        ComposeSlideObjects(View, ViewSize, F.Show, Slide.get(), &Params, false, false, F.Show.CountSlides());
        benchmark::DoNotOptimize(View.Layers().Count());
      });
  if (Pages.Controls(TWizardTitlePages::kTitle).Captions.size() != 2) state.SkipWithError("template lacks captions");
}

void BM_WizardCaptionTimerRedraw(benchmark::State& state) {
  TWizardFixture F;
  TWizardTitlePages Pages(F.Show, F.UserFolder);
  Pages.Page(TWizardTitlePages::kTitle)->resize(640, 420);
  Pages.LoadTemplate(0, QStringLiteral("Wizard"), 1);
  auto& C = Pages.Controls(TWizardTitlePages::kTitle);
  if (C.Captions.empty()) {
    state.SkipWithError("template lacks captions");
    return;
  }
  TstrLayer* Caption = C.Captions.begin()->second;
  TstrLayer Peer;
  Peer.FontName = Caption->FontName;
  Peer.FontHeight = Caption->FontHeight;
  Peer.style = Caption->style;
  Peer.BackColor = Caption->BackColor;
  Peer.CnColor = Caption->CnColor;
  Peer.Iscontur = Caption->Iscontur;
  Peer.cnThick = Caption->cnThick;
  Peer.isshadow = Caption->isshadow;
  Peer.shLength = Caption->shLength;
  Peer.shug = Caption->shug;
  Peer.BackGround = Caption->BackGround;
  Peer.GradIndex = Caption->GradIndex;
  Peer.Gradcolors = Caption->Gradcolors;
  const QString Texts[2] = {QStringLiteral("Our summer by the sea"), QStringLiteral("Our summer by the lake")};
  // Typing (the edit's change) is the input; the redraw is the timer's tick.
  int Round = 0;
  C.Edit[0]->setText(Texts[0]);
  bench::RunAgainstPeer(
      state,
      [&] {
        Pages.TimerTick(TWizardTitlePages::kTitle);
        benchmark::DoNotOptimize(Caption->w);
      },
      [&] {
        Peer.CalcText = Texts[Round % 2];
        Peer.draw();
        benchmark::DoNotOptimize(Peer.w);
      },
      [&] { C.Edit[0]->setText(Texts[++Round % 2]); });
}

}  // namespace

BENCHMARK(BM_WizardTitleFirstShowing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_WizardCaptionTimerRedraw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
