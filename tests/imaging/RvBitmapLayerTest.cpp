#include <gtest/gtest.h>

#include <QDir>

#include "foundation/PictureLoader.h"
#include "imaging/RvBitmapLayer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::Solid;

const TColor32 kRed = Color32(255, 0, 0), kGreen = Color32(0, 255, 0), kBlue = Color32(0, 0, 255),
               kGrey = Color32(50, 50, 50);

using testenv::ProgramFolderAt;

// A program folder holding marker pictures of our own: the bitmap layer's marker and the band's
// corner marker 5 x 5 opaque red, the band's side marker 3 x 3 opaque blue.
QString FolderWithMarkers() {
  const QString root = testenv::TestDir() + QStringLiteral("/prog/");
  QDir().mkpath(root + QStringLiteral("Resources/Images"));
  EXPECT_TRUE(SaveBitmap32ToFile(Solid(5, 5, kRed), root + QStringLiteral("Resources/Images/Marker2.png")));
  EXPECT_TRUE(SaveBitmap32ToFile(Solid(5, 5, kRed), root + QStringLiteral("Resources/Marker2.png")));
  EXPECT_TRUE(SaveBitmap32ToFile(Solid(3, 3, kBlue), root + QStringLiteral("Resources/Marker1.png")));
  return root;
}

// ---- TRvBitmapLayer -----------------------------------------------------------------------

TEST(RvBitmapLayer, StartsUnselectedUnturnedAtScaleOneWithTheShippedMarker) {
  const ProgramFolderAt data(testenv::SourceDir() + QStringLiteral("/data"));
  TRvBitmapLayer layer;
  EXPECT_TRUE(layer.AlphaHit());
  EXPECT_FALSE(layer.Selected());
  EXPECT_EQ(layer.Angle(), 0);
  EXPECT_EQ(layer.OldW, 0);
  EXPECT_EQ(layer.OldH, 0);
  EXPECT_EQ(layer.Sx, 1.0);
  EXPECT_EQ(layer.Sy, 1.0);
  EXPECT_EQ(layer.RepaintMode, TRepaintMode::rmDesign);
  EXPECT_EQ(layer.Cursor(), TCursor::crDefault);
  // The shipped marker covers the 4-pixel zone around a point: 9 x 9, with alpha.
  EXPECT_EQ(layer.Marker().Width(), 9);
  EXPECT_EQ(layer.Marker().Height(), 9);
  EXPECT_EQ(layer.Marker().Pixel(0, 0).A(), 0);
  EXPECT_EQ(layer.Marker().Pixel(4, 4).A(), 255);
}

TEST(RvBitmapLayer, MissingMarkerLeavesItEmptyAndShowsOnlyTheFrame) {
  const ProgramFolderAt data(testenv::TestDir() + QStringLiteral("/nothing-here"));
  TRvBitmapLayer layer;
  EXPECT_TRUE(layer.Marker().Empty());
  layer.SetBitmap(Solid(40, 30, kGreen));
  layer.SetLocation(FloatRect(20, 20, 60, 50));
  layer.SetSelected(true);
  TBitmap32 buffer = Solid(100, 100, kGrey);
  layer.Paint(buffer, ViewMapping());
  EXPECT_EQ(buffer.Pixel(20, 20), clWhite32);  // the frame starts white
  EXPECT_EQ(buffer.Pixel(60, 50), kGrey);      // no marker beyond the corner
}

TEST(RvBitmapLayer, SelectingSwitchesTheCursorAndRepaintsOnlyOnAChange) {
  const ProgramFolderAt data(FolderWithMarkers());
  TLayerCollection layers;
  auto* layer = layers.Add<TRvBitmapLayer>();
  int changes = 0;
  layers.OnChange = [&] { ++changes; };
  layer->SetSelected(true);
  EXPECT_TRUE(layer->Selected());
  EXPECT_EQ(layer->Cursor(), TCursor::crSizeAll);
  EXPECT_EQ(changes, 1);
  layer->SetSelected(true);
  EXPECT_EQ(changes, 1);
  layer->SetSelected(false);
  EXPECT_EQ(layer->Cursor(), TCursor::crDefault);
  EXPECT_EQ(changes, 2);
  layer->SetSelected(false);
  EXPECT_EQ(changes, 2);
}

TEST(RvBitmapLayer, AngleTakesEffectOnlyAtRepaint) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  layer.SetBitmap(Solid(20, 10, kRed));
  layer.SetAngle(90);
  EXPECT_EQ(layer.Angle(), 90);
  EXPECT_EQ(layer.Bitmap().Width(), 20);
}

