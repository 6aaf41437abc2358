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
