// The player's logic on the fake engine: modes, positions, the cut window and its fades, the
// end of playing on the user-interface thread, and the missing library.
#include "audio/BassPlayer.h"
#include "audio/SoundParams.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/Spin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <limits>
#include <thread>

namespace {

// The two paths are only keys that SetUp registers with the fake engine. The tests use the lengths
// as plain numbers, such as 90000 for the end of the song, so changing one in SetUp means changing
// those too.
const QString kSong = QStringLiteral("/music/song.mp3");    // 90 s
const QString kOther = QStringLiteral("/music/other.wav");  // 30 s

using fixtures::SpinFor;
using fixtures::SpinUntil;

// The audio thread of the fake: the position moves on another thread, as in the real engine.
void AdvanceOnOtherThread(TFakeAudioEngine& fake, HSTREAM h, int64_t ms) {
  std::thread t([&fake, h, ms] { fake.Advance(h, ms); });
  // Joining makes the helper synchronous: once it returns, the position has moved and whatever the
  // engine reports on that thread has been reported. Work posted to the user-interface thread
  // still waits until a test spins the event loop.
  t.join();
}

// Gives each test a new fake engine and routes every player's library loading to it through the
// replaceable factory. A test drives the player through its public methods and checks the effect
// on both sides: what the player reports and what reached the fake.
class BassPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<TFakeAudioEngine>();
    fake->AddFile(kSong, 90000);
    fake->AddFile(kOther, 30000);
    // The lambda captures the fixture, so the factory must not outlive it. The one it replaces is
    // kept and put back in TearDown, which also covers a test that installs another factory of its
    // own.
    previous = SetAudioEngineFactory([this](const QString& library) -> std::shared_ptr<TAudioEngine> {
      libraries.append(library);
      return fake;
    });
  }
  void TearDown() override { SetAudioEngineFactory(previous); }

  // A loaded player with the song open as a cut window.
  HSTREAM OpenSong(TBassPlayer& p, int64_t minPos, int64_t maxPos, int64_t fadeIn, int64_t fadeOut) {
    // A second Init would unload and reload the library, so a player that a test has already
    // initialised is left as it is.
    if (!p.IsBassLoaded()) p.Init();
    p.SetFileName(kSong);
    // The window and the faders are set before Open because Open fits the faders to the window and
    // places the end-of-cut sync from these values.
    p.SetMinPosition(minPos);
    p.SetMaxPosition(maxPos);
    p.SetFaderIn(fadeIn);
    p.SetFaderOut(fadeOut);
    return p.Open();
  }

  // The volume the fade step gives at position ms.
  int VolumeAt(TBassPlayer& p, HSTREAM h, int64_t ms) {
    // The value is an absolute position, not a step, so tests may also move backwards.
    // UpdateVolume is called directly, which makes the result independent of the fade timer.
    fake->Advance(h, ms);
    p.UpdateVolume();
    return p.Volume();
  }

  // Shared with the players, so the fake can still be queried after a player has unloaded the
  // library or been destroyed.
  std::shared_ptr<TFakeAudioEngine> fake;
  TAudioEngineFactory previous;
  // Library paths in the order the factory was asked for them.
  QStringList libraries;
};

TEST_F(BassPlayerTest, DefaultsAfterCreation) {
  TBassPlayer p;
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_FALSE(p.IsBassLoaded());
  EXPECT_EQ(p.ErrorCode(), -17);
  EXPECT_EQ(p.BassLibrary(), "bass.dll");
  EXPECT_EQ(p.BassWMALibrary(), "basswma.dll");
  EXPECT_TRUE(p.FileName().isEmpty());
  EXPECT_FALSE(p.Mute());
  EXPECT_EQ(p.FaderIn(), 0);
  EXPECT_EQ(p.FaderOut(), 0);
  EXPECT_EQ(p.MinPosition(), 0);
  EXPECT_EQ(p.MaxPosition(), 0);
  EXPECT_FALSE(p.OnEndPlaying);
  // Volume is read only after Init because it raises an error while no library is loaded.
  p.Init();
  EXPECT_EQ(p.Volume(), 100);
  EXPECT_EQ(p.ErrorCode(), AudioError::Ok);
}

