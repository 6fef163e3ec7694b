/*
 * Tests the global interface texts: the built-in Russian table, the loading of a language file
 * over it, and the language files shipped with the program. The texts, product name, addresses and
 * macro captions are globals that ReloadLanguage changes in place, so the fixture restores them
 * around each test and points the program folder at a scratch directory. A typical test writes an
 * ini file into its Lang folder, calls ReloadLanguage with an index, then compares the globals.
 * The later tests read the files in the source tree instead and check them against the same table.
 */
#include "foundation/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "foundation/CaptionMacros.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "tests/support/TestEnv.h"

namespace {
// The line break found in loaded texts: a bar in a file's value becomes this pair, so
// "Abspielen|jetzt" is expected as two lines.
const QString kCrLf = QStringLiteral("\r\n");

// Table rows and the expectations below hold UTF-16 literals. The conversion reads up to the
// terminating zero, so the argument must be zero-terminated and not null.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// The order in SetUp matters to users of this fixture: texts are reset first, then the Lang folder
// exists, then the program folder is redirected. A test therefore has only to write its language
// file before calling ReloadLanguage.
class TextsTest : public testing::Test {
 protected:
  void SetUp() override {
    RestoreBuiltInTexts();
    programFolder = testenv::TestDir() + QStringLiteral("/program");
    QDir().mkpath(programFolder + QStringLiteral("/Lang"));
    FProgramFolder.emplace(programFolder);
  }
  // The texts outlive the fixture object, so without this a German or Polish text would still be
  // in place for whatever runs next in the same process.
  void TearDown() override { RestoreBuiltInTexts(); }
  // Writes a file where ReloadLanguage will look for it, in UTF-16 LE with a byte order mark, the
  // same encoding that the shipped files are checked for. A file with the same name is the one the
  // next load reads.
  void WriteLanguage(const QString& fileName, const QString& text) {
    testenv::WriteFile(QStringLiteral("program/Lang/") + fileName, EncodeUtf16LEWithBom(text));
  }
  // Optional because the override can be made only once the folder path is known, in SetUp.
  // Calling emplace again ends the old override before the new one starts, which the shipped-files
  // test relies on.
  std::optional<testenv::ProgramFolderAt> FProgramFolder;
  QString programFolder;
};

// The table ------------------------------------------------------------------------------------

TEST_F(TextsTest, TableHasEveryTextOnceInItsSection) {
  const auto table = InterfaceTextTable();
  // Fatal on a mismatch, since the section runs below add up to this same number: 4 + 33 + 1 + 2 +
  // 17 and so on to the final 12 make 171. A new text needs both numbers changed, and the two set
  // sizes as well.
  ASSERT_EQ(table.size(), 171u);
  QSet<QString> keys;
  // Collects the addresses of the variables, not their contents. Two rows that filled the same
  // variable would leave this set smaller than the table, even if their keys differed.
  QSet<const QString*> targets;
  QList<QPair<QString, int>> runs;  // consecutive rows of one section
  for (const TTextEntry& e : table) {
    keys.insert(S(e.Key));
    targets.insert(e.Text);
    // Holds because SetUp has just restored the texts; after a language load the variable and its
    // built-in value may differ.
    EXPECT_EQ(*e.Text, S(e.BuiltIn)) << S(e.Key).toStdString();
    EXPECT_FALSE(S(e.BuiltIn).isEmpty()) << S(e.Key).toStdString();
    // A new run starts whenever the section differs from the previous row's. Counting runs rather
    // than totals keeps the order of the table under test and lets VERSION300 appear twice, once
    // with 17 rows and once with 4.
    if (runs.isEmpty() || runs.last().first != S(e.Section)) runs.append({S(e.Section), 0});
    ++runs.last().second;
  }
  EXPECT_EQ(keys.size(), 171);
  EXPECT_EQ(targets.size(), 171);
  const QList<QPair<QString, int>> expected{
      {QStringLiteral("SHELL"), 4},        {QStringLiteral("Captions"), 33},   {QStringLiteral("AboutForm"), 1},
      {QStringLiteral("VERSION235"), 2},   {QStringLiteral("VERSION300"), 17}, {QStringLiteral("EditSlideForm"), 1},
      {QStringLiteral("SettingsForm"), 1}, {QStringLiteral("Messages"), 45},   {QStringLiteral("VERSION271"), 1},
      {QStringLiteral("VERSION300"), 4},   {QStringLiteral("VERSION425"), 24}, {QStringLiteral("VERSION515"), 15},
      {QStringLiteral("Player"), 2},       {QStringLiteral("Notices"), 2},     {QStringLiteral("Files"), 7},
      {QStringLiteral("Converter"), 12}};
  EXPECT_EQ(runs, expected);
}

// Checks that a key is tied to the variable of the same name, with dots turned into underscores:
// AboutForm.Label9.Caption fills AboutForm_Label9_Caption. Swapped rows would pass the counting
// test above but fail here.
TEST_F(TextsTest, TextsAreNamedByTheirKeys) {
  // A linear, case-sensitive search that gives null for an unknown key. The row's address is used
  // after the loop has ended, so InterfaceTextTable has to hand out rows that outlive the call.
  const auto find = [](const char16_t* key) -> const TTextEntry* {
    for (const TTextEntry& e : InterfaceTextTable())
      if (S(e.Key) == S(key)) return &e;
    return nullptr;
  };
  ASSERT_TRUE(find(u"MSG_FILE_NOT_FOUND"));
  EXPECT_EQ(find(u"MSG_FILE_NOT_FOUND")->Text, &MSG_FILE_NOT_FOUND);
  EXPECT_EQ(find(u"CAPTION_STATUS_SLIDE")->Text, &CAPTION_STATUS_SLIDE);
  EXPECT_EQ(find(u"AboutForm.Label9.Caption")->Text, &AboutForm_Label9_Caption);
  EXPECT_EQ(S(find(u"AboutForm.Label9.Caption")->Section), QStringLiteral("AboutForm"));
  EXPECT_EQ(find(u"SettingsForm.Button1.Caption")->Text, &SettingsForm_Button1_Caption);
  EXPECT_EQ(S(find(u"MSG_ERR_SLIDE_LOADER")->Section), QStringLiteral("VERSION425"));
  EXPECT_EQ(S(find(u"MSG_NOT_ADD_FILES")->Section), QStringLiteral("VERSION271"));
  EXPECT_EQ(S(find(u"MSG_NOT_DIR_TEMP")->Section), QStringLiteral("Messages"));
  // Keys of the language files are kept as they are spelt there.
  EXPECT_TRUE(find(u"MSG_FILE_INVALIDE_CHAR"));
  EXPECT_TRUE(find(u"MSG_QUE_CLEAR_APP_SETTINS"));
  EXPECT_TRUE(find(u"MSG_ERR_RANDROM_EFFECTS"));
}

// Pins exact wording, including blanks at the ends and the %d placeholders. The blanks matter for
// the loading tests: a missing file leaves them alone, while a file that is present has them
// trimmed.
TEST_F(TextsTest, BuiltInTextsOtherPartsDependOn) {
  EXPECT_EQ(SHELL_VIDEO, QStringLiteral("Видео"));
  // The order is part of the contract: ShellFolderPaths uses the same positions, with videos at 0,
  // pictures at 2 and music at 3.
  EXPECT_EQ(ShellFolderNames(), (QStringList{QStringLiteral("Видео"), QStringLiteral("Документы"),
                                             QStringLiteral("Изображения"), QStringLiteral("Музыка")}));
  EXPECT_EQ(CAPTION_SLIDE_NUM, QStringLiteral("Слайд №"));
  EXPECT_EQ(CAPTION_STATUS_SLIDE, QStringLiteral("Слайд: %d из %d"));
  EXPECT_EQ(CAPTION_DURATION_MUSIC, QStringLiteral("Общая длительность музыки: "));
  EXPECT_EQ(CAPTION_DURATION_SHOW, QStringLiteral("Длительность слайд-шоу: "));
  EXPECT_EQ(CAPTION_SCREEN_PROPORTION, QStringLiteral("  (пропорции экрана Вашего ПК)"));
  EXPECT_EQ(CAPTION_DEF_PROJECT_NAME, QStringLiteral("Проект1"));
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("Файл не найден или не может быть открыт!"));
  EXPECT_EQ(MSG_FILE_INVALIDE_CHAR,
            QStringLiteral("Имя файла не должно содержать следующих знаков: \" \\ | / * ? < > "));
  EXPECT_EQ(MSG_ERR_SLIDE_LOADER, QStringLiteral("Не удается загрузить слайд-шоу, возможно установлены неверные "
                                                 "параметры.") +
                                      kCrLf + QStringLiteral("Содержимое сообщения:"));
  EXPECT_EQ(MSG_NOT_DIR_TEMP, QStringLiteral("Не удается создать папку для заставки."));
  EXPECT_EQ(MSG_NOT_THUMB_TEMP, QStringLiteral("Не удается создать папку для заставки..."));
  EXPECT_EQ(CAPTION_IMG_FILTER,
            QStringLiteral("Все изображения и фото (*.jpg;*.jpeg;*.tif;*.gif;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;"
                           "*.emf;*.tga;*.pxm;*.wbmp;*.jp2;*.j2k;*.dcx;*.crw;*.psd;*.iev;*.lyr;*.all)"));
}

