#pragma once
// One declaration per saved field. A saved object declares its fields once, in the order they
// are written, and saving, loading, copying and comparing all walk that one table, so adding a
// field is one line:
//
//   const TFieldTable<TSlideThing>& TSlideThing::Fields() {
//     static const TFieldTable<TSlideThing> table = TFieldTable<TSlideThing>()
//         .Field("Duration", &TSlideThing::FDuration, int32_t(5000))
//         .Field("Name", &TSlideThing::FName, QString())
//         .Property("Angle", &TSlideThing::Angle, &TSlideThing::SetAngle, int32_t(0))
//         .Field("Delay", &TSlideThing::FDelay, int32_t(0), fields::Int32In(0, 60000))
//         .NotCopied();
//     return table;
//   }
//   void TSlideThing::Save(TProjectFile& pf, TElementDocXML* e) const { Fields().Save(*this, pf, e); }
//
// Each field has a tag (the child element's name), a way to get and set its value on the
// object (a member, a getter and setter, or lambdas), the default a missing or unreadable
// value takes on loading, and a codec: how the value is written and read with TProjectFile's
// typed writers and readers (fields:: below has the usual ones; the default is chosen by the
// value's type). Declaring the table inside a member function of the object lets it reach
// private members.
//
// - Save writes every field, in declaration order, as one child of the element.
// - Load reads every field, in declaration order (a later field may rely on an earlier one
//   through the context); a missing one takes its default. The element may be nullptr, which
//   the typed readers take as the document root.
// - Copy sets every copied field of one object from another; Equal compares them. A field
//   marked NotCopied() (a place, a state the owner copies its own way) is saved and loaded
//   only.
// - Computed() declares a tag with no value of its own on the object: written from the object
//   (a type number, a size worked out from other state) and read into the object or into the
//   context. It is never copied or compared.
// - Include() takes over a base class's table, its fields first; With() lets a shared helper
//   add a group of fields in place.
//
// The context (Ctx, optional) is a value the owner makes for one save or load and every codec
// sees: the canvas a place is stored in proportion to, a value read earlier. Without one the
// table works on TNoFieldContext; a table with one names it for the fields:: codecs too
// (fields::Int32In<TCanvas>(0, 255)).
//
// A table is built once (a function's static) and shared: a default is a fixed value, so a
// default that depends on the running program (a path under the program folder) is worked
// out by the field's codec when it reads. Tags are found as TProjectFile's readers find
// them, ignoring the case of A to Z.
//
// A codec that reads the child itself (ReadChild: tags matched exactly, the first child of a
// name counts) lets the table find all those children in one pass over the element, through
// a hash of the table's tags made once, instead of a search of the children for every field:
// reading a project is mostly that search. ComputedChild is the same for a computed tag.

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "platform/core/Types.h"

struct TNoFieldContext {};

// How a value of type V is kept as a child element's text. Read returns the default when the
// value is missing or does not convert.
template <class V, class Ctx = TNoFieldContext>
struct TFieldCodec {
  std::function<V(TProjectFile&, const TElementDocXML*, const QString& Tag, const V& Default, Ctx&)> Read;
  std::function<void(TProjectFile&, TElementDocXML*, const QString& Tag, const V& Value, const Ctx&)> Write;
  // Optional: the value from the child named exactly Tag (nullptr: none), as Read gives it.
  // A codec that changes Read must change or clear this too.
  std::function<V(const TElementDocXML* Child, const V& Default, Ctx&)> ReadChild = nullptr;
};

namespace fields {

// A codec from a reader and a writer that need no context.
template <class V, class Ctx = TNoFieldContext, class R, class W>
TFieldCodec<V, Ctx> Codec(R read, W write) {
  return {[read](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const V& def, Ctx&) {
            return V(read(pf, e, tag, def));
          },
          [write](TProjectFile& pf, TElementDocXML* e, const QString& tag, const V& v, const Ctx&) {
            write(pf, e, tag, v);
          }};
}

inline int32_t ClampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Integers within 32 bits (a larger stored number is held at the nearer end).
template <class Ctx = TNoFieldContext>
TFieldCodec<int32_t, Ctx> Int32() {
  return Codec<int32_t, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, int32_t def) {
        return ClampToInt32(pf.ReadInteger(e, tag, def));
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, int32_t v) { pf.WriteInteger(e, tag, v); });
}

