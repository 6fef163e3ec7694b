/*
 * Draws what a slide surface shows: the picture laid out over its background, a frozen old
 * picture, or one frame of a running transition. A run goes from PrepareTransition, which freezes
 * the present look, through SetPicture with the new picture, to ExecuteTransition, which draws the
 * new look and starts a timer. Ticks only announce a change through OnFrameChanged; RenderFrame
 * then draws for the clock's present time, so late ticks skip frames without slowing the run.
 * FExecuting and FHolding decide which of the three looks is drawn.
 */
#include "playback/transitions/TransitionSurface.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/gfx/Transfer.h"
#include "playback/VexSlideShow.h"
#include "playback/transitions/FramePool.h"
#include "playback/transitions/TransitionRender.h"

namespace {

void DrawInMode(const TBitmap32& picture, TFCPictureMode mode, TBitmap32& out) {
  // The empty check also protects the tiling, whose loops would never end with a step of 0.
  if (picture.Empty() || out.Empty()) return;
  const int w = out.Width(), h = out.Height(), pw = picture.Width(), ph = picture.Height();
  switch (mode) {
    case fcpmCenter:
      // A picture larger than the surface gets a negative offset: 1000 wide on 800 gives -100, an
      // equal overhang on both sides.
      CopyRect(picture, picture.BoundsRect(), out, (w - pw) / 2, (h - ph) / 2);
      return;
    case fcpmStretch:
      StretchTransfer(picture, picture.BoundsRect(), out, out.BoundsRect(), TResamplerType::rtLinear);
      return;
    case fcpmTile:
      for (int y = 0; y < h; y += ph)
        for (int x = 0; x < w; x += pw) CopyRect(picture, picture.BoundsRect(), out, x, y);
      return;
    case fcpmCenterStretch: {
      const TPoint fit = FitSize({pw, ph}, {w, h}, 0);
      const TRect place = Bounds((w - fit.X) / 2, (h - fit.Y) / 2, fit.X, fit.Y);
      StretchTransfer(picture, picture.BoundsRect(), out, place, TResamplerType::rtLinear);
      return;
    }
  }
}

}  // namespace

TTransitionSurface::TTransitionSurface(IClock& clock) : FClock(clock), FFramePool(std::make_shared<TFramePool>()) {
  FFrameTimer.setTimerType(Qt::PreciseTimer);
  FFrameTimer.setInterval(kFrameIntervalMs);
  FFinishTimer.setSingleShot(true);
  QObject::connect(&FFrameTimer, &QTimer::timeout, [this] { FrameTick(); });
  QObject::connect(&FFinishTimer, &QTimer::timeout, [this] { Finish(); });
}

TTransitionSurface::~TTransitionSurface() { StopRun(); }

void TTransitionSurface::Changed() {
  if (OnFrameChanged) OnFrameChanged();
}

void TTransitionSurface::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  Changed();
}

// Alpha is forced to 255 because RenderLook may copy these pixels out as they are. During a hold
// or a run nothing is announced: the new picture enters a run only when ExecuteTransition draws it
// into FTo.
void TTransitionSurface::SetPicture(const TBitmap32& picture) {
  FPicture = picture;
  for (int y = 0; y < FPicture.Height(); ++y) {
    TColor32* row = FPicture.ScanLine(y);
    for (int x = 0; x < FPicture.Width(); ++x) row[x] = SetAlpha(row[x], 255);
  }
  FPicture.DrawMode = TDrawMode::dmOpaque;
  FPicture.MasterAlpha = 255;
  if (!FExecuting && !FHolding) Changed();
}

void TTransitionSurface::ClearPicture() { SetPicture(TBitmap32()); }

void TTransitionSurface::Show() {
  FVisible = true;
  if (OnRequest) OnRequest(TSurfaceRequest::srShow);
}

void TTransitionSurface::Hide() {
  FVisible = false;
  if (OnRequest) OnRequest(TSurfaceRequest::srHide);
}

void TTransitionSurface::BringToFront() {
  if (OnRequest) OnRequest(TSurfaceRequest::srBringToFront);
}

void TTransitionSurface::RenderLook(TBitmap32& out) const {
  // Every pixel is cleared below: no need to zero them first.
  if (!out.SetSizeForOverwrite(FWidth, FHeight) || out.Empty()) return;
  // A picture of the surface's size covers it whole in every mode: the colour would not show.
  if (FPicture.Width() == FWidth && FPicture.Height() == FHeight) {
    std::copy(FPicture.Bits(), FPicture.Bits() + size_t(FWidth) * size_t(FHeight), out.Bits());
    return;
  }
  out.Clear(Color32FromColor(Color));
  if (FPicture.Empty())
    DrawInMode(BackgroundOptions.Picture, BackgroundOptions.PictureMode, out);
  else
    DrawInMode(FPicture, PictureMode, out);
}

