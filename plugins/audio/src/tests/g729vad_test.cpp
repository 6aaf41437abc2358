// The G.729 Annex B detector on its own and inside mavovad (GstHarness).
#include "plugins/audio/src/audio/vad/g729vad.h"

#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugins/audio/src/tests/vad_signals.h"
#include "plugins/audio/src/tests/vekaudio_test_env.h"

namespace {

struct Decisions {
  int speech = 0;
  int frames = 0;
};

// Runs the detector over 8 kHz samples and counts speech decisions from frame `from` on.
Decisions detect(G729Vad* vad, const std::vector<float>& x, size_t from = 0) {
  Decisions r;
  std::vector<int16_t> frame(80);
  uint8_t cn[11];
  for (size_t f = 0; (f + 1) * 80 <= x.size(); ++f) {
    for (size_t i = 0; i < 80; ++i) frame[i] = int16_t(std::clamp(x[f * 80 + i] * 32768.0f, -32768.0f, 32767.0f));
    int type = -1;
    EXPECT_EQ(MavoIPPVAD_G729FP(0, vad, frame.data(), cn, &type), 0);
    if (f >= from) {
      ++r.frames;
      r.speech += type == 0;
    }
  }
  return r;
}

TEST(G729Vad, SteadyNoiseBecomesNonSpeechAndVoiceStaysSpeech) {
  G729Vad* vad = MavoIPPVAD_G729FP_Init();
  ASSERT_NE(vad, nullptr);
  const Decisions noise = detect(vad, vadsignals::noise(8000 * 3, 0.003), 200);  // after 2 s of learning
  EXPECT_LE(noise.speech, noise.frames / 20);
  const Decisions voice = detect(vad, vadsignals::voiced(8000, 8000, 0.3));
  EXPECT_GE(voice.speech, voice.frames * 9 / 10);
  MavoIPPVAD_G729FP_Cleanup(vad);
}

TEST(G729Vad, RefusesAMissingObjectOrMode) {
  int16_t frame[80] = {};
  int type = 0;
  EXPECT_EQ(MavoIPPVAD_G729FP(0, nullptr, frame, nullptr, &type), -1);
  G729Vad* vad = MavoIPPVAD_G729FP_Init();
  EXPECT_EQ(MavoIPPVAD_G729FP(1, vad, frame, nullptr, &type), -1);
  MavoIPPVAD_G729FP_Cleanup(vad);
}

TEST(G729Vad, ComfortNoiseDescriptionCarriesLevelAndReflectionBytes) {
  G729Vad* vad = MavoIPPVAD_G729FP_Init();
  const std::vector<float> x = vadsignals::noise(8000 * 3, 0.003);
  std::vector<int16_t> frame(80);
  uint8_t cn[11] = {};
  int type = 0;
  for (size_t f = 0; (f + 1) * 80 <= x.size(); ++f) {
    for (size_t i = 0; i < 80; ++i) frame[i] = int16_t(x[f * 80 + i] * 32768.0f);
    MavoIPPVAD_G729FP(0, vad, frame.data(), cn, &type);
  }
  ASSERT_EQ(type, 1);
  // Level: 80 - the background energy in dB; white noise has small reflection coefficients
  // (bytes near 127).
  EXPECT_EQ(int(cn[0]), (80 - int(g729vad_mean_energy(vad) + 0.5f)) & 0xff);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(int(cn[i]), 127, 40) << i;
  MavoIPPVAD_G729FP_Cleanup(vad);
}

// RFC 3389 comfort-noise payload, worked out here on its own: byte 0 is the noise level in -dBov
// (0 dBov: a full-scale square wave, mean square 32768^2), bytes 1-10 the reflection
// coefficients uniformly quantised from -1 ... +1 onto 0 ... 254 (255 unused).
int expectedReflectionByte(double k) { return 127 + int(k * 32768.0 / 258.0); }

// Frames of 16-bit noise: white, or first-order coloured x[n] = a x[n-1] + e[n], at a level.
std::vector<int16_t> noiseFrames(double dbov, double a, size_t samples) {
  const std::vector<float> e = vadsignals::noise(samples, 1.0, 777);
  std::vector<double> x(samples);
  double prev = 0, power = 0;
  for (size_t i = 0; i < samples; ++i) {
    prev = a * prev + e[i];
    x[i] = prev;
    power += prev * prev;
  }
  const double gain = 32768.0 * std::pow(10.0, dbov / 20.0) / std::sqrt(power / double(samples));
  std::vector<int16_t> out(samples);
  for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::lround(std::clamp(gain * x[i], -32768.0, 32767.0)));
  return out;
}

