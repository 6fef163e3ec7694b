// Enhanced metafiles (".emf"), played record by record on QPainter into a transparent bitmap of
// the wanted size: the common drawing, object, mapping, path and bitmap records.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/imageio/DecoderInternal.h"
#include "platform/imageio/MetafilePlayer.h"

namespace imageio::detail {

namespace {
// Playback ends after this many records, and what has been drawn by then is kept.
constexpr size_t kMaxRecords = 500000;
}

namespace {
// The picture frame in reference-device pixels, the object table size and the natural size.
bool EmfFrame(TBytes in, QRectF& devFrame, uint32_t& handles, double& naturalW, double& naturalH) {
  const uint8_t* d = in.Data;
  // The fixed header takes 88 bytes; it must be record type 1 with the signature at byte 40.
  if (in.Size < 88 || LE32(d) != 1 || std::memcmp(d + 40, " EMF", 4) != 0) return false;
  const auto s32 = [&](const uint8_t* at) { return double(int32_t(LE32(at))); };
  // The right and bottom bounds are inclusive, hence the 1 added: 0 to 99 is 100 pixels wide.
  const QRectF bounds(QPointF(s32(d + 8), s32(d + 12)), QPointF(s32(d + 16) + 1, s32(d + 20) + 1));
  // The frame is in hundredths of a millimetre, the bounds in device pixels.
  const QRectF frame01mm(QPointF(s32(d + 24), s32(d + 28)), QPointF(s32(d + 32), s32(d + 36)));
  handles = LE16(d + 56);
  const double devW = s32(d + 72), devH = s32(d + 76), mmW = s32(d + 80), mmH = s32(d + 84);
  // The bounds when the frame is unusable.
  devFrame = bounds.normalized();
  if (frame01mm.width() > 0 && frame01mm.height() > 0 && devW > 0 && devH > 0 && mmW > 0 && mmH > 0) {
    // Device pixels per 0.01 mm. A device of 1920 pixels over 480 mm gives 1920 / 48000 = 0.04, so
    // a frame edge at 10000 lies at pixel 400.
    const double kx = devW / (mmW * 100), ky = devH / (mmH * 100);
    devFrame = QRectF(QPointF(frame01mm.left() * kx, frame01mm.top() * ky),
                      QPointF(frame01mm.right() * kx, frame01mm.bottom() * ky));
  }
  // Written as a negated comparison so that NaN fails too. DecodeEmf later divides by both sizes.
  if (!(devFrame.width() > 0) || !(devFrame.height() > 0)) return false;
  naturalW = devFrame.width();
  naturalH = devFrame.height();
  // The natural size is taken at 96 pixels an inch, independent of the reference device: 2540
  // units make one inch, so a frame 2540 wide gives 96.
  if (frame01mm.width() > 0 && frame01mm.height() > 0) {
    naturalW = frame01mm.width() * 96 / 2540;
    naturalH = frame01mm.height() * 96 / 2540;
  }
  return true;
}
}  // namespace

// Reads the header only and plays no records. On failure w and h keep their values.
bool EmfNaturalSize(TBytes in, double& w, double& h) {
  QRectF frame;
  uint32_t handles = 0;
  return EmfFrame(in, frame, handles, w, h);
}

// Sizes the bitmap from the header and the options, then maps each record onto a call or a state
// change of the GdiPlayer g. Broken records end the playback early but keep the picture; an
// exceeded drawing budget fails the decode.
TDecodeResult DecodeEmf(TBytes in, const TDecodeOptions& o, TBitmap32& out, TIOParamsVals& p) {
  const uint8_t* d = in.Data;
  QRectF devFrame;
  uint32_t handles = 0;
  double naturalW = 0, naturalH = 0;
  if (!EmfFrame(in, devFrame, handles, naturalW, naturalH)) return TDecodeResult::Invalid();
  int32_t ow = 0, oh = 0;
  MetafileOutputSize(naturalW, naturalH, o, ow, oh);
  TBitmap32 bmp;
  if (!bmp.SetSize(ow, oh) || bmp.Empty()) return TDecodeResult::Invalid();
  {
    // The enclosing block ends the painter and then the view before bmp is moved away at the end.
    QImage view = bmp.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    GdiPlayer g(painter);
    // The table keeps this size. Records that name a handle outside it are ignored.
    g.Objects.resize(std::min<uint32_t>(handles, 65535));
    // Qt applies the left factor first: move the frame's corner to the origin, then scale. With
    // left 100, width 400 and an output 800 wide, device x 300 becomes (300 - 100) * 2 = 400.
    g.DeviceToOutput = QTransform::fromTranslate(-devFrame.left(), -devFrame.top()) *
                       QTransform::fromScale(ow / devFrame.width(), oh / devFrame.height());
    // Has to be repeated after each change of the mapping state or world matrix, as the cases
    // below do.
    g.ApplyTransform();
    size_t pos = 0;
    // Starts at the header record itself, which falls through to the default case and is skipped
    // by its size.
    for (size_t n = 0; pos + 8 <= in.Size && n < kMaxRecords && !g.OverBudget; ++n) {
      const uint32_t type = LE32(d + pos);
      const size_t size = LE32(d + pos + 4);
      // The minimum size guarantees that pos advances, and subtracting from in.Size avoids an
      // overflow in pos + size.
      if (size < 8 || size % 4 != 0 || size > in.Size - pos) break;
      // Offsets used with r count from behind the type and size fields, so they are 8 less than
      // offsets from the start of the record.
      const uint8_t* r = d + pos + 8;
      const size_t len = size - 8;
      // These readers give 0 for a field beyond the record's end, so short records need no checks
      // of their own.
      auto i32 = [&](size_t off) -> double { return off + 4 <= len ? double(int32_t(LE32(r + off))) : 0.0; };
      auto u32 = [&](size_t off) -> uint32_t { return off + 4 <= len ? LE32(r + off) : 0u; };
      auto i16 = [&](size_t off) -> double { return off + 2 <= len ? double(int16_t(LE16(r + off))) : 0.0; };
      auto rect = [&](size_t off) {
        return QRectF(QPointF(i32(off), i32(off + 4)), QPointF(i32(off + 8), i32(off + 12)));
      };
      auto points = [&](size_t off, size_t count, bool small) {
        QPolygonF poly;
        const size_t step = small ? 4 : 8;
        // Cuts the count to what the record can hold before memory is reserved. With len 40, off
        // 20 and small points, at most 5 remain.
        count = std::min(count, off < len ? (len - off) / step : 0);
        poly.reserve(qsizetype(count));
        for (size_t i = 0; i < count; ++i)
          poly << (small ? QPointF(i16(off + i * 4), i16(off + i * 4 + 2))
                         : QPointF(i32(off + i * 8), i32(off + i * 8 + 4)));
        return poly;
      };
      // The number of polygons is at 16, their point counts start at 24, and the points of all of
      // them follow. Two polygons of 3 and 4 small points have counts at 24 and 28, and points
      // from 32 and from 44.
      auto polyPoly = [&](bool small) {
        const size_t polys = u32(16);
        // The counts alone would not fit in the record, so nothing is read and no huge list is
        // built.
        if (polys > len / 4) return std::vector<QPolygonF>();
        std::vector<QPolygonF> list;
        size_t at = 24 + polys * 4;
        for (size_t i = 0; i < polys; ++i) {
          const size_t count = u32(24 + i * 4);
          list.push_back(points(at, count, small));
          // Advances by the declared count, not by the clamped number of points; running past the
          // record ends the list.
          at += count * (small ? 4 : 8);
          if (at > len) break;
        }
        return list;
      };
      auto object = [&](uint32_t ih, GdiObject obj) {
        if (ih < g.Objects.size()) g.Objects[ih] = std::move(obj);
      };
      switch (type) {
        case 14:
          // Makes the loop condition fail; the continue belongs to the loop and skips the advance
          // at its end.
          pos = in.Size;
          continue;  // EOF
        case 9:
          g.S.WindowExt = QSizeF(i32(0), i32(4));
          g.ApplyTransform();
          break;
        case 10:
          g.S.WindowOrg = QPointF(i32(0), i32(4));
          g.ApplyTransform();
          break;
        case 11:
          g.S.ViewportExt = QSizeF(i32(0), i32(4));
          g.ApplyTransform();
          break;
        case 12:
          g.S.ViewportOrg = QPointF(i32(0), i32(4));
          g.ApplyTransform();
          break;
        case 17:
          g.S.MapMode = int(u32(0));
          g.ApplyTransform();
          break;
        case 35:
        case 36: {  // SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM
          if (len < 24) break;
          float m[6];
          // The record bytes need not be aligned for float, so they are copied instead of being
          // read through a cast pointer.
          std::memcpy(m, r, 24);
          // A matrix of NaN or infinity would reach the rasteriser as wild coordinates.
          if (!std::all_of(m, m + 6, [](float v) { return std::isfinite(v); })) break;
          QTransform t(m[0], m[1], m[2], m[3], m[4], m[5]);
          if (type == 35)
            g.S.World = t;
          else {
            const uint32_t mode = u32(24);
            // Mode 1 resets the matrix, 2 applies the new one before the current one, 3 applies it
            // after, and 4 replaces it. An absent mode reads as 0 and changes nothing.
            if (mode == 1)
              g.S.World = QTransform();
            else if (mode == 2)
              g.S.World = t * g.S.World;
            else if (mode == 3)
              g.S.World = g.S.World * t;
            else if (mode == 4)
              g.S.World = t;
          }
          g.ApplyTransform();
          break;
        }
        case 18:
          g.S.Opaque = u32(0) == 2;
          break;
        case 19:
          g.S.FillRule = u32(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
          break;
        case 22:
          g.S.TextAlign = int(u32(0));
          break;
        case 24:
          g.S.TextColor = GdiPlayer::ColorRef(u32(0));
          break;
        case 25:
          g.S.BkColor = GdiPlayer::ColorRef(u32(0));
          break;
        case 38:
          // The pen's width is the x member of a point, so its unused y lies between width and
          // colour.
          object(u32(0), GdiPlayer::MakePen(int(u32(4)), i32(8), u32(16)));
          break;
        case 95:
          // Four bitmap fields come before the style here, which shifts the same three pen values
          // to 20, 24 and 32.
          object(u32(0), GdiPlayer::MakePen(int(u32(20)), i32(24), u32(32)));
          break;
        case 39:
          object(u32(0), GdiPlayer::MakeBrush(int(u32(4)), u32(8), int(u32(12))));
          break;
        case 82: {
          GdiFont f;
          f.Height = int(i32(4));
          // Tenths of a degree: 900 is text turned by 90 degrees.
          f.EscapementTenths = int(i32(12));
          f.Weight = int(i32(20));
          if (len >= 28 + 64) {
            f.Italic = r[24] != 0;
            f.Underline = r[25] != 0;
            f.StrikeOut = r[26] != 0;
            QString face;
            for (size_t i = 0; i < 32; ++i) {
              const char16_t c = char16_t(LE16(r + 32 + i * 2));
              if (!c) break;
              face.append(QChar(c));
            }
            if (!face.isEmpty()) f.Face = face;
          }
          object(u32(0), f);
          break;
        }
        case 37: {
          const uint32_t ih = u32(0);
          // The top bit marks a stock object, whose index is in the remaining bits and which has
          // no slot in the table.
          if (ih & 0x80000000u) {
            switch (ih & 0x7FFFFFFF) {
              case 0:
                g.S.Brush = QBrush(Qt::white);
                break;
              case 1:
                g.S.Brush = QBrush(QColor(192, 192, 192));
                break;
              case 2:
                g.S.Brush = QBrush(QColor(128, 128, 128));
                break;
              case 3:
                g.S.Brush = QBrush(QColor(64, 64, 64));
                break;
              case 4:
                g.S.Brush = QBrush(Qt::black);
                break;
              case 5:
                g.S.Brush = QBrush(Qt::NoBrush);
                break;
              case 6:
                // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the transform.
                g.S.Pen = QPen(Qt::white, 0);
                break;
              case 7:
                g.S.Pen = QPen(Qt::black, 0);
                break;
              case 8:
                g.S.Pen = QPen(Qt::NoPen);
                break;
              default:
                g.S.Font = GdiFont();
                break;
            }
          } else if (ih < g.Objects.size()) {
            g.Select(g.Objects[ih]);
          }
          break;
        }
        case 40:
          // Empties the slot; a later create record may fill it again.
          object(u32(0), std::monostate());
          break;
        case 33:
          g.Save();
          break;
        case 34:
          // The argument is signed; in GDI a negative one counts back from the current state, -1
          // being the last saved.
          g.Restore(int(i32(0)));
          break;
        case 27:
          g.MoveTo(QPointF(i32(0), i32(4)));
          break;
        case 54:
          g.LineTo(QPointF(i32(0), i32(4)));
          break;
        case 43:
          g.Rectangle(rect(0));
          break;
        case 42:
          g.Ellipse(rect(0));
          break;
        case 44:
          // The record stores the full width and height of the corner ellipse; halving them gives
          // the radii.
          g.RoundRect(rect(0), i32(16) / 2, i32(20) / 2);
          break;
        case 3:
          // Bounds fill the first 16 bytes and are not used; the count is at 16 and the points
          // start at 20.
          g.Polygon(points(20, u32(16), false));
          break;
        case 86:
          g.Polygon(points(20, u32(16), true));
          break;
        case 4:
          g.Polyline(points(20, u32(16), false));
          break;
        case 87:
          g.Polyline(points(20, u32(16), true));
          break;
        case 6:
        case 89: {  // POLYLINETO
          const QPolygonF poly = points(20, u32(16), type == 89);
          // Every point continues from the current position, so no separate start point is needed.
          for (const QPointF& pt : poly) g.LineTo(pt);
          break;
        }
        case 2:
        case 85:
        case 5:
        case 88: {  // POLYBEZIER(TO)
          // Types 85 and 88 store 16-bit coordinates, 2 and 5 store 32-bit ones.
          const QPolygonF poly = points(20, u32(16), type >= 85);
          const bool to = type == 5 || type == 88;
          QPainterPath path;
          qsizetype i = 0;
          // The TO forms start at the current position and use all points in threes; the others
          // spend their first point on the start.
          if (to)
            path.moveTo(g.S.Pos);
          else if (!poly.isEmpty())
            path.moveTo(poly[i++]);
          // Each curve takes two control points and an end point, and an incomplete last group is
          // dropped. Seven points without TO give curves at i = 1 and i = 4.
          for (; i + 2 < poly.size() + 0 && i + 2 <= poly.size() - 1; i += 3)
            path.cubicTo(poly[i], poly[i + 1], poly[i + 2]);
          if (!poly.isEmpty()) g.S.Pos = poly.back();
          // Inside a path bracket the curve is only collected. Otherwise it is drawn at once if
          // AffordPath permits, and without a brush because a curve is not filled.
          if (g.InPath)
            g.Path.addPath(path);
          else if (g.AffordPath(path, false, true)) {
            painter.setPen(g.S.Pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
          }
          break;
        }
        case 8:
          g.PolyPolygon(polyPoly(false));
          break;
        case 91:
          g.PolyPolygon(polyPoly(true));
          break;
        case 7:
        case 90:
          for (const QPolygonF& poly : polyPoly(type == 90)) g.Polyline(poly);
          break;
        case 59:
          g.InPath = true;
          // Drops whatever an earlier bracket collected.
          g.Path = QPainterPath();
          break;
        case 60:
          // Leaves g.Path in place for the fill and stroke records that follow.
          g.InPath = false;
          break;
        case 61:
          if (g.InPath) g.Path.closeSubpath();
          break;
        case 62:
          // The first flag fills, the second strokes; the next two cases combine them differently.
          g.StrokePath(true, false);
          break;
        case 63:
          g.StrokePath(true, true);
          break;
        case 64:
          g.StrokePath(false, true);
          break;
        case 84: {  // EXTTEXTOUTW: bounds, mode, scales, then the EMRTEXT
          const double x = i32(28), y = i32(32);
          const size_t count = u32(36), off = u32(40);
          // The string offset counts from the start of the record, hence the 8 taken off: 76 means
          // r + 68. Capping the count first keeps count * 2 small.
          if (off < 8 || count > 1u << 20 || off - 8 + count * 2 > len) break;
          QString text;
          text.reserve(qsizetype(count));
          for (size_t i = 0; i < count; ++i) text.append(QChar(char16_t(LE16(r + off - 8 + i * 2))));
          g.Text(QPointF(x, y), text);
          break;
        }
        case 81: {  // STRETCHDIBITS
          const double xd = i32(16), yd = i32(20), xs = i32(24), ys = i32(28), cxs = i32(32), cys = i32(36);
          const size_t offBmi = u32(40), cbBmi = u32(44), offBits = u32(48), cbBits = u32(52);
          const double cxd = i32(64), cyd = i32(68);
          // Both the header and the pixel block must lie wholly inside this record.
          if (offBmi < 8 || offBits < 8 || offBmi - 8 + cbBmi > len || offBits - 8 + cbBits > len) break;
          const QImage img = DibToImage(r + offBmi - 8, cbBmi, r + offBits - 8, cbBits);
          if (img.isNull()) break;
          // The source y counts from the bottom of the bitmap while QImage counts from the top:
          // height 100, ys 10 and cys 30 give a top of 60. Normalizing turns negative target sizes
          // into a plain rectangle.
          g.Image(img, QRectF(xd, yd, cxd, cyd).normalized(), QRectF(xs, img.height() - ys - cys, cxs, cys));
          break;
        }
        default:
          break;
      }
      pos += size;
    }
    // A picture cut short by the budget is rejected, not returned half drawn.
    if (g.OverBudget) return TDecodeResult::Invalid();
  }
  return FinishMetafile(naturalW, naturalH, std::move(bmp), out, p);
}

}  // namespace imageio::detail
