#pragma once
// Small fixture builders and samplers shared by the test programs.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

namespace fixtures {

// A bitmap of one colour.
inline TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Little-endian record fields, as the stream records and the archive store them.
inline QByteArray Int32LE(int32_t v) {
  QByteArray b(4, '\0');
  qToLittleEndian<int32_t>(v, b.data());
  return b;
}

inline QByteArray Int64LE(int64_t v) {
  QByteArray b(8, '\0');
  qToLittleEndian<int64_t>(v, b.data());
  return b;
}

// A counted stream string: the 32-bit count of UTF-16 units, then the units.
inline QByteArray CountedString(const QString& s) {
  QByteArray b = Int32LE(int32_t(s.size()));
  for (QChar c : s) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

// Bounds of the pixels whose alpha exceeds a threshold; nullopt when there are none.
inline std::optional<TRect> InkBounds(const TBitmap32& b, int minAlpha = 128) {
  TRect r(b.Width(), b.Height(), -1, -1);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y).A() > minAlpha) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  if (r.Right < 0) return std::nullopt;
  return r;
}

// The smallest valid icon file: one 16 x 16 entry whose 4 image bytes follow the directory.
inline QByteArray TinyIcon() {
  QByteArray b("\0\0\1\0\1\0", 6);
  QByteArray entry(16, '\0');
  entry[0] = 16;
  entry[1] = 16;
  entry[8] = 4;    // size
  entry[12] = 22;  // offset
  return b + entry + QByteArray("ICON");
}

}  // namespace fixtures
