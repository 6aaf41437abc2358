// Concealment synthesis: joins, the level over a run of losses, transients, the fade back in
// and the record left in the history.
#include "plugins/packetloss/concealer/packetloss_conceal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/packetloss/concealer/packetloss_pitch.h"
#include "plugins/packetloss/concealer/packetloss_private.h"
#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

namespace {

// A context that has received `frames` 10 ms frames of a 200 Hz tone.
struct Toned {
  Context ctx;
  long t = 0;
  explicit Toned(int codeStd = 3, int frames = 6, double amplitude = 0.5) : ctx(codeStd, 48, 2) {
    for (int f = 0; f < frames; ++f) receive(amplitude);
  }
  std::vector<float> receive(double amplitude = 0.5) {
    std::vector<float> x = tone(200, amplitude, 48, t, 480);
    t += 480;
    ctx.frame(x, false);
    return x;
  }
  std::vector<float> lose() {
    std::vector<float> x(480, 0.0f);
    t += 480;
    ctx.frame(x, true);
    return x;
  }
};

}  // namespace

TEST(PacketlossConceal, JoinPrimitivesWeighTheIncomingSignalUpToOne) {
  std::vector<float> out(480, 1.0f), fresh(480, 3.0f), old(480, 2.0f);
  float* end = overlapp_add(out.data(), fresh.data(), old.data(), 48, 5, 10);
  EXPECT_EQ(out.data() + 240, end);
  for (int i = 0; i < 240; ++i) ASSERT_NEAR(2.0f + float(i + 1) / 240.0f, out[size_t(i)], 1e-4f) << i;
  EXPECT_EQ(3.0f, out[240]);
  EXPECT_EQ(3.0f, out[479]);

  std::vector<float> own(480, 1.0f);
  end = overlapp_add(own.data(), fresh.data(), nullptr, 48, 0, 10);
  EXPECT_EQ(own.data() + 48, end);
  EXPECT_NEAR(1.0f + 2.0f / 48.0f, own[0], 1e-5f);
  EXPECT_NEAR(3.0f, own[47], 1e-4f);

  std::vector<float> dst(4, 8.0f), src(4, 0.0f);
  overlapp_add_store(dst.data(), src.data(), 4);
  EXPECT_EQ((std::vector<float>{2, 4, 6, 8}), dst);
  overlapp_add_store(dst.data(), src.data(), 0);
  EXPECT_EQ(2.0f, dst[0]);
}

TEST(PacketlossConceal, OneLostFrameOfASteadyToneJoinsThePendingTailToThePrediction) {
  Toned s;
  const std::vector<float> tail(s.ctx.newest() + 240, s.ctx.newest() + 480);
  const std::vector<float> out = s.lose();
  const float* S = packetloss_synth(s.ctx.st);
  for (int i = 0; i < 240; ++i) {
    const float w = float(i + 1) / 240.0f;
    ASSERT_NEAR((1 - w) * tail[size_t(i)] + w * S[i], out[size_t(i)], 1e-4f) << i;
  }
  for (int i = 240; i < 480; ++i) ASSERT_EQ(S[i], out[size_t(i)]) << i;
  EXPECT_EQ(1.0f, s.ctx->gain[0]);
  EXPECT_EQ(1, s.ctx->nLostInRow);
  EXPECT_EQ(10, s.ctx->fadeLenMS);
  // The newest slot holds prediction samples 240..719; the slot before it ends with what was
  // played over the pending tail.
  for (int i = 0; i < 480; ++i) ASSERT_EQ(S[240 + i], s.ctx.newest()[i]) << i;
  const std::vector<float> h = s.ctx.history();
  for (int i = 0; i < 240; ++i) ASSERT_EQ(out[size_t(i)], h[size_t(720 + i)]) << i;
  // And the prediction is close to the tone it replaces (the tone's output is 5 ms late).
  const std::vector<float> truth = tone(200, 0.5, 48, s.t - 480 - 240, 480);
  double err = 0, ref = 0;
  for (size_t i = 0; i < 480; ++i) {
    err += (out[i] - truth[i]) * (out[i] - truth[i]);
    ref += truth[i] * truth[i];
  }
  EXPECT_LT(10 * std::log10(err / ref), -6.0);
}

