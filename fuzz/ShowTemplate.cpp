// A whole-show template: its "Info.txt" as the wizard lists it (FUZZ_TEMPLATE_INFO), or its
// show filled with two photos as the wizard applies it.
#include "fuzz/FuzzSupport.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
#ifdef FUZZ_TEMPLATE_INFO
  fuzzsupport::WriteFile(QString::fromLatin1(kShowTemplateInfoFile), data, size);
  TInfoTemplate info;
  ReadTemplateInfo(fuzzsupport::Folder(), info);
  if (info.CategoryFolder != fuzzsupport::Folder()) fuzzsupport::Broken("the template's folder is not kept");
#else
  static const char info[] = "[Info]\r\nName=Fuzz\r\nSaveFirst=1\r\n";
  fuzzsupport::WriteFile(QString::fromLatin1(kShowTemplateInfoFile), reinterpret_cast<const uint8_t*>(info),
                         sizeof info - 1);
  const QString file = fuzzsupport::WriteFile(QString::fromLatin1(kShowTemplateFile), data, size);
  TSlideShow show;
  ApplyShowTemplate(show, file, {fuzzsupport::Folder() + "a.jpg", fuzzsupport::Folder() + "b.png"});
#endif
  return 0;
}
