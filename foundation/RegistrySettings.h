#pragma once
// The program's per-user settings key HKEY_CURRENT_USER "Software\Tervane\Varnett" (see
// platform/registry/Registry.h for where it lives), the string settings kept in it, and the
// interface language in its two forms: the language number (0 English ... 7 Czech) that names
// the language file, and the Windows primary language id that the key stores as "Language".

#include <QLocale>
#include <QString>

#include <cstdint>

#include "platform/registry/Registry.h"

// The two words of the registry key.
extern const QString MakerName;            // "Tervane"
extern const QString RegistryProductName;  // "Varnett"

// Sets Registry's root to HKEY_CURRENT_USER and opens "Software\" + Maker + "\" + Product +
// "\", creating it when missing. False when the key cannot be opened; nothing is thrown.
bool OpenProductKey(TRegistry& registry, const QString& product, const QString& maker);

// The string value Name of the per-user key; "0" when the key or the value is missing (the key
// is never created). A value of another type throws ERegistryException.
QString ReadUserSetting(const QString& name);
// Writes Text as the string value Name, creating the key when missing (nothing happens when it
// cannot be made). A failed write throws ERegistryException.
void WriteUserSetting(const QString& name, const QString& text);

// The language number to use: the stored "Language" when there is one, else the system's
// language, which is then stored. Never fails.
int32_t GetUserLanguageIndex();
// The same with the system's primary language id given (GetUserLanguageIndex passes
// UserDefaultPrimaryLangId()).
int32_t GetUserLanguageIndexFor(uint16_t systemLangId);
// The primary language id of a language number; 9 (English) for 0 and any unknown number.
uint16_t LanguageIndexToLangId(int32_t number);
// The language number of a primary language id; 0 (English) for any unknown id.
int32_t LangIdToLanguageIndex(uint16_t langId);

// The Windows primary language id of a locale's language (9 English, 12 French, 25 Russian,
// 17 Japanese, ...); 0 for a language without one.
uint16_t PrimaryLangIdOfLocale(const QLocale& locale);
// The primary language of the user's system (QLocale::system()).
uint16_t UserDefaultPrimaryLangId();

// The user's videos folder, created when missing, ending with "/"; empty when the system
// cannot tell it.
QString GetMyVideosFolder();
// GetMyVideosFolder() as found the first time it was asked for.
QString MyVideosFolder();
