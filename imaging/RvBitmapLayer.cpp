/*
 * Turns and paints picture layers, and paints and hit-tests the rubber band around them.
 * RepaintBitmap replaces the layer's bitmap by its turned version and refits the location around
 * the old centre; Paint adds a stippled frame and corner markers to the base drawing while the
 * layer is selected. The rubber band draws marker pictures or falls back to the base class's frame
 * and handles, and its hit test lets clicks in the move zone through to other layers. Both kinds
 * load their markers on construction and still paint without them.
 */
#include "imaging/RvBitmapLayer.h"

#include "foundation/PictureLoader.h"
#include "platform/core/AppPaths.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/Transfer.h"

namespace {

const std::vector<TColor32> kSelectionStipple{clWhite32, clWhite32, clBlack32, clBlack32};

// A missing or unreadable picture leaves the marker empty; nothing is reported.
void LoadMarker(TBitmap32& marker, const char* relative) {
  LoadPictureToBitmap32(&marker, ProgramFolder() + QString::fromLatin1(relative), nullptr, 4096, 4096);
  marker.DrawMode = TDrawMode::dmBlend;
  marker.CombineMode = TCombineMode::cmMerge;
}

// Draws Marker centred on (x, y): its top-left at the point minus half its size.
void DrawMarker(TBitmap32& buffer, const TBitmap32& marker, int32_t x, int32_t y) {
  DrawTo(marker, buffer, x - marker.Width() / 2, y - marker.Height() / 2);
}

}  // namespace

// ---- TRvBitmapLayer -----------------------------------------------------------------------

TRvBitmapLayer::TRvBitmapLayer() {
  SetAlphaHit(true);
  LoadMarker(FMarker, kBitmapLayerMarkerFile);
}

void TRvBitmapLayer::SetSelected(bool value) {
  if (FSelected == value) return;
  FSelected = value;
  SetCursor(value ? TCursor::crSizeAll : TCursor::crDefault);
  Changed();
}

void TRvBitmapLayer::CopyFrom(TRvBitmapLayer*, bool) {}

// The result overwrites its own source, so a second call turns the already turned pixels by the
// full angle again. Anything that needs a fresh angle has to restore the upright bitmap first.
void TRvBitmapLayer::RepaintBitmap() {
  TBitmap32& bmp = Bitmap();
  const float w = float(bmp.Width()), h = float(bmp.Height());
  const TFloatRect src = FloatRect(0, 0, w, h);

  TAffineTransformation t;
  t.Rotate(w / 2, h / 2, FAngle);
  TRect b = t.GetTransformedBoundsInt(src);
  // Shifts the turned picture to the origin of the new bitmap, then measures again. Before
  // rounding, a 100 x 50 picture at 90 degrees covers 25..75 by -25..75 and ends up at 0..50 by
  // 0..100.
  t.Translate(-b.Left, -b.Top);
  b = t.GetTransformedBoundsInt(src);

  // The source pixels must be copied out before the resize and the clear; the clear leaves
  // transparent whatever the turned picture does not cover.
  TBitmap32 copy = bmp;
  bmp.SetSize(b.Right - b.Left, b.Bottom - b.Top);
  bmp.Clear(clTransparent32);
  // The remainder keeps the sign of FAngle, so adding 360 first maps -90 to 270.
  const int quarter = ((FAngle % 360) + 360) % 360;
  if (!copy.Empty() && !bmp.Empty()) {
    if (quarter % 90 == 0) {
      // Right angles turn the pixels exactly (positive angles counter-clockwise on screen).
      if (quarter == 90) copy.Rotate270();
      if (quarter == 180) copy.Rotate180();
      if (quarter == 270) copy.Rotate90();
      // At a multiple of a full turn none of the rotations applies and the copy goes back
      // unchanged.
      CopyRect(copy, copy.BoundsRect(), bmp, 0, 0);
    } else {
      // The bitmap keeps its own master alpha for painting; the turned pixels must not carry it too.
      copy.Resampler = TResamplerType::rtDraft;
      copy.EdgeMode = TEdgeMode::emTransparent;
      copy.DrawMode = TDrawMode::dmBlend;
      copy.CombineMode = TCombineMode::cmMerge;
      copy.MasterAlpha = 255;
      Transform(bmp, copy, t);
    }
  }
  bmp.DrawMode = TDrawMode::dmBlend;

  // b starts at the origin, so its right and bottom edges are the turned size; Sx and Sy convert
  // them to location units.
  const float right = float(b.Right * Sx), bottom = float(b.Bottom * Sy);
  const TFloatRect loc = Location();
  const float cx = (loc.Left + loc.Right) / 2, cy = (loc.Top + loc.Bottom) / 2;
  TFloatRect n = FloatRect(cx + float(b.Left), cy + float(b.Top), cx + right, cy + bottom);
  const float hw = n.Width() / 2, hh = n.Height() / 2;
  // The rectangle was laid out from the old centre and is moved back by half its size. With centre
  // 200, width 50 and Sx = 2 it spans 200..300 and becomes 150..250.
  n = FloatRect(n.Left - hw, n.Top - hh, n.Right - hw, n.Bottom - hh);
  SetLocation(n);
  Changed();
}

