#pragma once
// The outline of a polygon drawn with a pen of a given width, solid or dashed, painted with any
// of the fill's paints. The dash pattern, in multiples of the pen width, is cut by the engine
// into separate open lines.

#include <vector>

#include "vexengine/VexFill.h"

enum class TVexStrokeStyle { ss_Solid, ss_Dash };
using enum TVexStrokeStyle;
enum class TVexStrokeDashStyle { sds_Butt, sds_Squared, sds_Rounded };
using enum TVexStrokeDashStyle;

class TVexStrokePolygon : public TVexFill {
  VEX_CLASS(TVexStrokePolygon)
 public:
  // At most this many dashes are cut from one contour: a tiny pattern on a long line stops there.
  static constexpr size_t kMaxDashes = 100000;

  float Width() const { return OrigToDesign(mWidth); }
  // Clamped to 1..10000 design units.
  void SetWidth(float value);
  TVexStrokeStyle Style() const { return mStyle; }
  void SetStyle(TVexStrokeStyle value);
  TVexStrokeDashStyle DashStyle() const { return mDashStyle; }
  void SetDashStyle(TVexStrokeDashStyle value);
  TFloatPoint DashLength() const { return mDashLength; }
  // Each component clamped to 0.1..5.
  void SetDashLength(TFloatPoint value);

  // Strokes every contour of Polygon; the polygon is not changed.
  void DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon) override;
  // The outlines DrawPolygon fills.
  gfx::PolyPolygon Outline(const TPolygon32& Polygon) const;
  // A contour cut into dashes of Dash pixels with gaps of Gap pixels; empty when either is not
  // above 0 or on any failure.
  static std::vector<TArrayOfFixedPoint> CutDashes(const TArrayOfFixedPoint& Points, double Dash, double Gap,
                                                   bool Closed);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexStrokePolygon() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeWidth(float Value, float OldValue);
  virtual void ChangeStyle(TVexStrokeStyle Value, TVexStrokeStyle OldValue);
  virtual void ChangeDashStyle(TVexStrokeDashStyle Value, TVexStrokeDashStyle OldValue);
  virtual void ChangeDashLength(TFloatPoint Value, TFloatPoint OldValue);

  float mWidth = 1;
  TVexStrokeStyle mStyle = ss_Solid;
  TVexStrokeDashStyle mDashStyle = sds_Rounded;
  TFloatPoint mDashLength{4, 1.5f};
};

namespace vex::stroke {
// Start-up step 13: TVexStrokePolygon.
void registerClasses();
}  // namespace vex::stroke
