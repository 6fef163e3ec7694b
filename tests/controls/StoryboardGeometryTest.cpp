#include <gtest/gtest.h>

#include <QLocale>

#include "controls/core/StoryboardGeometry.h"

namespace {

TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

}  // namespace

TEST(StoryboardGeometry, QuantitiesFollowTheLayout) {
  struct Case {
    const char* what;
    int width, height, pan, frames, ratioX, ratioY;
    bool music;
    int B, Hc, E, F, W, S, block;
  } cases[] = {
      // H 100: the single-precision share gives 25, not 24.
      {"defaults", 950, 100, 0, 3, 4, 3, true, 32, 64, 25, 85, 118, 5, 950},
      {"W 100, 3 frames", 950, 100, 0, 3, 67, 64, true, 32, 64, 25, 67, 100, 6, 950},
      {"W 100, 30 frames", 950, 100, 0, 30, 67, 64, true, 32, 64, 25, 67, 100, 1, 3100},
      {"no music strip", 950, 100, 0, 3, 4, 3, false, 4, 92, 25, 123, 156, 3, 950},
      {"tall cells, tiny ratio", 500, 400, 20, 0, 1, 100, true, 32, 364, 98, 8, 114, 4, 500},
      {"main window strip", 1000, 203, 20, 4, 4, 3, true, 32, 167, 50, 196, 254, 1, 1270},
  };
  for (const Case& c : cases) {
    TStoryBoardLayout layout;
    layout.StoryBoardRatioX = c.ratioX;
    layout.StoryBoardRatioY = c.ratioY;
    layout.MusicBarVisible = c.music;
    const TStoryBoardGeometry g = ComputeStoryBoardGeometry(layout, c.width, c.height, c.pan, c.frames, 0, 20);
    EXPECT_EQ(g.B, c.B) << c.what;
    EXPECT_EQ(g.Hc, c.Hc) << c.what;
    EXPECT_EQ(g.E, c.E) << c.what;
    EXPECT_EQ(g.F, c.F) << c.what;
    EXPECT_EQ(g.W, c.W) << c.what;
    EXPECT_EQ(g.S, c.S) << c.what;
    EXPECT_EQ(g.BlockWidth(), c.block) << c.what;
    // The thumbnail is L narrower than the picture part it is drawn into.
    EXPECT_EQ(g.PreviewFrameSize(), (TSize{g.F - g.L, g.Hc - c.pan})) << c.what;
  }
}

TEST(StoryboardGeometry, MainWindowNumbers) {
  TStoryBoardLayout layout;
  layout.StoryBoardLeftRight = 14;
  layout.StoryBoardTop = 24;
  layout.StoryBoardBottom = 32;
  layout.StoryBoardOutBorder = 5;
  layout.StoryboardMusicSize = 32;
  layout.StoryboardMusicBorder = 14;
  const TStoryBoardGeometry g = ComputeStoryBoardGeometry(layout, 1000, 203, 20, 10, 400, 20);
  EXPECT_EQ(g.Hc, 101);
  EXPECT_EQ(g.F, 108);
  EXPECT_EQ(g.E, 50);
  EXPECT_EQ(g.W, 186);
  EXPECT_EQ(g.FirstVisible(), 2);
  EXPECT_EQ(g.LastVisible(), 7);
  EXPECT_EQ(g.CellLeft(2), 20 + 2 * 186 - 14 - 400);
  EXPECT_EQ(g.PictureLeft(2), 20 + 2 * 186 - 400);
  EXPECT_EQ(g.PreviewFrameSize(), (TSize{94, 81}));
}

TEST(StoryboardGeometry, FitRect) {
  struct Case {
    TRect box;
    int w, h, ha, va;
    TRect expected;
  } cases[] = {
      {{0, 0, 100, 100}, 200, 100, 2, 2, {0, 25, 100, 75}},   // width matched, centred
      {{0, 0, 100, 100}, 50, 100, 2, 2, {25, 0, 75, 100}},    // height matched, centred
      {{0, 0, 100, 100}, 50, 100, 0, 2, {0, 0, 50, 100}},     // to the left
      {{0, 0, 100, 100}, 50, 100, 1, 2, {50, 0, 100, 100}},   // to the right
      {{0, 0, 100, 100}, 200, 100, 2, 0, {0, 0, 100, 50}},    // to the top
      {{0, 0, 100, 100}, 200, 100, 2, 1, {0, 50, 100, 100}},  // to the bottom
      {{10, 20, 60, 121}, 65, 50, 2, 2, {10, 51, 60, 89}},    // a transition picture in its column
      {{0, 0, 100, 100}, 0, 100, 2, 2, {0, 0, 100, 100}},     // no size: the box
      {{0, 0, 30, 203}, 32, 203, 0, 2, {0, 6, 30, 196}},      // too wide: width matched, centred
      {{0, 0, 118, 111}, 10, 111, 0, 2, {0, 0, 10, 111}},     // a full-height slice keeps its width
  };
  for (const Case& c : cases) EXPECT_EQ(StoryBoardFitRect(c.box, c.w, c.h, c.ha, c.va), c.expected);
}

