/*
 * Holds the audio level meter to known numbers. The mapping function is called directly with
 * multiples of one noise level and must give levels from 0 to 99. The whole meter goes through
 * create, init and enable before it gets blocks of 480 samples, and ends with destroy. The noise
 * estimator is also stepped alone, one block power at a time.
 */
#include "plugins/audio/src/audio/hexumAudioLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(HexumAudioLevel, MappingFollowsTheLogScale) {
  const float norm = 5.821e-06f;
  struct Case {
    double g;
    int level;
  } cases[] = {{0.5, 0}, {1.0, 0}, {10.0, 45}, {100.0, 90}, {1000.0, 95}, {10000.0, 99}, {85896.0, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    EXPECT_EQ(vadMappingFunction(float(c.g * norm), norm), c.level);
  }
}

TEST(HexumAudioLevel, SilenceDrivesTheNoiseToTheFloor) {
  hexumAudioLevel* s = hexumAudioLevel_create();
  hexumAudioLevel_init(s, 480);
  hexumAudioLevel_enable(s);
  std::vector<float> silence(480, 0.0f);
  for (int i = 0; i < 500; ++i) hexumAudioLevel_process(s, silence.data(), 480);
  EXPECT_EQ(hexumAudioLevel_getVadValue(s), 0);
  EXPECT_NEAR(hexumAudioLevel_getNoiseEstimate(s), 0.001923f, 1e-6);
  std::vector<float> sine(480);
  for (size_t i = 0; i < 480; ++i) sine[i] = float(std::sin(2 * M_PI * 1000 * i / 48000.0));
  hexumAudioLevel_process(s, sine.data(), 480);
  EXPECT_NEAR(hexumAudioLevel_getAveragePower(s), 0.5f, 1e-3);
  EXPECT_EQ(hexumAudioLevel_getVadValue(s), 99);
  hexumAudioLevel_destroy(s);
}

TEST(HexumAudioLevel, NoiseRisesOnTheEleventhBlockAbove) {
  noiseEstimator e;
  noiseEstimator_init(&e);
  for (int i = 0; i < 10; ++i) noiseEstimator_process(&e, 0.01f);
  EXPECT_FLOAT_EQ(e.estimate, 0.003052f);
  // Ten blocks above the estimate leave it at 0.003052; the eleventh raises it by a sixteenth plus
  // 7.63e-06, to about 0.0032504.
  noiseEstimator_process(&e, 0.01f);
  EXPECT_FLOAT_EQ(e.estimate, 1.0625f * 0.003052f + 7.63e-06f);
}

}  // namespace
