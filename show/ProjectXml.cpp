/*
 * Turns the text of child elements into typed values and back, for field tables that describe how
 * an object is stored. A reading finds the child by name, hands it to a converter, and falls back
 * on the caller's default when the child is absent or its text does not convert. The codecs in
 * showxml wrap these converters so that one table entry covers loading, saving and reading a child
 * already found. Most codecs ignore the context; the path codecs use its folder, and the media
 * codec also looks at its mode when writing.
 */
#include "show/ProjectXml.h"

#include <QFile>
#include <QFileInfo>
#include "foundation/Helpers.h"

#include "foundation/ProjectFile.h"
#include "platform/core/AppPaths.h"
#include "show/TemplateFiles.h"

namespace {

// ASCII blanks only: a number text is never read through a locale or another digit set.
QStringView TrimAscii(QStringView s) {
  auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s.isEmpty() && blank(s.front())) s = s.mid(1);
  while (!s.isEmpty() && blank(s.back())) s.chop(1);
  return s;
}

// Accepts an optional sign and then decimal digits only, so "12a", "1.5" and a lone "-" fail. On
// failure value is left untouched, which callers may rely on.
bool ParseInt(QStringView text, int64_t& value) {
  text = TrimAscii(text);
  if (text.isEmpty()) return false;
  bool negative = false;
  qsizetype i = 0;
  if (text[0] == u'-' || text[0] == u'+') {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i >= text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    // Tested before multiplying, so v never passes 2^63. With v = 922337203685477580 the digit 8
    // is still taken, giving exactly 2^63, while 9 is refused.
    if (v > (uint64_t(INT64_MAX) + 1 - (c - u'0')) / 10) return false;
    v = v * 10 + uint64_t(c - u'0');
  }
  // The magnitude 2^63 exists only as a negative number.
  if (!negative && v > uint64_t(INT64_MAX)) return false;
  // Negated while unsigned, because 2^63 has no positive int64_t to negate; the conversion then
  // yields INT64_MIN.
  value = negative ? int64_t(0 - v) : int64_t(v);
  return true;
}

}  // namespace

// A null Element gives null, so lookups can be chained without a test at each step. The result
// points into the tree and must not be deleted or kept beyond it.
TElementDocXML* FindChildElement(const TElementDocXML* Element, const QString& Name) {
  if (Element == nullptr) return nullptr;
  for (const auto& child : Element->Elements())
    if (child->Name() == Name) return child.get();
  return nullptr;
}

// Only a missing child brings the default; a child that is present but empty gives an empty
// string.
QString StringOfChild(const TElementDocXML* Child, const QString& Default) {
  return Child != nullptr ? Child->Text() : Default;
}

// The number is tried first: "-1" and "2" are true, "0" is false. Only a text that is no number is
// compared with the two words, and anything else, such as "yes", gives the default.
bool BoolOfChild(const TElementDocXML* Child, bool Default) {
  if (Child == nullptr) return Default;
  int64_t v = 0;
  if (ParseInt(Child->Text(), v)) return v != 0;
  const QStringView word = TrimAscii(Child->Text());
  if (SameTextAscii(word, u"True")) return true;
  if (SameTextAscii(word, u"False")) return false;
  return Default;
}

int64_t IntOfChild(const TElementDocXML* Child, int64_t Default) {
  int64_t v = Default;
  if (Child == nullptr || !ParseInt(Child->Text(), v)) return Default;
  return v;
}

// The finite test keeps infinities and NaN out of the model even if the conversion accepts them.
double FloatOfChild(const TElementDocXML* Child, double Default) {
  double v = Default;
  if (Child == nullptr || !XmlTextToFloat(TrimAscii(Child->Text()), v) || !std::isfinite(v)) return Default;
  return v;
}

// The range is tested on the 64-bit value before narrowing; otherwise 4294967297 would wrap to 1
// and pass as valid. Default itself is not checked against Lo and Hi.
int32_t IntInOfChild(const TElementDocXML* Child, int32_t Lo, int32_t Hi, int32_t Default) {
  const int64_t v = IntOfChild(Child, Default);
  return v < Lo || v > Hi ? Default : int32_t(v);
}

QString ReadStringElement(const TElementDocXML* Element, const QString& Name, const QString& Default) {
  return StringOfChild(FindChildElement(Element, Name), Default);
}

bool ReadBoolElement(const TElementDocXML* Element, const QString& Name, bool Default) {
  return BoolOfChild(FindChildElement(Element, Name), Default);
}

int64_t ReadIntElement(const TElementDocXML* Element, const QString& Name, int32_t Default) {
  return IntOfChild(FindChildElement(Element, Name), Default);
}

double ReadFloatElement(const TElementDocXML* Element, const QString& Name, double Default) {
  return FloatOfChild(FindChildElement(Element, Name), Default);
}

QString BoolText(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }

void WriteElement(TElementDocXML* Parent, const QString& Name, const QString& Text) {
  if (Parent != nullptr) Parent->AddElement(Name)->SetText(Text);
}

