/*
 * Builds the numbered list of configured transitions, names their kinds, and keeps the grey mask
 * ready at the size being drawn. The list owns its entries and hands out plain pointers, which
 * last as long as the list does. Renderers read an entry's settings and ask the mask entry for its
 * scaled mask. Only the scaled copy is guarded by the lock, so Mask itself must not change while a
 * frame is drawn.
 */
#include "playback/transitions/Transition.h"

#include "foundation/PictureLoader.h"

const char* TTransition::ClassName() const {
  switch (FKind) {
    case TTransitionKind::tkBlend:
      return "TBlendTransition";
    case TTransitionKind::tkBlock:
      return "TBlockTransition";
    case TTransitionKind::tkBlur:
      return "TBlurTransition";
    case TTransitionKind::tkCircle:
      return "TCircleTransition";
    case TTransitionKind::tkDiagonal:
      return "TDiagonalTransition";
    case TTransitionKind::tkDrip:
      return "TDripTransition";
    case TTransitionKind::tkFuse:
      return "TFuseTransition";
    case TTransitionKind::tkInterlaced:
      return "TInterlacedTransition";
    case TTransitionKind::tkPage:
      return "TPageTransition";
    case TTransitionKind::tkPixelate:
      return "TPixelateTransition";
    case TTransitionKind::tkPush:
      return "TPushTransition";
    case TTransitionKind::tkRadial:
      return "TRadialTransition";
    case TTransitionKind::tkRoll:
      return "TRollTransition";
    case TTransitionKind::tkSlide:
      return "TSlideTransition";
    case TTransitionKind::tkWaterfall:
      return "TWaterfallTransition";
    case TTransitionKind::tkWipe:
      return "TWipeTransition";
    case TTransitionKind::tkFlickerFree:
      return "TFlickerFreeTransition";
    case TTransitionKind::tkBmpMask:
      return "TBmpMaskTransition";
  }
  // Reached only by a value outside the enumerators, as each named kind returns above.
  return "TTransition";
}

void TBmpMaskTransition::LoadMask(const QString& fileName) {
  QImage loaded;
  LoadGrayBitmap(fileName, loaded);
  Mask = loaded.isNull() ? QImage() : loaded.convertToFormat(QImage::Format_Grayscale8);
}

QImage TBmpMaskTransition::ScaledMask(int w, int h) const {
  if (Mask.isNull() || w <= 0 || h <= 0) return QImage();
  // Held through the scaling too, so threads wanting the same size wait for one result instead of
  // each scaling. One size is kept: alternating between two sizes scales again at each call.
  std::lock_guard lock(FScaledLock);
  if (FScaledKey == Mask.cacheKey() && FScaled.size() == QSize(w, h)) return FScaled;
  FScaled = (Mask.size() == QSize(w, h) ? Mask : Mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                .convertToFormat(QImage::Format_Grayscale8);
  FScaledKey = Mask.cacheKey();
  if (Mask.size() != QSize(w, h)) ++FScalings;
  return FScaled;
}

int TBmpMaskTransition::MaskScalings() const {
  std::lock_guard lock(FScaledLock);
  return FScalings;
}

TTransition* TTransitionList::Transitions(int index) const {
  return index >= 0 && index < TransitionCount() ? FItems[size_t(index)].get() : nullptr;
}

namespace {

template <typename T>
T& Append(TTransitionList& list) {
  auto t = std::make_unique<T>();
  // Taken before the move; the entry lives on the heap, so the reference survives the vector's
  // growth.
  T& ref = *t;
  list.Add(std::move(t));
  return ref;
}

template <typename T>
void AppendDirections(TTransitionList& list, std::initializer_list<TTEEffectDirection> directions,
                      const std::function<void(T&)>& also = {}) {
  for (TTEEffectDirection d : directions) {
    T& t = Append<T>(list);
    t.Direction = d;
    if (also) also(t);
  }
}

}  // namespace

// An entry's number is simply its position, so a new one placed anywhere but the end renumbers
// those after it.
std::unique_ptr<TTransitionList> CreateStandardTransitionList() {
  auto list = std::make_unique<TTransitionList>();
  TTransitionList& l = *list;
  {  // 0: the dissolve, whose second pass meets in black over an evenly shared, reversed time
    auto& blend = Append<TBlendTransition>(l);
    blend.Pass2Options.DistributedTime = true;
    blend.Pass2Options.Reversed = true;
    blend.Pass2Options.UseSolidColor = true;
    blend.Pass2Options.SolidColor = clBlack;
  }
  Append<TBlockTransition>(l);                // 1
  Append<TBlockTransition>(l).Puzzle = true;  // 2
  Append<TBlurTransition>(l).Radius = 50;     // 3
  Append<TCircleTransition>(l);               // 4
  // Style 1 comes again after entry 4, now with a soft edge: 5 levels x 8 pixels = 40 pixels.
  for (int style : {1, 2, 3}) {               // 5..7
    auto& c = Append<TCircleTransition>(l);
    c.SmoothingLevel = 5;
    c.Style = style;
  }
  for (int style : {1, 2}) {  // 8, 9
    auto& d = Append<TDiagonalTransition>(l);
    d.SmoothingLevel = 5;
    d.Style = style;
  }
  Append<TDripTransition>(l).Direction = tedRandom;                      // 10
  // The renderer's cells for these styles are 2, 8 and 24 pixels; another style would fall back to
  // the first.
  for (int style : {1, 2, 6}) Append<TFuseTransition>(l).Style = style;  // 11..13
  Append<TInterlacedTransition>(l);                                      // 14
  {
    auto& i = Append<TInterlacedTransition>(l);  // 15
    i.SmoothingLevel = 2;
    i.Style = 2;
  }
  // tedDefault resolves to the kind's first line in the renderer's table, here tedLeft, so the
  // four entries cover four different directions. For wipe it means tedRight, for push, roll,
  // slide and waterfall tedDown.
  AppendDirections<TPageTransition>(l, {tedRight, tedDefault, tedUp, tedDown});  // 16..19
  Append<TPixelateTransition>(l).BoxSize = 50;                                   // 20
  AppendDirections<TPushTransition>(l, {tedDefault, tedUp, tedLeft, tedRight});  // 21..24
  for (int style : {1, 2, 3, 4}) {                                               // 25..28
    auto& r = Append<TRadialTransition>(l);
    r.SmoothingLevel = 5;
    r.Style = style;
  }
  AppendDirections<TRollTransition>(l, {tedDefault, tedLeft, tedUp, tedRight});  // 29..32
  AppendDirections<TSlideTransition>(l, {tedDefault, tedUp, tedLeft, tedRight},
                                     [](TSlideTransition& s) { s.ElasticSrc = true; });  // 33..36
  AppendDirections<TWaterfallTransition>(l, {tedDefault, tedLeft, tedRight, tedUp});     // 37..40
  AppendDirections<TWipeTransition>(l, {tedDown, tedUp, tedLeft, tedDefault});           // 41..44
  Append<TFlickerFreeTransition>(l);                                                     // 45
  // Cross-fades until a mask is loaded. Smoothing here spans grey levels, not pixels: 5 x 8 = 40.
  // Half-way, the edge stands at 0.5 x (255 + 40) = 147.5, so greys up to 107 are fully new and
  // those from 148 still old.
  Append<TBmpMaskTransition>(l).SmoothingLevel = 5;                                      // 46
  return list;
}
