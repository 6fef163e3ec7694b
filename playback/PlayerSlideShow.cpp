/*
 * Runs a slide show on a clock: Start builds the play order, readies the loader and shows the
 * first picture, and timer ticks then decide when ChangeSlide moves on. ChangeSlide hands the
 * surface the leaving picture, prepares the transition, fetches the next slide and runs the
 * transition, and EndTransition starts the new slide's motion or ends the show. In OpenGL mode the
 * ticks between changes take the next slide in bit by bit through FNext, so that the change mostly
 * swaps textures. Loading can run the event loop, so Starting, Playing, IsBeginingTransition and
 * FNext.Slide guard against calls arriving in the middle of a step.
 */
#include "playback/PlayerSlideShow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>

#include <exception>

#include "audio/BassPlayer.h"
#include "controls/core/IStoryboard.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SlideScene.h"
#include "playback/StorageImages.h"
#include "playback/SystemTimer.h"
#include "playback/transitions/Transition.h"
#include "show/ShowRandom.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

namespace {

// Adapts TStorageImages to ISlideSource by plain forwarding. It owns the storage, which therefore
// lives as long as the source does.
class TLoaderSlideSource final : public ISlideSource {
 public:
  explicit TLoaderSlideSource(const QString& LoaderPath) {
    // An empty path leaves the loader path as the storage has it.
    if (!LoaderPath.isEmpty()) FStorage.SetSlideLoaderPath(LoaderPath);
  }
  void Setup(TSlideShow* Show, int PreviewWidth, bool PreviewMode, bool OpenGLMode) override {
    FStorage.SetSlideShow(Show);
    FStorage.SetPreviewWidth(PreviewWidth);
    FStorage.SetPreviewMode(PreviewMode);
    FStorage.SetOpenGLMode(OpenGLMode);
  }
  void CreateStorage(const std::vector<int>& OrderSlides, int FromIndex) override {
    FStorage.CreateStorage(OrderSlides, FromIndex);
  }
  std::unique_ptr<TBitmap32> NextImage() override { return FStorage.NextImage(); }
  void RequestNextImage() override { FStorage.RequestNextImage(); }
  bool NextImageReady() const override { return FStorage.NextImageReady(); }
  bool IsError() const override { return FStorage.IsError; }
  int64_t LoaderProcessId() const override { return FStorage.ExeHandle(); }

 private:
  TStorageImages FStorage;
};

// Holds at most one inhibit request with the session's screen saver service over D-Bus. Without a
// session bus or the service, both calls do nothing and report nothing.
class TSessionScreenSaverInhibitor final : public IScreenSaverInhibitor {
 public:
  void Inhibit() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A cookie already held means an inhibit is in force. A second request would overwrite it, and
    // the first could then no longer be released.
    if (!bus.isConnected() || FCookie) return;
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"), bus);
    if (!saver.isValid()) return;
    QDBusReply<uint> reply =
        saver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(), QStringLiteral("Slideshow playing"));
    // After an error reply the cookie stays 0, so UnInhibit has nothing to release.
    if (reply.isValid()) FCookie = reply.value();
  }
  void UnInhibit() override {
    if (!FCookie) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("org.freedesktop.ScreenSaver"), bus);
      // The service releases by the cookie it gave out. It has to go as an unsigned 32-bit value,
      // which is why FCookie is a uint.
      if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), FCookie);
    }
    // Forgotten even when the bus has gone, so that a later Inhibit can ask anew.
    FCookie = 0;
  }

 private:
  // 0 means that no inhibit is held.
  uint FCookie = 0;
};

}  // namespace

std::unique_ptr<ISlideSource> CreateLoaderSlideSource(const QString& LoaderPath) {
  return std::make_unique<TLoaderSlideSource>(LoaderPath);
}

std::unique_ptr<IScreenSaverInhibitor> CreateSessionScreenSaverInhibitor() {
  return std::make_unique<TSessionScreenSaverInhibitor>();
}

// A null Storage or Inhibitor is replaced by the loader source or the session inhibitor; tests or
// other hosts can pass their own.
TPlayerSlideShow::TPlayerSlideShow(IClock& Clock, std::unique_ptr<ISlideSource> Storage,
                                   std::unique_ptr<IScreenSaverInhibitor> Inhibitor)
    : FClock(Clock),
      FDurationTimer(std::make_unique<TSystemTimer>(Clock)),
      FStorage(Storage ? std::move(Storage) : CreateLoaderSlideSource()),
      FInhibitor(Inhibitor ? std::move(Inhibitor) : CreateSessionScreenSaverInhibitor()) {
  FDurationTimer->OnTimer = [this](QObject*) { DurationTimerTick(); };
}