TEST_F(TextsTest, ProductStringsAndAddresses) {
  EXPECT_EQ(ProductName, QStringLiteral("Varnett"));
  // The caption shown while no window is active follows the product name.
  EXPECT_EQ(UiProductName(), QStringLiteral("Varnett"));
  EXPECT_EQ(ProgramVersion, QStringLiteral("2.15"));
  EXPECT_EQ(WizardTemplateName, QStringLiteral("Wizard"));
  // Page names are appended directly to this address, so the slash at its end is what separates
  // host and page.
  EXPECT_TRUE(WebSiteAddress.endsWith(u'/'));
  // Set before the load because ReloadLanguage derives the page addresses from the current value.
  // No English.ini has been written here, which shows that the product name and addresses are
  // refreshed even when no language file is found.
  WebSiteAddress = QStringLiteral("https://site.example.org/");
  ReloadLanguage(0);
  EXPECT_EQ(UiProductName(), ProductName);
  // Guards the comparison above: without it, both sides could still hold the old name and the test
  // would pass with nothing refreshed.
  EXPECT_NE(UiProductName(), QStringLiteral("Varnett"));
  EXPECT_EQ(HomePageAddress, QStringLiteral("https://site.example.org/"));
  EXPECT_EQ(UpdateFileAddress, QStringLiteral("https://site.example.org/updates_unicode.txt"));
  EXPECT_EQ(SupportPageAddress, QStringLiteral("https://site.example.org/support.php"));
  // Suggestions and support share one page, so this equals the address above on purpose.
  EXPECT_EQ(SuggestionPageAddress, QStringLiteral("https://site.example.org/support.php"));
  EXPECT_EQ(SamplesPageAddress, QStringLiteral("https://site.example.org/samples.php"));
  EXPECT_EQ(CodecsPageAddress, QStringLiteral("https://site.example.org/codecs.php"));
  EXPECT_EQ(HelpPageAddress, QStringLiteral("https://site.example.org/help.php"));
  EXPECT_EQ(DownloadPageAddress, QStringLiteral("https://site.example.org/download.php"));
  EXPECT_EQ(FaceZoomHelpAddress, QStringLiteral("https://site.example.org/face-zoom-effect.php"));
  // Restoring must reset the base address and also rebuild what is derived from it; the update
  // address is checked as a sample of the derived ones.
  RestoreBuiltInTexts();
  EXPECT_EQ(WebSiteAddress, DefaultWebSiteAddress);
  EXPECT_EQ(UpdateFileAddress, DefaultWebSiteAddress + QStringLiteral("updates_unicode.txt"));
}

