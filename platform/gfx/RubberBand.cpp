/*
 * Turns mouse events into moves and resizes of a frame, and through it of the layer it is attached
 * to. A press fixes the kind of drag, the location at that moment and the pointer position; each
 * later move works out the rectangle afresh from those three, offers it to OnResizing and sets it,
 * and DoSetLocation hands a location on to the child. Painting and hit testing derive their handle
 * points by the same arithmetic, so a change to one has to be made in the other.
 */
#include "platform/gfx/RubberBand.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Draw.h"

// Opposite handles share a cursor because they size along the same axis; dsNone ends at crDefault.
TCursor DragStateCursor(TRBDragState state) {
  switch (state) {
    case TRBDragState::dsMove:
      return TCursor::crSizeAll;
    case TRBDragState::dsSizeL:
    case TRBDragState::dsSizeR:
      return TCursor::crSizeWE;
    case TRBDragState::dsSizeT:
    case TRBDragState::dsSizeB:
      return TCursor::crSizeNS;
    case TRBDragState::dsSizeTL:
    case TRBDragState::dsSizeBR:
      return TCursor::crSizeNWSE;
    case TRBDragState::dsSizeTR:
    case TRBDragState::dsSizeBL:
      return TCursor::crSizeNESW;
    case TRBDragState::dsNone:
      break;
  }
  return TCursor::crDefault;
}

TRubberbandLayer::TRubberbandLayer() = default;

// Detaching through SetChildLayer also takes back the notification registered with the child.
TRubberbandLayer::~TRubberbandLayer() { SetChildLayer(nullptr); }

void TRubberbandLayer::SetChildLayer(TPositionedLayer* layer) {
  // A band that was its own child would have DoSetLocation call SetLocation on itself, so this
  // counts as no child.
  if (layer == this) layer = nullptr;
  if (FChildLayer == layer) return;
  if (FChildLayer) RemoveNotification(FChildLayer);
  FChildLayer = layer;
  if (layer) {
    AddNotification(layer);
    // Scaling is taken over before the location, whose numbers only mean the same place under the
    // child's scaling.
    SetScaled(layer->Scaled());
    SetLocation(layer->Location());
  }
}

void TRubberbandLayer::Notification(TCustomLayer* other) {
  // Only the pointer is dropped; the band keeps its location and can still be dragged without a
  // child.
  if (other == FChildLayer) FChildLayer = nullptr;
}

void TRubberbandLayer::DoSetLocation(const TFloatRect& r) {
  if (FChildLayer) FChildLayer->SetLocation(r);
}

void TRubberbandLayer::SetHandles(TRBHandles h) {
  if (FHandles == h) return;
  FHandles = h;
  Changed();
}

void TRubberbandLayer::SetHandleSize(int size) {
  size = std::max(size, 1);
  if (FHandleSize == size) return;
  FHandleSize = size;
  Changed();
}

// Switching on leaves FDragState alone, so without a press it stays dsNone and MouseMove ignores
// it. Switching off clears it, so an old drag can't resume.
void TRubberbandLayer::SetIsDragging(bool v) {
  FIsDragging = v;
  if (!v) FDragState = TRBDragState::dsNone;
}

