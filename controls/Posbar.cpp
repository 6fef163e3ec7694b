/*
 * Draws a position bar, horizontal or vertical, with an optional cut range marked by two pictures,
 * and lets the mouse drag the position or either cut end. Painting and mouse handling share
 * BarOffset and BarLength, so pixels and values refer to the same track. Paint also stores the
 * corners of the cut markers, and a press is tested against those, that is, against what was last
 * drawn. MouseDown chooses what is dragged in FMoving, DragTo turns the pointer into a value and
 * passes it to the ordinary setters, which enforce the limits, and MouseUp clears FMoving.
 */
#include "controls/Posbar.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Ratios of 64-bit values are worked in long double, so millisecond positions of long tracks
// keep every unit; halves go to even as everywhere else.
int64_t RoundLong(long double v) {
  // NaN fails both comparisons below and would reach the integer conversion, which is undefined
  // for it.
  if (std::isnan(v)) return 0;
  v = std::nearbyintl(v);
  // Values out of range saturate before the conversion. The test is >= because the largest int64_t
  // may itself round up when held as a long double.
  if (v >= static_cast<long double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (v <= static_cast<long double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}

// QColor::fromRgb ignores alpha, so these colours are opaque.
QColor QtColor(TColor c) { return QColor::fromRgb(Color32FromColor(c).argb); }

// The window-style rectangle: filled with the brush, its outline of one pixel in the pen,
// right and bottom exclusive.
void FramedRect(QPainter& p, int64_t l, int64_t t, int64_t r, int64_t b, TColor brush, TColor pen) {
  // An empty or inverted rectangle draws nothing. QRect::bottom() is top + height - 1, so for t =
  // 5 and b = 15 the lower edge lies on row 14, inside the exclusive bound.
  if (r <= l || b <= t) return;
  const QRect rc(int(l), int(t), int(r - l), int(b - t));
  p.fillRect(rc, QtColor(brush));
  const QColor edge = QtColor(pen);
  p.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), edge);
  p.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), edge);
  p.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), edge);
  p.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), edge);
}

void Fill(QPainter& p, int64_t l, int64_t t, int64_t r, int64_t b, TColor c) {
  if (r <= l || b <= t) return;
  p.fillRect(QRect(int(l), int(t), int(r - l), int(b - t)), QtColor(c));
}

}  // namespace

TPosbar::TPosbar(QWidget* parent) : TGraphicControl(parent) { resize(150, 24); }

// ---- values

void TPosbar::SetMin(int64_t v) {
  if (v == FMin) return;
  FMin = v;
  if (FPosition < FMin) FPosition = FMin;
  RangeChanged();
  update();
}

void TPosbar::SetMax(int64_t v) {
  if (v == FMax) return;
  FMax = v;
  if (FPosition > FMax) FPosition = FMax;
  RangeChanged();
  update();
}

// A new range re-limits the minimum cut size and brings both cut ends inside it, so a short
// track can no longer leave CutBegin below Min or CutEnd above Max.
void TPosbar::RangeChanged() {
  // An inverted range counts as empty. The minimum cut size is lowered for good: widening the
  // range later does not bring the old value back.
  const int64_t span = FMax > FMin ? FMax - FMin : 0;
  if (FMinCutSize > span) FMinCutSize = span;
  // With Min 0, a cut of 800 to 900 and a minimum size of 100, lowering Max to 500 first pulls the
  // end to 500, then the beginning to 400.
  ApplyCutEnd(FCutEnd);
  ApplyCutBegin(FCutBegin);
  ApplyCutEnd(FCutEnd);  // a beginning raised to Min takes the end along
}

// Raises no event; the OnChangePos callbacks come from the mouse methods.
void TPosbar::SetPosition(int64_t v) {
  if (v == FPosition) return;
  FPosition = v;
  if (FPosition > FMax) FPosition = FMax;
  if (FPosition < FMin) FPosition = FMin;
  update();
}

void TPosbar::SetBackColor(TColor v) { SetProperty(FBackColor, v); }
void TPosbar::SetForeColor(TColor v) { SetProperty(FForeColor, v); }
void TPosbar::SetBorderColor(TColor v) { SetProperty(FBorderColor, v); }
void TPosbar::SetCutMode(bool v) { SetProperty(FCutMode, v); }
void TPosbar::SetBarVisible(bool v) { SetProperty(FBarVisible, v); }
void TPosbar::SetVerticalOrientation(bool v) { SetProperty(FVertical, v); }
void TPosbar::SetStyle(TPosBarStyle v) { SetProperty(FStyle, v); }

