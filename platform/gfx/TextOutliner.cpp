#include "platform/gfx/TextOutliner.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QPolygonF>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/Bitmap32.h"

namespace gfx {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kLiberationSans = QStringLiteral("Liberation Sans");
const QString kDejaVuSans = QStringLiteral("DejaVu Sans");

// An installed or registered family with scalable outlines whose face really carries that name
// (fontconfig would otherwise hand back a substitute for any name at all).
bool IsOutlineFamily(const QString& family) {
  if (family.trimmed().isEmpty()) return false;
  if (!QFontDatabase::hasFamily(family) || !QFontDatabase::isSmoothlyScalable(family)) return false;
  QFont f(family);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
  const QRawFont raw = QRawFont::fromFont(f);
  if (!raw.isValid() || raw.fontTable("head").isEmpty()) return false;
  return raw.familyName().compare(family, Qt::CaseInsensitive) == 0;
}

QString ArialSubstitute() {
  static const QString resolved = IsOutlineFamily(kLiberationSans) ? kLiberationSans : kDejaVuSans;
  return resolved;
}

uint16_t U16(const QByteArray& t, int off) {
  if (off + 2 > t.size()) return 0;
  return uint16_t((uint8_t(t[off]) << 8) | uint8_t(t[off + 1]));
}
int16_t S16(const QByteArray& t, int off) { return int16_t(U16(t, off)); }

// Exact values at right angles, so turned text lands on the same pixels as upright text.
void SinCos(int degrees, double& s, double& c) {
  switch (degrees) {
    case 0:
      s = 0;
      c = 1;
      return;
    case 90:
      s = 1;
      c = 0;
      return;
    case -90:
      s = -1;
      c = 0;
      return;
    case 180:
    case -180:
      s = 0;
      c = -1;
      return;
  }
  const double a = degrees * std::numbers::pi / 180.0;
  s = std::sin(a);
  c = std::cos(a);
}

// Twice the signed area of a closed contour (the sign tells its turning direction).
double SignedArea2(const QPolygonF& p) {
  double a = 0;
  for (qsizetype i = 0, n = p.size(); i < n; ++i) {
    const QPointF& u = p[i];
    const QPointF& v = p[(i + 1) % n];
    a += u.x() * v.y() - v.x() * u.y();
  }
  return a;
}

void Unite(QRectF& r, bool& any, const QPointF& p) {
  if (!any) {
    r = QRectF(p, p);
    any = true;
    return;
  }
  r.setLeft(std::min(r.left(), p.x()));
  r.setTop(std::min(r.top(), p.y()));
  r.setRight(std::max(r.right(), p.x()));
  r.setBottom(std::max(r.bottom(), p.y()));
}

// Lines of a text: CR LF, CR and LF each end one.
std::vector<QStringView> SplitLines(const QString& text) {
  std::vector<QStringView> lines;
  const QStringView all(text);
  qsizetype start = 0;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QChar ch = all[i];
    if (ch != u'\r' && ch != u'\n') continue;
    lines.push_back(all.mid(start, i - start));
    if (ch == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(all.mid(start));
  return lines;
}

}  // namespace

QString ResolveFontFamily(const QString& name) {
  const QString n = name.trimmed();
  if (n.compare(kArial, Qt::CaseInsensitive) == 0 || n.compare(u"Tahoma", Qt::CaseInsensitive) == 0)
    return ArialSubstitute();
  if (IsOutlineFamily(n)) return n;
  return ArialSubstitute();
}

FontFace::FontFace(const FontSpec& spec) : FSpec(spec), FFamily(ResolveFontFamily(spec.family)) {
  const double cell = spec.cellHeightPx;
  if (!std::isfinite(cell) || cell <= 0) return;  // no face: nothing to outline
  QFont f(FFamily);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPixelSize(64);
  FRaw = QRawFont::fromFont(f);
  if (!FRaw.isValid()) return;

  const QByteArray os2 = FRaw.fontTable("OS/2");
  const QByteArray hhea = FRaw.fontTable("hhea");
  const QByteArray post = FRaw.fontTable("post");
  double upm = FRaw.unitsPerEm();
  if (!(upm > 0)) upm = 2048;
  // The cell is usWinAscent + usWinDescent, with the horizontal header as the fallback.
  double asc = 0, desc = 0;
  if (os2.size() >= 78) {
    asc = U16(os2, 74);
    desc = U16(os2, 76);
  }
  const double hAsc = hhea.size() >= 10 ? S16(hhea, 4) : 0;
  const double hDesc = hhea.size() >= 10 ? -double(S16(hhea, 6)) : 0;
  const double hGap = hhea.size() >= 10 ? S16(hhea, 8) : 0;
  if (asc + desc <= 0) {
    asc = hAsc;
    desc = hDesc;
  }
  if (asc + desc <= 0) {  // no usable tables: the engine's own metrics at the reference size
    const double k = upm / 64.0;
    asc = FRaw.ascent() * k;
    desc = FRaw.descent() * k;
  }
  if (asc + desc <= 0) {
    asc = upm * 0.8;
    desc = upm * 0.2;
  }
  FEmSize = cell * upm / (asc + desc);
  const double k = FEmSize / upm;
  FRaw.setPixelSize(FEmSize);
  FAscent = asc * k;
  FDescent = desc * k;
  // Windows' external leading: what the line gap adds beyond the cell.
  const double extLeading = std::max(0.0, hGap - ((asc + desc) - (hAsc + hDesc)));
  FLineHeight = cell + extLeading * k;

  if (post.size() >= 12) {
    FUnderlinePos = -double(S16(post, 8)) * k;
    FUnderlineSize = S16(post, 10) * k;
  } else {
    FUnderlinePos = FRaw.underlinePosition();
    FUnderlineSize = FRaw.lineThickness();
  }
  if (os2.size() >= 30) {
    FStrikeSize = S16(os2, 26) * k;
    FStrikePos = S16(os2, 28) * k;
  } else {
    FStrikeSize = FUnderlineSize;
    FStrikePos = FRaw.xHeight() / 2 + FStrikeSize / 2;
  }
  FUnderlineSize = std::max(FUnderlineSize, 1.0);
  FStrikeSize = std::max(FStrikeSize, 1.0);
  if (FUnderlinePos <= 0) FUnderlinePos = 1;
}

const QPainterPath& FontFace::glyphPath(quint32 glyph) const {
  auto it = FGlyphs.find(glyph);
  if (it == FGlyphs.end()) it = FGlyphs.insert(glyph, FRaw.pathForGlyph(glyph));
  return *it;
}

void TextOutliner::setScale(double sx, double sy) {
  FScaleX = std::isfinite(sx) && sx > 0 ? sx : 1.0;
  FScaleY = std::isfinite(sy) && sy > 0 ? sy : 1.0;
}

void TextOutliner::setSkew(double sx, double sy) {
  FSkewX = std::isfinite(sx) ? std::clamp(sx, -2.0, 2.0) : 0.0;
  FSkewY = std::isfinite(sy) ? std::clamp(sy, -20.0, 20.0) : 0.0;
}

void TextOutliner::setAngle(int degrees) {
  int a = degrees % 360;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  FAngle = a;
}

namespace {

// Faces are dear to build (the font looked up, its tables read, every glyph outlined anew), so
// each thread keeps its last few; QRawFont may not be shared between threads. A face that fell
// back to the substitute for a name not installed is not kept: the font may be registered later.
std::vector<std::shared_ptr<const FontFace>>& FaceCache() {
  thread_local std::vector<std::shared_ptr<const FontFace>> cache;  // most recently used last
  return cache;
}

std::shared_ptr<const FontFace> CachedFace(const FontSpec& spec) {
  std::vector<std::shared_ptr<const FontFace>>& cache = FaceCache();
  // The main thread's faces go with the application object, before the fonts they use.
  thread_local bool released = false;
  if (!released && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    qAddPostRoutine([] { FaceCache().clear(); });
    released = true;
  }
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if ((*it)->spec() == spec) {
      std::shared_ptr<const FontFace> f = *it;
      cache.erase(it);
      cache.push_back(f);
      return f;
    }
  auto f = std::make_shared<const FontFace>(spec);
  const QString name = spec.family.trimmed();
  const bool found = f->family().compare(name, Qt::CaseInsensitive) == 0 ||
                     name.compare(kArial, Qt::CaseInsensitive) == 0 ||
                     name.compare(u"Tahoma", Qt::CaseInsensitive) == 0;
  if (found) {
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.push_back(f);
  }
  return f;
}

}  // namespace

const FontFace& TextOutliner::face(const FontSpec& font) const {
  if (!FFace || !(FFace->spec() == font)) FFace = CachedFace(font);
  return *FFace;
}

QTransform TextOutliner::glyphMatrix(const FontFace& face, double advance, bool mirror) const {
  double s, c;
  SinCos(FAngle, s, c);
  QTransform m;
  if (mirror) m *= QTransform(-1, 0, 0, 1, advance, 0);
  if (FInverted) m *= QTransform(1, 0, 0, -1, 0, face.descent() - face.ascent());
  m *= QTransform::fromScale(FScaleX, FScaleY);
  if (FSkewX != 0) m *= QTransform(1, 0, -FSkewX, 1, 0, 0);  // x' = x - skew * y: tops lean right
  m *= QTransform(c, -s, s, c, 0, 0);
  return m;
}

QTransform TextOutliner::penMatrix() const {
  double s, c;
  SinCos(FAngle, s, c);
  QTransform m = QTransform::fromScale(FScaleX, FScaleY);
  if (FSkewY != 0) m *= QTransform(1, -FSkewY / 10, 0, 1, 0, 0);  // y' = y - skewY/10 * x
  m *= QTransform(c, -s, s, c, 0, 0);
  return m;
}

// Walks the glyphs of every line: visit.glyph(path, matrix, penStart, penEnd) with the glyph's
// transform (origin excluded) and the turned pen positions before and after its advance, and
// visit.bar(polygon) for underline and strike-out bars, wound like the glyphs of their line.
template <typename Visit>
void TextOutliner::layout(const QString& text, const FontFace& face, Visit&& visit) const {
  if (!face.isValid()) return;
  const QRawFont& raw = face.rawFont();
  const QTransform pen = penMatrix();
  // The bars span the whole line: they are inverted, scaled, leant and turned, never mirrored.
  const QTransform barMatrix = glyphMatrix(face, 0, false);
  const std::vector<QStringView> lines = SplitLines(text);
  for (size_t li = 0; li < lines.size(); ++li) {
    const QStringView line = lines[li];
    const double lineY = double(li) * face.lineHeight();
    double penX = 0, area = 0;
    if (!line.isEmpty()) {
      const QList<quint32> glyphs = raw.glyphIndexesForString(line.toString());
      const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
      for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Whole-pixel advances, as the screen fonts of the stored layouts had.
        const double adv = i < advances.size() ? Round(advances[i].x()) : 0;
        const QPointF start = pen.map(QPointF(penX, lineY));
        const QPointF end = pen.map(QPointF(penX + adv, lineY));
        const QTransform m = glyphMatrix(face, adv, FMirrored) * QTransform::fromTranslate(start.x(), start.y());
        area += visit.glyph(face.glyphPath(glyphs[i]), m, start, end);
        penX += adv;
      }
    }
    if (penX == 0 || (!face.spec().underline && !face.spec().strikeOut)) continue;
    auto bar = [&](double yTop, double height) {
      QPolygonF poly;
      for (const QPointF& corner :
           {QPointF(0, yTop), QPointF(penX, yTop), QPointF(penX, yTop + height), QPointF(0, yTop + height)}) {
        const QPointF at = pen.map(QPointF(corner.x(), lineY));
        poly << barMatrix.map(QPointF(0, corner.y())) + at;
      }
      if ((SignedArea2(poly) < 0) != (area < 0) && area != 0) std::reverse(poly.begin(), poly.end());
      visit.bar(poly);
    };
    if (face.spec().underline) bar(face.underlinePosition(), face.underlineThickness());
    if (face.spec().strikeOut) bar(-face.strikeOutPosition(), face.strikeOutThickness());
  }
}

