/*
 * Paints a timeline's storyboard, a scrolled row of cells with a picture and a transition each and
 * a music strip below, and turns mouse input into selection, drags and events. Resize composes the
 * frame pictures from their pieces and has to run before Paint. Painting, hit tests and scrolling
 * each compute the geometry afresh from the parent, so they agree on where a cell lies.
 * LayoutMusicTracks writes each track's place into the track itself, where the strip's painting,
 * HitTestCell and SelectMusic read it. A press records what was hit, a move starts the drag, Paint
 * shows the drop mark and the release performs the move.
 */
#include "controls/StoryBoardBlock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

#include "controls/FormTimeLineMoving.h"
#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/gfx/Draw.h"
#include "platform/gfx/Resample.h"
#include "platform/gfx/TextOutliner.h"
#include "platform/gfx/Transfer.h"

namespace {

constexpr TColor32 kLineColor{0xFF1B1B1B};
constexpr TColor32 kMissingEffect{0xFF7F7F7F};
constexpr TColor32 kDragMark{0xFFFFFFFF};
constexpr TColor32 kGhostBackground{0xFFA6CAF0};
constexpr TColor32 kPendingThumbnail{0xFF3C3C3C};
constexpr TColor32 kPendingThumbnailMark{0xFF5A5A5A};
// The slide number's colour $8AD9FF (a Windows colour: red FF, green D9, blue 8A).
constexpr TColor kNumberColor{0x8AD9FF};

// The one drag ghost of the process, created on first need.
QPointer<TFormTimeLineMoving> gMovingForm;

// Master alpha goes back to 255 however the painting ends.
class TMasterAlphaScope {
 public:
  // Keeps bare pointers, so the bitmaps must outlive the scope. The end value is a fixed 255, not
  // the alpha each bitmap had on entry.
  explicit TMasterAlphaScope(std::initializer_list<TBitmap32*> bitmaps) : FBitmaps(bitmaps) {}
  ~TMasterAlphaScope() {
    for (TBitmap32* b : FBitmaps) b->MasterAlpha = 255;
  }

 private:
  std::vector<TBitmap32*> FBitmaps;
};

bool InRect(TPoint p, const TRect& r) { return r.Contains(p.X, p.Y); }

// An empty source is skipped here, so callers can pass pictures that were never set without
// checking them.
void Draw(const TBitmap32& src, TBitmap32& dst, int x, int y) {
  if (!src.Empty()) DrawTo(src, dst, x, y);
}

void Stretch(const TBitmap32& src, TBitmap32& dst, const TRect& r) {
  if (!src.Empty() && !r.IsEmpty()) DrawTo(src, dst, r);
}

// A left, stretched middle and right piece over x = Left .. Right of one row.
void DrawRow(TBitmap32& dst, const TBitmap32& l, const TBitmap32& c, const TBitmap32& r, int left, int right, int top) {
  // The middle piece sets the row's height. The ends go on last, so in a row narrower than both
  // together the right one covers part of the left one.
  const int h = c.Height();
  Stretch(c, dst, TRect(left + l.Width(), top, right - r.Width(), top + h));
  Draw(l, dst, left, top);
  Draw(r, dst, right - r.Width(), top);
}

// A cell button's picture among its six: off or on, each plain, hovered or pressed.
const TBitmap32& ButtonPicture(bool on, bool inside, bool clicked, std::array<const TBitmap32*, 6> pictures) {
  // A held button looks pressed only while the pointer is over it. The array holds three looks for
  // off and then three for on: on, inside and clicked gives 3 + 2 = 5, while clicked but not
  // inside falls back to the plain picture.
  const int look = inside && clicked ? 2 : inside ? 1 : 0;
  return *pictures[size_t((on ? 3 : 0) + look)];
}

QColor ToQColor(TColor32 c) { return QColor(c.R(), c.G(), c.B(), c.A()); }

}  // namespace

// TBlockItems ------------------------------------------------------------------------------

