/*
 * Builds small picture files in memory, many of them byte by byte, and checks what the imageio
 * functions make of them: pixels, sizes, status, file type and EXIF values. The byte writers
 * append to a QByteArray in file order, the format builders put whole files together from them,
 * and Decode or DecodeExact hands the result to imageio::DecodePicture. Tests of functions that
 * take a path first write the bytes into the test directory. Expected pixels come from the same
 * formula or source image that made the file. Damaged copies come from random generators with
 * fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <random>

#include "platform/gfx/Affine.h"
#include "platform/imageio/Exif.h"
#include "platform/imageio/IEBitmap.h"
#include "platform/imageio/PictureDecoder.h"
#include "tests/support/TestEnv.h"

using imageio::TDecodeOptions;
using imageio::TDecodeResult;
using imageio::TDecodeStatus;
using imageio::TPictureFormat;

namespace {

// The picture comes back in out, the file's properties in p and the outcome in the result. With
// the default options no target size is set; tests of reduced decoding pass their own.
TDecodeResult Decode(const QByteArray& bytes, const QString& ext, TBitmap32& out, TIOParamsVals& p,
                     const TDecodeOptions& o = {}) {
  return imageio::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), ext, o, out,
                                p);
}

// A small picture with distinct pixels, so that every position is checked.
QImage Pattern(int w, int h, bool alpha) {
  // Format_ARGB32 holds straight, not premultiplied, colours, so a translucent pixel keeps the
  // exact channels that the decoded picture is compared with later.
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgba(x * 40 % 256, y * 50 % 256, (x * y * 17) % 256, alpha ? (x + y) * 30 % 256 : 255));
  return img;
}

QByteArray QtEncode(const QImage& img, const char* fmt) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, fmt);
  // An empty array stands for a failed write, for example when Qt has no writer for the format;
  // callers test isEmpty() before they decode.
  return w.write(img) ? out : QByteArray();
}

// Keeps the low 16 bits only, so 0xFFFF and -1 give the same two bytes.
void Le16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
// Writes the low half first: 0x9AC6CDD7 becomes D7 CD C6 9A. Signed fields are cast to uint32_t by
// the caller, so -40 is stored as 0xFFFFFFD8.
void Le32(QByteArray& b, uint32_t v) {
  Le16(b, int(v & 0xFFFF));
  Le16(b, int(v >> 16));
}
void Be16(QByteArray& b, int v) {
  b.append(char((v >> 8) & 0xFF));
  b.append(char(v & 0xFF));
}
// High half first, the order that the Photoshop and JPEG 2000 headers below need.
void Be32(QByteArray& b, uint32_t v) {
  Be16(b, int(v >> 16));
  Be16(b, int(v & 0xFFFF));
}

// Encodes one PCX scan line with all its planes. A run may pass from one plane into the next but
// not into the next row, because each row is encoded by a call of its own.
QByteArray RleRow(const QByteArray& raw) {
  QByteArray out;
  for (qsizetype i = 0; i < raw.size();) {
    qsizetype run = 1;
    while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63) ++run;
    // A byte with both top bits set is read as a count, which leaves six bits for the run and
    // limits it to 63. A single value of 0xC0 or more must therefore be written as a run of one:
    // C8 becomes C1 C8, while 05 stays 05 and 05 05 05 becomes C3 05.
    if (run > 1 || (uint8_t(raw[i]) & 0xC0) == 0xC0) {
      out.append(char(0xC0 | run));
      out.append(raw[i]);
    } else {
      out.append(raw[i]);
    }
    i += run;
  }
  return out;
}

// An 8-bit PCX with a 256-colour palette (Planes 1) or a 24-bit one (Planes 3).
QByteArray MakePcx(const QImage& img, int planes) {
  const int w = img.width(), h = img.height();
  // PCX rows take an even number of bytes per plane: a width of 7 gives 8. The padding column must
  // not show up in the decoded picture.
  const int bpl = (w + 1) & ~1;
  QByteArray b(128, '\0');
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  // The header holds the coordinates of the last column and row, not the size, so a width of 7 is
  // stored as 6. The first column and row stay 0 from the fill above.
  b[8] = char((w - 1) & 0xFF);
  b[9] = char((w - 1) >> 8);
  b[10] = char((h - 1) & 0xFF);
  b[11] = char((h - 1) >> 8);
  b[65] = char(planes);
  b[66] = char(bpl & 0xFF);
  b[67] = char(bpl >> 8);
  for (int y = 0; y < h; ++y) {
    QByteArray raw;
    for (int pl = 0; pl < planes; ++pl) {
      for (int x = 0; x < bpl; ++x) {
        const QRgb c = img.pixel(std::min(x, w - 1), y);
        // With one plane the byte is a palette index made from the position alone, and img gives
        // only the size. PcxAndDcxDecodeExactly repeats this formula, so the two must change
        // together.
        raw.append(char(planes == 1 ? (x * 7 + y * 3) % 256 : pl == 0 ? qRed(c) : pl == 1 ? qGreen(c) : qBlue(c)));
      }
    }
    b.append(RleRow(raw));
  }
  if (planes == 1) {
    // The palette follows the last row behind a marker byte. Entry i is (i, 255 - i, i / 2), so
    // index 27 is the colour (27, 228, 13), and a wrong index or a swapped channel is visible.
    b.append(char(0x0C));
    for (int i = 0; i < 256; ++i) {
      b.append(char(i));
      b.append(char(255 - i));
      b.append(char(i / 2));
    }
  }
  return b;
}

// A GIF of at most 256 colours; the LZW stream uses 9-bit literal codes with a clear code
// often enough that the code width never grows.
QByteArray MakeGif(const QImage& img) {
  // Colours are numbered in the order they first appear. The caller must keep to 256 of them:
  // index 256 would be taken for the clear code and 257 for the end code.
  std::vector<QRgb> palette;
  std::vector<int> index;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // The alpha is forced to opaque, so pixels that differ only in alpha share one palette
      // entry.
      const QRgb c = img.pixel(x, y) | 0xFF000000u;
      auto it = std::find(palette.begin(), palette.end(), c);
      if (it == palette.end()) {
        palette.push_back(c);
        it = palette.end() - 1;
      }
      index.push_back(int(it - palette.begin()));
    }
  QByteArray b("GIF89a");
  Le16(b, img.width());
  Le16(b, img.height());
  // The flags announce a global table of 256 colours, which is why the loop below always writes
  // 256 entries and fills the unused ones with black.
  b.append(char(0xF7));
  b.append('\0');
  b.append('\0');
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
    b.append(char(qRed(c)));
    b.append(char(qGreen(c)));
    b.append(char(qBlue(c)));
  }
  b.append(',');
  Le16(b, 0);
  Le16(b, 0);
  Le16(b, img.width());
  Le16(b, img.height());
  b.append('\0');
  // The minimum code size. With 8 bits the literals are 0 to 255, clear is 256, end is 257, and
  // the codes start at 9 bits.
  b.append(char(8));
  QByteArray data;
  uint32_t acc = 0;
  int bits = 0;
  // Packs 9-bit codes with the lowest bit first and moves out whole bytes. The first clear code,
  // 0x100, emits 00 and leaves a single 1 bit; a following index 0 then emits 01 and leaves two
  // bits. At most 7 bits wait between calls, so acc holds no more than 16.
  auto code = [&](int c) {
    acc |= uint32_t(c) << bits;
    bits += 9;
    while (bits >= 8) {
      data.append(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  code(256);
  for (size_t i = 0; i < index.size(); ++i) {
    // The decoder adds a table entry for each code after the first one behind a clear. 200
    // literals fill entries 258 to 456, below the 512 at which codes would widen to 10 bits. The
    // check for i > 0 avoids a second clear right after the opening one.
    if (i > 0 && i % 200 == 0) code(256);
    code(index[i]);
  }
  code(257);
  // The bits left over from the end code go out as a last byte padded with zeros; without it the
  // end code would be incomplete.
  if (bits > 0) data.append(char(acc & 0xFF));
  // GIF data is cut into sub-blocks whose length must fit one byte, hence 255. The zero byte after
  // the loop is the empty block that ends the list.
  for (qsizetype i = 0; i < data.size(); i += 255) {
    const QByteArray chunk = data.mid(i, 255);
    b.append(char(chunk.size()));
    b.append(chunk);
  }
  b.append('\0');
  b.append(';');
  return b;
}

}  // namespace

// These two are declared outside the unnamed namespace on purpose. Inside it they would name other
// functions, local to this file, and the link would fail. That is why the namespace is closed
// above and opened again below.
QByteArray TestEncodeCmykJpeg(const QByteArray& cmyk, int w, int h);  // ImageIoCmykTest.cpp
QByteArray TestEncodeProgressiveJpeg(int w, int h);                   // ImageIoCmykTest.cpp

namespace {

// Decodes from a heap block of exactly the file's size, so that a read past the end is caught.
TDecodeResult DecodeExact(const QByteArray& bytes, const QString& ext, TBitmap32& out, TIOParamsVals& p) {
  // A QByteArray keeps a terminating zero behind its data, so a read one byte too far would still
  // land in its own memory. The vector's block has no such spare byte, and a memory checker can
  // report the read.
  std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  return imageio::DecodePicture(exact.data(), exact.size(), ext, {}, out, p);
}

// An EMF header (88 bytes) for a 100 x 100 px picture at 96 dpi, with Handles object slots.
QByteArray EmfHeader(int handles) {
  QByteArray e;
  Le32(e, 1);
  Le32(e, 88);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 99);
  Le32(e, 99);
  Le32(e, 0);
  Le32(e, 0);
  // The frame is in hundredths of a millimetre: 26.46 mm / 25.4 * 96 gives 100 pixels.
  Le32(e, 2646);
  Le32(e, 2646);
  e.append(" EMF", 4);
  Le32(e, 0x10000);
  // The total size and the record count stay 0, as the length of the file is not known yet when
  // the header is written.
  Le32(e, 0);
  Le32(e, 0);
  // Slot 0 belongs to the metafile itself, so a file that creates object 1 needs two handles.
  Le16(e, handles);
  Le16(e, 0);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 1000);
  Le32(e, 1000);
  Le32(e, 265);
  Le32(e, 265);
  return e;
}

// EMF records: a solid green brush made as object 1 and selected.
void SelectGreenBrush(QByteArray& e) {
  Le32(e, 39);
  Le32(e, 24);
  Le32(e, 1);
  Le32(e, 0);
  // Colours are stored as 0x00BBGGRR, with red in the lowest byte.
  Le32(e, 0x0000FF00);
  Le32(e, 0);  // CREATEBRUSHINDIRECT green
  Le32(e, 37);
  Le32(e, 12);
  Le32(e, 1);  // SELECTOBJECT 1
}

// The main header of a bare JPEG 2000 code stream: SIZ for W x H with Components 8-bit
// components, COD (5 levels, reversible), QCD (no quantisation), then one empty tile.
QByteArray J2kHeader(uint32_t w, uint32_t h, int components) {
  QByteArray b("\xFF\x4F\xFF\x51", 4);
  // A segment's length counts its own two bytes but not the marker: 41 for one component, 86 for
  // sixteen.
  Be16(b, 38 + 3 * components);
  Be16(b, 0);
  Be32(b, w);
  Be32(b, h);
  Be32(b, 0);
  Be32(b, 0);
  // The tile is as large as the picture, so a single tile covers it.
  Be32(b, w);
  Be32(b, h);
  Be32(b, 0);
  Be32(b, 0);
  Be16(b, components);
  for (int i = 0; i < components; ++i) b.append("\x07\x01\x01", 3);
  b.append("\xFF\x52", 2);
  Be16(b, 12);
  b.append('\0');
  b.append('\0');
  Be16(b, 1);
  b.append('\0');
  b.append("\x05\x04\x04\x00\x01", 5);
  b.append("\xFF\x5C", 2);
  // Five levels give 3 * 5 + 1 = 16 subbands with one byte each; with the style byte and the
  // length field that makes 19. A change of the level count in COD must change this number and the
  // loop.
  Be16(b, 19);
  b.append(char(0x40));
  for (int i = 0; i < 16; ++i) b.append(char(0x40));
  b.append("\xFF\x90", 2);
  Be16(b, 10);
  Be16(b, 0);
  // A tile-part length of 0 means that the data run up to the end marker, so no size has to be
  // filled in afterwards.
  Be32(b, 0);
  b.append('\0');
  b.append('\1');
  b.append("\xFF\x93", 2);
  b.append(QByteArray(32, '\0'));
  b.append("\xFF\xD9", 2);
  return b;
}

// ---- sizes from headers, JPEG saving settings, the repeating edge mode

TBitmap32 Noise(int w, int h) {
  // The standard fixes the output of mt19937 for a given seed, so the picture is the same on each
  // run and platform. The pixels are opaque because JPEG stores no alpha.
  std::mt19937 rng(7);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(0xFF000000u | (rng() & 0xFFFFFF)));
  return b;
}

// A failed decode gives the default TPoint, which is also what the tests expect of PictureFileSize
// for a file it cannot read.
TPoint Decoded(const QString& path) {
  TBitmap32 b;
  TIOParamsVals p;
  if (!imageio::DecodePictureFile(path, imageio::TDecodeOptions(), b, p).Ok()) return TPoint();
  return TPoint{b.Width(), b.Height()};
}

// The size read from the header must equal both the size written down in the table and the size of
// the decoded picture. Each case therefore needs a file that really decodes, not just a valid
// header.
TEST(ImageIoHeaderTest, HeaderSizesMatchTheDecodedPictures) {
  QByteArray png;
  {
    QImage img(30, 20, QImage::Format_ARGB32);
    img.fill(0xFF336699u);
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
  }
  imageio::TExifFields turned;
  // Orientation 6 is a quarter turn: the picture is stored as 40 x 16 and must be reported as 16 x
  // 40, as the decoder delivers it.
  turned.Orientation = 6;
  const QByteArray jpeg =
      imageio::InsertJpegExifBlock(imageio::EncodeJpeg(TBitmap32(40, 16), 80), imageio::BuildExifBlock(turned));
  // A placeable metafile of 1440 x 720 units at 1440 per inch: 96 x 48 pixels.
  QByteArray wmf;
  Le32(wmf, 0x9AC6CDD7u);
  Le16(wmf, 0);
  for (int v : {0, 0, 1440, 720, 1440}) Le16(wmf, v);
  Le32(wmf, 0);
  Le16(wmf, 0);
  for (int v : {1, 9, 0x300}) Le16(wmf, v);
  // Metafile sizes count 16-bit words: 9 for the header and 3 for the closing record make 12, and
  // the largest record has 3.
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
       {Case{"a.png", png, TPoint{30, 20}}, Case{"a.jpg", jpeg, TPoint{16, 40}}, Case{"a.wmf", wmf, TPoint{96, 48}}}) {
    const QString path = testenv::WriteFile(QString::fromUtf8(c.name), c.bytes);
    const TPoint s = imageio::PictureFileSize(path);
    EXPECT_EQ(s, c.size) << c.name;
    EXPECT_EQ(s, Decoded(path)) << c.name;
  }
  // The first two bytes are those of a JPEG, but no frame header with a size follows.
  EXPECT_EQ(imageio::PictureFileSize(testenv::WriteFile(QStringLiteral("junk.jpg"), QByteArray("\xFF\xD8junk", 6))),
            TPoint());
  EXPECT_EQ(imageio::PictureFileSize(testenv::TestDir() + QStringLiteral("/missing.png")), TPoint());
}

// Huffman tables affect only how the coefficients are packed. Two files of the same quality must
// therefore decode to equal pixels, although the one with tables fitted to the picture is smaller.
TEST(ImageIoJpegSaveTest, OptimalTablesShrinkTheFileAndKeepThePixels) {
  const TBitmap32 picture = Noise(64, 48);
  imageio::TJpegSaveOptions plain;
  plain.Quality = 85;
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
  // Checked before the loop, so that the pixel reads below stay inside the picture.
  ASSERT_EQ(da.Width(), 64);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(da.Pixel(x, y), db.Pixel(x, y));
  // Smoothing changes what is stored.
  imageio::TJpegSaveOptions smooth = plain;
  smooth.Smoothing = 80;
  // Smoothing works on the pixels before they are transformed, so the bytes must differ at the
  // same quality.
  EXPECT_NE(imageio::EncodeJpeg(picture, smooth), a);
  // Saved to a file through the extension, with the settings.
  const QString path = testenv::TestDir() + QStringLiteral("/saved.jpg");
  ASSERT_TRUE(imageio::EncodePictureFile(picture, path, optimised));
  EXPECT_EQ(imageio::PictureFileSize(path), (TPoint{64, 48}));
  // An empty picture yields an empty array instead of a file without pixels.
  EXPECT_TRUE(imageio::EncodeJpeg(TBitmap32(), plain).isEmpty());
}

// The source is 4 x 1 and the destination 10 x 2, so the picture has to repeat in both directions;
// row 1 can only come from source row 0.
TEST(GfxWrapTest, ARepeatingPictureCoversTheWholeDestination) {
  TBitmap32 src(4, 1);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, Color32(uint8_t(10 * (x + 1)), 0, 0, 255));
  src.EdgeMode = TEdgeMode::emWrap;
  TAffineTransformation t;
  t.Translate(2, 0);
  TBitmap32 dst(10, 2);
  Transform(dst, src, t);
  // Moving the picture by 2 makes column x show source column x - 2. The remainder of a negative
  // number is negative in C++, so 4 is added before the second one: x = 0 gives -2, then 2, the
  // third source pixel.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(((x - 2) % 4 + 4) % 4, 0)) << x << "," << y;
  // Clamped, the same transform leaves the pixels outside the picture alone.
  src.EdgeMode = TEdgeMode::emClamp;
  TBitmap32 clamped(10, 2);
  Transform(clamped, src, t);
  // The clamped picture covers columns 2 to 5, so column 8 keeps the transparent value of a new
  // bitmap.
  EXPECT_EQ(clamped.Pixel(8, 0), clTransparent32);
}

}  // namespace

// Each block below builds one file with extreme or contradictory values. The table states the
// status and size expected of it, a few pixels are checked, and damaged copies of the same files
// are decoded at the end. DecodeExact is used throughout because reads past the end are the main
// concern here.
TEST(ImageIoTest, HostileHeadersAndRecordsAreReadSafelyOrRefused) {
  // Photoshop bitmap mode (1 bit per pixel) that claims a transparency channel: 9 x 2, raw.
  QByteArray psd("8BPS", 4);
  Be16(psd, 1);
  psd.append(QByteArray(6, '\0'));
  // The fields are channels, height, width, depth and colour mode; the height comes before the
  // width.
  Be16(psd, 2);
  Be32(psd, 2);
  Be32(psd, 9);
  Be16(psd, 1);
  Be16(psd, 0);
  Be32(psd, 0);
  Be32(psd, 0);
  // The layer section is 6 bytes long: a 4-byte length of 2, then the layer count. A count of -1
  // declares that the merged picture has a transparency channel.
  Be32(psd, 6);
  Be32(psd, 2);
  Be16(psd, 0xFFFF);
  Be16(psd, 0);
  // A row of 9 one-bit pixels takes 2 bytes, so a plane of two rows is 4 bytes. A set bit is
  // black, and the top bit of a row's second byte is column 8.
  psd.append("\x80\x00\x00\x80", 4);  // plane 0: pixel (0,0) and (8,1) black
  psd.append("\xFF\xFF\xFF\xFF", 4);  // the claimed alpha plane

  // A Windows metafile that ends inside a short font record (6 parameter words).
  QByteArray wmf;
  Le16(wmf, 1);
  Le16(wmf, 9);
  Le16(wmf, 0x0300);
  Le32(wmf, 9 + 8 + 3);
  Le16(wmf, 1);
  Le32(wmf, 9);
  Le16(wmf, 0);
  Le32(wmf, 5);
  Le16(wmf, 0x020C);
  Le16(wmf, 100);
  Le16(wmf, 100);  // SETWINDOWEXT 100 x 100
  Le32(wmf, 3 + 6);
  Le16(wmf, 0x02FB);  // CREATEFONTINDIRECT, cut short
  // The first word is the font height at the largest 16-bit value, the other five are 0. The data
  // end here, with no face name and no closing record.
  for (int i = 0; i < 6; ++i) Le16(wmf, i == 0 ? 0x7FFF : 0);

  // An enhanced metafile with extreme values: a font of height INT_MIN, a NaN world transform,
  // a restore of INT_MIN states, and text drawn with all of it.
  QByteArray emf = EmfHeader(2);
  QByteArray font;
  Le32(font, 1);
  // A negative height asks for a character height of its absolute value. INT32_MIN has none in 32
  // bits, so plain negation would overflow.
  Le32(font, uint32_t(INT32_MIN));
  Le32(font, 0);
  Le32(font, 0);
  Le32(font, 0);
  Le32(font, 400);
  font.append(QByteArray(8, '\0'));
  // The face name is a field of fixed length, 32 UTF-16 units filled up with zeros.
  for (QChar c : QString("Arial").leftJustified(32, QChar(0))) Le16(font, c.unicode());
  Le32(emf, 82);
  // A record's size includes the 8 bytes of its type and size: 8 + 96 = 104 here.
  Le32(emf, uint32_t(8 + font.size()));
  emf.append(font);  // EXTCREATEFONTINDIRECTW
  Le32(emf, 37);
  Le32(emf, 12);
  Le32(emf, 1);  // SELECTOBJECT 1
  Le32(emf, 33);
  Le32(emf, 8);  // SAVEDC
  Le32(emf, 35);
  Le32(emf, 32);  // SETWORLDTRANSFORM NaN
  // Each comparison with NaN is false, so a range check of the form "too large" lets these matrix
  // values through.
  for (int i = 0; i < 6; ++i) Le32(emf, 0x7FC00000u);
  QByteArray text;
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 99);
  Le32(text, 99);
  Le32(text, 1);
  Le32(text, 0);
  Le32(text, 0);  // scales (floats)
  Le32(text, 10);
  Le32(text, 10);
  Le32(text, 1);
  // The offset of the characters counts from the start of the record: 8 bytes of type and size
  // plus the 68 bytes of fields up to the text. It must change if a field is added.
  Le32(text, 76);
  Le32(text, 0);  // EMRTEXT: at, count, offset
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le16(text, 'A');
  // Fills the record to a multiple of 4 bytes, as metafile records require.
  Le16(text, 0);
  Le32(emf, 84);
  Le32(emf, uint32_t(8 + text.size()));
  emf.append(text);  // EXTTEXTOUTW "A"
  Le32(emf, 34);
  Le32(emf, 12);
  // A negative number means that many states back. Only one was saved, and this value cannot be
  // negated in 32 bits either.
  Le32(emf, uint32_t(INT32_MIN));  // RESTOREDC
  Le32(emf, 14);
  Le32(emf, 20);
  Le32(emf, 0);
  Le32(emf, 16);
  Le32(emf, 20);  // EOF

  // DICOM whose frame count is not a number and whose slope overflows the 16-bit values.
  QByteArray dcm(128, '\0');
  dcm.append("DICM");
  auto elem = [&](int group, int el, const char* vr, const QByteArray& value) {
    Le16(dcm, group);
    Le16(dcm, el);
    dcm.append(vr, 2);
    // OW values have two reserved bytes and a 32-bit length; the other types used here have a
    // 16-bit length only.
    if (QByteArray(vr) == "OW") {
      Le16(dcm, 0);
      Le32(dcm, uint32_t(value.size()));
    } else
      Le16(dcm, int(value.size()));
    dcm.append(value);
  };
  auto us = [](int v) {
    QByteArray x;
    Le16(x, v);
    return x;
  };
  // DICOM values have an even length: the 19 characters get a zero byte, and text values such as
  // "x " get a space.
  elem(0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.1\0", 20));
  elem(0x0028, 0x0002, "US", us(1));
  elem(0x0028, 0x0008, "IS", "x ");
  elem(0x0028, 0x0010, "US", us(1));
  elem(0x0028, 0x0011, "US", us(4));
  elem(0x0028, 0x0100, "US", us(16));
  // The slope is finite, but its products need not be: 0 gives 0, 1 gives 1e308, and 2 and 65535
  // exceed the range of a double and become infinite.
  elem(0x0028, 0x1053, "DS", "1e308 ");
  QByteArray px;
  for (int v : {0, 1, 2, 65535}) Le16(px, v);
  elem(0x7FE0, 0x0010, "OW", px);

  // JPEG 2000 that claims 16 components of 4000 x 4000 in a hundred bytes.
  const QByteArray j2k = J2kHeader(4000, 4000, 16);

  // A progressive JPEG whose last scan is repeated a thousand times: each repeat is another
  // pass over the whole picture.
  const QByteArray progressive = TestEncodeProgressiveJpeg(32, 16);
  ASSERT_FALSE(progressive.isEmpty());
  // The search finds a real scan header: inside coded JPEG data an FF byte is followed by 00, so
  // FF DA cannot occur there.
  const qsizetype lastScan = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(lastScan, 0);
  // The last two bytes are the end marker. It is left out of both the head and the repeated scan
  // and is added once after the loop; otherwise the picture would end before the repeats.
  QByteArray scans = progressive.left(progressive.size() - 2);
  const QByteArray scan = progressive.mid(lastScan, progressive.size() - 2 - lastScan);
  for (int i = 0; i < 1000; ++i) scans.append(scan);
  scans.append("\xFF\xD9", 2);

  // W and H are the expected size; a refused file has 0 x 0, because the bitmap must stay empty.
  struct Case {
    const char* Name;
    QByteArray Bytes;
    const char* Ext;
    TDecodeStatus Status;
    int W, H;
  };
  const Case cases[] = {
      {"psd bitmap with alpha", psd, "psd", TDecodeStatus::dsOk, 9, 2},
      {"wmf short font record", wmf, "wmf", TDecodeStatus::dsOk, 100, 100},
      {"emf extreme values", emf, "emf", TDecodeStatus::dsOk, 100, 100},
      {"dicom overflowing slope", dcm, "dcm", TDecodeStatus::dsOk, 4, 1},
      {"j2k sixteen giant components", j2k, "j2k", TDecodeStatus::dsInvalidFormat, 0, 0},
      {"progressive jpeg", progressive, "jpg", TDecodeStatus::dsOk, 32, 16},
      {"jpeg with a thousand scans", scans, "jpg", TDecodeStatus::dsInvalidFormat, 0, 0},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    TIOParamsVals p;
    const TDecodeResult r = DecodeExact(c.Bytes, c.Ext, b, p);
    EXPECT_EQ(r.Status, c.Status) << c.Name;
    EXPECT_EQ(b.Width(), c.W) << c.Name;
    EXPECT_EQ(b.Height(), c.H) << c.Name;
  }

  TBitmap32 b;
  TIOParamsVals p;
  ASSERT_TRUE(DecodeExact(psd, "psd", b, p).Ok());
  // The transparency claim is ignored for one-bit pictures, and the pixels come out opaque.
  EXPECT_FALSE(p.HasAlpha);
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), Color32(255, 255, 255));
  EXPECT_EQ(b.Pixel(8, 1), Color32(0, 0, 0));
  EXPECT_EQ(b.Pixel(7, 1), Color32(255, 255, 255));
  ASSERT_TRUE(DecodeExact(dcm, "dcm", b, p).Ok());
  EXPECT_EQ(b.Pixel(0, 0), Color32(0, 0, 0));  // the lowest value stays the darkest

  // The same files cut short and with bytes changed: read safely or refused, never half-done.
  std::mt19937 rng(99);
  // Every third copy is cut to a random length below its size. The others get 1 + i % 4 random
  // bytes written over them, so i = 1 changes up to two and i = 7 up to four. Success must bring a
  // picture, and a refusal must leave the bitmap empty.
  for (const Case& c : cases) {
    for (int i = 0; i < 80; ++i) {
      QByteArray broken = c.Bytes;
      if (i % 3 == 0)
        broken.truncate(qsizetype(rng() % broken.size()));
      else
        for (int k = 0; k < 1 + i % 4; ++k) broken[qsizetype(rng() % broken.size())] = char(rng());
      TBitmap32 d;
      if (DecodeExact(broken, c.Ext, d, p).Ok()) {
        EXPECT_FALSE(d.Empty()) << c.Name;
      } else {
        EXPECT_TRUE(d.Empty()) << c.Name;
      }
    }
  }
}

TEST(ImageIoTest, ContentIsSniffed) {
  struct Case {
    QByteArray Head;
    TPictureFormat F;
  };
  // Heads that contain zero bytes are given with their length, since a plain literal would end at
  // the first zero. The TIFF and CRW heads both begin with "II", and the DICOM mark comes only
  // after 128 bytes, so the first two bytes do not settle the format.
  const Case cases[] = {
      {QByteArray("\xFF\xD8\xFF\xE0", 4), TPictureFormat::pfJpeg},
      {QByteArray("\x89PNG\r\n\x1A\n", 8), TPictureFormat::pfPng},
      {QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12), TPictureFormat::pfJpeg2000},
      {QByteArray("\xFF\x4F\xFF\x51", 4), TPictureFormat::pfJ2kStream},
      {"GIF89a", TPictureFormat::pfGif},
      {QByteArray("II*\0", 4), TPictureFormat::pfTiff},
      {QByteArray("II\x1A\0\0\0HEAPCCDR", 14), TPictureFormat::pfCrw},
      {"8BPS", TPictureFormat::pfPsd},
      {QByteArray(128, '\0') + "DICM", TPictureFormat::pfDicom},
      {QByteArray("\xB1\x68\xDE\x3A", 4), TPictureFormat::pfDcx},
      {QByteArray("\xD7\xCD\xC6\x9A", 4), TPictureFormat::pfWmf},
      {"P6\n", TPictureFormat::pfPnm},
      {"hello", TPictureFormat::pfUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(imageio::SniffFormat(reinterpret_cast<const uint8_t*>(c.Head.constData()), size_t(c.Head.size())), c.F)
        << c.Head.toHex().toStdString();
}

TEST(ImageIoTest, EveryExtensionOfThePictureListHasAReader) {
  const char* exts[] = {".jpg", ".jpeg", ".tif", ".gif", ".pcx",  ".bmp", ".ico", ".cur", ".png", ".dcm",
                        ".wmf", ".emf",  ".tga", ".pxm", ".wbmp", ".jp2", ".j2k", ".dcx", ".crw", ".psd"};
  for (const char* e : exts) EXPECT_NE(imageio::FormatFromExtension(e), TPictureFormat::pfUnknown) << e;
  // These names also cover upper case and a name without a dot.
  for (const char* e : {".iev", ".LYR", "all"})
    EXPECT_EQ(imageio::FormatFromExtension(e), TPictureFormat::pfOwnLibrary);
}

TEST(ImageIoTest, QtFormatsDecodeExactly) {
  // Qt's TIFF writer stores premultiplied colours: translucent pixels may move by a step.
  struct Case {
    const char* Writer;
    const char* Ext;
    bool Alpha;
    bool Exact;
  };
  const Case cases[] = {
      {"bmp", "bmp", false, true}, {"tiff", "tif", true, false}, {"tga", "tga", true, true},
      {"ppm", "pxm", false, true}, {"gif", "gif", false, true},  {"ico", "ico", true, false},
  };
  for (const Case& c : cases) {
    const QImage img = Pattern(6, 5, c.Alpha);
    // TGA is written by EncodePictureFile, which takes a TBitmap32 and a path, so that case goes
    // through a file in the test directory.
    TBitmap32 asBitmap;
    asBitmap.FromQImage(img);
    QString tga = testenv::TestDir() + "/p.tga";
    const QByteArray bytes =
        std::string(c.Writer) == "gif" ? MakeGif(img)
        : std::string(c.Writer) == "tga"
            ? (imageio::EncodePictureFile(asBitmap, tga, 90) ? testenv::ReadFile(tga) : QByteArray())
            : QtEncode(img, c.Writer);
    // A missing Qt writer counts as a failure, but the remaining formats are still tested.
    if (bytes.isEmpty()) {
      ADD_FAILURE() << "Qt cannot write " << c.Writer;
      continue;
    }
    TBitmap32 b;
    TIOParamsVals p;
    ASSERT_TRUE(Decode(bytes, c.Ext, b, p).Ok()) << c.Writer;
    ASSERT_EQ(b.Width(), 6) << c.Writer;
    ASSERT_EQ(b.Height(), 5) << c.Writer;
    EXPECT_EQ(p.HasAlpha, c.Alpha) << c.Writer;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const TColor32 got = b.Pixel(x, y), want(img.pixel(x, y));
        // Opaque pixels must match in each format, as premultiplying by 255 loses nothing.
        if (c.Exact || want.A() == 255) {
          ASSERT_EQ(got, want) << c.Writer << " " << x << "," << y;
        } else {
          ASSERT_EQ(got.A(), want.A()) << c.Writer;
          // A step of one in a premultiplied channel grows to 255 / A when it is divided back. The
          // bound allows that for three channels plus 3 for rounding: A = 30 allows 28. With A = 0
          // the divisor becomes 1 and the bound of 768 exceeds any possible difference, so the
          // colour is left open.
          ASSERT_LE(std::abs(got.R() - want.R()) + std::abs(got.G() - want.G()) + std::abs(got.B() - want.B()),
                    3 * 255 / std::max<int>(1, want.A()) + 3)
              << c.Writer << " " << x << "," << y;
        }
      }
  }
}

TEST(ImageIoTest, WbmpIsFoundByItsExtension) {
  // Nine columns need a second byte in each row, so the row padding is tested as well.
  QImage mono(9, 3, QImage::Format_Mono);
  mono.fill(0);
  mono.setColor(0, qRgb(0, 0, 0));
  mono.setColor(1, qRgb(255, 255, 255));
  mono.setPixel(4, 1, 1);
  const QByteArray bytes = QtEncode(mono, "wbmp");
  ASSERT_FALSE(bytes.isEmpty());
  TBitmap32 b;
  TIOParamsVals p;
  ASSERT_TRUE(Decode(bytes, "wbmp", b, p).Ok());
  EXPECT_EQ(b.Width(), 9);
  EXPECT_NE(b.Pixel(4, 1), b.Pixel(3, 1));
  // WBMP has no signature. Under an extension nobody knows, nothing tells what the same bytes are.
  EXPECT_EQ(Decode(bytes, "xyz", b, p).Status, TDecodeStatus::dsInvalidFormat);
}

TEST(ImageIoTest, PcxAndDcxDecodeExactly) {
  // The odd width makes the rows carry a padding byte per plane, which the decoder has to drop.
  const QImage img = Pattern(7, 4, false);
  TBitmap32 b;
  TIOParamsVals p;
  ASSERT_TRUE(Decode(MakePcx(img, 3), "pcx", b, p).Ok());
  ASSERT_EQ(b.Width(), 7);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(b.Pixel(x, y).argb, img.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(p.FileType, "PCX");

  const QByteArray pal = MakePcx(img, 1);
  // b keeps this picture until the DCX check below, which compares the page inside the container
  // with it.
  ASSERT_TRUE(Decode(pal, "pcx", b, p).Ok());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      const int i = (x * 7 + y * 3) % 256;
      ASSERT_EQ(b.Pixel(x, y), Color32(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2))) << x << "," << y;
    }

  QByteArray dcx;
  // The container is a signature followed by a list of page offsets that a zero ends. These three
  // fields take 12 bytes, so the single page starts at 12.
  Le32(dcx, 0x3ADE68B1u);
  Le32(dcx, 12);
  Le32(dcx, 0);
  dcx.append(pal);
  TBitmap32 d;
  ASSERT_TRUE(Decode(dcx, "dcx", d, p).Ok());
  EXPECT_EQ(d.Pixel(3, 2), b.Pixel(3, 2));
  EXPECT_EQ(p.FileType, "DCX");

  QByteArray cut = MakePcx(img, 3);
  // This leaves 12 bytes after the header of 128. Row 0 takes 11 of them when encoded, so the data
  // end one byte into the second of four rows.
  cut.truncate(140);
  EXPECT_EQ(Decode(cut, "pcx", b, p).Status, TDecodeStatus::dsInvalidFormat);
}

TEST(ImageIoTest, PsdMergedPictureIsRead) {
  // 3 x 2 RGB with transparency (negative layer count), raw and PackBits.
  const uint8_t px[4][6] = {
      {10, 20, 30, 40, 50, 60}, {1, 2, 3, 4, 5, 6}, {200, 201, 202, 203, 204, 205}, {255, 128, 0, 255, 64, 32}};
  // Both forms carry the same planes, one whole channel after the other, and must give the same
  // pixels.
  for (int compression : {0, 1}) {
    QByteArray b("8BPS", 4);
    Be16(b, 1);
    b.append(QByteArray(6, '\0'));
    Be16(b, 4);
    Be32(b, 2);
    Be32(b, 3);
    Be16(b, 8);
    Be16(b, 3);
    Be32(b, 0);  // colour mode data
    Be32(b, 0);  // image resources
    Be32(b, 6);
    Be32(b, 2);
    Be16(b, 0xFFFF);  // layer info: count -1
    Be16(b, compression);
    if (compression == 0) {
      for (const auto& ch : px) b.append(reinterpret_cast<const char*>(ch), 6);
    } else {
      // PackBits data start with the byte counts of all rows of all channels, 4 * 2 = 8 entries.
      // Each row is a count byte and 3 values, and a count byte of 2 stands for 3 literals.
      for (int i = 0; i < 8; ++i) Be16(b, 4);  // each row: literal run of 3
      for (const auto& ch : px)
        for (int row = 0; row < 2; ++row) {
          b.append(char(2));
          b.append(reinterpret_cast<const char*>(ch + row * 3), 3);
        }
    }
    TBitmap32 bmp;
    TIOParamsVals p;
    ASSERT_TRUE(Decode(b, "psd", bmp, p).Ok()) << compression;
    ASSERT_EQ(bmp.Width(), 3);
    ASSERT_EQ(bmp.Height(), 2);
    EXPECT_TRUE(p.HasAlpha);
    // Pixel 4 is column 1 of row 1 and must be (50, 5, 204, 64). Pixel 2 has alpha 0 and still has
    // to keep its colour.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(bmp.Pixel(i % 3, i / 3), Color32(px[0][i], px[1][i], px[2][i], px[3][i])) << compression << " " << i;
    // Three bytes less cost the last alpha row its values in both forms; a picture with a missing
    // row must be refused.
    QByteArray cut = b.left(b.size() - 3);
    EXPECT_EQ(Decode(cut, "psd", bmp, p).Status, TDecodeStatus::dsInvalidFormat);
  }
}

TEST(ImageIoTest, UncompressedDicomIsWindowed) {
  QByteArray b(128, '\0');
  b.append("DICM");
  auto elem = [&](int group, int el, const char* vr, const QByteArray& value) {
    Le16(b, group);
    Le16(b, el);
    b.append(vr, 2);
    // These two types have reserved bytes and a 32-bit length. Written in the short form, they
    // would shift everything the reader finds after them.
    const bool longForm = QByteArray(vr) == "OB" || QByteArray(vr) == "OW";
    if (longForm) {
      Le16(b, 0);
      Le32(b, uint32_t(value.size()));
    } else
      Le16(b, int(value.size()));
    b.append(value);
  };
  auto us = [](int v) {
    QByteArray x;
    Le16(x, v);
    return x;
  };
  elem(0x0002, 0x0010, "UI", QByteArray("1.2.840.10008.1.2.1\0", 20));
  elem(0x0028, 0x0002, "US", us(1));
  elem(0x0028, 0x0004, "CS", "MONOCHROME2 ");
  elem(0x0028, 0x0010, "US", us(2));
  elem(0x0028, 0x0011, "US", us(3));
  elem(0x0028, 0x0100, "US", us(16));
  // 12 of the 16 bits are used and the values are unsigned, so 4095 is the highest one possible.
  // No window is given in the file, so the decoder has to derive the range itself.
  elem(0x0028, 0x0101, "US", us(12));
  elem(0x0028, 0x0103, "US", us(0));
  QByteArray pixels;
  for (int v : {0, 1000, 2000, 3000, 4000, 4095}) Le16(pixels, v);
  elem(0x7FE0, 0x0010, "OW", pixels);
  TBitmap32 bmp;
  TIOParamsVals p;
  ASSERT_TRUE(Decode(b, "dcm", bmp, p).Ok());
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Pixel(0, 0), Color32(0, 0, 0));  // the data's own range: 0..4095
  EXPECT_EQ(bmp.Pixel(2, 1), Color32(255, 255, 255));
  // 2000 * 255 / 4095 is 124.5, rounded up.
  EXPECT_EQ(bmp.Pixel(2, 0).R(), 125);  // 2000 / 4095
  EXPECT_EQ(p.FileType, "DICOM");
  // Two of the six samples are missing, while the element still claims 12 bytes.
  EXPECT_EQ(Decode(b.left(b.size() - 4), "dcm", bmp, p).Status, TDecodeStatus::dsInvalidFormat);
}

TEST(ImageIoTest, Jpeg2000IsLosslessAndReducesForATarget) {
  TBitmap32 src(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      src.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(255 - x)));
  // The first pass makes a JP2 file, the second a bare code stream.
  for (bool stream : {false, true}) {
    const QByteArray bytes = imageio::EncodeJpeg2000(src, stream);
    ASSERT_FALSE(bytes.isEmpty());
    TBitmap32 b;
    TIOParamsVals p;
    ASSERT_TRUE(Decode(bytes, stream ? "j2k" : "jp2", b, p).Ok()) << stream;
    ASSERT_EQ(b.Width(), 64);
    EXPECT_TRUE(p.HasAlpha);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(b.Pixel(x, y), src.Pixel(x, y)) << x << "," << y;
    TDecodeOptions o;
    o.TargetWidth = 16;
    o.TargetHeight = 12;
    // Both forms are decoded as "jp2" here, so the bare stream has to be recognised by its
    // content.
    ASSERT_TRUE(Decode(bytes, "jp2", b, p, o).Ok());
    EXPECT_EQ(b.Width(), 16);  // two resolution levels fewer
    EXPECT_EQ(b.Height(), 12);
    EXPECT_EQ(p.OriginalWidth, 64);
    // 16 columns would now fall short of the target, so only one level may be dropped: 64 / 2 =
    // 32. The decoder never goes below the requested size.
    o.TargetWidth = 17;
    ASSERT_TRUE(Decode(bytes, "jp2", b, p, o).Ok());
    EXPECT_EQ(b.Width(), 32);
  }
}

TEST(ImageIoTest, CmykJpegIsConvertedToRgb) {
  // TurboJPEG writes CMYK as YCCK with Adobe's marker; the values follow Adobe's inverted form.
  QByteArray cmyk;
  for (int i = 0; i < 16 * 16; ++i) {
    const bool left = i % 16 < 8;
    // Left half red (no cyan ink, full magenta and yellow), right half black ink only.
    if (left)
      cmyk.append("\xFF\x00\x00\xFF", 4);
    else
      cmyk.append("\xFF\xFF\xFF\x00", 4);
  }
  const QByteArray jpeg = TestEncodeCmykJpeg(cmyk, 16, 16);
  ASSERT_FALSE(jpeg.isEmpty());
  TBitmap32 b;
  TIOParamsVals p;
  ASSERT_TRUE(Decode(jpeg, "jpg", b, p).Ok());
  // Both samples lie well inside their halves, away from the edge at column 8, and are compared
  // with some slack because JPEG is lossy.
  const TColor32 red = b.Pixel(3, 8), black = b.Pixel(12, 8);
  EXPECT_GT(red.R(), 235);
  EXPECT_LT(red.G(), 20);
  EXPECT_LT(red.B(), 20);
  EXPECT_LT(black.R() + black.G() + black.B(), 40);
}

TEST(ImageIoTest, EnhancedMetafileIsPlayedWithAlpha) {
  QByteArray e;
  // Header: bounds 0,0-99,49; frame 0,0-2646,1323 (0.01 mm, 100 x 50 px at 96 dpi); device 1000 x 1000 px
  // = 264.6 x 264.6 mm.
  Le32(e, 1);
  Le32(e, 88);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 99);
  Le32(e, 49);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 2646);
  Le32(e, 1323);
  e.append(" EMF", 4);
  Le32(e, 0x10000);
  Le32(e, 0);
  Le32(e, 4);
  Le16(e, 3);
  Le16(e, 0);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 1000);
  Le32(e, 1000);
  Le32(e, 265);
  Le32(e, 265);
  // The first record must begin at byte 88, the size stated in the header. These two lines hold
  // the length there if a field is added or removed above.
  e.truncate(88);
  while (e.size() < 88) e.append('\0');
  SelectGreenBrush(e);
  Le32(e, 37);
  Le32(e, 12);
  // The top bit marks a stock object, which needs no slot in the handle table. Without a pen the
  // rectangle is drawn as fill only.
  Le32(e, 0x80000008u);  // NULL_PEN
  Le32(e, 43);
  Le32(e, 24);
  Le32(e, 0);
  Le32(e, 0);
  Le32(e, 50);
  Le32(e, 50);  // RECTANGLE
  Le32(e, 14);
  Le32(e, 20);
  Le32(e, 0);
  Le32(e, 16);
  Le32(e, 20);  // EOF
  TBitmap32 b;
  TIOParamsVals p;
  TDecodeOptions o;
  // The picture of 100 x 50 is scaled by the smaller of 200 / 100 and 150 / 50, giving 200 x 100.
  // The rectangle then ends at column 100, so (50, 50) is inside it and (150, 50) is untouched
  // ground.
  o.TargetWidth = 200;
  o.TargetHeight = 150;
  ASSERT_TRUE(Decode(e, "emf", b, p, o).Ok());
  EXPECT_EQ(b.Width(), 200);
  EXPECT_EQ(b.Height(), 100);
  EXPECT_EQ(b.Pixel(50, 50), Color32(0, 255, 0));
  EXPECT_EQ(b.Pixel(150, 50).A(), 0);
  EXPECT_EQ(p.FileType, "EMF");
}

TEST(ImageIoTest, ExifIsReadFromAJpegFileAndAMissingFileResetsIt) {
  imageio::TExifFields f;
  f.Orientation = 8;
  f.ImageDescription = "Hills";
  const QByteArray jpeg =
      imageio::InsertJpegExifBlock(imageio::EncodeJpeg(TBitmap32(8, 8), 80), imageio::BuildExifBlock(f));
  TIOParamsVals p;
  ASSERT_TRUE(imageio::ReadExifFromFile(testenv::WriteFile(QStringLiteral("e.jpg"), jpeg), p));
  EXPECT_EQ(p.EXIF_Orientation, 8);
  EXPECT_EQ(p.EXIF_ImageDescription, "Hills");
  // p still holds the values of the first file, so the next checks show that a failed read
  // overwrites them.
  EXPECT_FALSE(imageio::ReadExifFromFile(testenv::TestDir() + QStringLiteral("/none.jpg"), p));
  EXPECT_EQ(p.EXIF_Orientation, 1);  // reset to "no EXIF data"
  EXPECT_EQ(p.EXIF_ImageDescription, "");
}

// A few thousand records each filling the whole picture once took minutes to play: drawing is
// charged the pixels it can reach, and a metafile past the budget is refused. Outlines are
// charged their length, not their bounds, so long hairlines still draw.
TEST(ImageIoTest, MetafileDrawingIsBoundedByThePixelsItPaints) {
  // Makes a metafile with the given number of equal records: filled rectangles, or diagonal lines
  // when filled is false. The green brush is selected in both, but a polyline does not use it.
  auto metafile = [](int records, bool filled) {
    QByteArray e = EmfHeader(2);
    SelectGreenBrush(e);
    for (int i = 0; i < records; ++i) {
      if (filled) {
        Le32(e, 43);
        Le32(e, 24);
        for (int v : {0, 0, 99, 99}) Le32(e, uint32_t(v));  // RECTANGLE over the whole picture
      } else {
        Le32(e, 87);
        // 36 bytes: 8 for type and size, 16 for the bounds, 4 for the count and two points of 4
        // bytes.
        Le32(e, 36);
        for (int v : {0, 0, 99, 99}) Le32(e, uint32_t(v));
        Le32(e, 2);
        for (int v : {0, 0, 99, 99}) Le16(e, uint16_t(v));  // POLYLINE16 corner to corner
      }
    }
    Le32(e, 14);
    Le32(e, 20);
    Le32(e, 0);
    Le32(e, 16);
    Le32(e, 20);  // EOF
    return e;
  };
  // One fill covers about 4 million pixels at the size below, so 40 come to 160 million and 200 to
  // 800 million. Charged by their bounds, the 500 lines would come to 2000 million; charged by
  // length, they stay below 2 million.
  const struct {
    const char* Name;
    int Records;
    bool Filled;
    bool Drawn;
  } cases[] = {
      {"forty fills of the picture", 40, true, true},
      {"two hundred fills of the picture", 200, true, false},
      {"five hundred diagonal hairlines", 500, false, true},
  };
  TDecodeOptions large;  // 2000 x 2000 px
  large.TargetWidth = large.TargetHeight = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 b;
    TIOParamsVals p;
    const TDecodeResult r = Decode(metafile(c.Records, c.Filled), "emf", b, p, large);
    EXPECT_EQ(r.Ok(), c.Drawn);
    if (c.Drawn && c.Filled) {
      EXPECT_EQ(b.Pixel(1000, 1000), Color32(0, 255, 0));
    }
    if (!c.Drawn) {
      EXPECT_EQ(r.Status, TDecodeStatus::dsInvalidFormat);
    }
  }
}

TEST(ImageIoTest, ExifBlockRoundTripsAndBrokenBlocksAreHarmless) {
  imageio::TExifFields f;
  f.Orientation = 6;
  f.DateTime = "2001:02:03 04:05:06";
  f.ImageDescription = "Beach";
  // The euro sign is not ASCII, so the comment has to survive in a wider encoding.
  f.UserComment = QString::fromUtf8("Sommer €");
  f.Thumbnail = imageio::EncodeJpeg(TBitmap32(8, 8), 80);
  for (bool big : {false, true}) {
    f.BigEndian = big;
    TIOParamsVals p;
    ASSERT_TRUE(imageio::ParseExifBlock(imageio::BuildExifBlock(f), p));
    EXPECT_EQ(p.EXIF_Orientation, 6);
    EXPECT_EQ(p.EXIF_DateTime, "2001:02:03 04:05:06");  // no DateTimeOriginal: DateTime
    EXPECT_EQ(p.EXIF_ImageDescription, "Beach");
    EXPECT_EQ(p.EXIF_UserComment, QString::fromUtf8("Sommer €"));
    EXPECT_EQ(p.EXIF_Thumbnail, f.Thumbnail);
  }
  // The loop above ended with BigEndian set, so the damaged blocks are in that byte order.
  const QByteArray block = imageio::BuildExifBlock(f);
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    // Even rounds use a block cut at a random length, odd ones the whole block with eight random
    // bytes written over it.
    QByteArray broken = block.left(qsizetype(rng() % block.size()));
    if (i % 2) {
      broken = block;
      for (int k = 0; k < 8; ++k) broken[qsizetype(rng() % broken.size())] = char(rng());
    }
    TIOParamsVals p;
    // The result is not checked, since a changed byte may leave the block readable. What must hold
    // either way is an orientation from 1 to 8.
    imageio::ParseExifBlock(broken, p);
    EXPECT_GE(p.EXIF_Orientation, 1);
    EXPECT_LE(p.EXIF_Orientation, 8);
  }
}

TEST(ImageIoTest, DamagedFilesOfEveryFormatNeverCrash) {
  TBitmap32 src(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) src.SetPixel(x, y, Color32(uint8_t(x * 9), uint8_t(y * 13), 77, uint8_t(x * 10)));
  const QImage img = src.View();
  struct Sample {
    QByteArray Bytes;
    const char* Ext;
  };
  // The GIFs use an 8 x 8 corner because MakeGif allows 256 colours; the full picture of 24 x 16
  // has 384 different ones.
  std::vector<Sample> samples = {
      {imageio::EncodeJpeg(src, 80), "jpg"},
      {imageio::EncodePng(src), "png"},
      {imageio::EncodeJpeg2000(src, false), "jp2"},
      {QtEncode(img, "bmp"), "bmp"},
      {MakeGif(img.copy(0, 0, 8, 8)), "gif"},
      {QtEncode(img, "tiff"), "tif"},
      {MakeGif(img.copy(0, 0, 8, 8)), "gif"},
      {QtEncode(img, "ico"), "ico"},
      {MakePcx(img, 3), "pcx"},
      {MakePcx(img, 1), "pcx"},
  };
  const QString tga = testenv::TestDir() + "/s.tga";
  ASSERT_TRUE(imageio::EncodePictureFile(src, tga, 90));
  samples.push_back({testenv::ReadFile(tga), "tga"});
  std::mt19937 rng(1234);
  for (const Sample& s : samples) {
    ASSERT_FALSE(s.Bytes.isEmpty()) << s.Ext;
    TBitmap32 ok;
    TIOParamsVals p;
    // The intact file must decode first; otherwise the refusals below would prove nothing about
    // damage.
    ASSERT_TRUE(Decode(s.Bytes, s.Ext, ok, p).Ok()) << s.Ext;
    for (int i = 0; i < 60; ++i) {
      QByteArray broken = s.Bytes;
      if (i % 3 == 0)
        broken.truncate(qsizetype(rng() % broken.size()));
      else
        for (int k = 0; k < 1 + i % 5; ++k) broken[qsizetype(rng() % broken.size())] = char(rng());
      TBitmap32 b;
      const TDecodeResult r = Decode(broken, s.Ext, b, p);
      if (r.Ok()) {
        EXPECT_FALSE(b.Empty()) << s.Ext;
        // A changed header may claim another size, but an accepted picture has to stay within
        // 16,777,216 pixels. The product is taken in 64 bits so that it cannot overflow.
        EXPECT_LE(int64_t(b.Width()) * b.Height(), 16ll * 1024 * 1024) << s.Ext;
      } else {
        EXPECT_TRUE(b.Empty()) << s.Ext;
      }
    }
  }
}

TEST(ImageIoTest, IEBitmapHoldsColourAndOptionalAlpha) {
  TIEBitmap b(2, 1);
  EXPECT_FALSE(b.HasAlphaChannel());
  // The bitmap has no alpha plane yet, so the alpha of 4 is dropped and only the colour is kept.
  b.SetPixel(0, 0, Color32(1, 2, 3, 4));
  EXPECT_EQ(b.Pixel(0, 0), Color32(1, 2, 3, 255));  // no plane: opaque
  // Asking for the alpha row creates the plane. It starts out opaque, which is why pixel 0 still
  // has 255 afterwards.
  b.AlphaScanLine(0)[1] = 9;
  EXPECT_EQ(b.Pixel(1, 0).A(), 9);
  EXPECT_EQ(b.Pixel(0, 0).A(), 255);
  const QImage q = b.ToQImage();
  EXPECT_EQ(q.format(), QImage::Format_ARGB32);
  TIEBitmap c;
  ASSERT_TRUE(c.FromQImage(q));
  EXPECT_EQ(c.Pixel(1, 0), b.Pixel(1, 0));
  // One column above the limit must fail and also drop the picture that c held until now.
  EXPECT_FALSE(c.Allocate(TBitmap32::kMaxSide + 1, 1));
  EXPECT_TRUE(c.Empty());
}

TEST(ImageIoTest, MetafileTextIsDrawnInItsColourOnATransparentGround) {
  QByteArray emf = EmfHeader(2);
  QByteArray font;
  Le32(font, 1);
  // The negative height asks for characters 40 units high. The picture is decoded at its own size,
  // so that is 40 pixels.
  Le32(font, uint32_t(-40));
  Le32(font, 0);
  Le32(font, 0);
  Le32(font, 0);
  Le32(font, 700);
  font.append(QByteArray(8, '\0'));
  for (QChar c : QString("Arial").leftJustified(32, QChar(0))) Le16(font, c.unicode());
  Le32(emf, 82);
  Le32(emf, uint32_t(8 + font.size()));
  emf.append(font);  // EXTCREATEFONTINDIRECTW
  Le32(emf, 37);
  Le32(emf, 12);
  Le32(emf, 1);  // SELECTOBJECT 1
  Le32(emf, 18);
  Le32(emf, 12);
  Le32(emf, 1);  // SETBKMODE TRANSPARENT
  Le32(emf, 24);
  Le32(emf, 12);
  Le32(emf, 0x000000FF);  // SETTEXTCOLOR red
  QByteArray text;
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 99);
  Le32(text, 99);
  Le32(text, 1);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 10);
  Le32(text, 10);
  Le32(text, 1);
  // As in the record above with the extreme values, the characters start 76 bytes into the record.
  Le32(text, 76);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le32(text, 0);
  Le16(text, 'H');
  Le16(text, 0);
  Le32(emf, 84);
  Le32(emf, uint32_t(8 + text.size()));
  emf.append(text);  // EXTTEXTOUTW "H" at 10,10 (top)
  Le32(emf, 14);
  Le32(emf, 20);
  Le32(emf, 0);
  Le32(emf, 16);
  Le32(emf, 20);
  TBitmap32 b;
  TIOParamsVals p;
  ASSERT_TRUE(DecodeExact(emf, "emf", b, p).Ok());
  ASSERT_EQ(b.Width(), 100);
  // Ink counts pure red pixels inside the square from 8 to 59, and stray counts anything not
  // transparent outside it. Blended edge pixels inside the square count as neither, so smoothing
  // of the glyph does not matter.
  int ink = 0, stray = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const TColor32 c = b.Pixel(x, y);
      if (c.A() == 0) continue;
      if (x >= 8 && x < 60 && y >= 8 && y < 60 && c.R() == 255 && c.G() == 0 && c.B() == 0)
        ++ink;
      else if (x < 8 || x >= 60 || y < 8 || y >= 60)
        ++stray;
    }
  EXPECT_GT(ink, 50);  // a bold 40 px "H" below and right of its top-left reference point
  EXPECT_EQ(stray, 0);
}