void TRvBitmapLayer::Paint(TBitmap32& buffer, const ViewMapping& mapping) {
  TBitmapLayer::Paint(buffer, mapping);
  if (!FSelected) return;
  const TRect r = RoundRect(GetAdjustedLocation(mapping));
  // A new stipple with its counter at 0 gives the dashes the same start on each repaint.
  TStipple st{kSelectionStipple, 1.0f, 0.0f};
  FrameRectStippled(buffer, r, st);
  if (FMarker.Empty()) return;
  DrawMarker(buffer, FMarker, r.Left, r.Top);
  DrawMarker(buffer, FMarker, r.Left, r.Bottom);
  DrawMarker(buffer, FMarker, r.Right, r.Top);
  DrawMarker(buffer, FMarker, r.Right, r.Bottom);
}

// ---- TRvRubberbandLayer -------------------------------------------------------------------

TRvRubberbandLayer::TRvRubberbandLayer() {
  LoadMarker(FMarker1, kRubberbandSideMarkerFile);
  LoadMarker(FMarker2, kRubberbandCornerMarkerFile);
}

void TRvRubberbandLayer::Paint(TBitmap32& buffer, const ViewMapping& mapping) {
  const TRect r = RoundRect(GetAdjustedLocation(mapping));
  // Crop mode uses the base frame and handles even when markers are loaded; a missing side marker
  // leads to the same drawing without the shade.
  if (FMarker1.Empty() || CropMode) {
    if (CropMode) {
      const int32_t bw = buffer.Width(), bh = buffer.Height();
      // The shade is translucent, so the four strips must not overlap: the upper and lower ones
      // take the full width, the side ones only the height of the band. For a band inside the
      // buffer no corner is darkened twice.
      FillRectBlend(buffer, TRect(0, 0, bw, r.Top), kCropShade);
      FillRectBlend(buffer, TRect(0, r.Bottom, bw, bh), kCropShade);
      FillRectBlend(buffer, TRect(0, r.Top, r.Left, r.Bottom), kCropShade);
      FillRectBlend(buffer, TRect(r.Right, r.Top, bw, r.Bottom), kCropShade);
    }
    PaintFrameAndHandles(buffer, r);
    return;
  }
  const TRBHandles h = Handles();
  if (h & rhFrame) {
    TStipple st{FrameStipplePattern, FrameStippleStep, FrameStippleCounter};
    FrameRectStippled(buffer, r, st);
  }
  if ((h & rhCorners) && !FMarker2.Empty()) {
    // The rhNot flags each take one handle out of the group that rhCorners or rhSides switches on.
    if (!(h & rhNotTLCorner)) DrawMarker(buffer, FMarker2, r.Left, r.Top);
    if (!(h & rhNotTRCorner)) DrawMarker(buffer, FMarker2, r.Right, r.Top);
    if (!(h & rhNotBLCorner)) DrawMarker(buffer, FMarker2, r.Left, r.Bottom);
    if (!(h & rhNotBRCorner)) DrawMarker(buffer, FMarker2, r.Right, r.Bottom);
  }
  if (h & rhSides) {
    const int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    if (!(h & rhNotTopSide)) DrawMarker(buffer, FMarker1, mx, r.Top);
    if (!(h & rhNotLeftSide)) DrawMarker(buffer, FMarker1, r.Left, my);
    if (!(h & rhNotRightSide)) DrawMarker(buffer, FMarker1, r.Right, my);
    if (!(h & rhNotBottomSide)) DrawMarker(buffer, FMarker1, mx, r.Bottom);
  }
}

// Only points in the move zone are treated specially; elsewhere the base result stands, so the
// resize handles keep working over other layers.
bool TRvRubberbandLayer::DoHitTest(int32_t x, int32_t y) const {
  const bool base = TRubberbandLayer::DoHitTest(x, y);
  const bool inMoveZone = GetDragState(x, y) == TRBDragState::dsMove;
  const TLayerCollection* coll = LayerCollection();
  const int bandIndex = Index();
  const TPositionedLayer* child = ChildLayer();
  // Is any layer from index `from` down to `downTo` hit here?
  const auto lowerHit = [&](int from, int downTo) {
    if (!coll) return false;
    for (int i = from; i >= downTo; --i)
      if (const TCustomLayer* l = coll->Items(i); l && l->HitTest(x, y)) return true;
    return false;
  };
  if (!CropMode && child && inMoveZone) {
    // With a child, the band takes the click only where the child itself is hit and nothing
    // between them is. For a band at index 5 and a child at 2, layers 4 and 3 are asked.
    if (!base || !child->HitTest(x, y)) return false;
    // A child from another collection has no comparable index; -1 extends the search down to layer
    // 0.
    const int childIndex = child->LayerCollection() == coll ? child->Index() : -1;
    return !lowerHit(bandIndex - 1, childIndex + 1);
  }
  // The base result is not consulted here: a hit on any lower layer gives up the click, otherwise
  // the band takes it.
  if (CropMode && inMoveZone) return !lowerHit(bandIndex - 1, 0);
  return base;
}