TCustomBlock* TBlockItems::GetBlock(int Index) const {
  // The list keeps ownership. The pointer is good until the block is deleted, and an index outside
  // the list gives null.
  return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

// Takes over the block and returns its index, or -1 for null, in which case the list stays as it
// was.
int TBlockItems::AddBlock(std::unique_ptr<TCustomBlock> Block) {
  if (!Block) return -1;
  FList.push_back(std::move(Block));
  return Count() - 1;
}

// Destroys the block as well as removing it. The blocks behind it move down by one, so indexes
// kept by callers no longer fit.
bool TBlockItems::DelBlock(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  FList.erase(FList.begin() + Index);
  return true;
}

TCustomBlock* TBlockItems::FindBlock(const char* ClassName) const {
  for (const auto& b : FList)
    if (qstrcmp(b->ClassName(), ClassName) == 0) return b.get();
  return nullptr;
}

TCustomBlock* TBlockItems::FindBlock(int X, int Y) const {
  // Blocks are asked in list order, so where two of them claim a point the earlier one wins.
  for (const auto& b : FList)
    if (b->HitTest(X, Y)) return b.get();
  return nullptr;
}

// Blocks are stacked downwards in list order: each one's top is the sum of the heights before it.
void TBlockItems::Paint(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  int top = 0;
  for (const auto& b : FList) {
    b->Paint(top, *Buffer);
    top += b->GetHeigth();
  }
}

int TBlockItems::GetMaxWidth() const {
  int w = 0;
  for (const auto& b : FList) w = std::max(w, b->GetWidth());
  return w;
}

void TBlockItems::Resize() {
  for (const auto& b : FList) b->Resize();
}

// Pictures by name -------------------------------------------------------------------------

struct TStoryBoardBlock::TPictureSlot {
  QString Name;
  TBitmap32 TStoryBoardBlock::*Member;
};

const std::vector<TStoryBoardBlock::TPictureSlot>& TStoryBoardBlock::Slots() {
  using B = TStoryBoardBlock;
  // Built once, on the first call, and shared by all instances: an entry holds a pointer to a
  // member, not to a bitmap, and Picture applies it to its own object. A new picture needs a row
  // here to be found by name and to appear in PictureNames.
  static const std::vector<TPictureSlot> table = {
      {"StoryBoardBg", &B::FBackground},
      {"StoryBoardHint", &B::FHintBitmap},
      {"StoryBoardFrameL", &B::FFrameL},
      {"StoryBoardFrameC", &B::FFrameC},
      {"StoryBoardFrameR", &B::FFrameR},
      {"StoryBoardFrameSelL", &B::FFrameSelL},
      {"StoryBoardFrameSelC", &B::FFrameSelC},
      {"StoryBoardFrameSelR", &B::FFrameSelR},
      {"StoryBoardFramePanL", &B::FFramePanL},
      {"StoryBoardFramePanC", &B::FFramePanC},
      {"StoryBoardFramePanR", &B::FFramePanR},
      {"StoryBoardFrameMoveL", &B::FFrameMoveL},
      {"StoryBoardFrameMoveC", &B::FFrameMoveC},
      {"StoryBoardFrameMoveR", &B::FFrameMoveR},
      {"StoryBoardEffectL", &B::FEffectL},
      {"StoryBoardEffectC", &B::FEffectC},
      {"StoryBoardEffectR", &B::FEffectR},
      {"StoryBoardEffectSelL", &B::FEffectSelL},
      {"StoryBoardEffectSelC", &B::FEffectSelC},
      {"StoryBoardEffectSelR", &B::FEffectSelR},
      {"StoryBoardEffectPanL", &B::FEffectPanL},
      {"StoryBoardEffectPanC", &B::FEffectPanC},
      {"StoryBoardEffectPanR", &B::FEffectPanR},
      {"StoryBoardEffectMoveL", &B::FEffectMoveL},
      {"StoryBoardEffectMoveC", &B::FEffectMoveC},
      {"StoryBoardEffectMoveR", &B::FEffectMoveR},
      {"StoryBoardStarNormal", &B::FStarNormal},
      {"StoryBoardTextNormal", &B::FTextNormal},
      {"StoryBoardStarNormalMove", &B::FStarNormalMove},
      {"StoryBoardTextNormalMove", &B::FTextNormalMove},
      {"StoryBoardStarNormalDown", &B::FStarNormalDown},
      {"StoryBoardTextNormalDown", &B::FTextNormalDown},
      {"StoryBoardStarOn", &B::FStarOn},
      {"StoryBoardTextOn", &B::FTextOn},
      {"StoryBoardStarOnMove", &B::FStarOnMove},
      {"StoryBoardTextOnMove", &B::FTextOnMove},
      {"StoryBoardStarOnDown", &B::FStarOnDown},
      {"StoryBoardTextOnDown", &B::FTextOnDown},
      {"StoryBoardTrackLeft", &B::FTrackLeft},
      {"StoryBoardTrackCenter", &B::FTrackCenter},
      {"StoryBoardTrackRight", &B::FTrackRight},
      {"StoryBoardTrackSplit", &B::FTrackSplit},
      {"StoryBoardTrackLeftDown", &B::FTrackLeftDown},
      {"StoryBoardTrackCenterDown", &B::FTrackCenterDown},
      {"StoryBoardTrackRightDown", &B::FTrackRightDown},
      {"StoryBoardTrackSplitDown", &B::FTrackSplitDown},
      {"StoryBoardTrackLeftMove", &B::FTrackLeftMove},
      {"StoryBoardTrackCenterMove", &B::FTrackCenterMove},
      {"StoryBoardTrackRightMove", &B::FTrackRightMove},
      {"StoryBoardTrackSplitMove", &B::FTrackSplitMove},
      {"StoryBoardTrackEnd1", &B::FTrackEnd1},
      {"StoryBoardTrackEnd2", &B::FTrackEnd2},
      {"StoryBoardTracksIcon", &B::FTracksIcon},
      {"StoryBoardTrackAdd", &B::FTrackAdd},
      {"StoryBoardTrackAddMove", &B::FTrackAddMove},
      {"StoryBoardTrackAddDown", &B::FTrackAddDown},
  };
  return table;
}

const std::vector<QString>& TStoryBoardBlock::PictureNames() {
  static const std::vector<QString> names = [] {
    std::vector<QString> v;
    for (const TPictureSlot& s : Slots()) v.push_back(s.Name);
    return v;
  }();
  return names;
}

TBitmap32* TStoryBoardBlock::Picture(const QString& PropertyName) {
  for (const TPictureSlot& s : Slots())
    if (s.Name == PropertyName) return &(this->*s.Member);
  return nullptr;
}

const TBitmap32* TStoryBoardBlock::Picture(const QString& PropertyName) const {
  // Casting const away does no harm here: the other overload only looks up an address, and the
  // result goes out as const again.
  return const_cast<TStoryBoardBlock*>(this)->Picture(PropertyName);
}

// Geometry and resize ------------------------------------------------------------------------

TStoryBoardBlock::TStoryBoardBlock(TTimeLine* Parent) : TCustomBlock(Parent) { gMovingForm.clear(); }

// Qt stacks override cursors, so a block destroyed in mid-drag has to take its own one off or the
// application keeps the drag cursor. The ghost may already have gone with its parent window; the
// QPointer is then null and the delete does nothing.
TStoryBoardBlock::~TStoryBoardBlock() {
  if (FMovingMode != TMovingMode::mmNone) QApplication::restoreOverrideCursor();
  delete gMovingForm.data();
}

// Starts from the parent's layout and overrides the music bar's visibility and the two ratios.
// Nothing is cached, so a change of size, scroll position or frame count shows in the next call,
// and a caller that changes one of them needs a new geometry.
TStoryBoardGeometry TStoryBoardBlock::Geometry() const {
  TStoryBoardLayout layout = FParent->Layout();
  layout.MusicBarVisible = FMusicBarVisible;
  layout.StoryBoardRatioX = FParent->StoryBoardRatioX();
  layout.StoryBoardRatioY = FParent->StoryBoardRatioY();
  return ComputeStoryBoardGeometry(layout, FParent->width(), FParent->height(), FFramePanL.Height(),
                                   FParent->FrameList().Count(), FParent->ScrollPosition(),
                                   FParent->ArrowLeft1().Width());
}

int TStoryBoardBlock::GetHeigth() const { return FParent->height(); }

int TStoryBoardBlock::GetWidth() const { return Geometry().BlockWidth(); }

void TStoryBoardBlock::Resize() {
  // The sizes here and the offsets in Paint belong together. The normal and selected frames are 2
  // * g.O larger than the cell and are drawn at -g.O; the hover frame is 4 * g.O larger and is
  // drawn at -2 * g.O. Changing one side alone puts the frames off centre.
  const TStoryBoardGeometry g = Geometry();
  PrepareComposed(FrameNormal, g.F + 2 * g.O, g.Hc + 2 * g.O);
  PrepareComposed(FrameSelect, g.F + 2 * g.O, g.Hc + 2 * g.O);
  PrepareComposed(FramePanel, g.F, FFramePanL.Height());
  PrepareComposed(FrameMove, g.F + 4 * g.O, g.Hc + 4 * g.O);
  ComposeThreeSlice(FrameNormal, FFrameL, FFrameC, FFrameR);
  ComposeThreeSlice(FrameSelect, FFrameSelL, FFrameSelC, FFrameSelR);
  ComposeThreeSlice(FrameMove, FFrameMoveL, FFrameMoveC, FFrameMoveR);
  ComposePanel(FramePanel, FFramePanL, FFramePanC, FFramePanR);
  // The transition's frames have smaller borders. With g.O = 4 the normal one is g.E + 5 wide and
  // Paint draws it 3 pixels to the left (halfO); the hover one is g.E + 13 wide and is drawn 6 to
  // the left (glowO).
  PrepareComposed(EffectNormal, g.E + g.O + 1, FEffectC.Height());
  PrepareComposed(EffectSelect, g.E + g.O + 1, FEffectC.Height());
  PrepareComposed(EffectMove, g.E + 3 * g.O + 1, FEffectMoveC.Height());
  PrepareComposed(EffectPanel, g.E, FEffectPanL.Height());
  ComposeThreeSlice(EffectNormal, FEffectL, FEffectC, FEffectR);
  ComposeThreeSlice(EffectSelect, FEffectSelL, FEffectSelC, FEffectSelR);
  ComposeThreeSlice(EffectMove, FEffectMoveL, FEffectMoveC, FEffectMoveR);
  ComposePanel(EffectPanel, FEffectPanL, FEffectPanC, FEffectPanR);
}

// Painting ---------------------------------------------------------------------------------

TPoint TStoryBoardBlock::HoverPoint() const {
  // The point (-1, -1) stands for no hover. It is given during a drag, so that only the drop mark
  // shows, and in a band as wide as the left arrow at either edge, where cells lie in the scroll
  // arrows' zone.
  if (FMovingMode != TMovingMode::mmNone) return TPoint{-1, -1};
  const TPoint p = FParent->PointerPos();
  const int a = FParent->ArrowLeft1().Width();
  if (p.X < a || p.X > FParent->width() - a) return TPoint{-1, -1};
  return p;
}

void TStoryBoardBlock::DrawText(TBitmap32& Buffer, const QString& Text, const TRect& R, bool Bold, TColor32 Color) {
  // Centres one line in R without clipping it. Text wider than R spills over both sides equally: a
  // width of 50 in a 40-pixel box starts 5 pixels to its left. The ascent is added because
  // drawText takes the baseline, not the top.
  QFont font = FParent->CellFont();
  font.setBold(Bold);
  const QFontMetrics fm(font);
  const int tw = fm.horizontalAdvance(Text), th = fm.height();
  QImage view = Buffer.View();
  QPainter p(&view);
  p.setFont(font);
  p.setPen(ToQColor(Color));
  p.drawText(R.Left + (R.Width() - tw) / 2, R.Top + (R.Height() - th) / 2 + fm.ascent(), Text);
}

void TStoryBoardBlock::Paint(int Top, TBitmap32& Buffer) {
  // Works from back to front: the background, the visible cells, the faint placeholder cells after
  // the last frame and then the music strip. On the way it refills the parent's frame records with
  // the rectangles just drawn, so those describe the latest paint and nothing older.
  const TStoryBoardGeometry g = Geometry();
  const TFrameList& frames = FParent->FrameList();
  const bool multiSelection = FParent->IsSelect() > 1;
  const TPoint hover = HoverPoint();
  const int y0 = Top + FParent->StoryBoardTop();
  const int first = g.FirstVisible(), last = g.LastVisible();
  std::vector<TFrameImageInfo>& records = FParent->MutableCurrentFrames();
  // One record for each visible cell, with record 0 belonging to the frame at first. The lower
  // bound of 0 matters when no cell is visible: a negative count turned into size_t would ask for
  // a huge vector.
  records.assign(size_t(std::max(0, last - first + 1)), TFrameImageInfo());
  int m = g.CellLeft(first);
  const int o = g.O, halfO = g.O / 2 + 1, glowO = Round(1.5 * g.O);
  const QChar point = QLatin1Char('.');

  PaintBackgroundTiles(Buffer, FBackground, g.C, g.H, g.P, &FBackgroundTile);
  // Scaled copies of frames no longer painted are dropped now and then.
  if (FThumbnails.size() > size_t(4 * (last - first + 1) + 64)) FThumbnails.clear();

  auto effectRect = [&](int x) {
    TRect er = StoryBoardFitRect(TRect(x + g.F + g.L, y0, x + g.F + g.L + g.E, y0 + g.Hc), 65, 50, 2, 2);
    // Moving the box up by half the panel's height makes room for the duration panel hung below
    // it. The two together then have the middle the box had alone: a box from 20 to 70 with a
    // panel of 20 becomes 10 to 60, and the panel ends at 80.
    const int up = FEffectPanL.Height() / 2;
    er.Top -= up;
    er.Bottom -= up;
    return er;
  };

  for (int i = first; i <= last; ++i) {
    // The frame is used without a null check, which relies on first..last staying within the frame
    // list.
    const TFrame* frame = frames.GetFrame(i);
    const int x = m + g.L;
    // Transition part.
    const TRect er = effectRect(x);
    if (frame->SelectEffect() || (multiSelection && frame->Select())) {
      // The transition shows as selected when it is itself selected, or along with its picture
      // when several frames are. With a single selected picture the transition stays plain.
      Draw(EffectSelect, Buffer, er.Left - halfO, er.Top - halfO);
    } else {
      if (x + g.F < hover.X && hover.X <= x + g.F + g.L + g.E && y0 <= hover.Y && hover.Y <= y0 + g.Hc)
        Draw(EffectMove, Buffer, er.Left - glowO, er.Top - glowO);
      Draw(EffectNormal, Buffer, er.Left - halfO, er.Top - halfO);
    }
    const TBitmap32* effect = FParent->GetEffectBitmap(frame->EffectGroup(), frame->EffectIndex());
    if (!effect || effect->Empty())
      FillRect(Buffer, er, kMissingEffect);
    else
      DrawTo(*effect, Buffer, er);
    // The outline reaches one row below the picture, into the row where the panel begins. The
    // panel is drawn afterwards over that row, so the order counts.
    FrameRect(Buffer, TRect(er.Left, er.Top, er.Right, er.Bottom + 1), kLineColor);
    Draw(EffectPanel, Buffer, er.Left, er.Bottom);
    const TRect etr(er.Left, er.Bottom, er.Left + EffectPanel.Width(), er.Bottom + EffectPanel.Height());
    DrawText(Buffer, FormatStoryBoardDuration(frame->EffectDuration(), point), etr, false, clWhite32);

    // Picture part.
    if (!frame->Select() || frame->SelectEffect()) {
      // The glow goes under the normal frame and reaches g.O further on each side, so only its rim
      // is left around the frame. A selected picture gets no glow.
      if (x <= hover.X && hover.X <= x + g.F && y0 <= hover.Y && hover.Y <= y0 + g.Hc)
        Draw(FrameMove, Buffer, x - 2 * o, y0 - 2 * o);
      Draw(FrameNormal, Buffer, x - o, y0 - o);
    } else {
      Draw(FrameSelect, Buffer, x - o, y0 - o);
    }
    // The panel's height is taken off the bottom, so that the picture and its panel together fill
    // g.Hc.
    const TRect fr(x, y0, x + g.F, y0 + g.Hc - FramePanel.Height());
    if (!frame->Bitmap32().Empty() && !fr.IsEmpty())
      Draw(ScaledThumbnail(*frame, fr.Width(), fr.Height()), Buffer, x, y0);
    else
      PaintPendingThumbnail(Buffer, fr);
    FrameRect(Buffer, TRect(fr.Left, fr.Top, fr.Right, fr.Bottom + 1), kLineColor);
    Draw(FramePanel, Buffer, x, fr.Bottom);

    // The star starts 12 pixels before the end of the panel's left piece, but never so far right
    // that it crosses the panel's middle. With a left piece of 40, a panel of 120 and a star of 16
    // the choice is between x + 28 and x + 44, and x + 28 wins.
    const int sx = std::min(x + FFramePanL.Width() - 12, x + FramePanel.Width() / 2 - FStarOn.Width());
    const int sy = fr.Bottom + (FramePanel.Height() - FStarNormal.Height()) / 2;
    const TRect sr(sx, sy, sx + FStarNormal.Width(), sy + FStarNormal.Height());
    Draw(ButtonPicture(frame->StarEnabled, InRect(hover, sr), FParent->ClickStar(),
                       {&FStarNormal, &FStarNormalMove, &FStarNormalDown, &FStarOn, &FStarOnMove, &FStarOnDown}),
         Buffer, sx, sy);

    const int tx = sx + FStarNormal.Width() + 1;
    const int ty = fr.Bottom + (FramePanel.Height() - FTextOn.Height()) / 2;
    const TRect tr(tx, ty, tx + FTextOn.Width(), ty + FTextOn.Height());
    Draw(ButtonPicture(frame->TextEnabled, InRect(hover, tr), FParent->ClickText(),
                       {&FTextNormal, &FTextNormalMove, &FTextNormalDown, &FTextOn, &FTextOnMove, &FTextOnDown}),
         Buffer, tx, ty);

    // The duration is centred in what remains to the right of the text button, starting no earlier
    // than 12 pixels into the panel's right piece. The number gets the space left of the star in
    // the same way.
    TRect dr(tx + FTextNormal.Width(), fr.Bottom, fr.Right, fr.Bottom + FramePanel.Height());
    dr.Left = std::max(dr.Left, fr.Right - FFramePanR.Width() + 12);
    DrawText(Buffer, FormatStoryBoardDuration(frame->Duration(), point), dr, false, clWhite32);
    const TRect nr(fr.Left, fr.Bottom, sx, fr.Bottom + FramePanel.Height());
    DrawText(Buffer, QString::number(i + 1), nr, true, Color32FromColor(kNumberColor));

    // Drag marks.
    if (FMovingMode != TMovingMode::mmNone && FMovingPos.Y >= 0 && FMovingPos.Y <= g.H) {
      const int px = FMovingPos.X, top2 = FParent->StoryBoardTop() / 2;
      if (FMovingMode == TMovingMode::mmFrameFromComponent || FMovingMode == TMovingMode::mmFrame) {
        // The mark shows the gap the frames would go into, split at the middle of the cell as in
        // GetDropIndex. With m = 100 and g.W = 200, a pointer at 150 marks the gap at 100 and one
        // at 250 the gap at 300. Keep the two methods in step, or the drop lands elsewhere than
        // shown.
        const bool before = m <= px && px <= m + g.W / 2;
        const bool after = m + g.W / 2 < px && px <= m + g.W;
        const int at = before ? m : m + g.W;
        if (before || after)
          FillRect(Buffer, TRect(at + g.L / 2 - 2, y0 - top2, at + g.L / 2, y0 + g.Hc + top2), kDragMark);
      } else if (FMovingMode == TMovingMode::mmEffect && m <= px && px < m + g.W) {
        const TRect mark(er.Left - o, er.Top - o, er.Right + o, er.Bottom + FEffectPanL.Height() + o);
        FrameRect(Buffer, mark, kDragMark);
        FrameRect(Buffer, TRect(mark.Left - 1, mark.Top - 1, mark.Right + 1, mark.Bottom + 1), kDragMark);
      }
    }

    TFrameImageInfo& rec = records[size_t(i - first)];
    rec.Index = i;
    rec.FrameRect = fr;
    rec.FrameIndexRect = nr;
    rec.FrameTimeRect = dr;
    rec.FrameStarButtonRect = sr;
    rec.FrameTextButtonRect = tr;
    rec.EffectRect = er;
    rec.EffectTimeRect = etr;
    m += g.W;
  }

  // Cleared in every paint, so that an old rectangle does not stay behind once the end of the show
  // is scrolled out of view.
  FParent->SetAddFrameRect(TRect(-1, -1, -1, -1));
  if (last >= frames.Count() - 1) {
    // The placeholders reuse the composed pictures at a lower alpha. Without the reset, the real
    // cells of the next paint would come out faint too.
    TMasterAlphaScope restore{&EffectNormal, &FrameNormal};
    // Draws g.S + 1 placeholders, the same number HitTestCell accepts as the hint area. The first
    // is stronger, at 140 against 40, and is the one that carries the hint picture and the add
    // rectangle.
    for (int k = 0; k <= g.S; ++k) {
      const int x = m + g.L;
      const TRect er = effectRect(x);
      EffectNormal.MasterAlpha = 40;
      Draw(EffectNormal, Buffer, er.Left - halfO, er.Top - halfO);
      FrameNormal.MasterAlpha = k == 0 ? 140 : 40;
      Draw(FrameNormal, Buffer, x - o, y0 - o);
      if (k == 0 && !FHintBitmap.Empty()) {
        const TRect add(x, y0, x + g.F, y0 + g.Hc);
        FParent->SetAddFrameRect(add);
        Draw(FHintBitmap, Buffer, add.Left + (add.Width() - FHintBitmap.Width()) / 2,
             add.Top + (add.Height() - FHintBitmap.Height()) / 2);
      }
      m += g.W;
    }
  }

  // The layout goes first, because the painting reads the PaintX, PaintW and IsFullShow it stores
  // in the tracks.
  LayoutMusicTracks();
  PaintMusicBar(y0 + g.Hc + FParent->StoryboardMusicBorder(), Buffer);
}

void TStoryBoardBlock::PaintPendingThumbnail(TBitmap32& Buffer, const TRect& R) {
  if (R.IsEmpty()) return;
  // A picture frame in grey: the cell is there, its thumbnail is still being made.
  FillRect(Buffer, R, kPendingThumbnail);
  // The mark leaves a quarter free on each side: an 80 x 60 cell gets one of 40 x 30, starting at
  // 20, 15. The second outline, one pixel further in, makes the line two pixels thick.
  const int dx = R.Width() / 4, dy = R.Height() / 4;
  const TRect inner(R.Left + dx, R.Top + dy, R.Right - dx, R.Bottom - dy);
  if (inner.IsEmpty()) return;
  FrameRect(Buffer, inner, kPendingThumbnailMark);
  FrameRect(Buffer, TRect(inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1), kPendingThumbnailMark);
}

const TBitmap32& TStoryBoardBlock::ScaledThumbnail(const TFrame& Frame, int Width, int Height) {
  // The cache is keyed by the frame's address, and an entry is redone when the frame's stamp or
  // the wanted size differs; a new entry is empty and so fails the size test. The returned
  // reference points into the cache, so use it before the cache is next cleared.
  TScaledThumbnail& cached = FThumbnails[&Frame];
  if (cached.Stamp != Frame.BitmapStamp() || cached.Picture.Width() != Width || cached.Picture.Height() != Height) {
    const TBitmap32& source = Frame.Bitmap32();
    cached.Stamp = Frame.BitmapStamp();
    Resample(source, cached.Picture, Width, Height, source.Resampler);
    // The blending settings are copied along with the pixels, so that the scaled copy draws as the
    // original would.
    cached.Picture.DrawMode = source.DrawMode;
    cached.Picture.CombineMode = source.CombineMode;
    cached.Picture.MasterAlpha = source.MasterAlpha;
  }
  return cached.Picture;
}

// Draws the picture part of a cell into a bitmap of its own for the drag ghost, with no transition
// and no hover looks. The bitmap has the size of FrameSelect, so the cell starts at g.O, g.O. The
// buttons are placed by the same sums as in Paint. For an index without a frame Target is left
// untouched.
void TStoryBoardBlock::RenderFrameCell(int Index, TBitmap32& Target) {
  const TFrame* frame = FParent->FrameList().GetFrame(Index);
  if (!frame) return;
  const TStoryBoardGeometry g = Geometry();
  const int o = g.O;
  Target.SetSize(FrameSelect.Width(), FrameSelect.Height());
  Target.Clear(kGhostBackground);
  Draw(frame->Select() && !frame->SelectEffect() ? FrameSelect : FrameNormal, Target, 0, 0);
  const TRect fr(o, o, o + g.F, o + g.Hc - FramePanel.Height());
  Stretch(frame->Bitmap32(), Target, fr);
  FrameRect(Target, TRect(fr.Left, fr.Top, fr.Right, fr.Bottom + 1), kLineColor);
  Draw(FramePanel, Target, o, fr.Bottom);
  const int sx = std::min(o + FFramePanL.Width() - 12, o + FramePanel.Width() / 2 - FStarOn.Width());
  const int sy = fr.Bottom + (FramePanel.Height() - FStarOn.Height()) / 2;
  Draw(frame->StarEnabled ? FStarOn : FStarNormal, Target, sx, sy);
  const int tx = sx + FStarOn.Width() + 1;
  const int ty = fr.Bottom + (FramePanel.Height() - FTextOn.Height()) / 2;
  Draw(frame->TextEnabled ? FTextOn : FTextNormal, Target, tx, ty);
  TRect dr(tx + FTextNormal.Width(), fr.Bottom, fr.Right, fr.Bottom + FramePanel.Height());
  dr.Left = std::max(dr.Left, fr.Right - FFramePanR.Width() + 12);
  DrawText(Target, FormatStoryBoardDuration(frame->Duration(), QLatin1Char('.')), dr, false, clWhite32);
  DrawText(Target, QString::number(Index + 1), TRect(fr.Left, fr.Bottom, sx, fr.Bottom + FramePanel.Height()), true,
           clWhite32);
}

// Music strip --------------------------------------------------------------------------------

void TStoryBoardBlock::LayoutMusicTracks() {
  // Spreads the tracks over the show. The show is a chain of parts, each frame's picture and then
  // its transition, with a fixed width for each kind whatever its duration. A track takes parts
  // until its played length is used up; a part it ends inside is divided in proportion to time,
  // and the rest is carried to the next track. Without frames the tracks keep their earlier
  // places.
  const TFrameList& frames = FParent->FrameList();
  TTrackList& tracks = FParent->TrackList();
  const int count = frames.Count();
  if (count == 0) return;
  const TStoryBoardGeometry g = Geometry();
  // The two widths add up to exactly g.W, so music over a whole frame spans one cell and the strip
  // stays in line with the pictures above. Change one only together with the other.
  const float framePx = float(g.W + 2 * g.O - g.E - 2 * g.L);
  const float effectPx = float(g.E + 2 * g.L - 2 * g.O);
  // These run on from track to track: i is the frame in progress, pictureNext tells which of its
  // parts comes next, and carry with carryPx is the unused time and width of a part the last track
  // ended in.
  int i = 0;
  bool pictureNext = true;
  int64_t carry = 0;
  float carryPx = 0;
  bool carryIsTransition = false;
  float x = float(-g.O);
  for (int k = 0; k < tracks.Count(); ++k) {
    TMusicTrack* track = tracks.GetTrack(k);
    const int64_t len = track->PlayedLength();
    float wt = 0;
    int64_t t = 0;
    // One part of the show: its width and duration. True when the track ends in it.
    auto takePart = [&](float px, int64_t d, bool transition) {
      const int64_t next = t + d;
      if (next == len) {
        wt += px;
        t = next;
        // The caller breaks out when the track ends, past the loop's own ++i, so a transition that
        // is used up exactly has to move on to the next frame here. A transition cut in the middle
        // does not: its frame stays current until the carry is gone.
        if (transition) ++i;
        return true;
      }
      if (next > len) {
        // With a picture 180 wide lasting 4000, a track of 3000 gets 135 here and leaves a carry
        // of 1000, worth 45. The division is sound because d is above zero whenever t + d passes a
        // length that t had not passed.
        wt += float(px * (long double)(len - t) / (long double)d);
        carry = next - len;
        carryPx = float(px * (long double)carry / (long double)d);
        carryIsTransition = transition;
        t = next;
        return true;
      }
      wt += px;
      t = next;
      return false;
    };
    bool ended = false;
    while (i < count && !ended) {
      // The rest of the last track's part comes before any new part. With that carry of 1000 and
      // 45 pixels, a track of only 400 takes 18 and passes on 600 with 27, so one long part can
      // stretch over several short tracks.
      if (carry > 0) {
        t += carry;
        if (t == len) {
          wt += carryPx;
          carry = 0;
          if (carryIsTransition) ++i;
          ended = true;
        } else if (t > len) {
          const int64_t before = t - carry;
          wt += float(carryPx * (long double)(len - before) / (long double)carry);
          carryPx = float(carryPx * (long double)(t - len) / (long double)carry);
          carry = t - len;
          ended = true;
        } else {
          wt += carryPx;
          carry = 0;
          if (carryIsTransition) ++i;
        }
        if (ended) break;
      }
      // The test of i is repeated because finishing a carried transition may have moved past the
      // last frame. After a carried picture pictureNext is false, so this step is skipped and that
      // frame's transition follows.
      if (pictureNext && i < count) {
        pictureNext = false;
        if (takePart(framePx, frames.GetFrame(i)->Duration(), false)) break;
      }
      if (!pictureNext && i < count) {
        pictureNext = true;
        if (takePart(effectPx, frames.GetFrame(i)->EffectDuration(), true)) break;
      }
      ++i;
    }
    // PaintX does not include the scroll position; readers add g.A1 and subtract g.P. IsFullShow
    // is false when the frames ran out before the track did, and tracks after that point get zero
    // width.
    track->PaintX = x;
    track->PaintW = wt;
    track->IsFullShow = t >= len;
    x += wt;
  }
}

void TStoryBoardBlock::PaintMusicBar(int Y, TBitmap32& Buffer) {
  if (!FMusicBarVisible) return;
  // Set again below only when the button is drawn, so in the other cases no point hits it. Three
  // cases follow: an empty strip with the hint, tracks that all lie left of the view, and tracks
  // to draw.
  FTrackAddButtonRect = TRect(-1, -1, -1, -1);
  const TStoryBoardGeometry g = Geometry();
  TTrackList& tracks = FParent->TrackList();
  const bool haveFrames = FParent->FrameList().Count() > 0;
  const int size = FParent->StoryboardMusicSize();
  const TPoint pointer = FParent->PointerPos();
  const bool pointerInBand = pointer.Y >= Y && pointer.Y <= Y + size;
  auto rowTop = [&](const TBitmap32& middle) { return Y + (size - middle.Height()) / 2; };
  TMasterAlphaScope restore{&FTrackLeft, &FTrackCenter, &FTrackRight, &FTrackEnd1, &FTrackEnd2};

  // Finds the first track whose right end is past the scroll position. With g.A1 = 30 and g.P =
  // 500, a track ending at 396 is skipped (426) and the next, ending at 696, is taken (726).
  int firstVisible = -1;
  for (int k = 0; k < tracks.Count() && firstVisible < 0; ++k) {
    const TMusicTrack* t = tracks.GetTrack(k);
    if (g.A1 + t->PaintX + t->PaintW > g.P) firstVisible = k;
  }

  // Fills the strip from left to the right edge with faint pieces. withEnd1 puts a closing piece
  // first, for a track that the show cuts short. The alphas are put back at once, because the same
  // bitmaps are drawn at full strength elsewhere.
  auto remainder = [&](int left, bool withEnd1) {
    for (TBitmap32* b : {&FTrackCenter, &FTrackEnd1, &FTrackEnd2}) b->MasterAlpha = 80;
    const int top = rowTop(FTrackCenter);
    int from = left;
    if (withEnd1) {
      Draw(FTrackEnd1, Buffer, from, top);
      from += FTrackEnd1.Width();
    }
    Stretch(FTrackCenter, Buffer, TRect(from, top, g.C - FTrackEnd2.Width(), top + FTrackCenter.Height()));
    Draw(FTrackEnd2, Buffer, g.C - FTrackEnd2.Width(), top);
    for (TBitmap32* b : {&FTrackCenter, &FTrackEnd1, &FTrackEnd2}) b->MasterAlpha = 255;
  };

  if (firstVisible < 0 || !haveFrames) {
    if (tracks.Count() == 0 || !haveFrames) {
      // Unlike the tracks, the empty row does not scroll: it spans the space between the arrows
      // and reaches 4 pixels into the width of each.
      const int left = FParent->ArrowLeft1().Width() - 4;
      const int right = g.C - (FParent->ArrowRight1().Width() - 4);
      const bool lit =
          haveFrames && FMovingMode == TMovingMode::mmNone && pointerInBand && pointer.X >= left && pointer.X <= right;
      if (lit) {
        DrawRow(Buffer, FTrackLeftMove, FTrackCenterMove, FTrackRightMove, left, right, rowTop(FTrackCenterMove));
      } else {
        for (TBitmap32* b : {&FTrackLeft, &FTrackCenter, &FTrackRight}) b->MasterAlpha = 80;
        DrawRow(Buffer, FTrackLeft, FTrackCenter, FTrackRight, left, right, rowTop(FTrackCenter));
        for (TBitmap32* b : {&FTrackLeft, &FTrackCenter, &FTrackRight}) b->MasterAlpha = 255;
      }
      const QString hint = FParent->HintMusic();
      if (!hint.isEmpty() && haveFrames) {
        QFont font = FParent->CellFont();
        const QFontMetrics fm(font);
        const int tw = fm.horizontalAdvance(hint), th = fm.height();
        const int tx = left + (right - left - tw) / 2, ty = Y + (size - th) / 2;
        QImage view = Buffer.View();
        QPainter p(&view);
        p.setClipRect(QRect(left, Y, right - left, size));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(tx, ty + fm.ascent(), hint);
        // The painter is ended before the icon is drawn straight into the same buffer, so the two
        // do not work on its pixels at once.
        p.end();
        Draw(FTracksIcon, Buffer, tx - 8 - FTracksIcon.Width(), Y + (size - FTracksIcon.Height()) / 2);
      }
    } else {
      remainder(0, false);
    }
    return;
  }

  QFont labelFont(gfx::ResolveFontFamily(QStringLiteral("Arial")));
  labelFont.setBold(true);
  labelFont.setPointSize(9);
  const QFontMetrics fm(labelFont);
  // The position stays a fraction and is rounded only for drawing, so neighbours share an edge.
  // From 10.4 a track 50.3 wide ends at 61, and the next one starts at 61 too; rounding each width
  // would let gaps build up.
  float q = float(g.A1) + float(tracks.GetTrack(firstVisible)->PaintX) - float(g.P);
  int stoppedAt = tracks.Count() - 1;
  for (int k = firstVisible; k < tracks.Count(); ++k) {
    const TMusicTrack* t = tracks.GetTrack(k);
    const int left = Round(q), right = Round(q + t->PaintW);
    const bool hovered = FMovingMode == TMovingMode::mmNone && pointerInBand && pointer.X >= left && pointer.X <= right;
    const TBitmap32 *pl, *pc, *pr;
    QColor labelColor = Qt::white;
    if (t->Select()) {
      // Only the very first track gets the rounded-off left piece. A later one starts with the
      // middle piece, since the split piece at the end of the track before it already divides
      // them.
      pl = k == 0 ? &FTrackLeftDown : &FTrackCenterDown;
      pc = &FTrackCenterDown;
      pr = &FTrackSplitDown;
      labelColor = Qt::black;
    } else if (hovered) {
      pl = k == 0 ? &FTrackLeftMove : &FTrackCenterMove;
      pc = &FTrackCenterMove;
      pr = &FTrackSplitMove;
    } else {
      pl = k == 0 ? &FTrackLeft : &FTrackCenter;
      pc = &FTrackCenter;
      pr = &FTrackSplit;
    }
    const int top = rowTop(*pc);
    DrawRow(Buffer, *pl, *pc, *pr, left, right, top);

    const TMusicLabel label = LayoutMusicLabel(t->FileName, left, right, Buffer.Width(), q < 0, fm);
    {
      QImage view = Buffer.View();
      QPainter p(&view);
      p.setFont(labelFont);
      p.setPen(labelColor);
      p.drawText(label.X, top + (pc->Height() - fm.height()) / 2 + fm.ascent(), label.Text);
    }

    q += float(t->PaintW);
    stoppedAt = k;
    // Stops past the right edge of the buffer, or at a track the show does not hold in full, since
    // the frames are used up there and nothing after it has any width.
    if (!(q <= float(Buffer.Width()) && t->IsFullShow)) break;
  }

  if (q < float(Buffer.Width())) {
    const TMusicTrack* k = tracks.GetTrack(stoppedAt);
    const int left = Round(q);
    remainder(left, !k->IsFullShow);
    // There is still room in the view, so a track shown in full must be the last in the list, and
    // the button to add another stands right behind it. Behind a track cut short there is no show
    // left to fill, so no button appears.
    if (k->IsFullShow) {
      const int top = rowTop(FTrackCenter), bottom = top + FTrackCenter.Height();
      FTrackAddButtonRect =
          TRect(left, top + (FTrackCenter.Height() - FTrackAdd.Height()) / 2, left + FTrackAdd.Width(), bottom);
      const bool inside = InRect(pointer, FTrackAddButtonRect);
      const TBitmap32& pic = inside && FParent->MouseIsDown() ? FTrackAddDown : inside ? FTrackAddMove : FTrackAdd;
      Draw(pic, Buffer, FTrackAddButtonRect.Left, FTrackAddButtonRect.Top);
    }
  }
}

TMusicLabel LayoutMusicLabel(const QString& FileName, int Left, int Right, int BufferWidth, bool StartsLeftOfView,
                             const QFontMetrics& Metrics) {
  // Places a name in one of two ways. A bar with less than 80 pixels to spare gets it centred,
  // shortened with dots when needed; a longer bar gets it centred in the part that is in view, so
  // the name stays visible while a long track scrolls.
  TMusicLabel result;
  QString label = FileName.mid(LastPathSeparator(FileName) + 1);
  int lw = Metrics.horizontalAdvance(label);
  const int barRight = Right - 2;
  const int barWidth = barRight - Left;
  if (barWidth < lw + 80) {
    if (barWidth < lw + 4) {
      label += QStringLiteral("...");
      // Removes the character just before the dots until the text fits with 8 pixels to spare. The
      // limit of 5 leaves at least one character of the name, so in a very narrow bar the label
      // may still be too wide.
      while (label.size() >= 5 && barWidth - 8 < lw) {
        label.remove(label.size() - 4, 1);
        lw = Metrics.horizontalAdvance(label);
      }
      // Cut back to the name itself, then the dots once more.
      label = label.left(label.size() - 3).trimmed() + QStringLiteral("...");
      lw = Metrics.horizontalAdvance(label);
    }
    result.X = Left + (barWidth - lw) / 2;
  } else {
    // With Left = 0, Right = 300, a label of 100 and a buffer of 800 the area is 40 to 258 and the
    // label starts at 99.
    const int areaLeft = std::max(0, Left + 40), areaRight = std::min(barRight - 40, BufferWidth);
    result.X = areaLeft + std::max(0, (areaRight - areaLeft - lw) / 2);
    // When the bar is leaving on the left and too little of it remains, the label is tied to the
    // bar's end and slides out with it. For an area of 0 to 60 and a label of 100, X becomes -40.
    if (result.X >= areaRight - lw && StartsLeftOfView) result.X = areaRight - lw;
  }
  result.Text = label;
  result.Width = lw;
  return result;
}

// Hit tests and selection --------------------------------------------------------------------

TStoryBoardHit TStoryBoardBlock::HitTestCell(int X, int Y) const {
  // Tells which part of the storyboard lies under a point. Point is measured from the picture's
  // corner, which PlaceGhost later uses to keep the cell under the pointer as it was grabbed.
  TStoryBoardHit hit;
  const TStoryBoardGeometry g = Geometry();
  if (g.Top <= Y && Y <= g.H - g.B) {
    const int first = g.FirstVisible(), last = g.LastVisible();
    int h = g.CellLeft(first);
    for (int i = first; i <= last; ++i) {
      // Both ends count, so a point on the border of two cells belongs to the left one, which is
      // tested first.
      if (h <= X && X <= h + g.W) {
        hit.Mode = X > h + g.L + g.F ? TStoryBoardMouseMode::sbmEffect : TStoryBoardMouseMode::sbmImage;
        hit.Index = i;
        hit.Point = TPoint{X - h - g.L, Y - g.Top};
        return hit;
      }
      h += g.W;
    }
    if (last == g.FrameCount - 1 && h <= X && X <= h + (g.S + 1) * g.W) hit.Mode = TStoryBoardMouseMode::sbmHintFrame;
    return hit;
  }
  const int y = g.Top + g.Hc + FParent->StoryboardMusicBorder();
  if (FMusicBarVisible && y <= Y && Y <= y + FParent->StoryboardMusicSize()) {
    // The button lies inside the music band, so it has to be tested before the band itself.
    if (FTrackAddButtonRect.Contains(X, Y)) {
      hit.Mode = TStoryBoardMouseMode::sbmMusicAdd;
      return hit;
    }
    hit.Mode = TStoryBoardMouseMode::sbmMusic;
    // Undoes the shift used in painting (g.A1 + PaintX - g.P), so the point can be compared with
    // the tracks' stored places. A point behind the last track keeps the mode sbmMusic but gets no
    // index, which a double-click takes as a wish to add a track.
    const double at = X - g.A1 + g.P;
    const TTrackList& tracks = FParent->TrackList();
    for (int k = 0; k < tracks.Count(); ++k) {
      const TMusicTrack* t = tracks.GetTrack(k);
      if (t->PaintX <= at && at <= t->PaintX + t->PaintW) {
        hit.Index = k;
        break;
      }
    }
  }
  return hit;
}

int TStoryBoardBlock::GetDropIndex() const {
  // For a picture the result is a gap to insert at, for a transition the frame under the pointer.
  // With frame 3 starting at 100 and g.W = 200, x = 150 gives gap 3 and x = 250 gives gap 4. No
  // drag, or no match, gives -1.
  if (FMovingMode == TMovingMode::mmNone) return -1;
  const TStoryBoardGeometry g = Geometry();
  const int x = FMovingPos.X, first = g.FirstVisible(), last = g.LastVisible();
  int h = g.CellLeft(first);
  // Left of the first visible cell (the pointer held at the edge of a scrolled strip, over the
  // arrow) is before that cell, not before the first frame of the show.
  if (FMovingMode != TMovingMode::mmEffect && first <= last && x < h) return first;
  for (int i = first; i <= last; ++i) {
    if (FMovingMode == TMovingMode::mmEffect) {
      if (h <= x && x < h + g.W) return i;
    } else {
      if (h <= x && x <= h + g.W / 2) return i;
      // For the last visible cell everything further right counts as well, so a drop over the
      // placeholders goes behind it.
      if (h + g.W / 2 < x && (x <= h + g.W || i == last)) return i + 1;
    }
    h += g.W;
  }
  return -1;
}

void TStoryBoardBlock::DeselectFrames() {
  TFrameList& frames = FParent->FrameList();
  for (int i = 0; i < frames.Count(); ++i) frames.GetFrame(i)->SetSelect(false);
}

void TStoryBoardBlock::SelectRange(int From, int To, int Hit) {
  TFrameList& frames = FParent->FrameList();
  for (int i = From; i <= To; ++i) {
    TFrame* f = frames.GetFrame(i);
    if (!f) continue;
    // Each handler is taken off while its frame is selected, so one notification goes out at the
    // end, for the frame at Hit, when the whole range is already marked. The explicit null is
    // needed because a moved-from function object need not be empty.
    TStoryboardNotifyEvent handler = std::move(f->OnSelect);
    f->OnSelect = nullptr;
    f->SetSelect(true);
    f->OnSelect = std::move(handler);
  }
  if (TFrame* f = frames.GetFrame(Hit); f && f->OnSelect) f->OnSelect(f);
}

bool TStoryBoardBlock::SelectMusic(int Index) {
  TTrackList& tracks = FParent->TrackList();
  if (tracks.Count() == 0) return false;
  Index = std::clamp(Index, 0, tracks.Count() - 1);
  DeselectFrames();
  tracks.GetTrack(Index)->SetSelect(true);
  // The stored places may be older than the latest change to the tracks or frames, so they are
  // worked out again before scrolling by them.
  LayoutMusicTracks();
  const TStoryBoardGeometry g = Geometry();
  const TMusicTrack* t = tracks.GetTrack(Index);
  // Limiting the width to g.C keeps a track longer than the view from being scrolled to its far
  // end, which would hide its start.
  const int x0 = Round(t->PaintX), wv = std::min(g.C, Round(t->PaintW));
  const int a = FParent->ArrowLeft1().Width() + FParent->ArrowRight1().Width();
  if (g.P + g.C < x0 + wv + a)
    FParent->SetScrollPosition(x0 + wv + a - g.C);
  else if (x0 < g.P)
    FParent->SetScrollPosition(x0);
  return true;
}

void TStoryBoardBlock::MoveToFrame(int Index) {
  const int count = FParent->FrameList().Count();
  if (Index < 0 || Index >= count) return;
  // The last frame goes to the end of the scroll range and not just far enough to show its own
  // cell.
  if (Index == count - 1) {
    FParent->SetScrollPosition(FParent->ScrollBar()->Max());
    return;
  }
  const TStoryBoardGeometry g = Geometry();
  const int a = FParent->ArrowLeft1().Width() + FParent->ArrowRight1().Width();
  // Scrolls only when the cell is not wholly in view. With g.W = 200, g.C = 800, arrows of 60
  // together and position 0, frame 2 needs 660 and stays; frame 4 needs 1060, so the position
  // becomes 260.
  if (g.P + g.C < Index * g.W + g.W + a)
    FParent->SetScrollPosition(Index * g.W + g.W + a - g.C);
  else if (Index * g.W < g.P)
    FParent->SetScrollPosition(Index * g.W);
}

// Mouse ------------------------------------------------------------------------------------

void TStoryBoardBlock::TracksMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TStoryBoardHit hit = HitTestCell(X, Y);
  if (TMusicTrack* t = FParent->TrackList().GetTrack(hit.Index)) t->SetSelect(true);
  if (Button == TMouseButton::mbLeft && (Shift & ssDouble)) {
    if (hit.Index < 0) {
      if (FParent->OnAddTrackClick) FParent->OnAddTrackClick(FParent);
    } else if (FParent->OnTracksDblClick) {
      FParent->OnTracksDblClick(FParent);
    }
  }
}

