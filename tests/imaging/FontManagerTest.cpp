/*
 * Checks how TFontManager joins the fonts installed on the system with font files from the
 * program's own Fonts folder. The fixture skips a test when DejaVu Sans is not installed and
 * otherwise points the program folder at the test directory. Tests write their files there before
 * they construct a manager, because nothing later asks it to look again. Renamed copies of one
 * system font act as private fonts, so a family name shows where a font came from. Registrations
 * live in QFontDatabase, which the whole process shares, so a manager must be gone before a test
 * checks that its families have vanished.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>

#include "imaging/FontManager.h"
#include "tests/support/TestEnv.h"

namespace {
const QString kSystemFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The system's DejaVu Sans under another family name of the same length, so the test can tell
// the private copy from the installed font.
QByteArray RenamedFont(const QString& family) {
  QByteArray bytes = testenv::ReadFile(kSystemFont);
  const QString from = QStringLiteral("DejaVu Sans");
  // The names are replaced inside a binary file whose tables are found by offset, so another
  // length would shift all that follows. "DejaVu Sans" and "VarnettTtfA" both have 11 characters.
  Q_ASSERT(family.size() == from.size());
  // Name records can hold single bytes or UTF-16, so both forms are replaced, this one first.
  bytes.replace(from.toLatin1(), family.toLatin1());
  QByteArray from16, to16;
  // Big-endian UTF-16: 'D' becomes the bytes 00 44. The cast keeps only the low byte, so the names
  // must stay within Latin-1.
  for (QChar c : from) from16.append('\0').append(char(c.unicode()));
  for (QChar c : family) to16.append('\0').append(char(c.unicode()));
  bytes.replace(from16, to16);
  return bytes;
}

bool IsSortedIgnoringCase(const QStringList& l) {
  return std::is_sorted(l.begin(), l.end(),
                        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

class FontManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(kSystemFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FProgramFolder.emplace(testenv::TestDir() + QStringLiteral("/prog"));
    QDir().mkpath(testenv::TestDir() + QStringLiteral("/prog"));
  }

  static void AddFont(const QString& relative, const QString& family) {
    testenv::WriteFile(QStringLiteral("prog/Fonts/") + relative, RenamedFont(family));
  }

  // Optional so that SetUp can create it after the skip check. It outlives the managers that are
  // locals of a test body.
  std::optional<testenv::ProgramFolderAt> FProgramFolder;
};
}  // namespace

TEST_F(FontManagerTest, RegistersTheProgramFontsForThisProcessOnly) {
  AddFont(QStringLiteral("a.ttf"), QStringLiteral("VarnettTtfA"));
  AddFont(QStringLiteral("b.otf"), QStringLiteral("VarnettOtfB"));
  AddFont(QStringLiteral("c.TTF"), QStringLiteral("VarnettUppC"));
  AddFont(QStringLiteral("d.txt"), QStringLiteral("VarnettTxtD"));
  AddFont(QStringLiteral("sub/e.ttf"), QStringLiteral("VarnettSubE"));
  {
    TFontManager m;
    // No order is promised for this list, so a copy is sorted before the comparison.
    QStringList priv = m.PrivateFamilies();
    priv.sort();
    EXPECT_EQ(priv, (QStringList{QStringLiteral("VarnettTtfA"), QStringLiteral("VarnettUppC")}));
    for (const char* f : {"VarnettTtfA", "VarnettUppC"}) EXPECT_TRUE(m.AllFonts().contains(QLatin1String(f))) << f;
    // Only ".ttf" files count: an OpenType file (here a TrueType font under another name) and
    // other files are ignored.
    EXPECT_FALSE(m.AllFonts().contains(QStringLiteral("VarnettOtfB")));
    EXPECT_FALSE(m.AllFonts().contains(QStringLiteral("VarnettTxtD")));
    EXPECT_FALSE(m.AllFonts().contains(QStringLiteral("VarnettSubE")));
    EXPECT_TRUE(m.AllFonts().contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(IsSortedIgnoringCase(m.AllFonts()));
    QStringList all = m.AllFonts();
    // removeDuplicates returns how many entries it removed, so 0 means that no family was listed
    // twice.
    EXPECT_EQ(all.removeDuplicates(), 0);
  }
  // Freed: the registrations are gone again.
  EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("VarnettTtfA")));
}

TEST_F(FontManagerTest, LanguageSelectsTheCharacterSet) {
  AddFont(QStringLiteral("a.ttf"), QStringLiteral("VarnettTtfA"));
  TFontManager m;
  EXPECT_EQ(m.GetLanguage(), 204);
  // Cyrillic fonts: the private copy of DejaVu Sans covers Cyrillic.
  EXPECT_TRUE(m.Fonts().contains(QStringLiteral("VarnettTtfA")));
  EXPECT_TRUE(m.Fonts().contains(QStringLiteral("DejaVu Sans")));
  EXPECT_TRUE(IsSortedIgnoringCase(m.Fonts()));
  for (const QString& f : m.Fonts()) EXPECT_TRUE(m.AllFonts().contains(f)) << f.toStdString();
  EXPECT_TRUE(QFontDatabase::writingSystems(QStringLiteral("VarnettTtfA")).contains(QFontDatabase::Cyrillic));

  m.SetLanguage(-1);
  EXPECT_EQ(m.GetLanguage(), -1);
  EXPECT_EQ(m.Fonts(), m.AllFonts());
  // Setting the same value again must not disturb the list.
  m.SetLanguage(-1);
  EXPECT_EQ(m.Fonts(), m.AllFonts());

  m.SetLanguage(1);  // any character set
  EXPECT_EQ(m.Fonts(), m.AllFonts());

  m.SetLanguage(128);  // Japanese: DejaVu has no Japanese
  EXPECT_FALSE(m.Fonts().contains(QStringLiteral("VarnettTtfA")));
  // Going back brings the font in again, so a change of language must filter the full list, not
  // the previous result.
  m.SetLanguage(204);
  EXPECT_TRUE(m.Fonts().contains(QStringLiteral("VarnettTtfA")));
}

TEST_F(FontManagerTest, AFontInstalledTwiceIsListedOnce) {
  // An unrenamed copy, so the same family comes from both the system and the program folder.
  testenv::WriteFile(QStringLiteral("prog/Fonts/DejaVuSans.ttf"), testenv::ReadFile(kSystemFont));
  TFontManager m;
  EXPECT_EQ(m.AllFonts().count(QStringLiteral("DejaVu Sans")), 1);
  EXPECT_EQ(m.Fonts().count(QStringLiteral("DejaVu Sans")), 1);
}

TEST_F(FontManagerTest, WithoutAFontsFolderTheSystemFontsRemain) {
  TFontManager m;
  EXPECT_TRUE(m.PrivateFamilies().isEmpty());
  EXPECT_TRUE(m.AllFonts().contains(QStringLiteral("DejaVu Sans")));
}

TEST_F(FontManagerTest, BrokenFontFilesAreIgnored) {
  testenv::WriteFile(QStringLiteral("prog/Fonts/broken.ttf"), "not a font");
  AddFont(QStringLiteral("a.ttf"), QStringLiteral("VarnettTtfA"));
  TFontManager m;
  EXPECT_EQ(m.PrivateFamilies(), QStringList{QStringLiteral("VarnettTtfA")});
}

TEST_F(FontManagerTest, OneProcessWideManagerMadeAfterTheApplication) {
  AddFont(QStringLiteral("a.ttf"), QStringLiteral("VarnettTtfA"));
  // A manager left from earlier in the process would not know the font just written, so it is
  // dropped first.
  FreeFontManager();
  TFontManager& made = CreateFontManager();
  EXPECT_EQ(&CreateFontManager(), &made);
  EXPECT_EQ(FontManager(), &made);
  EXPECT_TRUE(made.AllFonts().contains(QStringLiteral("VarnettTtfA")));
  // The reference made dangles from here on.
  FreeFontManager();
  EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("VarnettTtfA")));
  // FontManager() makes it on first use while the application object exists.
  ASSERT_NE(FontManager(), nullptr);
  FreeFontManager();
}
