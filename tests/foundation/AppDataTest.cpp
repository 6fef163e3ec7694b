/*
 * Checks, on real files, the folder helpers, the manager that keeps a user's copy of the shipped
 * content, and the manager of temporary files. The data manager copies from the program folder
 * into a folder below XDG_DATA_HOME and remembers which copies were deleted. That memory passes
 * from one manager to the next through "DelList.txt", written when a manager is destroyed and read
 * when one is created, so the blocks around managers in these tests stand for program runs.
 * Temporary files are reserved by creating them, and a manager clears only the names it handed
 * out. Several tests plant links or foreign files to show that nothing outside these folders is
 * changed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cstdlib>

#include "foundation/AppData.h"
#include "platform/core/AppPaths.h"
#include "platform/core/TextCodec.h"
#include "tests/support/TestEnv.h"

namespace {
// The variable has to be set by the test environment. Unset, it would give an empty string, and
// DataFolder would then start at the root of the file system.
QString DataHome() { return QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")); }
QString DataFolder() { return DataHome() + QStringLiteral("/Tervane/Varnett/"); }

// A folder listing has no order worth relying on, so lists are sorted before they are compared.
// The order is by character code: ".hidden.png", "A.JPG", "notes.txt".
QStringList Sorted(QStringList l) {
  l.sort();
  return l;
}

// A shipped content tree of the program folder, made by the test.
QString MakeShippedTree() {
  // Three files in three folders, counting Templates itself. The element counts expected further
  // down depend on this number, so a file added here changes them.
  testenv::WriteFile(QStringLiteral("prog/Templates/1. Static/Wedding/Template.jpg"), "jpg-v1");
  testenv::WriteFile(QStringLiteral("prog/Templates/1. Static/Wedding/Template.vntf"), "vntf-v1");
  testenv::WriteFile(QStringLiteral("prog/Templates/readme.txt"), "r");
  return testenv::TestDir() + QStringLiteral("/prog/Templates/");
}
}  // namespace

// ---- module routines ------------------------------------------------------------------------

TEST(AppData, ForceFoldersCreatesEveryMissingFolderInOrder) {
  const QString base = testenv::TestDir();
  // An empty path is a failure and not a folder that already exists.
  EXPECT_FALSE(ForceFolders(QString()));
  EXPECT_TRUE(ForceFolders(base + QStringLiteral("/a/b/c/")));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b/c")).isDir());
  // A backslash is an ordinary character in a Linux file name. Without conversion this would make
  // one oddly named entry instead of the folder d.
  EXPECT_TRUE(ForceFolders(base + QStringLiteral("\\a\\b\\c\\d")));  // Windows separators too
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/a/b/c/d")).isDir());
  EXPECT_TRUE(ForceFolders(base + QStringLiteral("/a/b/")));  // existing: nothing to do
  // A file in the way makes it fail.
  testenv::WriteFile(QStringLiteral("file"), "x");
  // "file" is a regular file, so no folder can be made below it.
  EXPECT_FALSE(ForceFolders(base + QStringLiteral("/file/sub/")));
}

TEST(AppData, IsImageFileNameKnowsTheTwentyThreeExtensions) {
  for (const char* ext :
       {".jpg", ".jpeg", ".tif",  ".gif", ".pcx", ".bmp", ".ico", ".cur", ".png", ".dcm", ".wmf", ".emf",
        ".tga", ".pxm",  ".wbmp", ".jp2", ".j2k", ".dcx", ".crw", ".psd", ".iev", ".lyr", ".all"})
    EXPECT_TRUE(IsImageFileName(QStringLiteral("a") + QLatin1String(ext))) << ext;
  EXPECT_TRUE(IsImageFileName(QStringLiteral("PHOTO.JPG")));
  EXPECT_TRUE(IsImageFileName(QStringLiteral("C:\\x.y\\photo.Png")));
  // The whole extension has to match, so ".tif" in the list does not let ".tiff" through. A bare
  // "jpg" has no dot and is no extension at all.
  EXPECT_FALSE(IsImageFileName(QStringLiteral("a.tiff")));
  EXPECT_FALSE(IsImageFileName(QStringLiteral("jpg")));
  // Only the last part of the path counts; the dot here belongs to a folder.
  EXPECT_FALSE(IsImageFileName(QStringLiteral("dir.jpg/file")));
  EXPECT_FALSE(IsImageFileName(QStringLiteral("notes.txt")));
}

TEST(AppData, ListFolderSplitsFoldersAndFiles) {
  testenv::WriteFile(QStringLiteral("l/A.JPG"), "x");
  testenv::WriteFile(QStringLiteral("l/.hidden.png"), "x");
  testenv::WriteFile(QStringLiteral("l/notes.txt"), "x");
  testenv::WriteFile(QStringLiteral("l/sub/inner.jpg"), "x");
  const QString folder = testenv::TestDir() + QStringLiteral("/l");
  // The old entries show that the lists are replaced and not added to.
  QStringList dirs{QStringLiteral("stale")}, files{QStringLiteral("stale")};
  // With the last argument true, only image names are kept: "notes.txt" is dropped, while the
  // hidden picture stays. The listing does not go down into folders, so "inner.jpg" is missing as
  // well.
  ASSERT_TRUE(ListFolder(folder, &dirs, &files, true));
  EXPECT_EQ(dirs, QStringList{QStringLiteral("sub")});
  EXPECT_EQ(Sorted(files), (QStringList{QStringLiteral(".hidden.png"), QStringLiteral("A.JPG")}));
  ASSERT_TRUE(ListFolder(folder, nullptr, &files, false));  // folders then count as files
  EXPECT_EQ(Sorted(files), (QStringList{QStringLiteral(".hidden.png"), QStringLiteral("A.JPG"),
                                        QStringLiteral("notes.txt"), QStringLiteral("sub")}));
  // A failed listing still empties both lists, so a caller never goes on with the names of an
  // earlier folder.
  EXPECT_FALSE(ListFolder(folder + QStringLiteral("/missing"), &dirs, &files, false));
  EXPECT_TRUE(dirs.isEmpty());
  EXPECT_TRUE(files.isEmpty());
}

// ---- TAppDataManager ------------------------------------------------------------------------

TEST(AppData, DataFolderIsMadeBelowTheDataHome) {
  TAppDataManager m(QStringLiteral("Varnett"));
  EXPECT_EQ(m.GetAppName(), QStringLiteral("Varnett"));
  EXPECT_EQ(m.ApplicationDataPath(), DataFolder());
  // The path is checked twice, against the environment variable and against the platform's own
  // lookup, so the two cannot drift apart unnoticed.
  EXPECT_EQ(m.ApplicationDataPath(), SpecialFolderLocation(CSIDL_APPDATA) + QStringLiteral("Tervane/Varnett/"));
  EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
  EXPECT_TRUE(m.GetDeletingFiles().isEmpty());
}

TEST(AppData, BlankProductNameGivesUnkown) {
  TAppDataManager m(QStringLiteral("  "));
  // A name made only of spaces counts as blank. The replacement becomes a folder name on disk, so
  // another spelling would lead to another data folder.
  EXPECT_EQ(m.GetAppName(), QStringLiteral("Unkown"));
  EXPECT_EQ(m.ApplicationDataPath(), DataHome() + QStringLiteral("/Tervane/Unkown/"));
  EXPECT_TRUE(QFileInfo(m.ApplicationDataPath()).isDir());
}

TEST(AppData, AddPathMakesSubfolders) {
  TAppDataManager m(QStringLiteral("Varnett"));
  EXPECT_EQ(m.AddPath(QStringLiteral("TemplatesNew/1. Static/")),
            DataFolder() + QStringLiteral("TemplatesNew/1. Static/"));
  EXPECT_TRUE(QFileInfo(DataFolder() + QStringLiteral("TemplatesNew/1. Static")).isDir());
  // A folder that cannot be made falls back to the data folder.
  QFile(DataFolder() + QStringLiteral("blocker")).open(QIODevice::WriteOnly);
  // A regular file named "blocker" stands where the folder should go. AddPath then still returns a
  // usable folder, while AddFile returns an empty string, so callers of the two have to test for
  // failure differently.
  EXPECT_EQ(m.AddPath(QStringLiteral("blocker/sub/")), DataFolder());
  EXPECT_EQ(m.AddFile(QStringLiteral("blocker/sub/"), QStringLiteral("a.jpg"), false), QString());
}

TEST(AppData, TreeCopyRefreshesFromTheProgramFolder) {
  const QString shipped = MakeShippedTree();
  // The changed program folder is needed only to work out this path, so it is put back when the
  // lambda returns; the copying below uses the string alone.
  const QString source = [] {
    const testenv::ProgramFolderAt folder(testenv::TestDir() + QStringLiteral("/prog"));
    return ProgramFolder() + QStringLiteral("Templates/");
  }();
  ASSERT_EQ(QDir(source).absolutePath(), QDir(shipped).absolutePath());

  TAppDataManager m(QStringLiteral("Varnett"));
  // Three folders, with the top one counted, and three files make 6.
  EXPECT_EQ(m.GetCountElements(QStringLiteral("TemplatesNew/"), source, true), 1 + 1 + 1 + 1 + 2);
  m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
  const QString copy = DataFolder() + QStringLiteral("TemplatesNew/1. Static/Wedding/Template.jpg");
  EXPECT_EQ(testenv::ReadFile(copy), QByteArray("jpg-v1"));
  EXPECT_EQ(testenv::ReadFile(DataFolder() + QStringLiteral("TemplatesNew/readme.txt")), QByteArray("r"));

  // A second copy keeps what is there, also when the shipped file changed.
  testenv::WriteFile(QStringLiteral("prog/Templates/1. Static/Wedding/Template.jpg"), "jpg-v2");
  testenv::WriteFile(QStringLiteral("prog/Templates/new.txt"), "n");
  // Only "new.txt" is added by this pass. A file is skipped because its name is already there,
  // without a look at its content, so a changed shipped file does not reach an existing copy.
  m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
  EXPECT_EQ(testenv::ReadFile(copy), QByteArray("jpg-v1"));
  EXPECT_EQ(testenv::ReadFile(DataFolder() + QStringLiteral("TemplatesNew/new.txt")), QByteArray("n"));
}

TEST(AppData, DeletedFilesStayDeletedAcrossRestarts) {
  const QString source = MakeShippedTree();
  const QString copy = DataFolder() + QStringLiteral("TemplatesNew/1. Static/Wedding/Template.jpg");
  {
    // This manager has its own block because the deletion list reaches the disk only when the
    // manager is destroyed.
    TAppDataManager m(QStringLiteral("Varnett"));
    m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(m.DeleteAppFile(copy));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(m.GetDeletingFiles(), QStringList{copy});
    EXPECT_FALSE(m.DeleteAppFile(copy));  // gone: false, listed once
    EXPECT_EQ(m.GetDeletingFiles().size(), 1);
    // The last argument asks for the check against the deletion list. Without that check, the
    // missing file would simply be copied again.
    m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(m.AddFile(QStringLiteral("TemplatesNew/1. Static/Wedding/"), QStringLiteral("TEMPLATE.JPG"), true),
              QString());  // look-ups ignore letter case
  }
  // "DelList.txt" is written at destruction: UTF-8 with a byte-order mark, CR LF after each line.
  EXPECT_EQ(testenv::ReadFile(DataFolder() + QStringLiteral("DelList.txt")),
            EncodeUtf8WithBom(copy + QStringLiteral("\r\n")));
  {
    TAppDataManager m(QStringLiteral("Varnett"));
    EXPECT_EQ(m.GetDeletingFiles(), QStringList{copy});
    // The deleted file is no longer counted, so the 6 elements of the full tree become 5. This
    // manager knows of the deletion only from the file on disk.
    EXPECT_EQ(m.GetCountElements(QStringLiteral("TemplatesNew/"), source, true), 1 + 1 + 1 + 1 + 1);
    m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
    EXPECT_FALSE(QFileInfo::exists(copy));
    m.AddPath(QStringLiteral("TemplatesNew/"), source, false);  // without the check it comes back
    EXPECT_TRUE(QFileInfo::exists(copy));
  }
  // Once "DelList.txt" is removed the file is copied again.
  ASSERT_TRUE(QFile::remove(copy));
  // This has to wait until the second manager is gone, since a manager writes the list when it is
  // destroyed and could bring the file back.
  ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("DelList.txt")));
  TAppDataManager m(QStringLiteral("Varnett"));
  EXPECT_TRUE(m.GetDeletingFiles().isEmpty());
  m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
  EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST(AppData, OldAnsiDelListIsStillRead) {
  // No manager exists yet to make the data folder, and the list must be in place before one is
  // created and reads it.
  ForceFolders(DataFolder());
  const QString a = DataFolder() + QStringLiteral("Шаблоны/фон.jpg");
  const QString b = DataFolder() + QStringLiteral("b.jpg");
  QFile f(DataFolder() + QStringLiteral("DelList.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // These bytes have no byte-order mark, and the Cyrillic letters in code page 1251 do not form
  // valid UTF-8. The reader has to notice this and fall back, or the first path would come out
  // garbled.
  f.write(EncodeCodePage(a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n"), 1251));
  f.close();
  TAppDataManager m(QStringLiteral("Varnett"));
  EXPECT_EQ(m.GetDeletingFiles(), (QStringList{a, b}));
  // Letter case is ignored for the whole path, and for Cyrillic letters as well as Latin ones.
  EXPECT_TRUE(m.IsDeleted(a.toUpper()));
}

TEST(AppData, DeleteAppFileStaysInsideTheDataFolder) {
  TAppDataManager m(QStringLiteral("Varnett"));
  const QString outside = testenv::WriteFile(QStringLiteral("user/photo.jpg"), "precious");
  EXPECT_FALSE(m.DeleteAppFile(outside));
  EXPECT_TRUE(QFileInfo::exists(outside));
  // Through ".." out of the data folder.
  EXPECT_FALSE(m.DeleteAppFile(DataFolder() + QStringLiteral("../../../work/user/photo.jpg")));
  // Three steps up from the Varnett folder pass Tervane and the data home and end in the folder
  // above it. The path begins with the data folder as text, so comparing the beginning of the
  // unresolved string would not be enough.
  EXPECT_TRUE(QFileInfo::exists(outside));
  // A link inside the data folder is removed itself; its target stays.
  const QString link = DataFolder() + QStringLiteral("link.jpg");
  ASSERT_TRUE(QFile::link(outside, link));
  // The last part of the path is not followed: deleting acts on the link's own name, which does
  // lie in the data folder.
  EXPECT_TRUE(m.DeleteAppFile(link));
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_EQ(testenv::ReadFile(outside), QByteArray("precious"));
  // A linked folder inside the data folder does not open a way out either.
  const QString linkedDir = DataFolder() + QStringLiteral("linkdir");
  ASSERT_TRUE(QFile::link(testenv::TestDir() + QStringLiteral("/user"), linkedDir));
  // Here the link is in the middle of the path, so the file itself lies outside although no ".."
  // appears. The folder part has to be resolved before it is compared with the data folder.
  EXPECT_FALSE(m.DeleteAppFile(linkedDir + QStringLiteral("/photo.jpg")));
  EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(AppData, TreeCopyNeverWritesThroughALinkNorLoops) {
  const QString source = MakeShippedTree();
  // Followed, this link would lead to Templates/loop/loop and so on without end.
  ASSERT_TRUE(QFile::link(source, source + QStringLiteral("loop")));  // a link back to the top
  const QString outside = testenv::WriteFile(QStringLiteral("user/keep.txt"), "mine");
  TAppDataManager m(QStringLiteral("Varnett"));
  ForceFolders(DataFolder() + QStringLiteral("TemplatesNew/"));
  // The link takes the name of a shipped file. Writing to that name in the usual way would follow
  // the link and overwrite the user's file.
  ASSERT_TRUE(QFile::link(outside, DataFolder() + QStringLiteral("TemplatesNew/readme.txt")));
  m.AddPath(QStringLiteral("TemplatesNew/"), source, true);
  EXPECT_EQ(testenv::ReadFile(outside), QByteArray("mine"));
  // The rest of the tree must still be copied; the two links do not stop the whole pass.
  EXPECT_TRUE(QFileInfo::exists(DataFolder() + QStringLiteral("TemplatesNew/1. Static/Wedding/Template.vntf")));
}

// ---- TTempManager ---------------------------------------------------------------------------

TEST(AppData, TempNamesAreNumberedInsideThePrivateFolder) {
  // One counter serves all extensions, so the names run 1.jpg, 2.jpg, 3.png and not 1.jpg, 2.jpg,
  // 1.png.
  TTempManager t;
  const QString folder = ProcessTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.startsWith(SystemTempFolder()));
  const QString a = t.AddFile(QStringLiteral(".jpg"));
  const QString b = t.AddFile(QStringLiteral(".jpg"));
  const QString c = t.AddFile(QStringLiteral(".png"));
  EXPECT_EQ(a, folder + QStringLiteral("1.jpg"));
  EXPECT_EQ(b, folder + QStringLiteral("2.jpg"));
  EXPECT_EQ(c, folder + QStringLiteral("3.png"));
  EXPECT_EQ(t.TempPath(), folder);
  EXPECT_EQ(t.GetCounter(), 3);
  EXPECT_EQ(t.FilesList(), (QStringList{a, b, c}));
  // The names are reserved: the files exist, empty.
  for (const QString& n : {a, b, c}) EXPECT_TRUE(QFileInfo(n).isFile() && QFileInfo(n).size() == 0) << n.toStdString();
  // The private folder is the owner's alone.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The mask keeps only the permission bits. 0700 lets the owner read, write and enter, and gives
  // group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  t.ClearFiles();
  for (const QString& n : {a, b, c}) EXPECT_FALSE(QFileInfo::exists(n));
  EXPECT_TRUE(t.FilesList().isEmpty());
  // Clearing also sets the numbering back, so 1.jpg is handed out again.
  EXPECT_EQ(t.AddFile(QStringLiteral(".jpg")), folder + QStringLiteral("1.jpg"));
}

TEST(AppData, TempManagerSkipsNamesThatAreTaken) {
  TTempManager t;
  const QString folder = t.TempPath();
  // The file is made behind the manager's back, so only a look at the disk can show that number 1
  // is taken.
  QFile other(folder + QStringLiteral("1.jpg"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("someone else's");
  other.close();
  EXPECT_EQ(t.AddFile(QStringLiteral(".jpg")), folder + QStringLiteral("2.jpg"));
  t.ClearFiles();
  // The foreign file was never in the manager's list, so clearing leaves it alone even though its
  // name looks like one of the manager's own.
  EXPECT_EQ(testenv::ReadFile(folder + QStringLiteral("1.jpg")), QByteArray("someone else's"));
}

TEST(AppData, TwoManagersNeverTouchEachOthersFiles) {
  // Side by side in one folder: every name is handed out once.
  TTempManager a, b;
  const QString a1 = a.AddFile(QStringLiteral(".jpg"));
  const QString b1 = b.AddFile(QStringLiteral(".jpg"));
  EXPECT_NE(a1, b1);
  // Both managers use the same folder here, so clearing must go by the manager's own list and not
  // by what the folder holds.
  b.ClearFiles();
  EXPECT_TRUE(QFileInfo::exists(a1));
  EXPECT_FALSE(QFileInfo::exists(b1));
  // Two programs: each has its own private folder.
  const QString otherFolder = testenv::TestDir() + QStringLiteral("/other-process/");
  TTempManager c(otherFolder);
  const QString c1 = c.AddFile(QStringLiteral(".jpg"));
  // A different folder has its own numbering, so this name starts at 1 again.
  EXPECT_EQ(c1, otherFolder + QStringLiteral("1.jpg"));
  a.ClearFiles();
  EXPECT_TRUE(QFileInfo::exists(c1));
  c.ClearFiles();
  EXPECT_FALSE(QFileInfo::exists(c1));
}

TEST(AppData, TempManagerDeletesLinksNotTheirTargets) {
  TTempManager t;
  const QString name = t.AddFile(QStringLiteral(".jpg"));
  const QString outside = testenv::WriteFile(QStringLiteral("user/keep.jpg"), "mine");
  ASSERT_TRUE(QFile::remove(name));
  ASSERT_TRUE(QFile::link(outside, name));  // someone swapped our file for a link
  t.ClearFiles();
  // isSymLink looks at the name itself, so it would also notice a link whose target is gone, which
  // exists() would not.
  EXPECT_FALSE(QFileInfo(name).isSymLink());
  EXPECT_EQ(testenv::ReadFile(outside), QByteArray("mine"));
}

TEST(AppData, TempExtensionCannotLeaveTheFolder) {
  TTempManager t;
  // The extension is joined to the number. "/../../x" would give "1/../../x", which climbs out of
  // the folder, so extensions with a separator of either kind are refused with an empty name.
  EXPECT_EQ(t.AddFile(QStringLiteral("/../../x")), QString());
  EXPECT_EQ(t.AddFile(QStringLiteral(".a\\b")), QString());
  // The refused calls have used up no number.
  EXPECT_EQ(t.AddFile(QStringLiteral(".jpg")), t.TempPath() + QStringLiteral("1.jpg"));
}

TEST(AppData, GlobalTempManagerFollowsTheSystemTempFolder) {
  const QString name = TempManager.AddFile(QStringLiteral(".tmp"));
  ASSERT_FALSE(name.isEmpty());
  EXPECT_TRUE(name.startsWith(SystemTempFolder()));
  EXPECT_TRUE(QFileInfo::exists(name));
  // This manager is global and outlives the test, so its file is cleared here by hand.
  TempManager.ClearFiles();
  EXPECT_FALSE(QFileInfo::exists(name));
}
