/*
 * Reads and writes the program's per-user settings key, converts between language numbers, Windows
 * primary language ids and Qt locales, and finds the videos folder. The language choice runs
 * through most of it: the system locale becomes a primary id, a stored "Language" value overrides
 * that id, and the result becomes a language number. Registry errors are swallowed on that path,
 * while the string-setting routines let them reach the caller. Only the videos folder is cached,
 * behind a mutex.
 */
#include "foundation/RegistrySettings.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <utility>

#include "platform/core/AppPaths.h"

const QString MakerName = QStringLiteral("Tervane");
const QString RegistryProductName = QStringLiteral("Varnett");

namespace {
// The per-user key as the two string-setting routines name it.
const QString kUserKey = QStringLiteral("Software\\Tervane\\Varnett");

// Language number -> Windows primary language id; both directions read this one table.
constexpr std::array<uint16_t, 8> kLangIds = {
    9,   // 0 English
    12,  // 1 French
    7,   // 2 German
    16,  // 3 Italian
    21,  // 4 Polish
    25,  // 5 Russian
    10,  // 6 Spanish
    5,   // 7 Czech
};

// The Windows primary language ids (LANG_xxx) of the languages a desktop may run in.
constexpr std::pair<QLocale::Language, uint16_t> kPrimaryIds[] = {
    {QLocale::C, 0x09},
    {QLocale::English, 0x09},
    {QLocale::Arabic, 0x01},
    {QLocale::Bulgarian, 0x02},
    {QLocale::Catalan, 0x03},
    {QLocale::Chinese, 0x04},
    {QLocale::Czech, 0x05},
    {QLocale::Danish, 0x06},
    {QLocale::German, 0x07},
    {QLocale::Greek, 0x08},
    {QLocale::Spanish, 0x0A},
    {QLocale::Finnish, 0x0B},
    {QLocale::French, 0x0C},
    {QLocale::Hebrew, 0x0D},
    {QLocale::Hungarian, 0x0E},
    {QLocale::Icelandic, 0x0F},
    {QLocale::Italian, 0x10},
    {QLocale::Japanese, 0x11},
    {QLocale::Korean, 0x12},
    {QLocale::Dutch, 0x13},
    {QLocale::NorwegianBokmal, 0x14},
    {QLocale::NorwegianNynorsk, 0x14},
    {QLocale::Polish, 0x15},
    {QLocale::Portuguese, 0x16},
    {QLocale::Romansh, 0x17},
    {QLocale::Romanian, 0x18},
    {QLocale::Russian, 0x19},
    {QLocale::Croatian, 0x1A},
    {QLocale::Serbian, 0x1A},
    {QLocale::Bosnian, 0x1A},
    {QLocale::Slovak, 0x1B},
    {QLocale::Albanian, 0x1C},
    {QLocale::Swedish, 0x1D},
    {QLocale::Thai, 0x1E},
    {QLocale::Turkish, 0x1F},
    {QLocale::Urdu, 0x20},
    {QLocale::Indonesian, 0x21},
    {QLocale::Ukrainian, 0x22},
    {QLocale::Belarusian, 0x23},
    {QLocale::Slovenian, 0x24},
    {QLocale::Estonian, 0x25},
    {QLocale::Latvian, 0x26},
    {QLocale::Lithuanian, 0x27},
    {QLocale::Tajik, 0x28},
    {QLocale::Persian, 0x29},
    {QLocale::Vietnamese, 0x2A},
    {QLocale::Armenian, 0x2B},
    {QLocale::Azerbaijani, 0x2C},
    {QLocale::Basque, 0x2D},
    {QLocale::Macedonian, 0x2F},
    {QLocale::Afrikaans, 0x36},
    {QLocale::Georgian, 0x37},
    {QLocale::Faroese, 0x38},
    {QLocale::Hindi, 0x39},
    {QLocale::Malay, 0x3E},
    {QLocale::Kazakh, 0x3F},
    {QLocale::Kyrgyz, 0x40},
    {QLocale::Swahili, 0x41},
    {QLocale::Uzbek, 0x43},
    {QLocale::Tatar, 0x44},
    {QLocale::Bengali, 0x45},
    {QLocale::Punjabi, 0x46},
    {QLocale::Gujarati, 0x47},
    {QLocale::Tamil, 0x49},
    {QLocale::Telugu, 0x4A},
    {QLocale::Kannada, 0x4B},
    {QLocale::Malayalam, 0x4C},
    {QLocale::Marathi, 0x4E},
    {QLocale::Mongolian, 0x50},
    {QLocale::Welsh, 0x52},
    {QLocale::Galician, 0x56},
    {QLocale::Filipino, 0x64},
};
}  // namespace

