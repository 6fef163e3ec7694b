/*
 * Tests how a rubber band layer finds the zone under a point, turns a drag into a new location,
 * hands that to a child layer and paints its frame and handles. A drag needs a press first, since
 * moves without one change nothing. Some tests call the band directly, where its location is
 * already in buffer pixels; others go through a layer collection, which brings in a view mapping
 * and child layers. Rectangles leave out their right and bottom edges, so the last column and row
 * lie one pixel inside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/RubberBand.h"

namespace {

const TColor32 kGrey = Color32(50, 50, 50);

// Also used for moves and releases. The shift state tells which buttons and keys are held, so a
// release with nothing held passes 0.
TLayerMouseEvent Press(int x, int y, TShiftState shift = ssLeft) { return {TMouseButton::mbLeft, shift, x, y}; }

// Press at (x, y), move by (dx, dy), release.
void Drag(TRubberbandLayer& band, int x, int y, int dx, int dy, TShiftState shift = ssLeft) {
  // The two moves make OnResizing fire twice. The halves are whole-number divisions: a way of (40,
  // 30) stops first at (20, 15).
  band.MouseDown(Press(x, y, shift));
  band.MouseMove(Press(x + dx / 2, y + dy / 2, shift));
  band.MouseMove(Press(x + dx, y + dy, shift));
  band.MouseUp(Press(x + dx, y + dy, shift));
}

TEST(RubberBand, Defaults) {
  TRubberbandLayer band;
  // The size is the reach on each side of the handle's point, so 3 paints a square of 2 * 3 + 1 =
  // 7 pixels.
  EXPECT_EQ(band.HandleSize(), 3);
  EXPECT_EQ(band.MinWidth, 10);
  EXPECT_EQ(band.MinHeight, 10);
  EXPECT_EQ(band.Handles(), rhCenter | rhSides | rhCorners | rhFrame);
  EXPECT_EQ(band.HandleFill, clWhite32);
  EXPECT_EQ(band.HandleFrame, clBlack32);
  EXPECT_EQ(band.FrameStipplePattern, (std::vector<TColor32>{clWhite32, clWhite32, clBlack32, clBlack32}));
  EXPECT_EQ(band.FrameStippleStep, 1);
  EXPECT_EQ(band.FrameStippleCounter, 0);
  EXPECT_EQ(band.ChildLayer(), nullptr);
  EXPECT_FALSE(band.IsDragging());
}

struct ZoneCase {
  TFloatRect location;
  TRBHandles handles;
  int x, y;
  TRBDragState expected;
};

class RubberBandZones : public testing::TestWithParam<ZoneCase> {};

TEST_P(RubberBandZones, DragStateAtPoint) {
  const ZoneCase& c = GetParam();
  TRubberbandLayer band;
  band.SetLocation(c.location);
  band.SetHandles(c.handles);
  EXPECT_EQ(band.GetDragState(c.x, c.y), c.expected) << "at " << c.x << "," << c.y;
  // Hit test and drag state have to agree: the band claims a point exactly where a press could
  // start a drag.
  EXPECT_EQ(band.HitTest(c.x, c.y), c.expected != TRBDragState::dsNone);
}

constexpr TRBHandles kAll = rhCenter | rhSides | rhCorners | rhFrame;
// The middle is halved in whole numbers from the first and last pixel: (100 + 199) / 2 = 149 and
// (100 + 159) / 2 = 129.
constexpr TFloatRect kBig{100, 100, 200, 160};  // zone rectangle (100,100)-(199,159), middle (149,129)
// Small enough for the zones to overlap. With a reach of 4 pixels, (4,4) belongs to all four
// corners: it is 4 away from those at 0 and 3 from those at 7.
constexpr TFloatRect kSmall{0, 0, 8, 8};        // zone rectangle (0,0)-(7,7), middle (3,3)

// A zone includes its limits: from 199 it ends at 203, and 204 is outside. The move area takes in
// row 100 but not column 199, so (154,100) moves while (199,140) does nothing. An rhNot flag
// removes one handle though its group flag stays set, and the point falls to the next zone that
// holds it. In the small rectangle (1,6) is within reach of the bottom handle at (3,7) and the
// left one at (0,3), so bottom wins until it is switched off.
INSTANTIATE_TEST_SUITE_P(
    Zones, RubberBandZones,
    testing::Values(
        // Each handle, at its point and at the edge of its 4-pixel zone.
        ZoneCase{kBig, kAll, 199, 159, TRBDragState::dsSizeBR}, ZoneCase{kBig, kAll, 203, 163, TRBDragState::dsSizeBR},
        ZoneCase{kBig, kAll, 204, 159, TRBDragState::dsNone}, ZoneCase{kBig, kAll, 100, 159, TRBDragState::dsSizeBL},
        ZoneCase{kBig, kAll, 199, 100, TRBDragState::dsSizeTR}, ZoneCase{kBig, kAll, 100, 100, TRBDragState::dsSizeTL},
        ZoneCase{kBig, kAll, 96, 96, TRBDragState::dsSizeTL}, ZoneCase{kBig, kAll, 95, 100, TRBDragState::dsNone},
        ZoneCase{kBig, kAll, 199, 129, TRBDragState::dsSizeR}, ZoneCase{kBig, kAll, 195, 133, TRBDragState::dsSizeR},
        ZoneCase{kBig, kAll, 149, 159, TRBDragState::dsSizeB}, ZoneCase{kBig, kAll, 100, 129, TRBDragState::dsSizeL},
        ZoneCase{kBig, kAll, 149, 100, TRBDragState::dsSizeT}, ZoneCase{kBig, kAll, 154, 100, TRBDragState::dsMove},
        ZoneCase{kBig, kAll, 150, 130, TRBDragState::dsMove}, ZoneCase{kBig, kAll, 199, 140, TRBDragState::dsNone},
        ZoneCase{kBig, kAll, 250, 250, TRBDragState::dsNone},
        // Moving needs rhCenter; single handles can be left out.
        ZoneCase{kBig, rhSides | rhCorners, 150, 130, TRBDragState::dsNone},
        ZoneCase{kBig, kAll | rhNotBRCorner, 197, 157, TRBDragState::dsMove},
        ZoneCase{kBig, kAll | rhNotBRCorner, 199, 159, TRBDragState::dsNone},
        ZoneCase{kBig, kAll | rhNotRightSide, 199, 129, TRBDragState::dsNone},
        ZoneCase{kBig, rhCenter | rhSides, 199, 159, TRBDragState::dsNone},
        ZoneCase{kBig, rhCenter | rhCorners, 199, 129, TRBDragState::dsNone},
        // Priority where zones overlap: corners BR, BL, TR, TL ...
        ZoneCase{kSmall, kAll, 4, 4, TRBDragState::dsSizeBR}, ZoneCase{kSmall, kAll, 0, 3, TRBDragState::dsSizeBL},
        ZoneCase{kSmall, kAll, 3, 0, TRBDragState::dsSizeTR}, ZoneCase{kSmall, kAll, 0, 0, TRBDragState::dsSizeTL},
        ZoneCase{kSmall, kAll | rhNotBRCorner, 4, 4, TRBDragState::dsSizeBL},
        ZoneCase{kSmall, kAll | rhNotBRCorner | rhNotBLCorner, 4, 4, TRBDragState::dsSizeTR},
        ZoneCase{kSmall, kAll | rhNotBRCorner | rhNotBLCorner | rhNotTRCorner, 4, 4, TRBDragState::dsSizeTL},
        ZoneCase{kSmall, kAll | rhNotBRCorner | rhNotBLCorner | rhNotTRCorner | rhNotTLCorner, 4, 4,
                 TRBDragState::dsSizeR},
        // ... then sides R, B, L, T, then moving.
        ZoneCase{kSmall, rhSides, 6, 6, TRBDragState::dsSizeR},
        ZoneCase{kSmall, rhSides | rhNotRightSide, 6, 6, TRBDragState::dsSizeB},
        ZoneCase{kSmall, rhSides, 1, 6, TRBDragState::dsSizeB},
        ZoneCase{kSmall, rhSides | rhNotBottomSide, 1, 6, TRBDragState::dsSizeL},
        ZoneCase{kSmall, rhSides, 1, 1, TRBDragState::dsSizeL},
        ZoneCase{kSmall, rhSides | rhNotLeftSide, 1, 1, TRBDragState::dsSizeT},
        ZoneCase{kSmall, rhSides | rhNotLeftSide | rhNotTopSide | rhCenter, 1, 1, TRBDragState::dsMove}));

TEST(RubberBand, ZonesFollowTheViewMappingWhenScaled) {
  TLayerCollection layers;
  ViewMapping m;
  m.ScaleX = m.ScaleY = 2;
  m.ShiftX = 10;
  // Only a scaled layer goes through this mapping: x becomes 2x + 10 and y becomes 2y.
  layers.SetMapping(m);
  auto* band = layers.Add<TRubberbandLayer>();
  band->SetLocation(FloatRect(0, 0, 50, 30));  // unscaled: as it stands
  EXPECT_EQ(band->GetDragState(49, 29), TRBDragState::dsSizeBR);
  band->SetScaled(true);  // (10,0)-(110,60) on the buffer
  // The same pixel is now well inside, because the last column went from 49 to 2 * 50 + 10 - 1 =
  // 109.
  EXPECT_EQ(band->GetDragState(49, 29), TRBDragState::dsMove);
  EXPECT_EQ(band->GetDragState(109, 59), TRBDragState::dsSizeBR);
  EXPECT_EQ(band->GetDragState(10, 0), TRBDragState::dsSizeTL);
}

// One drag from a press at (x, y) over the way (dx, dy). The band starts at kBig, and the press
// must pick the given state.
struct DragCase {
  int x, y, dx, dy;
  TRBDragState state;
  TFloatRect expected;
};

class RubberBandDrag : public testing::TestWithParam<DragCase> {};

TEST_P(RubberBandDrag, EachHandleMovesItsEdgesAndKeepsTheMinimumSize) {
  const DragCase& c = GetParam();
  TLayerCollection layers;
  // The child covers the same rectangle as the band and is added first. The press below must still
  // go to the band.
  auto* child = layers.Add<TPositionedLayer>();
  child->SetLocation(kBig);
  auto* band = layers.Add<TRubberbandLayer>();
  band->SetChildLayer(child);
  ASSERT_EQ(band->Location(), kBig);

  std::vector<TRBDragState> states;
  band->OnResizing = [&](const TFloatRect&, TFloatRect&, TRBDragState s, TShiftState) { states.push_back(s); };
  EXPECT_EQ(layers.MouseDown(Press(c.x, c.y)), band);
  EXPECT_TRUE(band->IsDragging());
  EXPECT_EQ(band->DragState(), c.state);
  // The stop part way must leave no trace in the final location.
  layers.MouseMove(Press(c.x + c.dx / 3, c.y + c.dy / 3));
  layers.MouseMove(Press(c.x + c.dx, c.y + c.dy));
  layers.MouseUp(Press(c.x + c.dx, c.y + c.dy, 0));
  EXPECT_FALSE(band->IsDragging());
  EXPECT_EQ(band->DragState(), TRBDragState::dsNone);

  EXPECT_EQ(band->Location(), c.expected);
  EXPECT_EQ(child->Location(), c.expected);  // the child is moved and sized with the band
  // One call for each move, and none for the press or the release.
  EXPECT_EQ(states, std::vector<TRBDragState>(2, c.state));
  EXPECT_GE(band->Location().Width(), 10);
  EXPECT_GE(band->Location().Height(), 10);
}

// The way is added to the edge, wherever in the zone the press was: pressing at 199 and moving by
// 10 takes the right edge from 200 to 210. A side handle ignores the other axis, so (-30, 40) on
// the right side leaves the height alone. At the minimum size the opposite edge stays put: a left
// edge pushed by 95 would reach 195 and is held at 200 - 10 = 190.
INSTANTIATE_TEST_SUITE_P(Handles, RubberBandDrag,
                         testing::Values(DragCase{150, 130, 7, -3, TRBDragState::dsMove, {107, 97, 207, 157}},
                                         DragCase{199, 159, 10, 5, TRBDragState::dsSizeBR, {100, 100, 210, 165}},
                                         DragCase{100, 159, -10, 10, TRBDragState::dsSizeBL, {90, 100, 200, 170}},
                                         DragCase{199, 100, 10, -10, TRBDragState::dsSizeTR, {100, 90, 210, 160}},
                                         DragCase{100, 100, 5, 5, TRBDragState::dsSizeTL, {105, 105, 200, 160}},
                                         DragCase{199, 129, -30, 40, TRBDragState::dsSizeR, {100, 100, 170, 160}},
                                         DragCase{149, 159, 20, -25, TRBDragState::dsSizeB, {100, 100, 200, 135}},
                                         DragCase{100, 129, 30, 9, TRBDragState::dsSizeL, {130, 100, 200, 160}},
                                         DragCase{149, 100, 0, -20, TRBDragState::dsSizeT, {100, 80, 200, 160}},
                                         // Pushed past the opposite edge: the minimum size holds.
                                         DragCase{199, 129, -200, 0, TRBDragState::dsSizeR, {100, 100, 110, 160}},
                                         DragCase{100, 129, 95, 0, TRBDragState::dsSizeL, {190, 100, 200, 160}},
                                         DragCase{149, 159, 0, -100, TRBDragState::dsSizeB, {100, 100, 200, 110}},
                                         DragCase{149, 100, 0, 80, TRBDragState::dsSizeT, {100, 150, 200, 160}},
                                         DragCase{100, 100, 300, 300, TRBDragState::dsSizeTL, {190, 150, 200, 160}},
                                         DragCase{199, 159, -300, -300, TRBDragState::dsSizeBR, {100, 100, 110, 110}}));

TEST(RubberBand, ScaledDragConvertsThePointerWayToLocationUnits) {
  TLayerCollection layers;
  ViewMapping m;
  m.ScaleX = m.ScaleY = 2;
  layers.SetMapping(m);
  auto* band = layers.Add<TRubberbandLayer>();
  band->SetScaled(true);
  band->SetLocation(FloatRect(10, 10, 60, 40));  // (20,20)-(120,80) on the buffer
  layers.MouseDown(Press(119, 79));
  ASSERT_EQ(band->DragState(), TRBDragState::dsSizeBR);
  layers.MouseMove(Press(139, 99));
  layers.MouseUp(Press(139, 99, 0));
  // The pointer went 20 pixels, which is 10 units at a scale of 2, so 60 becomes 70 and 40 becomes
  // 50.
  EXPECT_EQ(band->Location(), FloatRect(10, 10, 70, 50));
}

TEST(RubberBand, OnResizingSeesTheOldLocationAndMayChangeTheNewOne) {
  TRubberbandLayer band;
  band.SetLocation(kBig);
  int calls = 0;
  // oldLoc is the location at the press and stays the same for the whole drag, while newLoc is a
  // proposal the handler can overwrite before the band takes it.
  band.OnResizing = [&](const TFloatRect& oldLoc, TFloatRect& newLoc, TRBDragState s, TShiftState shift) {
    ++calls;
    // At the second call the band holds the result of the first: half of 30 added to 160 gives
    // 175, with the width put back.
    EXPECT_EQ(band.Location(), calls == 1 ? kBig : FloatRect(100, 100, 200, 175));  // not set yet
    EXPECT_EQ(oldLoc, kBig);
    EXPECT_EQ(s, TRBDragState::dsSizeBR);
    EXPECT_EQ(shift, ssLeft | ssShift);
    newLoc.Right = oldLoc.Right;  // the handler keeps the width
  };
  Drag(band, 199, 159, 40, 30, ssLeft | ssShift);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(band.Location(), FloatRect(100, 100, 200, 190));
}

TEST(RubberBand, ReleaseEndsTheDragAndFiresOnMouseUp) {
  TRubberbandLayer band;
  band.SetLocation(kBig);
  int ups = 0;
  // The drag is already over when this handler runs, so IsDragging is false inside it.
  band.OnMouseUp = [&](TCustomLayer* sender, const TLayerMouseEvent& e) {
    EXPECT_EQ(sender, &band);
    EXPECT_EQ(e.X, 160);
    EXPECT_FALSE(band.IsDragging());
    ++ups;
  };
  Drag(band, 150, 130, 10, 0);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(band.Location(), FloatRect(110, 100, 210, 160));
}

TEST(RubberBand, PressOutsideOrWithAnotherButtonStartsNoDrag) {
  TRubberbandLayer band;
  band.SetLocation(kBig);
  // The press and the moves all stay outside the band; with no drag started, they leave the
  // location alone.
  Drag(band, 20, 20, 50, 50);
  EXPECT_EQ(band.Location(), kBig);
  // The left button would start a move at this point, so the button alone rules it out.
  band.MouseDown({TMouseButton::mbRight, ssRight, 150, 130});
  EXPECT_FALSE(band.IsDragging());
  band.MouseMove({TMouseButton::mbRight, ssRight, 170, 130});
  EXPECT_EQ(band.Location(), kBig);
}

// The cursor depends on the zone under the point and needs no press. Bottom-right lies on the
// falling diagonal, top-right on the rising one.
TEST(RubberBand, CursorFollowsTheZone) {
  TRubberbandLayer band;
  band.SetLocation(kBig);
  EXPECT_EQ(band.CursorAt(199, 159), TCursor::crSizeNWSE);
  EXPECT_EQ(band.CursorAt(199, 100), TCursor::crSizeNESW);
  EXPECT_EQ(band.CursorAt(149, 100), TCursor::crSizeNS);
  EXPECT_EQ(band.CursorAt(100, 129), TCursor::crSizeWE);
  EXPECT_EQ(band.CursorAt(150, 130), TCursor::crSizeAll);
  EXPECT_EQ(band.CursorAt(10, 10), TCursor::crDefault);
}

TEST(RubberBand, ChildLayerTakesOverLocationAndScalingAndIsForgottenWhenItGoes) {
  TLayerCollection layers;
  auto* child = layers.Add<TPositionedLayer>();
  child->SetScaled(true);
  child->SetLocation(FloatRect(1, 2, 30, 40));
  auto* band = layers.Add<TRubberbandLayer>();
  band->SetChildLayer(child);
  EXPECT_TRUE(band->Scaled());
  EXPECT_EQ(band->Location(), FloatRect(1, 2, 30, 40));
  band->SetLocation(FloatRect(5, 5, 50, 50));
  EXPECT_EQ(child->Location(), FloatRect(5, 5, 50, 50));
  // The band must drop its pointer when the child leaves the collection, or the next SetLocation
  // would write to a layer that is gone.
  layers.Remove(child);
  EXPECT_EQ(band->ChildLayer(), nullptr);
  band->SetLocation(FloatRect(0, 0, 20, 20));  // nothing dangles

  // A band that goes first leaves its child alone.
  auto* child2 = layers.Add<TPositionedLayer>();
  band->SetChildLayer(child2);
  layers.Remove(band);
  child2->SetLocation(FloatRect(0, 0, 12, 12));
  EXPECT_EQ(layers.Count(), 1);
}

TEST(RubberBand, PaintsStippledFrameAndSquareHandles) {
  TRubberbandLayer band;
  band.SetLocation(FloatRect(20, 20, 80, 60));
  TBitmap32 buffer(100, 100);
  buffer.Clear(kGrey);
  band.Paint(buffer, ViewMapping());
  // Top edge from its left corner: white, white, black, black, ... (x = 30 is counter 10).
  EXPECT_EQ(buffer.Pixel(28, 20), clWhite32);
  // The pattern index is the distance from x = 20 modulo 4: 28 and 29 give 0 and 1, 30 and 31 give
  // 2 and 3. These columns lie between the corner handle, which ends at 23, and the top one, which
  // starts at 46.
  EXPECT_EQ(buffer.Pixel(29, 20), clWhite32);
  EXPECT_EQ(buffer.Pixel(30, 20), clBlack32);
  EXPECT_EQ(buffer.Pixel(31, 20), clBlack32);
  EXPECT_EQ(buffer.Pixel(32, 20), clWhite32);
  // Square handle around the top-left point: 7 x 7, black frame, white fill.
  EXPECT_EQ(buffer.Pixel(17, 17), clBlack32);
  // The handle spans 20 - 3 = 17 to 23, so 17 is its border, 18 its fill and 16 already
  // background.
  EXPECT_EQ(buffer.Pixel(18, 18), clWhite32);
  EXPECT_EQ(buffer.Pixel(16, 16), kGrey);
  // Bottom-right handle sits on the last row and column of the rectangle.
  EXPECT_EQ(buffer.Pixel(82, 62), clBlack32);
  EXPECT_EQ(buffer.Pixel(83, 63), kGrey);
  // Side handle on the right at the middle (79, 39).
  EXPECT_EQ(buffer.Pixel(82, 39), clBlack32);
  // The middle is (49,39), so a handle there would cover this pixel; rhCenter allows moving but
  // paints nothing.
  EXPECT_EQ(buffer.Pixel(50, 40), kGrey);  // inside stays as it was

  band.SetHandles(rhFrame);
  // Without this the handles of the first paint would still be in the buffer.
  buffer.Clear(kGrey);
  band.Paint(buffer, ViewMapping());
  EXPECT_EQ(buffer.Pixel(17, 17), kGrey);
  EXPECT_EQ(buffer.Pixel(20, 20), clWhite32);
}

}  // namespace
