#pragma once
// What several benchmarks share: a photo-like test picture, and the counters of a benchmark
// that times ours and a peer on the same work.

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QString>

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

}  // namespace bench
