#include "imaging/PixelBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/Math.h"
#include "platform/gfx/Bitmap32.h"

// ---------------------------------------------------------------------------------------------
// TPixels

void TPixels::Free() {
  w = h = 0;
  pix.clear();
  pix.shrink_to_fit();
  RecalcSize();
}

void TPixels::RecalcSize() {
  absW = AA * w;
  absH = AA * h;
  absW3 = absW * 3;
  w3 = w * 3;
}

void TPixels::CreateEmpty(int32_t width, int32_t height, uint8_t fillByte, uint8_t aa) {
  w = std::max(width, 0);
  h = std::max(height, 0);
  AA = std::max<uint8_t>(aa, 1);
  RecalcSize();
  pix.assign(size_t(absH), std::vector<uint8_t>(size_t(absW3), 0));
  // Rows 0 .. absH - AA only: with AA 2 the last buffer row stays 0.
  for (int32_t y = 0; y <= absH - AA; ++y) std::fill(pix[size_t(y)].begin(), pix[size_t(y)].end(), fillByte);
}

void TPixels::LoadBMP(const TBitmap32& bmp, uint8_t aa) {
  w = bmp.Width();
  h = bmp.Height();
  AA = 1;
  RecalcSize();
  pix.assign(size_t(h), std::vector<uint8_t>(size_t(w3), 0));
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* src = bmp.ScanLine(y);
    uint8_t* d = pix[size_t(y)].data();
    for (int32_t x = 0; x < w; ++x, d += 3) {
      d[0] = src[x].B();
      d[1] = src[x].G();
      d[2] = src[x].R();
    }
  }
  AA = std::max<uint8_t>(aa, 1);
  if (AA > 1) UpSample();
}

void TPixels::SaveBMP(TBitmap32& bmp) {
  // Down-sampled at the buffer's own size: taking the bitmap's size first would make the
  // down-sample read rows and columns the buffer does not have when the two sizes differ.
  if (AA != 1) DownSample();
  w = bmp.Width();
  h = bmp.Height();
  RecalcSize();
  const int32_t rows = std::min<int32_t>(h, int32_t(pix.size()));
  for (int32_t y = 0; y < rows; ++y) {
    const std::vector<uint8_t>& row = pix[size_t(y)];
    const int32_t cols = std::min<int32_t>(w, int32_t(row.size() / 3));
    TColor32* dst = bmp.ScanLine(y);
    for (int32_t x = 0; x < cols; ++x) {
      const uint8_t* s = row.data() + size_t(x) * 3;
      dst[x] = Color32(s[2], s[1], s[0], dst[x].A());
    }
  }
}

