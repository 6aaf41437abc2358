// Per-frame cost of the external window's sinks at 720p and 1080p: the plain copy and the grey
// conversion into a picture, beside libswscale's BGR24 -> GRAY8 (full range). After the
// benchmarks it prints ours / swscale for the grey conversion at each size.

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "render/VonkRender/src/MyRenderSink.h"

namespace {

// Owns the swscale context and frees it in the destructor, so it must not be copied; frame() hands
// out references. All three operations read bgr; copy() and ours() write out, theirs() writes
// grey.
struct Frame {
  int width, height;
  std::vector<unsigned char> bgr, out, grey;
  SwsContext* sws = nullptr;
  Frame(int w, int h) : width(w), height(h), bgr(size_t(w) * h * 3), out(bgr.size()), grey(size_t(w) * h) {
    // A fixed seed makes the picture the same on each run.
    std::mt19937 random(7);
    for (auto& b : bgr) b = static_cast<unsigned char>(random());
    // Source and target have the same size, so only the pixel format changes.
    sws = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
    const int* c = sws_getCoefficients(SWS_CS_ITU601);
    // Full range on both sides with BT.601 weights; brightness 0, and contrast and saturation of
    // 1.0, which is 1 << 16 in 16.16 fixed point.
    sws_setColorspaceDetails(sws, c, 1, c, 1, 0, 1 << 16, 1 << 16);
  }
  ~Frame() { sws_freeContext(sws); }
  void copy() { std::memcpy(out.data(), bgr.data(), bgr.size()); }
  // The length is in bytes, not pixels. The output buffer is as large as the source, while swscale
  // writes one byte per pixel.
  void ours() { GrayScaleBGR(out.data(), bgr.data(), static_cast<unsigned>(bgr.size())); }
  void theirs() {
    // swscale takes arrays of plane pointers; packed BGR and grey use the first entry and the rest
    // stay null.
    const uint8_t* src[4] = {bgr.data()};
    const int srcStride[4] = {width * 3};
    uint8_t* dst[4] = {grey.data()};
    const int dstStride[4] = {width};
    sws_scale(sws, src, srcStride, 0, height, dst, dstStride);
  }
};

Frame& frame(int height) {
  // Both pictures are built on the first call, before any timed loop starts, and shared by the
  // benchmarks and main().
  static Frame f720(1280, 720), f1080(1920, 1080);
  return height == 720 ? f720 : f1080;
}

void BM_Copy(benchmark::State& state) {
  Frame& f = frame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.copy();
    benchmark::DoNotOptimize(f.out.data());
  }
  // Counts source bytes, as the two grey benchmarks do, so the throughputs compare although
  // swscale writes a third as much.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bgr.size()));
}

void BM_GreyOurs(benchmark::State& state) {
  Frame& f = frame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.ours();
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bgr.size()));
}

void BM_GreySwscale(benchmark::State& state) {
  Frame& f = frame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.theirs();
    benchmark::DoNotOptimize(f.grey.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bgr.size()));
}

BENCHMARK(BM_Copy)->Arg(720)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreyOurs)->Arg(720)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GreySwscale)->Arg(720)->Arg(1080)->Unit(benchmark::kMicrosecond);

template <typename F>
double microsecondsPerRun(F&& run) {
  // Five untimed runs warm the caches first; the result is the mean of the 50 that follow.
  for (int i = 0; i < 5; ++i) run();
  const int runs = 50;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) run();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Measures again rather than reusing the benchmark results, so these lines appear even when a
  // filter skipped the benchmarks.
  for (int height : {720, 1080}) {
    Frame& f = frame(height);
    const double copy = microsecondsPerRun([&] { f.copy(); });
    const double ours = microsecondsPerRun([&] { f.ours(); });
    const double theirs = microsecondsPerRun([&] { f.theirs(); });
    std::printf("%dp: copy %.0f us, grey %.0f us, swscale grey %.0f us, grey ours/swscale %.2f\n",
                height, copy, ours, theirs, ours / theirs);
  }
  return 0;
}
