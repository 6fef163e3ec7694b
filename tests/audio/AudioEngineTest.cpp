// The real engine (FFmpeg decoding, SDL output on the dummy driver) behind the player: files
// written by the test or made by the ffmpeg tool, measured, played, paused, sought, closed at
// the cut end; broken files refused.
#include "audio/BassPlayer.h"
#include "foundation/Texts.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/SdlAudioEngine.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using fixtures::SpinFor;
using fixtures::SpinUntil;

// A WAV file whose header fields are given one by one, so each can be made wrong.
struct TWavHeader {
  // The defaults describe valid 16-bit stereo PCM at 44100 Hz. A test changes single fields and
  // leaves the others, so the file is wrong in just that place. The fields are not tied together:
  // a new rate does not change ByteRate.
  uint16_t Format = 1;
  uint16_t Channels = 2;
  uint32_t Rate = 44100;
  // Bytes per second: 44100 frames of 4 bytes, two channels with two bytes each.
  uint32_t ByteRate = 44100 * 4;
  uint16_t BlockAlign = 4;
  uint16_t Bits = 16;
  uint32_t FmtSize = 16;
  uint32_t DataSize = 0;  // 0 = the real size
};

// Writes the fields as given, without checking them. The result is a 44 byte header followed by
// the data, and tests that cut files rely on that 44.
QByteArray MakeRawWav(const TWavHeader& h, const QByteArray& data) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  // WAV is little-endian while QDataStream writes big-endian unless told otherwise.
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  // The 36 bytes are "WAVE" (4), the fmt chunk with its head (24) and the head of the data chunk
  // (8). This size stays true even when FmtSize or DataSize is made wrong.
  s << quint32(36 + data.size());
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(h.FmtSize) << quint16(h.Format) << quint16(h.Channels) << quint32(h.Rate) << quint32(h.ByteRate)
    << quint16(h.BlockAlign) << quint16(h.Bits);
  s.writeRawData("data", 4);
  s << quint32(h.DataSize != 0 ? h.DataSize : uint32_t(data.size()));
  s.writeRawData(data.constData(), int(data.size()));
  return out;
}

// 16-bit PCM WAV; sample(frame, channel) in -1 .. 1.
QByteArray MakeWav(int rate, int channels, int64_t frames, const std::function<double(int64_t, int)>& sample) {
  const QByteArray data = fixtures::PcmData(channels, frames, sample);
  TWavHeader h;
  h.Channels = uint16_t(channels);
  h.Rate = uint32_t(rate);
  // Rate, channels and two bytes per sample have to agree here, as this file is meant to be valid:
  // stereo at 22050 gives 88200.
  h.ByteRate = uint32_t(rate * channels * 2);
  h.BlockAlign = uint16_t(channels * 2);
  return MakeRawWav(h, data);
}

// A 440 Hz tone at half volume, the same in both channels. The frame count is cut to a whole
// number: 1.5 seconds at 22050 give 33075 frames.
QString WriteSineWav(const QString& name, double seconds, int rate = 44100) {
  const int64_t frames = int64_t(seconds * rate);
  return testenv::WriteFile(name, MakeWav(rate, 2, frames, [rate](int64_t i, int) {
                              return 0.5 * std::sin(2 * M_PI * 440.0 * double(i) / rate);
                            }));
}

QString FfmpegTool() { return QStandardPaths::findExecutable("ffmpeg"); }

// Makes a file with the ffmpeg tool from a lavfi source; empty on failure.
QString MakeWithFfmpeg(const QString& name, const QString& source, const QStringList& extra = {}) {
  const QString out = testenv::TestDir() + "/" + name;
  // "-nostdin" keeps the tool from waiting for input and "-y" from asking about an existing file;
  // either would hold the test until the timeout. The extra options come after the input, so they
  // apply to the output.
  QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source};
  args << extra << out;
  QProcess p;
  p.start(FfmpegTool(), args);
  // A tool that does not start, runs over a minute, crashes or reports an error gives an empty
  // name, which the callers check.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  // An empty output file counts as a failure too.
  return QFileInfo(out).size() > 0 ? out : QString();
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body. In a helper it would leave only the helper. The loop makes the macro a single statement.
#define REQUIRE_FFMPEG()                                                \
  do {                                                                  \
    if (FfmpegTool().isEmpty()) GTEST_SKIP() << "no ffmpeg tool found"; \
  } while (0)

