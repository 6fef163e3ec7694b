/*
 * Parses XML into a tree of notes, writes such a tree back, and stores typed values as attributes
 * on the notes. Loading keeps a stack of open elements and builds under a separate root, which
 * replaces the current tree once the whole input has parsed; a parse failure leaves an empty
 * document instead. Saving walks the tree recursively. The property setters leave out values equal
 * to the default and the getters return the default for a missing attribute, so both sides must
 * pass the same one.
 */
#include "vexengine/VexXml.h"

#include <QBuffer>
#include <QFile>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

#include "foundation/FileUtils.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "platform/core/BoundedRead.h"

namespace vex::xml {

QString BooleanText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// Eight upper-case hex digits, padded with zeros: 0x80 becomes "$00000080".
QString ColorText(TColor32 value) {
  return QLatin1Char('$') + QStringLiteral("%1").arg(value.argb, 8, 16, QLatin1Char('0')).toUpper();
}

// Takes "$" and hex digits or a signed decimal; on failure value is untouched, which lets callers
// preload a default.
bool ColorFromText(const QString& text, TColor32& value) {
  const QString t = text.trimmed();
  bool ok = false;
  int64_t v = 0;
  if (t.startsWith(QLatin1Char('$')))
    v = int64_t(t.mid(1).toULongLong(&ok, 16));
  else
    v = t.toLongLong(&ok, 10);
  if (!ok) return false;
  // Keeps the low 32 bits, so the decimal "-1" becomes 0xFFFFFFFF.
  value = TColor32(uint32_t(uint64_t(v) & 0xFFFFFFFFu));
  return true;
}

QString FloatText(float value) { return FloatToXmlText(double(value)); }

// Parses as double and narrows to float; text that does not parse leaves value as it was.
bool FloatFromText(const QString& text, float& value) {
  double d = 0;
  if (!XmlTextToFloat(text, d)) return false;
  value = float(d);
  return true;
}

// Numbers beyond 32 bits fail too: "2147483648" leaves value unchanged.
bool IntegerFromText(const QString& text, int32_t& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  if (ok) value = v;
  return ok;
}

}  // namespace vex::xml

using namespace vex::xml;
using TNodeKind = TVexXmlNote::TNodeKind;

// ---- TVexXmlNote

TVexXmlNote::TVexXmlNote(const QString& name, TNodeKind kind) : mName(name), mKind(kind) {}

// The pointers are borrowed: the notes still belong to this one and die with it.
std::vector<TVexXmlNote*> TVexXmlNote::Elements() const {
  std::vector<TVexXmlNote*> out;
  for (const auto& n : mNodes)
    if (n->mKind == TNodeKind::nkElement) out.push_back(n.get());
  return out;
}

// Looks at direct children alone, and the first match in document order wins.
TVexXmlNote* TVexXmlNote::FindElement(const QString& name) const {
  for (const auto& n : mNodes)
    if (n->mKind == TNodeKind::nkElement && n->mName == name) return n.get();
  return nullptr;
}

// The parent owns the new note. Each note has its own allocation, so the pointer stays good when
// later siblings make the vector grow.
TVexXmlNote* TVexXmlNote::CreateNote(const QString& name) {
  mNodes.push_back(std::make_unique<TVexXmlNote>(name));
  return mNodes.back().get();
}

TVexXmlNote* TVexXmlNote::AppendNode(TNodeKind kind, const QString& value) {
  mNodes.push_back(std::make_unique<TVexXmlNote>(QString(), kind));
  mNodes.back()->mValue = value;
  return mNodes.back().get();
}

// Joins text and CDATA pieces in order and skips comments and child elements, so "a", a comment
// and "b" give "ab".
QString TVexXmlNote::Text() const {
  QString out;
  for (const auto& n : mNodes)
    if (n->mKind == TNodeKind::nkText || n->mKind == TNodeKind::nkCData) out += n->mValue;
  return out;
}

// Replaces the whole content, child elements included. Empty text adds no node, so the note is
// then saved as an empty element.
void TVexXmlNote::SetText(const QString& text) {
  mNodes.clear();
  if (!text.isEmpty()) AppendNode(TNodeKind::nkText, text);
}

// Null means absent, which differs from an empty value. The pointer leads into the attribute list
// and must not be kept across a change to it.
const QString* TVexXmlNote::Attribute(QStringView name) const {
  for (const auto& a : mAttributes)
    if (a.first.size() == name.size() && QStringView(a.first) == name) return &a.second;
  return nullptr;
}

