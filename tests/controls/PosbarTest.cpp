/*
 * Checks a position bar widget from four sides: its stored values, its geometry, its painted
 * pixels and its mouse dragging. The value tests need no painting; the pixel tests place the bar
 * on a host widget and compare single pixels with distinct colours. The mouse tests scale the
 * range so that a pixel is worth one unit, then replay presses, moves and releases and compare the
 * recorded callbacks. Marker tests paint before they read marker places or press on a marker, and
 * compute the expected places from the bar offset and length.
 */
#include <gtest/gtest.h>

#include "controls/Posbar.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/support/MouseEvents.h"

namespace {

TEST(Posbar, Defaults) {
  TPosbar bar;
  EXPECT_EQ(bar.size(), QSize(150, 24));
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Position(), 50);
  EXPECT_EQ(bar.CutBegin(), 0);
  EXPECT_EQ(bar.CutEnd(), 100);
  EXPECT_EQ(bar.MinCutSize(), 0);
  EXPECT_EQ(bar.Size(), 10);
  EXPECT_TRUE(bar.BarVisible());
  EXPECT_FALSE(bar.CutMode());
  EXPECT_FALSE(bar.VerticalOrientation());
  EXPECT_EQ(bar.Style(), TPosBarStyle::pbsGauge);
  EXPECT_EQ(bar.BackColor(), clWhite);
  EXPECT_EQ(bar.ForeColor(), clGray);
  EXPECT_EQ(bar.BorderColor(), clBlack);
  EXPECT_EQ(bar.Moving(), TMovingState::msNone);
  EXPECT_FALSE(bar.IsMoving());
}

// One row per write: the range and cut state before, the property written, what is stored.
TEST(Posbar, Setters) {
  enum Prop { kMin, kMax, kPosition, kCutBegin, kCutEnd, kMinCut };
  // The first six numbers set the bar up, prop and value name the single write under test, and the
  // exp fields hold the state wanted afterwards. Min and Max have no expected column, so a row
  // shows a range change only through the position and the cuts.
  struct Case {
    const char* what;
    int64_t min, max, position, cutBegin, cutEnd, minCut;
    Prop prop;
    int64_t value;
    int64_t expPosition, expCutBegin, expCutEnd, expMinCut;
  };
  // 2^60 is far beyond the 53 bits a double holds exactly. Doubles just below it lie 128 apart, so
  // big - 7 would round to big if a setter passed its value through floating point.
  const int64_t big = int64_t(1) << 60;
  // The rows keep Min <= begin, begin + minimum size <= end, and end <= Max. With the end at 60000
  // and a minimum of 50, a beginning of 59990 drops to 59950. When the end has no room left, the
  // beginning gives way instead: 900 + 300 would pass Max 1000, so the end stays at 1000 and the
  // beginning becomes 700.
  const Case cases[] = {
      {"position below Min", 10, 100, 50, 10, 100, 0, kPosition, 3, 10, 10, 100, 0},
      {"position above Max", 10, 100, 50, 10, 100, 0, kPosition, 500, 100, 10, 100, 0},
      {"Min raises the position", 0, 100, 50, 0, 100, 0, kMin, 60, 60, 60, 100, 0},
      {"Max lowers the position", 0, 100, 50, 0, 100, 0, kMax, 40, 40, 0, 40, 0},
      {"begin lowered by the minimum size", 0, 100000, 0, 0, 60000, 50, kCutBegin, 59990, 0, 59950, 60000, 50},
      {"begin lowered to the end first", 0, 100000, 0, 0, 60000, 50, kCutBegin, 70000, 0, 59950, 60000, 50},
      {"begin raised to Min", 20, 100000, 20, 20, 60000, 50, kCutBegin, -5, 20, 20, 60000, 50},
      {"end raised by the minimum size", 0, 100000, 0, 1000, 60000, 50, kCutEnd, 1010, 0, 1000, 1050, 50},
      {"end raised to the beginning first", 0, 100000, 0, 1000, 60000, 50, kCutEnd, 10, 0, 1000, 1050, 50},
      {"end lowered to Max", 0, 1000, 0, 0, 500, 0, kCutEnd, 5000, 0, 0, 1000, 0},
      {"end kept at Max by the minimum size", 0, 1000, 0, 980, 1000, 10, kCutEnd, 990, 0, 980, 990, 10},
      {"end no further than Max", 0, 1000, 0, 980, 1000, 10, kCutEnd, 985, 0, 980, 990, 10},
      {"minimum size limited to the range", 0, 1000, 0, 0, 1000, 0, kMinCut, 5000, 0, 0, 1000, 1000},
      {"minimum size pushes the end", 0, 1000, 0, 100, 200, 0, kMinCut, 300, 0, 100, 400, 300},
      {"minimum size at the end moves the beginning", 0, 1000, 0, 900, 1000, 0, kMinCut, 300, 0, 700, 1000, 300},
      {"a short track re-limits the minimum size", 0, 100000, 0, 0, 60000, 5000, kMax, 3000, 0, 0, 3000, 3000},
      {"a range moved up keeps the cuts inside", 0, 100000, 0, 0, 60000, 50, kMin, 70000, 70000, 70000, 70050, 50},
      {"64-bit values", 0, big, 0, 0, big, 0, kCutBegin, big - 7, 0, big - 7, big, 0},
  };
  for (const Case& c : cases) {
    TPosbar bar;
    bar.SetMax(c.max);
    bar.SetMin(c.min);
    bar.SetPosition(c.position);
    // The end is set before the beginning, because a beginning above the current end is lowered to
    // it. The minimum size comes last, since a nonzero one would already shift the cuts while they
    // are being set.
    bar.SetCutEnd(c.cutEnd);
    bar.SetCutBegin(c.cutBegin);
    bar.SetMinCutSize(c.minCut);
    // Stops if the setters adjusted the starting cuts, since the expected values below would then
    // be measured from a different state.
    ASSERT_EQ(bar.CutBegin(), c.cutBegin) << c.what;
    ASSERT_EQ(bar.CutEnd(), c.cutEnd) << c.what;
    switch (c.prop) {
      case kMin:
        bar.SetMin(c.value);
        break;
      case kMax:
        bar.SetMax(c.value);
        break;
      case kPosition:
        bar.SetPosition(c.value);
        break;
      case kCutBegin:
        bar.SetCutBegin(c.value);
        break;
      case kCutEnd:
        bar.SetCutEnd(c.value);
        break;
      case kMinCut:
        bar.SetMinCutSize(c.value);
        break;
    }
    EXPECT_EQ(bar.Position(), c.expPosition) << c.what;
    EXPECT_EQ(bar.CutBegin(), c.expCutBegin) << c.what;
    EXPECT_EQ(bar.CutEnd(), c.expCutEnd) << c.what;
    EXPECT_EQ(bar.MinCutSize(), c.expMinCut) << c.what;
  }
}