TEST(PacketlossConceal, NextReceivedFrameFadesInOverTenMilliseconds) {
  Toned s;
  s.lose();
  std::vector<float> in = tone(200, 0.5, 48, s.t, 480);
  const std::vector<float> original = in;
  s.ctx.frame(in, false);
  // 240 samples of the prediction blended from the pending tail, then the received frame's
  // first 240 samples over the prediction at weights (j + 1) / 480.
  const float* T = packetloss_fade_synth(s.ctx.st);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(T[i], in[size_t(i)]) << i;
  for (int j = 0; j < 240; ++j) {
    const float w = float(j + 1) / 480.0f;
    ASSERT_NEAR(w * original[size_t(j)] + (1 - w) * T[240 + j], in[size_t(240 + j)], 1e-4f) << j;
  }
  EXPECT_EQ(10, s.ctx->recvSinceLossMS);
  EXPECT_NEAR(1.0f + 1.0f / 480.0f, s.ctx->fadeWeight, 1e-4f);
  // The fade-in is over: the next frame is only delayed.
  std::vector<float> next = tone(200, 0.5, 48, s.t + 480, 480);
  const std::vector<float> pending(s.ctx.newest() + 240, s.ctx.newest() + 480);
  s.ctx.frame(next, false);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(pending[size_t(i)], next[size_t(i)]);
}

TEST(PacketlossConceal, SteadySignalHoldsTwentyMillisecondsThenFadesByQuarters) {
  Toned s;
  const float expected[] = {1, 1, 0.75f, 0.5f, 0.25f, 0};
  for (float gain : expected) {
    s.lose();
    EXPECT_FLOAT_EQ(gain, s.ctx->gain[0]);
  }
  // The seventh frame only fades out the sixth's pending tail (which ends at 0), then is
  // silent; the eighth is silent throughout.
  const std::vector<float> seventh = s.lose();
  for (int i = 0; i < 240; ++i) ASSERT_LT(std::fabs(seventh[size_t(i)]), 0.05f * 0.5f) << i;
  for (int i = 240; i < 480; ++i) ASSERT_EQ(0.0f, seventh[size_t(i)]) << i;
  for (float v : s.lose()) ASSERT_EQ(0.0f, v);
  EXPECT_EQ(8, s.ctx->nLostInRow);
  EXPECT_EQ(80, s.ctx->lostMS);
}

TEST(PacketlossConceal, DecayingSignalContinuesItsDecay) {
  // The last 10 ms at 0.6 of the level of the 10 ms before.
  Toned s(3, 0);
  for (double a : {0.5, 0.5, 0.3, 0.18, 0.108}) s.receive(a);
  const std::vector<float> window = s.ctx.history();
  s.lose();
  EXPECT_NEAR(0.6f, s.ctx->levelRatio[0], 1e-3f);
  EXPECT_NEAR(0.6f, s.ctx->gain[0], 1e-3f);
  EXPECT_EQ(0, s.ctx->transient[0]);
  // S is the prediction scaled by 1 - 0.6 (i + 1) / 720: 0.6 at S[479], 0.4 at S[719].
  std::vector<float> plain(960);
  predict(s.ctx.st, window.data(), plain.data(), 48, s.ctx->pitchLag[0], 720, 0, 1, 0);
  const float* S = packetloss_synth(s.ctx.st);
  const float r = s.ctx->levelRatio[0];
  for (int i : {0, 100, 479, 600, 719}) {
    if (std::fabs(plain[size_t(i)]) < 1e-3f) continue;
    EXPECT_NEAR(1.0f - (1.0f - r) * float(i + 1) / 480.0f, S[i] / plain[size_t(i)], 1e-3f) << i;
  }
}

TEST(PacketlossConceal, TransientWithLookAheadFadesThePendingTailIntoSilence) {
  Toned s(3, 0);
  s.receive(0.001);
  s.receive(0.001);
  s.receive(0.5);  // a level jump: transient
  const std::vector<float> tail(s.ctx.newest() + 240, s.ctx.newest() + 480);
  const std::vector<float> out = s.lose();
  EXPECT_EQ(1, s.ctx->transient[0]);
  for (int i = 0; i < 240; ++i) ASSERT_NEAR(tail[size_t(i)] * (1.0f - float(i + 1) / 240.0f), out[size_t(i)], 1e-6f);
  for (int i = 240; i < 480; ++i) ASSERT_EQ(0.0f, out[size_t(i)]);
  for (int i = 0; i < 480; ++i) ASSERT_EQ(0.0f, s.ctx.newest()[i]);
  for (float v : s.lose()) ASSERT_EQ(0.0f, v);
  // The received signal then fades in from silence.
  std::vector<float> in = tone(200, 0.5, 48, s.t, 480);
  const std::vector<float> original = in;
  s.ctx.frame(in, false);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(0.0f, in[size_t(i)]);  // the (silent) pending tail
  for (int j = 0; j < 240; ++j) ASSERT_NEAR(float(j + 1) / 480.0f * original[size_t(j)], in[size_t(240 + j)], 1e-6f);
}

