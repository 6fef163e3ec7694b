/*
 * Draws effects such as contours, shadows and reflections into a buffer and keeps their settings.
 * Setters compare the new value, clamped where it has a range, with the field and call a Change
 * method only on a difference; undo and redo write journalled values straight to the fields. With
 * mPersent set, sizes are fractions; otherwise they are absolute and pass through DesignToOrig and
 * OrigToDesign. Apply takes a running rectangle, and an absolute effect that needs room around the
 * content widens it through CalcBorder, so that the next effect works outside it.
 */
#include "vexengine/VexEffect.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "vexengine/VexFlatEffect.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexXml.h"

namespace {
// Each of these keys names a value in the journal, and several also name the property in the
// document. Changing the text of one would therefore stop stored documents from being read.
const VexKeyName kColor(u"Color");
const VexKeyName kSize(u"Size");
const VexKeyName kArtRect(u"ArtRect");
const VexKeyName kSegmentWidth(u"SegmentWidth");
const VexKeyName kTransparent(u"Transparent");
const VexKeyName kMode(u"Mode");
const VexKeyName kSmooth(u"Smooth");
const VexKeyName kOffset(u"Offset");
const VexKeyName kDepth(u"Depth");
// The upper limit of the absolute sizes, and with its sign turned the lower limit of a shadow's
// offset.
constexpr float kMax = 10000;

// NaN and both infinities give 0, so plus infinity does not end up as 1. The test comes first
// because a NaN compares false with everything and could slip through a clamp.
float Unit(float v) { return std::isfinite(v) ? ClampFloat(0, v, 1) : 0; }

// The field keeps its present value when the note has none for this object, name and action, so an
// undo step that changed one setting leaves the others alone.
void ReadFloat(TVexHistoryNote* note, const TVexObject* obj, const VexKeyName& name, TVexHistoryAction action,
               float& field) {
  VexValue v;
  if (note->GetValue(obj, name, action, v)) field = float(v.ToDouble());
}

void ReadColor(TVexHistoryNote* note, const TVexObject* obj, TVexHistoryAction action, TColor32& field) {
  VexValue v;
  // The value is read as 64 bits and cut to 32, so an opaque colour such as 0xFF000000, which is
  // above the signed 32-bit range, comes back whole whether it was held signed or unsigned.
  if (note->GetValue(obj, kColor, action, v)) field = TColor32(uint32_t(v.ToInt64()));
}

// Each side rounded up; right and bottom kept at least at left and top.
TRect CeilRect(const TFloatRect& r) {
  const int32_t l = int32_t(std::ceil(r.Left)), t = int32_t(std::ceil(r.Top));
  // Left 1.2 becomes 2 and Right 5.1 becomes 6. An inverted Right of 0.5 would become 1 and is
  // raised to 2, which gives an empty rectangle instead of a negative width.
  return TRect(l, t, std::max(l, int32_t(std::ceil(r.Right))), std::max(t, int32_t(std::ceil(r.Bottom))));
}

TFloatRect Grow(const TFloatRect& r, float d) { return TFloatRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }
}  // namespace

VEX_CLASS_IMPL(TVexEffect, TVexGraphic)
VEX_CLASS_IMPL(TVexEffectConture, TVexEffect)
VEX_CLASS_IMPL(TVexEffectFrameMaskInter, TVexImage)
VEX_CLASS_IMPL(TVexEffectFrameMaskOuter, TVexImage)
VEX_CLASS_IMPL(TVexEffectFrameImage, TVexImage)
VEX_CLASS_IMPL(TVexEffectFrame, TVexEffect)
VEX_CLASS_IMPL(TVexEffectShadow, TVexEffect)
VEX_CLASS_IMPL(TVexEffectGlow, TVexEffect)
VEX_CLASS_IMPL(TVexEffectReflect, TVexEffect)
VEX_CLASS_IMPL(TVexEffectBleed, TVexEffect)

// ---- TVexEffect

void TVexEffect::Construct() {
  TVexGraphic::Construct();
  // A new effect starts disabled, so the collection passes over it until it is switched on. The
  // bleed turns itself on again in its own Construct.
  SetEnable(false);
  mPersent = false;
}

