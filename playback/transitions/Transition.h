#pragma once
// The configured transitions a slide change plays: one class per kind, each carrying the
// settings the player and the galleries set (duration, passes, direction, style, smoothing and
// the kind's own options). How a kind looks is drawn by its renderer (TransitionRender.h); the
// surface (TransitionSurface.h) runs it over time.

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Types.h"

enum class TTransitionKind {
  tkBlend,
  tkBlock,
  tkBlur,
  tkCircle,
  tkDiagonal,
  tkDrip,
  tkFuse,
  tkInterlaced,
  tkPage,
  tkPixelate,
  tkPush,
  tkRadial,
  tkRoll,
  tkSlide,
  tkWaterfall,
  tkWipe,
  tkFlickerFree,
  tkBmpMask,
};

enum TTEPassSetting { psOnePass, psTwoPasses };

// tedDefault is each kind's own default direction; tedRandom picks one per run from the seed.
enum TTEEffectDirection { tedDefault, tedRight, tedLeft, tedDown, tedUp, tedRandom };

// How the second of two passes runs (the blend's settings; others use the defaults).
struct TTEPass2Options {
  bool DistributedTime = false;  // the two passes share the duration evenly
  bool Reversed = false;         // the second pass runs with the direction reversed
  bool UseSolidColor = true;     // the passes meet in a solid colour
  TColor SolidColor = clBlack;
};

class TTransition {
 public:
  explicit TTransition(TTransitionKind kind) : FKind(kind) {}
  virtual ~TTransition() = default;
  TTransition(const TTransition&) = delete;
  TTransition& operator=(const TTransition&) = delete;

  TTransitionKind Kind() const { return FKind; }
  const char* ClassName() const;
  int Passes() const { return PassSetting == psTwoPasses ? 2 : 1; }

  int Milliseconds = 1000;
  TTEPassSetting PassSetting = psOnePass;
  std::function<void(TTransition&)> OnBeforeTransition;  // as a run starts
  std::function<void(TTransition&)> OnEndTransition;     // once, after the run ended
  int Tag = 0;

  TTEEffectDirection Direction = tedDefault;
  int Style = 1;
  int SmoothingLevel = 0;   // a soft edge of 8 pixels per level
  bool Puzzle = false;      // blocks: a shuffled order instead of row by row
  int Radius = 20;          // blur: the old picture's final radius
  int BoxSize = 30;         // pixelate: the largest block
  bool ElasticSrc = false;  // slide: the old picture is squeezed instead of covered
  TTEPass2Options Pass2Options;

  // The random choices of one run (shuffled blocks, fuse order, random direction) come from it;
  // the surface sets a new one as each run starts.
  uint32_t Seed = 1;

 private:
  TTransitionKind FKind;
};

#define VARNETT_TRANSITION_CLASS(Name, kind) \
  class Name : public TTransition {          \
   public:                                   \
    Name() : TTransition(kind) {}            \
  };
VARNETT_TRANSITION_CLASS(TBlendTransition, TTransitionKind::tkBlend)
VARNETT_TRANSITION_CLASS(TBlurTransition, TTransitionKind::tkBlur)
VARNETT_TRANSITION_CLASS(TCircleTransition, TTransitionKind::tkCircle)
VARNETT_TRANSITION_CLASS(TDiagonalTransition, TTransitionKind::tkDiagonal)
VARNETT_TRANSITION_CLASS(TDripTransition, TTransitionKind::tkDrip)
VARNETT_TRANSITION_CLASS(TFuseTransition, TTransitionKind::tkFuse)
VARNETT_TRANSITION_CLASS(TInterlacedTransition, TTransitionKind::tkInterlaced)
VARNETT_TRANSITION_CLASS(TPageTransition, TTransitionKind::tkPage)
VARNETT_TRANSITION_CLASS(TPixelateTransition, TTransitionKind::tkPixelate)
VARNETT_TRANSITION_CLASS(TPushTransition, TTransitionKind::tkPush)
VARNETT_TRANSITION_CLASS(TRadialTransition, TTransitionKind::tkRadial)
VARNETT_TRANSITION_CLASS(TRollTransition, TTransitionKind::tkRoll)
VARNETT_TRANSITION_CLASS(TSlideTransition, TTransitionKind::tkSlide)
VARNETT_TRANSITION_CLASS(TWaterfallTransition, TTransitionKind::tkWaterfall)
VARNETT_TRANSITION_CLASS(TWipeTransition, TTransitionKind::tkWipe)
VARNETT_TRANSITION_CLASS(TFlickerFreeTransition, TTransitionKind::tkFlickerFree)
#undef VARNETT_TRANSITION_CLASS

class TBlockTransition : public TTransition {
 public:
  TBlockTransition() : TTransition(TTransitionKind::tkBlock) {}
  // The player sets both from the surface (width div 24); sizes below 1 count as 1.
  int BlockWidth = 32;
  int BlockHeight = 32;
};

class TBmpMaskTransition : public TTransition {
 public:
  TBmpMaskTransition() : TTransition(TTransitionKind::tkBmpMask) {}
  // An 8-bit grey picture (dark pixels change first), or null: then the run is a cross-fade.
  QImage Mask;
  // Loads the grey mask from a picture file; a file that cannot be read leaves the mask cleared.
  void LoadMask(const QString& fileName);
  void ClearMask() { Mask = QImage(); }
  // The mask as grey at w x h, for the renderer: scaled once for as long as the mask and the
  // size stay, since scaling a 640 x 480 mask costs more than drawing a frame.
  QImage ScaledMask(int w, int h) const;
  // How often the mask was scaled (for tests and benchmarks).
  int MaskScalings() const;

 private:
  mutable std::mutex FScaledLock;  // renderers may run on several threads
  mutable QImage FScaled;
  mutable qint64 FScaledKey = 0;
  mutable int FScalings = 0;
};

class TTransitionList {
 public:
  int TransitionCount() const { return int(FItems.size()); }
  // nullptr out of range.
  TTransition* Transitions(int index) const;
  TTransition* operator[](int index) const { return Transitions(index); }
  void Add(std::unique_ptr<TTransition> t) { FItems.push_back(std::move(t)); }

 private:
  std::vector<std::unique_ptr<TTransition>> FItems;
};

// The 47 transitions slides refer to by number: 0..44 plain ones, 45 none (a plain switch),
// 46 the mask transition. Each lasts 1000 ms until the player sets the slide's time.
std::unique_ptr<TTransitionList> CreateStandardTransitionList();
