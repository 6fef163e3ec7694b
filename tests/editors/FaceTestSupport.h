#pragma once
// A face finder for the tests: answers the rectangles it was given and records the pictures it
// was shown.

#include <vector>

#include "editors/faces/FaceDetector.h"
#include "platform/core/Types.h"

class TFakeFaceDetector : public IFaceDetector {
 public:
  std::vector<TFaceRect> Faces;
  std::vector<TPoint> Seen;  // the size of every picture handed in

  std::vector<TFaceRect> Detect(const TBitmap32& Bitmap) override {
    Seen.push_back({Bitmap.Width(), Bitmap.Height()});
    return Faces;
  }
};
