#pragma once
// The rubber band: a sizing frame around another layer (its child). Dragging inside moves it,
// dragging a handle sizes it; every new location goes through OnResizing first and then moves
// and sizes the child as well. Driven by plain mouse events, so it works without a screen.

#include <functional>
#include <vector>

#include "platform/gfx/Layers.h"

enum class TRBDragState { dsNone, dsMove, dsSizeL, dsSizeT, dsSizeR, dsSizeB, dsSizeTL, dsSizeTR, dsSizeBL, dsSizeBR };

// The handle set: which handles exist, and single handles left out.
using TRBHandles = uint32_t;
inline constexpr TRBHandles rhCenter = 1u << 0;  // dragging inside the frame moves the band
inline constexpr TRBHandles rhSides = 1u << 1;
inline constexpr TRBHandles rhCorners = 1u << 2;
inline constexpr TRBHandles rhFrame = 1u << 3;  // the stippled outline
inline constexpr TRBHandles rhNotLeftSide = 1u << 4;
inline constexpr TRBHandles rhNotRightSide = 1u << 5;
inline constexpr TRBHandles rhNotTopSide = 1u << 6;
inline constexpr TRBHandles rhNotBottomSide = 1u << 7;
inline constexpr TRBHandles rhNotTLCorner = 1u << 8;
inline constexpr TRBHandles rhNotTRCorner = 1u << 9;
inline constexpr TRBHandles rhNotBLCorner = 1u << 10;
inline constexpr TRBHandles rhNotBRCorner = 1u << 11;

class TRubberbandLayer : public TPositionedLayer {
 public:
  // Called with the location before the drag, the proposed one (which the handler may change),
  // the kind of drag and the keys held; the band then takes NewLocation.
  using TRBResizingEvent = std::function<void(const TFloatRect& oldLocation, TFloatRect& newLocation,
                                              TRBDragState dragState, TShiftState shift)>;

  TRubberbandLayer();
  ~TRubberbandLayer() override;

  // The layer the band sizes. Setting it takes over the child's location and scaling.
  TPositionedLayer* ChildLayer() const { return FChildLayer; }
  void SetChildLayer(TPositionedLayer* layer);

  TRBHandles Handles() const { return FHandles; }
  void SetHandles(TRBHandles h);
  int HandleSize() const { return FHandleSize; }
  void SetHandleSize(int size);
  TColor32 HandleFill = clWhite32;
  TColor32 HandleFrame = clBlack32;
  std::vector<TColor32> FrameStipplePattern{clWhite32, clWhite32, clBlack32, clBlack32};
  float FrameStippleStep = 1;
  float FrameStippleCounter = 0;
  // Smallest size a drag leaves, in location units.
  float MinWidth = 10;
  float MinHeight = 10;

  // The drag a press at (X, Y) would start. Zones: a square of HandleSize + 1 pixels around
  // each handle point of the band's rectangle on the buffer (right and bottom taken one pixel
  // in); corners BR, BL, TR, TL win over sides R, B, L, T, which win over moving (inside, with
  // rhCenter).
  TRBDragState GetDragState(int32_t x, int32_t y) const;
  TRBDragState DragState() const { return FDragState; }
  bool IsDragging() const { return FIsDragging; }
  void SetIsDragging(bool v);

  TCursor CursorAt(int32_t x, int32_t y) const override;
  void Paint(TBitmap32& buffer, const ViewMapping& mapping) override;
  void MouseDown(const TLayerMouseEvent& e) override;
  void MouseMove(const TLayerMouseEvent& e) override;
  void MouseUp(const TLayerMouseEvent& e) override;

  TRBResizingEvent OnResizing;

 protected:
  bool DoHitTest(int32_t x, int32_t y) const override;
  void DoSetLocation(const TFloatRect& r) override;
  void Notification(TCustomLayer* other) override;
  // The Graphics32-style look: stippled frame and square handles.
  void PaintFrameAndHandles(TBitmap32& buffer, const TRect& r);

 private:
  TPositionedLayer* FChildLayer = nullptr;
  TRBHandles FHandles = rhCenter | rhSides | rhCorners | rhFrame;
  int FHandleSize = 3;
  TRBDragState FDragState = TRBDragState::dsNone;
  bool FIsDragging = false;
  TFloatRect FOldLocation;
  int32_t FPressX = 0, FPressY = 0;
};

TCursor DragStateCursor(TRBDragState state);