void TVexEffect::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGraphic::AssignData(From, Target);
  const TVexEffect* from = vex::As<TVexEffect>(From);
  // Target narrows the copy to what its class shares. With a Target that is an effect but not a
  // contour, for instance, mPersent is copied here while the contour's own test holds its size
  // back.
  if (from && (!Target || Target->Is<TVexEffect>())) mPersent = from->mPersent;
}

void TVexEffect::AfterUpdate() {
  // A change inside the effect is passed up to the owner before the base class finishes the
  // update; the effect collection does the same towards its own owner.
  if (UpdateLevel() > 0) vex::RaiseOwnerToContent(Owner());
  TVexGraphic::AfterUpdate();
}

void TVexEffect::SetPersent(bool value) {
  if (value != mPersent) ChangePersent(value, mPersent);
}

// The size setters convert by the flag in force when they are called, so set the flag first and
// the sizes after it.
void TVexEffect::ChangePersent(bool Value, bool) {
  VexUpdateScope scope(*this, 2);
  mPersent = Value;
  scope.Close();
}

// Turns a setter's value into the stored form. A fraction ignores Lo and Hi and is held to 0..1,
// so 1.7 gives 1. An absolute value is clamped in design units before the conversion, so with a Hi
// of 10000 both 12000 and 20000 store the same number.
float TVexEffect::StoreSize(float Value, float Lo, float Hi) const {
  if (mPersent) return Unit(Value);
  return DesignToOrig(std::isfinite(Value) ? ClampFloat(Lo, Value, Hi) : 0);
}

// Checks a value read from a document, which is already in stored form and so is not converted.
// For a fraction the range narrows to at most -1..1: a Lo of 0 gives 0..1, while a Lo of -10000
// gives -1..1. A value that is not finite becomes 0.
float TVexEffect::LoadSize(float Value, float Lo, float Hi) const {
  if (!std::isfinite(Value)) return 0;
  return mPersent ? ClampFloat(std::max(Lo, -1.0f), Value, 1) : ClampFloat(Lo, Value, Hi);
}

// Border is the rectangle reached so far. An effect that needs no room returns it unchanged, and
// the others move its sides outward from where they came in, so that several effects add up.
TFloatRect TVexEffect::CalcBorder(TVexObject*, const TFloatRect& Border) { return Border; }

void TVexEffect::Apply(TVexObject* Target, TBitmap32&, TFloatRect& Rect) { Rect = CalcBorder(Target, Rect); }

void TVexEffect::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::LoadNoteProp(Note, Pack);
  // The derived classes must call this method before they read their sizes, because LoadSize picks
  // its range by mPersent.
  mPersent = Note->GetProperty(QStringLiteral("Persent"), false);
}

void TVexEffect::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGraphic::SaveNoteProp(Note, Pack);
  // The last argument is the default that LoadNoteProp assumes for a missing property. In each
  // such pair the two defaults have to stay equal, or a document would not read back as it was
  // saved.
  Note->SetProperty(QStringLiteral("Persent"), mPersent, false);
}

// ---- TVexEffectConture

void TVexEffectConture::Construct() {
  TVexEffect::Construct();
  mColor = TColor32(0xFFFFFFFF);
  mSize = TFloatRect{2, 2, 2, 2};
}

void TVexEffectConture::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexEffect::AssignData(From, Target);
  const TVexEffectConture* from = vex::As<TVexEffectConture>(From);
  if (from && (!Target || Target->Is<TVexEffectConture>())) mSize = from->mSize;
}

// A fraction has no unit and is returned as stored; only an absolute size is converted back to
// design units.
TFloatRect TVexEffectConture::Size() const { return mPersent ? mSize : OrigToDesign(mSize); }

void TVexEffectConture::SetColor(TColor32 value) {
  if (value != mColor) ChangeColor(value, mColor);
}

