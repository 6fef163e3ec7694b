// Picture sizes read from headers match what decoding gives; JPEG saving with smoothing and
// optimal tables; the repeating edge mode of the transform.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <random>

#include "platform/gfx/Affine.h"
#include "platform/imageio/Exif.h"
#include "platform/imageio/PictureDecoder.h"
#include "tests/support/TestEnv.h"

namespace {

// Appends the low byte first whatever the byte order of the machine, as the metafile below needs.
void Le16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Le32(QByteArray& b, uint32_t v) {
  Le16(b, int(v & 0xFFFF));
  Le16(b, int(v >> 16));
}

TBitmap32 Noise(int w, int h) {
  // The fixed seed gives the same picture on every run, so the file size comparison below cannot
  // vary by chance.
  std::mt19937 rng(7);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(0xFF000000u | (rng() & 0xFFFFFF)));
  return b;
}

// Gets the size the slow way, by decoding the whole picture. A failed decode returns the same
// default point that the tests expect from PictureFileSize for unreadable files.
TPoint Decoded(const QString& path) {
  TBitmap32 b;
  TIOParamsVals p;
  if (!imageio::DecodePictureFile(path, imageio::TDecodeOptions(), b, p).Ok()) return TPoint();
  return TPoint(b.Width(), b.Height());
}

TEST(ImageIoHeaderTest, HeaderSizesMatchTheDecodedPictures) {
  QByteArray png;
  {
    // The image is written to png through the buffer, which is destroyed at the end of this block
    // before png is used.
    QImage img(30, 20, QImage::Format_ARGB32);
    img.fill(0xFF336699u);
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
  }
  imageio::TExifFields turned;
  // Orientation 6 means a quarter turn, so the stored 40x16 picture must be reported as 16x40 by
  // both the header reader and the decoder.
  turned.Orientation = 6;
  const QByteArray jpeg =
      imageio::InsertJpegExifBlock(imageio::EncodeJpeg(TBitmap32(40, 16), 80), imageio::BuildExifBlock(turned));
  // A placeable metafile of 1440 x 720 units at 1440 per inch: 96 x 48 pixels.
  QByteArray wmf;
  Le32(wmf, 0x9AC6CDD7u);
  Le16(wmf, 0);
  // The bounds as left, top, right and bottom, then the units per inch: 1440 / 1440 is one inch,
  // or 96 pixels, and 720 is half of that.
  for (int v : {0, 0, 1440, 720, 1440}) Le16(wmf, v);
  Le32(wmf, 0);
  Le16(wmf, 0);
  for (int v : {1, 9, 0x300}) Le16(wmf, v);
  // Sizes in the metafile count 16-bit words: 9 for this header plus 3 for the closing record make
  // 12. The later 3 is the largest record's size.
  Le32(wmf, 12);
  Le16(wmf, 0);
  Le32(wmf, 3);
  Le16(wmf, 0);
  Le32(wmf, 3);
  Le16(wmf, 0);  // the closing record
  struct Case {
    const char* name;
    QByteArray bytes;
    TPoint size;
  };
  for (const Case& c :
       {Case{"a.png", png, TPoint(30, 20)}, Case{"a.jpg", jpeg, TPoint(16, 40)}, Case{"a.wmf", wmf, TPoint(96, 48)}}) {
    const QString path = testenv::WriteFile(QString::fromUtf8(c.name), c.bytes);
    const TPoint s = imageio::PictureFileSize(path);
    // The fixed size is checked as well as the decoder's, since two failures would agree with each
    // other on the default point.
    EXPECT_EQ(s, c.size) << c.name;
    EXPECT_EQ(s, Decoded(path)) << c.name;
  }
  // The start marker of a JPEG followed by junk: the right extension and first bytes alone must
  // not yield a size.
  EXPECT_EQ(imageio::PictureFileSize(testenv::WriteFile(QStringLiteral("junk.jpg"), QByteArray("\xFF\xD8junk", 6))),
            TPoint());
  EXPECT_EQ(imageio::PictureFileSize(testenv::TestDir() + QStringLiteral("/missing.png")), TPoint());
}

TEST(ImageIoJpegSaveTest, OptimalTablesShrinkTheFileAndKeepThePixels) {
  const TBitmap32 picture = Noise(64, 48);
  imageio::TJpegSaveOptions plain;
  plain.Quality = 85;
  // Copied from plain so that the quality is equal and only the tables differ.
  imageio::TJpegSaveOptions optimised = plain;
  optimised.Optimize = true;
  const QByteArray a = imageio::EncodeJpeg(picture, plain), b = imageio::EncodeJpeg(picture, optimised);
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  EXPECT_LT(b.size(), a.size());
  TBitmap32 da, db;
  TIOParamsVals p;
  ASSERT_TRUE(imageio::DecodePicture(reinterpret_cast<const uint8_t*>(a.constData()), size_t(a.size()), "jpg",
                                     imageio::TDecodeOptions(), da, p)
                  .Ok());
  ASSERT_TRUE(imageio::DecodePicture(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()), "jpg",
                                     imageio::TDecodeOptions(), db, p)
                  .Ok());
  ASSERT_EQ(da.Width(), 64);
  // Optimal tables change only how the coefficients are packed, not their values, so the decoded
  // pixels must be identical and not merely close.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(da.Pixel(x, y), db.Pixel(x, y));
  // Smoothing changes what is stored.
  imageio::TJpegSaveOptions smooth = plain;
  // Smoothing filters the picture before it is compressed, so unlike the tables it alters the
  // coefficients.
  smooth.Smoothing = 80;
  EXPECT_NE(imageio::EncodeJpeg(picture, smooth), a);
  // Saved to a file through the extension, with the settings.
  const QString path = testenv::TestDir() + QStringLiteral("/saved.jpg");
  ASSERT_TRUE(imageio::EncodePictureFile(picture, path, optimised));
  EXPECT_EQ(imageio::PictureFileSize(path), TPoint(64, 48));
  // An empty picture gives an empty array, which callers can test for, and not a file without
  // pixels.
  EXPECT_TRUE(imageio::EncodeJpeg(TBitmap32(), plain).isEmpty());
}

TEST(GfxWrapTest, ARepeatingPictureCoversTheWholeDestination) {
  TBitmap32 src(4, 1);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, Color32(uint8_t(10 * (x + 1)), 0, 0, 255));
  src.EdgeMode = TEdgeMode::emWrap;
  TAffineTransformation t;
  t.Translate(2, 0);
  TBitmap32 dst(10, 2);
  Transform(dst, src, t);
  // The picture is shifted by 2 and repeats every 4 columns. Since % keeps the sign in C++, 4 is
  // added before the second %: x = 0 gives -2, then 2, so source column 2. Row 1 repeats the
  // single source row.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(((x - 2) % 4 + 4) % 4, 0)) << x << "," << y;
  // Clamped, the same transform leaves the pixels outside the picture alone.
  src.EdgeMode = TEdgeMode::emClamp;
  TBitmap32 clamped(10, 2);
  Transform(clamped, src, t);
  // The shifted picture covers columns 2 to 5, so column 8 keeps the transparent value of a new
  // bitmap.
  EXPECT_EQ(clamped.Pixel(8, 0), clTransparent32);
}

}  // namespace
