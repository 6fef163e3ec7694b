/*
 * Checks layers and their collection without a widget, by painting into small bitmaps and by
 * calling hit tests and mouse methods directly. A layer's location goes through a ViewMapping
 * (scale, then shift) when the layer is scaled, and is taken as buffer units otherwise. The
 * collection owns its layers, paints from index 0 upwards and searches for hits from the top down.
 * It also passes on change reports and remembers the layer that was pressed until the release. The
 * raw pointers held by the tests are borrowed, so they are valid only while an owner keeps the
 * layer alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/Layers.h"
#include "tests/support/Fixtures.h"

namespace {

using fixtures::Solid;

const TColor32 kRed = Color32(255, 0, 0), kBlue = Color32(0, 0, 255), kGrey = Color32(50, 50, 50);

// The bitmap is one flat colour, so stretching 4 x 4 pixels to the size of loc brings in no other
// colour and pixels can be counted exactly. The collection keeps the layer; the result is a
// borrowed pointer.
TBitmapLayer* AddBitmapLayer(TLayerCollection& c, const TFloatRect& loc, TColor32 colour, bool scaled = true) {
  auto* l = c.Add<TBitmapLayer>();
  l->SetBitmap(Solid(4, 4, colour));
  l->SetScaled(scaled);
  l->SetLocation(loc);
  return l;
}

// Counts how many pixels of Buffer inside R have colour C (and how many outside R do).
struct Coverage {
  int inside = 0, outside = 0;
};
// Contains picks which of the two counters goes up. Only exact matches of c count, so a mixed edge
// colour is in neither number.
Coverage CountColour(const TBitmap32& b, const TRect& r, TColor32 c) {
  Coverage cov;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) (r.Contains(x, y) ? cov.inside : cov.outside)++;
  return cov;
}

// expected needs a free pixel to its left and right inside the 80 x 80 buffer, because the test
// reads both neighbours.
struct ScaleCase {
  double scale, shiftX, shiftY;
  TRect expected;  // where the layer (10,10)-(20,20) lands
};

class LayerPaintAtScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(LayerPaintAtScale, ScaledLayerFollowsTheMappingAndFillsExactlyItsRectangle) {
  const ScaleCase& p = GetParam();
  TLayerCollection layers;
  AddBitmapLayer(layers, FloatRect(10, 10, 20, 20), kRed);
  TBitmap32 buffer = Solid(80, 80, kGrey);
  ViewMapping m;
  m.ScaleX = m.ScaleY = p.scale;
  m.ShiftX = p.shiftX;
  m.ShiftY = p.shiftY;
  layers.PaintAll(buffer, m);
  const Coverage cov = CountColour(buffer, p.expected, kRed);
  // A count equal to the area means there is no gap, and zero outside means there is no spill.
  EXPECT_EQ(cov.inside, p.expected.Width() * p.expected.Height());
  EXPECT_EQ(cov.outside, 0);
  // These neighbours must still be pure grey. A half-blended edge would slip past the red count
  // but fails here.
  EXPECT_EQ(buffer.Pixel(p.expected.Left - 1, p.expected.Top), kGrey);
  EXPECT_EQ(buffer.Pixel(p.expected.Right, p.expected.Bottom - 1), kGrey);
}

// Each edge is location times scale plus shift. In the second case 10 * 2 + 5 = 25 and 20 * 2 + 5
// = 45 across, 23 and 43 down. In the third, 10 * 0.5 + 1 = 6 and 20 * 0.5 + 1 = 11 across, 7 and
// 12 down.
INSTANTIATE_TEST_SUITE_P(TwoScales, LayerPaintAtScale,
                         testing::Values(ScaleCase{1.0, 0, 0, TRect(10, 10, 20, 20)},
                                         ScaleCase{2.0, 5, 3, TRect(25, 23, 45, 43)},
                                         ScaleCase{0.5, 1, 2, TRect(6, 7, 11, 12)}));

TEST(Layers, UnscaledLayerIgnoresTheMapping) {
  TLayerCollection layers;
  AddBitmapLayer(layers, FloatRect(10, 10, 20, 20), kRed, /*scaled=*/false);
  TBitmap32 buffer = Solid(60, 60, kGrey);
  ViewMapping m;
  // Had the mapping been applied, the layer would land at (37,30)-(67,60) instead of staying at
  // (10,10)-(20,20).
  m.ScaleX = m.ScaleY = 3;
  m.ShiftX = 7;
  layers.PaintAll(buffer, m);
  const Coverage cov = CountColour(buffer, TRect(10, 10, 20, 20), kRed);
  EXPECT_EQ(cov.inside, 100);
  EXPECT_EQ(cov.outside, 0);
}

