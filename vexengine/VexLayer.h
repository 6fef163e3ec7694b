#pragma once
// A layer is one graphic on a page. The base keeps the finished layer image, its transparency,
// filters and effects, the selection's drag modes and the page's coordinate system; the bitmap
// level draws its content at the unrotated Position size and maps it projectively onto the
// four rotated Position corners, with the interactive transform of handles 1 to 10.

#include "vexengine/VexCollection.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexView.h"

class TVexPage;

enum class TVexLayerDragMode { ldm_None, ldm_Transform, ldm_MultyTransform, ldm_Polygon };
using enum TVexLayerDragMode;

class TVexLayer : public TVexGraphic3 {
  VEX_CLASS(TVexLayer)
 public:
  TVexPage* Page() const { return mPage; }
  void SetPage(TVexPage* value) { mPage = value; }
  IVexViewHost* View() const { return mView; }
  void SetView(IVexViewHost* value) { mView = value; }
  TVexFilterCollection* Filters() const { return mFilters; }
  TVexEffectCollection* Effects() const { return mEffects; }
  TBitmap32& Buffer() { return mBuffer; }
  float Transparent() const { return mTransparent; }
  // Clamped to 0..1.
  void SetTransparent(float value);
  bool HitAlpha() const { return mHitAlpha; }
  void SetHitAlpha(bool value) { mHitAlpha = value; }
  int HitAlphaSize() const { return mHitAlphaSize; }
  void SetHitAlphaSize(int value) { mHitAlphaSize = value; }
  bool Drag() const { return mDrag; }
  void SetDrag(bool value) { mDrag = value; }
  TVexLayerDragMode DragMode() const { return mDragMode; }
  void SetDragMode(TVexLayerDragMode value) { mDragMode = value; }
  TFloatPoint DragMouse() const { return mDragMouse; }
  int DragCorner() const { return mDragCorner; }

  // Centred on the page, W and H the fractions of its Location size.
  virtual void DefaultLocation(float W, float H);
  // Alpha above 32 within HitAlphaSize of Point (layer units), or anywhere in Rect.
  bool BufferHitTest(TFloatPoint Point) const;
  bool BufferHitTest(const TFloatRect& Rect) const;
  // The axis-aligned bounds of the rotated Position: the buffer's place.
  TFloatRect BoundRect() const { return BoundPosition(); }

  void SetViewport(TFloatPoint Shift, TFloatPoint Scale) override;
  void GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const override;
  int HitTest(TFloatPoint Point, TVexHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseClick(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseMove(TShiftState Shift, TFloatPoint Point) override;
  void Paint(TBitmap32& Target, TVexPaintFlag Flag) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayer() = default;
  void AttachOwner() override;
  void Construct() override;
  void Destruct() override;
  void DetachOwner() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void ChangeVisible(bool Value, bool OldValue) override;
  virtual void ChangeTransparent(float Value, float OldValue);
  // A one-pixel line in screen pixels.
  static void Line(TBitmap32& Target, TFloatPoint A, TFloatPoint B, TColor32 Colour);
  // The four Position edges in the colours of handles 2, 6, 8 and 4, and the handles of Indexes
  // at their graphic corners (handle - 1).
  void PaintFrame(TBitmap32& Target, std::initializer_list<int> Indexes);
  TFloatPoint ScreenCorner(int GraphicCorner) const;
  // Every active layer of the view, in turn.
  template <class F>
  void ForActiveLayers(F&& f);

  IVexViewHost* mView = nullptr;
  TVexPage* mPage = nullptr;
  TBitmap32 mBuffer;
  TBitmap32 mTempBuffer;
  float mTransparent = 0;
  TVexFilterCollection* mFilters = nullptr;
  TVexEffectCollection* mEffects = nullptr;
  bool mHitAlpha = true;
  int mHitAlphaSize = 5;
  bool mDrag = false;
  TVexLayerDragMode mDragMode = ldm_None;
  TFloatPoint mDragMouse{0, 0};
  int mDragCorner = 0;
  TFloatRect mTempPosition{0, 0, 0, 0};
};

class TVexLayerBitmap : public TVexLayer {
  VEX_CLASS(TVexLayerBitmap)
 public:
  TBitmap32& Bitmap() { return mBitmap; }
  bool Prop() const { return mProp; }
  void SetProp(bool value);

  int HitTest(TFloatPoint Point, TVexHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseMove(TShiftState Shift, TFloatPoint Point) override;
  void Paint(TBitmap32& Target, TVexPaintFlag Flag) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayerBitmap() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void DoUpdate() override;
  // Draws the content into the content bitmap; Location and Client are local to the bitmap.
  virtual void RenderContent(const TFloatRect& Location, const TFloatRect& Client);
  virtual void ChangeProp(bool Value, bool OldValue);

  TBitmap32 mBitmap;
  TBitmap32 mTempBitmap;
  TFloatPoint mProps{1, 1};
  bool mPropSwap = false;
  bool mProp = false;
  float mTempAngle = 0;

 private:
  // The first of handles 1..10 at graphic corners 0..9 that Point (layer units) hits; 0 none.
  int HandleAt(TFloatPoint Point, int* Cursor) const;
  void TransformStep(TShiftState Shift, TFloatPoint Point);
};

namespace vex::layer {
// Start-up step 16: TVexLayer, TVexLayerBitmap.
void registerClasses();
}  // namespace vex::layer
