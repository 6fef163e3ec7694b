// A theme frame's settings file ("Frame.ini" beside "Frame.png" and its "Frame.mask"): the
// effects flag the builder and the themes tab read, and the frame's window the frame loader
// reads and draws with.
#include <QImage>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/Bitmap32.h"
#include "show/ThemeCatalogue.h"
#include "show/ThemeObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static const QString picture = [] {
    QImage frame(40, 30, QImage::Format_ARGB32);
    frame.fill(0xFF336699);
    QImage mask(40, 30, QImage::Format_RGB32);
    mask.fill(0xFFFFFFFF);
    fuzzsupport::WriteFile(QStringLiteral("Frame.ini"), nullptr, 0);
    const QString name = fuzzsupport::Folder() + "Frame.png";
    if (!frame.save(name, "PNG") || !mask.save(fuzzsupport::Folder() + "Frame.mask", "PNG"))
      fuzzsupport::Broken("cannot write the frame");
    return name;
  }();
  fuzzsupport::WriteFile(QStringLiteral("Frame.ini"), data, size);
  ThemeAllowsAllEffects(picture);
  TThemeObject theme;
  theme.FileName = picture;
  theme.CreateBitmap();
  TBitmap32 view(64, 48);
  theme.Draw(view);
  return 0;
}
