/*
 * Parses INI language files into memory and writes their texts into the properties, memo lines and
 * list items of windows. Text from a file or a byte array is decoded and handed to Parse, which
 * fills a case-folded index for look-ups and a second, literal record of the sections for writing
 * back. LocalizeForm picks the sections for a window class and runs TranslateForm once for each,
 * which ends in TranslateControls. TranslateControls and ReadLangString share the global
 * LanguageIni, so it has to be set before a window is localized; while it is null, windows and
 * texts keep what the program gave them.
 */
#include "foundation/Localization.h"

#include "platform/core/BoundedRead.h"

#include <QPointer>

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>

#include "platform/core/AppPaths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/PropertyTranslator.h"

// TranslateControls holds a reference and section pointers into this object for its whole pass, so
// it must not be replaced while windows are being translated.
std::unique_ptr<TLanguageIni> LanguageIni;
QString LanguageFileName;

const QString ProductPhrase = QStringLiteral("Varnett Slideshow Studio");
const QString InternationalProductName = QStringLiteral("Quillory");
const QString MemoLineSentinel = QStringLiteral("vndef");

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Parse stores names through this and the look-ups search through it; both sides must fold alike,
// or entries present in the file would not be found.
QString Fold(const QString& name) { return name.toCaseFolded(); }
}  // namespace

// TLanguageIni ------------------------------------------------------------------------------

std::unique_ptr<TLanguageIni> TLanguageIni::FromText(const QString& text) {
  auto ini = std::unique_ptr<TLanguageIni>(new TLanguageIni);
  ini->Parse(text);
  return ini;
}

std::unique_ptr<TLanguageIni> TLanguageIni::FromBytes(const QByteArray& bytes) { return FromText(DecodeText(bytes)); }

std::unique_ptr<TLanguageIni> TLanguageIni::FromFile(const QString& path) {
  // Language files are about 90 KiB and a frame's settings a few lines: 4 MiB is far above
  // either, and keeps a name pointing at a device or a pipe from being read at all.
  constexpr int64_t kIniFileLimit = 4 << 20;
  const TBoundedRead read = ReadRegularFile(path, kIniFileLimit);
  if (read.Result != TReadResult::Ok) return nullptr;
  return FromBytes(read.Bytes);
}

// Fills two views in one pass: FSections merges repeated sections and keeps the first of duplicate
// keys, while FRaw gets a new element for every header and every key line.
void TLanguageIni::Parse(const QString& text) {
  TSection* current = nullptr;
  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    // Lines end with CR LF, LF or CR.
    qsizetype end = pos;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    // Trimming comes before the tests below, so an indented header or comment line is recognised
    // too.
    const QString line = TrimLangText(text.mid(pos, end - pos));
    pos = end;
    // CR and then LF are each skipped at most once, so CR LF counts as one line end, while two LFs
    // leave an empty line that is ignored.
    if (pos < n && text[pos] == u'\r') ++pos;
    if (pos < n && text[pos] == u'\n') ++pos;

    if (line.isEmpty() || line.startsWith(u';')) continue;
    // Both brackets are needed: "[a=b]" is a header, but "[a]=b" does not end in "]" and is read
    // as the key "[a]" with the value "b".
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = TrimLangText(line.mid(1, line.size() - 2));
      const QString folded = Fold(name);
      auto it = FSectionIndex.constFind(folded);
      if (it == FSectionIndex.cend()) {
        FSections.push_back(TSection{name, {}, {}});
        // The index stores a position rather than a pointer, because FSections may move its
        // elements as it grows.
        it = FSectionIndex.insert(folded, int(FSections.size() - 1));
      }
      // Taken again at every header, after any push_back, so the pointer never outlives a
      // reallocation. With "[Main]" and later "[MAIN]", both lead to the element named "Main", but
      // FRaw receives two sections.
      current = &FSections[size_t(*it)];
      FRaw.push_back(TRawSection{name, {}});
      continue;
    }
    // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || !current) continue;  // no "=", or a key before any section
    const QString key = TrimLangText(line.left(eq));
    if (key.isEmpty()) continue;
    // Recorded before the duplicate test, so the raw view keeps repeated keys. FRaw has a last
    // element here because current is set only together with a push to FRaw.
    FRaw.back().Entries.emplace_back(key, TrimLangText(line.mid(eq + 1)));
    const QString folded = Fold(key);
    if (current->Values.contains(folded)) continue;  // the first of duplicate keys wins
    current->Values.insert(folded, TrimLangText(line.mid(eq + 1)));
    current->KeyNames.append(key);
  }
}

