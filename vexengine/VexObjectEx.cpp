/*
 * Adds update brackets, journalling and XML persistence to the engine objects, level by level.
 * Changes are made between BeginUpdate and EndUpdate; when the last bracket closes, one update
 * cycle runs and then asks the owner for its own, so a change travels up the owner chain. Objects
 * take their journal from their owner when they are made, record creation and deletion in it, and
 * replay a note through ApplyHistory. A list reads its items by creating each one from the class
 * its element names, holding the item's first cycle until its stored values are in.
 */
#include "vexengine/VexObjectEx.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <cassert>

#include "vexengine/VexPacked.h"
#include "vexengine/VexXml.h"

namespace {
// The same keys are used to write a note and to find the value again in ApplyHistory. Visible and
// Enable also name the stored XML properties, so renaming them would make existing documents fall
// back to the defaults.
const VexKeyName kCreate(u"Create");
const VexKeyName kDelete(u"Delete");
const VexKeyName kVisible(u"Visible");
const VexKeyName kEnable(u"Enable");
}  // namespace

namespace vex {
void EndChangeQuietly(TVexHistory* history) {
  try {
    history->EndChange();
  } catch (...) {}
}

// Looks at the direct owner only. That is enough because each owner took its own journal the same
// way, so one journal passes down the tree; a nil owner or another kind of object gives nullptr.
TVexHistory* HistoryOf(const TVexObject* owner) {
  if (const TVexObject3* o = As<TVexObject3>(owner)) return o->History;
  if (const TVexObjectList2* l = As<TVexObjectList2>(owner)) return l->History;
  return nullptr;
}
}  // namespace vex

// ---- update brackets

void TVexUpdatable::EndUpdate(int Level) {
  // Nested brackets keep the highest level asked for: ending an inner one with 2 and the outer
  // with 1 runs a single cycle at level 2.
  mUpdateLevel = std::max(mUpdateLevel, Level);
  --mUpdateCount;
  if (mUpdateCount == 0) {
    RunUpdateCycle();
  } else if (mUpdateCount < 0) {
    // The count stays below zero, as it was left; debug builds stop here.
    assert(!vexGlobals().AssertUnbalancedUpdates && "EndUpdate without BeginUpdate");
    throw VexError(QString::fromLatin1(EndUpdateError()));
  }
}

// AfterUpdate runs even when DoUpdate fails, so the owner still hears of the cycle. The mUpdating
// flag is cleared on both ways out; left set, it would make every later cycle of this object be
// dropped.
void TVexUpdatable::RunUpdateCycle() {
  if (mUpdating) return;  // a cycle asked for from inside a running one is dropped
  mUpdating = true;
  try {
    BeforeUpdate();
    try {
      DoUpdate();
    } catch (...) {
      try {
        AfterUpdate();
      } catch (...) {}
      throw;
    }
    AfterUpdate();
  } catch (...) {
    mUpdating = false;
    throw;
  }
  mUpdating = false;
}

void TVexUpdatable::NotifyOwner(TVexObject* owner) {
  TVexUpdatable* up = nullptr;
  if (TVexObject2* o = vex::As<TVexObject2>(owner))
    up = o;
  else if (TVexObjectList2* l = vex::As<TVexObjectList2>(owner))
    up = l;
  try {
    // An owner with an open bracket is left alone, since its own last EndUpdate will run the
    // cycle. Changing a hundred items inside one owner bracket thus costs the owner one cycle.
    if (up && up->UpdateCount() == 0) up->RunUpdateCycle();
  } catch (...) {
    // The level is reset on failure too, so the next bracket does not inherit it.
    mUpdateLevel = 0;
    throw;
  }
  mUpdateLevel = 0;
}

VexUpdateScope::~VexUpdateScope() {
  // Close has already ended the bracket when the target is nil.
  if (!mTarget) return;
  try {
    mTarget->EndUpdate(mLevel);
  } catch (...) {  // only reached on a failure path: the first failure wins
  }
}

void VexUpdateScope::Close() {
  TVexUpdatable* target = mTarget;
  // Cleared before EndUpdate, so that if the cycle throws, the destructor does not end the same
  // bracket a second time. Close may therefore be called only once.
  mTarget = nullptr;
  target->EndUpdate(mLevel);
}

// ---- persistence

