#pragma once
// The one widget that paints a frame source (a transition surface, a player's picture): it asks
// for a frame at its own size on every paint, forwards clicks, double clicks, the mouse entering
// and resizes, and repaints when the source says its look changed.

#include <QWidget>

#include "platform/ui/FrameSource.h"

class TSurfaceWidget : public QWidget {
 public:
  explicit TSurfaceWidget(IFrameSource* source = nullptr, QWidget* parent = nullptr);
  ~TSurfaceWidget() override;
  // The source is not owned; nullptr paints black.
  void SetSource(IFrameSource* source);
  IFrameSource* Source() const { return FSource; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;

 private:
  IFrameSource* FSource = nullptr;
};