QRectF TextOutliner::inkRect(QPointF origin, const QString& text, const FontSpec& font) const {
  struct Ink {
    QPointF o;
    QRectF r;
    bool any = false;
    double glyph(const QPainterPath& path, const QTransform& m, QPointF start, QPointF end) {
      if (path.isEmpty()) {
        Unite(r, any, o + start);
        Unite(r, any, o + end);
        return 0;
      }
      double area = 0;
      for (const QPolygonF& poly : path.toSubpathPolygons(m)) {
        area += SignedArea2(poly);
        for (const QPointF& p : poly) Unite(r, any, o + p);
      }
      return area;
    }
    void bar(const QPolygonF& poly) {
      for (const QPointF& p : poly) Unite(r, any, o + p);
    }
  } ink{origin, QRectF(origin, origin), true};
  layout(text, face(font), ink);
  return ink.r;
}

PolyPolygon TextOutliner::outlines(QPointF origin, const QString& text, const FontSpec& font) const {
  return collectOutlines(origin, text, font, nullptr);
}

PolyPolygon TextOutliner::outlines(QPointF origin, const QString& text, const FontSpec& font, QRectF& ink) const {
  return collectOutlines(origin, text, font, &ink);
}

PolyPolygon TextOutliner::collectOutlines(QPointF origin, const QString& text, const FontSpec& font,
                                          QRectF* ink) const {
  struct Collect {
    QPointF o;
    PolyPolygon out;
    bool measure;
    double x0, y0, x1, y1;  // the ink so far
    void take(const QPointF& p) {
      x0 = std::min(x0, p.x());
      y0 = std::min(y0, p.y());
      x1 = std::max(x1, p.x());
      y1 = std::max(y1, p.y());
    }
    double glyph(const QPainterPath& path, const QTransform& m, QPointF start, QPointF end) {
      if (path.isEmpty()) {
        if (measure) {
          take(o + start);
          take(o + end);
        }
        return 0;
      }
      double area = 0;
      for (QPolygonF& poly : path.toSubpathPolygons(m * QTransform::fromTranslate(o.x(), o.y()))) {
        area += SignedArea2(poly);
        if (measure)
          for (const QPointF& p : poly) take(p);
        out.add(std::move(poly));
      }
      return area;
    }
    void bar(const QPolygonF& poly) {
      out.add(poly.translated(o));
      if (measure)
        for (const QPointF& p : poly) take(o + p);
    }
  };
  const QPointF o(Round(origin.x()), Round(origin.y()));
  Collect collect{o, {}, ink != nullptr, o.x(), o.y(), o.x(), o.y()};
  layout(text, face(font), collect);
  if (ink) *ink = QRectF(QPointF(collect.x0, collect.y0), QPointF(collect.x1, collect.y1));
  return std::move(collect.out);
}

void TextOutliner::draw(TBitmap32& bitmap, QPointF origin, const QString& text, const FontSpec& font,
                        TColor32 colour) const {
  fill(bitmap, outlines(origin, text, font), SolidFill{colour}, FillRule::NonZero, true);
}

void TextOutliner::drawAndOutline(TBitmap32& bitmap, QPointF origin, const QString& text, const FontSpec& font,
                                  double outlineWidth, TColor32 outlineColour, TColor32 fillColour) const {
  const PolyPolygon shape = outlines(origin, text, font);
  fill(bitmap, shape, SolidFill{fillColour}, FillRule::NonZero, true);
  stroke(bitmap, shape, outlineWidth, JoinStyle::Round, SolidFill{outlineColour}, true);
}

}  // namespace gfx