TEST(Posbar, SizeAndPictures) {
  TPosbar bar;
  // Sizes under 3 are raised to 3.
  bar.SetSize(1);
  EXPECT_EQ(bar.Size(), 3);
  bar.SetSize(40);
  EXPECT_EQ(bar.height(), 40);
  bar.SetThumbImage(Solid(10, 16, clRed32));
  EXPECT_EQ(bar.height(), 16);  // the thumb's height, also when smaller
  // The background picture now decides the height, although the thumb is still set, and Size
  // follows it to 20.
  bar.SetBgImage(Solid(100, 20, clBlue32));
  EXPECT_EQ(bar.height(), 20);
  EXPECT_EQ(bar.Size(), 20);
  // Taking the thumb away must not bring back an earlier height: the background's 20 stays.
  bar.SetThumbImage(TBitmap32());
  EXPECT_EQ(bar.height(), 20);
}

// The offset is half the thumb's length along the track, plus the cut marker's width in cut mode,
// and the track loses that much at both ends. With a 10 wide thumb and 8 wide markers this is 5 +
// 8 = 13 and 328 - 26 = 302; without cut mode it is 5 and 318.
TEST(Posbar, Geometry) {
  TPosbar bar;
  bar.resize(328, 24);
  bar.SetThumbImage(Solid(10, 16, clRed32));
  bar.SetCutLeftImage(Solid(8, 6, clLime32));
  bar.SetCutRightImage(Solid(8, 6, clBlue32));
  bar.SetCutMode(true);
  EXPECT_EQ(bar.BarOffset(), 13);
  EXPECT_EQ(bar.BarLength(), 302);
  bar.SetCutMode(false);
  EXPECT_EQ(bar.BarOffset(), 5);
  EXPECT_EQ(bar.BarLength(), 318);
  bar.SetBarVisible(false);
  EXPECT_EQ(bar.BarOffset(), 0);
  EXPECT_EQ(bar.BarLength(), 328);  // a hidden bar runs the whole width
  bar.SetBarVisible(true);
  // Upright, the thumb's height of 16 counts instead of its width: the offset is 8 and the length
  // 200 - 16 = 184.
  bar.SetVerticalOrientation(true);
  bar.resize(24, 200);
  EXPECT_EQ(bar.BarOffset(), 8);
  EXPECT_EQ(bar.BarLength(), 184);

  // PixelToValue: halves to even and clamped.
  TPosbar v;
  v.resize(100, 24);
  v.SetMax(10);                      // no pictures: the track is the whole width
  EXPECT_EQ(v.PixelToValue(5), 0);   // 0.5 -> 0
  EXPECT_EQ(v.PixelToValue(15), 2);  // 1.5 -> 2
  EXPECT_EQ(v.PixelToValue(25), 2);  // 2.5 -> 2
  EXPECT_EQ(v.PixelToValue(-40), 0);
  EXPECT_EQ(v.PixelToValue(400), 10);
  // With Max equal to Min there is no span to scale over, so a pixel in the middle gives Min.
  v.SetMax(0);
  EXPECT_EQ(v.PixelToValue(50), 0);  // no range
}