void TVexEffectConture::SetSize(const TFloatRect& value) {
  // The value is brought to its stored form before the comparison, so a size that clamps to the
  // present one starts no update and adds nothing to the journal.
  const TFloatRect v = mPersent ? ClampFloatRect(value, 0, 1) : DesignToOrig(ClampFloatRect(value, 0, kMax));
  if (!TVexGraphic1::SameRect(v, mSize)) ChangeSize(v, mSize);
}

void TVexEffectConture::ChangeColor(TColor32 Value, TColor32 OldValue) {
  // The new and old values are journalled under the key that ApplyHistory reads them back by, so
  // the key and the kind of value must match in both places. The other Change methods with a key
  // follow the same pattern.
  JournalledWrite(kColor, VexValue(Value), VexValue(OldValue), 2, [&] { mColor = Value; });
}

void TVexEffectConture::ChangeSize(const TFloatRect& Value, const TFloatRect& OldValue) {
  JournalledWrite(kSize, Value, OldValue, 2, [&] { mSize = Value; });
}

// Makes sense for absolute sizes only: the collection's CalcBorder skips a contour with fractions,
// and Apply returns before calling this. A Border of 0, 0, 100, 50 with 2 on each side becomes -2,
// -2, 102, 52.
TFloatRect TVexEffectConture::CalcBorder(TVexObject*, const TFloatRect& Border) {
  const TFloatRect s = Size();
  return TFloatRect{Border.Left - s.Left, Border.Top - s.Top, Border.Right + s.Right, Border.Bottom + s.Bottom};
}

void TVexEffectConture::Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  // An exception ends this effect alone and the collection goes on with the next one. Rect is
  // assigned last, so after a failure it still holds the rectangle from before this effect. The
  // other Apply methods with this catch work the same way.
  try {
    // The colour's own alpha is replaced by 255, so the contour is passed on as opaque whatever
    // alpha was set.
    const TColor32 opaque = SetAlpha(mColor, 255);
    if (mPersent) {
      // Fractions are handed over as stored, together with the whole buffer. Rect does not move,
      // so the next effect starts from the same rectangle.
      vex::flat::InsetInFrame(Buffer, mSize, opaque, 0);
      return;
    }
    const TFloatRect s = Size();
    // The bands are given in whole pixels while Rect grows by the exact size. A size of 2.4 is
    // drawn as 2 but moves Rect by 2.4, so the fractions carry over to the next effect instead of
    // being lost.
    vex::flat::FillFrameBands(Buffer, CeilRect(Rect), RoundRect(s), opaque, 0);
    Rect = CalcBorder(Target, Rect);
  } catch (...) {}
}

void TVexEffectConture::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  // The fields are written directly, because going through the setters would journal the undo
  // itself. The values were journalled in stored form, so no unit conversion is needed. The base
  // class comes last and finds the fields already restored.
  if (Action == fha_Undo || Action == fha_Redo) {
    ReadColor(Note, this, Action, mColor);
    Note->GetValue(this, kSize, Action, mSize);
  }
  TVexEffect::ApplyHistory(Action, Note);
}

void TVexEffectConture::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::LoadNoteProp(Note, Pack);
  mColor = Note->GetProperty(kColor.Text(), TColor32(0xFFFFFFFF));
  // A missing Size means 10 on each side, not the 2 that a new contour starts with. SaveNoteProp
  // passes the same 10, so the two can only change together.
  const TFloatRect s = Note->GetProperty(kSize.Text(), TFloatRect{10, 10, 10, 10});
  mSize = TFloatRect{LoadSize(s.Left, 0, kMax), LoadSize(s.Top, 0, kMax), LoadSize(s.Right, 0, kMax),
                     LoadSize(s.Bottom, 0, kMax)};
}

void TVexEffectConture::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::SaveNoteProp(Note, Pack);
  Note->SetProperty(kColor.Text(), mColor, TColor32(0xFFFFFFFF));
  Note->SetProperty(kSize.Text(), mSize, TFloatRect{10, 10, 10, 10});
}

// ---- TVexEffectFrame

