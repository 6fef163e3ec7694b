#include <gtest/gtest.h>

#include "imaging/PixelBuffers.h"
#include "platform/gfx/Bitmap32.h"
#include "tests/support/Fixtures.h"

namespace {

using fixtures::Solid;
std::vector<int> SetRowsAtColumn(const TBinaryMask& m, int x) {
  std::vector<int> rows;
  for (int y = 0; y < m.h; ++y)
    if (m.ReadCell(x, y)) rows.push_back(y);
  return rows;
}
}  // namespace

TEST(BinaryMaskTest, ThickLineRunsFollowTheWidth) {
  struct Case {
    int width;
    std::vector<int> rows;
  };
  for (const Case& c : {Case{0, {5}}, Case{1, {5}}, Case{2, {5, 6}}, Case{3, {4, 5, 6}}, Case{4, {4, 5, 6, 7}}}) {
    TBinaryMask m;
    m.ChangeResolution(12, 12, false);
    m.DrawLine(0, 5, 10, 5, c.width, true);
    EXPECT_EQ(SetRowsAtColumn(m, 5), c.rows) << "width " << c.width;
  }
}

TEST(BinaryMaskTest, SlopedAndVerticalLinesAreConnected) {
  TBinaryMask m;
  m.ChangeResolution(20, 20, false);
  m.DrawLine(2, 2, 12, 17, 1, true);  // mostly vertical
  for (int y = 2; y <= 17; ++y) {
    int count = 0;
    for (int x = 0; x < 20; ++x) count += m.ReadCell(x, y);
    EXPECT_EQ(count, 1) << "row " << y;
  }
  EXPECT_TRUE(m.ReadCell(2, 2));
  EXPECT_TRUE(m.ReadCell(12, 17));
  TBinaryMask v;
  v.ChangeResolution(5, 10, false);
  v.DrawLine(2, 8, 2, 1, 3, true);  // endpoints swapped
  EXPECT_EQ(SetRowsAtColumn(v, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(SetRowsAtColumn(v, 0).empty());
  // Cells outside the mask are never written.
  v.DrawLine(-50, -50, 60, 80, 9, true);
}

TEST(BinaryMaskTest, CellOperations) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(128, 127, 127));  // sum 382
  b.SetPixel(1, 0, Color32(127, 127, 127));  // sum 381
  TBinaryMask m;
  m.LoadBMP(b);
  EXPECT_TRUE(m.ReadCell(0, 0));
  EXPECT_FALSE(m.ReadCell(1, 0));
  m.InverseCell(1, 0);
  EXPECT_TRUE(m.ReadCell(1, 0));
  m.InverseCell(1, 0);
  EXPECT_FALSE(m.ReadCell(1, 0));
  m.SaveBMP(b);
  EXPECT_EQ(b.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.Pixel(1, 0), clBlack32);

  TBinaryMask big, small;
  big.ChangeResolution(8, 8, false);
  small.ChangeResolution(2, 2, true);
  big.DrawOnPos(small, 3, 5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.ReadCell(x, y), x >= 3 && x <= 4 && y >= 5 && y <= 6) << x << "," << y;
  TBinaryMask part;
  part.CopyRectFrom(big, TRect(2, 4, 5, 7));
  EXPECT_EQ(part.w, 3);
  EXPECT_EQ(part.h, 3);
  EXPECT_FALSE(part.ReadCell(0, 0));
  EXPECT_TRUE(part.ReadCell(1, 1));
  EXPECT_TRUE(part.ReadCell(2, 2));
  part.CopyRectFrom(big, TRect(2, 4, 2, 7));  // no width: unchanged
  EXPECT_EQ(part.w, 3);
}

