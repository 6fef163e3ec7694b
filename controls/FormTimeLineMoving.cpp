/*
 * Shows a see-through picture that follows a drag and stays out of the way of mouse and focus. A
 * caller paints into Image32 and then calls Changed; the next paint has Composed rebuild its
 * cached image, which paintEvent draws at partial opacity.
 */
#include "controls/FormTimeLineMoving.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/skin/Skin.h"

TFormTimeLineMoving::TFormTimeLineMoving(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormTimeLineMoving"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  resize(kDesignSize, kDesignSize);
  // An explicit hide keeps the overlay from appearing together with its parent.
  hide();
}

void TFormTimeLineMoving::Changed() {
  FDirty = true;
  update();
}

void TFormTimeLineMoving::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FDirty = true;
}

const QImage& TFormTimeLineMoving::Composed() {
  // The size is compared as well, because a hidden widget gets its resize event only later.
  if (!FDirty && FComposed.size() == size()) return FComposed;
  TBitmap32 composed(width(), height());
  composed.Clear(clBlack32);
  if (!FImage32.Empty()) {
    // The picture control draws opaquely over its black background.
    QImage view = composed.View();
    // The block ends the painter before the pixels are changed below. A picture 101 wide in a
    // width of 121 starts at 10; a larger one starts at a negative offset and is cropped on both
    // sides.
    QPainter p(&view);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint((width() - FImage32.Width()) / 2, (height() - FImage32.Height()) / 2), FImage32.View());
  }
  KeyColorToAlpha(composed, kTransparentColor);
  FComposed = composed.ToQImage();
  FDirty = false;
  return FComposed;
}

void TFormTimeLineMoving::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(kAlphaBlendValue / 255.0);
  p.drawImage(QPoint(0, 0), Composed());
}

void TFormTimeLineMoving::mousePressEvent(QMouseEvent* e) {
  e->accept();
  hide();
}

// Never keeps the focus: it goes straight back to the window that had it.
void TFormTimeLineMoving::focusInEvent(QFocusEvent*) {
  if (FParentForm) FParentForm->setFocus(Qt::OtherFocusReason);
}
