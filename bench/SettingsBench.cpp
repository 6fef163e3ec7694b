// The settings dialog's saving beside the model's own bulk calls for the same change, in the
// same run: on a 1,000-slide show, new default effects and the auto text switched on, saved by
// the dialog (SaveToSlideShow) against ApplyDefaultsToAllSlides and UpdateAutoText called
// directly. And adding 20 music files to the dialog's list against opening each file for its
// length with the player directly.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <utility>

#include "audio/BassPlayer.h"
#include "bench/PeerRatio.h"
#include "editors/SettingsForm.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/WavFixture.h"

namespace {

// Answers the open dialog with the files queued; everything else as without a screen.
struct TOpenAnswers : THeadlessUiService {
  QStringList Next;
  QStringList OpenFiles(const TFileDialogSpec&, const QString&) override { return std::exchange(Next, {}); }
};

struct TSettingsFixture {
  QTemporaryDir Dir;
  TOpenAnswers Ui;
  TUiServiceScope Scope{&Ui};
  TFakeMainForm Main;
  TSlideShow Show;
  TBassPlayer Player;
  bool HasAudio = false;

  TSettingsFixture() {
    HasAudio = Player.Init();
    Show.TimeLine = &Main.Storyboard;
    Main.EffectsTimeAnswer = 7;
  }
  ~TSettingsFixture() {
    Show.ClearSlides();
    Show.ClearMusic();
  }
  void AddSlides(int n) {
    const QString Photo = Dir.filePath(QStringLiteral("p.png"));
    for (int i = 0; i < n; ++i) {
      auto Slide = std::make_unique<TSlide>();
      auto Image = std::make_unique<TImageObject>();
      Image->FileName = Photo;
      Slide->AddObject(std::move(Image));
      Show.AddSlide(std::move(Slide), false);
    }
  }
  // Back to default effects and no auto text on any slide.
  void Restore() {
    Show.AutoTextEnabled = false;
    Show.UpdateAutoText(-1, false);
    Show.EffectsObject.Assign(nullptr);
    ApplyDefaultsToAllSlides(Show, 0);
  }
};

void BM_SaveDefaultsAndAutoText(benchmark::State& state) {
  // Each side works on a show of its own in the same starting state, restored untimed.
  TSettingsFixture Ours, Peer;
  Ours.AddSlides(1000);
  Peer.AddSlides(1000);
  std::unique_ptr<TSettingsForm> Form;
  bool OursRestoredLast = false;
  auto Prepare = [&] {
    // The old dialog closes first; the show restored last is the warmer one, so the two take turns.
    Form.reset();
    (OursRestoredLast ? Peer : Ours).Restore();
    (OursRestoredLast ? Ours : Peer).Restore();
    OursRestoredLast = !OursRestoredLast;
    Form = std::make_unique<TSettingsForm>(Ours.Main, Ours.Show, Ours.Player);
    Form->EffectObject->RotateEnabled = true;
    Form->EffectObject->RotateValue = 12;
    Form->ModifiedEffects = true;
    Form->AutoTexTsBitBtnClick();
  };
  Prepare();
  // The model's side writes the template the dialog writes, the very strings included: a text
  // the dialog takes from a widget counts a reference at every copy, a built-in literal none.
  Form->SaveToSlideShow();
  Peer.Show.AutoText.Text = Ours.Show.AutoText.Text;
  Peer.Show.AutoText.FontName = Ours.Show.AutoText.FontName;
  Peer.Show.AutoText.TextureName = Ours.Show.AutoText.TextureName;
  Prepare();
  bench::RunAgainstPeerAlternating(
      state, [&] { benchmark::DoNotOptimize(Form->SaveToSlideShow()); },
      [&] {
        Peer.Show.EffectsObject.RotateEnabled = true;
        Peer.Show.EffectsObject.RotateValue = 12;
        Peer.Show.AutoTextEnabled = true;
        // In the dialog's order: the auto text, then the photos' effects.
        Peer.Show.UpdateAutoText(-1, true);
        ApplyDefaultsToAllSlides(Peer.Show, 0);
      },
      Prepare);
}
BENCHMARK(BM_SaveDefaultsAndAutoText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_AddTwentyMusicFiles(benchmark::State& state) {
  TSettingsFixture F;
  if (!F.HasAudio) {
    state.SkipWithError("no audio output");
    return;
  }
  QStringList Files;
  for (int i = 0; i < 20; ++i) {
    const QString Name = F.Dir.filePath(QStringLiteral("m%1.wav").arg(i));
    QFile Out(Name);
    Out.open(QIODevice::WriteOnly);
    Out.write(fixtures::PcmWav(44100, 2, 44100 * (5 + i), [](int64_t f, int) { return 0.2 * std::sin(f * 0.05); }));
    Files << Name;
  }
  std::unique_ptr<MusicListWidget> List;
  auto Prepare = [&] {
    List = std::make_unique<MusicListWidget>(F.Player, TMusicListPolicy::Settings(F.Main.OpenMusicDialog()));
    F.Ui.Next = Files;
  };
  Prepare();
  bench::RunAgainstPeer(
      state, [&] { List->ButtonAddMusicClick(); },
      [&] {
        int64_t Total = 0;
        for (const QString& File : Files) {
          F.Player.Close();
          F.Player.SetFileName(File);
          if (F.Player.Open() != 0) Total += F.Player.Length();
          F.Player.Close();
        }
        benchmark::DoNotOptimize(Total);
      },
      Prepare);
}
BENCHMARK(BM_AddTwentyMusicFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
