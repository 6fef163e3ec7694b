/*
 * Turns layout numbers, client size and scroll position into the strip's cell geometry, composes
 * cell pictures from skin pieces, tiles the background and formats durations. The functions keep
 * no state: results go back as values or into the caller's bitmaps. The two compose functions only
 * add pieces to what the target already holds, so PrepareComposed has to size and clear it first.
 * Both they and the background tiling rely on StoryBoardFitRect or fixed piece sizes for
 * placement, and on nearest-pixel stretching.
 */
#include "controls/core/StoryboardGeometry.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

// Needs W of at least 1, which ComputeStoryBoardGeometry ensures. With P 0, C 500, W 120 and 10
// frames this is 500 / 120 = 4; with no frames it is -1, so a loop up to it does nothing.
int TStoryBoardGeometry::LastVisible() const { return std::min((P + C) / W, FrameCount - 1); }

// With C 1000, W 120 and 3 frames, S is 8 - 3 = 5 and 120 * (3 + 4) = 840 is raised to 1000. With
// 10 frames S is 1, giving 120 * 11 = 1320: one free cell stays behind the last frame.
int TStoryBoardGeometry::BlockWidth() const { return std::max(C, W * (FrameCount + std::max(1, S - 1))); }

TStoryBoardGeometry ComputeStoryBoardGeometry(const TStoryBoardLayout& Layout, int ClientWidth, int ClientHeight,
                                              int PanHeight, int FrameCount, int ScrollPosition, int ArrowLeftWidth) {
  TStoryBoardGeometry g;
  g.H = ClientHeight;
  g.C = ClientWidth;
  g.Top = Layout.StoryBoardTop;
  g.L = Layout.StoryBoardLeftRight;
  g.O = Layout.StoryBoardOutBorder;
  g.B = Layout.MusicBarVisible ? Layout.StoryBoardBottom + Layout.StoryboardMusicSize + Layout.StoryboardMusicBorder
                               : Layout.StoryBoardBottom;
  // Goes negative when the control is lower than its bands; the floor of 8 on F then catches the
  // negative width.
  g.Hc = g.H - g.Top - g.B;
  // The product in double precision of the single-precision share: for H 100 it lies just
  // above 24.5 and gives 25.
  g.E = Round(double(g.H) * double(kStoryBoardEffectSize));
  // A ratio without a height would divide by zero; the picture part keeps its minimum then.
  g.F = Layout.StoryBoardRatioY != 0
            ? Round(double(Layout.StoryBoardRatioX) / double(Layout.StoryBoardRatioY) * double(g.Hc - PanHeight))
            : 8;
  g.F = std::max(g.F, 8);
  // For the default layout, H 100 and a panel 19 high: Hc is 100 - 4 - 32 = 64, F is 4 / 3 * 45 =
  // 60, E is 25, so W is 60 + 25 + 8 = 93.
  g.W = g.F + g.E + 2 * g.L;
  // A cell must have some width, whatever the layout numbers say.
  if (g.W < 1) g.W = 1;
  g.FrameCount = FrameCount;
  g.S = std::max(1, g.C / g.W - FrameCount);
  g.P = ScrollPosition;
  g.A1 = ArrowLeftWidth;
  g.PanHeight = PanHeight;
  return g;
}

namespace {

// Moves Lo .. Hi (keeping its length) to the box's start for 0, its end for 1; others stay.
void AlignSpan(int& Lo, int& Hi, int BoxLo, int BoxHi, int Align) {
  const int length = Hi - Lo;
  if (Align == 0) {
    Lo = BoxLo;
    Hi = BoxLo + length;
  } else if (Align == 1) {
    Hi = BoxHi;
    Lo = BoxHi - length;
  }
}

}  // namespace

TRect StoryBoardFitRect(const TRect& Box, int W, int H, int HAlign, int VAlign) {
  if (W < 1 || H < 1) return Box;
  const double a = double(W) / double(H);
  const double bw = Box.Width(), bh = Box.Height();
  TRect r;
  // A picture flatter than the box fills its width: 200 x 100 in a 100 x 100 box becomes 50 high,
  // from 25 to 75. Otherwise the height is filled and the width follows.
  if (a > bw / bh) {
    r.Left = Box.Left;
    r.Right = Box.Left + int(bw);
    r.Top = Round(Box.Top + (bh - bw / a) / 2);
    // Built on the rounded Top, so the height is rounded once and does not depend on where the box
    // lies.
    r.Bottom = r.Top + Round(bw / a);
  } else {
    const int w = Round(bh * W / H);
    r.Left = Round(Box.Left + (bw - bh * W / H) / 2);
    r.Right = r.Left + w;
    r.Top = Box.Top;
    r.Bottom = Box.Top + int(bh);
  }
  // Values other than 0 and 1, such as the 2 used below, keep the centring.
  AlignSpan(r.Left, r.Right, Box.Left, Box.Right, HAlign);
  AlignSpan(r.Top, r.Bottom, Box.Top, Box.Bottom, VAlign);
  return r;
}

namespace {

// Pieces go onto a transparent picture: merged ("over"), so their own alpha survives, and
// stretched pixel-exact.
void DrawPiece(const TBitmap32& Piece, TBitmap32& Target, const TRect& Dest) {
  if (Piece.Empty() || Dest.IsEmpty()) return;
  // The piece is const, so the draw settings go onto a copy.
  TBitmap32 piece(Piece);
  piece.DrawMode = TDrawMode::dmBlend;
  piece.CombineMode = TCombineMode::cmMerge;
  piece.MasterAlpha = 255;
  piece.Resampler = TResamplerType::rtNearest;
  DrawTo(piece, Target, Dest);
}

}  // namespace

