// The recording engine under the music player: the mix advances only as far as it is pulled,
// fades follow the recorded position and the cut end closes the track at the recorded time.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <vector>

#include "audio/BassPlayer.h"
#include "platform/audio/RecordingAudioEngine.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 25;  // one 25 fps frame of sound

QString ToneFile(const QString& name, double seconds, double amplitude) {
  const int64_t frames = int64_t(seconds * kRate);
  return testenv::WriteFile(name, fixtures::PcmWav(kRate, 2, frames, [amplitude](int64_t i, int) {
                              return amplitude * std::sin(2 * M_PI * 1000.0 * double(i) / kRate);
                            }));
}

struct RecordingScope {
  explicit RecordingScope(std::shared_ptr<TRecordingAudioEngine> e) : Engine(std::move(e)) {
    std::shared_ptr<TAudioEngine> shared = Engine;
    Old = SetAudioEngineFactory([shared](const QString&) { return shared; });
  }
  ~RecordingScope() { SetAudioEngineFactory(std::move(Old)); }
  std::shared_ptr<TRecordingAudioEngine> Engine;
  TAudioEngineFactory Old;
};

float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

TEST(RecordingEngine, RunsOnlyAsFarAsItIsPulledAtItsOwnRate) {
  auto engine = std::make_shared<TRecordingAudioEngine>(kRate);
  ASSERT_TRUE(engine->Init(-1, 44100, 0, 0));
  const QString file = ToneFile("tone.wav", 1.0, 0.5);
  const HSTREAM h = engine->StreamCreateFile(false, file, 0, 0, 0);
  ASSERT_NE(h, 0u);
  // The player asked for 44.1 kHz; the recording runs at its own rate.
  EXPECT_DOUBLE_EQ(engine->ChannelBytes2Seconds(h, uint64_t(kRate) * TMixingAudioEngine::kBytesPerFrame), 1.0);
  ASSERT_TRUE(engine->ChannelPlay(h, false));
  EXPECT_EQ(engine->ChannelGetPosition(h, AUDIO_POS_BYTE), 0u);
  std::vector<float> out(size_t(kBlock) * 2);
  engine->Render(out.data(), kBlock);
  EXPECT_EQ(engine->ChannelGetPosition(h, AUDIO_POS_BYTE), uint64_t(kBlock) * TMixingAudioEngine::kBytesPerFrame);
  EXPECT_EQ(engine->RenderedFrames(), kBlock);
  EXPECT_NEAR(Peak(out), 0.5, 0.01);
  // A volume below one scales the block.
  ASSERT_TRUE(engine->ChannelSetAttribute(h, AUDIO_ATTRIB_VOL, 0.5f));
  engine->Render(out.data(), kBlock);
  EXPECT_NEAR(Peak(out), 0.25, 0.01);
  EXPECT_TRUE(engine->Free());
  // After Free the recording is silent.
  std::fill(out.begin(), out.end(), 1.0f);
  engine->Render(out.data(), kBlock);
  EXPECT_EQ(Peak(out), 0.0f);
}

// The music player's fades and cut on the recording engine, block by block as the converter pulls it.
TEST(RecordingEngine, FadesAndCutEndFollowTheRecordedTime) {
  RecordingScope scope(std::make_shared<TRecordingAudioEngine>(kRate));
  TBassPlayer bass;
  ASSERT_TRUE(bass.Init());
  int ends = 0;
  bass.OnEndPlaying = [&](TBassPlayer*) { ++ends; };
  bass.SetFileName(ToneFile("music.wav", 5.0, 0.8));
  bass.SetFaderIn(1000);
  bass.SetFaderOut(1000);
  bass.SetMinPosition(0);
  bass.SetMaxPosition(3000);  // the show ends at 3 s
  ASSERT_NE(bass.Open(), 0u);
  bass.SetPosition(0);
  ASSERT_TRUE(bass.Play());

  std::vector<float> peaks;  // one per 40 ms block
  std::vector<float> out(size_t(kBlock) * 2);
  for (int block = 0; block < 100; ++block) {
    bass.UpdateVolume();
    scope.Engine->Render(out.data(), kBlock);
    peaks.push_back(Peak(out));
    QCoreApplication::processEvents();
  }
  struct TCase {
    int Ms;
    float Want;
  };
  // Volume steps are taken per block from the position at its start.
  const TCase cases[] = {{0, 0.0f}, {500, 0.4f}, {1480, 0.8f}, {2000, 0.8f}, {2480, 0.4f}, {3040, 0.0f}, {3960, 0.0f}};
  for (const TCase& c : cases) EXPECT_NEAR(peaks[size_t(c.Ms / 40)], c.Want, 0.03) << c.Ms << " ms";
  // The cut end is reached within the block holding 3000 ms, and the track closes once.
  EXPECT_GT(peaks[74], 0.0f);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(bass.Mode(), bsmClose);
}

}  // namespace
