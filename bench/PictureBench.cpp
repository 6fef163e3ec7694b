// Picture loading: a 24-megapixel photo at full size and at the compositor's 1600 x 1200 target
// (reduced-scale decoding, then fitted to it), against Qt's reader with a scaled size and
// libvips' thumbnail path; and a folder of camera photos
// loaded as thumbnails through the thumbnail loader (EXIF thumbnails).
#include <benchmark/benchmark.h>

#include "VipsPeer.h"  // first: see there

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include "Peers.h"
#include "bench/BenchSupport.h"
#include "foundation/BitmapUtils.h"
#include "foundation/PictureLoader.h"
#include "platform/imageio/Exif.h"
#include "platform/imageio/PictureDecoder.h"

namespace {

using bench::PhotoLike;

// Builds the JPEGs the benchmarks read: one 6000 x 4000 photo, and 200 copies of a 3000 x 2000
// photo that carries a 160 x 120 picture in its EXIF block. The temporary folder goes when this
// object does, so the paths hold only as long as it lives.
struct Fixtures {
  QTemporaryDir Dir;
  QString Big;
  std::vector<QString> Camera;
  Fixtures() {
    Big = Dir.filePath("big.jpg");
    imageio::EncodePictureFile(PhotoLike(6000, 4000), Big, 90);
    const TBitmap32 photo = PhotoLike(3000, 2000);
    const TBitmap32 thumb = PhotoLike(160, 120);
    imageio::TExifFields exif;
    exif.Thumbnail = imageio::EncodeJpeg(thumb, 85);
    exif.DateTimeOriginal = "2023:05:06 07:08:09";
    // Encoding is done once and the same bytes go under every name, so the 200 files differ in
    // name only and setup costs one photo's encoding.
    const QByteArray jpeg = imageio::InsertJpegExifBlock(imageio::EncodeJpeg(photo, 90), imageio::BuildExifBlock(exif));
    for (int i = 0; i < 200; ++i) {
      const QString name = Dir.filePath(QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
      QFile f(name);
      if (f.open(QIODevice::WriteOnly)) f.write(jpeg);
      Camera.push_back(name);
    }
  }
};

// The files are made on the first call and kept until the program exits. Each benchmark calls this
// before its timed loop, so the encoding is never measured.
Fixtures& Files() {
  static Fixtures f;
  return f;
}

void BM_LoadPicture24MP_FullSize(benchmark::State& state) {
  const QString path = Files().Big;
  for (auto _ : state) {
    // A new bitmap on each pass keeps the allocation of the full picture, 6000 x 4000 x 4 = 96 MB,
    // inside the measured time.
    TBitmap32 b;
    if (!LoadPictureToBitmap32(&b, path).isEmpty()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(b.Bits());
  }
  // Counts the source's 24 megapixels per pass, which the library divides by the elapsed time: 10
  // passes in 2 s give 120 MP/s.
  state.counters["MP/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadPicture24MP_FullSize)->Unit(benchmark::kMillisecond);

// Loading at the compositor's 1600 x 1200 target ends in a picture of the fitted size: ours
// loads at the target (a reduced decoding scale) and resizes once; Qt's reader and libvips'
// thumbnail path are asked for the same fitted size.
void BM_LoadPicture24MP_Target1600x1200(benchmark::State& state) {
  const QString path = Files().Big;
  for (auto _ : state) {
    TBitmap32 b;
    // The loader returns an error text, empty on success, so the resize runs only on a picture
    // that was loaded.
    if (!LoadPictureToBitmap32(&b, path, nullptr, 1600, 1200).isEmpty() ||
        !ResizeBitmap32(&b, 1600, 1200, true, TResamplerType::rtLinear))
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(b.Bits());
  }
  // Still the source's megapixels, not those of the smaller result, so the rate compares directly
  // with the full-size one.
  state.counters["MP/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadPicture24MP_Target1600x1200)->Unit(benchmark::kMillisecond);

void BM_QImageReader24MP_FullSize(benchmark::State& state) {
  imageio::EnsureImageAllocationLimit();
  const QString path = Files().Big;
  for (auto _ : state) {
    // A reader is spent once it has read a JPEG, so each pass needs its own, and opening the file
    // is part of the time.
    QImageReader r(path);
    QImage img = r.read();
    if (img.isNull()) state.SkipWithError("Qt read failed");
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QImageReader24MP_FullSize)->Unit(benchmark::kMillisecond);

void BM_QImageReader24MP_Scaled1600x1200(benchmark::State& state) {
  imageio::EnsureImageAllocationLimit();
  const QString path = Files().Big;
  for (auto _ : state) {
    QImageReader r(path);
    // Qt scales to exactly this size without keeping proportions, so the fit is worked out here:
    // the width is the tighter limit, and 4000 x 1600 / 6000 = 1066.67, cut to 1066.
    r.setScaledSize(QSize(1600, 1066));
    QImage img = r.read();
    if (img.isNull()) state.SkipWithError("Qt read failed");
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QImageReader24MP_Scaled1600x1200)->Unit(benchmark::kMillisecond);
// The constant exists so that the pairs are declared before main runs. The strings repeat the
// benchmark functions' names, so a renamed function must be renamed here too.
const bool kLoadPeers = ComparePeers("BM_LoadPicture24MP_Target1600x1200", "BM_QImageReader24MP_Scaled1600x1200") &&
                        ComparePeers("BM_LoadPicture24MP_FullSize", "BM_QImageReader24MP_FullSize");

#ifdef VARNETT_HAVE_VIPS
void BM_VipsThumbnail24MP_1600x1200(benchmark::State& state) {
  const QByteArray path = Files().Big.toLocal8Bit();
  // Width and height form a box that libvips fits the photo into, keeping its proportions; the
  // null pointer ends the list of optional arguments.
  RunVips(state, [&](VipsImage** out) { return vips_thumbnail(path.constData(), out, 1600, "height", 1200, nullptr); });
  state.counters["MP/s"] = benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// libvips works on threads of its own, which the main thread's CPU time would leave out, so wall
// time is used.
BENCHMARK(BM_VipsThumbnail24MP_1600x1200)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
const bool kVipsPeer = ComparePeers("BM_LoadPicture24MP_Target1600x1200", "BM_VipsThumbnail24MP_1600x1200");

void BM_Thumbnails200CameraJpegs(benchmark::State& state) {
  const auto& files = Files().Camera;
  for (auto _ : state) {
    for (const QString& f : files) {
      TIEBitmap ie;
      // The 4096 limit exceeds the photo's 3000 x 2000 and so asks for no reduction; a width of
      // 160 therefore shows that the embedded thumbnail was used and not the photo itself.
      if (!LoadPictureToIEBitmap(&ie, f, true, 4096, 4096).isEmpty() || ie.Width() != 160)
        state.SkipWithError("thumbnail failed");
      benchmark::DoNotOptimize(ie.ScanLine(0));
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(double(files.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Thumbnails200CameraJpegs)->Unit(benchmark::kMillisecond);

void BM_Thumbnails200CameraJpegs_NoExifThumbnail(benchmark::State& state) {
  const auto& files = Files().Camera;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      TIEBitmap ie;
      // Same limits with the thumbnail switched off, so the photo itself has to be decoded.
      if (!LoadPictureToIEBitmap(&ie, files[size_t(i)], false, 4096, 4096).isEmpty())
        state.SkipWithError("load failed");
      benchmark::DoNotOptimize(ie.ScanLine(0));
    }
  }
  // The 20 must match the loop's bound; being per file, the rate still compares with the 200-file
  // benchmark.
  state.counters["files/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Thumbnails200CameraJpegs_NoExifThumbnail)->Unit(benchmark::kMillisecond);

}  // namespace