void TPixels::WritePixel(int32_t absX, int32_t absY, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = pix[size_t(absY)].data() + size_t(absX) * 3;
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

void TPixels::ReadPixel(int32_t absX, int32_t absY, uint8_t& r, uint8_t& g, uint8_t& b) const {
  const uint8_t* p = pix[size_t(absY)].data() + size_t(absX) * 3;
  b = p[0];
  g = p[1];
  r = p[2];
}

void TPixels::WritePixelSafe(int32_t absX, int32_t absY, uint8_t r, uint8_t g, uint8_t b) {
  if (absX >= 0 && absX <= absW - AA && absY >= 0 && absY <= absH - AA) WritePixel(absX, absY, r, g, b);
}

void TPixels::WriteIntPixel(int32_t absX, int32_t absY, int16_t r, int16_t g, int16_t b) {
  auto c = [](int16_t v) { return uint8_t(std::clamp<int>(v, 0, 255)); };
  WritePixel(absX, absY, c(r), c(g), c(b));
}

void TPixels::WritePixelAA(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  if (AA == 1) {
    if (x >= 0 && x < w && y >= 0 && y < h) WritePixel(x, y, r, g, b);
    return;
  }
  // The whole block stops at the first buffer pixel outside 0 .. abs - 2: the last buffer row
  // and column are never written this way.
  for (int32_t j = 0; j < AA; ++j) {
    const int32_t by = y * AA + j;
    for (int32_t i = 0; i < AA; ++i) {
      const int32_t bx = x * AA + i;
      if (bx < 0 || bx > absW - 2 || by < 0 || by > absH - 2) return;
      WritePixel(bx, by, r, g, b);
    }
  }
}

void TPixels::ReadPixelAA(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) const {
  if (x < 0 || x >= w || y < 0 || y >= h) return;
  if (AA == 1) {
    ReadPixel(x, y, r, g, b);
    return;
  }
  // The block one buffer pixel right and down of the written one; its far edge is kept inside
  // the buffer for the last picture row and column.
  uint32_t sr = 0, sg = 0, sb = 0;
  for (int32_t j = 0; j < AA; ++j) {
    const int32_t by = std::min(y * AA + 1 + j, absH - 1);
    const uint8_t* row = pix[size_t(by)].data();
    for (int32_t i = 0; i < AA; ++i) {
      const int32_t bx = std::min(x * AA + 1 + i, absW - 1);
      const uint8_t* p = row + size_t(bx) * 3;
      sb += p[0];
      sg += p[1];
      sr += p[2];
    }
  }
  const uint32_t n = uint32_t(AA) * AA;
  r = uint8_t(sr / n);
  g = uint8_t(sg / n);
  b = uint8_t(sb / n);
}

void TPixels::UpSample() {
  RecalcSize();
  std::vector<std::vector<uint8_t>> out(size_t(absH), std::vector<uint8_t>(size_t(absW3), 0));
  for (int32_t y = 0; y < h && y < int32_t(pix.size()); ++y) {
    const uint8_t* src = pix[size_t(y)].data();
    std::vector<uint8_t>& first = out[size_t(y) * AA];
    for (int32_t x = 0; x < w; ++x)
      for (int32_t i = 0; i < AA; ++i) std::copy_n(src + size_t(x) * 3, 3, first.data() + (size_t(x) * AA + i) * 3);
    for (int32_t j = 1; j < AA; ++j) out[size_t(y) * AA + j] = first;
  }
  pix = std::move(out);
}

void TPixels::DownSample() {
  if (AA <= 1) return;
  RecalcSize();
  std::vector<std::vector<uint8_t>> out(size_t(h), std::vector<uint8_t>(size_t(w3), 0));
  auto put = [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t r = 0, g = 0, b = 0;
    ReadPixelAA(std::max(sx, 0), std::max(sy, 0), r, g, b);
    uint8_t* p = out[size_t(y)].data() + size_t(x) * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  // Inner pixels: the block one buffer pixel right and down of each picture pixel lies wholly
  // inside the buffer, so it is summed straight from the rows (the same as ReadPixelAA).
  const uint32_t n = uint32_t(AA) * AA;
  std::vector<uint32_t> sums(size_t(std::max(w - 1, 0)) * 3);
  for (int32_t y = 0; y <= h - 2; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t j = 0; j < AA; ++j) {
      const uint8_t* row = pix[size_t(y) * AA + 1 + j].data() + 3;
      for (int32_t x = 0; x <= w - 2; ++x) {
        const uint8_t* p = row + size_t(x) * AA * 3;
        uint32_t* acc = sums.data() + size_t(x) * 3;
        for (int32_t i = 0; i < AA; ++i, p += 3) {
          acc[0] += p[0];
          acc[1] += p[1];
          acc[2] += p[2];
        }
      }
    }
    uint8_t* d = out[size_t(y)].data();
    for (size_t k = 0; k < sums.size(); ++k) d[k] = uint8_t(sums[k] / n);
  }
  for (int32_t x = 0; x <= w - 2; ++x) put(x, h - 1, x, h - 2);
  for (int32_t y = 0; y <= h - 2; ++y) {
    put(w - 2, y, w - 3, y);
    put(w - 1, y, w - 3, y);
  }
  put(w - 2, h - 1, w - 3, h - 2);
  put(w - 1, h - 1, w - 3, h - 2);
  AA = 1;
  RecalcSize();
  pix = std::move(out);
}

namespace {
// The thick-line rule shared by the pixel buffer and the binary mask. Plot(x, y) sets one
// cell; `runInset` is how far the long runs stay from the endpoints' columns (or rows), and
// `lag` how many steps the evaluated coordinate trails the column (or row).
template <typename Plot>
void ThickLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool pixelRule, Plot plot) {
  const int32_t a = width / 2;
  const int32_t b = (width - 1) / 2;
  const int32_t n = a + b + 1;
  auto square = [&](int32_t cx, int32_t cy) {
    for (int32_t y = cy - b; y <= cy + a; ++y)
      for (int32_t x = cx - b; x <= cx + a; ++x) plot(x, y);
  };
  square(x1, y1);
  square(x2, y2);
  if (x1 == x2) {
    if (y1 > y2) std::swap(y1, y2);
    for (int32_t y = y1 - b; y <= y2 + a; ++y)
      for (int32_t x = x1 - b; x <= x1 + a; ++x) plot(x, y);
    return;
  }
  const bool secondIsUpper = y2 < y1;
  const int32_t xu = secondIsUpper ? x2 : x1, yu = secondIsUpper ? y2 : y1;
  const int32_t yl = secondIsUpper ? y1 : y2;
  if (std::abs(y2 - y1) < std::abs(x2 - x1)) {
    const double k = double(y2 - y1) / double(x2 - x1);
    const double c = yu - k * xu;
    const int32_t xa = std::min(x1, x2), xb = std::max(x1, x2);
    const int32_t from = pixelRule ? xa + 1 : xa + b;
    const int32_t to = pixelRule ? xb - 1 : xb - b;
    double y = k * xa + c;
    for (int32_t x = from; x <= to; ++x, y += k) {
      const int32_t top = Round(y) - b;
      for (int32_t i = 0; i < n; ++i) plot(x, top + i);
    }
  } else {
    const double q = double(x2 - x1) / double(y2 - y1);
    const double c = xu - q * yu;
    const int32_t from = pixelRule ? yu + 1 : yu + b;
    const int32_t to = pixelRule ? yl - 1 : yl - b;
    double x = q * yu + c;
    for (int32_t y = from; y <= to; ++y, x += q) {
      const int32_t left = Round(x) - b;
      for (int32_t i = 0; i < n; ++i) plot(left + i, y);
    }
  }
}
}  // namespace

