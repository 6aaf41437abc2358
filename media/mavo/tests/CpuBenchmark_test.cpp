// The CPU score: core factor, multiplier, classes and the interpolation kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "media/mavo/src/main/CpuBenchmark.h"
#include "media/mavo/src/main/Engine.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

// Checks the pieces of the CPU score separately: the core factor and its multiplier, the score
// classes, the timed benchmark and the SSE2 kernel it has to trust. The arithmetic is compared
// with fixed numbers, while the timed runs are checked only for properties that don't depend on
// the machine's speed.
TEST(CpuBenchmark, CoreFactorAndMultiplier) {
  struct {
    int physical, logical;
    float cores, multiplier;
  } cases[] = {{1, 1, 1.0f, 1.0f},         {1, 2, 1.5f, 1.3831619f}, {2, 2, 2.0f, 1.7411011f},
               {2, 4, 3.0f, 2.4082246f},   {4, 8, 4.0f, 3.0314331f}, {6, 6, 4.0f, 3.0314331f},
               {3, 1, 2.0f, 1.7411011f}};
  for (auto& c : cases) {
    // The factor is the mean of physical and logical cores, capped at 4: 2 and 4 give 3, while 4
    // and 8 would give 6 and are cut to 4. The multiplier is that factor to the power 0.8.
    float cores = core_score(c.physical, c.logical);
    EXPECT_FLOAT_EQ(c.cores, cores) << c.physical << "/" << c.logical;
    EXPECT_FLOAT_EQ(c.multiplier, cpu_multiplier(cores)) << c.physical << "/" << c.logical;
  }
  // 20 repetitions in one second on 2 physical and 4 logical cores score 48.
  EXPECT_EQ(48, static_cast<int>(20 * cpu_multiplier(core_score(2, 4)) / 1.0f + 0.5f));
}

TEST(CpuBenchmark, Classes) {
  struct {
    int score, cls;
  } cases[] = {{69, 0}, {70, 1}, {129, 1}, {130, 2}, {-1, 0}};
  for (auto& c : cases) EXPECT_EQ(c.cls, interpret_cpu_score(c.score)) << c.score;
}

TEST(CpuBenchmark, NoTimeNoRepetition) {
  EXPECT_EQ(0, benchmark_cpu(0));
  EXPECT_EQ(0, benchmark_cpu(-1));
}

TEST(CpuBenchmark, VerboseReportGoesToTheLog) {
  LogCapture log;
  // The switch stays on until it is cleared, so it is turned off right after the run.
  benchmark_set_verbose(1);
  benchmark_cpu(0.01f);
  benchmark_set_verbose(0);
  EXPECT_TRUE(log.contains("iterations:      "));
  EXPECT_TRUE(log.contains("physical cores:  "));
  EXPECT_TRUE(log.contains("score:           "));
}

TEST(CpuBenchmark, MeasuringDoesNotStore) {
  Engine::setCPUScore(33, nullptr);
  EXPECT_GE(Engine::benchmarkCPUScore(), 0);
  // The measurement is only returned to the caller; the score set earlier must still be 33.
  EXPECT_EQ(33, Engine::getCPUScore());
  Engine::setCPUScore(-1, nullptr);
}

TEST(CpuBenchmark, Sse2InterpolationMatchesTheScalarReference) {
  std::vector<uint8_t*> planes;
  for (int i = 0; i < 7; ++i) {
    void* p = nullptr;
    // SSE2's aligned loads and stores need addresses that are multiples of 16.
    ASSERT_EQ(0, posix_memalign(&p, 16, kPlaneBytes));
    planes.push_back(static_cast<uint8_t*>(p));
  }
  uint32_t seed = 7;
  // A fixed seed gives the same pseudo-random picture on every run, so a mismatch can be
  // reproduced.
  for (long i = 0; i < kPlaneBytes; ++i) planes[0][i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  for (int t = 0; t < 2; ++t) {
    if (t == 1)  // extremes: saturate both ways
      for (long i = 0; i < kPlaneBytes; ++i) planes[0][i] = (i / 3) % 2 ? 255 : 0;
    interpolation_scalar(1088, 1920, planes[0], planes[1], planes[2], planes[3]);
    interpolation_sse2(1088, 1920, planes[0], planes[4], planes[5], planes[6]);
    // Plane 0 is the source, planes 1 to 3 hold the scalar results and 4 to 6 the SSE2 ones. They
    // must agree byte for byte, also in the second round, where runs of three 0s and three 255s
    // push the filter past both ends of the byte range.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(0, memcmp(planes[1 + p], planes[4 + p], kPlaneBytes)) << "plane " << p;
  }
  for (uint8_t* p : planes) free(p);
}

}  // namespace
