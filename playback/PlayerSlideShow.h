#pragma once
// The slideshow player: plays the process-wide show slide after slide with a transition between
// slides and the music plan underneath, or one slide's animation on its own. It drives its host's
// views through the small interfaces below, so the whole logic runs without widgets.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class IStoryboard;
class TBassPlayer;
class TBmpMaskTransition;
class TOpenGLPlayer;
class TSlide;
class TSlideShow;
class TSoundObject;
class TSystemTimer;
class TTransitionList;
class TVexSlideShowTexture;

// The picture view of plain mode, implemented by the host over its image control.
class IPlayerImage {
 public:
  virtual ~IPlayerImage() = default;
  virtual TBitmap32& Bitmap() = 0;
  // The bitmap was replaced: repaint.
  virtual void Changed() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetVisible(bool Value) = 0;
};

// The optional panel shown while a long show starts.
class ILoadingPanel {
 public:
  virtual ~ILoadingPanel() = default;
  virtual void SetVisible(bool Value) = 0;
};

// The client of the slide loader. The player's default is the real loader process.
class ISlideSource {
 public:
  virtual ~ISlideSource() = default;
  virtual void Setup(TSlideShow* Show, int PreviewWidth, bool PreviewMode, bool OpenGLMode) = 0;
  virtual void CreateStorage(const std::vector<int>& OrderSlides, int FromIndex) = 0;
  // The next picture in the order requested; none when the loader could not give it.
  virtual std::unique_ptr<TBitmap32> NextImage() = 0;
  // Asks for the next picture ahead, without waiting; a source that answers at once has nothing
  // to ask ahead.
  virtual void RequestNextImage() {}
  // NextImage would return without waiting.
  virtual bool NextImageReady() const { return true; }
  virtual bool IsError() const = 0;
  // The loader process's id while one runs, else 0.
  virtual int64_t LoaderProcessId() const { return 0; }
};
// LoaderPath: the loader program to start; empty for the one beside this program.
std::unique_ptr<ISlideSource> CreateLoaderSlideSource(const QString& LoaderPath = QString());

// Keeps the screen saver away while the show plays.
class IScreenSaverInhibitor {
 public:
  virtual ~IScreenSaverInhibitor() = default;
  virtual void Inhibit() = 0;
  virtual void UnInhibit() = 0;
};
// org.freedesktop.ScreenSaver on the session bus; nothing without a bus.
std::unique_ptr<IScreenSaverInhibitor> CreateSessionScreenSaverInhibitor();

class TPlayerSlideShow {
 public:
  using TNotifyEvent = std::function<void(TPlayerSlideShow* Sender)>;

  explicit TPlayerSlideShow(IClock& Clock = SystemClock(), std::unique_ptr<ISlideSource> Storage = nullptr,
                            std::unique_ptr<IScreenSaverInhibitor> Inhibitor = nullptr);
  ~TPlayerSlideShow();
  TPlayerSlideShow(const TPlayerSlideShow&) = delete;
  TPlayerSlideShow& operator=(const TPlayerSlideShow&) = delete;

  void Start(bool PreviewMode, int FromSlide, bool Play);
  void StartSlide(TSlide* Slide, bool PreviewMode, bool Play);
  void Pause();
  void Stop(bool SelectStartFrame);
  void MouseClick();
  // Connected by the host to the audio player's end of playing; Stop calls it without sender.
  void OnEndTrack(TBassPlayer* Sender);

  bool IsPlaying() const { return Playing; }
  bool IsModeSlide() const { return FIsModeSlide; }
  bool IsPaused() const { return Paused; }
  // Started as the in-window preview (where Pause stops the show).
  bool IsPreviewMode() const { return FPreviewMode; }
  int64_t TimePosition() const { return Position; }

  // Borrowed views and lists, set by the host.
  TOpenGLPlayer* ImageTE = nullptr;
  IPlayerImage* Image32 = nullptr;
  ILoadingPanel* LoadingPanel = nullptr;
  IStoryboard* TimeLine = nullptr;
  TBassPlayer* BassPlayer = nullptr;
  TBmpMaskTransition* MaskTransition = nullptr;
  TTransitionList* TransitionList = nullptr;
  // The show played; the process's one show unless a host or test says otherwise.
  TSlideShow* Show = nullptr;

  TNotifyEvent OnProgress;
  TNotifyEvent OnEndShow;

  // The clock tick (the timer's OnTimer).
  void DurationTimerTick();
  TSystemTimer& DurationTimer() { return *FDurationTimer; }
  ISlideSource& Storage() { return *FStorage; }

  // The most pixels of the next slide's pictures uploaded on one clock tick while a slide plays
  // (a third of a full-HD picture, some milliseconds of a software renderer).
  static constexpr int kUploadPixelsPerTick = 1920 * 360;
  int UploadPixelsPerTick = kUploadPixelsPerTick;