TEST(LabelRegionsTest, AllFalseAllTrueAndSeparateRegions) {
  TBinaryMask m;
  TIndexMask labels;
  m.ChangeResolution(4, 3, false);
  EXPECT_EQ(LabelRegions(m, labels), 1);
  for (const auto& row : labels.cells)
    for (int v : row) EXPECT_EQ(v, 0);

  m.ChangeResolution(4, 3, true);
  EXPECT_EQ(LabelRegions(m, labels), 2);
  for (const auto& row : labels.cells)
    for (int v : row) EXPECT_EQ(v, 1);
  for (const auto& row : m.cells)
    for (int v : row) EXPECT_EQ(v, 0);  // cleared as it goes

  // Two blocks split by a false column: labels in scan order.
  m.ChangeResolution(5, 2, true);
  m.WriteCell(2, 0, false);
  m.WriteCell(2, 1, false);
  EXPECT_EQ(LabelRegions(m, labels), 3);
  EXPECT_EQ(labels.cells[1][0], 1);
  EXPECT_EQ(labels.cells[0][4], 2);
  EXPECT_EQ(labels.cells[0][2], 0);

  // The fill never moves upwards: the part of a "U" left of the seed's column, reachable
  // only by going up, gets a label of its own.
  // Row 0: X . X     Row 1: X X X
  m.ChangeResolution(3, 2, false);
  for (int x = 0; x < 3; ++x) m.WriteCell(x, 1, true);
  m.WriteCell(0, 0, true);  // never a seed: the scan starts after (0, 0)
  m.WriteCell(2, 0, true);
  EXPECT_EQ(LabelRegions(m, labels), 2);
  EXPECT_EQ(labels.cells[0][2], 1);
  EXPECT_EQ(labels.cells[1][0], 1);  // left of each pass's first point
  EXPECT_EQ(labels.cells[0][0], 0);  // above the fill: and the scan never looks at (0, 0)
  // Row 0: . X . X    Row 1: . X X X
  m.ChangeResolution(4, 2, false);
  m.WriteCell(1, 0, true);
  m.WriteCell(3, 0, true);
  for (int x = 1; x < 4; ++x) m.WriteCell(x, 1, true);
  EXPECT_EQ(LabelRegions(m, labels), 3);
  EXPECT_EQ(labels.cells[0][1], 1);
  EXPECT_EQ(labels.cells[1][3], 1);  // reached rightwards along row 1
  EXPECT_EQ(labels.cells[0][3], 2);  // above the fill: found by the scan
}

TEST(LabelRegionsTest, LargeRegionNeedsNoFixedFrontier) {
  TBinaryMask m;
  TIndexMask labels;
  m.ChangeResolution(30000, 3, true);  // frontiers far above 10001 points
  EXPECT_EQ(LabelRegions(m, labels), 2);
  EXPECT_EQ(labels.cells[2][29999], 1);
}

TEST(PixelsTest, SupersampledWritesAndTheShiftedDownSample) {
  TPixels p;
  p.CreateEmpty(3, 2, 200, 2);
  EXPECT_EQ(p.absW, 6);
  EXPECT_EQ(p.absH, 4);
  EXPECT_EQ(p.absW3, 18);
  EXPECT_EQ(p.w3, 9);
  uint8_t r, g, b;
  p.ReadPixel(5, 2, r, g, b);
  EXPECT_EQ(r, 200);
  p.ReadPixel(0, 3, r, g, b);  // the last buffer row stays 0
  EXPECT_EQ(r, 0);
  p.WritePixelAA(0, 0, 10, 20, 30);
  p.ReadPixel(1, 1, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30}));
  // The last column's block stops at the buffer's last column: its second row is not written.
  p.WritePixelAA(2, 0, 1, 1, 1);
  p.ReadPixel(4, 0, r, g, b);
  EXPECT_EQ(r, 1);
  p.ReadPixel(4, 1, r, g, b);
  EXPECT_EQ(r, 200);
  r = 77;
  p.ReadPixelAA(3, 0, r, g, b);  // outside the picture: outputs untouched
  EXPECT_EQ(r, 77);
  p.WriteIntPixel(0, 0, -5, 300, 12);
  p.ReadPixel(0, 0, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 255, 12}));
}

TEST(PixelsTest, LoadUpSampleDownSampleRoundTripOfAFlatPicture) {
  TBitmap32 bmp = Solid(4, 3, Color32(40, 80, 120, 7));
  TPixels p;
  p.LoadBMP(bmp, 2);
  EXPECT_EQ(p.absW, 8);
  uint8_t r, g, b;
  p.ReadPixel(7, 5, r, g, b);
  EXPECT_EQ(b, 120);
  bmp.Clear(clBlack32);
  p.SaveBMP(bmp);
  EXPECT_EQ(p.AA, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bmp.Pixel(x, y), Color32(40, 80, 120, 255)) << x << "," << y;
}

TEST(PixelsTest, TinyPicturesStayInsideTheBuffer) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}}) {
    TBitmap32 bmp = Solid(w, h, Color32(9, 9, 9));
    MosaicCells(bmp, 4, 0, 1, 0, true);
    MosaicCells(bmp, 4, 0, 1, 1, false);
  }
}