TEST(Layers, LayersPaintBottomToTopAndHiddenOnesNot) {
  TLayerCollection layers;
  AddBitmapLayer(layers, FloatRect(0, 0, 10, 10), kRed);
  // The two layers share (5,5)-(10,10). So (7, 7) shows which one is on top, while (2, 2) belongs
  // to red alone and (12, 12) to blue alone.
  TBitmapLayer* top = AddBitmapLayer(layers, FloatRect(5, 5, 15, 15), kBlue);
  TBitmap32 buffer = Solid(20, 20, kGrey);
  layers.PaintAll(buffer);
  EXPECT_EQ(buffer.Pixel(7, 7), kBlue);
  EXPECT_EQ(buffer.Pixel(2, 2), kRed);

  ASSERT_TRUE(layers.SendToBack(top));
  buffer.Clear(kGrey);
  layers.PaintAll(buffer);
  EXPECT_EQ(buffer.Pixel(7, 7), kRed);
  EXPECT_EQ(buffer.Pixel(12, 12), kBlue);

  top->SetVisible(false);
  // Without clearing, the blue of the previous paint would still be at (12, 12) and hide the
  // effect of SetVisible.
  buffer.Clear(kGrey);
  layers.PaintAll(buffer);
  EXPECT_EQ(buffer.Pixel(12, 12), kGrey);
}

TEST(Layers, BitmapModesApplyWhenPainting) {
  TLayerCollection layers;
  TBitmapLayer* l = AddBitmapLayer(layers, FloatRect(0, 0, 4, 4), kRed);
  // The modes are set on the layer's own bitmap through the reference from Bitmap(), and the next
  // paint picks them up.
  l->Bitmap().DrawMode = TDrawMode::dmBlend;
  l->Bitmap().MasterAlpha = 0;
  TBitmap32 buffer = Solid(8, 8, kGrey);
  layers.PaintAll(buffer);
  EXPECT_EQ(buffer.Pixel(1, 1), kGrey);  // fully faded out
  l->Bitmap().MasterAlpha = 255;
  layers.PaintAll(buffer);
  EXPECT_EQ(buffer.Pixel(1, 1), kRed);
}

TEST(Layers, CroppedLayerStaysInsideTheImageRectangle) {
  TLayerCollection layers;
  TBitmapLayer* l = AddBitmapLayer(layers, FloatRect(0, 0, 20, 20), kRed);
  ViewMapping m;
  // ImageRect limits cropped layers only. The first paint therefore still fills 20 x 20 = 400
  // pixels.
  m.ImageRect = TRect(5, 5, 15, 30);
  TBitmap32 buffer = Solid(30, 30, kGrey);
  layers.PaintAll(buffer, m);
  EXPECT_EQ(CountColour(buffer, TRect(0, 0, 20, 20), kRed).inside, 400);  // not cropped yet

  l->SetCropped(true);
  buffer.Clear(kGrey);
  layers.PaintAll(buffer, m);
  // The layer (0,0)-(20,20) cut by the image rectangle (5,5)-(15,30) leaves (5,5)-(15,20), which
  // is 10 x 15 = 150 pixels.
  const Coverage cov = CountColour(buffer, TRect(5, 5, 15, 20), kRed);
  EXPECT_EQ(cov.inside, 150);
  EXPECT_EQ(cov.outside, 0);
  EXPECT_EQ(buffer.ClipRect, buffer.BoundsRect());  // the buffer's clip is put back
}