void TPosbar::SetSize(int32_t v) {
  if (v == FSize) return;
  // At 3 pixels the two outlines of the gauge still leave one pixel of fill between them. The
  // control grows to fit a thicker track but is not shrunk for a thinner one.
  FSize = std::max(v, 3);
  if (height() < FSize) resize(width(), FSize);
  update();
}

void TPosbar::SetThumbImage(const TBitmap32& v) {
  FThumbImage = v;
  // The height follows the thumb picture both up and down; an empty picture leaves it alone.
  if (!FThumbImage.Empty()) resize(width(), FThumbImage.Height());
  update();
}

void TPosbar::SetBgImage(const TBitmap32& v) {
  FBgImage = v;
  if (height() < FBgImage.Height()) resize(width(), FBgImage.Height());
  SetSize(FBgImage.Height());
  // SetSize returns early when the thickness is unchanged, so the new picture needs its own
  // repaint.
  update();
}

void TPosbar::SetCutLeftImage(const TBitmap32& v) {
  FCutLeftImage = v;
  update();
}
void TPosbar::SetCutRightImage(const TBitmap32& v) {
  FCutRightImage = v;
  update();
}

// During a drag MouseMove and MouseUp repaint after DragTo, so the cut setters need not.
void TPosbar::RepaintUnlessDragging() {
  if (FMoving == TMovingState::msNone) update();
}

// Limits the beginning to the track, then to the current end, then by the minimum size. With End
// 500 and a minimum of 100, a request for 450 becomes 400. The end itself does not move.
void TPosbar::ApplyCutBegin(int64_t v) {
  if (v <= FMin) v = FMin;
  if (v >= FMax) v = FMax;
  if (v >= FCutEnd) v = FCutEnd;
  FCutBegin = v;
  if (FCutBegin > FCutEnd - FMinCutSize) FCutBegin = FCutEnd - FMinCutSize;
  if (FCutBegin < FMin) FCutBegin = FMin;  // the minimum size never pushes it off the track
}

// The mirror of ApplyCutBegin, measured from the current beginning. If too little track is left,
// Max wins and the range stays shorter than the minimum, so RangeChanged and SetMinCutSize apply
// the beginning afterwards.
void TPosbar::ApplyCutEnd(int64_t v) {
  if (v >= FMax) v = FMax;
  if (v <= FMin) v = FMin;
  if (v <= FCutBegin) v = FCutBegin;
  FCutEnd = v;
  if (FCutEnd < FCutBegin + FMinCutSize) FCutEnd = FCutBegin + FMinCutSize;
  if (FCutEnd > FMax) FCutEnd = FMax;
}

void TPosbar::SetCutBegin(int64_t v) {
  if (v == FCutBegin) return;
  ApplyCutBegin(v);
  RepaintUnlessDragging();
}

void TPosbar::SetCutEnd(int64_t v) {
  if (v == FCutEnd) return;
  ApplyCutEnd(v);
  RepaintUnlessDragging();
}

void TPosbar::SetMinCutSize(int64_t v) {
  if (v == FMinCutSize) return;
  if (v > FMax - FMin) v = FMax - FMin;
  FMinCutSize = v;
  // With Max 1000 and a cut of 900 to 950, a new minimum of 200 asks for 1100, stops at 1000, and
  // the next call moves the beginning to 800.
  ApplyCutEnd(std::max(FCutEnd, FCutBegin + FMinCutSize));
  // At the end of the track the end cannot move: the beginning gives way instead.
  ApplyCutBegin(FCutBegin);
  RepaintUnlessDragging();
}

// ---- geometry

int64_t TPosbar::BarOffset() const {
  // The distance from the left edge, or from the bottom when vertical, to the track start. It
  // leaves room for half the thumb and the left marker: pictures of 14 and 8 pixels give 7 + 8 =
  // 15.
  if (!FBarVisible) return 0;
  int64_t a = (FVertical ? FThumbImage.Height() : FThumbImage.Width()) / 2;
  if (FCutMode) a += FVertical ? FCutLeftImage.Height() : FCutLeftImage.Width();
  return a;
}

// With a width of 150, a thumb of 14 and two markers of 8 the track is 120 long. In a very small
// control the result can be zero or negative, which PixelToValue handles.
int64_t TPosbar::BarLength() const {
  int64_t b = FVertical ? height() : width();
  if (!FBarVisible) return b;
  b -= FVertical ? FThumbImage.Height() : FThumbImage.Width();
  if (FCutMode)
    b -= FVertical ? FCutLeftImage.Height() + FCutRightImage.Height() : FCutLeftImage.Width() + FCutRightImage.Width();
  return b;
}