TEST(RotatePointAboutTest, RasterCoordinates) {
  EXPECT_EQ(RotatePointAbout({10, 0}, {0, 0}, 90), (TPoint{0, 10}));
  EXPECT_EQ(RotatePointAbout({5, 5}, {5, 5}, 33), (TPoint{5, 5}));
  EXPECT_EQ(RotatePointAbout({2, 0}, {1, 0}, 180), (TPoint{0, 0}));
  EXPECT_EQ(PointDiff({5, 7}, {2, 3}), (TPoint{3, 4}));
}

TEST(MosaicCellsTest, SquareCellsKeepTheColourAndDrawBlackSeams) {
  const TColor32 c = Color32(10, 200, 30);
  TBitmap32 bmp = Solid(200, 200, c);
  MosaicCells(bmp, 16, 0, 2, 0, false);  // side 50, seams two pixels wide at 0, 50, 100, ...
  EXPECT_EQ(bmp.Pixel(25, 25), c);
  EXPECT_EQ(bmp.Pixel(120, 170), c);
  EXPECT_EQ(bmp.Pixel(50, 25), clBlack32);
  EXPECT_EQ(bmp.Pixel(51, 25), clBlack32);
  EXPECT_EQ(bmp.Pixel(49, 25), c);
  EXPECT_EQ(bmp.Pixel(52, 25), c);
  EXPECT_EQ(bmp.Pixel(25, 100), clBlack32);

  TBitmap32 soft = Solid(200, 200, c);
  MosaicCells(soft, 16, 0, 2, 0, true);  // seam edges blended with the cells
  EXPECT_EQ(soft.Pixel(25, 25), c);
  EXPECT_EQ(soft.Pixel(50, 25), clBlack32);
  EXPECT_EQ(soft.Pixel(49, 25), Color32(5, 100, 15));
}

TEST(MosaicCellsTest, HexagonsAndDiamondsKeepTheCellColour) {
  const TColor32 c = Color32(100, 50, 25);
  for (auto [shape, angle] : {std::pair{1, 0}, {0, 45}}) {
    TBitmap32 bmp = Solid(160, 120, c);
    MosaicCells(bmp, 30, angle, 3, uint8_t(shape), true);
    int black = 0, same = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        black += bmp.Pixel(x, y) == clBlack32;
        same += bmp.Pixel(x, y) == c;
      }
    EXPECT_GT(black, 500) << shape;
    EXPECT_GT(same, 160 * 120 / 2) << shape;
  }
}

TEST(MosaicCellsTest, OtherShapeOrHugeCountPaintsTheAverage) {
  TBitmap32 bmp(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) bmp.SetPixel(x, y, x < 5 ? Color32(255, 0, 0) : Color32(0, 0, 255));
  TBitmap32 copy = bmp;
  MosaicCells(bmp, 1000, 0, 10, 2, true);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bmp.Pixel(x, y), Color32(127, 0, 127)) << x << "," << y;
  MosaicCells(copy, 1000000000, 0, 10, 0, false);  // a cell side below 2: no seams
  EXPECT_EQ(copy.Pixel(3, 3), Color32(127, 0, 127));
}

TEST(MosaicCellsTest, CellsBelowTwoPixelsDrawNoSeams) {
  // 100 cells on 10 x 10: side 1. Drawn, its grid would cover every pixel with seam; instead
  // the picture becomes one region in its average colour, square or hexagon alike.
  for (uint8_t shape : {uint8_t(0), uint8_t(1)}) {
    TBitmap32 bmp = Solid(10, 10, Color32(200, 150, 100));
    MosaicCells(bmp, shape == 0 ? 100 : 40, 0, 1, shape, false);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(bmp.Pixel(x, y), Color32(200, 150, 100)) << int(shape) << ": " << x << "," << y;
  }
}

TEST(PixelsTest, SavingIntoABitmapOfAnotherSize) {
  // The buffer is down-sampled at its own size; only the part both have is written.
  for (auto [bw, bh] : {std::pair{9, 7}, std::pair{2, 2}}) {
    TPixels p;
    p.CreateEmpty(4, 3, 90, 2);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) p.WritePixelAA(x, y, 90, 90, 90);
    TBitmap32 bmp = Solid(bw, bh, Color32(1, 2, 3, 40));
    p.SaveBMP(bmp);
    EXPECT_EQ(p.AA, 1);
    EXPECT_EQ(bmp.Pixel(1, 1), Color32(90, 90, 90, 40));
    if (bw > 4) {
      EXPECT_EQ(bmp.Pixel(6, 5), Color32(1, 2, 3, 40));
    }
  }
}
