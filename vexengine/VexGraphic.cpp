/*
 * Lets a graphic ask its surroundings for print mode, units, resolution, design scale and viewport
 * through event handlers, and converts coordinates with the answers. A graphic takes the handlers
 * it lacks from its nearest graphic ancestor once, during construction. The list chooses an active
 * child by hit testing and sends it the mouse events; while a button is held, hit testing leaves
 * that choice alone. Children are tested from last to first and painted from first to last, so the
 * one seen on top is hit first.
 */
#include "vexengine/VexGraphic.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/gfx/Bitmap32.h"
#include "vexengine/VexXml.h"

// ---- TVexGraphic

VEX_CLASS_IMPL(TVexGraphic, TVexObject6)

void TVexGraphic::Construct() {
  TVexObject6::Construct();
  mData.clear();
  // The nearest graphic up the owner chain lends the handlers this one has not been given.
  TVexObject* up = Owner();
  while (up && !up->Is<TVexGraphic>()) up = up->Owner();
  // The loop stops only at a graphic or at the end of the chain, which is what makes the static
  // cast valid.
  const TVexGraphic* from = static_cast<const TVexGraphic*>(up);
  if (!from) return;
  // The handlers are copied, so one assigned to the ancestor later does not reach graphics that
  // already exist.
  auto inherit = [](auto& mine, const auto& theirs) {
    if (!mine) mine = theirs;
  };
  inherit(OnSetPrintMode, from->OnSetPrintMode);
  inherit(OnGetPrintMode, from->OnGetPrintMode);
  inherit(OnSetUnits, from->OnSetUnits);
  inherit(OnGetUnits, from->OnGetUnits);
  inherit(OnSetDpi, from->OnSetDpi);
  inherit(OnGetDpi, from->OnGetDpi);
  inherit(OnSetDesign, from->OnSetDesign);
  inherit(OnGetDesign, from->OnGetDesign);
  inherit(OnSetViewport, from->OnSetViewport);
  inherit(OnGetViewport, from->OnGetViewport);
  inherit(OnUpdateArea, from->OnUpdateArea);
}

void TVexGraphic::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject6::AssignData(From, Target);
  // The handlers are not copied here: they belong to the place where this graphic lives, not to
  // its content.
  if (const TVexGraphic* from = vex::As<TVexGraphic>(From)) mData = from->mData;
}

void TVexGraphic::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::LoadNoteProp(Note, Pack);
  mData = Note->GetProperty(QStringLiteral("Data"), QString());
}

void TVexGraphic::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::SaveNoteProp(Note, Pack);
  Note->SetProperty(QStringLiteral("Data"), mData, QString());
}

// The handler writes its answer into a variable that already holds the default, so one that leaves
// it untouched reports "not printing". The other getters work the same way. The cast is needed
// because the events take a non-const sender from a const method.
bool TVexGraphic::PrintMode() const {
  bool mode = false;
  if (OnGetPrintMode) OnGetPrintMode(const_cast<TVexGraphic*>(this), mode);
  return mode;
}

void TVexGraphic::SetPrintMode(bool value) {
  if (OnSetPrintMode) OnSetPrintMode(this, value);
}

TVexUnits TVexGraphic::Units() const {
  TVexUnits units = u_Px;
  if (OnGetUnits) OnGetUnits(const_cast<TVexGraphic*>(this), units);
  return units;
}

void TVexGraphic::SetUnits(TVexUnits value) {
  if (OnSetUnits) OnSetUnits(this, value);
}

float TVexGraphic::Dpi() const {
  float dpi = 96;
  if (OnGetDpi) OnGetDpi(const_cast<TVexGraphic*>(this), dpi);
  return dpi;
}

void TVexGraphic::SetDpi(float value) {
  if (OnSetDpi) OnSetDpi(this, value);
}

void TVexGraphic::GetDesign(float& Scale) const {
  Scale = 1;
  // Printing ignores the design scale: the handler is not asked and the scale stays 1, so design
  // and original coordinates coincide.
  if (!OnGetDesign || PrintMode()) return;
  OnGetDesign(const_cast<TVexGraphic*>(this), Scale);
}

float TVexGraphic::DesignScale() const {
  float s = 1;
  GetDesign(s);
  return s;
}

void TVexGraphic::SetDesign(float Scale) {
  if (OnSetDesign) OnSetDesign(this, Scale);
}