TEST(Layers, CollectionOrderOperations) {
  TLayerCollection layers;
  auto* a = layers.Add<TPositionedLayer>();
  auto* b = layers.Add<TPositionedLayer>();
  auto* c = layers.Add<TPositionedLayer>();
  EXPECT_EQ(layers.Count(), 3);
  EXPECT_EQ(a->Index(), 0);
  EXPECT_EQ(c->Index(), 2);

  // The order from bottom to top starts as a, b, c. It becomes b, c, a here, then c, b, a after
  // Move, a, c, b after SetIndex, and c, a, b after c goes to the back. The last call leaves b on
  // top, where it already was.
  EXPECT_TRUE(layers.BringToFront(a));
  EXPECT_EQ(layers.Items(2), a);
  EXPECT_EQ(b->Index(), 0);

  EXPECT_TRUE(layers.Move(0, 1));  // b above c
  EXPECT_EQ(layers.Items(0), c);
  EXPECT_EQ(layers.Items(1), b);

  a->SetIndex(0);
  EXPECT_EQ(layers.Items(0), a);
  c->SendToBack();
  EXPECT_EQ(layers.Items(0), c);
  b->BringToFront();
  EXPECT_EQ(layers.Items(2), b);

  // Valid indices run from 0 to Count() - 1, here 0 to 2. Others are refused with false or null,
  // and the collection stays as it was.
  EXPECT_FALSE(layers.Move(-1, 0));
  EXPECT_FALSE(layers.Move(0, 3));
  EXPECT_EQ(layers.Items(3), nullptr);
  EXPECT_EQ(layers.Items(-1), nullptr);
  EXPECT_FALSE(layers.Delete(3));
  EXPECT_EQ(layers.Count(), 3);
}

TEST(Layers, InsertClampsTakesOverAndExtractHandsBack) {
  TLayerCollection layers;
  auto* a = layers.Add<TPositionedLayer>();
  // Insert clamps its index instead of refusing it: 99 goes to the end and -5 to the bottom, which
  // pushes a up to index 1.
  TCustomLayer* front = layers.Insert(99, std::make_unique<TPositionedLayer>());
  TCustomLayer* bottom = layers.Insert(-5, std::make_unique<TPositionedLayer>());
  EXPECT_EQ(layers.Items(2), front);
  EXPECT_EQ(layers.Items(0), bottom);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(bottom->LayerCollection(), &layers);
  // A null layer is not added; the count of 2 after Extract below confirms it.
  EXPECT_EQ(layers.Insert(0, nullptr), nullptr);

  // Extract hands ownership to the caller. The layer stays alive in out, so a may still be used,
  // and it no longer has a collection or an index.
  std::unique_ptr<TCustomLayer> out = layers.Extract(a);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->LayerCollection(), nullptr);
  EXPECT_EQ(out->Index(), -1);
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.Extract(a), nullptr);  // no longer ours

  TLayerCollection other;
  TCustomLayer* moved = other.Insert(0, std::move(out));
  // Ownership moves but the object does not, so the old pointer a is valid in the new collection.
  EXPECT_EQ(moved, a);
  EXPECT_EQ(a->LayerCollection(), &other);
  EXPECT_TRUE(layers.Remove(front));
  EXPECT_EQ(layers.Count(), 1);
  layers.Clear();
  EXPECT_EQ(layers.Count(), 0);
}

TEST(Layers, ChangesAreReportedOnlyWhenSomethingChanges) {
  TLayerCollection layers;
  int collectionChanges = 0, layerChanges = 0;
  // A change in a layer reaches both its own handler and the collection's. Adding or moving layers
  // is reported by the collection alone.
  layers.OnChange = [&] { ++collectionChanges; };
  auto* l = layers.Add<TPositionedLayer>();
  EXPECT_EQ(collectionChanges, 1);
  l->OnChange = [&](TCustomLayer* sender) {
    EXPECT_EQ(sender, l);
    ++layerChanges;
  };
  l->SetLocation(FloatRect(1, 2, 3, 4));
  l->SetLocation(FloatRect(1, 2, 3, 4));
  l->SetVisible(true);  // already visible
  l->SetScaled(true);
  // The new location and SetScaled count; repeating the same location and the same visibility does
  // not. The collection saw these two plus the first Add, which makes 3. The later Add and Move
  // bring it to 5.
  EXPECT_EQ(layerChanges, 2);
  EXPECT_EQ(collectionChanges, 3);
  layers.Add<TPositionedLayer>();
  layers.Move(0, 1);
  EXPECT_EQ(collectionChanges, 5);
  EXPECT_EQ(layerChanges, 2);
}

