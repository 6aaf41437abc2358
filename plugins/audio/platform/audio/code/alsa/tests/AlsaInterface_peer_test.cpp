// ALSA without a sound card: a test configuration (ALSA_CONFIG_PATH) adds PCMs on the file
// plug-in over the null PCM - capture reads a raw float file, playout writes one. Both are
// unpaced, so the tests count samples and drive the helpers period by period.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugins/audio/platform/audio/code/alsa/AlsaInterface.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

// Set once by SetUpTestSuite; path() yields usable file names only after that.
std::string g_dir;

std::string path(const char* name) { return g_dir + "/" + name; }

// Builds the test devices once for the suite. Tests share the directory, the capture input and the
// playout output file, so a test that checks the output has to clear it first.
class Alsa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    // Being static, the directory object outlives the suite setup, and the paths stored in g_dir
    // and in the configuration stay valid for the tests.
    static peers::TempDir dir;
    g_dir = dir.path();
    std::ofstream conf(path("asound.conf"));
    // The system configuration is included first so that "default", "null" and the plug-ins remain
    // defined. The hint blocks make both PCMs show up in ALSA's device list, without which
    // ResolveName would replace their names with "default".
    conf << "</usr/share/alsa/alsa.conf>\n"
            "pcm.vektest_in { type file slave.pcm \"null\" file \"/dev/null\" infile \""
         << path("in.raw")
         << "\" format \"raw\" hint { show on description \"Test capture\" } }\n"
            "pcm.vektest_out { type file slave.pcm \"null\" file \""
         << path("out.raw") << "\" format \"raw\" hint { show on description \"Test playout\" } }\n";
    conf.close();
    // One second of a ramp at 48 kHz: sample 0 is -1.0, sample 1 is -0.999, sample 1999 is 0.999,
    // and then it repeats. Neighbouring samples differ, so a lost or shifted sample shows up in
    // the comparison.
    std::vector<float> in(48000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(int(i % 2000) - 1000) / 1000.0f;
    FILE* f = std::fopen(path("in.raw").c_str(), "wb");
    std::fwrite(in.data(), sizeof(float), in.size(), f);
    std::fclose(f);
    // This has to precede the first ALSA call, which is when the library loads its configuration.
    setenv("ALSA_CONFIG_PATH", path("asound.conf").c_str(), 1);
  }
  // A file that cannot be opened gives an empty vector, and an incomplete float at the end is
  // dropped.
  static std::vector<float> readFloats(const std::string& p) {
    std::vector<float> v;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return v;
    float x;
    while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    std::fclose(f);
    return v;
  }
};

void collect(const char* name, bool is_default, void* user) {
  static_cast<std::vector<std::pair<std::string, bool>>*>(user)->emplace_back(name, is_default);
}

TEST_F(Alsa, ListsDefaultFirstAndEachNameOnce) {
  AlsaInterface device(48000, 20, nullptr);
  std::vector<std::pair<std::string, bool>> capture, playout;
  ASSERT_TRUE(device.ListCaptureDevices(collect, &capture));
  ASSERT_TRUE(device.ListPlayoutDevices(collect, &playout));
  ASSERT_FALSE(capture.empty());
  EXPECT_EQ(capture[0], std::make_pair(std::string("default"), true));
  std::set<std::string> unique;
  for (const auto& c : capture) EXPECT_TRUE(unique.insert(c.first).second) << c.first;
  for (size_t i = 1; i < capture.size(); ++i) EXPECT_FALSE(capture[i].second);
  EXPECT_TRUE(unique.count("vektest_in"));
  bool hasOut = false;
  for (const auto& p : playout) hasOut |= p.first == "vektest_out";
  EXPECT_TRUE(hasOut);
}