TPlayerSlideShow::~TPlayerSlideShow() {
  // The timer is silenced before anything else is taken apart, so no tick runs on a half-destroyed
  // player.
  FDurationTimer->SetEnabled(false);
  FDurationTimer->OnTimer = nullptr;
  SetInhibit(false);
  // ChangeSlide puts handlers capturing this on the transitions, so they are taken off here.
  if (TransitionList)
    for (int i = 0; i < TransitionList->TransitionCount(); ++i)
      TransitionList->Transitions(i)->OnEndTransition = nullptr;
  if (ImageTE) ImageTE->OnFinishOpenGL = nullptr;
}

// Without a show of its own the player plays the program-wide one.
TSlideShow& TPlayerSlideShow::TheShow() const { return Show ? *Show : SlideShow(); }

int TPlayerSlideShow::TransitionCount() const { return TransitionList ? TransitionList->TransitionCount() : 0; }

// A preview runs by the clock even when the show itself waits for clicks.
bool TPlayerSlideShow::Timed() const { return FPreviewMode || TheShow().AutoMode; }

// Inhibited records what was last asked for, not whether the service granted it. Repeated calls
// with the same value stop here, so Inhibit and UnInhibit alternate.
void TPlayerSlideShow::SetInhibit(bool Value) {
  if (Value == Inhibited || !FInhibitor) return;
  Inhibited = Value;
  if (Value)
    FInhibitor->Inhibit();
  else
    FInhibitor->UnInhibit();
}

void TPlayerSlideShow::PlayAudio() {
  // Without an audio engine the show goes on silent.
  if (!BassPlayer) return;
  // A failure to play must not leave the caller half done: after this call ShowFirstSlide still
  // has to set the inhibit and the time the clock counts from.
  try {
    BassPlayer->Play();
  } catch (const std::exception&) {}
}

// OpenGLFrame becomes the surface's picture, which the surface keeps opaque.
void TPlayerSlideShow::PutIntoSurface() {
  if (ImageTE) ImageTE->SetPicture(OpenGLFrame);
}

// Lays the slides out in show order and picks the start from the time line. With frame 4 selected,
// the position whose slide has IndexSlide 4 is taken; without a time line or a match it is
// position 0.
void TPlayerSlideShow::BuildPlayOrder() {
  TSlideShow& show = TheShow();
  SlideIndexs.clear();
  ListSlides.clear();
  for (int i = 0; i < show.CountSlides(); ++i) {
    SlideIndexs.push_back(i);
    ListSlides.push_back(show.GetSlide(i));
  }
  int from = 0;
  if (TimeLine) {
    const int frame = TimeLine->FrameIndex();
    for (int i = 0; i < int(ListSlides.size()); ++i)
      if (ListSlides[size_t(i)]->IndexSlide == frame) {
        from = i;
        break;
      }
  }
  IndexSlide = from;
  // Kept so that Stop can lead the time line of a preview back to where it began.
  OldIndexSlide = from;
}

// FromSlide is a position in the play order, not a slide number of the show; -1 resumes a paused
// show or, when stopped, starts from the time line's selection. A call with -1 while the show
// already plays does nothing, unless only a single slide was playing.
void TPlayerSlideShow::Start(bool PreviewMode, int FromSlide, bool Play) {
  TSlideShow& show = TheShow();
  if (show.CountSlides() == 0) return;
  if (Paused && FromSlide == -1) {
    if (FOpenGLMode && ImageTE) ImageTE->Start();
    PlayAudio();
    FDurationTimer->SetLock(false);
    FDurationTimer->SetEnabled(PreviewMode || show.AutoMode);
    // The clock counts on from here, so the time spent paused is not added to Position. What the
    // slide had already used stays in it.
    Time = FClock.NowMs();
    Paused = false;
    SetInhibit(true);
    return;
  }
  if (Playing && FromSlide == -1 && !FIsModeSlide) return;

  FIsModeSlide = false;
  Playing = true;
  // While this is set Stop and MouseClick return at once, so events handled during loading cannot
  // end the show halfway through its start.
  Starting = true;
  Paused = false;
  FPreviewMode = PreviewMode;
  FOpenGLMode = show.IsOpenGLMode();
  ForgetNextScene();  // the loader starts its order afresh

  if (LoadingPanel) {
    if (Image32) {
      Image32->Bitmap().SetSize(0, 0);
      Image32->Changed();
      Image32->SetVisible(true);
    }
    if (ImageTE) ImageTE->Hide();
    if (show.CountSlides() > 2) LoadingPanel->SetVisible(true);
    // Lets the loading panel appear before the loading below holds up the thread.
    QCoreApplication::processEvents();
  }
  if (FOpenGLMode && ImageTE) ImageTE->InitOpenGL();

  try {
    if (ImageTE) ImageTE->UnPrepareTransition();
    // A position given before any start (or beyond the order) has no order to use: start over.
    if (FromSlide >= 0 && FromSlide < int(ListSlides.size())) {
      // The order built by an earlier start is kept, and the music is not planned again.
      IndexSlide = FromSlide;
    } else {
      BuildPlayOrder();
      PlanMusic();
    }
    // The storage is told the show, width and mode before CreateStorage, which gets the order and
    // the position to begin at.
    FStorage->Setup(&show, Image32 ? Image32->Width() : 0, FPreviewMode, FOpenGLMode);
    FStorage->CreateStorage(SlideIndexs, IndexSlide);
    OldPosition = show.GetDurationShow(IndexSlide);
    LengthShow = show.GetDurationShow(-1);
    // Both start equal: their difference is the time the current slide has been on, and
    // DurationTimerTick compares it with FCurrentInterval.
    Position = OldPosition;
    FEffectRect = ThemeEffectRect();
    PositionMusic();
    // Timing comes first: it checks IndexSlide against the order, which FetchSlidePictures then
    // uses as an index unchecked, and it sets the interval the scene is built for.
    if (PrepareSlideTiming(nullptr) && FetchSlidePictures(nullptr, true)) ShowFirstSlide(Play, nullptr);
  } catch (const std::exception&) {
    // The first slide's troubles leave the show as it stands.
  }
  Starting = false;
  if (LoadingPanel) {
    LoadingPanel->SetVisible(false);
    if (ImageTE) ImageTE->Show();
  }
  if (OnProgress) OnProgress(this);
  // Only after Starting is cleared, since Stop does nothing while it is set.
  if (FStorage->IsError()) Stop(false);
}

