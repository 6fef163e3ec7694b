// One picture decoder: the bytes decoded as a file of extension FUZZ_PICTURE_EXT would be
// (the content is sniffed first), once whole and once reduced for a small target.
#include "fuzz/FuzzSupport.h"
#include "platform/imageio/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  const QString ext = QStringLiteral(FUZZ_PICTURE_EXT);
  for (int32_t target : {0, 16}) {
    imageio::TDecodeOptions options;
    options.TargetWidth = options.TargetHeight = target;
    options.UseEmbeddedThumbnail = target > 0;
    TBitmap32 out;
    TIOParamsVals params;
    const imageio::TDecodeResult r = imageio::DecodePicture(data, size, ext, options, out, params);
    if (r.Ok() && out.Empty()) fuzzsupport::Broken("a decoded picture has no pixels");
  }
  return 0;
}
