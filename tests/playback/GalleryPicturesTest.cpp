/*
 * Draws the gallery pictures from two generated samples, then checks the file count of each
 * folder, the picture size, the numbering and one blended pixel, and last that a missing data
 * folder gives an error text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "playback/transitions/GalleryPictures.h"
#include "tests/support/TestEnv.h"

namespace {

void WritePicture(const QString& Path, QColor Colour) {
  // QImage::save does not create folders.
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QImage I(160, 120, QImage::Format_RGB32);
  I.fill(Colour);
  ASSERT_TRUE(I.save(Path, "JPG"));
}

}  // namespace

TEST(GalleryPictures, EveryItemHasItsPictureAtThumbnailSize) {
  const QString Data = testenv::TestDir() + QStringLiteral("/data");
  const QString Out = testenv::TestDir() + QStringLiteral("/out");
  WritePicture(Data + QStringLiteral("/Resources/A.JPG"), QColor(240, 20, 20));
  WritePicture(Data + QStringLiteral("/Resources/B.JPG"), QColor(20, 20, 240));
  // An empty result means success; otherwise it carries the reason.
  ASSERT_EQ(DrawGalleryPictures(Data, Out), QString());
  struct TFolder {
    const char* Name;
    int Count;
  };
  // For Dual, numbers 1 to 45 without 11 leave 44 files.
  for (const TFolder& F : {TFolder{"Standard", 46}, TFolder{"Gradient", 44}, TFolder{"Dual", 44}}) {
    const QStringList Files = QDir(Out + QLatin1Char('/') + QLatin1String(F.Name)).entryList(QDir::Files);
    EXPECT_EQ(Files.size(), F.Count) << F.Name;
    for (const QString& File : Files)
      EXPECT_EQ(QImage(Out + QLatin1Char('/') + QLatin1String(F.Name) + QLatin1Char('/') + File).size(), QSize(113, 85))
          << F.Name << " " << File.toStdString();
  }
  // The two-pass pictures are numbered by transition: 1 .. 45 without 11.
  EXPECT_FALSE(QFile::exists(Out + QStringLiteral("/Dual/11.png")));
  EXPECT_TRUE(QFile::exists(Out + QStringLiteral("/Dual/45.png")));
  // Half-way a dissolve mixes both pictures.
  const QColor Mid = QImage(Out + QStringLiteral("/Standard/1.png")).pixelColor(56, 42);
  // An even mix of 240 and 20 is about 130 in red and blue; either sample alone has one of them
  // near 20 and fails.
  EXPECT_GT(Mid.red(), 60);
  EXPECT_GT(Mid.blue(), 60);
  // Without the sample pictures nothing is drawn and the reason is given.
  EXPECT_NE(DrawGalleryPictures(testenv::TestDir() + QStringLiteral("/none"), Out), QString());
}
