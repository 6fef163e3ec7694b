// DICOM pictures stored uncompressed (implicit or explicit VR, little or big endian): the first
// frame, grey through the stored window (or the data's own range), or RGB.
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Math.h"
#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

namespace {

// Filled by Parser::Walk and read by DecodeDicom afterwards. The initial values stand in for
// elements the file leaves out: one sample per pixel, slope 1, intercept 0.
struct DicomInfo {
  int Rows = 0, Columns = 0, BitsAllocated = 0, BitsStored = 0, PixelRepresentation = 0, Samples = 1, Planar = 0;
  int Frames = 1;
  QByteArray Photometric;
  // NaN means that no usable window was read; DecodeDicom tests for it and then takes the data's
  // own range.
  double WindowCenter = std::numeric_limits<double>::quiet_NaN(),
         WindowWidth = std::numeric_limits<double>::quiet_NaN();
  double Slope = 1, Intercept = 0;
  // Points into the input buffer and owns nothing, so it is valid only while that buffer lives.
  const uint8_t* Pixels = nullptr;
  size_t PixelBytes = 0;
  bool Encapsulated = false;
};

// Reads data elements in file order into Info. DecodeDicom calls Walk twice with the same
// position: first for the meta group, then, once Explicit and Big are set from it, for the rest.
class Parser {
 public:
  Parser(const uint8_t* d, size_t n, DicomInfo& info) : D(d), N(n), Info(info) {}
  bool Explicit = true, Big = false;

  uint16_t U16(size_t p) const { return Big ? BE16(D + p) : LE16(D + p); }
  uint32_t U32(size_t p) const { return Big ? BE32(D + p) : LE32(D + p); }

