#pragma once
// Reading and writing the values of the project text. Every value is the text of a child
// element, looked up by its exact name (letter case counts; the first of several counts).
// Numbers are decimal, trimmed of ASCII blanks; Booleans are written "-1"/"0" and read as any
// number (not 0 = true) or "True"/"False" in any case. A value that is missing or does not
// convert takes the read default.

#include <QString>

#include <cstdint>

#include "foundation/FieldTable.h"
#include "foundation/Xml.h"
#include "show/ShowTypes.h"

TElementDocXML* FindChildElement(const TElementDocXML* Element, const QString& Name);
QString ReadStringElement(const TElementDocXML* Element, const QString& Name, const QString& Default);
bool ReadBoolElement(const TElementDocXML* Element, const QString& Name, bool Default);
int64_t ReadIntElement(const TElementDocXML* Element, const QString& Name, int32_t Default);
double ReadFloatElement(const TElementDocXML* Element, const QString& Name, double Default);
// The same readings of a child already found (nullptr: none).
QString StringOfChild(const TElementDocXML* Child, const QString& Default);
bool BoolOfChild(const TElementDocXML* Child, bool Default);
int64_t IntOfChild(const TElementDocXML* Child, int64_t Default);
double FloatOfChild(const TElementDocXML* Child, double Default);
// Outside Lo .. Hi the default.
int32_t IntInOfChild(const TElementDocXML* Child, int32_t Lo, int32_t Hi, int32_t Default);

// The value texts the writers use.
QString BoolText(bool Value);
void WriteElement(TElementDocXML* Parent, const QString& Name, const QString& Text);

// What every codec of the project text sees: the reader's base folder (resolved paths) or the
// writer's template folder, and the mode.
struct TXmlContext {
  QString Folder;
  TShowModeXML Mode = smxFileProject;
  // A slide's draw for a missing or unknown transition, made beforehand (-1: drawn on reading).
  int DrawnTransition = -1;
};

template <class T>
using TShowFieldTable = TFieldTable<T, TXmlContext>;

// Codecs of the project text's value forms.
namespace showxml {
TFieldCodec<int32_t, TXmlContext> Int();
// Outside Lo .. Hi the read default.
TFieldCodec<int32_t, TXmlContext> IntIn(int32_t Lo, int32_t Hi);
TFieldCodec<int64_t, TXmlContext> Int64();
TFieldCodec<bool, TXmlContext> Bool();
TFieldCodec<QString, TXmlContext> Str();
// A path passed through ResolveStoredPath with the reader's folder.
TFieldCodec<QString, TXmlContext> Path();
// TColor as signed 32-bit decimal, TColor32 as unsigned.
TFieldCodec<TColor, TXmlContext> Color();
TFieldCodec<TColor32, TXmlContext> Color32();
// A float written with "." (whole values without a separator), read with "." or ",".
TFieldCodec<float, TXmlContext> Float();
// An enumeration by its position; a stored number outside 0 .. Count-1 takes the default.
template <class E>
TFieldCodec<E, TXmlContext> Enum(int Count) {
  const auto base = IntIn(0, Count - 1);
  return {[read = base.Read](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const E& def,
                             TXmlContext& ctx) { return E(read(pf, e, tag, int32_t(def), ctx)); },
          [write = base.Write](TProjectFile& pf, TElementDocXML* e, const QString& tag, const E& v,
                               const TXmlContext& ctx) { write(pf, e, tag, int32_t(v), ctx); },
          [read = base.ReadChild](const TElementDocXML* child, const E& def, TXmlContext& ctx) {
            return E(read(child, int32_t(def), ctx));
          }};
}
}  // namespace showxml

// The table walks of the project text. Its codecs never touch the TProjectFile the tables
// hand around; this one stands in for it.
TProjectFile& UnusedProjectFile();

template <class T>
void SaveFields(const TShowFieldTable<T>& Table, const T& Object, TElementDocXML* Element, const QString& Folder,
                TShowModeXML Mode) {
  Table.Save(Object, UnusedProjectFile(), Element, TXmlContext{Folder, Mode});
}

template <class T>
void LoadFields(const TShowFieldTable<T>& Table, T& Object, const TElementDocXML* Element, const QString& Folder,
                TShowModeXML Mode) {
  TXmlContext context{Folder, Mode};
  Table.Load(Object, UnusedProjectFile(), Element, context);
}

namespace showxml {
// "Type" holding the object's kind: written, never read.
template <class T>
TShowFieldTable<T> TypeFirst() {
  return TShowFieldTable<T>().Computed(
      "Type",
      [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
        WriteElement(e, tag, QString::number(o.ObjectType()));
      },
      nullptr);
}
// A picture file of a slide object: in template mode copied into the writer's folder under its
// own name and written by that name alone (an empty text when the copy step fails); read as
// a resolved path.
TFieldCodec<QString, TXmlContext> MediaPath();
}  // namespace showxml