// Decodes a whole file; frames at 44100 stereo.
std::vector<float> DecodeAll(TAudioDecoder& d) {
  std::vector<float> all;
  std::vector<float> buf(4096 * 2);
  for (;;) {
    // Read counts in frames and the buffer holds two floats for each, hence the factor 2 when
    // copying.
    const int64_t n = d.Read(buf.data(), 4096);
    all.insert(all.end(), buf.begin(), buf.begin() + n * 2);
    // A short read marks the end. If the length is a multiple of 4096, one more read gives 0 and
    // ends the loop.
    if (n < 4096) break;
  }
  return all;
}

// Gives each test its own player with the output started. If that fails, the assertion in SetUp
// keeps the test body from running.
class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(player.Init()) << "SDL dummy output did not start"; }

  // Opens a file with both faders at zero. Positions are milliseconds, and a maxPos of 0 means no
  // cut end. The settings are made before Open.
  HSTREAM OpenFile(const QString& file, int64_t minPos = 0, int64_t maxPos = 0) {
    player.SetFileName(file);
    player.SetMinPosition(minPos);
    player.SetMaxPosition(maxPos);
    player.SetFaderIn(0);
    player.SetFaderOut(0);
    return player.Open();
  }

  TBassPlayer player;
};

TEST_F(RealEngineTest, WavOpensWithItsExactLength) {
  const QString file = WriteSineWav("tone.wav", 3.0);
  const HSTREAM h = OpenFile(file);
  ASSERT_NE(h, 0u) << player.ErrorCode();
  EXPECT_EQ(player.Mode(), bsmOpen);
  // 132300 frames at 44100 Hz are exactly 3000 ms. WAV length follows from its size, so no
  // tolerance is needed.
  EXPECT_EQ(player.Length(), 3000);
  EXPECT_EQ(player.Position(), 0);
  EXPECT_TRUE(player.Close());
}

TEST_F(RealEngineTest, WaveExtensionAndOtherRatesOpen) {
  const QString file = WriteSineWav("tone.wave", 1.5, 22050);
  ASSERT_NE(OpenFile(file), 0u) << player.ErrorCode();
  // The length is in milliseconds and must not depend on the file's rate: 33075 frames at 22050 Hz
  // are 1500 ms.
  EXPECT_EQ(player.Length(), 1500);
}

TEST_F(RealEngineTest, PlayPauseSeekAndCloseAtTheCutEnd) {
  const QString file = WriteSineWav("tone.wav", 3.0);
  int ended = 0;
  QThread* thread = nullptr;
  // Notes the thread as well as the count. The end is reached in the audio output, but the handler
  // has to run on the main thread.
  player.OnEndPlaying = [&](TBassPlayer*) {
    ++ended;
    thread = QThread::currentThread();
  };
  // The three second file is cut at 1500 ms, so playing has to end long before the data does.
  ASSERT_NE(OpenFile(file, 0, 1500), 0u);
  ASSERT_TRUE(player.Play());
  EXPECT_EQ(player.Mode(), bsmPlay);
  ASSERT_TRUE(SpinUntil([&] { return player.Position() >= 150; }, 3000));

  ASSERT_TRUE(player.Pause());
  const int64_t paused = player.Position();
  // Long enough for several audio blocks, so a stream that went on playing would show a new
  // position.
  SpinFor(120);
  EXPECT_EQ(player.Position(), paused);  // a paused stream does not move

  // Seeks while paused to 300 ms before the cut end, which keeps the rest of the test short.
  player.SetPosition(1200);
  EXPECT_EQ(player.Position(), 1200);
  ASSERT_TRUE(player.Play());
  int64_t last = 0;
  ASSERT_TRUE(SpinUntil(
      [&] {
        // The position is taken only while the stream is open. The last value before closing shows
        // where playing stopped.
        if (player.Mode() != bsmClose) last = player.Position();
        return ended > 0;
      },
      3000));
  // Waits a little longer so that a second call of the handler would be caught by the count.
  SpinFor(60);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(thread, QCoreApplication::instance()->thread());
  EXPECT_EQ(player.Mode(), bsmClose);
  EXPECT_GE(last, 1200);
  // The cut end is seen when the block holding it goes out (1024 frames, 23 ms).
  EXPECT_LE(last, 1530);
}

