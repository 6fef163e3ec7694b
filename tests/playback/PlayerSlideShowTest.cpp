// The slideshow player on a manual clock: timing, slide change, the end of a show, pause, stop
// and click rules, per-slide transition settings, single-slide mode and the music plan, with a
// scripted loader client and a real audio player on the fake engine.
#include "playback/PlayerSlideShow.h"

#include "platform/gl/Gl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <deque>

#include "audio/BassPlayer.h"
#include "foundation/Texts.h"
#include "platform/core/Clock.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SystemTimer.h"
#include "playback/VexSlideShow.h"
#include "playback/transitions/Transition.h"
#include "show/SlideCompositor.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScriptedSlideSource.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

class TCountingInhibitor : public IScreenSaverInhibitor {
 public:
  explicit TCountingInhibitor(int& Inhibits, int& UnInhibits) : FIn(Inhibits), FOut(UnInhibits) {}
  void Inhibit() override { ++FIn; }
  void UnInhibit() override { ++FOut; }

 private:
  int& FIn;
  int& FOut;
};

uint32_t Argb(const TBitmap32& b) { return b.Empty() ? 0 : b.Pixel(0, 0).argb; }

TBitmap32 ScenePicture(int Request);

// Pixels of the frame shown that differ from the scene's picture, colour only.
int DifferingPixels(const QImage& shown, const TBitmap32& picture) {
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFFu) != (picture.Pixel(x, y).argb & 0xFFFFFFu)) ++differing;
  return differing;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<TFakeAudioEngine>();
    fake->AddFile("/m/a.mp3", 600000);
    fake->AddFile("/m/b.mp3", 600000);
    previousFactory = SetAudioEngineFactory(
        [this](const QString&) -> std::shared_ptr<TAudioEngine> { return NoEngine ? nullptr : fake; });
    SetUiService(&ui);
    list = CreateStandardTransitionList();
    surface = std::make_unique<TOpenGLPlayer>(clock);
    surface->SetSize(320, 240);
    show.DefaultInterval = 3000;
    show.DefaultEffectInterval = 1000;
  }
  void TearDown() override {
    player.reset();
    SetUiService(nullptr);
    SetAudioEngineFactory(previousFactory);
  }

  TSlide& AddSlide(int Time, int Effect, int EffectTime) {
    auto s = std::make_unique<TSlide>();
    s->SetEffectIndex(Effect);
    s->TimeDelay = Time;
    s->EffectDelay = EffectTime;
    s->EffectMask = -1;
    s->Effect2Passes = false;
    TSlide& ref = *s;
    show.AddSlide(std::move(s), false);
    return ref;
  }
  // Slides of 3 s with a 1 s transition, each a photo that zooms (the animated mode).
  void AddPanZoomSlides(int Count) {
    for (int i = 0; i < Count; ++i) {
      TSlide& s = AddSlide(3000, 0, 1000);
      auto photo = std::make_unique<TImageObject>();
      photo->EffectsObject().IsDefault = false;
      photo->EffectsObject().PanZoomEnabled = true;
      photo->EffectsObject().ZoomValue = 20;
      s.AddObject(std::move(photo));
    }
  }
  // Three such slides started in the preview, the loader sending ScenePicture's pictures.
  TPlayerSlideShow& StartScenes() {
    AddPanZoomSlides(3);
    TPlayerSlideShow& p = Make();
    source->Picture = ScenePicture;
    p.Start(true, -1, true);
    return p;
  }
  void AddTrack(const QString& File, int64_t Begin, int64_t End) {
    auto t = std::make_unique<TSoundObject>();
    t->Params.FileName = File;
    t->Params.CutBegin = Begin;
    t->Params.CutEnd = End;
    t->Params.Duration = 600000;
    show.Tracks.push_back(std::move(t));
  }
  TPlayerSlideShow& Make() {
    auto s = std::make_unique<TScriptedSource>();
    source = s.get();
    player = std::make_unique<TPlayerSlideShow>(clock, std::move(s),
                                                std::make_unique<TCountingInhibitor>(inhibits, uninhibits));
    player->Show = &show;
    player->Image32 = &image;
    player->ImageTE = surface.get();
    player->TransitionList = list.get();
    player->MaskTransition = static_cast<TBmpMaskTransition*>(list->Transitions(46));
    player->BassPlayer = &bass;
    player->OnProgress = [this](TPlayerSlideShow*) { ++progress; };
    player->OnEndShow = [this](TPlayerSlideShow*) { ++ends; };
    bass.OnEndPlaying = [this](TBassPlayer* p) { player->OnEndTrack(p); };
    if (!NoEngine) bass.Init();
    return *player;
  }
  // Ticks every 50 ms for Ms; a running transition is driven on the same clock.
  void Run(int Ms) {
    for (int t = 0; t < Ms; t += 50) {
      clock.Advance(50);
      surface->FrameTick();
      if (player->DurationTimer().Enabled() && !player->DurationTimer().Lock()) player->DurationTimerTick();
    }
  }

  TManualClock clock;
  std::shared_ptr<TFakeAudioEngine> fake;
  TAudioEngineFactory previousFactory;
  bool NoEngine = false;
  TScriptedUiService ui;
  std::unique_ptr<TTransitionList> list;
  std::unique_ptr<TOpenGLPlayer> surface;
  TSlideShow show;
  TRecordingImage image;
  TBassPlayer bass;
  TScriptedSource* source = nullptr;
  std::unique_ptr<TPlayerSlideShow> player;
  int progress = 0, ends = 0, inhibits = 0, uninhibits = 0;
};