TEST_F(BassPlayerTest, InitLoadsTheLibraryAndStartsOutput) {
  TBassPlayer p;
  p.SetBassLibrary("/opt/app/LibAV/Bass.dll");
  p.SetBassWMALibrary("/opt/app/LibAV/Basswma.dll");
  EXPECT_TRUE(p.Init(0x1234));
  EXPECT_TRUE(p.IsBassLoaded());
  // One entry proves that the factory was asked once, and with the configured path rather than the
  // default name.
  ASSERT_EQ(libraries, QStringList{"/opt/app/LibAV/Bass.dll"});
  EXPECT_EQ(fake->LastInitDevice, -1);
  EXPECT_EQ(fake->LastInitFrequency, 44100u);
  EXPECT_EQ(fake->LastInitWindow, uintptr_t(0x1234));
  EXPECT_EQ(fake->PluginLoads, 1);
  EXPECT_EQ(fake->LastPluginFile, "/opt/app/LibAV/Basswma.dll");
  EXPECT_EQ(fake->LastPluginFlags, 0x80000000u);

  // Init again unloads first: plugin and output freed, then loaded anew.
  EXPECT_TRUE(p.Init());
  // The factory hands out the same fake again, so its counters run on across both Init calls.
  EXPECT_EQ(fake->PluginFrees, 1);
  EXPECT_EQ(fake->FreeCalls, 1);
  EXPECT_EQ(fake->InitCalls, 2);
}

TEST_F(BassPlayerTest, LoadedWhileOutputFailed) {
  // Loading and starting output are separate results: Init returns false when output fails, yet
  // the library counts as loaded and the other calls do not raise the missing-library error.
  fake->InitResult = false;
  TBassPlayer p;
  EXPECT_FALSE(p.Init());
  EXPECT_TRUE(p.IsBassLoaded());
  EXPECT_EQ(fake->PluginLoads, 1);  // loaded whether or not output started
}

TEST_F(BassPlayerTest, FreeBassUnloadsAndForgetsTheStream) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  EXPECT_TRUE(p.FreeBass());
  EXPECT_FALSE(p.IsBassLoaded());
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_EQ(p.ErrorCode(), -17);
  EXPECT_EQ(fake->StreamCount(), 0);
  EXPECT_FALSE(p.FreeBass());  // nothing loaded any more
  EXPECT_FALSE(p.Close());
}

TEST_F(BassPlayerTest, MissingLibraryRaisesTheExactMessage) {
  // An empty pointer from the factory is how a missing library is signalled.
  SetAudioEngineFactory([](const QString&) { return std::shared_ptr<TAudioEngine>(); });
  TBassPlayer p;
  EXPECT_FALSE(p.Init());
  EXPECT_FALSE(p.IsBassLoaded());
  EXPECT_EQ(p.ErrorCode(), -17);

  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Open", [&] { p.Open(); }},
      {"Play", [&] { p.Play(); }},
      {"Pause", [&] { p.Pause(); }},
      {"Stop", [&] { p.Stop(); }},
      {"Position", [&] { p.Position(); }},
      {"SetPosition", [&] { p.SetPosition(1000); }},
      {"Length", [&] { p.Length(); }},
      {"Volume", [&] { p.Volume(); }},
      {"SetVolume", [&] { p.SetVolume(50); }},
      {"SetMute", [&] { p.SetMute(true); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
      // Reached only if the call returned normally. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "no error raised";
    } catch (const EBassPlayerError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Не найден компонент для воспроизведения аудио."));
      EXPECT_STREQ(e.what(), "Не найден компонент для воспроизведения аудио.");
    }
  }
  // These never raise.
  EXPECT_NO_THROW(EXPECT_FALSE(p.Close()));
  // This also shows that the failed SetMute(true) above left the state unmuted; otherwise this
  // call would be a change and would raise.
  EXPECT_NO_THROW(p.SetMute(false));  // no change
  EXPECT_NO_THROW(p.Lock());
  EXPECT_NO_THROW(p.UnLock());
  EXPECT_NO_THROW(p.UpdateVolume());
  EXPECT_NO_THROW(p.FreeBass());
}

