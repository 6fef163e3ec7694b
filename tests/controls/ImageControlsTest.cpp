/*
 * Drives a picture button, a three-part panel and a scroll bar with synthetic mouse events and
 * reads back their state and painted pixels. Controls checked by pixel sit on a host of one known
 * colour, so a host-coloured pixel means that nothing was painted there, and each solid picture
 * colour tells which picture was chosen. For the scroll bar, range, page and position go in first,
 * and UpdateThumb turns them into the thumb's place and width. Paging is stepped by calling the
 * timer's tick directly, so no test waits for real time.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "controls/ImageControls.h"
#include "controls/skin/Skin.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/support/MouseEvents.h"

namespace {

// One colour per picture: the first set varies in red, the second in blue, so a wrong pixel tells
// both set and state. All are opaque and reach the screen shot unblended.
constexpr TColor32 kNormal{0xFF110000}, kPressed{0xFF220000}, kHover{0xFF330000}, kDisabled{0xFF440000};
constexpr TColor32 kNormal2{0xFF000011}, kPressed2{0xFF000022}, kHover2{0xFF000033}, kDisabled2{0xFF000044};

// Without withDisabled the two disabled pictures stay unset, which exercises the fallback to the
// normal picture of the same set.
void DressButton(TImageButton& b, bool withDisabled) {
  b.SetNormalImage(Solid(10, 10, kNormal));
  b.SetDownImage(Solid(10, 10, kPressed));
  b.SetMoveImage(Solid(10, 10, kHover));
  b.SetNormalImage2(Solid(10, 10, kNormal2));
  b.SetDownImage2(Solid(10, 10, kPressed2));
  b.SetMoveImage2(Solid(10, 10, kHover2));
  if (withDisabled) {
    b.SetDisabledImage(Solid(10, 10, kDisabled));
    b.SetDisabledImage2(Solid(10, 10, kDisabled2));
  }
}

// The latch picks the set, and the state picks the picture within it. The rows with several states
// on show that pressed wins over hover and disabled wins over hover.
TEST(ImageButton, ChoosesTheLookFromStateAndSet) {
  struct Case {
    bool latched, enabled, pressed, hover, withDisabled;
    TColor32 expected;
  };
  const Case cases[] = {
      {false, true, false, false, true, kNormal},   {false, true, false, true, true, kHover},
      {false, true, true, true, true, kPressed},    {false, false, false, true, true, kDisabled},
      {false, false, false, false, false, kNormal},  // no disabled picture: the normal one
      {true, true, false, false, true, kNormal2},   {true, true, false, true, true, kHover2},
      {true, true, true, false, true, kPressed2},   {true, false, false, false, true, kDisabled2},
      {true, false, false, false, false, kNormal2},
  };
  for (const Case& c : cases) {
    // A new host and button for each case, so that no hover or press carries over from the one
    // before.
    auto host = MakeHost(100, 100);
    TImageButton b(host.get());
    DressButton(b, c.withDisabled);
    b.SetDown(c.latched);
    if (c.hover) mouse::Enter(&b, 5, 5);
    if (c.pressed) mouse::Press(&b, 5, 5);
    // Disabling comes last, because a disabled QWidget ignores mouse presses and the state could
    // no longer be set up.
    b.setEnabled(c.enabled);
    EXPECT_EQ(b.CurrentImage().Pixel(0, 0), c.expected) << c.latched << c.enabled << c.pressed << c.hover;
    // The 10 x 10 picture is centred in the 32 x 32 button and covers 11 to 20, so (16, 16) lies
    // within it.
    EXPECT_EQ(Shot(host.get()).pixel(16, 16), c.expected.argb);
  }
}

TEST(ImageButton, CentresPicturesAndClipsLargerOnesEvenly) {
  auto host = MakeHost(100, 100);
  TImageButton b(host.get());
  EXPECT_EQ(b.size(), QSize(32, 32));
  b.SetNormalImage(Solid(10, 7, kNormal));  // left 11, top (32 - 7) div 2 = 12
  QImage s = Shot(host.get());
  // The picture fills columns 11 to 20 and rows 12 to 18. The host-colour samples below sit one
  // pixel beyond each of its four sides.
  EXPECT_EQ(s.pixel(11, 12), kNormal.argb);
  EXPECT_EQ(s.pixel(20, 18), kNormal.argb);
  EXPECT_EQ(s.pixel(10, 12), kHostColor);
  EXPECT_EQ(s.pixel(21, 12), kHostColor);
  EXPECT_EQ(s.pixel(11, 11), kHostColor);
  EXPECT_EQ(s.pixel(11, 19), kHostColor);

  // A 41-wide picture starts at (32 - 41) div 2 = -4: its column 4 shows at 0.
  TBitmap32 big(41, 41);
  // Each pixel carries its own column in green and its row in blue, so a sampled colour tells
  // which source pixel landed there.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) big.SetPixel(x, y, TColor32(0xFF000000u | uint32_t(x << 8 | y)));
  b.SetNormalImage(big);
  s = Shot(host.get());
  EXPECT_EQ(s.pixel(0, 0), 0xFF000000u | (4u << 8) | 4u);
  // 31 + 4 = 35: four columns are cut on the left and five on the right. The division truncates
  // toward zero; rounding down would start at -5 and show column 5 at 0.
  EXPECT_EQ(s.pixel(31, 31), 0xFF000000u | (35u << 8) | 35u);
}

TEST(ImageButton, TransparentPixelsShowTheParent) {
  auto host = MakeHost(100, 100);
  TImageButton b(host.get());
  // As large as the button, so picture and button coordinates agree.
  TBitmap32 pic = Solid(32, 32, kNormal);
  pic.SetPixel(3, 3, clTransparent32);
  b.SetNormalImage(pic);
  const QImage s = Shot(host.get());
  EXPECT_EQ(s.pixel(3, 3), kHostColor);
  EXPECT_EQ(s.pixel(4, 3), kNormal.argb);
}

TEST(ImageButton, PressIncludesEdgesAndClickNeedsASinglePressReleasedInside) {
  TImageButton b;
  int clicks = 0;
  b.OnClick = [&](QObject* sender) {
    EXPECT_EQ(sender, &b);
    ++clicks;
  };
  mouse::Press(&b, 32, 32);  // exactly width and height: still inside
  EXPECT_TRUE(b.Downing());
  // With the button held, the pressed state follows the pointer: it drops outside and comes back
  // on return, and the click still counts after such a detour.
  mouse::Move(&b, 33, 10, Qt::LeftButton);
  EXPECT_FALSE(b.Downing());
  mouse::Move(&b, 0, 0, Qt::LeftButton);
  EXPECT_TRUE(b.Downing());
  mouse::Move(&b, 50, 50);  // nothing held: the pressed state stays as it was
  EXPECT_TRUE(b.Downing());
  mouse::Release(&b, 5, 5);
  EXPECT_FALSE(b.Downing());
  EXPECT_EQ(clicks, 1);

  mouse::Press(&b, 5, 5);
  // x = 40 is beyond the inclusive edge of 32, so the press ends without a click.
  mouse::Release(&b, 40, 5);  // released outside
  EXPECT_EQ(clicks, 1);

  // The right button neither presses nor clicks.
  mouse::Press(&b, 5, 5, Qt::RightButton);
  EXPECT_FALSE(b.Downing());
  mouse::Release(&b, 5, 5, Qt::RightButton);
  EXPECT_EQ(clicks, 1);

  // Press, release, double-click press, release: one click, as the second press is a double.
  TShiftState lastShift = 0;
  b.OnMouseDown = [&](QObject*, TMouseButton, TShiftState s, int, int) { lastShift = s; };
  mouse::Press(&b, 5, 5);
  mouse::Release(&b, 5, 5);
  // The double-click press arrives with ssDouble in its shift state. The release after it adds no
  // click, so the count goes from 1 to 2 over the whole sequence.
  mouse::DoubleClick(&b, 5, 5);
  EXPECT_NE(lastShift & ssDouble, 0u);
  mouse::Release(&b, 5, 5);
  EXPECT_EQ(clicks, 2);
}

TEST(ImageButton, EventsAreOptionalAndRaisedInOrder) {
  TImageButton b;
  mouse::Enter(&b);
  mouse::Press(&b, 1, 1);
  mouse::Release(&b, 1, 1);  // no handlers: nothing happens
  QStringList order;
  b.OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { order << "down"; };
  b.OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) { order << "up"; };
  b.OnClick = [&](QObject*) { order << "click"; };
  b.OnMouseEnter = [&](QObject*) { order << "enter"; };
  b.OnMouseLeave = [&](QObject*) { order << "leave"; };
  mouse::Enter(&b);
  mouse::Press(&b, 1, 1);
  mouse::Release(&b, 1, 1);
  mouse::Leave(&b);
  // OnClick runs between down and up, so a click handler cannot count on anything done in
  // OnMouseUp.
  EXPECT_EQ(order, QStringList({"enter", "down", "click", "up", "leave"}));
  EXPECT_FALSE(b.Moving());
}

TEST(ImageButton, PaintEventComesBeforeThePicture) {
  auto host = MakeHost(100, 100);
  TImageButton b(host.get());
  b.SetNormalImage(Solid(10, 10, kNormal));
  // The fill covers the whole button. Were it painted after the picture, the centre would be green
  // too.
  b.OnPaint = [](QPainter& p) { p.fillRect(0, 0, 32, 32, QColor(0, 255, 0)); };
  const QImage s = Shot(host.get());
  EXPECT_EQ(s.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(s.pixel(16, 16), kNormal.argb);
}

TEST(ImagePanel, ThreeLayouts) {
  auto host = MakeHost(100, 40);
  TImagePanel panel(host.get());
  panel.resize(100, 40);
  const TColor32 l{0xFFAA0000}, c{0xFF00AA00}, r{0xFF0000AA};
  // The three pictures differ in width and height, so each edge checked below belongs to one of
  // them only.
  panel.SetBackgroundL(Solid(10, 20, l));
  panel.SetBackgroundC(Solid(6, 10, c));
  panel.SetBackgroundR(Solid(14, 30, r));

  // Plain: sides unscaled and centred, the centre stretched across at its own height.
  QImage s = Shot(host.get());
  // In a height of 40 the left picture, 20 high, takes rows 10 to 29. The right one, 14 x 30,
  // starts at column 100 - 14 = 86 and row 5.
  EXPECT_EQ(s.pixel(0, 10), l.argb);
  EXPECT_EQ(s.pixel(9, 29), l.argb);
  EXPECT_EQ(s.pixel(0, 9), kHostColor);
  EXPECT_EQ(s.pixel(0, 30), kHostColor);
  EXPECT_EQ(s.pixel(86, 5), r.argb);
  EXPECT_EQ(s.pixel(85, 5), kHostColor);
  // The centre fills columns 10 to 85 between the sides and, being 10 high, rows 15 to 24.
  EXPECT_EQ(s.pixel(10, 15), c.argb);
  EXPECT_EQ(s.pixel(85, 24), c.argb);
  EXPECT_EQ(s.pixel(50, 14), kHostColor);
  EXPECT_EQ(s.pixel(50, 25), kHostColor);

  // Stretch: everything to the full height.
  panel.SetStretch(true);
  s = Shot(host.get());
  EXPECT_EQ(s.pixel(5, 0), l.argb);
  EXPECT_EQ(s.pixel(5, 39), l.argb);
  EXPECT_EQ(s.pixel(50, 0), c.argb);
  EXPECT_EQ(s.pixel(99, 39), r.argb);

  // NotStretchCenter wins over Stretch: side = (100 - 6) div 2 = 47; centre unscaled at (47, 0).
  panel.SetNotStretchCenter(true);
  s = Shot(host.get());
  // Here the pieces start at the top row instead of being centred and keep their heights of 20, 10
  // and 30. Across, they take 0 to 46, 47 to 52 and 53 to 99.
  EXPECT_EQ(s.pixel(46, 19), l.argb);
  EXPECT_EQ(s.pixel(0, 20), kHostColor);  // left stretched to its own height (20) only
  EXPECT_EQ(s.pixel(47, 9), c.argb);
  EXPECT_EQ(s.pixel(52, 9), c.argb);
  EXPECT_EQ(s.pixel(47, 10), kHostColor);
  EXPECT_EQ(s.pixel(53, 29), r.argb);
  EXPECT_EQ(s.pixel(99, 0), r.argb);
  EXPECT_EQ(s.pixel(53, 30), kHostColor);
}

// The bar is declared after its host and so destroyed before it.
struct ScrollFixture : testing::Test {
  std::unique_ptr<QWidget> host = MakeHost(400, 14);
  TImageScrollBar bar{host.get()};
  int changes = 0;
  void SetUp() override {
    bar.resize(400, 14);
    ApplyScrollBarSkin(bar, TSkinLook::slTest);
    // Hooked up after sizing and skinning, so that changes counts only what a test does itself.
    bar.OnChange = [this](QObject*) { ++changes; };
  }
};

// Thumb width is page / max of the bar, held between the pictures' width and the bar's. Its place
// is position / (max - page) of what is left over. For 100, 10, 50 on 400: width 40, then 50 / 90
// x 360 = 200. A zero max or a page above max fills the bar. For 3, 1, 1 on 10 the thumb is 20
// wide, leaving 1 / 2 x (10 - 20) = -5.
TEST_F(ScrollFixture, ThumbGeometry) {
  struct Case {
    int max, page, position, width, thumbX, thumbW;
  };
  // Test skin thumb: 5 + 10 + 5 = 20 minimum (the grip is wider than the 1-wide centre).
  const Case cases[] = {
      {1000, 250, 0, 400, 0, 100}, {1000, 250, 750, 400, 300, 100}, {1000, 250, 375, 400, 150, 100},
      {1000, 10, 0, 400, 0, 20},   {1000, 10, 990, 400, 380, 20},   {100, 10, 50, 400, 200, 40},
      {100, 100, 0, 400, 0, 400},  {100, 500, 40, 400, 0, 400},     {0, 10, 0, 400, 0, 400},
      {3, 1, 1, 10, -5, 20},  // no room: the thumb keeps its pictures' width
  };
  for (const Case& c : cases) {
    bar.resize(c.width, 14);
    // Max goes before the position, which is clamped to it. In the last case the position of 1
    // would be cut to 0 by the Max of 0 left from the case before.
    bar.SetMax(c.max);
    bar.SetPageSize(c.page);
    bar.SetPosition(c.position);
    bar.UpdateThumb();
    EXPECT_EQ(bar.ThumbX(), c.thumbX) << c.max << " " << c.page << " " << c.position;
    EXPECT_EQ(bar.ThumbW(), c.thumbW) << c.max << " " << c.page << " " << c.position;
  }
}

TEST_F(ScrollFixture, HalvesRoundToEven) {
  bar.resize(402, 14);
  bar.SetMax(16);
  bar.SetPageSize(1);  // 1/16 x 402 = 25.125 -> 25
  bar.UpdateThumb();
  EXPECT_EQ(bar.ThumbW(), 25);
  bar.resize(100, 14);
  bar.SetMax(8);
  bar.SetPageSize(2);  // 0.25 x 100 = 25; track 75; position 1: 75 / 6 = 12.5 -> 12
  bar.SetPosition(1);
  bar.UpdateThumb();
  // Rounding halves up would give 13 here. The second half, 37.5, goes up to 38 and so rules out
  // plain truncation.
  EXPECT_EQ(bar.ThumbX(), 12);
  bar.SetPosition(3);  // 37.5 -> 38
  bar.UpdateThumb();
  EXPECT_EQ(bar.ThumbX(), 38);
}

TEST_F(ScrollFixture, PositionIsClampedAndOnlyAChangeIsReported) {
  bar.SetMax(1000);
  bar.SetPosition(5000);
  EXPECT_EQ(bar.Position(), 1000);
  bar.SetPosition(-3);
  EXPECT_EQ(bar.Position(), 0);
  // One report for reaching 1000 and one for going back to 0. The comparison is with the clamped
  // value, so repeating 0 adds none.
  EXPECT_EQ(changes, 2);
  bar.SetPosition(0);
  EXPECT_EQ(changes, 2);
  bar.OnChange = nullptr;
  bar.SetPosition(7);
  EXPECT_EQ(bar.Position(), 7);
}

TEST_F(ScrollFixture, PaintsTrackThumbAndLooks) {
  bar.SetMax(1000);
  bar.SetPageSize(250);
  bar.SetPosition(375);  // thumb 150..250
  // The shot shows the new geometry without a call to UpdateThumb.
  QImage s = Shot(host.get());
  EXPECT_EQ(s.pixel(0, 0), TestColor("ScrollBackgroundL"));
  EXPECT_EQ(s.pixel(5, 13), TestColor("ScrollBackgroundL"));
  EXPECT_EQ(s.pixel(6, 0), TestColor("ScrollBackgroundC"));
  EXPECT_EQ(s.pixel(394, 0), TestColor("ScrollBackgroundR"));
  EXPECT_EQ(s.pixel(150, 2), TestColor("ScrollThumbL"));  // 10 high: top (14 - 10) div 2 = 2
  EXPECT_EQ(s.pixel(150, 1), TestColor("ScrollBackgroundC"));
  EXPECT_EQ(s.pixel(154, 11), TestColor("ScrollThumbL"));
  EXPECT_EQ(s.pixel(155, 2), TestColor("ScrollThumbC"));
  EXPECT_EQ(s.pixel(245, 2), TestColor("ScrollThumbR"));
  EXPECT_EQ(s.pixel(249, 11), TestColor("ScrollThumbR"));
  EXPECT_EQ(s.pixel(250, 2), TestColor("ScrollBackgroundC"));
  // The grip is centred in the thumb: 150 + (100 - 10) / 2 = 195 across and (14 - 6) / 2 = 4 down.
  EXPECT_EQ(s.pixel(195, 4), TestColor("ScrollThumbCenter"));  // grip 10 x 6 at (195, 4)
  EXPECT_EQ(s.pixel(204, 9), TestColor("ScrollThumbCenter"));
  EXPECT_EQ(s.pixel(194, 4), TestColor("ScrollThumbC"));

  mouse::Enter(&bar, 160, 5);
  mouse::Move(&bar, 160, 5);
  s = Shot(host.get());
  EXPECT_EQ(s.pixel(150, 2), TestColor("ScrollThumbMoveL"));
  EXPECT_EQ(s.pixel(200, 5), TestColor("ScrollThumbMoveCenter"));
  // For the pointer the thumb reaches to 250 inclusive, one more than its last painted column,
  // 249. So 251 is the first position without the hover look.
  mouse::Move(&bar, 251, 5);
  EXPECT_EQ(Shot(host.get()).pixel(150, 2), TestColor("ScrollThumbL"));
  mouse::Move(&bar, 250, 14);  // edges count
  EXPECT_EQ(Shot(host.get()).pixel(150, 2), TestColor("ScrollThumbMoveL"));

  // A press within the thumb starts a drag and not paging.
  mouse::Press(&bar, 200, 5);
  EXPECT_EQ(bar.DragMode(), TScrollBarDragMode::sbdmThumb);
  s = Shot(host.get());
  EXPECT_EQ(s.pixel(150, 2), TestColor("ScrollThumbDownL"));
  EXPECT_EQ(s.pixel(160, 2), TestColor("ScrollThumbDownC"));
  EXPECT_EQ(s.pixel(249, 2), TestColor("ScrollThumbDownR"));
  EXPECT_EQ(s.pixel(200, 5), TestColor("ScrollThumbDownCenter"));
  mouse::Release(&bar, 200, 5);
  // The pointer is still over the thumb after the release, so the hover look returns and not the
  // plain one.
  EXPECT_EQ(Shot(host.get()).pixel(150, 2), TestColor("ScrollThumbMoveL"));
}

TEST_F(ScrollFixture, DraggingTheThumbFollowsThePointer) {
  bar.SetMax(1000);
  bar.SetPageSize(250);
  // The grab offset of 40 is kept for the whole drag, so the thumb does not jump to the pointer.
  // 300 pixels of free track stand for 1000 - 250 = 750 positions.
  mouse::Press(&bar, 40, 5);  // thumb 0..100, grabbed 40 in
  EXPECT_EQ(bar.DragMode(), TScrollBarDragMode::sbdmThumb);
  // The timer serves paging; a drag moves with the pointer events alone.
  EXPECT_FALSE(bar.TimerHelper().isActive());
  mouse::Move(&bar, 190, 5, Qt::LeftButton);  // (190 - 40) / 300 x 750 = 375
  EXPECT_EQ(bar.Position(), 375);
  mouse::Move(&bar, 1000, 5, Qt::LeftButton);  // past the end: clamped to Max
  // The limit is Max itself and not Max - PageSize = 750, where the thumb already stands at the
  // end of its track.
  EXPECT_EQ(bar.Position(), 1000);
  mouse::Move(&bar, -500, 5, Qt::LeftButton);
  EXPECT_EQ(bar.Position(), 0);
  mouse::Release(&bar, -500, 5);
  EXPECT_EQ(bar.DragMode(), TScrollBarDragMode::sbdmNone);
  mouse::Move(&bar, 300, 5);  // no drag: the position stays
  EXPECT_EQ(bar.Position(), 0);
}

TEST_F(ScrollFixture, PagingStepsUntilTheThumbReachesThePointer) {
  bar.SetMax(1000);
  bar.SetPageSize(250);
  bar.SetLargeChange(100);  // 25 a step: 10 pixels of a 300-pixel track per 75
  // The thumb covers 0 to 100, so a press at 160 is to its right and pages that way.
  mouse::Press(&bar, 160, 5);
  EXPECT_EQ(bar.DragMode(), TScrollBarDragMode::sbdmRight);
  EXPECT_TRUE(bar.TimerHelper().isActive());
  EXPECT_EQ(bar.TimerHelper().interval(), 55);
  EXPECT_EQ(bar.Position(), 0);  // the first step comes one tick after the press
  std::vector<int> seen;
  for (int i = 0; i < 10; ++i) {
    bar.TimerHelperTick();
    seen.push_back(bar.Position());
    // The timer keeps running after the thumb has arrived and the position has stalled; the
    // release below stops it.
    EXPECT_TRUE(bar.TimerHelper().isActive());
  }
  // Right edge 100 + 0.4 x position; it stops once that is no longer left of 160.
  EXPECT_EQ(seen, std::vector<int>({25, 50, 75, 100, 125, 150, 150, 150, 150, 150}));
  mouse::Release(&bar, 160, 5);
  EXPECT_FALSE(bar.TimerHelper().isActive());
  // A tick that comes after the release moves nothing.
  bar.TimerHelperTick();
  EXPECT_EQ(bar.Position(), 150);

  mouse::Press(&bar, 10, 5);  // left of the thumb (60..160)
  EXPECT_EQ(bar.DragMode(), TScrollBarDragMode::sbdmLeft);
  // Paging aims at the current pointer, not at the place of the press: with 10 still the target,
  // the thumb would go on to the start.
  mouse::Move(&bar, 30, 5, Qt::LeftButton);
  for (int i = 0; i < 10; ++i) bar.TimerHelperTick();
  // The two directions treat equality differently: to the right a thumb edge at the pointer stops,
  // to the left it takes one more step. Four steps of 25 lead from 150 to 50.
  EXPECT_EQ(bar.Position(), 50);  // thumb left 60, 50, 40, 30 (still >= 30), then 20: stops
  mouse::Release(&bar, 30, 5);
}

}  // namespace
