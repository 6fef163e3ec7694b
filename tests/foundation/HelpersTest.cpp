/*
 * Exercises the foundation helpers through their visible results: duration text, rectangle
 * fitting, file names and extensions, shell calls, stored paths, folder search, counted strings
 * and temporary folders. Cases that need files create them under the test folder first, then
 * compare full path strings, so separators count as part of the answer. Shell and dialog cases
 * install a scripted UI service for the length of a scope, run the helper, and then read back the
 * calls it recorded. The stored path cases also depend on order, because a scope keeps answering
 * from a folder reading after the disk has changed.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <thread>

#include "foundation/Helpers.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {
// Creates the folder with any missing parents and returns its path without a trailing slash, so
// tests add the separator themselves. Calling it for a folder that already exists just returns the
// path again.
QString Dir(const QString& relative) {
  const QString p = testenv::TestDir() + QLatin1Char('/') + relative;
  QDir().mkpath(p);
  return p;
}

// Lets a search result be compared without relying on directory order. Duplicates collapse in a
// set, so a test that cares about them has to check the list size as well.
QSet<QString> AsSet(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }
}  // namespace

// Durations -------------------------------------------------------------------------------------

TEST(FormatDurationMsTest, ExamplesAndWrapping) {
  struct Case {
    int64_t ms;
    bool showMs, showHours, padMinutes;
    const char* text;
  };
  // The first row splits 3723456 into 1 hour (3600000), 2 minutes (120000), 3 seconds and 456 ms,
  // and the milliseconds are dropped because showMs is off. The last row shows that padMinutes
  // affects the minutes alone: they stay one digit even behind an hour, while seconds keep two
  // digits and milliseconds three.
  const Case cases[] = {
      {3723456, false, true, true, "1:02:03"},
      {65000, false, false, false, "1:05"},
      {1234, true, false, true, "00:01.234"},
      {0, false, true, true, "0:00:00"},
      {3600000, false, false, false, "0:00"},  // minutes wrap at 60 without hours
      {3660000, false, false, true, "01:00"},
      {90061001, true, true, true, "25:01:01.001"},  // hours are not wrapped at 24
      {605000, false, false, true, "10:05"},
      {5999, true, false, false, "0:05.999"},  // whole seconds are cut, not rounded
      {45, true, true, false, "0:0:00.045"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDurationMs(c.ms, c.showMs, c.showHours, c.padMinutes), QString::fromLatin1(c.text)) << c.ms;
}

// The width is a minimum: 1234 at width 2 keeps its four digits instead of being cut, and width 0
// still prints the single digit of zero.
TEST(IntToStrZeroTest, PadsToWidth) {
  EXPECT_EQ(IntToStrZero(5, 3), QStringLiteral("005"));
  EXPECT_EQ(IntToStrZero(42, 2), QStringLiteral("42"));
  EXPECT_EQ(IntToStrZero(1234, 2), QStringLiteral("1234"));
  EXPECT_EQ(IntToStrZero(0, 0), QStringLiteral("0"));
  EXPECT_EQ(IntToStrZero(7, 6), QStringLiteral("000007"));
}

// Fitting ---------------------------------------------------------------------------------------

TEST(FitRectTest, ContainAndCoverOfTheExample) {
  const TFloatRect fbox = FloatRect(0, 0, 100, 100);
  const TRect box(0, 0, 100, 100);

  // Contain scales by the tighter side: 100/400 gives a height of 75, and the 25 units left over
  // are split into 12.5 above and below.
  const TFloatRect cf = FitRectAlignedF(fbox, 400, 300, kAlignCenter, kAlignCenter);
  EXPECT_FLOAT_EQ(cf.Left, 0);
  EXPECT_FLOAT_EQ(cf.Top, 12.5f);
  EXPECT_FLOAT_EQ(cf.Right, 100);
  EXPECT_FLOAT_EQ(cf.Bottom, 87.5f);
  EXPECT_EQ(FitRectAligned(box, 400, 300, kAlignCenter, kAlignCenter), TRect(0, 12, 100, 87));  // 12.5 -> 12

  // Cover scales by the larger ratio, 100/300, so the width is 133.33 and hangs over by 16.67 on
  // each side. The offset comes from the unrounded width, but the width itself becomes 133, so the
  // right edge lies near 116.33 and the rectangle is not quite symmetric.
  const TFloatRect vf = FitRectF(fbox, 400, 300);
  EXPECT_NEAR(vf.Left, -16.6667f, 1e-3);
  EXPECT_FLOAT_EQ(vf.Top, 0);
  EXPECT_NEAR(vf.Right - vf.Left, 133.0f, 1e-4);  // the derived side is whole
  EXPECT_FLOAT_EQ(vf.Bottom, 100);
  EXPECT_EQ(FitRectCentered(box, 400, 300), TRect(-17, 0, 116, 100));
}

// A zero or negative source side has no usable aspect ratio, so each of the four routines hands
// the box back unchanged instead of dividing by it.
TEST(FitRectTest, DegenerateSourceGivesTheBox) {
  const TFloatRect fbox = FloatRect(1.5f, 2, 30, 40);
  const TRect box(3, 4, 50, 60);
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 10}}) {
    EXPECT_EQ(FitRectAlignedF(fbox, w, h, 0, 1), fbox);
    EXPECT_EQ(FitRectAligned(box, w, h, 0, 1), box);
    EXPECT_EQ(FitRectF(fbox, w, h), fbox);
    EXPECT_EQ(FitRectCentered(box, w, h), box);
  }
}

// With a box of 100 by 0 the height is the limiting side, so the scale is 0 and the width
// collapses too. Centring that zero width puts both edges at 50, which is why the first expected
// result is not the box itself.
TEST(FitRectTest, EmptyBoxGivesAnEmptyResult) {
  // A box without height or width is a bad value, not a reason to crash or go wild.
  EXPECT_EQ(FitRectAligned(TRect(0, 0, 100, 0), 400, 300, 2, 2), TRect(50, 0, 50, 0));
  EXPECT_EQ(FitRectAligned(TRect(0, 0, 0, 0), 400, 300, 2, 2), TRect(0, 0, 0, 0));
  EXPECT_EQ(FitRectCentered(TRect(0, 0, 0, 0), 400, 300), TRect(0, 0, 0, 0));
  const TFloatRect f = FitRectF(FloatRect(0, 0, 0, 0), 400, 300);
  EXPECT_EQ(f.Width(), 0);
  EXPECT_EQ(f.Height(), 0);
}

TEST(FitRectTest, BoxesSpanningTheWholeIntegerRangeStayInRange) {
  // A rectangle read from a damaged document: its width does not fit in 32 bits. The results
  // are brought into range instead of overflowing.
  const TRect huge(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(FitRectAligned(huge, 1, 1, 2, 2), huge);
  EXPECT_EQ(FitRectCentered(huge, 1, 1), huge);
  // Covering a height of 2^32 - 1 with a 4:3 source needs a width of about 5.7 thousand million,
  // so both derived edges leave the 32-bit range and each is held at its own limit.
  const TRect wide = FitRectCentered(TRect(0, INT32_MIN, 10, INT32_MAX), 400, 300);
  EXPECT_EQ(wide.Top, INT32_MIN);
  EXPECT_EQ(wide.Bottom, INT32_MAX);
  EXPECT_EQ(wide.Left, INT32_MIN);
  EXPECT_EQ(wide.Right, INT32_MAX);
  // The box is 10 wide, so the height is 10 * 300 / 400 = 7.5, which rounds to the even 8. The
  // right edge sits exactly on INT32_MAX, so an intermediate sum past it would wrap.
  EXPECT_EQ(FitRectAligned(TRect(INT32_MAX - 10, 0, INT32_MAX, 100), 400, 300, 1, 0),
            TRect(INT32_MAX - 10, 0, INT32_MAX, 8));
  // The same 7.5 height aligned to the bottom: the offset 92.5 rounds to the even 92, and 92 + 8
  // meets the box's lower edge at 100.
  EXPECT_EQ(FitRectAligned(TRect(INT32_MIN, 0, INT32_MIN + 10, 100), 400, 300, 0, 1),
            TRect(INT32_MIN, 92, INT32_MIN + 10, 100));
}

// When source and box share an aspect ratio nothing is left to align or to overhang, so contain
// and cover agree and must reproduce the box exactly, including its origin at 10, 20.
TEST(FitRectTest, SameAspectGivesTheBox) {
  const TRect box(10, 20, 210, 120);
  EXPECT_EQ(FitRectAligned(box, 200, 100, 2, 2), box);
  EXPECT_EQ(FitRectCentered(box, 400, 200), box);
  const TFloatRect fbox = FloatRect(10, 20, 210, 120);
  EXPECT_EQ(FitRectAlignedF(fbox, 2, 1, 2, 2), fbox);
  EXPECT_EQ(FitRectF(fbox, 2, 1), fbox);
}

TEST(FitRectTest, RoundingIsHalvesToEven) {
  struct Case {
    TRect box;
    int w, h;
    TRect contain, cover;
  };
  // Each row is computed as offset and side, rounded separately and then added. In the last row
  // the offset 12.5 becomes 12 and the origin 1 is added afterwards, giving 13; rounding 13.5
  // after the addition would give 14 instead.
  const Case cases[] = {
      // offset 13.5 rounds up to 14
      {TRect(0, 0, 100, 102), 400, 300, TRect(0, 14, 100, 89), TRect(-18, 0, 118, 102)},
      // derived side 2.5 -> 2, offset 3.75 -> 4
      {TRect(0, 0, 10, 10), 4, 1, TRect(0, 4, 10, 6), TRect(-15, 0, 25, 10)},
      // cover offset -2.5 -> -2
      {TRect(0, 0, 5, 10), 1, 1, TRect(0, 2, 5, 7), TRect(-2, 0, 8, 10)},
      // the box's own offset is added to the rounded offset
      {TRect(1, 1, 101, 101), 400, 300, TRect(1, 13, 101, 88), TRect(-16, 1, 117, 101)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRectAligned(c.box, c.w, c.h, 2, 2), c.contain) << c.w << "x" << c.h;
    EXPECT_EQ(FitRectCentered(c.box, c.w, c.h), c.cover) << c.w << "x" << c.h;
  }
  // The float routine keeps the offset but rounds the derived side.
  const TFloatRect f = FitRectAlignedF(FloatRect(0, 0, 10, 10), 4, 1, 2, 2);
  // The height 2.5 is rounded to 2 while the offset (10 - 2.5) / 2 = 3.75 is kept, so the bottom
  // is 3.75 + 2 = 5.75.
  EXPECT_FLOAT_EQ(f.Top, 3.75f);
  EXPECT_FLOAT_EQ(f.Bottom, 5.75f);
}

// Code 0 aligns to the left or top, 1 to the right or bottom, and other values centre. A 300 by
// 400 source in this box is 75 wide, so the 25 spare units go to the right, to the left, or are
// halved to 12.5 and rounded to 12.
TEST(FitRectTest, AlignmentPerAxis) {
  const TRect box(0, 0, 100, 100);
  EXPECT_EQ(FitRectAligned(box, 400, 300, 2, 0), TRect(0, 0, 100, 75));
  EXPECT_EQ(FitRectAligned(box, 400, 300, 2, 1), TRect(0, 25, 100, 100));
  EXPECT_EQ(FitRectAligned(box, 300, 400, 0, 2), TRect(0, 0, 75, 100));
  EXPECT_EQ(FitRectAligned(box, 300, 400, 1, 2), TRect(25, 0, 100, 100));
  EXPECT_EQ(FitRectAligned(box, 300, 400, 7, 2), TRect(12, 0, 87, 100));  // other codes centre
  // The box's origin takes part in the alignment: the spare 25 is added to the left edge 10,
  // giving 35, and the right edge stays at 110.
  const TFloatRect f = FitRectAlignedF(FloatRect(10, 10, 110, 110), 300, 400, 1, 0);
  EXPECT_FLOAT_EQ(f.Left, 35);
  EXPECT_FLOAT_EQ(f.Right, 110);
  EXPECT_FLOAT_EQ(f.Top, 10);
}

// Names and extensions ------------------------------------------------------------------------

TEST(FileNameTest, NameWithoutExtension) {
  // The name starts after the last separator of either kind, and just the last extension is cut,
  // so a.b.jpg keeps a.b. A dot in a folder name must not be taken for the start of an extension.
  EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("C:\\Photos\\a.b.jpg")), QStringLiteral("a.b"));
  EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/home/u/photo.jpeg")), QStringLiteral("photo"));
  EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("noext")), QStringLiteral("noext"));
  EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("dir.d/name")), QStringLiteral("name"));
}

// The tables are compared as ordered lists, so moving an entry fails here just like adding or
// removing one. The upper-case image table has to stay the same list as the lower-case one, entry
// by entry.
TEST(ExtensionTablesTest, ContentsAndOrder) {
  const QStringList lower = {".jpg", ".jpeg", ".tif", ".gif", ".pcx", ".bmp", ".ico",  ".cur",
                             ".png", ".dcm",  ".wmf", ".emf", ".tga", ".pxm", ".wbmp", ".jp2",
                             ".j2k", ".dcx",  ".crw", ".psd", ".iev", ".lyr", ".all"};
  EXPECT_EQ(ImageExtensions(), lower);
  QStringList upper;
  for (const QString& e : lower) upper << e.toUpper();
  EXPECT_EQ(DropImageExtensions(), upper);
  EXPECT_EQ(DropAudioExtensions(), (QStringList{".MP3", ".WMA", ".WAV", ".WAVE"}));
}

// The extension is what follows the last dot of the last path component, matched whole. That rules
// out a.jpg.txt, a dot that belongs to a folder, longer endings such as .jpgx, and a bare trailing
// dot.
TEST(ExtensionTablesTest, Matching) {
  EXPECT_TRUE(IsExtInUpperList(QStringLiteral("photo.Jpeg"), DropImageExtensions()));
  EXPECT_FALSE(IsExtInUpperList(QStringLiteral("photo"), DropImageExtensions()));
  EXPECT_TRUE(IsExtInUpperList(QStringLiteral("C:\\Music\\song.wave"), DropAudioExtensions()));
  EXPECT_TRUE(IsExtInList(QStringLiteral("/a/B.JPG"), ImageExtensions()));
  EXPECT_FALSE(IsExtInList(QStringLiteral("a.jpg.txt"), ImageExtensions()));
  EXPECT_FALSE(IsExtInList(QStringLiteral("dir.jpg/file"), ImageExtensions()));
  EXPECT_FALSE(IsExtInList(QStringLiteral("dir.jpg\\file"), ImageExtensions()));
  EXPECT_FALSE(IsExtInList(QStringLiteral("a.jpgx"), ImageExtensions()));
  EXPECT_FALSE(IsExtInList(QStringLiteral("a."), ImageExtensions()));
  // Only A..Z fold: a Kelvin sign is not a "k".
  EXPECT_FALSE(IsExtInList(QString::fromUtf8("a.j2\u212A"), ImageExtensions()));
}

// Shell ------------------------------------------------------------------------------------------

TEST(ShellTest, OpenPassesTheTargetUnquoted) {
  // The scripted service records each request and, while ShellResult is true, reports success. The
  // scope makes it the current service, so nothing is really opened.
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  const QString url = QStringLiteral("https://example.com/a b?\"x\"");
  EXPECT_EQ(ShellOpen(url), kShellOk);
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, TUiCallKind::OpenDocument);
  EXPECT_EQ(ui.Calls[0].Text, url);

  ui.ShellResult = false;
  // The service reports a bare failure, so ShellOpen has to find the reason itself: a target that
  // is not on disk gives file not found, while an existing file gives no association.
  EXPECT_EQ(ShellOpen(testenv::TestDir() + QStringLiteral("/missing.pdf")), kShellFileNotFound);
  const QString existing = testenv::WriteFile(QStringLiteral("doc.pdf"), "x");
  EXPECT_EQ(ShellOpen(existing), kShellNoAssociation);
  EXPECT_EQ(ui.Calls.size(), 3u);
}

TEST(ShellTest, OpenWithParamStartsWithOneArgument) {
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  // Spaces, quotes and an ampersand would be split or interpreted by a command line. The parameter
  // must arrive as one element of the argument list, character for character.
  const QString param = QStringLiteral("C:\\Show files\\a \"b\" & rm -rf");
  EXPECT_EQ(ShellOpenWithParam(QStringLiteral("/opt/varnett/loader"), param), kShellOk);
  ASSERT_EQ(ui.Calls.size(), 1u);
  const TUiCall c = ui.Calls[0];
  EXPECT_EQ(c.Kind, TUiCallKind::StartProgram);
  EXPECT_EQ(c.Text, QStringLiteral("/opt/varnett/loader"));
  EXPECT_EQ(c.Args, QStringList{param});
  // The program is started in its own folder, taken from the path in front of its name.
  EXPECT_EQ(c.Folder, QStringLiteral("/opt/varnett"));

  ui.ShellResult = false;
  EXPECT_EQ(ShellOpenWithParam(testenv::TestDir() + QStringLiteral("/nothing"), QString()), kShellFileNotFound);
  // The file exists but cannot be started, and here the test asks merely for a failure code;
  // results up to 32 count as failures, as with ShellExecute.
  EXPECT_LE(ShellOpenWithParam(testenv::WriteFile(QStringLiteral("prog"), "x"), QString()), 32);
}

// No scripted service is installed here, so the default one answers. It has to report failure
// rather than start anything, even for a program path that may well exist.
TEST(ShellTest, HeadlessDefaultFails) {
  EXPECT_LE(ShellOpen(QStringLiteral("https://example.com/")), 32);
  EXPECT_LE(ShellOpenWithParam(QStringLiteral("/bin/true"), QStringLiteral("x")), 32);
}

TEST(ShowMessageBoxTest, CaptionFromTheActiveWindowAndTheAnswer) {
  TScriptedUiService ui;
  ui.ActiveCaption = QString::fromUtf8("Мой проект - Varnett");
  TUiServiceScope scope(&ui);
  // Answers are queued before the box is shown. The first box takes this one, and the second finds
  // the queue empty and falls back to its default button, the third of Yes, No and Cancel.
  ui.QueueAnswer(IDNO);
  EXPECT_EQ(ShowMessageBox(QString::fromUtf8("Удалить слайд?"), MB_YESNO | MB_ICONQUESTION), IDNO);
  // Without a scripted answer, the default button.
  EXPECT_EQ(ShowMessageBox(QStringLiteral("x"), MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  const auto m = ui.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Text, QString::fromUtf8("Удалить слайд?"));
  EXPECT_EQ(m[0].Caption, QString::fromUtf8("Мой проект - Varnett"));
  EXPECT_EQ(m[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(m[1].Result, IDCANCEL);
}

// With no service scope the default button decides the answer: the second of OK and Cancel is
// IDCANCEL, and Yes is the first button when no default flag is given.
TEST(ShowMessageBoxTest, HeadlessAnswersTheDefaultButton) {
  EXPECT_EQ(ShowMessageBox(QStringLiteral("x"), MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(ShowMessageBox(QStringLiteral("x"), MB_YESNO), IDYES);
}

TEST(BrowseForFolderTest, TrailingSlashAndRefusals) {
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  const QString folder = Dir(QStringLiteral("chosen"));
  // Two folders are queued for three calls, so the third call gets no folder, which counts as
  // cancelling. The second one is not on disk and yields the same empty string, so callers cannot
  // tell the two refusals apart by the result.
  ui.QueueFolder(folder);
  ui.QueueFolder(testenv::TestDir() + QStringLiteral("/gone"));
  EXPECT_EQ(BrowseForFolder(QString::fromUtf8("Выберите папку")), folder + QLatin1Char('/'));
  EXPECT_EQ(BrowseForFolder(QString()), QString());  // no longer exists
  EXPECT_EQ(BrowseForFolder(QString()), QString());  // cancelled
  ASSERT_EQ(ui.Calls.size(), 3u);
  EXPECT_EQ(ui.Calls[0].Text, QString::fromUtf8("Выберите папку"));
}

// Stored paths ---------------------------------------------------------------------------------

TEST(ResolveStoredPathTest, Steps) {
  // The layout lets each step be told apart. b.jpg lies both in Show and in Show/sub, so a stored
  // sub/b.jpg shows that the relative path is tried before the bare file name.
  const QString root = testenv::TestDir();
  const QString show = Dir(QStringLiteral("Show"));
  testenv::WriteFile(QStringLiteral("Show/a.jpg"), "a");
  testenv::WriteFile(QStringLiteral("Show/sub/b.jpg"), "b");
  testenv::WriteFile(QStringLiteral("Show/b.jpg"), "b2");
  const QString elsewhere = testenv::WriteFile(QStringLiteral("Other/c.jpg"), "c");
  testenv::WriteFile(QStringLiteral("Program/TemplatesNew/1. Static/Wedding/1.jpg"), "t");

  struct Case {
    QString stored, base, expected;
  };
  // The steps run in this order and the first hit wins. Results that were found use forward
  // slashes and a single separator after the base folder, whichever ending the base had. In the
  // templates rows the old Templates folder becomes TemplatesNew with the extra level 1. Static,
  // and that rewritten path must exist to be used.
  const Case cases[] = {
      // 1. the stored name exists
      {elsewhere, show + "/", elsewhere},
      // 2. relative to the document, before the bare name
      {"sub\\b.jpg", show + "/", show + "/sub/b.jpg"},
      {"sub/b.jpg", show + "\\", show + "/sub/b.jpg"},
      // 3. a Windows path found by its file name, whatever the base folder ends with
      {"D:\\Photos\\a.jpg", show + "/", show + "/a.jpg"},
      {"D:\\Photos\\a.jpg", show + "\\", show + "/a.jpg"},
      {"D:\\Photos\\a.jpg", show, show + "/a.jpg"},
      {"/old/place/a.jpg", show + "/", show + "/a.jpg"},
      // 4. an old templates folder
      {root + "/Program/Templates/Wedding/1.jpg", show + "/", root + "/Program/TemplatesNew/1. Static/Wedding/1.jpg"},
      {root + "\\Program\\templates\\Wedding\\1.jpg", show + "/",
       root + "/Program/TemplatesNew/1. Static/Wedding/1.jpg"},
      // 5. nothing found: unchanged, separators and all
      {"D:\\Photos\\none.jpg", show + "/", "D:\\Photos\\none.jpg"},
      {root + "\\Program\\Templates\\Wedding\\2.jpg", show + "/", root + "\\Program\\Templates\\Wedding\\2.jpg"},
      {"", show + "/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveStoredPath(c.stored, c.base), c.expected) << c.stored.toStdString();
}

// Step 3 looks for a file, so a folder with the wanted name must leave the stored path unchanged
// instead of being returned.
TEST(ResolveStoredPathTest, FoldersDoNotCount) {
  const QString show = Dir(QStringLiteral("Show"));
  Dir(QStringLiteral("Show/a.jpg"));  // a folder of that name is not the file
  EXPECT_EQ(ResolveStoredPath(QStringLiteral("D:\\x\\a.jpg"), show + "/"), QStringLiteral("D:\\x\\a.jpg"));
}

// Inside a scope a folder asked about many times is read once: the answers are those of asking
// name by name (files, links to files, folders, broken links, missing names), and a file
// removed after the folder was read is still taken as there until the scope ends.
TEST(ResolveStoredPathTest, ScopeAnswersFromOneReadingOfTheFolder) {
  const QString show = Dir(QStringLiteral("Show"));
  for (int i = 0; i < 20; ++i) testenv::WriteFile(QStringLiteral("Show/%1.jpg").arg(i), "p");
  Dir(QStringLiteral("Show/folder.jpg"));
  ASSERT_TRUE(QFile::link(show + "/0.jpg", show + "/link.jpg"));
  ASSERT_TRUE(QFile::link(show + "/gone.jpg", show + "/broken.jpg"));
  // One name for each kind of answer: three plain files, a link to a file, a folder, a link
  // without a target, a missing name, and a path that ends with a separator and so has no file
  // name.
  const QStringList names = {"0.jpg", "7.jpg", "19.jpg", "link.jpg", "folder.jpg", "broken.jpg", "20.jpg", "x/"};
  QStringList outside, inside;
  // Resolved before the scope exists, so these answers come from asking the disk name by name and
  // serve as the reference for the scoped rounds.
  for (const QString& n : names) outside << ResolveStoredPath("D:\\p\\" + n, show + "/");
  {
    const TStoredPathScope scope;
    // The names are asked three times so that the folder has been read by the last round. The
    // first and last rounds are both compared, which shows that the switch to the reading changes
    // no answer.
    for (int round = 0; round < 3; ++round)
      for (const QString& n : names) inside << ResolveStoredPath("D:\\p\\" + n, show + "/");
    EXPECT_EQ(inside.mid(0, names.size()), outside);
    EXPECT_EQ(inside.mid(2 * names.size()), outside);
    // Removing the file now separates the two sources: the reading still lists 7.jpg and the disk
    // does not.
    QFile::remove(show + "/7.jpg");
    EXPECT_EQ(ResolveStoredPath("D:\\p\\7.jpg", show + "/"), show + "/7.jpg");
  }
  EXPECT_EQ(outside, (QStringList{show + "/0.jpg", show + "/7.jpg", show + "/19.jpg", show + "/link.jpg",
                                  "D:\\p\\folder.jpg", "D:\\p\\broken.jpg", "D:\\p\\20.jpg", "D:\\p\\x/"}));
  // The scope has ended and its reading no longer counts, so the removed file is missed and the
  // stored path comes back as it was.
  EXPECT_EQ(ResolveStoredPath("D:\\p\\7.jpg", show + "/"), "D:\\p\\7.jpg");
}

// A helper thread's scope made from the reading thread's shares that thread's readings: it
// answers as they do (a file removed after the folder was read still there, a file the reading
// never saw still missing) without reading the folder again; a folder the reading thread never
// read is read there as in any scope.
TEST(ResolveStoredPathTest, AHelperThreadsScopeAnswersFromTheReadingThreadsListings) {
  const QString show = Dir(QStringLiteral("Shared"));
  const QString other = Dir(QStringLiteral("Unshared"));
  for (int i = 0; i < 20; ++i) testenv::WriteFile(QStringLiteral("Shared/%1.jpg").arg(i), "p");
  testenv::WriteFile(QStringLiteral("Unshared/a.jpg"), "p");
  const TStoredPathScope scope;
  // Asked about often enough to be read whole here.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(ResolveStoredPath(QStringLiteral("D:\\p\\%1.jpg").arg(i), show + "/"),
              show + QStringLiteral("/%1.jpg").arg(i));
  // The handle is taken after the folder has been read, so the listing is already there for the
  // helper to share.
  const TStoredPathScope::TShared shared = TStoredPathScope::Share();
  ASSERT_NE(shared, nullptr);
  // One file goes and one appears after the reading. A thread using the shared listing must see
  // neither change, while one that asks afresh must see both.
  QFile::remove(show + "/7.jpg");
  testenv::WriteFile(QStringLiteral("Shared/new.jpg"), "p");
  QStringList helper, plain;
  // Four questions, one for each situation: removed since the reading, added since, unchanged, and
  // in a folder that the reading thread did not ask about.
  const auto resolveAll = [&](QStringList& into) {
    into << ResolveStoredPath("D:\\p\\7.jpg", show + "/") << ResolveStoredPath("D:\\p\\new.jpg", show + "/")
         << ResolveStoredPath("D:\\p\\3.jpg", show + "/") << ResolveStoredPath("D:\\p\\a.jpg", other + "/");
  };
  // The thread is joined on the spot, so the lists and paths captured by reference outlive it, and
  // no two threads resolve paths at the same time in this test.
  std::thread([&] {
    const TStoredPathScope fromReader(shared);
    resolveAll(helper);
  }).join();
  // The control run: a scope made without the handle knows nothing of the earlier reading, finds
  // new.jpg and misses 7.jpg.
  std::thread([&] {
    const TStoredPathScope own;
    resolveAll(plain);
  }).join();
  EXPECT_EQ(helper, (QStringList{show + "/7.jpg", "D:\\p\\new.jpg", show + "/3.jpg", other + "/a.jpg"}));
  EXPECT_EQ(plain, (QStringList{"D:\\p\\7.jpg", show + "/new.jpg", show + "/3.jpg", other + "/a.jpg"}));
  // Scopes belong to a thread. This one has none of its own, so there is nothing to share and the
  // handle is null, although the main thread's scope is still alive.
  std::thread([&] { EXPECT_EQ(TStoredPathScope::Share(), nullptr); }).join();
}

// A name is found in a folder's reading by exactly the bytes asking for it by name would use:
// case, Unicode forms, non-ASCII names and names that are not UTF-8 give the answers of stat,
// in several folders at once (more than are read alongside the document).
TEST(ResolveStoredPathTest, ScopeFindsNamesByTheirBytes) {
  struct Case {
    QString asked;
    bool found;
  };
  // Both strings display as the same accented letter but differ in bytes: U+00E9 is C3 A9 in
  // UTF-8, while e followed by U+0301 is 65 CC 81.
  const QString eAcute = QString(QChar(0x00E9)), eThenAccent = QStringLiteral("e") + QChar(0x0301);
  const Case cases[] = {
      {"plain.jpg", true},
      {"Upper.JPG", true},
      {"upper.jpg", false},
      {"UPPER.JPG", false},
      {QString::fromUtf8("Фото.jpg"), true},
      {QString::fromUtf8("фото.jpg"), false},
      {QString::fromUtf8("\xF0\x9F\x8C\x85 sunrise.jpg"), true},
      {"caf" + eAcute + ".jpg", true},                      // the composed form on disk
      {"caf" + eThenAccent + ".jpg", false},                // the decomposed form is another name
      {"bom.jpg", false},                                   // on disk only behind a byte order mark
      {QString(QChar(0xFFFD)) + ".jpg", false},             // on disk as a byte that is not UTF-8
      {QString::fromUtf8("\xC3\xA9t\xC3\xA9.jpg"), false},  // on disk in Latin-1
      {"plain.jpeg", false},
      {"plain.jp", false},
      {"", false},
  };
  // Names are given as raw bytes because two of them are not valid UTF-8. The byte order mark
  // stands in a literal of its own: a hex escape takes as many hex digits as follow, so the b of
  // bom.jpg would otherwise be read as part of it.
  const char* onDisk[] = {"plain.jpg",
                          "Upper.JPG",
                          "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.jpg",
                          "\xF0\x9F\x8C\x85 sunrise.jpg",
                          "caf\xC3\xA9.jpg",
                          "\xEF\xBB\xBF"
                          "bom.jpg",
                          "\xFF.jpg",
                          "\xE9t\xE9.jpg"};
  constexpr int kFolders = 6;
  QStringList folders;
  for (int f = 0; f < kFolders; ++f) {
    const QString folder = Dir(QStringLiteral("Bytes/%1").arg(f));
    folders << folder;
    for (const char* name : onDisk) {
      // The folder is encoded the way Qt does it, and the raw name is then appended as bytes.
      // Passing the name through a QString would alter the ones that are not UTF-8.
      const QByteArray path = QFile::encodeName(folder) + '/' + name;
      QFile file;
      // fopen takes the bytes as they are. QFile adopts the handle and closes it when it goes out
      // of scope, and the empty file left behind is enough for a lookup.
      ASSERT_TRUE(file.open(::fopen(path.constData(), "w"), QIODevice::WriteOnly, QFile::AutoCloseHandle)) << name;
    }
  }
  QStringList expected, outside, inside;
  for (const QString& folder : folders)
    for (const Case& c : cases) {
      // A found name resolves to the folder plus the name; a missed one returns the stored Windows
      // path untouched. Expected and outside are filled in the same order, so they can be compared
      // position by position.
      expected << (c.found ? folder + "/" + c.asked : "D:\\p\\" + c.asked);
      outside << ResolveStoredPath("D:\\p\\" + c.asked, folder + "/");
    }
  EXPECT_EQ(outside, expected);
  // Plain, and reading the folders ahead (with or without their final separator, in Windows
  // form too, and one that no path names) as opening a document does with its own folder.
  const QString readAhead[] = {QString(), folders[0], folders[1] + "/", QString(folders[2]).replace('/', '\\'),
                               Dir(QStringLiteral("Bytes/unnamed"))};
  for (const QString& ahead : readAhead) {
    {
      const TStoredPathScope scope(ahead);
      // The list is cleared at the start of each round, so the comparison below sees the second
      // round, when the folders have been asked about before.
      for (int round = 0; round < 2; ++round) {
        inside.clear();
        for (const QString& folder : folders)
          for (const Case& c : cases) inside << ResolveStoredPath("D:\\p\\" + c.asked, folder + "/");
      }
    }
    // The sizes must match before the loop indexes both lists, hence an assertion that stops the
    // test.
    ASSERT_EQ(inside.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
      EXPECT_EQ(inside[i].toStdString(), expected[i].toStdString()) << "read ahead: " << ahead.toStdString();
  }
}

// Recursive search ------------------------------------------------------------------------------

TEST(FindFilesByExtTest, FindsFilesAndNeverFollowsFolderLinks) {
  const QString root = Dir(QStringLiteral("tree"));
  testenv::WriteFile(QStringLiteral("tree/a.jpg"), "1");
  testenv::WriteFile(QStringLiteral("tree/b.txt"), "1");
  testenv::WriteFile(QStringLiteral("tree/.hidden.png"), "1");
  testenv::WriteFile(QStringLiteral("tree/sub/c.JPG"), "1");
  testenv::WriteFile(QStringLiteral("tree/sub/deeper/d.gif"), "1");
  testenv::WriteFile(QStringLiteral("tree/folder.jpg/e.png"), "1");  // a folder named like a picture
  const QString outside = testenv::WriteFile(QStringLiteral("outside/f.jpg"), "1");
  ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), root + QStringLiteral("/outlink")));
  // Following this link would lead back to the root again and again, so the recursive search has
  // to skip links to folders. Links to files, such as filelink.jpg, are still results.
  ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/loop")));  // a cycle
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.jpg"), root + QStringLiteral("/filelink.jpg")));

  // The list starts with an entry to show that the search appends to what the caller already has.
  // Without recursion, folder.jpg is not reported either, since it is a folder in spite of its
  // name.
  QStringList flat{QStringLiteral("kept")};
  FindFilesByExt(root, flat, ImageExtensions(), false);
  EXPECT_EQ(flat.front(), QStringLiteral("kept"));
  EXPECT_EQ(AsSet(flat), (QSet<QString>{"kept", root + "/a.jpg", root + "/.hidden.png", root + "/filelink.jpg"}));

  QStringList deep;
  // The trailing slash must not double the separator in the results, which are expected to look
  // the same as from a root without one.
  FindFilesByExt(root + QStringLiteral("/"), deep, ImageExtensions(), true);
  // The set below would hide a file reported twice, so the number is checked on the list.
  EXPECT_EQ(deep.size(), 6);
  EXPECT_EQ(AsSet(deep), (QSet<QString>{root + "/a.jpg", root + "/.hidden.png", root + "/filelink.jpg",
                                        root + "/sub/c.JPG", root + "/sub/deeper/d.gif", root + "/folder.jpg/e.png"}));
}

// An empty folder name must not be taken as the current or root folder, and a missing folder is no
// error: both leave the list as it was.
TEST(FindFilesByExtTest, EmptyOrMissingFolderAddsNothing) {
  QStringList r;
  FindFilesByExt(QString(), r, ImageExtensions(), true);
  FindFilesByExt(testenv::TestDir() + QStringLiteral("/missing"), r, ImageExtensions(), true);
  EXPECT_TRUE(r.isEmpty());
}

// Backslashes in the folder name are turned into slashes, and the trailing one does not produce a
// doubled separator in front of the file name.
TEST(FindFilesByExtTest, WindowsSeparatorsInTheFolder) {
  testenv::WriteFile(QStringLiteral("w/x/p.png"), "1");
  QStringList r;
  FindFilesByExt(testenv::TestDir() + QStringLiteral("\\w\\x\\"), r, ImageExtensions(), false);
  EXPECT_EQ(r, QStringList{testenv::TestDir() + QStringLiteral("/w/x/p.png")});
}

// Counted stream strings -------------------------------------------------------------------------

TEST(StreamStringTest, WritesCountThenUtf16LE) {
  QByteArray bytes;
  QBuffer b(&bytes);
  ASSERT_TRUE(b.open(QIODevice::ReadWrite));
  // The layout is a 32-bit little-endian count of UTF-16 units, then the units. This string has 2
  // units and takes 4 + 4 = 8 bytes, which is the position checked after the first read. A null
  // string is written as a count of 0 alone.
  WriteStreamString(b, QString::fromUtf8("Aб"));
  WriteStreamString(b, QString());
  WriteStreamString(b, QString::fromUtf8("\U0001F600"));  // a surrogate pair counts two units
  EXPECT_EQ(bytes, QByteArray::fromHex("02000000"
                                       "4100"
                                       "3104"
                                       "00000000"
                                       "02000000"
                                       "3dd8"
                                       "00de"));
  b.seek(0);
  QString s = QStringLiteral("old");
  ASSERT_TRUE(ReadStreamString(b, s));
  EXPECT_EQ(s, QString::fromUtf8("Aб"));
  EXPECT_EQ(b.pos(), 8);
  // A count of 0 is a successful read that empties the string, so the text left from the previous
  // read must not survive.
  ASSERT_TRUE(ReadStreamString(b, s));
  EXPECT_TRUE(s.isEmpty());
  ASSERT_TRUE(ReadStreamString(b, s));
  EXPECT_EQ(s, QString::fromUtf8("\U0001F600"));
  EXPECT_TRUE(b.atEnd());
}

// A refused read has to leave no trace: the caller's string keeps its text and the stream stays
// where it was, so the caller can go on from the same position.
TEST(StreamStringTest, RefusesWhatTheStreamCannotHold) {
  struct Case {
    const char* name;
    QByteArray bytes;
    qint64 start;
  };
  // Each row breaks one condition. Fewer than 4 bytes cannot hold a count; ffffffff is -1 as a
  // signed number; a count of 3 needs 6 bytes where 3 remain; and doubling 7fffffff gives
  // 4294967294, which no longer fits a signed 32-bit size.
  const Case cases[] = {
      {"one byte before the end", QByteArray::fromHex("0200000041003104"), 7},
      {"three bytes", QByteArray::fromHex("010000"), 0},
      {"empty", QByteArray(), 0},
      {"negative count", QByteArray::fromHex("ffffffff41004100"), 0},
      {"count beyond the end", QByteArray::fromHex("03000000410042"), 0},
      {"huge count", QByteArray::fromHex("ffffff7f4100"), 0},
  };
  for (const Case& c : cases) {
    QByteArray bytes = c.bytes;
    QBuffer b(&bytes);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    b.seek(c.start);
    QString s = QStringLiteral("unchanged");
    EXPECT_FALSE(ReadStreamString(b, s)) << c.name;
    EXPECT_EQ(s, QStringLiteral("unchanged")) << c.name;
    EXPECT_EQ(b.pos(), c.start) << c.name;
  }
}

namespace {
// A stream that cannot seek, like a pipe.
class TSequentialBytes : public QIODevice {
 public:
  // The device opens itself, so it can be read as soon as it is constructed.
  explicit TSequentialBytes(QByteArray data) : FData(std::move(data)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // QIODevice may have pulled bytes into its own buffer that the reader has not taken yet. They
  // are already past FPos, so the base class count is added to get the true remainder.
  qint64 bytesAvailable() const override { return FData.size() - FPos + QIODevice::bytesAvailable(); }

 protected:
  // Hands out at most what is left and returns 0 once the data is used up. FPos moves by the same
  // amount, so no byte is delivered twice.
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, FData.size() - FPos);
    memcpy(data, FData.constData() + FPos, size_t(n));
    FPos += n;
    return n;
  }
  // QIODevice requires this override; the device is opened for reading, so a write is answered
  // with an error.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray FData;
  // Counts the bytes passed to QIODevice, which can be ahead of what the reader has consumed.
  qint64 FPos = 0;
};
}  // namespace

TEST(StreamStringTest, SequentialStreams) {
  // Twelve bytes: count 2, the units A and B, then a count of 1 with no text behind it.
  TSequentialBytes good(QByteArray::fromHex("020000004100420001000000"));
  QString s;
  ASSERT_TRUE(ReadStreamString(good, s));
  EXPECT_EQ(s, QStringLiteral("AB"));
  s = QStringLiteral("unchanged");
  EXPECT_FALSE(ReadStreamString(good, s));  // count 1, no text behind it
  EXPECT_EQ(s, QStringLiteral("unchanged"));
  // The 4 bytes of the second count must still be unread after the refusal, although this stream
  // cannot seek back to them.
  EXPECT_EQ(good.bytesAvailable(), 4);
}

// Names that are taken --------------------------------------------------------------------------

TEST(PathEntryExistsTest, FilesFoldersAndLinksEvenDanglingOnes) {
  const QString file = testenv::WriteFile(QStringLiteral("e/file"), "x");
  const QString folder = Dir(QStringLiteral("e/folder"));
  const QString dangling = testenv::TestDir() + QStringLiteral("/e/dangling");
  // The link's target does not exist, and a check that follows links would call the name free. The
  // entry itself still occupies the name, so it has to count.
  ASSERT_TRUE(QFile::link(testenv::TestDir() + QStringLiteral("/e/nowhere"), dangling));
  EXPECT_TRUE(PathEntryExists(file));
  EXPECT_TRUE(PathEntryExists(folder));
  EXPECT_TRUE(PathEntryExists(dangling));
  EXPECT_FALSE(PathEntryExists(testenv::TestDir() + QStringLiteral("/e/nowhere")));
  EXPECT_FALSE(PathEntryExists(QString()));
}

// Temporary folder and code pages ---------------------------------------------------------------

TEST(GetTempFolderTest, PrivateFolderOfThisProcess) {
  const QString t = GetTempFolder();
  ASSERT_FALSE(t.isEmpty());
  EXPECT_TRUE(t.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(t.startsWith(SystemTempFolder()));
  EXPECT_TRUE(QFileInfo(t).isDir());
  EXPECT_EQ(t, ProcessTempFolder());
  // None of the read and write bits for group and others may be set, which keeps the folder's
  // contents to its owner.
  EXPECT_EQ(QFileInfo(t).permissions() &
                (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
}

TEST(CodePageToWideTest, Converts) {
  EXPECT_EQ(CodePageToWide(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), 1251), QString::fromUtf8("Привет"));
  // The code page decides the letter: byte E9 is é in 1252 but would be й in 1251.
  EXPECT_EQ(CodePageToWide(QByteArray("caf\xE9"), 1252), QString::fromUtf8("café"));
  EXPECT_TRUE(CodePageToWide(QByteArray(), 1251).isEmpty());
}
