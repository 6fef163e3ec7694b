/*
 * Pins down how a project is stored: values become the text of XML children, embedded files become
 * byte records in a stream, and a container file holds the records followed by the XML. The value
 * tests write through the project object into a tree in memory, then check either the raw text of
 * the newest child or the value read back. The record tests run WriteEmbeddedFile and
 * ReadEmbeddedFile on a QBuffer, with no project involved. A container is written in a fixed
 * order: SetFileName, OpenFile, the writes, FlushXML, CloseFile. Reading an embedded file makes a
 * temporary file through the shared TempManager.
 */
#include "foundation/ProjectFile.h"

#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "platform/core/AppPaths.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include "tests/support/Fixtures.h"

using fixtures::CountedString;
using fixtures::Int32LE;
using fixtures::Int64LE;

namespace {

// GoogleTest builds a new fixture for each test, so child indexes start at zero and keys from one
// test cannot be found in another.
class ProjectFileTest : public ::testing::Test {
 protected:
  // Must be declared before root, whose initializer already calls it; members are initialized in
  // declaration order.
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Root"), nullptr);

  // The text a writer stored as the last child of root.
  QString Last() const { return root->Element(root->Count() - 1)->Text(); }
  // Puts a child with this text and returns the key.
  QString Put(const QString& text) {
    // The key is made from the child count before the write, so successive calls give K0, K1 and
    // so on. Reads return the first child with a key, so a repeated key would make a later check
    // read an older text.
    const QString key = QStringLiteral("K%1").arg(root->Count());
    pf.WriteString(root, key, text);
    return key;
  }
};

TEST_F(ProjectFileTest, IntegerTextForms) {
  pf.WriteInteger(root, QStringLiteral("A"), -1);
  EXPECT_EQ(Last(), QStringLiteral("-1"));
  pf.WriteInteger(root, QStringLiteral("B"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Last(), QStringLiteral("9223372036854775807"));
  EXPECT_EQ(pf.ReadInteger(root, QStringLiteral("B"), 0), std::numeric_limits<int64_t>::max());
  // The child was written as "A"; value look-up ignores the case of ASCII letters.
  EXPECT_EQ(pf.ReadInteger(root, QStringLiteral("a"), 0), -1);
  EXPECT_EQ(pf.ReadInteger(root, Put(QStringLiteral("abc")), 42), 42);
  EXPECT_EQ(pf.ReadInteger(root, Put(QString()), 42), 42);
  // The whole text must be a number. A leading "12" is not accepted on its own, so the default 7
  // comes back.
  EXPECT_EQ(pf.ReadInteger(root, Put(QStringLiteral("12x")), 7), 7);
  // Twenty nines exceed the int64 maximum of 9223372036854775807. The result is the default, not a
  // value clamped to that maximum.
  EXPECT_EQ(pf.ReadInteger(root, Put(QStringLiteral("99999999999999999999")), 7), 7);
  EXPECT_EQ(pf.ReadInteger(root, QStringLiteral("Missing"), 5), 5);
}

TEST_F(ProjectFileTest, DoubleTextForms) {
  // Text carries at most 15 significant digits. 1234567890123456 has 16, so it is rounded and
  // takes an exponent, while the 15 digits of 123456789012345 stay plain. 999999999999999.9 rounds
  // up to a sixteenth integer digit and so becomes 1E15. At the small end 0.0000123 is still
  // written plainly, but 0.0000015 switches to 1.5E-6.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {-2.5, "-2.5"},
      {100, "100"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {0.00001, "0.00001"},
      {0.0000123, "0.0000123"},
      {0.0000015, "1.5E-6"},
      {1e20, "1E20"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {-1.25e-10, "-1.25E-10"},
      {999999999999999.9, "1E15"},
  };
  for (const Case& c : cases) {
    // The same key is written on every pass. That works because each write appends a child and
    // Last() looks at the newest one, not at the key.
    pf.WriteDouble(root, QStringLiteral("D"), c.value);
    EXPECT_EQ(Last(), QString::fromLatin1(c.text)) << c.text;
  }
}

// The application takes its locale from the environment; a decimal comma there must not
// reach the stored text.
TEST_F(ProjectFileTest, DoubleTextIgnoresTheProcessLocale) {
  // A null locale name asks for the current setting without changing it. The result is copied into
  // a string because a later setlocale call may overwrite the buffer behind the returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  // setlocale returns null for a locale that is not installed and leaves the current one in place,
  // so the names can be tried in turn.
  for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  // Skipping here needs no restore, since every attempt failed and the locale is unchanged.
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
  pf.WriteDouble(root, QStringLiteral("D"), 1.5);
  const QString a = Last();
  pf.WriteDouble(root, QStringLiteral("D"), -2.5e-7);
  const QString b = Last();
  // The locale belongs to the whole process, so it is put back before the checks; otherwise later
  // tests would run with a decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(a, QStringLiteral("1.5")) << comma;
  EXPECT_EQ(b, QStringLiteral("-2.5E-7")) << comma;
}

TEST_F(ProjectFileTest, DoubleReadsPointAndComma) {
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("1.25")), 0), 1.25);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("1,25")), 0), 1.25);
  // A comma and an exponent may be combined: -3.5 times 100 is -350.
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("-3,5E2")), 0), -350);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("7")), 0), 7);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("abc")), 9.5), 9.5);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QString()), 9.5), 9.5);
  // One separator of either kind is accepted, but not both together. Digit grouping is therefore
  // not understood and the default is returned.
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, Put(QStringLiteral("1.000,5")), 9.5), 9.5);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, QStringLiteral("Missing"), 2.5), 2.5);
  // Every written value reads back exactly to 15 digits.
  for (double v : {0.1, 1.0 / 7.0, 123.456, -1e-7, 6.02214076e23}) {
    pf.WriteDouble(root, QStringLiteral("RT"), v);
    double back = 0;
    // Parses the newest text directly. Reading by the key "RT" would return the first value of the
    // loop, 0.1, on every pass.
    ASSERT_TRUE(XmlTextToFloat(Last(), back));
    // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, so a relative
    // tolerance of 1e-14 covers that and the conversion back to binary. An absolute tolerance
    // would not suit both 1e-7 and 6e23.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
  }
}