// A 200 x 100 picture with one marked pixel in each corner.
TBitmap32 CornerMarked() {
  TBitmap32 b = Solid(200, 100, kGrey);
  b.SetPixel(0, 0, kRed);      // top-left
  b.SetPixel(199, 0, kGreen);  // top-right
  b.SetPixel(0, 99, kBlue);    // bottom-left
  return b;
}

TEST(RvBitmapLayer, RepaintAt90DegreesTurnsCounterClockwiseAndKeepsTheCentre) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  layer.SetBitmap(CornerMarked());
  layer.SetLocation(FloatRect(50, 50, 250, 150));  // centre (150, 100)
  layer.SetAngle(90);
  layer.RepaintBitmap();
  const TBitmap32& b = layer.Bitmap();
  ASSERT_EQ(b.Width(), 100);
  ASSERT_EQ(b.Height(), 200);
  EXPECT_EQ(b.Pixel(0, 0), kGreen);  // the top-right corner went up and over to the top-left
  EXPECT_EQ(b.Pixel(0, 199), kRed);
  EXPECT_EQ(b.Pixel(99, 199), kBlue);
  EXPECT_EQ(b.Pixel(50, 100), kGrey);
  EXPECT_EQ(b.DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(layer.Location(), FloatRect(100, 0, 200, 200));
}

TEST(RvBitmapLayer, RepaintAtMinus90And180) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  layer.SetBitmap(CornerMarked());
  layer.SetLocation(FloatRect(0, 0, 200, 100));
  layer.SetAngle(-90);
  layer.RepaintBitmap();
  ASSERT_EQ(layer.Bitmap().Width(), 100);
  EXPECT_EQ(layer.Bitmap().Pixel(99, 0), kRed);  // clockwise: top-left goes to top-right
  EXPECT_EQ(layer.Bitmap().Pixel(99, 199), kGreen);
  EXPECT_EQ(layer.Location(), FloatRect(50, -50, 150, 150));

  layer.SetBitmap(CornerMarked());
  layer.SetAngle(180);
  layer.RepaintBitmap();
  ASSERT_EQ(layer.Bitmap().Width(), 200);
  EXPECT_EQ(layer.Bitmap().Pixel(199, 99), kRed);
  EXPECT_EQ(layer.Bitmap().Pixel(0, 99), kGreen);
  EXPECT_EQ(layer.Location(), FloatRect(0, 0, 200, 100));
}

TEST(RvBitmapLayer, RepaintAt0KeepsThePixelsAndOnlyRecentresAndRescales) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  const TBitmap32 original = CornerMarked();
  layer.SetBitmap(original);
  layer.SetLocation(FloatRect(0, 0, 100, 100));  // centre (50, 50)
  layer.Sx = 2;
  layer.Sy = 0.5;
  layer.RepaintBitmap();
  ASSERT_EQ(layer.Bitmap().Width(), 200);
  ASSERT_EQ(layer.Bitmap().Height(), 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(layer.Bitmap().Pixel(x, y), original.Pixel(x, y));
  EXPECT_EQ(layer.Location(), FloatRect(-150, 25, 250, 75));  // 400 x 50 around (50, 50)
}

TEST(RvBitmapLayer, RepaintAtAnOddAngleGrowsToTheTurnedBoundsAndKeepsMasterAlphaApart) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  TBitmap32 b = Solid(100, 100, kRed);
  b.MasterAlpha = 128;
  layer.SetBitmap(b);
  layer.SetLocation(FloatRect(0, 0, 100, 100));
  layer.SetAngle(45);
  layer.RepaintBitmap();
  // 100 * sqrt(2) = 141.4 around the centre 50: from -20.7 to 120.7, whole pixels -21 .. 121.
  ASSERT_EQ(layer.Bitmap().Width(), 142);
  ASSERT_EQ(layer.Bitmap().Height(), 142);
  EXPECT_EQ(layer.Bitmap().Pixel(71, 71), kRed);    // not faded by the master alpha
  EXPECT_EQ(layer.Bitmap().Pixel(71, 2).A(), 255);  // the top corner of the diamond
  EXPECT_EQ(layer.Bitmap().Pixel(2, 2).A(), 0);     // outside the turned square
  EXPECT_EQ(layer.Bitmap().MasterAlpha, 128);       // still applied when painting
  EXPECT_EQ(layer.Location(), FloatRect(-21, -21, 121, 121));
}

