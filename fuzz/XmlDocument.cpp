// The XML document read from its text, in the UTF-16 form project files use (FUZZ_XML_UTF16)
// or as 8-bit bytes decoded as a file would be (byte-order mark, UTF-8, else the code page).
// What the writer makes of the tree must read back to the same markup.
#include "foundation/Xml.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
#ifdef FUZZ_XML_UTF16
  const QString text = fuzzsupport::Utf16(data, size);
#else
  const QString text = DecodeText(fuzzsupport::Bytes(data, size));
#endif
  TSimploXML doc;
  if (!doc.LoadFromString(text) || !doc.Root()) return 0;
  const QString written = doc.AsString();
  TSimploXML again;
  if (!again.LoadFromString(written) || again.AsString() != written)
    fuzzsupport::Broken("written XML reads back otherwise");
  return 0;
}
