/*
 * Runs the file, name and thumbnail helpers, using real files in the test directory where files
 * are needed. The copy tests build a small tree, call ShellCopyFiles and read the results back;
 * the listing tests check order, filters and what a failed call does to the caller's lists.
 * Requests for shell services are recorded by a scripted UI service. The thumbnail tests share the
 * global FolderIconBitmap, which their fixture fills before and releases after each test, and the
 * expected pixels follow from the size of the pictures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <cstring>

#include "foundation/FileUtils.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {
QString Dir(const QString& rel = QString()) { return testenv::TestDir() + QLatin1Char('/') + rel; }

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

TEST(FileUtils, GetSpecialFolderCreatesItWithoutTrailingSlash) {
  const QString music = GetSpecialFolder(CSIDL_MYMUSIC);
  ASSERT_FALSE(music.isEmpty());
  EXPECT_FALSE(music.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(music).isDir());
  EXPECT_EQ(music + QLatin1Char('/'), SpecialFolderLocation(CSIDL_MYMUSIC));
  EXPECT_EQ(GetSpecialFolder(0x7777), QString());
}

TEST(FileUtils, ShellCopyFilesCopiesFilesFoldersAndPatterns) {
  testenv::WriteFile(QStringLiteral("src/a.jpg"), "A");
  testenv::WriteFile(QStringLiteral("src/b.txt"), "B");
  testenv::WriteFile(QStringLiteral("src/sub/c.png"), "C");
  testenv::WriteFile(QStringLiteral("src/noext"), "N");
  // A file into an existing folder, and to a new name (folders made silently).
  QDir().mkpath(Dir(QStringLiteral("dst")));
  // An existing folder as target means the source goes inside it, so a.jpg keeps its name in dst.
  // The path new/deep/b2.txt does not exist, so it becomes the new name of the file.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/a.jpg")), Dir(QStringLiteral("dst"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("dst/a.jpg"))), QByteArray("A"));
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src\\b.txt")), Dir(QStringLiteral("new/deep/b2.txt"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("new/deep/b2.txt"))), QByteArray("B"));
  // A folder into an existing folder, and as a new folder.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src")), Dir(QStringLiteral("dst"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("dst/src/sub/c.png"))), QByteArray("C"));
  // The target copy does not exist yet, so it becomes the copied folder itself and c.png lands in
  // copy/sub, not in copy/src/sub.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/")), Dir(QStringLiteral("copy"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("copy/sub/c.png"))), QByteArray("C"));
  // "*.*" takes everything, names without a dot too, into the (made) folder.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/*.*")), Dir(QStringLiteral("all"))), kCopyOk);
  QStringList names = QDir(Dir(QStringLiteral("all"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(names, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.txt"), QStringLiteral("noext"),
                                QStringLiteral("sub")}));
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("all/sub/c.png"))), QByteArray("C"));
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/*.jpg")), Dir(QStringLiteral("jpgs"))), kCopyOk);
  EXPECT_EQ(QDir(Dir(QStringLiteral("jpgs"))).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
}

TEST(FileUtils, ShellCopyFilesReplacesFilesButNeverWritesThroughLinks) {
  testenv::WriteFile(QStringLiteral("src/a.jpg"), "new");
  testenv::WriteFile(QStringLiteral("dst/a.jpg"), "old");
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/a.jpg")), Dir(QStringLiteral("dst"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("dst/a.jpg"))), QByteArray("new"));
  const QString outside = testenv::WriteFile(QStringLiteral("user/keep.jpg"), "mine");
  ASSERT_TRUE(QFile::link(outside, Dir(QStringLiteral("dst/link.jpg"))));
  // The target is a link to a file. The link itself must be replaced by a regular file; opening it
  // for writing would follow it and put the new bytes into user/keep.jpg.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/a.jpg")), Dir(QStringLiteral("dst/link.jpg"))), kCopyOk);
  EXPECT_EQ(testenv::ReadFile(outside), QByteArray("mine"));
  EXPECT_FALSE(QFileInfo(Dir(QStringLiteral("dst/link.jpg"))).isSymLink());
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("dst/link.jpg"))), QByteArray("new"));
}

TEST(FileUtils, ShellCopyFilesRefusesWhatCannotWork) {
  testenv::WriteFile(QStringLiteral("src/a.jpg"), "A");
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("missing.jpg")), Dir(QStringLiteral("dst"))), kCopyNotFound);
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("missing/*.*")), Dir(QStringLiteral("dst"))), kCopyNotFound);
  EXPECT_EQ(ShellCopyFiles(QString(), Dir(QStringLiteral("dst"))), kCopyInvalid);
  // Copying a file onto itself has to be recognised before the target is opened for writing, since
  // that could empty the source. The next check shows that its content is still there.
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src/a.jpg")), Dir(QStringLiteral("src/a.jpg"))), kCopySameFile);
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("src/a.jpg"))), QByteArray("A"));
  EXPECT_EQ(ShellCopyFiles(Dir(QStringLiteral("src")), Dir(QStringLiteral("src/inner/copy"))), kCopyIntoItself);
  // The refusal must come before the target's parent folders are made, or src/inner would be left
  // behind.
  EXPECT_FALSE(QFileInfo::exists(Dir(QStringLiteral("src/inner"))));
  EXPECT_EQ(testenv::ReadFile(Dir(QStringLiteral("src/a.jpg"))), QByteArray("A"));
}

TEST(FileUtils, ListSubfoldersSortsIgnoringCase) {
  for (const char* d : {"beta", "Alpha", ".hidden", "gamma", "Delta"})
    QDir().mkpath(Dir(QStringLiteral("f/") + QLatin1String(d)));
  testenv::WriteFile(QStringLiteral("f/file.txt"), "x");
  QStringList list{QStringLiteral("stale")};
  ASSERT_TRUE(ListSubfolders(Dir(QStringLiteral("f")), list));
  // The stale entry is gone, so a successful call replaces the list. Hidden folders are included,
  // files are not. A comparison by character code would put Delta before beta.
  EXPECT_EQ(list, (QStringList{QStringLiteral(".hidden"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                               QStringLiteral("Delta"), QStringLiteral("gamma")}));
  // A folder that cannot be listed gives false and leaves the caller's list as it was.
  QStringList untouched{QStringLiteral("x")};
  EXPECT_FALSE(ListSubfolders(Dir(QStringLiteral("nope")), untouched));
  EXPECT_EQ(untouched, QStringList{QStringLiteral("x")});
}

TEST(FileUtils, ListShellSubfoldersGivesNamesAndFullPaths) {
  for (const char* d : {"Photos", ".cache", "Music"}) QDir().mkpath(Dir(QStringLiteral("home/") + QLatin1String(d)));
  testenv::WriteFile(QStringLiteral("home/file.jpg"), "x");
  QStringList names, paths;
  ListShellSubfolders(Dir(QStringLiteral("home")), names, paths);
  // Unlike ListSubfolders, this leaves out the folder starting with a dot. The two lists run in
  // parallel: entry i of paths is the folder named by entry i of names.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Music"), QStringLiteral("Photos")}));
  EXPECT_EQ(paths, (QStringList{Dir(QStringLiteral("home/Music")), Dir(QStringLiteral("home/Photos"))}));
  ListShellSubfolders(Dir(QStringLiteral("missing")), names, paths);
  EXPECT_EQ(names.size(), 2);
}

TEST(FileUtils, NameHelpers) {
  EXPECT_TRUE(IsImageFile(QStringLiteral("a.JPEG")));
  EXPECT_TRUE(IsImageFile(QStringLiteral("x.all")));
  EXPECT_FALSE(IsImageFile(QStringLiteral("a.mp3")));
  EXPECT_EQ(ExtractParentPath(QStringLiteral("C:\\Photos\\a.jpg")), QStringLiteral("C:\\Photos\\"));
  EXPECT_EQ(ExtractParentPath(QStringLiteral("/home/u/a.jpg")), QStringLiteral("/home/u/"));
  EXPECT_EQ(ExtractParentPath(QStringLiteral("a.jpg")), QString());
  // The last dot after the last separator decides: a.b.jpg gives a.b, while the dot in the folder
  // x.y does not shorten name.
  EXPECT_EQ(FileNameWithoutExt(QStringLiteral("C:\\Photos\\a.b.jpg")), QStringLiteral("a.b"));
  EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/x.y/name")), QStringLiteral("name"));
}

TEST(FileUtils, IndexOfShellFolderNameUsesTheCurrentTexts) {
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("Видео")), 1);
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("Документы")), 2);
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("Изображения")), 3);
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("Музыка")), 4);
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("музыка")), -1);  // letter case counts
  EXPECT_EQ(IndexOfShellFolderName(QString()), -1);
  // The look-up reads this global text at call time, so a changed text takes effect at once. It is
  // put back at the end because the rest of the process shares it.
  const QString saved = SHELL_MUSIC;
  SHELL_MUSIC = QStringLiteral("Music");
  EXPECT_EQ(IndexOfShellFolderName(QStringLiteral("Music")), 4);
  SHELL_MUSIC = saved;
}

TEST(FileUtils, NaturalCompareTable) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  // Runs of digits compare as numbers: 9 < 10 puts photo9 first, where plain text order would put
  // photo10 first. In file1-2 against file1-10 the runs 1 and 1 and the dashes are equal, and 2 <
  // 10 decides. For 07 against 7 the character 0 is below 7, hence -1. 99999999999 does not fit in
  // 32 bits, so that name is compared as x0 and comes before x5.
  const Case cases[] = {
      {u"photo9.jpg", u"photo10.jpg", -1},
      {u"photo10.jpg", u"photo9.jpg", 1},
      {u"photo2", u"photo10", -1},
      {u"img12b", u"img12a", 1},
      {u"a", u"B", 1},  // lower case after upper case
      {u"B", u"a", -1},
      {u" name ", u"name", 0},  // surrounding blanks do not count
      {u"\tname\n", u"name", 0},
      {u"", u"a", -1},
      {u"a", u"", 1},
      {u"", u"", 0},
      {u"07", u"7", -1},   // a run starting with 0 compares character by character
      {u"abc", u"ab", 1},  // past the end is below everything
      {u"ab", u"abc", -1},
      {u"x99999999999", u"x5", -1},  // too large for 32 bits counts as 0
      {u"file1-2", u"file1-10", -1},
      {u"same", u"same", 0},
  };
  for (const Case& c : cases) {
    const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
    EXPECT_EQ(Sign(NaturalCompare(a, b)), c.expected) << a.toStdString() << " vs " << b.toStdString();
  }
}

TEST(FileUtils, ListImageFilesLimitsAndSortsNaturally) {
  for (int i = 1; i <= 10; ++i) testenv::WriteFile(QStringLiteral("pics/p%1.jpg").arg(i), "x");
  testenv::WriteFile(QStringLiteral("pics/notes.txt"), "x");
  QDir().mkpath(Dir(QStringLiteral("pics/folder.jpg")));
  QStringList dirs{QStringLiteral("stale")}, files;
  ASSERT_TRUE(ListImageFiles(Dir(QStringLiteral("pics")), &dirs, &files, -1));
  EXPECT_TRUE(dirs.isEmpty());
  QStringList expected;
  // Natural order puts p10 last; plain text order would put it right behind p1.
  for (int i = 1; i <= 10; ++i) expected << QStringLiteral("p%1.jpg").arg(i);
  EXPECT_EQ(files, expected);
  // The folder list may be null, and 4 caps the number of files where -1 sets no limit. Which four
  // of the ten come back is left open; they must be in natural order among themselves.
  ASSERT_TRUE(ListImageFiles(Dir(QStringLiteral("pics")), nullptr, &files, 4));
  ASSERT_EQ(files.size(), 4);
  QStringList sorted = files;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
  EXPECT_EQ(files, sorted);
  QStringList untouched{QStringLiteral("u")};
  EXPECT_FALSE(ListImageFiles(Dir(QStringLiteral("none")), nullptr, &untouched, -1));
  EXPECT_EQ(untouched, QStringList{QStringLiteral("u")});
}

TEST(FileUtils, IndexOfTextIgnoresCaseFully) {
  const QStringList list{QStringLiteral("alpha"), QStringLiteral("école"), QStringLiteral("привет")};
  EXPECT_EQ(IndexOfText(QStringLiteral("ÉCOLE"), &list), 1);
  EXPECT_EQ(IndexOfText(QStringLiteral("ПРИВЕТ"), &list), 2);
  EXPECT_EQ(IndexOfText(QStringLiteral("beta"), &list), -1);
  EXPECT_EQ(IndexOfText(QStringLiteral("alpha"), nullptr), -1);
}

TEST(FileUtils, ShellServicesGoThroughTheUiService) {
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  ShowFileProperties(QStringLiteral("C:\\x\\a.jpg"));
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, TUiCallKind::ShowFileProperties);
  EXPECT_EQ(ui.Calls[0].Text, QStringLiteral("C:/x/a.jpg"));

  ui.Clear();
  EXPECT_EQ(OpenURL(QStringLiteral("https://example.org/")), 42);
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, TUiCallKind::OpenDocument);

  // Without a default browser the second request starts the browser program.
  ui.Clear();
  // With the shell request failing, OpenURL makes a second attempt and passes the address as the
  // sole argument of a program. The scripted service records both calls, and the result is 2
  // instead of 42.
  ui.ShellResult = false;
  EXPECT_EQ(OpenURL(QStringLiteral("https://example.org/")), 2);
  ASSERT_EQ(ui.Calls.size(), 2u);
  EXPECT_EQ(ui.Calls[1].Kind, TUiCallKind::StartProgram);
  EXPECT_EQ(ui.Calls[1].Args, QStringList{QStringLiteral("https://example.org/")});
}

TEST(FileUtils, Crc32Table) {
  EXPECT_EQ(CRC32Table[0], 0u);
  EXPECT_EQ(CRC32Table[1], 0x77073096u);
  EXPECT_EQ(CRC32Table[255], 0x2D02EF8Du);
  uint32_t crc = 0xFFFFFFFFu;
  // The low byte of crc XOR the character selects the table entry, and the rest of crc moves down
  // by eight bits. For the first character (0x31) that is entry 0xFF ^ 0x31 = 0xCE. Starting from
  // all ones and inverting at the end gives 0xCBF43926, the well-known CRC-32 check value for
  // 123456789.
  for (char c : std::string("123456789")) crc = CRC32Table[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
  EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
}

// Gives each test a plain blue icon of 190 x 160 in the global FolderIconBitmap, the background of
// the thumbnails. A pixel that still equals kIcon counts as not painted over, so the pictures in
// these tests need other colours. If the ASSERT in SetUp fails, the test body is skipped but
// TearDown still runs.
class FolderThumbnail : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FolderIconBitmap.SetSize(190, 160));
    FolderIconBitmap.Clear(kIcon);
  }
  void TearDown() override { FolderIconBitmap.Delete(); }
  static constexpr TColor32 kIcon = Color32(0, 0, 255);
};

TEST_F(FolderThumbnail, EmptyFolderGivesACopyOfTheIcon) {
  QDir().mkpath(Dir(QStringLiteral("empty")));
  const auto bmp = MakeFolderThumbnail(Dir(QStringLiteral("empty")));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Width(), 190);
  EXPECT_EQ(bmp->Height(), 160);
  EXPECT_EQ(bmp->ToQImage(), FolderIconBitmap.ToQImage());
}

TEST_F(FolderThumbnail, WidePictureFillsSlotOneWidthCentredVertically) {
  QImage wide(200, 50, QImage::Format_RGB32);
  wide.fill(QColor(255, 0, 0));
  QDir().mkpath(Dir(QStringLiteral("one")));
  ASSERT_TRUE(wide.save(Dir(QStringLiteral("one/wide.png"))));
  testenv::WriteFile(QStringLiteral("one/zz-broken.jpg"), "not a picture");  // skipped
  const auto bmp = MakeFolderThumbnail(Dir(QStringLiteral("one")));
  ASSERT_TRUE(bmp);
  // 200 x 50 in 79 x 58: height round(79 / 4) = 20, top 21 + (58 - 20) / 2 = 40.
  const TColor32 red = Color32(255, 0, 0);
  // The picture covers columns 12 to 90 (12 + 79 - 1) and rows 40 to 59 (40 + 20 - 1). These two
  // are opposite corners; the four icon checks below lie one pixel outside each edge. PNG keeps
  // colours exactly, so they can be compared for equality.
  EXPECT_EQ(bmp->Pixel(12, 40).argb, red.argb);
  EXPECT_EQ(bmp->Pixel(90, 59).argb, red.argb);
  EXPECT_EQ(bmp->Pixel(50, 50).argb, red.argb);
  EXPECT_EQ(bmp->Pixel(50, 39).argb, kIcon.argb);
  EXPECT_EQ(bmp->Pixel(50, 60).argb, kIcon.argb);
  EXPECT_EQ(bmp->Pixel(11, 50).argb, kIcon.argb);
  EXPECT_EQ(bmp->Pixel(91, 50).argb, kIcon.argb);
  // The broken file's slot (2) stays as the icon shows it.
  EXPECT_EQ(bmp->Pixel(130, 50).argb, kIcon.argb);
}

TEST_F(FolderThumbnail, TallPicturesAreCentredHorizontallyInTheirSlots) {
  QImage tall(50, 100, QImage::Format_RGB32);
  tall.fill(QColor(0, 255, 0));
  QDir().mkpath(Dir(QStringLiteral("four")));
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(tall.save(Dir(QStringLiteral("four/t%1.png").arg(i))));
  const auto bmp = MakeFolderThumbnail(Dir(QStringLiteral("four")));
  ASSERT_TRUE(bmp);
  // 50 x 100 in 79 x 58: width round(58 / 2) = 29, left offset (79 - 29) / 2 = 25.
  const TColor32 green = Color32(0, 255, 0);
  for (const TRect& slot : kFolderThumbnailSlots) {
    // The picture is 29 columns wide and fills the slot's height: offsets 25 to 53 (25 + 29 - 1)
    // are green, while 24 and 54 still show the icon. Bottom is one past the last row.
    EXPECT_EQ(bmp->Pixel(slot.Left + 25, slot.Top).argb, green.argb);
    EXPECT_EQ(bmp->Pixel(slot.Left + 53, slot.Bottom - 1).argb, green.argb);
    EXPECT_EQ(bmp->Pixel(slot.Left + 24, slot.Top + 10).argb, kIcon.argb);
    EXPECT_EQ(bmp->Pixel(slot.Left + 54, slot.Top + 10).argb, kIcon.argb);
  }
}

TEST(FileUtilsTest, FailuresAreNamedByTheirCause) {
  // The error code chooses the text: full disk, quota and file size limit share one message,
  // missing rights and a read-only file system another. Code 0 falls back to the caller's text,
  // while EIO gives the system's description and ignores that text.
  EXPECT_EQ(WriteFailureText(ENOSPC, "x"), MSG_NO_SPACE_LEFT);
  EXPECT_EQ(WriteFailureText(EDQUOT, "x"), MSG_NO_SPACE_LEFT);
  EXPECT_EQ(WriteFailureText(EFBIG, "x"), MSG_NO_SPACE_LEFT);
  EXPECT_EQ(WriteFailureText(EACCES, "x"), MSG_NO_WRITE_ACCESS);
  EXPECT_EQ(WriteFailureText(EROFS, "x"), MSG_NO_WRITE_ACCESS);
  EXPECT_EQ(WriteFailureText(0, "Qt's text"), "Qt's text");
  EXPECT_EQ(WriteFailureText(EIO, "x"), QString::fromLocal8Bit(std::strerror(EIO)));
  TBoundedRead read;
  for (const auto& [result, text] : {std::pair{TReadResult::Ok, QString()},
                                     {TReadResult::NotFound, MSG_FILE_NOT_FOUND},
                                     {TReadResult::NotRegular, MSG_NOT_REGULAR_FILE},
                                     {TReadResult::TooLarge, MSG_FILE_TOO_LARGE},
                                     {TReadResult::NoMemory, MSG_OUT_OF_MEMORY}}) {
    read.Result = result;
    EXPECT_EQ(ReadFailureText(read), text);
  }
  read.Result = TReadResult::Unreadable;
  // For Unreadable the fixed message is followed by a line break and the system's text for Errno,
  // so both fields have to be set.
  read.Errno = EACCES;
  EXPECT_EQ(ReadFailureText(read), MSG_ERROR_READ + "\r\n" + QString::fromLocal8Bit(std::strerror(EACCES)));
}
