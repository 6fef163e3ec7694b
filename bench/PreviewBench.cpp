// The main window's preview. SelectSlide of a slide holding a 24-megapixel photo into an
// 800 x 450 preview, against DrawSlide of the same slide at that size: the window's own share
// of showing a slide. And from the show command to the show window's first frame for a 20-slide
// show, against the player started on the main preview (both with the real slide loader; the
// show window's player starts its own loader each time, the preview's keeps its one).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSplitter>
#include <QTemporaryDir>

#include "app/FormView.h"
#include "app/MainForm.h"
#include "bench/PeerRatio.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "show/SlideShow.h"

namespace {

QWidget* NoPlayer(TOpenGLPlayer&, QWidget*) { return nullptr; }

QString WritePhoto(const QString& Folder, const QString& Name, int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y) {
    auto* Row = reinterpret_cast<QRgb*>(I.scanLine(y));
    for (int x = 0; x < W; ++x) Row[x] = qRgb((x * 255) / W, (y * 255) / H, ((x + y) * 7) & 255);
  }
  const QString Path = Folder + Name;
  I.save(Path, "JPG", 90);
  return Path;
}

// A window whose preview is 800 x 450 for a 16:9 show.
void SizePreview(TMainForm& Form) {
  Form.resize(345 + 4 + 804, 1000);
  Form.findChild<QSplitter*>(QStringLiteral("SplitterLeft"))->setSizes({345, 804});
  Form.show();
  QApplication::processEvents();
}

void BM_SelectSlideBigPhoto(benchmark::State& state) {
  QTemporaryDir Dir;
  const QString Photo = WritePhoto(Dir.path() + QLatin1Char('/'), QStringLiteral("big.jpg"), 6000, 4000);
  SlideShow().NewProject();
  SlideShow().SetScreenProportion(sp16_9);
  TMainForm Form(SlideShow(), NoPlayer);
  SlideShow().AddSlideImage(Photo);
  SizePreview(Form);
  const QSize Size = Form.findChild<TImgView32*>(QStringLiteral("Image32Preview"))->size();
  state.counters["preview_w"] = Size.width();
  state.counters["preview_h"] = Size.height();
  TBitmap32 B;
  bench::RunAgainstPeer(
      state, [&] { Form.SelectSlide(0, true, false); },
      [&] {
        B.SetSize(Size.width(), Size.height());
        benchmark::DoNotOptimize(SlideShow().DrawSlide(B, 0, Size.width(), Size.height(), true));
      });
  Form.hide();
  SlideShow().NewProject();
}
BENCHMARK(BM_SelectSlideBigPhoto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Runs the show window as the program does, until its first frame is on the surface.
class TFirstFrameUi : public THeadlessUiService {
 public:
  int RunModal(QObject* Window) override {
    auto* View = dynamic_cast<TFormView*>(Window);
    if (!View) return 0;
    View->show();
    View->TimerStartShowTimer();
    TOpenGLPlayer* Surface = View->OpenGLPlayer();
    benchmark::DoNotOptimize(Surface->RenderFrame(Surface->Width(), Surface->Height()));
    View->close();
    return 0;
  }
};

void BM_ViewToFirstFrame(benchmark::State& state) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QLatin1Char('/');
  SlideShow().NewProject();
  SlideShow().SetScreenProportion(sp16_9);
  SlideShow().FullScreen = false;
  SlideShow().WindowWidth = 1280;
  SlideShow().WindowHeight = 720;
  TMainForm Form(SlideShow(), NoPlayer);
  for (int i = 0; i < 20; ++i)
    SlideShow().AddSlideImage(WritePhoto(Folder, QStringLiteral("p%1.jpg").arg(i), 1600, 1200));
  SizePreview(Form);
  TFirstFrameUi Ui;
  TUiServiceScope Scope(&Ui);
  QAction* ItemView = Form.findChild<QAction*>(QStringLiteral("ItemView"));
  bench::RunAgainstPeer(
      state, [&] { Form.ViewButtonClick(ItemView); },
      [&] {
        TPlayerSlideShow* P = Form.SlideShowPlayer();
        P->Start(true, -1, true);
        TOpenGLPlayer* Surface = Form.PlayerSlideShow();
        benchmark::DoNotOptimize(Surface->RenderFrame(Surface->Width(), Surface->Height()));
        P->Stop(false);
      });
  Form.hide();
  SlideShow().NewProject();
}
BENCHMARK(BM_ViewToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
