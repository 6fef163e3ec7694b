#pragma once
// The music tests' base: the shared player on the fake audio engine and the scripted UI
// service, with silent WAV files written by the test.

#include <gtest/gtest.h>

#include <memory>

#include "audio/BassPlayer.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

namespace audiotest {

inline QString Wav(const QString& Name) {
  return testenv::WriteFile(Name, fixtures::PcmWav(8000, 1, 8, [](int64_t, int) { return 0.0; }));
}

struct TFakePlayerTest : ::testing::Test {
  std::shared_ptr<TFakeAudioEngine> fake = std::make_shared<TFakeAudioEngine>();
  TAudioEngineFactory previous;
  TBassPlayer player;
  TScriptedUiService ui;
  std::unique_ptr<TUiServiceScope> scope;

  void SetUp() override {
    previous = SetAudioEngineFactory([this](const QString&) -> std::shared_ptr<TAudioEngine> { return fake; });
    ASSERT_TRUE(player.Init());
    scope = std::make_unique<TUiServiceScope>(&ui);
  }
  void TearDown() override {
    scope.reset();
    SetAudioEngineFactory(previous);
  }
};

}  // namespace audiotest