void TPixels::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint8_t r, uint8_t g, uint8_t b) {
  ThickLine(x1, y1, x2, y2, width, true, [&](int32_t x, int32_t y) { WritePixelAA(x, y, r, g, b); });
}

// ---------------------------------------------------------------------------------------------
// TBinaryMask and TIndexMask

void TBinaryMask::Free() {
  w = h = 0;
  cells.clear();
  cells.shrink_to_fit();
}

void TBinaryMask::ChangeResolution(int32_t width, int32_t height, bool state) {
  w = std::max(width, 0);
  h = std::max(height, 0);
  cells.assign(size_t(h), std::vector<uint8_t>(size_t(w), state ? 1 : 0));
}

void TBinaryMask::Clear(bool state) {
  for (auto& row : cells) std::fill(row.begin(), row.end(), state ? 1 : 0);
}

void TBinaryMask::WriteCellSafe(int32_t x, int32_t y, bool state) {
  if (x >= 0 && x < w && y >= 0 && y < h) WriteCell(x, y, state);
}

void TBinaryMask::InverseCell(int32_t x, int32_t y) { WriteCell(x, y, !ReadCell(x, y)); }

void TBinaryMask::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool state) {
  ThickLine(x1, y1, x2, y2, width, false, [&](int32_t x, int32_t y) { WriteCellSafe(x, y, state); });
}

void TBinaryMask::LoadBMP(const TBitmap32& bmp) {
  ChangeResolution(bmp.Width(), bmp.Height(), false);
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* s = bmp.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) cells[size_t(y)][size_t(x)] = (s[x].R() + s[x].G() + s[x].B()) > 381 ? 1 : 0;
  }
}

