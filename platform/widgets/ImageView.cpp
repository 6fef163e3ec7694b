/*
 * Shows a bitmap with layers over it in a scrollable, scalable viewport. UpdateLayout turns the
 * bitmap size, scale mode, viewport size and scroll positions into FBitmapRect and the layers'
 * mapping, which painting then uses. Painting renders background, bitmap, overlay and layers into
 * a buffer that is drawn to the viewport. Mouse events go to the layers first and then, with the
 * layer they returned, to the view's callbacks.
 */
#include "platform/widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"
#include "platform/widgets/MouseState.h"

Qt::CursorShape CursorShapeFor(TCursor cursor) {
  switch (cursor) {
    case TCursor::crDefault:
    case TCursor::crArrow:
      return Qt::ArrowCursor;
    case TCursor::crCross:
      return Qt::CrossCursor;
    case TCursor::crHandPoint:
      return Qt::PointingHandCursor;
    case TCursor::crSizeAll:
      return Qt::SizeAllCursor;
    case TCursor::crSizeNS:
      return Qt::SizeVerCursor;
    case TCursor::crSizeWE:
      return Qt::SizeHorCursor;
    case TCursor::crSizeNWSE:
      return Qt::SizeFDiagCursor;
    case TCursor::crSizeNESW:
      return Qt::SizeBDiagCursor;
  }
  return Qt::ArrowCursor;
}

TImgView32::TImgView32(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setMouseTracking(true);
  // The whole viewport is painted from the buffer every time.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  FLay->OnChange = [this] { viewport()->update(); };
  UpdateLayout();
}

// Writes through FLay, so a collection given to SetSource must still exist when the view is
// destroyed.
TImgView32::~TImgView32() { FLay->OnChange = nullptr; }

void TImgView32::SetSource(TBitmap32* bitmap, TLayerCollection* layers) {
  // The old collection must let go of this view before the switch, or its changes would go on
  // repainting it. Null arguments select the view's own bitmap or layers.
  FLay->OnChange = nullptr;
  FBmp = bitmap != nullptr ? bitmap : &FBitmap;
  FLay = layers != nullptr ? layers : &FLayers;
  FLay->OnChange = [this] { viewport()->update(); };
  BitmapChanged();
}

void TImgView32::SetBitmap(const TBitmap32& bitmap) {
  *FBmp = bitmap;
  BitmapChanged();
}

void TImgView32::BitmapChanged() {
  UpdateLayout();
  viewport()->update();
}

void TImgView32::SetScale(double scale) {
  // NaN passes through clamp and equals nothing, so it would be stored as the scale.
  if (!(scale == scale)) return;  // NaN
  scale = std::clamp(scale, 0.001, 64.0);
  if (FScale == scale) return;
  FScale = scale;
  BitmapChanged();
}

void TImgView32::SetScaleMode(TScaleMode mode) {
  if (FScaleMode == mode) return;
  FScaleMode = mode;
  BitmapChanged();
}

void TImgView32::SetCentered(bool v) {
  if (FCentered == v) return;
  FCentered = v;
  BitmapChanged();
}

void TImgView32::SetColor(TColor c) {
  if (FColor == c) return;
  FColor = c;
  viewport()->update();
}

void TImgView32::UpdateLayout() {
  // Setting the scroll bars below can trigger resizeEvent or scrollContentsBy, which both come
  // back here; the flag ends that recursion.
  if (FInLayout) return;
  FInLayout = true;
  const int32_t bw = FBmp->Width(), bh = FBmp->Height();
  // Showing or hiding a scroll bar changes the viewport, which may change the layout again.
  for (int pass = 0; pass < 3; ++pass) {
    const int32_t vw = viewport()->width(), vh = viewport()->height();
    double scale = 1;
    switch (FScaleMode) {
      case TScaleMode::smNormal:
        break;
      case TScaleMode::smScale:
        scale = FScale;
        break;
      case TScaleMode::smOptimal:
      case TScaleMode::smOptimalScaled:
        if (bw > 0 && bh > 0 && vw > 0 && vh > 0) {
          // The tighter side decides: 2000 x 1000 in a 500 x 400 viewport gives min(0.25, 0.4) =
          // 0.25. A 100 x 100 bitmap would give 4, which smOptimal caps at 1.
          scale = std::min(double(vw) / bw, double(vh) / bh);
          if (FScaleMode == TScaleMode::smOptimal) scale = std::min(scale, 1.0);
        }
        break;
    }
    FEffectiveScale = scale;
    const int32_t sw = Round(bw * scale), sh = Round(bh * scale);
    horizontalScrollBar()->setRange(0, std::max(0, sw - vw));
    verticalScrollBar()->setRange(0, std::max(0, sh - vh));
    horizontalScrollBar()->setPageStep(std::max(1, vw));
    verticalScrollBar()->setPageStep(std::max(1, vh));
    horizontalScrollBar()->setSingleStep(std::max(1, vw / 20));
    verticalScrollBar()->setSingleStep(std::max(1, vh / 20));
    const bool stable = viewport()->width() == vw && viewport()->height() == vh;
    // A changed viewport makes vw and vh stale, so the pass is repeated; the third result is taken
    // as it is, which ends bars that keep toggling each other.
    if (!stable && pass < 2) continue;

    const int32_t x0 = sw <= vw ? (FCentered ? (vw - sw) / 2 : 0) : -horizontalScrollBar()->value();
    const int32_t y0 = sh <= vh ? (FCentered ? (vh - sh) / 2 : 0) : -verticalScrollBar()->value();
    FBitmapRect = TRect(x0, y0, x0 + sw, y0 + sh);
    ViewMapping m;
    // The scale is taken again from the rounded size so that layers line up with the drawn bitmap:
    // width 5 at 0.33 becomes 2, hence 0.4.
    m.ScaleX = bw > 0 ? double(sw) / bw : scale;
    m.ScaleY = bh > 0 ? double(sh) / bh : scale;
    m.ShiftX = x0;
    m.ShiftY = y0;
    m.ImageRect = FBitmapRect;
    FLay->SetMapping(m);
    break;
  }
  FInLayout = false;
}