  // Walks elements from Pos to End (or to an item delimiter when End is unknown).
  bool Walk(size_t& pos, size_t end, int depth, bool metaOnly, QByteArray* transferSyntax) {
    // Bounds the recursion, since each nested undefined length adds a stack frame. Sixteen levels
    // below the top are accepted; one more fails the whole parse.
    if (depth > 16) return false;
    // Eight bytes is the shortest element header. A shorter remainder ends the walk without an
    // error.
    while (pos + 8 <= end) {
      const bool meta = U16Meta(pos) == 0x0002;
      // Leaves pos on the first element outside group 2, so that the second walk starts exactly
      // there.
      if (metaOnly && !meta) return true;
      // The meta group is explicit little endian whatever the transfer syntax says about the
      // elements after it.
      const bool ex = meta ? true : Explicit;
      const bool big = meta ? false : Big;
      const uint16_t group = big ? BE16(D + pos) : LE16(D + pos);
      const uint16_t elem = big ? BE16(D + pos + 2) : LE16(D + pos + 2);
      // These tags carry no VR even in explicit files, so they must be handled before the VR is
      // read.
      if (group == 0xFFFE) {  // item and delimiters inside sequences
        const uint32_t len = big ? BE32(D + pos + 4) : LE32(D + pos + 4);
        pos += 8;
        // pos is already behind the delimiter, and being a reference it lets the calling level
        // carry on from there.
        if (elem == 0xE00D || elem == 0xE0DD) return true;
        if (elem == 0xE000) {
          // An item of unknown length has to be walked to find its end; one of known length is
          // jumped over unread.
          if (len == 0xFFFFFFFFu) {
            if (!Walk(pos, end, depth + 1, false, nullptr)) return false;
          } else {
            if (len > end - pos) return false;
            pos += len;
          }
        }
        continue;
      }
      uint32_t len;
      char vr[3] = {0, 0, 0};
      size_t valuePos;
      if (ex) {
        vr[0] = char(D[pos + 4]);
        vr[1] = char(D[pos + 5]);
        // These VRs have two reserved bytes and a 32-bit length, so the value starts at byte 12.
        // The others have a 16-bit length at byte 6 and their value at byte 8.
        static const char* kLong[] = {"OB", "OW", "OF", "SQ", "UT", "UN", "OD", "OL", "UC", "UR", "OV", "SV", "UV"};
        bool longForm = false;
        for (const char* l : kLong) longForm |= (vr[0] == l[0] && vr[1] == l[1]);
        if (longForm) {
          if (pos + 12 > end) return false;
          len = big ? BE32(D + pos + 8) : LE32(D + pos + 8);
          valuePos = pos + 12;
        } else {
          len = big ? BE16(D + pos + 6) : LE16(D + pos + 6);
          valuePos = pos + 8;
        }
      } else {
        len = big ? BE32(D + pos + 4) : LE32(D + pos + 4);
        valuePos = pos + 8;
      }
      const uint32_t tag = (uint32_t(group) << 16) | elem;
      // Pixel data of undefined length is split into fragments, which DecodeDicom rejects. Any
      // other such element is walked as a sequence.
      if (len == 0xFFFFFFFFu) {
        if (tag == 0x7FE00010u) {
          Info.Encapsulated = true;
          return true;
        }
        pos = valuePos;
        if (!Walk(pos, end, depth + 1, false, nullptr)) return false;  // a sequence of undefined length
        continue;
      }
      // valuePos never exceeds end here, so the subtraction cannot wrap, whereas valuePos + len
      // might on a 32-bit size_t.
      if (len > end - valuePos) {
        if (tag == 0x7FE00010u) {
          Info.Pixels = D + valuePos;
          Info.PixelBytes = end - valuePos;  // short pixel data: checked by the caller
          return true;
        }
        return false;
      }
      const uint8_t* v = D + valuePos;
      auto us = [&] { return len >= 2 ? int(big ? BE16(v) : LE16(v)) : 0; };
      auto str = [&] { return QByteArray(reinterpret_cast<const char*>(v), qsizetype(len)).trimmed(); };
      // Takes the first of several values separated by backslashes: "40\400" gives 40. Text that
      // is no number gives NaN.
      auto num = [&] {
        QByteArray s = str();
        const qsizetype bs = s.indexOf('\\');
        if (bs >= 0) s.truncate(bs);
        bool ok = false;
        const double x = s.toDouble(&ok);
        return ok ? x : std::numeric_limits<double>::quiet_NaN();
      };
      switch (tag) {
        case 0x00020010u:
          if (transferSyntax) *transferSyntax = QByteArray(reinterpret_cast<const char*>(v), qsizetype(len));
          break;
        case 0x00280002u:
          Info.Samples = us();
          break;
        case 0x00280004u:
          Info.Photometric = str();
          break;
        case 0x00280006u:
          Info.Planar = us();
          break;
        case 0x00280008u: {
          const double x = num();
          // The range test comes before the cast because converting an out-of-range double to int
          // is undefined.
          Info.Frames = std::isfinite(x) && x >= 1 && x < 1e9 ? int(x) : 1;
          break;
        }
        case 0x00280010u:
          Info.Rows = us();
          break;
        case 0x00280011u:
          Info.Columns = us();
          break;
        case 0x00280100u:
          Info.BitsAllocated = us();
          break;
        case 0x00280101u:
          Info.BitsStored = us();
          break;
        case 0x00280103u:
          Info.PixelRepresentation = us();
          break;
        case 0x00281050u:
          Info.WindowCenter = num();
          break;
        case 0x00281051u:
          Info.WindowWidth = num();
          break;
        case 0x00281052u: {
          const double x = num();
          if (std::isfinite(x)) Info.Intercept = x;
          break;
        }
        case 0x00281053u: {
          const double x = num();
          // A zero slope would flatten every pixel to the intercept, so it is ignored and 1 stays.
          if (std::isfinite(x) && x != 0) Info.Slope = x;
          break;
        }
        case 0x7FE00010u:
          Info.Pixels = v;
          Info.PixelBytes = len;
          // The walk stops at the pixels; elements behind them are not read.
          return true;
        default:
          break;
      }
      pos = valuePos + len;
    }
    return true;
  }

 private:
  uint16_t U16Meta(size_t p) const { return LE16(D + p); }
  const uint8_t* D;
  size_t N;
  DicomInfo& Info;
};

}  // namespace

