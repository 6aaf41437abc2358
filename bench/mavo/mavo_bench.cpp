// I420 -> RGB24/BGR24 with the row flip, ours beside libyuv (ratio printed at the end); the
// H.264 half-sample interpolation of the CPU score, SSE2 beside scalar; the machine's score.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "media/mavo/src/main/ColorConvert.h"
#include "media/mavo/src/main/CpuBenchmark.h"
#include "media/mavo/src/main/Engine.h"

using namespace NUV::media::rtp;

namespace {

// Chroma is halved in both directions, so width and height must be even: at 1280x720, y holds
// 921600 bytes, u and v 230400 each, and out 2764800 with no padding between rows.
struct Frame {
  int w, h;
  std::vector<uint8_t> y, u, v, out;
  Frame(int w, int h) : w(w), h(h), y(w * h), u((w / 2) * (h / 2)), v((w / 2) * (h / 2)), out(w * h * 3) {
    // The fixed seed gives both converters the same pixels on each run. The top byte is taken
    // because the low bits of such a generator repeat after short periods.
    uint32_t s = 1;
    for (auto* p : {&y, &u, &v})
      for (auto& b : *p) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  }
};

void Ours(benchmark::State& state, bool bgr) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  I420Planes p{f.y.data(), f.w, f.u.data(), f.w / 2, f.v.data(), f.w / 2};
  // The function is fetched once before the loop, so choosing it is not part of the time.
  I420ToPackedFn fn = i420ToPacked24();
  for (auto _ : state) {
    fn(p, f.out.data(), f.w * 3, f.w, f.h, bgr, true);
    benchmark::DoNotOptimize(f.out.data());
  }
  // Counts the packed output, 3 bytes per pixel; Libyuv() uses the same formula, so the two
  // throughputs can be compared directly.
  state.SetBytesProcessed(state.iterations() * f.w * f.h * 3);
}

void Libyuv(benchmark::State& state, bool bgr) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // libyuv's RAW is R,G,B in memory and its RGB24 is B,G,R; a negative height flips the rows.
    if (bgr)
      libyuv::I420ToRGB24(f.y.data(), f.w, f.u.data(), f.w / 2, f.v.data(), f.w / 2, f.out.data(), f.w * 3, f.w, -f.h);
    else
      libyuv::I420ToRAW(f.y.data(), f.w, f.u.data(), f.w / 2, f.v.data(), f.w / 2, f.out.data(), f.w * 3, f.w, -f.h);
    benchmark::DoNotOptimize(f.out.data());
  }
  state.SetBytesProcessed(state.iterations() * f.w * f.h * 3);
}

void BM_I420ToRGB24Flip_Ours(benchmark::State& s) { Ours(s, false); }
void BM_I420ToRGB24Flip_Libyuv(benchmark::State& s) { Libyuv(s, false); }
void BM_I420ToBGR24Flip_Ours(benchmark::State& s) { Ours(s, true); }
void BM_I420ToBGR24Flip_Libyuv(benchmark::State& s) { Libyuv(s, true); }
// The arguments become part of the benchmark's name, as in BM_I420ToRGB24Flip_Ours/1280/720, and
// main() looks the times up by that text.
BENCHMARK(BM_I420ToRGB24Flip_Ours)->Args({1280, 720})->Args({1920, 1080});
BENCHMARK(BM_I420ToRGB24Flip_Libyuv)->Args({1280, 720})->Args({1920, 1080});
BENCHMARK(BM_I420ToBGR24Flip_Ours)->Args({1280, 720})->Args({1920, 1080});
BENCHMARK(BM_I420ToBGR24Flip_Libyuv)->Args({1280, 720})->Args({1920, 1080});

void Interpolation(benchmark::State& state, InterpolationFn fn) {
  std::vector<uint8_t*> planes;
  for (int i = 0; i < 4; ++i) {
    void* p = nullptr;
    // Aligned SSE2 loads and stores need 16-byte addresses, which a plain byte vector does not
    // promise. Memory from posix_memalign is released with free().
    if (posix_memalign(&p, 16, kPlaneBytes) != 0) abort();
    // The planes hold the constant values 0, 40, 80 and 120.
    memset(p, i * 40, kPlaneBytes);
    planes.push_back(static_cast<uint8_t*>(p));
  }
  for (auto _ : state) {
    fn(1088, 1920, planes[0], planes[1], planes[2], planes[3]);
    benchmark::DoNotOptimize(planes[3][42]);
  }
  for (uint8_t* p : planes) free(p);
}
void BM_Interpolation_Sse2(benchmark::State& s) { Interpolation(s, interpolation_sse2); }
void BM_Interpolation_Scalar(benchmark::State& s) { Interpolation(s, interpolation_scalar); }
BENCHMARK(BM_Interpolation_Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpolation_Scalar)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the pairs can be compared after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is per iteration in the benchmark's own unit, so a ratio makes sense only between
    // entries registered with the same unit. A repeated name overwrites the earlier time.
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"RGB24", "BGR24"})
    for (const char* size : {"1280/720", "1920/1080"}) {
      std::string ours = std::string("BM_I420To") + kind + "Flip_Ours/" + size;
      std::string theirs = std::string("BM_I420To") + kind + "Flip_Libyuv/" + size;
      // A filtered run may leave out one of the pair. Checking first also keeps operator[] from
      // inserting a zero that would then be divided by.
      if (reporter.times.count(ours) && reporter.times.count(theirs))
        printf("I420 to %s with flip %s: ours / libyuv = %.2f\n", kind, size, reporter.times[ours] / reporter.times[theirs]);
    }
  // Here the scalar time is on top, so a value above 1 means SSE2 is faster; in the conversion
  // ratios above, a value below 1 means ours is faster.
  if (reporter.times.count("BM_Interpolation_Sse2") && reporter.times.count("BM_Interpolation_Scalar"))
    printf("interpolation: scalar / SSE2 = %.2f\n",
           reporter.times["BM_Interpolation_Scalar"] / reporter.times["BM_Interpolation_Sse2"]);
  int physical = 0, logical = 0;
  get_cpuinfo(&physical, &logical);
  int score = Engine::benchmarkCPUScore();
  printf("CPU score of this machine: %d (class %d; %d physical, %d logical cores)\n", score,
         interpret_cpu_score(score), physical, logical);
  return 0;
}
