/*
 * Gives engine objects their life cycle, their z-order and their class identity. Creation runs
 * AttachOwner, Construct and AfterCreate; freeing runs BeforeDestroy, Destruct and DetachOwner
 * before the memory goes, and an owning list gains and loses the object through the attach and
 * detach hooks. An object's index is not stored but looked up in the owning list, and index writes
 * end in that list's Move. The name counter and the class registry live in one process-wide state,
 * and a class must be registered before it can be found by name.
 */
#include "vexengine/VexObject.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "vexengine/VexKeys.h"

VexListIndexError::VexListIndexError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}

VexError::VexError(const QString& message) : std::runtime_error(message.toStdString()) {}

TVexClass::TVexClass(const QString& name, const TVexClass* parent, CreateFn create)
    : Name(name), Parent(parent), CreateObject(create) {
  // The parent's chain is copied, so the parent must be complete first. A class stands at the
  // position equal to its depth: TVexObjectList has TVexObject at 0 and itself at 1, so
  // InheritsFrom compares a single entry. The chain holds this record's address, so a copied
  // record would not match itself.
  if (parent) Ancestors = parent->Ancestors;
  Ancestors.push_back(this);
}

TVexObject* TVexClass::Create(TVexObject* owner) const { return CreateObject ? CreateObject(owner) : nullptr; }

void VexEngineGlobals::resetForTests() {
  TVexObject* lang = Lang;
  // The global is cleared before the free, so hooks running meanwhile find no language store
  // instead of a half-destroyed one.
  Lang = nullptr;
  vexFree(lang);
  *this = VexEngineGlobals();
}

VexEngineGlobals& vexGlobals() {
  static VexEngineGlobals globals;
  return globals;
}

// Only the address is kept, so the record must outlive the registry, as the statics in StaticClass
// do. Repeated names are not filtered.
void RegisterEngineClass(const TVexClass& cls) { vexGlobals().Registry.push_back(&cls); }

const TVexClass* FindEngineClass(const QString& name) {
  for (const TVexClass* c : vexGlobals().Registry)
    if (c->Name == name) return c;
  return nullptr;
}

// ---- weak references

TVexObjectRef::TVexObjectRef(TVexObject* obj) {
  if (!obj) return;
  // The new block starts at 1 for the object's own share, and this reference makes it 2. That
  // share keeps the block for later references even when all earlier ones are gone.
  if (!obj->mRefBlock) obj->mRefBlock = new Block{obj, 1};
  mBlock = obj->mRefBlock;
  ++mBlock->Refs;
}

TVexObjectRef::TVexObjectRef(const TVexObjectRef& other) : mBlock(other.mBlock) {
  if (mBlock) ++mBlock->Refs;
}

TVexObjectRef& TVexObjectRef::operator=(const TVexObjectRef& other) {
  if (other.mBlock) ++other.mBlock->Refs;
  Release();
  mBlock = other.mBlock;
  return *this;
}

TVexObjectRef::~TVexObjectRef() { Release(); }

void TVexObjectRef::Release() {
  if (mBlock && --mBlock->Refs == 0) delete mBlock;
  mBlock = nullptr;
}

TVexObject* TVexObjectRef::Get() const { return mBlock ? mBlock->Object : nullptr; }

// ---- TVexObject

const TVexClass& TVexObject::StaticClass() {
  static const TVexClass cls{QStringLiteral("TVexObject"), nullptr, &vex::CreateAs<TVexObject>};
  return cls;
}
const TVexClass& TVexObject::VexClass() const { return StaticClass(); }

TVexObject::~TVexObject() {
  // References that outlive the object keep the block and read nullptr from it; the last of them
  // deletes it.
  if (mRefBlock) {
    mRefBlock->Object = nullptr;
    if (--mRefBlock->Refs == 0) delete mRefBlock;
  }
}

// When Construct throws, AfterCreate still runs, because overrides close there what their
// AttachOwner opened, such as an update bracket or a journal change. When AttachOwner itself
// throws, AfterCreate is skipped. In either case, and when AfterCreate fails, the object is freed
// and the caller gets the exception instead of a pointer.
void TVexObject::RunConstruction(TVexObject* obj, TVexObject* owner) {
  VexEngineGlobals& g = vexGlobals();
  ++g.ObjectCounter;
  // One allocation for the name: this runs for every object the engine makes.
  const QString& cls = obj->VexClass().Name;
  char16_t digits[24];
  int n = 0;
  // Digits are collected lowest first and appended in reverse: counter 42 gives "2", "4" and the
  // name ends in "_42". The n == 0 test yields one digit even for zero, and 24 places hold the 20
  // digits of the largest 64-bit value.
  for (uint64_t v = uint64_t(g.ObjectCounter); n == 0 || v != 0; v /= 10) digits[n++] = char16_t(u'0' + v % 10);
  QString& name = obj->mUniqueName;
  name.reserve(cls.size() + 1 + n);
  name.append(cls);
  name.append(QLatin1Char('_'));
  while (n > 0) name.append(QChar(digits[--n]));
  obj->mOwner = owner;
  try {
    obj->AttachOwner();
    try {
      obj->Construct();
    } catch (...) {
      try {
        obj->AfterCreate();
      } catch (...) {  // the first failure is the one reported
      }
      throw;
    }
    obj->AfterCreate();
  } catch (...) {
    try {
      vexFree(obj);
    } catch (...) {}
    throw;
  }
}