// Loading a language -------------------------------------------------------------------------------

TEST_F(TextsTest, MissingFileKeepsEveryTextExactly) {
  ReloadLanguage(1);  // no French.ini
  // A null LanguageIni together with an empty LanguageFileName is the state that means no language
  // file is loaded.
  EXPECT_EQ(LanguageIni, nullptr);
  EXPECT_TRUE(LanguageFileName.isEmpty());
  EXPECT_EQ(ProductName, QStringLiteral("Quillory"));
  for (const TTextEntry& e : InterfaceTextTable()) EXPECT_EQ(*e.Text, S(e.BuiltIn)) << S(e.Key).toStdString();
  EXPECT_EQ(CAPTION_DURATION_MUSIC, QStringLiteral("Общая длительность музыки: "));  // keeps its blank
  EXPECT_EQ(MacroNames.size(), 21);
  EXPECT_EQ(MacroCaptions.value(0), QStringLiteral("Номер слайда"));
}

// One file exercises the rules for a value: section and key match without regard to case, the
// product phrase is replaced wherever it occurs, a bar becomes a line break, and an empty value
// counts as missing.
TEST_F(TextsTest, PresentFileReplacesTextsAndMissingKeysKeepTheirValues) {
  WriteLanguage(QStringLiteral("German.ini"),
                QStringLiteral("[Messages]\r\nMSG_FILE_NOT_FOUND=Datei nicht gefunden!\r\n"
                               "MSG_NOT_SAVE_FILE=Varnett Slideshow Studio kann nicht speichern, Varnett Slideshow "
                               "Studio!\r\n"
                               "[captions]\r\ncaption_close=Schließen\r\nCAPTION_TEXT_DEF=\r\n"
                               "[VERSION425]\r\nCAPTION_PLAY=Abspielen|jetzt\r\n"
                               "[AboutForm]\r\nAboutForm.Label9.Caption=Support\r\n"));
  ReloadLanguage(2);
  ASSERT_NE(LanguageIni, nullptr);
  EXPECT_EQ(LanguageFileName, programFolder + QStringLiteral("/Lang/German.ini"));
  EXPECT_EQ(ProductName, QStringLiteral("Quillory"));
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("Datei nicht gefunden!"));
  // The phrase occurs twice in the file's value, so replacing just the first occurrence would fail
  // here.
  EXPECT_EQ(MSG_NOT_SAVE_FILE, QStringLiteral("Quillory kann nicht speichern, Quillory!"));
  EXPECT_EQ(CAPTION_CLOSE, QStringLiteral("Schließen"));
  EXPECT_EQ(CAPTION_PLAY, QStringLiteral("Abspielen") + kCrLf + QStringLiteral("jetzt"));
  EXPECT_EQ(AboutForm_Label9_Caption, QStringLiteral("Support"));
  EXPECT_EQ(CAPTION_TEXT_DEF, QStringLiteral("Текст надписи"));  // empty value: the text stays
  // Keys the file lacks keep their text, trimmed and with bars made line breaks.
  EXPECT_EQ(CAPTION_DURATION_MUSIC, QStringLiteral("Общая длительность музыки:"));
  EXPECT_EQ(CAPTION_SCREEN_PROPORTION, QStringLiteral("(пропорции экрана Вашего ПК)"));
  // The built-in text contains a bar as one of the forbidden characters, and it is treated like a
  // bar from a file. The text is split there: the blank before the bar stays at the end of the
  // first line, and the one after it starts the second. The blank at the very end is trimmed.
  EXPECT_EQ(MSG_FILE_INVALIDE_CHAR, QStringLiteral("Имя файла не должно содержать следующих знаков: \" \\ ") + kCrLf +
                                        QStringLiteral(" / * ? < >"));
  EXPECT_EQ(MSG_ERR_SLIDE_LOADER, QStringLiteral("Не удается загрузить слайд-шоу, возможно установлены неверные "
                                                 "параметры.") +
                                      kCrLf + QStringLiteral("Содержимое сообщения:"));
}

