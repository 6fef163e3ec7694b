#pragma once
// Filters change the pixels of a rendered layer or page in place, before the effects (ft_Pre)
// or after them (ft_Post). The mask filter lowers the content's alpha to a picture's brightness.

#include "vexengine/VexGraphic.h"
#include "vexengine/VexImage.h"

enum class TVexFilterType { ft_Pre = 0, ft_Post = 1 };
using enum TVexFilterType;

class TVexFilter : public TVexGraphic {
  VEX_CLASS(TVexFilter)
 public:
  TVexFilterType Types() const { return mTypes; }
  void SetTypes(TVexFilterType value);
  // Works on Rect of Buffer (buffer pixels); nothing at this level.
  virtual void Apply(TBitmap32& /*Buffer*/, const TFloatRect& /*Rect*/) {}

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFilter() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  virtual void ChangeTypes(TVexFilterType Value, TVexFilterType OldValue);

  TVexFilterType mTypes = ft_Pre;
};

class TVexFilterMask : public TVexFilter {
  VEX_CLASS(TVexFilterMask)
 public:
  TVexImage* Image() const { return mImage; }
  bool Inverse() const { return mInverse; }
  void SetInverse(bool value);
  // The alpha inside Rect becomes at most the mask's intensity (255 minus it with Inverse), the
  // mask stretched over Rect; the picture is loaded for this call only.
  void Apply(TBitmap32& Buffer, const TFloatRect& Rect) override;

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFilterMask() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeInverse(bool Value, bool OldValue);

  TVexImage* mImage = nullptr;
  bool mInverse = false;
};

namespace vex::filter {
// Start-up step 8: TVexFilter, TVexFilterMask.
void registerClasses();
}  // namespace vex::filter
