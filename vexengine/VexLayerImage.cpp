/*
 * Draws a referenced picture into the client box of a bitmap layer, mirrored on request. An update
 * first lets the picture and the layer settle their sizes; rendering then prepares the picture's
 * cache, flips it there and draws it into the layer bitmap. The two flip flags change through
 * journalled writes, while undo, file notes and assignment set them directly.
 */
#include "vexengine/VexLayerImage.h"

#include "foundation/Utils.h"
#include "platform/gfx/PixelRoutines.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kFlipX(u"FlipX");
const VexKeyName kFlipY(u"FlipY");
}  // namespace

VEX_CLASS_IMPL(TVexLayerImage, TVexLayerBitmap)
VEX_CLASS_IMPL(TVexLayerLogo, TVexLayerImage)
VEX_CLASS_IMPL(TVexLayerPicture, TVexLayerImage)
VEX_CLASS_IMPL(TVexLayerClipart, TVexLayerImage)

void TVexLayerImage::Construct() {
  TVexLayerBitmap::Construct();
  mImage = vexCreate<TVexImage>(this);
  // The picture takes over the layer bitmap's resampler and draw mode, so both are sampled and
  // combined alike.
  AssignResampler(mImage->Bitmap(), mBitmap);
  AssignDrawMode(mImage->Bitmap(), mBitmap);
  mFlipX = false;
  mFlipY = false;
  mProp = true;
}

void TVexLayerImage::Destruct() {
  vexFree(mImage);
  mImage = nullptr;
  TVexLayerBitmap::Destruct();
}

void TVexLayerImage::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexLayerBitmap::AssignData(From, Target);
  const TVexLayerImage* from = vex::As<TVexLayerImage>(From);
  if (!from) return;
  mImage->Assign(from->mImage, Target);
  // Target limits the copy to a class: when it is not an image layer, the picture still gets its
  // share through its own Assign, but the flips stay as they are.
  if (Target && !Target->Is<TVexLayerImage>()) return;
  mFlipX = from->mFlipX;
  mFlipY = from->mFlipY;
}

void TVexLayerImage::SetFlipX(bool value) {
  if (value != mFlipX) ChangeFlipX(value, mFlipX);
}

void TVexLayerImage::SetFlipY(bool value) {
  if (value != mFlipY) ChangeFlipY(value, mFlipY);
}

void TVexLayerImage::ChangeFlipX(bool Value, bool OldValue) {
  // The lambda makes the actual change; SetFlipX has already dropped equal values, so an unchanged
  // flag adds no step.
  JournalledWrite(kFlipX, VexValue(Value), VexValue(OldValue), 2, [&] { mFlipX = Value; });
}

void TVexLayerImage::ChangeFlipY(bool Value, bool OldValue) {
  JournalledWrite(kFlipY, VexValue(Value), VexValue(OldValue), 2, [&] { mFlipY = Value; });
}

void TVexLayerImage::ChangeProp(bool Value, bool OldValue) {
  // Works one way only: clearing the flag also clears the picture's own AutoProp, while setting it
  // does not switch that back on.
  if (!Value) mImage->SetAutoProp(false);
  TVexLayerBitmap::ChangeProp(Value, OldValue);
}

void TVexLayerImage::DoUpdate() {
  // The picture fits the layer (or the layer the picture) before it is drawn.
  if (!Force() && UpdateLevel() > 0) mImage->ApplyTo(this);
  TVexLayerBitmap::DoUpdate();
}

void TVexLayerImage::RenderContent(const TFloatRect&, const TFloatRect& Client) {
  mImage->BeginCache(&mBitmap, mBitmap.BoundsRect());
  try {
    mImage->PrepareSurface(mBitmap, TFloatRect{0, 0, float(mBitmap.Width()), float(mBitmap.Height())});
    TBitmap32& picture = mImage->Cache();
    if (!picture.Empty()) {
      if (mFlipX || mFlipY) Flip(picture, mFlipX, mFlipY);
      DrawTo(picture, mBitmap, RoundRect(Client));
    }
  } catch (...) {}
  // Stands after the catch so that the cache is closed for a failed or empty picture as well.
  mImage->EndCache();
}

void TVexLayerImage::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Written straight to the fields: going through the setters would journal the undo as a new
    // change.
    if (Note->GetValue(this, kFlipX, Action, v)) mFlipX = v.ToBool();
    if (Note->GetValue(this, kFlipY, Action, v)) mFlipY = v.ToBool();
  }
  TVexLayerBitmap::ApplyHistory(Action, Note);
}

void TVexLayerImage::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerBitmap::LoadNoteProp(Note, Pack);
  mImage->LoadNoteChild(Note, Pack);
  mFlipX = Note->GetProperty(kFlipX.Text(), false);
  mFlipY = Note->GetProperty(kFlipY.Text(), false);
}

void TVexLayerImage::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexLayerBitmap::SaveNoteProp(Note, Pack);
  mImage->SaveNoteChild(Note, Pack);
  Note->SetProperty(kFlipX.Text(), mFlipX, false);
  Note->SetProperty(kFlipY.Text(), mFlipY, false);
}

namespace vex::layerimage {
void registerClasses() {
  for (const TVexClass* cls : {&TVexLayerImage::StaticClass(), &TVexLayerLogo::StaticClass(),
                               &TVexLayerPicture::StaticClass(), &TVexLayerClipart::StaticClass()})
    RegisterEngineClass(*cls);
}
}  // namespace vex::layerimage
