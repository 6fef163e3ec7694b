/*
 * Implements the recording classes whose hooks append an entry to one shared log and, DoUpdate
 * aside, hand the call on to the base class, so tests can compare the order of hooks. The
 * journalled setters pass old and new values to the journal under a property name, and
 * ApplyHistory reads the same names back on undo or redo. Faults travel through a second shared
 * struct: a test fills it before creating an object, and the object takes it over in AttachOwner.
 * The fake view answers its graphic callbacks from its own fields.
 */
#include "tests/vexengine/VexTestClasses.h"

namespace vextest {

QStringList& Log() {
  static QStringList log;
  return log;
}

Faults& NextFaults() {
  static Faults f;
  return f;
}

VEX_CLASS_IMPL(TRecObject, TVexObject6)
VEX_CLASS_IMPL(TRecChild, TRecObject)
VEX_CLASS_IMPL(TRecList, TVexObjectList2)
VEX_CLASS_IMPL(TFakePage, TVexObject5)
VEX_CLASS_IMPL(TFakeView, TVexGraphic)

void TFakeView::AttachOwner() {
  // Its own handlers first, so Construct inherits nothing over them.
  OnGetPrintMode = [this](TVexObject*, bool& m) { m = Printing; };
  // The lambdas use the fields at call time, so a test that changes ViewDpi after creation gets
  // the new value at the next query.
  OnSetPrintMode = [this](TVexObject*, bool m) { Printing = m; };
  OnGetUnits = [this](TVexObject*, TVexUnits& u) { u = ViewUnits; };
  OnSetUnits = [this](TVexObject*, TVexUnits u) { ViewUnits = u; };
  OnGetDpi = [this](TVexObject*, float& d) { d = ViewDpi; };
  OnSetDpi = [this](TVexObject*, float d) { ViewDpi = d; };
  OnGetDesign = [this](TVexObject*, float& s) { s = Design; };
  OnSetDesign = [this](TVexObject*, float s) { Design = s; };
  OnGetViewport = [this](TVexObject*, TFloatPoint& sh, TFloatPoint& sc) {
    sh = Shift;
    sc = Scale;
  };
  OnSetViewport = [this](TVexObject*, TFloatPoint sh, TFloatPoint sc) {
    Shift = sh;
    Scale = sc;
  };
  TVexGraphic::AttachOwner();
}

namespace {
void LogHook(const QString& tag, const char* hook) { Log().append(tag + QLatin1Char(':') + QLatin1String(hook)); }
}  // namespace

void TRecObject::SetSize(int value) {
  // An equal value returns before the journal is touched, so it adds no undo step.
  if (value == mSize) return;
  const int old = mSize;
  JournalledWrite(QStringLiteral("Size"), VexValue(value), VexValue(old), 1, [&] { mSize = value; });
}

void TRecObject::SetPos(TFloatPoint value) {
  if (value == mPos) return;
  const TFloatPoint old = mPos;
  JournalledWrite(QStringLiteral("Pos"), value, old, 0, [&] { mPos = value; });
}

void TRecObject::SetBox(const TFloatRect& value) {
  if (value == mBox) return;
  const TFloatRect old = mBox;
  JournalledWrite(QStringLiteral("Box"), value, old, 0, [&] { mBox = value; });
}

void TRecObject::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  LogHook(Tag, "ApplyHistory");
  // Throws before a field is restored, so the object keeps its present values.
  if (ThrowInApplyHistory) throw std::runtime_error("ApplyHistory failed");
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Writes the fields directly, since going through SetSize would journal the undo itself. Size
    // goes through a VexValue and is taken only when the note holds it.
    if (Note->GetValue(this, QStringLiteral("Size"), Action, v)) mSize = v.ToInt();
    Note->GetValue(this, QStringLiteral("Pos"), Action, mPos);
    Note->GetValue(this, QStringLiteral("Box"), Action, mBox);
  }
  TVexObject6::ApplyHistory(Action, Note);
}

void TRecObject::AttachOwner() {
  // Takes the pending faults and clears them at once, so they hit this object and not the next one
  // created.
  mFaults = NextFaults();
  NextFaults() = Faults();
  LogHook(Tag, "AttachOwner");
  TVexObject6::AttachOwner();
}
void TRecObject::Construct() {
  LogHook(Tag, "Construct");
  TVexObject6::Construct();
  if (mFaults.Construct) throw std::runtime_error("Construct failed");
}
void TRecObject::AfterCreate() {
  LogHook(Tag, "AfterCreate");
  TVexObject6::AfterCreate();
}
void TRecObject::BeforeDestroy() {
  LogHook(Tag, "BeforeDestroy");
  TVexObject6::BeforeDestroy();
}
void TRecObject::Destruct() {
  LogHook(Tag, "Destruct");
  TVexObject6::Destruct();
  if (mFaults.Destruct) throw std::runtime_error("Destruct failed");
}
void TRecObject::DetachOwner() {
  LogHook(Tag, "DetachOwner");
  TVexObject6::DetachOwner();
}
void TRecObject::BeforeAssign(const TVexObject* From, const TVexObject* Target) {
  LogHook(Tag, "BeforeAssign");
  TVexObject6::BeforeAssign(From, Target);
}
void TRecObject::AssignData(const TVexObject* From, const TVexObject* Target) {
  LogHook(Tag, "AssignData");
  TVexObject6::AssignData(From, Target);
  // A null Target is accepted; a Target of another class leaves the three fields alone.
  if (const TRecObject* from = vex::As<TRecObject>(From); from && (!Target || Target->Is<TRecObject>())) {
    mSize = from->mSize;
    // Thrown between the fields on purpose: mSize is already copied while mPos and mBox still hold
    // their old values.
    if (mFaults.AssignData) throw std::runtime_error("AssignData failed");
    mPos = from->mPos;
    mBox = from->mBox;
  }
}
void TRecObject::AfterAssign(const TVexObject* From, const TVexObject* Target) {
  LogHook(Tag, "AfterAssign");
  TVexObject6::AfterAssign(From, Target);
}
void TRecObject::BeforeUpdate() {
  LogHook(Tag, "BeforeUpdate");
  TVexObject6::BeforeUpdate();
}
void TRecObject::DoUpdate() {
  Log().append(Tag + QStringLiteral(":DoUpdate") + QString::number(UpdateLevel()));
  LastDoUpdateLevel = UpdateLevel();
  // Counted before the callback and the fault, so a cycle that throws still shows in Cycles and in
  // the log.
  ++Cycles;
  if (OnDoUpdate) OnDoUpdate(this);
  if (mFaults.DoUpdate) throw std::runtime_error("DoUpdate failed");
}
void TRecObject::AfterUpdate() {
  LogHook(Tag, "AfterUpdate");
  TVexObject6::AfterUpdate();
}

void TRecList::DoUpdate() {
  Log().append(Tag + QStringLiteral(":DoUpdate") + QString::number(UpdateLevel()));
  ++Cycles;
}

}  // namespace vextest