namespace showxml {

namespace {
// Read from the child the caller found; the element form finds it first.
template <class V, class R, class W>
TFieldCodec<V, TXmlContext> Make(R read, W write) {
  // One read function serves both ways of loading: a name that is not found reaches it as a null
  // child, so the default is chosen in a single place. The lambdas hold their own copies of read
  // and write, as the codec outlives this call.
  return {[read](TProjectFile&, const TElementDocXML* e, const QString& tag, const V& def, TXmlContext& ctx) {
            return read(FindChildElement(e, tag), def, ctx);
          },
          [write](TProjectFile&, TElementDocXML* e, const QString& tag, const V& v, const TXmlContext&) {
            WriteElement(e, tag, write(v));
          },
          [read](const TElementDocXML* child, const V& def, TXmlContext& ctx) { return read(child, def, ctx); }};
}
}  // namespace

TFieldCodec<int32_t, TXmlContext> Int() {
  return Make<int32_t>([](const TElementDocXML* c, int32_t def, TXmlContext&) { return int32_t(IntOfChild(c, def)); },
                       [](int32_t v) { return QString::number(v); });
}

TFieldCodec<int32_t, TXmlContext> IntIn(int32_t Lo, int32_t Hi) {
  return Make<int32_t>(
      [Lo, Hi](const TElementDocXML* c, int32_t def, TXmlContext&) { return IntInOfChild(c, Lo, Hi, def); },
      [](int32_t v) { return QString::number(v); });
}

TFieldCodec<int64_t, TXmlContext> Int64() {
  return Make<int64_t>([](const TElementDocXML* c, int64_t def, TXmlContext&) { return IntOfChild(c, def); },
                       [](int64_t v) { return QString::number(v); });
}

TFieldCodec<bool, TXmlContext> Bool() {
  return Make<bool>([](const TElementDocXML* c, bool def, TXmlContext&) { return BoolOfChild(c, def); },
                    [](bool v) { return BoolText(v); });
}

TFieldCodec<QString, TXmlContext> Str() {
  return Make<QString>([](const TElementDocXML* c, const QString& def, TXmlContext&) { return StringOfChild(c, def); },
                       [](const QString& v) { return v; });
}

TFieldCodec<QString, TXmlContext> Path() {
  return Make<QString>(
      [](const TElementDocXML* c, const QString& def, TXmlContext& ctx) {
        // The default takes the same route as a stored text, so a relative default is resolved
        // too. An empty path stays empty and does not turn into the folder.
        const QString stored = StringOfChild(c, def);
        return stored.isEmpty() ? stored : ResolveStoredPath(stored, ctx.Folder);
      },
      [](const QString& v) { return v; });
}

TFieldCodec<TColor, TXmlContext> Color() {
  // Only the low 32 bits count, so "-1" and "4294967295" both give 0xFFFFFFFF. The default passes
  // through the same casts and comes back bit for bit.
  return Make<TColor>([](const TElementDocXML* c, TColor def,
                         TXmlContext&) { return TColor(uint32_t(IntOfChild(c, int32_t(def.Value)))); },
                      [](TColor v) { return QString::number(int32_t(v.Value)); });
}

TFieldCodec<TColor32, TXmlContext> Color32() {
  return Make<TColor32>(
      [](const TElementDocXML* c, TColor32 def, TXmlContext&) {
        int64_t v = 0;
        // Parsed as 64 bits because an opaque colour exceeds int32_t: 0xFF000000 is written as
        // 4278190080.
        return c != nullptr && ParseInt(c->Text(), v) ? TColor32(uint32_t(v)) : def;
      },
      [](TColor32 v) { return QString::number(v.argb); });
}

TFieldCodec<float, TXmlContext> Float() {
  return Make<float>([](const TElementDocXML* c, float def, TXmlContext&) { return float(FloatOfChild(c, def)); },
                     [](float v) { return FloatToXmlText(double(v)); });
}

}  // namespace showxml

// Built on the first call and shared by every table walk, so a codec that stored something in it
// would leak state from one object to the next.
TProjectFile& UnusedProjectFile() {
  static TProjectFile unused;
  return unused;
}

namespace showxml {

TFieldCodec<QString, TXmlContext> MediaPath() {
  TFieldCodec<QString, TXmlContext> codec = Path();
  // Only Write is replaced; both readers remain those of Path(), so a bare name written here is
  // resolved against the reader's folder on loading.
  codec.Write = [](TProjectFile&, TElementDocXML* e, const QString& tag, const QString& v, const TXmlContext& ctx) {
    if (ctx.Mode != smxTemplate) {
      WriteElement(e, tag, v);
      return;
    }
    QString name;
    try {
      // Without a separator the position is -1 and the whole text is the name.
      name = v.mid(LastPathSeparator(v) + 1);
      if (!v.isEmpty() && QFileInfo(ToInternalSeparators(v)).isFile()) {
        // Two pictures of one name (a photo and a background from different folders) must not
        // overwrite each other; the template's own pictures are kept as they are.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // "photo.jpg" is passed on as "photo" and ".jpg"; a name without a dot has an empty
        // extension.
        const QString copied =
            CopyIntoTemplateFolder(v, ctx.Folder, dot < 0 ? name : name.left(dot), dot < 0 ? QString() : name.mid(dot));
        if (!copied.isEmpty()) name = copied;  // a failed copy is not reported
      }
    } catch (...) {
      // Swallowed so that one bad picture does not stop the save; the element is still written
      // below.
      name.clear();
    }
    WriteElement(e, tag, name);
  };
  return codec;
}

}  // namespace showxml
