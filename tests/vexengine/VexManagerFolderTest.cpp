// The resource folders: relative and full paths both ways, candidate folders, the file
// search (sorted, files only, never through linked folders), copying and clearing.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/core/AppPaths.h"
#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexManagerFolder.h"

using namespace vextest;

namespace {

// Gives each test its own Data and Temp folder on disk with a manager pointed at both. The advance
// list stays empty unless a test fills it. Entries in the lists end with a slash because names are
// joined straight onto them, and testenv::WriteFile takes its names relative to root.
class VexManagerFolderTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    root = testenv::TestDir();
    base = root + "/Data/";
    temp = root + "/Temp/";
    QDir().mkpath(base);
    QDir().mkpath(temp);
    manager.FolderBase() = QStringList{base};
    manager.FolderTemp() = QStringList{temp};
  }
  QString root, base, temp;
  TVexManagerFolder manager;
};

TEST_F(VexManagerFolderTest, TheBaseListStartsWithTheProgramData) {
  TVexManagerFolder fresh;
  EXPECT_EQ(fresh.FolderBase(), QStringList{ProgramFolder() + "Data/"});
  EXPECT_TRUE(fresh.FolderAdvance().isEmpty());
  EXPECT_TRUE(fresh.FolderTemp().isEmpty());
}

TEST_F(VexManagerFolderTest, PathExpandAndCheckPath) {
  const QString file = base + "Textures/wood.jpg";
  EXPECT_EQ(manager.PathExpand(file, fmffBase), "Textures/wood.jpg");
  // When none of the selected kinds holds a folder that begins the path, the path comes back
  // unchanged, not empty.
  EXPECT_EQ(manager.PathExpand(file, fmffTemp), file);
  EXPECT_TRUE(manager.CheckPath(file, fmffBase | fmffTemp));
  EXPECT_FALSE(manager.CheckPath(file, fmffAdvance));
  // The prefix test is case-sensitive; backslashes count as separators.
  QString upper = file;
  upper.replace("/Data/", "/DATA/");
  EXPECT_EQ(manager.PathExpand(upper, fmffBase), upper);
  QString back = file;
  back.replace('/', '\\');
  // The result has forward slashes too, so it can be compared with names expanded from ordinary
  // paths.
  EXPECT_EQ(manager.PathExpand(back, fmffBase), "Textures/wood.jpg");
}

TEST_F(VexManagerFolderTest, PathCollapsePrefersTheTempCopy) {
  testenv::WriteFile("Data/Textures/wood.jpg", "b");
  testenv::WriteFile("Temp/Textures/wood.jpg", "t");
  const auto all = fmffBase | fmffAdvance | fmffTemp;
  // Both copies exist and both kinds are selected, so the temp folder is asked before the base.
  EXPECT_EQ(manager.PathCollapse("Textures/wood.jpg", all), temp + "Textures/wood.jpg");
  EXPECT_EQ(manager.PathCollapse("Textures\\wood.jpg", fmffBase), base + "Textures/wood.jpg");
  EXPECT_EQ(manager.PathCollapse("Textures/none.jpg", all), "Textures/none.jpg");
  // Without a matching file the name is returned as given. With fmffOverride the file need not
  // exist, and the first candidate is taken, here the temp folder, as the advance list is empty.
  EXPECT_EQ(manager.PathCollapse("Textures/none.jpg", all | fmffOverride), temp + "Textures/none.jpg");
  // A Windows path is looked up under its folder names; an absolute one joined cleanly.
  EXPECT_EQ(manager.PathCollapse("C:\\Stuff\\Textures\\wood.jpg", fmffBase), "C:\\Stuff\\Textures\\wood.jpg");
  testenv::WriteFile("Data/home/pics/a.png", "a");
  // The leading slash is dropped before joining, which gives Data/home/pics/a.png and no double
  // slash.
  EXPECT_EQ(manager.PathCollapse("/home/pics/a.png", fmffBase), base + "home/pics/a.png");
  EXPECT_EQ(manager.PathCollapse("", all), "");
}

