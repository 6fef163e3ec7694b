#pragma once
// The program's one XML document. An element has a name, one text and an ordered list of
// child elements, nothing else (no attributes, comments or namespaces). The writer makes
// compact markup escaping only "<" and ">"; the reader is a character tokenizer followed by a
// tree builder that reads what the writer makes, indented files and CDATA sections.
//
// This is deliberately not a conforming XML parser: stored files rely on element names such
// as "2Passes", bare "&" in texts and texts that hold "&#60;...&#62;" verbatim.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

class TElementDocXML;
struct TArenaDocXML;

// Lines cut at CR, LF or CR LF, each followed by CR LF, the last one included (an empty text
// has no line; a text ending with a line break gets no extra empty line). One pass, and none
// at all for a text already in that form: a project is one long line.
QString NormalizeLineBreaks(QString text);
// A document file's bytes as text: decoded as the byte-order mark or the content says, lines
// normalised as above.
QString DocumentText(QByteArray Bytes);
// The text of a document file in UTF-16LE with its byte-order mark, where its bytes lie (line
// breaks not yet normalised): false for any other form, which only DocumentText reads.
bool DocumentTextView(const QByteArray& Bytes, QStringView& Text);

// The largest XML file read whole: a project of 16,000 slides is 43 MiB.
inline constexpr int64_t kXmlFileLimit = int64_t(256) << 20;
// Templates, presets and other small documents: one slide's template is a few KiB.
inline constexpr int64_t kSmallXmlFileLimit = int64_t(16) << 20;

// Storage of child lists: the lists the reader makes come from their document's arena and go
// with it, all others from the heap; one deallocation serves both.
struct TListStorageDocXML {
  static void* Allocate(std::size_t Bytes);
  static void Free(void* Ptr) noexcept;
};
template <class T>
struct TListAllocatorDocXML {
  using value_type = T;
  TListAllocatorDocXML() = default;
  template <class U>
  TListAllocatorDocXML(const TListAllocatorDocXML<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TListStorageDocXML::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { TListStorageDocXML::Free(p); }
  friend bool operator==(const TListAllocatorDocXML&, const TListAllocatorDocXML&) { return true; }
};
// An element's children, owned.
using TElementListDocXML =
    std::vector<std::unique_ptr<TElementDocXML>, TListAllocatorDocXML<std::unique_ptr<TElementDocXML>>>;

// A list of elements that stay owned by their tree (the result of ElementsByName).
using TBlockDocXML = std::vector<TElementDocXML*>;

// One element: owns its children, which are freed with it.
class TElementDocXML {
 public:
  TElementDocXML() = default;
  explicit TElementDocXML(QString name) noexcept : FName(std::move(name)) {}
  ~TElementDocXML();
  TElementDocXML(const TElementDocXML&) = delete;
  TElementDocXML& operator=(const TElementDocXML&) = delete;

  const QString& Name() const { return FName; }
  void SetName(const QString& value) {
    NoteEdit();
    FName = value;
  }
  const QString& Text() const { return FText; }
  void SetText(const QString& value) {
    NoteEdit();
    FText = value;
  }
  void SetText(QString&& value) {
    NoteEdit();
    FText = std::move(value);
  }

  // The children in document order (owned).
  const TElementListDocXML& Elements() const { return FElements; }
  int Count() const { return static_cast<int>(FElements.size()); }
  // Child at Index, or nullptr when out of range.
  TElementDocXML* Element(int Index) const;
  // The first child, or nullptr.
  TElementDocXML* FirstChild() const { return FElements.empty() ? nullptr : FElements.front().get(); }

  // Appends a new child with an empty text and returns it; this element owns it.
  TElementDocXML* AddElement(const QString& ElementName);
  TElementDocXML* AddElement(QString&& ElementName);
  // The direct children whose name equals ElementName exactly (letter case counts).
  TBlockDocXML ElementsByName(const QString& ElementName) const;
  // Frees every child with its subtree; Name and Text stay.
  void Clear();
  // Frees child Index with its subtree; false (and nothing changed) when out of range.
  bool Delete(int Index);

