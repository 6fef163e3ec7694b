#pragma once
// One page of a document: a sheet with a background fill, page filters and effects, its layers
// bottom first and two snapping grids. It renders its background, paints itself, its layers,
// frame and grids, forwards the mouse to its layers, prints at full resolution and scales its
// layers when its size changes.

#include "vexengine/VexCollection.h"
#include "vexengine/VexFill.h"
#include "vexengine/VexFormat.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexGrid.h"
#include "vexengine/VexView.h"

class TVexPage : public TVexGraphic2 {
  VEX_CLASS(TVexPage)
 public:
  static constexpr float kDefaultWidth = 800, kDefaultHeight = 600;

  bool isPage() const override { return true; }
  IVexViewHost* View() const { return mView; }
  void SetView(IVexViewHost* value) { mView = value; }
  TVexFormatPage* Format() const { return mFormat; }
  TBitmap32& Bitmap() { return mBitmap; }
  TVexFill* Fill() const { return mFill; }
  TVexFilterCollection* Filters() const { return mFilters; }
  TVexEffectCollection* Effects() const { return mEffects; }
  TVexLayerCollection* Layers() const { return mLayers; }
  TVexGridRect* GridRect() const { return mGridRect; }
  TVexGridAngle* GridAngle() const { return mGridAngle; }

  void BeginUpdateLayers();
  void EndUpdateLayers(int Level);

  int HitTest(TFloatPoint Point, TVexHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseMove(TShiftState Shift, TFloatPoint Point) override;
  void Paint(TBitmap32& Target, TVexPaintFlag Flag) override;
  void Print(TBitmap32& Buffer) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexPage() = default;
  void AttachOwner() override;
  void Construct() override;
  void AfterCreate() override;
  void Destruct() override;
  void DetachOwner() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void DoUpdate() override;
  void ChangeVisible(bool Value, bool OldValue) override;
  void ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) override;

  IVexViewHost* mView = nullptr;
  TVexFormatPage* mFormat = nullptr;
  bool mPrintMode = false;
  TBitmap32 mBitmap;
  TBitmap32 mTempBitmap;
  TVexFill* mFill = nullptr;
  TVexFilterCollection* mFilters = nullptr;
  TVexEffectCollection* mEffects = nullptr;
  TVexLayerCollection* mLayers = nullptr;
  TVexGridRect* mGridRect = nullptr;
  TVexGridAngle* mGridAngle = nullptr;
};

namespace vex::page {
// Start-up step 18: TVexPage.
void registerClasses();
}  // namespace vex::page
