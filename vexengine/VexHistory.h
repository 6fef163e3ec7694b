#pragma once
// The undo journal of one document: notes holding the old and new values that one user action
// wrote, keyed by object and property name, with the creations and deletions of objects.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Types.h"
#include "vexengine/VexKeys.h"
#include "vexengine/VexObject.h"
#include "vexengine/VexValue.h"

enum class TVexHistoryAction { fha_Undo, fha_Redo, fha_Apply, fha_Abort };
using enum TVexHistoryAction;

using TVexVariantArray = std::vector<VexValue>;

class TVexHistory;

class TVexHistoryNote {
 public:
  static const TVexClass& StaticClass();

  explicit TVexHistoryNote(TVexHistory* Owner);

  TVexHistory* History() const { return mHistory; }
  // The objects that took part, each once, in the order they joined; freed ones read nullptr.
  std::vector<TVexObject*> TargetList() const;
  int TargetCount() const { return int(mTargetList.size()); }
  // The keys in the order first written, and their new and old values (built on request).
  QStringList NameValue() const;
  TVexVariantArray RedoValue() const;
  TVexVariantArray UndoValue() const;
  int KeyCount() const { return int(mEntries.size()); }

  void AddTarget(TVexObject* Item);

  // Replace false keeps the first old value of a key (the value before a change began).
  void SetValue(const QString& Name, const VexValue& NewValue, const VexValue& OldValue, bool Replace);
  void SetValue(const TVexObject* Obj, const VexKeyName& Name, const VexValue& NewValue, const VexValue& OldValue,
                bool Replace);
  // Compound values: a marker key Name and one key per component.
  void SetValue(const TVexObject* Obj, const VexKeyName& Name, TPoint NewValue, TPoint OldValue, bool Replace);
  void SetValue(const TVexObject* Obj, const VexKeyName& Name, TFloatPoint NewValue, TFloatPoint OldValue,
                bool Replace);
  void SetValue(const TVexObject* Obj, const VexKeyName& Name, const TRect& NewValue, const TRect& OldValue,
                bool Replace);
  void SetValue(const TVexObject* Obj, const VexKeyName& Name, const TFloatRect& NewValue, const TFloatRect& OldValue,
                bool Replace);

  // A marker key Name with the named components (Name.Part), for compound values of other shapes.
  void SetCompound(const TVexObject* Obj, const VexKeyName& Name, std::initializer_list<const char16_t*> Parts,
                   std::initializer_list<VexValue> NewValues, std::initializer_list<VexValue> OldValues, bool Replace) {
    PutCompound(Obj, Name, Parts, NewValues, OldValues, Replace);
  }
  // One component of a compound value.
  bool GetComponent(const TVexObject* Obj, const VexKeyName& Name, const char16_t* Part, TVexHistoryAction Action,
                    VexValue& Value) const {
    return Get(Of(Obj, Name, Part), Action, Value);
  }