TEST_F(ProjectFileTest, BooleanTextForms) {
  pf.WriteBoolean(root, QStringLiteral("T"), true);
  // True is stored as -1, not 1. Reading accepts either.
  EXPECT_EQ(Last(), QStringLiteral("-1"));
  pf.WriteBoolean(root, QStringLiteral("F"), false);
  EXPECT_EQ(Last(), QStringLiteral("0"));
  EXPECT_TRUE(pf.ReadBoolean(root, QStringLiteral("t"), false));
  EXPECT_FALSE(pf.ReadBoolean(root, QStringLiteral("f"), true));

  // Each text is read with both defaults. Equal results mean the text decided, and different
  // results mean it was not understood and the default passed through. "2,5" is true because it is
  // a nonzero number, "0.0" is false because it is zero, and "yes" is neither a number nor a known
  // word.
  struct Case {
    const char* text;
    bool fromFalse;  // result with default false
    bool fromTrue;   // result with default true
  } cases[] = {
      {"1", true, true},     {"-1", true, true},   {"TRUE", true, true},    {"true", true, true},
      {"2,5", true, true},   {"0", false, false},  {"false", false, false}, {"FaLsE", false, false},
      {"0.0", false, false}, {"yes", false, true}, {"", false, true},
  };
  for (const Case& c : cases) {
    const QString key = Put(QString::fromLatin1(c.text));
    EXPECT_EQ(pf.ReadBoolean(root, key, false), c.fromFalse) << c.text;
    EXPECT_EQ(pf.ReadBoolean(root, key, true), c.fromTrue) << c.text;
  }
  EXPECT_TRUE(pf.ReadBoolean(root, QStringLiteral("Missing"), true));
}