TEST(PacketlossConceal, TransientWithoutLookAheadLeavesTheBufferAsGiven) {
  Toned s(11, 0);
  s.receive(0.001);
  s.receive(0.001);
  s.receive(0.5);
  std::vector<float> x(480, 0.25f);
  s.ctx.frame(x, true);
  EXPECT_EQ(1, s.ctx->transient[0]);
  for (float v : x) ASSERT_EQ(0.25f, v);
  for (int i = 0; i < 480; ++i) ASSERT_EQ(0.25f, s.ctx.newest()[i]);
}

TEST(PacketlossConceal, WithoutLookAheadTheFirstMillisecondFadesFromWhatCameBefore) {
  Toned s(11);
  std::vector<float> x(480, 0.25f);
  s.ctx.frame(x, true);
  const float* S = packetloss_synth(s.ctx.st);
  for (int i = 0; i < 48; ++i) {
    const float w = float(i + 1) / 48.0f;
    ASSERT_NEAR((1 - w) * 0.25f + w * S[i], x[size_t(i)], 1e-5f) << i;
  }
  EXPECT_EQ(S[100], x[100]);
  EXPECT_EQ(20, s.ctx->fadeLenMS);
  std::vector<float> overlap(s.ctx->overlap[0], s.ctx->overlap[0] + 48);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(S[480 + i], overlap[size_t(i)]);
  // The second lost frame fades from the overlap the first one left.
  std::vector<float> y(480, 0.0f);
  s.ctx.frame(y, true);
  for (int i = 0; i < 48; ++i) {
    const float w = float(i + 1) / 48.0f;
    ASSERT_NEAR((1 - w) * overlap[size_t(i)] + w * S[i], y[size_t(i)], 1e-5f) << i;
  }
}

TEST(PacketlossConceal, TwentyMillisecondFramesWithOneChannel) {
  Context ctx(3, 48, 1);
  long t = 0;
  for (int f = 0; f < 3; ++f, t += 960) {
    std::vector<float> x = tone(200, 0.5, 48, t, 960);
    ctx.frame(x, false, 20);
  }
  std::vector<float> lost(960, 0.0f);
  ctx.frame(lost, true, 20);
  const float* S = packetloss_synth(ctx.st);
  // Two slots written from S[240 .. 1200); gain = max(0, 2 r - 1).
  const std::vector<float> h = ctx.history();
  for (int i = 0; i < 960; ++i) ASSERT_EQ(S[240 + i], h[size_t(480 + i)]) << i;
  EXPECT_NEAR(std::max(0.0f, 2 * ctx->levelRatio[0] - 1), ctx->gain[0], 1e-6f);
  EXPECT_EQ(20, ctx->fadeLenMS);
}

TEST(PacketlossConceal, IllegalFrameLengthStillMakesTheFrame) {
  Toned s;
  PrintCapture print;
  const std::vector<float> before = s.ctx.history();
  std::vector<float> x(720, 0.0f);
  s.ctx.frame(x, true, 15);
  EXPECT_EQ("packetloss_updatestate 15 is an ILLEGAL indatalenMS\n", print.text);
  EXPECT_EQ(before, s.ctx.history());
  double energy = 0;
  for (float v : x) energy += v * v;
  EXPECT_GT(energy, 1.0);
}

TEST(PacketlossConceal, TwoChannelsAreConcealedEachFromItsOwnHistory) {
  Context ctx(3, 48, 2);
  long t = 0;
  for (int f = 0; f < 4; ++f, t += 960) {
    std::vector<float> a = tone(200, 0.5, 48, t, 960), b = tone(300, 0.2, 48, t, 960);
    float* frames[2] = {a.data(), b.data()};
    packetloss_doProcess(ctx.st, frames, 48, 20, 2, false);
  }
  std::vector<float> a(960, 0.0f), b(960, 0.0f);
  float* frames[2] = {a.data(), b.data()};
  packetloss_doProcess(ctx.st, frames, 48, 20, 2, true);
  EXPECT_EQ(2, ctx->nLostInRow);  // two 10 ms halves
  double ea = 0, eb = 0;
  for (size_t i = 480; i < 960; ++i) {
    ea += a[i] * a[i];
    eb += b[i] * b[i];
  }
  EXPECT_NEAR(0.125 * 480, ea, 0.125 * 480 * 0.3);
  EXPECT_NEAR(0.02 * 480, eb, 0.02 * 480 * 0.3);
}