// The product comes before the maker in the parameters but after it in the path: product "A" and
// maker "B" open Software\B\A\. Both are strings, so swapped arguments still compile and create a
// different key.
bool OpenProductKey(TRegistry& registry, const QString& product, const QString& maker) {
  try {
    registry.SetRootKey(HKEY_CURRENT_USER);
    return registry.OpenKey(QStringLiteral("Software\\") + maker + QLatin1Char('\\') + product + QLatin1Char('\\'),
                            true);
  } catch (const ERegistryException&) {
    return false;
  }
}

QString ReadUserSetting(const QString& name) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  // The value is looked up only once the key is open. The caller cannot tell a missing setting
  // from a stored "0".
  if (!registry.OpenKeyReadOnly(kUserKey) || !registry.ValueExists(name)) return QStringLiteral("0");
  return registry.ReadString(name);  // a value of another type throws to the caller
}

void WriteUserSetting(const QString& name, const QString& text) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kUserKey, true)) return;
  registry.WriteString(name, text);
}

uint16_t LanguageIndexToLangId(int32_t number) {
  // The range test comes before the cast to size_t, which would turn a negative number into a huge
  // index. Number 5 passes and gives 25; -1 and 8 both give 9.
  if (number < 0 || number >= int32_t(kLangIds.size())) return kLangIds[0];
  return kLangIds[size_t(number)];
}

int32_t LangIdToLanguageIndex(uint16_t langId) {
  // Index 0 is skipped because English and unknown ids share the final return: 9 and 17 both give
  // 0, while 25 gives 5.
  for (size_t i = 1; i < kLangIds.size(); ++i)
    if (kLangIds[i] == langId) return int32_t(i);
  return 0;
}

uint16_t PrimaryLangIdOfLocale(const QLocale& locale) {
  const QLocale::Language language = locale.language();
  // The first matching row wins. Several languages share an id, such as Croatian, Serbian and
  // Bosnian with 0x1A, so the table cannot be read backwards to a single language.
  for (const auto& [l, id] : kPrimaryIds)
    if (l == language) return id;
  return 0;
}

uint16_t UserDefaultPrimaryLangId() { return PrimaryLangIdOfLocale(QLocale::system()); }

int32_t GetUserLanguageIndexFor(uint16_t systemLangId) {
  // Keeps the primary language and drops the sublanguage bits: 0x0419 becomes 0x19, which is 25
  // and ends as number 5. A stored value is cut only to 16 bits, so it must already be a bare
  // primary id to match.
  uint16_t langId = systemLangId & 0xFF;
  try {
    TRegistry registry;
    if (OpenProductKey(registry, RegistryProductName, MakerName)) {
      if (registry.ValueExists(QStringLiteral("Language")))
        langId = uint16_t(registry.ReadInteger(QStringLiteral("Language")) & 0xFFFF);
      else
        registry.WriteInteger(QStringLiteral("Language"), langId);
    }
  } catch (const ERegistryException&) {
    // the system's language stays in force
  }
  // An id without a language number is still stored as it is: on a Japanese system 17 is written
  // and 0 is returned.
  return LangIdToLanguageIndex(langId);
}

int32_t GetUserLanguageIndex() { return GetUserLanguageIndexFor(UserDefaultPrimaryLangId()); }

QString GetMyVideosFolder() {
  const QString folder = SpecialFolderLocation(CSIDL_MYVIDEO);
  // mkpath also succeeds when the folder already exists, so the result is empty only when no
  // location is known or the folder cannot be made.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return WithTrailingSlash(folder);
}

QString MyVideosFolder() {
  static QMutex mutex;
  static bool known = false;
  static QString folder;
  QMutexLocker lock(&mutex);
  // A separate flag marks the answer as known because an empty folder is a valid answer too. A
  // failed first search is therefore kept and not repeated.
  if (!known) {
    folder = GetMyVideosFolder();
    known = true;
  }
  return folder;
}
