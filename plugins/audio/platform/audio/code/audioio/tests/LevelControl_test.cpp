/*
 * Runs loud, borderline and silent blocks through the level control and checks the capture volume
 * it leaves on a test device. The volume is set before Init because Close is expected to put that
 * starting value back.
 */
#include "plugins/audio/platform/audio/code/audioio/LevelControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"

namespace {

struct Case {
  const char* name;
  float initialVolume;
  float level;
  float volumeAfter;
  bool adjusted;
};

TEST(LevelControl, LowersTheVolumeOnceWhenTheSmoothedPeakExceedsAQuarter) {
  // A full-scale signal takes 0.8 down to 0.48, a factor of 0.6, and 100 blocks must not lower it
  // again. A volume of 1.5 stays put although Adjusted() still reports true.
  const Case cases[] = {
      {"full-scale square", 0.8f, 1.0f, 0.48f, true},
      {"exactly a quarter", 0.8f, 0.25f, 0.8f, false},
      {"silence", 0.8f, 0.0f, 0.8f, false},
      {"volume out of range", 1.5f, 1.0f, 1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInterface device(48000, 10, nullptr);
    device.SetCaptureDeviceVolume(c.initialVolume);
    LevelControl lc;
    lc.Init(&device);
    std::vector<float> block(480);
    // Alternating signs make a square wave whose peak is exactly c.level.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (i % 2 ? 1.0f : -1.0f) * c.level;
    for (int b = 0; b < 100; ++b) lc.Process(block.data(), 480);
    float v = 0;
    device.GetCaptureDeviceVolume(&v);
    EXPECT_NEAR(v, c.volumeAfter, 1e-6);
    EXPECT_EQ(lc.Adjusted(), c.adjusted);
    lc.Close();
    device.GetCaptureDeviceVolume(&v);
    EXPECT_NEAR(v, c.initialVolume, 1e-6);
  }
}

TEST(LevelControl, FirstLoudBlockGivesSmoothedPeakOf065) {
  TestInterface device(48000, 10, nullptr);
  LevelControl lc;
  lc.Init(&device);
  std::vector<float> block(480, 1.0f);
  lc.Process(block.data(), 480);
  EXPECT_FLOAT_EQ(lc.SmoothedPeak(), 0.65f);
}

}  // namespace