// The fallback for a missing key is the variable's current value, not the built-in text. Loading
// English (0) and then Polish (4) therefore leaves an English message wherever the Polish file has
// no entry. Code that wants a clean switch must call RestoreBuiltInTexts first.
TEST_F(TextsTest, SwitchingLanguagesKeepsThePreviousTextForMissingKeys) {
  WriteLanguage(QStringLiteral("English.ini"),
                QStringLiteral("[Messages]\r\nMSG_FILE_NOT_FOUND=File not found!\r\nMSG_ERROR_READ=Read error.\r\n"));
  WriteLanguage(QStringLiteral("Polish.ini"), QStringLiteral("[Messages]\r\nMSG_ERROR_READ=Błąd odczytu.\r\n"));
  ReloadLanguage(0);
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("File not found!"));
  ReloadLanguage(4);
  EXPECT_EQ(MSG_ERROR_READ, QStringLiteral("Błąd odczytu."));
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("File not found!"));  // not the built-in Russian
  ReloadLanguage(1);                                                 // missing: nothing loaded, texts as they are
  EXPECT_EQ(LanguageIni, nullptr);
  EXPECT_EQ(MSG_ERROR_READ, QStringLiteral("Błąd odczytu."));
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("File not found!"));
  EXPECT_EQ(ProductName, QStringLiteral("Quillory"));
}