int64_t TPosbar::PixelToValue(int64_t p) const {
  const int64_t b = BarLength();
  if (b <= 0 || FMax <= FMin) return FMin;  // no room or no range: everything is Min
  // p counts from the track start: pixel 30 of 120 in a range of 0 to 60000 gives 15000. Drags
  // beyond the ends are limited below.
  int64_t v = RoundLong(static_cast<long double>(p) / b * static_cast<long double>(FMax - FMin) + FMin);
  if (v < FMin) v = FMin;
  if (v > FMax) v = FMax;
  return v;
}

// A cut value's pixel along the track; the cut values are not offset by Min (stored projects
// and the trimming window always use Min 0).
int64_t TPosbar::ValueToPixel(int64_t value, int64_t length) const {
  if (FMax == FMin) return 0;
  return RoundLong(static_cast<long double>(value) / static_cast<long double>(FMax - FMin) * length);
}

// ---- painting

void TPosbar::Paint(QPainter& p) {
  const int64_t w = width(), h = height();
  const int64_t a = BarOffset(), b = BarLength();
  const int64_t size = FBarVisible ? FSize : 0;
  // Centres the track across the bar. With the bar hidden both c and size are 0, which puts the
  // markers at the edge of the control.
  const int64_t c = FBarVisible ? ((FVertical ? w : h) - FSize) / 2 : 0;

  // An empty range has no position to show: the track stays empty.
  FCurrentPos = FMax == FMin
                    ? 0
                    : RoundLong(static_cast<long double>(FPosition - FMin) / static_cast<long double>(FMax - FMin) * b);
  // A track without room has a negative length; the inner max keeps the bounds of std::clamp in
  // order.
  if (!FThumbImage.Empty()) FCurrentPos = std::clamp<int64_t>(FCurrentPos, 0, std::max<int64_t>(b, 0));

  // Horizontal coordinates run right from a; vertical ones up from the bottom edge.
  const auto alongRect = [&](int64_t from, int64_t to, int64_t& l, int64_t& t, int64_t& r, int64_t& btm) {
    // Swapping the ends turns upward distances into top and bottom: in a height of 150, 15 to 45
    // becomes rows 105 to 135.
    if (FVertical) {
      l = c, r = c + size, t = h - to, btm = h - from;
    } else {
      l = from, r = to, t = c, btm = c + size;
    }
  };
  int64_t l, t, r, btm;
  if (FBarVisible) {
    if (FStyle == TPosBarStyle::pbsGauge) {
      alongRect(a, a + b, l, t, r, btm);
      FramedRect(p, l, t, r, btm, FBackColor, FBorderColor);
      // In cut mode the fill shows the kept range instead, drawn further down.
      if (!FCutMode && FMax != FMin) {
        alongRect(a, a + FCurrentPos, l, t, r, btm);
        Fill(p, l, t, r, btm, FForeColor);
      }
    } else if (FVertical) {
      DrawPicture(p, FBgImage, int(c), int(h - a - FBgImage.Height()));
    } else {
      DrawPicture(p, FBgImage, int(a), int(c));
    }
  }

  if (FCutMode) {
    const int64_t B = a + ValueToPixel(FCutBegin, b);
    const int64_t E = a + ValueToPixel(FCutEnd, b);
    const int64_t lw = FCutLeftImage.Width(), lh = FCutLeftImage.Height();
    const int64_t rw = FCutRightImage.Width(), rh = FCutRightImage.Height();
    if (FVertical) {
      // Markers stand right of the track; outside the kept range with the bar, inside without.
      FLastCutLeft = {c + size, FBarVisible ? h - B : h - B - lh};
      FLastCutRight = {c + size, FBarVisible ? h - E - rh : h - E};
    } else {
      // With the bar hidden BarOffset reserves no room, so the markers are drawn inside the range
      // and stay within the control at both ends. The stored corners are what HitMarker tests.
      FLastCutLeft = {FBarVisible ? B - lw : B, c + size};
      FLastCutRight = {FBarVisible ? E : E - rw, c + size};
    }
    if (FBarVisible && FStyle == TPosBarStyle::pbsGauge) {
      alongRect(B, E, l, t, r, btm);
      Fill(p, l, t, r, btm, FForeColor);
    }
    DrawPicture(p, FCutLeftImage, int(FLastCutLeft.X), int(FLastCutLeft.Y));
    DrawPicture(p, FCutRightImage, int(FLastCutRight.X), int(FLastCutRight.Y));
  }

  // Drawn last, so the thumb lies over the track and the markers, its centre at a + FCurrentPos.
  if (FBarVisible && !FThumbImage.Empty()) {
    if (FVertical)
      DrawPicture(p, FThumbImage, int((w - FThumbImage.Width()) / 2),
                  int(h - (a + FCurrentPos) - FThumbImage.Height() / 2));
    else
      DrawPicture(p, FThumbImage, int(a + FCurrentPos - FThumbImage.Width() / 2), int((h - FThumbImage.Height()) / 2));
  }
}

