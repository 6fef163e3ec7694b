// Throughput of the imaging core: resizing with each resampler against Qt's smooth scaling and
// libvips, the pixel filters, the colour adjustment and a full gradient fill.
#include <benchmark/benchmark.h>

#include "VipsPeer.h"  // first: see there

#include <QImage>
#include <QThread>
#include <QThreadPool>

#include <string>
#include <utility>

#include "PeerRatio.h"
#include "Peers.h"
#include "foundation/BitmapUtils.h"
#include "imaging/Gradient.h"
#include "imaging/PixelFilters.h"
#include "platform/gfx/Resample.h"

namespace {

// A deterministic photo-like picture: smooth colour fields with some fine detail.
const TBitmap32& Picture(int w, int h) {
  static TBitmap32 big, small;
  TBitmap32& b = w > 2000 ? big : small;
  if (b.Width() != w) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      TColor32* p = b.ScanLine(y);
      for (int x = 0; x < w; ++x)
        p[x] = Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x ^ y) & 0xFF), 255);
    }
  }
  return b;
}

void SetRate(benchmark::State& state, int64_t pixels) {
  state.counters["MP/s"] =
      benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Resizing a 6000 x 4000 photo to 1600 x 1200, on one core and on all of them. Each peer gets
// its own best input, made outside the timed loop: Qt its premultiplied format, libvips a
// four-band memory image (which it filters without alpha weighting, so it does less work).
// Every run makes a new output picture, as each peer does.
constexpr int kSrcW = 6000, kSrcH = 4000, kDstW = 1600, kDstH = 1200;

// Runs fn with every threaded peer held to `threads` (0: all cores), then lets them free.
template <typename Fn>
void WithThreads(int threads, Fn fn) {
  SetResampleThreads(threads);
  QThreadPool::globalInstance()->setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
#ifdef VARNETT_HAVE_VIPS
  vips_concurrency_set(threads);
#endif
  fn();
  SetResampleThreads(0);
  QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
#ifdef VARNETT_HAVE_VIPS
  vips_concurrency_set(0);
#endif
}

void Resize(benchmark::State& state, TResamplerType r, int threads) {
  const TBitmap32& src = Picture(kSrcW, kSrcH);
  WithThreads(threads, [&] {
    for (auto _ : state) {
      TBitmap32 out;
      Resample(src, out, kDstW, kDstH, r);
      benchmark::DoNotOptimize(out.Bits());
    }
  });
  SetRate(state, int64_t(kSrcW) * kSrcH);  // source megapixels per second
}

// Qt's smooth scaling on its own best input, the premultiplied format.
const QImage& QtSource() {
  static const QImage src = Picture(kSrcW, kSrcH).View().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return src;
}

void QtSmooth(benchmark::State& state, int threads) {
  const QImage& src = QtSource();
  WithThreads(threads, [&] {
    for (auto _ : state) {
      const QImage out = src.scaled(kDstW, kDstH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      benchmark::DoNotOptimize(out.constBits());
    }
  });
  SetRate(state, int64_t(kSrcW) * kSrcH);
}

// Ours and QImage::scaled taking turns within each iteration, so that both meet the same moment
// of a machine others share; median_ratio (the median of the per-iteration ratios) is the
// figure least disturbed by their load. Qt scales on a thread of the global pool, even when
// held to one; on one core ours runs on that same (single) pool thread, so that neither side
// gets a different processor than the other.
void ResizeBesideQt(benchmark::State& state, TResamplerType r, int threads) {
  const TBitmap32& src = Picture(kSrcW, kSrcH);
  const QImage& qsrc = QtSource();
  auto resize = [&] {
    TBitmap32 out;
    Resample(src, out, kDstW, kDstH, r);
    benchmark::DoNotOptimize(out.Bits());
  };
  WithThreads(threads, [&] {
    bench::RunAgainstPeerAlternating(
        state,
        [&] {
          if (threads != 1) return resize();
          QThreadPool::globalInstance()->start(resize);
          QThreadPool::globalInstance()->waitForDone();
        },
        [&] {
          const QImage out = qsrc.scaled(kDstW, kDstH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
          benchmark::DoNotOptimize(out.constBits());
        },
        [] {});
  });
}

#ifdef VARNETT_HAVE_VIPS
// vips_reduce is libvips' kernel resampler, the filter widened to the shrink factor as ours is.
void VipsReduce(benchmark::State& state, VipsKernel kernel, int threads) {
  static VipsImage* const src =
      StartVips() ? vips_image_new_from_memory(Picture(kSrcW, kSrcH).Bits(), size_t(kSrcW) * kSrcH * 4, kSrcW, kSrcH, 4,
                                               VIPS_FORMAT_UCHAR)
                  : nullptr;
  if (!src) {
    state.SkipWithError("libvips did not start");
    return;
  }
  WithThreads(threads, [&] {
    RunVips(state, [&](VipsImage** out) {
      return vips_reduce(src, out, double(kSrcW) / kDstW, double(kSrcH) / kDstH, "kernel", kernel, nullptr);
    });
  });
  SetRate(state, int64_t(kSrcW) * kSrcH);
}
#endif

const char* const kResamplerNames[] = {"nearest", "draft", "linear", "cubic"};

bool RegisterResize() {
  for (int threads : {1, 0}) {
    const std::string cores = threads == 1 ? "1core" : "allcores";
    for (int r = 0; r < 4; ++r)
      benchmark::RegisterBenchmark(("Resize/" + cores + "/" + kResamplerNames[r]).c_str(),
                                   [r, threads](benchmark::State& s) { Resize(s, TResamplerType(r), threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    benchmark::RegisterBenchmark(("Resize/" + cores + "/peer:QImage::scaled").c_str(),
                                 [threads](benchmark::State& s) { QtSmooth(s, threads); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    ComparePeers("Resize/" + cores + "/linear", "Resize/" + cores + "/peer:QImage::scaled");
    for (int r : {1, 2, 3})
      benchmark::RegisterBenchmark(("ResizeBesideQt/" + cores + "/" + kResamplerNames[r]).c_str(),
                                   [r, threads](benchmark::State& s) { ResizeBesideQt(s, TResamplerType(r), threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
#ifdef VARNETT_HAVE_VIPS
    for (auto [name, kernel] : {std::pair{"linear", VIPS_KERNEL_LINEAR}, std::pair{"cubic", VIPS_KERNEL_CUBIC}})
      benchmark::RegisterBenchmark(("Resize/" + cores + "/peer:vips_reduce:" + name).c_str(),
                                   [kernel, threads](benchmark::State& s) { VipsReduce(s, kernel, threads); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
#endif
    ComparePeers("Resize/" + cores + "/linear", "Resize/" + cores + "/peer:vips_reduce:linear");
    ComparePeers("Resize/" + cores + "/cubic", "Resize/" + cores + "/peer:vips_reduce:cubic");
  }
  return true;
}
const bool kResizeRegistered = RegisterResize();

template <typename Fn>
void RunFilter(benchmark::State& state, Fn fn) {
  TBitmap32 b = Picture(1600, 1200);
  for (auto _ : state) {
    fn(b);
    benchmark::DoNotOptimize(b.Bits());
  }
  SetRate(state, 1600ll * 1200);
}

void BM_Sepia(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { SepiaOrBrightness(b, 0); });
}
void BM_Brightness(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { SepiaOrBrightness(b, 40); });
}
void BM_GrayScale(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { GrayScale(b); });
}
void BM_Negative(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { Negative(b); });
}
void BM_BlendColor(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { BlendColor(b, Color32(10, 20, 30, 128), 0); });
}
void BM_Flip(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { Flip(b, true, true); });
}
void BM_AdjustHSL(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AdjustHSL(b, 30, 40, 10); });
}
void BM_BCSLut(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) {
    TBCSCorrectLut lut;
    BuildBCSLut(lut, 10, 20, 30);
    ApplyBCSLut(b, lut);
  });
}
void BM_AutoLevels(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AutoLevels(b, 1); });
}
void BM_AdjustImageColors(benchmark::State& s) {
  RunFilter(s, [](TBitmap32& b) { AdjustImageColors(b, 10, 20, 30); });
}
void BM_AlphaFromMask(benchmark::State& s) {
  const TBitmap32 mask = Picture(1600, 1200);
  RunFilter(s, [&mask](TBitmap32& b) { AlphaFromMask(b, mask, true, false); });
}
void BM_BlendByMask(benchmark::State& s) {
  const TBitmap32 mask = Picture(1600, 1200);
  RunFilter(s, [&mask](TBitmap32& b) { BlendByMask(b, mask, clRed32, true); });
}
BENCHMARK(BM_Sepia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustHSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BCSLut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustImageColors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaFromMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendByMask)->Unit(benchmark::kMillisecond);

void BM_GradientFill(benchmark::State& state) {
  TGR32_Gradient g;
  g.SetStyle(TGR32_GradientStyle(state.range(0)));
  TBitmap32 dst;
  for (auto _ : state) {
    g.Draw(dst, TRect(0, 0, 1600, 1200));
    benchmark::DoNotOptimize(dst.Bits());
  }
  SetRate(state, 1600ll * 1200);
}
BENCHMARK(BM_GradientFill)
    ->Arg(gsRadialC)
    ->Arg(gsLinearV)
    ->Arg(gsDiamond)
    ->ArgName("style")
    ->Unit(benchmark::kMillisecond);

}  // namespace