void TVexGraphic::SetViewport(TFloatPoint Shift, TFloatPoint Scale) {
  if (OnSetViewport) OnSetViewport(this, Shift, Scale);
}

void TVexGraphic::GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const {
  Shift = TFloatPoint{0, 0};
  Scale = TFloatPoint{1, 1};
  // As with the design scale, print mode gives the identity viewport, whatever the view's zoom and
  // scroll are.
  if (!OnGetViewport || PrintMode()) return;
  OnGetViewport(const_cast<TVexGraphic*>(this), Shift, Scale);
}

// At design scale 2 an original length of 10 becomes 20, and DesignToOrig turns 20 back into 10.
float TVexGraphic::OrigToDesign(float Value) const { return Value * DesignScale(); }
TFloatPoint TVexGraphic::OrigToDesign(TFloatPoint Value) const {
  const float s = DesignScale();
  return TFloatPoint{Value.X * s, Value.Y * s};
}
TFloatRect TVexGraphic::OrigToDesign(const TFloatRect& Value) const {
  const float s = DesignScale();
  return TFloatRect{Value.Left * s, Value.Top * s, Value.Right * s, Value.Bottom * s};
}
// The conversions back divide by the scale, so an OnGetDesign handler has to answer with a value
// other than 0.
float TVexGraphic::DesignToOrig(float Value) const { return Value / DesignScale(); }
TFloatPoint TVexGraphic::DesignToOrig(TFloatPoint Value) const {
  const float s = DesignScale();
  return TFloatPoint{Value.X / s, Value.Y / s};
}
TFloatRect TVexGraphic::DesignToOrig(const TFloatRect& Value) const {
  const float s = DesignScale();
  return TFloatRect{Value.Left / s, Value.Top / s, Value.Right / s, Value.Bottom / s};
}

float TVexGraphic::ScreenToView(float Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // With shift (10, 30) and scale (2, 3), the value 50 becomes (50 - 10) / 2 = 20. The smaller
  // shift and the smaller scale may come from different axes.
  return (Value - std::min(shift.X, shift.Y)) / std::min(scale.X, scale.Y);
}

TFloatPoint TVexGraphic::ScreenToView(TFloatPoint Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  return TFloatPoint{(Value.X - shift.X) / scale.X, (Value.Y - shift.Y) / scale.Y};
}

TFloatRect TVexGraphic::ScreenToView(const TFloatRect& Value) const {
  const TFloatPoint a = ScreenToView(TFloatPoint{Value.Left, Value.Top});
  const TFloatPoint b = ScreenToView(TFloatPoint{Value.Right, Value.Bottom});
  return TFloatRect{a.X, a.Y, b.X, b.Y};
}

float TVexGraphic::ViewToScreen(float Value) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  return Value * std::min(scale.X, scale.Y) + std::min(shift.X, shift.Y);
}

TFloatPoint TVexGraphic::ViewToScreen(TFloatPoint Value, bool Mini) const {
  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // With shift (10, 30) and scale (2, 3), the point (5, 5) becomes (20, 45), and with Mini (20,
  // 20). The point form of ScreenToView reverses only the form without Mini.
  if (Mini) {
    const float s = std::min(scale.X, scale.Y);
    const float d = std::min(shift.X, shift.Y);
    return TFloatPoint{Value.X * s + d, Value.Y * s + d};
  }
  return TFloatPoint{Value.X * scale.X + shift.X, Value.Y * scale.Y + shift.Y};
}

TFloatRect TVexGraphic::ViewToScreen(const TFloatRect& Value, bool Mini) const {
  const TFloatPoint a = ViewToScreen(TFloatPoint{Value.Left, Value.Top}, Mini);
  const TFloatPoint b = ViewToScreen(TFloatPoint{Value.Right, Value.Bottom}, Mini);
  return TFloatRect{a.X, a.Y, b.X, b.Y};
}

int TVexGraphic::HitTest(TFloatPoint /*Point*/, TVexHitTestFlag /*Flag*/) { return 0; }