TEST_F(TextsTest, LanguageLoadRefreshesMacroCaptionsButNotNames) {
  // No English.ini exists yet, so this load leaves the Russian captions in place and gives a
  // baseline for the comparison after the French load.
  ReloadLanguage(0);
  const QStringList names = MacroNames;
  EXPECT_EQ(MacroCaptions.value(5), QStringLiteral("Имя файла картинки без расширения"));
  // The same key stands in two sections and describes two macros: in Captions it fills caption 0,
  // in VERSION300 caption 5. Looking the key up without its section would give both the same text.
  WriteLanguage(QStringLiteral("French.ini"),
                QStringLiteral("[Captions]\r\nCAPTION_LABEL_CAPTION1=Numéro de la diapositive\r\n"
                               "[VERSION300]\r\nCAPTION_LABEL_CAPTION1=Nom du fichier sans extension\r\n"));
  ReloadLanguage(1);
  EXPECT_EQ(MacroCaptions.value(0), QStringLiteral("Numéro de la diapositive"));
  EXPECT_EQ(MacroCaptions.value(5), QStringLiteral("Nom du fichier sans extension"));
  // A macro missing from the file keeps its caption, the same rule as for the table's texts.
  EXPECT_EQ(MacroCaptions.value(1), QStringLiteral("Количество слайдов"));
  EXPECT_EQ(MacroNames, names);
}