void TBinaryMask::SaveBMP(TBitmap32& bmp) const {
  const int32_t rows = std::min(h, bmp.Height()), cols = std::min(w, bmp.Width());
  for (int32_t y = 0; y < rows; ++y) {
    TColor32* d = bmp.ScanLine(y);
    for (int32_t x = 0; x < cols; ++x) d[x] = ReadCell(x, y) ? clWhite32 : clBlack32;
  }
}

void TBinaryMask::DrawOnPos(const TBinaryMask& m, int32_t x, int32_t y) {
  for (int32_t j = 0; j < m.h; ++j)
    for (int32_t i = 0; i < m.w; ++i) WriteCellSafe(x + i, y + j, m.ReadCell(i, j));
}

void TBinaryMask::CopyRectFrom(const TBinaryMask& m, const TRect& r) {
  if (r.Width() <= 0) return;
  ChangeResolution(r.Width(), r.Height(), false);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = r.Left + x, sy = r.Top + y;
      if (sx >= 0 && sx < m.w && sy >= 0 && sy < m.h) WriteCell(x, y, m.ReadCell(sx, sy));
    }
}

void TIndexMask::Free() {
  w = h = 0;
  cells.clear();
  cells.shrink_to_fit();
}

void TIndexMask::ChangeResolution(int32_t width, int32_t height, int32_t index) {
  w = std::max(width, 0);
  h = std::max(height, 0);
  cells.assign(size_t(h), std::vector<int32_t>(size_t(w), index));
}

void TIndexMask::Clear(int32_t index) {
  for (auto& row : cells) std::fill(row.begin(), row.end(), index);
}

// ---------------------------------------------------------------------------------------------
// Points, labelling, averages, mosaic

TPoint PointDiff(TPoint a, TPoint b) { return TPoint{a.X - b.X, a.Y - b.Y}; }

TPoint RotatePointAbout(TPoint p, TPoint c, double degrees) {
  const double t = degrees * M_PI / 180.0;
  const double dx = p.X - c.X, dy = p.Y - c.Y;
  return TPoint{c.X + Round(std::cos(t) * dx - std::sin(t) * dy), c.Y + Round(std::sin(t) * dx + std::cos(t) * dy)};
}

int32_t LabelRegions(TBinaryMask& mask, TIndexMask& labels) {
  labels.ChangeResolution(mask.w, mask.h, 0);
  int32_t label = 0;
  int32_t sx = 0, sy = 0;  // scan position; the search starts after it
  std::vector<TPoint> current, next;
  for (;;) {
    ++label;
    // The next true cell in reading order after the last seed.
    bool found = false;
    int32_t x = sx + 1, y = sy;
    for (; y < mask.h; ++y, x = 0) {
      if (x >= mask.w) continue;
      const std::vector<uint8_t>& row = mask.cells[size_t(y)];
      const auto it = std::find_if(row.begin() + x, row.end(), [](uint8_t c) { return c != 0; });
      if (it != row.end()) {
        x = int32_t(it - row.begin());
        found = true;
        break;
      }
    }
    if (!found) return label;
    sx = x;
    sy = y;
    labels.cells[size_t(y)][size_t(x)] = label;
    mask.WriteCell(x, y, false);
    current.assign(1, TPoint{x, y});
    // Only the first cell of each wave looks left; every cell looks down and right.
    auto offer = [&](uint8_t* m, int32_t* l, int32_t ox, int32_t oy) {
      if (!m[ox]) return;
      l[ox] = label;
      m[ox] = 0;
      next.push_back(TPoint{ox, oy});
    };
    while (!current.empty()) {
      next.clear();
      for (size_t i = 0; i < current.size(); ++i) {
        const TPoint p = current[i];
        uint8_t* m = mask.cells[size_t(p.Y)].data();
        int32_t* l = labels.cells[size_t(p.Y)].data();
        if (i == 0 && p.X > 0) offer(m, l, p.X - 1, p.Y);
        if (p.Y + 1 < mask.h)
          offer(mask.cells[size_t(p.Y) + 1].data(), labels.cells[size_t(p.Y) + 1].data(), p.X, p.Y + 1);
        if (p.X + 1 < mask.w) offer(m, l, p.X + 1, p.Y);
      }
      std::swap(current, next);
    }
  }
}

