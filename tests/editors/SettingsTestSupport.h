#pragma once
// What the settings dialog's tests share: the fake audio engine behind the player, the
// scripted UI service, the fake main window and a show bound to its storyboard.

#include <gtest/gtest.h>

#include <memory>

#include "audio/BassPlayer.h"
#include "controls/core/StoryboardItems.h"
#include "editors/SettingsForm.h"
#include "show/SlideShow.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

namespace settingstest {

inline QString Wav(const QString& Name) {
  return testenv::WriteFile(Name, fixtures::PcmWav(8000, 1, 8, [](int64_t, int) { return 0.0; }));
}

struct Settings : ::testing::Test {
  std::shared_ptr<TFakeAudioEngine> fake = std::make_shared<TFakeAudioEngine>();
  TAudioEngineFactory previous;
  TBassPlayer player;
  TScriptedUiService ui;
  std::unique_ptr<TUiServiceScope> scope;
  TFakeMainForm main;
  TSlideShow show;
  QString song;

  void SetUp() override {
    song = Wav(QStringLiteral("song.wav"));
    fake->AddFile(song, 90000);
    previous = SetAudioEngineFactory([this](const QString&) -> std::shared_ptr<TAudioEngine> { return fake; });
    ASSERT_TRUE(player.Init());
    scope = std::make_unique<TUiServiceScope>(&ui);
    show.TimeLine = &main.Storyboard;
    main.EffectsTimeAnswer = 7;
  }
  void TearDown() override {
    show.ClearSlides();
    show.ClearMusic();
    scope.reset();
    SetAudioEngineFactory(previous);
  }
  void AddSlides(int n) {
    const QString photo = fixtures::WritePhoto(QStringLiteral("p.png"), Qt::red);
    for (int i = 0; i < n; ++i) show.AddSlide(fixtures::PhotoSlide(photo), false);
  }
  void AddSong() {
    auto t = std::make_unique<TMusicTrack>(&main.Storyboard.TrackList());
    t->FileName = song;
    t->Duration = 90000;
    t->CutBegin = 0;
    t->CutEnd = 90000;
    show.AddTrack(t);
  }
  QString Text() {
    QString s;
    show.SaveToText(s, testenv::TestDir(), smxFileProject);
    return s;
  }
  int Save(TSettingsForm& f) {
    f.ButtonSaveClick();
    return f.result();
  }
};

}  // namespace settingstest