// Overwriting in place keeps names unique, as XML requires, and the attributes in their order.
void TVexXmlNote::SetAttribute(const QString& name, const QString& value) {
  for (auto& a : mAttributes) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  mAttributes.emplace_back(name, value);
}

namespace {
QString Sub(const QString& name, const char* part) { return name + QLatin1Char('.') + QLatin1String(part); }

// A component's attribute name ("Location.X1") built on the stack: documents are read a
// component at a time, and each would otherwise cost an allocation.
class SubName {
 public:
  SubName(const QString& name, const char* part) {
    for (const QChar c : name) mText.append(c.unicode());
    mText.append(u'.');
    for (; *part; ++part) mText.append(char16_t(*part));
  }
  // The view points into this object; the getters use it within the same full expression, while
  // the temporary is still alive.
  QStringView View() const { return QStringView(mText.constData(), mText.size()); }

 private:
  // Up to 48 characters stay on the stack; a longer name moves to the heap and still works.
  QVarLengthArray<char16_t, 48> mText;
};

// A missing attribute and an unreadable one both end as def, because the parser writes v on
// success alone.
int32_t ReadInteger(const QString* text, int32_t def) {
  int32_t v = def;
  if (text) IntegerFromText(*text, v);
  return v;
}

float ReadFloat(const QString* text, float def) {
  float v = def;
  if (text) FloatFromText(*text, v);
  return v;
}
}  // namespace

// An attribute that is present but empty returns the empty string, not Def.
QString TVexXmlNote::GetProperty(const QString& Name, const QString& Def) const {
  const QString* a = Attribute(Name);
  return a ? *a : Def;
}

bool TVexXmlNote::GetProperty(const QString& Name, bool Def) const {
  const QString* a = Attribute(Name);
  return a ? XmlTextToBoolean(*a, Def) : Def;
}

int32_t TVexXmlNote::GetProperty(const QString& Name, int32_t Def) const { return ReadInteger(Attribute(Name), Def); }

TColor32 TVexXmlNote::GetProperty(const QString& Name, TColor32 Def) const {
  const QString* a = Attribute(Name);
  TColor32 v = Def;
  if (a) ColorFromText(*a, v);
  return v;
}

float TVexXmlNote::GetProperty(const QString& Name, float Def) const { return ReadFloat(Attribute(Name), Def); }

// Each component falls back by itself: with just X stored as 5 and Def (1, 2), the result is (5,
// 2).
TPoint TVexXmlNote::GetProperty(const QString& Name, TPoint Def) const {
  return TPoint{ReadInteger(Attribute(SubName(Name, "X").View()), Def.X),
                ReadInteger(Attribute(SubName(Name, "Y").View()), Def.Y)};
}

TFloatPoint TVexXmlNote::GetProperty(const QString& Name, TFloatPoint Def) const {
  return TFloatPoint{ReadFloat(Attribute(SubName(Name, "X").View()), Def.X),
                     ReadFloat(Attribute(SubName(Name, "Y").View()), Def.Y)};
}

TRect TVexXmlNote::GetProperty(const QString& Name, const TRect& Def) const {
  return TRect(ReadInteger(Attribute(SubName(Name, "X1").View()), Def.Left),
               ReadInteger(Attribute(SubName(Name, "Y1").View()), Def.Top),
               ReadInteger(Attribute(SubName(Name, "X2").View()), Def.Right),
               ReadInteger(Attribute(SubName(Name, "Y2").View()), Def.Bottom));
}

TFloatRect TVexXmlNote::GetProperty(const QString& Name, const TFloatRect& Def) const {
  return TFloatRect{ReadFloat(Attribute(SubName(Name, "X1").View()), Def.Left),
                    ReadFloat(Attribute(SubName(Name, "Y1").View()), Def.Top),
                    ReadFloat(Attribute(SubName(Name, "X2").View()), Def.Right),
                    ReadFloat(Attribute(SubName(Name, "Y2").View()), Def.Bottom)};
}

void TVexXmlNote::SetProperty(const QString& Name, const QString& Value, const QString& Def) {
  if (Value != Def) SetAttribute(Name, Value);
}

void TVexXmlNote::SetProperty(const QString& Name, bool Value, bool Def) {
  if (Value != Def) SetAttribute(Name, BooleanText(Value));
}