TEST_F(PlayerTest, SmallShowInPreviewChangesOnTimeAndEndsOnce) {
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  TPlayerSlideShow& p = Make();
  p.Start(true, -1, true);
  ASSERT_TRUE(p.IsPlaying());
  EXPECT_EQ(source->Order, (std::vector<int>{0, 1}));
  EXPECT_EQ(source->From, 0);
  EXPECT_EQ(source->Width, 320);
  EXPECT_TRUE(source->Preview);
  // The view keeps the loader's picture; the surface gets it opaque.
  EXPECT_EQ(Argb(image.Picture), TScriptedSource::ColorOf(0) & 0x00FFFFFFu);
  EXPECT_EQ(Argb(surface->Picture()), TScriptedSource::ColorOf(0));
  EXPECT_EQ(p.ShowLength(), 8000);
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(inhibits, 1);

  Run(2950);
  EXPECT_EQ(p.CurrentSlideIndex(), 0);
  Run(50);  // 3000 ms: the change
  EXPECT_EQ(p.CurrentSlideIndex(), 1);
  EXPECT_EQ(p.StartOfSlide(), 4000);
  EXPECT_TRUE(surface->TransitionExecuting());
  EXPECT_EQ(Argb(image.Picture), TScriptedSource::ColorOf(1) & 0x00FFFFFFu);
  EXPECT_EQ(Argb(surface->Picture()), TScriptedSource::ColorOf(1));
  Run(1000);
  EXPECT_FALSE(surface->TransitionExecuting());
  // The second slide's display time counts from 4000.
  Run(2900);
  EXPECT_EQ(ends, 0);
  Run(200);
  EXPECT_EQ(p.CurrentSlideIndex(), 2);
  Run(1100);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(uninhibits, 1);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(PlayerTest, EndOutsidePreviewFollowsEventEndShow) {
  struct Case {
    TEventEndShow Event;
    int Answer;
    bool Asked, Playing;
    int Ends;
  };
  const Case cases[] = {
      {eesExit, 0, false, false, 1},
      {eesConfirmUser, IDNO, true, false, 1},
      {eesConfirmUser, IDYES, true, true, 0},
      {eesReplay, 0, false, true, 0},
  };
  AddSlide(1000, 0, 500);
  AddSlide(1000, 0, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Event) * 10 + c.Answer);
    show.EventEndShow = c.Event;
    ui.Clear();
    ends = 0;
    if (c.Answer) ui.QueueAnswer(c.Answer);
    TPlayerSlideShow& p = Make();
    p.Start(false, -1, true);
    Run(4000);
    EXPECT_EQ(ui.Messages().size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(ui.Messages()[0].Text, MSG_REPLAY_SHOW);
      EXPECT_EQ(ui.Messages()[0].Flags, MB_ICONQUESTION | MB_YESNO);
    }
    EXPECT_EQ(p.IsPlaying(), c.Playing);
    EXPECT_EQ(ends, c.Ends);
    if (c.Event == eesReplay) {
      // It wrapped to the first slide and goes on.
      EXPECT_LT(p.CurrentSlideIndex(), 2);
      Run(6000);
      EXPECT_TRUE(p.IsPlaying());
    }
  }
}

