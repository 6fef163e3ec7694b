// The mosaic against fingerprints of its output from before its painting was reworked for
// speed: every cell shape, with and without anti-aliasing, seams thin and thick, sizes down to
// the few pixels where the edge rules take over. The pixels must stay exactly as they were.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include "imaging/PixelBuffers.h"
#include "platform/gfx/Bitmap32.h"

namespace {

// Colour fields, fine detail and a varying alpha (which the mosaic must leave alone).
TBitmap32 Picture(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t n = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
      b.SetPixel(x, y, Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(n >> 13), uint8_t(n >> 24)));
    }
  return b;
}

QByteArray Fingerprint(const TBitmap32& b) {
  return QCryptographicHash::hash(
             QByteArray::fromRawData(reinterpret_cast<const char*>(b.Bits()), qsizetype(b.Width()) * b.Height() * 4),
             QCryptographicHash::Sha1)
      .toHex()
      .left(16);
}

struct TMosaicCase {
  int w, h, cells, angle, line;
  uint8_t shape;
  bool aa;
  const char* want;
};

constexpr TMosaicCase kCases[] = {
    {320, 240, 100, 45, 3, 0, true, "a9f0dc6611715e27"},
    {320, 240, 100, 0, 3, 0, true, "a925eb727a7ec56d"},
    {320, 240, 60, 0, 4, 1, true, "c54405bde893dd2c"},
    {320, 240, 100, 45, 3, 0, false, "ef702be5de8ee722"},
    {301, 203, 250, 0, 1, 1, false, "55330de03e199ea3"},
    {301, 203, 40, 30, 9, 0, true, "4f4ecb5a3a348582"},
    {97, 61, 20, 0, 0, 1, true, "be3deac6baa016fe"},
    {5, 4, 2, 0, 1, 0, true, "66346f24bb0b9370"},
    {3, 2, 1, 0, 1, 0, true, "bf664fccd4fb68fb"},
    {2, 7, 1, 0, 1, 0, true, "6029a8c033de7113"},
    {200, 150, 30, 0, 2, 7, true, "72f270c2d47fec6d"},
    // The effect's own settings on a larger picture: diamonds, squares, hexagons.
    {800, 600, 1000, 45, 10, 0, true, "99577778125b328e"},
    {800, 600, 1000, 0, 10, 0, true, "742cffde8f93e0a4"},
    {800, 600, 1000, 0, 10, 1, true, "b9272753556a30ee"},
    {640, 480, 333, 30, 5, 1, true, "b663956a76a01623"},
};

TEST(MosaicReference, OutputIsAsBefore) {
  for (const TMosaicCase& c : kCases) {
    TBitmap32 b = Picture(c.w, c.h);
    MosaicCells(b, c.cells, c.angle, c.line, c.shape, c.aa);
    EXPECT_EQ(Fingerprint(b), QByteArray(c.want)) << c.w << "x" << c.h << " shape " << int(c.shape);
  }
}

}  // namespace