void PaintRegionAverages(int32_t count, const TIndexMask& labels, const TPixels& source, TPixels& target) {
  struct TMaxCol {
    uint64_t r = 0, g = 0, b = 0, count = 0;
    uint8_t ar = 0, ag = 0, ab = 0;
  };
  std::vector<TMaxCol> cols(size_t(std::max(count, 0)) + 1);
  const int32_t w = std::min(labels.w, source.w), h = std::min(labels.h, source.h);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t* lab = labels.cells[size_t(y)].data();
    for (int32_t x = 0; x < w; ++x) {
      const int32_t l = lab[x];
      if (l <= 0 || l > count) continue;
      uint8_t r = 0, g = 0, b = 0;
      if (source.AA == 1) {
        const uint8_t* p = source.pix[size_t(y)].data() + size_t(x) * 3;
        b = p[0], g = p[1], r = p[2];
      } else {
        source.ReadPixelAA(x, y, r, g, b);
      }
      TMaxCol& c = cols[size_t(l)];
      c.r += r;
      c.g += g;
      c.b += b;
      ++c.count;
    }
  }
  for (TMaxCol& c : cols)
    if (c.count > 0) {
      c.ar = uint8_t(c.r / c.count);
      c.ag = uint8_t(c.g / c.count);
      c.ab = uint8_t(c.b / c.count);
    }
  const int32_t aa = target.AA;
  for (int32_t y = 0; y < labels.h; ++y) {
    const int32_t* lab = labels.cells[size_t(y)].data();
    // Whole blocks of inner pixels go straight into the rows; the last row and column take
    // WritePixelAA, which stops at the buffer's edge.
    const bool innerRow = (y + 1) * aa <= target.absH - 1;
    for (int32_t x = 0; x < labels.w; ++x) {
      const int32_t l = lab[x];
      const TMaxCol& c = (l > 0 && l <= count) ? cols[size_t(l)] : cols[0];
      if (innerRow && (x + 1) * aa <= target.absW - 1) {
        for (int32_t j = 0; j < aa; ++j) {
          uint8_t* p = target.pix[size_t(y) * aa + j].data() + size_t(x) * aa * 3;
          for (int32_t i = 0; i < aa; ++i, p += 3) {
            p[0] = c.ab;
            p[1] = c.ag;
            p[2] = c.ar;
          }
        }
      } else {
        target.WritePixelAA(x, y, c.ar, c.ag, c.ab);
      }
    }
  }
}

namespace {
// The grid's cells as regions: runs of true cells joined to the runs they touch in the row
// above (4-neighbourhood). Each cell of a grid is convex (every row of it one run, its left
// edge first moving left and then right going down), and for such regions LabelRegions'
// flood reaches exactly the connected region, so the labels split the picture alike; only
// the numbering may differ, which nothing reads. Returns one more than the number of regions.
int32_t LabelGridCells(const TBinaryMask& mask, TIndexMask& labels) {
  labels.ChangeResolution(mask.w, mask.h, 0);
  struct TRun {
    int32_t y, x0, x1;  // [x0, x1)
  };
  std::vector<TRun> runs;
  std::vector<int32_t> parent;
  auto root = [&](int32_t i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  };
  size_t prevBegin = 0, prevEnd = 0;
  for (int32_t y = 0; y < mask.h; ++y) {
    const uint8_t* row = mask.cells[size_t(y)].data();
    const size_t begin = runs.size();
    size_t k = prevBegin;  // the first run above that may still touch
    for (int32_t x = 0; x < mask.w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int32_t x0 = x;
      while (x < mask.w && row[x]) ++x;
      const int32_t id = int32_t(runs.size());
      runs.push_back({y, x0, x});
      parent.push_back(id);
      while (k < prevEnd && runs[k].x1 <= x0) ++k;
      for (size_t j = k; j < prevEnd && runs[j].x0 < x; ++j) {
        const int32_t a = root(id), b = root(int32_t(j));
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
      }
    }
    prevBegin = begin;
    prevEnd = runs.size();
  }
  std::vector<int32_t> label(runs.size(), 0);
  int32_t next = 1;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t r = root(int32_t(i));
    if (label[size_t(r)] == 0) label[size_t(r)] = next++;
    int32_t* l = labels.cells[size_t(runs[i].y)].data();
    std::fill(l + runs[i].x0, l + runs[i].x1, label[size_t(r)]);
  }
  return next;
}

