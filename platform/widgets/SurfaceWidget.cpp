/*
 * Connects a widget to a replaceable frame source: the source's change callback schedules a
 * repaint, and the paint pulls the frame. SetSource alone hooks and unhooks that callback, so the
 * constructor and destructor both go through it.
 */
#include "platform/widgets/SurfaceWidget.h"

#include <QMouseEvent>
#include <QPainter>

TSurfaceWidget::TSurfaceWidget(IFrameSource* source, QWidget* parent) : QWidget(parent) {
  // Qt no longer erases the background, so paintEvent has to cover it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetSource(source);
}

TSurfaceWidget::~TSurfaceWidget() { SetSource(nullptr); }

void TSurfaceWidget::SetSource(IFrameSource* source) {
  // The callback captures this, so the old source must drop it before the widget lets go or dies.
  if (FSource) FSource->OnFrameChanged = nullptr;
  FSource = source;
  if (FSource) {
    FSource->OnFrameChanged = [this] { update(); };
    FSource->Resized(width(), height());
  }
  update();
}

void TSurfaceWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage frame = FSource ? FSource->RenderFrame(width(), height()) : QImage();
  if (frame.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(0, 0, frame);
}

void TSurfaceWidget::resizeEvent(QResizeEvent*) {
  if (FSource) FSource->Resized(width(), height());
}

void TSurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (FSource && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) FSource->MouseClick();
}

void TSurfaceWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (FSource && e->button() == Qt::LeftButton) FSource->MouseDoubleClick();
}

void TSurfaceWidget::enterEvent(QEnterEvent*) {
  if (FSource) FSource->MouseEnter();
}
