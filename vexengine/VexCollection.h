#pragma once
// The typed graphic lists of the engine: the pages of a view, the layers of a page, and the
// effects and filters of a layer or page, which run their enabled items in list order.

#include "vexengine/VexFilter.h"
#include "vexengine/VexGraphic.h"

class TVexPageCollection : public TVexGraphicList {
  VEX_CLASS(TVexPageCollection)
 protected:
  TVexPageCollection() = default;
};

class TVexLayerCollection : public TVexGraphicList {
  VEX_CLASS(TVexLayerCollection)
 protected:
  TVexLayerCollection() = default;
};

class TVexEffectCollection : public TVexGraphicList {
  VEX_CLASS(TVexEffectCollection)
 public:
  // The distances (all four positive) the enabled absolute effects need around the content.
  TFloatRect CalcBorder(TVexObject* Target);
  // The enabled effects in order around Rect (buffer pixels), each working outside what the one
  // before it drew; a bleed runs only when an enabled effect comes before it.
  void Apply(TVexObject* Target, TBitmap32& Buffer, const TFloatRect& Rect);

 protected:
  TVexEffectCollection() = default;
  void AfterUpdate() override;
};

class TVexFilterCollection : public TVexGraphicList {
  VEX_CLASS(TVexFilterCollection)
 public:
  // The enabled filters of that type in order over Rect.
  void Apply(TBitmap32& Buffer, const TFloatRect& Rect, TVexFilterType Types);

 protected:
  TVexFilterCollection() = default;
  void AfterUpdate() override;
};

namespace vex::collection {
// Start-up step 9: the four collections.
void registerClasses();
}  // namespace vex::collection
