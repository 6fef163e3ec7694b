// The INI mirror and the language store.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexIni.h"

using namespace vextest;

namespace {

class VexIniTest : public VexFixture {};

// Flattens the mirror to one line per section, such as "A: x=1 y=two words". Order and repeated
// names stay visible, so comparing two lists catches a merged, lost or moved section. The casts
// rely on the lists holding sections and keys.
QStringList Structure(const TVexIni* ini) {
  QStringList out;
  for (TVexObject* s : ini->Sections()->Items()) {
    auto* section = static_cast<TVexIniSection*>(s);
    QString line = section->Name() + ":";
    for (TVexObject* k : section->Keys()->Items()) {
      auto* key = static_cast<TVexIniKey*>(k);
      line += " " + key->Name() + "=" + key->Value();
    }
    out << line;
  }
  return out;
}

TEST_F(VexIniTest, LoadSaveAndLoadAgainKeepTheStructure) {
  // The input mixes both line endings, a comment, spaces around a key and its value, a section
  // differing only in case and a repeated section. The last two must stay separate sections.
  const QString file = testenv::WriteFile(
      "a.ini", "; comment\r\n[A]\r\nx=1\r\ny = two words \r\n[B]\nz=3\n[a]\nx=lower\n[A]\nx=again\n");
  TVexIni* ini = vexCreate<TVexIni>(nullptr);
  ASSERT_TRUE(ini->Load(file));
  const QStringList expected{"A: x=1 y=two words", "B: z=3", "a: x=lower", "A: x=again"};
  EXPECT_EQ(Structure(ini), expected);
  EXPECT_EQ(ini->Find("a")->Find("x")->Value(), "lower");
  // Names are matched by exact case: "X" is not found although the section has an "x".
  EXPECT_EQ(ini->Find("A")->Find("X"), nullptr);
  const QString copy = testenv::TestDir() + "/out/b.ini";
  ASSERT_TRUE(ini->Save(copy));
  // Saving writes a UTF-8 byte order mark and CRLF line ends throughout. The comment line and the
  // spaces around "=" do not come back.
  EXPECT_EQ(testenv::ReadFile(copy),
            "\xEF\xBB\xBF[A]\r\nx=1\r\ny=two words\r\n[B]\r\nz=3\r\n[a]\r\nx=lower\r\n[A]\r\nx=again\r\n");
  TVexIni* back = vexCreate<TVexIni>(nullptr);
  ASSERT_TRUE(back->Load(copy));
  EXPECT_EQ(Structure(back), expected);
  // An empty section leaves no trace.
  ini->AddSection("Empty");
  ASSERT_TRUE(ini->Save(copy));
  EXPECT_FALSE(testenv::ReadFile(copy).contains("Empty"));
  vexFree(ini);
  vexFree(back);
}

TEST_F(VexIniTest, AMissingFileLeavesTheMirror) {
  TVexIni* ini = vexCreate<TVexIni>(nullptr);
  ini->AddSection("Kept")->AddKey("k", "v");
  EXPECT_FALSE(ini->Load(testenv::TestDir() + "/none.ini"));
  EXPECT_EQ(Structure(ini), QStringList{"Kept: k=v"});
  vexFree(ini);
}

TEST_F(VexIniTest, AFailedSaveKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  const QString file = testenv::WriteFile("ro/keep.ini", "[Old]\r\nk=v\r\n");
  // Without write permission on the folder no entry can be created or renamed in it, so Save must
  // report failure and leave the old content whole.
  QFile::setPermissions(testenv::TestDir() + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  TVexIni* ini = vexCreate<TVexIni>(nullptr);
  ini->AddSection("New")->AddKey("a", "b");
  EXPECT_FALSE(ini->Save(file));
  // Permissions are given back so that the folder's contents can be removed later.
  QFile::setPermissions(testenv::TestDir() + "/ro",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(testenv::ReadFile(file), "[Old]\r\nk=v\r\n");
  vexFree(ini);
}

TEST_F(VexIniTest, LanguageStore) {
  TVexLang* lang = vexCreate<TVexLang>(nullptr);
  // The numbers in the names come from one counter shared by the classes, so they also fix the
  // order of creation: store, mirror, section list.
  EXPECT_EQ(lang->UniqueName(), "TVexLang_1");
  EXPECT_EQ(lang->Ini()->UniqueName(), "TVexIni_2");
  EXPECT_EQ(lang->Ini()->Sections()->UniqueName(), "TVexObjectList_3");
  EXPECT_EQ(lang->StringList(), QStringList({"Caption", "Hint"}));
  EXPECT_EQ(lang->IntegerList(), QStringList({"ItemIndex"}));
  EXPECT_TRUE(lang->ExtendedList().isEmpty());
  EXPECT_TRUE(lang->IgnoreList().empty());
  lang->SetFileName(testenv::WriteFile("English.ini", "[Main]\nTitle=  Hello  \nBlank=   \n"));
  ASSERT_TRUE(lang->Load());
  QString v = "unchanged";
  EXPECT_TRUE(lang->GetValue("Main", "Title", v));
  EXPECT_EQ(v, "Hello");
  v = "unchanged";
  // A value that is blank after trimming counts as missing: the call returns false and v keeps
  // what the caller had. An unknown key and a section name in the wrong case behave the same.
  EXPECT_FALSE(lang->GetValue("Main", "Blank", v));
  EXPECT_FALSE(lang->GetValue("Main", "None", v));
  EXPECT_FALSE(lang->GetValue("main", "Title", v));
  EXPECT_EQ(v, "unchanged");
  EXPECT_TRUE(lang->SetValue("Main", "Title", "Bye"));
  // SetValue changes existing keys and adds neither a key nor a section, which the two counts
  // below confirm.
  EXPECT_FALSE(lang->SetValue("Main", "New", "x"));
  EXPECT_FALSE(lang->SetValue("Other", "Title", "x"));
  EXPECT_EQ(lang->Ini()->Sections()->Count(), 1);
  EXPECT_EQ(static_cast<TVexIniSection*>(lang->Ini()->Sections()->Item(0))->Keys()->Count(), 2);
  ASSERT_TRUE(lang->Save(testenv::TestDir() + "/saved.ini"));
  EXPECT_EQ(testenv::ReadFile(testenv::TestDir() + "/saved.ini"), "\xEF\xBB\xBF[Main]\r\nTitle=Bye\r\nBlank=\r\n");
  vexFree(lang);
}

}  // namespace
