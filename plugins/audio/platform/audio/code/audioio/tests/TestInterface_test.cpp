#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TestDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
  void SetUp() override {
    char tmpl[] = "/tmp/vekaudio-testdev-XXXXXX";
    folder_ = mkdtemp(tmpl);
    setenv(TestHelpers::kFolderVariable, folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(TestHelpers::kFolderVariable);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::string writeFloats(const std::string& name, const std::vector<float>& v) {
    const std::string path = folder_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
    return path;
  }
  // A device whose capture is driven by hand.
  std::unique_ptr<TestInterface> manualDevice(GstClock* clock = nullptr) {
    auto d = std::make_unique<TestInterface>(48000, 10, clock);
    d->TestConfigureCapture(true, 48000, 10, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
    d->TestConfigurePlayout(true, 48000, 10, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
    return d;
  }
  std::string folder_;
};

TEST_F(TestDevice, DefaultNamesAreZeroFilledOrCutWithoutTerminator) {
  auto d = manualDevice();
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_TRUE(d->GetDefaultCaptureDeviceId(buffer, 256));
  EXPECT_STREQ(buffer, "cool_mic");
  EXPECT_EQ(buffer[255], 0);
  ASSERT_TRUE(d->GetDefaultPlayoutDeviceId(buffer, 256));
  EXPECT_STREQ(buffer, "groovy_speakers");
  char shortBuffer[4] = {'x', 'x', 'x', 'x'};
  d->GetDefaultCaptureDeviceId(shortBuffer, 3);
  EXPECT_EQ(std::string(shortBuffer, 4), "coox");
}

TEST_F(TestDevice, ToneStartsAtZeroAndContinuesAcrossBlocks) {
  auto d = manualDevice();
  ASSERT_TRUE(d->OpenCapture("cool_mic"));
  d->StartCapture();
  d->CaptureHelper().WriteSine(48000, 480);
  d->CaptureHelper().WriteSine(48000, 480);
  const std::vector<float> w = d->CaptureHelper().WrittenSamples();
  ASSERT_EQ(w.size(), 960u);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_FLOAT_EQ(w[1], float(0.7 * std::sin(2 * M_PI / 60)));
  for (size_t i = 1; i < w.size(); ++i) ASSERT_LT(std::fabs(w[i] - w[i - 1]), 0.074f);
}

TEST_F(TestDevice, CaptureFileInsideTheFolderIsPlayedThenSilence) {
  std::vector<float> samples(100);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i + 1) / 100.0f;
  writeFloats("in.raw", samples);
  auto d = manualDevice();
  ASSERT_TRUE(d->OpenCapture("in.raw"));
  EXPECT_TRUE(d->CaptureHelper().FileMode());
  d->StartCapture();
  d->CaptureHelper().WriteFileData(480);
  d->CaptureHelper().WriteFileData(480);
  const std::vector<float> w = d->CaptureHelper().WrittenSamples();
  EXPECT_EQ(w[99], 1.0f);
  EXPECT_EQ(w[100], 0.0f);
  EXPECT_EQ(w[500], 0.0f);
  EXPECT_FALSE(d->CaptureHelper().FileHasData());
  d->StopCapture();
  d->CloseCapture();
  ASSERT_TRUE(d->OpenCapture("not-a-file"));
  EXPECT_FALSE(d->CaptureHelper().FileMode());
}

TEST_F(TestDevice, CaptureNamesOutsideTheFolderPlayTheTone) {
  auto d = manualDevice();
  for (const char* name : {"/etc/passwd", "../../etc/passwd", "/proc/self/environ"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(d->OpenCapture(name));
    EXPECT_FALSE(d->CaptureHelper().FileMode());
    d->CloseCapture();
  }
  unsetenv(TestHelpers::kFolderVariable);
  writeFloats("in.raw", std::vector<float>(10, 0.5f));
  ASSERT_TRUE(d->OpenCapture((folder_ + "/in.raw").c_str()));
  EXPECT_FALSE(d->CaptureHelper().FileMode());
}

TEST_F(TestDevice, RecordingsAreCapped) {
  auto d = manualDevice();
  ASSERT_TRUE(d->OpenCapture(""));
  d->StartCapture();
  d->CaptureHelper().SetRecordLimit(3);
  for (int i = 0; i < 10; ++i) {
    d->CaptureHelper().WriteSine(48000, 480);
    std::vector<float> sink(480);
    d->Capture(sink.data(), 480);
  }
  EXPECT_EQ(d->CaptureHelper().WrittenSamples().size(), 3u * 480);
}

TEST_F(TestDevice, MetricsCountGapsAndDiscontinuities) {
  std::vector<float> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.7 * std::sin(2 * M_PI * 800 * double(i) / 48000));
  AudioMetrics clean = TestHelpers::ComputeMetrics(tone, 10000000, 480);
  EXPECT_EQ(clean.discontinuities, 0);
  EXPECT_EQ(clean.gaps, 0);
  std::vector<float> dropout = tone;
  std::fill(dropout.begin() + 1000, dropout.begin() + 1480, 0.0f);
  AudioMetrics m = TestHelpers::ComputeMetrics(dropout, 10000000, 480);
  EXPECT_EQ(m.gaps, 1);
  EXPECT_EQ(m.total_gap_length, 480);
  EXPECT_GE(m.discontinuities, 1);
}

TEST_F(TestDevice, TimerThreadsDeliverOnTheClock) {
  GstClock* clock = gst_system_clock_obtain();
  {
    TestInterface d(48000, 10, clock);
    ASSERT_TRUE(d.OpenCapture(""));
    ASSERT_TRUE(d.OpenPlayout(""));
    d.StartCapture();
    d.StartPlayout();
    std::vector<float> block(480);
    for (int i = 0; i < 10; ++i) d.GetfromCapture(block.data(), 480);  // waits for the device
    float peak = 0;
    for (float v : block) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.7f, 0.01f);
    EXPECT_GE(d.CaptureHelper().BlocksDone(), 5u);
    d.StopCapture();
    d.StopPlayout();
    d.CloseCapture();
    d.ClosePlayout();
  }
  gst_object_unref(clock);
}

}  // namespace
