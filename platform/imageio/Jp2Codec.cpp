// JPEG 2000 (".jp2" boxes and bare ".j2k" code streams) through OpenJPEG. A target size lets
// the decoder stop at a lower resolution level that still covers it.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/Math.h"
#include "platform/imageio/DecoderInternal.h"

namespace imageio {

namespace {

// Memory behind an OpenJPEG stream. With Out null it reads the Size bytes at Data; with Out set it
// writes into that array, and Data and Size are unused. Pos is the offset of the next byte in both
// modes. It owns neither buffer, so both must outlive the stream.
struct MemStream {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
  QByteArray* Out = nullptr;
};

OPJ_SIZE_T StreamRead(void* buf, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<MemStream*>(user);
  // OpenJPEG takes -1, not 0, as the end of the data.
  if (s->Pos >= s->Size) return OPJ_SIZE_T(-1);
  const size_t k = std::min<size_t>(n, s->Size - s->Pos);
  std::memcpy(buf, s->Data + s->Pos, k);
  s->Pos += k;
  return k;
}
OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<MemStream*>(user);
  if (n < 0) {
    // A backward skip stops at the start and returns the distance really moved: from Pos 3, a skip
    // of -10 returns -3.
    const size_t back = std::min<size_t>(size_t(-n), s->Pos);
    s->Pos -= back;
    return -OPJ_OFF_T(back);
  }
  // When writing, a skip past the end grows the output with zero bytes, so the gap has defined
  // contents: 10 bytes and a skip of 4 from the end give 14.
  if (s->Out) {
    s->Pos += size_t(n);
    if (s->Pos > size_t(s->Out->size())) s->Out->resize(qsizetype(s->Pos), '\0');
    return n;
  }
  const size_t k = std::min<size_t>(size_t(n), s->Size - std::min(s->Pos, s->Size));
  s->Pos += k;
  return OPJ_OFF_T(k);
}
OPJ_BOOL StreamSeek(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<MemStream*>(user);
  if (n < 0) return OPJ_FALSE;
  if (s->Out) {
    if (qsizetype(n) > s->Out->size()) s->Out->append(QByteArray(qsizetype(n) - s->Out->size(), '\0'));
    s->Pos = size_t(n);
    return OPJ_TRUE;
  }
  // Seeking exactly to Size is allowed; the next read then reports the end.
  if (size_t(n) > s->Size) return OPJ_FALSE;
  s->Pos = size_t(n);
  return OPJ_TRUE;
}
OPJ_SIZE_T StreamWrite(void* buf, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<MemStream*>(user);
  const size_t end = s->Pos + n;
  // The array only grows, so writing after a seek back replaces earlier bytes and keeps those
  // behind them.
  if (end > size_t(s->Out->size())) s->Out->resize(qsizetype(end));
  std::memcpy(s->Out->data() + s->Pos, buf, n);
  s->Pos = end;
  return n;
}

// Messages are dropped; failures reach the caller through the return values of the library calls.
void Quiet(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Component value scaled to 8 bits.
inline int Sample(const opj_image_comp_t& c, uint32_t x, uint32_t y) {
  // Subsampled components repeat their samples: with dx = 2, columns 4 and 5 both read sample 2.
  // The clamp to the last column covers a component that is smaller than component 0 suggests.
  const uint32_t cx = std::min(x / std::max(c.dx, 1u), c.w ? c.w - 1 : 0);
  const uint32_t cy = std::min(y / std::max(c.dy, 1u), c.h ? c.h - 1 : 0);
  int64_t v = c.data[size_t(cy) * c.w + cx];
  // Signed samples are moved up by half their range, so at 8 bits -128 becomes 0 and 127 becomes
  // 255.
  if (c.sgnd) v += int64_t(1) << (c.prec - 1);
  // Deep samples lose their low bits (12 bits: 4095 >> 4 = 255); shallow ones are stretched so
  // that their maximum reaches 255 (4 bits: 7 * 255 / 15 = 119). The caller must have checked that
  // prec is 1 to 31, or the shifts are undefined.
  if (c.prec > 8)
    v >>= (c.prec - 8);
  else if (c.prec < 8)
    v = v * 255 / ((int64_t(1) << c.prec) - 1);
  return int(std::clamp<int64_t>(v, 0, 255));
}

inline uint8_t Clamp8(double v) { return uint8_t(std::clamp(Round(v), 0, 255)); }

}  // namespace

namespace detail {

// Reads the header, checks the claimed size against the data, picks a resolution level, decodes,
// then converts the components to 8-bit pixels. The out bitmap is replaced only on success, but
// the original size in p is already set when a later step fails.
TDecodeResult DecodeJpeg2000(TBytes in, bool codestream, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  MemStream ms{in.Data, in.Size, 0, nullptr};
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
  if (!stream) return TDecodeResult::Failed(QStringLiteral("OpenJPEG could not start"));
  opj_stream_set_user_data(stream.get(), &ms, nullptr);
  // The library measures the bytes left in the stream against this length.
  opj_stream_set_user_data_length(stream.get(), in.Size);
  opj_stream_set_read_function(stream.get(), StreamRead);
  opj_stream_set_skip_function(stream.get(), StreamSkip);
  opj_stream_set_seek_function(stream.get(), StreamSeek);

  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) return TDecodeResult::Failed(QStringLiteral("OpenJPEG could not start"));
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(codec.get(), &params)) return TDecodeResult::Invalid();
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw) || !raw) {
    if (raw) opj_image_destroy(raw);
    return TDecodeResult::Invalid();
  }
  std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
  // The picture covers the reference grid from (x0, y0) to (x1, y1), so its size is the
  // difference; 64 bits keep the subtraction from wrapping.
  const int64_t w = int64_t(image->x1) - image->x0, h = int64_t(image->y1) - image->y0;
  if (image->numcomps < 1 || image->numcomps > 16 || !SizeCredible(w, h, in.Size, 4096))
    return TDecodeResult::Invalid();
  // The decoder keeps every component at full size, twice over (tile and picture): beyond four
  // components the claimed samples, not the pixels, must be backed by data.
  const int64_t pixelsWorth = w * h * int64_t(image->numcomps) / 4;
  // For example, 4000 x 4000 with 16 components counts as 64,000,000 pixels and needs at least
  // 15,625 bytes of file.
  if (pixelsWorth > 16ll * 1024 * 1024 && int64_t(in.Size) < pixelsWorth / 4096) return TDecodeResult::Invalid();
  p.OriginalWidth = int32_t(w);
  p.OriginalHeight = int32_t(h);

  if (o.TargetWidth > 0 && o.TargetHeight > 0) {
    // One level means no reduction, which is what remains when the code stream information is not
    // available.
    uint32_t levels = 1;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(codec.get())) {
      if (info->m_default_tile_info.tccp_info) levels = info->m_default_tile_info.tccp_info[0].numresolutions;
      opj_destroy_cstr_info(&info);
    }
    uint32_t reduce = 0;
    // Tries the next halving, rounded up, and stops before either side falls below the target.
    // 4000 x 3000 for a 900 x 600 target gives 2000 x 1500, then 1000 x 750; 500 x 375 would be
    // too small, so reduce ends at 2. It stays below the number of levels the file has.
    while (reduce + 1 < levels && ((w + (int64_t(1) << (reduce + 1)) - 1) >> (reduce + 1)) >= o.TargetWidth &&
           ((h + (int64_t(1) << (reduce + 1)) - 1) >> (reduce + 1)) >= o.TargetHeight)
      ++reduce;
    if (reduce > 0) opj_set_decoded_resolution_factor(codec.get(), reduce);
  }
  if (opj_has_thread_support()) opj_codec_set_threads(codec.get(), 4);
  if (!opj_decode(codec.get(), stream.get(), image.get())) return TDecodeResult::Invalid();
  opj_end_decompress(codec.get(), stream.get());

  const opj_image_comp_t& c0 = image->comps[0];
  if (!c0.data || c0.w == 0 || c0.h == 0 || c0.prec < 1 || c0.prec > 31) return TDecodeResult::Invalid();
  // Sample() checks neither the data pointer nor the precision, so every component has to pass
  // here before the pixel loop.
  for (uint32_t i = 0; i < image->numcomps; ++i)
    if (!image->comps[i].data || image->comps[i].w == 0 || image->comps[i].h == 0 || image->comps[i].prec < 1 ||
        image->comps[i].prec > 31)
      return TDecodeResult::Invalid();
  // Output size: component 0 at its (possibly reduced) resolution, times its sampling step.
  const uint32_t ow = c0.w * std::max(c0.dx, 1u), oh = c0.h * std::max(c0.dy, 1u);
  TBitmap32 bmp;
  if (!TBitmap32::SizeAllowed(ow, oh) || !bmp.SetSize(int32_t(ow), int32_t(oh))) return TDecodeResult::Invalid();
  const uint32_t n = image->numcomps;
  // The component count decides the meaning: 1 is grey, 2 grey with alpha, 3 colour, 4 or more
  // colour with alpha in the fourth. Components after the fourth are ignored.
  const bool color = n >= 3;
  const bool alpha = n == 2 || n >= 4;
  const bool sycc = image->color_space == OPJ_CLRSPC_SYCC;
  for (uint32_t y = 0; y < oh; ++y) {
    TColor32* d = bmp.ScanLine(int32_t(y));
    for (uint32_t x = 0; x < ow; ++x) {
      int r, g, b;
      if (color) {
        r = Sample(image->comps[0], x, y);
        g = Sample(image->comps[1], x, y);
        b = Sample(image->comps[2], x, y);
        if (sycc) {
          // The two chroma samples are centred on 128. With Y = 100 and a third component of 228,
          // cr is 100 and red becomes 100 + 140.2, stored as 240.
          const double Y = r, cb = g - 128.0, cr = b - 128.0;
          r = Clamp8(Y + 1.402 * cr);
          g = Clamp8(Y - 0.344136 * cb - 0.714136 * cr);
          b = Clamp8(Y + 1.772 * cb);
        }
      } else {
        r = g = b = Sample(image->comps[0], x, y);
      }
      const int a = alpha ? Sample(image->comps[n == 2 ? 1 : 3], x, y) : 255;
      d[x] = Color32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
    }
  }
  p.HasAlpha = alpha;
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace detail

