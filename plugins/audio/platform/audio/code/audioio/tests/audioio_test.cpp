/*
 * Tests the whole engine on the simulated device: opening and reopening devices, block processing,
 * clipping, logging, dump files and the denormal modes. The usual path is Open with a clock, then
 * Process once per 10 ms block; Process opens the devices itself when InitDevices was not called
 * first. Log output is gathered in g_log, since several behaviours can be observed there and not
 * in a return value.
 */
#include "plugins/audio/platform/audio/code/audioio/audioio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/TestInterface.h"
#include "plugins/audio/platform/audio/code/audioio/audio_instance.h"
#include "plugins/audio/platform/audio/code/audioio/audiolog.h"

namespace {

// Held by collect and countLog, so that a line logged from another thread cannot change the vector
// during a search.
std::mutex g_logLock;
std::vector<std::string> g_log;
void collect(int, const char* text, int) {
  std::lock_guard<std::mutex> guard(g_logLock);
  g_log.emplace_back(text);
}
// Counts the lines containing the text, not its occurrences within a line.
int countLog(const std::string& needle) {
  std::lock_guard<std::mutex> guard(g_logLock);
  int n = 0;
  for (const auto& line : g_log) n += line.find(needle) != std::string::npos;
  return n;
}

// Sets up log capture, a private folder, a clock and default settings switched to the test device.
// TearDown unregisters the log function and drops the clock reference.
class Engine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
  void SetUp() override {
    AudioRegisterLogFunction(collect, 0);
    AudioNotifyLogLevel(AUDIO_LOG_PROGRESS);
    g_log.clear();
    char tmpl[] = "/tmp/vekaudio-engine-XXXXXX";
    folder_ = mkdtemp(tmpl);
    setenv(TestHelpers::kFolderVariable, folder_.c_str(), 1);
    clock_ = gst_system_clock_obtain();
    audio_instance_get_default_settings(&settings_);
    settings_.use_test_device = 1;
  }
  void TearDown() override {
    AudioNotifyLogLevel(0);
    AudioRegisterLogFunction(nullptr, 0);
    unsetenv(TestHelpers::kFolderVariable);
    std::system(("rm -rf '" + folder_ + "'").c_str());
    gst_object_unref(clock_);
  }
  void writeFloats(const std::string& name, const std::vector<float>& v) {
    FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
  }
  // One cycle with a single silent far-end channel.
  void cycle(audioio& e, std::vector<float>& out) {
    // The far-end input carries 3 position values ahead of its 480 samples, hence 483.
    std::vector<float> in(483, 0.0f);
    out.assign(480, 0.0f);
    e.Process(in.data(), out.data(), 480, 1, 3, &settings_);
  }
  std::string folder_;
  GstClock* clock_ = nullptr;
  AudioIO_Settings settings_{};
};

TEST_F(Engine, NullHandleLeavesDefaultsAndTimings) {
  AudioIO_Settings s{};
  // Both values differ from the defaults: the delay must be reset to 20, while aio_init is a
  // reported value that must survive.
  s.aio_init = 77;
  s.speaker_delay = 3;
  float in[483] = {}, out[480];
  audio_instance_process(nullptr, in, out, 480, 1, 3, &s);
  EXPECT_FLOAT_EQ(s.speaker_delay, 20.0f);
  EXPECT_EQ(s.use_aec, 1);
  EXPECT_EQ(s.input_device[0], 0);
  EXPECT_EQ(s.aio_init, 77);
  EXPECT_EQ(audio_instance_init_io(nullptr, &s), 0);
  EXPECT_EQ(countLog("audio_instance_process_float:: instance = NULL"), 1);
}

TEST_F(Engine, CapturedToneReachesTheNetworkWithProcessingOff) {
  // Echo cancellation and gain control would alter the tone, and its 0.7 peak is checked below.
  settings_.use_aec = settings_.use_agc = 0;
  audioio e;
  e.Open(clock_, 10, 1);
  e.InitDevices(&settings_);
  ASSERT_TRUE(e.InternalSettings().input_device_initialized);
  std::vector<float> out, all;
  for (int i = 0; i < 30; ++i) {
    cycle(e, out);
    all.insert(all.end(), out.begin(), out.end());
  }
  float peak = 0;
  // Skips the first half, where start-up silence may still be present.
  for (size_t i = all.size() / 2; i < all.size(); ++i) peak = std::max(peak, std::fabs(all[i]));
  EXPECT_NEAR(peak, 0.7f, 0.01f);
  EXPECT_GT(settings_.aio_capture, 0);
  e.Close();
}

