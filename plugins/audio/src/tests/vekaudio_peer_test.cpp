// The plug-in with real tools: gst-inspect-1.0, gst-launch-1.0 pipelines on the test device,
// multimon-ng decoding the DTMF the plug-in wrote, and bcg729's G.729 Annex B detector beside
// ours.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace {

std::string gstTool(const char* name) {
  const std::string path = peers::findProgram(name);
  return path;
}

std::vector<float> readFloats(const std::string& path) {
  std::vector<float> v;
  std::ifstream in(path, std::ios::binary);
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) v.push_back(x);
  return v;
}

TEST(VekaudioPlugin, InspectListsTheSevenFactories) {
  const std::string inspect = gstTool("gst-inspect-1.0");
  if (inspect.empty()) GTEST_SKIP() << "gst-inspect-1.0 is not installed";
  std::string out;
  ASSERT_EQ(peers::runTool({inspect, "vekaudio"}, "", out), 0) << out;
  struct Factory {
    const char* name;
    const char* longName;
  } table[] = {
      {"duplexaudiosink", "Duplex Audio Sink"},
      {"duplexaudiosrc", "Duplex Audio Source"},
      {"vekdetect", "MORLUND TELECOM  Detector"},
      {"vekaudioconvert", "MORLUND TELECOM Audio Converter and Resampler"},
      {"vekdtmfadd", "MORLUND TELECOM DTMFAdder"},
      {"vekhexumvad", "HEXUM Voice Activity Detection"},
      {"mavovad", "MAVO Voice Activity Detector"},
  };
  for (const Factory& f : table) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(out.find(std::string(f.name) + ": " + f.longName), std::string::npos) << out;
  }
  EXPECT_NE(out.find("7 elements"), std::string::npos);
  EXPECT_NE(out.find("\"Morlund Audio Elements\""), std::string::npos);
}

}  // namespace

