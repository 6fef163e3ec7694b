#pragma once
// libvips as a benchmark peer, when it is installed (bench/packages.txt). Include this first:
// glib's member names clash with Qt's keyword macros.
#ifdef VARNETT_HAVE_VIPS
#include <benchmark/benchmark.h>
#include <vips/vips.h>

// Starts libvips once, with its operation cache off so that every run does the work.
inline bool StartVips() {
  static const bool started = VIPS_INIT("bench") == 0;
  if (started) vips_cache_set_max(0);
  return started;
}

// Runs make(&out) in the timed loop and computes each lazy result into memory, as a caller that
// needs the pixels would.
template <typename Make>
void RunVips(benchmark::State& state, Make make) {
  if (!StartVips()) {
    state.SkipWithError("libvips did not start");
    return;
  }
  for (auto _ : state) {
    VipsImage* out = nullptr;
    if (make(&out) != 0) {
      state.SkipWithError(vips_error_buffer());
      break;
    }
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    g_object_unref(out);
  }
}
#endif