void vexFree(TVexObject* obj) {
  if (!obj) return;
  // The object's memory goes in every case; a failing hook is reported after it.
  std::exception_ptr failure;
  try {
    obj->BeforeDestroy();
    obj->Destruct();
  } catch (...) {
    failure = std::current_exception();
  }
  // Detaching has its own try so that it happens even after a failed Destruct; otherwise the
  // owning list would keep a pointer to deleted memory. When both parts fail, the first exception
  // is the one rethrown.
  try {
    obj->DetachOwner();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  delete obj;
  if (failure) std::rethrow_exception(failure);
}

// Computed on first use and kept until SetUniqueName clears the flag; code that changes
// mUniqueName later by another way must clear it too.
uint64_t TVexObject::UniqueNameHash() const {
  if (!mNameHashValid) {
    mNameHash = vex::keys::FoldHash(vex::keys::kHashBasis, mUniqueName);
    mNameHashValid = true;
  }
  return mNameHash;
}

TVexObjectList* TVexObject::OwnerList() const { return vex::As<TVexObjectList>(mOwner); }

void TVexObject::AttachOwner() {
  if (TVexObjectList* list = OwnerList()) list->Add(this);
}

void TVexObject::DetachOwner() {
  if (TVexObjectList* list = OwnerList()) list->Remove(this);
}

void TVexObject::ChangeIndex(int Value, int /*OldValue*/) {
  if (TVexObjectList* list = OwnerList()) list->Move(this, Value);
}

int TVexObject::Index() const {
  const TVexObjectList* list = OwnerList();
  return list ? list->IndexOf(this) : -1;
}

// Without a list owner the current index is -1 and ChangeIndex finds no list, so the write has no
// effect.
void TVexObject::SetIndex(int value) {
  const int current = Index();
  if (value != current) ChangeIndex(value, current);
}

bool TVexObject::Delete() const { return false; }

void TVexObject::SetDelete(bool value) {
  const bool current = Delete();
  if (value != current) ChangeDelete(value, current);
}

// Once BeforeAssign has succeeded, AfterAssign runs whether or not the copying fails, so an
// override may open something in the one and close it in the other. A failure of AfterAssign is
// dropped if AssignData failed first.
void TVexObject::Assign(const TVexObject* From, const TVexObject* Target) {
  BeforeAssign(From, Target);
  try {
    AssignData(From, Target);
  } catch (...) {
    try {
      AfterAssign(From, Target);
    } catch (...) {}
    throw;
  }
  AfterAssign(From, Target);
}

// True while a live item stands above this one, so the front-most live object gets false.
// Soft-deleted items above do not count.
bool TVexObject::IsFront() const {
  const TVexObjectList* list = OwnerList();
  if (!list) return false;
  const int index = list->IndexOf(this);
  if (index < 0) return false;
  for (int i = index + 1; i < list->Count(); ++i)
    if (!list->Item(i)->Delete()) return true;
  return false;
}

bool TVexObject::IsBack() const {
  const TVexObjectList* list = OwnerList();
  if (!list) return false;
  const int index = list->IndexOf(this);
  for (int i = 0; i < index; ++i)
    if (!list->Item(i)->Delete()) return true;
  return false;
}

void TVexObject::ToFront() {
  if (const TVexObjectList* list = OwnerList()) SetIndex(list->Count() - 1);
}

void TVexObject::ToBack() {
  if (OwnerList()) SetIndex(0);
}

// Steps over soft-deleted neighbours, which the user cannot see. With A, a deleted X, and B,
// moving A up targets index 2 and gives X, B, A; stopping at index 1 would change nothing visible.
void TVexObject::ToUp() {
  const TVexObjectList* list = OwnerList();
  if (!list) return;
  const int index = list->IndexOf(this);
  if (index < 0) return;
  for (int i = index + 1; i < list->Count(); ++i) {
    if (!list->Item(i)->Delete()) {
      SetIndex(i);
      return;
    }
  }
}

void TVexObject::ToDown() {
  const TVexObjectList* list = OwnerList();
  if (!list) return;
  const int index = list->IndexOf(this);
  // The scan starts at the bottom: the object goes to the lowest live position below it.
  for (int i = 0; i < index; ++i) {
    if (!list->Item(i)->Delete()) {
      SetIndex(i);
      return;
    }
  }
}

// ---- TVexObjectList

VEX_CLASS_IMPL(TVexObjectList, TVexObject)

int TVexObjectList::ValidCount() const {
  return int(std::count_if(mItems.begin(), mItems.end(), [](const TVexObject* o) { return o && !o->Delete(); }));
}

TVexObject* TVexObjectList::Item(int index) const {
  if (index < 0 || index >= Count()) throw VexListIndexError(index);
  return mItems[size_t(index)];
}

// Neither the item's owner nor an existing listing is checked, so a list may hold objects that
// belong to another one.
void TVexObjectList::Add(TVexObject* Item) { mItems.push_back(Item); }

void TVexObjectList::Remove(TVexObject* Item) {
  auto it = std::find(mItems.begin(), mItems.end(), Item);
  if (it != mItems.end()) mItems.erase(it);
}

// Both indexes are checked before anything moves. The items between the two places shift by one:
// in A, B, C, D, moving A to 2 gives B, C, A, D, and moving D to 1 gives A, D, B, C.
void TVexObjectList::Move(TVexObject* Item, int NewIndex) {
  const int current = IndexOf(Item);
  if (current < 0) throw VexListIndexError(current);
  if (NewIndex < 0 || NewIndex >= Count()) throw VexListIndexError(NewIndex);
  if (current == NewIndex) return;
  auto first = mItems.begin();
  if (current < NewIndex)
    std::rotate(first + current, first + current + 1, first + NewIndex + 1);
  else
    std::rotate(first + NewIndex, first + current, first + current + 1);
}

int TVexObjectList::IndexOf(const TVexObject* Item) const {
  auto it = std::find(mItems.begin(), mItems.end(), Item);
  return it == mItems.end() ? -1 : int(it - mItems.begin());
}

void TVexObjectList::Clear(bool Free) {
  // The last item is read afresh each round, because freeing one may change the list. If a free
  // throws, the items not yet reached stay listed.
  while (!mItems.empty()) {
    TVexObject* item = mItems.back();
    if (!Free || !item) {
      mItems.pop_back();
      continue;
    }
    if (item->Owner() != this) {
      // A borrowed item is taken out by the list itself, every listing of it, so it is freed once.
      std::erase(mItems, item);
      vexFree(item);
      continue;
    }
    const size_t before = mItems.size();
    vexFree(item);  // leaves through its own DetachOwner
    // Still the same size and the same last pointer means the item did not detach itself; it is
    // popped so that the next round does not free it again.
    if (mItems.size() == before && mItems.back() == item) mItems.pop_back();
  }
}

TVexObject* TVexObjectList::FindIs(const TVexClass& Cls) const {
  for (TVexObject* item : mItems)
    if (item && item->InheritsFrom(Cls)) return item;
  return nullptr;
}

void TVexObjectList::Sort() {
  // A strict ordering (the front-most first) in place of a comparison that is none; nil
  // entries go last.
  // Each owner list's positions are read once: Index() of every item would search its list
  // once per item, which for a selection of a whole page is quadratic.
  std::vector<std::pair<const TVexObjectList*, std::unordered_map<const TVexObject*, int>>> places;
  auto indexOf = [&places](const TVexObject* item) {
    const TVexObjectList* list = item->OwnerList();
    if (!list) return -1;
    auto known = std::find_if(places.begin(), places.end(), [list](const auto& p) { return p.first == list; });
    if (known == places.end()) {
      std::unordered_map<const TVexObject*, int> at;
      at.reserve(list->mItems.size());
      for (size_t i = list->mItems.size(); i-- > 0;) at[list->mItems[i]] = int(i);  // the first wins
      places.emplace_back(list, std::move(at));
      known = places.end() - 1;
    }
    const auto it = known->second.find(item);
    return it == known->second.end() ? -1 : it->second;
  };
  std::vector<std::pair<int, TVexObject*>> keyed;
  keyed.reserve(mItems.size());
  // INT_MIN puts nil entries below objects without a place, which have -1: indexes 2, -1, nil, 5
  // become 5, 2, -1, nil. The stable sort keeps items with equal indexes from different lists in
  // their previous order.
  for (TVexObject* item : mItems) keyed.emplace_back(item ? indexOf(item) : INT_MIN, item);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) mItems[i] = keyed[i].second;
}

// Borrowed items are freed as well, so a list that merely refers to objects has to be emptied with
// Clear(false) before it is freed.
void TVexObjectList::Destruct() { Clear(true); }

void TVexObjectList::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject::AssignData(From, Target);
  const TVexObjectList* from = vex::As<TVexObjectList>(From);
  // Assigning a list to itself must stop here, since Clear would free the very items to be copied.
  if (!from || from == this || (Target && !Target->Is<TVexObjectList>())) return;
  Clear(true);
  for (TVexObject* item : from->mItems) {
    if (!item) continue;
    // Creating the copy with this list as owner already adds it through AttachOwner; an Add here
    // would list it twice.
    TVexObject* copy = item->VexClass().Create(this);
    if (copy) copy->Assign(item, Target);
  }
}

namespace vex::object {
void registerClasses() {
  RegisterEngineClass(TVexObject::StaticClass());
  RegisterEngineClass(TVexObjectList::StaticClass());
}
}  // namespace vex::object
