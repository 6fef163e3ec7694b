// Windows metafiles (".wmf", placeable or not), played record by record on QPainter into a
// transparent bitmap of the wanted size. libwmf's renderers draw onto an opaque canvas of their
// own and cannot hand back alpha, so the common records are played here.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/imageio/DecoderInternal.h"
#include "platform/imageio/MetafilePlayer.h"

namespace imageio::detail {

namespace {

// Both record loops stop at this count. A file with more records is not rejected: the walk ends
// there and what was found or drawn so far is kept.
constexpr size_t kMaxRecords = 500000;

struct WmfHeader {
  bool Placeable = false;
  QRectF Bounds;  // placeable: logical units
  double Inch = 1440;
  // Byte offset of the first record: 18 in a plain file, 40 when the 22-byte placeable prefix
  // comes first.
  size_t RecordsStart = 0;
  int Objects = 0;
};

bool ReadHeader(TBytes in, WmfHeader& h) {
  size_t pos = 0;
  // The size test comes first, so the magic number and the prefix fields below are read only when
  // all 22 bytes are there.
  if (in.Size >= 22 && LE32(in.Data) == 0x9AC6CDD7u) {
    const auto s16 = [&](size_t at) { return double(int16_t(LE16(in.Data + at))); };
    h.Placeable = true;
    // The corners are signed words in the order left, top, right, bottom. Normalizing swaps
    // reversed ones, so left 100 and right 0 still give a width of 100.
    h.Bounds = QRectF(QPointF(s16(6), s16(8)), QPointF(s16(10), s16(12))).normalized();
    // WmfFrame divides by this, so a zero in the file falls back to 1440 units per inch.
    h.Inch = LE16(in.Data + 14) ? LE16(in.Data + 14) : 1440;
    pos = 22;
  }
  if (in.Size < pos + 18) return false;
  const uint16_t type = LE16(in.Data + pos), headerWords = LE16(in.Data + pos + 2);
  // The header size is counted in words: 9 of them are the 18 bytes that RecordsStart skips.
  if ((type != 1 && type != 2) || headerWords != 9) return false;
  h.Objects = LE16(in.Data + pos + 10);
  h.RecordsStart = pos + 18;
  return true;
}

// The logical frame: the placeable bounds, else the first window origin and extent; and the
// picture's natural size in pixels.
bool WmfFrame(TBytes in, WmfHeader& hdr, QRectF& frame, double& naturalW, double& naturalH) {
  if (!ReadHeader(in, hdr)) return false;
  const uint8_t* d = in.Data;
  frame = hdr.Bounds;
  naturalW = naturalH = 0;
  // Placeable bounds without area are not an error; the window records are searched instead.
  if (hdr.Placeable && frame.width() > 0 && frame.height() > 0) {
    // At 1440 units per inch, a frame 2880 units wide is 2 inches, or 192 pixels at 96 dpi.
    naturalW = frame.width() * 96 / hdr.Inch;
    naturalH = frame.height() * 96 / hdr.Inch;
    return true;
  }
  QPointF org;
  QSizeF ext;
  for (size_t pos = hdr.RecordsStart, n = 0; pos + 6 <= in.Size && n < kMaxRecords; ++n) {
    // Record sizes are stored in 16-bit words and include the 6 bytes of size and function number.
    const size_t size = size_t(LE32(d + pos)) * 2;
    const uint16_t fn = LE16(d + pos + 4);
    // A size below 6 could leave pos standing still. The upper test subtracts instead of adding,
    // which cannot wrap because the loop condition keeps pos within the data.
    if (size < 6 || size > in.Size - pos || fn == 0) break;
    if (fn == 0x020B && size >= 10) org = QPointF(int16_t(LE16(d + pos + 8)), int16_t(LE16(d + pos + 6)));
    if (fn == 0x020C && size >= 10) {
      // The first extent ends the search, so the origin used is the last one set before it.
      ext = QSizeF(int16_t(LE16(d + pos + 8)), int16_t(LE16(d + pos + 6)));
      break;
    }
    pos += size;
  }
  if (ext.width() == 0 || ext.height() == 0) return false;
  // A negative extent, as in pictures whose y axis points up, is allowed: origin (0, 100) with
  // extent (200, -100) gives the frame (0, 0, 200, 100). One logical unit then counts as one
  // pixel.
  frame = QRectF(org, ext).normalized();
  naturalW = frame.width();
  naturalH = frame.height();
  return true;
}

}  // namespace

bool WmfNaturalSize(TBytes in, double& w, double& h) {
  WmfHeader hdr;
  QRectF frame;
  return WmfFrame(in, hdr, frame, w, h);
}

TDecodeResult DecodeWmf(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  WmfHeader hdr;
  QRectF frame;
  double naturalW = 0, naturalH = 0;
  if (!WmfFrame(in, hdr, frame, naturalW, naturalH)) return TDecodeResult::Invalid();
  const uint8_t* d = in.Data;
  int32_t ow = 0, oh = 0;
  MetafileOutputSize(naturalW, naturalH, o, ow, oh);
  TBitmap32 bmp;
  if (!bmp.SetSize(ow, oh) || bmp.Empty()) return TDecodeResult::Invalid();
  {
    // The inner block ends the painter and this view before bmp is moved into the result.
    QImage view = bmp.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    GdiPlayer g(painter);
    // The table has a fixed number of slots, because select and delete records name objects by
    // their index in it.
    g.Objects.resize(size_t(std::clamp(hdr.Objects, 0, 65535)));
    // WMF logical units map straight onto the frame; window records re-aim the frame.
    g.S.MapMode = 8;
    g.S.WindowOrg = frame.topLeft();
    g.S.WindowExt = frame.size();
    g.S.ViewportOrg = QPointF(0, 0);
    // The viewport is the whole output, so a frame 200 units wide on a 400-pixel bitmap is drawn
    // at twice the size.
    g.S.ViewportExt = QSizeF(ow, oh);
    g.ApplyTransform();
    size_t pos = hdr.RecordsStart;
    for (size_t n = 0; pos + 6 <= in.Size && n < kMaxRecords && !g.OverBudget; ++n) {
      const size_t size = size_t(LE32(d + pos)) * 2;
      const uint16_t fn = LE16(d + pos + 4);
      if (fn == 0x0000 || size < 6 || size > in.Size - pos) break;
      const uint8_t* a = d + pos + 6;  // parameters, 16-bit words
      const size_t words = (size - 6) / 2;
      // Words beyond the record read as 0, so a short record needs no length check in the cases
      // that use only w and uw. Coordinates go through w to keep their sign, counts, flags and
      // colours through uw.
      auto w = [&](size_t i) -> double { return i < words ? double(int16_t(LE16(a + 2 * i))) : 0.0; };
      auto uw = [&](size_t i) -> uint32_t { return i < words ? LE16(a + 2 * i) : 0u; };
      // The lowest free slot is taken, as GDI does, since the file counts on that numbering. With
      // no slot free the object is dropped.
      auto addObject = [&](GdiObject obj) {
        for (auto& slot : g.Objects)
          if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(obj);
            return;
          }
      };
      auto points = [&](size_t first, size_t count) {
        QPolygonF poly;
        // The count is cut to the pairs the record really holds: with 9 words, first 1 and a count
        // of 10, (9 - 1) / 2 leaves 4 points.
        count = std::min(count, (words > first ? words - first : 0) / 2);
        poly.reserve(qsizetype(count));
        for (size_t i = 0; i < count; ++i) poly << QPointF(w(first + 2 * i), w(first + 2 * i + 1));
        return poly;
      };
      switch (fn) {
        case 0x020B:
          // Parameters are stored last one first, so y comes before x here and in the drawing
          // records below; point lists keep x before y.
          g.S.WindowOrg = QPointF(w(1), w(0));
          g.ApplyTransform();
          break;
        case 0x020C:
          g.S.WindowExt = QSizeF(w(1), w(0));
          g.ApplyTransform();
          break;
        case 0x0103:
          break;  // SETMAPMODE: the frame mapping stands
        case 0x0102:
          g.S.Opaque = uw(0) == 2;
          break;
        case 0x0201:
          g.S.BkColor = GdiPlayer::ColorRef(uw(0) | (uw(1) << 16));
          break;
        case 0x0209:
          g.S.TextColor = GdiPlayer::ColorRef(uw(0) | (uw(1) << 16));
          break;
        case 0x012E:
          g.S.TextAlign = int(uw(0));
          break;
        case 0x0106:
          g.S.FillRule = uw(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
          break;
        case 0x02FA:
          addObject(GdiPlayer::MakePen(int(uw(0)), w(1), uw(3) | (uw(4) << 16)));
          break;
        case 0x02FC:
          addObject(GdiPlayer::MakeBrush(int(uw(0)), uw(1) | (uw(2) << 16), int(uw(3))));
          break;
        case 0x02FB: {
          GdiFont f;
          f.Height = int(w(0));
          f.EscapementTenths = int(w(2));
          f.Weight = int(w(4));
          // Seven words are 14 bytes, enough to reach byte 12.
          if (words > 6) {  // italic, underline and strike-out are bytes 10 to 12
            f.Italic = a[10] != 0;
            f.Underline = a[11] != 0;
            f.StrikeOut = a[12] != 0;
          }
          if (words > 9) {
            const char* face = reinterpret_cast<const char*>(a + 18);
            const size_t room = size - 6 - 18;
            // The face name may fill its 32 bytes or the record without a terminator, so the
            // search for its end is bounded by both.
            const QByteArray name(face, qsizetype(strnlen(face, std::min<size_t>(room, 32))));
            if (!name.isEmpty()) f.Face = QString::fromLatin1(name);
          }
          addObject(f);
          break;
        }
        case 0x00F7:
          // An empty pen stands in for the palette, so that objects created later get the indices
          // the file expects.
          addObject(GdiObject(std::in_place_type<QPen>, Qt::NoPen));
          break;  // CREATEPALETTE keeps its slot
        case 0x012D:
          if (uw(0) < g.Objects.size()) g.Select(g.Objects[uw(0)]);
          break;
        case 0x01F0:
          // Only this slot is freed for the next creation; the other objects keep their indices.
          if (uw(0) < g.Objects.size()) g.Objects[uw(0)] = std::monostate();
          break;
        case 0x0214:
          g.MoveTo(QPointF(w(1), w(0)));
          break;
        case 0x0213:
          g.LineTo(QPointF(w(1), w(0)));
          break;
        case 0x041B:
          g.Rectangle(QRectF(QPointF(w(3), w(2)), QPointF(w(1), w(0))));
          break;
        case 0x0418:
          g.Ellipse(QRectF(QPointF(w(3), w(2)), QPointF(w(1), w(0))));
          break;
        case 0x061C:
          // The record gives the full width and height of the corner ellipse, hence the halves: 20
          // becomes a radius of 10.
          g.RoundRect(QRectF(QPointF(w(5), w(4)), QPointF(w(3), w(2))), w(1) / 2, w(0) / 2);
          break;
        case 0x0324:
          g.Polygon(points(1, uw(0)));
          break;
        case 0x0325:
          g.Polyline(points(1, uw(0)));
          break;
        case 0x0538: {
          const size_t polys = uw(0);
          if (polys > words) break;
          std::vector<QPolygonF> list;
          // The point counts come first, then the points of all polygons in one run. With 2
          // polygons of 3 and 4 points, the points start at words 3 and 9.
          size_t at = 1 + polys;
          for (size_t i = 0; i < polys && at < words; ++i) {
            const size_t count = uw(1 + i);
            list.push_back(points(at, count));
            at += 2 * count;
          }
          g.PolyPolygon(list);
          break;
        }
        case 0x0521: {
          const size_t count = uw(0);
          // The string is padded to a whole word and followed by y and x: 5 characters take 3
          // words, which puts y at word 4 and x at word 5.
          const size_t strWords = (count + 1) / 2;
          if (1 + strWords + 2 > words) break;
          const QString text = QString::fromLatin1(reinterpret_cast<const char*>(a + 2), qsizetype(count));
          g.Text(QPointF(w(1 + strWords + 1), w(1 + strWords)), text);
          break;
        }
        case 0x0A32: {
          const size_t count = uw(2);
          const uint32_t options = uw(3);
          // Either option bit, opaque or clipped, means that an 8-byte rectangle stands before the
          // text, moving it from byte 8 to byte 16.
          const size_t textAt = 8 + ((options & 0x0006) ? 8 : 0);
          if (textAt + count > size - 6) break;
          const QString text = QString::fromLatin1(reinterpret_cast<const char*>(a + textAt), qsizetype(count));
          g.Text(QPointF(w(1), w(0)), text);
          break;
        }
        case 0x001E:
          g.Save();
          break;
        case 0x0127:
          // Read as signed, so a relative level such as -1 arrives as -1 and not as 65535.
          g.Restore(int(w(0)));
          break;
        case 0x0F43: {  // STRETCHDIB: rop(2 words) usage srcH srcW srcY srcX dstH dstW dstY dstX, DIB
          if (words < 11) break;
          const uint8_t* dib = a + 22;
          const size_t dibSize = size - 6 - 22;
          // With 40 bytes present, the header fields below can be read without further checks.
          if (dibSize < 40) break;
          const size_t hdrSize = LE32(dib);
          const int bitCount = LE16(dib + 14);
          size_t colors = hdrSize >= 36 ? LE32(dib + 32) : 0;
          // A zero colour count means a full table: 8 bits per pixel give 256 entries, or 1024
          // bytes.
          if (colors == 0 && bitCount <= 8) colors = size_t(1) << bitCount;
          // Compression 3 with a 40-byte header puts three 4-byte colour masks before the pixels.
          const size_t headerBytes = hdrSize + colors * 4 + ((hdrSize == 40 && LE32(dib + 16) == 3) ? 12 : 0);
          if (hdrSize < 12 || headerBytes > dibSize) break;
          const QImage img = DibToImage(dib, headerBytes, dib + headerBytes, dibSize - headerBytes);
          const QRectF dst(w(10), w(9), w(8), w(7));
          // The source y counts from the bottom of the bitmap, the image's from the top: height
          // 100, y 10 and source height 30 give a top of 60.
          const QRectF src(w(6), img.height() - w(5) - w(3), w(4), w(3));
          g.Image(img, dst.normalized(), src);
          break;
        }
        default:
          break;
      }
      pos += size;
    }
    // Going over budget rejects the picture, while a damaged record merely ends the loop and keeps
    // what was drawn before it.
    if (g.OverBudget) return TDecodeResult::Invalid();
  }
  return FinishMetafile(naturalW, naturalH, std::move(bmp), out, p);
}

}  // namespace imageio::detail
