// Frame processing: the delay line and the states steady, concealing and recovering.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/packetloss/tests/packetloss_test_support.h"

using namespace pltest;

TEST(PacketlossProcess, ReceivedAudioLeavesFiveMillisecondsLate) {
  Context ctx;
  std::vector<float> a(480), b(480);
  for (int i = 0; i < 480; ++i) {
    a[size_t(i)] = float(i + 1);
    b[size_t(i)] = float(1000 + i);
  }
  // Frames are processed in place, so the input has to be copied before it is overwritten.
  const std::vector<float> a0 = a, b0 = b;
  ctx.frame(a, false);
  // Five milliseconds are 240 samples at 48 kHz. The delay line starts out silent, so the first
  // half of this frame is zero, and the held-back half of a opens the next frame.
  for (int i = 0; i < 240; ++i) ASSERT_EQ(0.0f, a[size_t(i)]);
  for (int i = 240; i < 480; ++i) ASSERT_EQ(a0[size_t(i - 240)], a[size_t(i)]);
  ctx.frame(b, false);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(a0[size_t(240 + i)], b[size_t(i)]);
  for (int i = 240; i < 480; ++i) ASSERT_EQ(b0[size_t(i - 240)], b[size_t(i)]);
  // The history keeps the undelayed input.
  EXPECT_EQ(b0, std::vector<float>(ctx.newest(), ctx.newest() + 480));
}

TEST(PacketlossProcess, WithoutLookAheadReceivedAudioPassesUnchangedAndIsRecorded) {
  Context ctx(11);
  std::vector<float> a = tone(440, 0.3, 48, 0, 480);
  const std::vector<float> a0 = a;
  ctx.frame(a, false);
  EXPECT_EQ(a0, a);
  EXPECT_EQ(a0, std::vector<float>(ctx.newest(), ctx.newest() + 480));
}

TEST(PacketlossProcess, SwitchedOffCodeStandardsChangeNothing) {
  // A disabled context neither conceals nor records: the lost frame stays as the caller filled it,
  // prevLost stays false and the history stays silent.
  for (int codeStd : {4, 0, 12}) {
    SCOPED_TRACE(codeStd);
    Context ctx(codeStd);
    std::vector<float> a = tone(440, 0.3, 48, 0, 480);
    const std::vector<float> a0 = a;
    ctx.frame(a, false);
    EXPECT_EQ(a0, a);
    std::vector<float> lost(480, 0.0f);
    ctx.frame(lost, true);
    EXPECT_EQ(std::vector<float>(480, 0.0f), lost);
    EXPECT_FALSE(ctx->prevLost);
    for (float v : ctx.history()) ASSERT_EQ(0.0f, v);
  }
}

TEST(PacketlossProcess, IllegalLengthStillRunsTheDelayLine) {
  PrintCapture print;
  Context ctx;
  std::vector<float> x(720);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(i + 1);
  // 15 ms is not a whole number of 10 ms history slots, so recording is rejected. The output is
  // still delayed by 240 samples, which puts the first input value, 1, at index 240.
  ctx.frame(x, false, 15);
  EXPECT_EQ("packetloss_updatestate 15 is an ILLEGAL indatalenMS\n", print.text);
  for (float v : ctx.history()) ASSERT_EQ(0.0f, v);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(0.0f, x[size_t(i)]);
  EXPECT_EQ(1.0f, x[240]);
}

TEST(PacketlossProcess, FramesTheBuffersWereNotMadeForAreRefused) {
  struct Case {
    // Each row breaks one condition against a context made for 48 kHz and two channels: the rate,
    // the frame length or the channel count.
    int fs, ms, channels;
  } cases[] = {{16, 10, 1}, {48, 25, 1}, {48, 0, 1}, {48, 5, 1}, {48, 10, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fs << " kHz " << c.ms << " ms " << c.channels << " channels");
    PrintCapture print;
    Context ctx(3, 48, 2);
    // 25 ms at 48 kHz is 1200 samples, so 2000 are enough for the longest case even if a frame
    // were processed. The ones serve as markers: a delay line that ran would have put a 0 at a[0].
    std::vector<float> a(2000, 1.0f), b(2000, 1.0f), d(2000, 1.0f);
    float* frames[3] = {a.data(), b.data(), d.data()};
    packetloss_doProcess(ctx.st, frames, c.fs, c.ms, c.channels, false);
    EXPECT_EQ(1.0f, a[0]);
    EXPECT_NE(std::string::npos, print.text.find("refused"));
  }
}

// The states of the per-frame path, as a table of frame patterns: after each frame the
// state, judged by the bookkeeping fields.
TEST(PacketlossProcess, StatesFollowTheLossPattern) {
  enum State { Steady, Concealing, Recovering };
  struct Step {
    bool lost;
    State after;
    // recvSinceLossMS stops counting once it reaches the fade length. That is why it stays at 20
    // in steady reception, and at 10 once concealment with look-ahead has shortened the fade to 10
    // ms.
    int lostMS, recvSinceLossMS;
  };
  struct Case {
    const char* what;
    int codeStd;
    std::vector<Step> steps;
  } cases[] = {
      {"one loss, 10 ms fade", 3, {{false, Steady, 0, 20}, {true, Concealing, 10, 0}, {false, Steady, 0, 10}}},
      {"two losses", 3,
       {{true, Concealing, 10, 0}, {true, Concealing, 20, 0}, {false, Steady, 0, 10}, {false, Steady, 0, 10}}},
      {"20 ms fade without look-ahead", 11,
       {{true, Concealing, 10, 0}, {false, Recovering, 0, 10}, {false, Steady, 0, 20}, {false, Steady, 0, 20}}},
      {"loss while recovering", 11,
       {{true, Concealing, 10, 0}, {false, Recovering, 0, 10}, {true, Concealing, 10, 0}, {false, Recovering, 0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Context ctx(c.codeStd);
    long t = 0;
    // Concealment needs a past to extend, so the tone fills all three history slots before the
    // pattern starts.
    for (int f = 0; f < 3; ++f, t += 480) {
      std::vector<float> x = tone(200, 0.5, 48, t, 480);
      ctx.frame(x, false);
    }
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      std::vector<float> x = s.lost ? std::vector<float>(480, 0.0f) : tone(200, 0.5, 48, t, 480);
      // Time moves on during a loss as well, so the tone resumes in the phase it would have had
      // without the gap.
      t += 480;
      ctx.frame(x, s.lost);
      // The state is derived, not stored. After one loss and one received frame the counter is 10:
      // with a 10 ms fade 10 < 10 fails and the state is steady, with a 20 ms fade it is still
      // recovering.
      const State state = ctx->prevLost ? Concealing
                                        : (ctx->recvSinceLossMS < ctx->fadeLenMS ? Recovering : Steady);
      EXPECT_EQ(s.after, state);
      EXPECT_EQ(s.lostMS, ctx->lostMS);
      EXPECT_EQ(s.recvSinceLossMS, ctx->recvSinceLossMS);
      // One received frame ends the run of losses, even while the fade is still in progress.
      if (!s.lost) {
        EXPECT_EQ(0, ctx->nLostInRow);
      }
    }
  }
}