namespace {

// Amplitude of `freq` in the samples by a single-bin DFT (whole periods in the window).
double toneAmplitude(const std::vector<float>& x, size_t from, size_t n, double freq) {
  std::complex<double> acc = 0;
  for (size_t i = 0; i < n; ++i) acc += double(x[from + i]) * std::polar(1.0, -2 * M_PI * freq * double(i) / 48000.0);
  return 2.0 * std::abs(acc) / double(n);
}

TEST(VekaudioPipelines, TestDeviceSourceRecordsTheToneAtSevenTenths) {
  const std::string launch = gstTool("gst-launch-1.0");
  if (launch.empty()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
  peers::TempDir dir;
  const std::string file = dir.path() + "/capture.raw";
  // A loaded test machine may run a cycle late; late cycles must not be skipped here.
  setenv("ZEL_AUDIO_SKIP_PROCESS_WHEN_LATE_NANOSECONDS", "0", 1);
  std::string out, err;
  ASSERT_EQ(peers::runTool({launch, "-q", "duplexaudiosrc", "use-test-device=true", "enable-aec=false",
                            "enable-agc=false", "num-buffers=100", "!", "filesink", "location=" + file},
                           "", out, &err),
            0)
      << err;
  const std::vector<float> x = readFloats(file);
  ASSERT_EQ(x.size(), 48000u);
  const double at800 = toneAmplitude(x, 24000, 24000, 800);
  EXPECT_NEAR(at800, 0.7, 0.01);
  for (double other : {400.0, 1000.0, 1600.0}) EXPECT_LT(toneAmplitude(x, 24000, 24000, other), 0.01) << other;
}

TEST(VekaudioPipelines, TestDeviceSinkPlaysWithoutGapsOrDiscontinuities) {
  const std::string launch = gstTool("gst-launch-1.0");
  if (launch.empty()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
  setenv("GST_DEBUG", "vekaudio_engine:5", 1);
  setenv("ZEL_AUDIO_SKIP_PROCESS_WHEN_LATE_NANOSECONDS", "0", 1);
  // The test device paces itself on the wall clock like a sound card: on a machine loaded by
  // other work a cycle can come later than the playout headroom. One clean run of three shows
  // that the path itself loses nothing; every report is printed.
  bool clean = false;
  for (int attempt = 0; attempt < 3 && !clean; ++attempt) {
    std::string out, err;
    const int rc = peers::runTool({launch, "audiotestsrc", "num-buffers=150", "samplesperbuffer=480", "volume=0.3",
                                   "!", "audio/x-raw,format=F32LE,rate=48000,channels=1", "!", "duplexaudiosink",
                                   "use-test-device=true"},
                                  "", out, &err);
    ASSERT_EQ(rc, 0) << err;
    const size_t report = err.find("Audio-Quality Metrics");
    ASSERT_NE(report, std::string::npos) << err.substr(0, 4000);
    const std::string text = err.substr(report, 400);
    std::printf("%s\n", text.c_str());
    EXPECT_EQ(text.find("Samples received: 0:00:00.0"), std::string::npos) << "the sink played: " << text;
    clean = text.find("Discontinuities: 0 ") != std::string::npos && text.find("Gaps: 0 ") != std::string::npos;
  }
  unsetenv("GST_DEBUG");
  EXPECT_TRUE(clean);
}

}  // namespace

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace {

// Writes each digit for 100 ms with 100 ms of silence between, through vekdtmfadd, into a
// 22,050 Hz 16-bit file that multimon-ng decodes.
TEST(VekaudioPipelines, MultimonDecodesTheDigitsWritten) {
  const std::string multimon = gstTool("multimon-ng");
  if (multimon.empty()) GTEST_SKIP() << "multimon-ng is not installed";
  gst_init(nullptr, nullptr);
  peers::TempDir dir;
  const std::string file = dir.path() + "/dtmf.raw";
  GError* error = nullptr;
  const std::string description =
      "appsrc name=in is-live=false format=time max-bytes=1920 block=true caps=audio/x-raw,format=F32LE,layout=interleaved,rate=48000,channels=1 "
      "! vekdtmfadd name=dtmf ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=22050,channels=1 "
      "! filesink location=" + file;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
  GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
  GstElement* dtmf = gst_bin_get_by_name(GST_BIN(pipeline), "dtmf");
  GstPad* dtmfSrc = gst_element_get_static_pad(dtmf, "src");
  ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  const std::string digits = "1593*#0D";
  GstClockTime pts = 0;
  auto pushSilence = [&](int buffers) {
    for (int i = 0; i < buffers; ++i) {
      GstBuffer* b = gst_buffer_new_allocate(nullptr, 1920, nullptr);
      gst_buffer_memset(b, 0, 0, 1920);
      GST_BUFFER_PTS(b) = pts;
      GST_BUFFER_DURATION(b) = 10 * GST_MSECOND;
      pts += 10 * GST_MSECOND;
      ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(in), b), GST_FLOW_OK);
    }
  };
  auto event = [](int number, bool start) {
    GstStructure* s = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, start, "number",
                                        G_TYPE_INT, number, "volume", G_TYPE_INT, 10, nullptr);
    return gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s);
  };
  pushSilence(10);
  ASSERT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
  for (char d : digits) {
    const int number = d == '*' ? 10 : d == '#' ? 11 : d >= 'A' ? 12 + (d - 'A') : d - '0';
    // Events act on the buffers after them: wait until the silence before has passed.
    g_usleep(30000);
    EXPECT_TRUE(gst_pad_send_event(dtmfSrc, event(number, true)));
    pushSilence(10);
    g_usleep(30000);
    EXPECT_TRUE(gst_pad_send_event(dtmfSrc, event(number, false)));
    pushSilence(10);
  }
  gst_app_src_end_of_stream(GST_APP_SRC(in));
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(GST_MESSAGE_TYPE(msg), GST_MESSAGE_EOS);
  gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(dtmfSrc);
  gst_object_unref(dtmf);
  gst_object_unref(in);
  gst_object_unref(pipeline);

  std::string out, err;
  ASSERT_EQ(peers::runTool({multimon, "-q", "-t", "raw", "-a", "DTMF", file}, "", out, &err), 0) << err;
  std::string decoded;
  for (size_t p = out.find("DTMF: "); p != std::string::npos; p = out.find("DTMF: ", p + 1)) decoded += out[p + 6];
  EXPECT_EQ(decoded, digits) << out;
}

}  // namespace
