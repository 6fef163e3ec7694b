#pragma once
// What several benchmarks share: a photo-like test picture, and the counters of a benchmark
// that times ours and a peer on the same work.

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>

#include "bench/PeerRatio.h"
#include "platform/gfx/Bitmap32.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The files of a folder tree, counted by a plain recursive listing: the peer of reading a
// catalogue of that tree.
inline int CountFilesBelow(const QString& root) {
  int files = 0;
  QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    ++files;
  }
  return files;
}

// A photo-like picture: smooth gradients with some texture, so the JPEG is of camera size.
inline TBitmap32 PhotoLike(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t n = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
      row[x] = Color32(uint8_t(x * 255 / w + (n & 7)), uint8_t(y * 255 / h + ((n >> 3) & 7)),
                       uint8_t(((x + y) & 255) ^ ((n >> 6) & 15)));
    }
  }
  return b;
}

// A folder of Count camera-sized (4000 x 3000) JPEGs under camera names (IMG_0000.jpg ...): one
// picture drawn and encoded, then copied, so making 200 takes a second, not minutes.
struct TCameraFolder {
  QTemporaryDir Dir;
  QStringList Names;  // in order
  QStringList Files;  // the same, with the folder
  explicit TCameraFolder(int Count) {
    QImage I(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < I.height(); ++y) {
      auto* Row = reinterpret_cast<QRgb*>(I.scanLine(y));
      for (int x = 0; x < I.width(); ++x) Row[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 0xff);
    }
    for (int i = 0; i < Count; ++i) {
      Names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
      Files << Dir.path() + QLatin1Char('/') + Names.back();
      if (i == 0)
        I.save(Files[0], "JPG", 85);
      else
        QFile::copy(Files[0], Files.back());
    }
  }
};

}  // namespace bench
