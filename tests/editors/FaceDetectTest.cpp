/*
 * Checks how detector rectangles become one face box, how the cascade detector behaves on pictures
 * without a face, and a few file and text helpers. The DetectFaceRect tests hand in a fake with
 * preset rectangles, so the expected boxes are plain arithmetic on union, margin and picture size.
 * The cascade tests run the real detector instead, with its file in place, missing or broken.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "editors/FaceDetect.h"
#include "tests/editors/FaceTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

namespace {
// Margin is a percentage of the picture, not of the face: 10 on 800 x 600 adds 80 at the left and
// right and 60 at the top and bottom. Faces give left, top, width, height; Expected gives left,
// top, right, bottom.
struct TBoxCase {
  const char* Name;
  int W, H, Margin;
  std::vector<TFaceRect> Faces;
  TFloatRect Expected;
};

TBitmap32 Grey(int w, int h) { return fixtures::Solid(w, h, TColor32(0xFF808080)); }
}  // namespace

TEST(DetectFaceRect, UnionMarginRoundingClampingAndTheRealBoxTest) {
  // Two faces traced: the union is 50, 100, 680, 260; the margin makes it -30, 40, 760, 320;
  // clamping lifts the left edge to 0.
  const TBoxCase cases[] = {
      {"no face", 800, 600, 10, {}, {0, 0, 0, 0}},
      {"one face", 800, 600, 10, {{100, 100, 50, 50}}, {20, 40, 230, 210}},
      {"two faces far apart, held to the left edge",
       800,
       600,
       10,
       {{50, 200, 60, 60}, {600, 100, 80, 80}},
       {0, 40, 760, 320}},
      {"touching the top", 800, 600, 10, {{300, 0, 100, 100}}, {220, 0, 480, 160}},
      {"touching the bottom and the right", 800, 600, 10, {{700, 500, 100, 100}}, {620, 440, 800, 600}},
      {"margin halves go to even: 80.5 and 60.5", 805, 605, 10, {{200, 200, 50, 50}}, {120, 140, 330, 310}},
      {"margin halves go to even: 81.5 and 62.5", 815, 625, 10, {{200, 200, 50, 50}}, {118, 138, 332, 312}},
      {"no margin", 800, 600, 0, {{10, 20, 30, 40}}, {10, 20, 40, 60}},
      {"a box without width is no face", 800, 600, 10, {{100, 100, 0, 50}}, {0, 0, 0, 0}},
      {"a box without height is no face", 800, 600, 10, {{100, 100, 50, 0}}, {0, 0, 0, 0}},
      {"a box at the origin with size is real", 800, 600, 10, {{0, 0, 100, 100}}, {0, 0, 180, 160}},
  };
  for (const TBoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeFaceDetector detector;
    detector.Faces = c.Faces;
    EXPECT_EQ(DetectFaceRect(&detector, Grey(c.W, c.H), c.Margin), c.Expected);
    // The picture reaches the detector once and at full width, also in the rows that end with an
    // empty box.
    ASSERT_EQ(detector.Seen.size(), 1u);
    EXPECT_EQ(detector.Seen[0].X, c.W);
  }
}

TEST(DetectFaceRect, NoDetectorOrAnEmptyPictureFindsNothing) {
  TFakeFaceDetector detector;
  detector.Faces = {{10, 10, 50, 50}};
  EXPECT_EQ(DetectFaceRect(nullptr, Grey(100, 100), 10), TFloatRect{});
  EXPECT_EQ(DetectFaceRect(&detector, TBitmap32(), 10), TFloatRect{});
  // The fake had a face ready, so an empty Seen proves that the empty picture was turned away
  // before detection.
  EXPECT_TRUE(detector.Seen.empty());
}

// The shipped cascade works on the bitmap in memory and finds nothing where there is no face.
TEST(CascadeFaceDetector, LoadsAndFindsNoFaceInFlatOrGradientPictures) {
  ASSERT_TRUE(QFile::exists(FaceCascadePath())) << FaceCascadePath().toStdString();
  auto detector = CreateCascadeFaceDetector();
  TBitmap32 gradient(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // The largest x + y is 799 + 599 = 1398, so g runs from 0 to 255 and never spills into the
      // next channel.
      const uint32_t g = uint32_t((x + y) * 255 / 1398);
      gradient.SetPixel(x, y, TColor32(0xFF000000u | (g << 16) | (g << 8) | g));
    }
  for (const TBitmap32* picture : {&gradient}) EXPECT_TRUE(detector->Detect(*picture).empty());
  EXPECT_TRUE(detector->Detect(Grey(800, 600)).empty());
  EXPECT_TRUE(detector->Detect(TBitmap32()).empty());
  EXPECT_EQ(DetectFaceRect(detector.get(), gradient, 10), TFloatRect{});
  // No file is left behind in the data or temporary folders.
  EXPECT_TRUE(QDir(testenv::TestDir()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());
}

TEST(CascadeFaceDetector, AMissingOrBrokenCascadeFindsNothingQuietly) {
  const QString broken = testenv::WriteFile(QStringLiteral("broken.xml"), "<opencv_storage><x>1</x>");
  for (const QString& file : {QStringLiteral("/nonexistent/cascade.xml"), broken, QString()}) {
    SCOPED_TRACE(file.toStdString());
    auto detector = CreateCascadeFaceDetector(file);
    EXPECT_TRUE(detector->Detect(Grey(400, 300)).empty());
  }
}

TEST(CascadeFaceDetector, TheProgramFolderCascadeComesFirst) {
  const testenv::ProgramFolderAt folder(testenv::TestDir() + QStringLiteral("/prog/"));
  EXPECT_TRUE(FaceCascadePath().endsWith(QStringLiteral("/haarcascade_frontalface_alt.xml")));
  // The program folder holds no cascade yet, so the path falls back to one outside the test
  // folder.
  EXPECT_FALSE(FaceCascadePath().startsWith(testenv::TestDir()));
  // The content is no cascade at all: the choice of path rests on the file being there, not on its
  // being loadable.
  const QString own = testenv::WriteFile(QStringLiteral("prog/cascades/haarcascade_frontalface_alt.xml"), "x");
  EXPECT_EQ(FaceCascadePath(), own);
}

TEST(FaceHelpers, WritableProbeSizeAndCodePage) {
  const QString probe = testenv::TestDir() + QStringLiteral("/probe.tmp");
  EXPECT_TRUE(IsFileWritable(probe));
  // The probe has to create the file to learn the answer, and must remove it again.
  EXPECT_FALSE(QFile::exists(probe));
  EXPECT_FALSE(IsFileWritable(testenv::TestDir() + QStringLiteral("/no/such/folder/x.tmp")));
  const QString kept = testenv::WriteFile(QStringLiteral("kept.bin"), "12345");
  // A file that already exists counts as not writable, and the size check below shows that the
  // probe left its five bytes alone.
  EXPECT_FALSE(IsFileWritable(kept));
  EXPECT_EQ(FileSize64(kept), 5);
  EXPECT_EQ(FileSize64(testenv::TestDir() + QStringLiteral("/missing")), -1);
  EXPECT_EQ(WideToAnsiCodePage(QString(), 1251), QByteArray());
  EXPECT_EQ(WideToAnsiCodePage(QStringLiteral("Фото"), 1251), QByteArray("\xD4\xEE\xF2\xEE"));
  // A character the code page lacks becomes its default character.
  EXPECT_EQ(WideToAnsiCodePage(QStringLiteral("a\u4E2Db"), 1251), QByteArray("a?b"));
}
