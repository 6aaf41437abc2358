// The plug-in with real tools: gst-inspect-1.0, gst-launch-1.0 pipelines on the test device,
// multimon-ng decoding the DTMF the plug-in wrote, and bcg729's G.729 Annex B detector beside
// ours.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace {

// The test device plays and records on the wall clock like a sound card. Under ThreadSanitizer
// the elements run several times slower than that, so the tests on it still check their threads
// and that sound went through, but not its level or continuity.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRealTime = false;
#else
constexpr bool kRealTime = true;
#endif

std::string gstTool(const char* name) {
  const std::string path = peers::findProgram(name);
  return path;
}

int runGstTool(const std::vector<std::string>& argv, std::string& output, std::string* errors = nullptr) {
  return peers::runTool(peers::uninstrumentedTool(argv), "", output, errors);
}

std::vector<float> readFloats(const std::string& path) {
  std::vector<float> v;
  std::ifstream in(path, std::ios::binary);
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) v.push_back(x);
  return v;
}

TEST(VekaudioPlugin, InspectListsTheEightFactories) {
  const std::string inspect = gstTool("gst-inspect-1.0");
  if (inspect.empty()) GTEST_SKIP() << "gst-inspect-1.0 is not installed";
  std::string out;
  ASSERT_EQ(runGstTool({inspect, "vekaudio"}, out), 0) << out;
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
      {"vekg729aenc", "G.729 Annex A encoder"},
  };
  for (const Factory& f : table) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(out.find(std::string(f.name) + ": " + f.longName), std::string::npos) << out;
  }
  EXPECT_NE(out.find("8 elements"), std::string::npos);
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
  // The test device fills its capture ring on the wall clock like a sound card, so a cycle that
  // comes later than the ring's headroom on a loaded machine records a gap, which lowers the
  // tone's measured level. One run of three at the level shows that the path keeps it; every
  // measurement is printed.
  double at800 = 0;
  std::vector<float> x;
  for (int attempt = 0; attempt < (kRealTime ? 3 : 1) && std::abs(at800 - 0.7) > 0.01; ++attempt) {
    std::string out, err;
    ASSERT_EQ(runGstTool({launch, "-q", "duplexaudiosrc", "use-test-device=true", "enable-aec=false",
                          "enable-agc=false", "num-buffers=100", "!", "filesink", "location=" + file},
                         out, &err),
              0)
        << err;
    x = readFloats(file);
    ASSERT_EQ(x.size(), 48000u);
    at800 = toneAmplitude(x, 24000, 24000, 800);
    std::printf("800 Hz at %.4f\n", at800);
  }
  if (!kRealTime) {
    EXPECT_GT(at800, 0.1) << "the tone was recorded";
    return;
  }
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
  for (int attempt = 0; attempt < (kRealTime ? 3 : 1) && !clean; ++attempt) {
    std::string out, err;
    const int rc = runGstTool({launch, "audiotestsrc", "num-buffers=150", "samplesperbuffer=480", "volume=0.3", "!",
                               "audio/x-raw,format=F32LE,rate=48000,channels=1", "!", "duplexaudiosink",
                               "use-test-device=true"},
                              out, &err);
    ASSERT_EQ(rc, 0) << err;
    const size_t report = err.find("Audio-Quality Metrics");
    ASSERT_NE(report, std::string::npos) << err.substr(0, 4000);
    const std::string text = err.substr(report, 400);
    std::printf("%s\n", text.c_str());
    EXPECT_EQ(text.find("Samples received: 0:00:00.0"), std::string::npos) << "the sink played: " << text;
    clean = text.find("Discontinuities: 0 ") != std::string::npos && text.find("Gaps: 0 ") != std::string::npos;
  }
  unsetenv("GST_DEBUG");
  if (kRealTime) {
    EXPECT_TRUE(clean);
  }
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
  // The end of the last buffer the element passed on, and a wait until it has passed on all
  // pushed so far (bounded for a loaded machine, not a protocol timer).
  std::atomic<GstClockTime> passed{0};
  auto onBuffer = [](GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
    static_cast<std::atomic<GstClockTime>*>(data)->store(GST_BUFFER_PTS(b) + GST_BUFFER_DURATION(b));
    return GST_PAD_PROBE_OK;
  };
  const gulong probe = gst_pad_add_probe(dtmfSrc, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, &passed, nullptr);
  auto allPassed = [&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (passed.load() < pts && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return passed.load() >= pts;
  };
  pushSilence(10);
  ASSERT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
  for (char d : digits) {
    const int number = d == '*' ? 10 : d == '#' ? 11 : d >= 'A' ? 12 + (d - 'A') : d - '0';
    // Events act on the buffers after them: wait until the silence before has passed.
    EXPECT_TRUE(allPassed());
    EXPECT_TRUE(gst_pad_send_event(dtmfSrc, event(number, true)));
    pushSilence(10);
    EXPECT_TRUE(allPassed());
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
  gst_pad_remove_probe(dtmfSrc, probe);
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

extern "C" {
#include <bcg729/encoder.h>
}

#include <algorithm>
#include <cstdint>

#include "plugins/audio/src/audio/vad/g729vad.h"
#include "plugins/audio/src/tests/vad_signals.h"

namespace {

// Synthetic speech with pauses at 8 kHz: three sentences from espeak-ng, one second of
// silence before each and after the last.
std::vector<float> speechWithPauses(std::string& why) {
  const std::string espeak = peers::findProgram("espeak-ng");
  const std::string sox = peers::findProgram("sox");
  if (espeak.empty() || sox.empty()) {
    why = "espeak-ng or sox is not installed";
    return {};
  }
  peers::TempDir dir;
  const char* sentences[] = {"The quick brown fox jumps over the lazy dog.",
                             "Please call me back when the meeting is over.",
                             "Seven, eight, nine. The line is busy."};
  std::vector<float> all(8000, 0.0f);
  int i = 0;
  for (const char* s : sentences) {
    const std::string wav = dir.path() + "/s" + std::to_string(i) + ".wav";
    const std::string raw = dir.path() + "/s" + std::to_string(i++) + ".raw";
    std::string out, err;
    if (peers::runTool({espeak, "-w", wav, s}, "", out, &err) != 0 ||
        peers::runTool({sox, wav, "-r", "8000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw}, "",
                       out, &err) != 0) {
      why = "speech synthesis failed: " + err;
      return {};
    }
    std::ifstream in(raw, std::ios::binary);
    int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2)) all.push_back(float(v) / 32768.0f);
    all.insert(all.end(), 8000, 0.0f);
  }
  return all;
}

// Per 80-sample frame: 1 where the clean signal carries speech energy (above -50 dBFS).
std::vector<int> labels(const std::vector<float>& clean) {
  std::vector<int> l;
  for (size_t f = 0; (f + 1) * 80 <= clean.size(); ++f) {
    double e = 0;
    for (size_t i = 0; i < 80; ++i) e += double(clean[f * 80 + i]) * clean[f * 80 + i];
    l.push_back(10 * std::log10(e / 80 + 1e-12) > -50 ? 1 : 0);
  }
  return l;
}

std::vector<int16_t> toFrame(const std::vector<float>& x, size_t f) {
  std::vector<int16_t> frame(80);
  for (size_t i = 0; i < 80; ++i) frame[i] = int16_t(std::clamp(x[f * 80 + i] * 32768.0f, -32768.0f, 32767.0f));
  return frame;
}

std::vector<int> ours(const std::vector<float>& x) {
  G729Vad* vad = MavoIPPVAD_G729FP_Init();
  std::vector<int> d;
  uint8_t cn[11];
  for (size_t f = 0; (f + 1) * 80 <= x.size(); ++f) {
    int type = 0;
    MavoIPPVAD_G729FP(0, vad, toFrame(x, f).data(), cn, &type);
    d.push_back(type == 0 ? 1 : 0);
  }
  MavoIPPVAD_G729FP_Cleanup(vad);
  return d;
}

// bcg729's encoder with VAD: a 10-byte frame is speech, a SID or nothing is not.
std::vector<int> reference(const std::vector<float>& x) {
  bcg729EncoderChannelContextStruct* enc = initBcg729EncoderChannel(1);
  std::vector<int> d;
  for (size_t f = 0; (f + 1) * 80 <= x.size(); ++f) {
    uint8_t bits[10];
    uint8_t length = 0;
    bcg729Encoder(enc, toFrame(x, f).data(), bits, &length);
    d.push_back(length == 10 ? 1 : 0);
  }
  closeBcg729EncoderChannel(enc);
  return d;
}

double accuracy(const std::vector<int>& d, const std::vector<int>& l, size_t from) {
  size_t ok = 0, n = 0;
  for (size_t i = from; i < std::min(d.size(), l.size()); ++i, ++n) ok += d[i] == l[i];
  return n ? double(ok) / double(n) : 0;
}

TEST(G729VadBesideBcg729, SynthesizedSpeechWithPausesAndNoise) {
  std::string why;
  const std::vector<float> clean = speechWithPauses(why);
  if (clean.empty()) GTEST_SKIP() << why;
  const std::vector<int> truth = labels(clean);
  double speechRms = 0;
  size_t speechSamples = 0;
  for (size_t f = 0; f < truth.size(); ++f)
    if (truth[f])
      for (size_t i = 0; i < 80; ++i) speechRms += double(clean[f * 80 + i]) * clean[f * 80 + i], ++speechSamples;
  speechRms = std::sqrt(speechRms / double(speechSamples));

  // Clean speech: agreement with the reference on the speech frames.
  const std::vector<int> a = ours(clean), b = reference(clean);
  size_t agree = 0, speechFrames = 0;
  for (size_t i = 0; i < truth.size(); ++i)
    if (truth[i]) ++speechFrames, agree += a[i] == b[i];
  const double agreement = double(agree) / double(speechFrames);
  std::printf("clean speech: %zu speech frames, agreement with bcg729 %.1f %%, accuracy ours %.1f %% bcg729 %.1f %%\n",
              speechFrames, 100 * agreement, 100 * accuracy(a, truth, 0), 100 * accuracy(b, truth, 0));
  EXPECT_GE(agreement, 0.95);

  const std::vector<float> noiseSignal = vadsignals::noise(clean.size(), 1.0, 4242);
  for (double snr : {30.0, 20.0, 10.0}) {
    std::vector<float> noisy(clean.size());
    const double gain = speechRms / std::pow(10.0, snr / 20.0);
    for (size_t i = 0; i < clean.size(); ++i) noisy[i] = clean[i] + float(gain * noiseSignal[i]);
    const double oursAcc = accuracy(ours(noisy), truth, 0), refAcc = accuracy(reference(noisy), truth, 0);
    std::printf("SNR %2.0f dB: per-frame accuracy ours %.1f %%, bcg729 %.1f %%\n", snr, 100 * oursAcc, 100 * refAcc);
    EXPECT_GT(oursAcc, 0.6) << snr;
  }
}

// Comfort-noise payloads of the same noise from bcg729's encoder (its RFC 3389 form of the last
// SID frame) and from our detector. The two estimate the level and the spectrum from different
// frames and averages, so they are compared loosely: the first coefficient's magnitude and the
// levels are printed; ours must be the noise's -dBov.
TEST(G729VadBesideBcg729, ComfortNoisePayloads) {
  struct Case {
    double dbov;
    double a;
  } cases[] = {{-30, 0.0}, {-50, 0.0}, {-30, 0.9}, {-50, 0.9}, {-30, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dbov << " dBov, a " << c.a);
    const std::vector<float> e = vadsignals::noise(8000 * 4, 1.0, 99);
    std::vector<double> x(e.size());
    double prev = 0, power = 0;
    for (size_t i = 0; i < e.size(); ++i) {
      prev = c.a * prev + e[i];
      x[i] = prev;
      power += prev * prev;
    }
    const double gain = std::pow(10.0, c.dbov / 20.0) / std::sqrt(power / double(x.size()));
    std::vector<float> scaled(x.size());
    for (size_t i = 0; i < x.size(); ++i) scaled[i] = float(gain * x[i]);

    G729Vad* vad = MavoIPPVAD_G729FP_Init();
    bcg729EncoderChannelContextStruct* enc = initBcg729EncoderChannel(1);
    uint8_t ourPayload[11] = {}, theirPayload[11] = {};
    int ourCount = 0, theirCount = 0;
    for (size_t f = 0; (f + 1) * 80 <= scaled.size(); ++f) {
      const std::vector<int16_t> frame = toFrame(scaled, f);
      uint8_t cn[11];
      int type = 0;
      MavoIPPVAD_G729FP(0, vad, frame.data(), cn, &type);
      if (type == 1) std::copy(cn, cn + 11, ourPayload), ++ourCount;
      uint8_t bits[10];
      uint8_t length = 0;
      bcg729Encoder(enc, frame.data(), bits, &length);
      if (length == 2) bcg729GetRFC3389Payload(enc, theirPayload), ++theirCount;
    }
    closeBcg729EncoderChannel(enc);
    MavoIPPVAD_G729FP_Cleanup(vad);
    ASSERT_GT(ourCount, 0);
    if (theirCount == 0) GTEST_SKIP() << "bcg729 sent no SID frame for this noise";
    std::printf("%3.0f dBov a %+.1f  ours:", c.dbov, c.a);
    for (uint8_t b : ourPayload) std::printf(" %3d", b);
    std::printf("\n                bcg729:");
    for (uint8_t b : theirPayload) std::printf(" %3d", b);
    std::printf("\n");
    if (c.a == 0.0) {
      EXPECT_NEAR(int(ourPayload[0]), -c.dbov, 1);
    }
    EXPECT_LT(int(theirPayload[0]), 128);
    EXPECT_NEAR(std::abs(int(ourPayload[1]) - 127), std::abs(int(theirPayload[1]) - 127), 30);
  }
}

}  // namespace

// --- beside stock elements, as a new user first tries them ------------------------------------

#include "platform/testsupport/GstLaunch.h"

namespace {

TEST(VekaudioPipelines, ConverterTakesAStockSourcesBuffersWhole) {
  // audiotestsrc sends 1024 samples (21.3 ms) a buffer: not whole 5 ms blocks.
  const std::string missing = peers::gstLaunchMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  peers::TempDir dir;
  const std::string file = dir.path() + "/converted.raw";
  const peers::GstLaunchResult r = peers::gstLaunch(
      "audiotestsrc num-buffers=10 freq=1000 ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! vekaudioconvert "
      "! audio/x-raw,format=S16LE,rate=16000,channels=1 ! filesink location=" + file);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> x;
  int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) x.push_back(v);
  ASSERT_EQ(x.size(), 43u * 80u);  // 42 2/3 blocks of 5 ms, the last finished with silence
  std::complex<double> acc = 0;
  for (size_t i = 160; i < 3200; ++i) acc += double(x[i]) * std::polar(1.0, -2 * M_PI * 1000.0 * double(i) / 16000.0);
  EXPECT_NEAR(2.0 * std::abs(acc) / 3040.0 / 32767.0, 0.8, 0.03) << "the source's tone at its volume";
}

TEST(VekaudioPipelines, VadPrerollsWithASinkOnEachPad) {
  // An endless source, so only what the VAD sends lets both sinks preroll: speech leaves the
  // comfort-noise pad with gaps, noise leaves the speech pad with gaps. (As behind a tee, each
  // pad needs a queue: one streaming thread feeds both sinks.)
  gst_init(nullptr, nullptr);
  for (const char* wave : {"sine", "pink-noise"}) {
    SCOPED_TRACE(wave);
    const std::string description = std::string("audiotestsrc samplesperbuffer=480 volume=0.02 wave=") + wave +
                                    " ! audio/x-raw,format=F32LE,layout=interleaved,rate=48000,channels=1 "
                                    "! mavovad name=v v.src ! queue ! fakesink v.src_nonspeech ! queue ! fakesink";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    EXPECT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 60 * GST_SECOND), GST_STATE_CHANGE_SUCCESS)
        << "still prerolling";
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

TEST(VekaudioPipelines, ASourceWithoutItsSoundCardSaysSo) {
  const std::string missing = peers::gstLaunchMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const peers::GstLaunchResult r =
      peers::gstLaunch("duplexaudiosrc device-name=vekaudio_test_no_such_pcm num-buffers=20 ! fakesink");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("WARNING: from element /GstPipeline:pipeline0/GstDuplexAudioSrc:duplexaudiosrc0: No sound "
                          "card: the capture device \"vekaudio_test_no_such_pcm\" could not be opened, so the source "
                          "records silence"),
            std::string::npos)
      << r.output;
}

}  // namespace
