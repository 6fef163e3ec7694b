/*
 * Checks the per-user settings, which are kept in an ini file behind a registry-like interface,
 * and the mapping between stored language ids and the program's language numbers 0 to 7. Two
 * helpers read and write the raw Language value beneath the functions under test, so a test can
 * see what was stored as well as what was returned. The first-start tests need to begin with no
 * stored language, because a stored value takes precedence over the system language passed in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

#include "foundation/RegistrySettings.h"
#include "platform/core/AppPaths.h"
#include "tests/support/TestEnv.h"

namespace {
const QString kKey = QStringLiteral("Software\\Tervane\\Varnett");

QString IniFile() { return RegistryFileName(MakerName, RegistryProductName); }

int32_t StoredLanguage() {
  TRegistry reg;
  // Language ids are never negative, so -1000 clearly reports a missing key.
  if (!reg.OpenKeyReadOnly(kKey)) return -1000;
  return reg.ReadInteger(QStringLiteral("Language"));
}

// The function returns void because ASSERT_TRUE requires it. A failed assertion leaves this helper
// but not the calling test.
void StoreLanguage(int32_t id) {
  TRegistry reg;
  ASSERT_TRUE(OpenProductKey(reg, RegistryProductName, MakerName));
  reg.WriteInteger(QStringLiteral("Language"), id);
}
}  // namespace

TEST(RegistrySettings, KeyWords) {
  EXPECT_EQ(MakerName, QStringLiteral("Tervane"));
  EXPECT_EQ(RegistryProductName, QStringLiteral("Varnett"));
  EXPECT_TRUE(IniFile().endsWith(QStringLiteral("/Tervane/Varnett.ini")));
}

TEST(RegistrySettings, OpenProductKeyCreatesTheKey) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);  // OpenProductKey sets the root itself
  ASSERT_TRUE(OpenProductKey(reg, RegistryProductName, MakerName));
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  EXPECT_EQ(reg.CurrentPath(), kKey);
  // Opening the key is enough to create the file; no value has been written yet.
  EXPECT_TRUE(QFileInfo::exists(IniFile()));
  TRegistry bad;
  // ".." would be a step up in a path, and it is refused as a product name.
  EXPECT_FALSE(OpenProductKey(bad, QStringLiteral(".."), MakerName));
}

TEST(RegistrySettings, LanguageIndexTableBothWays) {
  struct Row {
    int32_t number;
    uint16_t id;
  };
  const Row table[] = {{0, 9}, {1, 12}, {2, 7}, {3, 16}, {4, 21}, {5, 25}, {6, 10}, {7, 5}};
  for (const Row& r : table) {
    EXPECT_EQ(LanguageIndexToLangId(r.number), r.id) << r.number;
    EXPECT_EQ(LangIdToLanguageIndex(r.id), r.number) << r.id;
  }
  // Numbers outside 0 to 7 give 9, the id of English.
  for (int32_t n : {8, -1, 100, INT32_MIN}) EXPECT_EQ(LanguageIndexToLangId(n), 9) << n;
  // Unknown ids give 0, again English. This function compares the full id: 0x419 has 25 in its low
  // ten bits, yet it does not map to 5.
  for (uint16_t id : {0, 1, 17, 0x19 + 0x400, 0xFFFF}) EXPECT_EQ(LangIdToLanguageIndex(id), 0) << id;
}

TEST(RegistrySettings, FirstStartStoresTheSystemLanguage) {
  EXPECT_EQ(GetUserLanguageIndexFor(12), 1);  // French system
  EXPECT_EQ(StoredLanguage(), 12);
  // A system id of 7 would give 2, so the result 1 shows that the stored 12 was used.
  EXPECT_EQ(GetUserLanguageIndexFor(7), 1);  // later starts use what is stored
  EXPECT_EQ(StoredLanguage(), 12);
}

TEST(RegistrySettings, FirstStartOnAJapaneseSystemGivesEnglish) {
  EXPECT_EQ(GetUserLanguageIndexFor(PrimaryLangIdOfLocale(QLocale(QLocale::Japanese))), 0);
  // The id 17 has no entry in the table, so the result is English, but the system's own id is
  // stored and not the fallback.
  EXPECT_EQ(StoredLanguage(), 17);
}

TEST(RegistrySettings, OnlyThePrimaryLanguageOfTheSystemIdIsUsed) {
  // The low ten bits of 0x0419 are 0x19, which is 25 and maps to 5. The reduced id is also what
  // gets stored.
  EXPECT_EQ(GetUserLanguageIndexFor(0x0419), 5);  // Russian (Russia)
  EXPECT_EQ(StoredLanguage(), 25);
}

TEST(RegistrySettings, StoredLanguagesMapToNumbers) {
  // A stored value is cut to 16 bits, so 0x10000 + 12 counts as 12 and gives 1. It is not reduced
  // to its primary language the way a system id is: 0x0C0C has 12 in its low ten bits but still
  // gives 0.
  const std::pair<int32_t, int32_t> cases[] = {{21, 4}, {25, 5}, {10, 6}, {9, 0}, {0x10000 + 12, 1}, {0x0C0C, 0}};
  for (const auto& [stored, number] : cases) {
    StoreLanguage(stored);
    EXPECT_EQ(GetUserLanguageIndexFor(7), number) << stored;
  }
}

TEST(RegistrySettings, EveryLanguageRoundTrips) {
  for (int32_t n = 0; n <= 7; ++n) {
    StoreLanguage(LanguageIndexToLangId(n));
    // The system id 9 would give 0, so the numbers 1 to 7 can come only from the stored value.
    EXPECT_EQ(GetUserLanguageIndexFor(9), n);
    EXPECT_EQ(GetUserLanguageIndex(), n);
  }
}

TEST(RegistrySettings, ALanguageStoredAsTextLeavesTheSystemLanguage) {
  WriteUserSetting(QStringLiteral("Language"), QStringLiteral("12"));
  // The text "12" is not accepted as an integer. If it were, the result would be 1; the system id
  // 16 gives 3.
  EXPECT_EQ(GetUserLanguageIndexFor(16), 3);
}

TEST(RegistrySettings, LocaleToPrimaryLanguageId) {
  const std::pair<QLocale::Language, uint16_t> cases[] = {
      {QLocale::English, 9},   {QLocale::French, 12},      {QLocale::German, 7},   {QLocale::Italian, 16},
      {QLocale::Polish, 21},   {QLocale::Russian, 25},     {QLocale::Spanish, 10}, {QLocale::Czech, 5},
      {QLocale::Japanese, 17}, {QLocale::Ukrainian, 0x22}, {QLocale::C, 9}};
  for (const auto& [language, id] : cases) EXPECT_EQ(PrimaryLangIdOfLocale(QLocale(language)), id) << int(language);
  EXPECT_EQ(UserDefaultPrimaryLangId(), PrimaryLangIdOfLocale(QLocale::system()));
}

TEST(RegistrySettings, ReadUserSettingDefaultsToZeroWithoutCreatingTheKey) {
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QStringLiteral("0"));
  // Reading a missing setting must not leave a file behind, unlike opening the key for writing.
  EXPECT_FALSE(QFileInfo::exists(IniFile()));
  WriteUserSetting(QStringLiteral("ZoomFace"), QStringLiteral("2"));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QStringLiteral("2"));
  // "ZoomFace" exists by now, but a longer name that starts the same way is still a missing
  // setting.
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFaceCheck")), QStringLiteral("0"));
  WriteUserSetting(QStringLiteral("ZoomFaceCheck"), QStringLiteral("1"));
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFaceCheck")), QStringLiteral("1"));
}

TEST(RegistrySettings, EmptyStringSettingIsNotZero) {
  WriteUserSetting(QStringLiteral("ZoomFace"), QString());
  // The "0" stands for a missing value only; a stored empty text is returned as it is.
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QString());
}

TEST(RegistrySettings, ReadUserSettingOfAnIntegerValueThrows) {
  StoreLanguage(12);
  // Stored values keep their type, so reading an integer as text throws and does not convert.
  // Callers must know how a setting was written.
  EXPECT_THROW(ReadUserSetting(QStringLiteral("Language")), ERegistryException);
}

TEST(RegistrySettings, MyVideosFolderIsCreatedAndEndsWithASlash) {
  // This call comes first because it creates the folder that the checks below look for.
  const QString folder = GetMyVideosFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(WithTrailingSlash(SpecialFolderLocation(CSIDL_MYVIDEO)), folder);
}
