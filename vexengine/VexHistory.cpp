#include "vexengine/VexHistory.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "vexengine/VexKeys.h"
#include "vexengine/VexObjectEx.h"

// ---- TVexHistoryNote

const TVexClass& TVexHistoryNote::StaticClass() {
  static const TVexClass cls{QStringLiteral("TVexHistoryNote"), nullptr, nullptr};
  return cls;
}

TVexHistoryNote::TVexHistoryNote(TVexHistory* Owner) : mHistory(Owner) {}

std::vector<TVexObject*> TVexHistoryNote::TargetList() const {
  std::vector<TVexObject*> out;
  out.reserve(mTargetList.size());
  for (const TVexObjectRef& r : mTargetList) out.push_back(r.Get());
  return out;
}

void TVexHistoryNote::AddTarget(TVexObject* Item) {
  if (!Item) return;
  const TVexObjectRef ref(Item);
  // Compared by identity, so a new object at a freed one's address is a new target.
  for (const TVexObjectRef& r : mTargetList)
    if (r.SameAs(ref)) return;
  mTargetList.push_back(ref);
}

namespace {
constexpr size_t kIndexFrom = 16;
}  // namespace

TVexHistoryNote::Probe TVexHistoryNote::Whole(const QString& key) {
  const qsizetype dot = key.indexOf(QLatin1Char('.'));
  const QStringView text(key);
  const uint64_t prefix = vex::keys::FoldHash(vex::keys::kHashBasis, dot < 0 ? text : text.left(dot));
  const uint64_t rest = vex::keys::FoldHash(vex::keys::kHashBasis, dot < 0 ? QStringView() : text.mid(dot + 1));
  return Probe{{key, {}, {}}, 1, vex::keys::Mix(prefix, rest)};
}

TVexHistoryNote::Probe TVexHistoryNote::Of(const TVexObject* obj, const VexKeyName& name, const char16_t* component) {
  if (!component)
    return Probe{{obj->UniqueName(), name.Text(), {}}, 2, vex::keys::Mix(obj->UniqueNameHash(), name.Hash())};
  const uint64_t rest = vex::keys::FoldHash(vex::keys::FoldHash(name.Hash(), u"."), component);
  return Probe{{obj->UniqueName(), name.Text(), component}, 3, vex::keys::Mix(obj->UniqueNameHash(), rest)};
}

int TVexHistoryNote::Find(const Probe& key) const {
  qsizetype length = key.Count - 1;
  for (int p = 0; p < key.Count; ++p) length += key.Parts[p].size();
  auto matches = [&](int i) {
    const QString& stored = mNameValue[i];
    if (mHashes[size_t(i)] != key.Hash || stored.size() != length) return false;
    const QChar* s = stored.constData();
    for (int p = 0; p < key.Count; ++p) {
      if (p > 0 && *s++ != QLatin1Char('.')) return false;
      for (QChar c : key.Parts[p])
        if (vex::keys::Fold(c.unicode()) != vex::keys::Fold((s++)->unicode())) return false;
    }
    return true;
  };
  if (mHashIndex.empty()) {
    for (size_t i = 0; i < mHashes.size(); ++i)
      if (matches(int(i))) return int(i);
    return -1;
  }
  auto it = mHashIndex.find(key.Hash);
  if (it == mHashIndex.end()) return -1;
  for (int i = it->second; i >= 0; i = mSameHash[size_t(i)])
    if (matches(i)) return i;
  return -1;
}

void TVexHistoryNote::Put(const Probe& key, const VexValue& NewValue, const VexValue& OldValue, bool Replace) {
  const int i = Find(key);
  if (i >= 0) {
    if (Replace) mUndoValue[size_t(i)] = OldValue;
    mRedoValue[size_t(i)] = NewValue;
    return;
  }
  QString text;
  for (int p = 0; p < key.Count; ++p) {
    if (p > 0) text.append(QLatin1Char('.'));
    text.append(key.Parts[p]);
  }
  const int at = int(mNameValue.size());
  mNameValue.append(text);
  mHashes.push_back(key.Hash);
  mUndoValue.push_back(OldValue);
  mRedoValue.push_back(NewValue);
  mSameHash.push_back(-1);
  auto index = [&](size_t k) {
    auto [it, fresh] = mHashIndex.try_emplace(mHashes[k], int(k));
    if (!fresh) {
      mSameHash[k] = it->second;
      it->second = int(k);
    }
  };
  // Small notes are scanned; a large one (a drag of many objects) gets an index.
  if (mHashes.size() == kIndexFrom)
    for (size_t k = 0; k < mHashes.size(); ++k) index(k);
  else if (mHashes.size() > kIndexFrom)
    index(size_t(at));
}

bool TVexHistoryNote::Get(const Probe& key, TVexHistoryAction Action, VexValue& Value) const {
  if (Action != fha_Undo && Action != fha_Redo) throw VexError(QStringLiteral("ERROR: HistoryNote.GetValue"));
  const int i = Find(key);
  if (i < 0) {
    Value = 0;
    return false;
  }
  Value = Action == fha_Undo ? mUndoValue[size_t(i)] : mRedoValue[size_t(i)];
  return true;
}

