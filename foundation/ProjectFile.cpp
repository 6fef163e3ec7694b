/*
 * Stores typed values as text in the child elements of an XML tree and can pack that tree and
 * whole files into one container. The integer, double, Boolean and date writers end in
 * WriteString; the value readers find their element through FindTag. To build a container, call
 * SetFileName, OpenFile for writing, the writers, FlushXML and then CloseFile. For reading,
 * OpenFile loads the tree from the end of the container, and ReadFile then fetches embedded bodies
 * by position. WriteFile, ReadFile and FlushXML share FileStream and its current position.
 */
#include "foundation/ProjectFile.h"

#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "platform/core/AppPaths.h"
#include "platform/core/BoundedRead.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

inline char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// The name part of a path; "\" counts as a separator too.
QString NamePart(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

// Numbers as the locale-neutral parser reads them: "," is taken for the decimal point.
bool ParseNumber(QStringView text, double& value) {
  QString t = text.toString();
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return false;
  value = v;
  return true;
}

}  // namespace

bool SameTextAscii(QStringView A, QStringView B) {
  if (A.size() != B.size()) return false;
  const char16_t* a = A.utf16();
  const char16_t* b = B.utf16();
  for (qsizetype i = 0; i < A.size(); ++i)
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// General format with 15 significant digits: trailing zeros dropped, exponent form ("1E20",
// "1.5E-7") below 0.00001 or with more than 15 digits before the point.
QString FloatToXmlText(double Value) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (Value == 0) return QStringLiteral("0");
  // to_chars, not printf: the C library's number format follows the process locale, which
  // the application sets from the environment (a decimal comma in many languages).
  char buf[48];
  // Fourteen decimals after the first digit make 15 significant ones. 1234.5 becomes
  // "1.23450000000000e+03", from which the code below takes the digits "12345" and the exponent 3.
  // One byte is held back for the terminator.
  const auto res = std::to_chars(buf, buf + sizeof buf - 1, Value, std::chars_format::scientific, 14);
  *res.ptr = '\0';  // [-]d.dddddddddddddde[+-]x
  const char* p = buf;
  QString out;
  if (*p == '-') {
    out += u'-';
    ++p;
  }
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exp = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exp < -5 || exp >= 15) {
    out += QLatin1Char(digits[0]);
    if (digits.size() > 1) out += u'.' + QString::fromLatin1(digits.c_str() + 1);
    out += u'E' + QString::number(exp);
  } else if (exp >= 0) {
    // The point goes after exp + 1 digits: 1234.5 has exponent 3, so four digits precede it. Zeros
    // fill up a shorter number: 1500 has the digits "15" and gets two zeros.
    const size_t intDigits = size_t(exp) + 1;
    if (digits.size() <= intDigits) {
      out += QString::fromLatin1(digits.c_str()) + QString(qsizetype(intDigits - digits.size()), u'0');
    } else {
      out += QString::fromLatin1(digits.c_str(), qsizetype(intDigits)) + u'.' +
             QString::fromLatin1(digits.c_str() + intDigits);
    }
  } else {
    // 0.00025 has the digits "25" and exponent -4, so three zeros follow the point.
    out += QStringLiteral("0.") + QString(qsizetype(-exp - 1), u'0') + QString::fromLatin1(digits.c_str());
  }
  return out;
}

bool XmlTextToFloat(QStringView Text, double& Value) { return ParseNumber(Text, Value); }

bool XmlTextToBoolean(QStringView Text, bool Default) {
  double v = 0;
  if (ParseNumber(Text, v)) return v != 0;
  if (SameTextAscii(Text, u"true")) return true;
  if (SameTextAscii(Text, u"false")) return false;
  return Default;
}

