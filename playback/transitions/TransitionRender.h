#pragma once
// The CPU renderers of the transitions: pure, re-entrant functions drawing one frame of a run
// from the old picture to the new at a progress of 0..1 (0 gives the old picture exactly, 1 the
// new). The pictures and the output are surface-sized: `to` must have `from`'s size, and `out`
// is made that size. Rows are split over the cores.

#include "platform/gfx/Bitmap32.h"
#include "playback/transitions/Transition.h"

using TTransitionRenderer = void (*)(const TTransition& entry, const TBitmap32& from, const TBitmap32& to,
                                     double progress, TBitmap32& out);

// One per kind; a single pass with the entry's own settings.
void RenderBlend(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderBlock(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderBlur(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderCircle(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderDiagonal(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderDrip(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderFuse(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderInterlaced(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderPage(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderPixelate(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderPush(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderRadial(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderRoll(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderSlide(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderWaterfall(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
void RenderWipe(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);
// A mask transition with its grey mask; without one, the cross-fade.
void RenderBmpMask(const TTransition&, const TBitmap32&, const TBitmap32&, double, TBitmap32&);

// The kind's renderer (the empty transition switches at the end and has none: nullptr).
TTransitionRenderer RendererFor(TTransitionKind kind);

// What the frames of one run between the same two pictures share: the pictures at half size the
// blur works on, made by the first frame that needs them. Its owner clears it whenever a picture
// or the second-pass colour changes, and gives it to one caller at a time.
struct TTransitionCache {
  struct THalves {
    TBitmap32 Small[2];  // of the old picture and of the new one
    bool Valid[2] = {false, false};
  };
  THalves Passes[2];  // per pass
  void Clear() {
    for (THalves& p : Passes) p.Valid[0] = p.Valid[1] = false;
  }
};

// A whole run's frame: one pass, or two passes meeting in the second-pass colour (black) with
// the direction reversed for the second; the empty transition switches at progress 1. With a
// cache, what the run's frames share is kept there.
void RenderTransition(const TTransition& entry, const TBitmap32& from, const TBitmap32& to, double progress,
                      TBitmap32& out, TTransitionCache* cache = nullptr);
