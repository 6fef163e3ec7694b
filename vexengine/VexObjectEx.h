#pragma once
// The thin class levels every engine class descends from: counted update brackets ending in one
// update cycle that bubbles to the owner (2), binding to the owner's journal (3), persistence
// (4), visibility and the soft delete (5), a cache count (6), and the list with the same
// brackets and journal binding.

#include <QString>

#include "vexengine/VexHistory.h"
#include "vexengine/VexObject.h"
#include "vexengine/VexValue.h"

class TBitmap32;
class TVexPacked;
class TVexXml;
class TVexXmlNote;

namespace vex {
// Closes a change on a failure path, where a second failure must not hide the first.
void EndChangeQuietly(TVexHistory* history);
}  // namespace vex

// The update bracket shared by TVexObject2 and TVexObjectList2.
class TVexUpdatable {
 public:
  void BeginUpdate() { ++mUpdateCount; }
  // The last close runs the update cycle; a close without its open throws VexError.
  void EndUpdate(int Level);
  int UpdateCount() const { return mUpdateCount; }
  int UpdateLevel() const { return mUpdateLevel; }
  void SetUpdateLevel(int value) { mUpdateLevel = value; }
  bool Updating() const { return mUpdating; }
  // Runs BeforeUpdate, DoUpdate, AfterUpdate unless a cycle is already running.
  void RunUpdateCycle();

 protected:
  virtual ~TVexUpdatable() = default;
  virtual void BeforeUpdate() {}
  virtual void DoUpdate() {}
  virtual void AfterUpdate() = 0;
  virtual const char* EndUpdateError() const = 0;
  // The owner's cycle runs now unless the owner is inside its own bracket; the level resets.
  void NotifyOwner(TVexObject* owner);

 private:
  bool mUpdating = false;
  int mUpdateCount = 0;
  int mUpdateLevel = 0;
};

// Closes an update bracket when the scope ends by a failure (swallowing a second failure, so the
// first one is reported); Close() ends it normally and may throw.
class VexUpdateScope {
 public:
  VexUpdateScope(TVexUpdatable& target, int level) : mTarget(&target), mLevel(level) { mTarget->BeginUpdate(); }
  ~VexUpdateScope();
  void Close();
  VexUpdateScope(const VexUpdateScope&) = delete;
  VexUpdateScope& operator=(const VexUpdateScope&) = delete;

 private:
  TVexUpdatable* mTarget;
  int mLevel;
};

// The twelve persistence operations shared by TVexObject4 and TVexObjectList2: one element per
// object, named after its class. None of them throws: a failure answers false.
class TVexPersistent {
 public:
  bool Load(const QString& FileName, TVexPacked* Pack = nullptr);
  bool Save(const QString& FileName, TVexPacked* Pack = nullptr);
  bool Load(TVexXml* Xml, TVexPacked* Pack);
  bool Save(TVexXml* Xml, TVexPacked* Pack);
  // Note is this object's element (its name is the class name) and was read.
  virtual bool LoadNote(TVexXmlNote* Note, TVexPacked* Pack) = 0;
  // Note was made this object's element and written.
  virtual bool SaveNote(TVexXmlNote* Note, TVexPacked* Pack);
  // The first child element of Note named after the class was found and read.
  virtual bool LoadNoteChild(TVexXmlNote* Note, TVexPacked* Pack);
  // A child element for this object was added to Note and written.
  virtual bool SaveNoteChild(TVexXmlNote* Note, TVexPacked* Pack);
  // Each class level reads and writes its own attributes and sub-objects here, after the
  // inherited level.
  virtual void LoadNoteProp(TVexXmlNote* /*Note*/, TVexPacked* /*Pack*/) {}
  virtual void SaveNoteProp(TVexXmlNote* /*Note*/, TVexPacked* /*Pack*/) {}

 protected:
  virtual ~TVexPersistent() = default;
  // The element name: the class name.
  virtual QString ElementName() const = 0;
};

class TVexObject2 : public TVexObject, public TVexUpdatable {
  VEX_CLASS(TVexObject2)
 public:
  bool Force() const { return mForce; }
  void SetForce(bool value);

 protected:
  TVexObject2() = default;
  void BeforeAssign(const TVexObject* From, const TVexObject* Target) override;
  void AfterAssign(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  const char* EndUpdateError() const override;
  virtual void ForceOn() {}
  virtual void ForceOff() {}
  virtual void ChangeForce(bool Value, bool OldValue);

 private:
  bool mForce = false;
};

class TVexObject3 : public TVexObject2 {
  VEX_CLASS(TVexObject3)
 public:
  // The journal of the document, taken from the owner at creation; not owned.
  TVexHistory* History = nullptr;

