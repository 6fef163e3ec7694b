#include "vexengine/VexView.h"

#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Draw.h"

VEX_CLASS_IMPL(TVexViewCorner, TVexObject)

namespace vex {
IVexViewHost* ViewOf(TVexObject* CollectionOwner) { return dynamic_cast<IVexViewHost*>(CollectionOwner); }
}  // namespace vex

void TVexViewCorner::Construct() {
  TVexObject::Construct();
  mStyle = vcs_Rect;
  mRectSize = 5;
  mFillColor = TColor32(0xFFFF0000);
  mStrokeColor = TColor32(0xFF7F7F7F);
  mCursor = kDragCursor;
  mImage = vexCreate<TVexImage>(this);
  TBitmap32& b = mImage->Bitmap();
  SetupResampler(b, TResamplerType::rtDraft, TPixelAccessMode::pamTransparent);
  b.DrawMode = TDrawMode::dmBlend;
  b.CombineMode = TCombineMode::cmBlend;
}

void TVexViewCorner::Destruct() {
  vexFree(mImage);
  mImage = nullptr;
  TVexObject::Destruct();
}

void TVexViewCorner::SetImageFileName(const QString& value) { mImage->LoadImageEn(value, true); }

TRect TVexViewCorner::HandleRect(TFloatPoint Point) const {
  float hx = mRectSize, hy = mRectSize;
  if (mStyle == vcs_Image) {
    hx = float(mImage->Bitmap().Width()) / 2;
    hy = float(mImage->Bitmap().Height()) / 2;
  }
  return TRect(Trunc(std::floor(Point.X - hx)), Trunc(std::floor(Point.Y - hy)), Trunc(std::ceil(Point.X + hx)) + 1,
               Trunc(std::ceil(Point.Y + hy)) + 1);
}

int TVexViewCorner::HitTest(TFloatPoint Mouse, TFloatPoint Point) const {
  const float dx = std::fabs(Mouse.X - Point.X), dy = std::fabs(Mouse.Y - Point.Y);
  const float rx = mStyle == vcs_Image ? float(mImage->Bitmap().Width()) : mRectSize;
  const float ry = mStyle == vcs_Image ? float(mImage->Bitmap().Height()) : mRectSize;
  return dx <= rx && dy <= ry ? mCursor : -1;
}

void TVexViewCorner::Paint(TBitmap32& Buffer, TFloatPoint Point, float Angle) const {
  if (mStyle == vcs_Rect) {
    const TRect r = HandleRect(Point);
    FillRect(Buffer, r, mFillColor);
    FrameRect(Buffer, r, mStrokeColor);
    return;
  }
  const TBitmap32& picture = mImage->Bitmap();
  if (picture.Empty()) return;
  TAffineTransformation t;
  t.Translate(-picture.Width() / 2.0, -picture.Height() / 2.0);
  t.Rotate(Angle);
  t.Translate(Point.X, Point.Y);
  Transform(Buffer, picture, t);
}

namespace vex::view {
void registerClasses() { RegisterEngineClass(TVexViewCorner::StaticClass()); }
}  // namespace vex::view