void TStoryBoardBlock::TracksMouseUp(TMouseButton, TShiftState Shift, int X, int Y) {
  // A click on the button needs both the press (kept in FMouseMode) and the release on it. A
  // release marked as a double-click is passed over, because its press has already raised the
  // event.
  if (FMouseMode == TStoryBoardMouseMode::sbmMusicAdd && !(Shift & ssDouble) && FTrackAddButtonRect.Contains(X, Y) &&
      FParent->OnAddTrackClick)
    FParent->OnAddTrackClick(FParent);
}

void TStoryBoardBlock::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A new press ends any drag still running before the fields describing the press are
  // overwritten.
  SetMovingMode(TMovingMode::mmNone);
  FMouseDown = TPoint{X, Y};
  const TStoryBoardHit hit = HitTestCell(X, Y);
  // These fields are kept for the rest of the gesture: MouseMove starts a drag only from a picture
  // or a transition, and MouseUp moves or narrows the selection by the index.
  FMovingPoint = hit.Point;
  FMouseMode = hit.Mode;
  FMouseIndex = hit.Index;
  if (FMouseMode == TStoryBoardMouseMode::sbmMusic || FMouseMode == TStoryBoardMouseMode::sbmMusicAdd) {
    DeselectFrames();
    TracksMouseDown(Button, Shift, X, Y);
    // Forgetting the last frame makes a later Shift click start a new range instead of reaching
    // back to a frame chosen before the music.
    FMouseFrameLast = -1;
    return;
  }
  FParent->DeselectTracks();
  TFrameList& frames = FParent->FrameList();
  const bool cell = FMouseIndex != -1 && FMouseMode != TStoryBoardMouseMode::sbmHintFrame;
  if (Shift & ssDouble) {
    if (cell && Button == TMouseButton::mbLeft) {
      // Cleared before the handler runs, so that mouse moves arriving during it or after it do not
      // begin a drag.
      FMouseMode = TStoryBoardMouseMode::sbmNone;
      if (FParent->OnDblClickFrame) FParent->OnDblClickFrame(FParent, FMouseIndex);
    } else if (FMouseIndex == -1 && FMouseMode == TStoryBoardMouseMode::sbmHintFrame &&
               Button == TMouseButton::mbLeft) {
      FMouseMode = TStoryBoardMouseMode::sbmNone;
      if (FParent->OnDblClickHintFrame) FParent->OnDblClickHintFrame(FParent);
    }
    return;
  }
  const bool shift = Shift & ssShift, ctrl = Shift & ssCtrl;
  if (!cell && FMouseMode == TStoryBoardMouseMode::sbmNone && !shift && !ctrl) {
    DeselectFrames();
    FMouseFrameLast = -1;
  } else if (cell && shift) {
    DeselectFrames();
    // The range runs from the anchor, which a Shift click does not move. With the anchor at 2,
    // Shift and frame 5 select 2 to 5, and then Shift and frame 0 select 0 to 2.
    if (FMouseFrameLast == -1) FMouseFrameLast = FMouseIndex;
    SelectRange(std::min(FMouseFrameLast, FMouseIndex), std::max(FMouseFrameLast, FMouseIndex), FMouseIndex);
  } else if (cell && ctrl) {
    TFrame* f = frames.GetFrame(FMouseIndex);
    f->SetSelect(!f->Select());
    FMouseFrameLast = FMouseIndex;
  } else if (cell) {
    TFrame* f = frames.GetFrame(FMouseIndex);
    // Pressing a frame that is already selected keeps the group, since it may be the start of
    // dragging all of it. If no drag follows, MouseUp drops the others.
    if (!f->Select()) DeselectFrames();
    if (FMouseMode == TStoryBoardMouseMode::sbmEffect)
      f->SetSelectEffect(true);
    else
      f->SetSelect(true);
    FMouseFrameLast = FMouseIndex;
  }
}