  bool GetValue(const QString& Name) const;
  // Both values, the integer 0 for an absent key.
  bool GetValue(const QString& Name, VexValue& UndoValue, VexValue& RedoValue) const;
  // The undo value for fha_Undo, the redo value for fha_Redo; other actions throw VexError.
  bool GetValue(const QString& Name, TVexHistoryAction Action, VexValue& Value) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, VexValue& UndoValue, VexValue& RedoValue) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action, VexValue& Value) const;
  // False without the marker key (Value untouched); otherwise each stored component is set.
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action, TPoint& Value) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action, TFloatPoint& Value) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action, TRect& Value) const;
  bool GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action, TFloatRect& Value) const;

  // Hands the note to its targets, the last one first; the journal is off meanwhile and comes
  // back as it was.
  void ApplyNote(TVexHistoryAction Action);

 private:
  // A key to look up: up to three parts joined by "."; Hash over its case-folded units.
  struct Probe {
    const QString* Prefix;
    const QString* Name;
    const char16_t* Component;
    int Count;
    uint64_t Hash;
  };
  static Probe Whole(const QString& key);
  static Probe Of(const TVexObject* obj, const VexKeyName& name, const char16_t* component = nullptr);
  int Find(const Probe& key) const;
  void Put(const Probe& key, const VexValue& NewValue, const VexValue& OldValue, bool Replace);
  bool Get(const Probe& key, TVexHistoryAction Action, VexValue& Value) const;
  template <class Field, size_t N>
  bool GetCompound(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                   const std::array<std::pair<const char16_t*, Field*>, N>& parts) const;
  void PutCompound(const TVexObject* Obj, const VexKeyName& Name, std::initializer_list<const char16_t*> parts,
                   std::initializer_list<VexValue> NewValues, std::initializer_list<VexValue> OldValues, bool Replace);

  // One key: its text in up to three parts joined by "." (shared strings, so filing a note
  // copies no text), its hash, the previous key of the same hash (-1 for none), its values.
  struct Entry {
    int Prefix;  // in mStrings
    int Name;    // in mStrings, -1 for none
    QStringView Component;
    int Parts;
    uint64_t Hash;
    int SameHash;
    VexValue Undo;
    VexValue Redo;
  };

  TVexHistory* mHistory;
  std::vector<TVexObjectRef> mTargetList;
  std::vector<Entry> mEntries;
  // The texts the keys are made of, each kept once (an object's name, a property name).
  std::vector<QString> mStrings;
  int Intern(const QString& text);
  // From kIndexFrom keys on, the newest key of each hash.
  std::unordered_map<uint64_t, int> mHashIndex;
};

class TVexHistory {
 public:
  using TVexHistoryActionEvent = std::function<void(TVexHistory* Sender, TVexHistoryAction Action)>;
  static const TVexClass& StaticClass();

  TVexHistory();
  ~TVexHistory();
  TVexHistory(const TVexHistory&) = delete;
  TVexHistory& operator=(const TVexHistory&) = delete;

  bool Enable() const { return mEnable; }
  void SetEnable(bool value) { mEnable = value; }
  int Current() const { return mCurrent; }
  // Clamped to 0 .. Count; a new value drops the notes at and beyond it.
  void SetCurrent(int value);
  int Depth() const { return mDepth; }
  // Not below 0; a smaller depth applies and drops the oldest notes.
  void SetDepth(int value);
  TVexHistoryNote* ActiveNote() const { return mActiveNote.get(); }
  int ActiveRef() const { return mActiveRef; }
  int Count() const { return int(mList.size()); }
  TVexHistoryNote* Note(int index) const;

  bool BeginChange(TVexObject* Target);
  void EndChange();
  // Undoes the open change and drops it, objects created in it included.
  void AbortChange();
  // Both do nothing while a change is open.
  void Undo();
  void Redo();
  bool UndoEnable() const { return mCurrent != 0; }
  bool RedoEnable() const { return mCurrent != Count(); }

  void Add(std::unique_ptr<TVexHistoryNote> Item);
  void Remove(TVexHistoryNote* Item);
  void Clear();

  TVexHistoryActionEvent OnAction;

 private:
  void DropRedoNotes();
  void DropOldNotes();

  bool mEnable = false;
  int mCurrent = 0;
  int mDepth = 100;
  std::vector<std::unique_ptr<TVexHistoryNote>> mList;
  int mActiveRef = 0;
  std::unique_ptr<TVexHistoryNote> mActiveNote;
};

// Switches a journal off for a scope and gives back the state it found, never forcing it on.
class VexJournalOff {
 public:
  explicit VexJournalOff(TVexHistory* history) : mHistory(history && history->Enable() ? history : nullptr) {
    if (mHistory) mHistory->SetEnable(false);
  }
  ~VexJournalOff() {
    if (mHistory) mHistory->SetEnable(true);
  }
  VexJournalOff(const VexJournalOff&) = delete;
  VexJournalOff& operator=(const VexJournalOff&) = delete;

 private:
  TVexHistory* mHistory;
};

namespace vex::history {
// Start-up step of this module: TVexHistoryNote, TVexHistory (registered, never created by readers).
void registerClasses();
}  // namespace vex::history