QString CleanExtension(const QString& StoredName) {
  // Cutting off the folder first keeps a dot in a folder name from being taken for the extension.
  // "a.tar.gz" gives ".gz"; "photo." and "photo" give an empty string.
  const QString name = NamePart(StoredName);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {};
  const QStringView ext = QStringView(name).sliced(dot + 1);
  if (ext.isEmpty() || ext.size() > 16) return {};
  for (QChar c : ext) {
    const char16_t u = c.unicode();
    const bool ok =
        (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
    if (!ok) return {};
  }
  return u'.' + ext.toString();
}

// ---------------------------------------------------------------------------------------------
// Stream records

bool CopyStreamBytes(QIODevice& Src, QIODevice& Dst, int64_t Count, bool* WriteFailed) {
  constexpr int64_t kChunk = 1 << 16;
  QByteArray buffer;
  int64_t left = Count;
  while (Count < 0 || left > 0) {
    buffer = Src.read(Count < 0 ? kChunk : std::min(kChunk, left));
    // An empty read ends the copy. That is success only for an uncounted copy that has reached the
    // end of the source; a counted one still lacks bytes here.
    if (buffer.isEmpty()) return Count < 0 && Src.atEnd();
    if (Dst.write(buffer) != buffer.size()) {
      if (WriteFailed) *WriteFailed = true;
      return false;
    }
    left -= buffer.size();
  }
  return true;
}

void WriteEmbeddedFile(QIODevice& Stream, const QString& FileName) {
  QByteArray body;
  QFile file(FileName);
  // A pipe or a device is no file to embed: opening it could wait, reading it never end.
  if (!IsSpecialFile(FileName) && file.open(QIODevice::ReadOnly)) {
    body = file.readAll();
    // A partly read body is dropped whole, so the record gets size 0 instead of a truncated file
    // that looks complete.
    if (file.error() != QFileDevice::NoError) body.clear();
  }
  // Failures towards the stream are not reported: the record is best effort by design.
  WriteStreamString(Stream, NamePart(FileName));
  WriteStreamInt64(Stream, body.size());
  if (!body.isEmpty()) Stream.write(body);
}

bool ReadEmbeddedFile(QIODevice& Stream, QString& FileName) {
  const qint64 start = Stream.pos();
  auto refuse = [&] {
    if (!Stream.isSequential()) Stream.seek(start);
    return false;
  };
  QString name;
  if (!ReadStreamString(Stream, name)) return refuse();
  int64_t size = 0;
  if (!ReadStreamInt64(Stream, size) || size < 0) return refuse();
  // Checked before a temporary file is made, so a corrupt size does not start a long copy. A
  // sequential stream cannot be measured this way; there a short body shows up in CopyStreamBytes.
  if (!Stream.isSequential() && size > Stream.size() - Stream.pos()) return refuse();
  if (size == 0) {
    FileName = name;
    return true;
  }
  const QString target = TempManager.AddFile(CleanExtension(name));
  if (target.isEmpty()) return false;
  QFile out(target);
  // The flush belongs to the test because buffered bytes may fail to reach the file only at that
  // point. FileName changes only after all three steps succeed.
  const bool ok =
      out.open(QIODevice::WriteOnly | QIODevice::Truncate) && CopyStreamBytes(Stream, out, size) && out.flush();
  out.close();
  if (!ok) {
    QFile::remove(target);  // a partial body is no file to hand out
    return false;
  }
  FileName = target;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TProjectFile

TProjectFile::TProjectFile() : XML(std::make_unique<TSimploXML>()) {}

// Closing does not write the XML: a container being built needs FlushXML before the object goes
// away.
TProjectFile::~TProjectFile() { CloseFile(); }

void TProjectFile::SetFileName(const QString& value) {
  if (value != FFileName) CloseFile();
  FFileName = value;
}

TElementDocXML* TProjectFile::AddElementXML(const QString& ElementName, TElementDocXML* Root) {
  if (Root) return Root->AddElement(ElementName);
  return XML->CreateRoot(ElementName);
}

TElementDocXML* TProjectFile::GetElementXML(const QString& ElementName, TElementDocXML* Root) const {
  const TElementDocXML* r = Root ? Root : XML->Root();
  if (!r || ElementName.isEmpty()) return nullptr;
  for (const auto& e : r->Elements())
    if (e->Name() == ElementName) return e.get();
  return nullptr;
}

// The first match wins. Writers append without looking for an existing child, so after a key is
// written twice the readers still return the first value.
const TElementDocXML* TProjectFile::FindTag(const TElementDocXML* ElementDocXML, const QString& TagName) const {
  const TElementDocXML* r = ElementDocXML ? ElementDocXML : XML->Root();
  if (!r) return nullptr;
  for (const auto& e : r->Elements())
    if (SameTextAscii(e->Name(), TagName)) return e.get();
  return nullptr;
}

bool TProjectFile::TagExists(const TElementDocXML* ElementDocXML, const QString& TagName) const {
  return FindTag(ElementDocXML, TagName) != nullptr;
}

void TProjectFile::WriteString(TElementDocXML* ElementDocXML, const QString& TagName, const QString& TagValue) {
  // A null element is silently ignored, which also covers the integer, double, Boolean and date
  // writers, as they end in this call.
  if (!ElementDocXML) return;
  ElementDocXML->AddElement(TagName)->SetText(TagValue);
}

void TProjectFile::WriteInteger(TElementDocXML* ElementDocXML, const QString& TagName, int64_t TagValue) {
  WriteString(ElementDocXML, TagName, QString::number(TagValue));
}

void TProjectFile::WriteDouble(TElementDocXML* ElementDocXML, const QString& TagName, double TagValue) {
  WriteString(ElementDocXML, TagName, FloatToXmlText(TagValue));
}

void TProjectFile::WriteBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool TagValue) {
  WriteString(ElementDocXML, TagName, TagValue ? QStringLiteral("-1") : QStringLiteral("0"));
}

// An invalid date-time is written as "0.0.0 -1:-1:-1", which ReadDateTime answers with its default
// because the year is below 1.
void TProjectFile::WriteDateTime(TElementDocXML* ElementDocXML, const QString& TagName, const QDateTime& TagValue) {
  const QDate d = TagValue.date();
  const QTime t = TagValue.time();
  WriteString(ElementDocXML, TagName,
              QStringLiteral("%1.%2.%3 %4:%5:%6")
                  .arg(d.day())
                  .arg(d.month())
                  .arg(d.year())
                  .arg(t.hour())
                  .arg(t.minute())
                  .arg(t.second()));
}

QString TProjectFile::ReadString(const TElementDocXML* ElementDocXML, const QString& TagName,
                                 const QString& DefaultValue) const {
  const TElementDocXML* e = FindTag(ElementDocXML, TagName);
  return e ? e->Text() : DefaultValue;
}

int64_t TProjectFile::ReadInteger(const TElementDocXML* ElementDocXML, const QString& TagName,
                                  int64_t DefaultValue) const {
  const TElementDocXML* e = FindTag(ElementDocXML, TagName);
  if (!e) return DefaultValue;
  bool ok = false;
  const qlonglong v = e->Text().toLongLong(&ok, 10);
  return ok ? v : DefaultValue;
}

double TProjectFile::ReadDouble(const TElementDocXML* ElementDocXML, const QString& TagName,
                                double DefaultValue) const {
  const TElementDocXML* e = FindTag(ElementDocXML, TagName);
  double v = 0;
  return e && ParseNumber(e->Text(), v) ? v : DefaultValue;
}

bool TProjectFile::ReadBoolean(const TElementDocXML* ElementDocXML, const QString& TagName, bool DefaultValue) const {
  const TElementDocXML* e = FindTag(ElementDocXML, TagName);
  return e ? XmlTextToBoolean(e->Text(), DefaultValue) : DefaultValue;
}

// Only the date is read back. Fields are the day, month and year separated by "."; the blank
// before the time ends the last one.
QDateTime TProjectFile::ReadDateTime(const TElementDocXML* ElementDocXML, const QString& TagName,
                                     const QDateTime& DefaultValue) const {
  QString text = ReadString(ElementDocXML, TagName, QString());
  if (text.size() <= 2) return DefaultValue;
  const QDate def = DefaultValue.date();
  // Presetting the fields from the default lets a missing or unreadable part fall back on its own:
  // "12.7" takes its year from DefaultValue. An invalid default supplies zeros, so the year check
  // then rejects such a text.
  int fields[3] = {def.day(), def.month(), def.year()};
  qsizetype blank = text.indexOf(u' ');
  if (blank < 0) {
    text += u' ';
    blank = text.size() - 1;
  }
  text[blank] = u'.';
  // The scan starts at the second character: a "." in front belongs to the day's field.
  int field = 0;
  qsizetype start = 0;
  // In "5.3.2024 9:7:0" the blank at index 8 has become a "."; the points at 1, 3 and 8 close the
  // fields "5", "3" and "2024", and the time is not looked at.
  for (qsizetype i = 1; i <= blank && field < 3; ++i) {
    if (text[i] != u'.') continue;
    bool ok = false;
    const int v = QStringView(text).sliced(start, i - start).toInt(&ok, 10);
    if (ok) fields[field] = v;
    ++field;
    start = i + 1;
  }
  const int day = fields[0], month = fields[1], year = fields[2];
  if (year < 1 || year > 9999) return DefaultValue;
  const QDate date(year, month, day);
  if (!date.isValid()) return DefaultValue;
  return QDateTime(date, QTime(0, 0));
}

bool TProjectFile::WriteFile(TElementDocXML* ElementDocXML, const QString& TagName, const QString& FileName) {
  if (FFileName.isEmpty() || !QFileInfo::exists(FFileName)) return false;
  const QString path = ToInternalSeparators(FileName);
  const QString program = ProgramFolder();
  // The file system is case-sensitive: a file is under the program folder only when its
  // folder starts with it exactly, so that the reader finds the same file again.
  const QString folder = WithTrailingSlash(QFileInfo(path).path());
  const bool underProgram = !program.isEmpty() && folder.startsWith(program);
  // Decided before the element is added, so a refusal leaves the document unchanged. Past this
  // line ElementDocXML must not be null, or AddElementXML would start a new document root.
  if (!underProgram && !(FileStream && FWritable)) return false;
  TElementDocXML* e = AddElementXML(TagName, ElementDocXML);
  if (underProgram) {
    // With "/opt/app/" as the program folder, "/opt/app/img/a.png" is stored as "img/a.png". The
    // BeginPos of -1 tells ReadFile to put the folder back in front.
    e->SetText(path.mid(program.size()));
    WriteInteger(e, QStringLiteral("BeginPos"), -1);
    return true;
  }
  e->SetText(FileName);
  // The position must be noted before WriteEmbeddedFile moves it. ReadFile seeks to this number
  // and does not use the name stored in the element.
  WriteInteger(e, QStringLiteral("BeginPos"), FileStream->pos());
  WriteEmbeddedFile(*FileStream, FileName);
  return true;
}

QString TProjectFile::ReadFile(const TElementDocXML* ElementDocXML, const QString& TagName,
                               const QString& DefaultValue) {
  if (FFileName.isEmpty() || !QFileInfo::exists(FFileName)) return DefaultValue;
  const TElementDocXML* e = FindTag(ElementDocXML, TagName);
  if (!e) return DefaultValue;
  const int64_t pos = ReadInteger(e, QStringLiteral("BeginPos"), -1);
  if (pos == -1) return ProgramFolder() + ToInternalSeparators(e->Text());
  // An embedded body needs the container to be open, and the seek moves the shared stream
  // position. Each successful read of a non-empty body makes another temporary file.
  if (!FileStream || pos < 0 || pos >= FileStream->size() || !FileStream->seek(pos)) return DefaultValue;
  QString name;
  return ReadEmbeddedFile(*FileStream, name) ? name : DefaultValue;
}

bool TProjectFile::OpenFile(bool ReadOnly, QString* Error) {
  CloseFile();
  auto file = std::make_unique<QFile>(FFileName);
  auto fail = [&](const QString& message) {
    if (Error) *Error = message;
    return false;
  };
  if (ReadOnly) {
    // A pipe or a device would keep the open (or the read) from ever ending.
    if (IsSpecialFile(FFileName)) return fail(QStringLiteral("Not a regular file"));
    if (!file->open(QIODevice::ReadOnly)) return fail(file->errorString());
    const qint64 size = file->size();
    // The offset comes from the last 8 bytes: in a 1512-byte file it is read at 1504 and may be at
    // most 1500, which leaves 4 bytes for the text's count. The order of the tests below matters,
    // as each read relies on the seek before it.
    int64_t offset = -1;
    QString text;
    // The XML text's record (count and at least "<?xml") must lie before the trailer.
    const bool ok = size >= 8 + 4 && file->seek(size - 8) && ReadStreamInt64(*file, offset) && offset >= 0 &&
                    offset <= size - 8 - 4 && file->seek(offset) && ReadStreamString(*file, text) &&
                    text.startsWith(QLatin1String("<?xml"));
    if (!ok) return fail(QStringLiteral("Invalid file header"));
    XML->LoadFromString(text);
  } else {
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) return fail(file->errorString());
  }
  // The members are set only now, so a failure above leaves the object closed, and the local QFile
  // closes itself.
  FileStream = std::move(file);
  FWritable = !ReadOnly;
  FFileState = pfsOpen;
  return true;
}

bool TProjectFile::FlushXML() {
  if (!FileStream || !FWritable) return false;
  // Taken before the text is written, as its record starts here. Nothing may be written after the
  // offset, since OpenFile looks for it 8 bytes before the end.
  const qint64 p = FileStream->pos();
  WriteStreamString(*FileStream, XML->AsString());
  return WriteStreamInt64(*FileStream, p) && FileStream->flush();
}

void TProjectFile::CloseFile() {
  // Makes repeated calls harmless: OpenFile, SetFileName and the destructor call this without
  // asking for the state. The document in XML stays loaded.
  if (!FileStream) return;
  FileStream->close();
  FileStream.reset();
  FWritable = false;
  FFileState = pfsClosed;
}