void TStoryBoardBlock::MouseMove(TShiftState, int X, int Y) {
  if (FMouseMode != TStoryBoardMouseMode::sbmImage && FMouseMode != TStoryBoardMouseMode::sbmEffect) return;
  // A drag begins once the pointer is 4 pixels away in either direction, so a slightly shaky click
  // stays a click. The test no longer applies once the drag runs, even back at the starting point.
  if (FMovingMode == TMovingMode::mmNone && std::abs(X - FMouseDown.X) < 4 && std::abs(Y - FMouseDown.Y) < 4) return;
  if (FParent->MouseButton() != TMouseButton::mbLeft) return;
  // X is held within the strip so that the drop mark stays on a cell at the edges, but Y is not:
  // MouseUp and Paint tell from it that the pointer has left the strip. The ghost follows the true
  // position.
  FMovingPos = TPoint{std::clamp(X, 0, FParent->width()), Y};
  FGhostPointer = TPoint{X, Y};
  // Needed here for every move after the first, because SetMovingMode returns at once while the
  // mode stays the same. On the first move SetMovingMode places the ghost itself.
  PlaceGhost();
  SetMovingMode(TMovingMode::mmFrameFromComponent);
}

void TStoryBoardBlock::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FMouseMode == TStoryBoardMouseMode::sbmMusic || FMouseMode == TStoryBoardMouseMode::sbmMusicAdd) {
    TracksMouseUp(Button, Shift, X, Y);
    return;
  }
  TFrameList& frames = FParent->FrameList();
  const bool dragging = FMovingMode != TMovingMode::mmNone;
  // A plain click that did not become a drag leaves just the clicked frame selected, which
  // completes what MouseDown put off for a group.
  if (FMouseIndex != -1 && Button == TMouseButton::mbLeft && !(Shift & (ssCtrl | ssShift)) && !dragging) {
    for (int i = 0; i < frames.Count(); ++i)
      if (i != FMouseIndex) frames.GetFrame(i)->SetSelect(false);
  }
  if (FMouseIndex != -1 && dragging) {
    if (FMovingPos.Y >= 0 && FMovingPos.Y <= FParent->height()) {
      const int raw = GetDropIndex();
      int d = raw;
      // The gap is counted with the dragged frame still in place, so moving it to the right costs
      // one. Frame 2 dropped into gap 5 ends at index 4, while frame 5 dropped into gap 2 ends at
      // 2. MoveSelection is given the uncorrected gap.
      if (FMouseIndex < d) --d;
      d = std::max(std::min(d, frames.Count() - 1), 0);
      FParent->SetFrameIndex(d);
      FMouseFrameLast = d;
      FParent->MoveSelection(FMouseIndex, std::max(raw, 0));
      // Set once more, so that the current frame is d whatever MoveSelection did to it.
      FParent->SetFrameIndex(d);
      if (FParent->OnMoveFrames) {
        FParent->OnMoveFrames(FParent, FMouseIndex, true);
        if (gMovingForm) gMovingForm->hide();
      }
    } else if (FParent->OnMoveFrames) {
      if (gMovingForm) gMovingForm->hide();
      // A release above or below the strip moves nothing here; the handler is told so by false.
      FParent->OnMoveFrames(FParent, FMouseIndex, false);
    }
  }
  // Comes last because GetDropIndex and the tests above need the mode and position of the drag
  // that is ending.
  SetMovingMode(TMovingMode::mmNone);
  FMouseIndex = -1;
  FMouseMode = TStoryBoardMouseMode::sbmNone;
}

