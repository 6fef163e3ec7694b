#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gfx/Affine.h"

namespace {

TEST(GfxAffine, PositiveAngleTurnsCounterClockwiseOnScreen) {
  TAffineTransformation t;
  t.Rotate(0, 0, 90);
  // A point to the right of the centre moves up (y grows downwards).
  const TFloatPoint p = t.Transform(FloatPoint(10, 0));
  EXPECT_NEAR(p.X, 0, 1e-5);
  EXPECT_NEAR(p.Y, -10, 1e-5);
  // And a point below the centre moves right.
  const TFloatPoint q = t.Transform(FloatPoint(0, 10));
  EXPECT_NEAR(q.X, 10, 1e-5);
  EXPECT_NEAR(q.Y, 0, 1e-5);
}

TEST(GfxAffine, QuarterTurnBoundsAreExact) {
  TAffineTransformation t;
  t.Rotate(100, 50, 90);
  const TRect r = t.GetTransformedBoundsInt(FloatRect(0, 0, 200, 100));
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 200);
  EXPECT_EQ(r, TRect(50, -50, 150, 150));
  for (double a : {-270.0, -90.0, 180.0, 270.0}) {
    TAffineTransformation u;
    u.Rotate(100, 50, a);
    const TRect b = u.GetTransformedBoundsInt(FloatRect(0, 0, 200, 100));
    EXPECT_EQ(b.Width(), a == 180.0 ? 200 : 100) << a;
  }
}

TEST(GfxAffine, OperationsComposeInOrder) {
  TAffineTransformation t;
  t.Scale(2, 3);
  t.Translate(5, 7);
  const TFloatPoint p = t.Transform(FloatPoint(1, 1));
  EXPECT_FLOAT_EQ(p.X, 7);
  EXPECT_FLOAT_EQ(p.Y, 10);
  t.Skew(1, 0);  // x' = x + y after the others
  const TFloatPoint q = t.Transform(FloatPoint(1, 1));
  EXPECT_FLOAT_EQ(q.X, 17);
  const TFloatPoint back = t.Inverse().Transform(q);
  EXPECT_NEAR(back.X, 1, 1e-5);
  EXPECT_NEAR(back.Y, 1, 1e-5);
}

TEST(GfxAffine, QTransformMapsLikeTheMatrix) {
  TAffineTransformation t;
  t.Rotate(10, 20, 33);
  t.Scale(1.5, 0.5);
  const QPointF q = t.ToQTransform().map(QPointF(3, 4));
  const TFloatPoint p = t.Transform(FloatPoint(3, 4));
  EXPECT_NEAR(q.x(), p.X, 1e-4);
  EXPECT_NEAR(q.y(), p.Y, 1e-4);
}

TEST(GfxAffine, TransformDrawsTurnedPictureWithTransparentEdges) {
  // A 20x10 picture, left half red, right half blue, turned 90 degrees counter-clockwise about
  // its centre onto a 40x40 transparent canvas (placed at the canvas centre).
  TBitmap32 src(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) src.SetPixel(x, y, x < 10 ? clRed32 : clBlue32);
  src.DrawMode = TDrawMode::dmBlend;
  src.CombineMode = TCombineMode::cmMerge;
  src.Resampler = TResamplerType::rtLinear;
  src.EdgeMode = TEdgeMode::emTransparent;
  TAffineTransformation t;
  t.Translate(10, 15);  // picture centre to (20, 20)
  t.Rotate(20, 20, 90);
  TBitmap32 dst(40, 40);
  Transform(dst, src, t);
  // The red (left) half now lies below the centre, the blue half above.
  EXPECT_EQ(dst.Pixel(20, 25), clRed32);
  EXPECT_EQ(dst.Pixel(20, 14), clBlue32);
  EXPECT_EQ(dst.Pixel(5, 20).A(), 0);  // outside the turned picture
  EXPECT_EQ(dst.Pixel(20, 2).A(), 0);
}

TEST(GfxAffine, NonFiniteTransformDrawsNothing) {
  TBitmap32 src(4, 4);
  src.Clear(clRed32);
  TBitmap32 dst(8, 8);
  dst.Clear(clBlue32);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    TAffineTransformation t;
    t.Scale(bad, 1);
    Transform(dst, src, t);
    EXPECT_EQ(dst.Pixel(0, 0), clBlue32);
    EXPECT_EQ(dst.Pixel(7, 7), clBlue32);
    TAffineTransformation u;
    u.Translate(bad, 0);
    const TRect r = u.GetTransformedBoundsInt(FloatRect(0, 0, 4, 4));  // defined, bounded values
    EXPECT_LE(r.Right, 1000000000);
    EXPECT_GE(r.Left, -1000000000);
  }
}

}  // namespace