TEST_F(PlayerTest, TransitionSettingsPerSlide) {
  struct Case {
    int Effect, EffectTime, Mask;
    bool TwoPasses;
    int Index, Interval, EffectInterval, Milliseconds;
  };
  const Case cases[] = {
      {3, 1000, -1, false, 3, 3000, 1000, 1000},   {3, 1000, -1, true, 3, 3000, 1000, 500},
      {45, 1000, -1, false, 45, 4000, 0, 1000},    {3, 0, -1, false, 3, 3000, 1000, 1000},  // 0: the show's default
      {3, -1, -1, false, 3, 3000, 1000, 1000},                                              // -1: the show's default
      {99, 1000, -1, false, 45, 4000, 0, 1000},                                             // outside the list: none
      {46, 1000, 43, false, 46, 3000, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Effect);
    show.Slides.clear();
    show.DefaultEffectInterval = 1000;
    TSlide& s = AddSlide(3000, c.Effect, c.EffectTime);
    s.Effect2Passes = c.TwoPasses;
    s.EffectMask = c.Mask;
    TPlayerSlideShow& p = Make();
    p.Start(true, -1, false);
    EXPECT_EQ(p.CurrentEffectIndex(), c.Index);
    EXPECT_EQ(p.CurrentInterval(), c.Interval);
    EXPECT_EQ(p.CurrentEffectInterval(), c.EffectInterval);
    TTransition* t = list->Transitions(c.Index);
    EXPECT_EQ(t->Milliseconds, c.Milliseconds);
    EXPECT_EQ(t->PassSetting, c.TwoPasses ? psTwoPasses : psOnePass);
    if (c.Mask == 43) {
      EXPECT_EQ(t->Tag, 43);
      EXPECT_EQ(t->SmoothingLevel, 0);
    }
  }
  // A mask without its file: smoothing 5 and no mask.
  show.Slides.clear();
  TSlide& s = AddSlide(3000, 46, 1000);
  s.EffectMask = 4711;
  auto* mask = static_cast<TBmpMaskTransition*>(list->Transitions(46));
  mask->Mask = QImage(2, 2, QImage::Format_Grayscale8);
  Make().Start(true, -1, false);
  EXPECT_EQ(mask->SmoothingLevel, 5);
  EXPECT_TRUE(mask->Mask.isNull());
}

TEST_F(PlayerTest, EachSlideCarriesItsOwnTransitionIntoTheNext) {
  // Two mask pictures told apart by their grey.
  const QString folder = testenv::TestDir() + "/program/";
  testenv::ProgramFolderAt program(folder);
  for (const auto& [number, grey] : {std::pair{7, 40}, std::pair{12, 200}}) {
    QImage picture(64, 48, QImage::Format_Grayscale8);
    picture.fill(grey);
    ASSERT_TRUE(QDir().mkpath(folder + "Resources/Masks"));
    ASSERT_TRUE(picture.save(folder + "Resources/Masks/" + QString::number(number) + ".jpg"));
  }
  AddSlide(3000, 46, 1000).EffectMask = 7;
  AddSlide(3000, 46, 2000).EffectMask = 12;
  struct TRun {
    int Tag, Milliseconds, Grey;
    TTEPassSetting Passes;
  };
  std::vector<TRun> runs;
  auto* mask = static_cast<TBmpMaskTransition*>(list->Transitions(46));
  mask->OnBeforeTransition = [&](TTransition& t) {
    auto& m = static_cast<TBmpMaskTransition&>(t);
    runs.push_back({m.Tag, m.Milliseconds, m.Mask.isNull() ? -1 : qGray(m.Mask.pixel(0, 0)), m.PassSetting});
  };
  TPlayerSlideShow& p = Make();
  p.Start(true, -1, true);
  Run(3000);  // A to B
  ASSERT_EQ(p.CurrentSlideIndex(), 1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Tag, 7);
  EXPECT_EQ(runs[0].Milliseconds, 1000);
  EXPECT_NEAR(runs[0].Grey, 40, 3);
  EXPECT_EQ(runs[0].Passes, psOnePass);
  // B keeps its own time and its own transition.
  EXPECT_EQ(p.CurrentInterval(), 3000);
  EXPECT_EQ(p.CurrentEffectInterval(), 2000);
  EXPECT_EQ(p.StartOfSlide(), 4000);
  Run(1000);
  EXPECT_FALSE(surface->TransitionExecuting());  // A's 1000 ms, not B's 2000
  Run(2900);
  EXPECT_EQ(p.CurrentSlideIndex(), 1);  // B is shown its whole 3000 ms after A's transition
  Run(100);
  EXPECT_EQ(p.CurrentSlideIndex(), 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].Tag, 12);
  EXPECT_EQ(runs[1].Milliseconds, 2000);
  EXPECT_NEAR(runs[1].Grey, 200, 3);
  mask->OnBeforeTransition = nullptr;
}