TEST_F(BassPlayerTest, OpenOfAMissingFile) {
  TBassPlayer p;
  p.Init();
  p.SetFileName("/music/none.mp3");
  EXPECT_EQ(p.Open(), 0u);
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_EQ(p.ErrorCode(), AudioError::FileOpen);  // the library's reason survives Open
  // With the library loaded but no stream open, calls answer false or 0 instead of raising, unlike
  // the case of the missing library.
  EXPECT_FALSE(p.Play());
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(p.Length(), 0);

  fake->AddBrokenFile("/music/broken.wav", AudioError::FileForm);
  p.SetFileName("/music/broken.wav");
  EXPECT_EQ(p.Open(), 0u);
  EXPECT_EQ(p.ErrorCode(), AudioError::FileForm);
  EXPECT_EQ(p.Mode(), bsmClose);

  // The next file opens normally.
  p.SetFileName(kSong);
  const HSTREAM h = p.Open();
  EXPECT_NE(h, 0u);
  EXPECT_EQ(p.Mode(), bsmOpen);
  EXPECT_EQ(p.Length(), 90000);
  EXPECT_EQ(fake->LastStreamFlags, 0x80000000u);
}

TEST_F(BassPlayerTest, OpenShrinksFadersToFitTheCutWindow) {
  struct Case {
    int64_t Min, Max, In, Out, ExpectIn, ExpectOut;
  };
  // The faders are kept while their sum is at most the window. In the first row 8000 + 8000
  // exceeds 20000 - 10000, so each becomes 10000 / 2 = 5000. In the second, 6000 exceeds 5001 and
  // 5001 / 2 gives 2500, leaving one millisecond without a fade.
  const Case cases[] = {
      {10000, 20000, 8000, 8000, 5000, 5000},  // shrunk to half the window each
      {0, 5001, 3000, 3000, 2500, 2500},       // div truncates
      {0, 60000, 3000, 3000, 3000, 3000},      // fits: kept
      {0, 6000, 4000, 2000, 4000, 2000},       // exactly fits: kept
      {0, 0, 3000, 3000, 0, 0},                // no cut end: no fades
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max);
    TBassPlayer p;
    ASSERT_NE(OpenSong(p, c.Min, c.Max, c.In, c.Out), 0u);
    EXPECT_EQ(p.FaderIn(), c.ExpectIn);
    EXPECT_EQ(p.FaderOut(), c.ExpectOut);
  }
}

TEST_F(BassPlayerTest, CutPointsFromFilesNeverOverflow) {
  // A project file may hold any 64-bit numbers: the window and the fades are computed exactly.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t Min, Max, In, Out, ExpectIn, ExpectOut, VolumeAt0;
  };
  // In the first row the fades add up to 2^64 - 2, one less than the window, and position 0 is
  // exactly where the fade-out starts, hence 100. In the last row the sum 0 is still greater than
  // the negative window, so the faders become half of it, truncated toward zero: -kMax. Negative
  // faders then act as no fade.
  const Case cases[] = {
      {kMin, kMax, kMax, kMax, kMax, kMax, 100},     // window 2^64 - 1 holds both fades
      {0, kMax, kMax, kMax, kMax / 2, kMax / 2, 0},  // shrunk; the fade-in starts at 0
      {kMax, kMin, 0, 0, -kMax, -kMax, 100},         // window -(2^64 - 1): no fades
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max);
    TBassPlayer p;
    const HSTREAM h = OpenSong(p, c.Min, c.Max, c.In, c.Out);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(p.FaderIn(), c.ExpectIn);
    EXPECT_EQ(p.FaderOut(), c.ExpectOut);
    // No sync is placed, because each cut end lies either far beyond the 90 s song or below zero.
    EXPECT_TRUE(fake->PositionSyncs(h).empty());
    EXPECT_EQ(VolumeAt(p, h, 0), c.VolumeAt0);
    // The result is not compared; the call runs the fade arithmetic once more at a position inside
    // the song.
    VolumeAt(p, h, 45000);
  }
}