void TVexEffectFrame::Construct() {
  TVexEffect::Construct();
  mMode = efm_Art;
  mArtRect = TFloatRect{0, 0, 0, 0};
  mSegmentWidth = 0;
  mTransparent = 0;
  // The frame owns these three images from here until Destruct. AssignData, LoadNoteProp and
  // SaveNoteProp use them without a null check, so they must exist for that whole time.
  mMaskInter = vexCreate<TVexEffectFrameMaskInter>(this);
  mMaskOuter = vexCreate<TVexEffectFrameMaskOuter>(this);
  mImage = vexCreate<TVexEffectFrameImage>(this);
}

void TVexEffectFrame::Destruct() {
  // Freed in the reverse order of their creation, and before the base class takes down the object
  // that was given as their owner.
  vexFree(mImage);
  vexFree(mMaskOuter);
  vexFree(mMaskInter);
  mImage = nullptr;
  mMaskOuter = nullptr;
  mMaskInter = nullptr;
  TVexEffect::Destruct();
}

void TVexEffectFrame::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexEffect::AssignData(From, Target);
  const TVexEffectFrame* from = vex::As<TVexEffectFrame>(From);
  if (!from) return;
  // The images receive Target as well, so they are assigned before the test that guards the
  // frame's own fields.
  mMaskInter->Assign(from->mMaskInter, Target);
  mMaskOuter->Assign(from->mMaskOuter, Target);
  mImage->Assign(from->mImage, Target);
  if (!Target || Target->Is<TVexEffectFrame>()) {
    mMode = from->mMode;
    mArtRect = from->mArtRect;
    mTransparent = from->mTransparent;
  }
}

void TVexEffectFrame::SetArtRect(const TFloatRect& value) {
  // Unlike the contour's size, this rectangle is kept as given, with no unit conversion and
  // whatever mPersent says. LoadNoteProp applies the same limits.
  const TFloatRect v = ClampFloatRect(value, 0, kMax);
  if (!TVexGraphic1::SameRect(v, mArtRect)) ChangeArtRect(v, mArtRect);
}

void TVexEffectFrame::SetSegmentWidth(float value) {
  const float v = std::isfinite(value) ? ClampFloat(0, value, kMax) : 0;
  if (v != mSegmentWidth) ChangeSegmentWidth(v, mSegmentWidth);
}

void TVexEffectFrame::SetTransparent(float value) {
  const float v = Unit(value);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexEffectFrame::ChangeArtRect(const TFloatRect& Value, const TFloatRect& OldValue) {
  JournalledWrite(kArtRect, Value, OldValue, 2, [&] { mArtRect = Value; });
}

void TVexEffectFrame::ChangeSegmentWidth(float Value, float OldValue) {
  JournalledWrite(kSegmentWidth, VexValue(Value), VexValue(OldValue), 2, [&] { mSegmentWidth = Value; });
}

void TVexEffectFrame::ChangeTransparent(float Value, float OldValue) {
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 2, [&] { mTransparent = Value; });
}

TFloatRect TVexEffectFrame::CalcBorder(TVexObject*, const TFloatRect& Border) {
  // Only the segment mode takes room: a width of 5 turns 0, 0, 100, 50 into -5, -5, 105, 55. In
  // art mode the rectangle passes through unchanged.
  return mMode == efm_Segment ? Grow(Border, mSegmentWidth) : Border;
}

void TVexEffectFrame::Apply(TVexObject* Target, TBitmap32&, TFloatRect& Rect) {
  try {
    Rect = CalcBorder(Target, Rect);
  } catch (...) {}
}

void TVexEffectFrame::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    Note->GetValue(this, kArtRect, Action, mArtRect);
    ReadFloat(Note, this, kSegmentWidth, Action, mSegmentWidth);
    ReadFloat(Note, this, kTransparent, Action, mTransparent);
  }
  TVexEffect::ApplyHistory(Action, Note);
}