TEST_F(PlayerTest, AnimatedNextSlideComesInWhileTheSlidePlaysNotAtTheChange) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  AddPanZoomSlides(3);
  ASSERT_TRUE(show.IsOpenGLMode());
  TPlayerSlideShow& p = Make();
  p.Start(true, -1, true);
  ASSERT_TRUE(surface->Init());
  EXPECT_EQ(source->Requests, 5);
  // A picture of the next slide taken in on one tick, uploaded on the next.
  Run(50);
  EXPECT_EQ(source->Requests, 6);
  EXPECT_EQ(p.NextSlidePicturesTaken(), 0);
  Run(50);
  EXPECT_EQ(source->Requests, 6);
  EXPECT_EQ(p.NextSlidePicturesTaken(), 1);
  Run(400);
  EXPECT_EQ(source->Requests, 10);
  EXPECT_EQ(p.NextSlidePicturesTaken(), 5);
  TVexSlideShow& gl = surface->OpenGL();
  ASSERT_EQ(gl.Textures().Count(), 10);
  std::vector<int> spare;
  for (int i = 5; i < 10; ++i) spare.push_back(gl.Textures()[i]->Id());
  Run(2450);
  EXPECT_EQ(p.CurrentSlideIndex(), 0);
  EXPECT_EQ(source->Requests, 10);
  Run(50);  // the change takes in nothing: the next scene is ready
  ASSERT_EQ(p.CurrentSlideIndex(), 1);
  EXPECT_TRUE(surface->TransitionExecuting());
  EXPECT_EQ(source->Requests, 10);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(gl.Textures()[i]->Id(), spare[size_t(i)]) << i;
    EXPECT_EQ(gl.Layers()[i]->Texture, gl.Textures()[i]) << i;
    EXPECT_EQ(gl.Textures()[i]->Size(), TPoint(4, 3)) << i;
  }
  EXPECT_EQ(gl.FrameCount(), 180);  // the whole display time: nothing was loaded at the change
  // The slide after it comes in while this one plays; the last has none after it.
  Run(1000);
  EXPECT_EQ(source->Requests, 15);
  Run(3000);
  EXPECT_EQ(p.CurrentSlideIndex(), 2);
  EXPECT_EQ(source->Requests, 15);
  Run(1000);
  EXPECT_EQ(source->Requests, 15);
  EXPECT_TRUE(ui.Messages().empty());
}

// Opaque pictures for an animated show: per slide a background of its own colour and a
// patterned photo; the end look, the captions and the theme frame empty.
TBitmap32 ScenePicture(int Request) {
  const int slide = Request / 5, layer = Request % 5;
  if (layer == 0) {
    TBitmap32 b(320, 240);
    b.Clear(Color32(uint8_t(40 * slide + 30), 60, uint8_t(200 - 50 * slide)));
    return b;
  }
  if (layer != 1) return TBitmap32();
  TBitmap32 b(240, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) b.SetPixel(x, y, Color32(uint8_t(x + 10 * slide), uint8_t(y), uint8_t(x ^ y)));
  return b;
}

TEST_F(PlayerTest, AnimatedChangeDrawsNoFrameAndRunsFromTheScreenToTheNextScenesFirstFrame) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TPlayerSlideShow& p = StartScenes();
  ASSERT_TRUE(surface->Init());
  // The presenter shows every frame until the slide's time is up, the last one past the motion.
  QImage shown;
  for (int t = 0; t < 2950; t += 50) {
    Run(50);
    surface->OpenGL().SetCurrentFrame(t * 60 / 1000);
    if (surface->PaintsScene()) shown = surface->RenderFrame(320, 240);
  }
  ASSERT_EQ(p.CurrentSlideIndex(), 0);
  surface->OpenGL().SetCurrentFrame(surface->OpenGL().FrameCount() + 1);
  shown = surface->RenderFrame(320, 240);
  ASSERT_FALSE(shown.isNull());
  const int drawnBefore = surface->OpenGL().FramesDrawn();
  Run(50);
  ASSERT_EQ(p.CurrentSlideIndex(), 1);
  ASSERT_TRUE(surface->TransitionExecuting());
  // No frame is drawn at the change: the old one is on screen, the new slide's first was drawn
  // on a tick before.
  EXPECT_EQ(surface->OpenGL().FramesDrawn() - drawnBefore, 0);
  // The transition starts from exactly what was on screen.
  const QImage first = surface->RenderFrame(320, 240);
  ASSERT_EQ(first.size(), shown.size());
  int differing = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      if ((first.pixel(x, y) & 0xFFFFFFu) != (shown.pixel(x, y) & 0xFFFFFFu)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_NE(shown.pixel(160, 120) & 0xFFFFFFu, 0u);  // the scene drew something to compare
  // And it ends on the new slide's first frame exactly as its scene draws it.
  const TBitmap32 target = surface->Picture();
  for (int t = 0; t < 2000 && surface->TransitionExecuting(); t += 50) Run(50);
  ASSERT_FALSE(surface->TransitionExecuting());
  ASSERT_TRUE(surface->PaintsScene());
  ASSERT_EQ(surface->OpenGL().CurrentFrame(), 0);
  const QImage scene = surface->RenderFrame(320, 240);
  ASSERT_EQ(scene.width(), target.Width());
  ASSERT_EQ(scene.height(), target.Height());
  EXPECT_EQ(DifferingPixels(scene, target), 0);
  EXPECT_NE(target.Pixel(160, 120).argb & 0xFFFFFFu, shown.pixel(160, 120) & 0xFFFFFFu);  // another slide
}