TEST_F(BassPlayerTest, VolumeAlongTheFades) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  // The step subtracts the missing part of the fade from 100: at 1500 of 3000 ms half is missing,
  // which gives 50.
  EXPECT_EQ(VolumeAt(p, h, 1500), 50);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.5f);
  // Going back from 1500 to 0 shows that the step depends on the current position alone, not on
  // earlier steps.
  EXPECT_EQ(VolumeAt(p, h, 0), 0);
  EXPECT_EQ(VolumeAt(p, h, 750), 25);
  EXPECT_EQ(VolumeAt(p, h, 3000), 100);
  EXPECT_EQ(VolumeAt(p, h, 30000), 100);
  EXPECT_EQ(VolumeAt(p, h, 57000), 100);
  EXPECT_EQ(VolumeAt(p, h, 58500), 50);
  // 1000 ms remain of the 3000 ms fade-out, so 100 - round(66.67) = 33.
  EXPECT_EQ(VolumeAt(p, h, 59000), 33);
  // The last millisecond before the cut end: already silent, but the end is not reached and the
  // mode stays bsmPlay.
  EXPECT_EQ(VolumeAt(p, h, 59999), 0);
  EXPECT_EQ(p.Mode(), bsmPlay);
}

TEST_F(BassPlayerTest, FadeRoundsHalvesToEven) {
  TBassPlayer p;
  // With a 4000 ms fader, 40 ms is one percent, so 100 ms falls exactly on 2.5 and 140 ms on 3.5.
  // Rounding halves up would give 97 at 3900, and truncating would give 97 at 3860; only
  // halves-to-even matches both.
  const HSTREAM h = OpenSong(p, 0, 60000, 4000, 4000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  EXPECT_EQ(VolumeAt(p, h, 3900), 98);   // 100 - round(2.5)
  EXPECT_EQ(VolumeAt(p, h, 3860), 96);   // 100 - round(3.5)
  EXPECT_EQ(VolumeAt(p, h, 56100), 98);  // out side: 100 - round(2.5)
}

TEST_F(BassPlayerTest, OutsideTheCutWindowTheStreamIsSilent) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 10000, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  // The fade-in would end at 13000, so at 0 the missing part is 13000 / 3000, or 433 percent.
  // Without the limit the volume would be negative.
  EXPECT_EQ(VolumeAt(p, h, 0), 0);  // 100 - 433, limited to silence
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
  EXPECT_EQ(VolumeAt(p, h, 11500), 50);
}

TEST_F(BassPlayerTest, OneSideWithoutFader) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 0, 3000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  // A fader of 0 must skip its side of the calculation, since the fade length is the divisor.
  EXPECT_EQ(VolumeAt(p, h, 0), 100);
  EXPECT_EQ(VolumeAt(p, h, 58500), 50);
}

TEST_F(BassPlayerTest, PlayRunsAFadeStepAtOnce) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());  // at position 0, the very start of the fade-in
  // Without this immediate step the beginning would sound at the earlier volume until the timer
  // first ran.
  EXPECT_EQ(p.Volume(), 0);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
}

TEST_F(BassPlayerTest, TheFadeTimerStepsOnTheUserInterfaceThread) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  AdvanceOnOtherThread(*fake, h, 1500);
  EXPECT_EQ(p.Volume(), 0);  // nothing changes until the timer runs
  // Spinning runs the event loop, which the timer needs in order to fire. The test waits for the
  // value with a limit instead of counting on an exact interval.
  EXPECT_TRUE(SpinUntil([&] { return p.Volume() == 50; }, 1000));
  AdvanceOnOtherThread(*fake, h, 30000);
  EXPECT_TRUE(SpinUntil([&] { return p.Volume() == 100; }, 1000));
}

TEST_F(BassPlayerTest, WithoutFadesTheStepRestoresFullVolume) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  ASSERT_NE(h, 0u);
  p.SetVolume(30);
  EXPECT_EQ(p.Volume(), 30);
  // The step overwrites a volume set by hand: with no fade in force it computes 100, whatever was
  // set before.
  p.UpdateVolume();
  EXPECT_EQ(p.Volume(), 100);

  // Without a stream the step leaves the volume alone.
  p.Close();
  p.SetVolume(30);
  p.UpdateVolume();
  EXPECT_EQ(p.Volume(), 30);
}

