/*
 * Records the old and new values that a user action writes and plays them back as undo or redo.
 * BeginChange opens the active note or joins it, SetValue files values in it under object and
 * property names, and the EndChange that closes the outermost bracket moves it to mList. mCurrent
 * splits that list: notes below it are done, notes from it on can be redone. ApplyNote switches
 * the journal off and hands the note to its targets, which read their own keys back through
 * GetValue. Notes leaving the list through the depth limit or a dropped redo tail are applied once
 * more, with fha_Apply or fha_Abort, so their targets can settle.
 */
#include "vexengine/VexHistory.h"

#include <algorithm>
#include <array>
#include <exception>
#include <type_traits>

#include "vexengine/VexKeys.h"
#include "vexengine/VexObjectEx.h"

// ---- TVexHistoryNote

const TVexClass& TVexHistoryNote::StaticClass() {
  static const TVexClass cls{QStringLiteral("TVexHistoryNote"), nullptr, nullptr};
  return cls;
}

TVexHistoryNote::TVexHistoryNote(TVexHistory* Owner) : mHistory(Owner) { mTargetList.reserve(2); }

std::vector<TVexObject*> TVexHistoryNote::TargetList() const {
  std::vector<TVexObject*> out;
  out.reserve(mTargetList.size());
  for (const TVexObjectRef& r : mTargetList) out.push_back(r.Get());
  return out;
}

// Null is ignored, so BeginChange can open a change that has no object of its own.
void TVexHistoryNote::AddTarget(TVexObject* Item) {
  if (!Item) return;
  const TVexObjectRef ref(Item);
  // Compared by identity, so a new object at a freed one's address is a new target.
  for (const TVexObjectRef& r : mTargetList)
    if (r.SameAs(ref)) return;
  mTargetList.push_back(ref);
}

namespace {
// The number of keys at which a note stops being scanned and gets mHashIndex.
constexpr size_t kIndexFrom = 16;
}  // namespace

// Splits at the first dot only, so "Img1.Crop.X1" hashes as "Img1" and "Crop.X1", the same two
// halves that Of mixes. A key filed by object is found by its full text only while both ways hash
// alike, so change them together. The probe points into key and owns nothing; it must not outlive
// the calling expression.
TVexHistoryNote::Probe TVexHistoryNote::Whole(const QString& key) {
  const qsizetype dot = key.indexOf(QLatin1Char('.'));
  const QStringView text(key);
  const uint64_t prefix = vex::keys::FoldHash(vex::keys::kHashBasis, dot < 0 ? text : text.left(dot));
  const uint64_t rest = vex::keys::FoldHash(vex::keys::kHashBasis, dot < 0 ? QStringView() : text.mid(dot + 1));
  return Probe{&key, nullptr, nullptr, 1, vex::keys::Mix(prefix, rest)};
}

// Two parts name a property or the marker of a compound value, three name one component. The hash
// of the name is carried on over the dot and the component, which gives the hash of the joined
// text without building a string.
TVexHistoryNote::Probe TVexHistoryNote::Of(const TVexObject* obj, const VexKeyName& name, const char16_t* component) {
  if (!component)
    return Probe{&obj->UniqueName(), &name.Text(), nullptr, 2, vex::keys::Mix(obj->UniqueNameHash(), name.Hash())};
  const uint64_t rest = vex::keys::FoldHash(vex::keys::FoldHash(name.Hash(), u"."), component);
  return Probe{&obj->UniqueName(), &name.Text(), component, 3, vex::keys::Mix(obj->UniqueNameHash(), rest)};
}

