#pragma once
// A curve layer: contours of 16.16 points drawn as a polyline or as one of four curve forms
// straight into the layer buffer, its points moved and scaled with the layer's box, single
// points and contours moved as journalled steps.

#include "vexengine/VexLayer.h"
#include "vexengine/VexPolygon.h"
#include "vexengine/VexStroke.h"

enum class TVexLayerCurveMode { lcm_Flat, lcm_CubicBezier, lcm_CubicSpline, lcm_QuadraticBezier, lcm_QuadraticSpline };
using enum TVexLayerCurveMode;

class TVexLayerCurve : public TVexLayer {
  VEX_CLASS(TVexLayerCurve)
 public:
  // Coordinates a file may give, in layer units.
  static constexpr double kPointLimit = 10000;

  TPolygon32& Polygon() { return mPolygon; }
  TVexLayerCurveMode Mode() const { return mMode; }
  void SetMode(TVexLayerCurveMode value);
  TVexStrokePolygon* Fill() const { return mFill; }

  // One vertex to Point (layer units), as one journalled step; -1 for either index does nothing.
  void MovePoint(int Cluster, int Vertex, TFloatPoint Point);
  // One contour, or every one with Cluster -1, moved by +Offset as one journalled step.
  void MovePoints(int Cluster, TFloatPoint Offset);
  // The contours as curve points of the mode (each contour breaking its mode's rule gives none).
  void FlattenCurve(TPolygon32& Polygon, const TFloatRect& Location, const TFloatRect& Client) const;
  // The contours' bounds in layer units.
  TFloatRect PointsBound() const;

  int DragCluster() const { return mDragCluster; }
  int DragVertex() const { return mDragVertex; }

  int HitTest(TFloatPoint Point, TVexHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseMove(TShiftState Shift, TFloatPoint Point) override;
  void Paint(TBitmap32& Target, TVexPaintFlag Flag) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayerCurve() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void DoUpdate() override;
  void ForceOff() override;
  void ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) override;
  virtual void RenderContent(const TFloatRect& Location, const TFloatRect& Client);
  virtual void ChangeMode(TVexLayerCurveMode Value, TVexLayerCurveMode OldValue);

  TPolygon32 mPolygon;
  TVexLayerCurveMode mMode = lcm_Flat;
  TVexStrokePolygon* mFill = nullptr;
  int mDragCluster = -1;
  int mDragVertex = -1;
  TFloatRect mTempBound{0, 0, 0, 0};
  TFloatPoint mTempPoint{0, 0};

 private:
  void FitPointsToClient();
  // Client follows the points unless a drag is running.
  void ClientToPoints();
  // The first vertex handle 11 hits at Point (layer units): true with its contour and index.
  bool VertexAt(TFloatPoint Point, int& Cluster, int& Vertex) const;
};

namespace vex::layercurve {
// Part of start-up step 16: TVexLayerCurve.
void registerClasses();
}  // namespace vex::layercurve
