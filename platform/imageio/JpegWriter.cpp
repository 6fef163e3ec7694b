// JPEG saving through libjpeg's own API, for the two settings TurboJPEG's compressor lacks:
// input smoothing and optimal Huffman tables.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "platform/imageio/PictureDecoder.h"

namespace imageio {

namespace {

struct ErrorJump {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorJump*>(info->err);
  std::longjmp(e->Jump, 1);
}

void Quiet(j_common_ptr) {}

// Only plain data lives across the jump: the rows and the output are owned by the caller.
bool Compress(const TBitmap32& bitmap, const TJpegSaveOptions& options, std::vector<uint8_t>& row, unsigned char*& out,
              unsigned long& size) {
  jpeg_compress_struct info;
  ErrorJump err;
  info.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = OnError;
  err.Manager.output_message = Quiet;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(bitmap.Width());
  info.image_height = JDIMENSION(bitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.Quality < 1 ? 1 : options.Quality > 100 ? 100 : options.Quality, TRUE);
  info.smoothing_factor = options.Smoothing < 0 ? 0 : options.Smoothing > 100 ? 100 : options.Smoothing;
  info.optimize_coding = options.Optimize ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const TColor32* s = bitmap.ScanLine(int32_t(info.next_scanline));
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      row[size_t(x) * 3] = s[x].R();
      row[size_t(x) * 3 + 1] = s[x].G();
      row[size_t(x) * 3 + 2] = s[x].B();
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

QByteArray EncodeJpeg(const TBitmap32& bitmap, const TJpegSaveOptions& options) {
  if (bitmap.Empty()) return {};
  std::vector<uint8_t> row(size_t(bitmap.Width()) * 3);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(bitmap, options, row, out, size);
  QByteArray result;
  if (ok && out && size > 0) result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);
  return result;
}

}  // namespace imageio
