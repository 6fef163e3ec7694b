#pragma once
// What face zoom needs of a face finder: the raw rectangles it finds in a picture, in the
// picture's pixels, in the finder's order. The OpenCV cascade below is the program's finder;
// tests hand in their own.

#include <QString>

#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"

struct TFaceRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  friend bool operator==(const TFaceRect&, const TFaceRect&) = default;
};

class IFaceDetector {
 public:
  virtual ~IFaceDetector() = default;
  // Every face found; empty when there is none or the finder cannot work (no cascade, any
  // library error). Never throws.
  virtual std::vector<TFaceRect> Detect(const TBitmap32& Bitmap) = 0;
};

// The frontal-face cascade's file: ProgramFolder() + "cascades/haarcascade_frontalface_alt.xml"
// when that exists, else the same name in the system's OpenCV data folder.
QString FaceCascadePath();

// OpenCV's Haar cascade, loaded once from CascadeFile, run with scale 1.1, 3 neighbours, no
// flags and faces of at least 40 x 40 pixels. A cascade that cannot be loaded finds nothing.
std::unique_ptr<IFaceDetector> CreateCascadeFaceDetector(const QString& CascadeFile = FaceCascadePath());