TEST_F(BassPlayerTest, LockKeepsTheStepAway) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  p.SetVolume(70);
  p.Lock();
  fake->Advance(h, 1500);
  // While locked the step returns without touching the volume. After UnLock the same position
  // gives 50, even though the stream was never started, so the step needs only an open stream.
  p.UpdateVolume();
  EXPECT_EQ(p.Volume(), 70);
  p.UnLock();
  p.UpdateVolume();
  EXPECT_EQ(p.Volume(), 50);
}

TEST_F(BassPlayerTest, CutEndClosesTheStreamAndEndsPlayingOnceOnTheUserInterfaceThread) {
  TBassPlayer p;
  int ended = 0;
  TBassPlayer* sender = nullptr;
  QThread* thread = nullptr;
  p.OnEndPlaying = [&](TBassPlayer* s) {
    ++ended;
    sender = s;
    thread = QThread::currentThread();
  };
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_NE(h, 0u);
  // The sync position is in bytes, not milliseconds: 60 s * 44100 frames * 4 bytes per frame =
  // 10584000.
  EXPECT_EQ(fake->PositionSyncs(h), std::vector<uint64_t>{uint64_t(60) * 44100 * 4});
  // One sync for the cut end and one for the end of the stream.
  EXPECT_EQ(fake->SyncCount(h), 2);
  ASSERT_TRUE(p.Play());

  AdvanceOnOtherThread(*fake, h, 59999);
  SpinFor(30);
  EXPECT_EQ(ended, 0);
  AdvanceOnOtherThread(*fake, h, 60000);
  // Handed over, not handled on the audio thread.
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(p.Mode(), bsmPlay);
  ASSERT_TRUE(SpinUntil([&] { return ended > 0; }));
  // Spinning on gives a second notification the chance to arrive, so the count of 1 below means
  // something.
  SpinFor(30);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(sender, &p);
  EXPECT_EQ(thread, QCoreApplication::instance()->thread());
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_FALSE(fake->HasStream(h));
  // Ending at the cut resets the window just as Close does, so the next file does not inherit
  // these cut points.
  EXPECT_EQ(p.MinPosition(), 0);
  EXPECT_EQ(p.MaxPosition(), 0);
  EXPECT_EQ(p.FaderIn(), 3000);  // faders are kept
  EXPECT_EQ(p.FaderOut(), 3000);
}

TEST_F(BassPlayerTest, CutEndAndStreamEndTogetherEndPlayingOnce) {
  TBassPlayer p;
  int ended = 0;
  p.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
  const HSTREAM h = OpenSong(p, 0, 60000, 0, 0);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(p.Play());
  // A single jump triggers both syncs before the user-interface thread has handled either. The
  // first one handled closes the stream, and the other must then be dropped.
  AdvanceOnOtherThread(*fake, h, 90000);  // passes the cut end and reaches the end
  ASSERT_TRUE(SpinUntil([&] { return ended > 0; }));
  SpinFor(30);
  EXPECT_EQ(ended, 1);
}

