/*
 * Runs the effects and filters of a list over a buffer in list order, skipping the disabled ones.
 * Both walks use a copy of Items(). Effects share a rectangle that each may move, so the next one
 * starts where the last one ended, while the filters all get the same one. CalcBorder makes a
 * similar walk from an empty rectangle to measure the room the absolute effects take.
 */
#include "vexengine/VexCollection.h"

#include <cmath>

#include "vexengine/VexEffect.h"

VEX_CLASS_IMPL(TVexPageCollection, TVexGraphicList)
VEX_CLASS_IMPL(TVexLayerCollection, TVexGraphicList)
VEX_CLASS_IMPL(TVexEffectCollection, TVexGraphicList)
VEX_CLASS_IMPL(TVexFilterCollection, TVexGraphicList)

// ---- TVexEffectCollection

void TVexEffectCollection::AfterUpdate() {
  if (UpdateLevel() > 0) vex::RaiseOwnerToContent(Owner());
  TVexGraphicList::AfterUpdate();
}

TFloatRect TVexEffectCollection::CalcBorder(TVexObject* Target) {
  TFloatRect r{0, 0, 0, 0};
  for (TVexObject* item : Items()) {
    auto* effect = vex::As<TVexEffect>(item);
    if (effect && effect->Enable() && !effect->Persent()) r = effect->CalcBorder(Target, r);
  }
  // Effects push Left and Top below zero as they widen the rectangle, so the sign is dropped: -3
  // becomes a distance of 3.
  r.Left = std::fabs(r.Left);
  r.Top = std::fabs(r.Top);
  return r;
}

void TVexEffectCollection::Apply(TVexObject* Target, TBitmap32& Buffer, const TFloatRect& Rect) {
  TFloatRect r = Rect;
  int n = 0;
  // A copy: an effect's update must not reorder the walk.
  const std::vector<TVexObject*> items = Items();
  for (TVexObject* item : items) {
    auto* effect = vex::As<TVexEffect>(item);
    if (!effect || !effect->Enable()) continue;
    // A skipped bleed still counts in n, so with two bleeds at the head of the list the second one
    // does run.
    if (!(effect->Is<TVexEffectBleed>() && n == 0)) effect->Apply(Target, Buffer, r);
    ++n;
  }
}

// ---- TVexFilterCollection

void TVexFilterCollection::AfterUpdate() {
  if (UpdateLevel() > 0) vex::RaiseOwnerToContent(Owner());
  TVexGraphicList::AfterUpdate();
}

void TVexFilterCollection::Apply(TBitmap32& Buffer, const TFloatRect& Rect, TVexFilterType Types) {
  const TFloatRect r = Rect;
  const std::vector<TVexObject*> items = Items();
  for (TVexObject* item : items) {
    auto* filter = vex::As<TVexFilter>(item);
    if (filter && filter->Enable() && filter->Types() == Types) filter->Apply(Buffer, r);
  }
}

namespace vex::collection {
void registerClasses() {
  for (const TVexClass* cls : {&TVexPageCollection::StaticClass(), &TVexLayerCollection::StaticClass(),
                               &TVexEffectCollection::StaticClass(), &TVexFilterCollection::StaticClass()})
    RegisterEngineClass(*cls);
}
}  // namespace vex::collection
