/*
 * Plays GDI-style drawing calls on a QPainter and keeps the drawing state they depend on. While a
 * path is open, shapes and lines are collected in it and StrokePath later draws and empties it;
 * otherwise each one is charged to a shared paint budget and drawn at once with the selected pen
 * and brush. Changes to the mapping fields reach the painter only through ApplyTransform, so it
 * has to run before the next drawing. The free functions choose the output size, hand over the
 * finished bitmap and turn a device-independent bitmap into a QImage.
 */
#include "platform/imageio/MetafilePlayer.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Math.h"
#include "platform/imageio/DecoderInternal.h"

namespace imageio::detail {

namespace {
// The length of a polygon's outline (closed: back to its first point).
double Length(const QPolygonF& poly, bool closed) {
  double sum = 0;
  for (qsizetype i = 1; i < poly.size(); ++i) sum += QLineF(poly[i - 1], poly[i]).length();
  if (closed && poly.size() > 2) sum += QLineF(poly.back(), poly.front()).length();
  return sum;
}
}  // namespace

// The parameters get the natural size, while the bitmap may have been played at another one, so
// the two can differ. The bitmap is moved out of played.
TDecodeResult FinishMetafile(double naturalW, double naturalH, TBitmap32&& played, TBitmap32& out, TIOParamsVals& p) {
  p.OriginalWidth = Round(naturalW);
  p.OriginalHeight = Round(naturalH);
  p.HasAlpha = true;
  out = std::move(played);
  return TDecodeResult::Success();
}

// The larger target side sets the scale and the other side follows from the proportions: 200 x 100
// with a target of 300 x 150 gives 300 wide and 100 * 300 / 200 = 150 high. Equal targets go by
// the height.
void MetafileOutputSize(double w, double h, const TDecodeOptions& o, int32_t& outW, int32_t& outH) {
  // Written as a negation so that NaN is caught too; a zero side would be divided by below.
  if (!(w > 0) || !(h > 0)) w = h = 1;
  double ow, oh;
  if (o.TargetWidth > o.TargetHeight && o.TargetWidth > 0) {
    ow = o.TargetWidth;
    oh = h * o.TargetWidth / w;
  } else if (o.TargetHeight > 0) {
    oh = o.TargetHeight;
    ow = w * o.TargetHeight / h;
  } else {
    ow = w;
    oh = h;
    // A vector picture may state any size: no target means a picture of reasonable size.
    const double m = std::max(ow, oh);
    // Both sides shrink by the same factor: 8192 x 2048 becomes 4096 x 1024.
    if (m > 4096) {
      ow = ow * 4096 / m;
      oh = oh * 4096 / m;
    }
  }
  // A very thin picture can round to nothing, as 10000 x 1 does when scaled to 4096 x 0.41; each
  // side keeps at least one pixel.
  outW = std::clamp(Round(ow), 1, TBitmap32::kMaxSide);
  outH = std::clamp(Round(oh), 1, TBitmap32::kMaxSide);
}

GdiPlayer::GdiPlayer(QPainter& p) : P(p) {}

// A 100 x 50 rectangle well inside the picture, filled and outlined one pixel wide without
// scaling, reaches 101 x 51 = 5151 pixels and has an outline of 300. It costs 400 + 5151 + 64 *
// 300 = 24751.
bool GdiPlayer::Afford(const QRectF& bounds, double length, bool fill, bool stroke) {
  // A refusal is final: later drawings are refused as well, however cheap they are.
  if (OverBudget) return false;
  // Measured on the raster engine: an antialiased outline costs about 64 times a filled pixel
  // per pixel of its length, and every drawing some 400 of them whatever its size.
  constexpr double kStrokeFactor = 64, kPerDrawing = 400;
  const QPaintDevice* d = P.device();
  const double w = d ? d->width() : 0, h = d ? d->height() : 0;
  const QTransform& t = P.transform();
  // The determinant is the factor for areas, so its root is a mean factor for lengths: 2 across
  // and 8 down give 4.
  const double scale = std::sqrt(std::abs(t.determinant()));
  const bool pen = stroke && S.Pen.style() != Qt::NoPen;
  // A cosmetic pen is already measured in output pixels and must not be scaled. A width of 0 still
  // draws a line of one pixel.
  const double penWidth = std::max(1.0, S.Pen.isCosmetic() ? S.Pen.widthF() : S.Pen.widthF() * scale);
  const double half = pen ? penWidth / 2 : 0;
  // What the drawing can reach: its bounds (with the pen) within the picture.
  const QRectF reach = t.mapRect(bounds).adjusted(-half, -half, half, half).intersected(QRectF(0, 0, w, h));
  const double area = reach.width() * reach.height();
  double cost = kPerDrawing + (fill ? area : 0);
  // An outline touches its length times the pen's width, often far less than its bounds.
  if (pen) cost += kStrokeFactor * std::min(area, std::isfinite(length) ? length * scale * penWidth : area);
  // A transform or size that is not a number gives no trustworthy sum: it costs the picture.
  if (!std::isfinite(cost)) cost = kPerDrawing + (1 + kStrokeFactor) * w * h;
  // The cap keeps the conversion to an integer in range. It also lets a single huge drawing
  // through on a full budget, since that leaves 0 and only a negative rest is refused.
  PaintBudget -= int64_t(std::min(cost, double(kMetafilePaintBudget)));
  if (PaintBudget < 0) OverBudget = true;
  return !OverBudget;
}

// The style packs three fields: line kind in the low four bits, cap in 0x0F00, join in 0xF000. So
// 0x2201 is a dashed pen with flat caps and mitred joins.
QPen GdiPlayer::MakePen(int style, double width, uint32_t color) {
  const int kind = style & 0x0F;
  if (kind == 5) return QPen(Qt::NoPen);  // PS_NULL
  QPen pen(ColorRef(color));
  pen.setWidthF(width <= 0 ? 0 : width);
  // Pens up to one unit wide keep their width on the output whatever the mapping scales by.
  pen.setCosmetic(width <= 1);
  // Entry 5 only holds the place for kind 5, which has returned above.
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                         Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  pen.setStyle(kind <= 6 ? kStyles[kind] : Qt::SolidLine);
  const int cap = style & 0x0F00, join = style & 0xF000;
  pen.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
  return pen;
}

QBrush GdiPlayer::MakeBrush(int style, uint32_t color, int hatch) {
  if (style == 1) return QBrush(Qt::NoBrush);  // BS_NULL
  if (style == 2) {
    static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // A hatch number outside the table falls back to a solid fill of the same colour.
    return QBrush(ColorRef(color), hatch >= 0 && hatch < 6 ? kHatch[hatch] : Qt::SolidPattern);
  }
  return QBrush(ColorRef(color));
}

void GdiPlayer::ApplyTransform() {
  QTransform logicalToDevice;
  if (S.MapMode == 7 || S.MapMode == 8) {  // MM_ISOTROPIC, MM_ANISOTROPIC
    // An empty window extent would divide by zero, so that axis stays unscaled.
    double sx = S.WindowExt.width() != 0 ? S.ViewportExt.width() / S.WindowExt.width() : 1;
    double sy = S.WindowExt.height() != 0 ? S.ViewportExt.height() / S.WindowExt.height() : 1;
    // Both axes take the smaller factor but keep their own direction: 2 and -3 become 2 and -2.
    if (S.MapMode == 7) {
      const double m = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
    // The offset makes WindowOrg land on ViewportOrg: with origins 10 and 5 and a factor of 2 it
    // is 5 - 20 = -15, and 10 * 2 - 15 = 5.
    logicalToDevice =
        QTransform(sx, 0, 0, sy, S.ViewportOrg.x() - S.WindowOrg.x() * sx, S.ViewportOrg.y() - S.WindowOrg.y() * sy);
  } else {
    logicalToDevice =
        QTransform::fromTranslate(S.ViewportOrg.x() - S.WindowOrg.x(), S.ViewportOrg.y() - S.WindowOrg.y());
  }
  // Qt applies the left factor first: world, then logical to device, then device to output.
  P.setTransform(S.World * logicalToDevice * DeviceToOutput);
}

// An empty object (monostate) matches no branch and leaves the selection unchanged.
void GdiPlayer::Select(const GdiObject& o) {
  if (const auto* pen = std::get_if<QPen>(&o))
    S.Pen = *pen;
  else if (const auto* brush = std::get_if<QBrush>(&o))
    S.Brush = *brush;
  else if (const auto* font = std::get_if<GdiFont>(&o))
    S.Font = *font;
}

// Negative values count back from the newest state, positive ones are levels starting at 1. With
// three saved, -1 restores the third and keeps two, while 2 restores the second and keeps one.
// Values out of range are limited to the oldest or newest state.
void GdiPlayer::Restore(int relative) {
  if (Saved.empty()) return;
  const int64_t r = relative;  // -INT_MIN does not fit an int
  size_t keep = r < 0 ? (uint64_t(-r) <= Saved.size() ? Saved.size() - size_t(-r) : 0)
                      : std::min(size_t(r > 0 ? r - 1 : 0), Saved.size() - 1);
  S = Saved[keep];
  Saved.resize(keep);
  // The painter still holds the transform of the state just left.
  ApplyTransform();
}

void GdiPlayer::Polygon(const QPolygonF& poly) {
  // Nothing is charged while collecting; StrokePath pays for the whole path.
  if (InPath) {
    Path.addPolygon(poly);
    Path.closeSubpath();
    return;
  }
  if (!Afford(poly.boundingRect(), Length(poly, true), true, true)) return;
  P.setPen(S.Pen);
  P.setBrush(S.Brush);
  P.drawPolygon(poly, S.FillRule);
}

void GdiPlayer::Polyline(const QPolygonF& poly) {
  if (InPath) {
    Path.addPolygon(poly);
    return;
  }
  if (!Afford(poly.boundingRect(), Length(poly, false), false, true)) return;
  P.setPen(S.Pen);
  P.setBrush(Qt::NoBrush);
  P.drawPolyline(poly);
}

// All polygons share one path so that the fill rule works across them: with odd-even filling, a
// ring inside another becomes a hole.
void GdiPlayer::PolyPolygon(const std::vector<QPolygonF>& polys) {
  QPainterPath path;
  path.setFillRule(S.FillRule);
  for (const QPolygonF& p : polys) {
    path.addPolygon(p);
    path.closeSubpath();
  }
  if (InPath) {
    Path.addPath(path);
    return;
  }
  if (!AffordPath(path, true, true)) return;
  P.setPen(S.Pen);
  P.setBrush(S.Brush);
  P.drawPath(path);
}

void GdiPlayer::Rectangle(const QRectF& r) {
  if (InPath) {
    Path.addRect(r);
    return;
  }
  if (!Afford(r, 2 * (std::abs(r.width()) + std::abs(r.height())), true, true)) return;
  P.setPen(S.Pen);
  P.setBrush(S.Brush);
  P.drawRect(r);
}

void GdiPlayer::Ellipse(const QRectF& r) {
  if (InPath) {
    Path.addEllipse(r);
    return;
  }
  // The perimeter of the box stands in for the outline and is never shorter than the ellipse
  // itself.
  if (!Afford(r, 2 * (std::abs(r.width()) + std::abs(r.height())), true, true)) return;
  P.setPen(S.Pen);
  P.setBrush(S.Brush);
  P.drawEllipse(r);
}

void GdiPlayer::RoundRect(const QRectF& r, double rx, double ry) {
  if (InPath) {
    Path.addRoundedRect(r, rx, ry);
    return;
  }
  if (!Afford(r, 2 * (std::abs(r.width()) + std::abs(r.height())), true, true)) return;
  P.setPen(S.Pen);
  P.setBrush(S.Brush);
  P.drawRoundedRect(r, rx, ry);
}

void GdiPlayer::MoveTo(QPointF p) {
  S.Pos = p;
  if (InPath) Path.moveTo(p);
}

void GdiPlayer::LineTo(QPointF p) {
  if (InPath) {
    // An empty QPainterPath would start the line at 0,0 instead of the current position.
    if (Path.elementCount() == 0) Path.moveTo(S.Pos);
    Path.lineTo(p);
  } else if (Afford(QRectF(S.Pos, p).normalized(), QLineF(S.Pos, p).length(), false, true)) {
    P.setPen(S.Pen);
    P.drawLine(S.Pos, p);
  }
  // The position advances even when the line was refused or went into the path, so the next
  // segment starts in the right place.
  S.Pos = p;
}

void GdiPlayer::Text(QPointF at, const QString& text) {
  if (text.isEmpty() || InPath) return;
  QFont f(S.Font.Face == QLatin1String("Arial") ? QStringLiteral("Liberation Sans") : S.Font.Face);
  // Logical heights beyond anything a font engine renders are a broken file, not a font.
  const double hgt = std::clamp(std::abs(double(S.Font.Height)), 1.0, 65535.0);
  f.setPixelSize(int(hgt));
  f.setWeight(QFont::Weight(std::clamp(S.Font.Weight / 10 * 10, 100, 900)));
  f.setItalic(S.Font.Italic);
  f.setUnderline(S.Font.Underline);
  f.setStrikeOut(S.Font.StrikeOut);
  if (S.Font.Height > 0) {  // cell height: the em is a little smaller
    QFontMetricsF m(f);
    const double cell = m.ascent() + m.descent();
    // With a cell height of 20 and a font measuring 23 from ascent to descent at 20 pixels, the
    // size becomes 20 * 20 / 23, cut to 17.
    if (cell > 0) f.setPixelSize(int(std::clamp(hgt * hgt / cell, 1.0, 65535.0)));
  }
  P.save();
  P.setFont(f);
  const QFontMetricsF m(f);
  const double w = m.horizontalAdvance(text);
  double x = at.x(), y = at.y();
  // Centre (6) contains the bit of right (2), so it has to be tested first; baseline (24) and
  // bottom (8) below are alike.
  if ((S.TextAlign & 6) == 6)
    x -= w / 2;  // TA_CENTER
  else if (S.TextAlign & 2)
    x -= w;  // TA_RIGHT
  if ((S.TextAlign & 24) == 24) {
  }  // TA_BASELINE
  else if (S.TextAlign & 8)
    y -= m.descent();  // TA_BOTTOM
  else
    y += m.ascent();  // TA_TOP
  P.translate(at);
  // The text turns about its reference point, hence the shifts before and after. The angle is in
  // tenths of a degree and is negated because Qt turns clockwise for positive values.
  if (S.Font.EscapementTenths != 0) P.rotate(-S.Font.EscapementTenths / 10.0);
  P.translate(-at);
  const QRectF ground(x, y - m.ascent(), w, m.height());
  // As outlines, not through the glyph cache: a file's mapping can stretch a small font by a
  // million in one direction, and the cache would render (and allocate) that glyph whole.
  QPainterPath outline;
  outline.addText(QPointF(x, y), f, text);
  // Checked after the rotation is set, because Afford measures through the painter's current
  // transform.
  if (Afford(S.Opaque ? ground.united(outline.boundingRect()) : outline.boundingRect(), 0, true, false)) {
    if (S.Opaque) P.fillRect(ground, S.BkColor);
    P.fillPath(outline, S.TextColor);
  }
  P.restore();
}

void GdiPlayer::Image(const QImage& img, const QRectF& dst, const QRectF& src) {
  if (img.isNull() || InPath || !Afford(dst, 0, true, false)) return;
  P.drawImage(dst, img, src);
}

void GdiPlayer::StrokePath(bool fill, bool stroke) {
  Path.setFillRule(S.FillRule);
  if (AffordPath(Path, fill, stroke)) {
    P.setPen(stroke ? S.Pen : QPen(Qt::NoPen));
    P.setBrush(fill ? S.Brush : QBrush(Qt::NoBrush));
    P.drawPath(Path);
  }
  // Emptied even after a refusal, or the next path would contain these shapes again.
  Path = QPainterPath();
}

}  // namespace imageio::detail

namespace imageio::detail {

// Puts a 14-byte BMP file header in front of the data so that Qt's BMP reader can load it. A
// header size out of range or a failed load gives a null image.
QImage DibToImage(const uint8_t* header, size_t headerSize, const uint8_t* bits, size_t bitsSize) {
  if (headerSize < 12 || headerSize > (1u << 20)) return {};
  if (headerSize >= 16) {
    // Widened before abs, since the height may be negative (rows stored top-down) and the lowest
    // 32-bit value has no positive counterpart.
    const int64_t w = int32_t(LE32(header + 4)), h = int32_t(LE32(header + 8));
    if (!SizeCredible(std::abs(w), std::abs(h), bitsSize + headerSize, 4096)) return {};
  }
  QByteArray file;
  const uint32_t total = uint32_t(14 + headerSize + bitsSize);
  file.reserve(qsizetype(total));
  file.append("BM", 2);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.append(char(v >> (8 * i)));
  };
  u32(total);
  u32(0);
  // Offset of the pixels. The header size includes the colour table, so 40 bytes plus 256 colours
  // of 4 bytes give 14 + 1064 = 1078.
  u32(uint32_t(14 + headerSize));
  file.append(reinterpret_cast<const char*>(header), qsizetype(headerSize));
  file.append(reinterpret_cast<const char*>(bits), qsizetype(bitsSize));
  QImage img;
  img.loadFromData(file, "BMP");
  return img;
}

}  // namespace imageio::detail