// The first picture on show; a single slide runs without the clock, the music or the inhibit.
void TPlayerSlideShow::ShowFirstSlide(bool Play, std::function<void()> OnFinish) {
  TSlideShow& show = TheShow();
  if (ImageTE) {
    // Set before ImageTE->Start below, which passes the handler on to the animator. An empty
    // OnFinish clears the one left by a single slide.
    ImageTE->OnFinishOpenGL = std::move(OnFinish);
    if (FOpenGLMode)
      ImageTE->Show();
    else
      ImageTE->Hide();
  }
  // One of the two shows the slide: ImageTE in OpenGL mode, Image32 otherwise.
  if (Image32) Image32->SetVisible(!FOpenGLMode);
  FDurationTimer->SetLock(false);
  if (Play) {
    if (FOpenGLMode && ImageTE) {
      ImageTE->Draw(nullptr, ImageTE->OpenGL().CurrentFrame());
      ImageTE->Start();
    }
    if (!FIsModeSlide) {
      FDurationTimer->SetEnabled(FPreviewMode || show.AutoMode);
      PlayAudio();
      SetInhibit(true);
    }
    Time = FClock.NowMs();
  } else {
    FDurationTimer->SetEnabled(false);
    // Loaded but not played counts as paused, so Start with -1 sets it going without loading it
    // again.
    Paused = true;
    if (FOpenGLMode && ImageTE) ImageTE->Draw(nullptr, ImageTE->OpenGL().CurrentFrame());
  }
}

TRect TPlayerSlideShow::ThemeEffectRect() const {
  TRect rect;
  const TSlideShow& show = TheShow();
  if (!show.ThemeName().isEmpty() && Image32)
    show.Theme.GetEffectRect(nullptr, Image32->Width(), Image32->Height(), rect);
  return rect;
}

// Writes a slide's settings onto the transition objects, which the slides share. ChangeSlide
// therefore calls this again for the leaving slide, after the next one's preparation has
// overwritten them.
void TPlayerSlideShow::ApplyTransition(const TCarriedTransition& Carried) {
  if (TTransition* tr = TransitionList ? TransitionList->Transitions(Carried.Index) : nullptr) {
    tr->Milliseconds = Carried.Milliseconds;
    tr->PassSetting = Carried.TwoPasses ? psTwoPasses : psOnePass;
  }
  // The mask transition is the last in the list. Without a mask chosen it keeps the settings it
  // had.
  if (Carried.Index == TransitionCount() - 1 && Carried.Mask != -1 && MaskTransition) {
    MaskTransition->Tag = Carried.Mask;
    MaskTransition->SmoothingLevel = Carried.Mask == 43 ? 0 : 5;
    MaskTransition->Mask = Carried.MaskPicture;  // shared, not copied; null when the file is missing
  }
}

