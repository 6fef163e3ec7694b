// The video converter: its arguments and timing as tables, and the built program turning a
// two-slide show into files that are read back with FFmpeg.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <vector>

#include "export/converter/ConvertOptions.h"
#include "export/converter/ConvertProgress.h"
#include "export/converter/Converter.h"
#include "export/converter/OutputFile.h"
#include "export/converter/VideoEncoder.h"
#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "imaging/FontManager.h"
#include "platform/registry/Registry.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

namespace {

// ---- tables ----------------------------------------------------------------------------------

TEST(ConvertArguments, Table) {
  // Only Ok and, for a refused command line, Error are compared in every row; the option fields of
  // a refused row are fillers that the loop skips.
  struct TCase {
    QStringList Args;
    bool Ok;
    QString Project;
    bool Dvd;
    QString Output;
    TPoint Size;
    int Fps;
    QString Codec;
    bool Batch;
    QString Error;
  };
  // Zero by zero stands for "no --size given". The frame table below shows what OutputFrame makes
  // of it: a size taken from the show's proportion.
  const TPoint none{0, 0};
  const TCase cases[] = {
      {{"/p/show.vnp"}, true, "/p/show.vnp", false, "", none, 0, "", false, ""},
      {{"/p/my show.vnp", "dvd"}, true, "/p/my show.vnp", true, "", none, 0, "", false, ""},
      {{"/p/a.vnp", "DVD", "--batch"}, true, "/p/a.vnp", true, "", none, 0, "", true, ""},
      {{"--batch", "/p/a.vnp", "--output", "/o/x.mp4", "--size", "640x360", "--fps", "25", "--video-codec", "mpeg4"},
       true,
       "/p/a.vnp",
       false,
       "/o/x.mp4",
       TPoint{640, 360},
       25,
       "mpeg4",
       true,
       ""},
      {{}, false, "", false, "", none, 0, "", false, "No project file given."},
      {{"/p/a.vnp", "vcd"}, false, "", false, "", none, 0, "", false, "Unexpected argument \"vcd\"."},
      {{"/p/a.vnp", "--size", "641x360"},
       false,
       "",
       false,
       "",
       none,
       0,
       "",
       false,
       "--size wants WIDTHxHEIGHT, both even, 16 to 8192: \"641x360\"."},
      {{"/p/a.vnp", "--size", "big"},
       false,
       "",
       false,
       "",
       none,
       0,
       "",
       false,
       "--size wants WIDTHxHEIGHT, both even, 16 to 8192: \"big\"."},
      {{"/p/a.vnp", "--fps", "0"},
       false,
       "",
       false,
       "",
       none,
       0,
       "",
       false,
       "--fps wants a whole number from 1 to 240: \"0\"."},
      {{"/p/a.vnp", "--fps"}, false, "", false, "", none, 0, "", false, "--fps needs a value."},
      {{"/p/a.vnp", "--loud"}, false, "", false, "", none, 0, "", false, "Unknown option \"--loud\"."},
      {{"/p/a.vnp", "dvd", "--size", "640x360"},
       false,
       "",
       false,
       "",
       none,
       0,
       "",
       false,
       "--size does not apply to DVD output (720 x 576)."},
  };
  // Each row gets a fresh TConvertOptions, so an option set by one command line cannot leak into
  // the next.
  for (const TCase& c : cases) {
    TConvertOptions o;
    QString error;
    const bool ok = ParseConvertArguments(c.Args, o, error);
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    // An ASSERT, since a wrong verdict would make either the message or the options below
    // meaningless; it ends the whole table at that row.
    ASSERT_EQ(ok, c.Ok) << error.toStdString();
    if (!ok) {
      // The full message is compared, including the quoted argument, so rewording an error in the
      // parser means changing this table too.
      EXPECT_EQ(error, c.Error);
      continue;
    }
    EXPECT_EQ(o.Project, c.Project);
    EXPECT_EQ(o.Dvd, c.Dvd);
    EXPECT_EQ(o.Output, c.Output);
    EXPECT_EQ(o.Size, c.Size);
    EXPECT_EQ(o.Fps, c.Fps);
    EXPECT_EQ(o.VideoCodec, c.Codec);
    EXPECT_EQ(o.Batch, c.Batch);
  }
}

// Without a size the frame is 1280 wide and the height follows the proportion: 1280 * 10 / 16 =
// 800, 1280 * 9 / 15 = 768. An explicit size wins over the proportion, as the 640 x 360 row with a
// 4:3 show has it.
TEST(ConvertArguments, OutputFrames) {
  struct TCase {
    bool Dvd;
    TPoint Size;
    TScreenProportion Proportion;
    TPoint Frame;
    TRect Picture;
    TPoint Render;
    int Fps;
    bool Wide;
  };
  // For DVD, Render is the picture in square pixels and Picture is where it lands in the 720 x 576
  // frame. For 16:10 that is 576 * 1.6 = 921.6, so 922 wide, squeezed into 720 * 1.6 / (16 / 9) =
  // 648 columns, from 36 to 684. For 5:4 the share is 675 columns; the table has 674, from 22 to
  // 696, which leaves bars of 22 and 24.
  const TCase cases[] = {
      {false, {0, 0}, sp16_9, {1280, 720}, {0, 0, 1280, 720}, {1280, 720}, 30, false},
      {false, {0, 0}, sp4_3, {1280, 960}, {0, 0, 1280, 960}, {1280, 960}, 30, false},
      {false, {0, 0}, sp16_10, {1280, 800}, {0, 0, 1280, 800}, {1280, 800}, 30, false},
      {false, {0, 0}, sp15_9, {1280, 768}, {0, 0, 1280, 768}, {1280, 768}, 30, false},
      {false, {640, 360}, sp4_3, {640, 360}, {0, 0, 640, 360}, {640, 360}, 30, false},
      // DVD: 16:9 and 4:3 fill their frame; 16:10 sits in the wide frame and 5:4 in the narrow
      // one, both with bars at the sides.
      {true, {0, 0}, sp16_9, {720, 576}, {0, 0, 720, 576}, {1024, 576}, 25, true},
      {true, {0, 0}, sp4_3, {720, 576}, {0, 0, 720, 576}, {768, 576}, 25, false},
      {true, {0, 0}, sp16_10, {720, 576}, {36, 0, 684, 576}, {922, 576}, 25, true},
      {true, {0, 0}, sp5_4, {720, 576}, {22, 0, 696, 576}, {720, 576}, 25, false},
  };
  for (const TCase& c : cases) {
    TConvertOptions o;
    o.Dvd = c.Dvd;
    o.Size = c.Size;
    const TOutputFrame f = OutputFrame(o, c.Proportion);
    SCOPED_TRACE(testing::Message() << c.Dvd << " " << int(c.Proportion));
    EXPECT_EQ(f.Frame, c.Frame);
    EXPECT_EQ(f.Picture, c.Picture);
    EXPECT_EQ(f.Render, c.Render);
    EXPECT_EQ(f.Fps, c.Fps);
    EXPECT_EQ(f.Wide, c.Wide);
  }
}

TEST(ConvertArguments, FrameTimesAtSlideAndTransitionBoundaries) {
  // A show of 1000 + 500 + 1500 ms: the frames that first show each part.
  struct TCase {
    int Fps;
    int64_t Frame;
    int64_t TimeMs;
    int64_t Samples;
  };
  // At 25 fps no frame falls on 1500 ms: frame 37 at 1480 ms still belongs to the transition and
  // frame 38 at 1520 ms is the first one past it.
  const TCase cases[] = {
      {30, 0, 0, 0},         {30, 1, 33, 1600},      {30, 29, 966, 46400},  {30, 30, 1000, 48000},
      {30, 45, 1500, 72000}, {30, 89, 2966, 142400}, {25, 25, 1000, 48000}, {25, 37, 1480, 71040},
      {25, 38, 1520, 72960}, {24, 1, 41, 2000},      {24, 36, 1500, 72000},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FrameTimeMs(c.Frame, c.Fps), c.TimeMs) << c.Fps << " " << c.Frame;
    EXPECT_EQ(FrameSamples(c.Frame, c.Fps, 48000), c.Samples) << c.Fps << " " << c.Frame;
  }
  // The count rounds up: 3000 ms at 30 fps is exactly 90 frames, and one millisecond more needs a
  // 91st.
  EXPECT_EQ(FrameCount(3000, 30), 90);
  EXPECT_EQ(FrameCount(3001, 30), 91);  // the last frame shows the show's end
  EXPECT_EQ(FrameCount(3000, 25), 75);
  // Any length above zero gives at least one frame, here 0.025 rounded up, while an empty show
  // gives none.
  EXPECT_EQ(FrameCount(1, 25), 1);
  EXPECT_EQ(FrameCount(0, 25), 0);
  // Only the last suffix is replaced, so "a.b.vnp" keeps its inner dot; the flag chooses .mpg for
  // DVD and .mp4 otherwise.
  EXPECT_EQ(DefaultOutputFile("/p/My Show.vnp", false), "/p/My Show.mp4");
  EXPECT_EQ(DefaultOutputFile("/p/a.b.vnp", true), "/p/a.b.mpg");
}

