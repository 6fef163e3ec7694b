// An effects string as a project stores it: loaded, written again (the written string must
// load to itself) and painted onto a small picture.
#include "fuzz/FuzzSupport.h"
#include "imaging/Effects.h"
#include "platform/gfx/Bitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  TEffectsManager m;
  m.LoadFromString(QString::fromUtf8(fuzzsupport::Bytes(data, size)));
  const QString written = m.SaveToString();
  TEffectsManager again;
  again.LoadFromString(written);
  if (again.SaveToString() != written) fuzzsupport::Broken("a written effects string loads otherwise");
  // The overlay layers are their own harness; here only the effects paint.
  m.Layers().XMLData.clear();
  TBitmap32 picture(48, 32);
  if (m.Prepare(TPoint{48, 32})) m.OnPaint(picture, {}, false);
  return 0;
}