TEST_F(VexManagerFolderTest, EnumPathListsCandidatesAndSubFolders) {
  QDir().mkpath(base + "Grad/b");
  QDir().mkpath(base + "Grad/A/deep");
  testenv::WriteFile("Data/Grad/file.txt", "x");
  QStringList list;
  manager.EnumPath(list, "Grad", fmffBase | fmffSubFolder);
  // Only direct subfolders are listed: file.txt is no folder, deep lies a level lower, and Grad
  // itself needs fmffRootFolder.
  EXPECT_EQ(list, QStringList({base + "Grad/A/", base + "Grad/b/"}));
  manager.EnumPath(list, "Grad", fmffBase | fmffSubFolder | fmffRecursive | fmffRootFolder);
  // The list is refilled by each call, not appended to. Recursion goes level by level, so deep
  // comes after b although its parent A comes first.
  EXPECT_EQ(list, QStringList({base + "Grad/", base + "Grad/A/", base + "Grad/b/", base + "Grad/A/deep/"}));
  manager.EnumPath(list, "Grad", fmffBase | fmffTemp | fmffRootFolder);
  // Temp/Grad is not on disk and is left out. With fmffOverride, as in the next call, it is listed
  // all the same, and ahead of the base folder.
  EXPECT_EQ(list, QStringList({base + "Grad/"}));
  manager.EnumPath(list, "Grad", fmffBase | fmffTemp | fmffOverride);
  EXPECT_EQ(list, QStringList({temp + "Grad/", base + "Grad/"}));
  QStringList expand{base + "Grad/x.grd", temp + "grad/X.grd", base + "Alpha/y.grd"};
  manager.EnumExpand(expand, fmffBase | fmffTemp);
  // Stripping the folders leaves Grad/x.grd, grad/X.grd and Alpha/y.grd. The first two differ only
  // in case and count as one, keeping the spelling met first, and the rest is sorted.
  EXPECT_EQ(expand, QStringList({"Alpha/y.grd", "Grad/x.grd"}));
}

TEST_F(VexManagerFolderTest, FindFileMatchesFilesOnlyInSortedOrder) {
  QDir().mkpath(base + "a/pic.png");  // a folder of that name
  testenv::WriteFile("Data/b/pic.png", "1");
  testenv::WriteFile("Data/C/pic.png", "2");
  testenv::WriteFile("Data/c2/PIC.png", "3");
  // Only the file name of the argument is used; whatever/ is ignored. a/pic.png would come first
  // but is a folder. b precedes C because the order ignores case; by character code C would win.
  EXPECT_EQ(manager.FindFile("whatever/pic.png", fmffBase), base + "b/pic.png");
  // The name match itself is case-sensitive, so the files in b and C are passed over.
  EXPECT_EQ(manager.FindFile("PIC.png", fmffBase), base + "c2/PIC.png");
  EXPECT_EQ(manager.FindFile("none.png", fmffBase | fmffTemp), "");
}

TEST_F(VexManagerFolderTest, WalksNeverEnterLinkedFolders) {
  testenv::WriteFile("Data/real/x.png", "1");
  ASSERT_TRUE(QFile::link(base + "real", base + "loop"));
  ASSERT_TRUE(QFile::link(base, base + "real/up"));  // a cycle
  TVexFindFile find;
  find.SetPath(base);
  find.SetInSubFolders(true);
  // Links are listed as entries but not entered: there is no loop/x.png, and real/up, which leads
  // back to base, cannot send the walk round in circles.
  EXPECT_EQ(find.SearchForFiles(), QStringList({base + "loop", base + "real", base + "real/up", base + "real/x.png"}));
  EXPECT_EQ(manager.FindFile("x.png", fmffBase), base + "real/x.png");
}

