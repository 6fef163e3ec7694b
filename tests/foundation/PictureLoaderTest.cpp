/*
 * Checks the picture loaders, converters, gray loader and saver by writing small synthetic files
 * into the test directory and loading them back. The tests build a bitmap of known colours, encode
 * it, sometimes alter the bytes or insert an Exif block, then compare the returned text, sizes,
 * sampled pixels and reported parameters. An empty returned string means success, and otherwise
 * the string is the error text. Lossless formats are compared exactly, while JPEG results go
 * through a tolerant comparison. Many tests fill the target with recognisable values beforehand,
 * so that what a failed or successful load changes, and what it leaves alone, can both be seen.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "foundation/PictureLoader.h"
#include "platform/imageio/Exif.h"
#include "platform/imageio/PictureDecoder.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::Solid;

const TColor32 kRed = Color32(255, 0, 0), kGreen = Color32(0, 255, 0), kBlue = Color32(0, 0, 255),
               kWhite = Color32(255, 255, 255);

// Four blocks: red top-left, green top-right, blue bottom-left, white bottom-right.
TBitmap32 Quadrants(int w, int h) {
  // The halves use integer division, so with an odd size the spare column and row go to the right
  // and bottom blocks.
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite));
  return b;
}

// Colour channels may differ by up to tol because JPEG is lossy, so a red decoded as (254, 0, 0)
// still counts as red. Alpha must match exactly, which makes this a check for opacity as well.
bool Near(TColor32 a, TColor32 b, int tol = 24) {
  return std::abs(a.R() - b.R()) <= tol && std::abs(a.G() - b.G()) <= tol && std::abs(a.B() - b.B()) <= tol &&
         a.A() == b.A();
}

// The Exif block goes into the finished JPEG bytes, so an orientation set there is just a tag and
// the pixels stay stored as given. A null exif gives a plain file without the block. Returns what
// WriteFile gives, which the tests use as the path.
QString WriteJpeg(const QString& name, const TBitmap32& b, const imageio::TExifFields* exif = nullptr, int q = 95) {
  QByteArray jpeg = imageio::EncodeJpeg(b, q);
  if (exif) jpeg = imageio::InsertJpegExifBlock(jpeg, imageio::BuildExifBlock(*exif));
  return testenv::WriteFile(name, jpeg);
}

}  // namespace

TEST(PictureLoaderTest, ErrorTextsAreExact) {
  // The constants are compared with literals, and the loader results below are too, so rewording a
  // constant fails here even though loader and constant would still agree.
  EXPECT_EQ(QString(kLoadErrNilBitmap), "Bitmap32 for LoadPictureToBitmap32 is nil");
  EXPECT_EQ(QString(kLoadErrFileNotFound), "File not found for LoadPictureToBitmap32");
  EXPECT_EQ(QString(kLoadErrInvalidFormat), "Invalid image format for LoadPictureToBitmap32");
  EXPECT_EQ(QString(kLoadErrPrefix), "LoadPictureToBitmap32: ");
  const QString jpg = WriteJpeg("a.jpg", Solid(8, 8, kRed));
  // The file exists and is a valid JPEG, so the null bitmap alone can cause the error. The twin
  // loader reports the same text, naming LoadPictureToBitmap32.
  EXPECT_EQ(LoadPictureToBitmap32(nullptr, jpg), "Bitmap32 for LoadPictureToBitmap32 is nil");
  EXPECT_EQ(LoadPictureToIEBitmap(nullptr, jpg, true, 0, 0), "Bitmap32 for LoadPictureToBitmap32 is nil");
  TIEBitmap ie;
  EXPECT_EQ(LoadPictureToIEBitmap(&ie, testenv::TestDir() + "/none.jpg", true, 0, 0),
            "File not found for LoadPictureToBitmap32");
  const QString text = testenv::WriteFile("notes.png", "this is not a picture at all\n");
  EXPECT_EQ(LoadPictureToIEBitmap(&ie, text, false, 0, 0), "Invalid image format for LoadPictureToBitmap32");
  // Neither the missing file nor the unreadable one may leave anything in the bitmap.
  EXPECT_TRUE(ie.Empty());
}

TEST(PictureLoaderTest, MissingFileLeavesTheBitmapAndItsDrawModeAlone) {
  TBitmap32 b = Solid(3, 2, kGreen);
  // Set to a mode other than the dmBlend that the loader assigns, so a change would show. A
  // missing file must be reported before the draw mode is touched, unlike unreadable content in
  // the next test.
  b.DrawMode = TDrawMode::dmOpaque;
  EXPECT_EQ(LoadPictureToBitmap32(&b, testenv::TestDir() + "/missing.jpg"), "File not found for LoadPictureToBitmap32");
  EXPECT_EQ(b.DrawMode, TDrawMode::dmOpaque);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(1, 1), kGreen);
}

TEST(PictureLoaderTest, UnreadableContentKeepsPixelsButSetsBlendMode) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  QByteArray truncated = imageio::EncodeJpeg(Quadrants(64, 64), 90);
  // Half the file keeps a valid JPEG start but loses the rest of the pixel data. A partly decoded
  // picture has to count as a failure, not as a success with a damaged lower part.
  truncated.truncate(truncated.size() / 2);
  // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes hold the dimensions and 7
  // bytes of the next chunk, but no pixels.
  QByteArray pngHeaderOnly = imageio::EncodePng(Solid(4, 4, kRed)).left(40);
  const Case cases[] = {
      {"text.png", "this is not a picture at all\n"},
      {"cut.jpg", truncated},
      {"cut.png", pngHeaderOnly},
      {"empty.bmp", QByteArray()},
      {"library.iev", QByteArray("IEV\x01 not ours", 13)},
      {"library.lyr", QByteArray(64, '\x07')},
      {"library.all", QByteArray(64, '\0')},
      {"unknown.xyz", QByteArray(100, 'x')},
  };
  for (const Case& c : cases) {
    const QString path = testenv::WriteFile(c.Name, c.Bytes);
    TBitmap32 b = Solid(5, 4, kBlue);
    // For a file that exists, the loader switches to dmBlend even when decoding then fails, while
    // size and pixels change on success only.
    b.DrawMode = TDrawMode::dmOpaque;
    TIOParamsVals params;
    // A stale value planted to prove that the parameters are reset on failure too.
    params.Width = 77;
    EXPECT_EQ(LoadPictureToBitmap32(&b, path, &params), "Invalid image format for LoadPictureToBitmap32") << c.Name;
    EXPECT_EQ(b.DrawMode, TDrawMode::dmBlend) << c.Name;
    // Stops here if the size changed, since the next check reads the last pixel of a 5 x 4 bitmap.
    ASSERT_EQ(b.Width(), 5) << c.Name;
    EXPECT_EQ(b.Pixel(4, 3), kBlue) << c.Name;
    EXPECT_EQ(params.Width, 0) << c.Name;  // nothing of an earlier picture is reported
  }
}

TEST(PictureLoaderTest, UnreadableFileGivesTheDecoderTextInTheTwinOnly) {
  const QString path = WriteJpeg("locked.jpg", Solid(8, 8, kRed));
  QFile::setPermissions(path, QFileDevice::Permissions());
  QFile probe(path);
  // Removing the permissions has no effect for an account such as root, and the load would then
  // succeed, so the test is skipped when the file still opens.
  if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
  TIEBitmap ie;
  const QString twin = LoadPictureToIEBitmap(&ie, path, false, 0, 0);
  EXPECT_TRUE(twin.startsWith("LoadPictureToBitmap32: ")) << twin.toStdString();
  // Longer than the bare prefix means that some decoder text follows it. The exact wording is left
  // open.
  EXPECT_GT(twin.size(), QString("LoadPictureToBitmap32: ").size());
  TBitmap32 b;
  // The same file through the other loader gives the fixed invalid format text, without decoder
  // details.
  EXPECT_EQ(LoadPictureToBitmap32(&b, path), "Invalid image format for LoadPictureToBitmap32");
}

TEST(PictureLoaderTest, AlphaIsKeptAndOpaquePicturesComeOutOpaque) {
  TBitmap32 src(4, 2);
  for (int x = 0; x < 4; ++x) {
    // Alpha runs 0, 80, 160, 240 over one fixed colour. The exact comparison below includes alpha
    // 0, so the colour under a fully transparent pixel must survive, which premultiplied storage
    // would lose.
    src.SetPixel(x, 0, Color32(10, 20, 30, uint8_t(x * 80)));
    src.SetPixel(x, 1, Color32(200, 100, 50, 255));
  }
  const QString png = testenv::WriteFile("alpha.png", imageio::EncodePng(src));
  TBitmap32 b;
  b.DrawMode = TDrawMode::dmOpaque;
  b.MasterAlpha = 77;
  TIOParamsVals params;
  EXPECT_EQ(LoadPictureToBitmap32(&b, png, &params), "");
  ASSERT_EQ(b.Width(), 4);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 0), Color32(10, 20, 30, uint8_t(x * 80))) << x;
  EXPECT_EQ(b.DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(b.MasterAlpha, 77);  // the caller's settings stay
  EXPECT_TRUE(params.HasAlpha);
  EXPECT_EQ(params.FileType, "PNG");

  TBitmap32 j;
  // The source has alpha 0 throughout, but JPEG stores no alpha, so the loaded pixels must be
  // given 255.
  EXPECT_EQ(LoadPictureToBitmap32(&j, WriteJpeg("opaque.jpg", Solid(16, 16, Color32(0, 0, 0, 0)))), "");
  for (int y = 0; y < j.Height(); ++y)
    for (int x = 0; x < j.Width(); ++x) ASSERT_EQ(j.Pixel(x, y).A(), 255);
}

TEST(PictureLoaderTest, ExifOrientationTurnsThePictureUpright) {
  // Expected corner colours (TL, TR, BL, BR) of the upright picture for each orientation.
  struct Case {
    int Orientation;
    TColor32 TL, TR, BL, BR;
  };
  // Orientation 6, for example, needs a quarter turn clockwise: the stored bottom-left blue moves
  // to the top left, red to the top right, white to the bottom left and green to the bottom right.
  const Case cases[] = {
      {1, kRed, kGreen, kBlue, kWhite}, {2, kGreen, kRed, kWhite, kBlue}, {3, kWhite, kBlue, kGreen, kRed},
      {4, kBlue, kWhite, kRed, kGreen}, {5, kRed, kBlue, kGreen, kWhite}, {6, kBlue, kRed, kWhite, kGreen},
      {7, kWhite, kGreen, kBlue, kRed}, {8, kGreen, kWhite, kRed, kBlue},
  };
  for (const Case& c : cases) {
    imageio::TExifFields exif;
    exif.Orientation = c.Orientation;
    // Even orientations are written big-endian and odd ones little-endian, so both byte orders of
    // the Exif block get read.
    exif.BigEndian = c.Orientation % 2 == 0;
    const QString path = WriteJpeg(QString("o%1.jpg").arg(c.Orientation), Quadrants(64, 32), &exif);
    TBitmap32 b;
    TIOParamsVals params;
    ASSERT_EQ(LoadPictureToBitmap32(&b, path, &params), "") << c.Orientation;
    // Orientations 5 to 8 swap the sides, so the stored 64 x 32 becomes 32 x 64.
    const bool swapped = c.Orientation >= 5;
    ASSERT_EQ(b.Width(), swapped ? 32 : 64) << c.Orientation;
    ASSERT_EQ(b.Height(), swapped ? 64 : 32) << c.Orientation;
    EXPECT_EQ(params.EXIF_Orientation, c.Orientation);
    // OriginalWidth describes the picture as stored, before turning, while Width follows the
    // upright result. For orientation 6 they are 64 and 32.
    EXPECT_EQ(params.OriginalWidth, 64);
    EXPECT_EQ(params.Width, b.Width());
    const int w = b.Width(), h = b.Height();
    // The samples sit in the middle of each block, away from the borders where JPEG smears
    // neighbouring colours together.
    EXPECT_TRUE(Near(b.Pixel(w / 4, h / 4), c.TL)) << c.Orientation;
    EXPECT_TRUE(Near(b.Pixel(3 * w / 4, h / 4), c.TR)) << c.Orientation;
    EXPECT_TRUE(Near(b.Pixel(w / 4, 3 * h / 4), c.BL)) << c.Orientation;
    EXPECT_TRUE(Near(b.Pixel(3 * w / 4, 3 * h / 4), c.BR)) << c.Orientation;
  }
}

TEST(PictureLoaderTest, TargetSizePicksTheSmallestReducedScaleThatCoversIt) {
  const QString path = WriteJpeg("big.jpg", Quadrants(1600, 1200), nullptr, 80);
  struct Case {
    int TW, TH, W, H;
  };
  // The expected sizes are multiples of 1/8 of 1600 x 1200. 400 x 300 is met exactly by 2/8, but
  // 401 needs 3/8, which is 600 x 450. For 800 x 800 the height decides: 5/8 gives 750, too low,
  // so 6/8 gives 1200 x 900. 100 x 50 stops at the smallest step, 1/8, and 4096 x 4096 never
  // enlarges. A zero or negative side turns reduction off.
  const Case cases[] = {
      {0, 0, 1600, 1200},       {400, 300, 400, 300},  {401, 300, 600, 450},
      {500, 300, 600, 450},     {800, 800, 1200, 900}, {100, 50, 200, 150},
      {4096, 4096, 1600, 1200}, {1600, 0, 1600, 1200}, {-5, 300, 1600, 1200},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    TIOParamsVals params;
    ASSERT_EQ(LoadPictureToBitmap32(&b, path, &params, c.TW, c.TH), "") << c.TW << "x" << c.TH;
    EXPECT_EQ(b.Width(), c.W) << c.TW << "x" << c.TH;
    EXPECT_EQ(b.Height(), c.H) << c.TW << "x" << c.TH;
    EXPECT_EQ(params.OriginalWidth, 1600);
    EXPECT_EQ(params.OriginalHeight, 1200);
    EXPECT_TRUE(Near(b.Pixel(b.Width() / 4, b.Height() / 4), kRed));
    EXPECT_TRUE(Near(b.Pixel(3 * b.Width() / 4, 3 * b.Height() / 4), kWhite));
  }
  // A portrait photo stored on its side: the target applies to the upright picture.
  imageio::TExifFields exif;
  // Upright this is 1200 x 1600, so 2/8 gives exactly 300 x 400. Applied to the stored 1600 x
  // 1200, the same target would need 3/8 for its height and come out as 450 x 600.
  exif.Orientation = 6;
  const QString side = WriteJpeg("side.jpg", Quadrants(1600, 1200), &exif, 80);
  TBitmap32 b;
  ASSERT_EQ(LoadPictureToBitmap32(&b, side, nullptr, 300, 400), "");
  EXPECT_EQ(b.Width(), 300);
  EXPECT_EQ(b.Height(), 400);
}

TEST(PictureLoaderTest, EveryOrientationWithAReducedScaleArrivesUprightAtTheCoveringSize) {
  // Stored 800 x 400 (quadrants); the target 200 x 400 is for the upright picture. Turned ones
  // (5 to 8) are 400 x 800 upright, so 1/2 covers 200 x 400; the others need 1/1 for the height.
  struct Case {
    int Orientation;
    TColor32 TL, TR, BL, BR;
  };
  const Case cases[] = {
      {1, kRed, kGreen, kBlue, kWhite}, {2, kGreen, kRed, kWhite, kBlue}, {3, kWhite, kBlue, kGreen, kRed},
      {4, kBlue, kWhite, kRed, kGreen}, {5, kRed, kBlue, kGreen, kWhite}, {6, kBlue, kRed, kWhite, kGreen},
      {7, kWhite, kGreen, kBlue, kRed}, {8, kGreen, kWhite, kRed, kBlue},
  };
  for (const Case& c : cases) {
    imageio::TExifFields exif;
    exif.Orientation = c.Orientation;
    const QString path = WriteJpeg(QString("r%1.jpg").arg(c.Orientation), Quadrants(800, 400), &exif, 85);
    // Both loaders must agree on scale and turning. The twin is told not to use a thumbnail, so it
    // decodes the picture itself.
    for (bool twin : {false, true}) {
      TBitmap32 b;
      TIEBitmap ie;
      const QString r =
          twin ? LoadPictureToIEBitmap(&ie, path, false, 200, 400) : LoadPictureToBitmap32(&b, path, nullptr, 200, 400);
      ASSERT_EQ(r, "") << c.Orientation;
      auto px = [&](int x, int y) { return twin ? ie.Pixel(x, y) : b.Pixel(x, y); };
      const int w = twin ? ie.Width() : b.Width(), h = twin ? ie.Height() : b.Height();
      // Comparing the target with the stored sides would keep 1/1 for the turned pictures, since
      // 400 of 400 rows are needed, and give 400 x 800 instead of 200 x 400.
      EXPECT_EQ(w, c.Orientation >= 5 ? 200 : 800) << c.Orientation << " twin " << twin;
      EXPECT_EQ(h, 400) << c.Orientation << " twin " << twin;
      EXPECT_TRUE(Near(px(w / 4, h / 4), c.TL)) << c.Orientation << " twin " << twin;
      EXPECT_TRUE(Near(px(3 * w / 4, h / 4), c.TR)) << c.Orientation << " twin " << twin;
      EXPECT_TRUE(Near(px(w / 4, 3 * h / 4), c.BL)) << c.Orientation << " twin " << twin;
      EXPECT_TRUE(Near(px(3 * w / 4, 3 * h / 4), c.BR)) << c.Orientation << " twin " << twin;
    }
  }
}

TEST(PictureLoaderTest, MaskFilesAreReadAsJpeg) {
  const QString mask = testenv::WriteFile("frame.mask", imageio::EncodeJpeg(Solid(20, 10, kWhite), 90));
  TBitmap32 b;
  TIOParamsVals params;
  ASSERT_EQ(LoadPictureToBitmap32(&b, mask, &params), "");
  EXPECT_EQ(b.Width(), 20);
  EXPECT_TRUE(Near(b.Pixel(5, 5), kWhite));
  EXPECT_EQ(params.FileType, "JPEG");
  // Whatever the content: a PNG under this name is not a JPEG.
  const QString png = testenv::WriteFile("png.mask", imageio::EncodePng(Solid(4, 4, kRed)));
  // For this extension the name decides, the reverse of the next test. The failed load leaves the
  // 20 pixel wide picture from above in place.
  EXPECT_EQ(LoadPictureToBitmap32(&b, png), "Invalid image format for LoadPictureToBitmap32");
  EXPECT_EQ(b.Width(), 20);
}

TEST(PictureLoaderTest, ContentDecidesBeforeTheExtension) {
  // PNG bytes under a .jpg name: the content wins, and FileType reports the format found rather
  // than the extension.
  const QString png = testenv::WriteFile("really-a-png.jpg", imageio::EncodePng(Solid(6, 3, kGreen)));
  TBitmap32 b;
  TIOParamsVals params;
  ASSERT_EQ(LoadPictureToBitmap32(&b, png, &params), "");
  EXPECT_EQ(params.FileType, "PNG");
  EXPECT_EQ(b.Pixel(2, 2), kGreen);
}

TEST(PictureLoaderTest, ExifFieldsReachTheParameters) {
  imageio::TExifFields exif;
  // Both dates are set and differ, so the check below shows that DateTimeOriginal takes precedence
  // over DateTime.
  exif.DateTimeOriginal = "2019:07:14 10:20:30";
  exif.DateTime = "2020:01:01 00:00:00";
  // The description comes back as the same raw bytes without any text conversion, whereas
  // UserComment is returned as decoded text.
  exif.ImageDescription = "\xCF\xF0\xE8\xE2\xE5\xF2";  // 8-bit text as stored
  exif.UserComment = QString::fromUtf8("Отпуск 2019");
  const QString path = WriteJpeg("exif.jpg", Solid(16, 16, kRed), &exif);
  TBitmap32 b;
  TIOParamsVals params;
  ASSERT_EQ(LoadPictureToBitmap32(&b, path, &params), "");
  EXPECT_TRUE(params.EXIF_HasEXIFData);
  EXPECT_EQ(params.EXIF_DateTime, "2019:07:14 10:20:30");
  EXPECT_EQ(params.EXIF_ImageDescription, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
  EXPECT_EQ(params.EXIF_UserComment, QString::fromUtf8("Отпуск 2019"));
  // The test sets no orientation, and 1, the upright value, is reported.
  EXPECT_EQ(params.EXIF_Orientation, 1);

  TIOParamsVals none;
  ASSERT_EQ(LoadPictureToBitmap32(&b, WriteJpeg("plain.jpg", Solid(8, 8, kRed)), &none), "");
  EXPECT_FALSE(none.EXIF_HasEXIFData);
  EXPECT_TRUE(none.EXIF_DateTime.isEmpty());
}

TEST(PictureLoaderTest, TwinTakesTheEmbeddedThumbnailWhenAllowed) {
  imageio::TExifFields exif;
  // The thumbnail differs from the picture in colour and size, so the result shows which of the
  // two was decoded.
  exif.Thumbnail = imageio::EncodeJpeg(Solid(160, 120, kBlue), 90);
  exif.Orientation = 8;
  const QString path = WriteJpeg("camera.jpg", Solid(640, 480, kRed), &exif);
  TIEBitmap ie;
  TIOParamsVals params;
  // The thumbnail is taken although 160 x 120 is far below the target, so permission matters here
  // and not the requested size. The reported original size still belongs to the main picture, as
  // stored.
  ASSERT_EQ(LoadPictureToIEBitmap(&ie, path, true, 4096, 4096, &params), "");
  EXPECT_EQ(ie.Width(), 120);  // turned upright like the picture
  EXPECT_EQ(ie.Height(), 160);
  EXPECT_TRUE(Near(ie.Pixel(60, 80), kBlue));
  EXPECT_FALSE(ie.HasAlphaChannel());
  EXPECT_EQ(params.OriginalWidth, 640);
  ASSERT_EQ(LoadPictureToIEBitmap(&ie, path, false, 4096, 4096), "");
  EXPECT_EQ(ie.Width(), 480);
  EXPECT_EQ(ie.Height(), 640);
  EXPECT_TRUE(Near(ie.Pixel(100, 100), kRed));
  // Failure keeps what the bitmap held.
  const QString bad = testenv::WriteFile("bad.jpg", "\xFF\xD8\xFF garbage");
  // The data starts like a JPEG and then breaks off, so it fails in decoding. The 480 wide picture
  // from the previous load must remain.
  EXPECT_EQ(LoadPictureToIEBitmap(&ie, bad, true, 0, 0), "Invalid image format for LoadPictureToBitmap32");
  EXPECT_EQ(ie.Width(), 480);
}

TEST(PictureLoaderTest, TwinKeepsAlphaInItsAlphaPlane) {
  TBitmap32 src = Solid(3, 3, Color32(1, 2, 3, 40));
  const QString png = testenv::WriteFile("a.png", imageio::EncodePng(src));
  TIEBitmap ie;
  // Thumbnails are allowed here, but this PNG has none, so the picture itself is loaded.
  ASSERT_EQ(LoadPictureToIEBitmap(&ie, png, true, 0, 0), "");
  ASSERT_TRUE(ie.HasAlphaChannel());
  EXPECT_EQ(ie.Pixel(1, 1), Color32(1, 2, 3, 40));
}

TEST(PictureLoaderTest, BothLoadersRunOnTwoThreadsAtOnce) {
  const QString a = WriteJpeg("ui.jpg", Quadrants(320, 240));
  const QString bPath = testenv::WriteFile("thumb.png", imageio::EncodePng(Solid(50, 40, Color32(9, 8, 7, 100))));
  // The threads only count failures, and the single check runs after both have finished. The
  // counter is atomic because both threads increase it.
  std::atomic<int> failures{0};
  std::thread ui([&] {
    for (int i = 0; i < 25; ++i) {
      TBitmap32 b;
      // Odd rounds ask for 80 x 60, a quarter of 320 x 240, and even rounds for full size, so a
      // scale leaking between calls would show as a wrong width. The pixel is read last, after the
      // load and the width have been found right.
      if (!LoadPictureToBitmap32(&b, a, nullptr, i % 2 ? 80 : 0, i % 2 ? 60 : 0).isEmpty() ||
          b.Width() != (i % 2 ? 80 : 320) || !Near(b.Pixel(b.Width() / 4, b.Height() / 4), kRed))
        ++failures;
    }
  });
  std::thread thumbs([&] {
    for (int i = 0; i < 25; ++i) {
      TIEBitmap ie;
      // Odd rounds load the PNG with alpha. Even rounds load the JPEG that the other thread is
      // reading too, at full size because the target is larger.
      if (!LoadPictureToIEBitmap(&ie, i % 2 ? bPath : a, true, 4096, 4096).isEmpty() ||
          ie.Width() != (i % 2 ? 50 : 320) || (i % 2 && ie.Pixel(3, 3) != Color32(9, 8, 7, 100)))
        ++failures;
    }
  });
  // Both threads use locals of this test by reference, so they must end before the counter is read
  // and the locals go away.
  ui.join();
  thumbs.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(PictureLoaderTest, GrayBitmapIsFullSizeWhateverAnEarlierLoadAsked) {
  const QString path = WriteJpeg("mask.jpg", Quadrants(800, 600));
  TBitmap32 b;
  // A reduced load comes first, so the full size below proves that its target does not carry over
  // to LoadGrayBitmap.
  ASSERT_EQ(LoadPictureToBitmap32(&b, path, nullptr, 100, 75), "");
  EXPECT_EQ(b.Width(), 100);
  QImage gray;
  LoadGrayBitmap(path, gray);
  ASSERT_EQ(gray.format(), QImage::Format_Grayscale8);
  EXPECT_EQ(gray.width(), 800);
  EXPECT_EQ(gray.height(), 600);
  // Gray is a weighted sum divided by 256: full red gives 255 * 61 >> 8 = 60 and full green 255 *
  // 174 >> 8 = 173. The margin absorbs JPEG loss.
  EXPECT_NEAR(gray.constScanLine(100)[100], (255 * 61) >> 8, 6);   // red
  EXPECT_NEAR(gray.constScanLine(100)[500], (255 * 174) >> 8, 6);  // green
  EXPECT_NEAR(gray.constScanLine(500)[700], 255, 3);               // white

  QImage kept(2, 2, QImage::Format_Grayscale8);
  // Unreadable content and an absent file must both leave the passed image as it was, size and
  // pixels.
  kept.fill(7);
  LoadGrayBitmap(testenv::WriteFile("no.jpg", "nothing"), kept);
  LoadGrayBitmap(testenv::TestDir() + "/absent.jpg", kept);
  EXPECT_EQ(kept.width(), 2);
  EXPECT_EQ(kept.constScanLine(1)[1], 7);
}

TEST(PictureLoaderTest, SaveBitmap32ToFileChoosesTheFormatByExtension) {
  TBitmap32 src(8, 4);
  // Alpha runs from 0 to 224 across the row, so the exact comparison after the PNG round trip
  // covers transparent and partly transparent pixels.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) src.SetPixel(x, y, Color32(uint8_t(x * 30), uint8_t(y * 60), 90, uint8_t(x * 32)));
  const QString dir = testenv::TestDir();
  ASSERT_TRUE(SaveBitmap32ToFile(src, dir + "/out.png"));
  TBitmap32 back;
  ASSERT_EQ(LoadPictureToBitmap32(&back, dir + "/out.png"), "");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(back.Pixel(x, y), src.Pixel(x, y)) << x << "," << y;

  const TBitmap32 photo = Quadrants(256, 256);
  ASSERT_TRUE(SaveBitmap32ToFile(photo, dir + "/Preview.jpg"));
  // The third argument is the JPEG quality; 20 must give a smaller file than the default.
  ASSERT_TRUE(SaveBitmap32ToFile(photo, dir + "/low.jpg", 20));
  EXPECT_EQ(testenv::ReadFile(dir + "/Preview.jpg").left(3), QByteArray("\xFF\xD8\xFF"));
  EXPECT_LT(testenv::ReadFile(dir + "/low.jpg").size(), testenv::ReadFile(dir + "/Preview.jpg").size());
  ASSERT_EQ(LoadPictureToBitmap32(&back, dir + "/Preview.jpg"), "");
  EXPECT_TRUE(Near(back.Pixel(200, 200), kWhite));

  // One sample with tolerance is enough here, as these formats need not all be lossless.
  for (const char* ext : {"bmp", "tif", "jp2"}) {
    const QString name = dir + "/out." + ext;
    ASSERT_TRUE(SaveBitmap32ToFile(photo, name)) << ext;
    ASSERT_EQ(LoadPictureToBitmap32(&back, name), "") << ext;
    EXPECT_EQ(back.Width(), 256) << ext;
    EXPECT_TRUE(Near(back.Pixel(200, 40), kGreen)) << ext;
  }
  // An unknown extension, an empty bitmap and a missing folder each make saving return false.
  EXPECT_FALSE(SaveBitmap32ToFile(photo, dir + "/out.xyz"));
  EXPECT_FALSE(SaveBitmap32ToFile(TBitmap32(), dir + "/empty.png"));
  EXPECT_FALSE(SaveBitmap32ToFile(photo, dir + "/no/such/folder/x.png"));
}

TEST(PictureLoaderTest, ConversionsToAndFromTheTwinsBitmap) {
  TBitmap32 src(3, 1);
  src.SetPixel(0, 0, Color32(10, 20, 30, 0));
  src.SetPixel(1, 0, Color32(40, 50, 60, 254));
  src.SetPixel(2, 0, Color32(70, 80, 90, 128));
  const auto ie = Bitmap32ToIEBitmap(src);
  ASSERT_EQ(ie->Width(), 3);
  // Colour sits in a 24-bit plane and alpha in a separate one, and this direction copies alpha
  // unchanged. The shift by one happens on the way back.
  EXPECT_EQ(ie->PixelFormat(), TIEPixelFormat::ie24RGB);
  ASSERT_TRUE(ie->HasAlphaChannel());
  EXPECT_EQ(ie->Pixel(0, 0), Color32(10, 20, 30, 0));
  EXPECT_EQ(ie->Pixel(2, 0), Color32(70, 80, 90, 128));
  const auto back = IEBitmapToBitmap32(*ie);
  EXPECT_EQ(back->DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(back->Pixel(0, 0), Color32(10, 20, 30, 1));  // alpha + 1: 0 becomes 1
  EXPECT_EQ(back->Pixel(1, 0), Color32(40, 50, 60, 255));
  EXPECT_EQ(back->Pixel(2, 0), Color32(70, 80, 90, 129));

  TIEBitmap clear(4, 4);
  clear.AlphaScanLine(0);
  // With alpha 0 in the whole plane, the shift gives 1 everywhere, so no pixel becomes opaque and
  // none stays at 0.
  for (int y = 0; y < 4; ++y) std::fill_n(clear.AlphaScanLine(y), 4, uint8_t(0));
  const auto b = IEBitmapToBitmap32(clear);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b->Pixel(x, y).A(), 1);
}

TEST(PictureLoaderTest, TheInPlaceRoundTripMatchesBothConverters) {
  TBitmap32 b(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 16), uint8_t(y * 16), uint8_t(x ^ y), uint8_t(x * 16 + y)));
  // Must run before the next line, which changes b in place.
  const auto viaConverters = IEBitmapToBitmap32(*Bitmap32ToIEBitmap(b));
  IEBitmapRoundTrip(b);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(b.Pixel(x, y), viaConverters->Pixel(x, y)) << x << "," << y;
}

TEST(PictureLoaderTest, MetafilesAreDrawnAtTheTargetSize) {
  // A placeable WMF of 400 x 300 logical units (1440 per inch): the left half filled red.
  QByteArray wmf;
  // Appends the low byte first, as WMF is little-endian. w32 builds on it with the low word first.
  auto w16 = [&](int v) {
    wmf.append(char(v & 0xFF));
    wmf.append(char((v >> 8) & 0xFF));
  };
  auto w32 = [&](uint32_t v) {
    w16(int(v & 0xFFFF));
    w16(int(v >> 16));
  };
  w32(0x9AC6CDD7u);
  w16(0);
  w16(0);
  w16(0);
  w16(400);
  w16(300);
  w16(1440);
  w32(0);
  w16(0);
  w16(1);
  w16(9);
  w16(0x0300);
  w32(0);
  w16(2);
  // The largest record size, counted in 16-bit words like the other record sizes. The pen record
  // below is that one, with 8 words.
  w32(8);
  w16(0);
  w32(7);
  w16(0x02FC);
  w16(0);
  // The red component is in the lowest byte of a WMF colour, so 0xFF is pure red.
  w32(0x000000FF);
  w16(0);  // CREATEBRUSHINDIRECT solid red
  w32(4);
  w16(0x012D);
  w16(0);  // SELECTOBJECT 0
  w32(8);
  w16(0x02FA);
  w16(5);
  w16(0);
  w16(0);
  w32(0);  // CREATEPENINDIRECT null pen
  w32(4);
  w16(0x012D);
  w16(1);
  w32(7);
  w16(0x041B);
  // The rectangle's arguments are stored in reverse: bottom 300, right 200, top 0, left 0.
  w16(300);
  w16(200);
  w16(0);
  w16(0);  // RECTANGLE left half
  w32(3);
  w16(0);  // EOF
  const QString path = testenv::WriteFile("art.wmf", wmf);
  struct Case {
    int TW, TH, W, H;
  };
  // Being vector art, the picture is scaled up to cover the target with its shape kept: for 600 x
  // 800 the height decides, and 400 * 800 / 300 rounds to 1067. Without a target the size comes
  // from the units at 96 dots per inch: 400 / 1440 * 96 rounds to 27, and 300 / 1440 * 96 is 20.
  for (const Case c : {Case{800, 600, 800, 600}, Case{600, 800, 1067, 800}, Case{0, 0, 27, 20}}) {
    TBitmap32 b;
    TIOParamsVals params;
    ASSERT_EQ(LoadPictureToBitmap32(&b, path, &params, c.TW, c.TH), "") << c.TW;
    EXPECT_EQ(b.Width(), c.W) << c.TW;
    EXPECT_EQ(b.Height(), c.H) << c.TW;
    EXPECT_TRUE(params.HasAlpha);
    EXPECT_EQ(b.Pixel(b.Width() / 4, b.Height() / 2), kRed) << c.TW;
    EXPECT_EQ(b.Pixel(b.Width() * 7 / 8, b.Height() / 2).A(), 0) << c.TW;  // untouched stays transparent
  }
}

TEST(PictureLoaderTest, HostileHeadersAreRefusedWithoutGiantAllocations) {
  // Headers that claim pictures of hundreds of megapixels in a few bytes.
  QByteArray jpeg = imageio::EncodeJpeg(Solid(16, 16, kRed), 90);
  const int sof = jpeg.indexOf("\xFF\xC0");
  // indexOf gives -1 when the marker is absent, and the offsets below would then patch unrelated
  // bytes.
  ASSERT_GT(sof, 0);
  // After the two marker bytes come a two-byte length and the precision, so height starts at
  // offset 5 and width at 7, high byte first. 0x3E80 is 16000, a claim of 256 megapixels.
  jpeg[sof + 5] = char(0x3E);
  jpeg[sof + 6] = char(0x80);  // height 16000
  jpeg[sof + 7] = char(0x3E);
  jpeg[sof + 8] = char(0x80);  // width 16000
  QByteArray png = imageio::EncodePng(Solid(16, 16, kRed));
  // The width follows the 8 signature bytes and the chunk's 4 length and 4 type bytes, hence
  // offset 16. Both sides are big-endian.
  png[16] = 0;
  png[17] = 0;
  png[18] = char(0x40);
  png[19] = 0;  // width 16384
  png[20] = 0;
  png[21] = 0;
  png[22] = char(0x40);
  png[23] = 0;  // height 16384 (CRC now wrong too)
  QByteArray pcx(128, '\0');
  pcx[0] = 0x0A;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  // PCX stores the last column and row, low byte first, so 0x3FFF is 16383 and means 16384 pixels.
  pcx[8] = char(0xFF);
  pcx[9] = 0x3F;
  pcx[10] = char(0xFF);
  pcx[11] = 0x3F;  // 16384 x 16384
  pcx[65] = 3;
  pcx[66] = 0;
  pcx[67] = 0x40;
  pcx.append(QByteArray(64, char(0xFF)));
  // The explicit length is needed because the literal contains zero bytes, at which the
  // constructor would otherwise stop. The same holds for the two zero bytes appended below.
  QByteArray psd("8BPS\x00\x01\0\0\0\0\0\0\x00\x03\x00\x00\x40\x00\x00\x00\x40\x00\x00\x08\x00\x03", 26);
  psd.append(QByteArray(12, '\0'));
  psd.append("\x00\x00", 2);
  psd.append(QByteArray(100, '\0'));
  for (const auto& [name, bytes] :
       {std::pair<const char*, QByteArray>{"lie.jpg", jpeg}, {"lie.png", png}, {"lie.pcx", pcx}, {"lie.psd", psd}}) {
    TBitmap32 b = Solid(2, 2, kGreen);
    EXPECT_EQ(LoadPictureToBitmap32(&b, testenv::WriteFile(name, bytes)),
              "Invalid image format for LoadPictureToBitmap32")
        << name;
    // The refusal must also leave the earlier picture untouched.
    EXPECT_EQ(b.Pixel(1, 1), kGreen) << name;
  }
}