// Always writes four 8-bit components, alpha included even for an opaque picture. An empty bitmap
// or any failing step gives an empty array.
QByteArray EncodeJpeg2000(const TBitmap32& bitmap, bool codestreamOnly) {
  if (bitmap.Empty()) return {};
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  opj_image_cmptparm_t cp[4];
  std::memset(cp, 0, sizeof(cp));
  for (auto& c : cp) {
    c.dx = c.dy = 1;
    c.w = w;
    c.h = h;
    c.prec = 8;
    c.sgnd = 0;
  }
  std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(4, cp, OPJ_CLRSPC_SRGB));
  if (!image) return {};
  // The encoder takes the picture area from the image's own corners, not from the component sizes;
  // x0 and y0 stay 0.
  image->x1 = w;
  image->y1 = h;
  // Marks the fourth component as opacity rather than a further colour.
  image->comps[3].alpha = 1;
  for (uint32_t y = 0; y < h; ++y) {
    const TColor32* s = bitmap.ScanLine(int32_t(y));
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      image->comps[0].data[i] = s[x].R();
      image->comps[1].data[i] = s[x].G();
      image->comps[2].data[i] = s[x].B();
      image->comps[3].data[i] = s[x].A();
    }
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  params.numresolution = 1;
  // Adds a resolution while the next halving keeps both sides at 8 or more, up to 6. For 100 x 60
  // the halvings 50 x 30 and 25 x 15 pass and 12 x 7 does not, so it ends at 3. These are the
  // levels DecodeJpeg2000 can later choose from.
  while (params.numresolution < 6 && (w >> params.numresolution) >= 8 && (h >> params.numresolution) >= 8)
    ++params.numresolution;
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(codestreamOnly ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) return {};
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &params, image.get())) return {};
  QByteArray result;
  // Declared before the stream, as is result, so that the stream, which points to them, is
  // destroyed first.
  MemStream ms{nullptr, 0, 0, &result};
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_FALSE));
  if (!stream) return {};
  opj_stream_set_user_data(stream.get(), &ms, nullptr);
  opj_stream_set_write_function(stream.get(), StreamWrite);
  opj_stream_set_skip_function(stream.get(), StreamSkip);
  opj_stream_set_seek_function(stream.get(), StreamSeek);
  // The three calls must run in this order; if one fails, the bytes already written are discarded
  // instead of returned as a partial file.
  if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
      !opj_end_compress(codec.get(), stream.get()))
    return {};
  return result;
}

}  // namespace imageio