void TVexHistoryNote::SetValue(const QString& Name, const VexValue& NewValue, const VexValue& OldValue, bool Replace) {
  Put(Whole(Name), NewValue, OldValue, Replace);
}

void TVexHistoryNote::SetValue(const TVexObject* Obj, const VexKeyName& Name, const VexValue& NewValue,
                               const VexValue& OldValue, bool Replace) {
  Put(Of(Obj, Name), NewValue, OldValue, Replace);
}

void TVexHistoryNote::PutCompound(const TVexObject* Obj, const VexKeyName& Name,
                                  std::initializer_list<const char16_t*> parts,
                                  std::initializer_list<VexValue> NewValues, std::initializer_list<VexValue> OldValues,
                                  bool Replace) {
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
  UndoValue = i < 0 ? VexValue(0) : mUndoValue[size_t(i)];
  RedoValue = i < 0 ? VexValue(0) : mRedoValue[size_t(i)];
  return i >= 0;
}

bool TVexHistoryNote::GetValue(const QString& Name, TVexHistoryAction Action, VexValue& Value) const {
  return Get(Whole(Name), Action, Value);
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name) const { return Find(Of(Obj, Name)) >= 0; }

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, VexValue& UndoValue,
                               VexValue& RedoValue) const {
  const int i = Find(Of(Obj, Name));
  UndoValue = i < 0 ? VexValue(0) : mUndoValue[size_t(i)];
  RedoValue = i < 0 ? VexValue(0) : mRedoValue[size_t(i)];
  return i >= 0;
}

bool TVexHistoryNote::GetValue(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                               VexValue& Value) const {
  return Get(Of(Obj, Name), Action, Value);
}

template <class Field, size_t N>
bool TVexHistoryNote::GetCompound(const TVexObject* Obj, const VexKeyName& Name, TVexHistoryAction Action,
                                  const std::array<std::pair<const char16_t*, Field*>, N>& parts) const {
  VexValue v;
  if (!Get(Of(Obj, Name), Action, v)) return false;
  for (const auto& [suffix, field] : parts) {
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

void TVexHistoryNote::ApplyNote(TVexHistoryAction Action) {
  VexJournalOff off(mHistory);
  // No target joins while the journal is off, so the list stays put; targets freed meanwhile
  // read nullptr and are skipped.
  for (size_t k = mTargetList.size(); k-- > 0;) {
    const TVexObjectRef ref = mTargetList[k];
    TVexObject2* o2 = vex::As<TVexObject2>(ref.Get());
    if (!o2) continue;
    o2->BeginUpdate();
    try {
      if (TVexObject3* o3 = vex::As<TVexObject3>(o2)) o3->ApplyHistory(Action, this);
    } catch (...) {
      if (ref.Get()) {
        try {
          o2->EndUpdate(2);
        } catch (...) {}
      }
      throw;
    }
    if (ref.Get()) o2->EndUpdate(2);
  }
}

// ---- TVexHistory

const TVexClass& TVexHistory::StaticClass() {
  static const TVexClass cls{QStringLiteral("TVexHistory"), nullptr, nullptr};
  return cls;
}

TVexHistory::TVexHistory() = default;

TVexHistory::~TVexHistory() {
  mEnable = false;
  mActiveNote.reset();  // released without being applied
  mList.clear();
}

TVexHistoryNote* TVexHistory::Note(int index) const {
  if (index < 0 || index >= Count()) throw VexListIndexError(index);
  return mList[size_t(index)].get();
}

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
  if (before != 1) return;
  if (mActiveNote && !mActiveNote->NameValue().isEmpty()) {
    Add(std::move(mActiveNote));
  } else {
    AbortChange();
  }
}

void TVexHistory::AbortChange() {
  if (!mEnable) return;
  mActiveRef = 0;
  std::unique_ptr<TVexHistoryNote> note = std::move(mActiveNote);
  if (!note) return;
  note->ApplyNote(fha_Undo);
  // Objects created in the abandoned change go too, or they would stay hidden and be saved.
  note->ApplyNote(fha_Abort);
}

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
  DropRedoNotes();
  mList.push_back(std::move(Item));
  DropOldNotes();
  mCurrent = Count();
}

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

void TVexHistory::Clear() {
  mList.clear();
  mCurrent = 0;
}

void TVexHistory::DropRedoNotes() {
  while (Count() > mCurrent) {
    std::unique_ptr<TVexHistoryNote> note = std::move(mList.back());
    mList.pop_back();
    try {
      note->ApplyNote(fha_Abort);
    } catch (...) {}
  }
}

void TVexHistory::DropOldNotes() {
  while (Count() > mDepth) {
    std::unique_ptr<TVexHistoryNote> note = std::move(mList.front());
    mList.erase(mList.begin());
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
