// A 24-megapixel photo decoded at the scale that covers a 1920 x 1080 show window (3/8 here),
// ours in bands on several threads beside TurboJPEG's decode of the whole picture on one; the
// same file in memory for both, taking turns at going first.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "platform/gfx/ParallelRows.h"
#include "platform/imageio/PictureDecoder.h"

namespace {

void BM_JpegDecodeForShowWindow_vs_WholeDecode(benchmark::State& state) {
  const QByteArray jpeg = imageio::EncodeJpeg(bench::PhotoLike(6000, 4000), 90);
  imageio::TDecodeOptions o;
  o.TargetWidth = 1920;
  o.TargetHeight = 1080;
  const auto decode = [&](int threads) {
    SetRowThreads(threads);
    TBitmap32 picture;
    TIOParamsVals params;
    if (!imageio::DecodePicture(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), "jpg", o,
                                picture, params)
             .Ok() ||
        picture.Width() != 2250)
      state.SkipWithError("the photo did not decode at 3/8");
    SetRowThreads(0);
    benchmark::DoNotOptimize(picture.Bits());
  };
  bench::RunAgainstPeerAlternating(
      state, [&] { decode(0); }, [&] { decode(1); }, [] {});
}
BENCHMARK(BM_JpegDecodeForShowWindow_vs_WholeDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