void TVexGraphic::Print(TBitmap32& Buffer) {
  // Only the call that switched print mode on switches it off again, so printing from within a
  // print leaves the outer one in print mode. The switch comes before PrintSize, since the size
  // depends on the design scale, which is 1 while printing.
  const bool switched = !PrintMode();
  if (switched) SetPrintMode(true);
  try {
    TFloatPoint size;
    // Negative sides become 0. A buffer that is still empty afterwards, or whose graphic reports
    // no size, is not painted.
    if (Buffer.Empty() && PrintSize(size)) Buffer.SetSize(std::max(0, Round(size.X)), std::max(0, Round(size.Y)));
    if (!Buffer.Empty()) Paint(Buffer, pf_Print);
  } catch (...) {
    if (switched) SetPrintMode(false);
    throw;
  }
  if (switched) SetPrintMode(false);
}

// ---- TVexGraphicList

VEX_CLASS_IMPL(TVexGraphicList, TVexObjectList2)

void TVexGraphicList::Construct() {
  TVexObjectList2::Construct();
  mButtons = 0;
  mCursor = 0;
}

// The loop runs backwards because later children are painted over earlier ones. Cursor 0 counts as
// a hit, so a child that keeps the base HitTest hides everything behind it.
int TVexGraphicList::ChildHitTest(TFloatPoint Point, TVexHitTestFlag Flag, TVexGraphic*& Hit) {
  Hit = nullptr;
  for (int i = Count() - 1; i >= 0; --i) {
    TVexGraphic* g = vex::As<TVexGraphic>(Item(i));
    if (!g || !g->Visible()) continue;
    const int cursor = g->HitTest(Point, Flag);
    if (cursor != -1) {
      Hit = g;
      return cursor;
    }
  }
  return -1;
}

int TVexGraphicList::HitTest(TFloatPoint Point) {
  // With a button down the active child and cursor are frozen, so a drag goes on when the pointer
  // leaves the graphic.
  if (mButtons == 0) {
    TVexGraphic* corner = nullptr;
    TVexGraphic* body = nullptr;
    const int cornerCursor = ChildHitTest(Point, htf_Corner, corner);
    const int bodyCursor = ChildHitTest(Point, htf_Bitmap, body);
    // A corner handle beats the body of any graphic.
    if (cornerCursor != -1 || !body || corner == body) {
      mActive = TVexObjectRef(corner);
      mCursor = cornerCursor;
    } else {
      mActive = TVexObjectRef(body);
      mCursor = bodyCursor;
    }
  }
  return mCursor;
}

namespace {
// One bit for each button: the button numbered 2 gives 4.
TVexMouseButtons Bit(TMouseButton b) { return 1u << unsigned(b); }
}  // namespace

// No hit test is made here. The caller must run HitTest before the press, because once the bit is
// set HitTest only returns the stored cursor.
void TVexGraphicList::MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  mButtons |= Bit(Button);
  if (TVexGraphic* a = Active()) a->MouseDown(Button, Shift, Point);
}

// The bit is cleared last, so during both calls Buttons() still contains the button and HitTest
// cannot change the active child. Each release also counts as a click, wherever the pointer is.
// MouseClick looks the active child up again, as the release may have freed it.
void TVexGraphicList::MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  if (TVexGraphic* a = Active()) a->MouseUp(Button, Shift, Point);
  MouseClick(Button, Shift, Point);
  mButtons &= ~Bit(Button);
}

void TVexGraphicList::MouseClick(TMouseButton Button, TShiftState Shift, TFloatPoint Point) {
  if (TVexGraphic* a = Active()) a->MouseClick(Button, Shift, Point);
}

void TVexGraphicList::MouseMove(TShiftState Shift, TFloatPoint Point) {
  if (mButtons == 0) return;
  if (TVexGraphic* a = Active()) a->MouseMove(Shift, Point);
}

void TVexGraphicList::Paint(TBitmap32& Buffer, TVexPaintFlag Flag) {
  for (int i = 0; i < Count(); ++i) {
    TVexGraphic* g = vex::As<TVexGraphic>(Item(i));
    if (g && g->Visible()) g->Paint(Buffer, Flag);
  }
}

namespace vex::graphic {
void registerClasses() {
  RegisterEngineClass(TVexGraphic::StaticClass());
  RegisterEngineClass(TVexGraphicList::StaticClass());
}
}  // namespace vex::graphic

namespace vex {
// An owner that is neither a TVexObject2 nor a graphic list is left as it is.
void RaiseOwnerToContent(TVexObject* Owner) {
  if (auto* owner = vex::As<TVexObject2>(Owner))
    owner->SetUpdateLevel(2);
  else if (auto* list = vex::As<TVexGraphicList>(Owner))
    list->SetUpdateLevel(2);
}
}  // namespace vex