TEST(Layers, PositionedHitTestUsesTheAdjustedLocationAndVisibility) {
  TLayerCollection layers;
  ViewMapping m;
  m.ScaleX = m.ScaleY = 2;
  m.ShiftX = 10;
  // HitTest takes no mapping argument, so the scaled case depends on the one stored in the
  // collection.
  layers.SetMapping(m);
  auto* l = layers.Add<TPositionedLayer>();
  l->SetLocation(FloatRect(0, 0, 10, 10));
  EXPECT_TRUE(l->HitTest(5, 5));    // unscaled: location is in buffer units
  EXPECT_FALSE(l->HitTest(10, 5));  // right edge exclusive
  // Horizontally 0 * 2 + 10 = 10 and 10 * 2 + 10 = 30; vertically there is no shift, so 0 to 20.
  // The point (5, 5), hit before, is now left of the layer.
  l->SetScaled(true);               // now (10, 0)-(30, 20) on the buffer
  EXPECT_FALSE(l->HitTest(5, 5));
  EXPECT_TRUE(l->HitTest(10, 0));
  EXPECT_TRUE(l->HitTest(29, 19));
  EXPECT_FALSE(l->HitTest(30, 19));
  l->SetVisible(false);
  EXPECT_FALSE(l->HitTest(20, 10));
}

TEST(Layers, AlphaHitSkipsTransparentPixels) {
  TBitmapLayer l;
  TBitmap32 b = Solid(4, 4, kRed);
  // At ten view units per bitmap pixel, the transparent one covers x 30 to 39 and y 0 to 9.
  b.SetPixel(3, 0, clTransparent32);
  l.SetBitmap(b);
  l.SetLocation(FloatRect(0, 0, 40, 40));  // each bitmap pixel covers 10 x 10
  EXPECT_TRUE(l.HitTest(35, 5));
  l.SetAlphaHit(true);
  // (35, 5) maps back to bitmap pixel (3, 0), the transparent one. Below, (29, 9) maps to (2, 0)
  // and (35, 10) to (3, 1), which are both red.
  EXPECT_FALSE(l.HitTest(35, 5));
  EXPECT_FALSE(l.HitTest(30, 9));
  EXPECT_TRUE(l.HitTest(29, 9));
  EXPECT_TRUE(l.HitTest(35, 10));
  EXPECT_FALSE(l.HitTest(40, 10));  // outside
  // With no pixels left there is no alpha to look up, so the test must answer false before it
  // reads one.
  l.Bitmap().SetSize(0, 0);
  EXPECT_FALSE(l.HitTest(5, 5));  // nothing to hit
}

TEST(Layers, FindLayerAtPosGoesTopDownAndSkipsLayersWithoutMouseEvents) {
  TLayerCollection layers;
  TBitmapLayer* low = AddBitmapLayer(layers, FloatRect(0, 0, 20, 20), kRed);
  TBitmapLayer* high = AddBitmapLayer(layers, FloatRect(10, 10, 30, 30), kBlue);
  EXPECT_EQ(layers.FindLayerAtPos(15, 15), high);
  EXPECT_EQ(layers.FindLayerAtPos(5, 5), low);
  EXPECT_EQ(layers.FindLayerAtPos(35, 35), nullptr);
  // The layer remains visible but lets the mouse through to the one below it.
  high->SetMouseEvents(false);
  EXPECT_EQ(layers.FindLayerAtPos(15, 15), low);
  low->SetVisible(false);
  EXPECT_EQ(layers.FindLayerAtPos(15, 15), nullptr);
}

