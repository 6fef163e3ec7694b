// The main road through the program, headless: an empty start, photos and music in, a
// transition, a save, a new project, the saved one back from the recent list, and a video of it
// made by the converter program and read back.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

extern "C" {
#include <libavformat/avformat.h>
}

#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "app/program/ProgramEditors.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "show/SlideShow.h"
#include "show/Transitions.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/WavFixture.h"

namespace {

struct TStreams {
  bool Video = false, Audio = false;
  double VideoMs = 0;
};

// What FFmpeg finds in a video file.
TStreams ProbeVideo(const QString& File) {
  TStreams S;
  AVFormatContext* Fmt = nullptr;
  if (avformat_open_input(&Fmt, File.toUtf8().constData(), nullptr, nullptr) < 0) return S;
  if (avformat_find_stream_info(Fmt, nullptr) >= 0) {
    for (unsigned i = 0; i < Fmt->nb_streams; ++i) {
      const AVMediaType Type = Fmt->streams[i]->codecpar->codec_type;
      const AVStream* St = Fmt->streams[i];
      if (Type == AVMEDIA_TYPE_VIDEO && St->duration > 0)
        S.VideoMs = double(St->duration) * av_q2d(St->time_base) * 1000.0;
      S.Video = S.Video || Type == AVMEDIA_TYPE_VIDEO;
      S.Audio = S.Audio || Type == AVMEDIA_TYPE_AUDIO;
    }
  }
  avformat_close_input(&Fmt);
  return S;
}

void Drop(TMainForm& Form, const QStringList& Files) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Data.setUrls(Urls);
  ASSERT_TRUE(Form.HandleDroppedFiles(Data));
}

}  // namespace

TEST(MainRoad, FromPhotosToVideo) {
  TGlScope Gl(TGlChoice::Egl);
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  QElapsedTimer Took;
  Took.start();
  RecentProjects().clear();
  TProgramOptions Options;
  Options.Factory = OpenGLPlayerFactory();
  Options.Wire = [](TMainForm& Form) { Form.EditorFactory = CreateProgramEditorFactory(); };
  TProgramHarness H(std::move(Options));
  H.FirstActivation();
  H.Form->InitApp();
  TMainForm& Form = *H.Form;
  ASSERT_NE(Form.EditorFactory, nullptr);

  // Three photos and a song, dropped onto the window.
  QStringList Photos;
  for (int i = 0; i < 3; ++i)
    Photos << fixtures::WritePhoto(QStringLiteral("photo%1.png").arg(i), QColor(70 * i, 120, 200 - 50 * i));
  const QString Song = testenv::WriteFile(
      QStringLiteral("song.wav"),
      fixtures::PcmWav(44100, 2, 44100 * 30, [](int64_t f, int) { return (f % 100) / 100.0 - 0.5; }));
  H.AudioScope.Audio->AddFile(Song, 30000);
  Drop(Form, Photos);
  Drop(Form, {Song});
  ASSERT_EQ(SlideShow().CountSlides(), 3);
  ASSERT_EQ(SlideShow().CountTracks(), 1);

  // Slide 2 takes the fourth plain transition by a gallery double click.
  Form.LoadTransitionGalleries(true, false, false);
  Form.TimeLineWidget()->SelectFrame(1, false);
  Form.EffectBrowser(0)->Select(3);
  Form.EffectBrowserDblClick(0);
  const TTransitionChoice Chosen = SlideShow().GetSlide(1)->TransitionChoice();

  // Saved through the dialog, a new project, then the saved one again from the recent list.
  const QString Project = testenv::TestDir() + QStringLiteral("/Holiday.vnp");
  H.Ui.QueueSave(Project);
  Form.ItemSaveProjectClick();
  ASSERT_TRUE(QFile::exists(Project));
  Form.ItemNewProjectClick();
  ASSERT_EQ(SlideShow().CountSlides(), 0);
  Form.UpdateRecentProjectsMenu();
  QAction* Recent = Form.findChild<QAction*>(QStringLiteral("OldProjectItem1"));
  ASSERT_NE(Recent, nullptr);
  Recent->trigger();
  ASSERT_EQ(SlideShow().CountSlides(), 3);
  EXPECT_EQ(SlideShow().GetSlide(1)->TransitionChoice(), Chosen);
  ASSERT_EQ(SlideShow().CountTracks(), 1);
  const int ShowMs = SlideShow().GetDurationShow(-1);

  // The video: the converter as the window starts it, run here in batch mode.
  Form.ConverterFile = QStringLiteral(VARNETT_VNPTOVIDEO);
  H.Ui.Clear();
  Form.UpdateNavigationButtons();
  Form.ItemSaveVideoClick();
  const auto Starts = H.Ui.CallsOf(TUiCallKind::StartProgram);
  ASSERT_EQ(Starts.size(), 1u);
  EXPECT_EQ(Starts[0].Args, QStringList{Project});
  const QString Video = testenv::TestDir() + QStringLiteral("/Holiday.mp4");
  QProcess Converter;
  Converter.setWorkingDirectory(Starts[0].Folder);
  Converter.start(Starts[0].Text,
                  Starts[0].Args + QStringList{QStringLiteral("--batch"), QStringLiteral("--output"), Video});
  ASSERT_TRUE(Converter.waitForFinished(400000));
  ASSERT_EQ(Converter.exitCode(), 0) << Converter.readAllStandardError().toStdString();

  const TStreams S = ProbeVideo(Video);
  EXPECT_TRUE(S.Video);
  EXPECT_TRUE(S.Audio);
  // Within one frame at the converter's 30 frames a second.
  EXPECT_NEAR(S.VideoMs, ShowMs, 1000.0 / 30);
  std::printf("main road: %lld ms, show %d ms, video %.0f ms\n", static_cast<long long>(Took.elapsed()), ShowMs,
              S.VideoMs);
}
