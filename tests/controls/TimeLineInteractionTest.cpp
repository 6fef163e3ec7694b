/*
 * Drives the storyboard strip with synthetic mouse, key, wheel and focus events and checks the
 * resulting selection, frame order, scroll position, editor state and callbacks. Events go through
 * sendEvent, which returns after the widget has handled them, and timer ticks are called by hand,
 * so no test waits for an event loop. Each test gets a new strip from the fixture, fills it with
 * frames named by their starting position, and usually paints before it reads CurrentFrames, whose
 * rectangles then supply the click points. A drag must be played as press, move and release in
 * that order. The parameterized tests also change the process-wide default locale and set it back
 * at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QWheelEvent>

#include "controls/BalloonHint.h"
#include "controls/DecimalSpinEdit.h"
#include "controls/FormTimeLineMoving.h"
#include "controls/ImageControls.h"
#include "controls/TimeLine.h"
#include "tests/controls/TimeLineFixture.h"
#include "tests/support/MouseEvents.h"

namespace {

// Cell i spans x = 6 + 186 i .. 192 + 186 i (its gap, picture part from 20 + 186 i, transition
// part from 142 + 186 i); the cells' band is y 24 .. 125.
int CellLeft(int i) { return 6 + 186 * i; }
// The picture part begins 14 pixels into its cell, so a press at PictureX(i) + 30 lands on the
// picture of cell i while the view is unscrolled. With a scrolled view the scroll position has to
// be subtracted.
int PictureX(int i) { return 20 + 186 * i; }

// Sends the press without a release, so what the tests see is the reaction to key down. The event
// can live on the stack because sendEvent delivers it before returning and does not take
// ownership.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
}

// Uses key code 0 for each character, so the receiver has to go by the event's text. This lets
// separators and letters pass without a matching Qt key for each.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) Key(w, 0, Qt::NoModifier, QString(c));
}

}  // namespace

// Adds a log of selection events and helpers that turn the frame list into values that compare in
// one expectation.
class TimeLineInput : public TimeLineFixture {
 protected:
  void SetUp() override {
    // The base class must run first: it creates T, which the next line uses.
    TimeLineFixture::SetUp();
    T->SetOnSelectFrame([this](TStoryboardSender* s) { Selected.push_back(static_cast<TFrame*>(s)); });
  }
  // A full click with no movement between press and release, so it can't start a drag. The release
  // reports no buttons held, as Qt does once the last button is up.
  void Click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    mouse::Send(T.get(), QEvent::MouseButtonPress, x, y, b, b, mods);
    mouse::Send(T.get(), QEvent::MouseButtonRelease, x, y, b, Qt::NoButton, mods);
  }
  std::vector<bool> Selection() {
    std::vector<bool> s;
    for (int i = 0; i < T->FrameList().Count(); ++i) s.push_back(T->FrameList().GetFrame(i)->Select());
    return s;
  }
  // Lists the frames' original positions in their present order. DataString is set when the strip
  // is filled and travels with its frame, so "0,2,1" would mean that the last two of three frames
  // changed places.
  QString Order() {
    QStringList s;
    for (int i = 0; i < T->FrameList().Count(); ++i) s << T->FrameList().GetFrame(i)->DataString;
    return s.join(",");
  }
  // Borrowed pointers in event order; the frames belong to the strip's list. They are compared but
  // not dereferenced, and tests clear the log first when they count events.
  std::vector<TFrame*> Selected;
};

// Frame drags aim at gaps between cells, transition drags at whole cells. With cell 0 starting at
// x = 6, a frame at x = 99 still goes before it and at x = 100 goes after it, giving 0 and 1. A
// transition stays on cell 0 up to x = 191 and changes to cell 1 at 192. Past the third cell a
// frame is appended at 3, while a transition has no target and gives -1.
TEST_F(TimeLineInput, DropIndexAcrossCellHalvesAndPastTheEnd) {
  Fill(3);
  struct Case {
    TMovingMode mode;
    int x;
    int raw;
  } cases[] = {
      {TMovingMode::mmFrame, CellLeft(0), 0},
      {TMovingMode::mmFrame, CellLeft(0) + 93, 0},
      {TMovingMode::mmFrame, CellLeft(0) + 94, 1},
      {TMovingMode::mmFrame, CellLeft(1), 1},
      {TMovingMode::mmFrame, CellLeft(1) + 1, 1},
      {TMovingMode::mmFrame, CellLeft(2) + 94, 3},
      {TMovingMode::mmFrame, 990, 3},
      {TMovingMode::mmFrame, 2, 0},  // left of the first cell: before it
      {TMovingMode::mmFrameFromComponent, 300, 2},
      {TMovingMode::mmEffect, CellLeft(0), 0},
      {TMovingMode::mmEffect, CellLeft(1) - 1, 0},
      {TMovingMode::mmEffect, CellLeft(1), 1},
      {TMovingMode::mmEffect, CellLeft(3) - 1, 2},
      {TMovingMode::mmEffect, CellLeft(3), -1},
      {TMovingMode::mmEffect, 2, -1},
  };
  for (const Case& c : cases) {
    T->StartMoving(c.mode, TPoint{c.x, 60});
    EXPECT_TRUE(T->TimerHelper().isActive());
    // The returned index is never below 0 here, so a transition dropped outside the cells also
    // returns 0. LastRawDropIndex still holds -1 after the stop and tells that miss from a real
    // drop on cell 0.
    EXPECT_EQ(T->StopMoving(), std::max(c.raw, 0)) << c.x;
    EXPECT_EQ(T->LastRawDropIndex(), c.raw) << c.x;
    EXPECT_FALSE(T->TimerHelper().isActive());
    // The override cursor belongs to the whole application, so a drag that left one behind would
    // affect every later widget.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(T->StopMoving(), 0);  // no drag: no target
}

// Plays whole drags with one or more selected frames. The selected frames are taken out, kept in
// their relative order and put back together at the gap under the pointer. In the first case 2 and
// 5 leave the list and return before 8, which gives 6,7,2,5,8,9 at the end.
TEST_F(TimeLineInput, DraggingCellsMovesTheSelectionAsOneBlock) {
  struct Case {
    std::vector<int> selected;
    int pressed, scroll, dropScroll, dropX;
    const char* order;
    // The index after the drop: the gap itself when it lies left of the pressed cell, one less
    // when it lies right. Gap 8 with cell 5 pressed gives 7; gap 0 with cell 7 pressed gives 0.
    // This need not be the pressed frame's own place: in the second case frame 7 ends at position
    // 1, behind frame 5.
    int frameIndex;
  } cases[] = {
      // Frame 5 of 2 and 5 dragged onto the left half of cell 8.
      {{2, 5}, 5, 600, 600, CellLeft(8) - 600 + 10, "0,1,3,4,6,7,2,5,8,9", 7},
      // Frame 7 of 5 and 7 dragged onto the left half of cell 0 (the view scrolled on the way).
      {{5, 7}, 7, 600, 0, CellLeft(0) + 10, "5,7,0,1,2,3,4,6,8,9", 0},
      // A selected frame between the dragged one and the gap: the block lands at the gap.
      {{2, 4, 6}, 2, 0, 0, CellLeft(5) + 10, "0,1,3,2,4,6,5,7,8,9", 4},
      {{3}, 3, 0, 0, CellLeft(1) + 100, "0,1,3,2,4,5,6,7,8,9", 2},
      // Held past the left edge of a strip scrolled so that no cell reaches x = 0 (scroll 560,
      // cell 3 from x = 4): before the first visible cell, not before the first frame.
      {{7}, 7, 560, 560, -40, "0,1,2,7,3,4,5,6,8,9", 3},
  };
  for (const Case& c : cases) {
    T->Clear();
    Fill(10);
    T->PaintBuffer();
    T->SetScrollPosition(c.scroll);
    for (int i : c.selected) T->FrameList().GetFrame(i)->SetSelect(true);
    std::vector<std::pair<int, bool>> moves;
    T->OnMoveFrames = [&](TTimeLine*, int index, bool complete) { moves.emplace_back(index, complete); };
    // Turns a strip position into a widget position. Cell 5 at scroll 600 is pressed at 20 + 930 -
    // 600 + 30 = 380.
    const int x = PictureX(c.pressed) - c.scroll + 30;
    mouse::Press(T.get(), x, 60);
    EXPECT_EQ(T->StoryBoard()->MouseIndex(), c.pressed) << c.order;
    // Ten pixels are past the drag threshold, so this move turns the press into a drag before the
    // pointer travels to its target.
    mouse::Move(T.get(), x + 10, 60, Qt::LeftButton);
    ASSERT_EQ(T->StoryBoard()->MovingMode(), TMovingMode::mmFrameFromComponent) << c.order;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    // Scrolls in mid-drag, as auto-scroll would. The drop has to be worked out from the new
    // position: x = 16 means cell 0 at scroll 0, though the drag began at scroll 600.
    T->SetScrollPosition(c.dropScroll);
    mouse::Move(T.get(), c.dropX, 60, Qt::LeftButton);
    mouse::Release(T.get(), c.dropX, 60);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(T->FrameIndex(), c.frameIndex) << c.order;
    EXPECT_EQ(T->StoryBoard()->MouseFrameLast(), c.frameIndex);
    ASSERT_EQ(moves.size(), 1u);
    // The event carries the index of the pressed cell before the move, not the place where the
    // block landed, and true for a completed move.
    EXPECT_EQ(moves[0], std::make_pair(c.pressed, true));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(T->TimerHelper().isActive());
  }
}

// A release at y = -5 cancels the drag although x lies over cell 3. The owner still gets exactly
// one event, with the pressed index and false, so it can tell a cancelled drag from a finished
// one.
TEST_F(TimeLineInput, DropAboveTheControlMovesNothing) {
  Fill(4);
  std::vector<std::pair<int, bool>> moves;
  T->OnMoveFrames = [&](TTimeLine*, int index, bool complete) { moves.emplace_back(index, complete); };
  mouse::Press(T.get(), PictureX(1) + 30, 60);
  // Moves 10 pixels straight up to start the drag while the pointer is still inside the control.
  mouse::Move(T.get(), PictureX(1) + 30, 50, Qt::LeftButton);
  mouse::Move(T.get(), PictureX(3) + 30, -5, Qt::LeftButton);
  mouse::Release(T.get(), PictureX(3) + 30, -5);
  EXPECT_EQ(Order(), "0,1,2,3");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(1, false));
}

// Each axis is tested by itself, not the distance: (3, 3) is about 4.2 pixels long and still no
// drag, while (4, 0) and (0, -4) are. Small shakes of the hand during a click therefore leave the
// order alone.
TEST_F(TimeLineInput, FourPixelsStartADragThreeDoNot) {
  Fill(3);
  struct Case {
    int dx, dy;
  } cases[] = {{3, 3}, {-3, 3}, {4, 0}, {0, -4}};
  for (const Case& c : cases) {
    const bool drag = std::abs(c.dx) >= 4 || std::abs(c.dy) >= 4;
    mouse::Press(T.get(), 60, 60);
    mouse::Move(T.get(), 60 + c.dx, 60 + c.dy, Qt::LeftButton);
    EXPECT_EQ(T->StoryBoard()->MovingMode() != TMovingMode::mmNone, drag) << c.dx << "," << c.dy;
    // The ghost has no meta-object of its own: found by its name.
    auto* ghost = static_cast<TFormTimeLineMoving*>(T->findChild<QWidget*>("FormTimeLineMoving"));
    if (drag) {
      ASSERT_NE(ghost, nullptr);
      EXPECT_FALSE(ghost->isHidden());
      EXPECT_EQ(ghost->size(), QSize(118, 111));
      // The press point of cell 0 is (40, 36) of its picture part: the ghost keeps it under
      // the pointer, 4 pixels further up and left.
      EXPECT_EQ(ghost->pos(), QPoint(60 + c.dx - 40 - 4, 60 + c.dy - 36 - 4));
      EXPECT_EQ(ghost->Image32().Pixel(5, 5), TColor32(0xFF1B1B1B));
    }
    mouse::Release(T.get(), 60 + c.dx, 60 + c.dy);
    EXPECT_EQ(T->StoryBoard()->MovingMode(), TMovingMode::mmNone);
    // The first two rounds start no drag, so there may be no ghost yet. Once it exists, a release
    // must leave it hidden.
    if (ghost) {
      EXPECT_TRUE(ghost->isHidden());
    }
  }
}

// The scroll step grows as the pointer nears an edge and mirrors between the sides. At 48 pixels
// from an edge it is 6, at 32 it is 13, at 16 it is 26, and on or beyond the edge 39. So x = 968,
// 32 pixels from the right, scrolls from 1000 to 1013, while 49 and 951 lie just outside the
// zones.
TEST_F(TimeLineInput, AutoScrollZonesLeftFirst) {
  Fill(30);
  struct Case {
    int x, delta;
  } cases[] = {{-5, -39}, {0, -39}, {10, -26}, {16, -26}, {20, -13}, {32, -13}, {40, -6},   {48, -6},  {49, 0},
               {500, 0},  {951, 0}, {952, 6},  {960, 6},  {968, 13}, {984, 26}, {1000, 39}, {1010, 39}};
  for (const Case& c : cases) {
    // Starts each round at 1000, far from both ends of the 30-cell strip, so that no step is cut
    // short by the scroll limits.
    T->SetScrollPosition(1000);
    T->StartMoving(TMovingMode::mmFrame, TPoint{c.x, 60});
    T->HelperTimerTick();
    EXPECT_EQ(T->ScrollPosition(), 1000 + c.delta) << c.x;
    EXPECT_TRUE(T->TimerHelper().isActive());  // again while the drag runs
    EXPECT_EQ(T->TimerHelper().interval(), 55);
    T->StopMoving();
  }
  T->SetScrollPosition(1000);
  T->StartMoving(TMovingMode::mmFrame, TPoint{10, 300});  // below the control: no scrolling
  T->HelperTimerTick();
  EXPECT_EQ(T->ScrollPosition(), 1000);
  T->StopMoving();
  // A tick that arrives after the drag has ended must not start the timer again.
  T->HelperTimerTick();
  EXPECT_FALSE(T->TimerHelper().isActive());
}

// Scrolling and selection from the arrow buttons, the wheel and the keyboard, played as one
// sequence: each expected position builds on the one before.
TEST_F(TimeLineInput, ArrowsWheelAndKeysScrollAndSelect) {
  Fill(30);
  T->SetScrollPosition(1000);
  // Pressing an arrow doesn't move the view yet. It arms the timer with a 200 ms delay, and ticks
  // then repeat every 55 ms. The release adds one 39-pixel step of its own, so a short click
  // without a tick still scrolls: 922 to 961 below.
  T->ArrowMouseDown(false);
  EXPECT_EQ(T->TimerTag(), 2);
  EXPECT_EQ(T->TimerHelper().interval(), 200);
  EXPECT_TRUE(T->TimerHelper().isActive());
  T->HelperTimerTick();
  EXPECT_EQ(T->ScrollPosition(), 961);
  EXPECT_EQ(T->TimerHelper().interval(), 55);
  T->ArrowMouseUp(false);
  EXPECT_EQ(T->ScrollPosition(), 922);
  EXPECT_FALSE(T->TimerHelper().isActive());
  T->ArrowMouseDown(true);
  T->ArrowMouseUp(true);
  EXPECT_EQ(T->ScrollPosition(), 961);

  QWheelEvent down(QPointF(100, 60), QPointF(100, 60), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(T.get(), &down);
  // One full wheel step is worth two arrow steps, 2 x 39 = 78.
  EXPECT_EQ(T->ScrollPosition(), 961 + 78);
  // Parts of a step (touchpads, free-spinning wheels) scroll too: eight eighths make one step.
  const auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(100, 60), QPointF(100, 60), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(T.get(), &e);
  };
  wheel(-15);
  EXPECT_EQ(T->ScrollPosition(), 1039 + 9);
  // An eighth of a step is 9.75 pixels, of which 9 are applied at once. The rest has to be carried
  // over: eight steps cut to 9 would reach 72 instead of 78.
  for (int i = 1; i < 8; ++i) wheel(-15);
  EXPECT_EQ(T->ScrollPosition(), 1039 + 78);
  // A turn the other way does not first pay back what was left of the last one.
  wheel(-15);
  wheel(15);
  EXPECT_EQ(T->ScrollPosition(), 1117 + 9 - 9);
  T->SetScrollPosition(961);

  T->SelectFrame(1, false);
  // Drops what SelectFrame logged, so the count below covers the two Left presses alone.
  Selected.clear();
  Key(T.get(), Qt::Key_Left);
  EXPECT_EQ(T->FrameIndex(), 0);
  Key(T.get(), Qt::Key_Left);  // clamped: selected and raised again
  EXPECT_EQ(T->FrameIndex(), 0);
  EXPECT_EQ(Selected.size(), 2u);
  Key(T.get(), Qt::Key_Right);
  EXPECT_EQ(T->FrameIndex(), 1);
  for (int i = 0; i < 2; ++i) {
    auto t = std::make_unique<TMusicTrack>(&T->TrackList());
    t->Duration = t->CutEnd = 5000;
    T->TrackList().AddTrack(std::move(t));
  }
  // With a track selected, the arrow keys walk through the tracks and leave the frame index where
  // it was.
  T->TrackList().GetTrack(0)->SetSelect(true);
  Key(T.get(), Qt::Key_Right);
  EXPECT_EQ(T->TrackIndex(), 1);
  EXPECT_EQ(T->FrameIndex(), 1);

  int deletes = 0;
  T->OnDeleteDown = [&](TTimeLine*) { ++deletes; };
  // Delete raises its event without Ctrl; with Ctrl held it is ignored.
  Key(T.get(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(deletes, 0);
  Key(T.get(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
}

// Follows one selection through plain, Shift, Ctrl and right clicks, each step starting from the
// last result. Shift selects from the anchor to the clicked cell and replaces the former range:
// with the anchor at 2, a click on 4 gives 2 to 4, and a click on 0 then gives 0 to 2.
TEST_F(TimeLineInput, SelectionRules) {
  Fill(6);
  T->PaintBuffer();
  Click(PictureX(2) + 30, 60);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false, false, false}));
  Selected.clear();
  Click(PictureX(4) + 30, 60, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, true, true, false}));
  ASSERT_EQ(Selected.size(), 1u);  // one event, for the clicked cell
  EXPECT_EQ(Selected[0], T->FrameList().GetFrame(4));
  Click(PictureX(0) + 30, 60, Qt::ShiftModifier);  // the anchor stays at 2
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true, false, false, false}));
  Click(PictureX(1) + 30, 60, Qt::ControlModifier);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false, false, false}));
  // A press on a selected cell keeps the multi-selection until the release.
  mouse::Press(T.get(), PictureX(2) + 30, 60);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false, false, false}));
  // No drag took place, so the release narrows the selection to the pressed cell. Doing this at
  // the press would make it impossible to drag several cells together.
  mouse::Release(T.get(), PictureX(2) + 30, 60);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false, false, false}));
  // The transition part selects it.
  Click(PictureX(3) + 140, 60);
  EXPECT_TRUE(T->FrameList().GetFrame(3)->SelectEffect());
  EXPECT_EQ(T->EffectIndex(), 3);
  // A right press on an unselected cell selects it alone; on empty space clears everything.
  T->FrameList().GetFrame(0)->SetSelect(true);
  Click(PictureX(5) + 30, 60, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false, false, true}));
  // y = 130 is below the band of cells, which ends at 125.
  Click(300, 130, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(T->IsSelect(), 0);
}

// Qt sends a double click in place of the second press, so the strip sees press, release, double
// click, release. The double click also counts as a mouse-down, marked with ssDouble, but its
// release raises no second OnClick.
TEST_F(TimeLineInput, DoubleClicksAndClicks) {
  Fill(2);
  T->PaintBuffer();
  std::vector<int> cells;
  int hints = 0, clicks = 0, downs = 0;
  T->OnDblClickFrame = [&](TTimeLine*, int i) { cells.push_back(i); };
  T->OnDblClickHintFrame = [&](TTimeLine*) { ++hints; };
  T->OnClick = [&](TTimeLine*) { ++clicks; };
  TShiftState lastShift = 0;
  T->OnMouseDown = [&](TTimeLine*, TMouseButton, TShiftState s, int, int) {
    ++downs;
    lastShift = s;
  };
  Click(PictureX(1) + 30, 60);
  EXPECT_EQ(clicks, 1);
  mouse::DoubleClick(T.get(), PictureX(1) + 30, 60);
  mouse::Release(T.get(), PictureX(1) + 30, 60);
  EXPECT_EQ(cells, std::vector<int>{1});
  EXPECT_EQ(clicks, 1);  // not after the double click's release
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(lastShift & ssDouble);
  for (int k : {2, 3}) {
    mouse::DoubleClick(T.get(), PictureX(k) + 30, 60);  // spare cells, not only the first
    mouse::Release(T.get(), PictureX(k) + 30, 60);
  }
  EXPECT_EQ(hints, 2);
}

// Clicks in the music strip at y = 150. Selecting a track clears the frame selection, so the two
// kinds are not selected together here.
TEST_F(TimeLineInput, MusicStripClicks) {
  Fill(3);
  auto track = std::make_unique<TMusicTrack>(&T->TrackList());
  track->Duration = track->CutEnd = 12000;
  T->TrackList().AddTrack(std::move(track));
  T->PaintBuffer();
  int adds = 0, edits = 0;
  T->OnAddTrackClick = [&](TTimeLine*) { ++adds; };
  T->OnTracksDblClick = [&](TTimeLine*) { ++edits; };
  T->FrameList().GetFrame(0)->SetSelect(true);
  Click(100, 150);
  EXPECT_EQ(T->TrackIndex(), 0);
  EXPECT_EQ(T->IsSelect(), 0);
  mouse::DoubleClick(T.get(), 100, 150);
  mouse::Release(T.get(), 100, 150);
  EXPECT_EQ(edits, 1);
  Click(395, 150);  // the add button
  EXPECT_EQ(adds, 1);
  mouse::DoubleClick(T.get(), 395, 150);  // its double click's release adds nothing more
  mouse::Release(T.get(), 395, 150);
  EXPECT_EQ(adds, 2);
  mouse::Press(T.get(), 395, 150);
  // The button fires when press and release both hit it; leaving it before the release calls the
  // click off.
  mouse::Release(T.get(), 600, 150);  // released off the button
  EXPECT_EQ(adds, 2);
}

// Runs each of its tests once per locale, since text in the editor is shown and read with the
// locale's decimal separator.
class TimeLineEditor : public TimeLineInput, public ::testing::WithParamInterface<const char*> {};

// Walks one editor through opening, typing, storing and cancelling. Times are kept in milliseconds
// and shown in seconds: 1250 appears as 1.25 or 1,25, and a typed 2,35 is stored as 2350 in either
// locale.
TEST_P(TimeLineEditor, TypedTimesWhateverTheSeparator) {
  QLocale::setDefault(QLocale(GetParam()));
  const QChar sep = QLocale().decimalPoint().at(0);
  Fill(2);
  T->FrameList().GetFrame(1)->SetDuration(1250);
  T->PaintBuffer();
  std::vector<int> changes;
  T->OnChangeFrame = [&](TTimeLine*, int i) { changes.push_back(i); };
  // A copy, so the rectangles stay usable as click points whatever happens to the strip's own list
  // during the edits.
  const TFrameImageInfo r = T->CurrentFrames()[1];
  mouse::Press(T.get(), r.FrameTimeRect.Left + 5, r.FrameTimeRect.Top + 5);
  mouse::Release(T.get(), r.FrameTimeRect.Left + 5, r.FrameTimeRect.Top + 5);
  DecimalSpinEdit* e = T->Editor();
  // The strip was never shown, so isVisible would be false in any case. isHidden tells whether the
  // editor itself was hidden.
  ASSERT_FALSE(e->isHidden());
  EXPECT_EQ(T->FrameIndex(), 1);  // the press selected the cell too
  EXPECT_EQ(e->Text(), QString("1") + sep + "25");
  EXPECT_FALSE(T->EditingEffect());
  // The 44-pixel time rectangle widens to the text button's right edge.
  EXPECT_EQ(e->geometry(), QRect(r.FrameTextButtonRect.Right, r.FrameTimeRect.Bottom - e->height(),
                                 r.FrameTimeRect.Right - r.FrameTextButtonRect.Right, e->height()));
  EXPECT_EQ(T->StoryBoard()->MovingMode(), TMovingMode::mmNone);
  e->SetText(QString());
  Type(e, "2,35");
  EXPECT_EQ(e->Text(), QString("2") + sep + "35");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(T->FrameList().GetFrame(1)->Duration(), 2350);
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_TRUE(e->isHidden());
  EXPECT_EQ(T->EditFrame().Index, -1);

  // The transition time: the editor spans its rectangle; letters are dropped; "." is the separator too.
  ASSERT_TRUE(T->BeginEditDuration(r.EffectTimeRect.Left + 2, r.EffectTimeRect.Top + 2));
  EXPECT_TRUE(T->EditingEffect());
  // Whole seconds keep one decimal, so 2000 shows as 2.0.
  EXPECT_EQ(e->Text(), QString("2") + sep + "0");
  EXPECT_EQ(e->width(), r.EffectTimeRect.Width());
  e->SetText(QString());
  Type(e, "ab1.5x");
  EXPECT_EQ(e->Text(), QString("1") + sep + "5");
  Key(e, Qt::Key_Enter);
  EXPECT_EQ(T->FrameList().GetFrame(1)->EffectDuration(), 1500);

  // Escape stores nothing and raises nothing.
  changes.clear();
  ASSERT_TRUE(T->BeginEditDuration(r.FrameTimeRect.Left + 2, r.FrameTimeRect.Top + 2));
  e->SetText("9");
  Key(e, Qt::Key_Escape);
  EXPECT_TRUE(e->isHidden());
  // Leaving the editor after Escape must not store the abandoned 9 through the focus path.
  T->EditorExit();
  EXPECT_EQ(T->FrameList().GetFrame(1)->Duration(), 2350);
  EXPECT_TRUE(changes.empty());

  // No range: 999 stores 999000; an empty text keeps the time and still reports.
  for (auto [text, expected] : {std::pair<const char*, int>{"999", 999000}, {"0", 0}, {"", 0}}) {
    ASSERT_TRUE(T->BeginEditDuration(r.FrameTimeRect.Left + 2, r.FrameTimeRect.Top + 2));
    e->SetText(text);
    Key(e, Qt::Key_Return);
    EXPECT_EQ(T->FrameList().GetFrame(1)->Duration(), expected) << text;
  }
  EXPECT_EQ(changes.size(), 3u);
  QLocale::setDefault(QLocale::c());
}

// Text is stored when focus moves to another control, but not when it goes to another window or a
// popup. In those two cases the editor stays open with the edit unfinished.
TEST_P(TimeLineEditor, FocusLeftForAWindowOrAMenuDoesNotCommit) {
  QLocale::setDefault(QLocale(GetParam()));
  Fill(1);
  T->PaintBuffer();
  const TFrameImageInfo r = T->CurrentFrames()[0];
  DecimalSpinEdit* e = T->Editor();
  int changes = 0;
  T->OnChangeFrame = [&](TTimeLine*, int) { ++changes; };
  // The reason that commits comes last. It stores 7000, and the rounds before it expect the
  // untouched 4000.
  for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::OtherFocusReason}) {
    ASSERT_TRUE(T->BeginEditDuration(r.FrameTimeRect.Left + 2, r.FrameTimeRect.Top + 2));
    e->SetText("7");
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(e, &out);
    const bool commits = reason == Qt::OtherFocusReason;
    EXPECT_EQ(T->FrameList().GetFrame(0)->Duration(), commits ? 7000 : 4000) << reason;
    EXPECT_EQ(changes, commits ? 1 : 0);
    EXPECT_EQ(e->isHidden(), commits);
  }
  QLocale::setDefault(QLocale::c());
}

// Pasted text passes the rule typed characters pass, character by character where it lands.
TEST_P(TimeLineEditor, PastedTextFollowsTheTypingRule) {
  QLocale::setDefault(QLocale(GetParam()));
  const QChar sep = QLocale().decimalPoint().at(0);
  Fill(1);
  T->PaintBuffer();
  const TFrameImageInfo r = T->CurrentFrames()[0];
  DecimalSpinEdit* e = T->Editor();
  struct Case {
    const char* pasted;
    bool atSecond;  // pasted after the first character of "4.0", else over all of it
    int ms;
  } cases[] = {
      {"-5", false, 5000},
      {"1e9", false, 19000},
      {"2,5", false, 2500},
      {"abc", false, 4000},
      {"77", true, 477000},
      {"-5", true, 45000},
      // The editor holds 5 characters: "+1.2." of it arrive, then the rule takes "1.2".
      {"+1.2.3", false, 1200},
  };
  for (const Case& c : cases) {
    // Resets the time, so each paste meets the same 4.0 and a refused paste can be recognized by
    // 4000.
    T->FrameList().GetFrame(0)->SetDuration(4000);
    ASSERT_TRUE(T->BeginEditDuration(r.FrameTimeRect.Left + 2, r.FrameTimeRect.Top + 2)) << c.pasted;
    ASSERT_EQ(e->Text(), QString("4") + sep + "0");
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
    if (c.atSecond) {
      // Home and then Right put the cursor behind the first character, with nothing selected to be
      // replaced.
      Key(e, Qt::Key_Home);
      Key(e, Qt::Key_Right);
    } else {
      e->selectAll();
    }
    Key(e, Qt::Key_V, Qt::ControlModifier);
    // "abc" over the whole text leaves it empty: Enter keeps the old time.
    Key(e, Qt::Key_Return);
    EXPECT_EQ(T->FrameList().GetFrame(0)->Duration(), c.ms) << c.pasted;
  }
  QLocale::setDefault(QLocale::c());
}

// One locale with a point and one with a comma as the decimal separator.
INSTANTIATE_TEST_SUITE_P(Locales, TimeLineEditor, ::testing::Values("en_US", "de_DE"));

// When the time rectangle is this narrow, the editor takes the room of both buttons and begins at
// the star, instead of at the text button's right edge. Its right end stays on that of the time
// rectangle.
TEST_F(TimeLineInput, NarrowTimeRectangleStartsTheEditorAtTheStar) {
  T->SetStoryBoardRatioX(1);
  T->SetStoryBoardRatioY(1);  // picture parts 81 wide: the time text has 30 pixels
  Fill(1);
  T->PaintBuffer();
  const TFrameImageInfo r = T->CurrentFrames()[0];
  EXPECT_EQ(r.FrameTimeRect.Width(), 30);
  ASSERT_TRUE(T->BeginEditDuration(r.FrameTimeRect.Left + 1, r.FrameTimeRect.Top + 1));
  EXPECT_EQ(T->Editor()->x(), r.FrameStarButtonRect.Left);
  EXPECT_EQ(T->Editor()->geometry().right() + 1, r.FrameTimeRect.Right);
  T->EndEditDuration(true);
}

// A button acts for the cell it was pressed on, and only if the release hits a button too.
// Rectangles include their left and top edges but not the right one: the text button is hit at its
// exact corner, while the star is missed at Right.
TEST_F(TimeLineInput, StarAndTextButtonsNeedPressAndReleaseOnAButton) {
  Fill(2);
  T->PaintBuffer();
  std::vector<int> stars, texts;
  T->OnStarClick = [&](TTimeLine*, int i) { stars.push_back(i); };
  T->OnTextClick = [&](TTimeLine*, int i) { texts.push_back(i); };
  const TFrameImageInfo r = T->CurrentFrames()[1];
  const int sx = r.FrameStarButtonRect.Left + 3, sy = r.FrameStarButtonRect.Top + 3;
  mouse::Press(T.get(), sx, sy);
  EXPECT_TRUE(T->ClickStar());
  // The pressed look appears in the buffer with the next paint, so the pixel is read after it.
  T->PaintBuffer();
  EXPECT_EQ(T->Buffer().Pixel(sx, sy), TestSkinColor("StoryBoardStarNormalDown"));
  mouse::Release(T.get(), sx, sy);
  EXPECT_EQ(stars, std::vector<int>{1});
  EXPECT_FALSE(T->ClickStar());
  mouse::Press(T.get(), sx, sy);
  mouse::Move(T.get(), sx, 60, Qt::LeftButton);
  mouse::Release(T.get(), sx, 60);
  EXPECT_EQ(stars, std::vector<int>{1});
  mouse::Press(T.get(), r.FrameTextButtonRect.Left, r.FrameTextButtonRect.Top);
  mouse::Release(T.get(), r.FrameTextButtonRect.Left, r.FrameTextButtonRect.Top);
  EXPECT_EQ(texts, std::vector<int>{1});
  EXPECT_FALSE(T->StarButtonAt(r.FrameStarButtonRect.Right, r.FrameStarButtonRect.Top, true));  // right edge out
}

// Each hover area has a kind that picks the cursor, the hint text and the balloon's distance below
// the pointer: 38 pixels under the hand cursor, 28 under the arrow. Kind -1 stands for an area
// without a hint and cancels a waiting balloon.
TEST_F(TimeLineInput, HoverKindsCursorAndBalloon) {
  T->SetHintDuration("time");
  T->SetHintEffectDuration("transition");
  T->SetHintStarButton("star");
  T->SetHintTextButton("text");
  T->SetHintAddFrame("add");
  Fill(2);
  T->PaintBuffer();
  const TFrameImageInfo a = T->CurrentFrames()[0], b = T->CurrentFrames()[1];
  struct Case {
    TPoint at;
    int kind;
    const char* title;
  } cases[] = {
      {{a.FrameTimeRect.Left + 1, a.FrameTimeRect.Top + 1}, 1, "time"},
      {{a.EffectTimeRect.Left + 1, a.EffectTimeRect.Top + 1}, 2, "transition"},
      {{a.FrameStarButtonRect.Left, a.FrameStarButtonRect.Top}, 3, "star"},
      {{a.FrameTextButtonRect.Left, a.FrameTextButtonRect.Top}, 4, "text"},
      {{T->AddFrameRect().Left + 5, T->AddFrameRect().Top + 5}, 5, "add"},
      {{a.FrameRect.Left + 5, a.FrameRect.Top + 5}, -1, nullptr},
  };
  // The area without a hint comes last. It resets the kind to -1, so the move after the loop
  // counts as entering a new area and makes a balloon pending again.
  for (const Case& c : cases) {
    mouse::Move(T.get(), c.at.X, c.at.Y);
    EXPECT_EQ(T->CursorDragTag, c.kind) << c.kind;
    EXPECT_EQ(T->BallonHint().Tag, c.kind);
    const bool hand = c.kind >= 1 && c.kind <= 4;
    EXPECT_EQ(T->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.kind;
    if (c.title) {
      EXPECT_EQ(T->BallonHint().Title(), c.title);
      EXPECT_TRUE(T->BallonHint().Pending());
      EXPECT_EQ(T->BallonHint().Position(), T->mapToGlobal(QPoint(c.at.X, c.at.Y)) + QPoint(0, hand ? 38 : 28));
    } else {
      EXPECT_FALSE(T->BallonHint().Pending());
    }
  }
  // The same kind on another cell shows no new balloon.
  mouse::Move(T.get(), a.FrameTimeRect.Left + 1, a.FrameTimeRect.Top + 1);
  // Stands in for the end of the show delay and turns the pending balloon into a showing one.
  T->BallonHint().ShowTimerTick();
  EXPECT_TRUE(T->BallonHint().Showing());
  const QPoint shown = T->BallonHint().Position();
  mouse::Move(T.get(), b.FrameTimeRect.Left + 1, b.FrameTimeRect.Top + 1);
  EXPECT_EQ(T->BallonHint().Position(), shown);
  EXPECT_TRUE(T->BallonHint().Showing());
  // A press hides it.
  mouse::Press(T.get(), a.FrameRect.Left + 5, a.FrameRect.Top + 5);
  EXPECT_FALSE(T->BallonHint().Showing());
  EXPECT_FALSE(T->BallonHint().Pending());
  mouse::Release(T.get(), a.FrameRect.Left + 5, a.FrameRect.Top + 5);
}