double minusDbov(const std::vector<int16_t>& x) {
  double p = 0;
  for (int16_t v : x) p += double(v) * v;
  return -10.0 * std::log10(p / double(x.size()) / (32768.0 * 32768.0));
}

TEST(G729VadComfortNoise, ReflectionBytesUseTheUniformEightBitQuantiser) {
  struct Case {
    float k;
    int byte;
  } cases[] = {{-1.0f, 0}, {-0.5f, 64}, {-0.004f, 127}, {0.0f, 127}, {0.3f, 165}, {0.999f, 253}, {1.0f, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(int(g729vad_quantise_reflection(c.k)), c.byte);
    EXPECT_EQ(int(g729vad_quantise_reflection(c.k)), expectedReflectionByte(c.k));
  }
  for (int i = -1000; i <= 1000; ++i) ASSERT_LE(int(g729vad_quantise_reflection(float(i) / 1000.0f)), 254) << i;
}

TEST(G729VadComfortNoise, PayloadCarriesTheNoiseLevelInMinusDbovAndTheFramesCoefficients) {
  struct Case {
    double dbov;
    double a;
    int levelTolerance;
  } cases[] = {{-30, 0.0, 1}, {-40, 0.0, 1}, {-50, 0.0, 1}, {-55, 0.0, 1},
               // Coloured noise loses some low-frequency energy to the 140 Hz high-pass.
               {-40, 0.9, 3}, {-40, -0.5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dbov << " dBov, a " << c.a);
    const std::vector<int16_t> x = noiseFrames(c.dbov, c.a, 8000 * 3);
    G729Vad* vad = MavoIPPVAD_G729FP_Init();
    uint8_t cn[11] = {};
    int type = 0, payloads = 0;
    for (size_t f = 0; (f + 1) * 80 <= x.size(); ++f) {
      MavoIPPVAD_G729FP(0, vad, &x[f * 80], cn, &type);
      if (type != 1) continue;
      ++payloads;
      float k[10];
      g729vad_reflection_coefficients(vad, k);
      for (int i = 0; i < 10; ++i) ASSERT_EQ(int(cn[i + 1]), expectedReflectionByte(k[i])) << "frame " << f << ", k" << i + 1;
    }
    ASSERT_GT(payloads, 100);
    EXPECT_LT(int(cn[0]), 128);  // the level byte's top bit is unused
    EXPECT_NEAR(int(cn[0]), std::lround(minusDbov(x)), c.levelTolerance);
    // First coefficient against the signal's own lag-one correlation, with the LPC sign
    // convention of A(z) = 1 + sum a_i z^-i (k1 = -r1/r0).
    double r0 = 0, r1 = 0;
    for (size_t i = 1; i < x.size(); ++i) r0 += double(x[i]) * x[i], r1 += double(x[i]) * x[i - 1];
    EXPECT_NEAR((int(cn[1]) - 127) / 127.0, -r1 / r0, 0.2);
    MavoIPPVAD_G729FP_Cleanup(vad);
  }
}

// --- mavovad ---------------------------------------------------------------------------------

const char* kF32 = "audio/x-raw, format=F32LE, layout=interleaved, rate=48000, channels=1";

struct Mavo {
  GstHarness* h;
  GstHarness* cn;
  size_t pos = 0;
  GstClockTime pts = 0;
  Mavo() {
    vekaudiotest::initOnce();
    h = gst_harness_new_with_padnames("mavovad", "sink", "src");
    cn = gst_harness_new_with_element(h->element, nullptr, "src_nonspeech");
    gst_harness_set_src_caps_str(h, kF32);
  }
  ~Mavo() {
    gst_harness_teardown(cn);
    gst_harness_teardown(h);
  }
  void push(const std::vector<float>& block) {
    GstBuffer* b = gst_buffer_new_memdup(block.data(), block.size() * 4);
    GST_BUFFER_PTS(b) = pts;
    GST_BUFFER_DURATION(b) = 10 * GST_MSECOND;
    pts += 10 * GST_MSECOND;
    ASSERT_EQ(gst_harness_push(h, b), GST_FLOW_OK);
  }
  void pushNoise(int frames) {
    const std::vector<float> x = vadsignals::noise(size_t(frames) * 480, 0.003, 777 + uint32_t(pos));
    for (int f = 0; f < frames; ++f) push(std::vector<float>(x.begin() + f * 480, x.begin() + (f + 1) * 480));
    pos += size_t(frames) * 480;
  }
  void pushVoice(int frames) {
    const std::vector<float> x = vadsignals::voiced(size_t(frames) * 480, 48000, 0.3, pos);
    for (int f = 0; f < frames; ++f) push(std::vector<float>(x.begin() + f * 480, x.begin() + (f + 1) * 480));
    pos += size_t(frames) * 480;
  }
  // The GAP events the harness received so far, as (timestamp, duration) in ms.
  std::vector<std::pair<GstClockTime, GstClockTime>> gaps(GstHarness* which) {
    std::vector<std::pair<GstClockTime, GstClockTime>> out;
    while (GstEvent* e = gst_harness_try_pull_event(which)) {
      if (GST_EVENT_TYPE(e) == GST_EVENT_GAP) {
        GstClockTime ts = 0, duration = 0;
        gst_event_parse_gap(e, &ts, &duration);
        out.emplace_back(ts / GST_MSECOND, duration / GST_MSECOND);
      }
      gst_event_unref(e);
    }
    return out;
  }
  guint drain(GstHarness* which) {
    guint n = 0;
    while (GstBuffer* b = gst_harness_try_pull(which)) {
      ++n;
      gst_buffer_unref(b);
    }
    return n;
  }
};

TEST(MavoVad, SpeechThenNoiseHangsOverTwentyFramesThenSendsComfortNoise) {
  Mavo m;
  m.pushNoise(300);  // the detector learns the background
  m.drain(m.h);
  m.drain(m.cn);
  m.pushVoice(50);
  EXPECT_EQ(m.drain(m.h), 50u);
  EXPECT_EQ(m.drain(m.cn), 0u);
  // The detector may still call the first noise frames speech (its own smoothing); after its
  // first non-speech decision the element passes 20 more frames, then describes the noise.
  guint passed = 0;
  GstBuffer* cn = nullptr;
  GstClockTime sent = 0;
  for (int f = 0; f < 100 && !cn; ++f) {
    sent = m.pts;
    m.pushNoise(1);
    passed += m.drain(m.h);
    cn = gst_harness_try_pull(m.cn);
  }
  ASSERT_NE(cn, nullptr);
  EXPECT_GE(passed, 20u);
  EXPECT_EQ(GST_BUFFER_PTS(cn), sent);
  EXPECT_EQ(gst_buffer_get_size(cn), 11u);
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(cn, GST_BUFFER_FLAG_DISCONT));
  gst_buffer_unref(cn);
  GstCaps* caps = gst_pad_get_current_caps(GST_PAD_PEER(m.cn->sinkpad));
  ASSERT_NE(caps, nullptr);
  EXPECT_TRUE(gst_structure_has_name(gst_caps_get_structure(caps, 0), "audio/CN"));
  gst_caps_unref(caps);
  m.pushNoise(30);  // same level: withheld
  EXPECT_EQ(m.drain(m.h), 0u);
  EXPECT_LE(m.drain(m.cn), 3u);
  m.pushVoice(1);
  GstBuffer* back = gst_harness_try_pull(m.h);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(back, GST_BUFFER_FLAG_DISCONT));
  gst_buffer_unref(back);
}