TEST_F(RealEngineTest, TheEndOfTheStreamEndsPlaying) {
  const QString file = WriteSineWav("short.wav", 0.3);
  int ended = 0;
  player.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
  // No cut end is given, so here it is the end of the data that stops and closes the player.
  ASSERT_NE(OpenFile(file), 0u);
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(SpinUntil([&] { return ended > 0; }, 3000));
  SpinFor(60);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(player.Mode(), bsmClose);
}

TEST_F(RealEngineTest, StopRewindsAndPlayStartsOver) {
  const QString file = WriteSineWav("tone.wav", 2.0);
  ASSERT_NE(OpenFile(file), 0u);
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(SpinUntil([&] { return player.Position() >= 100; }, 3000));
  player.Stop();
  // Stop does not close the stream: it leaves it paused at the start, so Play can go on without
  // another Open.
  EXPECT_EQ(player.Mode(), bsmPause);
  EXPECT_EQ(player.Position(), 0);
  ASSERT_TRUE(player.Play());
  // Playing had reached at least 100 ms before, so a smaller position shows that it started over.
  EXPECT_LT(player.Position(), 100);
}

TEST_F(RealEngineTest, SeeksAreClamped) {
  const QString file = WriteSineWav("tone.wav", 2.0);
  ASSERT_NE(OpenFile(file), 0u);
  // Moves away from the start first. Otherwise the position would already be 0 and the negative
  // seek would prove nothing.
  player.SetPosition(700);
  player.SetPosition(-5);
  EXPECT_EQ(player.Position(), 0);
  // Far past the two seconds, so the position has to end up at the length.
  player.SetPosition(99999);
  EXPECT_EQ(player.Position(), player.Length());
}

TEST_F(RealEngineTest, Mp3AndWmaMadeByTheTool) {
  REQUIRE_FFMPEG();
  const QString sine = "sine=frequency=440:sample_rate=44100:duration=3";
  const QString mp3 = MakeWithFfmpeg("out.mp3", sine);
  const QString wma = MakeWithFfmpeg("out.wma", sine);
  ASSERT_FALSE(mp3.isEmpty());
  ASSERT_FALSE(wma.isEmpty());
  for (const QString& file : {mp3, wma}) {
    SCOPED_TRACE(file.toStdString());
    int ended = 0;
    player.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
    // With a cut end at 2300 and the seek to 2000 below, only 300 ms are played for each file.
    ASSERT_NE(OpenFile(file, 0, 2300), 0u) << player.ErrorCode();
    // Compressed files hold whole blocks and may come out slightly longer or shorter than the
    // source, so 50 ms of difference are allowed.
    EXPECT_NEAR(double(player.Length()), 3000.0, 50.0);
    player.SetPosition(2000);
    EXPECT_EQ(player.Position(), 2000);
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(SpinUntil([&] { return ended > 0; }, 3000));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(player.Mode(), bsmClose);
  }
}

TEST_F(RealEngineTest, VariableBitRateMp3WithoutHeaderIsMeasured) {
  REQUIRE_FFMPEG();
  // Silence then noise: the first frames' bit rate says nothing about the rest, so the
  // container's estimate is far off (nearly twice the truth).
  const QString file = MakeWithFfmpeg(
      "vbr.mp3", "aevalsrc=0:s=44100:d=1.5[s];anoisesrc=r=44100:d=1.5:a=0.5[n];[s][n]concat=n=2:v=0:a=1[out0]",
      {"-q:a", "2", "-write_xing", "0"});
  ASSERT_FALSE(file.isEmpty());
  ASSERT_NE(OpenFile(file), 0u) << player.ErrorCode();
  // A length close to the real three seconds means that the container's estimate was not used.
  EXPECT_NEAR(double(player.Length()), 3000.0, 50.0);
}

