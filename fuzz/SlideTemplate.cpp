// A slide template's "Template.vntf" read into a new slide, as the templates tab and the
// editor read one.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile(QStringLiteral("Template.vntf"), data, size);
  int canvasH = 0;
  std::unique_ptr<TSlide> slide;
  const QString error = ReadTemplateFile(fuzzsupport::Folder(), canvasH, slide);
  if (error.isEmpty() && !slide) fuzzsupport::Broken("a template read without error gave no slide");
  return 0;
}