  // Undo and redo of creation and deletion; an object freed here is never touched again.
  virtual void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note);

 protected:
  TVexObject3() = default;
  void AttachOwner() override;
  void AfterCreate() override;
  void ForceOn() override;
  void ForceOff() override;

  // The journalled write of every engine property: one bracket closed with Level; the old and
  // new value filed under Name when the journal is on; then Store() sets the field.
  template <class V, class Store>
  void JournalledWrite(const VexKeyName& Name, const V& Value, const V& OldValue, int Level, Store&& store) {
    VexUpdateScope scope(*this, Level);
    if (History && History->BeginChange(this)) {
      try {
        History->ActiveNote()->SetValue(this, Name, Value, OldValue, false);
      } catch (...) {
        vex::EndChangeQuietly(History);
        throw;
      }
      History->EndChange();
    }
    store();
    scope.Close();
  }

  // One bracket closed with Level around a change that files several keys, or reaches other
  // objects, in one note: Body gets the open note (nullptr when the journal is off or refuses).
  template <class Body>
  void JournalledChange(int Level, Body&& body) {
    VexUpdateScope scope(*this, Level);
    const bool journal = History && History->BeginChange(this);
    try {
      body(journal ? History->ActiveNote() : nullptr);
    } catch (...) {
      if (journal) vex::EndChangeQuietly(History);
      throw;
    }
    if (journal) History->EndChange();
    scope.Close();
  }

 private:
  bool mHistoryDisable = false;
};

class TVexObject4 : public TVexObject3, public TVexPersistent {
  VEX_CLASS(TVexObject4)
 public:
  using TVexPersistent::Load;
  using TVexPersistent::Save;
  bool LoadNote(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexObject4() = default;
  QString ElementName() const override { return ClassName(); }
};

class TVexObject5 : public TVexObject4 {
  VEX_CLASS(TVexObject5)
 public:
  bool Delete() const override { return mDeleted; }
  bool Visible() const { return mVisible; }
  void SetVisible(bool value);
  bool Enable() const { return mEnable; }
  void SetEnable(bool value);
  // Pages keep their own visibility when assigned from another page.
  virtual bool isPage() const { return false; }

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexObject5() = default;
  void AttachOwner() override;
  void Construct() override;
  void AfterCreate() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void ChangeDelete(bool Value, bool OldValue) override;
  virtual void ChangeVisible(bool Value, bool OldValue);
  virtual void ChangeEnable(bool Value, bool OldValue);
  // Made by a list that is reading its items: the stored values follow at once, so what
  // the construction alone would set up is left to them.
  bool MadeByReader() const;

 private:
  friend class TVexObjectList2;
  // Closes the construction bracket a reading list kept open over the item's LoadNote, so an
  // item read from a document runs one update cycle, with its stored values.
  void EndReadHold();

  bool mReadHeld = false;
  bool mDeleted = false;
  bool mVisible = false;
  bool mEnable = false;
};

class TVexObject6 : public TVexObject5 {
  VEX_CLASS(TVexObject6)
 public:
  int CacheRef() const { return mCacheRef; }
  // A phase in which a subclass may keep a prepared surface; the base only counts.
  virtual void BeginCache(TBitmap32* Surface, const TRect& Rect);
  virtual void EndCache();

 protected:
  TVexObject6() = default;

 private:
  int mCacheRef = 0;
};

class TVexObjectList2 : public TVexObjectList, public TVexUpdatable, public TVexPersistent {
  VEX_CLASS(TVexObjectList2)
 public:
  TVexHistory* History = nullptr;

  // Reads without an update bracket.
  bool LoadNote(TVexXmlNote* Note, TVexPacked* Pack) override;
  // Frees the items, then makes one per child element whose name is a registered engine
  // class; unknown names and failing items are skipped.
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  // The live items, in list order; soft-deleted ones are not written.
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  // Inside LoadNoteProp, while the items are made and read.
  bool Reading() const { return mReading; }

 protected:
  TVexObjectList2() = default;
  QString ElementName() const override { return ClassName(); }
  void Construct() override;
  void AfterUpdate() override;
  const char* EndUpdateError() const override;

 private:
  bool mReading = false;
};

namespace vex {
// The journal an object created with this owner binds to: a TVexObject3's or a TVexObjectList2's.
TVexHistory* HistoryOf(const TVexObject* owner);

namespace objectex {
// Start-up step of this module: TVexObject2, TVexObject3, TVexObjectList2.
void registerClasses();
}  // namespace objectex
}  // namespace vex
