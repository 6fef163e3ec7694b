// Camera raw pictures (".crw" and the rest LibRaw knows) through the re-entrant LibRaw. A
// target size that half the sensor resolution still covers lets LibRaw skip demosaicing.
#include <libraw/libraw.h>

#include <memory>

#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

namespace {
// Closes the LibRaw handle on every return path of DecodeCameraRaw.
struct RawDeleter {
  void operator()(libraw_data_t* r) const { libraw_close(r); }
};
}  // namespace

TDecodeResult DecodeCameraRaw(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  std::unique_ptr<libraw_data_t, RawDeleter> raw(libraw_init(0));
  if (!raw) return TDecodeResult::Failed(QStringLiteral("LibRaw could not start"));
  // LibRaw reads from this buffer without copying it, so the input must stay alive until unpacking
  // is done.
  if (libraw_open_buffer(raw.get(), const_cast<uint8_t*>(in.Data), in.Size) != LIBRAW_SUCCESS)
    return TDecodeResult::Invalid();
  const int w = raw->sizes.width, h = raw->sizes.height;
  if (!SizeCredible(w, h, in.Size, 64)) return TDecodeResult::Invalid();
  raw->params.output_bps = 8;
  raw->params.use_camera_wb = 1;
  // Half size needs both halves to cover the target. A 6000x4000 picture with a 1500x1000 target
  // gives 3000x2000 and qualifies; a target width of 3001 does not. It must be set before
  // processing.
  if (o.TargetWidth > 0 && o.TargetHeight > 0 && w / 2 >= o.TargetWidth && h / 2 >= o.TargetHeight)
    raw->params.half_size = 1;
  if (libraw_unpack(raw.get()) != LIBRAW_SUCCESS) return TDecodeResult::Invalid();
  if (libraw_dcraw_process(raw.get()) != LIBRAW_SUCCESS) return TDecodeResult::Invalid();
  int err = 0;
  libraw_processed_image_t* img = libraw_dcraw_make_mem_image(raw.get(), &err);
  if (!img) return TDecodeResult::Invalid();
  // The image is a separate allocation with its own release call; closing the handle does not free
  // it.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> guard(img, libraw_dcraw_clear_mem);
  if (img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8 || (img->colors != 3 && img->colors != 1))
    return TDecodeResult::Invalid();
  TBitmap32 bmp;
  if (!bmp.SetSize(img->width, img->height) || bmp.Empty()) return TDecodeResult::Invalid();
  // Rows follow each other without padding, so one pointer runs through the whole image.
  const uint8_t* s = img->data;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    TColor32* d = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x, s += img->colors)
      d[x] = img->colors == 3 ? Color32(s[0], s[1], s[2]) : Color32(s[0], s[0], s[0]);
  }
  // The full size read at opening, even when half_size made the bitmap smaller.
  p.OriginalWidth = w;
  p.OriginalHeight = h;
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace imageio::detail