TEST_F(ProjectFileTest, StringsAndKeyLookup) {
  // The angle brackets show that markup characters in a value come back as plain text.
  pf.WriteString(root, QStringLiteral("FontName"), QStringLiteral("Arial <b>"));
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("fontname"), QStringLiteral("x")), QStringLiteral("Arial <b>"));
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("FONTNAME"), QStringLiteral("x")), QStringLiteral("Arial <b>"));
  EXPECT_TRUE(pf.TagExists(root, QStringLiteral("fontNAME")));
  // "Font" is merely the start of the stored key "FontName", and a partial match does not count.
  EXPECT_FALSE(pf.TagExists(root, QStringLiteral("Font")));
  // Group look-up compares exactly.
  EXPECT_EQ(pf.GetElementXML(QStringLiteral("fontname"), root), nullptr);
  EXPECT_EQ(pf.GetElementXML(QStringLiteral("FontName"), root), root->Element(0));
  EXPECT_EQ(pf.GetElementXML(QString(), root), nullptr);
  // Only A to Z fold.
  pf.WriteString(root, QStringLiteral("Цвет"), QStringLiteral("1"));
  // The two keys differ just in the case of their first Cyrillic letter, which is outside A to Z,
  // so the child is not found.
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("цвет"), QStringLiteral("none")), QStringLiteral("none"));
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("Цвет"), QStringLiteral("none")), QStringLiteral("1"));
}

TEST_F(ProjectFileTest, EmptyTextIsAStringButNotANumber) {
  // The child exists but has no text. ReadString returns that empty text, and the other readers
  // cannot convert it and fall back to their defaults. The last check shows the contrast: a
  // missing child gives the default for strings too.
  const QString key = Put(QString());
  EXPECT_EQ(pf.ReadString(root, key, QStringLiteral("def")), QString());
  EXPECT_EQ(pf.ReadInteger(root, key, 3), 3);
  EXPECT_DOUBLE_EQ(pf.ReadDouble(root, key, 3.5), 3.5);
  EXPECT_TRUE(pf.ReadBoolean(root, key, true));
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));
}

// Writing never replaces an earlier child, so a changed value needs a new tree; a second write
// under the same key would stay hidden behind the first.
TEST_F(ProjectFileTest, SameKeyTwiceGivesTwoChildrenFirstIsRead) {
  pf.WriteInteger(root, QStringLiteral("N"), 1);
  pf.WriteInteger(root, QStringLiteral("N"), 2);
  EXPECT_EQ(root->ElementsByName(QStringLiteral("N")).size(), 2u);
  EXPECT_EQ(pf.ReadInteger(root, QStringLiteral("n"), 0), 1);
}