// An integer kept inside Lo..Hi on reading: outside input cannot ask for more than the
// program offers.
template <class Ctx = TNoFieldContext>
TFieldCodec<int32_t, Ctx> Int32In(int32_t Lo, int32_t Hi) {
  return Codec<int32_t, Ctx>(
      [Lo, Hi](TProjectFile& pf, const TElementDocXML* e, const QString& tag, int32_t def) {
        return std::clamp(ClampToInt32(pf.ReadInteger(e, tag, def)), Lo, Hi);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, int32_t v) { pf.WriteInteger(e, tag, v); });
}

template <class Ctx = TNoFieldContext>
TFieldCodec<int64_t, Ctx> Int64() {
  return Codec<int64_t, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, int64_t def) {
        return pf.ReadInteger(e, tag, def);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, int64_t v) { pf.WriteInteger(e, tag, v); });
}

template <class Ctx = TNoFieldContext>
TFieldCodec<bool, Ctx> Boolean() {
  return Codec<bool, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, bool def) {
        return pf.ReadBoolean(e, tag, def);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, bool v) { pf.WriteBoolean(e, tag, v); });
}

// Doubles; a stored value that is not a finite number takes the default, so no value from a
// file becomes an infinite place or size.
template <class Ctx = TNoFieldContext>
TFieldCodec<double, Ctx> Double() {
  return Codec<double, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, double def) {
        const double v = pf.ReadDouble(e, tag, def);
        return std::isfinite(v) ? v : def;
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, double v) { pf.WriteDouble(e, tag, v); });
}

// Floats, written through double and read as Double() does.
template <class Ctx = TNoFieldContext>
TFieldCodec<float, Ctx> Float() {
  return Codec<float, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, float def) {
        const double v = pf.ReadDouble(e, tag, double(def));
        return std::isfinite(v) ? float(v) : def;
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, float v) { pf.WriteDouble(e, tag, double(v)); });
}

template <class Ctx = TNoFieldContext>
TFieldCodec<QString, Ctx> String() {
  return Codec<QString, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const QString& def) {
        return pf.ReadString(e, tag, def);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, const QString& v) { pf.WriteString(e, tag, v); });
}

// A file: in container mode embedded or referred to under the program folder (see
// TProjectFile::WriteFile and ReadFile).
template <class Ctx = TNoFieldContext>
TFieldCodec<QString, Ctx> File() {
  return Codec<QString, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const QString& def) {
        return pf.ReadFile(e, tag, def);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, const QString& v) { pf.WriteFile(e, tag, v); });
}

// Colours as unsigned 32-bit numbers; a signed form reads the same.
template <class Ctx = TNoFieldContext>
TFieldCodec<TColor32, Ctx> Colour() {
  return Codec<TColor32, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, TColor32 def) {
        return TColor32(uint32_t(pf.ReadInteger(e, tag, int64_t(def.argb))));
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, TColor32 v) { pf.WriteInteger(e, tag, v.argb); });
}

template <class Ctx = TNoFieldContext>
TFieldCodec<QDateTime, Ctx> DateTime() {
  return Codec<QDateTime, Ctx>(
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const QDateTime& def) {
        return pf.ReadDateTime(e, tag, def);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, const QDateTime& v) { pf.WriteDateTime(e, tag, v); });
}

// An enumeration stored as its number; FromInt turns any stored number into a valid value.
template <class E, class Ctx = TNoFieldContext, class F>
TFieldCodec<E, Ctx> Enum(F FromInt) {
  return Codec<E, Ctx>(
      [FromInt](TProjectFile& pf, const TElementDocXML* e, const QString& tag, E def) {
        return E(FromInt(pf.ReadInteger(e, tag, int64_t(def))));
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, E v) { pf.WriteInteger(e, tag, int64_t(v)); });
}

