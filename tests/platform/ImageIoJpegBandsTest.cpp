// A large JPEG is decoded in bands on several threads; every row must be the one the decoder of
// the whole picture makes, at every reduced scale and for every sampling of the colours.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QByteArray>

#include <cstring>
#include <string>

#include "platform/gfx/ParallelRows.h"
#include "platform/imageio/PictureDecoder.h"
#include "tests/support/TurboJpegFiles.h"

namespace {

// Noise over ramps: every block has detail, so no band is a flat copy of another.
QByteArray TestPicture(int w, int h) {
  QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int n = int((seed >> 16) & 3);
      char* p = rgb.data() + (qsizetype(y) * w + x) * 3;
      p[0] = char((x * 255 / w + n) & 255);
      p[1] = char((y * 255 / h + n) & 255);
      p[2] = char(((x ^ y) + n) & 255);
    }
  }
  return rgb;
}

QByteArray Encode(const QByteArray& rgb, int w, int h, int subsampling, int flags) {
  return fixtures::EncodeTurboJpeg(rgb, w, h, TJPF_RGB, subsampling, 88, flags);
}

struct TDecoded {
  imageio::TDecodeStatus Status;
  TBitmap32 Picture;
};

TDecoded Decode(const QByteArray& jpeg, int targetW, int targetH, int threads) {
  SetRowThreads(threads);
  imageio::TDecodeOptions o;
  o.TargetWidth = targetW;
  o.TargetHeight = targetH;
  TDecoded d;
  TIOParamsVals params;
  d.Status = imageio::DecodePicture(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), "jpg", o,
                                    d.Picture, params)
                 .Status;
  SetRowThreads(0);
  return d;
}

void ExpectSameDecode(const QByteArray& jpeg, int targetW, int targetH, const std::string& what) {
  const TDecoded whole = Decode(jpeg, targetW, targetH, 1);
  const TDecoded banded = Decode(jpeg, targetW, targetH, 8);
  ASSERT_EQ(int(banded.Status), int(whole.Status)) << what;
  ASSERT_EQ(banded.Picture.Width(), whole.Picture.Width()) << what;
  ASSERT_EQ(banded.Picture.Height(), whole.Picture.Height()) << what;
  for (int y = 0; y < whole.Picture.Height(); ++y) {
    ASSERT_EQ(std::memcmp(banded.Picture.ScanLine(y), whole.Picture.ScanLine(y), size_t(whole.Picture.Width()) * 4), 0)
        << what << ", row " << y << " of " << whole.Picture.Height();
  }
}

}  // namespace

TEST(ImageIoJpegBandsTest, BandedRowsEqualTheWholeDecodeForEverySamplingAndScale) {
  // Sides that are no multiple of any block size, so the last band ends inside a block row.
  constexpr int kW = 2403, kH = 1717;
  const QByteArray rgb = TestPicture(kW, kH);
  struct Sampling {
    int Kind;
    const char* Name;
  };
  const Sampling samplings[] = {{TJSAMP_444, "4:4:4"}, {TJSAMP_422, "4:2:2"}, {TJSAMP_420, "4:2:0"},
                                {TJSAMP_440, "4:4:0"}, {TJSAMP_411, "4:1:1"}, {TJSAMP_GRAY, "grey"}};
  // Targets that pick the full size, 1/2, 3/8 and 1/4 of it.
  const int targets[][2] = {{0, 0}, {1200, 850}, {900, 640}, {600, 420}};
  for (const Sampling& s : samplings) {
    const QByteArray jpeg = Encode(rgb, kW, kH, s.Kind, 0);
    ASSERT_FALSE(jpeg.isEmpty()) << s.Name;
    for (const auto& t : targets)
      ExpectSameDecode(jpeg, t[0], t[1],
                       std::string(s.Name) + " for " + std::to_string(t[0]) + " x " + std::to_string(t[1]));
  }
}

TEST(ImageIoJpegBandsTest, ProgressiveAndDamagedFilesDecodeAsWhole) {
  constexpr int kW = 1999, kH = 1501;
  const QByteArray rgb = TestPicture(kW, kH);
  ExpectSameDecode(Encode(rgb, kW, kH, TJSAMP_420, TJFLAG_PROGRESSIVE), 0, 0, "progressive");
  // Entropy-coded data overwritten halfway: the decoder warns of corrupt data and goes on.
  QByteArray damaged = Encode(rgb, kW, kH, TJSAMP_420, 0);
  ASSERT_GT(damaged.size(), 4000);
  for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] = char(0x5A);
  ExpectSameDecode(damaged, 0, 0, "damaged");
  ExpectSameDecode(damaged, 1000, 751, "damaged at 1/2");
  // Every row there but the end marker.
  const QByteArray whole = Encode(rgb, kW, kH, TJSAMP_420, 0);
  ExpectSameDecode(whole.left(whole.size() - 2), 0, 0, "no end marker");
  ExpectSameDecode(whole + QByteArray(100, char(0x11)), 0, 0, "bytes after the end");
  // Cut short: refused either way.
  const QByteArray cut = damaged.left(damaged.size() / 3);
  ExpectSameDecode(cut, 0, 0, "cut short");
  EXPECT_NE(int(Decode(cut, 0, 0, 8).Status), int(imageio::TDecodeStatus::dsOk));
}