TEST_F(BassPlayerTest, CutEndAtOrBeyondTheLengthSetsNoSync) {
  // The first value equals the length of the song and the second exceeds it; a position sync is
  // wanted only strictly before the end.
  for (int64_t maxPos : {int64_t(90000), int64_t(120000)}) {
    SCOPED_TRACE(maxPos);
    TBassPlayer p;
    int ended = 0;
    p.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
    const HSTREAM h = OpenSong(p, 0, maxPos, 0, 0);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(fake->PositionSyncs(h).empty());
    EXPECT_EQ(fake->SyncCount(h), 1);
    ASSERT_TRUE(p.Play());
    AdvanceOnOtherThread(*fake, h, 89000);
    SpinFor(20);
    EXPECT_EQ(ended, 0);
    AdvanceOnOtherThread(*fake, h, 90000);  // the end of the stream ends playing instead
    ASSERT_TRUE(SpinUntil([&] { return ended > 0; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(p.Mode(), bsmClose);
  }
}

TEST_F(BassPlayerTest, AnEndReportedForAReplacedStreamIsIgnored) {
  TBassPlayer p;
  int ended = 0;
  p.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
  const HSTREAM first = OpenSong(p, 0, 0, 0, 0);
  ASSERT_TRUE(p.Play());
  // The pending notification belongs to the first stream. If it were accepted just because
  // something is playing, it would close the second one.
  AdvanceOnOtherThread(*fake, first, 90000);  // end posted, not yet handled
  p.SetFileName(kOther);
  const HSTREAM second = p.Open();
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(p.Play());
  SpinFor(50);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(p.Mode(), bsmPlay);
  EXPECT_TRUE(fake->HasStream(second));
}

TEST_F(BassPlayerTest, DestroyedWhileAnEndIsPending) {
  // Held by pointer so that the player can be destroyed in the middle of the test, while its
  // notification is still queued.
  auto p = std::make_unique<TBassPlayer>();
  int ended = 0;
  p->OnEndPlaying = [&](TBassPlayer*) { ++ended; };
  const HSTREAM h = OpenSong(*p, 0, 0, 0, 0);
  ASSERT_TRUE(p->Play());
  AdvanceOnOtherThread(*fake, h, 90000);
  p.reset();
  // Runs the event loop after the destruction: the queued end must neither reach the dead player
  // nor call the handler.
  SpinFor(50);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(fake->StreamCount(), 0);
}

TEST_F(BassPlayerTest, SeeksAreClampedToTheStream) {
  TBassPlayer p;
  ASSERT_NE(OpenSong(p, 0, 0, 0, 0), 0u);
  p.SetPosition(12345);
  EXPECT_EQ(p.Position(), 12345);
  p.SetPosition(-5);
  EXPECT_EQ(p.Position(), 0);
  // Moving to 1000 first tells clamping from ignoring: an ignored seek would leave the position at
  // 1000 rather than 90000.
  p.SetPosition(1000);
  p.SetPosition(200000);
  EXPECT_EQ(p.Position(), 90000);
  EXPECT_EQ(p.Position(), p.Length());
}

TEST_F(BassPlayerTest, ModesFollowPlayPauseAndStop) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(p.Mode(), bsmOpen);
  EXPECT_FALSE(p.Pause());  // nothing plays yet
  EXPECT_EQ(p.Mode(), bsmOpen);
  ASSERT_TRUE(p.Play());
  EXPECT_EQ(p.Mode(), bsmPlay);
  EXPECT_TRUE(fake->IsPlaying(h));
  fake->Advance(h, 4000);
  ASSERT_TRUE(p.Pause());
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_FALSE(fake->IsPlaying(h));
  ASSERT_TRUE(p.Play());  // resumes, does not restart
  EXPECT_EQ(p.Position(), 4000);

  fake->Advance(h, 5000);
  p.Stop();
  // There is no separate stopped mode: Stop rewinds and ends in bsmPause, and only the position
  // tells it from a real pause.
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_EQ(p.Position(), 0);
  EXPECT_TRUE(fake->HasStream(h));  // stays open
  EXPECT_FALSE(fake->IsPlaying(h));
  ASSERT_TRUE(p.Play());
  EXPECT_EQ(p.Mode(), bsmPlay);
  EXPECT_EQ(p.Position(), 0);  // from the beginning
}

TEST_F(BassPlayerTest, StopFromOpenAndPause) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  // Seeking works before the first Play, which gives Stop something to rewind while the mode is
  // still bsmOpen.
  p.SetPosition(7000);
  p.Stop();
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_EQ(p.Position(), 0);
  ASSERT_TRUE(p.Play());
  fake->Advance(h, 3000);
  ASSERT_TRUE(p.Pause());
  p.Stop();
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_EQ(p.Position(), 0);
}

TEST_F(BassPlayerTest, CloseFreesTheStreamAndResetsTheCutWindow) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 1000, 60000, 2000, 2000);
  ASSERT_TRUE(p.Play());
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_FALSE(fake->HasStream(h));
  EXPECT_EQ(p.MinPosition(), 0);
  EXPECT_EQ(p.MaxPosition(), 0);
  // Faders are settings that outlast a stream, while the cut points belong to the file being
  // closed.
  EXPECT_EQ(p.FaderIn(), 2000);
  EXPECT_EQ(p.FaderOut(), 2000);
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(p.Length(), 0);
  // Close returns true only if there was a stream to close; repeating it is harmless and returns
  // false.
  EXPECT_FALSE(p.Close());
  EXPECT_FALSE(p.Play());
  EXPECT_FALSE(p.Pause());
}

