/*
 * Maps a stored face-zoom setting to a strength: empty text gives 100, "7" gives Current.
 */
#include "app/api/EditorFactory.h"

int SmallZoomFromZoomFace(const QString& Stored, int Current) {
  bool Ok = false;
  const int v = Stored.toInt(&Ok);
  if (!Ok) return 100;
  switch (v) {
    case 1:
      return 20;
    case 2:
      return 50;
    case 3:
      return 100;
    default:
      return Current;
  }
}
