#pragma once
// The transition surface: a picture on a background colour (or the background logo when there is
// no picture) that can run a transition from the look it had when a transition was prepared to
// the look of its new picture. Widget-free: a TSurfaceWidget paints it through IFrameSource, and
// the player drives it. Time comes from the injected clock, frames from a 15 ms timer on the
// event loop; the end event always comes from the event loop, never from inside a call.

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/ui/FrameSource.h"
#include "playback/transitions/Transition.h"
#include "playback/transitions/TransitionRender.h"

enum TFCPictureMode {
  fcpmCenter,         // centred at its own size
  fcpmCenterStretch,  // fitted inside with its aspect kept, centred
  fcpmStretch,        // stretched over the whole surface
  fcpmTile,           // repeated from the top-left corner
};

struct TFCBackgroundOptions {
  TBitmap32 Picture;  // shown when the surface has no picture (the logo)
  TFCPictureMode PictureMode = fcpmCenter;
};

enum class TSurfaceRequest { srShow, srHide, srBringToFront };

class TFramePool;

class TTransitionSurface : public IFrameSource {
 public:
  static constexpr int kFrameIntervalMs = 15;

  explicit TTransitionSurface(IClock& clock = SystemClock());
  ~TTransitionSurface() override;
  TTransitionSurface(const TTransitionSurface&) = delete;
  TTransitionSurface& operator=(const TTransitionSurface&) = delete;

  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // The picture is kept opaque; an empty one clears it.
  const TBitmap32& Picture() const { return FPicture; }
  void SetPicture(const TBitmap32& picture);
  void ClearPicture();

  TColor Color = clBlack;
  TFCPictureMode PictureMode = fcpmCenterStretch;
  TFCBackgroundOptions BackgroundOptions;
  int Tag = 0;

  // Requests to the host window, which shows, hides or raises the widget.
  void Show();
  void Hide();
  void BringToFront();
  bool Visible() const { return FVisible; }
  std::function<void(TSurfaceRequest)> OnRequest;
  std::function<void()> OnClick, OnDblClick, OnMouseEnter;

  // Freezes the current look as the start of a run of `transition` (not owned); a running one is
  // aborted first. Until the run starts (or the transition is unprepared or aborted) the surface
  // shows that look, so a new picture set in between never shows early. nullptr unprepares.
  void PrepareTransition(TTransition* transition);
  // Runs the prepared transition to the look of the current picture.
  void ExecuteTransition();
  // Forgets the prepared transition; a run still going stops without its end event. Idempotent.
  void UnPrepareTransition();
  // Stops a run, or the hold of a prepared one, at once: the new look shows and no end event fires.
  void AbortTransition();
  bool TransitionExecuting() const { return FExecuting; }
  TTransition* PreparedTransition() const { return FTransition; }
  // Share of the run done, 0..1, by the clock.
  double Progress() const;

  // The look without any transition: colour, then the picture (or the background picture).
  void RenderLook(TBitmap32& out) const;
  // What shows now: the running transition's frame, else the look.
  void RenderCurrent(TBitmap32& out) const;

  // The frame timer's work, callable directly: a repaint and, once the run is over, its end.
  void FrameTick();

  // The frame is drawn into a buffer the surface keeps: when the caller lets the picture go the
  // buffer comes back for the next frame, so a frame costs neither an allocation nor a copy; a
  // picture still held keeps its pixels.
  QImage RenderFrame(int width, int height) override;
  // Counts the frame buffers RenderFrame had to make (for tests and benchmarks).
  int FrameBuffersMade() const { return FFrameBuffersMade; }
  // Counts the buffers runs had to make for their old and new looks (the next run reuses them).
  int RunBuffersMade() const { return FRunBuffersMade; }
  void Resized(int width, int height) override { SetSize(width, height); }
  void MouseClick() override;
  void MouseDoubleClick() override;
  void MouseEnter() override;

 private:
  void Changed();
  void Finish();
  void StopRun();

  IClock& FClock;
  int FWidth = 0, FHeight = 0;
  TBitmap32 FPicture;
  bool FVisible = true;
  TTransition* FTransition = nullptr;
  TBitmap32 FFrom, FTo;
  TBitmap32 FSpareFrom, FSpareTo;  // the buffers of the last run, for the next
  // What the frames of the run between FFrom and FTo share; cleared whenever a run starts.
  mutable TTransitionCache FRunCache;
  bool FExecuting = false;
  bool FHolding = false;  // prepared and not yet run: FFrom shows
  int64_t FStartMs = 0;
  int64_t FDurationMs = 0;
  uint32_t FRuns = 0;
  int FFrameBuffersMade = 0;
  int FRunBuffersMade = 0;
  std::shared_ptr<TFramePool> FFramePool;
  QTimer FFrameTimer, FFinishTimer;
};