// The host is declared before the bar because the bar takes it as parent. Members are destroyed in
// reverse order, so the bar leaves its parent first; the other way round the host would try to
// delete a child that is not on the heap.
struct PosbarPaint : testing::Test {
  std::unique_ptr<QWidget> host = MakeHost(200, 40);
  TPosbar bar{host.get()};
  void SetUp() override {
    bar.resize(200, 24);
    bar.SetForeColor(RGB(0, 0, 200));
    bar.SetBackColor(RGB(250, 250, 250));
    bar.SetBorderColor(RGB(1, 2, 3));
  }
  // Takes a new picture on each call, so it sees changes made since the last one.
  QRgb At(int x, int y) { return Shot(host.get()).pixel(x, y); }
};

TEST_F(PosbarPaint, GaugeWithThumb) {
  bar.SetThumbImage(Solid(10, 24, clRed32));  // offset 5, length 190
  bar.SetPosition(50);                        // 95 along the track
  const QImage s = Shot(host.get());
  EXPECT_EQ(bar.CurrentPos(), 95);
  const QRgb fore = qRgb(0, 0, 200), back = qRgb(250, 250, 250), border = qRgb(1, 2, 3);
  EXPECT_EQ(s.pixel(5, 7), fore);  // the filled part covers the border: track top (24 - 10) div 2
  EXPECT_EQ(s.pixel(150, 7), border);
  EXPECT_EQ(s.pixel(194, 16), border);
  EXPECT_EQ(s.pixel(195, 10), kHostColor);
  EXPECT_EQ(s.pixel(5, 6), kHostColor);
  EXPECT_EQ(s.pixel(50, 10), fore);
  EXPECT_EQ(s.pixel(150, 10), back);
  EXPECT_EQ(s.pixel(95, 0), 0xFFFF0000u);  // thumb 95 .. 104
  EXPECT_EQ(s.pixel(104, 23), 0xFFFF0000u);
  EXPECT_EQ(s.pixel(105, 10), back);
  EXPECT_EQ(s.pixel(94, 0), kHostColor);

  // At Max the thumb covers 190 to 199, so its middle reaches the track's end at 195.
  bar.SetPosition(100);
  EXPECT_EQ(At(194, 0), 0xFFFF0000u);
  // CurrentPos falls to 0 and the thumb returns to 0 to 9, which is why pixel 5 at the top is red
  // while the track at 50 is unfilled.
  bar.SetMax(0);  // Max = Min: an empty track
  bar.SetPosition(0);
  const QImage e = Shot(host.get());
  EXPECT_EQ(bar.CurrentPos(), 0);
  EXPECT_EQ(e.pixel(50, 10), back);
  EXPECT_EQ(e.pixel(5, 0), 0xFFFF0000u);
}