void TVexXmlNote::SetProperty(const QString& Name, int32_t Value, int32_t Def) {
  if (Value != Def) SetAttribute(Name, QString::number(Value));
}

void TVexXmlNote::SetProperty(const QString& Name, TColor32 Value, TColor32 Def) {
  if (Value != Def) SetAttribute(Name, ColorText(Value));
}

// NaN compares unequal even to itself, so the equality test alone would let it through.
void TVexXmlNote::SetProperty(const QString& Name, float Value, float Def) {
  // Equal values, and NaN, are not written.
  if (Value == Def || std::isnan(Value)) return;
  SetAttribute(Name, FloatText(Value));
}

// Components are compared one at a time, so a point differing in X alone writes one attribute; the
// getter fills in the other from its default.
void TVexXmlNote::SetProperty(const QString& Name, TPoint Value, TPoint Def) {
  SetProperty(Sub(Name, "X"), Value.X, Def.X);
  SetProperty(Sub(Name, "Y"), Value.Y, Def.Y);
}

void TVexXmlNote::SetProperty(const QString& Name, TFloatPoint Value, TFloatPoint Def) {
  SetProperty(Sub(Name, "X"), Value.X, Def.X);
  SetProperty(Sub(Name, "Y"), Value.Y, Def.Y);
}

void TVexXmlNote::SetProperty(const QString& Name, const TRect& Value, const TRect& Def) {
  SetProperty(Sub(Name, "X1"), Value.Left, Def.Left);
  SetProperty(Sub(Name, "Y1"), Value.Top, Def.Top);
  SetProperty(Sub(Name, "X2"), Value.Right, Def.Right);
  SetProperty(Sub(Name, "Y2"), Value.Bottom, Def.Bottom);
}

void TVexXmlNote::SetProperty(const QString& Name, const TFloatRect& Value, const TFloatRect& Def) {
  SetProperty(Sub(Name, "X1"), Value.Left, Def.Left);
  SetProperty(Sub(Name, "Y1"), Value.Top, Def.Top);
  SetProperty(Sub(Name, "X2"), Value.Right, Def.Right);
  SetProperty(Sub(Name, "Y2"), Value.Bottom, Def.Bottom);
}

// ---- TVexXml

TVexXml::TVexXml() : mRoot(std::make_unique<TVexXmlNote>()) {}

namespace {

// Exactly the four characters XML counts as white space; a no-break space, for instance, is
// content and is kept.
bool IsBlank(QStringView s) {
  for (QChar c : s)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

}  // namespace

// Without an element child, blanks are the element's real text, so a value of a single space
// survives. Blank CDATA is kept as well.
void TVexXmlNote::DropIndentation() {
  bool hasElement = false;
  for (const auto& n : mNodes) hasElement |= n->Kind() == TNodeKind::nkElement;
  if (!hasElement) return;
  std::erase_if(mNodes, [](const auto& n) { return n->Kind() == TNodeKind::nkText && IsBlank(n->Value()); });
}

namespace {
// Element and attribute names repeat through a document: one shared copy of each.
class TNameCache {
 public:
  // A QString copy shares its data, so repeated names cost no new allocation. After 64 names
  // further ones are returned without being stored, which bounds the linear search.
  QString Get(QStringView name) {
    for (const QString& n : mNames)
      if (n == name) return n;
    if (mNames.size() < 64) mNames.push_back(name.toString());
    return name.toString();
  }