// The first match wins. For a band from (10, 20) to (110, 60) with handle size 3, the far corner
// point is (109, 59) and the zone 4, so x 105..113 with y 55..63 gives dsSizeBR. On a tiny band
// the zones overlap and the earlier tests decide.
TRBDragState TRubberbandLayer::GetDragState(int32_t x, int32_t y) const {
  TRect r = RoundRect(GetAdjustedLocation());
  r.Right -= 1;
  r.Bottom -= 1;
  const int32_t zone = FHandleSize + 1;
  if (x < r.Left - zone || x > r.Right + zone || y < r.Top - zone || y > r.Bottom + zone) return TRBDragState::dsNone;

  const bool nearL = std::abs(x - r.Left) <= zone, nearR = std::abs(x - r.Right) <= zone;
  const bool nearT = std::abs(y - r.Top) <= zone, nearB = std::abs(y - r.Bottom) <= zone;
  const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const bool nearCX = std::abs(x - cx) <= zone, nearCY = std::abs(y - cy) <= zone;
  const auto has = [this](TRBHandles h) { return (FHandles & h) != 0; };

  if (has(rhCorners)) {
    if (nearR && nearB && !has(rhNotBRCorner)) return TRBDragState::dsSizeBR;
    if (nearL && nearB && !has(rhNotBLCorner)) return TRBDragState::dsSizeBL;
    if (nearR && nearT && !has(rhNotTRCorner)) return TRBDragState::dsSizeTR;
    if (nearL && nearT && !has(rhNotTLCorner)) return TRBDragState::dsSizeTL;
  }
  if (has(rhSides)) {
    if (nearR && nearCY && !has(rhNotRightSide)) return TRBDragState::dsSizeR;
    if (nearB && nearCX && !has(rhNotBottomSide)) return TRBDragState::dsSizeB;
    if (nearL && nearCY && !has(rhNotLeftSide)) return TRBDragState::dsSizeL;
    if (nearT && nearCX && !has(rhNotTopSide)) return TRBDragState::dsSizeT;
  }
  if (has(rhCenter) && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return TRBDragState::dsMove;
  return TRBDragState::dsNone;
}

bool TRubberbandLayer::DoHitTest(int32_t x, int32_t y) const {
  // During a drag every point hits, so the band still answers when the pointer has left its zones.
  return FIsDragging || GetDragState(x, y) != TRBDragState::dsNone;
}

TCursor TRubberbandLayer::CursorAt(int32_t x, int32_t y) const {
  // A running drag keeps its cursor even when the pointer crosses another handle's zone.
  const TRBDragState s = FIsDragging ? FDragState : GetDragState(x, y);
  if (s == TRBDragState::dsMove) return Cursor() == TCursor::crDefault ? TCursor::crSizeAll : Cursor();
  return DragStateCursor(s);
}

void TRubberbandLayer::PaintFrameAndHandles(TBitmap32& buffer, const TRect& r) {
  if (FHandles & rhFrame) {
    TStipple st{FrameStipplePattern, FrameStippleStep, FrameStippleCounter};
    FrameRectStippled(buffer, r, st);
  }
  const int32_t hs = FHandleSize;
  const auto handle = [&](int32_t px, int32_t py) {
    // Right and bottom are exclusive, so the square is 2 * hs + 1 pixels wide: 7 for size 3,
    // centred on the point.
    const TRect h(px - hs, py - hs, px + hs + 1, py + hs + 1);
    FillRectBlend(buffer, h, HandleFill);
    FrameRect(buffer, h, HandleFrame);
  };
  // The handle points are those of the zone test: right and bottom one pixel in.
  const int32_t l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  if (FHandles & rhCorners) {
    if (!(FHandles & rhNotTLCorner)) handle(l, t);
    if (!(FHandles & rhNotTRCorner)) handle(rr, t);
    if (!(FHandles & rhNotBLCorner)) handle(l, b);
    if (!(FHandles & rhNotBRCorner)) handle(rr, b);
  }
  if (FHandles & rhSides) {
    // Halved as integers just as in GetDragState, so the drawn side handles sit on their zones.
    const int32_t cx = (l + rr) / 2, cy = (t + b) / 2;
    if (!(FHandles & rhNotTopSide)) handle(cx, t);
    if (!(FHandles & rhNotLeftSide)) handle(l, cy);
    if (!(FHandles & rhNotRightSide)) handle(rr, cy);
    if (!(FHandles & rhNotBottomSide)) handle(cx, b);
  }
}

void TRubberbandLayer::Paint(TBitmap32& buffer, const ViewMapping& mapping) {
  PaintFrameAndHandles(buffer, RoundRect(GetAdjustedLocation(mapping)));
}

void TRubberbandLayer::MouseDown(const TLayerMouseEvent& e) {
  // A second press during a drag must not replace the recorded start.
  if (!FIsDragging && e.Button == TMouseButton::mbLeft) {
    FDragState = GetDragState(e.X, e.Y);
    FIsDragging = FDragState != TRBDragState::dsNone;
    if (FIsDragging) {
      FOldLocation = Location();
      FPressX = e.X;
      FPressY = e.Y;
    }
  }
  TPositionedLayer::MouseDown(e);
}

void TRubberbandLayer::MouseMove(const TLayerMouseEvent& e) {
  // Dragging switched on from outside, without a press on a zone, has nothing to follow: the
  // band must not jump to a stale press location.
  if (FIsDragging && FDragState != TRBDragState::dsNone) {
    // The pointer's way since the press, in location units.
    float dx = float(e.X - FPressX), dy = float(e.Y - FPressY);
    // A scaled band's location is not in buffer pixels: 30 pixels at ScaleX 2 are 15 units. A zero
    // scale gives no movement instead of a division by zero.
    if (Scaled()) {
      const ViewMapping& m = Mapping();
      dx = m.ScaleX != 0 ? float(dx / m.ScaleX) : 0;
      dy = m.ScaleY != 0 ? float(dy / m.ScaleY) : 0;
    }
    // Starting from the pressed location, not the current one, keeps rounding from adding up and
    // lets a band held at its minimum follow again when the pointer returns.
    TFloatRect r = FOldLocation;
    const TRBDragState s = FDragState;
    const bool left = s == TRBDragState::dsSizeL || s == TRBDragState::dsSizeTL || s == TRBDragState::dsSizeBL;
    const bool right = s == TRBDragState::dsSizeR || s == TRBDragState::dsSizeTR || s == TRBDragState::dsSizeBR;
    const bool top = s == TRBDragState::dsSizeT || s == TRBDragState::dsSizeTL || s == TRBDragState::dsSizeTR;
    const bool bottom = s == TRBDragState::dsSizeB || s == TRBDragState::dsSizeBL || s == TRBDragState::dsSizeBR;
    if (s == TRBDragState::dsMove) {
      r.Left += dx;
      r.Right += dx;
      r.Top += dy;
      r.Bottom += dy;
    } else {
      // The dragged edge stops where the band would get smaller than the minimum.
      if (left) r.Left = std::min(r.Left + dx, r.Right - MinWidth);
      // With Left 10, Right 50 and MinWidth 10, a dx of -35 would give 15 and is held at 20, so
      // the edges can't cross.
      if (right) r.Right = std::max(r.Right + dx, r.Left + MinWidth);
      if (top) r.Top = std::min(r.Top + dy, r.Bottom - MinHeight);
      if (bottom) r.Bottom = std::max(r.Bottom + dy, r.Top + MinHeight);
    }
    // The minimum is not applied again afterwards, so the handler's rectangle stands even if
    // smaller.
    if (OnResizing) OnResizing(FOldLocation, r, s, e.Shift);
    SetLocation(r);
  }
  TPositionedLayer::MouseMove(e);
}

void TRubberbandLayer::MouseUp(const TLayerMouseEvent& e) {
  // The drag ends before the base class is called, and the band stays where the last move put it.
  SetIsDragging(false);
  TPositionedLayer::MouseUp(e);
}