// Sets the intervals, IndexEffect and FCarried for the given slide, or for the one at IndexSlide.
// False means that there is no slide to go on with: past the end, only a replaying show outside
// preview goes back to position 0.
bool TPlayerSlideShow::PrepareSlideTiming(TSlide* Given) {
  TSlideShow& show = TheShow();
  TSlide* slide = Given;
  if (!slide) {
    if (IndexSlide >= int(ListSlides.size()) || IndexSlide < 0) {
      if (!FPreviewMode && show.EventEndShow == eesReplay)
        IndexSlide = 0;
      else
        return false;
    }
    if (ListSlides.empty()) return false;
    slide = ListSlides[size_t(IndexSlide)];
  }
  // 0 or less is the show's default, as everywhere else that reads these times.
  FCurrentInterval = show.SlideTimeDelay(*slide);
  const int count = TransitionCount();
  const TTransitionChoice choice = slide->TransitionChoice();
  IndexEffect = choice.Effect;
  // With an empty list count - 1 is negative, so the range is held at 1 or more.
  if (IndexEffect == -1) IndexEffect = Random(std::max(1, count - 1));
  // A number outside the list plays as no transition.
  if (IndexEffect < 0 || IndexEffect >= count) IndexEffect = count - 2;
  const int t = show.SlideEffectDelay(*slide);
  TCarriedTransition carried;
  carried.Index = IndexEffect;
  // t covers both passes: 1000 ms in two passes gives each 500 ms, while FCurrentEffectInterval
  // stays 1000.
  carried.Milliseconds = choice.Ef2Passes ? t / 2 : t;
  carried.TwoPasses = choice.Ef2Passes;
  FCurrentEffectInterval = t;
  // The entry before the last stands for no transition, so its time goes to the slide instead.
  // With 5000 ms for the slide and 1000 for the effect, the slide stays 6000 and the effect takes
  // 0, the same total.
  if (IndexEffect == count - 2) {
    FCurrentInterval += FCurrentEffectInterval;
    FCurrentEffectInterval = 0;
  }
  if (IndexEffect == count - 1 && choice.EffectMask != -1 && MaskTransition) {
    carried.Mask = choice.EffectMask;
    const QString mask = ProgramFolder() + QStringLiteral("Resources/Masks/") + QString::number(choice.EffectMask) +
                         QStringLiteral(".jpg");
    // Without the file MaskPicture stays null and the show goes on.
    if (QFileInfo::exists(mask)) LoadGrayBitmap(mask, carried.MaskPicture);
  }
  FCarried = std::move(carried);
  ApplyTransition(FCarried);
  return true;
}

// Brings the slide's pictures to the screen: a given slide is set up directly, one taken in ahead
// has its textures swapped in, and any other is read from the storage now. Exceptions become a
// message and false. The starts give up on false, while ChangeSlide carries on with its
// transition.
bool TPlayerSlideShow::FetchSlidePictures(TSlide* Given, bool FirstSlide) {
  TSlideShow& show = TheShow();
  try {
    if (FOpenGLMode) {
      if (!ImageTE) return false;
      // The player's clock, not the wall's: a recording holds it still while a picture loads.
      const int64_t spentFrom = FClock.NowMs();
      // The layers and textures are about to change, so the animation stands still at frame 0
      // until Start or EndTransition sets it going.
      ImageTE->Stop();
      ImageTE->OpenGL().SetCurrentFrame(0);
      TSlide* slide = Given ? Given : ListSlides[size_t(IndexSlide)];
      if (Given) {
        if (!PrepareOpenGLSlidePreview(*ImageTE, show, slide, TPoint{ImageTE->Width(), ImageTE->Height()}))
          return false;
        return true;
      }
      if (FNext.Slide == IndexSlide) {
        // Taken in while the slide before played: what is left now, then the textures swap.
        while (FNext.Taken < kSceneLayerCount && !FNext.Failed && TakeInNextPicture(IndexSlide, true)) {}
        if (!FNext.FirstFrameTried && ImageTE->OpenGL().FrameAsidePending()) TakeNextFirstFrame();
        TNextScene next = std::move(FNext);
        // FNext is emptied before the scene is applied, so the next tick begins afresh with the
        // slide after this one.
        ForgetNextScene();
        TVexSlideShow& gl = ImageTE->OpenGL();
        // A fresh animator (ReinitOpenGL) meanwhile has lost the spare textures.
        if (next.Failed || next.Taken < kSceneLayerCount || gl.Textures().Count() < 2 * kSceneLayerCount ||
            !gl.MakeCurrent())
          return false;
        for (int i = 0; i < kSceneLayerCount; ++i) {
          // The new slide's textures move into the first half and the shown ones become the spares
          // for the slide after. The layers are then pointed at the first half again.
          gl.Textures().Swap(i, kSceneLayerCount + i);
          gl.Layers()[i]->Texture = gl.Textures()[i];
        }
        const bool applied = ApplySlideSceneTo(*ImageTE, show, *slide, next.StartLookSize, next.EndLookHasPixels,
                                               FCurrentInterval, IndexSlide == 0 ? 0 : int(FClock.NowMs() - spentFrom));
        // Drawn with a frame count of its own: frame 0 is the start of every layer's motion as long
        // as the slide lasts a frame at all.
        if (applied && ImageTE->OpenGL().FrameCount() > 0) FFirstFrame = std::move(next.FirstFrame);
        return applied;
      }
      std::array<TBitmap32, kSceneLayerCount> layers;
      for (int i = 0; i < kSceneLayerCount; ++i) {
        std::unique_ptr<TBitmap32> picture = FStorage->NextImage();
        // The loader is closed after a missing first picture: ask no more for this slide.
        if (!picture) {
          // Without the first picture there is no scene. A later one that is missing leaves its
          // layer's bitmap empty.
          if (i == 0) return false;
          continue;
        }
        layers[size_t(i)] = std::move(*picture);
      }
      SetupSlideScene(*ImageTE, show, *slide, layers, FCurrentInterval,
                      IndexSlide == 0 ? 0 : int(FClock.NowMs() - spentFrom));
      return true;
    }
    std::unique_ptr<TBitmap32> picture = FStorage->NextImage();
    if (!picture) return false;
    if (FirstSlide) {
      // Copied before the picture is moved into Image32 below, which leaves nothing in it to copy.
      OpenGLFrame.Assign(*picture);
      PutIntoSurface();
    }
    if (Image32) {
      Image32->Bitmap() = std::move(*picture);
      Image32->Changed();
    }
    return true;
  } catch (const std::exception& e) {
    ShowMessageBox(MSG_NOT_FOUND_IMAGE_1 + QStringLiteral("\n") + QString::fromUtf8(e.what()), MB_ICONWARNING);
    return false;
  }
}

