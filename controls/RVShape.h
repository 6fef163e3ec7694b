#pragma once
// A shape control (the colour swatches of the editors): a figure drawn with a pen and a brush
// that looks inactive when the control is disabled.

#include "controls/GraphicControl.h"
#include "controls/SystemColors.h"

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

struct TShapePen {
  TColor Color = clBlack;
  int Width = 1;
  Qt::PenStyle Style = Qt::SolidLine;
};

struct TShapeBrush {
  TColor Color = clWhite;
  Qt::BrushStyle Style = Qt::SolidPattern;
};

class TRVShape : public TGraphicControl {
 public:
  explicit TRVShape(QWidget* parent = nullptr);

  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType v);
  const TShapePen& Pen() const { return FPen; }
  void SetPen(const TShapePen& v);
  const TShapeBrush& Brush() const { return FBrush; }
  void SetBrush(const TShapeBrush& v);
  // The swatch's colour, shown while enabled.
  TColor BrushColor() const { return FBrush.Color; }
  void SetBrushColor(TColor v);
  // The colours a disabled shape draws with, in the same figure and styles.
  TColor InactivePen() const { return FInactivePen; }
  void SetInactivePen(TColor v);
  TColor InactiveBrush() const { return FInactiveBrush; }
  void SetInactiveBrush(TColor v);

  // The figure's box (x, y, x + W, y + H) for the current size, pen and shape.
  TRect FigureRect() const;

 protected:
  void Paint(QPainter& p) override;
  void changeEvent(QEvent* e) override;

 private:
  TShapeType FShape = TShapeType::stRectangle;
  TShapePen FPen;
  TShapeBrush FBrush;
  TColor FInactivePen = clInactiveBorder;
  TColor FInactiveBrush = clBtnFace;
};