namespace {
// The key text of up to three parts joined by "."; compares two such texts ignoring case
// however each is split.
struct Joined {
  QStringView Parts[3];
  int Count;
  // Counts the dots between the parts too: "Img1", "Crop" and "X1" give 4 + 4 + 2 + 2 = 12.
  qsizetype Length() const {
    qsizetype n = Count - 1;
    for (int i = 0; i < Count; ++i) n += Parts[i].size();
    return n;
  }
  // Calls f for every unit in order.
  template <class F>
  bool Each(F&& f) const {
    // Stops at the first unit f refuses and returns false, so a comparison ends at the first
    // difference.
    for (int i = 0; i < Count; ++i) {
      if (i > 0 && !f(u'.')) return false;
      for (QChar c : Parts[i])
        if (!f(c.unicode())) return false;
    }
    return true;
  }
};

bool SameKey(const Joined& a, const Joined& b) {
  // The usual case: the very same shared strings (the object's name, a constant name).
  if (a.Count == b.Count) {
    // Equal data pointers and sizes prove equal text without reading it. A mismatch proves
    // nothing, since the same text may sit in another buffer or be split elsewhere, so the full
    // comparison follows.
    bool same = true;
    for (int i = 0; i < a.Count && same; ++i)
      same = a.Parts[i].data() == b.Parts[i].data() && a.Parts[i].size() == b.Parts[i].size();
    if (same) return true;
  }
  // Besides being quick, this check bounds the walk below: a delivers exactly as many units as b
  // has, so next never steps past the last part of b.
  if (a.Length() != b.Length()) return false;
  // Walk b alongside a.
  int part = 0;
  qsizetype at = 0;
  auto next = [&]() -> char16_t {
    // At the end of a part this gives the joining dot and moves to the start of the next part. An
    // empty part passes through the same way, giving just its dot.
    while (at >= b.Parts[part].size()) {
      ++part;
      at = 0;
      if (part < b.Count) return u'.';
    }
    return b.Parts[part][at++].unicode();
  };
  return a.Each([&](char16_t c) { return vex::keys::Fold(c) == vex::keys::Fold(next()); });
}
}  // namespace

// Returns the position in mEntries, or -1 when the key was never filed.
int TVexHistoryNote::Find(const Probe& key) const {
  Joined probe{{*key.Prefix, key.Name ? QStringView(*key.Name) : QStringView(),
                key.Component ? QStringView(key.Component) : QStringView()},
               key.Count};
  auto matches = [&](const Entry& e) {
    // The hash only rules entries out; different keys may share one, so a match still needs the
    // text compared.
    if (e.Hash != key.Hash) return false;
    const Joined stored{
        {mStrings[size_t(e.Prefix)], e.Name >= 0 ? QStringView(mStrings[size_t(e.Name)]) : QStringView(), e.Component},
        e.Parts};
    return SameKey(stored, probe);
  };
  // An empty index means the note holds fewer than kIndexFrom keys, and a plain scan finds the
  // key.
  if (mHashIndex.empty()) {
    for (size_t i = 0; i < mEntries.size(); ++i)
      if (matches(mEntries[i])) return int(i);
    return -1;
  }
  auto it = mHashIndex.find(key.Hash);
  if (it == mHashIndex.end()) return -1;
  // Keys with the same hash form a chain from the newest to the oldest, ended by -1.
  for (int i = it->second; i >= 0; i = mEntries[size_t(i)].SameHash)
    if (matches(mEntries[size_t(i)])) return i;
  return -1;
}

// Files a key or updates the one already there, which keeps its place in the order. Writing 10 to
// 20 and then 20 to 30 with Replace false leaves undo 10 and redo 30, so one undo goes back to the
// start of the change; with Replace true the undo value would become 20.
void TVexHistoryNote::Put(const Probe& key, const VexValue& NewValue, const VexValue& OldValue, bool Replace) {
  const int i = Find(key);
  if (i >= 0) {
    Entry& e = mEntries[size_t(i)];
    if (Replace) e.Undo = OldValue;
    e.Redo = NewValue;
    return;
  }
  if (mEntries.empty()) mEntries.reserve(8);
  // Component is kept as a view, not copied, so its characters must outlive the note. The SetValue
  // overloads pass string literals; callers of SetCompound need text that lives as long.
  mEntries.push_back(Entry{Intern(*key.Prefix), key.Name ? Intern(*key.Name) : -1,
                           key.Component ? QStringView(key.Component) : QStringView(), key.Count, key.Hash, -1,
                           OldValue, NewValue});
  // Makes entry k the head of the chain for its hash and links it to the former head. The index
  // and the chains hold positions in mEntries, so entries must not be removed or reordered once
  // filed.
  auto index = [&](size_t k) {
    auto [it, fresh] = mHashIndex.try_emplace(mEntries[k].Hash, int(k));
    if (!fresh) {
      mEntries[k].SameHash = it->second;
      it->second = int(k);
    }
  };
  // Small notes are scanned; a large one (a drag of many objects) gets an index.
  if (mEntries.size() == kIndexFrom)
    for (size_t k = 0; k < mEntries.size(); ++k) index(k);
  else if (mEntries.size() > kIndexFrom)
    index(mEntries.size() - 1);
}

