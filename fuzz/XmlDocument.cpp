// The XML document read from its text, in the UTF-16 form project files use (FUZZ_XML_UTF16)
// or as 8-bit bytes decoded as a file would be (byte-order mark, UTF-8, else the code page).
// What the writer makes of the tree must read back to the same markup, and a file's bytes read
// as they lie must give the tree of their decoded and normalised text.
#include "foundation/Xml.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/TextCodec.h"

namespace {

void CheckFileRead(const QByteArray& bytes) {
  TSimploXML direct;
  const bool ok = direct.LoadFromBytes(bytes);
  TSimploXML decoded;
  const QString text = DocumentText(bytes);
  const bool okDecoded = decoded.LoadFromString(text);
  if (ok != okDecoded || direct.AsString() != decoded.AsString() || direct.Complete() != decoded.Complete())
    fuzzsupport::Broken("file bytes read otherwise than their decoded text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
#ifdef FUZZ_XML_UTF16
  const QString text = fuzzsupport::Utf16(data, size);
  CheckFileRead(EncodeUtf16LEWithBom(text));
#else
  const QByteArray bytes = fuzzsupport::Bytes(data, size);
  const QString text = DecodeText(bytes);
  CheckFileRead(bytes);
#endif
  TSimploXML doc;
  if (!doc.LoadFromString(text) || !doc.Root()) return 0;
  const QString written = doc.AsString();
  TSimploXML again;
  if (!again.LoadFromString(written) || again.AsString() != written)
    fuzzsupport::Broken("written XML reads back otherwise");
  return 0;
}
