#pragma once
// The storyboard strip's geometry and the composition of its cell pictures from skin pieces.
// Every quantity is recomputed from the control's state when needed; only the composed pictures
// are kept (rebuilt on every resize).

#include <QString>

#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// The layout numbers of the control.
struct TStoryBoardLayout {
  int StoryBoardLeftRight = 4;   // L: gap on each side of a cell's parts
  int StoryBoardTop = 4;         // space above the cells
  int StoryBoardBottom = 4;      // space below the cells (below the music strip when shown)
  int StoryBoardOutBorder = 4;   // O: width of the border pictures around a part
  int StoryboardMusicSize = 24;  // height of the music strip
  int StoryboardMusicBorder = 4;
  int StoryBoardRatioX = 4;
  int StoryBoardRatioY = 3;
  bool MusicBarVisible = true;
};

// The width of a transition part as a share of the control height, in single precision.
inline constexpr float kStoryBoardEffectSize = 0.245f;

struct TStoryBoardGeometry {
  int H = 0, C = 0;  // client height and width
  int Top = 0, L = 0, O = 0;
  int B = 0;          // band below the cells
  int Hc = 0;         // height of the cells
  int E = 0;          // width of a transition part
  int F = 0;          // width of a picture part
  int W = 0;          // cell width
  int S = 0;          // spare cells
  int P = 0;          // scroll position
  int A1 = 0;         // width of the left arrow picture
  int PanHeight = 0;  // height of the FramePanL piece
  int FrameCount = 0;

  int FirstVisible() const { return P / W; }
  int LastVisible() const;
  // Left of cell i (its leading gap) and of its picture part, in client coordinates.
  int CellLeft(int i) const { return A1 + i * W - L - P; }
  int PictureLeft(int i) const { return A1 + i * W - P; }
  // The block's width, which is the scroll range.
  int BlockWidth() const;
  // The thumbnail size the model renders: F - L wide, the cells' height less the panel.
  TSize PreviewFrameSize() const { return TSize{W - E - 3 * L, Hc - PanHeight}; }
};

TStoryBoardGeometry ComputeStoryBoardGeometry(const TStoryBoardLayout& Layout, int ClientWidth, int ClientHeight,
                                              int PanHeight, int FrameCount, int ScrollPosition, int ArrowLeftWidth);

// Fits a W x H size into Box keeping its aspect, centred; HAlign 0 moves it to the box's left,
// 1 to its right, and VAlign 0 / 1 to the top / bottom. A copy of Box when W or H is below 1.
TRect StoryBoardFitRect(const TRect& Box, int W, int H, int HAlign, int VAlign);

// Three slices: the left piece fitted to the target's left edge at full height, the right one
// at the right edge, the middle stretched between them.
void ComposeThreeSlice(TBitmap32& Target, const TBitmap32& Left, const TBitmap32& Middle, const TBitmap32& Right);
// Panel: the side pieces in their own size at the corners, the middle stretched between them
// when they leave room.
void ComposePanel(TBitmap32& Target, const TBitmap32& Left, const TBitmap32& Middle, const TBitmap32& Right);
// Sizes a composed picture, sets it to blend drawing and clears it to transparent.
void PrepareComposed(TBitmap32& Target, int Width, int Height);

// Tiles the background over (0, 0, C, H) so that it scrolls with the cells: nothing when the
// background is empty (the buffer keeps what it held).
// With TileCache the background is scaled once into it (rebuilt when the tile size changes or
// the cache was emptied) and the tiles are plain copies of it.
void PaintBackgroundTiles(TBitmap32& Buffer, const TBitmap32& Background, int C, int H, int P,
                          TBitmap32* TileCache = nullptr);

// A duration in ms as the cells show it: seconds in fixed notation with 4 significant digits,
// 1 decimal when the time is a multiple of 100 ms and 2 otherwise, padded with zeros. Worked on
// the integer milliseconds, ties away from zero as decimal formatting rounds. 4000 gives "4.0",
// 1250 "1.25", 123456 "123.50".
QString FormatStoryBoardDuration(int DurationMs, QChar DecimalSeparator);
