#pragma once
// Dragging a thumbnail out of a gallery towards the storyboard: the pressed item, the press
// point, the pointer's offset inside the thumbnail, and the half-transparent hint that follows
// the pointer once it has moved more than 3 pixels from the press with the left button held.

#include <QImage>
#include <QPoint>
#include <QPointer>

class QWidget;
class TFormTimeLineMoving;

class TGalleryDrag {
 public:
  static constexpr int kThreshold = 3;

  // A press on Item (-1: none, then no drag) at Point, Offset inside its thumbnail.
  void Press(int Item, QPoint Point, QPoint Offset);
  // A move to Point with or without the left button. Shows the hint (Size, a copy of Thumbnail,
  // in Window's coordinates at WindowPoint less the offset) once the move passed the threshold,
  // moves it while shown and hides it once the button is up. Whether the hint shows.
  bool Move(QPoint Point, bool LeftHeld, QWidget* Window, QPoint WindowPoint, const QImage& Thumbnail, QSize Size);
  // The release: hides the hint and ends the drag; whether the hint was showing.
  bool Release();

  int Item() const { return FItem; }
  bool DragDrop() const { return FDragDrop; }
  QPoint OldPos() const { return FOldPos; }
  QPoint Offset() const { return FOffset; }
  bool HintVisible() const;
  TFormTimeLineMoving* Hint() const;

 private:
  int FItem = -1;
  bool FDragDrop = false;
  QPoint FOldPos, FOffset;
  QPointer<QWidget> FHint;  // a TFormTimeLineMoving, child of the window
};