double TTransitionSurface::Progress() const {
  if (!FExecuting) return FTransition ? 1.0 : 0.0;
  if (FDurationMs <= 0) return 0;
  // With a duration of 800 ms, 200 ms after the start gives 0.25; a late tick stays at 1.
  return std::clamp(double(FClock.NowMs() - FStartMs) / double(FDurationMs), 0.0, 1.0);
}

void TTransitionSurface::RenderCurrent(TBitmap32& out) const {
  // A resize during a run makes the stored pictures the wrong size for the renderers, so the plain
  // look is drawn instead.
  const bool sameSize =
      FFrom.Width() == FWidth && FFrom.Height() == FHeight && FTo.Width() == FWidth && FTo.Height() == FHeight;
  if (FExecuting && FTransition && sameSize)
    RenderTransition(*FTransition, FFrom, FTo, Progress(), out, &FRunCache);
  else if (FHolding && FFrom.Width() == FWidth && FFrom.Height() == FHeight)
    out = FFrom;
  else
    RenderLook(out);
}

void TTransitionSurface::PrepareTransition(TTransition* transition) {
  // Drawn into the buffer the last run left, so that a slide change makes no fresh 8 MB one.
  TBitmap32 current = std::move(FSpareFrom);
  if (transition && current.Empty()) ++FRunBuffersMade;
  // Must come before StopRun: if a run is still going, its half-finished frame becomes the next
  // run's old picture, without a jump.
  RenderCurrent(current);
  StopRun();
  FTransition = transition;
  FHolding = transition != nullptr;
  if (transition) {
    FSpareFrom = std::move(FFrom);
    FFrom = std::move(current);
  } else {
    FSpareFrom = std::move(current);
  }
}

void TTransitionSurface::ExecuteTransition() {
  if (!FTransition || FExecuting) return;
  FHolding = false;
  if (FTo.Empty()) FTo = std::move(FSpareTo);
  if (FTo.Empty()) ++FRunBuffersMade;
  RenderLook(FTo);
  // FTo has just been redrawn, so half-size pictures from an earlier run would be stale.
  FRunCache.Clear();
  // A new seed per run, so shuffled orders and random directions differ from run to run.
  FTransition->Seed = uint32_t(FClock.NowMs()) * 2654435761u + (++FRuns) * 40503u;
  if (FTransition->OnBeforeTransition) FTransition->OnBeforeTransition(*FTransition);
  // Start and duration are read after the handler, so its time does not shorten the run and its
  // changes to the settings count. Two passes of 500 ms give 1000.
  FStartMs = FClock.NowMs();
  FDurationMs = int64_t(FTransition->Passes()) * std::max(0, FTransition->Milliseconds);
  FExecuting = true;
  if (FDurationMs <= 0 || FTransition->Kind() == TTransitionKind::tkFlickerFree)
    FFinishTimer.start(0);  // ends at the event loop's next turn
  else
    FFrameTimer.start();
  Changed();
}

void TTransitionSurface::FrameTick() {
  if (!FExecuting) return;
  Changed();
  // The Changed handler may already have ended the run; Finish checks for that itself.
  if (Progress() >= 1) Finish();
}

void TTransitionSurface::Finish() {
  if (!FExecuting) return;
  // Stopped before the handlers are called, so they see the final look and can prepare the next
  // run.
  StopRun();
  Changed();
  if (FTransition && FTransition->OnEndTransition) FTransition->OnEndTransition(*FTransition);
}

void TTransitionSurface::StopRun() {
  FFrameTimer.stop();
  FFinishTimer.stop();
  FExecuting = false;
}

void TTransitionSurface::UnPrepareTransition() {
  const bool had = FExecuting || FTransition;
  StopRun();
  FHolding = false;
  FTransition = nullptr;
  // Kept for the next run rather than freed and made again.
  if (FSpareFrom.Empty()) FSpareFrom = std::move(FFrom);
  // If the spare is already filled, the buffer is freed by the assignments below.
  if (FSpareTo.Empty()) FSpareTo = std::move(FTo);
  FFrom = TBitmap32();
  FTo = TBitmap32();
  if (had) Changed();
}

// Shows the current picture at once and, unlike Finish, does not call OnEndTransition.
void TTransitionSurface::AbortTransition() {
  if (!FExecuting && !FHolding) return;
  FHolding = false;
  StopRun();
  Changed();
}

QImage TTransitionSurface::RenderFrame(int width, int height) {
  // A new size calls OnFrameChanged from inside this call; an unchanged one does not.
  SetSize(width, height);
  if (FWidth <= 0 || FHeight <= 0) return QImage();
  auto lent = FFramePool->Take(FWidth, FHeight);
  if (lent->Bitmap.Empty()) ++FFrameBuffersMade;
  RenderCurrent(lent->Bitmap);
  return TFramePool::Lend(std::move(lent), QImage::Format_ARGB32);
}

void TTransitionSurface::MouseClick() {
  if (OnClick) OnClick();
}

void TTransitionSurface::MouseDoubleClick() {
  if (OnDblClick) OnDblClick();
}

void TTransitionSurface::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter();
}
