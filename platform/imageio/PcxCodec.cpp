// PCX (ZSoft, run-length coded, 1 to 8 bits per plane) and DCX (a page list of PCX pictures,
// of which the first page is read).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

// Unpacks one row at a time into a buffer holding its planes one after another, bpl bytes each,
// and then builds the pixels. The outputs are written only after the last row, so a failure leaves
// them alone.
TDecodeResult DecodePcx(TBytes in, TBitmap32& out, TIOParamsVals& p) {
  const uint8_t* d = in.Data;
  const size_t n = in.Size;
  if (n < 128 || d[0] != 0x0A || d[2] > 1) return TDecodeResult::Invalid();
  const int bpp = d[3];
  // The corners are inclusive, so 0 to 639 is 640 wide. Reversed corners give zero or less and are
  // rejected below.
  const int64_t w = int64_t(LE16(d + 8)) - LE16(d + 4) + 1;
  const int64_t h = int64_t(LE16(d + 10)) - LE16(d + 6) + 1;
  const int planes = d[65];
  const int64_t bpl = LE16(d + 66);
  const bool valid = (bpp == 8 && (planes == 1 || planes == 3 || planes == 4)) ||
                     (bpp == 1 && (planes == 1 || planes == 2 || planes == 3 || planes == 4)) ||
                     ((bpp == 2 || bpp == 4) && planes == 1);
  // Each plane's row must hold all its pixels, which keeps the reads below inside the buffer: 10
  // pixels of one bit need (10 + 7) / 8 = 2 bytes.
  if (!valid || w <= 0 || h <= 0 || bpl < (w * bpp + 7) / 8 || bpl > 65535) return TDecodeResult::Invalid();
  const int64_t rowBytes = bpl * planes;
  const int64_t total = rowBytes * h;
  // A run of 63 bytes costs two: anything packing tighter than that is a lie.
  if (!TBitmap32::SizeAllowed(w, h) || total > int64_t(n - 128) * 32 + 65536) return TDecodeResult::Invalid();

  // The 256-colour palette sits after the picture data, behind a 12.
  uint8_t palette[256][3];
  std::memset(palette, 0, sizeof(palette));
  for (int i = 0; i < 16; ++i) std::memcpy(palette[i], d + 16 + i * 3, 3);
  if (bpp == 8 && planes == 1) {
    if (n >= 128 + 769 && d[n - 769] == 0x0C) {
      std::memcpy(palette, d + n - 768, 768);
    } else {
      // Without a palette at the end the indexes are taken as shades of grey.
      for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = uint8_t(i);
    }
  } else if (bpp == 1 && planes == 1) {
    palette[0][0] = palette[0][1] = palette[0][2] = 0;
    palette[1][0] = palette[1][1] = palette[1][2] = 255;
  }

  TBitmap32 bmp;
  if (!bmp.SetSize(int32_t(w), int32_t(h))) return TDecodeResult::Invalid();
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  size_t pos = 128;
  // Same test as for the palette above, so that palette bytes are not unpacked as pixels.
  const size_t end = (bpp == 8 && planes == 1 && n >= 128 + 769 && d[n - 769] == 0x0C) ? n - 769 : n;
  // The run lives outside the row loop because it may cross a row's end: a run of 10 with 4 bytes
  // left fills those and puts 6 in the next row.
  int runLeft = 0;
  uint8_t runValue = 0;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t i = 0; i < rowBytes;) {
      if (runLeft > 0) {
        const int64_t k = std::min<int64_t>(runLeft, rowBytes - i);
        std::memset(row.data() + i, runValue, size_t(k));
        i += k;
        runLeft -= int(k);
        continue;
      }
      if (pos >= end) return TDecodeResult::Invalid();  // the file ends inside the picture
      const uint8_t b = d[pos++];
      // The low six bits are the count: 0xC5 0x07 stands for five bytes of 7. A count of zero adds
      // nothing and reading goes on.
      if (d[2] == 1 && (b & 0xC0) == 0xC0) {
        if (pos >= end) return TDecodeResult::Invalid();
        runLeft = b & 0x3F;
        runValue = d[pos++];
      } else {
        row[size_t(i++)] = b;
      }
    }
    TColor32* o = bmp.ScanLine(int32_t(y));
    const uint8_t* r = row.data();
    for (int64_t x = 0; x < w; ++x) {
      if (bpp == 8 && planes >= 3) {
        const uint8_t a = planes == 4 ? r[x + 3 * bpl] : 255;
        o[x] = Color32(r[x], r[x + bpl], r[x + 2 * bpl], a);
      } else if (bpp == 8) {
        const uint8_t* c = palette[r[x]];
        o[x] = Color32(c[0], c[1], c[2]);
      } else if (bpp == 1) {
        int idx = 0;
        // Each plane gives one bit of the index, the first plane the lowest. Pixel 10 sits in byte
        // 1, shifted down by 7 - 2 = 5.
        for (int pl = 0; pl < planes; ++pl) idx |= ((r[pl * bpl + x / 8] >> (7 - x % 8)) & 1) << pl;
        const uint8_t* c = palette[idx];
        o[x] = Color32(c[0], c[1], c[2]);
      } else {
        const int perByte = 8 / bpp;
        // The leftmost pixel is in the highest bits: at 2 bits, pixel 1 is shifted down by 8 - 2 *
        // 2 = 4.
        const int shift = 8 - bpp * (int(x % perByte) + 1);
        const int idx = (r[x / perByte] >> shift) & ((1 << bpp) - 1);
        const uint8_t* c = palette[idx];
        o[x] = Color32(c[0], c[1], c[2]);
      }
    }
  }
  p.OriginalWidth = int32_t(w);
  p.OriginalHeight = int32_t(h);
  p.HasAlpha = bpp == 8 && planes == 4;
  out = std::move(bmp);
  return TDecodeResult::Success();
}

TDecodeResult DecodeDcx(TBytes in, TBitmap32& out, TIOParamsVals& p) {
  if (in.Size < 8 || LE32(in.Data) != 0x3ADE68B1u) return TDecodeResult::Invalid();
  const uint32_t first = LE32(in.Data + 4);
  if (first < 8 || first >= in.Size) return TDecodeResult::Invalid();
  size_t end = in.Size;
  // The page ends where the next one starts. This matters because DecodePcx looks for the palette
  // from the end of its data; a zero second entry leaves the end at the file's end.
  if (in.Size >= 12) {
    const uint32_t second = LE32(in.Data + 8);
    if (second > first && second <= in.Size) end = second;
  }
  return DecodePcx(TBytes{in.Data + first, end - first}, out, p);
}

}  // namespace imageio::detail