TEST_F(Alsa, UnknownOrEmptyNamesResolveToDefault) {
  // A null ring is enough here, because resolving a name does not touch it.
  AlsaHelpers helper(ALSA_CAPTURE, nullptr);
  EXPECT_EQ(helper.ResolveName(""), "default");
  EXPECT_EQ(helper.ResolveName(nullptr), "default");
  EXPECT_EQ(helper.ResolveName("no such card"), "default");
  // A name with inline configuration is not in ALSA's list, so it falls back like any unknown one.
  EXPECT_EQ(helper.ResolveName("file:'/tmp/x',raw"), "default");
  EXPECT_EQ(helper.ResolveName("vektest_in"), "vektest_in");
}

TEST_F(Alsa, CaptureDeliversTheFileSampleForSample) {
  AlsaInterface device(48000, 10, nullptr);
  device.SetManual(true);
  ASSERT_TRUE(device.OpenCapture("vektest_in"));
  EXPECT_EQ(device.CaptureHelper().GetSamplerate(), 48000);
  device.StartCapture();
  device.SetRateControlActive(false);
  // Zero headroom removes the silence placed ahead of the first sample at start, so got[0] lines
  // up with the first sample of the file.
  device.ResetCaptureHeadroomMs(0);
  // 48000 / 144 / 4 is 83 in integer arithmetic, so the test moves 83 * 144 = 11952 samples, about
  // a quarter of a second.
  const int periods = 48000 / AlsaHelpers::kPeriodFrames / 4;
  for (int i = 0; i < periods; ++i) ASSERT_TRUE(device.CaptureHelper().RunPeriod());
  std::vector<float> got(size_t(periods) * AlsaHelpers::kPeriodFrames);
  device.Capture(got.data(), int(got.size()));
  const std::vector<float> in = readFloats(path("in.raw"));
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], in[i]) << i;
  device.StopCapture();
  device.CloseCapture();
}

TEST_F(Alsa, PlayoutWritesTheSamplesSampleForSample) {
  // Output left by another test would otherwise be compared in place of this run's samples.
  std::remove(path("out.raw").c_str());
  {
    AlsaInterface device(48000, 10, nullptr);
    device.SetManual(true);
    ASSERT_TRUE(device.OpenPlayout("vektest_out"));
    device.StartPlayout();
    device.SetRateControlActive(false);
    device.ResetPlayoutHeadroomMs(0);
    std::vector<float> out(AlsaHelpers::kPeriodFrames * 10);
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(i) / 10000.0f;
    // The ring is filled with all ten periods, 1440 samples, before the device side runs, so no
    // read finds it short.
    device.Playout(out.data(), int(out.size()));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(device.PlayoutHelper().RunPeriod());
    device.StopPlayout();
    device.ClosePlayout();
  }
  const std::vector<float> written = readFloats(path("out.raw"));
  // Only the first 1440 samples are compared; the file may hold more.
  ASSERT_GE(written.size(), size_t(AlsaHelpers::kPeriodFrames * 10));
  for (size_t i = 0; i < size_t(AlsaHelpers::kPeriodFrames * 10); ++i) ASSERT_EQ(written[i], float(i) / 10000.0f) << i;
}

// Runs the real I/O threads and checks that capture, playout and the stops all return; the sample
// values are not examined because nothing paces the devices.
TEST_F(Alsa, IoThreadsStartAndStopOnUnpacedDevices) {
  AlsaInterface device(48000, 10, nullptr);
  ASSERT_TRUE(device.OpenCapture("vektest_in"));
  ASSERT_TRUE(device.OpenPlayout("vektest_out"));
  device.StartCapture();
  device.StartPlayout();
  std::vector<float> block(480);
  device.GetfromCapture(block.data(), 480);
  device.AddtoPlayout(block.data(), 480);
  device.StopCapture();
  device.StopPlayout();
  device.CloseCapture();
  device.ClosePlayout();
  // Starting from -1 shows that the call really writes 0. The device is closed by now, but its
  // name is kept, and since it has no card prefix the mixer lookup uses "default".
  float volume = -1;
  EXPECT_TRUE(device.GetCaptureDeviceVolume(&volume));  // no card: no "Capture" control
  EXPECT_EQ(volume, 0.0f);
}

}  // namespace