// What PaintRegionAverages and SaveBMP give, painted straight into the bitmap: without
// anti-aliasing each pixel takes its region's average; with it (a buffer of twice the size,
// read one buffer pixel right and down) each pixel takes the truncated mean of the averages of
// itself and its right, lower and lower-right neighbours, and the last two columns and the last
// row repeat the ones before them. Needs at least 3 x 2 pixels. Alpha is kept.
void PaintCellsDirect(TBitmap32& bitmap, int32_t count, const TIndexMask& labels, bool antiAlias) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  struct TSum {
    uint64_t r = 0, g = 0, b = 0, n = 0;
  };
  std::vector<TSum> sums(size_t(std::max(count, 0)) + 1);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t* lab = labels.cells[size_t(y)].data();
    const TColor32* p = bitmap.ScanLine(y);
    // A row runs through few cells: each run is summed apart and added once.
    for (int32_t x = 0; x < w;) {
      const int32_t l = lab[x];
      const int32_t start = x;
      uint32_t r = 0, g = 0, b = 0;
      for (; x < w && lab[x] == l; ++x) {
        r += p[x].R();
        g += p[x].G();
        b += p[x].B();
      }
      if (l <= 0 || l > count) continue;
      TSum& s = sums[size_t(l)];
      s.r += r;
      s.g += g;
      s.b += b;
      s.n += uint64_t(x - start);
    }
  }
  // Each label's colour as 0x00RRGGBB; seams, unknown and empty labels are black.
  std::vector<uint32_t> colour(sums.size(), 0);
  for (size_t l = 1; l < sums.size(); ++l)
    if (sums[l].n > 0)
      colour[l] = uint32_t(sums[l].r / sums[l].n) << 16 | uint32_t(sums[l].g / sums[l].n) << 8 |
                  uint32_t(sums[l].b / sums[l].n);
  auto of = [&](int32_t l) { return l > 0 && l <= count ? colour[size_t(l)] : 0u; };
  if (!antiAlias) {
    for (int32_t y = 0; y < h; ++y) {
      const int32_t* lab = labels.cells[size_t(y)].data();
      TColor32* d = bitmap.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) d[x] = TColor32((d[x].argb & 0xFF000000u) | of(lab[x]));
    }
    return;
  }
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    const int32_t fy = std::min(y, h - 2);
    const int32_t* a = labels.cells[size_t(fy)].data();
    const int32_t* b = labels.cells[size_t(fy) + 1].data();
    for (int32_t x = 0; x <= w - 3; ++x) {
      const uint32_t c00 = of(a[x]), c10 = of(a[x + 1]), c01 = of(b[x]), c11 = of(b[x + 1]);
      // The four channel sums side by side: each fits in 10 bits, so no lane spills over.
      const uint32_t lo = (c00 & 0xFF00FF) + (c10 & 0xFF00FF) + (c01 & 0xFF00FF) + (c11 & 0xFF00FF);
      const uint32_t mid = ((c00 >> 8) & 0xFF) + ((c10 >> 8) & 0xFF) + ((c01 >> 8) & 0xFF) + ((c11 >> 8) & 0xFF);
      row[size_t(x)] = ((lo >> 2) & 0xFF00FF) | ((mid >> 2) << 8);
    }
    row[size_t(w) - 2] = row[size_t(w) - 1] = row[size_t(w) - 3];
    TColor32* d = bitmap.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) d[x] = TColor32((d[x].argb & 0xFF000000u) | row[size_t(x)]);
  }
}