TEST_F(BassPlayerTest, OpenOnAnOpenPlayerClosesTheOldStream) {
  TBassPlayer p;
  const HSTREAM first = OpenSong(p, 0, 0, 0, 0);
  ASSERT_TRUE(p.Play());
  p.SetFileName(kOther);
  const HSTREAM second = p.Open();
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_FALSE(fake->HasStream(first));
  EXPECT_EQ(fake->StreamCount(), 1);
  // Playing does not carry over to the new stream; it needs its own Play.
  EXPECT_EQ(p.Mode(), bsmOpen);
  EXPECT_EQ(p.Length(), 30000);
}

TEST_F(BassPlayerTest, VolumeIsLimitedOnTheStream) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  p.SetVolume(40);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.4f);
  EXPECT_EQ(p.Volume(), 40);
  p.SetVolume(150);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 1.0f);
  // The limit applies to the remembered volume as well as to the value sent, so 150 reads back as
  // 100.
  EXPECT_EQ(p.Volume(), 100);
  p.SetVolume(-20);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
  EXPECT_EQ(p.Volume(), 0);
  // Checks the logged values too, so an out-of-range volume that was corrected afterwards would
  // still be noticed.
  for (float v : fake->VolumeLog()) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST_F(BassPlayerTest, OpenAppliesTheVolume) {
  TBassPlayer p;
  p.Init();
  // Set while no stream exists, so the player has to remember it. Init comes first because
  // SetVolume raises without a library.
  p.SetVolume(60);
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.6f);
}

TEST_F(BassPlayerTest, MuteSilencesAndRestores) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 0, 0, 0);
  p.SetVolume(80);
  p.SetMute(true);
  EXPECT_TRUE(p.Mute());
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
  // Mute changes only what the stream receives; the remembered 80 stays readable and is what
  // unmuting sends again.
  EXPECT_EQ(p.Volume(), 80);
  p.SetMute(false);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.8f);
  EXPECT_EQ(p.Volume(), 80);

  // A volume written while muted is the one restored.
  p.SetMute(true);
  p.SetVolume(40);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
  p.SetMute(false);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.4f);
}

TEST_F(BassPlayerTest, MutedPlayerStaysSilentThroughTheFades) {
  TBassPlayer p;
  const HSTREAM h = OpenSong(p, 0, 60000, 3000, 3000);
  ASSERT_TRUE(p.Play());
  p.SetMute(true);
  fake->Advance(h, 30000);
  // At 30000, between the fades, the step sets the remembered volume to 100 but must still send
  // silence. Unmuting then sends the full volume without another step.
  p.UpdateVolume();
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 0.0f);
  p.SetMute(false);
  EXPECT_FLOAT_EQ(fake->StreamVolume(h), 1.0f);
}

TEST(SoundParamsTest, UnsetAfterCreation) {
  const TSoundParams params;
  EXPECT_TRUE(params.FileName.isEmpty());
  // Unset is -1 rather than 0, because 0 is a valid cut position.
  EXPECT_EQ(params.Duration, -1);
  EXPECT_EQ(params.CutBegin, -1);
  EXPECT_EQ(params.CutEnd, -1);
  // Checked at compile time: a narrower type for the duration stops the build instead of failing a
  // test.
  static_assert(std::is_same_v<decltype(TSoundParams::Duration), int64_t>);
  TSoundParams other = params;
  other.CutEnd = 5000;
  // The copy differs in CutEnd alone, so this fails if the comparison leaves that field out.
  EXPECT_FALSE(other == params);
}

}  // namespace