TEST(StoryboardGeometry, ThreeSliceAndPanelComposition) {
  const TColor32 l = Color32(200, 0, 0), m = Color32(0, 200, 0), r = Color32(0, 0, 200);
  TBitmap32 target;
  PrepareComposed(target, 40, 20);
  EXPECT_EQ(target.DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(target.Pixel(0, 0), clTransparent32);
  ComposeThreeSlice(target, Solid(5, 20, l), Solid(1, 20, m), Solid(7, 20, r));
  EXPECT_EQ(target.Pixel(0, 10), l);
  EXPECT_EQ(target.Pixel(4, 19), l);
  EXPECT_EQ(target.Pixel(5, 0), m);
  EXPECT_EQ(target.Pixel(32, 10), m);
  EXPECT_EQ(target.Pixel(33, 10), r);
  EXPECT_EQ(target.Pixel(39, 10), r);
  // A side piece of half the height is fitted to the full height, keeping its aspect.
  PrepareComposed(target, 40, 20);
  ComposeThreeSlice(target, Solid(4, 10, l), Solid(1, 20, m), Solid(4, 10, r));
  EXPECT_EQ(target.Pixel(7, 19), l);
  EXPECT_EQ(target.Pixel(8, 0), m);
  EXPECT_EQ(target.Pixel(32, 0), r);

  PrepareComposed(target, 40, 20);
  ComposePanel(target, Solid(5, 20, l), Solid(1, 20, m), Solid(7, 20, r));
  EXPECT_EQ(target.Pixel(4, 0), l);
  EXPECT_EQ(target.Pixel(5, 0), m);
  EXPECT_EQ(target.Pixel(32, 0), m);
  EXPECT_EQ(target.Pixel(33, 0), r);
  // Sides that fill the target leave no room for the middle.
  PrepareComposed(target, 10, 20);
  ComposePanel(target, Solid(6, 20, l), Solid(1, 20, m), Solid(6, 20, r));
  EXPECT_EQ(target.Pixel(3, 5), l);
  EXPECT_EQ(target.Pixel(4, 5), r);
}

TEST(StoryboardGeometry, BackgroundTilesScrollWithTheCells) {
  TBitmap32 bg(10, 50);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 50; ++y) bg.SetPixel(x, y, Color32(uint8_t(x * 20), 0, 0));
  TBitmap32 buffer(35, 100);
  buffer.Clear(clBlack32);
  // Fitted to the height: tiles 20 wide and 100 high; scrolled by 25, the first tile starts at -5.
  PaintBackgroundTiles(buffer, bg, 35, 100, 25);
  EXPECT_EQ(buffer.Pixel(0, 50).R(), 2 * 20);
  EXPECT_EQ(buffer.Pixel(15, 50).R(), 0);
  EXPECT_EQ(buffer.Pixel(34, 99).R(), 9 * 20);
  // An empty background leaves the buffer as it was.
  TBitmap32 keep(10, 10);
  keep.Clear(clLime32);
  PaintBackgroundTiles(keep, TBitmap32(), 10, 10, 0);
  EXPECT_EQ(keep.Pixel(5, 5), clLime32);
}

TEST(StoryboardGeometry, DurationText) {
  struct Case {
    int ms;
    const char* text;
  } cases[] = {
      {4000, "4.0"},      {2500, "2.5"},     {1250, "1.25"},       {3550, "3.55"},    {3000, "3.0"},
      {3500, "3.5"},      {0, "0.0"},        {300, "0.3"},         {5, "0.01"},       {4, "0.00"},
      {15, "0.02"},       {12345, "12.35"},  {12355, "12.36"},     {99999, "100.00"}, {123456, "123.50"},
      {100050, "100.10"}, {999000, "999.0"}, {1234567, "1235.00"}, {-1500, "-1.5"},   {60000, "60.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatStoryBoardDuration(c.ms, QLatin1Char('.')), QString(c.text)) << c.ms;
  EXPECT_EQ(FormatStoryBoardDuration(1250, QLatin1Char(',')), QStringLiteral("1,25"));
  // The locale never leaks in: the separator is the argument.
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(FormatStoryBoardDuration(3550, QLatin1Char('.')), QStringLiteral("3.55"));
  EXPECT_EQ(FormatStoryBoardDuration(3550, QLocale().decimalPoint().at(0)), QStringLiteral("3,55"));
  QLocale::setDefault(QLocale::c());
}