// Sets out and p only at the very end, so a failed decode leaves both untouched.
TDecodeResult DecodeDicom(TBytes in, TBitmap32& out, TIOParamsVals& p) {
  if (in.Size < 132 || std::memcmp(in.Data + 128, "DICM", 4) != 0) return TDecodeResult::Invalid();
  DicomInfo info;
  Parser parser(in.Data, in.Size, info);
  size_t pos = 132;
  QByteArray ts;
  if (!parser.Walk(pos, in.Size, 0, true, &ts)) return TDecodeResult::Invalid();
  while (ts.endsWith('\0') || ts.endsWith(' ')) ts.chop(1);
  // The padding must be gone before this exact comparison. The big endian branch leaves Explicit
  // at its default of true.
  if (ts == "1.2.840.10008.1.2")
    parser.Explicit = false;
  else if (ts == "1.2.840.10008.1.2.1" || ts.isEmpty())
    parser.Explicit = true;
  else if (ts == "1.2.840.10008.1.2.2")
    parser.Big = true;
  else
    return TDecodeResult::Invalid();  // compressed transfer syntaxes are not read
  if (!parser.Walk(pos, in.Size, 0, false, nullptr)) return TDecodeResult::Invalid();
  if (info.Encapsulated || !info.Pixels) return TDecodeResult::Invalid();
  const int w = info.Columns, h = info.Rows, spp = info.Samples, bits = info.BitsAllocated;
  if (w <= 0 || h <= 0 || !TBitmap32::SizeAllowed(w, h)) return TDecodeResult::Invalid();
  if (!((spp == 1 && (bits == 8 || bits == 16)) || (spp == 3 && bits == 8))) return TDecodeResult::Invalid();
  const size_t bpsample = size_t(bits / 8);
  const size_t frameBytes = size_t(w) * size_t(h) * size_t(spp) * bpsample;
  // Walk accepts truncated pixel data, so this test is what keeps the loops below inside the
  // buffer. Surplus bytes, such as later frames, are ignored.
  if (info.PixelBytes < frameBytes) return TDecodeResult::Invalid();
  const uint8_t* px = info.Pixels;
  TBitmap32 bmp;
  if (!bmp.SetSize(w, h)) return TDecodeResult::Invalid();
  const size_t count = size_t(w) * size_t(h);
  if (spp == 3) {
    // Planar data holds all reds, then all greens, then all blues. With count 2, pixel 1 is bytes
    // 1, 3 and 5; interleaved it is bytes 3, 4 and 5.
    const bool planar = info.Planar == 1;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t r = planar ? px[i] : px[i * 3], g = planar ? px[count + i] : px[i * 3 + 1],
                    b = planar ? px[2 * count + i] : px[i * 3 + 2];
      bmp.Bits()[i] = Color32(r, g, b);
    }
  } else {
    // Keeps stored between 1 and bits, which the shifts in raw rely on.
    const int stored = info.BitsStored > 0 && info.BitsStored <= bits ? info.BitsStored : bits;
    // Masks off bits above the stored ones, extends the sign and applies slope and intercept. With
    // 12 stored signed bits 0xFFF becomes 4095 - 4096 = -1; slope 1 and intercept -1024 then give
    // -1025.
    auto raw = [&](size_t i) -> double {
      uint32_t v = bits == 8 ? px[i] : (parser.Big ? BE16(px + 2 * i) : LE16(px + 2 * i));
      v &= (1u << stored) - 1;
      int64_t s = v;
      if (info.PixelRepresentation == 1 && (v >> (stored - 1)) & 1) s -= int64_t(1) << stored;
      return double(s) * info.Slope + info.Intercept;
    };
    double lo, hi;
    if (std::isfinite(info.WindowCenter) && std::isfinite(info.WindowWidth) && info.WindowWidth >= 1) {
      // Centre 40 and width 400 give lo = 39.5 - 199.5 = -160 and hi = 39.5 + 199.5 = 239.
      lo = info.WindowCenter - 0.5 - (info.WindowWidth - 1) / 2;
      hi = info.WindowCenter - 0.5 + (info.WindowWidth - 1) / 2;
    } else {
      lo = std::numeric_limits<double>::max();
      hi = std::numeric_limits<double>::lowest();
      for (size_t i = 0; i < count; ++i) {
        const double v = raw(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    // A flat picture or a window of width 1 has hi equal to lo; a range of 1 avoids dividing by
    // zero.
    const double range = hi > lo ? hi - lo : 1;
    // In MONOCHROME1 the lowest value is shown white, so the grey is inverted after scaling.
    const bool invert = info.Photometric == "MONOCHROME1";
    for (size_t i = 0; i < count; ++i) {
      // A slope or window out of all proportion can make the value infinite or NaN.
      double t = (raw(i) - lo) / range;
      t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
      uint8_t g = uint8_t(Round(t * 255));
      if (invert) g = uint8_t(255 - g);
      bmp.Bits()[i] = Color32(g, g, g);
    }
  }
  p.OriginalWidth = w;
  p.OriginalHeight = h;
  out = std::move(bmp);
  return TDecodeResult::Success();
}

}  // namespace imageio::detail
