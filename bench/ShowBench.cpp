// The project model's heavy steps beside their peers in the same run: a two-colour background
// against the gradient painter at the same size, and loading a theme frame with its mask
// against two plain picture loads of the same files. Each iteration runs both; the counters
// give their times and the ratio (ours / peer).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include "bench/BenchCompare.h"
#include "foundation/PictureLoader.h"
#include "imaging/Gradient.h"
#include "platform/core/AppPaths.h"
#include "platform/gfx/Draw.h"
#include "show/Clipboard.h"
#include "show/SlideCompositor.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "show/ThemeObject.h"

namespace {

using bench::Compare;

void BM_TwoColourBackground(benchmark::State& state) {
  TBackgroundObject background;
  background.FillStyle = fsTwoColor;
  background.FillColor1 = RGB(20, 40, 160);
  background.FillColor2 = RGB(250, 240, 200);
  background.GradientStyle = TGradientStyle::gsRadialC;
  TBitmap32 ours, peerOut;
  TGR32_Gradient gradient;
  gradient.SetColor1(Color32(20, 40, 160));
  gradient.SetColor2(Color32(200, 240, 250));
  gradient.SetStyle(gsRadialC);
  Compare(
      state,
      [&] {
        background.DrawToBitmap(ours, 1600, 1200);
        benchmark::DoNotOptimize(ours.Bits());
      },
      [&] {
        gradient.Draw(peerOut, TRect(0, 0, 1600, 1200));
        benchmark::DoNotOptimize(peerOut.Bits());
      });
}

void BM_LoadThemeFrame(benchmark::State& state) {
  QTemporaryDir dir;
  const QString picture = dir.path() + "/Frame.png", mask = dir.path() + "/Frame.mask";
  {
    TBitmap32 b(3200, 2400);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Color32(uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y)));
    SaveBitmap32ToFile(b, picture);
    b.Clear(clWhite32);
    FillRect(b, TRect(400, 300, 2800, 2100), clBlack32);
    SaveBitmap32ToFile(b, mask);
  }
  dir.setAutoRemove(true);
  SetDisplaySize(TPoint{1600, 1200});
  TThemeObject theme;
  theme.FileName = picture;
  TBitmap32 a, b;
  Compare(
      state,
      [&] {
        theme.CreateBitmap();
        benchmark::DoNotOptimize(theme.Bitmap());
      },
      [&] {
        LoadPictureToBitmap32(&a, picture);
        LoadPictureToBitmap32(&b, mask);
        benchmark::DoNotOptimize(a.Bits());
        benchmark::DoNotOptimize(b.Bits());
      });
  SetDisplaySize(std::nullopt);
}

}  // namespace

BENCHMARK(BM_TwoColourBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThemeFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

// A 1,000-slide project: photo, caption, background and an effects string on every slide.
void FillProject(TSlideShow& show, int slides) {
  show.NewProject();
  for (int i = 0; i < slides; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->Name = QString("photo%1.jpg").arg(i);
    auto background = std::make_unique<TBackgroundObject>();
    background->FillStyle = fsTwoColor;
    slide->AddObject(std::move(background));
    auto image = std::make_unique<TImageObject>();
    image->FileName = QString("/photos/photo%1.jpg").arg(i);
    image->EffectsObject().IsDefault = false;
    image->EffectsObject().EffectsValues =
        "&#60;Settings&#62;&#60;TBCSEffect&#62;&#60;Enabled&#62;-1&#60;/Enabled&#62;&#60;/TBCSEffect&#62;&#60;/"
        "Settings&#62;";
    slide->AddObject(std::move(image));
    auto text = std::make_unique<TTextObject>();
    text->Text = QString("Slide %1").arg(i);
    slide->AddObject(std::move(text));
    show.AddSlide(std::move(slide), false);
  }
}

void BM_SaveProject1000(benchmark::State& state) {
  TSlideShow show;
  FillProject(show, 1000);
  QString text;
  show.SaveToText(text, QString(), smxFileProject);
  TSimploXML doc;
  doc.LoadFromString(text);
  Compare(
      state,
      [&] {
        QString out;
        show.SaveToText(out, QString(), smxFileProject);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        QString out = doc.AsString();
        benchmark::DoNotOptimize(out.data());
      });
}

// Reading the project's text into a show beside parsing the same text alone.
void CompareLoadWithParse(benchmark::State& state, const QString& text) {
  TSlideShow loaded;
  Compare(
      state, [&] { loaded.LoadFromText(text, QString(), smxFileProject); },
      [&] {
        TSimploXML doc;
        doc.LoadFromString(text);
        benchmark::DoNotOptimize(doc.Root());
      });
}

void BM_LoadProject1000(benchmark::State& state) {
  TSlideShow show;
  FillProject(show, 1000);
  QString text;
  show.SaveToText(text, QString(), smxFileProject);
  CompareLoadWithParse(state, text);
}

// Reading stays linear in the slides: its ratio to the parse alone is the same at 2,000 and at
// 32,000 slides (a reader that looks each slide up in the show grows with the square).
void BM_LoadProjectSlides(benchmark::State& state) {
  TSlideShow show;
  FillProject(show, int(state.range(0)));
  for (int i = 0; i < show.CountSlides(); ++i) show.Slides[size_t(i)]->SetEffectIndex(1 + i % 44);  // as users mix them
  QString text;
  show.SaveToText(text, QString(), smxFileProject);
  show.NewProject();
  CompareLoadWithParse(state, text);
  state.counters["text_MiB"] = double(text.size()) * 2 / (1 << 20);
}

void BM_CopyPaste100(benchmark::State& state) {
  TSlideShow show;
  FillProject(show, 100);
  Compare(
      state,
      [&] {
        for (const auto& slide : show.Slides) {
          CopySlideToClipboard(slide.get());
          benchmark::DoNotOptimize(PasteSlideFromClipboard());
        }
      },
      [&] {
        for (const auto& slide : show.Slides) {
          TSimploXML doc;
          slide->SaveToXML(doc.CreateRoot("CopySlide")->AddElement("Slide"), QString(), smxFileProject);
          TSimploXML back;
          back.LoadFromString(doc.AsString());
          benchmark::DoNotOptimize(back.Root());
        }
      });
}

}  // namespace

