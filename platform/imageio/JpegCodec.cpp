// JPEG through the TurboJPEG API: reduced-scale decoding for a target size, EXIF orientation,
// CMYK and YCCK pictures converted to RGB, the embedded thumbnail on request.
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/imageio/DecoderInternal.h"
#include "platform/imageio/Exif.h"

namespace imageio {

namespace {

struct TjDeleter {
  void operator()(void* h) const {
    if (h) tjDestroy(h);
  }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Photoshop writes CMYK JPEGs inverted and marks them with an "Adobe" APP14 segment.
bool HasAdobeMarker(const uint8_t* d, size_t n) {
  size_t pos = 2;
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) return false;
    const uint8_t m = d[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    if (m == 0xDA || m == 0xD9) return false;
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      pos += 2;
      continue;
    }
    const size_t len = (size_t(d[pos + 2]) << 8) | d[pos + 3];
    if (len < 2 || pos + 2 + len > n) return false;
    if (m == 0xEE && len >= 2 + 5 && std::memcmp(d + pos + 4, "Adobe", 5) == 0) return true;
    pos += 2 + len;
  }
  return false;
}

}  // namespace

namespace detail {

TDecodeResult DecodeJpeg(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  if (in.Size < 4 || in.Data[0] != 0xFF || in.Data[1] != 0xD8) return TDecodeResult::Invalid();
  ParseExifBlock(FindJpegExifBlock(in.Data, in.Size), p);
  const int orientation = o.AdjustOrientation ? p.EXIF_Orientation : 1;

  TjHandle tj(tjInitDecompress());
  if (!tj) return TDecodeResult::Failed(QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), in.Data, static_cast<unsigned long>(in.Size), &w, &h, &subsamp, &colorspace) != 0)
    return TDecodeResult::Invalid();
  // Even a flat baseline JPEG spends bits on every 8 x 8 block: far fewer than 1 byte for
  // 4096 pixels means the header lies.
  if (!SizeCredible(w, h, in.Size, 4096)) return TDecodeResult::Invalid();
  p.OriginalWidth = w;
  p.OriginalHeight = h;

  if (o.UseEmbeddedThumbnail && !p.EXIF_Thumbnail.isEmpty()) {
    TDecodeOptions to;
    to.AdjustOrientation = false;
    TIOParamsVals tp;
    TBitmap32 thumb;
    const QByteArray t = p.EXIF_Thumbnail;
    if (DecodeJpeg(TBytes{reinterpret_cast<const uint8_t*>(t.constData()), size_t(t.size())}, to, thumb, tp).Ok() &&
        !thumb.Empty()) {
      ApplyOrientation(thumb, orientation);
      out = std::move(thumb);
      return TDecodeResult::Success();
    }
  }

  // The smallest scale that still covers the target (in the stored orientation).
  int sw = w, sh = h;
  tjscalingfactor scale{1, 1};
  if (o.TargetWidth > 0 && o.TargetHeight > 0) {
    const bool swap = orientation >= 5;
    const int tw = swap ? o.TargetHeight : o.TargetWidth;
    const int th = swap ? o.TargetWidth : o.TargetHeight;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; i < count; ++i) {
      const tjscalingfactor f = factors[i];
      if (f.num > f.denom) continue;
      const int fw = TJSCALED(w, f), fh = TJSCALED(h, f);
      if (fw >= tw && fh >= th && int64_t(fw) * fh < int64_t(sw) * sh) {
        sw = fw;
        sh = fh;
        scale = f;
      }
    }
  }

  TBitmap32 bmp;
  // The decoder writes every pixel, so the bitmap is not filled first.
  if (!bmp.SetSizeForOverwrite(sw, sh)) return TDecodeResult::Invalid();
  // A progressive file of a few kilobytes can hold thousands of scans, each one a pass over the
  // whole picture: refuse files beyond any real encoder's scan count.
  const int flags = TJFLAG_LIMITSCANS;
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  int rc;
  if (!cmyk) {
    rc = DecodeJpegBands(in, scale.num, scale.denom, bmp)
             ? 0
             : tjDecompress2(tj.get(), in.Data, static_cast<unsigned long>(in.Size),
                             reinterpret_cast<unsigned char*>(bmp.Bits()), sw, sw * 4, sh, TJPF_BGRA, flags);
  } else {
    std::vector<uint8_t> buf(size_t(sw) * size_t(sh) * 4);
    rc = tjDecompress2(tj.get(), in.Data, static_cast<unsigned long>(in.Size), buf.data(), sw, sw * 4, sh, TJPF_CMYK,
                       flags);
    const bool inverted = HasAdobeMarker(in.Data, in.Size);
    const uint8_t* s = buf.data();
    TColor32* d = bmp.Bits();
    for (size_t i = 0, n = size_t(sw) * size_t(sh); i < n; ++i, s += 4) {
      int c = s[0], m = s[1], y = s[2], k = s[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      // Now 255 means "no ink": each channel is what the ink and the black leave of the light.
      d[i] = Color32(uint8_t((c * k + 127) / 255), uint8_t((m * k + 127) / 255), uint8_t((y * k + 127) / 255));
    }
  }
  if (rc != 0) {
    // Warnings about damaged but decodable data are accepted; a file that ends early is not.
    const bool warning = tjGetErrorCode(tj.get()) == TJERR_WARNING;
    const QByteArray msg(tjGetErrorStr2(tj.get()));
    if (!warning || msg.contains("Premature end")) return TDecodeResult::Invalid();
    // A damaged file may leave pixels unwritten: decode it again onto black, as the unfilled
    // bitmap must never show stale memory.
    if (!cmyk) {
      bmp.Clear(TColor32());
      tjDecompress2(tj.get(), in.Data, static_cast<unsigned long>(in.Size),
                    reinterpret_cast<unsigned char*>(bmp.Bits()), sw, sw * 4, sh, TJPF_BGRA, flags);
    }
  }
  ApplyOrientation(bmp, orientation);
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace detail

bool detail::JpegHeaderSize(detail::TBytes in, int32_t& w, int32_t& h) {
  TjHandle tj(tjInitDecompress());
  if (!tj) return false;
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), in.Data, static_cast<unsigned long>(in.Size), &width, &height, &subsamp,
                          &colorspace) != 0 ||
      width <= 0 || height <= 0)
    return false;
  w = width;
  h = height;
  return true;
}

QByteArray EncodeJpeg(const TBitmap32& bitmap, int quality) {
  if (bitmap.Empty()) return {};
  TjHandle tj(tjInitCompress());
  if (!tj) return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  const int rc = tjCompress2(tj.get(), reinterpret_cast<const unsigned char*>(bitmap.Bits()), bitmap.Width(),
                             bitmap.Width() * 4, bitmap.Height(), TJPF_BGRA, &jpeg, &size, TJSAMP_420, q, 0);
  QByteArray result;
  if (rc == 0 && jpeg) result = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
  if (jpeg) tjFree(jpeg);
  return result;
}

}  // namespace imageio