TPoint TImgView32::ControlToBitmap(TPoint p) const {
  const TFloatPoint q = Mapping().ViewToLocal(FloatPoint(float(p.X), float(p.Y)));
  // floor, not truncation: -0.5 becomes -1, so a point just left of the bitmap does not count as
  // column 0.
  return TPoint{int32_t(std::floor(q.X)), int32_t(std::floor(q.Y))};
}

TPoint TImgView32::BitmapToControl(TPoint p) const {
  const TFloatPoint q = Mapping().LocalToView(FloatPoint(float(p.X), float(p.Y)));
  return TPoint{Round(q.X), Round(q.Y)};
}

void TImgView32::PaintToBuffer(TBitmap32& buffer) {
  const int32_t vw = std::max(0, viewport()->width()), vh = std::max(0, viewport()->height());
  if (buffer.Width() != vw || buffer.Height() != vh) {
    if (!buffer.SetSize(vw, vh)) return;
  }
  buffer.ClipRect = buffer.BoundsRect();
  buffer.Clear(Color32FromColor(FColor));
  if (!FBmp->Empty() && !FBitmapRect.IsEmpty()) DrawTo(*FBmp, FBmp->BoundsRect(), buffer, FBitmapRect);
  if (FOverlay == nullptr || FOverlay->Empty() || FBitmapRect.IsEmpty()) {
    FLay->PaintAll(buffer, FLay->Mapping());
    return;
  }
  bool overlaid = false;
  for (int i = 0; i < FLay->Count(); ++i) {
    TCustomLayer* l = FLay->Items(i);
    // The overlay goes under the first layer the test accepts, hidden or not: if that is layer 2
    // of 0 to 3, the order is 0, 1, overlay, 2, 3.
    if (!overlaid && FOverlayAbove && FOverlayAbove(l)) {
      DrawTo(*FOverlay, FOverlay->BoundsRect(), buffer, FBitmapRect);
      overlaid = true;
    }
    if (l->Visible()) l->Paint(buffer, FLay->Mapping());
  }
  if (!overlaid) DrawTo(*FOverlay, FOverlay->BoundsRect(), buffer, FBitmapRect);
}

void TImgView32::SetOverlay(const TBitmap32* overlay, TOverlayAbove above) {
  // Only the pointer is kept, so the overlay must live until it is replaced or the view is gone.
  FOverlay = overlay;
  FOverlayAbove = std::move(above);
  viewport()->update();
}

void TImgView32::paintEvent(QPaintEvent*) {
  PaintToBuffer(FBuffer);
  QPainter p(viewport());
  if (FBuffer.Empty()) return;
  p.drawImage(0, 0, FBuffer.View());
}

void TImgView32::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateLayout();
}

void TImgView32::scrollContentsBy(int, int) {
  // The deltas are not needed: the layout reads the scroll bars' values.
  UpdateLayout();
  viewport()->update();
}

TLayerMouseEvent TImgView32::MakeEvent(const QMouseEvent* event) const {
  TLayerMouseEvent e;
  e.Button = MouseButtonOf(event->button());
  e.Shift = ShiftStateOf(*event);
  const QPointF pos = event->position();
  e.X = int32_t(std::floor(pos.x()));
  e.Y = int32_t(std::floor(pos.y()));
  return e;
}

void TImgView32::UpdateCursor(int32_t x, int32_t y) {
  // A layer that is the mouse listener decides the cursor even when the pointer is over another
  // layer.
  TCustomLayer* l = FLay->MouseListener();
  if (!l) l = FLay->FindLayerAtPos(x, y);
  viewport()->setCursor(CursorShapeFor(l ? l->CursorAt(x, y) : TCursor::crDefault));
}

void TImgView32::mousePressEvent(QMouseEvent* event) {
  const TLayerMouseEvent e = MakeEvent(event);
  TCustomLayer* l = FLay->MouseDown(e);
  if (OnMouseDown) OnMouseDown(e, l);
  event->accept();
}

void TImgView32::mouseMoveEvent(QMouseEvent* event) {
  const TLayerMouseEvent e = MakeEvent(event);
  TCustomLayer* l = FLay->MouseMove(e);
  // The layers have handled the move by now, so the cursor follows any state they changed.
  UpdateCursor(e.X, e.Y);
  if (OnMouseMove) OnMouseMove(e, l);
  event->accept();
}

void TImgView32::mouseReleaseEvent(QMouseEvent* event) {
  const TLayerMouseEvent e = MakeEvent(event);
  TCustomLayer* l = FLay->MouseUp(e);
  UpdateCursor(e.X, e.Y);
  if (OnMouseUp) OnMouseUp(e, l);
  event->accept();
}
