#pragma once
// Raster helpers of the mosaic: a 24-bit pixel buffer that can hold a picture at a multiple of
// its size (supersampling), a grid of on/off cells with thick lines, a grid of integer labels,
// and the mosaic routine built on them. Rows are separate arrays so whole rows move at once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Types.h"

class TBitmap32;

// A 24-bit buffer, 3 bytes per pixel in the order blue, green, red.
class TPixels {
 public:
  std::vector<std::vector<uint8_t>> pix;  // absH rows of absW3 bytes
  int32_t w = 0, h = 0;                   // the picture's size
  int32_t absW = 0, absH = 0;             // the buffer's size: AA * w, AA * h
  int32_t absW3 = 0, w3 = 0;              // bytes of a buffer row and of a picture row
  uint8_t AA = 1;                         // supersampling factor

  void Free();
  void RecalcSize();
  void CreateEmpty(int32_t w, int32_t h, uint8_t fillByte, uint8_t AA);
  // The colour channels of the bitmap (alpha ignored); upsampled when AA > 1.
  void LoadBMP(const TBitmap32& bmp, uint8_t AA);
  // Takes the bitmap's size, downsamples when AA is not 1, writes the colour channels (alpha
  // is left as it was).
  void SaveBMP(TBitmap32& bmp);

  void WritePixel(int32_t absX, int32_t absY, uint8_t r, uint8_t g, uint8_t b);
  void ReadPixel(int32_t absX, int32_t absY, uint8_t& r, uint8_t& g, uint8_t& b) const;
  void WritePixelSafe(int32_t absX, int32_t absY, uint8_t r, uint8_t g, uint8_t b);
  void WriteIntPixel(int32_t absX, int32_t absY, int16_t r, int16_t g, int16_t b);
  void WritePixelAA(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b);
  void ReadPixelAA(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) const;
  void UpSample();
  void DownSample();
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint8_t r, uint8_t g, uint8_t b);
};

class TBinaryMask {
 public:
  std::vector<std::vector<uint8_t>> cells;  // h rows of w cells, 1 = true
  int32_t w = 0, h = 0;

  void Free();
  void ChangeResolution(int32_t w, int32_t h, bool state);
  void Clear(bool state);
  void WriteCell(int32_t x, int32_t y, bool state) { cells[size_t(y)][size_t(x)] = state ? 1 : 0; }
  bool ReadCell(int32_t x, int32_t y) const { return cells[size_t(y)][size_t(x)] != 0; }
  void WriteCellSafe(int32_t x, int32_t y, bool state);
  void InverseCell(int32_t x, int32_t y);
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool state);
  void LoadBMP(const TBitmap32& bmp);  // true where R + G + B exceeds 381
  void SaveBMP(TBitmap32& bmp) const;  // white for true, black for false, opaque
  void DrawOnPos(const TBinaryMask& m, int32_t x, int32_t y);
  void CopyRectFrom(const TBinaryMask& m, const TRect& r);
};

class TIndexMask {
 public:
  std::vector<std::vector<int32_t>> cells;  // h rows of w labels
  int32_t w = 0, h = 0;

  void Free();
  void ChangeResolution(int32_t w, int32_t h, int32_t index);
  void Clear(int32_t index);
};

// Point arithmetic of the mosaic grid, in raster coordinates (y grows downwards).
TPoint PointDiff(TPoint a, TPoint b);  // a - b
// P turned about C by t degrees, each coordinate rounded.
TPoint RotatePointAbout(TPoint p, TPoint c, double degrees);

// Labels the true cells of Mask region by region (clearing them in Mask); returns one more
// than the number of regions found.
int32_t LabelRegions(TBinaryMask& mask, TIndexMask& labels);
// Paints every picture pixel of Target in the average colour of its region in Source; seams
// (label 0) and empty regions become black.
void PaintRegionAverages(int32_t count, const TIndexMask& labels, const TPixels& source, TPixels& target);
// Repaints the bitmap as a mosaic: CellShape 0 square, 1 hexagon, anything else one region.
// The alpha channel is left as it was.
void MosaicCells(TBitmap32& bitmap, int32_t cellCount, int32_t angle, int32_t lineWidth, uint8_t cellShape,
                 bool antiAlias);
