#pragma once
// What a painting widget needs of something that draws its own frames: render at a size, hear of
// the mouse and of resizes, and say when a new frame is due. The widget half implements nothing
// of the drawing; the model side implements this without knowing about widgets.

#include <QImage>

#include <functional>

class IFrameSource {
 public:
  virtual ~IFrameSource() = default;
  // The frame to show at width x height (an ARGB32 picture of that size; null draws nothing).
  virtual QImage RenderFrame(int width, int height) = 0;
  virtual void Resized(int width, int height) = 0;
  virtual void MouseClick() = 0;
  virtual void MouseDoubleClick() = 0;
  virtual void MouseEnter() = 0;
  // Called by the source whenever its look changed and the widget should repaint.
  std::function<void()> OnFrameChanged;
};