// The codec a value type gets when none is named.
template <class V, class Ctx>
TFieldCodec<V, Ctx> DefaultCodec() {
  if constexpr (std::is_same_v<V, int32_t>)
    return Int32<Ctx>();
  else if constexpr (std::is_same_v<V, int64_t>)
    return Int64<Ctx>();
  else if constexpr (std::is_same_v<V, bool>)
    return Boolean<Ctx>();
  else if constexpr (std::is_same_v<V, double>)
    return Double<Ctx>();
  else if constexpr (std::is_same_v<V, float>)
    return Float<Ctx>();
  else if constexpr (std::is_same_v<V, QString>)
    return String<Ctx>();
  else if constexpr (std::is_same_v<V, TColor32>)
    return Colour<Ctx>();
  else if constexpr (std::is_same_v<V, QDateTime>)
    return DateTime<Ctx>();
  else
    static_assert(sizeof(V) == 0, "no default codec for this type: name one");
}

}  // namespace fields

template <class T, class Ctx = TNoFieldContext>
class TFieldTable {
 public:
  using TLoad = std::function<void(T&, TProjectFile&, const TElementDocXML*, const QString& Tag, Ctx&)>;
  using TSave = std::function<void(const T&, TProjectFile&, TElementDocXML*, const QString& Tag, const Ctx&)>;
  // Reads from the child named exactly Tag, found by the table (nullptr when there is none).
  using TLoadChild = std::function<void(T&, const TElementDocXML* Child, Ctx&)>;

  // A field kept in a data member (of T or of a base class of T).
  template <class V, class M, class C>
  TFieldTable& Field(const QString& Tag, M C::*Member, V Default,
                     TFieldCodec<V, Ctx> Codec = fields::DefaultCodec<V, Ctx>()) {
    static_assert(std::is_same_v<M, V>, "the default must have the member's type");
    static_assert(std::is_base_of_v<C, T>, "the member must belong to T or a base of it");
    return Property(
        Tag, [Member](const T& o) -> const V& { return o.*Member; }, [Member](T& o, const V& v) { o.*Member = v; },
        std::move(Default), std::move(Codec));
  }

  // A field reached through a getter and a setter: member functions or callables taking the
  // object (Get(const T&) -> V, Set(T&, V)).
  template <class V, class G, class S>
  TFieldTable& Property(const QString& Tag, G Get, S Set, V Default,
                        TFieldCodec<V, Ctx> Codec = fields::DefaultCodec<V, Ctx>()) {
    auto get = [Get](const T& o) -> V { return V(std::invoke(Get, o)); };
    auto set = [Set](T& o, const V& v) { std::invoke(Set, o, v); };
    TEntry entry;
    entry.Tag = Tag;
    entry.Save = [get, write = Codec.Write](const T& o, TProjectFile& pf, TElementDocXML* e, const QString& tag,
                                            const Ctx& ctx) { write(pf, e, tag, get(o), ctx); };
    entry.Load = [set, read = Codec.Read, Default](T& o, TProjectFile& pf, const TElementDocXML* e, const QString& tag,
                                                   Ctx& ctx) { set(o, read(pf, e, tag, Default, ctx)); };
    if (Codec.ReadChild)
      entry.LoadChild = [set, read = Codec.ReadChild, Default](T& o, const TElementDocXML* child, Ctx& ctx) {
        set(o, read(child, Default, ctx));
      };
    entry.Copy = [get, set](T& dst, const T& src) { set(dst, get(src)); };
    entry.Equal = [get](const T& a, const T& b) { return get(a) == get(b); };
    Add(std::move(entry));
    return *this;
  }

