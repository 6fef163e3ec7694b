#pragma once
// Drawing helpers of the owner-drawn lists of the wizards and the settings window: aligned
// text, an aligned picture and a gradient rectangle.
//
// Alignment codes: horizontal 0 left, 1 right, anything else centred; vertical 0 top,
// 1 bottom, 2 centred, anything else top.

#include <QString>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class QImage;
class QPainter;

// Text with a transparent background in Rect shrunk by 2 on every side. WordWrap breaks it
// between words; otherwise it stays on one line, ending in an ellipsis when too long. Not
// clipped to the rectangle.
void DrawTextInRect(QPainter& Canvas, const QString& Text, const TRect& Rect, int HAlign, int VAlign, bool WordWrap);

// The picture unscaled at Rect.Left + dx, Rect.Top + dy: dx 2 (left), width - picture - 2
// (right) or centred; dy 0 (top), height - picture (bottom) or centred. Nothing for a missing
// picture.
void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const QImage* Graphic, int HAlign, int VAlign);
void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const TBitmap32* Graphic, int HAlign, int VAlign);

// Rect filled with the two-colour gradient of a gradient style value (TGradientStyle: 1..23
// the painter's styles, 0 and anything else the two-sided diagonal).
void FillGradientRect(QPainter& Canvas, const TRect& Rect, TColor ColorBegin, TColor ColorEnd, int Style);
