/*
 * Exercises the simulated audio device that stands in for real hardware: its names, its tone or
 * file source, its recordings and metrics, its timer operation, positional playout and the echo
 * path from playout to capture. Most cases pass no clock and move blocks by hand through
 * CaptureHelper and PlayoutHelper, which makes the sample values exact. The direction has to be
 * opened and started before blocks are moved. Environment variables select the capture folder and
 * the echo gain, so the tests that set them also clear them.
 */
#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh temporary folder, published through kFolderVariable as the place capture
// files may come from, and removes both afterwards.
class TestDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vekaudio-testdev-XXXXXX";
    folder_ = mkdtemp(tmpl);
    setenv(TestHelpers::kFolderVariable, folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(TestHelpers::kFolderVariable);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  // Writes bare floats in native byte order with no header, and returns the full path.
  std::string writeFloats(const std::string& name, const std::vector<float>& v) {
    const std::string path = folder_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
    return path;
  }
  // A device whose capture is driven by hand.
  std::unique_ptr<TestInterface> manualDevice(GstClock* clock = nullptr) {
    // With the default null clock, blocks move when a test calls the helpers. Both directions run
    // as 48 kHz float, so 480 samples are one 10 ms block.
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
  // The buffer has four bytes but a length of 3 is passed: "coo" fills those three without a
  // terminator, and the surviving 'x' proves nothing was written past the length.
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
  // 48000 / 60 puts the tone at 800 Hz, with a peak of 0.7.
  EXPECT_FLOAT_EQ(w[1], float(0.7 * std::sin(2 * M_PI / 60)));
  // The steepest step of this sine is 0.7 * 2 * pi / 60, about 0.0733, so a larger one would be a
  // break in the waveform.
  for (size_t i = 1; i < w.size(); ++i) ASSERT_LT(std::fabs(w[i] - w[i - 1]), 0.074f);
}

TEST_F(TestDevice, CaptureFileInsideTheFolderIsPlayedThenSilence) {
  std::vector<float> samples(100);
  // The ramp runs from 0.01 to 1.0 and has no zero in it, so the first zero read back marks the
  // end of the file.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i + 1) / 100.0f;
  writeFloats("in.raw", samples);
  auto d = manualDevice();
  ASSERT_TRUE(d->OpenCapture("in.raw"));
  EXPECT_TRUE(d->CaptureHelper().FileMode());
  d->StartCapture();
  // The first block takes the 100 file samples and 380 zeros; the second finds the file used up
  // and is silent throughout.
  d->CaptureHelper().WriteFileData(480);
  d->CaptureHelper().WriteFileData(480);
  const std::vector<float> w = d->CaptureHelper().WrittenSamples();
  EXPECT_EQ(w[99], 1.0f);
  EXPECT_EQ(w[100], 0.0f);
  EXPECT_EQ(w[500], 0.0f);
  EXPECT_FALSE(d->CaptureHelper().FileHasData());
  d->StopCapture();
  d->CloseCapture();
  // A name that matches no file still opens, but falls back to the tone.
  ASSERT_TRUE(d->OpenCapture("not-a-file"));
  EXPECT_FALSE(d->CaptureHelper().FileMode());
}

TEST_F(TestDevice, CaptureNamesOutsideTheFolderPlayTheTone) {
  auto d = manualDevice();
  // An absolute path, a climb out of the folder and a /proc entry must open successfully yet leave
  // file mode off.
  for (const char* name : {"/etc/passwd", "../../etc/passwd", "/proc/self/environ"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(d->OpenCapture(name));
    EXPECT_FALSE(d->CaptureHelper().FileMode());
    d->CloseCapture();
  }
  // With the variable unset no folder is permitted, so even an existing file given by its full
  // path yields the tone.
  unsetenv(TestHelpers::kFolderVariable);
  writeFloats("in.raw", std::vector<float>(10, 0.5f));
  ASSERT_TRUE(d->OpenCapture((folder_ + "/in.raw").c_str()));
  EXPECT_FALSE(d->CaptureHelper().FileMode());
}

TEST_F(TestDevice, RecordingsAreCapped) {
  auto d = manualDevice();
  ASSERT_TRUE(d->OpenCapture(""));
  d->StartCapture();
  // The limit counts blocks, not samples: of the ten written below, three are kept, which is 1440
  // samples.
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
  // An unbroken 800 Hz tone is the reference and must show neither gaps nor discontinuities.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.7 * std::sin(2 * M_PI * 800 * double(i) / 48000));
  AudioMetrics clean = TestHelpers::ComputeMetrics(tone, 10000000, 480);
  EXPECT_EQ(clean.discontinuities, 0);
  EXPECT_EQ(clean.gaps, 0);
  std::vector<float> dropout = tone;
  // Silences samples 1000 to 1479. The tone stands near -0.57 just before the cut, so the drop to
  // zero is a clear jump as well as a gap.
  std::fill(dropout.begin() + 1000, dropout.begin() + 1480, 0.0f);
  AudioMetrics m = TestHelpers::ComputeMetrics(dropout, 10000000, 480);
  EXPECT_EQ(m.gaps, 1);
  EXPECT_EQ(m.total_gap_length, 480);
  // A lower bound, because both the start and the end of the dropout may count as a jump.
  EXPECT_GE(m.discontinuities, 1);
}

TEST_F(TestDevice, TimerThreadsDeliverOnTheClock) {
  GstClock* clock = gst_system_clock_obtain();
  {
    // The inner scope destroys the device before the clock reference it was given is released
    // below.
    TestInterface d(48000, 10, clock);
    ASSERT_TRUE(d.OpenCapture(""));
    ASSERT_TRUE(d.OpenPlayout(""));
    d.StartCapture();
    d.StartPlayout();
    std::vector<float> block(480);
    for (int i = 0; i < 10; ++i) d.GetfromCapture(block.data(), 480);  // waits for the device
    // After ten blocks the last one must hold the tone itself, not start-up silence, so its peak
    // is close to 0.7.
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

// Positional playout: the three-value tag per channel leaves the samples in the ring buffer and
// is kept as the last tag; the block goes through unresampled, as floats or as 16-bit samples.
TEST_F(TestDevice, PositionalPlayoutSplitsTheTagOffInBothSampleTypes) {
  struct Case {
    DeviceDataType type;
    int channels;
  } cases[] = {{DEVICE_DATA_FLOAT, 1}, {DEVICE_DATA_FLOAT, 2}, {DEVICE_DATA_INT16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", channels " << c.channels);
    auto d = std::make_unique<TestInterface>(48000, 10, nullptr);
    // The 0 matters: the first read from the ring below must return the block itself, with no
    // silence ahead of it.
    d->TestConfigurePlayout(true, 48000, 0, c.type, RINGBUFFER_PRIORITY_NONE);
    ASSERT_TRUE(d->OpenPlayout(""));
    d->StartPlayout();
    const int samples = 8;
    // The tag precedes the samples in the block, three values per channel, so stereo has 6 tag
    // values followed by 16 sample values.
    const int tagValues = 3 * c.channels;
    const int dataValues = samples * c.channels;
    std::vector<float> block;
    // Tag values are positive multiples of 0.125 and the samples start at -0.5, so a split at the
    // wrong place shows up in the comparisons.
    for (int i = 0; i < tagValues; ++i) block.push_back(0.125f * float(i + 1));         // position tag
    for (int i = 0; i < dataValues; ++i) block.push_back(float(i - 8) / 16.0f);       // samples
    d->AddtoPlayout3D(block.data(), samples, c.channels);

    AudioRingbuffer& ring = d->PlayoutRingbuffer();
    const int sampleBytes = c.type == DEVICE_DATA_INT16 ? 2 : 4;
    // The 0xAA fill makes bytes that Read did not write stand out.
    std::vector<unsigned char> out(size_t(dataValues * sampleBytes), 0xAA);
    ASSERT_TRUE(ring.Read(out.data(), int(out.size())));
    // Read also returns true when it comes up short, so the lost count is what proves the block
    // was complete.
    EXPECT_EQ(ring.GetTotalSamplesLost(), 0);
    unsigned char* tag = nullptr;
    int tagBytes = 0;
    // The tag comes back in memory the caller owns, released with g_free below, and in the
    // device's sample type: 24 bytes for stereo float, 12 for stereo 16-bit.
    ASSERT_TRUE(ring.GetLastTag(&tag, &tagBytes));
    ASSERT_EQ(tagBytes, tagValues * sampleBytes);
    for (int i = 0; i < dataValues; ++i) {
      // For 16-bit devices the expected value is scaled by 32767 and truncated, so -0.5 becomes
      // -16383.
      const float want = block[size_t(tagValues + i)];
      if (c.type == DEVICE_DATA_FLOAT)
        EXPECT_EQ(reinterpret_cast<const float*>(out.data())[i], want) << i;
      else
        EXPECT_EQ(reinterpret_cast<const int16_t*>(out.data())[i], int16_t(want * 32767.0f)) << i;
    }
    for (int i = 0; i < tagValues; ++i) {
      if (c.type == DEVICE_DATA_FLOAT)
        EXPECT_EQ(reinterpret_cast<const float*>(tag)[i], block[size_t(i)]) << i;
      else
        EXPECT_EQ(reinterpret_cast<const int16_t*>(tag)[i], int16_t(block[size_t(i)] * 32767.0f)) << i;
    }
    g_free(tag);
    // Nothing beyond the block was written: the next frame read comes up short (lost counts frames).
    ASSERT_TRUE(ring.Read(out.data(), sampleBytes * c.channels));
    EXPECT_EQ(ring.GetTotalSamplesLost(), 1);
    d->StopPlayout();
    d->ClosePlayout();
  }
}

TEST_F(TestDevice, PositionalPlayoutWithoutSamplesOrChannelsWritesNothing) {
  auto d = std::make_unique<TestInterface>(48000, 10, nullptr);
  d->TestConfigurePlayout(true, 48000, 0, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
  ASSERT_TRUE(d->OpenPlayout(""));
  d->StartPlayout();
  const float block[6] = {1, 2, 3, 4, 5, 6};
  // Zero samples, then zero channels: neither call may put anything into the ring, not even the
  // tag values.
  d->AddtoPlayout3D(block, 0, 1);
  d->AddtoPlayout3D(block, 3, 0);
  // Starts at 7 so that the 0 found afterwards must come from Read filling in silence; the lost
  // count of 1 confirms the ring was empty.
  float out = 7.0f;
  ASSERT_TRUE(d->PlayoutRingbuffer().Read(reinterpret_cast<unsigned char*>(&out), 4));
  EXPECT_EQ(out, 0.0f);
  EXPECT_EQ(d->PlayoutRingbuffer().GetTotalSamplesLost(), 1);
  d->StopPlayout();
}

}  // namespace

namespace {

TEST(TestEchoPathGain, FromTheEnvironmentInDecibels) {
  // The gain is 10^(dB / 20), so -6 gives 0.501 and -20 gives 0.1. Unset, empty, positive and
  // non-numeric values all give 0, which means no echo.
  struct Case {
    const char* value;  // null: unset
    float gain;
  } cases[] = {{nullptr, 0.0f}, {"", 0.0f}, {"-6", 0.50118723f}, {"0", 1.0f}, {"-20", 0.1f},
               {"3", 0.0f},     {"loud", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv(TestEchoPath::kEchoVariable, c.value, 1);
    else
      unsetenv(TestEchoPath::kEchoVariable);
    EXPECT_NEAR(c.gain, TestEchoPath::GainFromEnvironment(), 1e-6);
  }
  unsetenv(TestEchoPath::kEchoVariable);
}

TEST(TestEchoPathDelay, PlayedSamplesComeBackInOrderAtTheGainAndAtMost200msLate) {
  TestEchoPath echo(0.5f);
  std::vector<float> played(480);
  // A rising ramp makes each position distinct, so reordered or skipped samples would fail the
  // comparison.
  for (size_t i = 0; i < played.size(); ++i) played[i] = float(i + 1) / 480.0f;
  echo.Played(played.data(), 480);
  std::vector<float> mic(960, 0.25f);
  echo.AddTo(mic.data(), 960);  // more than was played: the rest stays as captured
  for (size_t i = 0; i < 480; ++i) ASSERT_FLOAT_EQ(0.25f + 0.5f * played[i], mic[i]) << i;
  for (size_t i = 480; i < 960; ++i) ASSERT_FLOAT_EQ(0.25f, mic[i]) << i;
  // More than 200 ms waiting: the oldest go.
  std::vector<float> second(48000, 1.0f);
  // At 48 kHz, 200 ms is 9600 samples. The 2.0 marks the oldest sample that may survive, index
  // 38400; the 1.0 values before it would read back as 0.5.
  second[48000 - 9600] = 2.0f;
  echo.Played(second.data(), 48000);
  float first = 0;
  echo.AddTo(&first, 1);
  EXPECT_FLOAT_EQ(1.0f, first);  // 0.5 * 2.0: the first of the newest 9600
}

TEST_F(TestDevice, EchoSwitchFeedsThePlayoutIntoTheCapture) {
  // The gain is read while the device is constructed, so the variable can be cleared again right
  // after.
  setenv(TestEchoPath::kEchoVariable, "-6", 1);
  auto d = manualDevice();
  unsetenv(TestEchoPath::kEchoVariable);
  // Replaces the playout setup from manualDevice so that the first playout read returns the
  // speaker block.
  d->TestConfigurePlayout(true, 48000, 0, DEVICE_DATA_FLOAT, RINGBUFFER_PRIORITY_NONE);
  ASSERT_TRUE(d->OpenCapture("cool_mic"));
  ASSERT_TRUE(d->OpenPlayout(""));
  d->StartCapture();
  d->StartPlayout();
  std::vector<float> speaker(480);
  for (int k = 0; k < 480; ++k) speaker[size_t(k)] = 0.4f * float(std::sin(2 * M_PI * 440.0 * k / 48000.0));
  d->AddtoPlayout(speaker.data(), 480);
  // The playout read has to come before the capture write: it passes the block to the echo path,
  // and WriteSine then mixes it into the tone.
  d->PlayoutHelper().Read(480);
  d->CaptureHelper().WriteSine(48000, 480);
  // What the loudspeaker played comes back 6 dB down on top of the tone.
  const std::vector<float> played = d->PlayoutHelper().ReadSamples();
  const std::vector<float> w = d->CaptureHelper().WrittenSamples();
  ASSERT_EQ(480u, w.size());
  ASSERT_EQ(480u, played.size());
  // Guards against a silent playout, with which the sum below would hold without any echo.
  EXPECT_GT(*std::max_element(played.begin(), played.end()), 0.1f);
  for (int k = 0; k < 480; ++k)
    ASSERT_NEAR(0.7 * std::sin(2 * M_PI * 800.0 * k / 48000.0) + 0.50118723 * played[k], w[k], 1e-5) << k;
}

}  // namespace