void TVexEffectFrame::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::LoadNoteProp(Note, Pack);
  // Only a stored 1 selects the segment mode. Any other number, including one this code does not
  // know, falls back to art.
  mMode = Note->GetProperty(kMode.Text(), 0) == 1 ? efm_Segment : efm_Art;
  mArtRect = ClampFloatRect(Note->GetProperty(kArtRect.Text(), TFloatRect{0, 0, 0, 0}), 0, kMax);
  mMaskInter->LoadNoteChild(Note, Pack);
  mMaskOuter->LoadNoteChild(Note, Pack);
  mImage->LoadNoteChild(Note, Pack);
}

void TVexEffectFrame::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::SaveNoteProp(Note, Pack);
  Note->SetProperty(kMode.Text(), int(mMode), 0);
  Note->SetProperty(kArtRect.Text(), mArtRect, TFloatRect{0, 0, 0, 0});
  mMaskInter->SaveNoteChild(Note, Pack);
  mMaskOuter->SaveNoteChild(Note, Pack);
  mImage->SaveNoteChild(Note, Pack);
}

// ---- TVexEffectShadow

void TVexEffectShadow::Construct() {
  TVexEffect::Construct();
  mMode = esm_Soft;
  mColor = TColor32(0xFF000000);
  mSmooth = 0.5f;
  mOffset = TFloatPoint{2, 2};
  mTransparent = 0;
}

void TVexEffectShadow::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexEffect::AssignData(From, Target);
  const TVexEffectShadow* from = vex::As<TVexEffectShadow>(From);
  if (!from || (Target && !Target->Is<TVexEffectShadow>())) return;
  mMode = from->mMode;
  mColor = from->mColor;
  mSmooth = from->mSmooth;
  mOffset = from->mOffset;
  mTransparent = from->mTransparent;
}

// As with the contour's size, a fraction is returned as stored and an absolute offset is converted
// to design units.
TFloatPoint TVexEffectShadow::Offset() const { return mPersent ? mOffset : OrigToDesign(mOffset); }

void TVexEffectShadow::SetMode(TVexEffectShadowMode value) {
  if (value != mMode) ChangeMode(value, mMode);
}

void TVexEffectShadow::SetColor(TColor32 value) {
  if (value != mColor) ChangeColor(value, mColor);
}

void TVexEffectShadow::SetSmooth(float value) {
  const float v = StoreSize(value, 0, kMax);
  if (v != mSmooth) ChangeSmooth(v, mSmooth);
}

void TVexEffectShadow::SetOffset(TFloatPoint value) {
  // An absolute offset may be negative, which moves the shadow left or up. X and Y are compared in
  // stored form, and a change in either one journals the whole point.
  const TFloatPoint v =
      mPersent ? TFloatPoint{Unit(value.X), Unit(value.Y)} : DesignToOrig(ClampFloatPoint(value, -kMax, kMax));
  if (v.X != mOffset.X || v.Y != mOffset.Y) ChangeOffset(v, mOffset);
}

void TVexEffectShadow::SetTransparent(float value) {
  const float v = Unit(value);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexEffectShadow::ChangeMode(TVexEffectShadowMode Value, TVexEffectShadowMode OldValue) {
  JournalledWrite(kMode, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mMode = Value; });
}

void TVexEffectShadow::ChangeColor(TColor32 Value, TColor32 OldValue) {
  JournalledWrite(kColor, VexValue(Value), VexValue(OldValue), 2, [&] { mColor = Value; });
}

void TVexEffectShadow::ChangeSmooth(float Value, float OldValue) {
  JournalledWrite(kSmooth, VexValue(Value), VexValue(OldValue), 2, [&] { mSmooth = Value; });
}

void TVexEffectShadow::ChangeOffset(TFloatPoint Value, TFloatPoint OldValue) {
  JournalledWrite(kOffset, Value, OldValue, 2, [&] { mOffset = Value; });
}

void TVexEffectShadow::ChangeTransparent(float Value, float OldValue) {
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 2, [&] { mTransparent = Value; });
}