TEST(Layers, TheLayerPressedKeepsTheMouseUntilRelease) {
  TLayerCollection layers;
  TBitmapLayer* a = AddBitmapLayer(layers, FloatRect(0, 0, 10, 10), kRed);
  TBitmapLayer* b = AddBitmapLayer(layers, FloatRect(20, 0, 30, 10), kBlue);
  std::vector<char> log;
  a->OnMouseDown = [&](TCustomLayer*, const TLayerMouseEvent&) { log.push_back('D'); };
  // The move is sent at x 25, outside a, and the handler must receive that position unchanged.
  a->OnMouseMove = [&](TCustomLayer*, const TLayerMouseEvent& e) {
    EXPECT_EQ(e.X, 25);
    log.push_back('M');
  };
  a->OnMouseUp = [&](TCustomLayer*, const TLayerMouseEvent&) { log.push_back('U'); };
  b->OnMouseMove = [&](TCustomLayer*, const TLayerMouseEvent&) { log.push_back('b'); };

  // The press makes a the listener. Until the release, moves and the release go to it wherever
  // they happen.
  EXPECT_EQ(layers.MouseDown({TMouseButton::mbLeft, ssLeft, 5, 5}), a);
  EXPECT_EQ(layers.MouseListener(), a);
  EXPECT_EQ(layers.MouseMove({TMouseButton::mbLeft, ssLeft, 25, 5}), a);  // over b, still a's
  EXPECT_EQ(layers.MouseUp({TMouseButton::mbLeft, 0, 25, 5}), a);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_EQ(layers.MouseMove({TMouseButton::mbLeft, 0, 25, 5}), b);  // hover goes by hit test
  // A press that hits nothing returns null and adds nothing to the log.
  EXPECT_EQ(layers.MouseDown({TMouseButton::mbLeft, ssLeft, 50, 50}), nullptr);
  EXPECT_EQ((std::vector<char>{'D', 'M', 'U', 'b'}), log);
}

TEST(Layers, DeletingTheListenerDuringItsHandlerIsSafe) {
  TLayerCollection layers;
  TBitmapLayer* a = AddBitmapLayer(layers, FloatRect(0, 0, 10, 10), kRed);
  a->OnMouseDown = [&](TCustomLayer* sender, const TLayerMouseEvent&) { layers.Remove(sender); };
  // The handler removes the layer in the middle of the call, so MouseDown must neither return it
  // nor keep it as listener. The later MouseUp finds no layer to go to.
  EXPECT_EQ(layers.MouseDown({TMouseButton::mbLeft, ssLeft, 5, 5}), nullptr);
  EXPECT_EQ(layers.Count(), 0);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_EQ(layers.MouseUp({TMouseButton::mbLeft, 0, 5, 5}), nullptr);
}

TEST(Layers, NotificationTellsWatchersWhenALayerGoes) {
  struct Watcher : TPositionedLayer {
    TCustomLayer* gone = nullptr;
    // Stores the address for comparison; the layer it points to is going away and must not be used
    // through it.
    void Notification(TCustomLayer* other) override { gone = other; }
  };
  TLayerCollection layers;
  auto* w = layers.Add<Watcher>();
  auto* target = layers.Add<TPositionedLayer>();
  w->AddNotification(target);
  layers.Remove(target);
  EXPECT_EQ(w->gone, target);

  // A watcher that goes first is no longer told (and nothing dangles).
  auto* target2 = layers.Add<TPositionedLayer>();
  auto* w2 = layers.Add<Watcher>();
  w2->AddNotification(target2);
  // Removing the watcher first must also end its registration with target2, or removing target2
  // would call a layer that is gone. The first watcher w is the one left.
  layers.Remove(w2);
  layers.Remove(target2);
  EXPECT_EQ(layers.Count(), 1);
}

TEST(Layers, ViewMappingRoundTrips) {
  ViewMapping m;
  m.ScaleX = 2;
  m.ScaleY = 0.5;
  m.ShiftX = 10;
  m.ShiftY = -4;
  const TFloatRect r = m.LocalToView(FloatRect(1, 8, 3, 16));
  // Across, 1 * 2 + 10 = 12 and 3 * 2 + 10 = 16; down, 8 * 0.5 - 4 = 0 and 16 * 0.5 - 4 = 4. These
  // values are exact in binary, so the way back can be compared for equality.
  EXPECT_EQ(r, FloatRect(12, 0, 16, 4));
  EXPECT_EQ(m.ViewToLocal(r), FloatRect(1, 8, 3, 16));
  // 0.5 goes to 0, while 1.5 and 2.5 both go to 2; 3.49 is no tie and goes to 3.
  EXPECT_EQ(RoundRect(FloatRect(0.5f, 1.5f, 2.5f, 3.49f)), TRect(0, 2, 2, 3));  // halves to even
}

}  // namespace