TEST(MavoVad, ThePadThatGetsNothingGetsAGapForTheBuffersTime) {
  using Gaps = std::vector<std::pair<GstClockTime, GstClockTime>>;
  Mavo m;
  m.pushVoice(2);  // speech: the audio on "src", its time as gaps on "src_nonspeech"
  EXPECT_EQ(m.drain(m.h), 2u);
  EXPECT_EQ(m.gaps(m.cn), (Gaps{{0, 10}, {10, 10}}));
  EXPECT_EQ(m.gaps(m.h), Gaps{});
  m.pushNoise(300);  // long enough to reach comfort noise and then silence
  m.drain(m.h);
  m.drain(m.cn);
  m.gaps(m.h);
  m.gaps(m.cn);
  // Non-speech: "src" gets every buffer's time as a gap, "src_nonspeech" a description or a gap.
  Gaps expected;
  for (int f = 0; f < 20; ++f) expected.emplace_back(m.pts / GST_MSECOND + 10 * GstClockTime(f), 10);
  m.pushNoise(20);
  EXPECT_EQ(m.drain(m.h), 0u);
  EXPECT_EQ(m.gaps(m.h), expected);
  const guint descriptions = m.drain(m.cn);
  EXPECT_EQ(m.gaps(m.cn).size() + descriptions, 20u);
}

TEST(MavoVad, DisabledPassesEverythingAndShortBuffersKeepTheState) {
  Mavo m;
  g_object_set(m.h->element, "enabled", FALSE, nullptr);
  m.pushNoise(300);
  EXPECT_EQ(m.drain(m.h), 300u);
  g_object_set(m.h->element, "enabled", TRUE, nullptr);
  m.push(std::vector<float>(100, 0.5f));  // too short to look at: passes in the current state
  EXPECT_EQ(m.drain(m.h), 1u);
}

}  // namespace
