// The overlay layers text of an image: its layers made on a small canvas and drawn.
#include "fuzz/FuzzSupport.h"
#include "imaging/Effects.h"
#include "platform/gfx/Bitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  TVideoWaterMarksAndTexts layers;
  layers.XMLData = QString::fromUtf8(fuzzsupport::Bytes(data, size));
  if (!layers.IsActive()) return 0;
  layers.CreateLayers(TPoint{64, 48}, TPoint{0, 0});
  TBitmap32 picture(64, 48);
  layers.DrawLayersTo(picture);
  return 0;
}
