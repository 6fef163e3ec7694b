/*
 * Plays a show on a clock that moves only when a frame is asked for, and hands out each picture
 * with its share of the sound. Begin must succeed before Render is used: it measures the show,
 * connects the player to its surface, image, music and transitions, and starts it. Render then
 * sets the clock, runs the timers, reads the surface back and takes the sound up to the next
 * frame's start. Begin also swaps the audio engine factory, which the destructor exchanges back.
 */
#include "export/converter/ShowRenderer.h"

#include <QDir>

#include <QCoreApplication>

#include <algorithm>

#include "audio/BassPlayer.h"
#include "export/converter/ConvertOptions.h"
#include "platform/audio/RecordingAudioEngine.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SizedPlayerImage.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"

namespace {

// A recording keeps no screen awake.
class TNoInhibitor final : public IScreenSaverInhibitor {
 public:
  void Inhibit() override {}
  void UnInhibit() override {}
};

}  // namespace

struct TShowRenderer::TImpl {
  TImpl(TSlideShow& Show, TPoint Size, int Fps, TVexRaster Raster)
      : Show(Show),
        Size(Size),
        Fps(Fps),
        Engine(std::make_shared<TRecordingAudioEngine>(kSampleRate)),
        Surface(Clock),
        Image(Size),
        Player(Clock, CreateLoaderSlideSource(), std::make_unique<TNoInhibitor>()) {
    Surface.OpenGL().SetRaster(Raster);
  }
  // The player stops first, while the objects it points to still live. OnEndPlaying is cleared
  // before the music is freed, so that no end event reaches a stopped player.
  ~TImpl() {
    Player.Stop(false);
    Bass.OnEndPlaying = nullptr;
    Bass.FreeBass();
    SetAudioEngineFactory(std::move(OldFactory));
  }

  // Every timer of the player, at the clock's time, until nothing more happens at it.
  void RunTimers() {
    // Work done by one timer can leave something for another at the same clock time, so the round
    // is repeated a fixed three times.
    for (int pass = 0; pass < 3; ++pass) {
      if (Player.DurationTimer().Enabled()) Player.DurationTimer().HandleTick();
      Surface.FrameTick();
      if (Surface.OpenGL().Playing()) FrameTimerProc(Surface.OpenGL());
      // Zero-time timers (a transition's end) and the sound's end events.
      QCoreApplication::processEvents();
    }
    Bass.UpdateVolume();
  }

  TSlideShow& Show;
  TPoint Size;
  int Fps;
  // Declared before Surface and Player, whose constructors take it.
  TManualClock Clock;
  std::shared_ptr<TRecordingAudioEngine> Engine;
  TAudioEngineFactory OldFactory;
  TOpenGLPlayer Surface;
  TSizedPlayerImage Image;
  TBassPlayer Bass;
  std::unique_ptr<TTransitionList> Transitions = CreateStandardTransitionList();
  // Declared after the surface, image, music and transitions it points to, so it is destroyed
  // before them.
  TPlayerSlideShow Player;
  int64_t TotalSamples = 0;
  int64_t SamplesGiven = 0;
};

TShowRenderer::TShowRenderer(TSlideShow& Show, TPoint Size, int Fps, TVexRaster Raster)
    : d(std::make_unique<TImpl>(Show, Size, Fps, Raster)) {}

TShowRenderer::~TShowRenderer() = default;

bool TShowRenderer::OpenGLAvailable() const { return d->Surface.Init(); }

bool TShowRenderer::RastersOnProcessor() const { return d->Surface.Init() && d->Surface.OpenGL().RastersOnProcessor(); }