BENCHMARK(BM_SaveProject1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProjectSlides)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyPaste100)->Unit(benchmark::kMillisecond);

namespace {

// A 1920 x 1080 slide from a 24-megapixel JPEG with a caption and a theme frame, against
// loading the same photo with QImageReader and scaling it smoothly to 1920 x 1080.
struct TBigSlide {
  QTemporaryDir dir;
  QString photo;
  TSlideShow show;
  TBigSlide() {
    photo = dir.path() + "/big.jpg";
    TBitmap32 b(6000, 4000);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Color32(uint8_t(x / 24), uint8_t(y / 16), uint8_t(x ^ y)));
    SaveBitmap32ToFile(b, photo, 90);
    SetDisplaySize(TPoint{1920, 1080});
    show.NewProject();
    show.ScreenProportion = sp16_9;
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = photo;
    image->EffectsObject().PanZoomEnabled = true;  // the scene path, not the flat slide
    slide->AddObject(std::move(image));
    auto text = std::make_unique<TTextObject>();
    text->Text = "Summer in the mountains";
    text->Height = 80;
    text->Top = 800;
    text->AlignHorz = TAlignH::aCenter;
    text->DrawContur = true;
    slide->AddObject(std::move(text));
    show.AddSlide(std::move(slide), false);
    show.SetThemeName(ProgramFolder() + "Themes/Classic/Gold.png");
  }
  ~TBigSlide() { SetDisplaySize(std::nullopt); }
};

void PeerLoad(const QString& file) {
  QImageReader reader(file);
  QImage image = reader.read();
  QImage scaled = image.scaled(1920, 1080, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  benchmark::DoNotOptimize(scaled.constBits());
}

void BM_ComposeSlideLayers1080(benchmark::State& state) {
  TBigSlide big;
  Compare(
      state,
      [&] {
        ComposeSlideLayers(big.show, big.show.GetSlide(0), 1, true, 1920, 1080, nullptr);
        benchmark::DoNotOptimize(LayerBitmaps()[0].Bits());
      },
      [&] { PeerLoad(big.photo); });
}

void BM_DrawSlide1080(benchmark::State& state) {
  TBigSlide big;
  TBitmap32 out;
  Compare(
      state,
      [&] {
        big.show.DrawSlide(out, 0, 1920, 1080, true);
        benchmark::DoNotOptimize(out.Bits());
      },
      [&] { PeerLoad(big.photo); });
}

// The caption's share of a composition.
void BM_Caption1080(benchmark::State& state) {
  TBigSlide big;
  LayerBitmaps()[kLayerCaptions].SetSize(1600, 900);
  for (auto _ : state) ComposeTextLayer(nullptr, big.show.GetSlide(0), 1, nullptr, 1);
}

}  // namespace

BENCHMARK(BM_ComposeSlideLayers1080)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawSlide1080)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Caption1080)->Unit(benchmark::kMillisecond);