// The texture list has two halves, the shown scene's and the next one's, both in layer order,
// while pictures arrive in slot order. This finds the layer that uses the slot and returns its
// entry in the second half, or null when no layer does.
TVexSlideShowTexture* TPlayerSlideShow::SpareTexture(int Slot) const {
  TVexSlideShow& gl = ImageTE->OpenGL();
  for (int layer = 0; layer < kSceneLayerCount; ++layer)
    if (kSceneSlotOfLayer[size_t(layer)] == Slot) return gl.Textures()[kSceneLayerCount + layer];
  return nullptr;
}

// Does one step towards having the next scene ready: ask for a picture, take it, upload some rows,
// draw frame 0 aside or read it back. True means that it did or asked for something; false, that
// nothing is left or it cannot go on. With Finish it waits for the picture and uploads all
// remaining rows, which is how FetchSlidePictures completes a scene that is due.
bool TPlayerSlideShow::TakeInNextPicture(int Slide, bool Finish) {
  if (!FOpenGLMode || FIsModeSlide || !Playing || !ImageTE || !ImageTE->Init()) return false;
  if (Slide < 0 || Slide >= int(ListSlides.size())) return false;
  if (FNext.Slide != Slide) {
    // Pictures are taken in the loader's order: only a fresh start, for the slide next in it.
    if (FNext.Slide != -1 || Slide != IndexSlide + 1) return false;
    FNext = TNextScene();
    // FNext.Slide names the slide being taken in; -1 means none. After any wait it tells whether
    // the work still belongs to the same slide.
    FNext.Slide = Slide;
  }
  if (FNext.Failed) return false;
  if (FNext.Taken >= kSceneLayerCount) {
    if (Finish || FNext.FirstFrameTried) return false;
    // Drawn on one tick and read back on the next, so that no tick waits for a whole frame.
    if (ImageTE->OpenGL().FrameAsidePending())
      TakeNextFirstFrame();
    else
      DrawNextFirstFrame();
    return true;
  }
  TVexSlideShow& gl = ImageTE->OpenGL();
  if (FNext.Uploading) {
    // A band of rows a tick, so that no tick holds the window for a whole picture; all that is
    // left once the slide is due.
    TVexSlideShowTexture* texture = gl.MakeCurrent() ? SpareTexture(FNext.Taken) : nullptr;
    if (!texture) {
      FNext.Failed = true;
      return false;
    }
    // The pixel budget divided by the width gives the rows for this tick. At least one row goes up
    // even for a very wide picture, so the upload always moves on.
    const int rows = Finish ? texture->RowsLeft() : std::max(1, UploadPixelsPerTick / std::max(1, texture->Size().X));
    // No rows taken also counts as finished, since otherwise a finishing caller would repeat this
    // step without end.
    if (texture->UploadRows(rows) == 0 || texture->RowsLeft() == 0) {
      FNext.Uploading = false;
      ++FNext.Taken;
    }
    return true;
  }
  if (!Finish && !FStorage->NextImageReady()) {
    // Asked for now, it comes in while the event loop runs, and is taken on a later tick.
    FStorage->RequestNextImage();
    return true;
  }
  // The loader's wait runs the event loop: the show may stop, or move on, meanwhile.
  std::unique_ptr<TBitmap32> picture = FStorage->NextImage();
  // Stop and the starts empty FNext. The picture just received is then of no use and is dropped.
  if (FNext.Slide != Slide) return false;
  if (!picture) {
    // The loader is closed after a missing first picture: ask no more for this slide.
    if (FNext.Taken == 0) {
      FNext.Failed = true;
      return false;
    }
    // An empty picture holds the place of a missing one, so the later pictures still meet their
    // own slots.
    picture = std::make_unique<TBitmap32>();
  }
  const int slot = FNext.Taken;
  // The next one crosses the socket while this one goes up.
  if (slot + 1 < kSceneLayerCount) FStorage->RequestNextImage();
  if (slot == kLayerPhotoStart) FNext.StartLookSize = {picture->Width(), picture->Height()};
  if (slot == kLayerPhotoEnd) FNext.EndLookHasPixels = !picture->Empty();
  // Asked for after the wait, because the texture calls below need the animator's context current
  // and the event loop may have changed it.
  if (!gl.MakeCurrent()) {
    FNext.Failed = true;
    return false;
  }
  while (gl.Textures().Count() < 2 * kSceneLayerCount) gl.Textures().Add();
  TVexSlideShowTexture* texture = SpareTexture(slot);
  // An empty picture costs nothing to upload: it is in at once. Any other goes up from the next
  // tick on, so no tick both takes in and uploads.
  if (texture && texture->BeginBitmap(std::shared_ptr<const TBitmap32>(std::move(picture))) && texture->RowsLeft() > 0)
    FNext.Uploading = true;
  else
    ++FNext.Taken;
  return true;
}

