#pragma once
// The window a document view is shown in: it is the view's canvas, sizes the view's buffer to
// its client area, paints the last image the view presented and hands the view its mouse in
// client pixels (the buffer's pixels: the device pixel ratio is 1). The view is the host's; the
// widget only lends it a surface and must be told when the view goes.

#include <QImage>
#include <QWidget>

#include "vexengine/VexView.h"

class VexViewWidget : public QWidget {
  Q_OBJECT
 public:
  explicit VexViewWidget(QWidget* parent = nullptr);
  ~VexViewWidget() override;

  // Shows View (nullptr: none). The widget becomes its canvas and its size the buffer's, and
  // the view's journal is switched on: editing through a window is recorded.
  void SetView(TVexView* View);
  TVexView* View() const { return mView; }
  // What was presented last (a copy; empty before the first flush).
  const QImage& Presented() const { return mImage; }

  // The window-system cursor for an engine cursor number (0 the default, -12 the drag cursor,
  // the size cursors); any other number gives the arrow.
  static Qt::CursorShape CursorShapeOf(int Cursor);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  class Canvas : public IVexCanvas {
   public:
    explicit Canvas(VexViewWidget* owner) : mOwner(owner) {}
    void present(const TBitmap32& Image) override;

   private:
    VexViewWidget* mOwner;
  };

  void ShowCursorAt(TFloatPoint point);

  Canvas mCanvas{this};
  TVexView* mView = nullptr;
  QImage mImage;
};
