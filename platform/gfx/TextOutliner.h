#pragma once
// Text as glyph outlines, laid out glyph by glyph: whole-pixel advances, no kerning, every
// glyph turned by one matrix (mirror, invert, scale, skew, rotation) while the pen moves by a
// second one (scale, baseline slope, rotation). Fonts are sized by their character cell
// height (ascent plus descent, internal leading included), the way the program's captions
// and stored projects give font heights. Built on QRawFont and Qt's font database, so the
// private fonts the program registers are found by family name.

#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

#include "platform/core/Types.h"
#include "platform/gfx/Polygon.h"

class TBitmap32;

namespace gfx {

struct FontSpec {
  QString family = QStringLiteral("Arial");
  double cellHeightPx = 16;  // ascent + descent in pixels, as a positive number
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The family a font name renders with: "Arial" and "Tahoma" (any case) become their metric
// twin "Liberation Sans", or "DejaVu Sans" when that is missing; a name that is not an
// installed or registered outline (TrueType/OpenType) font is treated as "Arial".
QString ResolveFontFamily(const QString& name);

// One resolved face at one cell height, with the metrics the layout needs (pixels, y down,
// baseline at 0). Glyph outlines are kept while the face lives.
class FontFace {
 public:
  explicit FontFace(const FontSpec& spec);

  bool isValid() const { return FRaw.isValid(); }
  const FontSpec& spec() const { return FSpec; }
  QString family() const { return FFamily; }  // the family actually used
  const QRawFont& rawFont() const { return FRaw; }

  double emSize() const { return FEmSize; }    // pixel size of one em
  double ascent() const { return FAscent; }    // above the baseline (positive)
  double descent() const { return FDescent; }  // below the baseline (positive)
  double cellHeight() const { return FAscent + FDescent; }
  double lineHeight() const { return FLineHeight; }           // cell height plus external leading
  double underlinePosition() const { return FUnderlinePos; }  // top of the bar, below baseline
  double underlineThickness() const { return FUnderlineSize; }
  double strikeOutPosition() const { return FStrikePos; }  // top of the bar, above baseline
  double strikeOutThickness() const { return FStrikeSize; }

  // The glyph's outline at the face's size (baseline origin, y down); empty for blank glyphs.
  const QPainterPath& glyphPath(quint32 glyph) const;

 private:
  FontSpec FSpec;
  QString FFamily;
  QRawFont FRaw;
  double FEmSize = 0, FAscent = 0, FDescent = 0, FLineHeight = 0;
  double FUnderlinePos = 0, FUnderlineSize = 0, FStrikePos = 0, FStrikeSize = 0;
  mutable QHash<quint32, QPainterPath> FGlyphs;
};

class TextOutliner {
 public:
  TextOutliner() = default;

  // Horizontal and vertical stretch of the glyphs and the pen. Not a positive finite number:
  // 1.
  void setScale(double sx, double sy);
  // sx leans the glyphs (tops to the right when positive), clamped to -2..2; sy slopes the
  // baseline by sy/10 pixels per pixel (rising to the right when positive), clamped to -20..20.
  void setSkew(double sx, double sy);
  // Degrees, counter-clockwise on screen, normalised to -180..180.
  void setAngle(int degrees);
  void setMirrored(bool on) { FMirrored = on; }  // each glyph flipped left to right in its cell
  void setInverted(bool on) { FInverted = on; }  // each glyph flipped upside down in its cell

  double scaleX() const { return FScaleX; }
  double scaleY() const { return FScaleY; }
  double skewX() const { return FSkewX; }
  double skewY() const { return FSkewY; }
  int angle() const { return FAngle; }
  bool mirrored() const { return FMirrored; }
  bool inverted() const { return FInverted; }

  // origin is the start of the first baseline. Lines break at CR LF, CR and LF; each further
  // line starts one line height further along the turned vertical.

  // The union of the origin itself and the transformed glyph outlines; a glyph without an
  // outline (a space) counts as the baseline segment from the pen to its advance. The origin is
  // taken as it is.
  QRectF inkRect(QPointF origin, const QString& text, const FontSpec& font) const;
  // The transformed outlines as closed contours, the origin rounded to whole pixels first.
  PolyPolygon outlines(QPointF origin, const QString& text, const FontSpec& font) const;
  // The same, and in one pass the ink rectangle that inkRect gives for the rounded origin.
  PolyPolygon outlines(QPointF origin, const QString& text, const FontSpec& font, QRectF& ink) const;
  // Fills the outlines (non-zero, anti-aliased) in one colour.
  void draw(TBitmap32& bitmap, QPointF origin, const QString& text, const FontSpec& font, TColor32 colour) const;
  // Fills the outlines with fillColour, then draws them as closed lines of outlineWidth in
  // outlineColour on top (half the width lies outside the letters).
  void drawAndOutline(TBitmap32& bitmap, QPointF origin, const QString& text, const FontSpec& font, double outlineWidth,
                      TColor32 outlineColour, TColor32 fillColour) const;

  // The face used for a spec; the outliner keeps the last one, and each thread keeps its last
  // few faces (with their glyph outlines), so drawing a caption again resolves nothing.
  const FontFace& face(const FontSpec& font) const;

 private:
  QTransform glyphMatrix(const FontFace& face, double advance, bool mirror) const;
  QTransform penMatrix() const;
  PolyPolygon collectOutlines(QPointF origin, const QString& text, const FontSpec& font, QRectF* ink) const;
  template <typename Visit>
  void layout(const QString& text, const FontFace& face, Visit&& visit) const;

  double FScaleX = 1, FScaleY = 1, FSkewX = 0, FSkewY = 0;
  int FAngle = 0;
  bool FMirrored = false, FInverted = false;
  mutable std::shared_ptr<const FontFace> FFace;
};

}  // namespace gfx