bool TShowRenderer::Begin(QString& Error) {
  TSlideShow& show = d->Show;
  if (show.CountSlides() == 0) {
    Error = QStringLiteral("The project has no slides.");
    return false;
  }
  // One automatic pass, whatever the show does at its end or on a click.
  show.AutoMode = true;
  // Seeded before the duration is taken and the player starts, so that random choices in either
  // come from the fixed seed.
  SetRandSeed(kRandomSeed);
  FDurationMs = show.GetDurationShow(-1);
  FFrameCount = ::FrameCount(FDurationMs, d->Fps);
  // The sound ends with the show, not with the last frame: 10010 ms give 480480 samples, while the
  // 301 frames needed at 30 fps would run to 481600.
  d->TotalSamples = FDurationMs * kSampleRate / 1000;
  if (FFrameCount <= 0) {
    Error = QStringLiteral("The show has no length.");
    return false;
  }

  std::shared_ptr<TAudioEngine> engine = d->Engine;
  // In place before Bass.Init, so that the music goes to the engine whose mix Render reads. The
  // lambda holds a share of that engine and keeps it alive.
  d->OldFactory = SetAudioEngineFactory([engine](const QString&) { return engine; });
  d->Bass.Init();
  d->Bass.OnEndPlaying = [this](TBassPlayer* Sender) { d->Player.OnEndTrack(Sender); };

  d->Surface.SetSize(d->Size.X, d->Size.Y);
  TPlayerSlideShow& p = d->Player;
  p.Show = &show;
  p.Image32 = &d->Image;
  p.ImageTE = &d->Surface;
  p.BassPlayer = &d->Bass;
  p.TransitionList = d->Transitions.get();
  // The mask transition is expected last in the list; if another type stands there, the cast gives
  // null.
  p.MaskTransition =
      dynamic_cast<TBmpMaskTransition*>(d->Transitions->Transitions(d->Transitions->TransitionCount() - 1));
  // The player's clock ticks once a frame, never less often.
  p.DurationTimer().SetInterval(std::clamp(int(1000 / d->Fps), 1, 50));
  d->Clock.Set(0);
  p.Start(true, -1, true);
  // Without its slide loader the player has no pictures and would render a black video: that
  // is a failure, not a video.
  if (p.Storage().LoaderProcessId() <= 0) {
    Error = QStringLiteral("The slide loader \"%1\" could not be started.")
                .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/slideloader")));
    return false;
  }
  if (!p.IsPlaying() || p.Storage().IsError()) {
    Error = QStringLiteral("The slides cannot be prepared for playing.");
    return false;
  }
  FNext = 0;
  d->SamplesGiven = 0;
  return true;
}

bool TShowRenderer::Render(QImage& Frame, std::vector<float>& Sound) {
  if (FNext >= FFrameCount) return false;
  d->Clock.Set(FrameTimeMs(FNext, d->Fps));
  d->RunTimers();
  Frame = d->Surface.RenderFrame(d->Size.X, d->Size.Y);
  // A picture of another size, a null one included, is replaced by a black one, so the caller gets
  // exactly Size pixels and the frame count stays in step with the sound.
  if (Frame.size() != QSize(d->Size.X, d->Size.Y)) {
    Frame = QImage(d->Size.X, d->Size.Y, QImage::Format_RGB32);
    Frame.fill(Qt::black);
  } else if (Frame.format() != QImage::Format_RGB32 && Frame.format() != QImage::Format_ARGB32) {
    // The two 32-bit formats let through lie in memory as B, G, R and a fourth byte on
    // little-endian machines, the layout the frame is promised in.
    Frame = Frame.convertToFormat(QImage::Format_RGB32);
  }
  ++FNext;
  // FNext already names the following frame, so this is where the sound must reach. Subtracting
  // what was given so far keeps rounding from adding up: at 30 fps a frame gets 1600 samples, and
  // the last one of a 10010 ms show gets 480.
  const int64_t upTo = std::min(d->TotalSamples, FrameSamples(FNext, d->Fps, kSampleRate));
  const int64_t count = std::max<int64_t>(0, upTo - d->SamplesGiven);
  Sound.resize(size_t(count) * 2);
  if (count > 0) d->Engine->Render(Sound.data(), int(count));
  d->SamplesGiven += count;
  return true;
}