TEST_F(RealEngineTest, BadFilesAreRefusedAndTheNextOneOpens) {
  const QString good = WriteSineWav("good.wav", 1.0);
  // Bytes of a valid file, cut below to make broken ones.
  QByteArray wav = testenv::ReadFile(good);
  QByteArray noise(4096, 0);
  // A fixed pattern instead of random bytes, so each run tests the same file: it begins with 13
  // and 252.
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) & 0xFF);
  const QString dir = testenv::TestDir() + "/folder.mp3";
  // A folder with the extension of an audio file, so the name alone does not give it away.
  QDir().mkpath(dir);
  const QString fifo = testenv::TestDir() + "/pipe.wav";
  // Nobody writes to this pipe. An ordinary open for reading would wait for a writer and hang the
  // test, so the player has to refuse it without waiting.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

  struct Case {
    const char* Name;
    QString File;
    int Error;
  };
  // Files that are missing or are not regular files give FileOpen; readable files without usable
  // audio give FileForm. Thirty bytes end inside the fmt fields, and 44 bytes are a whole header
  // with no audio after it.
  const std::vector<Case> cases = {
      {"missing", testenv::TestDir() + "/none.mp3", AudioError::FileOpen},
      {"empty", testenv::WriteFile("empty.mp3", {}), AudioError::FileForm},
      {"truncated header", testenv::WriteFile("cut.wav", wav.left(30)), AudioError::FileForm},
      {"header only", testenv::WriteFile("head.wav", wav.left(44)), AudioError::FileForm},
      {"text", testenv::WriteFile("notes.mp3", QByteArray("just some words, not music\n").repeated(50)),
       AudioError::FileForm},
      {"noise", testenv::WriteFile("noise.wma", noise), AudioError::FileForm},
      {"folder", dir, AudioError::FileOpen},
      {"pipe", fifo, AudioError::FileOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same player is used for all cases, so each failure also has to leave it closed and ready
    // for the next file.
    EXPECT_EQ(OpenFile(c.File), 0u);
    EXPECT_EQ(player.ErrorCode(), c.Error);
    EXPECT_EQ(player.Mode(), bsmClose);
    EXPECT_FALSE(player.Play());
  }
  // After eight refusals a good file still has to open and show its own length.
  ASSERT_NE(OpenFile(good), 0u);
  EXPECT_EQ(player.Length(), 1000);
}

TEST_F(RealEngineTest, TruncatedAudioPlaysWhatIsThere) {
  const QString good = WriteSineWav("good.wav", 1.0);
  // Header says one second, the data stops after about a quarter.
  const QString cut = testenv::WriteFile("cut.wav", testenv::ReadFile(good).left(44 + 44100));
  int ended = 0;
  player.OnEndPlaying = [&](TBassPlayer*) { ++ended; };
  ASSERT_NE(OpenFile(cut), 0u);
  // The cut keeps 44100 bytes of data, which are 11025 frames or 250 ms. The length may be taken
  // from the header or from the data, so only the upper limit is fixed.
  EXPECT_LE(player.Length(), 1000);
  ASSERT_TRUE(player.Play());
  // The end has to come although the data runs out before the length in the header.
  ASSERT_TRUE(SpinUntil([&] { return ended > 0; }, 3000));
  EXPECT_EQ(player.Mode(), bsmClose);
}

