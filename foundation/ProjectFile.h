#pragma once
// Typed values kept as child elements of an XML element: each value is one child whose name
// is the key and whose text is the value in a fixed text form. Readers find their keys
// ignoring the case of A to Z; GetElementXML (group look-up) compares names exactly.
//
// Text forms: integers decimal; doubles with 15 significant digits and "." (read with "." or
// ","); Booleans "-1"/"0" (read: any number, 0 = false, or "True"/"False" in any case); dates
// "d.m.yyyy h:n:s" without leading zeros (the date part is read back).
//
// Container mode keeps the document together with embedded file bodies in one file:
// embedded-file records, then the XML text as a counted stream string, then its 64-bit
// offset as the last 8 bytes.

#include "foundation/Xml.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>

enum TProjectFileState { pfsClosed, pfsOpen };

class TProjectFile {
 public:
  TProjectFile();
  ~TProjectFile();
  TProjectFile(const TProjectFile&) = delete;
  TProjectFile& operator=(const TProjectFile&) = delete;

  // The container file. Setting a different name (letter case counts) closes an open one.
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& value);
  TProjectFileState FileState() const { return FFileState; }
  TSimploXML& SimploXML() { return *XML; }
  const TSimploXML& SimploXML() const { return *XML; }

  // With a Root: appends a child ElementName to it. Without: makes ElementName the document
  // root (the document is cleared first).
  TElementDocXML* AddElementXML(const QString& ElementName, TElementDocXML* Root);
  // First direct child of Root (default: the document root) named exactly ElementName;
  // nullptr when none or ElementName is empty.
  TElementDocXML* GetElementXML(const QString& ElementName, TElementDocXML* Root = nullptr) const;
  TElementDocXML* GetRoot() const { return XML->Root(); }
  // A direct child named TagName ignoring the case of A to Z; no element = the root.
  bool TagExists(const TElementDocXML* ElementDocXML, const QString& TagName) const;

  // Writers: each appends one new child TagName to ElementDocXML (which must be given).
  void WriteString(TElementDocXML* ElementDocXML, const QString& TagName, const QString& TagValue);
  void WriteInteger(TElementDocXML* ElementDocXML, const QString& TagName, int64_t TagValue);
  void WriteDouble(TElementDocXML* ElementDocXML, const QString& TagName, double TagValue);
  void WriteBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool TagValue);
  void WriteDateTime(TElementDocXML* ElementDocXML, const QString& TagName, const QDateTime& TagValue);
  // Container mode: a file under the program folder is referred to by its relative path; any
  // other file is embedded at the container's current position. False (nothing written)
  // when the container does not exist, or a file must be embedded and the container is not
  // open for writing.
  bool WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName);

  // Readers: the first direct child of ElementDocXML (nullptr = the document root) named
  // TagName ignoring the case of A to Z; the default when none, or when the text does not
  // convert.
  QString ReadString(const TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue) const;
  int64_t ReadInteger(const TElementDocXML* ElementDocXML, const QString& TagName, int64_t DefaultValue) const;
  double ReadDouble(const TElementDocXML* ElementDocXML, const QString& TagName, double DefaultValue) const;
  bool ReadBoolean(const TElementDocXML* ElementDocXML, const QString& TagName, bool DefaultValue) const;
  QDateTime ReadDateTime(const TElementDocXML* ElementDocXML, const QString& TagName,
                         const QDateTime& DefaultValue) const;
  // Container mode: the program folder + the stored relative path, or the temporary file that
  // now holds the embedded body; DefaultValue when it cannot be had.
  QString ReadFile(const TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue);

  // Opens the container (an open one is closed first). Reading parses the stored XML text;
  // a file that is not a container fails with "Invalid file header" in *Error. Writing
  // creates or truncates the file. False on failure (state stays pfsClosed).
  bool OpenFile(bool ReadOnly, QString* Error = nullptr);
  // Writes the XML text and its offset at the current position: the last write of a container.
  bool FlushXML();
  void CloseFile();

 private:
  const TElementDocXML* FindTag(const TElementDocXML* ElementDocXML, const QString& TagName) const;

  QString FFileName;
  TProjectFileState FFileState = pfsClosed;
  std::unique_ptr<QFile> FileStream;
  bool FWritable = false;
  std::unique_ptr<TSimploXML> XML;
};

// Letters A to Z match a to z; every other character must be equal.
bool SameTextAscii(QStringView A, QStringView B);

// Value text forms shared with other stores of typed values.
QString FloatToXmlText(double Value);                  // 15 significant digits, "."
bool XmlTextToFloat(QStringView Text, double& Value);  // "." or ","
// A stored Boolean: a number (zero False, any other True), else "true" or "false" in any
// letter case; Default for anything else.
bool XmlTextToBoolean(QStringView Text, bool Default);

// Copies Count bytes from Src's position to Dst's (Count < 0: up to the end of Src) through a
// 64 KiB buffer, never the whole body at once. False on a short read of a counted copy or on
// a failed write; *WriteFailed (when given) is set for the latter.
bool CopyStreamBytes(QIODevice& Src, QIODevice& Dst, int64_t Count, bool* WriteFailed = nullptr);

// One embedded-file record: the file's name without folder (counted stream string), its size
// (signed 64-bit), its bytes. A missing or unreadable file is written with size 0.
void WriteEmbeddedFile(QIODevice& Stream, const QString& FileName);
// Reads one record at the stream's position. With a body, it is copied into a new temporary
// file (extension taken from the stored name when it is a clean one) and FileName becomes
// that file's full name; with size 0 FileName is the stored name. A name count or size that
// is negative or runs past the stream is refused: false, FileName unchanged.
bool ReadEmbeddedFile(QIODevice& Stream, QString& FileName);

// The extension (with its dot) of a stored file name when it is safe to use in a temporary
// name: 1 to 16 ASCII letters, digits, "_" or "-" after the last dot; else empty.
QString CleanExtension(const QString& StoredName);
