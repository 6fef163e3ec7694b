// Photoshop documents: the merged picture stored after the layers (raw or PackBits), 8 or 16
// bits per channel, in bitmap, grey, indexed, RGB, CMYK or duotone mode.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

namespace {

// PackBits into exactly Out.size() bytes; false when the data ends early or overflows.
bool UnpackBits(const uint8_t* s, size_t n, uint8_t* out, size_t outSize) {
  size_t i = 0, o = 0;
  while (o < outSize) {
    if (i >= n) return false;
    const int8_t c = int8_t(s[i++]);
    if (c >= 0) {
      const size_t k = size_t(c) + 1;
      if (i + k > n || o + k > outSize) return false;
      std::memcpy(out + o, s + i, k);
      i += k;
      o += k;
    } else if (c != -128) {
      const size_t k = size_t(1 - c);
      if (i >= n || o + k > outSize) return false;
      std::memset(out + o, s[i++], k);
      o += k;
    }
  }
  return true;
}

}  // namespace

TDecodeResult DecodePsd(TBytes in, TBitmap32& out, TIOParamsVals& p) {
  const uint8_t* d = in.Data;
  const size_t n = in.Size;
  if (n < 26 || std::memcmp(d, "8BPS", 4) != 0) return TDecodeResult::Invalid();
  const int version = BE16(d + 4);
  if (version != 1 && version != 2) return TDecodeResult::Invalid();
  const bool psb = version == 2;
  const int channels = BE16(d + 12);
  const int64_t h = BE32(d + 14), w = BE32(d + 18);
  const int depth = BE16(d + 22), mode = BE16(d + 24);
  if (channels < 1 || channels > 56 || (depth != 1 && depth != 8 && depth != 16)) return TDecodeResult::Invalid();
  if (!(mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 8)) return TDecodeResult::Invalid();
  if ((mode == 0) != (depth == 1)) return TDecodeResult::Invalid();
  if (!TBitmap32::SizeAllowed(w, h) || w == 0 || h == 0) return TDecodeResult::Invalid();
  size_t pos = 26;
  auto section = [&](bool wide, size_t& start, uint64_t& len) {
    if (pos + (wide ? 8 : 4) > n) return false;
    len = wide ? (uint64_t(BE32(d + pos)) << 32) | BE32(d + pos + 4) : BE32(d + pos);
    pos += wide ? 8 : 4;
    start = pos;
    if (len > n - pos) return false;
    pos += size_t(len);
    return true;
  };
  size_t colorStart = 0, resStart = 0, layerStart = 0;
  uint64_t colorLen = 0, resLen = 0, layerLen = 0;
  if (!section(false, colorStart, colorLen) || !section(false, resStart, resLen) || !section(psb, layerStart, layerLen))
    return TDecodeResult::Invalid();
  // A negative layer count says the first extra channel is the merged picture's transparency.
  bool mergedAlpha = false;
  if (layerLen >= (psb ? 10u : 6u)) {
    const size_t lc = layerStart + (psb ? 8 : 4);
    mergedAlpha = int16_t(BE16(d + lc)) < 0;
  }
  if (pos + 2 > n) return TDecodeResult::Invalid();
  const int compression = BE16(d + pos);
  pos += 2;
  if (compression != 0 && compression != 1) return TDecodeResult::Invalid();

  const int base = mode == 3 ? 3 : mode == 4 ? 4 : 1;
  if (channels < base) return TDecodeResult::Invalid();
  // Bitmap mode packs 8 pixels per byte and has no transparency of its own.
  const bool alpha = mergedAlpha && channels > base && depth != 1;
  const int used = base + (alpha ? 1 : 0);
  const size_t rowLen = depth == 1 ? size_t((w + 7) / 8) : size_t(w) * size_t(depth / 8);
  const size_t planeLen = rowLen * size_t(h);

  // Raw: planes back to back. PackBits: a table of compressed row lengths first.
  std::vector<std::vector<uint8_t>> plane(static_cast<size_t>(used));
  if (compression == 0) {
    if (uint64_t(planeLen) * used > n - pos) return TDecodeResult::Invalid();
    for (int c = 0; c < used; ++c)
      plane[size_t(c)].assign(d + pos + planeLen * size_t(c), d + pos + planeLen * size_t(c + 1));
  } else {
    const size_t countSize = psb ? 4 : 2;
    const uint64_t rows = uint64_t(channels) * uint64_t(h);
    if (rows * countSize > n - pos) return TDecodeResult::Invalid();
    const uint8_t* counts = d + pos;
    size_t dataPos = pos + size_t(rows * countSize);
    // PackBits spends at least 2 bytes per 128 output bytes, and every plane's rows come from
    // the same data: together they are bounded by it.
    if (uint64_t(planeLen) * uint64_t(used) > uint64_t(n - dataPos) * 64 + 65536) return TDecodeResult::Invalid();
    for (int c = 0; c < used; ++c) {
      plane[size_t(c)].resize(planeLen);
      for (int64_t y = 0; y < h; ++y) {
        const size_t idx = size_t(c) * size_t(h) + size_t(y);
        const size_t len = psb ? BE32(counts + idx * 4) : BE16(counts + idx * 2);
        if (len > n - dataPos) return TDecodeResult::Invalid();
        if (!UnpackBits(d + dataPos, len, plane[size_t(c)].data() + size_t(y) * rowLen, rowLen))
          return TDecodeResult::Invalid();
        dataPos += len;
      }
    }
  }

  const uint8_t* pal = mode == 2 && colorLen >= 768 ? d + colorStart : nullptr;
  if (mode == 2 && !pal) return TDecodeResult::Invalid();
  TBitmap32 bmp;
  if (!bmp.SetSize(int32_t(w), int32_t(h))) return TDecodeResult::Invalid();
  const int step = depth == 16 ? 2 : 1;  // 16-bit samples: the high byte (big-endian first)
  for (int64_t y = 0; y < h; ++y) {
    TColor32* o = bmp.ScanLine(int32_t(y));
    auto at = [&](int c, int64_t x) { return plane[size_t(c)][size_t(y) * rowLen + size_t(x) * size_t(step)]; };
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t a = alpha ? at(base, x) : 255;
      switch (mode) {
        case 0: {
          const bool black = (plane[0][size_t(y) * rowLen + size_t(x / 8)] >> (7 - x % 8)) & 1;
          o[x] = black ? Color32(0, 0, 0) : Color32(255, 255, 255);
          break;
        }
        case 2: {
          const uint8_t i = at(0, x);
          o[x] = Color32(pal[i], pal[256 + i], pal[512 + i], a);
          break;
        }
        case 3:
          o[x] = Color32(at(0, x), at(1, x), at(2, x), a);
          break;
        case 4: {
          // Stored with 255 = no ink.
          const int k = at(3, x);
          o[x] = Color32(uint8_t((at(0, x) * k + 127) / 255), uint8_t((at(1, x) * k + 127) / 255),
                         uint8_t((at(2, x) * k + 127) / 255), a);
          break;
        }
        default: {
          const uint8_t g = at(0, x);
          o[x] = Color32(g, g, g, a);
        }
      }
    }
  }
  p.OriginalWidth = int32_t(w);
  p.OriginalHeight = int32_t(h);
  p.HasAlpha = alpha;
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace imageio::detail