TEST(AudioDecoderTest, WavSeekIsSampleExact) {
  // Every sample tells its own frame number.
  const int64_t frames = 44100 * 2;
  // The stored value is the frame number modulo 20000, which stays within 16 bits, and the right
  // channel is one higher than the left. A seek that is one frame off or swapped channels
  // therefore give wrong values.
  const QString file = testenv::WriteFile(
      "ramp.wav", MakeWav(44100, 2, frames, [](int64_t i, int c) { return double((i % 20000) + c) / 32767.0; }));
  TAudioDecoder d;
  ASSERT_EQ(d.Open(file, 44100), AudioError::Ok);
  EXPECT_EQ(d.LengthFrames(), frames);
  // The targets jump forwards and backwards, include the very start and end just before the last
  // frame.
  for (int64_t target : {int64_t(12345), int64_t(0), int64_t(70001), frames - 10}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(d.Seek(target));
    EXPECT_EQ(d.PositionFrames(), target);
    float buf[2 * 4];
    ASSERT_EQ(d.Read(buf, 4), 4);
    for (int k = 0; k < 4; ++k) {
      // Decoding divides by 32768, whatever factor was used for writing. For target 70001 the
      // first frame has to be 10001 / 32768 on the left and 10002 / 32768 on the right.
      EXPECT_FLOAT_EQ(buf[2 * k], float(double((target + k) % 20000) / 32768.0));
      EXPECT_FLOAT_EQ(buf[2 * k + 1], float(double((target + k) % 20000 + 1) / 32768.0));
    }
  }
  // Reading stops at the length.
  ASSERT_TRUE(d.Seek(frames - 10));
  std::vector<float> buf(2 * 100);
  // Only ten frames are left, so a request for 100 gives 10, and the next one gives 0 instead of
  // an error.
  EXPECT_EQ(d.Read(buf.data(), 100), 10);
  EXPECT_EQ(d.Read(buf.data(), 100), 0);
}

TEST(AudioDecoderTest, WavDecodesToItsLengthAndResamples) {
  const QString file = WriteSineWav("tone.wav", 1.0, 22050);
  TAudioDecoder d;
  ASSERT_EQ(d.Open(file, 44100), AudioError::Ok);
  // The length counts frames at the output rate: one second at 22050 Hz becomes 44100 frames.
  EXPECT_EQ(d.LengthFrames(), 44100);
  const std::vector<float> all = DecodeAll(d);
  // Resampling may give slightly fewer or more frames than calculated, so 64 are allowed either
  // way.
  EXPECT_NEAR(double(all.size()) / 2, 44100.0, 64.0);
}

TEST(AudioDecoderTest, Mp3SeekLandsOnTheRightSample) {
  REQUIRE_FFMPEG();
  // A rising tone, so a sample-wrong landing shows as a phase error.
  const QString file =
      MakeWithFfmpeg("chirp.mp3", "aevalsrc='0.5*sin(2*PI*(200+300*t)*t)':s=44100:d=3", {"-b:a", "192k"});
  ASSERT_FALSE(file.isEmpty());
  TAudioDecoder d;
  ASSERT_EQ(d.Open(file, 44100), AudioError::Ok);
  EXPECT_NEAR(double(d.LengthFrames()), 3 * 44100.0, 0.05 * 44100);
  // Decoded from start to end without a seek, this is the measure for each landing below.
  const std::vector<float> reference = DecodeAll(d);
  // One MP3 frame holds 1152 samples, so the measured length may differ from the decoded one by at
  // most one such frame.
  EXPECT_NEAR(double(reference.size()) / 2, double(d.LengthFrames()), 1152.0);
  // The later targets go back towards the start. Frame 5 lies inside the first MP3 frame, where
  // nothing comes before it to decode from.
  for (int64_t target : {int64_t(44100), int64_t(100000), int64_t(5), int64_t(1234)}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(d.Seek(target));
    std::vector<float> buf(2 * 2048);
    ASSERT_EQ(d.Read(buf.data(), 2048), 2048);
    double maxDiff = 0;
    // Samples are interleaved, so frame target starts at index target * 2. The largest difference
    // over both channels is kept.
    for (size_t i = 0; i < buf.size(); ++i)
      maxDiff = std::max(maxDiff, std::abs(double(buf[i]) - double(reference[size_t(target) * 2 + i])));
    EXPECT_LT(maxDiff, 1e-3);
  }
}

