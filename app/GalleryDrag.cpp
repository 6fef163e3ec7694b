/*
 * Tracks a drag from press to release and moves a floating thumbnail with the mouse. Press arms
 * it, Move shows or moves the hint, and Release hides it and reports whether it was visible.
 */
#include "app/GalleryDrag.h"

#include <cstdlib>

#include "controls/FormTimeLineMoving.h"

void TGalleryDrag::Press(int Item, QPoint Point, QPoint Offset) {
  FItem = Item;
  FOldPos = Point;
  FOffset = Offset;
  FDragDrop = Item != -1;
}

bool TGalleryDrag::HintVisible() const { return FHint && FHint->isVisible(); }

TFormTimeLineMoving* TGalleryDrag::Hint() const { return static_cast<TFormTimeLineMoving*>(FHint.data()); }

bool TGalleryDrag::Move(QPoint Point, bool LeftHeld, QWidget* Window, QPoint WindowPoint, const QImage& Thumbnail,
                        QSize Size) {
  // Once the button is found up the drag stays disarmed until the next Press, even if the button
  // goes down again.
  FDragDrop = FDragDrop && LeftHeld;
  const QPoint Place = WindowPoint - FOffset;
  // A move of 3 pixels does not start the drag; 4 in one direction does.
  const bool Far = std::abs(Point.x() - FOldPos.x()) > kThreshold || std::abs(Point.y() - FOldPos.y()) > kThreshold;
  if (Far && FDragDrop && !HintVisible() && Window) {
    // The hint is made once and reused by later drags.
    if (!FHint) {
      auto* Made = new TFormTimeLineMoving(Window);
      Made->SetParentForm(Window);
      Made->setObjectName(QStringLiteral("GalleryDragHint"));
      FHint = Made;
    }
    TFormTimeLineMoving* H = Hint();
    H->resize(Size.expandedTo(QSize(1, 1)));
    H->Image32().FromQImage(Thumbnail.convertToFormat(QImage::Format_ARGB32));
    H->Changed();
    H->move(Place);
    H->show();
    H->raise();
  } else if (HintVisible()) {
    if (!FDragDrop)
      FHint->hide();
    else
      FHint->move(Place);
  }
  return HintVisible();
}

bool TGalleryDrag::Release() {
  const bool Was = HintVisible();
  if (Was) FHint->hide();
  FDragDrop = false;
  return Was;
}