TEST(RvBitmapLayer, TransparentPixelsAreNotHit) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  TBitmap32 b = Solid(2, 2, kRed);
  b.SetPixel(0, 0, clTransparent32);
  layer.SetBitmap(b);
  layer.SetLocation(FloatRect(0, 0, 20, 20));
  EXPECT_FALSE(layer.HitTest(5, 5));
  EXPECT_TRUE(layer.HitTest(15, 5));
}

TEST(RvBitmapLayer, SelectedPaintsTheDashedFrameAndAMarkerOnEachCorner) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer layer;
  ASSERT_EQ(layer.Marker().Width(), 5);
  layer.SetBitmap(Solid(40, 30, kGreen));
  layer.SetLocation(FloatRect(20, 20, 60, 50));
  TBitmap32 buffer = Solid(100, 100, kGrey);
  layer.Paint(buffer, ViewMapping());
  EXPECT_EQ(buffer.Pixel(20, 20), kGreen);  // not selected: the picture alone
  EXPECT_EQ(buffer.Pixel(60, 50), kGrey);

  layer.SetSelected(true);
  buffer.Clear(kGrey);
  layer.Paint(buffer, ViewMapping());
  // Dashes along the top: two white, two black, from counter 0 at the top-left.
  EXPECT_EQ(buffer.Pixel(24, 20), clWhite32);
  EXPECT_EQ(buffer.Pixel(25, 20), clWhite32);
  EXPECT_EQ(buffer.Pixel(26, 20), clBlack32);
  EXPECT_EQ(buffer.Pixel(27, 20), clBlack32);
  EXPECT_EQ(buffer.Pixel(30, 30), kGreen);
  // Markers centred on the corners of the rounded rectangle (20,20)-(60,50): top-left at the
  // corner minus 5 div 2.
  for (const TPoint corner : {TPoint{20, 20}, TPoint{20, 50}, TPoint{60, 20}, TPoint{60, 50}}) {
    EXPECT_EQ(buffer.Pixel(corner.X - 2, corner.Y - 2), kRed) << corner.X << "," << corner.Y;
    EXPECT_EQ(buffer.Pixel(corner.X + 2, corner.Y + 2), kRed);
    EXPECT_NE(buffer.Pixel(corner.X - 3, corner.Y - 3), kRed);
    EXPECT_NE(buffer.Pixel(corner.X + 3, corner.Y + 3), kRed);
  }
}

TEST(RvBitmapLayer, SelectionFrameFollowsTheViewScale) {
  const ProgramFolderAt data(testenv::TestDir() + QStringLiteral("/none"));
  TRvBitmapLayer layer;
  layer.SetBitmap(Solid(10, 10, kGreen));
  layer.SetScaled(true);
  layer.SetLocation(FloatRect(10, 10, 30, 25));
  layer.SetSelected(true);
  ViewMapping m;
  m.ScaleX = m.ScaleY = 2;
  m.ShiftX = 1;
  TBitmap32 buffer = Solid(100, 100, kGrey);
  layer.Paint(buffer, m);  // (21,20)-(61,50)
  EXPECT_EQ(buffer.Pixel(21, 20), clWhite32);
  EXPECT_EQ(buffer.Pixel(23, 20), clBlack32);
  EXPECT_EQ(buffer.Pixel(60, 49).A(), 255);
  EXPECT_NE(buffer.Pixel(60, 49), kGreen);  // the bottom-right corner is on the frame
  EXPECT_EQ(buffer.Pixel(61, 49), kGrey);
}

TEST(RvBitmapLayer, CopyFromDoesNothingHere) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvBitmapLayer a, b;
  b.SetAngle(30);
  b.Sx = 3;
  a.CopyFrom(&b, false);
  EXPECT_EQ(a.Angle(), 0);
  EXPECT_EQ(a.Sx, 1.0);
}

// ---- TRvRubberbandLayer -------------------------------------------------------------------

TEST(RvRubberbandLayer, LoadsBothShippedMarkersAndStartsOutOfCropMode) {
  const ProgramFolderAt data(testenv::SourceDir() + QStringLiteral("/data"));
  TRvRubberbandLayer band;
  EXPECT_FALSE(band.CropMode);
  EXPECT_FALSE(band.Draging());
  EXPECT_EQ(band.Marker1().Width(), 9);
  EXPECT_EQ(band.Marker1().Height(), 9);
  EXPECT_EQ(band.Marker2().Width(), 9);
  EXPECT_EQ(band.Marker2().Height(), 9);
  EXPECT_EQ(band.Marker2().Pixel(4, 4).A(), 255);
}