// A grid edge moved by an offset, drawn only when it can touch the mask: cells outside are
// never written, so skipping such edges changes nothing and keeps dense grids fast.
void DrawSeam(TBinaryMask& seams, TPoint a, TPoint b, TPoint offset, int32_t width) {
  const int32_t x1 = a.X + offset.X, y1 = a.Y + offset.Y, x2 = b.X + offset.X, y2 = b.Y + offset.Y;
  const int32_t pad = width + 1;
  if (std::max(x1, x2) < -pad || std::min(x1, x2) > seams.w + pad || std::max(y1, y2) < -pad ||
      std::min(y1, y2) > seams.h + pad)
    return;
  seams.DrawLine(x1, y1, x2, y2, width, false);
}
}  // namespace

void MosaicCells(TBitmap32& bitmap, int32_t cellCount, int32_t angle, int32_t lineWidth, uint8_t cellShape,
                 bool antiAlias) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  TIndexMask labels;
  labels.ChangeResolution(w, h, 0);
  TBinaryMask seams;
  seams.ChangeResolution(w, h, true);

  // Seams are never wider than the picture, and a cell side below 2 pixels draws no seams at
  // all: such a grid would turn the whole picture into seam (black) instead of a mosaic.
  const int32_t width = std::clamp(lineWidth, 0, std::min(w, h));
  const double area = cellCount > 0 ? double(w) * double(h) / double(cellCount) : 0.0;
  const int32_t big = std::max(w, h);
  if (cellShape == 0) {
    const int32_t s = Round(std::sqrt(area));
    if (s >= 2) {
      const TPoint c{s / 2, s / 2};
      const TPoint p0 = RotatePointAbout({0, 0}, c, angle), p1 = RotatePointAbout({s, 0}, c, angle),
                   p2 = RotatePointAbout({s, s}, c, angle), p3 = RotatePointAbout({0, s}, c, angle);
      const TPoint u = PointDiff(p1, p0), v = PointDiff(p3, p0);
      const int32_t m = Round(2.0 * big / s);
      for (int32_t j = -m; j <= m; ++j)
        for (int32_t i = -m; i <= m; ++i) {
          const TPoint off{u.X * i + v.X * j, u.Y * i + v.Y * j};
          DrawSeam(seams, p0, p1, off, width);
          DrawSeam(seams, p1, p2, off, width);
        }
    }
  } else if (cellShape == 1) {
    const int32_t r = Round(std::sqrt(2.0 * area / (3.0 * std::sqrt(3.0))));
    if (r >= 2) {
      const int32_t half = r / 2, g = Round(std::sqrt(3.0) * r / 2.0);
      const TPoint c{half / 2 + r, g};
      TPoint vx[6] = {{half, 0}, {half + r, 0}, {2 * r, g}, {half + r, 2 * g}, {half, 2 * g}, {0, g}};
      for (TPoint& p : vx) p = RotatePointAbout(p, c, angle);
      const TPoint u = PointDiff(vx[1], vx[5]), v = PointDiff(vx[4], vx[0]);
      const int32_t m = Round(std::sqrt(2.0) * big / r);
      for (int32_t j = -m - 1; j <= m - 1; ++j)
        for (int32_t i = -m - 1; i <= m - 1; ++i) {
          const TPoint off{u.X * i + v.X * j - half, u.Y * i + v.Y * j - g};
          DrawSeam(seams, vx[0], vx[1], off, width);
          DrawSeam(seams, vx[1], vx[2], off, width);
          DrawSeam(seams, vx[2], vx[3], off, width);
        }
    }
  }
  if (w >= 3 && h >= 2) {
    PaintCellsDirect(bitmap, LabelGridCells(seams, labels), labels, antiAlias);
    return;
  }
  const int32_t n = LabelRegions(seams, labels);
  TPixels source, target;
  source.LoadBMP(bitmap, 1);
  target.CreateEmpty(w, h, 255, antiAlias ? 2 : 1);
  PaintRegionAverages(n, labels, source, target);
  target.SaveBMP(bitmap);
}
