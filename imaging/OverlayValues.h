#pragma once
// Reading and writing helpers shared by the text and image overlay layers: canvas sides that
// can divide, and stored values checked before they become places, sizes or colours.

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "platform/core/Types.h"

namespace overlay {

// A canvas side that can divide: anything below 1 counts as 1.
inline double CanvasSide(int32_t v) { return v >= 1 ? double(v) : 1.0; }

// A stored double that is not a finite number takes the default, so no value from a file
// becomes an infinite place or size.
inline double ReadFinite(const TProjectFile& pf, const TElementDocXML* e, const QString& tag, double def) {
  const double v = pf.ReadDouble(e, tag, def);
  return std::isfinite(v) ? v : def;
}

// A coordinate on a canvas, bounded so a hostile value cannot become an unbounded place.
inline float Place(double v) { return float(std::clamp(v, -1e6, 1e6)); }

// The place stored as "L", "T", "R", "B" (fractions of the canvas), with the defaults of a
// missing value.
inline TFloatRect ReadPlace(const TProjectFile& pf, const TElementDocXML* e, double cw, double ch) {
  return FloatRect(
      Place(ReadFinite(pf, e, QStringLiteral("L"), 0.1) * cw), Place(ReadFinite(pf, e, QStringLiteral("T"), 0.1) * ch),
      Place(ReadFinite(pf, e, QStringLiteral("R"), 0.2) * cw), Place(ReadFinite(pf, e, QStringLiteral("B"), 0.2) * ch));
}

// Writes the place as fractions of the canvas, computed in single precision.
inline void WritePlace(TProjectFile& pf, TElementDocXML* e, const TFloatRect& loc, float cw, float ch) {
  pf.WriteDouble(e, QStringLiteral("L"), double(loc.Left / cw));
  pf.WriteDouble(e, QStringLiteral("T"), double(loc.Top / ch));
  pf.WriteDouble(e, QStringLiteral("R"), double(loc.Right / cw));
  pf.WriteDouble(e, QStringLiteral("B"), double(loc.Bottom / ch));
}

// An integer within 32 bits.
inline int32_t ReadInt(const TProjectFile& pf, const TElementDocXML* e, const QString& tag, int32_t def) {
  return int32_t(std::clamp<int64_t>(pf.ReadInteger(e, tag, def), INT32_MIN, INT32_MAX));
}

// Colours are stored as unsigned 32-bit numbers; a signed form reads the same.
inline TColor32 ReadColour(const TProjectFile& pf, const TElementDocXML* e, const QString& tag, uint32_t def) {
  return TColor32(uint32_t(pf.ReadInteger(e, tag, int64_t(def))));
}

// A master alpha outside 0..255 is held at the nearer end.
inline uint8_t ReadAlpha(const TProjectFile& pf, const TElementDocXML* e, const QString& tag) {
  return uint8_t(std::clamp<int64_t>(pf.ReadInteger(e, tag, 255), 0, 255));
}

}  // namespace overlay