TEST(RvRubberbandLayer, DragingIsTheBandsOwnDraggingFlag) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvRubberbandLayer band;
  band.SetLocation(FloatRect(0, 0, 50, 50));
  band.MouseDown({TMouseButton::mbLeft, ssLeft, 25, 25});
  EXPECT_TRUE(band.Draging());
  band.SetDraging(false);
  EXPECT_FALSE(band.IsDragging());
  band.MouseMove({TMouseButton::mbLeft, ssLeft, 35, 25});
  EXPECT_EQ(band.Location(), FloatRect(0, 0, 50, 50));  // no longer dragging

  // Switched on from outside without a press: takes the mouse, moves nothing.
  band.SetLocation(FloatRect(100, 100, 150, 150));
  band.SetDraging(true);
  EXPECT_TRUE(band.HitTest(0, 0));
  band.MouseMove({TMouseButton::mbLeft, ssLeft, 5, 5});
  EXPECT_EQ(band.Location(), FloatRect(100, 100, 150, 150));
  band.MouseUp({TMouseButton::mbLeft, 0, 5, 5});
  EXPECT_FALSE(band.Draging());
}

struct BandPaint {
  TBitmap32 buffer = Solid(100, 100, kGrey);
  void Paint(TRvRubberbandLayer& band) {
    buffer.Clear(kGrey);
    band.Paint(buffer, ViewMapping());
  }
  TColor32 At(int x, int y) const { return buffer.Pixel(x, y); }
};

TEST(RvRubberbandLayer, MarkersReplaceTheSquareHandles) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvRubberbandLayer band;
  band.SetLocation(FloatRect(20, 20, 61, 51));  // mx = 40, my = 35
  BandPaint p;
  p.Paint(band);
  EXPECT_EQ(p.At(24, 20), clWhite32);  // the dashed frame
  EXPECT_EQ(p.At(26, 20), clBlack32);
  for (const TPoint corner : {TPoint{20, 20}, TPoint{61, 20}, TPoint{20, 51}, TPoint{61, 51}}) {
    EXPECT_EQ(p.At(corner.X - 2, corner.Y - 2), kRed);
    EXPECT_EQ(p.At(corner.X + 2, corner.Y + 2), kRed);
  }
  for (const TPoint side : {TPoint{40, 20}, TPoint{20, 35}, TPoint{61, 35}, TPoint{40, 51}}) {
    EXPECT_EQ(p.At(side.X - 1, side.Y - 1), kBlue);
    EXPECT_EQ(p.At(side.X + 1, side.Y + 1), kBlue);
    EXPECT_NE(p.At(side.X + 2, side.Y + 2), kBlue);
  }
  EXPECT_EQ(p.At(17, 17), kGrey);  // where a square handle's frame would be
  EXPECT_EQ(p.At(40, 35), kGrey);  // nothing in the middle

  band.SetHandles(rhFrame | rhCorners | rhNotTLCorner);
  p.Paint(band);
  EXPECT_NE(p.At(18, 18), kRed);
  EXPECT_EQ(p.At(59, 18), kRed);
  EXPECT_NE(p.At(39, 19), kBlue);  // no sides

  band.SetHandles(rhSides | rhNotBottomSide);
  p.Paint(band);
  EXPECT_EQ(p.At(24, 20), kGrey);  // no frame
  EXPECT_EQ(p.At(39, 19), kBlue);
  EXPECT_NE(p.At(39, 50), kBlue);
}

TEST(RvRubberbandLayer, EmptyCornerMarkerLeavesCornersBareAndEmptySideMarkerFallsBackToSquares) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvRubberbandLayer band;
  band.SetLocation(FloatRect(20, 20, 61, 51));
  BandPaint p;
  band.Marker2().SetSize(0, 0);
  p.Paint(band);
  EXPECT_NE(p.At(18, 18), kRed);
  EXPECT_EQ(p.At(17, 17), kGrey);
  EXPECT_EQ(p.At(39, 19), kBlue);

  band.Marker1().SetSize(0, 0);
  p.Paint(band);
  EXPECT_EQ(p.At(17, 17), clBlack32);  // square handle frame, as the plain band draws it
  EXPECT_NE(p.At(39, 19), kBlue);
}

