/*
 * Drives TRegistry against a real ini file below XDG_CONFIG_HOME and checks the outcome through
 * the same API, through a second object or in the file's raw bytes. The file is the state that
 * objects share: one writes, another reads it back, and some tests write the text by hand to see
 * how damaged or changed content is taken. Several tests expect a missing file or an exact list of
 * names, so the config home must hold no settings file when a test starts.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include <sys/stat.h>

#include "platform/registry/Registry.h"
#include "tests/support/TestEnv.h"

namespace {
// The first part is fixed; the second names the directory and the third the ini file that hold the
// key.
const QString kKey = QStringLiteral("Software\\Tervane\\Varnett");

// Reads the environment on each call, so it follows a changed config home. The variable must be
// set: without it the text is empty and the path would start at the file system's root.
QString IniFile() {
  return QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")) + QStringLiteral("/Tervane/Varnett.ini");
}
}  // namespace

TEST(Registry, ProductKeyIsTheIniFileOfTheConfigHome) {
  EXPECT_EQ(RegistryFileName(QStringLiteral("Tervane"), QStringLiteral("Varnett")), IniFile());
  TRegistry reg;
  // Opening without the create flag must fail and must not leave an empty file behind.
  EXPECT_FALSE(reg.OpenKey(kKey, false));  // missing and not created
  EXPECT_FALSE(QFileInfo::exists(IniFile()));
  // A backslash at the end is dropped, as CurrentPath shows below; one at the start means the path
  // counts from the root instead of the open key.
  ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\"), true));
  EXPECT_TRUE(QFileInfo::exists(IniFile()));
  EXPECT_EQ(reg.CurrentPath(), kKey);
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + kKey));
}

TEST(Registry, KeysOutsideAProductKeyCannotBeOpened) {
  TRegistry reg;
  // The create flag is set, so these fail for their names alone: too few parts, another first
  // part, or a part with ".." or a slash, which would lead to a different place once the names
  // become a file path.
  for (const char* key :
       {"Software", "Software\\Tervane", "Other\\Tervane\\Varnett", "Software\\..\\Varnett", "Software\\Tervane\\a/b"})
    EXPECT_FALSE(reg.OpenKey(QString::fromLatin1(key), true)) << key;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey(kKey, true));
}

TEST(Registry, TypedValuesKeepTheirType) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(QStringLiteral("ZoomFace"), QStringLiteral("2"));
    reg.WriteInteger(QStringLiteral("Language"), 25);
    reg.WriteInteger(QStringLiteral("Negative"), -7);
    // QString treats null and empty as equal, so reading the text back cannot tell this value from
    // a missing one; ValueExists does.
    reg.WriteString(QStringLiteral("Empty"), QString());
    reg.WriteBool(QStringLiteral("Flag"), true);
  }
  TRegistry reg;  // a new object reads what the first one wrote
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("ZoomFace")), TRegDataType::rdString);
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Language")), TRegDataType::rdInteger);
  // Asking for the type of a missing value is no error: it gives rdUnknown, while ReadInteger
  // throws for one.
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Missing")), TRegDataType::rdUnknown);
  EXPECT_EQ(reg.ReadString(QStringLiteral("ZoomFace")), QStringLiteral("2"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Language")), 25);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Negative")), -7);
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("Empty")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QString());
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("Flag")));
  // Names compare ignoring letter case, as registry names do.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("LANGUAGE")), 25);
}

TEST(Registry, WrongTypeAndMissingReadsFail) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString(QStringLiteral("Text"), QStringLiteral("12"));
  reg.WriteInteger(QStringLiteral("Number"), 12);
  // The text "12" is not converted to a number, nor the number to text: the stored type decides.
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Text")), ERegistryException);
  EXPECT_THROW(reg.ReadString(QStringLiteral("Number")), ERegistryException);
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), ERegistryException);
  // A missing text reads as empty, unlike a missing integer just above, so callers must use
  // ValueExists to tell the two cases apart.
  EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
  // Overwriting with the other type changes the type.
  reg.WriteInteger(QStringLiteral("Text"), 3);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Text")), 3);
  EXPECT_THROW(reg.ReadString(QStringLiteral("Text")), ERegistryException);
}

TEST(Registry, ReadOnlyKeysAndClosedKeysRefuseWrites) {
  TRegistry reg;
  // With no key open a write throws, while a query just answers false.
  EXPECT_THROW(reg.WriteString(QStringLiteral("A"), QStringLiteral("b")), ERegistryException);
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("A")));
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_THROW(reg.WriteInteger(QStringLiteral("A"), 1), ERegistryException);
  // Deleting reports failure by its result, where writing throws.
  EXPECT_FALSE(reg.DeleteValue(QStringLiteral("A")));
}

TEST(Registry, DeleteValueAndDeleteKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString(QStringLiteral("Keep"), QStringLiteral("k"));
  reg.WriteString(QStringLiteral("Gone"), QStringLiteral("g"));
  EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Gone")));
  // The second delete finds nothing and says so.
  EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Gone")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Gone")));
  EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Keep")});

  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Editor\\Recent"), true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), kKey + QStringLiteral("\\Editor\\Recent"));
  reg.WriteInteger(QStringLiteral("Count"), 2);
  // The leading backslash is needed here: without it the path would be looked up below
  // Editor\Recent, which is now the open key.
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kKey, false));
  // Only direct children are listed, so Recent does not appear.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Editor")});
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("Editor")));  // relative to the open key
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + kKey + QStringLiteral("\\Editor\\Recent")));

  // Deleting a key takes its subkeys along, as the next check shows for Recent.
  EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Editor")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\") + kKey + QStringLiteral("\\Editor\\Recent")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Keep")), QStringLiteral("k"));  // the key's own values stay
  EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Editor")));

  EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\") + kKey));  // the whole product key: the file goes
  EXPECT_FALSE(QFileInfo::exists(IniFile()));
  // The open key was the deleted one, so the object is left with no key open.
  EXPECT_FALSE(reg.HasOpenKey());
}

TEST(Registry, TextsWithSpecialCharactersSurviveTheFile) {
  // The name holds characters that have a meaning in the file: "=", brackets and a backslash. In a
  // value's name the backslash must not split off a subkey.
  const QString name = QStringLiteral("a=b [c]; d\\e %f");
  // The line break must not end the entry, "%20" must come back as typed and not as a space, and
  // the space at the end must not be trimmed.
  const QString value = QStringLiteral("line1\r\nline2 = %20 \\ Привет ");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\Sub [x]"), true));
    reg.WriteString(name, value);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey + QStringLiteral("\\Sub [x]")));
  EXPECT_EQ(reg.GetValueNames(), QStringList{name});
  EXPECT_EQ(reg.ReadString(name), value);
}

TEST(Registry, FileContentIsReadable) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger(QStringLiteral("Language"), 12);
  reg.WriteString(QStringLiteral("ZoomFace"), QStringLiteral("3"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Sub"), true));
  reg.WriteInteger(QStringLiteral("X"), 1);
  // The object still has its key open, so writes reach the disk without closing it. Numbers are
  // stored in decimal (12, not 0c), and the product key's own values come before the first group
  // line.
  EXPECT_EQ(testenv::ReadFile(IniFile()), QByteArray("Language=dword:12\nZoomFace=sz:3\n\n[Sub]\nX=dword:1\n"));
}

TEST(Registry, DamagedLinesAreSkipped) {
  const QString file = IniFile();
  // QFile creates files but not directories.
  QFileInfo(file).absoluteDir().mkpath(QStringLiteral("."));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A has a bad number and B an unknown type. C follows them and must still be read, and the
  // unclosed group line at the end must not spoil what came before.
  f.write("garbage line\nA=dword:notanumber\nB=unknown:1\nC=dword:5\n[Sub\n");
  // Closing flushes the text to disk before the registry reads it.
  f.close();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("A")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("B")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("C")), 5);
}

namespace {
// Replaces the whole file; the QFile destructor flushes and closes it on return. A failed ASSERT
// leaves only this helper, so the calling test goes on.
void WriteIni(const QByteArray& text) {
  QFileInfo(IniFile()).absoluteDir().mkpath(QStringLiteral("."));
  QFile f(IniFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Joins one name with itself: Deep("k", 3) gives k\k\k.
QString Deep(const char* name, int levels) {
  QStringList parts;
  for (int i = 0; i < levels; ++i) parts << QString::fromLatin1(name);
  return parts.join(QLatin1Char('\\'));
}
}  // namespace

// A group line nested tens of thousands of levels deep once took seconds, hundreds of
// megabytes and a stack overflow to read; now it is a damaged line, skipped with its values.
TEST(Registry, GroupsBeyondTheDepthAndNameBoundsAreSkippedWithTheirValues) {
  // The deepest path still accepted; the group of 65 levels below is one too many.
  const QString ok64 = Deep("k", 64);
  // Each Lost value follows a refused group line: too deep, a name of 256 characters, or an empty
  // name between two backslashes. If only the group line were skipped, Lost would land in the
  // group before it.
  WriteIni(QByteArray("Before=dword:1\n[") + Deep("a", 20000).toUtf8() + "]\nLost=dword:2\n[" + ok64.toUtf8() +
           "]\nDeepest=dword:3\n[" + Deep("b", 65).toUtf8() + "]\nLost=dword:4\n[Long\\" + QByteArray(256, 'n') +
           "]\nLost=dword:5\n[Empty\\\\Name]\nLost=dword:6\n[Fine]\nAfter=dword:7\n[Fine%5CEncoded]\nE=dword:9\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Before")});
  // The names come in the order of the file; sorting would put Fine before k.
  EXPECT_EQ(reg.GetKeyNames(), (QStringList{QStringLiteral("k"), QStringLiteral("Fine")}));
  for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Long"), QStringLiteral("Empty")})
    EXPECT_FALSE(reg.KeyExists(key)) << key.toStdString();
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + kKey + QStringLiteral("\\") + ok64));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Deepest")), 3);
  // Deepest stands alone, so the Lost after the refused 65-level group did not slip into this key.
  EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Deepest")});
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + kKey + QStringLiteral("\\Fine")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("After")), 7);
  // An encoded "\\" separates keys as a plain one does, so every listed key can be opened.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Encoded")});
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Encoded")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("E")), 9);

  // Keys beyond the bounds cannot be made either, so the store never writes such a line.
  TRegistry writer;
  EXPECT_FALSE(writer.OpenKey(kKey + QStringLiteral("\\") + Deep("c", 65), true));
  EXPECT_FALSE(writer.OpenKey(kKey + QStringLiteral("\\") + QString(256, QLatin1Char('x')), true));
  // 255 characters is the longest name allowed, one less than the name refused above.
  ASSERT_TRUE(writer.OpenKey(kKey + QStringLiteral("\\") + QString(255, QLatin1Char('x')), true));
  writer.WriteInteger(QStringLiteral("V"), 8);
  // A write stores the whole content anew from what was understood, so the skipped lines vanish
  // from the file.
  EXPECT_FALSE(testenv::ReadFile(IniFile()).contains("Lost"));
}

TEST(Registry, AFileIsReadOnceAndAgainOnlyWhenItChanged) {
  WriteIni("A=dword:1\n[Sub]\nB=sz:x\n");
  {
    // A file just written may be written again within the same time stamp; one written long
    // ago is trusted to be unchanged while its stamp stays.
    QFile f(IniFile());
    // ReadWrite keeps the content, where WriteOnly would empty the file; setFileTime needs the
    // file open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  // The counter keeps running, so only its growth from here on means anything.
  const int64_t before = RegistryFileReads();
  for (int i = 0; i < 5; ++i) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("A")), 1);
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Sub")});
  }
  // Five new objects cost one read, so the parsed content is shared between objects and outlives
  // each of them.
  EXPECT_EQ(RegistryFileReads(), before + 1);

  // Another program changes the file: the next call reads it again.
  WriteIni("A=dword:22\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("A")), 22);
  EXPECT_TRUE(reg.GetKeyNames().isEmpty());
  // Only a lower bound: while the file's time stamp is this fresh, it may be read more than once.
  EXPECT_GT(RegistryFileReads(), before + 1);

  // This process's own writes are seen at once, by every object.
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  writer.WriteInteger(QStringLiteral("A"), 33);
  // reg was opened before this write and still sees it, so an object keeps no copy of the values
  // from when it opened its key.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("A")), 33);
  // Removing the file counts as a change too: the values are gone for an object that still has its
  // key open.
  ASSERT_TRUE(QFile::remove(IniFile()));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("A")));
  EXPECT_FALSE(TRegistry().OpenKeyReadOnly(kKey));
}

// A settings file that is a pipe or a device holds no settings: nothing waits for a writer or
// reads without end.
TEST(Registry, ASettingsFileThatIsNotAFileReadsAsEmpty) {
  QDir().mkpath(QFileInfo(IniFile()).path());
  for (const bool pipe : {true, false}) {
    // mkfifo and link both fail if the name is taken, so the second round must first remove the
    // pipe of the first.
    QFile::remove(IniFile());
    if (pipe)
      ASSERT_EQ(::mkfifo(QFile::encodeName(IniFile()).constData(), 0600), 0);
    else
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), IniFile()));
    TRegistry reg;
    // The result is left open on purpose: what counts is that the call returns and no values show
    // up. If the pipe or device were read like a normal file, the test would hang here or below
    // instead of failing a check.
    reg.OpenKey(kKey, false);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Language"))) << pipe;
    EXPECT_TRUE(reg.GetValueNames().isEmpty()) << pipe;
  }
}