TEST(ConvertArguments, ProgressCaption) {
  // In English, as the program's own language file has it.
  const testenv::ProgramFolderAt program(testenv::SourceDir() + "/data/");
  // The texts are shared by the whole process, so the built-in ones have to be put back before the
  // test ends.
  ReloadLanguage(0);
  // With no frame done there is no rate to estimate from, so the caption is the bare percentage.
  EXPECT_EQ(ProgressCaption(0, 100, 0), "0%");
  // The time left is the elapsed time scaled by the work left: 10 s * 75 / 25 = 30 s.
  EXPECT_EQ(ProgressCaption(25, 100, 10000), "25% - 0:30 left");
  // 999 parts left at 5 s each are 4995 s, which is 1:23:15; the hours appear only when there are
  // some. The percentage, 0.1, is shown as 0.
  EXPECT_EQ(ProgressCaption(1, 1000, 5000), "0% - 1:23:15 left");
  EXPECT_EQ(ProgressCaption(100, 100, 9000), "100% - 0:00 left");
  ReloadLanguage(7);
  // The whole pattern comes from the language file, not just the words: here there is a space
  // before the percent sign.
  EXPECT_EQ(ProgressCaption(25, 100, 10000), "25 % - zbývá 0:30");
  RestoreBuiltInTexts();
  EXPECT_EQ(ProgressCaption(25, 100, 10000), QString::fromUtf8("25% - осталось 0:30"));
}