TEST(RvRubberbandLayer, CropModeShadesOutsideOnceAndUsesSquareHandles) {
  const ProgramFolderAt data(FolderWithMarkers());
  TRvRubberbandLayer band;
  band.SetLocation(FloatRect(20, 20, 61, 51));
  band.CropMode = true;
  TBitmap32 buffer = Solid(100, 100, clWhite32);
  band.Paint(buffer, ViewMapping());
  // White under black at alpha 0x77: (255 * (255 - 0x77) + 127) / 255 = 136.
  const TColor32 shaded(0xFF888888);
  EXPECT_EQ(buffer.Pixel(5, 5), shaded);  // above
  EXPECT_EQ(buffer.Pixel(95, 10), shaded);
  EXPECT_EQ(buffer.Pixel(5, 30), shaded);      // left
  EXPECT_EQ(buffer.Pixel(70, 30), shaded);     // right
  EXPECT_EQ(buffer.Pixel(5, 90), shaded);      // below
  EXPECT_EQ(buffer.Pixel(50, 51), shaded);     // R.Bottom is outside
  EXPECT_EQ(buffer.Pixel(40, 35), clWhite32);  // inside untouched
  EXPECT_EQ(buffer.Pixel(17, 17), clBlack32);  // square handle
  EXPECT_NE(buffer.Pixel(21, 21), kRed);       // no marker pictures
}

// Layers for the pass-through tests: the child (index 0) at (20,20)-(80,80) whose top-left
// quarter is transparent, another caption (index 1) at (50,50)-(70,70), the band on top around
// the child.
struct PassThrough {
  const ProgramFolderAt data{FolderWithMarkers()};
  TLayerCollection layers;
  TRvBitmapLayer* child;
  TRvBitmapLayer* other;
  TRvRubberbandLayer* band;
  PassThrough() {
    child = layers.Add<TRvBitmapLayer>();
    TBitmap32 b = Solid(2, 2, kRed);
    b.SetPixel(0, 0, clTransparent32);
    child->SetBitmap(b);
    child->SetLocation(FloatRect(20, 20, 80, 80));
    other = layers.Add<TRvBitmapLayer>();
    other->SetBitmap(Solid(2, 2, kBlue));
    other->SetLocation(FloatRect(50, 50, 70, 70));
    band = layers.Add<TRvRubberbandLayer>();
    band->SetChildLayer(child);
  }
};

TEST(RvRubberbandLayer, ClickOverAnotherCaptionBetweenChildAndBandGoesThrough) {
  PassThrough t;
  EXPECT_FALSE(t.band->HitTest(60, 60));
  EXPECT_EQ(t.layers.FindLayerAtPos(60, 60), t.other);
  // Where only the child is hit, the band takes the click (so the child can be dragged).
  EXPECT_TRUE(t.band->HitTest(60, 30));
  EXPECT_EQ(t.layers.FindLayerAtPos(60, 30), t.band);
  // Inside the band but on a transparent part of the child: not the band's.
  EXPECT_FALSE(t.band->HitTest(30, 30));
  // Handles always belong to the band, whatever lies under them.
  EXPECT_TRUE(t.band->HitTest(79, 79));
  EXPECT_TRUE(t.band->HitTest(20, 20));
  EXPECT_FALSE(t.band->HitTest(90, 90));
}

TEST(RvRubberbandLayer, OnlyLayersStrictlyBetweenChildAndBandCount) {
  PassThrough t;
  // A layer under the child does not take the click from the band.
  auto below = std::make_unique<TRvBitmapLayer>();
  below->SetBitmap(Solid(2, 2, kGreen));
  below->SetLocation(FloatRect(0, 0, 100, 100));
  t.layers.Insert(0, std::move(below));
  EXPECT_TRUE(t.band->HitTest(60, 30));
  // A hidden child is not hit, so the band does not take the move zone.
  t.child->SetVisible(false);
  EXPECT_FALSE(t.band->HitTest(60, 30));
  t.child->SetVisible(true);
  // Without a child the band's own hit test decides.
  t.band->SetChildLayer(nullptr);
  EXPECT_TRUE(t.band->HitTest(60, 60));
}

TEST(RvRubberbandLayer, CropModePassesClicksInsideToAnyLowerLayer) {
  PassThrough t;
  t.band->CropMode = true;
  EXPECT_FALSE(t.band->HitTest(60, 60));  // the other caption
  EXPECT_FALSE(t.band->HitTest(60, 30));  // the child itself
  EXPECT_TRUE(t.band->HitTest(30, 30));   // nothing below is hit there
  EXPECT_TRUE(t.band->HitTest(79, 79));   // handles stay the band's

  TLayerCollection alone;
  auto* band = alone.Add<TRvRubberbandLayer>();
  band->SetLocation(FloatRect(0, 0, 50, 50));
  band->CropMode = true;
  EXPECT_TRUE(band->HitTest(25, 25));
}

}  // namespace