// Recognises a string by its buffer, not its text. The stored copy shares the buffer and keeps it
// alive, so the address cannot come to mean another text. Equal text from a different buffer is
// merely stored again, and SameKey still matches it.
int TVexHistoryNote::Intern(const QString& text) {
  for (size_t i = 0; i < mStrings.size(); ++i)
    if (mStrings[i].constData() == text.constData() && mStrings[i].size() == text.size()) return int(i);
  mStrings.push_back(text);
  return int(mStrings.size() - 1);
}

// Position i here belongs to position i of RedoValue and UndoValue, as all three walk mEntries in
// order.
QStringList TVexHistoryNote::NameValue() const {
  QStringList out;
  for (const Entry& e : mEntries) {
    QString text = mStrings[size_t(e.Prefix)];
    if (e.Parts >= 2) text += QLatin1Char('.') + mStrings[size_t(e.Name)];
    if (e.Parts >= 3) text += QLatin1Char('.') + e.Component.toString();
    out << text;
  }
  return out;
}

TVexVariantArray TVexHistoryNote::RedoValue() const {
  TVexVariantArray out;
  for (const Entry& e : mEntries) out.push_back(e.Redo);
  return out;
}

TVexVariantArray TVexHistoryNote::UndoValue() const {
  TVexVariantArray out;
  for (const Entry& e : mEntries) out.push_back(e.Undo);
  return out;
}

// The action is tested before the lookup, so fha_Apply and fha_Abort throw even for an absent key;
// ApplyHistory code has to check the action before it asks for values. An absent key sets Value to
// 0 and returns false.
bool TVexHistoryNote::Get(const Probe& key, TVexHistoryAction Action, VexValue& Value) const {
  if (Action != fha_Undo && Action != fha_Redo) throw VexError(QStringLiteral("ERROR: HistoryNote.GetValue"));
  const int i = Find(key);
  if (i < 0) {
    Value = 0;
    return false;
  }
  Value = Action == fha_Undo ? mEntries[size_t(i)].Undo : mEntries[size_t(i)].Redo;
  return true;
}

