#pragma once
// What a drag out of one of the main window's galleries remembers between the press and the
// release: the press point, the offset of the mouse inside the pressed thumbnail (so the hint
// keeps the thumbnail under the mouse where it was grabbed) and whether a drag may start. The
// photo browser, the transition galleries, the title slides and the themes share it.

#include <QPoint>
#include <QRect>

#include <cstdlib>

struct TGalleryDrag {
  // A movement of more than this many pixels in x or y from the press starts the drag.
  static constexpr int kThreshold = 3;

  QPoint OldPos;
  int MouseDx = 0;
  int MouseDy = 0;
  bool DragDrop = false;

  // At: the press in viewport coordinates; Thumb: the pressed thumbnail in content
  // coordinates; ScrollOffset: the gallery's vertical scroll.
  void Press(QPoint At, const QRect& Thumb, int ScrollOffset, bool CanDrag) {
    OldPos = At;
    MouseDx = At.x() - Thumb.left();
    MouseDy = At.y() + ScrollOffset - Thumb.top();
    DragDrop = CanDrag;
  }
  bool Beyond(QPoint At) const {
    return std::abs(At.x() - OldPos.x()) > kThreshold || std::abs(At.y() - OldPos.y()) > kThreshold;
  }
  // The hint's top-left corner for the mouse at a screen point.
  QPoint HintTopLeft(QPoint GlobalMouse) const { return GlobalMouse - QPoint(MouseDx, MouseDy); }
};