TEST(AudioDecoderTest, WmaSeekLandsWithinTheContainersPrecision) {
  REQUIRE_FFMPEG();
  // ASF time stamps are whole milliseconds: a seek can be exact to 1 ms (44 frames), no more.
  const QString file = MakeWithFfmpeg("chirp.wma", "aevalsrc='0.5*sin(2*PI*(200+300*t)*t)':s=44100:d=3");
  ASSERT_FALSE(file.isEmpty());
  TAudioDecoder d;
  ASSERT_EQ(d.Open(file, 44100), AudioError::Ok);
  EXPECT_NEAR(double(d.LengthFrames()), 3 * 44100.0, 0.05 * 44100);
  const std::vector<float> reference = DecodeAll(d);
  // The smallest target is 3000, so that even the lag of -300 below stays inside the reference.
  for (int64_t target : {int64_t(44100), int64_t(100000), int64_t(3000)}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(d.Seek(target));
    EXPECT_EQ(d.PositionFrames(), target);
    std::vector<float> buf(2 * 2048);
    ASSERT_EQ(d.Read(buf.data(), 2048), 2048);
    int bestLag = 0;
    double bestDiff = 1e9;
    // Moves the window by up to 300 frames each way and keeps the lag whose largest difference is
    // smallest. That lag is how far the seek landed from its target.
    for (int lag = -300; lag <= 300; ++lag) {
      double diff = 0;
      // Steps over whole frames and compares the left channel only.
      for (size_t i = 0; i < buf.size(); i += 2)
        diff = std::max(diff, std::abs(double(buf[i]) - double(reference[size_t(target + lag) * 2 + i])));
      if (diff < bestDiff) bestDiff = diff, bestLag = lag;
    }
    // 1 ms at 44100 Hz is 44.1 frames. The second check makes sure that the best lag is a real
    // match and not just the least bad one.
    EXPECT_LE(std::abs(bestLag), 44);
    EXPECT_LT(bestDiff, 0.02);
  }
}

