// Truevision TGA, with or without the version 2 footer (Qt's reader insists on the footer):
// true colour 15/16/24/32 bits, grey and colour-mapped, raw or run-length coded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

TDecodeResult DecodeTga(TBytes in, TBitmap32& out, TIOParamsVals& p) {
  const uint8_t* d = in.Data;
  const size_t n = in.Size;
  if (n < 18) return TDecodeResult::Invalid();
  const int idLen = d[0], mapType = d[1], type = d[2];
  const int mapFirst = LE16(d + 3), mapLen = LE16(d + 5), mapBits = d[7];
  const int w = LE16(d + 12), h = LE16(d + 14), bpp = d[16], desc = d[17];
  // Run-length types are the raw ones plus 8, so type 10 becomes base 2. Base 1 is colour-mapped,
  // 2 true colour and 3 grey.
  const bool rle = type >= 9;
  const int base = rle ? type - 8 : type;
  if (base < 1 || base > 3 || w == 0 || h == 0 || mapType > 1) return TDecodeResult::Invalid();
  if (base == 1 && (mapType != 1 || (bpp != 8 && bpp != 16))) return TDecodeResult::Invalid();
  if (base == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return TDecodeResult::Invalid();
  if (base == 3 && bpp != 8 && bpp != 16) return TDecodeResult::Invalid();
  // Rounds up to whole bytes: 15 bits take 2.
  const int bytesPP = (bpp + 7) / 8;
  const int mapBytes = (mapBits + 7) / 8;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return TDecodeResult::Invalid();
  size_t pos = 18 + size_t(idLen);
  const size_t mapPos = pos;
  // A colour map is skipped even when the pixels do not use it, because the pixel data starts
  // after it.
  if (mapType == 1) pos += size_t(mapLen) * size_t(mapBytes);
  if (pos > n) return TDecodeResult::Invalid();
  const size_t pixels = size_t(w) * size_t(h);
  // A run packet of 128 pixels costs 1 + bytesPP bytes.
  if (!TBitmap32::SizeAllowed(w, h) || (rle ? pixels / 128 * size_t(1 + bytesPP) : pixels * size_t(bytesPP)) > n - pos)
    return TDecodeResult::Invalid();
  const int alphaBits = desc & 0x0F;
  // Turns one stored pixel into a colour. A mapped pixel is first replaced by its map entry and
  // then decoded with the map's own bit depth.
  auto colour = [&](const uint8_t* s, int bits, bool mapped) -> TColor32 {
    if (mapped) {
      // The map may start at an index above 0: with mapFirst 16, pixel value 20 is entry 4.
      // Indexes outside the map give black instead of reading beyond it.
      const int idx = (bits == 8 ? s[0] : LE16(s)) - mapFirst;
      if (idx < 0 || idx >= mapLen) return Color32(0, 0, 0);
      const uint8_t* m = d + mapPos + size_t(idx) * size_t(mapBytes);
      bits = mapBits;
      s = m;
    }
    switch (bits) {
      case 8:
        return Color32(s[0], s[0], s[0]);
      case 15:
      case 16: {
        const int v = LE16(s);
        // 16-bit grey is a grey byte followed by an alpha byte, not packed 5-bit colour.
        if (base == 3) return Color32(s[0], s[0], s[0], s[1]);
        // Repeats the top bits at the bottom so the full range is reached: 31 becomes 255 and 16
        // becomes 132.
        const auto c5 = [](int x) { return uint8_t((x << 3) | (x >> 2)); };
        return Color32(c5((v >> 10) & 31), c5((v >> 5) & 31), c5(v & 31));
      }
      case 24:
        return Color32(s[2], s[1], s[0]);
      default:
        // The fourth byte counts as alpha only when the descriptor declares 8 or more alpha bits;
        // otherwise the pixel is opaque.
        return Color32(s[2], s[1], s[0], alphaBits >= 8 ? s[3] : 255);
    }
  };
  const bool mapped = base == 1;
  TBitmap32 bmp;
  if (!bmp.SetSize(w, h)) return TDecodeResult::Invalid();
  // Pixels are gathered in file order first, since a packet may cross row ends; rows are put in
  // place afterwards.
  std::vector<TColor32> px(pixels);
  size_t i = 0;
  while (i < pixels) {
    if (!rle) {
      if (pos + size_t(bytesPP) > n) return TDecodeResult::Invalid();
      px[i++] = colour(d + pos, bpp, mapped);
      pos += size_t(bytesPP);
      continue;
    }
    if (pos >= n) return TDecodeResult::Invalid();
    const uint8_t head = d[pos++];
    // The low 7 bits hold the count minus one, so 0x83 is a run of 4. A packet reaching past the
    // last pixel is cut to what is left, which keeps the writes inside px.
    const size_t count = std::min<size_t>((head & 0x7F) + 1, pixels - i);
    if (head & 0x80) {
      if (pos + size_t(bytesPP) > n) return TDecodeResult::Invalid();
      const TColor32 c = colour(d + pos, bpp, mapped);
      pos += size_t(bytesPP);
      std::fill_n(px.begin() + std::ptrdiff_t(i), count, c);
      i += count;
    } else {
      if (pos + count * size_t(bytesPP) > n) return TDecodeResult::Invalid();
      for (size_t k = 0; k < count; ++k, pos += size_t(bytesPP)) px[i++] = colour(d + pos, bpp, mapped);
    }
  }
  // Without the 0x20 bit the first stored row is the bottom one: with h = 10, output row 0 comes
  // from stored row 9.
  const bool topDown = desc & 0x20, rightToLeft = desc & 0x10;
  for (int y = 0; y < h; ++y) {
    const TColor32* s = px.data() + size_t(topDown ? y : h - 1 - y) * size_t(w);
    TColor32* o = bmp.ScanLine(y);
    if (rightToLeft)
      std::reverse_copy(s, s + w, o);
    else
      std::copy(s, s + w, o);
  }
  p.OriginalWidth = w;
  p.OriginalHeight = h;
  p.HasAlpha = (bpp == 32 && alphaBits >= 8) || (base == 3 && bpp == 16);
  // Reached only once every pixel has decoded, so a failure leaves the caller's bitmap untouched.
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace imageio::detail