  // Elements the reader makes come from their document's arena, which frees them all at once
  // with the document; delete tells the two kinds apart, so every element is freed alike.
  static void* operator new(std::size_t Size);
  static void* operator new(std::size_t Size, TArenaDocXML& Arena);
  static void operator delete(void* Ptr) noexcept;
  static void operator delete(void* Ptr, TArenaDocXML& Arena) noexcept;

 private:
  friend class TSimploXML;     // the reader hands each element its finished child list
  friend struct TArenaDocXML;  // frees the reader's elements in storage order

  // Counts changes to any element's name, text or children after it was made, so that a parsed
  // document that none touched can be freed by counts instead of element by element.
  static void NoteEdit() noexcept;

  bool FAddedChildren = false;  // AddElement was called: not every child need be the reader's
  QString FText;
  QString FName;
  TElementListDocXML FElements;
};

// One token of the reader: the inside of a tag, or the text between two tags.
struct TTagRecord {
  bool IsTag = false;
  QString Text;
};
using TTagList = std::vector<TTagRecord>;

// Cuts XML text into tokens: whitespace-only texts and "?xml" declarations dropped, CDATA
// merged into the surrounding text, "&lt;" and "&gt;" decoded. Text after the last tag and an
// unclosed tag yield no token. False only when memory runs out.
bool TokenizeXML(QStringView Text, TTagList& Tags);

class TSimploXML {
 public:
  TSimploXML();
  ~TSimploXML();
  TSimploXML(const TSimploXML&) = delete;
  TSimploXML& operator=(const TSimploXML&) = delete;

  // The document as XML text: the declaration and the root, no whitespace added; empty
  // without a root.
  QString AsString() const;
  // Writes AsString as UTF-16LE with a byte-order mark, every line ended by CR LF. The file is
  // replaced only when completely written. False on any failure.
  bool SaveAsFile(const QString& FileName) const;
  // Reads a file in any byte-order mark (UTF-8 or the ANSI code page without one) and parses
  // it. A missing or unreadable file, one that is not a regular file or is larger than
  // MaxBytes clears the document, calls OnXMLError, returns false.
  bool LoadFromFile(const QString& FileName, int64_t MaxBytes = kXmlFileLimit);
  // Replaces the document by the one parsed from XMLText. Empty text fails (cleared,
  // OnXMLError, false); text without any tag gives an empty document and true. XMLText may be
  // a text of this very document (an element's Text): it is kept alive while parsing.
  bool LoadFromString(const QString& XMLText);
  // A document file's bytes read as LoadFromFile reads them: the same as
  // LoadFromString(DocumentText(Bytes)).
  bool LoadFromBytes(const QByteArray& Bytes);

  // Frees every element; Root becomes nullptr.
  void Clear();
  // Clear, then one element named RootName as the root.
  TElementDocXML* CreateRoot(const QString& RootName);
  TElementDocXML* Root() const { return FDoc->FirstChild(); }
  // The last load read the root's closing tag. A document cut short still gives the elements
  // before the cut, so a reader that must not take a part for the whole asks this.
  bool Complete() const { return FComplete; }

  // Called with the document after every failed load.
  std::function<void(TSimploXML* Sender)> OnXMLError;
  // Called during a load as each child of the root ends at its closing tag, with the root and
  // that child (its subtree whole), so a reader can take it while it is fresh in the cache.
  // False ends the load there as if the text stopped: the document is then not Complete.
  std::function<bool(const TElementDocXML& Root, const TElementDocXML& Child)> OnRootChildEnd;

 private:
  void Fail();
  // FileLineBreaks: CR, LF and CR LF are all read as CR LF, as in a file's text.
  bool Parse(QStringView Text, bool FileLineBreaks);

  std::unique_ptr<TElementDocXML> FDoc;  // hidden document element, empty name
  std::unique_ptr<TArenaDocXML> FArena;  // the elements the last load made
  bool FComplete = false;
};