TEST_F(PlayerTest, NextScenesFirstFrameIsDrawnOnOneTickAndReadBackOnALaterOne) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TPlayerSlideShow& p = StartScenes();
  ASSERT_TRUE(surface->Init());
  TVexSlideShow& gl = surface->OpenGL();
  // Every tick before the change: whether it drew a frame, whether it read one back.
  struct TTick {
    int Drawn, Read;
  };
  std::vector<TTick> ticks;
  for (int t = 0; t < 2950; t += 50) {
    const int drawn = gl.FramesDrawn(), read = gl.FramesReadBack();
    Run(50);
    ticks.push_back({gl.FramesDrawn() - drawn, gl.FramesReadBack() - read});
  }
  ASSERT_EQ(p.CurrentSlideIndex(), 0);
  int drawing = -1, reading = -1;
  for (size_t i = 0; i < ticks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(ticks[i].Drawn > 0 && ticks[i].Read > 0);
    if (ticks[i].Drawn > 0) {
      EXPECT_EQ(drawing, -1);
      drawing = int(i);
    }
    if (ticks[i].Read > 0) {
      EXPECT_EQ(reading, -1);
      reading = int(i);
    }
  }
  ASSERT_GE(drawing, 0);
  EXPECT_EQ(reading, drawing + 1);
  EXPECT_FALSE(gl.FrameAsidePending());
  // The change uses it: it draws and reads back nothing of the new slide, and the transition
  // ends on the new scene's first frame as it draws it.
  surface->OpenGL().SetCurrentFrame(surface->OpenGL().FrameCount() + 1);
  ASSERT_FALSE(surface->RenderFrame(320, 240).isNull());
  const int drawn = gl.FramesDrawn(), read = gl.FramesReadBack();
  Run(50);
  ASSERT_EQ(p.CurrentSlideIndex(), 1);
  ASSERT_TRUE(surface->TransitionExecuting());
  EXPECT_EQ(gl.FramesDrawn() - drawn, 0);
  EXPECT_EQ(gl.FramesReadBack() - read, 1);  // the frame on screen, for the transition's start
  const TBitmap32 target = surface->Picture();
  for (int t = 0; t < 2000 && surface->TransitionExecuting(); t += 50) Run(50);
  ASSERT_TRUE(surface->PaintsScene());
  const QImage scene = surface->RenderFrame(320, 240);
  ASSERT_EQ(scene.width(), target.Width());
  ASSERT_EQ(scene.height(), target.Height());
  EXPECT_EQ(DifferingPixels(scene, target), 0);
}

TEST_F(PlayerTest, NextScenesFirstFrameStillDrawnAtTheChangeIsTakenThere) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  TPlayerSlideShow& p = StartScenes();
  ASSERT_TRUE(surface->Init());
  TVexSlideShow& gl = surface->OpenGL();
  // Ticks until the next scene's first frame is drawn aside and not yet read back.
  int t = 0;
  for (; t < 2950 && !gl.FrameAsidePending(); t += 50) Run(50);
  ASSERT_TRUE(gl.FrameAsidePending());
  // The slide's time is up by the next tick: the change takes the frame drawn aside.
  clock.Advance(3000);
  p.DurationTimerTick();
  ASSERT_EQ(p.CurrentSlideIndex(), 1);
  EXPECT_FALSE(gl.FrameAsidePending());
  const TBitmap32 target = surface->Picture();
  for (int i = 0; i < 40 && surface->TransitionExecuting(); ++i) Run(50);
  ASSERT_TRUE(surface->PaintsScene());
  const QImage scene = surface->RenderFrame(320, 240);
  ASSERT_EQ(scene.width(), target.Width());
  EXPECT_EQ(DifferingPixels(scene, target), 0);
  // Stopping forgets a frame drawn aside for a scene that will not come.
  p.Stop(false);
  p.Start(true, -1, true);
  for (int i = 0; i < 60 && !gl.FrameAsidePending(); ++i) Run(50);
  ASSERT_TRUE(gl.FrameAsidePending());
  p.Stop(false);
  EXPECT_FALSE(gl.FrameAsidePending());
}