void ComposeThreeSlice(TBitmap32& Target, const TBitmap32& Left, const TBitmap32& Middle, const TBitmap32& Right) {
  const TRect full = Target.BoundsRect();
  // A 10 x 50 piece in a 300 x 25 target is scaled to 5 x 25, so the middle starts at 5.
  const TRect l = StoryBoardFitRect(full, Left.Width(), Left.Height(), 0, 2);
  const TRect r = StoryBoardFitRect(full, Right.Width(), Right.Height(), 1, 2);
  DrawPiece(Left, Target, l);
  DrawPiece(Right, Target, r);
  // An empty side piece leaves the whole rectangle to the middle.
  const int midLeft = Left.Empty() ? 0 : l.Right;
  // For an empty piece StoryBoardFitRect returns the whole box; its Left of 0 would leave the
  // middle no width.
  const int midRight = Right.Empty() ? Target.Width() : r.Left;
  DrawPiece(Middle, Target, TRect(midLeft, 0, midRight, Target.Height()));
}

void ComposePanel(TBitmap32& Target, const TBitmap32& Left, const TBitmap32& Middle, const TBitmap32& Right) {
  DrawPiece(Left, Target, Bounds(0, 0, Left.Width(), Left.Height()));
  DrawPiece(Right, Target, Bounds(Target.Width() - Right.Width(), 0, Right.Width(), Right.Height()));
  // A target 100 wide with sides of 10 and 12 gives the middle 10 to 88; sides that fill the width
  // leave it out.
  if (Left.Width() + Right.Width() < Target.Width())
    DrawPiece(Middle, Target, TRect(Left.Width(), 0, Target.Width() - Right.Width(), Target.Height()));
}

void PrepareComposed(TBitmap32& Target, int Width, int Height) {
  Target.SetSize(std::max(0, Width), std::max(0, Height));
  Target.DrawMode = TDrawMode::dmBlend;
  Target.CombineMode = TCombineMode::cmBlend;
  Target.Resampler = TResamplerType::rtNearest;
  Target.Clear(clTransparent32);
}

void PaintBackgroundTiles(TBitmap32& Buffer, const TBitmap32& Background, int C, int H, int P, TBitmap32* TileCache) {
  if (Buffer.Empty() || Background.Empty()) return;
  const TRect fit = StoryBoardFitRect(TRect(0, 0, C, H), Background.Width(), Background.Height(), 0, 2);
  const int wt = fit.Width(), yb = fit.Bottom;
  if (wt < 1 || yb < 1) return;
  if (!TileCache) {
    // The first tile starts at or left of 0: with wt 100 and P 250 it is 200 - 250 = -50, then 50,
    // 150 and so on.
    for (int x = wt * (P / wt) - P; x < C; x += wt)
      StretchTransfer(Background, Background.BoundsRect(), Buffer, TRect(x, 0, x + wt, yb), TResamplerType::rtNearest);
    return;
  }
  // Only the size is compared, so after a change of background the caller must empty the cache.
  if (TileCache->Width() != wt || TileCache->Height() != yb) {
    TileCache->SetSize(wt, yb);
    TBitmap32 source(Background);
    // The pixels go into the cache with their own alpha; the background's blend settings take
    // effect once, when the tile is drawn.
    source.DrawMode = TDrawMode::dmOpaque;
    source.MasterAlpha = 255;
    StretchTransfer(source, source.BoundsRect(), *TileCache, TileCache->BoundsRect(), TResamplerType::rtNearest);
    bool opaque = true;
    for (int y = 0; y < yb && opaque; ++y) {
      const TColor32* row = TileCache->ScanLine(y);
      for (int x = 0; x < wt && opaque; ++x) opaque = row[x].A() == 255;
    }
    // An opaque tile is copied; one with transparency blends as the background would.
    TileCache->DrawMode = opaque ? TDrawMode::dmOpaque : Background.DrawMode;
    TileCache->CombineMode = Background.CombineMode;
    TileCache->MasterAlpha = Background.MasterAlpha;
  }
  for (int x = wt * (P / wt) - P; x < C; x += wt) DrawTo(*TileCache, Buffer, x, 0);
}

QString FormatStoryBoardDuration(int DurationMs, QChar DecimalSeparator) {
  const int decimals = DurationMs % 100 == 0 ? 1 : 2;
  // Widened before the sign change, because the lowest int has no positive counterpart in int.
  int64_t ms = DurationMs < 0 ? -int64_t(DurationMs) : int64_t(DurationMs);
  int intDigits = 0;
  for (int64_t i = ms / 1000; i > 0; i /= 10) ++intDigits;
  // The digits kept: 4 significant ones, at most `decimals` after the point; one rounding.
  const int kept = std::min(4 - intDigits, decimals);
  int64_t unit = 1;
  // For 123456 there are 3 integer digits, so 1 decimal is kept and unit is 100; the next line
  // gives 123500, and the padding shows "123.50".
  for (int i = kept; i < 3; ++i) unit *= 10;
  ms = (ms + unit / 2) / unit * unit;
  QString text = QString::number(ms / 1000);
  QString fraction = QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0')).left(decimals);
  // A value rounded away to nothing gets no sign: -4 shows as "0.00".
  if (DurationMs < 0 && ms != 0) text.prepend(QLatin1Char('-'));
  return text + DecimalSeparator + fraction;
}
