/*
 * Two pixel filters and the way their settings are journalled, copied and stored. A setter passes
 * on only a real change to its Change method, which writes the field inside a journalled write;
 * ApplyHistory later reads the same key back on undo or redo. Each override also calls its base
 * version, so the chain of settings stays complete. The mask filter owns an image whose picture is
 * loaded during Apply and unloaded before it returns.
 */
#include "vexengine/VexFilter.h"

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/PixelRoutines.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kTypes(u"Types");
const VexKeyName kInverse(u"Inverse");

// Any number but 1 becomes ft_Pre, so a stray 7 in a file or note cannot produce a value outside
// the enumeration.
TVexFilterType TypeOf(int v) { return v == 1 ? ft_Post : ft_Pre; }
}  // namespace

VEX_CLASS_IMPL(TVexFilter, TVexGraphic)
VEX_CLASS_IMPL(TVexFilterMask, TVexFilter)

// ---- TVexFilter

void TVexFilter::Construct() {
  TVexGraphic::Construct();
  mTypes = ft_Pre;
  SetEnable(false);
}

void TVexFilter::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexFilter* from = vex::As<TVexFilter>(From);
  // A null Target asks for everything; otherwise the field is copied only if Target is itself a
  // filter class.
  if (from && (!Target || Target->Is<TVexFilter>())) mTypes = from->mTypes;
}

void TVexFilter::AfterUpdate() {
  if (UpdateLevel() > 0) vex::RaiseOwnerToContent(Owner());
  TVexGraphic::AfterUpdate();
}

void TVexFilter::SetTypes(TVexFilterType value) {
  if (value != mTypes) ChangeTypes(value, mTypes);
}

void TVexFilter::ChangeTypes(TVexFilterType Value, TVexFilterType OldValue) {
  JournalledWrite(kTypes, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mTypes = Value; });
}

void TVexFilter::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // The field is written directly, because going through SetTypes would journal the undo as a
    // new change.
    if (Note->GetValue(this, kTypes, Action, v)) mTypes = TypeOf(v.ToInt());
  }
  TVexGraphic::ApplyHistory(Action, Note);
}

void TVexFilter::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  mTypes = TypeOf(Note->GetProperty(kTypes.Text(), 0));
}

void TVexFilter::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  // The default 0 has to stay equal to the one in LoadNoteProp, where a missing attribute reads as
  // ft_Pre.
  Note->SetProperty(kTypes.Text(), int(mTypes), 0);
}

// ---- TVexFilterMask

void TVexFilterMask::Construct() {
  TVexFilter::Construct();
  mImage = vexCreate<TVexImage>(this);
  mInverse = false;
}

void TVexFilterMask::Destruct() {
  vexFree(mImage);
  mImage = nullptr;
  TVexFilter::Destruct();
}

void TVexFilterMask::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexFilter::AssignData(From, Target);
  const TVexFilterMask* from = vex::As<TVexFilterMask>(From);
  if (!from) return;
  // The image gets Target and is assigned before the class test, so it is copied even where
  // mInverse is not.
  mImage->Assign(from->mImage, Target);
  if (!Target || Target->Is<TVexFilterMask>()) mInverse = from->mInverse;
}

void TVexFilterMask::SetInverse(bool value) {
  if (value != mInverse) ChangeInverse(value, mInverse);
}

void TVexFilterMask::ChangeInverse(bool Value, bool OldValue) {
  JournalledWrite(kInverse, VexValue(Value), VexValue(OldValue), 2, [&] { mInverse = Value; });
}

// Exceptions end here, and both clean-up steps after the first try block run on every path.
void TVexFilterMask::Apply(TBitmap32& Buffer, const TFloatRect& Rect) {
  const TRect saved = Buffer.ClipRect;
  try {
    if (mImage->ReloadImageEn(true)) {
      // Edges 10.25 and 110.5 give a width of 100.25, rounded to 100; a rectangle that rounds to
      // nothing leaves Buffer unchanged.
      const int32_t w = Round(Rect.Right - Rect.Left), h = Round(Rect.Bottom - Rect.Top);
      TBitmap32 mask;
      AssignResampler(mask, Buffer);
      AssignDrawMode(mask, Buffer);
      if (w > 0 && h > 0 && mask.SetSize(w, h)) {
        const TBitmap32& picture = mImage->Bitmap();
        StretchTransfer(picture, picture.BoundsRect(), mask, mask.BoundsRect(), mask.Resampler);
        Buffer.ClipRect = RoundRect(Rect);
        // With a mask intensity of 200 the alpha limit is 200, or 55 when mInverse is set.
        AlphaFromMask(Buffer, mask, true, mInverse);
      }
    }
  } catch (...) {}
  Buffer.ClipRect = saved;
  // Unloading has its own try block, so a failure in it cannot escape after the clip rectangle has
  // been restored.
  try {
    mImage->Unload();
  } catch (...) {}
}

void TVexFilterMask::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kInverse, Action, v)) mInverse = v.ToBool();
  }
  TVexFilter::ApplyHistory(Action, Note);
}

void TVexFilterMask::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFilter::LoadNoteProp(Note, Pack);
  mInverse = Note->GetProperty(kInverse.Text(), false);
  mImage->LoadNoteChild(Note, Pack);
}

void TVexFilterMask::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFilter::SaveNoteProp(Note, Pack);
  Note->SetProperty(kInverse.Text(), mInverse, false);
  mImage->SaveNoteChild(Note, Pack);
}

namespace vex::filter {
void registerClasses() {
  RegisterEngineClass(TVexFilter::StaticClass());
  RegisterEngineClass(TVexFilterMask::StaticClass());
}
}  // namespace vex::filter