TEST_F(PlayerTest, NextSlidesPicturesGoUpInBandsOfRowsAndArriveWhole) {
  VARNETT_GL_CONTEXT_OR_SKIP(made);
  AddPanZoomSlides(2);
  TPlayerSlideShow& p = Make();
  source->Picture = ScenePicture;
  EXPECT_EQ(p.UploadPixelsPerTick, 1920 * 360);
  p.UploadPixelsPerTick = 320 * 64;  // 64 rows of the background, 85 of the photo
  p.Start(true, -1, true);
  ASSERT_TRUE(surface->Init());
  TVexSlideShow& gl = surface->OpenGL();
  std::vector<int64_t> sent(10, 0);
  for (int i = 0; i < gl.Textures().Count(); ++i) sent[size_t(i)] = gl.Textures()[i]->RowsSent();
  int ticks = 0, mostPixels = 0;
  while (p.NextSlidePicturesTaken() < 5 && ticks < 40) {
    Run(50);
    ++ticks;
    int pixels = 0;
    for (int i = 0; i < gl.Textures().Count(); ++i) {
      pixels += int(gl.Textures()[i]->RowsSent() - sent[size_t(i)]) * gl.Textures()[i]->Size().X;
      sent[size_t(i)] = gl.Textures()[i]->RowsSent();
    }
    mostPixels = std::max(mostPixels, pixels);
  }
  ASSERT_EQ(p.NextSlidePicturesTaken(), 5);
  EXPECT_LE(mostPixels, 320 * 64);
  // Five take-ins, four bands of the background and three of the photo.
  EXPECT_EQ(ticks, 12);
  // Each texture holds its picture whole, inside the transparent margin.
  ASSERT_TRUE(gl.MakeCurrent());
  for (const int slot : {kLayerBackground, kLayerPhotoStart}) {
    SCOPED_TRACE(slot);
    const TBitmap32 want = ScenePicture(5 + slot);
    const int layer = slot == kLayerBackground ? 0 : 2;
    TVexSlideShowTexture& t = *gl.Textures()[5 + layer];
    ASSERT_EQ(t.Size(), TPoint(want.Width(), want.Height()));
    TBitmap32 got(t.TextureSize().X, t.TextureSize().Y);
    glBindTexture(GL_TEXTURE_2D, t.Id());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, t.PixelOrder(), GL_UNSIGNED_BYTE, got.Bits());
    int wrong = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x) {
        const bool inside = x >= 8 && y >= 8 && x < 8 + want.Width() && y < 8 + want.Height();
        const uint32_t expected = inside ? want.Pixel(x - 8, y - 8).argb : 0u;
        wrong += got.Pixel(x, y).argb != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
  // The change waits for nothing and shows them.
  Run(3000 - 50 * ticks);
  EXPECT_EQ(p.CurrentSlideIndex(), 1);
  EXPECT_EQ(source->Requests, 10);
}

TEST_F(PlayerTest, ZeroDisplayTimeIsTheDefault) {
  AddSlide(0, 0, 1000);
  AddSlide(0, 0, 1000);
  TPlayerSlideShow& p = Make();
  p.Start(true, -1, true);
  EXPECT_EQ(p.CurrentInterval(), 3000);
  Run(2950);
  EXPECT_EQ(p.CurrentSlideIndex(), 0);
}

