#pragma once
// What the settings dialog's tests share: the fake audio engine behind the player, the
// scripted UI service, the fake main window and a show bound to its storyboard.

#include <gtest/gtest.h>

#include <memory>

#include "audio/BassPlayer.h"
#include "controls/core/StoryboardItems.h"
#include "editors/SettingsForm.h"
#include "show/SlideShow.h"
#include "tests/editors/AudioTestSupport.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"

namespace settingstest {

using audiotest::Wav;

struct Settings : audiotest::TFakePlayerTest {
  TFakeMainForm main;
  TSlideShow show;
  QString song;

  void SetUp() override {
    TFakePlayerTest::SetUp();
    song = Wav(QStringLiteral("song.wav"));
    fake->AddFile(song, 90000);
    show.TimeLine = &main.Storyboard;
    main.EffectsTimeAnswer = 7;
  }
  void TearDown() override {
    show.ClearSlides();
    show.ClearMusic();
    TFakePlayerTest::TearDown();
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