TFloatRect TVexEffectShadow::CalcBorder(TVexObject*, const TFloatRect& Border) {
  // An inner shadow stays inside the content and needs no room around it.
  if (mMode == esm_Inner) return Border;
  // The blur takes one and a half times the rounded smoothness on each side. With a smoothness of
  // 3 that is 4.5, so 0, 0, 100, 50 becomes -4.5, -4.5, 104.5, 54.5.
  TFloatRect r = Grow(Border, float(Round(Smooth())) * 1.5f);
  const TFloatPoint o = Offset();
  // The offset widens only the side the shadow moves towards, and the opposite side keeps its blur
  // margin. Continuing with an offset of 4, -2, Right becomes 108.5 and Top -6.5, while Left and
  // Bottom stay at -4.5 and 54.5.
  if (o.X >= 0)
    r.Right += o.X;
  else
    r.Left += o.X;
  if (o.Y >= 0)
    r.Bottom += o.Y;
  else
    r.Top += o.Y;
  return r;
}

void TVexEffectShadow::Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    if (mMode == esm_Soft)
      vex::flat::ApplySoftShadow(Buffer, mColor, Offset(), mPersent, mTransparent, Smooth());
    else
      vex::flat::ApplyInnerShadow(Buffer, mColor, Offset(), mPersent, Smooth());
    // A fractional offset or smoothness is not a distance that CalcBorder could add, so Rect stays
    // where it was.
    if (!mPersent) Rect = CalcBorder(Target, Rect);
  } catch (...) {}
}

void TVexEffectShadow::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // The mode was journalled as an integer. It is read back by the same rule as in LoadNoteProp:
    // 1 is the inner shadow and everything else the soft one.
    if (Note->GetValue(this, kMode, Action, v)) mMode = v.ToInt() == 1 ? esm_Inner : esm_Soft;
    ReadColor(Note, this, Action, mColor);
    ReadFloat(Note, this, kSmooth, Action, mSmooth);
    Note->GetValue(this, kOffset, Action, mOffset);
    ReadFloat(Note, this, kTransparent, Action, mTransparent);
  }
  TVexEffect::ApplyHistory(Action, Note);
}

void TVexEffectShadow::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::LoadNoteProp(Note, Pack);
  mMode = Note->GetProperty(kMode.Text(), 0) == 1 ? esm_Inner : esm_Soft;
  mColor = Note->GetProperty(kColor.Text(), TColor32(0xFF000000));
  mSmooth = LoadSize(Note->GetProperty(kSmooth.Text(), 0.5f), 0, kMax);
  const TFloatPoint o = Note->GetProperty(kOffset.Text(), TFloatPoint{2, 2});
  // The lower limit of -kMax keeps the sign of an offset to the left or upwards; with a limit of
  // 0, as for the smoothness, such a shadow would lose its direction on loading.
  mOffset = TFloatPoint{LoadSize(o.X, -kMax, kMax), LoadSize(o.Y, -kMax, kMax)};
  mTransparent = Unit(Note->GetProperty(kTransparent.Text(), 0.0f));
}

void TVexEffectShadow::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::SaveNoteProp(Note, Pack);
  Note->SetProperty(kMode.Text(), int(mMode), 0);
  Note->SetProperty(kColor.Text(), mColor, TColor32(0xFF000000));
  Note->SetProperty(kSmooth.Text(), mSmooth, 0.5f);
  Note->SetProperty(kOffset.Text(), mOffset, TFloatPoint{2, 2});
  Note->SetProperty(kTransparent.Text(), mTransparent, 0.0f);
}

// ---- TVexEffectGlow

void TVexEffectGlow::Construct() {
  TVexEffect::Construct();
  mColor = TColor32(0xFFFFFF00);
  mSmooth = 2;
  mTransparent = 0;
}

void TVexEffectGlow::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexEffect::AssignData(From, Target);
  const TVexEffectGlow* from = vex::As<TVexEffectGlow>(From);
  if (!from || (Target && !Target->Is<TVexEffectGlow>())) return;
  mColor = from->mColor;
  mSmooth = from->mSmooth;
  mTransparent = from->mTransparent;
}

void TVexEffectGlow::SetColor(TColor32 value) {
  if (value != mColor) ChangeColor(value, mColor);
}

