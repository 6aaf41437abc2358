#include "plugins/audio/src/audio/hexumAudioLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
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
  noiseEstimator_process(&e, 0.01f);
  EXPECT_FLOAT_EQ(e.estimate, 1.0625f * 0.003052f + 7.63e-06f);
}

TEST(HexumAudioLevelReference, MappingTruncates) {
  const float norm = 6250.0f;
  struct Case {
    double g;
    int level;
  } cases[] = {{0.5, 0},   {1.0, 0},    {9.0, 42},     {10.0, 44},    {10.001, 45},
               {100.0, 89}, {1000.0, 94}, {9999.0, 98}, {10000.0, 99}, {85896.0, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    EXPECT_EQ(reference_vadMappingFunction(float(c.g * norm), norm), c.level);
  }
}

TEST(HexumAudioLevelReference, NoiseEstimatorMovesInQuarterUnitsBetweenFloorAndCeiling) {
  struct Case {
    const char* name;
    float start;
    int count;
    float amplitude;
    float estimate;
    int countAfter;
  } cases[] = {
      {"falls a 32nd of the gap, rounded down", 100.0f, -1, 63.0f, 98.75f, -1},
      {"equal stays", 100.0f, -1, 100.0f, 100.0f, -1},
      {"above counts first", 100.0f, -1, 200.0f, 100.0f, 0},
      {"tenth block above rises", 100.0f, 9, 200.0f, 106.5f, 0},
      {"rise rounded down", 101.0f, 9, 200.0f, 107.5f, 0},
      {"capped at the ceiling", 1990.0f, 9, 5000.0f, 2000.0f, 0},
      {"held at the floor", 63.1f, -1, 0.0f, 63.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    noiseEstimator e;
    reference_noiseEstimator_init(&e);
    EXPECT_EQ(e.estimate, 100.0f);
    EXPECT_EQ(e.ceiling, 2000.0f);
    EXPECT_EQ(e.floor, 63.0f);
    e.estimate = c.start;
    e.count = c.count;
    reference_noiseEstimator_process(&e, c.amplitude);
    EXPECT_EQ(e.estimate, c.estimate);
    EXPECT_EQ(e.count, c.countAfter);
  }
}

TEST(HexumAudioLevelReference, LevelsOfBlockPowersInSixteenBitScale) {
  // A fresh meter: estimate 100 units, so g = (P - 20000) / 6250 while the block is louder.
  struct Case {
    float power;
    int level;
    float estimate;
  } cases[] = {{0.0f, 0, 98.75f},         {26250.0f, 0, 100.0f},     {82500.0f, 44, 100.0f},
               {645000.0f, 89, 100.0f},   {6270000.0f, 94, 100.0f},  {536870912.0f, 99, 100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    hexumAudioLevel* s = hexumAudioLevel_create();
    reference_hexumAudioLevel_init(s, 480);
    EXPECT_EQ(hexumAudioLevel_getThreshold(s), 6250.0f);
    EXPECT_EQ(hexumAudioLevel_getBufferLength(s), 480u);
    EXPECT_EQ(reference_hexumAudioLevel_computeVadValue(s, c.power), c.level);
    EXPECT_EQ(hexumAudioLevel_getNoiseEstimate(s), c.estimate);
    hexumAudioLevel_destroy(s);
  }
}

TEST(HexumAudioLevelReference, AgreesWithTheFloatMeterOnSpeechLikeBlocks) {
  // The same blocks in both scales: levels differ at most by the rounding of the mapping.
  hexumAudioLevel* f = hexumAudioLevel_create();
  hexumAudioLevel* r = hexumAudioLevel_create();
  hexumAudioLevel_init(f, 480);
  reference_hexumAudioLevel_init(r, 480);
  const float amplitudes[] = {0.0f, 0.002f, 0.3f, 0.05f, 0.8f, 0.01f, 0.2f, 0.0f, 0.5f, 0.03f};
  for (int block = 0; block < 200; ++block) {
    const float amp = amplitudes[block % 10];
    std::vector<float> x(480);
    for (size_t i = 0; i < x.size(); ++i) x[i] = amp * float(std::sin(2 * M_PI * 440 * double(i) / 48000.0));
    const float p = hexumAudioLevel_computeAveragePower(x.data(), 480);
    const int lf = hexumAudioLevel_computeVadValue(f, p);
    const int lr = reference_hexumAudioLevel_computeVadValue(r, p * 32768.0f * 32768.0f);
    ASSERT_LE(std::abs(lf - lr), 1) << "block " << block << ", amplitude " << amp;
  }
  hexumAudioLevel_destroy(f);
  hexumAudioLevel_destroy(r);
}

TEST(HexumAudioLevel, PrintFillsTheTextAreaWithinItsSize) {
  hexumAudioLevel* s = hexumAudioLevel_create();
  hexumAudioLevel_init(s, 480);
  hexumAudioLevel_enable(s);
  hexumAudioLevel_enableConstantVad(s, 42);
  std::vector<float> sine(480);
  for (size_t i = 0; i < 480; ++i) sine[i] = float(std::sin(2 * M_PI * 1000 * double(i) / 48000.0));
  hexumAudioLevel_process(s, sine.data(), 480);
  EXPECT_EQ(hexumAudioLevel_sizeOfPrintBuffer(), 400u);
  const char* text = hexumAudioLevel_print(s);
  ASSERT_EQ(text, s->text);
  EXPECT_LT(std::strlen(text), 400u);
  const std::string t = text;
  EXPECT_NE(t.find("length 480"), std::string::npos) << t;
  EXPECT_NE(t.find("level 99"), std::string::npos) << t;
  EXPECT_NE(t.find("constant on 42"), std::string::npos) << t;
  EXPECT_EQ(hexumAudioLevel_getPreviousVadValue(s), 0);
  EXPECT_EQ(hexumAudioLevel_getNoiseCount(s), 0);
  hexumAudioLevel_destroy(s);
}

TEST(HexumAudioLevel, StandaloneNoiseEstimatorStartsFromTheInitialValues) {
  noiseEstimator* e = noiseEstimator_create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(noiseEstimator_getEstimate(e), 0.003052f);
  EXPECT_EQ(noiseEstimator_getCount(e), -1);
  noiseEstimator_process(e, 0.5f);
  EXPECT_EQ(noiseEstimator_getCount(e), 0);
  noiseEstimator_destroy(e);
}

}  // namespace