// ---- mouse

bool TPosbar::HitMarker(const TPoint64& corner, const TBitmap32& picture, int X, int Y) {
  // Edges included: corner .. corner + picture size.
  const bool hit =
      X >= corner.X && X <= corner.X + picture.Width() && Y >= corner.Y && Y <= corner.Y + picture.Height();
  // Besides answering, each test overwrites FCutDxDy with the grab offset along the bar; a miss
  // stores 0.
  int32_t offset = 0;
  if (hit) offset = int32_t(FVertical ? corner.Y - Y : corner.X - X);
  if (!FBarVisible) offset = std::abs(offset);
  FCutDxDy = FVertical ? TPoint{0, offset} : TPoint{offset, 0};
  return hit;
}

bool TPosbar::HitCutLeft(int X, int Y) { return HitMarker(FLastCutLeft, FCutLeftImage, X, Y); }
bool TPosbar::HitCutRight(int X, int Y) { return HitMarker(FLastCutRight, FCutRightImage, X, Y); }

void TPosbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // The second press of a double click raises the mouse event but starts no drag.
  if (Shift & ssDouble) return;
  OldMousePos = TPoint{X, Y};
  // Distance from the track start, growing upward on a vertical bar.
  const int64_t p = FVertical ? height() - Y - BarOffset() : X - BarOffset();
  const bool left = Button == TMouseButton::mbLeft;
  // The left marker wins where the two overlap, and the right one is then not tested, which keeps
  // the offset just stored.
  if (FCutMode && left && HitCutLeft(X, Y)) {
    FMoving = TMovingState::msLeftCut;
  } else if (FCutMode && left && HitCutRight(X, Y)) {
    FMoving = TMovingState::msRightCut;
  } else if (!left) {
    FMoving = TMovingState::msNone;
  } else {
    // A press beside the markers moves the position at once and goes on as a drag.
    FMoving = TMovingState::msProgress;
    FMovingPosition = p;
    SetPosition(PixelToValue(p));
  }
  // Raised for other buttons too, with msNone. FPosition already holds the value set by this
  // press.
  if (OnChangePosBegin) OnChangePosBegin(this, FMoving, FPosition);
}

void TPosbar::DragTo(int X, int Y) {
  const int64_t a = BarOffset(), h = height();
  const int64_t d = FVertical ? FCutDxDy.Y : FCutDxDy.X;
  switch (FMoving) {
    case TMovingState::msProgress:
      // FMovingPosition keeps the raw pixel, which may lie outside the track; only the value made
      // from it is limited.
      FMovingPosition = FVertical ? h - Y - a : X - a;
      SetPosition(PixelToValue(FMovingPosition));
      break;
    case TMovingState::msLeftCut:
      FMovingPosition = FVertical ? h - Y - a - d : X - a - d;
      SetCutBegin(PixelToValue(FMovingPosition));
      break;
    case TMovingState::msRightCut:
      FMovingPosition = FVertical ? h + d - Y - a : X + d - a;
      SetCutEnd(PixelToValue(FMovingPosition));
      break;
    case TMovingState::msNone:
      break;
  }
}

void TPosbar::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  // Move events that bring no new place raise no OnChangePosMoving.
  if (FMoving == TMovingState::msNone || (TPoint{X, Y} == OldMousePos)) return;
  DragTo(X, Y);
  OldMousePos = TPoint{X, Y};
  if (OnChangePosMoving) OnChangePosMoving(this, FMoving, FPosition);
  update();
}

void TPosbar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // Has to run before FMoving is cleared, because DragTo chooses its target by it.
  DragTo(X, Y);
  const TMovingState was = FMoving;
  FMoving = TMovingState::msNone;
  // FMoving is already msNone here, so a handler that writes cut values gets its repaint; the
  // saved state tells it what was dragged.
  if (OnChangePosEnd) OnChangePosEnd(this, was, FPosition);
  update();
}
