// A large JPEG decoded on several threads, through libjpeg's own API: the entropy-coded data
// can only be read from the start, but each decompressor skips the rows before its band without
// their inverse transforms, colour conversion and upsampling, which are most of the work.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <atomic>
#include <csetjmp>
#include <vector>

#include "platform/gfx/ParallelRows.h"
#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

namespace {

struct TBandError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  bool Warned = false;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<TBandError*>(info->err)->Jump, 1); }

// A warning means damaged data, which the whole-picture decoder handles by its own rules.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<TBandError*>(info->err)->Warned = true;
}

void Quiet(j_common_ptr) {}

// Only plain data lives across the jumps: the decompressor and its error manager are the
// caller's, and are destroyed by it whatever happens here.
bool ReadHeader(jpeg_decompress_struct& info, TBandError& err, TBytes in) {
  info.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = OnError;
  err.Manager.emit_message = OnMessage;
  err.Manager.output_message = Quiet;
  if (setjmp(err.Jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, in.Data, static_cast<unsigned long>(in.Size));
  jpeg_read_header(&info, TRUE);
  // A progressive file holds every coefficient before the first row comes out: each band would
  // read it all. CMYK pictures take their own conversion.
  return !err.Warned && !info.progressive_mode && info.jpeg_color_space != JCS_CMYK &&
         info.jpeg_color_space != JCS_YCCK;
}

bool Start(jpeg_decompress_struct& info, TBandError& err, int num, int denom, const TBitmap32& out) {
  if (setjmp(err.Jump)) return false;
  // The settings TurboJPEG's decompressor uses for BGRA output, so that the rows are the same.
  info.scale_num = unsigned(num);
  info.scale_denom = unsigned(denom);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  return !err.Warned && int64_t(info.output_width) == out.Width() && int64_t(info.output_height) == out.Height() &&
         info.output_components == 4;
}

bool ReadRows(jpeg_decompress_struct& info, TBandError& err, int32_t from, int32_t to, JSAMPROW* rows) {
  if (setjmp(err.Jump)) return false;
  if (JDIMENSION(from) > info.output_scanline) jpeg_skip_scanlines(&info, JDIMENSION(from) - info.output_scanline);
  while (info.output_scanline < JDIMENSION(to)) {
    const JDIMENSION at = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows + (at - JDIMENSION(from)), JDIMENSION(to) - at) == 0) return false;
  }
  // What follows the last row (a file that ends early, extra bytes) is found only by reading on
  // to the end, as the whole-picture decoder does.
  if (info.output_scanline == info.output_height) jpeg_finish_decompress(&info);
  return !err.Warned;
}

// One decompressor, reading forward through the rows it is given.
class TBandDecoder {
 public:
  TBandDecoder(TBytes In, int Num, int Denom, TBitmap32& Out) : FIn(In), FNum(Num), FDenom(Denom), FOut(Out) {}
  ~TBandDecoder() { Close(); }
  TBandDecoder(const TBandDecoder&) = delete;
  TBandDecoder& operator=(const TBandDecoder&) = delete;

  bool Decode(int32_t from, int32_t to) {
    // Rows behind this decompressor (a band taken over from another thread) need a new one.
    if (FOpen && (JDIMENSION(from) < FInfo.output_scanline || FInfo.output_scanline == FInfo.output_height)) Close();
    if (!FOpen) {
      FOpen = true;
      if (!ReadHeader(FInfo, FError, FIn) || !Start(FInfo, FError, FNum, FDenom, FOut)) return false;
    }
    FRows.resize(size_t(to - from));
    for (int32_t y = from; y < to; ++y) FRows[size_t(y - from)] = reinterpret_cast<JSAMPROW>(FOut.ScanLine(y));
    return ReadRows(FInfo, FError, from, to, FRows.data());
  }

 private:
  void Close() {
    if (FOpen) jpeg_destroy_decompress(&FInfo);
    FOpen = false;
    FError.Warned = false;
  }
  const TBytes FIn;
  const int FNum, FDenom;
  TBitmap32& FOut;
  jpeg_decompress_struct FInfo{};
  TBandError FError;
  bool FOpen = false;
  std::vector<JSAMPROW> FRows;
};

}  // namespace

bool DecodeJpegBands(TBytes in, int num, int denom, TBitmap32& out) {
  // At an eighth each block is its average alone: the entropy-coded data is all the work, and
  // every band would read it again for little to share out.
  if (out.Empty() || int64_t(num) * 8 <= denom) return false;
  {
    jpeg_decompress_struct info{};
    TBandError err;
    const bool suitable = ReadHeader(info, err, in);
    jpeg_destroy_decompress(&info);
    if (!suitable) return false;
  }
  // Only the rows' transforms are shared out: every band reads the entropy-coded data again up
  // to its rows, so the last one takes that whole time plus its share. Bands are added while one
  // more still saves an eighth of the entropy time; the rough costs per byte of file and per
  // pixel made are this machine's, and only their ratio counts. A camera photo's dense data
  // gets two or three bands, a smooth picture or a full-size decode more.
  constexpr int32_t kMaxBands = 8;
  constexpr double kEntropyPerByte = 10, kRowsPerPixel = 8;
  const double entropy = kEntropyPerByte * double(in.Size);
  const double rowWork = kRowsPerPixel * double(out.Width()) * double(out.Height());
  int32_t bands = 1;
  while (bands < kMaxBands && rowWork / (double(bands) * (bands + 1)) >= entropy / 8) ++bands;
  const int32_t rows = out.Height();
  const int64_t workPerRow = int64_t(out.Width()) * 8;
  if (bands <= 1 || RowThreads(rows, workPerRow, bands) <= 1) return false;
  std::atomic<bool> failed{false};
  ParallelRowBands(
      rows, workPerRow, bands,
      [&](TRowBands& bands, int32_t band) {
        TBandDecoder decoder(in, num, denom, out);
        for (int32_t from, to; bands.Take(band, from, to);) {
          if (failed.load(std::memory_order_relaxed)) return;
          if (!decoder.Decode(from, to)) failed.store(true, std::memory_order_relaxed);
        }
      },
      16);
  return !failed.load();
}

}  // namespace imageio::detail