TEST(OutputFile, CommitReplacesDiscardLeavesTheOldFile) {
  const QString target = testenv::WriteFile("out.mp4", "old");
  // Discard has to go first: it leaves "old" in place for the second round, whereas a commit first
  // would leave "new" and the check after Discard would fail.
  for (bool commit : {false, true}) {
    TOutputFile f;
    QString error;
    ASSERT_TRUE(f.Create(target, error)) << error.toStdString();
    QFile w(f.Url());
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("new");
    // Closed before Commit, so that the buffered bytes have reached the file when it takes the
    // target's name.
    w.close();
    // Nothing but the target is visible in the folder while writing.
    EXPECT_EQ(QDir(testenv::TestDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.mp4"});
    if (commit)
      ASSERT_TRUE(f.Commit(error)) << error.toStdString();
    else
      f.Discard();
    // The target changes only through Commit; after Discard its earlier content is intact.
    EXPECT_EQ(testenv::ReadFile(target), commit ? "new" : "old");
    EXPECT_EQ(QDir(testenv::TestDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.mp4"});
  }
  TOutputFile f;
  QString error;
  // Create itself refuses a missing folder, so the error comes before anything is encoded, and it
  // names the folder rather than the file.
  EXPECT_FALSE(f.Create(testenv::TestDir() + "/missing/out.mp4", error));
  EXPECT_EQ(error, "The folder \"" + testenv::TestDir() + "/missing\" does not exist.");
}

// ---- reading a video back --------------------------------------------------------------------

struct TVideoInfo {
  // Stays false until ReadVideo has come to its end, so the other fields count only when this is
  // true.
  bool Ok = false;
  QString VideoCodec, AudioCodec, Container;
  int Width = 0, Height = 0;
  int SampleRate = 0, Channels = 0;
  // DurationMs is what the container declares, the other two what each stream declares; a value
  // the file does not give is left at 0.
  double DurationMs = 0, VideoMs = 0, AudioMs = 0;
  std::vector<std::vector<uint8_t>> Frames;  // RGB24 in display order
};

// Collects container and stream facts first and decodes only on request, since decoding is the
// slow part and several tests need only the facts. A file without a video stream comes back with
// Ok false. If there are several streams of one kind, the last one is reported.
TVideoInfo ReadVideo(const QString& path, bool decodeFrames) {
  TVideoInfo info;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0) return info;
  // The guard owns nothing on the heap: it holds the address of fmt, because avformat_close_input
  // takes a pointer to the pointer. It closes the input on every return below.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFmt(&fmt, avformat_close_input);
  if (avformat_find_stream_info(fmt, nullptr) < 0) return info;
  info.Container = QString::fromUtf8(fmt->iformat->name);
  // The container's duration is in microseconds, so 3000000 becomes 3000 ms. An unknown duration
  // is negative in FFmpeg and is turned into 0.
  info.DurationMs = fmt->duration > 0 ? double(fmt->duration) / 1000.0 : 0;
  int vi = -1;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    const AVCodecParameters* p = st->codecpar;
    // Stream durations count ticks of the stream's own time base: 38400 ticks of 1/12800 s are
    // 3000 ms.
    const double ms = st->duration > 0 ? double(st->duration) * av_q2d(st->time_base) * 1000.0 : 0;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      vi = int(i);
      info.VideoCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
      info.Width = p->width;
      info.Height = p->height;
      info.VideoMs = ms;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      info.AudioCodec = QString::fromUtf8(avcodec_get_name(p->codec_id));
      info.SampleRate = p->sample_rate;
      info.Channels = p->ch_layout.nb_channels;
      info.AudioMs = ms;
    }
  }
  if (vi < 0) return info;
  if (decodeFrames) {
    const AVCodecParameters* p = fmt->streams[vi]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(p->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(dec);
    avcodec_parameters_to_context(c, p);
    if (avcodec_open2(c, dec, nullptr) < 0) return info;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    // Empties the decoder after each packet. One packet may yield no frame or several, because the
    // decoder holds frames back to put them into display order; the loop ends when it wants more
    // input or has finished.
    auto take = [&] {
      while (avcodec_receive_frame(c, frame) == 0) {
        // The context is reused while size and format stay the same. Source and target sizes are
        // equal, so this converts the pixel format without scaling.
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        // Rows are packed without padding, three bytes a pixel; Psnr relies on that when it finds
        // pixel i at i * 3.
        std::vector<uint8_t> rgb(size_t(frame->width) * size_t(frame->height) * 3);
        uint8_t* dst[1] = {rgb.data()};
        const int stride[1] = {frame->width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        info.Frames.push_back(std::move(rgb));
      }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == vi) {
        avcodec_send_packet(c, pkt);
        take();
      }
      // Packets of the other streams are released here too, since the same AVPacket is filled
      // again by the next read.
      av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended. Without it the frames still held
    // back for reordering would be lost and the frame counts checked by the tests would come out
    // short.
    avcodec_send_packet(c, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
  }
  info.Ok = true;
  return info;
}

// Peak signal-to-noise ratio in decibels over the three colour channels; alpha is ignored. The 30
// dB asked for by the tests allows a mean squared error of 65025 / 1000 = 65, about 8 levels out
// of 255. A picture of another size scores 0 and so fails that limit.
double Psnr(const std::vector<uint8_t>& rgb, const TBitmap32& want) {
  double sum = 0;
  const size_t n = size_t(want.Width()) * size_t(want.Height());
  if (rgb.size() != n * 3) return 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = want.Bits()[i].argb;
    const int w[3] = {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
    for (int k = 0; k < 3; ++k) {
      const double d = double(rgb[i * 3 + size_t(k)]) - w[k];
      sum += d * d;
    }
  }
  const double mse = sum / double(n * 3);
  // Identical pictures would divide by zero, so they score a fixed 99.
  return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Frames that cannot be compared count as equal, which makes the "greater than" checks fail
  // instead of pass.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// ---- the program on a show the test makes -----------------------------------------------------

class ConverterProgram : public ::testing::Test {
 protected:
  // The fixture's project at the fixture's size and rate.
  TConvertOptions Options() const {
    // For the tests that call ConvertShow in this process; these pass the output path separately,
    // so Output stays unset.
    TConvertOptions o;
    o.Project = Project;
    o.Size = TPoint{kW, kH};
    o.Fps = kFps;
    return o;
  }
  // The size has the show's 16:9 proportion, so the picture fills it without bars. At 25 fps a
  // frame lasts exactly 40 ms, which keeps the frame numbers in the tests whole.
  static constexpr int kW = 320, kH = 180, kFps = 25;

  // Builds the show in the shared SlideShow(), saves it and loads it again, so that the picture
  // drawn here for comparison comes from the same project the converter reads.
  void SetUp() override {
    // The program the user runs is in English (the converter follows its stored language).
    TRegistry registry;
    ASSERT_TRUE(OpenProductKey(registry, RegistryProductName, MakerName));
    // What is stored is the language id, not the index used by ReloadLanguage, hence the
    // conversion.
    registry.WriteInteger("Language", LanguageIndexToLangId(0));
    // This setting outlives the test object, so TearDown has to clear it.
    SetDisplaySize(TPoint{1600, 1200});
    CreateFontManager();
    InitCaptionMacros();
    TSlideShow& show = SlideShow();
    // SlideShow() is one object for the whole process; whatever it held before is dropped first.
    show.NewProject();
    show.ScreenProportion = sp16_9;
    show.DefaultInterval = 1000;
    show.DefaultEffectInterval = 500;
    // Slide 0 pans and zooms, then crosses into slide 1 by transition 0; slide 1 stands still.
    for (int i = 0; i < 2; ++i) {
      auto slide = std::make_unique<TSlide>();
      auto image = std::make_unique<TImageObject>();
      image->FileName = Photo("p" + QString::number(i) + ".png", i);
      if (i == 0) {
        image->EffectsObject().IsDefault = false;
        image->EffectsObject().PanZoomEnabled = true;
        image->EffectsObject().PanValueX = 10;
        image->EffectsObject().ZoomValue = 20;
      }
      slide->AddObject(std::move(image));
      slide->SetEffectIndex(i == 0 ? 0 : 45);
      slide->EffectMask = -1;
      slide->Effect2Passes = false;
      // Slide 0 stands for 1000 ms and its transition takes the next 500, which puts slide 1 at
      // 1500 ms. The frame times picked in the tests (960, 1240, 1600 and 2000 ms) depend on these
      // two values.
      slide->TimeDelay = 1000;
      slide->EffectDelay = 500;
      show.AddSlide(std::move(slide), false);
    }
    auto track = std::make_unique<TSoundObject>();
    // Four seconds of a 440 Hz tone at half volume. It is longer than the show, so the sound has
    // to be cut at the show's end, and its 44100 Hz has to be converted to the 48000 Hz checked in
    // the MP4.
    track->Params.FileName = testenv::WriteFile("music.wav", fixtures::PcmWav(44100, 2, 44100 * 4, [](int64_t f, int) {
                                                  return 0.5 * std::sin(2 * M_PI * 440.0 * double(f) / 44100.0);
                                                }));
    track->Params.Duration = 4000;
    track->Params.CutBegin = 0;
    track->Params.CutEnd = 4000;
    show.Tracks.push_back(std::move(track));
    Project = testenv::TestDir() + "/show.vnp";
    ASSERT_TRUE(show.SaveToFile(Project));
    // The length the converter sees is the saved project's.
    ASSERT_EQ(show.LoadFromFile(Project), "");
    DurationMs = show.GetDurationShow(-1);
    // The tests look at the frame at 2000 ms, so a shorter show would make them read past the last
    // frame.
    ASSERT_GT(DurationMs, 2500);
  }
  void TearDown() override {
    SlideShow().NewProject();
    SetDisplaySize(std::nullopt);
  }

  // A picture with detail, so a wrong scale or place shows in the comparison.
  static QString Photo(const QString& name, int seed) {
    // 480 x 270 is 16:9 like the show. The seed changes both the ground and the tiles, so the two
    // slides differ everywhere and not only in places.
    TBitmap32 b = fixtures::Solid(480, 270, seed ? Color32(30, 160, 60) : Color32(40, 60, 200));
    for (int y = 0; y < 270; ++y)
      for (int x = 0; x < 480; ++x) {
        // Tiles of 60 x 45 pixels give a board of 8 x 6. The colour ramps stay within a byte: 200
        // + 40 = 240, 479 / 2 = 239 and 269 / 2 = 134.
        TColor32& p = b.Bits()[size_t(y) * 480 + size_t(x)];
        if (((x / 60) + (y / 45)) % 2) p = Color32(uint8_t(200 + seed * 40), uint8_t(x / 2), uint8_t(y / 2));
      }
    const QString path = testenv::TestDir() + "/" + name;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
    // function that returns one; the same holds for the wait in Run.
    EXPECT_TRUE(SaveBitmap32ToFile(b, path));
    return path;
  }

  // The program with the test's environment; offscreen unless a window is wanted.
  int Run(const QStringList& args, QString* err = nullptr, bool window = false, QString* out = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!window) env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(VARNETT_VNPTOVIDEO, args);
    EXPECT_TRUE(p.waitForFinished(240000));
    // Read only after the program has ended, when the output is complete; QProcess buffers it
    // during the wait, so a talkative run does not block on a full pipe.
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // A crash or a timeout becomes -1, which none of the expected exit codes (0, 1 or 2) can
    // match.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Hidden files are listed too, so a leftover working file would show up. Sorting by name gives
  // the fixed order the tests compare with; subfolders are not listed.
  QStringList FolderFiles() const { return QDir(testenv::TestDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  // Declared before the scope that points at it: members are destroyed in reverse order, so the
  // scope ends while the service still exists.
  TScriptedUiService ui;
  TUiServiceScope scope{&ui};
  QString Project;
  int DurationMs = 0;
};

TEST_F(ConverterProgram, Mp4MatchesThePlayer) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  // The context only proves that OpenGL works here; it is let go before the converter starts.
  made.reset();
  const QString out = testenv::TestDir() + "/show.mp4";
  QString err, printed;
  ASSERT_EQ(Run({Project, "--batch", "--output", out, "--size", "320x180", "--fps", "25"}, &err, false, &printed), 0)
      << err.toStdString();
  // Batch mode says where the video went, on its own line of the standard output.
  EXPECT_EQ(printed, out + "\n");
  const TVideoInfo v = ReadVideo(out, true);
  ASSERT_TRUE(v.Ok);
  // FFmpeg has one demuxer for this whole family of containers and reports all its names, so this
  // is what an MP4 file gives.
  EXPECT_EQ(v.Container, "mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(v.VideoCodec, "h264");
  EXPECT_EQ(v.AudioCodec, "aac");
  EXPECT_EQ(v.Width, kW);
  EXPECT_EQ(v.Height, kH);
  EXPECT_EQ(v.SampleRate, 48000);
  EXPECT_EQ(v.Channels, 2);
  // One frame, 40 ms, is the tolerance for every length below.
  const double frameMs = 1000.0 / kFps;
  EXPECT_NEAR(v.VideoMs, DurationMs, frameMs);
  EXPECT_NEAR(v.AudioMs, DurationMs, frameMs);
  EXPECT_NEAR(v.DurationMs, DurationMs, frameMs);
  // An ASSERT, as the checks below index into Frames. A show of 3000 ms would give 75.
  ASSERT_EQ(int64_t(v.Frames.size()), FrameCount(DurationMs, kFps));

  // Slide 1 stands still from 1500 ms to 3000 ms: at 2000 ms it is the compositor's picture.
  TBitmap32 still;
  ASSERT_TRUE(SlideShow().DrawSlide(still, SlideShow().GetSlide(1), kW, kH, false, true));
  // 2000 / 40 is frame 50, well inside the still part. The limit leaves room for what H.264
  // compression changes.
  EXPECT_GE(Psnr(v.Frames[size_t(2000 / frameMs)], still), 30.0);
  // Halfway through the transition (1000 .. 1500 ms) the frame is neither slide.
  const auto& before = v.Frames[size_t(960 / frameMs)];
  // 1240 / 40 is frame 31, 240 ms into the 500 ms transition; its neighbours in the comparison are
  // frame 24, the last one before 1000 ms, and frame 40.
  const auto& middle = v.Frames[size_t(1240 / frameMs)];
  const auto& after = v.Frames[size_t(1600 / frameMs)];
  EXPECT_GT(MeanDifference(middle, before), 8.0);
  EXPECT_GT(MeanDifference(middle, after), 8.0);
  // The pan and zoom moves slide 0 between its first and last frames.
  EXPECT_GT(MeanDifference(v.Frames[0], before), 2.0);
  EXPECT_EQ(FolderFiles(), QStringList({"music.wav", "p0.png", "p1.png", "show.mp4", "show.vnp"}));
}

// With a window: the progress window shows while it works, the file is written, and the box
// that says where it is stays open until the user (here: a stop request) closes it. Runs on a
// real display under xvfb-run (label gl-window) and offscreen in the ordinary run.
TEST_F(ConverterProgram, WindowShowsProgressWritesAndSaysSo) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  const QString out = testenv::TestDir() + "/window.mp4";
  QProcess p;
  // The platform is deliberately inherited here and not forced to offscreen, so the same test
  // serves both kinds of run.
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(VARNETT_VNPTOVIDEO, {Project, "--output", out, "--size", "320x180"});
  ASSERT_TRUE(p.waitForStarted());
  // The finished file appears under its name only once complete.
  while (!QFileInfo::exists(out) && p.state() == QProcess::Running) p.waitForFinished(100);
  ASSERT_TRUE(QFileInfo::exists(out)) << p.readAllStandardError().toStdString();
  // The result box is up: the program waits for the user rather than vanishing.
  EXPECT_FALSE(p.waitForFinished(1500));
  ASSERT_EQ(p.state(), QProcess::Running);
  // The video is already complete, so the signal only closes the box and the exit code is 0; the
  // same signal during a render gives 2, as SigtermCancelsAndKeepsTheOlderFile checks.
  kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const TVideoInfo v = ReadVideo(out, false);
  ASSERT_TRUE(v.Ok);
  EXPECT_EQ(v.VideoCodec, "h264");
  // No --fps was given, so the tolerance is one frame at the default rate of 30.
  EXPECT_NEAR(v.DurationMs, DurationMs, 1000.0 / 30);
}

// --help and a wrong command line need no display: with none to be had, the usage still comes,
// on standard output for --help (exit 0), on standard error with the fault otherwise (exit 2).
TEST(ConverterCommandLine, UsageAndWrongArgumentsNeedNoWindow) {
  struct TCase {
    QStringList Args;
    int Exit;
    bool UsageOnStdout;
    const char* Error;
  };
  // The third row shows that --help wins over a faulty option, even one that comes with it on the
  // same line.
  const TCase Cases[] = {
      {{"--help"}, 0, true, ""},
      {{"-h"}, 0, true, ""},
      {{"/p/a.vnp", "--batch", "--help", "--loud"}, 0, true, ""},
      {{"/p/a.vnp", "--batch", "--loud"}, 2, false, "vnptovideo: Unknown option \"--loud\"."},
      {{"--batch"}, 2, false, "vnptovideo: No project file given."},
      {{"/p/a.vnp", "--batch", "--fps", "0"}, 2, false, "vnptovideo: --fps wants a whole number from 1 to 240: \"0\"."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A window would need this display, which does not exist: the program would abort.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", ":987654");
    // Takes away the Wayland session as well, so no display of the machine running the test is
    // left to the program.
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(VARNETT_VNPTOVIDEO, C.Args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // An abort for want of a display is a crash exit, so it is caught here, before the exit code
    // is looked at.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), C.Exit) << err.toStdString();
    const QString usage = ConvertUsage();
    ASSERT_TRUE(usage.startsWith("Usage: vnptovideo PROJECT [dvd] [options]\n"));
    if (C.UsageOnStdout) {
      EXPECT_EQ(out, usage);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(out, "");
      // The fault comes first, then an empty line, then the same usage text that --help prints.
      EXPECT_EQ(err, QString::fromUtf8(C.Error) + "\n\n" + usage);
    }
  }
}

// The converter speaks the language the user chose in the program, in batch mode too.
TEST_F(ConverterProgram, BatchErrorsSpeakTheStoredLanguage) {
  TRegistry registry;
  ASSERT_TRUE(OpenProductKey(registry, RegistryProductName, MakerName));
  // Replaces the English that SetUp stored. It has to be written before the program starts, since
  // the program takes its language from there.
  registry.WriteInteger("Language", LanguageIndexToLangId(2));
  QString err;
  // Exit code 1 means the conversion failed; 2 is kept for a wrong command line and for a cancel.
  EXPECT_EQ(Run({"/nowhere/gone.vnp", "--batch"}, &err), 1);
  EXPECT_TRUE(err.endsWith(QString::fromUtf8("vnptovideo: Das Projekt „/nowhere/gone.vnp“ existiert nicht.\n")))
      << err.toStdString();
}

TEST_F(ConverterProgram, DvdIsMpeg2AndAc3At720x576) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  QString err;
  ASSERT_EQ(Run({Project, "dvd", "--batch"}, &err), 0) << err.toStdString();
  // No output was named, so the file lands beside the project with the name DefaultOutputFile
  // gives: show.vnp becomes show.mpg.
  const TVideoInfo v = ReadVideo(testenv::TestDir() + "/show.mpg", false);
  ASSERT_TRUE(v.Ok);
  EXPECT_EQ(v.VideoCodec, "mpeg2video");
  EXPECT_EQ(v.AudioCodec, "ac3");
  EXPECT_EQ(v.Width, 720);
  EXPECT_EQ(v.Height, 576);
  // Two frames of 40 ms at the 25 fps of DVD.
  EXPECT_NEAR(v.DurationMs, DurationMs, 2 * 40.0);
}

TEST_F(ConverterProgram, UnknownEncoderFailsBeforeWriting) {
  QString err;
  EXPECT_EQ(Run({Project, "--batch", "--video-codec", "nosuchcodec"}, &err), 1);
  EXPECT_TRUE(err.contains("The video encoder \"nosuchcodec\" is not available.")) << err.toStdString();
  // Neither a video nor a working file may be left when the encoder is refused.
  EXPECT_EQ(FolderFiles(), QStringList({"music.wav", "p0.png", "p1.png", "show.vnp"}));
}

TEST_F(ConverterProgram, WithoutItsSlideLoaderItFailsAndWritesNoVideo) {
  // The program alone in a folder of its own: no loader beside it.
  const QString alone = testenv::TestDir() + "/alone";
  ASSERT_TRUE(QDir().mkpath(alone));
  // The copy keeps the executable permission, so it can be started. Run is of no use here because
  // it starts the program from its usual place.
  ASSERT_TRUE(QFile::copy(VARNETT_VNPTOVIDEO, alone + "/vnptovideo"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  const QString video = testenv::TestDir() + "/alone.mp4";
  p.start(alone + "/vnptovideo", {Project, "--batch", "--output", video});
  ASSERT_TRUE(p.waitForFinished(240000));
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
  // The path in the message shows that the loader is looked for beside the running program and
  // nowhere else.
  EXPECT_TRUE(err.contains("The slide loader \"" + alone + "/slideloader\" could not be started."))
      << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(video));
}

TEST_F(ConverterProgram, BrokenProjectAndUnwritableFolderAreClearErrors) {
  const QString broken = testenv::WriteFile("broken.vnp", "not a project");
  QString err;
  EXPECT_EQ(Run({broken, "--batch"}, &err), 1);
  // The loader's own message, in the stored language (English).
  {
    // The language file is loaded in this process only to get the expected wording; the block ends
    // the changed program folder together with it.
    const testenv::ProgramFolderAt program(testenv::SourceDir() + "/data/");
    ReloadLanguage(0);
    // An EXPECT, so that the built-in texts are restored even when the message is wrong.
    EXPECT_TRUE(err.contains(MSG_BAD_PROJECT_FORMAT)) << err.toStdString();
    RestoreBuiltInTexts();
  }
  EXPECT_EQ(Run({Project, "--batch", "--output", testenv::TestDir() + "/no/such/folder/x.mp4"}, &err), 1);
  EXPECT_TRUE(err.contains("does not exist")) << err.toStdString();
  // A wrong command line fails before anything else, with the reason.
  EXPECT_EQ(Run({"--batch", "--fps", "fast"}, &err), 2);
  EXPECT_TRUE(err.contains("vnptovideo: --fps wants a whole number from 1 to 240: \"fast\".")) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(testenv::TestDir() + "/show.mp4"));
}

TEST_F(ConverterProgram, SigtermCancelsAndKeepsTheOlderFile) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  // The target exists beforehand with known content, so a half-written or replaced file would be
  // noticed.
  const QString out = testenv::WriteFile("show.mp4", "older");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  // A render long enough (720 frames of 1920 x 1080) that a loaded machine cannot finish it
  // between the first progress line and the signal.
  p.start(VARNETT_VNPTOVIDEO, {Project, "--batch", "--output", out, "--size", "1920x1080", "--fps", "240"});
  ASSERT_TRUE(p.waitForStarted());
  // Progress lines come once frames are made: stop it then.
  QByteArray seen;
  while (!seen.contains("% - ") && p.state() == QProcess::Running) {
    // Waits a second at most each round, so the loop keeps looking at the error output and notices
    // if the program has ended.
    p.waitForReadyRead(1000);
    seen += p.readAllStandardError();
  }
  // Had the program ended by itself, the signal would prove nothing about cancelling.
  ASSERT_EQ(p.state(), QProcess::Running) << seen.toStdString();
  kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 2) << (seen + p.readAllStandardError()).toStdString();
  EXPECT_EQ(testenv::ReadFile(out), "older");
  EXPECT_EQ(FolderFiles(), QStringList({"music.wav", "p0.png", "p1.png", "show.mp4", "show.vnp"}));
}

// A photo gone since the project was saved renders as the player shows it: the placeholder.
TEST_F(ConverterProgram, MissingPhotoRendersThePlayersPlaceholder) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  // Removed after SetUp saved the project and before it is loaded again, so the project still
  // names a picture that is gone.
  ASSERT_TRUE(QFile::remove(testenv::TestDir() + "/p1.png"));
  ASSERT_EQ(LoadConvertProject(Project), "");
  const TConvertOptions o = Options();
  QString error;
  const QString out = testenv::TestDir() + "/show.mp4";
  // Empty hooks: this run reports no progress and cannot be cancelled.
  ASSERT_EQ(ConvertShow(o, out, {}, error), crDone) << error.toStdString();
  const TVideoInfo v = ReadVideo(out, true);
  ASSERT_EQ(int64_t(v.Frames.size()), FrameCount(DurationMs, kFps));
  TBitmap32 placeholder;
  // Drawn from the shared show that LoadConvertProject has just filled, so both pictures come from
  // the same missing file.
  ASSERT_TRUE(SlideShow().DrawSlide(placeholder, SlideShow().GetSlide(1), kW, kH, false, true));
  EXPECT_GE(Psnr(v.Frames[size_t(2000 * kFps / 1000)], placeholder), 30.0);
  // The scripted service records message boxes; a missing photo must not raise one during a
  // conversion.
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ConverterProgram, CancelInProcessLeavesNoFile) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  ASSERT_EQ(LoadConvertProject(Project), "");
  const TConvertOptions o = Options();
  int64_t progress = 0;
  TConvertHooks hooks;
  // The two hooks work together through progress: this one records the frames done, and Cancelled
  // turns true once ten are reported.
  hooks.OnProgress = [&](int64_t done, int64_t total) {
    progress = done;
    EXPECT_EQ(total, FrameCount(DurationMs, kFps));
  };
  hooks.Cancelled = [&] { return progress >= 10; };
  QString error;
  const QString out = testenv::TestDir() + "/show.mp4";
  EXPECT_EQ(ConvertShow(o, out, hooks, error), crCancelled);
  // Exactly ten, so the converter has to ask before each further frame and not only now and then.
  EXPECT_EQ(progress, 10);
  EXPECT_EQ(FolderFiles(), QStringList({"music.wav", "p0.png", "p1.png", "show.vnp"}));
  // The project is only read.
  EXPECT_EQ(ConvertShow(o, Project, hooks, error), crError);
  // progress is still 10, so Cancelled would say yes at once; getting crError shows that the
  // project's own path is refused before any cancel is asked about.
  EXPECT_EQ(error, CONVERTER_OWN_PROJECT);
}

// The drawing ends well before the encoder has written every frame: a cancel that comes after the
// last frame is drawn (while the queue drains, or while the encoder flushes) keeps the older file.
TEST_F(ConverterProgram, CancelAfterTheLastFrameIsDrawnKeepsTheOlderFile) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  made.reset();
  ASSERT_EQ(LoadConvertProject(Project), "");
  const TConvertOptions o = Options();
  const int64_t frames = FrameCount(DurationMs, kFps);
  // With 75 frames, the first round cancels on question 76 and the second on question 77, so two
  // different moments after the drawing are covered.
  for (const int64_t late : {int64_t(1), int64_t(2)}) {
    SCOPED_TRACE(late);
    const QString out = testenv::WriteFile("show.mp4", "older");
    // Both counters start again in each round, as the cancel point is counted from the first
    // question.
    int64_t asked = 0, drawn = 0;
    TConvertHooks hooks;
    hooks.OnProgress = [&](int64_t done, int64_t) { drawn = done; };
    // Asked once a frame while drawing; the cancel comes on the late-th question after that.
    hooks.Cancelled = [&] { return ++asked > frames + late - 1; };
    QString error;
    EXPECT_EQ(ConvertShow(o, out, hooks, error), crCancelled) << error.toStdString();
    // All frames were drawn, so the cancel did come after the drawing and not during it.
    EXPECT_EQ(drawn, frames);
    EXPECT_EQ(testenv::ReadFile(out), "older");
    EXPECT_EQ(FolderFiles(), QStringList({"music.wav", "p0.png", "p1.png", "show.mp4", "show.vnp"}));
  }
}

}  // namespace