TEST_F(TextsTest, LoadCaptionReplacesThePhraseByTheCurrentProductName) {
  WriteLanguage(QStringLiteral("English.ini"), QStringLiteral("[S]\r\nK=About Varnett Slideshow Studio\r\n"));
  ReloadLanguage(0);
  EXPECT_EQ(LoadCaption(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("About Quillory"));
  // Changed with no reload in between. The next call gives the new name, so the loaded ini still
  // holds the original phrase and the replacement is made on each read, not once at loading.
  ProductName = QStringLiteral("Other");
  EXPECT_EQ(LoadCaption(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("About Other"));
}

TEST_F(TextsTest, StartUpLoadsTheLanguageStoredInTheUserSettings) {
  WriteLanguage(QStringLiteral("French.ini"), QStringLiteral("[Captions]\r\nCAPTION_CLOSE=Fermer\r\n"));
  {
    TRegistry registry;
    // Fatal on failure, because without the opened key nothing would be stored and the load below
    // would test some other language.
    ASSERT_TRUE(OpenProductKey(registry, RegistryProductName, MakerName));
    // What is stored is a language identifier, not the index. GetUserLanguageIndex has to map it
    // back to 1 for French.ini to be chosen. The enclosing block ends the registry object's life
    // before the setting is read.
    registry.WriteInteger(QStringLiteral("Language"), LanguageIndexToLangId(1));
  }
  ReloadLanguage(GetUserLanguageIndex());  // as the program entry does
  EXPECT_EQ(LanguageFileName, programFolder + QStringLiteral("/Lang/French.ini"));
  EXPECT_EQ(CAPTION_CLOSE, QStringLiteral("Fermer"));
}

// The shipped language files -----------------------------------------------------------------------

struct TShippedLanguage {
  int Number;  // the index ReloadLanguage takes
  const char16_t* Title;
  const char16_t* Close;          // Captions/CAPTION_CLOSE
  const char16_t* ProjectChange;  // Messages/MSG_PROJECT_CHANGE
  const char16_t* ResetDone;      // VERSION425/MSG_INF_CLEAR_APP_OK, product phrase replaced
};

// The numbers are the indexes ReloadLanguage takes, so they follow its list and not the position
// in this array: 5 is absent here and Spanish is 6.
const TShippedLanguage kShippedLanguages[] = {
    {0, u"English.ini", u"Close", u"The project has been changed. Save it?",
     u"Quillory settings have been reset. Press OK to restart the program."},
    {1, u"French.ini", u"Fermer", u"Le projet a été modifié. L'enregistrer ?",
     u"Les réglages de Quillory ont été réinitialisés. Cliquez sur OK pour redémarrer le programme."},
    {2, u"German.ini", u"Schließen", u"Das Projekt wurde geändert. Speichern?",
     u"Die Einstellungen von Quillory wurden zurückgesetzt. Klicken Sie auf OK, um das Programm neu zu starten."},
    {3, u"Italian.ini", u"Chiudi", u"Il progetto è stato modificato. Salvarlo?",
     u"Le impostazioni di Quillory sono state ripristinate. Premi OK per riavviare il programma."},
    {4, u"Polish.ini", u"Zamknij", u"Projekt został zmieniony. Zapisać go?",
     u"Ustawienia programu Quillory zostały przywrócone. Kliknij OK, aby uruchomić program ponownie."},
    {6, u"Spanish.ini", u"Cerrar", u"El proyecto ha cambiado. ¿Guardarlo?",
     u"Se han restablecido los ajustes de Quillory. Pulsa Aceptar para reiniciar el programa."},
    {7, u"Czech.ini", u"Zavřít", u"Projekt byl změněn. Uložit?",
     u"Nastavení programu Quillory byla obnovena. Klepnutím na OK program restartujete."},
};

// Reads from the source tree, not from the fixture's program folder, so the files are checked
// exactly as they are stored there.
QString ShippedFile(const TShippedLanguage& language) {
  return testenv::SourceDir() + QStringLiteral("/data/Lang/") + S(language.Title);
}

TEST_F(TextsTest, ShippedLanguageFilesAreUtf16WithBom) {
  for (const TShippedLanguage& language : kShippedLanguages) {
    const QByteArray bytes = testenv::ReadFile(ShippedFile(language));
    // Two bytes are the byte order mark alone, so a larger size means that there is some content
    // after it.
    ASSERT_GT(bytes.size(), 2) << S(language.Title).toStdString();
    EXPECT_EQ(DetectTextEncoding(bytes), TTextEncoding::Utf16LE) << S(language.Title).toStdString();
  }
}

// Works in both directions: each table key must be in the file, and each key in the file must be
// known, either from the table, as a macro description or as a window's component text. A misspelt
// key would otherwise go unnoticed, since a missing key simply keeps its old text.
TEST_F(TextsTest, ShippedLanguageFilesHaveExactlyTheTableKeys) {
  // Expected: every text of the table and every macro description, by section.
  QMap<QString, QSet<QString>> expected;
  // Lower case on both sides, because the ini lookup ignores case and a file may spell a section
  // or key differently. VERSION300's two runs merge into one set here.
  for (const TTextEntry& e : InterfaceTextTable()) expected[S(e.Section).toLower()].insert(S(e.Key).toLower());
  for (int i = 1; i <= 10; ++i)
    expected[QStringLiteral("captions")].insert(QStringLiteral("caption_label_caption%1").arg(i));
  expected[QStringLiteral("version300")].insert(QStringLiteral("caption_label_caption1"));
  // A window's own section ("ProgressForm" of TProgressForm) holds texts of that window's
  // components, each key starting with the window's name.
  const auto windowSection = [](const QString& section) {
    const QStringList sections = LanguageSectionsOf(QStringLiteral("T") + section);
    // In the list for a window class, an empty name stands for the window's own section. A list
    // without it means that the name does not belong to such a window.
    return sections.contains(QString());
  };
  // A version section ("VERSION425") also holds component texts of the windows that apply it,
  // keyed by the window's own name as in its own section.
  const auto versionComponentKey = [](const QString& section, const QString& key) {
    const qsizetype dot = key.indexOf(u'.');
    // Rejects a key without a dot (-1) and one that starts with a dot (0), as neither has a window
    // name. For "AboutForm.Label9.Caption" the dot is at 9, so the class looked up is
    // "TAboutForm".
    if (dot <= 0) return false;
    const QStringList sections = LanguageSectionsOf(QStringLiteral("T") + key.left(dot));
    return std::any_of(sections.begin(), sections.end(),
                       [&](const QString& s) { return !s.isEmpty() && s.compare(section, Qt::CaseInsensitive) == 0; });
  };

  for (const TShippedLanguage& language : kShippedLanguages) {
    SCOPED_TRACE(S(language.Title).toStdString());
    const auto ini = TLanguageIni::FromFile(ShippedFile(language));
    ASSERT_TRUE(ini);
    for (const TTextEntry& e : InterfaceTextTable())
      EXPECT_TRUE(ini->ValueExists(S(e.Section), S(e.Key))) << "missing " << S(e.Key).toStdString();
    for (const QString& section : ini->Sections()) {
      // Tested before the table's sections: a window section may hold many component keys that the
      // table does not list, so its keys are checked by prefix instead.
      if (windowSection(section)) {
        for (const QString& key : ini->Keys(section)) {
          EXPECT_TRUE(key.startsWith(section + u'.')) << section.toStdString() << "/" << key.toStdString();
          EXPECT_FALSE(ini->ReadString(section, key, QString()).isEmpty()) << key.toStdString();
        }
        continue;
      }
      // Fatal, so the lookups by section below find an existing entry; on an unknown section the
      // map's index operator would insert an empty set.
      ASSERT_TRUE(expected.contains(section.toLower())) << "unexpected section " << section.toStdString();
      for (const QString& key : ini->Keys(section)) {
        EXPECT_TRUE(expected[section.toLower()].contains(key.toLower()) || versionComponentKey(section, key))
            << "unexpected key " << section.toStdString() << "/" << key.toStdString();
        // An empty value is treated as missing when the file is loaded, so it would leave the text
        // of another language on screen.
        EXPECT_FALSE(ini->ReadString(section, key, QString()).isEmpty()) << key.toStdString();
      }
    }
  }
}

TEST_F(TextsTest, ShippedLanguageFilesTranslateEveryText) {
  // Replaces the fixture's scratch folder with the source tree's data folder, so ReloadLanguage
  // finds data/Lang by its normal path.
  FProgramFolder.emplace(testenv::SourceDir() + QStringLiteral("/data"));
  // The range U+0400 to U+04FF is the Cyrillic block. The built-in texts are Russian and none of
  // these languages uses that script, so a single such letter reveals a text that was not
  // translated.
  static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  static const QRegularExpression placeholder(QStringLiteral("%d"));
  for (const TShippedLanguage& language : kShippedLanguages) {
    SCOPED_TRACE(S(language.Title).toStdString());
    RestoreBuiltInTexts();  // a text the file lacked would otherwise keep the previous language's
    ReloadLanguage(language.Number);
    ASSERT_NE(LanguageIni, nullptr);
    EXPECT_TRUE(LanguageFileName.endsWith(QStringLiteral("/Lang/") + S(language.Title)));
    for (const TTextEntry& e : InterfaceTextTable())
      EXPECT_FALSE(e.Text->contains(cyrillic)) << S(e.Key).toStdString() << ": " << e.Text->toStdString();
    for (const QString& caption : MacroCaptions) EXPECT_FALSE(caption.contains(cyrillic)) << caption.toStdString();
    EXPECT_EQ(CAPTION_CLOSE, S(language.Close));
    EXPECT_EQ(MSG_PROJECT_CHANGE, S(language.ProjectChange));
    EXPECT_EQ(MSG_INF_CLEAR_APP_OK, S(language.ResetDone));
    // Translations have to keep the number of placeholders, since the slide number and the total
    // are filled in there. A lost or extra %d would no longer match the values supplied.
    EXPECT_EQ(CAPTION_STATUS_SLIDE.count(placeholder), 2) << CAPTION_STATUS_SLIDE.toStdString();
    EXPECT_EQ(CAPTION_TOTAL_SLIDES.count(placeholder), 1) << CAPTION_TOTAL_SLIDES.toStdString();
    EXPECT_EQ(MSG_ERR_SLIDE_LOADER.count(kCrLf), 1) << MSG_ERR_SLIDE_LOADER.toStdString();
  }
  // Starts from the built-in texts again, as Czech was loaded last. The exact English wording
  // below then comes from the file.
  RestoreBuiltInTexts();
  ReloadLanguage(0);
  EXPECT_EQ(MSG_FILE_NOT_FOUND, QStringLiteral("The file was not found or cannot be opened!"));
  EXPECT_EQ(CAPTION_STATUS_SLIDE, QStringLiteral("Slide: %d of %d"));
  EXPECT_EQ(MSG_ERR_SLIDE_LOADER, QStringLiteral("Cannot load the slideshow; the settings may be wrong.") + kCrLf +
                                      QStringLiteral("Message text:"));
}

// Shared folders -----------------------------------------------------------------------------------

TEST_F(TextsTest, ShellFoldersAreTheDesktopsFoldersThatExist) {
  const QString home = QDir::homePath();
  QDir().mkpath(home + QStringLiteral("/Videos"));
  QDir().mkpath(home + QStringLiteral("/Music"));
  ReadShellFolders();
  EXPECT_EQ(ShellFolderPaths[0], home + QStringLiteral("/Videos"));
  EXPECT_EQ(ShellFolderPaths[3], home + QStringLiteral("/Music"));
  EXPECT_TRUE(ShellFolderPaths[2].isEmpty());  // no Pictures folder here
}

}  // namespace
