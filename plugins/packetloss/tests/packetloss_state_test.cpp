// The concealer context: creation, code standards, the history ring, reset and release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/packetloss/concealer/packetloss.h"
#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

TEST(PacketlossState, WhiteNoiseTableFollowsTheGenerator) {
  EXPECT_NEAR(0.8177634f, whitenoise[0], 1e-7f);
  EXPECT_NEAR(0.9649841f, whitenoise[1], 1e-7f);
  EXPECT_NEAR(-0.6251534f, whitenoise[2], 1e-7f);
  EXPECT_NEAR(-1.1505429f, whitenoise[3], 1e-7f);
  EXPECT_NEAR(0.1579045f, whitenoise[1919], 1e-7f);
  double sum = 0, squares = 0;
  for (int i = 0; i < PACKETLOSS_WHITENOISE_LEN; ++i) {
    sum += whitenoise[i];
    squares += double(whitenoise[i]) * whitenoise[i];
    // The bound is the square root of 3. Uniform values between plus and minus that bound have
    // mean 0 and variance 3 / 3 = 1, which is what the two sums below check over all 1920 entries.
    ASSERT_LT(std::fabs(whitenoise[i]), 1.7320509f);
  }
  EXPECT_NEAR(0.0, sum / 1920, 0.05);
  EXPECT_NEAR(1.0, squares / 1920, 0.1);
}

TEST(PacketlossState, CreateGivesASilentHistoryAndUnitGain) {
  Context ctx(3, 48, 2);
  ASSERT_NE(nullptr, ctx.st);
  for (int c = 0; c < 2; ++c) {
    for (float v : ctx.history(c)) ASSERT_EQ(0.0f, v);
    EXPECT_EQ(0, ctx->historyIdx[c]);
    EXPECT_EQ(0, ctx->pitchLag[c]);
    EXPECT_EQ(1.0f, ctx->gain[c]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ctx->history[c][1]) % 64);
  }
  EXPECT_EQ(48, ctx->fsKHz);
  EXPECT_FALSE(ctx->prevLost);
  EXPECT_EQ(0, ctx->nLostInRow);
}

TEST(PacketlossState, CreateRefusesUnsupportedRatesAndChannels) {
  PrintCapture print;
  // Unsupported values must give null and a message, not a context at some nearby rate. 44 stands
  // here next to the supported 48.
  for (int fs : {0, 7, 44, 96}) EXPECT_EQ(nullptr, packetloss_create(fs, 1)) << fs;
  for (int ch : {0, 3}) EXPECT_EQ(nullptr, packetloss_create(48, ch)) << ch;
  EXPECT_NE(std::string::npos, print.text.find("not supported"));
}

TEST(PacketlossState, EveryAllocationFailureGivesNullAndReleasesTheRest) {
  // The record, the scratch, then three history frames per channel (decimators come from the
  // rate converter's allocator).
  for (int budget = 0; budget < 1 + 1 + 6; ++budget) {
    SCOPED_TRACE(budget);
    PrintCapture print;
    packetloss_set_allocation_budget(budget);
    packetloss_state* st = packetloss_create(48, 2);
    // The budget is not tied to a context, so it is lifted before the checks; otherwise later
    // allocations would fail too.
    packetloss_set_allocation_budget(-1);
    EXPECT_EQ(nullptr, st);
    EXPECT_NE(std::string::npos, print.text.find("Could not allocate memory"));
  }
  // There is one decimator per channel: budget 0 fails the first, budget 1 the second, after the
  // first already exists and has to be released.
  for (int budget = 0; budget < 2; ++budget) {
    rateconv_set_allocation_budget(budget);
    packetloss_state* st = packetloss_create(48, 2);
    rateconv_set_allocation_budget(-1);
    EXPECT_EQ(nullptr, st) << budget;
  }
}

TEST(PacketlossState, CodeStandardsSetDelayFadeAndSwitch) {
  struct Case {
    // Rows with 7 and 13 expect the values planted below: a disabling code standard sets the
    // switch but leaves delay and fade as they were.
    int codeStd;
    bool disabled;
    int delayMS, fadeLenMS;
  } cases[] = {{1, false, 5, 20}, {2, false, 5, 20}, {3, false, 5, 20}, {5, false, 5, 20}, {11, false, 0, 20},
               {4, true, 7, 13},  {0, true, 7, 13},  {6, true, 7, 13},  {10, true, 7, 13}, {12, true, 7, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeStd);
    Context ctx(-1, 48, 2);
    ctx->delayMS = 7;
    ctx->fadeLenMS = 13;
    packetloss_setCodeStd(ctx.st, c.codeStd, 48);
    EXPECT_EQ(c.disabled, ctx->disabled);
    EXPECT_EQ(c.delayMS, ctx->delayMS);
    EXPECT_EQ(c.fadeLenMS, ctx->fadeLenMS);
    // A counter equal to the fade length means that no fade is pending, so a fresh stream starts
    // out steady instead of recovering from a loss that never happened.
    EXPECT_EQ(ctx->fadeLenMS, ctx->recvSinceLossMS);
  }
}

