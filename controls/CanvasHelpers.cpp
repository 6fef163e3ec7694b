#include "controls/CanvasHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <vector>

#include "imaging/GradientStyle.h"
#include "platform/gfx/Resample.h"

namespace {

int HorizontalFlag(int h) { return h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignRight : Qt::AlignHCenter; }
int VerticalFlag(int v) { return v == 1 ? Qt::AlignBottom : v == 2 ? Qt::AlignVCenter : Qt::AlignTop; }

int OffsetX(int h, int room) { return h == 0 ? 2 : h == 1 ? room - 2 : room / 2; }
int OffsetY(int v, int room) { return v == 1 ? room : v == 2 ? room / 2 : 0; }

// The one gradient painter the helpers share, vertical linear until the first fill sets it.
TGR32_Gradient& SharedGradient() {
  static TGR32_Gradient gradient;  // gsLinearV at creation
  return gradient;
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
  TGR32_Gradient& gradient = SharedGradient();
  gradient.SetStyle(GradientPainterStyle(Style));
  gradient.SetColor1(Color32FromColor(ColorBegin));
  gradient.SetColor2(Color32FromColor(ColorEnd));
  gradient.Draw();
  const TBitmap32& pattern = gradient.Bitmap();
  if (pattern.Empty()) return;
  // The pattern stretched nearest-neighbour as the painter stretches it, into a buffer kept
  // between calls (every pixel is written, so it is not cleared first).
  static std::vector<TColor32> buffer;
  const int32_t w = Rect.Width(), h = Rect.Height();
  if (!TBitmap32::SizeAllowed(w, h)) return;
  buffer.resize(size_t(w) * size_t(h));
  ResampleRect(pattern, pattern.BoundsRect(), w, h, TRect(0, 0, w, h), buffer.data(), size_t(w),
               TResamplerType::rtNearest);
  // Opaque pixels: the same memory read as RGB32 is exact and takes Qt's plain copy path
  // instead of a conversion from straight alpha.
  const QImage opaque(reinterpret_cast<const uchar*>(buffer.data()), w, h, qsizetype(w) * 4, QImage::Format_RGB32);
  Canvas.drawImage(QPoint(Rect.Left, Rect.Top), opaque);
}
