#pragma once
// The drawing state of a Windows metafile being played on QPainter: the object table, the
// selected pen, brush and font, text settings, the current position and the saved states.
// Shared by the WMF and EMF players of platform/imageio; not for use outside it.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <variant>
#include <vector>

namespace imageio::detail {

struct GdiFont {
  int Height = 12;  // logical units; negative = em height, positive = cell height
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  int EscapementTenths = 0;
  QString Face = QStringLiteral("Arial");
};

using GdiObject = std::variant<std::monostate, QPen, QBrush, GdiFont>;

struct GdiState {
  QPen Pen = QPen(Qt::black, 0);
  QBrush Brush = QBrush(Qt::white);
  GdiFont Font;
  QColor TextColor = Qt::black;
  QColor BkColor = Qt::white;
  bool Opaque = true;  // background mode
  int TextAlign = 0;
  Qt::FillRule FillRule = Qt::OddEvenFill;
  QPointF Pos;
  // Logical-to-device mapping.
  QPointF WindowOrg, ViewportOrg;
  QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
  int MapMode = 1;  // MM_TEXT
  QTransform World;
};

// Drawing time follows the pixels drawn, which a small file may multiply without end (a few
// thousand records each filling the whole picture took minutes). Each drawing is charged what
// it may touch, in filled pixels; past the budget (about a second of drawing) nothing
// more is drawn and the picture counts as broken.
inline constexpr int64_t kMetafilePaintBudget = int64_t(1) << 28;

class GdiPlayer {
 public:
  explicit GdiPlayer(QPainter& p);

  QPainter& P;
  GdiState S;
  std::vector<GdiState> Saved;
  std::vector<GdiObject> Objects;
  QTransform DeviceToOutput;  // from the reference device (or the WMF window) to our bitmap
  bool InPath = false;
  QPainterPath Path;
  int64_t PaintBudget = kMetafilePaintBudget;  // filled pixels left to draw
  bool OverBudget = false;                     // a drawing was refused: the picture is not complete

  // Charges a drawing of logical bounds (its outline Length long) filled and/or stroked with
  // the current transform and pen; false (and nothing to draw) once the budget is spent.
  bool Afford(const QRectF& bounds, double length, bool fill, bool stroke);
  bool AffordPath(const QPainterPath& path, bool fill, bool stroke) {
    return Afford(path.boundingRect(), path.length(), fill, stroke);
  }

  static QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
  static QPen MakePen(int style, double width, uint32_t color);
  static QBrush MakeBrush(int style, uint32_t color, int hatch);

  void ApplyTransform();
  void Select(const GdiObject& o);
  void Save() {
    if (Saved.size() < 1024) Saved.push_back(S);
  }
  void Restore(int relative);

  void Polygon(const QPolygonF& poly);
  void Polyline(const QPolygonF& poly);
  void PolyPolygon(const std::vector<QPolygonF>& polys);
  void Rectangle(const QRectF& r);
  void Ellipse(const QRectF& r);
  void RoundRect(const QRectF& r, double rx, double ry);
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Text(QPointF at, const QString& text);
  void Image(const QImage& img, const QRectF& dst, const QRectF& src);
  void StrokePath(bool fill, bool stroke);
};

}  // namespace imageio::detail

namespace imageio::detail {
// A device-independent bitmap (header and colours, then bits) as QImage; null when broken.
QImage DibToImage(const uint8_t* header, size_t headerSize, const uint8_t* bits, size_t bitsSize);
}  // namespace imageio::detail
