#pragma once
// The program's own caption fonts: every TrueType file (".ttf") of the program folder's
// "Fonts/" is made usable by this process only (never installed in the system) for as long as
// the manager lives, and the lists of font families the editors offer: all scalable fonts
// (private ones included) and those of one character set.
//
// Qt's font database needs the application object, so the one process-wide manager is made
// by CreateFontManager() after it (the program's start-up calls it; FontManager() makes it on
// first use too) and is freed before the application object goes.

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Windows character-set numbers (0 ANSI, 2 symbol, 204 Cyrillic, ...) as writing systems of
// Qt's font database; 1 and unknown numbers give Any.
QFontDatabase::WritingSystem WritingSystemOfCharset(int32_t charset);

class TFontManager {
 public:
  // Registers the private fonts, lists AllFonts, then sets Language to 204 (Cyrillic).
  TFontManager();
  // Removes the private registrations again.
  ~TFontManager();
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // Registers (Install) the ".ttf" files of the program folder's "Fonts/" or removes the
  // registrations this manager made; then rebuilds AllFonts. Failures are ignored.
  void ProgrammFonts(bool install);

  // A Windows character-set number: 204 Cyrillic, 0 Western, 161 Greek, ...; 1 any set;
  // -1 all fonts (Fonts is then a copy of AllFonts).
  int32_t GetLanguage() const { return FLanguage; }
  void SetLanguage(int32_t value);

  // Every scalable font family, sorted ignoring letter case, each name once.
  const QStringList& AllFonts() const { return FAllFonts; }
  // The families of the character set Language, sorted the same way.
  const QStringList& Fonts() const { return FFonts; }

  // The family names this manager's private files brought in.
  QStringList PrivateFamilies() const;

  // The outline font families of a Windows character set (1 or an unknown number: every set),
  // sorted ignoring letter case, each name once.
  static QStringList Enumerate(int32_t charset);

 private:
  int32_t FLanguage = 0;
  QStringList FAllFonts;
  QStringList FFonts;
  std::vector<int> FFontIds;  // registrations made, removed again by ProgrammFonts(false)
};

// The process-wide manager: made once after the application object exists (nullptr from
// FontManager() when there is none yet), freed by FreeFontManager() or when the application
// object is destroyed.
TFontManager& CreateFontManager();
TFontManager* FontManager();
void FreeFontManager();