TEST(AudioDecoderTest, HostileFilesGetAnAnswerAndNeverReadPastTheirLength) {
  QByteArray pcm(44100, 0);  // a quarter second of 16-bit stereo
  // A sawtooth of values from 0 to 127. What it sounds like does not matter, only how many frames
  // are read.
  for (int i = 0; i < pcm.size(); ++i) pcm[i] = char((i * 37) & 0x7F);
  struct Case {
    const char* Name;
    QString File;
    int Error;  // the answer required; -1 = refused as not audio or opened and read to its end
  };
  // Starts from the valid header and lets the case change it, so each file is broken only where
  // its name says. The case name is also the file name and has to be unique.
  auto wav = [&](const char* name, int error, auto change) {
    TWavHeader h;
    change(h);
    return Case{name, testenv::WriteFile(QString(name) + ".wav", MakeRawWav(h, pcm)), error};
  };
  QByteArray syncs;  // MP3 frame headers over garbage
  // The gaps between the headers grow from 0 to 499 bytes and repeat, so a header is rarely
  // followed by another at the distance a decoder expects.
  for (int i = 0; i < 2000; ++i) syncs.append("\xFF\xFB\x90\x64", 4).append(QByteArray(i % 500, char(i)));
  // The length is given because the bytes include a zero, at which a plain C string would end.
  const QByteArray asfGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
  const std::vector<Case> cases = {
      wav("rate 0", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 0; }),
      // One input frame per second would be resampled into 44100 frames each.
      wav("rate 1", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 1; }),
      wav("rate 999", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 999; }),
      // Hundreds of megahertz once took seconds and gigabytes to set the resampler up.
      wav("rate 768001", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 768001; }),
      wav("rate 400 MHz", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 400000000; }),
      wav("rate huge", AudioError::FileForm, [](TWavHeader& h) { h.Rate = 0x7FFFFFFF; }),
      wav("rate 768000", AudioError::Ok, [](TWavHeader& h) { h.Rate = 768000; }),
      wav("no channels", -1, [](TWavHeader& h) { h.Channels = 0; }),
      wav("65535 channels", -1, [](TWavHeader& h) { h.Channels = h.BlockAlign = 0xFFFF; }),
      wav("0 bits", -1, [](TWavHeader& h) { h.Bits = 0; }),
      wav("7 bits", -1, [](TWavHeader& h) { h.Bits = 7; }),
      wav("64 bits", -1, [](TWavHeader& h) { h.Bits = 64; }),
      wav("block align 0", -1, [](TWavHeader& h) { h.BlockAlign = 0; }),
      wav("block align huge", -1, [](TWavHeader& h) { h.BlockAlign = 0xFFFF; }),
      wav("unknown format", -1, [](TWavHeader& h) { h.Format = 0x1234; }),
      wav("fmt chunk huge", -1, [](TWavHeader& h) { h.FmtSize = 0x7FFFFFF0; }),
      wav("data size huge", -1, [](TWavHeader& h) { h.DataSize = 0xFFFFFFFFu; }),
      {"id3 tag only",
       testenv::WriteFile("id3.mp3", QByteArray("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + QByteArray(1000, 'x')),
       AudioError::FileForm},
      {"all FF", testenv::WriteFile("ff.mp3", QByteArray(1 << 18, char(0xFF))), -1},
      {"zeros", testenv::WriteFile("zeros.mp3", QByteArray(1 << 20, 0)), -1},
      {"frame headers over garbage", testenv::WriteFile("syncs.mp3", syncs), -1},
      {"asf header, size huge",
       testenv::WriteFile("bad.wma",
                          asfGuid + QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8) + QByteArray(5000, char(0xAB))),
       -1},
  };
  std::vector<float> buf(2 * 4096);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new decoder for each file, so nothing from the case before can help or hurt.
    TAudioDecoder d;
    const int rc = d.Open(c.File, 44100);
    if (c.Error != -1) {
      EXPECT_EQ(rc, c.Error);
      if (rc == AudioError::Ok) {
        // 44100 bytes are 11025 stereo frames. At 768000 Hz they last about 14 ms and give 633
        // frames at 44100 Hz, rounded down.
        EXPECT_EQ(d.LengthFrames(), 11025 * 44100 / 768000);
      }
      continue;
    }
    if (rc != AudioError::Ok) {
      // Both answers count as refused. After either one the decoder must not stay open.
      EXPECT_TRUE(rc == AudioError::FileForm || rc == AudioError::Codec) << rc;
      EXPECT_FALSE(d.IsOpen());
      continue;
    }
    int64_t total = 0;
    // n starts at 4096 only to enter the loop. The first short read ends it, and until then the
    // total grows by what was really read.
    for (int64_t n = 4096; n == 4096;) total += n = d.Read(buf.data(), 4096);
    // However wrong the header, no more frames may come out than the length promised, and the
    // position has to agree with what was read.
    EXPECT_LE(total, d.LengthFrames());
    EXPECT_EQ(d.PositionFrames(), total);
    d.Seek(d.LengthFrames() / 2);
    // From the middle at most the second half may follow. The subtraction covers odd lengths: of
    // 11 frames the seek skips 5 and 6 may come.
    EXPECT_LE(d.Read(buf.data(), 4096), d.LengthFrames() - d.LengthFrames() / 2);
  }
}

TEST(SdlEngineTest, WithoutAnAudioDriverFilesStillOpenButDoNotPlay) {
  // The variable belongs to the whole process, so it is saved here and set back further down for
  // the last check and the tests after this one.
  const QByteArray saved = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  {
    // In a block of its own, so that this engine is gone before the player below starts one.
    auto engine = CreateSdlAudioEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->Init(-1, 44100, 0, 0));
    EXPECT_EQ(engine->ErrorGetCode(), AudioError::Driver);
    const HSTREAM h = engine->StreamCreateFile(false, WriteSineWav("tone.wav", 0.5), 0, 0, AUDIO_UNICODE);
    ASSERT_NE(h, 0u);
    // Half a second is 22050 frames, and a frame takes 8 bytes: two channels of 4 byte floats. The
    // length is known although there is no output.
    EXPECT_EQ(engine->ChannelGetLength(h, AUDIO_POS_BYTE), uint64_t(22050) * 8);
    EXPECT_FALSE(engine->ChannelPlay(h, false));
    EXPECT_EQ(engine->ErrorGetCode(), AudioError::Init);
  }
  {
    TScriptedUiService ui;
    // Catches the messages the player shows, so that they can be counted and no window opens.
    TUiServiceScope scope(&ui);
    TBassPlayer p;
    EXPECT_FALSE(p.Init());
    // A missing output does not count as a missing engine: the player can still open and measure
    // files.
    EXPECT_TRUE(p.IsBassLoaded());
    p.SetFileName(WriteSineWav("tone.wav", 0.5));
    ASSERT_NE(p.Open(), 0u);
    EXPECT_EQ(p.Length(), 500);
    EXPECT_FALSE(p.Play());
    // Tried a second time to see that the message is not repeated.
    EXPECT_FALSE(p.Play());
    EXPECT_EQ(p.Mode(), bsmOpen);
    // Said once, and not as a fault of the file.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, MSG_NO_SOUND_OUTPUT);
  }
  qputenv("SDL_AUDIODRIVER", saved);
  // Created after the variable is restored, since the driver is chosen when the output starts.
  TBassPlayer p;
  EXPECT_TRUE(p.Init());  // with the driver back, the output opens
  EXPECT_TRUE(p.IsBassLoaded());
}