void TVexEffectGlow::SetSmooth(float value) {
  // StoreSize gives the stored form, so the comparison below is between like units. The
  // reflection's sizes are set in the same way.
  const float v = StoreSize(value, 0, kMax);
  if (v != mSmooth) ChangeSmooth(v, mSmooth);
}

void TVexEffectGlow::SetTransparent(float value) {
  const float v = Unit(value);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexEffectGlow::ChangeColor(TColor32 Value, TColor32 OldValue) {
  JournalledWrite(kColor, VexValue(Value), VexValue(OldValue), 2, [&] { mColor = Value; });
}

void TVexEffectGlow::ChangeSmooth(float Value, float OldValue) {
  JournalledWrite(kSmooth, VexValue(Value), VexValue(OldValue), 2, [&] { mSmooth = Value; });
}

void TVexEffectGlow::ChangeTransparent(float Value, float OldValue) {
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 2, [&] { mTransparent = Value; });
}

TFloatRect TVexEffectGlow::CalcBorder(TVexObject*, const TFloatRect& Border) {
  // The same margin as for a soft shadow, but even on all sides because there is no offset: a
  // smoothness of 4 adds 6 to each side.
  return Grow(Border, float(Round(Smooth())) * 1.5f);
}

void TVexEffectGlow::Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    // A glow is drawn as a soft shadow with a zero offset, so a change to that routine shows in
    // both effects.
    vex::flat::ApplySoftShadow(Buffer, mColor, TFloatPoint{0, 0}, mPersent, mTransparent, Smooth());
    if (!mPersent) Rect = CalcBorder(Target, Rect);
  } catch (...) {}
}

void TVexEffectGlow::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    ReadColor(Note, this, Action, mColor);
    ReadFloat(Note, this, kSmooth, Action, mSmooth);
    ReadFloat(Note, this, kTransparent, Action, mTransparent);
  }
  TVexEffect::ApplyHistory(Action, Note);
}

void TVexEffectGlow::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::LoadNoteProp(Note, Pack);
  // The stored default is black, not the new glow's yellow.
  mColor = Note->GetProperty(kColor.Text(), TColor32(0xFF000000));
  mSmooth = LoadSize(Note->GetProperty(kSmooth.Text(), 2.0f), 0, kMax);
  mTransparent = Unit(Note->GetProperty(kTransparent.Text(), 0.0f));
}

void TVexEffectGlow::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::SaveNoteProp(Note, Pack);
  // This must remain the black that LoadNoteProp assumes. A new glow's yellow then differs from
  // the default given here.
  Note->SetProperty(kColor.Text(), mColor, TColor32(0xFF000000));
  Note->SetProperty(kSmooth.Text(), mSmooth, 2.0f);
  Note->SetProperty(kTransparent.Text(), mTransparent, 0.0f);
}

// ---- TVexEffectReflect

void TVexEffectReflect::Construct() {
  TVexEffect::Construct();
  mOffset = 1;
  mDepth = 2;
  mSmooth = 0;
  mTransparent = 0;
}

void TVexEffectReflect::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexEffect::AssignData(From, Target);
  const TVexEffectReflect* from = vex::As<TVexEffectReflect>(From);
  if (!from || (Target && !Target->Is<TVexEffectReflect>())) return;
  mOffset = from->mOffset;
  mDepth = from->mDepth;
}

void TVexEffectReflect::SetOffset(float value) {
  const float v = StoreSize(value, 0, kMax);
  if (v != mOffset) ChangeOffset(v, mOffset);
}

void TVexEffectReflect::SetDepth(float value) {
  const float v = StoreSize(value, 0, kMax);
  if (v != mDepth) ChangeDepth(v, mDepth);
}

void TVexEffectReflect::SetSmooth(float value) {
  const float v = StoreSize(value, 0, kMax);
  if (v != mSmooth) ChangeSmooth(v, mSmooth);
}

void TVexEffectReflect::SetTransparent(float value) {
  const float v = Unit(value);
  if (v != mTransparent) ChangeTransparent(v, mTransparent);
}