TEST_F(PlayerTest, PauseStopAndClickRules) {
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  {
    // Preview: Pause stops and Stop tells the host the show ended.
    TPlayerSlideShow& p = Make();
    p.Start(true, -1, true);
    p.Pause();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(ends, 1);
  }
  {
    // Outside preview: Pause toggles; the clock stands still while paused.
    ends = 0;
    TPlayerSlideShow& p = Make();
    p.Start(false, -1, true);
    Run(1000);
    p.Pause();
    EXPECT_TRUE(p.IsPaused());
    EXPECT_FALSE(p.DurationTimer().Enabled());
    const int64_t at = p.TimePosition();
    clock.Advance(10000);
    p.Pause();
    EXPECT_FALSE(p.IsPaused());
    EXPECT_TRUE(p.DurationTimer().Enabled());
    Run(50);
    EXPECT_EQ(p.TimePosition(), at + 50);
    p.Stop(false);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(ends, 0);  // outside preview Stop does not end the show for the host
    EXPECT_EQ(inhibits, uninhibits);
  }
  {
    // A click on a show with automatic advance does nothing; without it, it changes the slide.
    TPlayerSlideShow& p = Make();
    p.Start(false, -1, true);
    p.MouseClick();
    EXPECT_EQ(p.CurrentSlideIndex(), 0);
    p.Stop(false);
    show.AutoMode = false;
    p.Start(false, -1, true);
    EXPECT_FALSE(p.DurationTimer().Enabled());
    p.MouseClick();
    EXPECT_EQ(p.CurrentSlideIndex(), 1);
    show.AutoMode = true;
  }
}

TEST_F(PlayerTest, StartPositionsStoryboardAndFromSlide) {
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  TFakeStoryboard board(clock);
  for (int i = 0; i < 3; ++i) board.AddEmptyFrame();
  board.SelectFrame(1, false);
  TPlayerSlideShow& p = Make();
  p.TimeLine = &board;
  int selections = 0;
  board.SetOnSelectFrame([&](TStoryboardSender*) { ++selections; });
  p.Start(true, -1, true);
  EXPECT_EQ(p.CurrentSlideIndex(), 1);
  EXPECT_EQ(source->From, 1);
  EXPECT_EQ(p.TimePosition(), 4000);
  Run(3000);
  EXPECT_EQ(p.CurrentSlideIndex(), 2);
  EXPECT_EQ(board.FrameIndex(), 2);
  EXPECT_GE(selections, 1);
  // Stop with SelectStartFrame goes back to where playing began.
  p.Stop(true);
  EXPECT_EQ(board.FrameIndex(), 1);
  // A position in the order, and one beyond it that starts over.
  p.Start(true, 2, true);
  EXPECT_EQ(p.CurrentSlideIndex(), 2);
  p.Stop(false);
  p.Start(true, 7, true);
  EXPECT_EQ(p.CurrentSlideIndex(), 1);
}

TEST_F(PlayerTest, FailuresAtStart) {
  AddSlide(3000, 0, 1000);
  AddSlide(3000, 0, 1000);
  {
    // No first picture: the show does not run its clock.
    TPlayerSlideShow& p = Make();
    source->FailAt = 0;
    p.Start(true, -1, true);
    EXPECT_FALSE(p.DurationTimer().Enabled());
  }
  {
    // A loader error stops the show after the start.
    TPlayerSlideShow& p = Make();
    source->Error = true;
    p.Start(true, -1, true);
    EXPECT_FALSE(p.IsPlaying());
  }
  {
    // Without an audio engine the show resumes silent instead of staying paused.
    NoEngine = true;
    AddTrack("/m/a.mp3", 0, 5000);
    TBassPlayer silent;
    TPlayerSlideShow& p = Make();
    p.BassPlayer = &silent;
    p.Start(false, -1, false);
    EXPECT_TRUE(p.IsPaused());
    p.Pause();
    EXPECT_FALSE(p.IsPaused());
    EXPECT_TRUE(p.DurationTimer().Enabled());
  }
}

TEST_F(PlayerTest, SingleSlidePlainHoldsAndStops) {
  AddSlide(3000, 0, 1000);
  TSlide lone;
  TPlayerSlideShow& p = Make();
  p.StartSlide(&lone, true, true);
  // No picture to compose in plain mode from the loader: nothing runs, and no clock nor music.
  EXPECT_TRUE(p.IsModeSlide());
  EXPECT_FALSE(p.DurationTimer().Enabled());
  EXPECT_EQ(bass.Mode(), bsmClose);
}

// The music plan: rounds, start times and the cut at the show's end.
TEST_F(PlayerTest, MusicPlanRoundsAndTimes) {
  struct Case {
    bool Repeat;
    std::vector<int64_t> Times;
  };
  const Case cases[] = {
      {true, {0, 60000, 90000, 150000, 180000, 240000}},
      {false, {0, 60000}},
  };
  // 50 slides of 3 + 1 s: a 200 s show.
  for (int i = 0; i < 50; ++i) AddSlide(3000, 0, 1000);
  AddTrack("/m/a.mp3", 10000, 70000);
  AddTrack("/m/none.mp3", 5000, 5000);  // no length: never planned
  AddTrack("/m/b.mp3", 0, 30000);
  for (const Case& c : cases) {
    show.RepeatMusic = c.Repeat;
    TPlayerSlideShow& p = Make();
    p.Start(true, -1, false);
    EXPECT_EQ(p.PlanTimes(), c.Times);
    ASSERT_EQ(p.PlanIndexes().size(), c.Times.size());
    for (size_t i = 0; i < c.Times.size(); ++i) EXPECT_EQ(p.PlanIndexes()[i], i % 2 ? 2 : 0);
    EXPECT_EQ(bass.FileName(), "/m/a.mp3");
    EXPECT_EQ(bass.MinPosition(), 10000);
    EXPECT_EQ(bass.MaxPosition(), 70000);
    p.Stop(false);
    EXPECT_EQ(p.CurrentTrack(), 3);
  }
}

