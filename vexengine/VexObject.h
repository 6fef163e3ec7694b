#pragma once
// The root of every engine object: a process-unique name, an owner link, the fixed hook
// sequences of construction, destruction and assignment, the z-order inside an owning list, the
// plain object list and the class registry documents are read back through.
//
// Engine objects are made by vexCreate<T>(owner) (or a class's Create) and freed by vexFree:
// the hook sequences are virtual calls, which a C++ constructor or destructor cannot make.
// Owner links and list items are plain non-owning pointers; a list frees its items only through
// Clear(true). The engine runs on the user-interface thread only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TVexObject;
class TVexObjectList;

// A writable Index outside the list: the engine's one exception for an index out of range.
class VexListIndexError : public std::out_of_range {
 public:
  explicit VexListIndexError(int index);
};

// The engine's failures that carry its own "ERROR: ..." texts.
class VexError : public std::runtime_error {
 public:
  explicit VexError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

// A class reference: its exact name, its parent and how to make one (none for the journal
// classes, which are registered without being engine objects).
struct TVexClass {
  using CreateFn = TVexObject* (*)(TVexObject* owner);
  TVexClass(const QString& name, const TVexClass* parent, CreateFn create);

  QString Name;
  const TVexClass* Parent = nullptr;
  CreateFn CreateObject = nullptr;
  // The chain from the root down to this class, so a class test is one look-up.
  std::vector<const TVexClass*> Ancestors;

  bool InheritsFrom(const TVexClass& other) const {
    const size_t depth = other.Ancestors.size() - 1;
    return depth < Ancestors.size() && Ancestors[depth] == &other;
  }
  // nullptr for a class without a create function.
  TVexObject* Create(TVexObject* owner) const;
};

class TVexManagerFolder;

// Engine-wide state, one for the process, prepared by vex::engineStartup.
struct VexEngineGlobals {
  int64_t ObjectCounter = 0;
  std::vector<const TVexClass*> Registry;
  // The resource folders (base: the program's "Data/").
  std::shared_ptr<TVexManagerFolder> ManagerFolder;
  // The language store (a TVexLang), made last at start-up.
  TVexObject* Lang = nullptr;
  // Pictures that failed to load, so they are not tried again.
  std::unique_ptr<QStringList> FailedPictures;
  // Clipboard formats by name, with the MIME type that is their identity across processes;
  // a format's number is 0xC000 plus its place here.
  std::vector<std::pair<QString, QString>> ClipboardFormats;
  int ClipboardPageCollection = 0;
  int ClipboardLayerCollection = 0;
  // Debug builds stop at an EndUpdate without its BeginUpdate; tests of that failure turn it off.
  bool AssertUnbalancedUpdates = true;

  // Frees what start-up made and starts from nothing.
  void resetForTests();
};
VexEngineGlobals& vexGlobals();

void RegisterEngineClass(const TVexClass& cls);
// The first registered class of exactly that name (case-sensitive); nullptr when none.
const TVexClass* FindEngineClass(const QString& name);

namespace vex {
template <class T>
TVexObject* CreateAs(TVexObject* owner);
}  // namespace vex

template <class T>
T* vexCreate(TVexObject* owner);
void vexFree(TVexObject* obj);

// A weak reference to an engine object that tells whether it still lives: the journal's notes
// hold these, so an object freed by a note or by its list is never touched again.
class TVexObjectRef {
 public:
  TVexObjectRef() = default;
  explicit TVexObjectRef(TVexObject* obj);
  TVexObjectRef(const TVexObjectRef& other);
  TVexObjectRef& operator=(const TVexObjectRef& other);
  ~TVexObjectRef();
  // The object, or nullptr once it has been freed.
  TVexObject* Get() const;
  // The same object, alive or not.
  bool SameAs(const TVexObjectRef& other) const { return mBlock == other.mBlock; }