TEST_F(PosbarPaint, CutModeMarkersAndKeptRange) {
  bar.resize(200, 24);
  bar.SetCutLeftImage(Solid(8, 6, clLime32));
  bar.SetCutRightImage(Solid(8, 6, clBlue32));
  bar.SetCutMode(true);  // no thumb: offset 8, length 184
  bar.SetMax(1000);
  // Max must be raised before this, or 750 would be limited to the default 100; the end then
  // precedes the beginning so that 250 is not lowered.
  bar.SetCutEnd(750);    // E = 8 + 138 = 146
  bar.SetCutBegin(250);  // B = 8 + 46 = 54
  const QImage s = Shot(host.get());
  EXPECT_EQ(bar.LastCutLeft(), (TPoint64{46, 17}));  // outside the kept range, below the track
  EXPECT_EQ(bar.LastCutRight(), (TPoint64{146, 17}));
  EXPECT_EQ(s.pixel(46, 17), 0xFF00FF00u);
  EXPECT_EQ(s.pixel(53, 22), 0xFF00FF00u);
  EXPECT_EQ(s.pixel(146, 17), 0xFF0000FFu);
  // The kept range includes its beginning and excludes its end: 54 to 145 are filled, 53 and 146
  // are not.
  EXPECT_EQ(s.pixel(54, 10), qRgb(0, 0, 200));  // kept range in ForeColor
  EXPECT_EQ(s.pixel(145, 10), qRgb(0, 0, 200));
  EXPECT_EQ(s.pixel(53, 10), qRgb(250, 250, 250));
  EXPECT_EQ(s.pixel(146, 10), qRgb(250, 250, 250));

  // Hidden bar: offset 0, length 200, so B = 50 and E = 150; the markers stand inside the range.
  bar.SetBarVisible(false);
  // Inside the range the left marker covers 50 to 57 and the right one 142 to 149, both at the top
  // of the control.
  const QImage h = Shot(host.get());
  EXPECT_EQ(bar.LastCutLeft(), (TPoint64{50, 0}));
  EXPECT_EQ(bar.LastCutRight(), (TPoint64{142, 0}));
  EXPECT_EQ(h.pixel(50, 0), 0xFF00FF00u);
  EXPECT_EQ(h.pixel(149, 5), 0xFF0000FFu);
  EXPECT_EQ(h.pixel(100, 10), kHostColor);  // no track
}

// Records each callback as a letter for begin, move or end, with the moving state and position it
// was given. The handlers are attached last, so the setup itself leaves no entries. With the
// offset at 5 and a unit a pixel, a press at x = 105 means position 100.
struct PosbarMouse : testing::Test {
  TPosbar bar;
  std::vector<std::tuple<char, TMovingState, int64_t>> events;
  void SetUp() override {
    bar.resize(328, 24);
    bar.SetThumbImage(Solid(10, 24, clRed32));
    bar.SetCutLeftImage(Solid(8, 6, clLime32));
    bar.SetCutRightImage(Solid(8, 6, clBlue32));
    bar.SetMax(318);  // a unit a pixel: offset 5, length 318 (cut mode off)
    bar.SetPosition(0);
    bar.OnChangePosBegin = [this](QObject*, TMovingState s, int64_t p) { events.emplace_back('b', s, p); };
    bar.OnChangePosMoving = [this](QObject*, TMovingState s, int64_t p) { events.emplace_back('m', s, p); };
    bar.OnChangePosEnd = [this](QObject*, TMovingState s, int64_t p) { events.emplace_back('e', s, p); };
  }
  // Renders the bar without showing it, so that the marker places match the current cuts.
  void Paint() { bar.grab(); }
};

TEST_F(PosbarMouse, PressOnTheTrackJumpsThenDrags) {
  mouse::Press(&bar, 105, 5);
  EXPECT_EQ(bar.Position(), 100);  // before any move
  EXPECT_EQ(bar.Moving(), TMovingState::msProgress);
  EXPECT_TRUE(bar.IsMoving());
  mouse::Move(&bar, 105, 5, Qt::LeftButton);  // the same point: nothing
  mouse::Move(&bar, 155, 9, Qt::LeftButton);
  EXPECT_EQ(bar.Position(), 150);
  // 1000 - 5 = 995 lies past the range and is limited to 318. The end callback already carries the
  // final position.
  mouse::Release(&bar, 1000, 9);
  EXPECT_EQ(bar.Position(), 318);
  EXPECT_EQ(bar.Moving(), TMovingState::msNone);
  using E = std::tuple<char, TMovingState, int64_t>;
  EXPECT_EQ(events, (std::vector<E>{{'b', TMovingState::msProgress, 100},
                                    {'m', TMovingState::msProgress, 150},
                                    {'e', TMovingState::msProgress, 318}}));
}