  // A tag with no value of its own (see the top of the file). Either step may be empty: a tag
  // written and never read, or read and never written.
  TFieldTable& Computed(const QString& Tag, TSave Save, TLoad Load) {
    TEntry entry;
    entry.Tag = Tag;
    entry.Save = std::move(Save);
    entry.Load = std::move(Load);
    Add(std::move(entry));
    return *this;
  }

  // A computed tag read from its child, found as the fields with ReadChild are.
  TFieldTable& ComputedChild(const QString& Tag, TSave Save, TLoadChild Load) {
    TEntry entry;
    entry.Tag = Tag;
    entry.Save = std::move(Save);
    entry.LoadChild = std::move(Load);
    Add(std::move(entry));
    return *this;
  }

  // Lets a shared helper declare a group of fields several objects store alike, in place:
  // .With([](auto& table) { table.Field(...).Field(...); }).
  template <class F>
  TFieldTable& With(F Add) {
    Add(*this);
    return *this;
  }

  // The field declared last is saved and loaded only.
  TFieldTable& NotCopied() {
    if (!FEntries.empty()) {
      FEntries.back().Copy = nullptr;
      FEntries.back().Equal = nullptr;
    }
    return *this;
  }

  // The fields of a base class's table, in its order, before those declared after this.
  template <class B>
  TFieldTable& Include(const TFieldTable<B, Ctx>& Base) {
    static_assert(std::is_base_of_v<B, T>, "Include takes the table of a base class");
    for (const auto& b : Base.FEntries) {
      TEntry entry;
      entry.Tag = b.Tag;
      if (b.Save)
        entry.Save = [s = b.Save](const T& o, TProjectFile& pf, TElementDocXML* e, const QString& tag, const Ctx& ctx) {
          s(o, pf, e, tag, ctx);
        };
      if (b.Load)
        entry.Load = [l = b.Load](T& o, TProjectFile& pf, const TElementDocXML* e, const QString& tag, Ctx& ctx) {
          l(o, pf, e, tag, ctx);
        };
      if (b.LoadChild)
        entry.LoadChild = [l = b.LoadChild](T& o, const TElementDocXML* child, Ctx& ctx) { l(o, child, ctx); };
      if (b.Copy) entry.Copy = [c = b.Copy](T& dst, const T& src) { c(dst, src); };
      if (b.Equal) entry.Equal = [q = b.Equal](const T& x, const T& y) { return q(x, y); };
      Add(std::move(entry));
    }
    return *this;
  }

  // Writes every field as a child of Element (nothing without an element).
  void Save(const T& Object, TProjectFile& ProjectFile, TElementDocXML* Element, const Ctx& Context = Ctx()) const {
    if (!Element) return;
    for (const auto& f : FEntries)
      if (f.Save) f.Save(Object, ProjectFile, Element, f.Tag, Context);
  }

  // Reads every field from the children of Element (nullptr: the document root; the fields
  // read from a found child then have none).
  void Load(T& Object, TProjectFile& ProjectFile, const TElementDocXML* Element, Ctx& Context) const {
    constexpr size_t kOnStack = 64;
    const TElementDocXML* onStack[kOnStack];
    std::vector<const TElementDocXML*> onHeap;
    const TElementDocXML** found = onStack;
    if (FSlotTags.size() > kOnStack) {
      onHeap.resize(FSlotTags.size());
      found = onHeap.data();
    }
    FindChildren(Element, found);
    for (const auto& f : FEntries) {
      if (f.LoadChild)
        f.LoadChild(Object, found[f.Slot], Context);
      else if (f.Load)
        f.Load(Object, ProjectFile, Element, f.Tag, Context);
    }
  }
  void Load(T& Object, TProjectFile& ProjectFile, const TElementDocXML* Element) const {
    Ctx context{};
    Load(Object, ProjectFile, Element, context);
  }

  void Copy(T& Dst, const T& Src) const {
    if (&Dst == &Src) return;
    for (const auto& f : FEntries)
      if (f.Copy) f.Copy(Dst, Src);
  }