TEST_F(ProjectFileTest, MissingGroupSearchesTheRoot) {
  pf.WriteInteger(root, QStringLiteral("Width"), 640);
  TElementDocXML* group = pf.GetElementXML(QStringLiteral("Missing"));
  EXPECT_EQ(group, nullptr);
  // A null group makes the reader search the root's children. A caller that passes on a failed
  // group look-up therefore gets the root's value of the same name, here 640, and not the default.
  EXPECT_EQ(pf.ReadInteger(group, QStringLiteral("width"), 0), 640);
  EXPECT_TRUE(pf.TagExists(nullptr, QStringLiteral("WIDTH")));

  // With no root either, there is nothing to search: readers return their defaults and look-ups
  // return null.
  TProjectFile empty;
  EXPECT_EQ(empty.GetRoot(), nullptr);
  EXPECT_EQ(empty.ReadInteger(nullptr, QStringLiteral("Width"), 7), 7);
  EXPECT_EQ(empty.ReadString(nullptr, QStringLiteral("Width"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_FALSE(empty.TagExists(nullptr, QStringLiteral("Width")));
  EXPECT_EQ(empty.GetElementXML(QStringLiteral("Width")), nullptr);
}

TEST_F(ProjectFileTest, AddElementXMLWithoutParentMakesANewRoot) {
  TElementDocXML* group = pf.AddElementXML(QStringLiteral("Group"), root);
  // Leaving out the group argument searches directly below the root.
  EXPECT_EQ(pf.GetElementXML(QStringLiteral("Group")), group);
  // A null parent replaces the whole tree. The checks below use newRoot alone, because root and
  // group belonged to the tree that was replaced.
  TElementDocXML* newRoot = pf.AddElementXML(QStringLiteral("Other"), nullptr);
  EXPECT_EQ(pf.GetRoot(), newRoot);
  EXPECT_EQ(newRoot->Count(), 0);
  // The former root and its group no longer appear in the text, and an element without content is
  // written with separate opening and closing tags.
  EXPECT_EQ(pf.SimploXML().AsString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Other></Other>"));
}

TEST_F(ProjectFileTest, DateTimeWrittenWithoutPaddingReadAsDate) {
  // Single-digit fields are used so that any zero padding would show up in the text.
  const QDateTime when(QDate(2012, 3, 5), QTime(7, 4, 9));
  pf.WriteDateTime(root, QStringLiteral("When"), when);
  EXPECT_EQ(Last(), QStringLiteral("5.3.2012 7:4:9"));
  // The default has a time of 12:30, which makes it visible whether a result is the untouched
  // default or a date that was put together from fields.
  const QDateTime def(QDate(2000, 1, 10), QTime(12, 30));
  EXPECT_EQ(pf.ReadDateTime(root, QStringLiteral("when"), def), QDateTime(QDate(2012, 3, 5), QTime(0, 0)));

  // Two fallbacks are told apart here. A text that is too short, or fields that form no valid
  // date, give the whole default including 12:30. A single unreadable field takes just that part
  // from the default, and the result is at midnight: "x.4.2013" becomes 10.4.2013 because the
  // default's day is 10, and "garbage text" becomes 10.1.2000 at 0:00.
  struct Case {
    const char* text;
    QDateTime expected;
  } cases[] = {
      {"31.2.2012 1:2:3", def},                                        // no 31 February
      {"ab", def},                                                     // two characters
      {"15.11.1999", QDateTime(QDate(1999, 11, 15), QTime(0, 0))},     // no time part
      {"x.4.2013 0:0:0", QDateTime(QDate(2013, 4, 10), QTime(0, 0))},  // day keeps the default's
      {"25.12", QDateTime(QDate(2000, 12, 25), QTime(0, 0))},          // year keeps the default's
      {"1.1.0 0:0:0", def},                                            // year 0 is no date
      {"garbage text", QDateTime(QDate(2000, 1, 10), QTime(0, 0))},    // fields keep the default's date
      {".3.2012 1:2:3", def},  // the leading "." is part of the day: ".3", "2012" is no month
      {"7.3.2012 extra.9.1999", QDateTime(QDate(2012, 3, 7), QTime(0, 0))},  // after the blank: ignored
      {"1.2.2003.4 5", QDateTime(QDate(2003, 2, 1), QTime(0, 0))},           // a fourth field is ignored
  };
  for (const Case& c : cases)
    EXPECT_EQ(pf.ReadDateTime(root, Put(QString::fromLatin1(c.text)), def), c.expected) << c.text;
  EXPECT_EQ(pf.ReadDateTime(root, QStringLiteral("Missing"), def), def);
}

TEST(ProjectFileRecords, EmbeddedFileRecordBytesAndReadBack) {
  const QString src = testenv::WriteFile(QStringLiteral("sub/photo.JPG"), QByteArray("body!"));
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  WriteEmbeddedFile(buffer, src);
  // The record is the counted file name, the body size as a 64-bit little-endian number, then the
  // body. The folder "sub" is not stored.
  EXPECT_EQ(buffer.data(), CountedString(QStringLiteral("photo.JPG")) + Int64LE(5) + QByteArray("body!"));

  // Writing left the position at the end, so the buffer is rewound before reading.
  buffer.seek(0);
  QString name = QStringLiteral("unchanged");
  ASSERT_TRUE(ReadEmbeddedFile(buffer, name));
  // The name now points to a temporary file. From the stored name it keeps the extension,
  // including its upper case.
  EXPECT_TRUE(name.endsWith(QStringLiteral(".JPG")));
  // absolutePath has no trailing slash while TempPath ends with one, hence the added character.
  EXPECT_EQ(QFileInfo(name).absolutePath() + u'/', TempManager.TempPath());
  EXPECT_EQ(testenv::ReadFile(name), QByteArray("body!"));
  // The reader stops exactly behind the body, which lets records follow one another in a stream.
  EXPECT_EQ(buffer.pos(), buffer.size());
}

TEST(ProjectFileRecords, MissingFileIsAnEmptyRecordReadAsItsName) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  WriteEmbeddedFile(buffer, testenv::TestDir() + QStringLiteral("/gone.png"));
  // Writing does not fail for an unreadable source; it stores the name with size 0 and no body.
  EXPECT_EQ(buffer.data(), CountedString(QStringLiteral("gone.png")) + Int64LE(0));
  buffer.seek(0);
  QString name;
  ASSERT_TRUE(ReadEmbeddedFile(buffer, name));
  // For a record of size 0 the caller gets the stored name itself, not a path in the temporary
  // folder.
  EXPECT_EQ(name, QStringLiteral("gone.png"));
}

// Counts and sizes come from the file: a record that lies is refused before anything is made.
TEST(ProjectFileRecords, LyingRecordsAreRefused) {
  // Each case breaks one field. "a.jpg" announces 1000 bytes when 5 follow, and the largest int64
  // would overflow if the current position were added to it. The truncated size supplies 2 of its
  // 8 bytes, with the array length given explicitly because one of them is zero.
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"negative size", CountedString(QStringLiteral("a.jpg")) + Int64LE(-1)},
      {"size past the end", CountedString(QStringLiteral("a.jpg")) + Int64LE(1000) + QByteArray("short")},
      {"huge size", CountedString(QStringLiteral("a.jpg")) + Int64LE(std::numeric_limits<int64_t>::max())},
      {"name count past the end", Int32LE(0x7FFFFFFF) + QByteArray("ab")},
      {"negative name count", Int32LE(-5) + Int64LE(0)},
      {"truncated size", CountedString(QStringLiteral("a.jpg")) + QByteArray("\x01\x00", 2)},
      {"empty stream", QByteArray()},
  };
  for (const Case& c : cases) {
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    QString name = QStringLiteral("unchanged");
    // The counter is compared before and after to show that a refused record does not use up a
    // temporary name. The caller's name must stay unchanged as well.
    const int before = TempManager.GetCounter();
    EXPECT_FALSE(ReadEmbeddedFile(buffer, name)) << c.label;
    EXPECT_EQ(name, QStringLiteral("unchanged")) << c.label;
    EXPECT_EQ(TempManager.GetCounter(), before) << c.label;
  }
}

TEST(ProjectFileRecords, TemporaryNameTakesOnlyACleanExtension) {
  // The extension is what follows the last dot, kept with its case. It is dropped whole if it
  // holds a path separator, a blank or a colon, or if it is longer than 16 characters: the text
  // ending in "p" has 16 and passes, the one ending in "q" has 17 and does not. A dot with nothing
  // behind it gives an empty result, not ".".
  struct Case {
    const char* stored;
    const char* ext;
  } cases[] = {
      {"photo.jpg", ".jpg"},
      {"C:\\Photos\\a.JPEG", ".JPEG"},
      {"dir/archive.tar.gz", ".gz"},
      {"noext", ""},
      {"trailing.", ""},
      {"x.j/../../pg", ""},
      {"x.j\\..\\pg", ""},
      {"evil.a b", ""},
      {"evil.a:b", ""},
      {"long.abcdefghijklmnopq", ""},
      {"ok.abcdefghijklmnop", ".abcdefghijklmnop"},
      {"../../../../etc/passwd", ""},
      {"x.../..", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CleanExtension(QString::fromLatin1(c.stored)), QString::fromLatin1(c.ext)) << c.stored;

  // A record whose stored name tries to climb out still lands in the temporary folder.
  QBuffer buffer;
  buffer.setData(CountedString(QStringLiteral("../../../outside/x.j/../../sh")) + Int64LE(2) + QByteArray("hi"));
  buffer.open(QIODevice::ReadOnly);
  QString name;
  ASSERT_TRUE(ReadEmbeddedFile(buffer, name));
  EXPECT_EQ(QFileInfo(name).absolutePath() + u'/', TempManager.TempPath());
  // The part behind the last dot contains a slash, so the temporary file gets no extension at all.
  EXPECT_EQ(QFileInfo(name).suffix(), QString());
  EXPECT_EQ(testenv::ReadFile(name), QByteArray("hi"));
}

TEST(ProjectFileContainer, WriteAndReadBackEmbeddedAndProgramFiles) {
  const QString container = testenv::TestDir() + QStringLiteral("/show.vnc");
  const QString photo = testenv::WriteFile(QStringLiteral("photos/beach.png"), QByteArray("PNGDATA"));
  // This file lies below the program folder, so the project treats it differently from the photo.
  const QString shipped = ProgramFolder() + QStringLiteral("Resources/Masks/1.jpg");
  {
    // The writing object lives in its own scope, and a second object does the reading, so the
    // values checked later can come from nowhere but the container.
    TProjectFile pf;
    pf.SetFileName(container);
    ASSERT_TRUE(pf.OpenFile(false));
    EXPECT_EQ(pf.FileState(), pfsOpen);
    TElementDocXML* root = pf.AddElementXML(QStringLiteral("Root"), nullptr);
    pf.WriteString(root, QStringLiteral("Title"), QStringLiteral("Holiday"));
    ASSERT_TRUE(pf.WriteFile(root, QStringLiteral("Photo"), photo));
    ASSERT_TRUE(pf.WriteFile(root, QStringLiteral("Mask"), shipped));
    const TElementDocXML* mask = pf.GetElementXML(QStringLiteral("Mask"), root);
    ASSERT_NE(mask, nullptr);
    // A file below the program folder is stored as a path relative to it, without its bytes. The
    // BeginPos of -1 marks this case.
    EXPECT_EQ(mask->Text(), QStringLiteral("Resources/Masks/1.jpg"));
    EXPECT_EQ(pf.ReadInteger(mask, QStringLiteral("BeginPos"), 0), -1);
    // The photo is the first record, so its offset is 0. The default of -2 differs from both 0 and
    // the -1 marker, so a missing BeginPos could not pass unnoticed.
    EXPECT_EQ(pf.ReadInteger(pf.GetElementXML(QStringLiteral("Photo"), root), QStringLiteral("BeginPos"), -2), 0);
    // The XML contains the record offsets, so it is written after the embedded files and while the
    // container is still open.
    ASSERT_TRUE(pf.FlushXML());
    pf.CloseFile();
    EXPECT_EQ(pf.FileState(), pfsClosed);
  }
  const QByteArray bytes = testenv::ReadFile(container);
  // First the record of the embedded photo, last the offset of the XML text.
  const QByteArray record = CountedString(QStringLiteral("beach.png")) + Int64LE(7) + QByteArray("PNGDATA");
  EXPECT_EQ(bytes.left(record.size()), record);
  // The last 8 bytes tell the reader where the XML starts. With one record in front, that offset
  // equals the size of the record.
  EXPECT_EQ(bytes.right(8), Int64LE(record.size()));
  // The XML has a 4-byte count in front of it. The 10 bytes behind that are "<?xml" with two bytes
  // per character, low byte first.
  EXPECT_EQ(bytes.mid(record.size() + 4, 10), QByteArray("<\0?\0x\0m\0l\0", 10));

  TProjectFile pf;
  pf.SetFileName(container);
  QString error;
  ASSERT_TRUE(pf.OpenFile(true, &error)) << error.toStdString();
  TElementDocXML* root = pf.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(pf.ReadString(root, QStringLiteral("title"), QString()), QStringLiteral("Holiday"));
  // An embedded file is copied out to a temporary file and that path is returned. The program file
  // below comes back as its path in the program folder instead.
  const QString extracted = pf.ReadFile(root, QStringLiteral("photo"), QStringLiteral("def"));
  EXPECT_TRUE(extracted.endsWith(QStringLiteral(".png")));
  EXPECT_EQ(testenv::ReadFile(extracted), QByteArray("PNGDATA"));
  EXPECT_EQ(pf.ReadFile(root, QStringLiteral("Mask"), QStringLiteral("def")), shipped);
  EXPECT_EQ(pf.ReadFile(root, QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));

  // A new container name closes the open one.
  pf.SetFileName(container + QStringLiteral(".other"));
  EXPECT_EQ(pf.FileState(), pfsClosed);
}

TEST(ProjectFileContainer, EmbeddingNeedsAContainerOpenForWriting) {
  const QString photo = testenv::WriteFile(QStringLiteral("a.png"), QByteArray("x"));
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Root"), nullptr);
  EXPECT_FALSE(pf.WriteFile(root, QStringLiteral("P"), photo));  // no container at all
  const QString container = testenv::WriteFile(QStringLiteral("c.bin"), QByteArray("old"));
  pf.SetFileName(container);
  // Setting the name of an existing file is not enough; OpenFile has to succeed first.
  EXPECT_FALSE(pf.WriteFile(root, QStringLiteral("P"), photo));  // exists, but not open
  // A refused WriteFile leaves no child behind, so the tree never refers to a record that was not
  // stored.
  EXPECT_EQ(root->Count(), 0);
  EXPECT_FALSE(pf.FlushXML());
  EXPECT_EQ(pf.ReadFile(root, QStringLiteral("P"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST(ProjectFileContainer, NotAContainerIsRefused) {
  // A valid XML record. The offset cases add a wrong trailer to it, so that the trailer alone is
  // at fault.
  const QByteArray xml = CountedString(QStringLiteral("<?xml version=\"1.0\"?><R></R>"));
  // "abc" is shorter than the 8-byte trailer, and in the plain text the last 8 letters are taken
  // as an offset. An offset of the XML size plus 2 lies inside the file but within the trailer
  // itself. The last case announces 1000000 characters where two are present.
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"too short", QByteArray("abc")},
      {"plain text", QByteArray("this is not a container at all")},
      {"offset past the end", xml + Int64LE(1 << 20)},
      {"negative offset", xml + Int64LE(-4)},
      {"offset into the trailer", xml + Int64LE(xml.size() + 2)},
      {"not xml", CountedString(QStringLiteral("<html>")) + Int64LE(0)},
      {"lying count", Int32LE(1000000) + QByteArray("<\0?\0", 4) + Int64LE(0)},
  };
  for (const Case& c : cases) {
    const QString path = testenv::WriteFile(QStringLiteral("bad.bin"), c.bytes);
    TProjectFile pf;
    pf.SetFileName(path);
    QString error;
    EXPECT_FALSE(pf.OpenFile(true, &error)) << c.label;
    EXPECT_EQ(error, QStringLiteral("Invalid file header")) << c.label;
    EXPECT_EQ(pf.FileState(), pfsClosed) << c.label;
  }
  // The counterpart to the cases above: the same XML with a correct offset of 0 opens, so their
  // refusal comes from the damaged part.
  const QString good = testenv::WriteFile(QStringLiteral("good.bin"), xml + Int64LE(0));
  TProjectFile pf;
  pf.SetFileName(good);
  ASSERT_TRUE(pf.OpenFile(true));
  ASSERT_NE(pf.GetRoot(), nullptr);
  EXPECT_EQ(pf.GetRoot()->Name(), QStringLiteral("R"));

  TProjectFile missing;
  missing.SetFileName(testenv::TestDir() + QStringLiteral("/none.bin"));
  QString error;
  EXPECT_FALSE(missing.OpenFile(true, &error));
  // For a file that does not exist, the test requires some message but does not fix its wording.
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

// A container name that is a pipe or a device is refused before it is opened.
TEST_F(ProjectFileTest, ContainersThatAreNotFilesAreRefused) {
  const QString fifo = testenv::TestDir() + QStringLiteral("/pipe.bin");
  // Opening a pipe for reading normally blocks until a writer appears, so a check made after
  // opening would hang this test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = testenv::TestDir() + QStringLiteral("/zero.bin");
  // The link adds a second hurdle: its target must be examined, not the link. Reading /dev/zero
  // never reaches an end.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  for (const QString& name : {fifo, zero}) {
    TProjectFile container;
    container.SetFileName(name);
    QString error;
    EXPECT_FALSE(container.OpenFile(true, &error));
    EXPECT_EQ(error, QStringLiteral("Not a regular file"));
    EXPECT_EQ(container.FileState(), pfsClosed);
    // Nor is such a name embedded: it is written as a file that could not be read.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    WriteEmbeddedFile(stream, name);
    EXPECT_EQ(stream.data(), CountedString(QFileInfo(name).fileName()) + Int64LE(0));
  }
}
