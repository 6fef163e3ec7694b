/*
 * Checks the general helpers: number parsing and clamping, path handling, creating and deleting
 * files and folders, unique names, geometry, the thumbnail grid and bitmap modes. Most tests are
 * plain calls with fixed inputs and expected results, many of them in small case tables that also
 * cover NaN, infinity and extreme integers. The file tests work on real entries below the test
 * directory, and some build a state in one step that the next step depends on, so their statements
 * cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <cmath>
#include <limits>

#include "foundation/Utils.h"
#include "platform/core/AppPaths.h"
#include "tests/support/TestEnv.h"

namespace {
// Joins with a forward slash but leaves the rest as given, so a test can pass backslashes on to
// the function it checks.
QString T(const QString& relative) { return testenv::TestDir() + QLatin1Char('/') + relative; }
bool IsDir(const QString& p) { return QFileInfo(p).isDir(); }
// QFileInfo::exists follows links and gives false for one whose target is missing. The second test
// catches such a dangling link, which would otherwise look deleted while still lying in the
// folder.
bool Exists(const QString& p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); }
// NaN compares unequal even to itself, so the tests below expect a definite replacement value and
// do not compare with this constant.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// Numbers and clamps ---------------------------------------------------------------------------

TEST(StrToFloatAnySeparatorTest, BothSeparators) {
  struct Case {
    const char* s;
    float expected;
  };
  // The type is spelt out in the first element so that the compiler can deduce the list's type;
  // the rest follow it. The fallback 7 differs from each number parsed here, so a 7 in the result
  // means the text was rejected. That covers trailing characters, both separators at once, the
  // words nan and inf, and 1e100, which is beyond the range of float.
  for (const Case c : {Case{"1.5", 1.5f},
                       {"1,5", 1.5f},
                       {"-0,25", -0.25f},
                       {"  2.75 ", 2.75f},
                       {"3", 3.0f},
                       {"1e3", 1000.0f},
                       {"abc", 7.0f},
                       {"", 7.0f},
                       {"1.5x", 7.0f},
                       {"1,000.5", 7.0f},
                       {"nan", 7.0f},
                       {"inf", 7.0f},
                       {"1e100", 7.0f}})
    EXPECT_EQ(StrToFloatAnySeparator(QString::fromLatin1(c.s), 7.0f), c.expected) << c.s;
}

// The scalar clamps take minimum, value, maximum, whereas the point and rectangle versions take
// the value first and then the two limits.
TEST(ClampTest, IntegersAndFloats) {
  EXPECT_EQ(ClampInteger(0, -5, 10), 0);
  EXPECT_EQ(ClampInteger(0, 15, 10), 10);
  EXPECT_EQ(ClampInteger(0, 7, 10), 7);
  // With the full range of int as limits, a clamp that subtracted one limit from the other would
  // overflow.
  EXPECT_EQ(ClampInteger(INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(ClampFloat(0, -0.5f, 1), 0);
  EXPECT_EQ(ClampFloat(0, 1.5f, 1), 1);
  EXPECT_EQ(ClampFloat(0, 0.25f, 1), 0.25f);
  EXPECT_EQ(ClampFloat(-3, kNaN, 1), -3);  // not a number gives Min
  EXPECT_EQ(ClampFloat(0, std::numeric_limits<float>::infinity(), 1), 1);
  EXPECT_EQ(ClampFloatPoint(FloatPoint(-1, kNaN), 0, 10), FloatPoint(0, 0));
  EXPECT_EQ(ClampFloatPoint(FloatPoint(11, 5), 0, 10), FloatPoint(10, 5));
  // Each side is clamped on its own: -20000 becomes -10000, 20000 becomes 10000, and the NaN
  // bottom becomes the minimum. The result can thus have its bottom above its top, as here with 5
  // and -10000.
  EXPECT_EQ(ClampFloatRect(FloatRect(-20000, 5, 20000, kNaN), -10000, 10000), FloatRect(-10000, 5, 10000, -10000));
}

// Paths ----------------------------------------------------------------------------------------

TEST(PathTest, Normalizing) {
  EXPECT_EQ(NormalizePathDelimiters(QStringLiteral("C:\\a\\b/c")), QStringLiteral("C:/a/b/c"));
  EXPECT_EQ(NormalizeFolderPath(QStringLiteral("C:/Shows/")), QStringLiteral("C:/Shows/"));
  EXPECT_EQ(NormalizeFolderPath(QStringLiteral("C:\\Shows")), QStringLiteral("C:/Shows/"));
  EXPECT_EQ(NormalizeFolderPath(QStringLiteral("C:\\Shows\\")), QStringLiteral("C:/Shows/"));
  // An empty path stays empty; adding a slash would turn it into the root folder.
  EXPECT_EQ(NormalizeFolderPath(QString()), QString());
}

// Whether the result ends in a slash depends on the drive: "D:/x/y" gives "x/", but
// "dir/sub/file.txt" gives "dir/sub". A colon counts as a drive mark only near the start, so the
// one in "/home/a:b/file" is kept, along with the leading slash.
TEST(PathTest, DirWithoutDrive) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case c : {Case{"C:\\dir\\sub\\file.txt", "dir/sub/"},
                       {"dir/sub/file.txt", "dir/sub"},
                       {"file.txt", ""},
                       {"C:\\file.txt", ""},
                       {"/home/a:b/file", "/home/a:b"},
                       {"D:/x/y", "x/"}})
    EXPECT_EQ(ExtractDirWithoutDrive(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Only the last extension is removed, so "archive.tar.gz" keeps ".tar". Dots in a folder name such
// as "a.b" do not count, because the folder is cut off first.
TEST(PathTest, FileBaseName) {
  EXPECT_EQ(ExtractFileBaseName(QStringLiteral("C:\\a.b\\name")), QStringLiteral("name"));
  EXPECT_EQ(ExtractFileBaseName(QStringLiteral("C:\\dir\\photo.jpeg")), QStringLiteral("photo"));
  EXPECT_EQ(ExtractFileBaseName(QStringLiteral("x/archive.tar.gz")), QStringLiteral("archive.tar"));
  EXPECT_EQ(ExtractFileBaseName(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(SpecialFolderTest, CreatedWithTrailingSlash) {
  const QString pictures = SpecialFolderLocation(CSIDL_MYPICTURES);
  ASSERT_FALSE(pictures.isEmpty());
  // Asking for the location must not create the folder. This precondition gives the later check
  // its meaning: the folder that is there afterwards was made by GetSpecialFolderPath.
  ASSERT_FALSE(IsDir(pictures));
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_MYPICTURES), pictures);
  EXPECT_TRUE(IsDir(pictures));
  // A number the table does not know falls back to the application-data folder.
  EXPECT_EQ(GetSpecialFolderPath(0x7777), WithTrailingSlash(qEnvironmentVariable("XDG_DATA_HOME")));
}

// Files and folders ------------------------------------------------------------------------------

TEST(CreateTest, FileWithFolders) {
  // The mixed separators are deliberate. A backslash is an ordinary character in a Unix file name,
  // so without normalising, this would make a folder called "b\c".
  const QString f = T("a/b\\c/new.txt");
  EXPECT_TRUE(CreateFileWithFolders(f));
  EXPECT_TRUE(QFileInfo(T("a/b/c/new.txt")).isFile());
  EXPECT_EQ(QFileInfo(T("a/b/c/new.txt")).size(), 0);
  EXPECT_FALSE(CreateFileWithFolders(f));  // already there
  // Here new.txt is a file, so it cannot serve as a parent folder. The next path ends in a slash
  // and so names no file to create.
  EXPECT_FALSE(CreateFileWithFolders(T("a/b/c/new.txt/under-a-file")));
  EXPECT_FALSE(CreateFileWithFolders(T("a/")));
}

// True means that the call created the folder. False covers both a folder that was already there
// and a path blocked by a file, so a caller cannot read false as a missing folder.
TEST(CreateTest, FolderPath) {
  EXPECT_TRUE(CreateFolderPath(T("x\\y\\z")));
  EXPECT_TRUE(IsDir(T("x/y/z")));
  EXPECT_FALSE(CreateFolderPath(T("x/y/z")));  // existed
  testenv::WriteFile(QStringLiteral("file"), "1");
  EXPECT_FALSE(CreateFolderPath(T("file/sub")));
}

// After the path come three switches: reset attributes, stop at the first error, and delete the
// root folder itself. A folder that is already gone counts as success.
TEST(DeleteFolderTreeTest, MissingFolderIsTrue) { EXPECT_TRUE(DeleteFolderTree(T("missing"), false, false, true)); }

TEST(DeleteFolderTreeTest, ContentsAndRoot) {
  testenv::WriteFile(QStringLiteral("d/a.txt"), "1");
  testenv::WriteFile(QStringLiteral("d/.hidden"), "1");
  testenv::WriteFile(QStringLiteral("d/sub/deeper/b.txt"), "1");
  QDir().mkpath(T("d/empty"));
  EXPECT_TRUE(DeleteFolderTree(T("d"), false, true, false));
  EXPECT_TRUE(IsDir(T("d")));
  // The filter names hidden and system entries explicitly; otherwise a leftover such as .hidden
  // would not be seen and the folder would pass as empty.
  EXPECT_TRUE(QDir(T("d")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

  testenv::WriteFile(QStringLiteral("d/c.txt"), "1");
  EXPECT_TRUE(DeleteFolderTree(T("d\\"), false, false, true));
  EXPECT_FALSE(Exists(T("d")));
}

// Covers a link to a folder, a link to a file and a link to nothing. Each must be removed as an
// entry of its own; entering the folder link would delete precious.txt outside the tree.
TEST(DeleteFolderTreeTest, LinksAreDeletedNotFollowed) {
  const QString keep = testenv::WriteFile(QStringLiteral("keep/precious.txt"), "data");
  const QString keepFile = testenv::WriteFile(QStringLiteral("keep2.txt"), "data");
  QDir().mkpath(T("d/sub"));
  ASSERT_TRUE(QFile::link(T("keep"), T("d/sub/folderlink")));
  ASSERT_TRUE(QFile::link(keepFile, T("d/filelink")));
  ASSERT_TRUE(QFile::link(T("nowhere"), T("d/dangling")));
  EXPECT_TRUE(DeleteFolderTree(T("d"), true, false, true));
  EXPECT_FALSE(Exists(T("d")));
  EXPECT_EQ(testenv::ReadFile(keep), QByteArray("data"));
  EXPECT_EQ(testenv::ReadFile(keepFile), QByteArray("data"));
}

// The root gets the same care as the entries inside. When the root is to be kept, the call
// succeeds and leaves both the link and its target alone; when it is to be deleted, just the link
// goes.
TEST(DeleteFolderTreeTest, LinkAsTheRootIsNotEntered) {
  const QString keep = testenv::WriteFile(QStringLiteral("keep/precious.txt"), "data");
  ASSERT_TRUE(QFile::link(T("keep"), T("link")));
  EXPECT_TRUE(DeleteFolderTree(T("link"), true, false, false));
  EXPECT_TRUE(Exists(T("link")));
  EXPECT_TRUE(DeleteFolderTree(T("link"), true, false, true));
  EXPECT_FALSE(Exists(T("link")));
  EXPECT_EQ(testenv::ReadFile(keep), QByteArray("data"));
}

TEST(DeleteFolderTreeTest, AnyFailedEntryMakesItFalse) {
  // The superuser is not held back by the missing write permission, so the failure this test needs
  // would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser deletes from read-only folders";
  // One entry that cannot be deleted (its folder is read-only) among many that can: whatever
  // the listing order, the result is false.
  testenv::WriteFile(QStringLiteral("d/locked/inside.txt"), "1");
  for (int i = 0; i < 20; ++i) testenv::WriteFile(QStringLiteral("d/f%1.txt").arg(i), "1");
  // Without write permission on the folder, its entries cannot be removed. Read and execute
  // remain, so the folder can still be listed and entered and the failure comes from the deletion
  // itself.
  ASSERT_TRUE(QFile::setPermissions(T("d/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(DeleteFolderTree(T("d"), false, false, true));
  EXPECT_TRUE(IsDir(T("d")));  // the root stays after a failure
  EXPECT_TRUE(QFileInfo(T("d/locked/inside.txt")).isFile());
  EXPECT_EQ(QDir(T("d")).entryList(QDir::Files).size(), 0);  // the others went all the same

  // With ResetAttributes the folder is made writable first and everything goes.
  EXPECT_TRUE(DeleteFolderTree(T("d"), true, false, true));
  EXPECT_FALSE(Exists(T("d")));
}

TEST(DeleteFolderTreeTest, StopOnErrorStops) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser deletes from read-only folders";
  testenv::WriteFile(QStringLiteral("d/locked/inside.txt"), "1");
  ASSERT_TRUE(QFile::setPermissions(T("d/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // The same locked folder as above, now with the stop switch set and attributes left as they are.
  // It is the sole entry of d, so the outcome does not depend on the listing order.
  EXPECT_FALSE(DeleteFolderTree(T("d"), false, true, true));
  EXPECT_TRUE(IsDir(T("d/locked")));
  // Gives the owner write access back; without it an ordinary user could not remove inside.txt
  // afterwards.
  QFile::setPermissions(T("d/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The plain name is tried first, then _0, _1 and so on. The function only picks a name and does
// not create the folder, which is why two calls in a row both give Show_1. The base may end in a
// slash, a backslash or neither, and the result ends in a slash.
TEST(UniqueNameTest, Folders) {
  const QString base = testenv::TestDir();
  EXPECT_EQ(GetUniqueFolderName(base, QStringLiteral("Show")), base + QStringLiteral("/Show/"));
  QDir().mkpath(base + QStringLiteral("/Show"));
  QDir().mkpath(base + QStringLiteral("/Show_0"));
  EXPECT_EQ(GetUniqueFolderName(base + QStringLiteral("/"), QStringLiteral("Show")), base + QStringLiteral("/Show_1/"));
  EXPECT_EQ(GetUniqueFolderName(base + QStringLiteral("\\"), QStringLiteral("Show")),
            base + QStringLiteral("/Show_1/"));
  testenv::WriteFile(QStringLiteral("Show_1"), "a file takes the name too");
  EXPECT_EQ(GetUniqueFolderName(base, QStringLiteral("Show")), base + QStringLiteral("/Show_2/"));
}

// The number goes before the extension, which is passed with its dot: Show.exe, then Show_0.exe,
// then Show_1.exe.
TEST(UniqueNameTest, Files) {
  const QString f = testenv::TestDir();
  EXPECT_EQ(GetUniqueFileName(f, QStringLiteral("Show"), QStringLiteral(".exe")), f + QStringLiteral("/Show.exe"));
  testenv::WriteFile(QStringLiteral("Show.exe"), "1");
  testenv::WriteFile(QStringLiteral("Show_0.exe"), "1");
  EXPECT_EQ(GetUniqueFileName(f, QStringLiteral("Show"), QStringLiteral(".exe")), f + QStringLiteral("/Show_1.exe"));
  EXPECT_EQ(GetUniqueFileName(f + QStringLiteral("/"), QStringLiteral("Show"), QStringLiteral(".exe")),
            f + QStringLiteral("/Show_1.exe"));
}

// Geometry -------------------------------------------------------------------------------------

TEST(ScaleTest, SizeToBox) {
  const TFloatPoint box = FloatPoint(100, 100);
  EXPECT_EQ(ScaleSizeToBox(box, FloatPoint(400, 300), 0), FloatPoint(100, 75));
  const TFloatPoint cover = ScaleSizeToBox(box, FloatPoint(400, 300), 1);
  EXPECT_FLOAT_EQ(cover.X, 133.33333f);
  EXPECT_FLOAT_EQ(cover.Y, 100);
  EXPECT_EQ(ScaleSizeToBox(box, FloatPoint(300, 400), 0), FloatPoint(75, 100));
  const TFloatPoint tall = ScaleSizeToBox(box, FloatPoint(300, 400), 1);
  EXPECT_FLOAT_EQ(tall.X, 100);
  EXPECT_FLOAT_EQ(tall.Y, 133.33333f);
  // Matching the width overshoots the height: scaled down again.
  const TFloatPoint wide = ScaleSizeToBox(FloatPoint(100, 50), FloatPoint(400, 300), 0);
  // Matching the width gives 100 x 75, too tall for 50, so both sides are scaled again by 50/75 to
  // 66.67 x 50.
  EXPECT_FLOAT_EQ(wide.X, 66.666664f);
  EXPECT_FLOAT_EQ(wide.Y, 50);
  EXPECT_EQ(ScaleSizeToBox(box, FloatPoint(400, 300), 5), box);
  EXPECT_EQ(ScaleSizeToBox(box, FloatPoint(0, 300), 0), box);
  EXPECT_EQ(ScaleSizeToBox(box, FloatPoint(kNaN, 300), 1), box);
}

// A 200 x 100 box over a 100 x 100 size gives ratios of 2 and 1. Mode 0 returns them separately,
// mode 1 uses the smaller for both axes and mode 2 the larger. A size with a negative side gives
// factors of 1, so nothing is scaled.
TEST(ScaleTest, Factors) {
  const TFloatPoint box = FloatPoint(200, 100), size = FloatPoint(100, 100);
  EXPECT_EQ(GetScaleFactors(box, size, 0), FloatPoint(2, 1));
  EXPECT_EQ(GetScaleFactors(box, size, 1), FloatPoint(1, 1));
  EXPECT_EQ(GetScaleFactors(box, size, 2), FloatPoint(2, 2));
  EXPECT_EQ(GetScaleFactors(FloatPoint(200, 50), size, 1), FloatPoint(0.5f, 0.5f));
  EXPECT_EQ(GetScaleFactors(box, FloatPoint(100, -1), 0), FloatPoint(1, 1));
}

TEST(ScaleTest, Rects) {
  // The first factor applies to left and right, the second to top and bottom: 1 and 3 become 2 and
  // 6, while 2 and 4 become 20 and 40.
  EXPECT_EQ(ScaleFloatRect(FloatRect(1, 2, 3, 4), 2, 10), FloatRect(2, 20, 6, 40));
  EXPECT_EQ(UnscaleFloatRect(FloatRect(2, 20, 6, 40), 2, 10), FloatRect(1, 2, 3, 4));
}

// Turns about the origin, from the X axis towards the Y axis. A tolerance is needed because the
// sine and cosine of these angles are not exact in floating point; an angle of 0 has to return the
// point unchanged.
TEST(AngleTest, RotatePoint) {
  const TFloatPoint r = RotatePoint(FloatPoint(1, 0), 90);
  EXPECT_NEAR(r.X, 0, 1e-6);
  EXPECT_NEAR(r.Y, 1, 1e-6);
  const TFloatPoint s = RotatePoint(FloatPoint(2, 1), 180);
  EXPECT_NEAR(s.X, -2, 1e-6);
  EXPECT_NEAR(s.Y, -1, 1e-6);
  EXPECT_EQ(RotatePoint(FloatPoint(3, 4), 0), FloatPoint(3, 4));
}

// The middle argument is the vertex. The result is the first ray's direction minus the second's,
// brought into 0 to 360: for rays at 0 and 90 degrees that is -90, hence 270, and swapping the
// points gives 90. The length of the rays does not matter.
TEST(AngleTest, AngleBetween) {
  const TFloatPoint o = FloatPoint(0, 0);
  EXPECT_FLOAT_EQ(AngleBetween(FloatPoint(1, 0), o, FloatPoint(0, 1)), 270);
  EXPECT_FLOAT_EQ(AngleBetween(FloatPoint(0, 1), o, FloatPoint(1, 0)), 90);
  EXPECT_FLOAT_EQ(AngleBetween(FloatPoint(1, 0), o, FloatPoint(1, 0)), 0);
  EXPECT_FLOAT_EQ(AngleBetween(FloatPoint(1, 0), o, FloatPoint(-3, 0)), 180);
  EXPECT_FLOAT_EQ(AngleBetween(FloatPoint(6, 5), FloatPoint(5, 5), FloatPoint(5, 7)), 270);  // off the origin
  EXPECT_FLOAT_EQ(AngleBetween(o, o, FloatPoint(1, 1)), 90);                                 // a zero ray: c is 0
}

// The result lies in the range from 0 up to but not including 360. For -720.5, adding three turns
// (1080) gives 359.5, and 1000 less two turns gives 280. Values that are not finite become 0.
TEST(AngleTest, NormalizeAngle) {
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{-90, 270}, {720, 0}, {360, 0}, {45, 45}, {0, 0}, {-720.5f, 359.5f}, {1000, 280}})
    EXPECT_FLOAT_EQ(NormalizeAngle(c.in), c.out) << c.in;
  EXPECT_EQ(NormalizeAngle(kNaN), 0);
  EXPECT_EQ(NormalizeAngle(std::numeric_limits<float>::infinity()), 0);
  // At this size neighbouring floats are far more than a full turn apart, so just the range is
  // checked and not a particular angle.
  const float huge = NormalizeAngle(1e30f);
  EXPECT_TRUE(huge >= 0 && huge < 360);
  const float tiny = NormalizeAngle(-1e-9f);  // 360 - tiny rounds to 360 in float: becomes 0
  EXPECT_TRUE(tiny >= 0 && tiny < 360);
}

// Points on the outline are outside, corners included, but the inner diagonal from Q1 to Q3
// belongs to the quad. A strict test of the two triangles alone would lose that diagonal, so (5,
// 5) must be accepted while (12, 12), on the same line beyond the corner, must not.
TEST(PointInQuadTest, InsideOutsideAndEdges) {
  const TFloatPoint q1 = FloatPoint(0, 0), q2 = FloatPoint(10, 0), q3 = FloatPoint(10, 10), q4 = FloatPoint(0, 10);
  struct Case {
    TFloatPoint p;
    bool inside;
  };
  for (const Case c : {Case{FloatPoint(7, 3), true},
                       {FloatPoint(3, 7), true},
                       {FloatPoint(5, 5), true},  // on the shared diagonal Q1 Q3: inside the square
                       {FloatPoint(2, 2), true},
                       {FloatPoint(12, 12), false},  // on the diagonal's line, past Q3
                       {FloatPoint(-2, -2), false},  // and before Q1
                       {FloatPoint(10, 10), false},  // the diagonal's own ends are corners
                       {FloatPoint(5, 0), false},
                       {FloatPoint(0, 0), false},
                       {FloatPoint(11, 5), false},
                       {FloatPoint(-1, -1), false}})
    EXPECT_EQ(PointInQuad(q1, q2, q3, q4, c.p), c.inside) << c.p.X << "," << c.p.Y;
  // The same square given the other way round, its diagonal too.
  EXPECT_TRUE(PointInQuad(q1, q4, q3, q2, FloatPoint(7, 3)));
  EXPECT_TRUE(PointInQuad(q1, q4, q3, q2, FloatPoint(5, 5)));
  // A turned, stretched quad: the middle of its Q1 Q3 diagonal is inside.
  EXPECT_TRUE(PointInQuad(FloatPoint(0, 0), FloatPoint(8, 2), FloatPoint(10, 12), FloatPoint(1, 9), FloatPoint(5, 6)));
}

// Thumbnail grid and bitmaps -----------------------------------------------------------------

TEST(AdjustThumbnailBordersTest, Spacing) {
  struct Case {
    int thumb, width;
    int horiz, vert, grid;
  };
  // The letters in the notes mean: V is a tenth of the thumbnail width, with halves rounded to the
  // even number; A is the width less 17 for a scroll bar; B is thumbnail plus V; N is how many B
  // fit into A. The horizontal border is the rest divided by N + 1, plus half of V. For 100 in
  // 500: 483 - 440 = 43, then 8 + 5 = 13. GridWidth is -1 when at least one column fits and 1
  // otherwise.
  const Case cases[] = {
      {100, 500, 13, 10, -1},  // V 10, A 483, B 110, N 4: 43 div 5 + 5
      {100, 100, 10, 10, 1},   // nothing fits
      {25, 100, 1, 2, -1},     // V = round(2.5) = 2: A 83, B 27, N 3: 2 div 4 + 1
      {35, 100, 3, 4, -1},     // V = round(3.5) = 4: A 83, B 39, N 2: 5 div 3 + 2
      {0, 100, 0, 0, 1},       // no thumbnail width: no columns
      // wild stored values neither overflow nor crash
      {INT32_MAX, INT32_MAX, 214748365, 214748365, 1},
      {100, INT32_MIN, 10, 10, 1},
      {INT32_MAX / 2, INT32_MAX, 536870903, 107374182, -1},  // (A - B) div 2 + V div 2
  };
  for (const Case& c : cases) {
    // A new grid for each case, so values computed for one cannot leak into the next.
    TThumbnailGrid g;
    g.ThumbWidth = c.thumb;
    g.Width = c.width;
    AdjustThumbnailBorders(g);
    EXPECT_EQ(g.HorizBorder, c.horiz) << c.thumb << "/" << c.width;
    EXPECT_EQ(g.VertBorder, c.vert) << c.thumb << "/" << c.width;
    EXPECT_EQ(g.GridWidth, c.grid) << c.thumb << "/" << c.width;
  }
  TThumbnailGrid g;
  g.ThumbWidth = 100;
  g.Width = 500;
  AdjustThumbnailBorders(g, 0);  // without a scroll bar: A 500, N 4, 60 div 5 + 5
  // The 17 is the border, 12 + 5, and matches the default scroll bar width just by coincidence.
  EXPECT_EQ(g.HorizBorder, 17);
}

// The destination comes first in the Assign calls. Each step sets values different from those
// before it, so a call that did nothing would be noticed.
TEST(BitmapModesTest, ResamplerAndDrawModes) {
  TBitmap32 src, dst;
  SetupResampler(src, TResamplerType::rtKernel, TPixelAccessMode::pamTransparent, TKernelClass::kcCubic);
  EXPECT_EQ(src.Resampler, TResamplerType::rtKernel);
  // The pixel access mode is stored as an edge mode: pamTransparent becomes emTransparent, and
  // pamSafe further down becomes emClamp.
  EXPECT_EQ(src.EdgeMode, TEdgeMode::emTransparent);
  AssignResampler(dst, src);
  EXPECT_EQ(dst.Resampler, TResamplerType::rtKernel);
  EXPECT_EQ(dst.EdgeMode, TEdgeMode::emTransparent);
  SetupResampler(dst, TResamplerType::rtLinear, TPixelAccessMode::pamSafe);
  EXPECT_EQ(dst.Resampler, TResamplerType::rtLinear);
  EXPECT_EQ(dst.EdgeMode, TEdgeMode::emClamp);
  SetResamplerClass(dst, TResamplerType::rtDraft);
  EXPECT_EQ(dst.Resampler, TResamplerType::rtDraft);

  SetBitmapModes(src, TDrawMode::dmBlend, TCombineMode::cmMerge);
  AssignDrawMode(dst, src);
  EXPECT_EQ(dst.DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(dst.CombineMode, TCombineMode::cmMerge);
  SetBitmapDrawMode(dst, TDrawMode::dmOpaque);
  EXPECT_EQ(dst.DrawMode, TDrawMode::dmOpaque);
  // Changing the draw mode alone must leave the combine mode copied from src in place.
  EXPECT_EQ(dst.CombineMode, TCombineMode::cmMerge);
}