 private:
  friend class TVexObject;
  struct Block {
    TVexObject* Object;
    int Refs;
  };
  void Release();
  Block* mBlock = nullptr;
};

// Declares a class's reference and lets the factory run its hidden constructor.
#define VEX_CLASS(Name)                       \
 public:                                      \
  static const TVexClass& StaticClass();      \
  const TVexClass& VexClass() const override; \
                                              \
 protected:                                   \
  template <class T_>                         \
  friend T_* ::vexCreate(TVexObject*);        \
  friend void ::vexFree(TVexObject*);         \
                                              \
 private:

// Defines it in one source file; Create is the factory, or nullptr for none.
#define VEX_CLASS_IMPL(Name, ParentName)                                                                 \
  const TVexClass& Name::StaticClass() {                                                                 \
    static const TVexClass cls{QStringLiteral(#Name), &ParentName::StaticClass(), &vex::CreateAs<Name>}; \
    return cls;                                                                                          \
  }                                                                                                      \
  const TVexClass& Name::VexClass() const { return StaticClass(); }

class TVexObject {
 public:
  static const TVexClass& StaticClass();
  virtual const TVexClass& VexClass() const;
  QString ClassName() const { return VexClass().Name; }
  bool InheritsFrom(const TVexClass& cls) const { return VexClass().InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  const QString& UniqueName() const { return mUniqueName; }
  void SetUniqueName(const QString& value) {
    mUniqueName = value;
    mNameHashValid = false;
  }
  // The case-folded hash of the unique name, kept for journal key look-ups.
  uint64_t UniqueNameHash() const;
  // Writing the owner does not move the object between lists.
  TVexObject* Owner() const { return mOwner; }
  void SetOwner(TVexObject* value) { mOwner = value; }

  // Position in the owning list, -1 without a list owner. A write outside the list throws
  // VexListIndexError and leaves the order unchanged.
  virtual int Index() const;
  virtual void SetIndex(int value);
  virtual bool Delete() const;
  virtual void SetDelete(bool value);

  // Copies From into this object level by level; a non-nil Target limits a deep copy to the
  // class levels Target belongs to.
  virtual void Assign(const TVexObject* From, const TVexObject* Target = nullptr);

  bool IsFront() const;
  bool IsBack() const;
  void ToFront();
  void ToBack();
  void ToUp();
  void ToDown();

  TVexObjectRef Ref() { return TVexObjectRef(this); }

 protected:
  template <class T_>
  friend T_* vexCreate(TVexObject*);
  friend void vexFree(TVexObject*);
  friend class TVexObjectRef;
  friend class TVexObjectList;

  TVexObject() = default;
  virtual ~TVexObject();
  TVexObject(const TVexObject&) = delete;
  TVexObject& operator=(const TVexObject&) = delete;

  virtual void AttachOwner();
  virtual void Construct() {}
  virtual void AfterCreate() {}
  virtual void BeforeDestroy() {}
  virtual void Destruct() {}
  virtual void DetachOwner();
  virtual void BeforeAssign(const TVexObject* /*From*/, const TVexObject* /*Target*/) {}
  virtual void AssignData(const TVexObject* /*From*/, const TVexObject* /*Target*/) {}
  virtual void AfterAssign(const TVexObject* /*From*/, const TVexObject* /*Target*/) {}
  virtual void ChangeIndex(int Value, int OldValue);
  virtual void ChangeDelete(bool /*Value*/, bool /*OldValue*/) {}

  // The owner as a list, or nullptr.
  TVexObjectList* OwnerList() const;

 private:
  // Runs the construction sequence; frees the object and rethrows when it fails.
  static void RunConstruction(TVexObject* obj, TVexObject* owner);

  QString mUniqueName;
  mutable uint64_t mNameHash = 0;
  mutable bool mNameHashValid = false;
  TVexObject* mOwner = nullptr;
  TVexObjectRef::Block* mRefBlock = nullptr;
};

// Engine objects in z-order (index 0 at the back). Items are not owned: removing one never
// frees it; Clear(true) frees them all.
class TVexObjectList : public TVexObject {
  VEX_CLASS(TVexObjectList)
 public:
  const std::vector<TVexObject*>& Items() const { return mItems; }
  int Count() const { return int(mItems.size()); }
  int ValidCount() const;
  // The item at index, VexListIndexError outside the list.
  TVexObject* Item(int index) const;

  void Add(TVexObject* Item);
  void Remove(TVexObject* Item);
  void Move(TVexObject* Item, int NewIndex);
  int IndexOf(const TVexObject* Item) const;
  void Clear(bool Free);
  TVexObject* FindIs(const TVexClass& Cls) const;
  // Orders a list of objects owned by other lists by their own z-order, the front-most first.
  void Sort();

 protected:
  TVexObjectList() = default;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;

 private:
  std::vector<TVexObject*> mItems;
};

namespace vex {
template <class T>
TVexObject* CreateAs(TVexObject* owner) {
  return vexCreate<T>(owner);
}
// The object as T when it is one (by its class reference), else nullptr.
template <class T>
T* As(TVexObject* obj) {
  return obj && obj->Is<T>() ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* As(const TVexObject* obj) {
  return obj && obj->Is<T>() ? static_cast<const T*>(obj) : nullptr;
}

namespace object {
// Start-up step of this module: TVexObject, TVexObjectList.
void registerClasses();
}  // namespace object
}  // namespace vex

template <class T>
T* vexCreate(TVexObject* owner) {
  T* obj = new T();
  TVexObject::RunConstruction(obj, owner);
  return obj;
}
