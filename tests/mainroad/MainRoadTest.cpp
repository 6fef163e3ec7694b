// The main road through the program, headless: an empty start, a folder browsed in the tree,
// three photos dragged from the browser onto the storyboard and a song dropped on the window, a
// transition by a gallery double click, a title slide from the Title slides tab, a theme, a
// save, a new project, the saved one back from the recent list, and a video of it made by the
// converter program and read back: its streams, its length and what its pictures show.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "app/CommandState.h"
#include "app/FrameStart.h"
#include "app/MainForm.h"
#include "app/RecentProjects.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "app/TransitionGalleries.h"
#include "app/program/ProgramEditors.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "platform/core/AppPaths.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "show/Transitions.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/Spin.h"
#include "tests/support/StoryboardLook.h"
#include "tests/support/TemplateFiles.h"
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

// The first picture of the video at or after Ms, as RGB; null when there is none.
QImage FrameAt(const QString& File, double Ms) {
  QImage Picture;
  AVFormatContext* Fmt = nullptr;
  if (avformat_open_input(&Fmt, File.toUtf8().constData(), nullptr, nullptr) < 0) return Picture;
  const int Vi = avformat_find_stream_info(Fmt, nullptr) >= 0
                     ? av_find_best_stream(Fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                     : -1;
  const AVCodec* Dec = Vi >= 0 ? avcodec_find_decoder(Fmt->streams[Vi]->codecpar->codec_id) : nullptr;
  AVCodecContext* C = Dec ? avcodec_alloc_context3(Dec) : nullptr;
  if (C && avcodec_parameters_to_context(C, Fmt->streams[Vi]->codecpar) >= 0 && avcodec_open2(C, Dec, nullptr) >= 0) {
    const AVRational Tb = Fmt->streams[Vi]->time_base;
    AVPacket* Pkt = av_packet_alloc();
    AVFrame* Frame = av_frame_alloc();
    const auto Take = [&] {
      while (Picture.isNull() && avcodec_receive_frame(C, Frame) == 0) {
        if (double(Frame->best_effort_timestamp) * av_q2d(Tb) * 1000.0 < Ms) continue;
        SwsContext* Sws = sws_getContext(Frame->width, Frame->height, AVPixelFormat(Frame->format), Frame->width,
                                         Frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        Picture = QImage(Frame->width, Frame->height, QImage::Format_RGB888);
        uint8_t* Dst[1] = {Picture.bits()};
        const int Stride[1] = {int(Picture.bytesPerLine())};
        sws_scale(Sws, Frame->data, Frame->linesize, 0, Frame->height, Dst, Stride);
        sws_freeContext(Sws);
      }
    };
    while (Picture.isNull() && av_read_frame(Fmt, Pkt) >= 0) {
      if (Pkt->stream_index == Vi && avcodec_send_packet(C, Pkt) >= 0) Take();
      av_packet_unref(Pkt);
    }
    if (Picture.isNull() && avcodec_send_packet(C, nullptr) >= 0) Take();
    av_frame_free(&Frame);
    av_packet_free(&Pkt);
  }
  avcodec_free_context(&C);
  avformat_close_input(&Fmt);
  return Picture;
}

const QString kTitle = QStringLiteral("Our trip");

// A shipped title-slide template (a coloured background and one caption) and a theme frame
// that allows every transition, both in the program folder before the window starts.
void WriteProgramFolder() {
  ASSERT_TRUE(fixtures::WriteTitleTemplate(
      testenv::TestDir() + QStringLiteral("/program/Templates/1. Trips/") + kTitle, kTitle,
      QStringLiteral("<Enabled>-1</Enabled><TimeInterval>4000</TimeInterval><EffectInterval>-1</EffectInterval>"
                     "<CountObjects>2</CountObjects><Object0><Type>1</Type><FillStyle>0</FillStyle><FillColor1>"
                     "8388608</FillColor1></Object0><Object1><Type>4</Type><L>200</L><T>400</T><W>1200</W><H>120</H>"
                     "<Text>%1</Text><FontName>Arial</FontName><Bold>-1</Bold><AlignH>2</AlignH><Bkgnd>0</Bkgnd>"
                     "<Color1>4294967295</Color1><Color2>4294967295</Color2></Object1>")
          .arg(kTitle)));

  // The frame: a gold border 20 pixels wide.
  ASSERT_TRUE(fixtures::WriteFrameTheme(testenv::TestDir() + QStringLiteral("/program/Themes/Classic"),
                                        QStringLiteral("Gold"), QColor(200, 170, 40)));
}

// The centre of a gallery item in its viewport's coordinates.
QPoint ItemCentre(TThumbGrid& Grid, int Index) {
  return Grid.ThumbRect(Index).center() - QPoint(0, Grid.ScrollOffset());
}

// A storyboard point in a gallery viewport's coordinates.
QPoint OverStoryboard(TThumbGrid& Grid, TTimeLine& Storyboard, QPoint InStoryboard) {
  return Grid.viewport()->mapFromGlobal(Storyboard.mapToGlobal(InStoryboard));
}

// Presses item Pressed, moves past the drag threshold, then onto Target and releases there.
void DragItem(TThumbGrid& Grid, int Pressed, QPoint Target) {
  const QPoint From = ItemCentre(Grid, Pressed);
  mouse::Press(Grid.viewport(), From.x(), From.y());
  mouse::Move(Grid.viewport(), From.x() + 10, From.y() + 10, Qt::LeftButton);
  mouse::Move(Grid.viewport(), Target.x(), Target.y(), Qt::LeftButton);
  mouse::Release(Grid.viewport(), Target.x(), Target.y());
  QApplication::processEvents();
}

// Every picture of the browser has its thumbnail and no worker is busy.
bool ThumbnailsDone(TMainForm& Form) {
  TThumbGrid& Grid = *Form.ImageBrowser();
  for (int i = 0; i < Grid.Count(); ++i)
    if (Grid.Item(i)->Tag == kBrowserPictureTag && Grid.Item(i)->Picture.isNull()) return false;
  return Form.ThreadPreview()->InFlight() == 0;
}

// Runs a menu command as the user would: only while the window has it enabled.
void Trigger(TMainForm& Form, const char* Name) {
  Form.UpdateNavigationButtons();
  QAction* A = Form.findChild<QAction*>(QString::fromLatin1(Name));
  ASSERT_TRUE(A && A->isEnabled()) << Name;
  A->trigger();
  QApplication::processEvents();
}

const TTextObject* Caption(const TSlide& Slide) { return Slide.ObjectAs<TTextObject>(Slide.FindObject(otText)); }

}  // namespace

TEST(MainRoad, FromAFolderToVideo) {
  TGlScope Gl(TGlChoice::Egl);
  VARNETT_GL_CONTEXT_OR_SKIP(Context);
  QElapsedTimer Took;
  Took.start();
  RecentProjects().clear();
  TProgramOptions Options;
  Options.Factory = OpenGLPlayerFactory();
  Options.Wire = InstallProgramEditors;
  const QString Data = ProgramFolder();
  TProgramHarness H(std::move(Options), [&] {
    storyboardlook::LinkProgramData(Data);
    WriteProgramFolder();
  });
  H.FirstActivation();
  H.Form->InitApp();
  TMainForm& Form = *H.Form;
  ASSERT_NE(Form.EditorFactory, nullptr);
  // An empty start: nothing recent, no slide, the start page in front of the workspace; its
  // new-project button opens the workspace.
  EXPECT_TRUE(RecentProjects().isEmpty());
  ASSERT_EQ(SlideShow().CountSlides(), 0);
  ASSERT_TRUE(Form.FrameStart() && Form.FrameStart()->isVisible());
  auto* NewProject = Form.FrameStart()->findChild<QPushButton*>(QStringLiteral("ButtonNewProject"));
  ASSERT_NE(NewProject, nullptr);
  NewProject->click();
  ASSERT_FALSE(Form.FrameStart()->isVisible());
  ASSERT_TRUE(Form.findChild<QWidget*>(QStringLiteral("MainPanel"))->isVisible());

  // The folder: three photos and a song, browsed in the Photos tab's tree.
  const QString Album = testenv::TestDir() + QStringLiteral("/album");
  QDir().mkpath(Album);
  QStringList Photos;
  for (int i = 0; i < 3; ++i)
    Photos << fixtures::WritePhoto(QStringLiteral("album/photo%1.png").arg(i), QColor(70 * i, 120, 200 - 50 * i),
                                   QSize(320, 240));
  const QString Song = testenv::WriteFile(
      QStringLiteral("album/song.wav"),
      fixtures::PcmWav(44100, 2, 44100 * 30, [](int64_t f, int) { return (f % 100) / 100.0 - 0.5; }));
  H.AudioScope.Audio->AddFile(Song, 30000);
  Form.SetActivePage(0);
  ASSERT_TRUE(Form.ShellTreeView1()->SetCurrentPath(Album));
  ASSERT_EQ(Form.BrowserFolder(), Album + QLatin1Char('/'));
  TThumbGrid& Browser = *Form.ImageBrowser();
  // The parent item and the three photos; the song is no picture.
  ASSERT_EQ(Browser.Count(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Browser.Item(i + 1)->Caption, QStringLiteral("photo%1.png").arg(i));
  ASSERT_TRUE(fixtures::SpinUntil([&] { return ThumbnailsDone(Form); }, 60000));

  // The three photos selected with Ctrl and dragged together onto the empty storyboard.
  TTimeLine& Storyboard = *Form.TimeLineWidget();
  for (int i = 1; i <= 3; ++i) {
    const QPoint P = ItemCentre(Browser, i);
    mouse::Send(Browser.viewport(), QEvent::MouseButtonPress, P.x(), P.y(), Qt::LeftButton, Qt::LeftButton,
                i == 1 ? Qt::NoModifier : Qt::ControlModifier);
    mouse::Release(Browser.viewport(), P.x(), P.y());
  }
  ASSERT_EQ(Browser.SelectedCount(), 3);
  DragItem(Browser, 2, OverStoryboard(Browser, Storyboard, QPoint(Storyboard.width() / 2, Storyboard.height() / 2)));
  ASSERT_EQ(SlideShow().CountSlides(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SlideShow().GetSlide(i)->Name, QStringLiteral("photo%1.png").arg(i));
  ASSERT_TRUE(mouse::DropFiles(Form, {Song}));
  ASSERT_EQ(SlideShow().CountTracks(), 1);

  // Slide 2 takes the fourth plain transition by a double click in the Transitions tab.
  Form.SetActivePage(1);
  Storyboard.SelectFrame(1, false);
  TThumbGrid& Transitions = *Form.EffectBrowser(0);
  ASSERT_GT(Transitions.Count(), 3);
  const QPoint T = ItemCentre(Transitions, 3);
  mouse::Press(Transitions.viewport(), T.x(), T.y());
  mouse::Release(Transitions.viewport(), T.x(), T.y());
  mouse::DoubleClick(Transitions.viewport(), T.x(), T.y());
  mouse::Release(Transitions.viewport(), T.x(), T.y());
  const TTransitionChoice Chosen = SlideShow().GetSlide(1)->TransitionChoice();
  EXPECT_EQ(Chosen, GalleryItemChoice(0, 3));

  // The title slide, dragged from the Title slides tab to before the first cell.
  Form.SetActivePage(2);
  ASSERT_TRUE(Form.findChild<QPushButton*>(QStringLiteral("ButtonSavers1")));
  Form.findChild<QPushButton*>(QStringLiteral("ButtonSavers1"))->click();
  TThumbGrid& Titles = *Form.findChild<TThumbGrid*>(QStringLiteral("BrowserTemplates"));
  ASSERT_EQ(Titles.Count(), 1);
  EXPECT_EQ(Titles.Item(0)->Caption, kTitle);
  // The strip shows its last cells after the photos came in: scrolled back to its start first.
  Storyboard.SetScrollPosition(0);
  ASSERT_EQ(Storyboard.StoryBoard()->Geometry().FirstVisible(), 0);
  const int FirstCell = std::max(1, Storyboard.StoryBoard()->Geometry().CellLeft(0) + 8);
  DragItem(Titles, 0, OverStoryboard(Titles, Storyboard, QPoint(FirstCell, Storyboard.height() / 2)));
  ASSERT_EQ(SlideShow().CountSlides(), 4);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, kTitle);

  // The theme, picked in the Decoration tab and applied to the whole show.
  Form.SetActivePage(3);
  TThumbGrid& Themes = *Form.ThemesBrowser();
  ASSERT_EQ(Themes.Count(), 1);
  const QString Theme = Themes.FileOf(0);
  const QPoint Th = ItemCentre(Themes, 0);
  mouse::Press(Themes.viewport(), Th.x(), Th.y());
  mouse::Release(Themes.viewport(), Th.x(), Th.y());
  auto* Apply = Form.findChild<QPushButton*>(QStringLiteral("ApplyThemeButton"));
  ASSERT_TRUE(Apply && Apply->isEnabled());
  Apply->click();
  ASSERT_EQ(SlideShow().ThemeName(), Theme);
  // Allowing every transition, the theme keeps the chosen one.
  EXPECT_EQ(SlideShow().GetSlide(2)->TransitionChoice(), Chosen);

  // Saved through the dialog, a new project, then the saved one again from the recent list.
  const QString Project = testenv::TestDir() + QStringLiteral("/Holiday.vnp");
  H.Ui.QueueSave(Project);
  Trigger(Form, "ItemSaveProject");
  ASSERT_TRUE(QFile::exists(Project));
  Trigger(Form, "ItemNewProject");
  ASSERT_EQ(SlideShow().CountSlides(), 0);
  ASSERT_TRUE(SlideShow().ThemeName().isEmpty());
  Form.UpdateRecentProjectsMenu();
  QAction* Recent = Form.findChild<QAction*>(QStringLiteral("OldProjectItem1"));
  ASSERT_NE(Recent, nullptr);
  Recent->trigger();
  ASSERT_EQ(SlideShow().CountSlides(), 4);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, kTitle);
  ASSERT_NE(Caption(*SlideShow().GetSlide(0)), nullptr);
  EXPECT_EQ(Caption(*SlideShow().GetSlide(0))->Text, kTitle);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SlideShow().GetSlide(i + 1)->Name, QStringLiteral("photo%1.png").arg(i));
  EXPECT_EQ(SlideShow().GetSlide(2)->TransitionChoice(), Chosen);
  EXPECT_EQ(SlideShow().ThemeName(), Theme);
  ASSERT_EQ(SlideShow().CountTracks(), 1);
  EXPECT_EQ(SlideShow().GetTrack(0)->Params.FileName, Song);
  const int ShowMs = SlideShow().GetDurationShow(-1);

  // The storyboard of the reopened project as the window paints it: the skin's background, a
  // rim round every cell and the selection's round the selected one, a picture in every
  // transition part, the music bar; and the fourth plain transition's picture differs from the
  // others'.
  Storyboard.SelectFrame(1, false);
  Storyboard.SetScrollPosition(0);
  QApplication::processEvents();
  const QImage Strip = Storyboard.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (const QString& Fault : storyboardlook::Faults(Strip, Storyboard, true)) ADD_FAILURE() << Fault.toStdString();
  ASSERT_EQ(Storyboard.CurrentFrames().size(), 4u);
  const QImage Chosen2 = Strip.copy(storyboardlook::EffectArea(Storyboard.CurrentFrames()[2]));
  for (int i : {0, 1, 3}) {
    if (SlideShow().GetSlide(i)->TransitionChoice() == Chosen) continue;
    EXPECT_NE(Chosen2, Strip.copy(storyboardlook::EffectArea(Storyboard.CurrentFrames()[size_t(i)]))) << i;
  }

  // The video: the converter as the window starts it, run here in batch mode.
  Form.ConverterFile = QStringLiteral(VARNETT_VNPTOVIDEO);
  H.Ui.Clear();
  Trigger(Form, "ItemSaveVideo");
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
  // What the video shows: the title slide's background and caption, then the first photo, all
  // inside the theme's gold frame.
  const auto Near = [](QColor Got, QColor Want) {
    return std::abs(Got.red() - Want.red()) <= 40 && std::abs(Got.green() - Want.green()) <= 40 &&
           std::abs(Got.blue() - Want.blue()) <= 40;
  };
  const QColor Gold(200, 170, 40), Navy(0, 0, 128), White(255, 255, 255);
  const QImage Title = FrameAt(Video, 1000);
  ASSERT_FALSE(Title.isNull());
  const int W = Title.width(), Ht = Title.height();
  EXPECT_TRUE(Near(Title.pixelColor(W / 100, Ht / 2), Gold));
  EXPECT_TRUE(Near(Title.pixelColor(W / 2, Ht / 4), Navy));
  bool CaptionSeen = false;
  for (int x = 0; x < W && !CaptionSeen; ++x) CaptionSeen = Near(Title.pixelColor(x, Ht / 2), White);
  EXPECT_TRUE(CaptionSeen);
  const QImage Photo = FrameAt(Video, 8000);
  ASSERT_FALSE(Photo.isNull());
  EXPECT_TRUE(Near(Photo.pixelColor(W / 2, Ht / 2), QColor(0, 120, 200)));
  EXPECT_TRUE(Near(Photo.pixelColor(W / 100, Ht / 2), Gold));
  std::printf("main road: %lld ms, show %d ms, video %.0f ms\n", static_cast<long long>(Took.elapsed()), ShowMs,
              S.VideoMs);
}