TEST_F(VexManagerFolderTest, FindFileAttributes) {
  testenv::WriteFile("Data/.hidden", "h");
  testenv::WriteFile("Data/plain.txt", "p");
  QDir().mkpath(base + "sub");
  testenv::WriteFile("Data/sub/inner.txt", "i");
  TVexFindFile find;
  find.SetPath(base.chopped(1));
  // SetPath adds the missing closing slash, so results can be joined onto the path directly.
  EXPECT_EQ(find.Path(), base);
  find.SetFileAttr(0);
  // With no attribute bits set only ordinary files are left: .hidden and the folder sub both drop
  // out.
  EXPECT_EQ(find.SearchForFiles(), QStringList({base + "plain.txt"}));
  find.SetFileAttr(ffaHidden | ffaDirectory);
  find.SetFileMask("*.txt");
  find.SetInSubFolders(true);
  // The mask filters what is reported, not where the walk goes: sub does not match *.txt, yet
  // inner.txt inside it is found.
  EXPECT_EQ(find.SearchForFiles(), QStringList({base + "plain.txt", base + "sub/inner.txt"}));
  TVexFindFile fresh;
  EXPECT_EQ(fresh.FileMask(), "*.*");
  EXPECT_EQ(fresh.FileAttr(), TFileAttr(ffaAnyFile));
  EXPECT_FALSE(fresh.InSubFolders());
  EXPECT_EQ(fresh.Path(), QDir::currentPath() + "/");
}

TEST_F(VexManagerFolderTest, SynchronizationCopiesSafely) {
  testenv::WriteFile("Data/Tex/a.jpg", "base");
  manager.FolderAdvance() = QStringList{root + "/Adv/"};
  // One call fills both targets and creates the folders they lack, here Adv and the Tex folder in
  // each.
  manager.Synchronization("Tex/a.jpg", fmffBase, fmffTemp | fmffAdvance);
  EXPECT_EQ(testenv::ReadFile(temp + "Tex/a.jpg"), "base");
  EXPECT_EQ(testenv::ReadFile(root + "/Adv/Tex/a.jpg"), "base");
  testenv::WriteFile("Temp/Tex/a.jpg", "mine");
  manager.Synchronization("Tex/a.jpg", fmffBase, fmffTemp);
  EXPECT_EQ(testenv::ReadFile(temp + "Tex/a.jpg"), "mine");  // never overwritten
  testenv::WriteFile("Data/evil.txt", "e");
  manager.Synchronization("../Data/evil.txt", fmffBase, fmffTemp);
  // PathExpand would shorten this full path to evil.txt, but here it is not shortened, and no copy
  // appears in the temp folder.
  manager.Synchronization(base + "evil.txt", fmffBase, fmffTemp);
  EXPECT_FALSE(QFileInfo::exists(root + "/Data/Data/evil.txt"));
  EXPECT_FALSE(QFileInfo::exists(temp + "evil.txt"));
  // Not through a link on the way.
  QDir().mkpath(root + "/elsewhere");
  testenv::WriteFile("Data/Lnk/b.jpg", "b");
  // The temp folder's Lnk now leads to elsewhere, so a copy written to Temp/Lnk/b.jpg would really
  // land outside the temp folder.
  ASSERT_TRUE(QFile::link(root + "/elsewhere", temp + "Lnk"));
  manager.Synchronization("Lnk/b.jpg", fmffBase, fmffTemp);
  EXPECT_FALSE(QFileInfo::exists(root + "/elsewhere/b.jpg"));
}

TEST_F(VexManagerFolderTest, CleanerDeletesLinksNotTheirTargets) {
  const QString kept = root + "/kept";
  testenv::WriteFile("kept/precious.txt", "p");
  testenv::WriteFile("Temp/junk.txt", "j");
  ASSERT_TRUE(QFile::link(kept, temp + "inner"));
  // Here the listed folder is itself a link, while in the temp folder the link lies inside. Both
  // must be removed as links, without descending into kept.
  manager.FolderAdvance() = QStringList{root + "/advlink"};
  ASSERT_TRUE(QFile::link(kept, root + "/advlink"));
  // The result names the folder kinds that were cleared. The listed folders go as well, not just
  // their contents, and the base is untouched because its flag was not passed.
  EXPECT_EQ(manager.Cleaner(fmffTemp | fmffAdvance), TVexManagerFolderFlag(fmffTemp | fmffAdvance));
  EXPECT_FALSE(QFileInfo::exists(temp));
  // isSymLink looks at the link itself, whereas exists follows it and would also be false for a
  // leftover link whose target had gone.
  EXPECT_FALSE(QFileInfo(root + "/advlink").isSymLink());
  EXPECT_EQ(testenv::ReadFile(kept + "/precious.txt"), "p");
  EXPECT_TRUE(QFileInfo::exists(base));
}

}  // namespace
