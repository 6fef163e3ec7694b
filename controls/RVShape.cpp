/*
 * Draws one of six figures with a pen and a brush, switching both colours to the inactive pair
 * while the widget is disabled. Each setter stores its value and asks for a repaint, even when
 * nothing changed. Paint then gets the figure's box from FigureRect and draws the outline and the
 * fill in one call.
 */
#include "controls/RVShape.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TRVShape::TRVShape(QWidget* parent) : TGraphicControl(parent) { resize(65, 65); }

void TRVShape::SetShape(TShapeType v) {
  FShape = v;
  update();
}
void TRVShape::SetPen(const TShapePen& v) {
  FPen = v;
  update();
}
void TRVShape::SetBrush(const TShapeBrush& v) {
  FBrush = v;
  update();
}
void TRVShape::SetBrushColor(TColor v) {
  FBrush.Color = v;
  update();
}
void TRVShape::SetInactivePen(TColor v) {
  FInactivePen = v;
  update();
}
void TRVShape::SetInactiveBrush(TColor v) {
  FInactiveBrush = v;
  update();
}

// Paint picks its colours from isEnabled(), so a change of that state needs a repaint of its own.
void TRVShape::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  TGraphicControl::changeEvent(e);
}

TRect TRVShape::FigureRect() const {
  const int w = FPen.Width;
  int x = w / 2, y = w / 2;
  int W = width() - w + 1, H = height() - w + 1;
  // Width 0 is laid out like width 1: a 65-pixel control gives 65 at offset 0 for both. Width 3
  // gives 63 at offset 1.
  if (w == 0) --W, --H;
  const int S = std::min(W, H);
  if (FShape == TShapeType::stSquare || FShape == TShapeType::stRoundSquare || FShape == TShapeType::stCircle) {
    x += (W - S) / 2;
    y += (H - S) / 2;
    W = H = S;
  }
  return TRect(x, y, x + W, y + H);
}

void TRVShape::Paint(QPainter& p) {
  const bool enabled = isEnabled();
  const QColor pen = ToQColor(enabled ? FPen.Color : FInactivePen, palette());
  const QColor brush = ToQColor(enabled ? FBrush.Color : FInactiveBrush, palette());
  // A window-style figure: right and bottom exclusive, so the outline covers W x H pixels.
  const TRect r = FigureRect();
  const QRect box(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
  QPen qpen(pen, FPen.Width, FPen.Style);
  p.setPen(qpen);
  p.setBrush(QBrush(brush, FBrush.Style));
  switch (FShape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
      p.drawRect(box);
      break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      // The first division is whole: a shorter side of 65 gives 16, hence a radius of 8.
      const qreal radius = (std::min(r.Width(), r.Height()) / 4) / 2.0;  // corner ellipses of S div 4
      p.setRenderHint(QPainter::Antialiasing);
      p.drawRoundedRect(box, radius, radius);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
      p.setRenderHint(QPainter::Antialiasing);
      p.drawEllipse(box);
      break;
  }
}
