#pragma once
// Shape layers: an outline polygon stretched onto the client box, filled and then stroked, and
// the text layer whose outline is its text's glyphs, laid out in the client box.

#include "platform/gfx/Affine.h"
#include "vexengine/VexFill.h"
#include "vexengine/VexLayer.h"
#include "vexengine/VexPolygon.h"
#include "vexengine/VexStroke.h"
#include "vexengine/VexText.h"

class TVexLayerPolygon : public TVexLayerBitmap {
  VEX_CLASS(TVexLayerPolygon)
 public:
  TPolygon32& Polygon() { return mPolygon; }
  const TPolygon32& AdaptivePolygon() const { return mAdaptivePolygon; }
  const TAffineTransformation& AdaptiveTransform() const { return mAdaptiveTransform; }
  bool Adaptive() const { return mAdaptive; }
  void SetAdaptive(bool value) { mAdaptive = value; }
  TVexFillPolygon* Fill() const { return mFill; }
  TVexStrokePolygon* Stroke() const { return mStroke; }

  void DefaultLocation(float W, float H) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayerPolygon() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void DoUpdate() override;
  void RenderContent(const TFloatRect& Location, const TFloatRect& Client) override;
  // The contours to draw: here the fitted outline.
  virtual void OutlineTo(TPolygon32& Target, const TFloatRect& Location, const TFloatRect& Client);

  TPolygon32 mPolygon;
  TPolygon32 mAdaptivePolygon;
  TAffineTransformation mAdaptiveTransform;
  bool mAdaptive = true;
  TVexFillPolygon* mFill = nullptr;
  TVexStrokePolygon* mStroke = nullptr;
};

class TVexLayerText : public TVexLayerPolygon {
  VEX_CLASS(TVexLayerText)
 public:
  TVexText* Text() const { return mText; }
  const QString& DatabaseTag() const { return mDatabaseTag; }
  void SetDatabaseTag(const QString& value);
  // The view's database; nullptr without a view.
  QStringList* Database() const { return mView ? mView->Database() : nullptr; }

  void DefaultLocation(float W, float H) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayerText() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void RenderContent(const TFloatRect& Location, const TFloatRect& Client) override;
  virtual void ChangeDatabaseTag(const QString& Value, const QString& OldValue);

  TVexText* mText = nullptr;
  QString mDatabaseTag;
};

namespace vex::layerpolygon {
// Part of start-up step 16: the polygon and text layers.
void registerClasses();
}  // namespace vex::layerpolygon