TEST(SdlEngineTest, StreamsNeedNoOutputButPlayingDoes) {
  auto engine = CreateSdlAudioEngine();
  ASSERT_NE(engine, nullptr);
  const QString file = WriteSineWav("tone.wav", 0.5);
  // Opened before Init on purpose. The same stream is refused for playing now and plays after Init
  // without being opened again.
  const HSTREAM before = engine->StreamCreateFile(false, file, 0, 0, AUDIO_UNICODE);
  ASSERT_NE(before, 0u);
  EXPECT_EQ(engine->ChannelGetLength(before, AUDIO_POS_BYTE), uint64_t(22050) * 8);
  EXPECT_FALSE(engine->ChannelPlay(before, false));
  EXPECT_EQ(engine->ErrorGetCode(), AudioError::Init);
  ASSERT_TRUE(engine->Init(-1, 44100, 0, 0));
  EXPECT_TRUE(engine->ChannelPlay(before, false));
  // A second Init is refused with its own error code and must not disturb the running output.
  EXPECT_FALSE(engine->Init(-1, 44100, 0, 0));
  EXPECT_EQ(engine->ErrorGetCode(), AudioError::Already);
  const HSTREAM h = engine->StreamCreateFile(false, file, 0, 0, AUDIO_UNICODE);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(engine->ChannelGetLength(h, AUDIO_POS_BYTE), uint64_t(22050) * 8);
  // One second is 44100 * 8 = 352800 bytes, so 176400 bytes are 0.5 seconds. The way back turns
  // 0.25 seconds into 11025 frames.
  EXPECT_DOUBLE_EQ(engine->ChannelBytes2Seconds(h, uint64_t(22050) * 8), 0.5);
  EXPECT_EQ(engine->ChannelSeconds2Bytes(h, 0.25), uint64_t(11025) * 8);
  // One frame past the end. The engine refuses this, while the player on top of it moves such a
  // position back into range.
  EXPECT_FALSE(engine->ChannelSetPosition(h, uint64_t(22051) * 8, AUDIO_POS_BYTE));
  EXPECT_EQ(engine->ErrorGetCode(), AudioError::Position);
  // Frees the output together with its streams, so the handle is already invalid when it is freed
  // below.
  EXPECT_TRUE(engine->Free());
  EXPECT_FALSE(engine->StreamFree(h));  // freed with the output
  EXPECT_EQ(engine->ErrorGetCode(), AudioError::Handle);
}

}  // namespace

TEST(AudioDecoderTest, FramesCountAtTheRateAskedFor) {
  const QString file = WriteSineWav("rate.wav", 1.0, 22050);
  // Each pair is the rate asked for and the rate expected; asking for 0 gives 44100.
  for (const auto& [asked, rate] : {std::pair{48000, 48000}, {22050, 22050}, {0, 44100}}) {
    SCOPED_TRACE(asked);
    TAudioDecoder d;
    ASSERT_EQ(d.Open(file, asked), AudioError::Ok);
    EXPECT_EQ(d.SampleRate(), rate);  // the output rate, whatever the file's own
    // The file lasts one second, so its length in frames equals the rate.
    EXPECT_EQ(d.LengthFrames(), rate);
  }
}