// Names and values are written without escaping, so they must hold no line breaks, which Parse
// would take as the end of the line. A section "Main" with a=1 becomes "[Main]" and "a=1", each
// ended by CR LF.
QByteArray IniFileBytes(const std::vector<TLanguageIni::TRawSection>& Sections) {
  QString text;
  for (const TLanguageIni::TRawSection& section : Sections) {
    if (section.Entries.empty()) continue;
    text += u'[' + section.Name + QStringLiteral("]\r\n");
    for (const auto& [key, value] : section.Entries) text += key + u'=' + value + QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The pointer leads into FSections and lasts as long as this object, since only Parse changes the
// vector and it runs once, before FromText hands the object out.
const TLanguageIni::TSection* TLanguageIni::FindSection(const QString& section) const {
  const auto it = FSectionIndex.constFind(Fold(section));
  return it == FSectionIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

// Null means the key is missing, while a key with nothing behind "=" gives a pointer to an empty
// string; the memo lines in TranslateControls depend on that difference.
const QString* TLanguageIni::FindValue(const TSection& section, const QString& key) const {
  const auto it = section.Values.constFind(Fold(key));
  return it == section.Values.cend() ? nullptr : &it.value();
}

// A key that is present but empty returns the empty text, not the default; ReadLangString does its
// own fallback for that case.
QString TLanguageIni::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  const TSection* s = FindSection(section);
  if (!s) return defaultValue;
  const QString* v = FindValue(*s, key);
  return v ? *v : defaultValue;
}

bool TLanguageIni::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TLanguageIni::ValueExists(const QString& section, const QString& key) const {
  const TSection* s = FindSection(section);
  return s && FindValue(*s, key);
}

QStringList TLanguageIni::Sections() const {
  QStringList out;
  out.reserve(qsizetype(FSections.size()));
  for (const TSection& s : FSections) out.append(s.Name);
  return out;
}

QStringList TLanguageIni::Keys(const QString& section) const {
  const TSection* s = FindSection(section);
  return s ? s->KeyNames : QStringList();
}

// Files and strings --------------------------------------------------------------------------

QString LanguageFileTitle(int number) {
  switch (number) {
    case 1:
      return QStringLiteral("French.ini");
    case 2:
      return QStringLiteral("German.ini");
    case 3:
      return QStringLiteral("Italian.ini");
    case 4:
      return QStringLiteral("Polish.ini");
    case 5:
      return QStringLiteral("Russian.ini");
    case 6:
      return QStringLiteral("Spanish.ini");
    case 7:
      return QStringLiteral("Czech.ini");
    default:
      return QStringLiteral("English.ini");
  }
}

QString LanguageFilePath(int number) { return ProgramFolder() + QStringLiteral("Lang/") + LanguageFileTitle(number); }

std::unique_ptr<TLanguageIni> LoadLanguageFile(int number, QString& fileName) {
  fileName = LanguageFilePath(number);
  std::unique_ptr<TLanguageIni> ini;
  if (QFileInfo(fileName).isFile()) ini = TLanguageIni::FromFile(fileName);
  if (!ini) fileName.clear();
  return ini;
}

// Compares code units, so a no-break space (U+00A0) stays, unlike with QString::trimmed. Text of
// blanks alone leaves b equal to e and gives an empty result.
QString TrimLangText(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b].unicode() <= 0x20) ++b;
  while (e > b && text[e - 1].unicode() <= 0x20) --e;
  return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString ReadLangString(const QString& section, const QString& key, const QString& defaultValue) {
  if (!LanguageIni) return defaultValue;
  QString result = LanguageIni->ReadString(section, key, defaultValue);
  // Done before trimming, so breaks made from outer bars are cut again: "|Open|" ends as "Open".
  // Here "||" gives two line breaks, where CleanLangText gives one.
  result.replace(u'|', kCrLf);
  result = TrimLangText(result);
  if (result.isEmpty()) return TrimLangText(defaultValue);
  return result;
}

QString CleanLangText(const QString& text) {
  QString result = TrimLangText(text);
  // The pair must go first, or the single-bar step would turn it into two breaks. "A||B|C" becomes
  // A, B and C on three lines. As trimming is already done, a leading bar leaves a line break at
  // the front.
  result.replace(QStringLiteral("||"), kCrLf);
  result.replace(u'|', kCrLf);
  result.replace(ProductPhrase, InternationalProductName);
  return result;
}

// Translating windows ----------------------------------------------------------------------

const QStringList& TranslatedPropertyNames() {
  static const QStringList names{
      QStringLiteral("Caption"),      QStringLiteral("Caption2"),       QStringLiteral("CommandLinkHint"),
      QStringLiteral("HintAddFrame"), QStringLiteral("HintDuration"),   QStringLiteral("HintEffectDuration"),
      QStringLiteral("HintMusic"),    QStringLiteral("HintStarButton"), QStringLiteral("HintTextButton"),
      QStringLiteral("Hint"),         QStringLiteral("TextHint")};
  return names;
}

namespace {
// The window's own caption, as written in the file.
void SetFormCaption(QObject* form, const QString& caption) {
  const QMetaObject* mo = form->metaObject();
  const int index = mo->indexOfProperty("windowTitle");
  // Widgets have a writable windowTitle and take this branch. The index is -1 for an object
  // without that property, which then gets its text through "Caption" below.
  if (index >= 0 && mo->property(index).isWritable()) {
    mo->property(index).write(form, caption);
    return;
  }
  SetStringProperty(form, QStringLiteral("Caption"), caption);
}
}  // namespace

// Keys have the form "Window.Component.Property", built from object names. The section is looked
// up once per window and its values are then read directly, which is why this function is a friend
// of TLanguageIni.
void TranslateControls(const QList<QObject*>& forms, const QString& section) {
  if (!LanguageIni) return;
  const TLanguageIni& ini = *LanguageIni;
  const QStringList& properties = TranslatedPropertyNames();
  for (QObject* form : forms) {
    if (!form) continue;
    const QString formName = form->objectName();
    if (formName.isEmpty()) continue;  // keys start with the window's name
    const TLanguageIni::TSection* s = ini.FindSection(section.isEmpty() ? formName : section);
    if (!s) continue;
    const auto read = [&](const QString& key) -> const QString* { return ini.FindValue(*s, key); };

    if (const QString* caption = read(formName + QStringLiteral(".Caption")); caption && !caption->isEmpty())
      SetFormCaption(form, *caption);

    // Setting a text may make a widget replace helper children of its own (a label's text
    // control, a tab's buttons), so hold guarded pointers and skip what is gone.
    QList<QPointer<QObject>> components;
    for (QObject* c : OwnedComponents(form)) components.append(c);
    for (const QPointer<QObject>& component : components) {
      if (!component) continue;
      const QString name = component->objectName();
      if (name.isEmpty()) continue;
      const QString prefix = formName + u'.' + name + u'.';
      for (const QString& property : properties) {
        const QString* v = read(prefix + property);
        if (!v) continue;
        const QString text = CleanLangText(*v);
        // An empty translation leaves the component's present text, unlike a memo line, which it
        // blanks.
        if (!text.isEmpty()) SetStringProperty(component, property, text);
      }
      // Memo lines: an empty translation empties the line; a missing key leaves it.
      const int lines = StringListCount(component, QStringLiteral("Lines"));
      for (int i = 0; i < lines; ++i) {
        const QString* v = read(prefix + QStringLiteral("lines[%1]").arg(i));
        // The sentinel holds no blanks or bars, so CleanLangText returns it unchanged and the
        // comparison below still recognises a missing key.
        const QString text = CleanLangText(v ? *v : MemoLineSentinel);
        if (text != MemoLineSentinel) SetStringListItem(component, QStringLiteral("Lines"), i, text);
      }
      const int items = StringListCount(component, QStringLiteral("Items"));
      for (int i = 0; i < items; ++i) {
        const QString* v = read(prefix + QStringLiteral("items[%1]").arg(i));
        if (!v) continue;
        const QString text = CleanLangText(*v);
        if (!text.isEmpty()) SetStringListItem(component, QStringLiteral("Items"), i, text);
      }
    }
  }
}

void TranslateForm(QObject* form, const QString& section) {
  if (form) TranslateControls({form}, section);
}

void ExportCaptionsToCustomIni(QObject*) {}

// Order matters because each section is applied over the one before: a text found in both
// VERSION300 and VERSION515 ends as the VERSION515 one, unless that is empty. Rows without own
// skip the section named after the window.
const std::vector<TFormLanguageSections>& FormLanguageSectionsTable() {
  static const QString own;
  static const QString v300 = QStringLiteral("VERSION300");
  static const QString v425 = QStringLiteral("VERSION425");
  static const QString v515 = QStringLiteral("VERSION515");
  static const std::vector<TFormLanguageSections> table{
      {QStringLiteral("TMainForm"), {own, v300, v425, v515}},
      {QStringLiteral("TProgressForm"), {own}},
      {QStringLiteral("TUpdateForm"), {own}},
      {QStringLiteral("TAboutForm"), {own}},
      {QStringLiteral("TEditForm"), {own}},
      {QStringLiteral("TEditNameForm"), {own}},
      {QStringLiteral("TFormFaceZoom"), {own, v515}},
      {QStringLiteral("TSettingsForm"), {own, v300, v425, v515}},
      {QStringLiteral("TEditSlideForm"), {own, v300, v425, v515}},
      {QStringLiteral("TFormWizardNull"), {v300, v425, v515}},
      {QStringLiteral("TFormWizard"), {v300, v425, v515}},
      {QStringLiteral("TFormCutMusic"), {v300, v425}},
      {QStringLiteral("TFormView"), {v300}},
      {QStringLiteral("TFormEffectsTime"), {v425}},
      {QStringLiteral("TFavoritesForm"), {v425}},
      {QStringLiteral("TFormSaveTemplate"), {own, v300, v425, v515}},
      {QStringLiteral("TMessageForm"), {v425}},
      {QStringLiteral("TFrameStart"), {v425, v515}},
  };
  return table;
}

QStringList LanguageSectionsOf(const QString& formClass) {
  for (const TFormLanguageSections& row : FormLanguageSectionsTable())
    if (row.FormClass == formClass) return row.Sections;
  return {};
}

// The class name chooses the sections, but the keys inside them are matched by the form's
// objectName, so that must be set before this call.
void LocalizeForm(QObject* form, const QString& formClass) {
  if (!form) return;
  for (const QString& section : LanguageSectionsOf(formClass)) TranslateForm(form, section);
}