void TVexHistoryNote::SetValue(const QString& Name, const VexValue& NewValue, const VexValue& OldValue, bool Replace) {
  Put(Whole(Name), NewValue, OldValue, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, const VexValue& NewValue,
                               const VexValue& OldValue, bool Replace) {
  Put(Of(Obj, Name), NewValue, OldValue, Replace);
}

// The three lists are walked in step, so the value lists need at least as many items as parts. A
// point takes three keys, the marker and X and Y; a rectangle takes five.
void TVexHistoryNote::PutCompound(const TVexObject* Obj, const VexKeyName& Name,
                                  std::initializer_list<const char16_t*> parts,
                                  std::initializer_list<VexValue> NewValues, std::initializer_list<VexValue> OldValues,
                                  bool Replace) {
  // The marker's own values are never used by GetCompound; its presence alone says that the
  // compound value was written.
  Put(Of(Obj, Name), 0, 0, Replace);
  auto nv = NewValues.begin();
  auto ov = OldValues.begin();
  for (const char16_t* part : parts) Put(Of(Obj, Name, part), *nv++, *ov++, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, TPoint NewValue, TPoint OldValue,
                               bool Replace) {
  PutCompound(Obj, Name, {u"X", u"Y"}, {NewValue.X, NewValue.Y}, {OldValue.X, OldValue.Y}, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, TFloatPoint NewValue,
                               TFloatPoint OldValue, bool Replace) {
  PutCompound(Obj, Name, {u"X", u"Y"}, {NewValue.X, NewValue.Y}, {OldValue.X, OldValue.Y}, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, const TRect& NewValue,
                               const TRect& OldValue, bool Replace) {
  PutCompound(Obj, Name, {u"X1", u"Y1", u"X2", u"Y2"}, {NewValue.Left, NewValue.Top, NewValue.Right, NewValue.Bottom},
              {OldValue.Left, OldValue.Top, OldValue.Right, OldValue.Bottom}, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, const TFloatRect& NewValue,
                               const TFloatRect& OldValue, bool Replace) {
  PutCompound(Obj, Name, {u"X1", u"Y1", u"X2", u"Y2"}, {NewValue.Left, NewValue.Top, NewValue.Right, NewValue.Bottom},
              {OldValue.Left, OldValue.Top, OldValue.Right, OldValue.Bottom}, Replace);
}

bool TVexHistoryNote::GetValue(const QString& Name) const { return Find(Whole(Name)) >= 0; }

bool TVexHistoryNote::GetValue(const QString& Name, VexValue& UndoValue, VexValue& RedoValue) const {
  const int i = Find(Whole(Name));
  UndoValue = i < 0 ? VexValue(0) : mEntries[size_t(i)].Undo;
  RedoValue = i < 0 ? VexValue(0) : mEntries[size_t(i)].Redo;
  return i >= 0;
}

bool TVexHistoryNote::GetValue(const QString& Name, TVexHistoryAction Action, VexValue& Value) const {
  return Get(Whole(Name), Action, Value);
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name) const { return Find(Of(Obj, Name)) >= 0; }

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, VexValue& UndoValue,
                               VexValue& RedoValue) const {
  const int i = Find(Of(Obj, Name));
  UndoValue = i < 0 ? VexValue(0) : mEntries[size_t(i)].Undo;
  RedoValue = i < 0 ? VexValue(0) : mEntries[size_t(i)].Redo;
  return i >= 0;
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               VexValue& Value) const {
  return Get(Of(Obj, Name), Action, Value);
}

// The marker decides whether the property is in the note at all. Field is the type of the target
// fields and picks the conversion, so integer coordinates do not pass through a double.
template <class Field, size_t N>
bool TVexHistoryNote::GetCompound(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                                  const std::array<std::pair<const char16_t*, Field*>, N>& parts) const {
  VexValue v;
  if (!Get(Of(Obj, Name), Action, v)) return false;
  for (const auto& [suffix, field] : parts) {
    // A component that was not filed leaves its field alone, so the caller can pass the live value
    // and have only the stored parts overwritten.
    if (!Get(Of(Obj, Name, suffix), Action, v)) continue;
    if constexpr (std::is_integral_v<Field>)
      *field = Field(v.ToInt64());
    else
      *field = Field(v.ToDouble());
  }
  return true;
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               TPoint& Value) const {
  return GetCompound<int32_t, 2>(Obj, Name, Action, {{{u"X", &Value.X}, {u"Y", &Value.Y}}});
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               TFloatPoint& Value) const {
  return GetCompound<float, 2>(Obj, Name, Action, {{{u"X", &Value.X}, {u"Y", &Value.Y}}});
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               TRect& Value) const {
  return GetCompound<int32_t, 4>(
      Obj, Name, Action, {{{u"X1", &Value.Left}, {u"Y1", &Value.Top}, {u"X2", &Value.Right}, {u"Y2", &Value.Bottom}}});
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               TFloatRect& Value) const {
  return GetCompound<float, 4>(
      Obj, Name, Action, {{{u"X1", &Value.Left}, {u"Y1", &Value.Top}, {u"X2", &Value.Right}, {u"Y2", &Value.Bottom}}});
}

namespace {
// Null for an owner that is neither kind; such an owner still counts in the depth but gets no
// bracket.
TVexUpdatable* UpdatableOf(TVexObject* o) {
  if (TVexObject2* o2 = vex::As<TVexObject2>(o)) return o2;
  return vex::As<TVexObjectList2>(o);
}

// Holds every owner above a note's targets in one update bracket while the note is applied, so
// the page, the document and the view showing them are brought up to date once for the whole
// step rather than once per object (a step can reach thousands of layers).
class OwnersHeld {
 public:
  // Climbs from each target's owner to the root and stops at the first owner met before, so shared
  // owners are bracketed once. The targets themselves get their brackets in ApplyNote.
  explicit OwnersHeld(const std::vector<TVexObjectRef>& targets) {
    std::unordered_map<TVexObject*, int> depthOf;
    std::vector<TVexObject*> chain;
    for (const TVexObjectRef& ref : targets) {
      TVexObject* o = ref.Get();
      if (!o) continue;
      chain.clear();
      int known = -1;  // depth of the first owner met that was held already
      for (TVexObject* p = o->Owner(); p; p = p->Owner()) {
        if (auto it = depthOf.find(p); it != depthOf.end()) {
          known = it->second;
          break;
        }
        chain.push_back(p);
      }
      // chain runs upwards: its last owner sits just below the known one, or is the root.
      for (size_t i = chain.size(); i-- > 0;) {
        // The root gets depth 0. For a first target under a page under a document, the document
        // gets 0 and the page 1; a second target on another page stops at the document and gives
        // that page 1 as well.
        known = known + 1;
        depthOf.emplace(chain[i], known);
        if (TVexUpdatable* u = UpdatableOf(chain[i])) mHeld.push_back({TVexObjectRef(chain[i]), known, u});
      }
    }
    // The deepest close first: each owner's cycle then runs after its children's, once.
    std::stable_sort(mHeld.begin(), mHeld.end(), [](const Held& a, const Held& b) { return a.Depth > b.Depth; });
    for (Held& h : mHeld) h.Object->BeginUpdate();
  }
  // After a finished Close mHeld is empty and nothing happens here. When an exception leaves
  // ApplyNote earlier, this closes the brackets still open.
  ~OwnersHeld() {
    for (Held& h : mHeld) {
      if (!h.Ref.Get()) continue;  // freed while the note was applied
      try {
        h.Object->EndUpdate(0);
      } catch (...) {  // only a failure path gets here: the first failure is the one reported
      }
    }
  }
  // Ends the brackets in order; a failure in one still closes the rest, then is passed on.
  void Close() {
    std::exception_ptr first;
    // Taking the list out first keeps the destructor from ending the same brackets again if this
    // method throws.
    std::vector<Held> held = std::move(mHeld);
    mHeld.clear();
    for (Held& h : held) {
      if (!h.Ref.Get()) continue;
      try {
        h.Object->EndUpdate(0);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }
  OwnersHeld(const OwnersHeld&) = delete;
  OwnersHeld& operator=(const OwnersHeld&) = delete;

 private:
  // Ref tells whether the owner still lives and has to be asked before Object, a plain pointer, is
  // used.
  struct Held {
    TVexObjectRef Ref;
    int Depth;
    TVexUpdatable* Object;
  };
  std::vector<Held> mHeld;
};
}  // namespace

// The journal guard is declared before the owners and so is destroyed after them: updates that run
// while the brackets close are not recorded either. The order is last target first for every
// action, redo included.
void TVexHistoryNote::ApplyNote(TVexHistoryAction Action) {
  VexJournalOff off(mHistory);
  OwnersHeld owners(mTargetList);
  // No target joins while the journal is off, so the list stays put; targets freed meanwhile
  // read nullptr and are skipped.
  for (size_t k = mTargetList.size(); k-- > 0;) {
    const TVexObjectRef ref = mTargetList[k];
    TVexObject2* o2 = vex::As<TVexObject2>(ref.Get());
    if (!o2) continue;
    o2->BeginUpdate();
    try {
      // Only a TVexObject3 takes part in history; a plain TVexObject2 just gets the update
      // bracket.
      if (TVexObject3* o3 = vex::As<TVexObject3>(o2)) o3->ApplyHistory(Action, this);
    } catch (...) {
      // Applying the note may free the target, so its bracket is ended only if it still lives. A
      // second failure while ending it is swallowed so that the first one reaches the caller.
      if (ref.Get()) {
        try {
          o2->EndUpdate(2);
        } catch (...) {}
      }
      throw;
    }
    if (ref.Get()) o2->EndUpdate(2);
  }
  // Closing here rather than in the destructor lets a failure in an owner's update reach the
  // caller.
  owners.Close();
}

// ---- TVexHistory

const TVexClass& TVexHistory::StaticClass() {
  static const TVexClass cls{QStringLiteral("TVexHistory"), nullptr, nullptr};
  return cls;
}

TVexHistory::TVexHistory() = default;

TVexHistory::~TVexHistory() {
  // Switched off first, so that BeginChange, EndChange and AbortChange return at once if anything
  // calls them during the teardown.
  mEnable = false;
  mActiveNote.reset();  // released without being applied
  mList.clear();
}

TVexHistoryNote* TVexHistory::Note(int index) const {
  if (index < 0 || index >= Count()) throw VexListIndexError(index);
  return mList[size_t(index)].get();
}

// With five notes and a value of 3, notes 4 and 3 receive fha_Abort and leave the list.
void TVexHistory::SetCurrent(int value) {
  value = std::clamp(value, 0, Count());
  if (value == mCurrent) return;
  mCurrent = value;
  DropRedoNotes();
}

void TVexHistory::SetDepth(int value) {
  value = std::max(value, 0);
  if (value == mDepth) return;
  mDepth = value;
  DropOldNotes();
}

// Nested calls share one note and only raise mActiveRef, so every true result needs its own
// EndChange. False means that nothing was opened or joined.
bool TVexHistory::BeginChange(TVexObject* Target) {
  if (!mEnable) return false;
  if (mActiveNote) {
    ++mActiveRef;
  } else {
    mActiveNote = std::make_unique<TVexHistoryNote>(this);
    mActiveRef = 1;
  }
  mActiveNote->AddTarget(Target);
  return true;
}

void TVexHistory::EndChange() {
  if (!mEnable) return;
  const int before = mActiveRef--;
  // Only the step from 1 to 0 files the note. After an AbortChange inside nested brackets the
  // outer calls find 0 or less and do nothing; the next BeginChange starts again at 1.
  if (before != 1) return;
  // Moving the note out empties mActiveNote before Add runs. A change that wrote no keys does not
  // become an undo step.
  if (mActiveNote && mActiveNote->KeyCount() > 0) {
    Add(std::move(mActiveNote));
  } else {
    AbortChange();
  }
}

void TVexHistory::AbortChange() {
  if (!mEnable) return;
  mActiveRef = 0;
  // Taken out before it is applied, so no change counts as open while the targets react.
  std::unique_ptr<TVexHistoryNote> note = std::move(mActiveNote);
  if (!note) return;
  note->ApplyNote(fha_Undo);
  // Objects created in the abandoned change go too, or they would stay hidden and be saved.
  note->ApplyNote(fha_Abort);
}

// With three notes done this applies note 2 and leaves mCurrent at 2; Redo then applies note 2 and
// returns to 3. In both, mCurrent is the index of the note while it is being applied.
void TVexHistory::Undo() {
  if (mActiveNote || mCurrent == 0) return;
  --mCurrent;
  mList[size_t(mCurrent)]->ApplyNote(fha_Undo);
  if (OnAction) OnAction(this, fha_Undo);
}

void TVexHistory::Redo() {
  if (mActiveNote || mCurrent == Count()) return;
  mList[size_t(mCurrent)]->ApplyNote(fha_Redo);
  ++mCurrent;
  if (OnAction) OnAction(this, fha_Redo);
}

void TVexHistory::Add(std::unique_ptr<TVexHistoryNote> Item) {
  if (!Item) return;
  // The redo tail has to go before the new note is pushed, or the note would sit beyond mCurrent
  // and be dropped with it. With a depth of 0 the new note is itself applied and dropped at once.
  DropRedoNotes();
  mList.push_back(std::move(Item));
  DropOldNotes();
  mCurrent = Count();
}

// Item is destroyed without being applied, and notes that could still be redone are dropped along
// with it. A pointer that is not in the list changes nothing.
void TVexHistory::Remove(TVexHistoryNote* Item) {
  auto it = std::find_if(mList.begin(), mList.end(), [&](const auto& n) { return n.get() == Item; });
  if (it == mList.end()) return;
  // A done note leaving takes one step off Current, so the loops below end.
  if (int(it - mList.begin()) < mCurrent) --mCurrent;
  mList.erase(it);
  DropRedoNotes();
  DropOldNotes();
  mCurrent = Count();
}

// The notes are released without telling their targets, and an open change stays open.
void TVexHistory::Clear() {
  mList.clear();
  mCurrent = 0;
}

// Drops the newest first, so later changes are abandoned before the ones they built on. Each note
// leaves the list before its targets see it, and a failure in one does not stop the rest.
void TVexHistory::DropRedoNotes() {
  while (Count() > mCurrent) {
    std::unique_ptr<TVexHistoryNote> note = std::move(mList.back());
    mList.pop_back();
    try {
      note->ApplyNote(fha_Abort);
    } catch (...) {}
  }
}

// The oldest notes can no longer be undone, so their targets get fha_Apply to make the change
// final. A failure does not keep a note in the list.
void TVexHistory::DropOldNotes() {
  while (Count() > mDepth) {
    std::unique_ptr<TVexHistoryNote> note = std::move(mList.front());
    mList.erase(mList.begin());
    // Erasing the front moves every remaining note down by one.
    if (mCurrent > 0) --mCurrent;
    try {
      note->ApplyNote(fha_Apply);
    } catch (...) {}
  }
  mCurrent = Count();
}

namespace vex::history {
void registerClasses() {
  RegisterEngineClass(TVexHistoryNote::StaticClass());
  RegisterEngineClass(TVexHistory::StaticClass());
}
}  // namespace vex::history