TEST_F(PlayerTest, MusicPositioningAndHandOver) {
  // Slides of 15 s + 0 (the show's default 1 s) ... chosen so slide 5 starts at 75 s.
  show.DefaultEffectInterval = 1000;
  for (int i = 0; i < 20; ++i) AddSlide(14000, 0, 1000);  // 15 s each: 300 s
  AddTrack("/m/a.mp3", 0, 60000);
  AddTrack("/m/b.mp3", 2000, 32000);
  show.RepeatMusic = true;
  TFakeStoryboard board(clock);
  for (int i = 0; i < 20; ++i) board.AddEmptyFrame();
  board.SelectFrame(5, false);
  TPlayerSlideShow& p = Make();
  p.TimeLine = &board;
  p.Start(true, -1, true);
  EXPECT_EQ(p.CurrentTrack(), 1);
  EXPECT_EQ(bass.FileName(), "/m/b.mp3");
  EXPECT_EQ(bass.Position(), 2000 + 15000);
  EXPECT_EQ(bass.Mode(), bsmPlay);

  // Hand-over table: which entry plays next and its cut end.
  struct Step {
    QString File;
    int64_t Max;
  };
  const Step steps[] = {
      {"/m/a.mp3", 60000}, {"/m/b.mp3", 32000},           {"/m/a.mp3", 60000},
      {"/m/b.mp3", 32000}, {"/m/a.mp3", 300000 - 270000},  // starts at 270 s and is cut at 300 s
  };
  for (const Step& s : steps) {
    p.OnEndTrack(&bass);
    EXPECT_EQ(bass.FileName(), s.File);
    EXPECT_EQ(bass.MaxPosition(), s.Max);
    EXPECT_EQ(bass.Mode(), bsmPlay);
  }
  // The entry after starts at the show's end: skipped, silent.
  p.OnEndTrack(&bass);
  EXPECT_TRUE(bass.FileName().isEmpty());
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(PlayerTest, MusicAfterThePlanEnds) {
  struct Case {
    bool BeginPlay;
    TEventEndShow Event;
    bool Restarts;
  };
  const Case cases[] = {
      {false, eesExit, false},
      {true, eesExit, true},
      {true, eesConfirmUser, false},
  };
  for (int i = 0; i < 50; ++i) AddSlide(3000, 0, 1000);
  AddTrack("/m/a.mp3", 0, 60000);
  AddTrack("/m/b.mp3", 0, 30000);
  for (const Case& c : cases) {
    show.BeginPlayMusic = c.BeginPlay;
    show.EventEndShow = c.Event;
    TPlayerSlideShow& p = Make();
    p.Start(true, -1, true);
    p.OnEndTrack(&bass);
    EXPECT_EQ(bass.FileName(), "/m/b.mp3");
    p.OnEndTrack(&bass);
    EXPECT_EQ(bass.FileName(), c.Restarts ? "/m/a.mp3" : "");
    p.Stop(false);
  }
}

TEST_F(PlayerTest, BrokenTrackAtHandOverShowsTheMessage) {
  fake->AddBrokenFile("/m/broken.mp3", 2);
  for (int i = 0; i < 5; ++i) AddSlide(3000, 0, 1000);
  AddTrack("/m/a.mp3", 0, 5000);
  AddTrack("/m/broken.mp3", 0, 5000);
  TPlayerSlideShow& p = Make();
  p.Start(true, -1, true);
  p.OnEndTrack(&bass);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_TRUE(ui.Messages()[0].Text.startsWith(MSG_NOT_OPEN_MUSIC + "\n("));
  EXPECT_EQ(ui.Messages()[0].Text, MSG_NOT_OPEN_MUSIC + "\n(/m/broken.mp3: 2)");
  EXPECT_EQ(ui.Messages()[0].Flags, MB_ICONERROR);
}

}  // namespace