  bool Equal(const T& A, const T& B) const {
    return std::all_of(FEntries.begin(), FEntries.end(), [&](const TEntry& f) { return !f.Equal || f.Equal(A, B); });
  }

  // The tags in saving order.
  std::vector<QString> Tags() const {
    std::vector<QString> tags;
    for (const auto& f : FEntries) tags.push_back(f.Tag);
    return tags;
  }

 private:
  template <class, class>
  friend class TFieldTable;

  struct TEntry {
    QString Tag;
    TSave Save;
    TLoad Load;
    TLoadChild LoadChild;
    int Slot = -1;  // of Tag among FSlotTags, with LoadChild
    std::function<void(T&, const T&)> Copy;
    std::function<bool(const T&, const T&)> Equal;
  };

  void Add(TEntry Entry) {
    if (Entry.LoadChild) {
      const auto known = std::find(FSlotTags.begin(), FSlotTags.end(), Entry.Tag);
      Entry.Slot = int(known - FSlotTags.begin());
      if (known == FSlotTags.end()) {
        FSlotTags.push_back(Entry.Tag);
        RebuildSlotHash();
      }
    }
    FEntries.push_back(std::move(Entry));
  }

  // Tags are short and differ at their ends ("PanX", "PanY", "Object0"): the length and three
  // characters spread them, at a fraction of the cost of hashing every character.
  static size_t TagHash(const QString& Name) {
    const qsizetype n = Name.size();
    if (n == 0) return 0;
    const char16_t* c = QStringView(Name).utf16();
    return (size_t(n) * 0x9E3779B1u) ^ (size_t(c[0]) * 31 + size_t(c[n - 1]) * 131 + size_t(c[n / 2]) * 7);
  }

  // Open addressing at most half full, so a name that is no tag ends at an empty place soon.
  void RebuildSlotHash() {
    size_t size = 8;
    while (size < 2 * FSlotTags.size()) size *= 2;
    FSlotHash.assign(size, -1);
    for (size_t slot = 0; slot < FSlotTags.size(); ++slot) {
      size_t at = TagHash(FSlotTags[slot]) & (size - 1);
      while (FSlotHash[at] >= 0) at = (at + 1) & (size - 1);
      FSlotHash[at] = int(slot);
    }
  }

  static bool SameTag(const QString& Tag, const QString& Name) {
    return Tag.size() == Name.size() &&
           std::char_traits<char16_t>::compare(QStringView(Tag).utf16(), QStringView(Name).utf16(),
                                               size_t(Name.size())) == 0;
  }

  // The slot of the tag named exactly Name, or -1.
  int SlotOf(const QString& Name) const {
    const size_t mask = FSlotHash.size() - 1;
    for (size_t at = TagHash(Name) & mask; FSlotHash[at] >= 0; at = (at + 1) & mask) {
      const int slot = FSlotHash[at];
      if (SameTag(FSlotTags[size_t(slot)], Name)) return slot;
    }
    return -1;
  }

  // Found[slot]: the first child of Element named exactly FSlotTags[slot], or nullptr.
  void FindChildren(const TElementDocXML* Element, const TElementDocXML** Found) const {
    const size_t tagCount = FSlotTags.size();
    std::fill(Found, Found + tagCount, nullptr);
    if (Element == nullptr || tagCount == 0) return;
    size_t left = tagCount;
    // Our writer puts the tags in the table's order, so the tag after the last one found is
    // tried first; the hash finds any other.
    size_t next = 0;
    for (const auto& child : Element->Elements()) {
      const QString& name = child->Name();
      const int slot = next < tagCount && SameTag(FSlotTags[next], name) ? int(next) : SlotOf(name);
      if (slot < 0) continue;
      next = size_t(slot) + 1;
      if (Found[slot] == nullptr) {
        Found[slot] = child.get();
        if (--left == 0) return;
      }
    }
  }

  std::vector<TEntry> FEntries;
  std::vector<QString> FSlotTags;  // the distinct tags read from a found child
  std::vector<int> FSlotHash;      // slot by the hash of its tag, -1 where none
};
