// A project as the program opens it: the file read by its encoding (UTF-16LE with a byte-order
// mark as we write it, UTF-8, else the code page) and loaded (FUZZ_PROJECT_FILE), or the text
// alone as the slide loader is handed it. What a loaded project saves must load to itself from
// the second save on (the image border is saved and, as the format has it, not read back).
#include <exception>

#include "fuzz/FuzzSupport.h"
#include "platform/core/TextCodec.h"
#include "show/SlideShow.h"

namespace {
QString Saved(const TSlideShow& show) {
  QString text;
  show.SaveToText(text, QString(), smxFileProject);
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  TSlideShow show;
#ifdef FUZZ_PROJECT_FILE
  const QString path = fuzzsupport::WriteFile(QStringLiteral("show.vnp"), data, size);
  if (!show.LoadFromFile(path).isEmpty()) return 0;
#else
  try {
    show.LoadFromText(DecodeText(fuzzsupport::Bytes(data, size)), QString(), smxFileProject);
  } catch (const std::exception&) {
    return 0;  // not a project: refused before anything changed
  }
#endif
  QString written = Saved(show);
  for (int round = 0; round < 2; ++round) {
    TSlideShow again;
    try {
      again.LoadFromText(written, QString(), smxFileProject);
    } catch (const std::exception&) {
      fuzzsupport::Broken("a saved project is not read back");
    }
    const QString next = Saved(again);
    if (round == 1 && next != written) fuzzsupport::Broken("a saved project reads back otherwise");
    written = next;
  }
  return 0;
}