// The next scene's frame 0, drawn aside for FNext.FirstFrame: the layers take the next scene for
// the one frame and are put back before anything shows, so the slide change draws no frame for it.
void TPlayerSlideShow::DrawNextFirstFrame() {
  TVexSlideShow& gl = ImageTE->OpenGL();
  // Set at once, so that the early returns below are not tried again on every tick. The slide
  // change then draws its own first frame.
  FNext.FirstFrameTried = true;
  TSlideShow& show = TheShow();
  if (FNext.Slide < 0 || FNext.Slide >= int(ListSlides.size()) || gl.Layers().Count() < kSceneLayerCount ||
      gl.Textures().Count() < 2 * kSceneLayerCount)
    return;
  const TSlide& slide = *ListSlides[size_t(FNext.Slide)];
  const TSlideScene scene =
      SlideSceneFor(*ImageTE, show, slide, FNext.StartLookSize, FNext.EndLookHasPixels, show.SlideTimeDelay(slide), 0);
  if (scene.FrameCount <= 0) return;
  struct TSaved {
    TVexSlideShowTexture* Texture;
    int FrameStart, FrameEnd;
    TRect LocationStart, LocationEnd;
    TVexSlideShowVector3 AngleStart, AngleEnd;
    float OpacityStart, OpacityEnd;
  };
  // Texture and motion of every scene layer are kept here, because ApplySlideScene writes onto the
  // very layers of the running slide.
  std::array<TSaved, kSceneLayerCount> saved;
  for (int i = 0; i < kSceneLayerCount; ++i) {
    TVexSlideShowLayer& l = *gl.Layers()[i];
    saved[size_t(i)] = {l.Texture,    l.FrameStart, l.FrameEnd,     l.LocationStart, l.LocationEnd,
                        l.AngleStart, l.AngleEnd,   l.OpacityStart, l.OpacityEnd};
    l.Texture = gl.Textures()[kSceneLayerCount + i];
  }
  const int frameCount = gl.FrameCount();
  ApplySlideScene(gl, scene);
  // Read back on the next tick (or at the change, whichever comes first).
  FNext.FirstFrameTried = !gl.DrawFrameAside({ImageTE->Width(), ImageTE->Height()}, 0);
  // The frame count is put back along with the layers, since the running slide's length depends on
  // it.
  gl.SetFrameCount(frameCount);
  for (int i = 0; i < kSceneLayerCount; ++i) {
    TVexSlideShowLayer& l = *gl.Layers()[i];
    const TSaved& v = saved[size_t(i)];
    l.Texture = v.Texture;
    l.FrameStart = v.FrameStart;
    l.FrameEnd = v.FrameEnd;
    l.LocationStart = v.LocationStart;
    l.LocationEnd = v.LocationEnd;
    l.AngleStart = v.AngleStart;
    l.AngleEnd = v.AngleEnd;
    l.OpacityStart = v.OpacityStart;
    l.OpacityEnd = v.OpacityEnd;
  }
}

// Reads back the frame drawn aside. If that fails, or the surface has changed size since, the
// frame is dropped and ChangeSlide draws one at the right size.
void TPlayerSlideShow::TakeNextFirstFrame() {
  FNext.FirstFrameTried = true;
  TVexSlideShow& gl = ImageTE->OpenGL();
  if (!gl.TakeFrameAside(FNext.FirstFrame) || FNext.FirstFrame.Width() != ImageTE->Width() ||
      FNext.FirstFrame.Height() != ImageTE->Height())
    FNext.FirstFrame.Delete();
}

void TPlayerSlideShow::ForgetNextScene() {
  // A frame still drawn aside belongs to the scene forgotten.
  if (FNext.Slide >= 0 && ImageTE) ImageTE->OpenGL().DropFrameAside();
  FNext = TNextScene();
}

