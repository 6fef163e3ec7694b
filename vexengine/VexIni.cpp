/*
 * Copies the sections and keys of an INI file into engine objects that can be searched and changed
 * in memory, and turns them back into bytes for saving. A TVexIni owns a list of sections and each
 * section owns a list of keys; TVexLang owns one TVexIni and answers lookups by section and key
 * name. Loading and saving report an exception as a false result. The global language store is
 * made when its class is registered and lives until shutdown frees it.
 */
#include "vexengine/VexIni.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/FileUtils.h"
#include "foundation/Localization.h"

// ---- TVexIniSection

VEX_CLASS_IMPL(TVexIniKey, TVexObject)
VEX_CLASS_IMPL(TVexIniSection, TVexObject)

void TVexIniSection::Construct() {
  TVexObject::Construct();
  mKeys = vexCreate<TVexObjectList>(this);
}

void TVexIniSection::Destruct() {
  vexFree(mKeys);
  mKeys = nullptr;
  TVexObject::Destruct();
}

TVexIniKey* TVexIniSection::Find(const QString& Name) const {
  for (TVexObject* item : mKeys->Items())
    if (auto* key = vex::As<TVexIniKey>(item); key && key->Name() == Name) return key;
  return nullptr;
}

// Does not look for an existing key of that name: adding "A" twice keeps both entries, both are
// saved, and Find goes on answering the first.
TVexIniKey* TVexIniSection::AddKey(const QString& Name, const QString& Value) {
  TVexIniKey* key = vexCreate<TVexIniKey>(mKeys);
  key->SetName(Name);
  key->SetValue(Value);
  return key;
}

// ---- TVexIni

VEX_CLASS_IMPL(TVexIni, TVexObject)

void TVexIni::Construct() {
  TVexObject::Construct();
  mSections = vexCreate<TVexObjectList>(this);
}

void TVexIni::Destruct() {
  vexFree(mSections);
  mSections = nullptr;
  TVexObject::Destruct();
}

TVexIniSection* TVexIni::Find(const QString& Name) const {
  for (TVexObject* item : mSections->Items())
    if (auto* section = vex::As<TVexIniSection>(item); section && section->Name() == Name) return section;
  return nullptr;
}

TVexIniSection* TVexIni::AddSection(const QString& Name) {
  TVexIniSection* section = vexCreate<TVexIniSection>(mSections);
  section->SetName(Name);
  return section;
}

bool TVexIni::Load(const QString& FileName) {
  try {
    if (!QFileInfo(FileName).isFile()) return false;
    const std::unique_ptr<TLanguageIni> ini = TLanguageIni::FromFile(FileName);
    if (!ini) return false;
    // The old sections go only after the file has been parsed, so the false answers above leave
    // them in place.
    mSections->Clear(true);
    for (const TLanguageIni::TRawSection& raw : ini->RawSections()) {
      TVexIniSection* section = AddSection(raw.Name);
      for (const auto& [key, value] : raw.Entries) section->AddKey(key, value);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TVexIni::Save(const QString& FileName) {
  try {
    std::vector<TLanguageIni::TRawSection> raw;
    for (TVexObject* item : mSections->Items()) {
      const TVexIniSection* section = vex::As<TVexIniSection>(item);
      if (!section) continue;
      TLanguageIni::TRawSection out{section->Name(), {}};
      for (TVexObject* k : section->Keys()->Items())
        if (const TVexIniKey* key = vex::As<TVexIniKey>(k)) out.Entries.emplace_back(key->Name(), key->Value());
      raw.push_back(std::move(out));
    }
    const QByteArray bytes = IniFileBytes(raw);
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    return WriteFileAtomically(FileName, bytes);
  } catch (...) {
    return false;
  }
}

// ---- TVexLang

VEX_CLASS_IMPL(TVexLang, TVexObject)

void TVexLang::Construct() {
  TVexObject::Construct();
  mIni = vexCreate<TVexIni>(this);
  mStringList = QStringList{QStringLiteral("Caption"), QStringLiteral("Hint")};
  mIntegerList = QStringList{QStringLiteral("ItemIndex")};
}

void TVexLang::Destruct() {
  vexFree(mIni);
  mIni = nullptr;
  TVexObject::Destruct();
}

// A name passed in serves this call alone; mFileName does not change, so a later Save() without a
// name still writes there.
bool TVexLang::Load(const QString& FileName) { return mIni->Load(FileName.isEmpty() ? mFileName : FileName); }

bool TVexLang::Save(const QString& FileName) { return mIni->Save(FileName.isEmpty() ? mFileName : FileName); }

bool TVexLang::GetValue(const QString& Section, const QString& Key, QString& Value) const {
  const TVexIniSection* section = mIni->Find(Section);
  const TVexIniKey* key = section ? section->Find(Key) : nullptr;
  if (!key) return false;
  const QString text = key->Value().trimmed();
  // A value of blanks counts as missing, so a caller can put its default in Value beforehand and
  // ignore the result.
  if (text.isEmpty()) return false;
  Value = text;
  return true;
}

bool TVexLang::SetValue(const QString& Section, const QString& Key, const QString& Value) {
  TVexIniSection* section = mIni->Find(Section);
  TVexIniKey* key = section ? section->Find(Key) : nullptr;
  if (!key) return false;
  // The text is stored as given and trimmed only when read: " Open " comes back as "Open" but is
  // saved with its blanks.
  key->SetValue(Value);
  return true;
}

namespace vex::ini {
void registerClasses() {
  RegisterEngineClass(TVexIniKey::StaticClass());
  RegisterEngineClass(TVexIniSection::StaticClass());
  RegisterEngineClass(TVexIni::StaticClass());
}
}  // namespace vex::ini

namespace vex::lang {
void registerClasses() {
  RegisterEngineClass(TVexLang::StaticClass());
  vexGlobals().Lang = vexCreate<TVexLang>(nullptr);
}
void shutdown() {
  TVexObject* lang = vexGlobals().Lang;
  // The global is cleared before the store is freed, so code that runs during the destruction
  // cannot reach a half-destroyed object through it.
  vexGlobals().Lang = nullptr;
  vexFree(lang);
}
}  // namespace vex::lang
