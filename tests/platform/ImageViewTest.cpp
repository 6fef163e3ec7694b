/*
 * Drives a TImgView32 as a shown Qt widget and compares its geometry, pixels and mouse routing
 * with values worked out by hand. Most tests start from ShownView, which fixes the viewport at 200
 * x 150 so that centring, fitting and scrolling give known numbers. Pictures are read back either
 * from the widget through Grab or from a TBitmap32 through PaintToBuffer. Input goes in through
 * Send as QMouseEvents, and the effects are read from layer callbacks, view callbacks, locations
 * or the cursor. Rectangles are half-open: Right and Bottom are the first column and row outside.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <limits>
#include <vector>

#include "platform/gfx/Draw.h"
#include "platform/gfx/RubberBand.h"
#include "platform/widgets/ImageView.h"
#include "tests/support/Fixtures.h"

namespace {

using fixtures::Solid;

const TColor32 kRed = Color32(255, 0, 0), kBlue = Color32(0, 0, 255), kGreen = Color32(0, 255, 0);
constexpr TColor kBackground{0x00336699};  // $00BBGGRR

// A view of a fixed viewport size, shown on the offscreen platform.
struct ShownView {
  TImgView32 view;
  // A frame or a visible scroll bar would take pixels from the viewport, and the expected
  // rectangles below would shift. With both off, the viewport is exactly vw x vh, while the scroll
  // bar objects still hold their ranges.
  explicit ShownView(int vw = 200, int vh = 150) {
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.SetColor(kBackground);
    view.resize(vw, vh);
    view.show();
    // Lets the pending show and resize events arrive before a test reads the geometry.
    QApplication::processEvents();
  }
  // What the window really shows, read back from the widget.
  QImage Grab() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  // buttons is the state after the event, as Qt defines it: a press includes its own button, a
  // release leaves it out. sendEvent delivers synchronously, so a test can check the result on the
  // next line.
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The half puts the point in the middle of the pixel, so rounding down gives back x and y.
    const QPointF local(x + 0.5, y + 0.5);
    QMouseEvent e(type, local, view.viewport()->mapToGlobal(local), button, buttons, mods);
    QApplication::sendEvent(view.viewport(), &e);
  }
};

QRgb Rgb(TColor32 c) { return c.argb; }
// TColor keeps blue in the high byte and QRgb keeps red there, so this overload converts first
// rather than copying the bits.
QRgb Rgb(TColor c) { return Color32FromColor(c).argb; }

TEST(ImageView, CentresASmallPictureAndShowsItOnTheWidget) {
  ShownView s;
  ASSERT_EQ(s.view.viewport()->width(), 200);
  s.view.SetScaleMode(TScaleMode::smNormal);
  s.view.SetBitmap(Solid(100, 50, kBlue));
  // Left is (200 - 100) / 2 = 50 and top is (150 - 50) / 2 = 50.
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(50, 50, 150, 100));
  const QImage shot = s.Grab();
  ASSERT_EQ(shot.width(), 200);
  EXPECT_EQ(shot.pixel(50, 50), Rgb(kBlue));
  // (149, 99) is the last pixel inside the rectangle. The next checks step just over its left and
  // right edges, so an error of one pixel shows up.
  EXPECT_EQ(shot.pixel(149, 99), Rgb(kBlue));
  EXPECT_EQ(shot.pixel(49, 50), Rgb(kBackground));
  EXPECT_EQ(shot.pixel(150, 99), Rgb(kBackground));
  EXPECT_EQ(shot.pixel(0, 0), Rgb(kBackground));

  s.view.SetCentered(false);
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(0, 0, 100, 50));
}

TEST(ImageView, ScaleModes) {
  ShownView s;
  s.view.SetBitmap(Solid(400, 300, kBlue));
  s.view.SetScaleMode(TScaleMode::smOptimal);
  // The smaller ratio decides; here both 200 / 400 and 150 / 300 give 0.5.
  EXPECT_DOUBLE_EQ(s.view.EffectiveScale(), 0.5);
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(0, 0, 200, 150));
  s.view.SetScaleMode(TScaleMode::smScale);
  s.view.SetScale(0.25);
  // The picture is shown at 100 x 75. The top margin (150 - 75) / 2 = 37.5 becomes 37, and the
  // bottom is 37 + 75 = 112.
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(50, 37, 150, 112));

  s.view.SetBitmap(Solid(40, 30, kBlue));
  s.view.SetScaleMode(TScaleMode::smOptimal);  // never enlarges
  EXPECT_DOUBLE_EQ(s.view.EffectiveScale(), 1.0);
  s.view.SetScaleMode(TScaleMode::smOptimalScaled);
  // This mode also enlarges: 200 / 40 and 150 / 30 are both 5.
  EXPECT_DOUBLE_EQ(s.view.EffectiveScale(), 5.0);
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(0, 0, 200, 150));
}

TEST(ImageView, ScrollsALargePicture) {
  ShownView s;
  TBitmap32 b = Solid(400, 300, kBlue);
  // A red block at (260, 20)-(270, 30) lies outside the unscrolled 200 pixel wide view and comes
  // into sight after scrolling.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) b.SetPixel(260 + x, 20 + y, kRed);
  s.view.SetScaleMode(TScaleMode::smNormal);
  s.view.SetBitmap(b);
  // The range is picture size minus viewport size: 400 - 200 = 200 and 300 - 150 = 150.
  EXPECT_EQ(s.view.horizontalScrollBar()->maximum(), 200);
  EXPECT_EQ(s.view.verticalScrollBar()->maximum(), 150);
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(0, 0, 400, 300));
  s.view.horizontalScrollBar()->setValue(100);
  EXPECT_EQ(s.view.GetBitmapRect(), TRect(-100, 0, 300, 300));
  // Scrolling by 100 puts the bitmap's left edge at -100, so control x 165 is bitmap x 165 + 100 =
  // 265. The inverse call must lead back to the same point.
  EXPECT_EQ(s.view.ControlToBitmap(TPoint{165, 25}), (TPoint{265, 25}));
  EXPECT_EQ(s.view.BitmapToControl(TPoint{265, 25}), (TPoint{165, 25}));
  const QImage shot = s.Grab();
  EXPECT_EQ(shot.pixel(160, 20), Rgb(kRed));
  EXPECT_EQ(shot.pixel(159, 20), Rgb(kBlue));
}

TEST(ImageView, PaintsLayersThroughTheViewMapping) {
  ShownView s;
  s.view.SetScaleMode(TScaleMode::smScale);
  s.view.SetScale(2);
  s.view.SetBitmap(Solid(50, 40, kBlue));  // shown at (50,35)-(150,115)
  ASSERT_EQ(s.view.GetBitmapRect(), TRect(50, 35, 150, 115));
  auto* scaled = s.view.Layers().Add<TBitmapLayer>();
  scaled->SetBitmap(Solid(2, 2, kRed));
  scaled->SetScaled(true);
  // View position is picture origin plus location times scale: 50 + 10 * 2 = 70 and 35 + 10 * 2 =
  // 55.
  scaled->SetLocation(FloatRect(10, 10, 20, 15));  // (70,55)-(90,65)
  auto* fixed = s.view.Layers().Add<TBitmapLayer>();
  fixed->SetBitmap(Solid(2, 2, kGreen));
  fixed->SetLocation(FloatRect(0, 0, 5, 5));  // window units

  TBitmap32 buffer;
  s.view.PaintToBuffer(buffer);
  ASSERT_EQ(buffer.Width(), 200);
  EXPECT_EQ(buffer.Pixel(70, 55), kRed);
  EXPECT_EQ(buffer.Pixel(89, 64), kRed);
  EXPECT_EQ(buffer.Pixel(90, 64), kBlue);
  EXPECT_EQ(buffer.Pixel(4, 4), kGreen);
  // The first pixel past the unscaled layer. It is also outside the picture, so the background
  // shows.
  EXPECT_EQ(buffer.Pixel(5, 5), Color32FromColor(kBackground));

  const QImage shot = s.Grab();
  EXPECT_EQ(shot.pixel(70, 55), Rgb(kRed));
  EXPECT_EQ(shot.pixel(4, 4), Rgb(kGreen));

  // A change of a layer shows at the next paint.
  scaled->SetLocation(FloatRect(0, 0, 5, 5));
  // The layer now covers (50,35)-(60,45), so its old place shows the picture again.
  EXPECT_EQ(s.Grab().pixel(70, 55), Rgb(kBlue));
  EXPECT_EQ(s.Grab().pixel(50, 35), Rgb(kRed));
}

// An overlay is stretched over the picture above its layers, below the first layer it is told
// to stay under, takes no mouse, and goes with a null.
TEST(ImageView, OverlayLiesOverTheLayersBelowTheChosenOne) {
  ShownView s;
  s.view.SetScaleMode(TScaleMode::smScale);
  s.view.SetScale(2);
  s.view.SetBitmap(Solid(50, 40, kBlue));  // shown at (50,35)-(150,115)
  auto* photo = s.view.Layers().Add<TBitmapLayer>();
  photo->SetBitmap(Solid(2, 2, kRed));
  photo->SetScaled(true);
  photo->SetLocation(FloatRect(0, 0, 50, 40));
  auto* band = s.view.Layers().Add<TBitmapLayer>();
  band->SetBitmap(Solid(2, 2, kGreen));
  band->SetScaled(true);
  band->SetLocation(FloatRect(0, 0, 5, 5));  // (50,35)-(60,45)
  // The frame: an opaque border 5 units wide around a clear window.
  TBitmap32 frame(50, 40);
  frame.Clear(Color32(200, 170, 40));
  FillRect(frame, TRect(5, 5, 45, 35), TColor32(0x00000000u));
  // Blending makes the zero alpha in the window count, so what lies below stays visible there.
  frame.DrawMode = TDrawMode::dmBlend;
  // The predicate picks the layer the overlay must stay under: photo is painted, then the frame,
  // then band.
  s.view.SetOverlay(&frame, [band](const TCustomLayer* l) { return l == band; });
  // The view hands back the caller's own pointer, so frame has to outlive its use as the overlay.
  EXPECT_EQ(s.view.Overlay(), &frame);
  TBitmap32 buffer;
  s.view.PaintToBuffer(buffer);
  // Undoing the mapping gives the spot on the frame: (100, 112) is bitmap (25, 38), in the border
  // that starts at row 35. (100, 75) is (25, 20), in the clear window. (52, 37) is (1, 1), on the
  // border but also under band.
  EXPECT_EQ(buffer.Pixel(100, 112), Color32(200, 170, 40));  // the frame over the photo layer
  EXPECT_EQ(buffer.Pixel(100, 75), kRed);                    // the window lets the photo through
  EXPECT_EQ(buffer.Pixel(52, 37), kGreen);                   // the band stays above the frame
  EXPECT_EQ(buffer.Pixel(20, 20), Color32FromColor(kBackground));
  EXPECT_EQ(s.Grab().pixel(100, 112), Color32(200, 170, 40).argb);
  // Without the layer to stay under, it lies over everything.
  s.view.SetOverlay(&frame);
  s.view.PaintToBuffer(buffer);
  EXPECT_EQ(buffer.Pixel(52, 37), Color32(200, 170, 40));
  // A press on the frame reaches the layer under it.
  EXPECT_EQ(s.view.Layers().FindLayerAtPos(100, 112), photo);
  s.view.SetOverlay(nullptr);
  s.view.PaintToBuffer(buffer);
  EXPECT_EQ(buffer.Pixel(100, 112), kRed);
  EXPECT_EQ(buffer.Pixel(52, 37), kGreen);
}

TEST(ImageView, MouseEventsGoToTheTopLayerThatIsHitThenToTheView) {
  ShownView s;
  s.view.SetScaleMode(TScaleMode::smNormal);
  s.view.SetCentered(false);
  s.view.SetBitmap(Solid(200, 150, kBlue));
  auto* low = s.view.Layers().Add<TBitmapLayer>();
  low->SetBitmap(Solid(2, 2, kRed));
  low->SetLocation(FloatRect(0, 0, 100, 100));
  auto* high = s.view.Layers().Add<TBitmapLayer>();
  high->SetBitmap(Solid(2, 2, kGreen));
  high->SetLocation(FloatRect(50, 50, 150, 150));

  std::vector<TLayerMouseEvent> lowDowns;
  low->OnMouseDown = [&](TCustomLayer*, const TLayerMouseEvent& e) { lowDowns.push_back(e); };
  std::vector<TCustomLayer*> viewDowns, viewUps;
  s.view.OnMouseDown = [&](const TLayerMouseEvent&, TCustomLayer* l) { viewDowns.push_back(l); };
  s.view.OnMouseUp = [&](const TLayerMouseEvent&, TCustomLayer* l) { viewUps.push_back(l); };

  // The three clicks cover three cases: (20, 30) hits low alone, (60, 60) lies in both layers and
  // goes to high, and (180, 20) misses both.
  s.Send(QEvent::MouseButtonPress, 20, 30, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  s.Send(QEvent::MouseButtonRelease, 20, 30, Qt::LeftButton, Qt::NoButton);
  s.Send(QEvent::MouseButtonPress, 60, 60, Qt::RightButton, Qt::RightButton);
  s.Send(QEvent::MouseButtonRelease, 60, 60, Qt::RightButton, Qt::NoButton);
  s.Send(QEvent::MouseButtonPress, 180, 20, Qt::LeftButton, Qt::LeftButton);
  s.Send(QEvent::MouseButtonRelease, 180, 20, Qt::LeftButton, Qt::NoButton);

  // One entry, because the press at (60, 60) stopped at high although low covers that point too.
  ASSERT_EQ(lowDowns.size(), 1u);
  EXPECT_EQ(lowDowns[0].X, 20);
  EXPECT_EQ(lowDowns[0].Y, 30);
  EXPECT_EQ(lowDowns[0].Button, TMouseButton::mbLeft);
  // Shift merges the keyboard modifier with the held button.
  EXPECT_EQ(lowDowns[0].Shift, ssShift | ssLeft);
  // The view's handlers also run when a layer took the event, and receive that layer; a null means
  // no layer was hit.
  EXPECT_EQ(viewDowns, (std::vector<TCustomLayer*>{low, high, nullptr}));
  EXPECT_EQ(viewUps, (std::vector<TCustomLayer*>{low, high, nullptr}));
}

TEST(ImageView, RubberBandDragsThroughRealMouseEventsAtViewScale) {
  ShownView s;
  s.view.SetScaleMode(TScaleMode::smScale);
  s.view.SetScale(2);
  s.view.SetCentered(false);
  s.view.SetBitmap(Solid(100, 75, kBlue));
  auto* picture = s.view.Layers().Add<TBitmapLayer>();
  picture->SetBitmap(Solid(4, 4, kRed));
  picture->SetScaled(true);
  picture->SetLocation(FloatRect(10, 10, 40, 30));  // (20,20)-(80,60) in the window
  auto* band = s.view.Layers().Add<TRubberbandLayer>();
  band->SetChildLayer(picture);

  // Hovering over the bottom-right handle shows the sizing cursor.
  s.Send(QEvent::MouseMove, 79, 59, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(s.view.viewport()->cursor().shape(), Qt::SizeFDiagCursor);

  s.Send(QEvent::MouseButtonPress, 79, 59, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(band->IsDragging());
  s.Send(QEvent::MouseMove, 99, 79, Qt::NoButton, Qt::LeftButton);
  s.Send(QEvent::MouseButtonRelease, 99, 79, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(band->IsDragging());
  // The drag is 20 window pixels, which is 10 bitmap units at scale 2. The right edge goes from 40
  // to 50 and the bottom from 30 to 40, while the top left corner stays. The child layer follows
  // the band.
  EXPECT_EQ(band->Location(), FloatRect(10, 10, 50, 40));
  EXPECT_EQ(picture->Location(), FloatRect(10, 10, 50, 40));

  // Moving by the inside.
  s.Send(QEvent::MouseButtonPress, 50, 50, Qt::LeftButton, Qt::LeftButton);
  s.Send(QEvent::MouseMove, 60, 40, Qt::NoButton, Qt::LeftButton);
  s.Send(QEvent::MouseButtonRelease, 60, 40, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(picture->Location(), FloatRect(15, 5, 55, 35));

  const QImage shot = s.Grab();
  EXPECT_EQ(shot.pixel(40, 30), Rgb(kRed));  // the picture moved with the band
}

// Paints a view without a picture, then gives it an empty one in a fitting mode, where a ratio of
// window to picture size has a zero divisor.
TEST(ImageView, EmptyPictureAndTinyWindowDoNotFail) {
  TImgView32 view;
  view.resize(1, 1);
  view.show();
  QApplication::processEvents();
  TBitmap32 buffer;
  view.PaintToBuffer(buffer);
  view.SetScaleMode(TScaleMode::smOptimalScaled);
  view.SetBitmap(TBitmap32());
  // NaN compares false with every limit, so ordinary range comparisons do not catch it. The scale
  // must read 1.0 afterwards, and a huge value must stop at 64.
  view.SetScale(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(view.Scale(), 1.0);
  view.SetScale(1e9);
  EXPECT_DOUBLE_EQ(view.Scale(), 64.0);
  // The image is thrown away; the call is there to force a paint in this state.
  view.viewport()->grab();
}

}  // namespace