// Adds the time since the last tick to Position and changes the slide once its interval is used
// up; without a clock each call changes it. The timer is locked meanwhile, because loading can run
// the event loop and let another tick in.
void TPlayerSlideShow::DurationTimerTick() {
  FDurationTimer->SetLock(true);
  if (Timed()) {
    const int64_t now = FClock.NowMs();
    Position += now - Time;
    if (Position - OldPosition >= FCurrentInterval) {
      // Done before ChangeSlide, which replaces both intervals with the next slide's. From 0, with
      // 5000 for the slide and 1000 for its transition, the change comes at 5000 and the next
      // slide counts from 6000, when the transition should be over.
      OldPosition += FCurrentInterval + FCurrentEffectInterval;
      const int64_t changeFrom = FClock.NowMs();
      ChangeSlide();
      // The time the change took is counted here, and Time is set anew below, so it is counted
      // once.
      Position += FClock.NowMs() - changeFrom;
    } else if (FOpenGLMode && !IsBeginingTransition) {
      // One picture a tick, so the running slide keeps moving between them.
      const int64_t takeFrom = FClock.NowMs();
      TakeInNextPicture(IndexSlide + 1);
      Position += FClock.NowMs() - takeFrom;
    }
    if (OnProgress) OnProgress(this);
    Time = FClock.NowMs();
    FDurationTimer->SetLock(IndexSlide > int(ListSlides.size()));
  } else {
    ChangeSlide();
  }
}

// Moves from the slide on show to the next. IsBeginingTransition turns away a second call that
// comes in while the pictures load, and the guard clears it on every way out.
void TPlayerSlideShow::ChangeSlide() {
  if (IsBeginingTransition || !ImageTE) return;
  IsBeginingTransition = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{IsBeginingTransition};

  if (FOpenGLMode) {
    ImageTE->Stop();
    ImageTE->BeginDraw();
    // -1 asks for the frame the show stands on, so the transition leaves from exactly what is
    // seen.
    ImageTE->Draw(&OpenGLFrame, -1);
  } else if (Image32) {
    OpenGLFrame.Assign(Image32->Bitmap());
  }
  PutIntoSurface();
  // Taken before PrepareSlideTiming puts the next slide's settings into FCarried. The transition,
  // too, is picked by the leaving slide's IndexEffect.
  const TCarriedTransition leaving = FCarried;
  TTransition* transition = TransitionList ? TransitionList->Transitions(IndexEffect) : nullptr;
  if (transition) {
    transition->OnEndTransition = [this](TTransition&) { EndTransition(); };
    if (auto* block = dynamic_cast<TBlockTransition*>(transition)) {
      // About 24 blocks across: a surface 1200 wide gives blocks of 50 by 50. Very narrow ones
      // still get 1.
      block->BlockWidth = std::max(1, ImageTE->Width() / 24);
      block->BlockHeight = block->BlockWidth;
    }
  }
  ImageTE->BringToFront();
  // The surface holds the leaving picture at this point; the new one is put in only further down.
  ImageTE->PrepareTransition(transition);

  ++IndexSlide;
  if (PrepareSlideTiming(nullptr)) {
    // Emptied first, so that only a frame handed over by this fetch can pass the size test below.
    FFirstFrame.Delete();
    FetchSlidePictures(nullptr, false);
    if (FOpenGLMode && FFirstFrame.Width() == ImageTE->Width() && FFirstFrame.Height() == ImageTE->Height())
      std::swap(OpenGLFrame, FFirstFrame);
    else if (FOpenGLMode)
      ImageTE->Draw(&OpenGLFrame, 0);
    else if (Image32)
      OpenGLFrame.Assign(Image32->Bitmap());
    PutIntoSurface();
    if (Playing && FPreviewMode && TimeLine && IndexSlide < int(ListSlides.size())) {
      TimeLine->SelectFrame(ListSlides[size_t(IndexSlide)]->IndexSlide, false);
      if (TimeLine->OnSelectFrame()) TimeLine->OnSelectFrame()(nullptr);
    }
  } else {
    // Past the last slide the transition runs to an empty surface, and EndTransition then finds
    // IndexSlide beyond the order and ends the show.
    ImageTE->ClearPicture();
  }
  if (FOpenGLMode) ImageTE->EndDraw();
  // Loading may have run the event loop and the show may have been stopped there; then no
  // transition starts.
  if (Playing) {
    ApplyTransition(leaving);
    if (transition)
      ImageTE->ExecuteTransition();
    else
      EndTransition();
  }
  if (FStorage->IsError()) Stop(false);
}

void TPlayerSlideShow::EndTransition() {
  if (ImageTE) ImageTE->UnPrepareTransition();
  if (IndexSlide >= int(ListSlides.size())) {
    // Read before Stop clears it. A transition that ends after the show was stopped reports
    // nothing and asks nothing.
    const bool wasPlaying = Playing;
    Stop(true);
    if (!wasPlaying) return;
    TSlideShow& show = TheShow();
    if (!FPreviewMode && show.EventEndShow == eesConfirmUser) {
      if (ShowMessageBox(MSG_REPLAY_SHOW, MB_ICONQUESTION | MB_YESNO) == IDYES) {
        // Stop has cleared both Playing and Paused, so -1 builds the order afresh rather than
        // resuming.
        Start(FPreviewMode, -1, true);
        return;
      }
    }
    // Stop already told a preview show's host that it ended.
    if (!FPreviewMode && OnEndShow) OnEndShow(this);
    return;
  }
  // The transition ran between still pictures; only now does the new slide begin to move.
  if (FOpenGLMode && ImageTE) ImageTE->Start();
}