 private:
  std::vector<QString> mNames;
};
}  // namespace

bool TVexXml::LoadFromBytes(const QByteArray& bytes) {
  auto root = std::make_unique<TVexXmlNote>();
  TNameCache names;
  QXmlStreamReader reader(bytes);
  // With namespaces off, a prefix that was not declared is no error.
  reader.setNamespaceProcessing(false);
  // Open elements, innermost last; their collected nodes are moved in when they close.
  std::vector<TVexXmlNote*> open;
  bool haveRoot = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    switch (token) {
      case QXmlStreamReader::StartDocument:
        if (!reader.documentEncoding().isEmpty()) mEncoding = reader.documentEncoding().toString();
        break;
      case QXmlStreamReader::StartElement: {
        // The size is taken before this element is pushed, so kMaxDepth nested levels are accepted
        // and the next one fails. The limit also bounds the recursion in WriteNode and in
        // destroying the tree.
        if (int(open.size()) >= kMaxDepth) {
          *this = TVexXml();
          return false;
        }
        TVexXmlNote* note = nullptr;
        if (open.empty()) {
          if (haveRoot) break;
          haveRoot = true;
          note = root.get();
          note->SetName(names.Get(reader.name()));
        } else {
          note = open.back()->CreateNote(names.Get(reader.name()));
        }
        // The reader refuses repeated attributes, so they go in as they come.
        const QXmlStreamAttributes attributes = reader.attributes();
        note->mAttributes.reserve(size_t(attributes.size()));
        for (const QXmlStreamAttribute& a : attributes)
          note->mAttributes.emplace_back(names.Get(a.qualifiedName()), a.value().toString());
        open.push_back(note);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) {
          open.back()->DropIndentation();
          open.pop_back();
        }
        break;
      case QXmlStreamReader::Characters:
        if (open.empty()) break;
        // Blanks after an element child are indentation (what comes before the first child is
        // dropped when the element closes).
        if (reader.isWhitespace() && !open.back()->mNodes.empty() &&
            open.back()->mNodes.back()->Kind() == TNodeKind::nkElement)
          break;
        // CDATA keeps its own kind so that saving writes it as CDATA again.
        open.back()->AppendNode(reader.isCDATA() ? TNodeKind::nkCData : TNodeKind::nkText, reader.text().toString());
        break;
      case QXmlStreamReader::Comment:
        if (!open.empty()) open.back()->AppendNode(TNodeKind::nkComment, reader.text().toString());
        break;
      default:
        break;
    }
  }
  // The loop also ends on a parse error, so cut-off input is told from a finished document here.
  if (reader.hasError() || !haveRoot) {
    *this = TVexXml();
    return false;
  }
  // Pointers to notes of the former tree become invalid at this point.
  mRoot = std::move(root);
  return true;
}

bool TVexXml::LoadFromFile(const QString& fileName) {
  // A document file is read only when it is a regular file of bounded size.
  const TBoundedRead read = ReadRegularFile(fileName, kXmlFileLimit);
  // A failed read stops before parsing and leaves the current tree alone, unlike a failed parse,
  // which clears it.
  return read.Result == TReadResult::Ok && LoadFromBytes(read.Bytes);
}

namespace {
void WriteNode(QXmlStreamWriter& w, const TVexXmlNote& note) {
  switch (note.Kind()) {
    case TNodeKind::nkText: {
      // A CR would come back as LF (XML folds line ends), so it travels as a reference.
      const QStringList parts = note.Value().split(QLatin1Char('\r'));
      // One reference goes between each two parts: "a\rb" is written as a, the reference, b. Empty
      // parts come from a CR at either end or next to another.
      for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) w.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty()) w.writeCharacters(parts[i]);
      }
      return;
    }
    case TNodeKind::nkCData:
      w.writeCDATA(note.Value());
      return;
    case TNodeKind::nkComment:
      w.writeComment(note.Value());
      return;
    case TNodeKind::nkElement:
      break;
  }
  if (note.Nodes().empty())
    w.writeEmptyElement(note.Name());
  else
    w.writeStartElement(note.Name());
  // Attributes must come before any child, while the start tag is still open in the writer.
  for (const auto& [name, value] : note.Attributes()) w.writeAttribute(name, value);
  for (const auto& child : note.Nodes()) WriteNode(w, *child);
  // An empty element closes itself; a further end call here would close its parent.
  if (!note.Nodes().empty()) w.writeEndElement();
}
}  // namespace

QByteArray TVexXml::SaveToBytes() const {
  // Our own prolog: the writer's would name the encoding "UTF-8".
  const QByteArray prolog = "<?xml version=\"1.0\" encoding=\"" + mEncoding.toUtf8() + "\"?>\n";
  QByteArray body;
  QBuffer buffer(&body);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter w(&buffer);
  // The line breaks and indentation added here are what loading drops again as blank text.
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  WriteNode(w, *mRoot);
  w.writeEndDocument();
  buffer.close();
  // The writer's own line breaks around the root vary; one newline ends the document.
  qsizetype start = 0, end = body.size();
  while (start < end && body[start] == '\n') ++start;
  while (end > start && body[end - 1] == '\n') --end;
  return prolog + body.mid(start, end - start) + '\n';
}

bool TVexXml::SaveToFile(const QString& fileName) const { return WriteFileAtomically(fileName, SaveToBytes()); }
