// PNG through libpng, alpha kept. libpng reports errors by longjmp: the frame holding setjmp
// creates no C++ objects after it, and everything it touches lives in the caller's state.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/imageio/DecoderInternal.h"

namespace imageio {

namespace {

struct PngReadState {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  // Never passes Size, because PngRead moves it only after checking that n more bytes exist.
  size_t Pos = 0;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TBitmap32 Bitmap;
  std::vector<png_bytep> Rows;
  bool HasAlpha = false;
  bool Credible = true;
};

// libpng pulls all its input through this, with the state handed over by png_set_read_fn.
// Comparing n with the bytes left, rather than Pos + n with Size, cannot overflow. With Size 100
// and Pos 90, a request for 11 bytes raises png_error, which jumps back into ReadPng, so the
// memcpy is not reached.
void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (n > s->Size - s->Pos) png_error(png, "Read past the end of the data");
  std::memcpy(out, s->Data + s->Pos, n);
  s->Pos += n;
}

// libpng requires that an error handler does not return. The jump lands in the setjmp of ReadPng
// or WritePng, which then returns false; the message text is dropped.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

bool ReadPng(PngReadState& s) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_set_read_fn(s.Png, &s, PngRead);
  // Must come before png_read_info, which applies these limits while it parses the header and the
  // other chunks.
  png_set_user_limits(s.Png, TBitmap32::kMaxSide, TBitmap32::kMaxSide);
  png_set_chunk_malloc_max(s.Png, 64u * 1024 * 1024);
  png_read_info(s.Png, s.Info);
  const png_uint_32 w = png_get_image_width(s.Png, s.Info);
  const png_uint_32 h = png_get_image_height(s.Png, s.Info);
  // Deflate packs at most about 1000 to 1, and a 1-bit row packs 8 pixels into a byte.
  if (!detail::SizeCredible(w, h, s.Size, 8192)) {
    s.Credible = false;
    return false;
  }
  const int colorType = png_get_color_type(s.Png, s.Info);
  // A tRNS chunk counts as alpha too, since png_set_expand below turns it into a full alpha
  // channel.
  s.HasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.Png, s.Info, PNG_INFO_tRNS) != 0;
  // From here to png_read_update_info, every pixel layout is converted to 8-bit blue, green, red,
  // alpha. Expand turns palettes into RGB and 1, 2 or 4-bit grey into 8 bits; the filler adds an
  // opaque fourth byte where the picture has no alpha.
  png_set_expand(s.Png);
  png_set_strip_16(s.Png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.Png);
  png_set_bgr(s.Png);
  if (!s.HasAlpha) png_set_filler(s.Png, 0xFF, PNG_FILLER_AFTER);
  // Has to be requested before png_read_update_info, so that png_read_image can merge the passes
  // of an interlaced picture into full rows.
  png_set_interlace_handling(s.Png);
  png_read_update_info(s.Png, s.Info);
  // libpng will write this many bytes through each row pointer, so it must match the 4-byte pixels
  // of the bitmap: 400 for a width of 100.
  if (png_get_rowbytes(s.Png, s.Info) != size_t(w) * 4) return false;
  if (!s.Bitmap.SetSize(int32_t(w), int32_t(h))) return false;
  // The rows point straight into Bitmap, which must not be resized until the read is over.
  s.Rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) s.Rows[y] = reinterpret_cast<png_bytep>(s.Bitmap.ScanLine(int32_t(y)));
  png_read_image(s.Png, s.Rows.data());
  // Reads on to the end chunk, so data that breaks off after the last pixel still fails the
  // decode.
  png_read_end(s.Png, nullptr);
  return true;
}

struct PngWriteState {
  QByteArray Out;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<png_bytep> Rows;
};

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* s = static_cast<PngWriteState*>(png_get_io_ptr(png));
  s->Out.append(reinterpret_cast<const char*>(data), qsizetype(n));
}
void PngFlush(png_structp) {}

bool WritePng(PngWriteState& s, const TBitmap32& b) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_set_write_fn(s.Png, &s, PngWrite, PngFlush);
  // The file is written as 8-bit RGBA even when every pixel is opaque.
  png_set_IHDR(s.Png, s.Info, png_uint_32(b.Width()), png_uint_32(b.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(s.Png, 6);
  png_write_info(s.Png, s.Info);
  png_set_bgr(s.Png);
  png_write_image(s.Png, s.Rows.data());
  png_write_end(s.Png, nullptr);
  return true;
}

}  // namespace

namespace detail {

TDecodeResult DecodePng(TBytes in, const TDecodeOptions&, TBitmap32& out, TIOParamsVals& p) {
  PngReadState s;
  s.Data = in.Data;
  s.Size = in.Size;
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!s.Png) return TDecodeResult::Failed(QStringLiteral("libpng could not start"));
  s.Info = png_create_info_struct(s.Png);
  bool ok = s.Info && ReadPng(s);
  // Runs after success and failure alike; Info is null only when its creation failed.
  png_destroy_read_struct(&s.Png, s.Info ? &s.Info : nullptr, nullptr);
  if (!ok || s.Bitmap.Empty()) return TDecodeResult::Invalid();
  p.OriginalWidth = s.Bitmap.Width();
  p.OriginalHeight = s.Bitmap.Height();
  p.HasAlpha = s.HasAlpha;
  out = std::move(s.Bitmap);
  return TDecodeResult::Success();
}

}  // namespace detail

// An empty result stands both for an empty bitmap and for any libpng failure.
QByteArray EncodePng(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  PngWriteState s;
  s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!s.Png) return {};
  s.Info = png_create_info_struct(s.Png);
  // Filled before WritePng, so that no C++ allocation happens in the frame libpng may jump out of.
  s.Rows.resize(size_t(bitmap.Height()));
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    s.Rows[size_t(y)] = const_cast<png_bytep>(reinterpret_cast<const uint8_t*>(bitmap.ScanLine(y)));
  const bool ok = s.Info && WritePng(s, bitmap);
  png_destroy_write_struct(&s.Png, s.Info ? &s.Info : nullptr);
  return ok ? s.Out : QByteArray();
}

}  // namespace imageio