bool TVexPersistent::Save(TVexXml* Xml, TVexPacked* Pack) {
  try {
    Xml->SetEncoding(QStringLiteral("utf-8"));
    return Xml->Root() && SaveNote(Xml->Root(), Pack);
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::Save(const QString& FileName, TVexPacked* Pack) {
  try {
    TVexXml xml;
    if (!Save(&xml, Pack)) return false;
    // A pack that already knows this file name gets no second block, so saving repeatedly to one
    // name does not pile up entries. The block keeps the full name as source and the bare file
    // name as destination.
    if (Pack && !Pack->FindBlockFile(FileName)) {
      TVexPackedBlockFile* block = vexCreate<TVexPackedBlockFile>(Pack);
      block->SetSrcName(FileName);
      block->SetDstName(QFileInfo(FileName).fileName());
    }
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    return xml.SaveToFile(FileName);
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::Load(TVexXml* Xml, TVexPacked* Pack) {
  try {
    // A root without a name is treated as nothing to read.
    return Xml->Root() && !Xml->Root()->Name().isEmpty() && LoadNote(Xml->Root(), Pack);
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::SaveNote(TVexXmlNote* Note, TVexPacked* Pack) {
  try {
    Note->SetName(ElementName());
    SaveNoteProp(Note, Pack);
    return true;
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::SaveNoteChild(TVexXmlNote* Note, TVexPacked* Pack) {
  try {
    return SaveNote(Note->CreateNote(ElementName()), Pack);
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::LoadNoteChild(TVexXmlNote* Note, TVexPacked* Pack) {
  try {
    // A missing child gives false and leaves this object as it was.
    TVexXmlNote* child = Note->FindElement(ElementName());
    return child && LoadNote(child, Pack);
  } catch (...) {
    return false;
  }
}

bool TVexPersistent::Load(const QString& FileName, TVexPacked* Pack) {
  try {
    if (!QFileInfo(FileName).isFile()) return false;
    TVexXml xml;
    return xml.LoadFromFile(FileName) && Load(&xml, Pack);
  } catch (...) {
    return false;
  }
}

// ---- TVexObject2

VEX_CLASS_IMPL(TVexObject2, TVexObject)

void TVexObject2::SetForce(bool value) {
  if (value != mForce) ChangeForce(value, mForce);
}

void TVexObject2::ChangeForce(bool Value, bool /*OldValue*/) {
  // Set before the hooks, so ForceOn and ForceOff already see the new state.
  mForce = Value;
  if (Value)
    ForceOn();
  else
    ForceOff();
}

void TVexObject2::BeforeAssign(const TVexObject* From, const TVexObject* Target) {
  TVexObject::BeforeAssign(From, Target);
  // Closed in AfterAssign, which Assign also calls when copying fails; the whole copy therefore
  // ends in one cycle.
  BeginUpdate();
}

void TVexObject2::AfterAssign(const TVexObject* From, const TVexObject* Target) {
  TVexObject::AfterAssign(From, Target);
  EndUpdate(2);
}

void TVexObject2::AfterUpdate() { NotifyOwner(Owner()); }

const char* TVexObject2::EndUpdateError() const { return "ERROR: TVexObject2.EndUpdate"; }

// ---- TVexObject3

VEX_CLASS_IMPL(TVexObject3, TVexObject2)

void TVexObject3::AttachOwner() {
  // The journal is taken before the object joins its owner's list, so that the creation is noted
  // first. AfterCreate answers BeginChange with EndChange, whatever BeginChange returned.
  History = vex::HistoryOf(Owner());
  mHistoryDisable = false;
  if (History && History->BeginChange(this)) History->ActiveNote()->SetValue(this, kCreate, 0, 0, false);
  // What the object writes while it builds itself is not journalled.
  if (History && History->Enable()) {
    History->SetEnable(false);
    // Remembers that this object switched the journal off. A child made during the parent's
    // construction finds it already off, leaves its own flag false, and so does not switch it on
    // again too early.
    mHistoryDisable = true;
  }
  TVexObject2::AttachOwner();
}

void TVexObject3::AfterCreate() {
  TVexObject2::AfterCreate();
  if (mHistoryDisable) {
    History->SetEnable(true);
    mHistoryDisable = false;
  }
  if (History) History->EndChange();
}

void TVexObject3::ForceOn() {
  TVexObject2::ForceOn();
  // The change stays open until ForceOff, which ends it before the inherited hook, in the reverse
  // order of this one.
  if (History) History->BeginChange(this);
}

void TVexObject3::ForceOff() {
  if (History) History->EndChange();
  TVexObject2::ForceOff();
}

// Undo and redo only switch the soft deletion, so the object stays in memory for the opposite
// action; Apply and Abort may free it. After vexFree(this) no member may be touched, so an
// override has to do its own work before calling this one.
void TVexObject3::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Note->GetValue(this, kCreate)) {
    switch (Action) {
      case fha_Undo:
        // Before the step the object did not exist, whatever else the step did to it.
        SetDelete(true);
        // Going on to the Delete entry would bring the object back: for a step that both created
        // and deleted it, undoing the deletion would set it live again. Redo does go on, and such
        // a step rightly ends with the object deleted.
        return;
      case fha_Redo:
        SetDelete(false);
        break;
      case fha_Apply:
        break;
      case fha_Abort:
        vexFree(this);
        return;
    }
  }
  if (Note->GetValue(this, kDelete)) {
    switch (Action) {
      case fha_Undo:
        SetDelete(false);
        break;
      case fha_Redo:
        SetDelete(true);
        break;
      case fha_Apply:
        vexFree(this);
        return;
      case fha_Abort:
        break;
    }
  }
}

// ---- TVexObject4

VEX_CLASS_IMPL(TVexObject4, TVexObject3)

bool TVexObject4::LoadNote(TVexXmlNote* Note, TVexPacked* Pack) {
  try {
    if (Note->Name() != ClassName()) return false;
    VexUpdateScope scope(*this, 2);
    LoadNoteProp(Note, Pack);
    // Closed by hand so that a failing update cycle makes the load return false; the scope's
    // destructor would swallow that failure. If LoadNoteProp throws, the destructor ends the
    // bracket instead.
    scope.Close();
    return true;
  } catch (...) {
    return false;
  }
}

// ---- TVexObject5

VEX_CLASS_IMPL(TVexObject5, TVexObject4)

void TVexObject5::AttachOwner() {
  // The whole construction is one bracket: one cycle at its end, which the owner hears of.
  BeginUpdate();
  TVexObject4::AttachOwner();
}

void TVexObject5::Construct() {
  TVexObject4::Construct();
  // Written straight to the fields, as initial values are no change to journal.
  mVisible = true;
  mEnable = true;
}

void TVexObject5::AfterCreate() {
  TVexObject4::AfterCreate();
  // An item being read is drawn once, after its stored values: the reading list closes it.
  if (MadeByReader()) {
    // The bracket from AttachOwner stays open. LoadNote then raises the count from 1 to 2 and back
    // to 1, so no cycle runs until EndReadHold brings it to 0.
    mReadHeld = true;
    return;
  }
  EndUpdate(2);
}

bool TVexObject5::MadeByReader() const {
  const auto* list = vex::As<TVexObjectList2>(Owner());
  return list && list->Reading();
}

void TVexObject5::EndReadHold() {
  if (!mReadHeld) return;
  // Cleared first, so a repeated call or a throwing cycle cannot end the bracket twice.
  mReadHeld = false;
  EndUpdate(2);
}

void TVexObject5::SetVisible(bool value) {
  if (value != mVisible) ChangeVisible(value, mVisible);
}

void TVexObject5::SetEnable(bool value) {
  if (value != mEnable) ChangeEnable(value, mEnable);
}

void TVexObject5::ChangeVisible(bool Value, bool OldValue) {
  JournalledWrite(kVisible, Value, OldValue, 2, [&] { mVisible = Value; });
}

void TVexObject5::ChangeEnable(bool Value, bool OldValue) {
  JournalledWrite(kEnable, Value, OldValue, 2, [&] { mEnable = Value; });
}

void TVexObject5::ChangeDelete(bool Value, bool OldValue) {
  JournalledWrite(kDelete, Value, OldValue, 2, [&] {
    // Hiding is part of the deletion, not a change of its own.
    VexJournalOff off(History);
    // The deletion is soft: the object keeps its place in the list and its memory. Its visibility
    // follows, so deleting hides it and undeleting shows it, with one Delete entry and no Visible
    // entry.
    mDeleted = Value;
    SetVisible(!Value);
  });
}

void TVexObject5::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue value;
    // The fields are set directly, because the setters would journal the undo itself as a new
    // change.
    if (Note->GetValue(this, kVisible, Action, value)) mVisible = value.ToBool();
    if (Note->GetValue(this, kEnable, Action, value)) mEnable = value.ToBool();
  }
  // Must come last, since the inherited part may free this object.
  TVexObject4::ApplyHistory(Action, Note);
}

void TVexObject5::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject4::LoadNoteProp(Note, Pack);
  // A property absent from the document reads as true; SaveNoteProp passes the same default, and
  // the two must stay equal.
  SetVisible(Note->GetProperty(kVisible.Text(), true));
  SetEnable(Note->GetProperty(kEnable.Text(), true));
}

void TVexObject5::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject4::SaveNoteProp(Note, Pack);
  Note->SetProperty(kVisible.Text(), mVisible, true);
  Note->SetProperty(kEnable.Text(), mEnable, true);
}

void TVexObject5::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject4::AssignData(From, Target);
  const TVexObject5* from = vex::As<TVexObject5>(From);
  if (!from || (Target && !Target->Is<TVexObject5>())) return;
  mDeleted = from->mDeleted;
  // A page's visibility is not copied; the receiving object keeps its own.
  if (!from->isPage()) mVisible = from->mVisible;
  mEnable = from->mEnable;
}

// ---- TVexObject6

VEX_CLASS_IMPL(TVexObject6, TVexObject5)

void TVexObject6::BeginCache(TBitmap32* /*Surface*/, const TRect& /*Rect*/) { ++mCacheRef; }

// Counts back one BeginCache, so nested uses may overlap; the count itself is not checked against
// zero.
void TVexObject6::EndCache() { --mCacheRef; }

// ---- TVexObjectList2

VEX_CLASS_IMPL(TVexObjectList2, TVexObjectList)

void TVexObjectList2::Construct() {
  TVexObjectList::Construct();
  // Items made later find the journal through this field, so it has to be set before the list
  // creates any.
  History = vex::HistoryOf(Owner());
}

void TVexObjectList2::AfterUpdate() { NotifyOwner(Owner()); }

const char* TVexObjectList2::EndUpdateError() const { return "ERROR: TVexObjectList2.EndUpdate"; }

bool TVexObjectList2::LoadNote(TVexXmlNote* Note, TVexPacked* Pack) {
  try {
    // A wrong element name is refused before LoadNoteProp, which would empty the list.
    if (Note->Name() != ClassName()) return false;
    LoadNoteProp(Note, Pack);
    return true;
  } catch (...) {
    return false;
  }
}

void TVexObjectList2::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  for (TVexObject* item : Items()) {
    TVexObject4* o = vex::As<TVexObject4>(item);
    // A soft-deleted item is gone for the user: it neither travels nor comes back live.
    if (o && !o->Delete()) o->SaveNoteChild(Note, Pack);
  }
}

void TVexObjectList2::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  Clear(true);
  // While this is set, new items hold their first cycle. The rollback restores the former value on
  // every way out.
  const QScopedValueRollback<bool> reading(mReading, true);
  for (TVexXmlNote* child : Note->Elements()) {
    try {
      const TVexClass* cls = FindEngineClass(child->Name());
      // Elements whose name is no registered class are passed over, and the rest of the list is
      // still read.
      if (!cls) continue;
      // Marks where the new items begin: with 3 items present and one extra added during the
      // reading, places 3 and 4 are released below.
      const size_t before = Items().size();
      TVexObject* obj = cls->Create(this);
      if (TVexObject4* o = vex::As<TVexObject4>(obj)) o->LoadNote(child, Pack);
      // Every item made meanwhile was held, the one read and any its reading added.
      for (size_t i = before; i < Items().size(); ++i)
        if (TVexObject5* o = vex::As<TVexObject5>(Items()[i])) o->EndReadHold();
    } catch (...) {  // the item is skipped; one already made stays in the list
    }
  }
}

namespace vex::objectex {
void registerClasses() {
  RegisterEngineClass(TVexObject2::StaticClass());
  RegisterEngineClass(TVexObject3::StaticClass());
  RegisterEngineClass(TVexObjectList2::StaticClass());
}
}  // namespace vex::objectex