TEST(PacketlossState, CodeStandardSetsEachCreatedChannelsDecimatorToEightKilohertz) {
  struct Case {
    // The mode is not the decimation factor: 48 kHz needs a factor of 6 but has mode 5, and 8 kHz,
    // which needs no decimation, has mode 0.
    int fs, mode;
  } cases[] = {{48, 5}, {32, 4}, {24, 3}, {16, 2}, {12, 1}, {8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    for (int channels : {1, 2}) {
      Context ctx(3, c.fs, channels);
      for (int ch = 0; ch < channels; ++ch) {
        EXPECT_EQ(c.mode, ctx->decimator[ch]->mode);
        // 30 ms is the whole history of three 10 ms slots, 1440 samples at 48 kHz, so one
        // decimator call covers it.
        EXPECT_EQ(30 * c.fs, ctx->decimator[ch]->frame_length);
      }
      if (channels == 1) {
        EXPECT_EQ(nullptr, ctx->decimator[1]);  // nothing configured for the missing slot
      }
    }
  }
}

TEST(PacketlossState, TwentyMillisecondFrameFillsTwoSlotsAndPrimesTheDecimator) {
  Context ctx(3, 48, 1);
  std::vector<float> a(480), b(960);
  for (size_t i = 0; i < a.size(); ++i) a[i] = float(i);
  for (size_t i = 0; i < b.size(); ++i) b[i] = 1000.0f + float(i);
  packetloss_updatestate(ctx.st, a.data(), 48, 10, 0);  // slot 0
  packetloss_updatestate(ctx.st, b.data(), 48, 20, 0);  // slots 1 and 2
  // The write index moves one step per 10 ms and wraps at three: 0 + 1 + 2 = 3 becomes 0. It then
  // points at the oldest slot, so history() reads a first and then both halves of b, ending in
  // 1000 + 959.
  EXPECT_EQ(0, ctx->historyIdx[0]);
  const std::vector<float> h = ctx.history();
  EXPECT_EQ(0.0f, h[0]);
  EXPECT_EQ(1000.0f, h[480]);
  EXPECT_EQ(1959.0f, h[1439]);
  // The filter history holds the tail of the slot after the first one written (still silent
  // here: slot 1 before this frame), the frame that now precedes the oldest.
  for (int i = 0; i < 179; ++i) EXPECT_EQ(0.0f, ctx->decimator[0]->buf[i]);
  packetloss_updatestate(ctx.st, a.data(), 48, 10, 0);  // slot 0 again: slot 0's old tail primes
  // The buffer keeps the last 179 of the slot's 480 samples, the values 301 to 479. With slot 0
  // now the newest, the history starts at slot 1, and this tail is exactly what came before it.
  for (int i = 0; i < 179; ++i) ASSERT_EQ(float(480 - 179 + i), ctx->decimator[0]->buf[i]) << i;
}

TEST(PacketlossState, IllegalFrameLengthLeavesTheHistory) {
  PrintCapture print;
  Context ctx;
  std::vector<float> x(720, 1.0f);
  packetloss_updatestate(ctx.st, x.data(), 48, 15, 0);
  EXPECT_EQ("packetloss_updatestate 15 is an ILLEGAL indatalenMS\n", print.text);
  for (float v : ctx.history()) ASSERT_EQ(0.0f, v);
}

TEST(PacketlossState, ClearStateForgetsTheStreamOnly) {
  Context ctx;
  std::vector<float> x(480, 0.5f);
  ctx.frame(x, false);
  x.assign(480, 0.0f);
  ctx.frame(x, true);
  // Values are planted on both sides of the boundary: pitch lag and gain must return to their
  // defaults, while the overlap must survive the reset.
  ctx->overlap[0][3] = 2.0f;
  ctx->pitchLag[0] = 200;
  ctx->gain[0] = 0.2f;
  // Taken after a loss, so they show that clearing keeps the current fade length and recovery
  // counter instead of going back to those of the code standard.
  const int fade = ctx->fadeLenMS, recv = ctx->recvSinceLossMS;
  EXPECT_EQ(ctx.st, packetloss_clearstate(ctx.st, 48, 2));
  for (float v : ctx.history()) ASSERT_EQ(0.0f, v);
  EXPECT_FALSE(ctx->prevLost);
  EXPECT_EQ(0, ctx->lostMS);
  EXPECT_EQ(0, ctx->nLostInRow);
  EXPECT_EQ(0, ctx->pitchLag[0]);
  EXPECT_EQ(1.0f, ctx->gain[0]);
  EXPECT_EQ(2.0f, ctx->overlap[0][3]);
  EXPECT_EQ(fade, ctx->fadeLenMS);
  EXPECT_EQ(recv, ctx->recvSinceLossMS);
}

TEST(PacketlossState, DestroyOfNullReturnsZero) {
  EXPECT_EQ(0, packetloss_destroy(nullptr));
  packetloss_state* st = packetloss_create(16, 1);
  EXPECT_EQ(1, packetloss_destroy(st));
  // Destroy releases what the context owns but not the record itself. The caller frees that
  // afterwards, and the order matters because destroy still reads the record.
  std::free(st);
}

TEST(PacketlossState, ContextHookTakesItsOwnMessages) {
  PrintCapture global;
  Context ctx;
  std::string own;
  // The lambda captures nothing, so it converts to a plain function pointer, and the string
  // reaches it through the user argument. A hook set on the context replaces the process-wide one
  // for its messages, so the global capture stays empty.
  packetloss_set_state_print_hook(ctx.st, [](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &own);
  std::vector<float> x(960);
  packetloss_updatestate(ctx.st, x.data(), 48, 5, 0);
  EXPECT_EQ("packetloss_updatestate 5 is an ILLEGAL indatalenMS\n", own);
  EXPECT_TRUE(global.text.empty());
}
