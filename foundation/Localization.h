#pragma once
// Language files: one INI file per language in the program folder's "Lang/", read whole into
// memory. Windows translate their components from it by component name (TranslateForm); the
// table of interface texts (foundation/Texts.h) reads its texts from it (ReadLangString).
//
// The INI reader is our own: sections and keys match ignoring case, the first of duplicate
// keys wins (a section that appears twice is one section), lines without "=" are ignored, a
// line beginning with ";" is a comment, blanks around keys and values do not count, and
// values are taken as written (no quotes, escapes or commas interpreted).

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TLanguageIni {
 public:
  // The text of a language file; DecodeText's rule picks the encoding (byte-order mark, else
  // UTF-8 when valid, else the ANSI code page).
  static std::unique_ptr<TLanguageIni> FromBytes(const QByteArray& bytes);
  static std::unique_ptr<TLanguageIni> FromText(const QString& text);
  // Null when the file cannot be read.
  static std::unique_ptr<TLanguageIni> FromFile(const QString& path);

  // The value of Key in Section; Default when either is missing.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // Names as first written in the file, in file order.
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  // The file as written: every section header and every key line in file order, duplicates
  // and letter case kept (keys before any section are dropped, as above).
  struct TRawSection {
    QString Name;
    std::vector<std::pair<QString, QString>> Entries;  // key, value
  };
  const std::vector<TRawSection>& RawSections() const { return FRaw; }

 private:
  struct TSection {
    QString Name;
    QStringList KeyNames;            // as written, file order
    QHash<QString, QString> Values;  // case-folded key -> value
  };
  const TSection* FindSection(const QString& section) const;
  const QString* FindValue(const TSection& section, const QString& key) const;
  void Parse(const QString& text);

  std::vector<TSection> FSections;
  QHash<QString, int> FSectionIndex;  // case-folded name -> index in FSections
  std::vector<TRawSection> FRaw;

  friend void TranslateControls(const QList<QObject*>& forms, const QString& section);
};

// An INI file's bytes as the program writes them: "[Section]" then "key=value" lines, CR LF,
// UTF-8 with a byte-order mark. A section without keys leaves no trace.
QByteArray IniFileBytes(const std::vector<TLanguageIni::TRawSection>& Sections);

// The current language file; null when none is loaded. Replaced only by ReloadLanguage.
extern std::unique_ptr<TLanguageIni> LanguageIni;
// Its full path; empty when none is loaded (the show builder packs this file).
extern QString LanguageFileName;

// The product phrase of the language files (three words), replaced in loaded texts by the
// product name.
extern const QString ProductPhrase;
// The international product name that replaces it in component texts: "Quillory".
extern const QString InternationalProductName;
// The default of a memo line's look-up: a result equal to it means the file has no text.
extern const QString MemoLineSentinel;  // "vndef"

// "English.ini" for 0 and any unknown number, "French.ini" 1, "German.ini" 2, "Italian.ini" 3,
// "Polish.ini" 4, "Russian.ini" 5, "Spanish.ini" 6, "Czech.ini" 7.
QString LanguageFileTitle(int number);
// ProgramFolder() + "Lang/" + LanguageFileTitle(number).
QString LanguageFilePath(int number);

// Sets FileName to the path of the language's file; when that file exists and can be read,
// returns it in memory (the caller owns it); otherwise clears FileName and returns null.
std::unique_ptr<TLanguageIni> LoadLanguageFile(int number, QString& fileName);

// Blanks and control characters (everything up to U+0020) cut from both ends.
QString TrimLangText(const QString& text);

// The translated text of Key in Section: every "|" becomes CR LF, then the result is trimmed;
// an empty result gives Default trimmed. With no language file loaded, Default unchanged.
QString ReadLangString(const QString& section, const QString& key, const QString& defaultValue);

// A component text as read from the file: trimmed, "||" and then "|" made CR LF, and the
// product phrase replaced by the international product name.
QString CleanLangText(const QString& text);

// The string properties a language file may set on a component, in the order they are read.
const QStringList& TranslatedPropertyNames();

// Applies Section (the form's own name when empty) of the language file to the form's caption
// and to every component it owns, by component name (objectName). A form without a name, a
// null form, or no language file: nothing happens.
void TranslateForm(QObject* form, const QString& section);
// The same for several forms in one pass.
void TranslateControls(const QList<QObject*>& forms, const QString& section);
// Kept for the windows that call it at creation; it has no effect.
void ExportCaptionsToCustomIni(QObject* form);

// Which sections each window applies when it is created, in order; "" is the window's own
// section.
struct TFormLanguageSections {
  QString FormClass;
  QStringList Sections;
};
const std::vector<TFormLanguageSections>& FormLanguageSectionsTable();
// The sections of a window class (e.g. "TSettingsForm"); empty for a class not in the table.
QStringList LanguageSectionsOf(const QString& formClass);
// TranslateForm with each of LanguageSectionsOf(FormClass) in turn.
void LocalizeForm(QObject* form, const QString& formClass);