// Begin and end are still reported, with msNone and the old position, but the move between them
// reports nothing.
TEST_F(PosbarMouse, RightButtonChangesNothing) {
  mouse::Press(&bar, 113, 5, Qt::RightButton);
  mouse::Move(&bar, 200, 5, Qt::RightButton);
  mouse::Release(&bar, 200, 5, Qt::RightButton);
  EXPECT_EQ(bar.Position(), 0);
  using E = std::tuple<char, TMovingState, int64_t>;
  EXPECT_EQ(events, (std::vector<E>{{'b', TMovingState::msNone, 0}, {'e', TMovingState::msNone, 0}}));
}

TEST_F(PosbarMouse, DoubleClickIsIgnored) {
  int downs = 0;
  bar.OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  mouse::DoubleClick(&bar, 200, 5);
  EXPECT_EQ(downs, 1);  // the ordinary handling still runs
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(PosbarMouse, MarkersDragTheCuts) {
  bar.SetCutMode(true);  // offset 5 + 8, length 328 - 10 - 16
  bar.SetMax(100);
  bar.SetCutBegin(20);
  bar.SetCutEnd(80);
  Paint();
  ASSERT_EQ(bar.BarOffset(), 13);
  ASSERT_EQ(bar.BarLength(), 302);
  const TPoint64 left = bar.LastCutLeft();                  // B = 13 + round(0.2 x 302) = 13 + 60 = 73
  EXPECT_EQ(left, (TPoint64{65, 17}));                      // c = (24 - 10) div 2 = 7, below the track at 17
  EXPECT_EQ(bar.LastCutRight(), (TPoint64{13 + 242, 17}));  // E = 13 + round(0.8 x 302)

  // Edges count: the right-bottom corner of the left marker.
  EXPECT_TRUE(bar.HitCutLeft(73, 23));
  // The 8 x 6 marker fills x 65 to 72 and y 17 to 22. The hit test accepts one pixel more, 65 + 8
  // = 73 and 17 + 6 = 23, and refuses the next.
  EXPECT_FALSE(bar.HitCutLeft(74, 23));
  EXPECT_FALSE(bar.HitCutLeft(73, 24));

  mouse::Press(&bar, 69, 20);  // grab offset 65 - 69 = -4
  EXPECT_EQ(bar.Moving(), TMovingState::msLeftCut);
  EXPECT_EQ(bar.Position(), 0);               // a marker press does not move the thumb
  // The cut lies at the left marker's right edge. The marker's left side goes to 99 - 4 = 95, its
  // right edge to 103, and 103 - 13 gives the 90 pixels along the track.
  mouse::Move(&bar, 99, 20, Qt::LeftButton);  // PixelToValue(99 - 13 + 4 = 90) = round(29.8) = 30
  EXPECT_EQ(bar.CutBegin(), 30);
  mouse::Release(&bar, 99, 20);
  EXPECT_EQ(bar.CutBegin(), 30);
  Paint();

  // The right marker's left edge is the cut itself, so its width does not enter the sum here.
  mouse::Press(&bar, 259, 20);  // right marker at 255: grab offset -4
  EXPECT_EQ(bar.Moving(), TMovingState::msRightCut);
  mouse::Move(&bar, 200, 20, Qt::LeftButton);  // PixelToValue(200 - 4 - 13 = 183) = round(60.6) = 61
  EXPECT_EQ(bar.CutEnd(), 61);
  mouse::Release(&bar, 200, 20);
  using E = std::tuple<char, TMovingState, int64_t>;
  // Each drag gives begin, move and end, so the right marker's entries start at index 3. They
  // carry the thumb's position, still 0, and not the cut value.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3], (E{'b', TMovingState::msRightCut, 0}));
  EXPECT_EQ(events[5], (E{'e', TMovingState::msRightCut, 0}));
}

TEST_F(PosbarMouse, VerticalMeasuresUpFromTheBottom) {
  bar.SetVerticalOrientation(true);
  bar.SetThumbImage(Solid(24, 10, clRed32));
  // The resize follows the thumb picture, because setting a picture can change the control's size.
  bar.resize(24, 200);  // offset 5, length 190
  bar.SetMax(190);
  mouse::Press(&bar, 10, 195);  // 200 - 195 - 5 = 0
  EXPECT_EQ(bar.Position(), 0);
  mouse::Move(&bar, 10, 100, Qt::LeftButton);  // 95
  EXPECT_EQ(bar.Position(), 95);
  mouse::Release(&bar, 10, 5);  // 190
  EXPECT_EQ(bar.Position(), 190);
}

}  // namespace