// Plays one slide outside the order, without touching IndexSlide. FIsModeSlide keeps the clock,
// the music and the taking in of a next scene out of it, and OpenGL mode follows the slide's own
// effects rather than the show's.
void TPlayerSlideShow::StartSlide(TSlide* Slide, bool PreviewMode, bool Play) {
  if (!Slide) return;
  TWaitCursor wait;
  FIsModeSlide = true;
  ForgetNextScene();
  Playing = true;
  Starting = true;
  Paused = false;
  FPreviewMode = PreviewMode;
  const TImageObject* photo = Slide->ImageObject();
  FOpenGLMode = photo && photo->EffectsObject().IsOpenGLMode();
  if (LoadingPanel) {
    if (Image32) {
      Image32->Bitmap().SetSize(0, 0);
      Image32->Changed();
    }
    LoadingPanel->SetVisible(false);
  }
  if (FOpenGLMode && ImageTE) ImageTE->InitOpenGL();
  if (ImageTE) ImageTE->UnPrepareTransition();
  FEffectRect = ThemeEffectRect();
  bool ok = false;
  try {
    ok = PrepareSlideTiming(Slide) && FetchSlidePictures(Slide, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) {
    // The animation holds its first picture when it has run through.
    ShowFirstSlide(Play, [this] {
      ImageTE->OpenGL().Stop();
      ImageTE->OpenGL().SetCurrentFrame(1);
      ImageTE->Draw(nullptr, 1);
    });
  } else {
    // Cleared early here, because Stop returns without effect while it is set.
    Starting = false;
    Stop(false);
  }
  Starting = false;
  if (LoadingPanel) {
    LoadingPanel->SetVisible(false);
    if (ImageTE) ImageTE->Show();
  }
}

// Toggles: a paused show resumes through Start. A preview has no pause and is stopped instead.
void TPlayerSlideShow::Pause() {
  if (FPreviewMode) {
    if (Playing) Stop(false);
    return;
  }
  if (Paused) {
    Start(false, -1, true);
    return;
  }
  Paused = true;
  if (ImageTE) ImageTE->AbortTransition();
  FDurationTimer->SetLock(false);
  FDurationTimer->SetEnabled(false);
  if (FOpenGLMode && ImageTE) {
    ImageTE->Stop();
    // In OpenGL mode the slide's motion returns to its beginning, and resuming plays it from
    // there. Position is left alone, so the slide's remaining time is not lengthened.
    ImageTE->OpenGL().SetCurrentFrame(0);
    ImageTE->Draw(nullptr, 0);
  }
  if (BassPlayer && BassPlayer->Mode() != bsmClose) BassPlayer->Pause();
  SetInhibit(false);
}

// Does nothing when already stopped or still starting. SelectStartFrame leads a preview's time
// line back to the slide it started from.
void TPlayerSlideShow::Stop(bool SelectStartFrame) {
  if (!Playing || Starting) return;
  // Cleared before the transition is aborted, so an end of transition arriving from here on finds
  // the show stopped and does not end it twice.
  Playing = false;
  ForgetNextScene();
  Paused = false;
  SetInhibit(false);
  if (ImageTE) ImageTE->AbortTransition();
  FDurationTimer->SetLock(false);
  FDurationTimer->SetEnabled(false);
  if (!FIsModeSlide) {
    OnEndTrack(nullptr);
    if (SelectStartFrame && FPreviewMode && TimeLine && OldIndexSlide >= 0 && OldIndexSlide < int(ListSlides.size()))
      TimeLine->SelectFrame(ListSlides[size_t(OldIndexSlide)]->IndexSlide, true);
    // Places the show past its end. A single slide skips this, as it never used the order, and its
    // host is not told of an end.
    IndexSlide = int(ListSlides.size());
    IndexTrack = TheShow().CountTracks();
  }
  if (ImageTE) ImageTE->BringToFront();
  if (Image32) Image32->SetVisible(false);
  if (FOpenGLMode && ImageTE) ImageTE->Stop();
  if (!FIsModeSlide) {
    if (OnProgress) OnProgress(this);
    if (FPreviewMode && OnEndShow) OnEndShow(this);
  }
}

void TPlayerSlideShow::MouseClick() {
  if (Starting || !Playing || TheShow().AutoMode) return;
  // In preview mode the clock runs even without automatic advance, and a tick changes the
  // slide only once its time is up: the click brings that moment forward.
  if (Timed() && !Paused) {
    // With OldPosition 10000, an interval of 5000 and Position 12000, Position becomes 15000 and
    // the tick below sees the full 5000 used. A Position already further on is kept.
    Position = std::max(Position, OldPosition + FCurrentInterval);
    Time = FClock.NowMs();
  }
  DurationTimerTick();
}