void TStoryBoardBlock::PlaceGhost() {
  if (!gMovingForm || !gMovingForm->parentWidget()) return;
  // In the main window's coordinates, the press point of the cell 4 pixels up and left of the
  // pointer.
  const QPoint at = FParent->mapTo(gMovingForm->parentWidget(), QPoint(FGhostPointer.X, FGhostPointer.Y));
  // With the pointer at 500, 300 and a cell grabbed at 40, 30 the ghost goes to 456, 266.
  gMovingForm->move(at.x() - FMovingPoint.X - 4, at.y() - FMovingPoint.Y - 4);
}

void TStoryBoardBlock::SetMovingMode(TMovingMode Mode) {
  // Thanks to this the cursor is pushed and the ghost rendered once per drag, not at each mouse
  // move.
  if (Mode == FMovingMode) return;
  // One override cursor for the whole drag, restored when it ends.
  if (FMovingMode == TMovingMode::mmNone)
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
  else if (Mode == TMovingMode::mmNone)
    QApplication::restoreOverrideCursor();
  FMovingMode = Mode;
  // The parent's timer is started with the drag and stopped when it ends.
  FParent->SetTimerTag(1);
  if (Mode != TMovingMode::mmNone)
    FParent->TimerHelper().start();
  else
    FParent->TimerHelper().stop();
  if (!gMovingForm) gMovingForm = new TFormTimeLineMoving(FParent->window());
  // The ghost is filled when a drag starts and emptied when it ends while still showing. If
  // MouseUp has already hidden it, this is skipped and the old picture stays in it until the next
  // drag replaces it.
  if (Mode == TMovingMode::mmFrameFromComponent || (Mode == TMovingMode::mmNone && !gMovingForm->isHidden())) {
    if (Mode == TMovingMode::mmFrameFromComponent)
      RenderFrameCell(FMouseIndex, gMovingForm->Image32());
    else
      gMovingForm->Image32().SetSize(0, 0);
    gMovingForm->Changed();
    gMovingForm->resize(gMovingForm->Image32().Width(), gMovingForm->Image32().Height());
    gMovingForm->SetParentForm(QApplication::activeWindow());
    if (Mode == TMovingMode::mmFrameFromComponent) {
      PlaceGhost();  // made just now: it stands under the pointer from the first move
      gMovingForm->show();
      gMovingForm->raise();
    } else {
      gMovingForm->hide();
    }
  }
}
