// A random-effects presets file given to three photo slides, as the settings dialog and the
// wizard apply one; the draws are the input's own bytes.
#include <memory>

#include "editors/RandomEffects.h"
#include "fuzz/FuzzSupport.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  const QString file = fuzzsupport::WriteFile(QStringLiteral("Effects.data"), data, size);
  TSlideShow show;
  for (int i = 0; i < 3; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->AddObject(std::make_unique<TImageObject>());
    show.AddSlide(std::move(slide), false);
  }
  size_t next = 0;
  ApplyRandomEffects(show, file, 0, 2, [&](int n) { return n > 0 && size > 0 ? int(data[next++ % size]) % n : 0; });
  return 0;
}