void TVexEffectReflect::ChangeOffset(float Value, float OldValue) {
  JournalledWrite(kOffset, VexValue(Value), VexValue(OldValue), 2, [&] { mOffset = Value; });
}

void TVexEffectReflect::ChangeDepth(float Value, float OldValue) {
  JournalledWrite(kDepth, VexValue(Value), VexValue(OldValue), 2, [&] { mDepth = Value; });
}

void TVexEffectReflect::ChangeSmooth(float Value, float OldValue) {
  JournalledWrite(kSmooth, VexValue(Value), VexValue(OldValue), 2, [&] { mSmooth = Value; });
}

void TVexEffectReflect::ChangeTransparent(float Value, float OldValue) {
  JournalledWrite(kTransparent, VexValue(Value), VexValue(OldValue), 2, [&] { mTransparent = Value; });
}

TFloatRect TVexEffectReflect::CalcBorder(TVexObject*, const TFloatRect& Border) {
  TFloatRect r = Border;
  // The reflection lies below the content, so only Bottom moves, by the gap plus the depth: with
  // an offset of 1 and a depth of 2, a Bottom of 50 becomes 53.
  r.Bottom += Offset() + Depth();
  return r;
}

void TVexEffectReflect::Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    if (mPersent) {
      // Here the offset and depth are fractions, passed on as stored with the whole buffer, and
      // Rect is left alone.
      vex::flat::ReflectInPlace(Buffer, mOffset, mDepth, 1.5f, 0);
      return;
    }
    // The rows are mirrored from the rectangle as it stands before this effect, so the drawing has
    // to come before Rect is widened.
    vex::flat::ReflectRows(Buffer, RoundRect(Rect), Offset(), Depth(), 1.5f, 0);
    Rect = CalcBorder(Target, Rect);
  } catch (...) {}
}

void TVexEffectReflect::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    ReadFloat(Note, this, kOffset, Action, mOffset);
    ReadFloat(Note, this, kDepth, Action, mDepth);
    ReadFloat(Note, this, kSmooth, Action, mSmooth);
    ReadFloat(Note, this, kTransparent, Action, mTransparent);
  }
  TVexEffect::ApplyHistory(Action, Note);
}

void TVexEffectReflect::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::LoadNoteProp(Note, Pack);
  // The defaults of 1 and 2 match Construct and SaveNoteProp, so a missing property gives the same
  // absolute value as a new reflection.
  mOffset = LoadSize(Note->GetProperty(kOffset.Text(), 1.0f), 0, kMax);
  mDepth = LoadSize(Note->GetProperty(kDepth.Text(), 2.0f), 0, kMax);
}

void TVexEffectReflect::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexEffect::SaveNoteProp(Note, Pack);
  Note->SetProperty(kOffset.Text(), mOffset, 1.0f);
  Note->SetProperty(kDepth.Text(), mDepth, 2.0f);
}

// ---- TVexEffectBleed

void TVexEffectBleed::Construct() {
  TVexEffect::Construct();
  // The base class has just switched the effect off, so this has to follow its Construct.
  SetEnable(true);
}

void TVexEffectBleed::Apply(TVexObject*, TBitmap32& Buffer, TFloatRect& Rect) {
  try {
    const TRect inner = RoundRect(Rect);
    // When the rounded rectangle already covers the whole buffer there is nothing outside it to
    // fill. Otherwise the edges are extended from it to the buffer's bounds. Rect itself does not
    // change, so an effect after the bleed starts from the same place.
    if (inner != Buffer.BoundsRect()) vex::flat::ExtendEdges(Buffer, Buffer.BoundsRect(), inner);
  } catch (...) {}
}

namespace vex::effect {
void registerClasses() {
  for (const TVexClass* cls :
       {&TVexEffect::StaticClass(), &TVexEffectConture::StaticClass(), &TVexEffectFrame::StaticClass(),
        &TVexEffectShadow::StaticClass(), &TVexEffectGlow::StaticClass(), &TVexEffectReflect::StaticClass(),
        &TVexEffectBleed::StaticClass()})
    RegisterEngineClass(*cls);
}
}  // namespace vex::effect