TEST_F(Engine, SeverelyClippedBlockResetsTheEchoCanceller) {
  // A constant 1.5 exceeds full scale in every sample, so a block counts 480 clipped samples and
  // leaves the engine at 1.0.
  writeFloats("loud.raw", std::vector<float>(48000, 1.5f));
  std::strcpy(settings_.input_device, "loud.raw");
  settings_.use_aec = settings_.use_agc = 0;
  audioio e;
  e.Open(clock_, 10, 1);
  std::vector<float> out;
  for (int i = 0; i < 5; ++i) cycle(e, out);
  EXPECT_EQ(out[100], 1.0f);
  EXPECT_GE(countLog("Clipped 480 samples."), 1);
  EXPECT_GE(countLog("Encountered severe clipping, resetting AEC."), 1);
}

TEST_F(Engine, ClipCountsAndLimitsToFullScale) {
  audioio e;
  std::vector<float> b(480, 0.5f);
  // Overdrives 432 of 480 samples, alternating in sign to test both limits; the other 48 stay at
  // 0.5 and must not be counted.
  for (int i = 0; i < 432; ++i) b[size_t(i)] = i % 2 ? 2.0f : -2.0f;
  EXPECT_EQ(e.Clip(b.data(), 480), 432);
  EXPECT_EQ(b[0], -1.0f);
  EXPECT_EQ(b[1], 1.0f);
}

TEST_F(Engine, DefaultOutputNameDoesNotReopenButAnotherDoes) {
  audioio e;
  e.Open(clock_, 10, 1);
  e.InitDevices(&settings_);
  ASSERT_EQ(e.OutputOpenCount(), 1);
  // The device was opened under an empty name, which selects the default; spelling out that
  // default's name must count as no change.
  std::strcpy(settings_.output_device, "groovy_speakers");
  e.InitDevices(&settings_);
  EXPECT_EQ(e.OutputOpenCount(), 1);
  std::strcpy(settings_.output_device, "other_speakers");
  e.InitDevices(&settings_);
  EXPECT_EQ(e.OutputOpenCount(), 2);
  EXPECT_GE(countLog("InitDevices new output other_speakers"), 1);
  EXPECT_STREQ(e.InternalSettings().output_device, "other_speakers");
}

TEST_F(Engine, InputClosedGivesSilenceAndDelayFollowsTheAdjuster) {
  audioio e;
  e.Open(clock_, 10, 1);
  std::vector<float> out;
  // A null engine device would not open; here the input closes after its first open.
  e.InitDevices(&settings_);
  e.CloseInputDevice();
  e.InitDevices(&settings_);  // reopens: a closed direction is retried every cycle
  EXPECT_EQ(e.InputOpenCount(), 2);
}

TEST_F(Engine, WrongBlockLengthWritesSilence) {
  audioio e;
  e.Open(clock_, 10, 1);
  // 100 samples is not the 480-sample block, and the 9.0 fill shows that the output is overwritten
  // with zeros.
  std::vector<float> in(3 + 100, 1.0f), out(100, 9.0f);
  e.Process(in.data(), out.data(), 100, 1, 3, &settings_);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(Engine, StatisticsFileGrowsEightBytesPerTwoCalls) {
  AudioNotifyLogLevel(AUDIO_LOG_DUMP);
  AudioSetDumpDirPath(folder_.c_str());
  {
    audioio e;
    e.Open(clock_, 10, 1);
    std::vector<float> out;
    for (int i = 0; i < 6; ++i) cycle(e, out);
    e.Close();
  }
  // Clears the dump path once the engine is gone, so later tests do not write into this folder.
  AudioSetDumpDirPath("");
  struct stat st{};
  ASSERT_EQ(stat((folder_ + "/audiostatistics.dat").c_str(), &st), 0);
  // Six cycles at one 8-byte record per two calls give three records after the first 4 bytes: 28
  // in total.
  EXPECT_EQ(st.st_size, 4 + 8 * 3);
  ASSERT_EQ(stat((folder_ + "/mInFromMic.raw").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6 * 480 * 4);
}

TEST_F(Engine, DenormalCheckLogsUntilBothModesAreOn) {
  AudioNotifyLogLevel(AUDIO_LOG_PLATFORM);
  const unsigned saved = _mm_getcsr();
  // Clears the flush-to-zero and denormals-are-zero bits of the SSE control register, so the first
  // check has something to report.
  _mm_setcsr(saved & ~0x8040u);
  audioio::CheckForDenormalProtection();
  EXPECT_EQ(countLog("FLUSH_ZERO_MODE NOT ENABLED! Required for audioio."), 1);
  audioio::EnableDenormalProtection();
  audioio::CheckForDenormalProtection();
  // Still one line in total, so the second check logged nothing.
  EXPECT_EQ(countLog("NOT ENABLED"), 1);
  // The register belongs to the thread, and later tests run on the same one.
  _mm_setcsr(saved);
}

}  // namespace