  // State read by tests and hosts.
  // Pictures of the next slide already taken in and uploaded (animated mode).
  int NextSlidePicturesTaken() const { return FNext.Slide >= 0 ? FNext.Taken : 0; }
  int CurrentSlideIndex() const { return IndexSlide; }
  int CurrentInterval() const { return FCurrentInterval; }
  int CurrentEffectInterval() const { return FCurrentEffectInterval; }
  int CurrentEffectIndex() const { return IndexEffect; }
  int64_t StartOfSlide() const { return OldPosition; }
  int64_t ShowLength() const { return LengthShow; }
  const std::vector<int>& PlayOrder() const { return SlideIndexs; }

  // The music plan.
  const std::vector<TSoundObject*>& PlanTracks() const { return TracksList; }
  const std::vector<int>& PlanIndexes() const { return TracksIndexs; }
  const std::vector<int64_t>& PlanTimes() const { return TracksTimes; }
  int CurrentTrack() const { return IndexTrack; }
  void PlanMusic();
  void PositionMusic();

 protected:
  bool IsBeginingTransition = false;

 private:
  TSlideShow& TheShow() const;
  int TransitionCount() const;
  void BuildPlayOrder();
  // The transition a slide carries into the next one, as its timing chose it. The list's entries
  // are shared by all slides, so the next slide's timing rewrites them before the run: the
  // leaving slide's values go back onto the entry just before it runs.
  struct TCarriedTransition {
    int Index = -1;
    int Milliseconds = 0;
    bool TwoPasses = false;
    int Mask = -1;  // -1: the mask transition's mask is not touched
    QImage MaskPicture;
  };
  void ApplyTransition(const TCarriedTransition& Carried);
  // The next slide's pictures, taken in and uploaded into spare textures a step a clock tick while
  // the current slide plays, so that a slide change in animated mode waits for none of them.
  struct TNextScene {
    int Slide = -1;  // its position in ListSlides; -1: none under way
    int Taken = 0;   // pictures taken in, in the loader's order
    bool Failed = false;
    TPoint StartLookSize;
    bool EndLookHasPixels = false;
    // The picture after the taken ones is in its texture and its rows are going up.
    bool Uploading = false;
    // Once all are in, the scene's first frame, drawn a tick ahead for the transition into it
    // (drawn aside on one tick, read back on the next).
    bool FirstFrameTried = false;
    TBitmap32 FirstFrame;
  };
  void DrawNextFirstFrame();
  void TakeNextFirstFrame();
  // One step of taking in the next slide's pictures; with Finish every step left, at once.
  bool TakeInNextPicture(int Slide, bool Finish = false);
  TVexSlideShowTexture* SpareTexture(int Slot) const;
  void ForgetNextScene();
  bool PrepareSlideTiming(TSlide* Given);
  bool FetchSlidePictures(TSlide* Given, bool FirstSlide);
  void ChangeSlide();
  void EndTransition();
  void ShowFirstSlide(bool Play, std::function<void()> OnFinish);
  TRect ThemeEffectRect() const;
  void SetUpTrack(int Entry);
  bool CutAtShowEnd() const;
  void PlayAudio();
  void SetInhibit(bool Value);
  void PutIntoSurface();
  bool Timed() const;

  IClock& FClock;
  std::unique_ptr<TSystemTimer> FDurationTimer;
  std::unique_ptr<ISlideSource> FStorage;
  std::unique_ptr<IScreenSaverInhibitor> FInhibitor;
  bool Inhibited = false;

  bool FIsModeSlide = false;
  bool Starting = false;
  bool Playing = false;
  bool Paused = false;
  int64_t Time = 0;
  int64_t OldPosition = 0;
  int64_t Position = 0;
  int64_t LengthShow = 0;
  int FCurrentInterval = 0;
  int FCurrentEffectInterval = 0;
  int IndexSlide = 0;
  int OldIndexSlide = 0;
  int IndexEffect = 0;
  TCarriedTransition FCarried;
  TNextScene FNext;
  std::vector<int> SlideIndexs;
  std::vector<TSlide*> ListSlides;
  TBitmap32 OpenGLFrame;
  // The first frame of the slide just set up, drawn before the change (empty when it was not).
  TBitmap32 FFirstFrame;
  TSlide* ModeSlide = nullptr;

  int IndexTrack = 0;
  std::vector<TSoundObject*> TracksList;
  std::vector<int> TracksIndexs;
  std::vector<int64_t> TracksTimes;

  TRect FEffectRect;
  bool FPreviewMode = true;
  bool FOpenGLMode = false;
};
