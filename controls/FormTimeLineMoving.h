#pragma once
// The ghost of the cells being dragged on the storyboard: a half-opaque picture under the
// pointer. A child overlay of the main window rather than a window of its own, so it needs no
// compositor; it lets the mouse through to the storyboard and never takes the focus.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class TFormTimeLineMoving : public QWidget {
 public:
  static constexpr int kAlphaBlendValue = 125;                     // of 255
  static constexpr TColor kTransparentColor = RGB(166, 202, 240);  // sky blue
  static constexpr int kDesignSize = 121;

  explicit TFormTimeLineMoving(QWidget* parent = nullptr);

  // The picture control's bitmap, drawn centred at scale 1 on black; call Changed after
  // painting into it.
  TBitmap32& Image32() { return FImage32; }
  void Changed();
  // The window to give the focus back to (not owned).
  QWidget* ParentForm() const { return FParentForm; }
  void SetParentForm(QWidget* v) { FParentForm = v; }

  // What the ghost shows before its opacity: the picture on black, key-coloured pixels clear.
  const QImage& Composed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TBitmap32 FImage32;
  QPointer<QWidget> FParentForm;
  QImage FComposed;
  bool FDirty = true;
};
