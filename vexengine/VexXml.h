#pragma once
// The engine's XML: elements with ordered attributes, text, CDATA and comment nodes, read and
// written as UTF-8. Each engine object is one element named after its class, its properties
// attributes written only when they differ from their defaults. The rest of the program's XML
// goes through TSimploXML; this one is the engine's own.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Types.h"

class TVexXmlNote {
 public:
  enum class TNodeKind { nkElement, nkText, nkCData, nkComment };

  explicit TVexXmlNote(const QString& name = QString(), TNodeKind kind = TNodeKind::nkElement);

  TNodeKind Kind() const { return mKind; }
  const QString& Name() const { return mName; }
  void SetName(const QString& name) { mName = name; }
  // For text, CDATA and comment nodes: their content.
  const QString& Value() const { return mValue; }
  void SetValue(const QString& value) { mValue = value; }

  // Every child node in order; element children alone.
  const std::vector<std::unique_ptr<TVexXmlNote>>& Nodes() const { return mNodes; }
  std::vector<TVexXmlNote*> Elements() const;
  // The first element child of exactly that name; nullptr when none.
  TVexXmlNote* FindElement(const QString& name) const;
  // Appends a new element child and returns it.
  TVexXmlNote* CreateNote(const QString& name);
  TVexXmlNote* AppendNode(TNodeKind kind, const QString& value);
  void ClearNodes() { mNodes.clear(); }
  // Drops blank text nodes of an element that has element children: they are indentation.
  void DropIndentation();

  // The element's text: its text and CDATA nodes joined; setting it replaces every node.
  QString Text() const;
  void SetText(const QString& text);

  // Attributes in the order first written; setting one again replaces its value in place.
  const std::vector<std::pair<QString, QString>>& Attributes() const { return mAttributes; }
  const QString* Attribute(QStringView name) const;
  const QString* Attribute(const QString& name) const { return Attribute(QStringView(name)); }
  void SetAttribute(const QString& name, const QString& value);

  // Typed attributes: stored only when the value differs from its default (each component of a
  // point or rectangle on its own); a missing or unreadable attribute reads as the default.
  QString GetProperty(const QString& Name, const QString& Def) const;
  QString GetProperty(const QString& Name, const char* Def) const { return GetProperty(Name, QString::fromUtf8(Def)); }
  bool GetProperty(const QString& Name, bool Def) const;
  int32_t GetProperty(const QString& Name, int32_t Def) const;
  TColor32 GetProperty(const QString& Name, TColor32 Def) const;
  float GetProperty(const QString& Name, float Def) const;
  TPoint GetProperty(const QString& Name, TPoint Def) const;
  TFloatPoint GetProperty(const QString& Name, TFloatPoint Def) const;
  TRect GetProperty(const QString& Name, const TRect& Def) const;
  TFloatRect GetProperty(const QString& Name, const TFloatRect& Def) const;

  void SetProperty(const QString& Name, const QString& Value, const QString& Def);
  void SetProperty(const QString& Name, bool Value, bool Def);
  void SetProperty(const QString& Name, int32_t Value, int32_t Def);
  void SetProperty(const QString& Name, TColor32 Value, TColor32 Def);
  void SetProperty(const QString& Name, float Value, float Def);
  void SetProperty(const QString& Name, TPoint Value, TPoint Def);
  void SetProperty(const QString& Name, TFloatPoint Value, TFloatPoint Def);
  void SetProperty(const QString& Name, const TRect& Value, const TRect& Def);
  void SetProperty(const QString& Name, const TFloatRect& Value, const TFloatRect& Def);

 private:
  friend class TVexXml;
  QString mName;
  TNodeKind mKind;
  QString mValue;
  std::vector<std::unique_ptr<TVexXmlNote>> mNodes;
  std::vector<std::pair<QString, QString>> mAttributes;
};

// One document: a prolog and a root element, which always exists.
class TVexXml {
 public:
  // Deeper documents are refused: the reader does not recurse, and neither may what reads
  // the elements afterwards.
  static constexpr int kMaxDepth = 256;

  TVexXml();
  TVexXmlNote* Root() const { return mRoot.get(); }
  // The prolog's encoding name; written as given ("utf-8"), the bytes are always UTF-8.
  const QString& Encoding() const { return mEncoding; }
  void SetEncoding(const QString& encoding) { mEncoding = encoding; }

  // Parses a document; the encoding comes from a byte-order mark or the prolog. On failure the
  // document is left empty (a root without name) and false comes back.
  bool LoadFromBytes(const QByteArray& bytes);
  bool LoadFromFile(const QString& fileName);
  // The prolog, then the root, two-space indented; no byte-order mark.
  QByteArray SaveToBytes() const;
  // Through a temporary file renamed over the target, so a failure leaves the old file.
  bool SaveToFile(const QString& fileName) const;

 private:
  std::unique_ptr<TVexXmlNote> mRoot;
  QString mEncoding = QStringLiteral("utf-8");
};

// Attribute value forms: Booleans "-1"/"0", colours "$" and eight upper-case hex digits,
// floats from the widened value with 15 significant digits and ".".
namespace vex::xml {
QString BooleanText(bool value);
QString ColorText(TColor32 value);
bool ColorFromText(const QString& text, TColor32& value);
QString FloatText(float value);
bool FloatFromText(const QString& text, float& value);
bool IntegerFromText(const QString& text, int32_t& value);
}  // namespace vex::xml
