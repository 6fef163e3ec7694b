#pragma once
// What the model needs of the slide compositor to render a slide: prepare a view (empty it,
// size its bitmap to the canvas, add the background layer) and add the layers of the slide's
// objects. The compositor module implements it and installs itself; until one is installed a
// slide renders as its empty view.

#include "imaging/Effects.h"
#include "platform/imageio/IOParams.h"

class TSlideShow;
class TSlide;

class ISlideCompositor {
 public:
  virtual ~ISlideCompositor() = default;
  // Height -1 is the canvas height of the show's proportion.
  virtual void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide) = 0;
  virtual void ComposeSlideObjects(TLayerImage32& View, TSlideShow& Show, TSlide* Slide, TIOParamsVals* Info,
                                   bool WithTheme, bool UseTargetSize, int SlideCount) = 0;
};

// The compositor in use; null when none is installed. The caller keeps ownership.
ISlideCompositor* SlideCompositor();
void SetSlideCompositor(ISlideCompositor* Compositor);
