#include "controls/CanvasHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "imaging/GradientStyle.h"

namespace {

int HorizontalFlag(int h) { return h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignRight : Qt::AlignHCenter; }
int VerticalFlag(int v) { return v == 1 ? Qt::AlignBottom : v == 2 ? Qt::AlignVCenter : Qt::AlignTop; }

int OffsetX(int h, int room) { return h == 0 ? 2 : h == 1 ? room - 2 : room / 2; }
int OffsetY(int v, int room) { return v == 1 ? room : v == 2 ? room / 2 : 0; }

// The one buffer the gradient rectangles are painted into, reused between calls.
TBitmap32& GradientBuffer() {
  static TBitmap32 buffer;
  return buffer;
}

}  // namespace

void DrawTextInRect(QPainter& Canvas, const QString& Text, const TRect& Rect, int HAlign, int VAlign, bool WordWrap) {
  const QRect r(Rect.Left + 2, Rect.Top + 2, Rect.Width() - 4, Rect.Height() - 4);
  const int flags = HorizontalFlag(HAlign) | VerticalFlag(VAlign) | Qt::TextDontClip;
  Canvas.save();
  Canvas.setBackgroundMode(Qt::TransparentMode);
  if (WordWrap) {
    Canvas.drawText(r, flags | Qt::TextWordWrap, Text);
  } else {
    const QString line = Canvas.fontMetrics().elidedText(Text, Qt::ElideRight, std::max(0, r.width()));
    Canvas.drawText(r, flags | Qt::TextSingleLine, line);
  }
  Canvas.restore();
}

void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const QImage* Graphic, int HAlign, int VAlign) {
  if (!Graphic || Graphic->isNull()) return;
  const int dx = OffsetX(HAlign, Rect.Width() - Graphic->width());
  const int dy = OffsetY(VAlign, Rect.Height() - Graphic->height());
  Canvas.drawImage(QPoint(Rect.Left + dx, Rect.Top + dy), *Graphic);
}

void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const TBitmap32* Graphic, int HAlign, int VAlign) {
  if (!Graphic || Graphic->Empty()) return;
  const QImage view = Graphic->View();
  DrawGraphicAligned(Canvas, Rect, &view, HAlign, VAlign);
}

void FillGradientRect(QPainter& Canvas, const TRect& Rect, TColor ColorBegin, TColor ColorEnd, int Style) {
  if (Rect.IsEmpty()) return;
  TBitmap32& buffer = GradientBuffer();
  if (buffer.Width() != Rect.Width() || buffer.Height() != Rect.Height()) {
    if (!buffer.SetSize(Rect.Width(), Rect.Height())) return;
  }
  PaintGradientStyle(buffer, Style, ColorBegin, ColorEnd);
  Canvas.drawImage(QPoint(Rect.Left, Rect.Top), buffer.View());
}
