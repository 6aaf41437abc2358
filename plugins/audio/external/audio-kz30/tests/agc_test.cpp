// Level control, the AGC and Kz30AGC.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/agc/Kz30AGC.h"
#include "plugins/audio/external/audio-kz30/src/agc/agc.h"
#include "plugins/audio/external/audio-kz30/src/levelctrl/levelctrl.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Feeds the AGC one level per block and reads back the gain it chooses, then runs sample blocks
// through Kz30AGC and the level tracker and single levels through a separate noise tracker. The
// Agc and Level fixtures create and reset a state and destroy it with the object, so tests built
// on them start from reset values. Since the fixtures expose that state, the tests can check the
// tracked levels as well as the gain. Block order matters, because the trackers carry their values
// from one call to the next.
struct Agc {
    kz30::agc_state* st = kz30::agc_create();
    Agc() { kz30::agc_reset(st); }
    ~Agc() { kz30::agc_destroy(st); }
    float run(float level) {
        // Starts at 1 for each call, so a block the AGC leaves alone returns exactly 1 and gains
        // do not build up over calls.
        float gain = 1.0f;
        kz30::agc_process(st, 1, &level, &gain, 1, 1, 0);
        return gain;
    }
};

TEST(Agc, ZeroLevelChangesNothing) {
    Agc a;
    EXPECT_EQ(a.run(0.0f), 1.0f);
    EXPECT_EQ(a.st->fastLevel, 0.0f);
    EXPECT_EQ(a.st->noiseFloor, 0.0f);
}

TEST(Agc, FirstBlockAtOneHundredthIsNotAmplified) {
    Agc a;
    EXPECT_EQ(a.run(0.01f), 1.0f);
    // The first non-zero level sets the fast level and the noise floor alike. The block therefore
    // looks like noise and gets no gain.
    EXPECT_FLOAT_EQ(a.st->fastLevel, 0.01f);
    EXPECT_FLOAT_EQ(a.st->noiseFloor, 0.01f);
    EXPECT_EQ(a.st->hold, 64);
}

TEST(Agc, SteadyNoiseIsNeverAmplified) {
    for (float level : {0.0005f, 0.003f, 0.02f, 0.2f}) {
        SCOPED_TRACE(level);
        Agc a;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> jitter(0.9f, 1.1f);
        for (int b = 0; b < 3000; ++b) {
            ASSERT_LE(a.run(level * jitter(rng)), 1.0f);
        }
    }
}

TEST(Agc, QuietSpeechIsBroughtTowardsTheTarget) {
    Agc a;
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    float gain = 1.0f;
    // Talk spurts at a mean absolute level of 0.004 over a noise floor of 0.0001.
    for (int b = 0; b < 6000; ++b) {
        // Talk and pause alternate every 150 blocks: 0 to 149 talk, 150 to 299 pause.
        bool talking = (b / 150) % 2 == 0;
        float level = talking ? 0.004f * (0.7f + 0.6f * u(rng)) : 0.0001f * (0.9f + 0.2f * u(rng));
        float g = a.run(level);
        // Keeps the gain of the latest talking block once the trackers have had 3000 blocks to
        // settle. The run ends in a pause, so the value comes from block 5849.
        if (talking && b > 3000) {
            gain = g;
        }
    }
    EXPECT_GT(gain, 2.0f);
    // The talk averages 0.004, so the speech level must be held at this bound and not follow the
    // talk down.
    EXPECT_GE(a.st->speechLevel, 0.00943f);
}

TEST(Agc, FloorsKeepTheGainFormulaFinite) {
    Agc a;
    for (int b = 0; b < 200; ++b) {
        // Swings between full scale and almost nothing from block to block, to push the trackers
        // towards zero where a division would overflow.
        float g = a.run(b % 2 ? 1e-30f : 1.0f);
        ASSERT_TRUE(std::isfinite(g));
        ASSERT_GE(a.st->fastLevel, 1.1920929e-07f);
        ASSERT_GE(a.st->noiseFloor, 3.1e-05f);
    }
}

TEST(Agc, OffLeavesTheGainAsItCame) {
    Agc a;
    kz30::agc_set_on_off(a.st, 0);
    for (int b = 0; b < 100; ++b) {
        // The level jumps a hundredfold every tenth block, which would give a working AGC reason
        // to react.
        EXPECT_EQ(a.run(b % 10 == 0 ? 0.0001f : 0.01f), 1.0f);
    }
    EXPECT_EQ(a.st->lastGain, 1.0f);
}

TEST(Kz30AGC, SilenceIsLeftUnchanged) {
    Kz30AGC agc;
    ASSERT_TRUE(agc.IsReady());
    std::vector<float> block(480, 0.0f);
    agc.Process(block.data(), 480);
    EXPECT_EQ(block, std::vector<float>(480, 0.0f));
    EXPECT_EQ(agc.Gain(), 1.0f);
}

TEST(Kz30AGC, NonFiniteSamplesBecomeSilence) {
    Kz30AGC agc;
    std::vector<float> block = kz30test::randomFloats(480, 3, 0.1f);
    block[5] = NAN;
    block[6] = INFINITY;
    agc.Process(block.data(), 480);
    EXPECT_TRUE(kz30test::allFinite(block.data(), 480));
    EXPECT_EQ(block[5], 0.0f);
}

TEST(Kz30AGC, ScalesTheBlockByItsGain) {
    Kz30AGC agc;
    std::vector<float> block = kz30test::randomFloats(480, 4, 0.5f), original = block;
    agc.Process(block.data(), 480);
    for (int i = 0; i < 480; ++i) {
        // One gain holds for the whole block, and Gain() after the call returns the one just
        // applied.
        ASSERT_FLOAT_EQ(block[i], original[i] * agc.Gain());
    }
}

struct Level {
    kz30::Levelctrl* lc = kz30::levelctrl_create();
    Level() { kz30::levelctrl_reset(lc, 480); }
    ~Level() { kz30::levelctrl_destroy(lc); }
    // Works on x in place: the caller's samples have the DC estimate subtracted on return.
    float run(std::vector<float>& x) {
        float level = 0;
        int removed = 0;
        kz30::levelctrl_findLevelAndDcRemove(lc, 1, &level, &removed, x.data(), 1, nullptr);
        EXPECT_EQ(removed, 1);
        return level;
    }
};

TEST(Levelctrl, ConstantBlockRemovesItsDcGradually) {
    Level l;
    std::vector<float> x(480, 0.5f);
    EXPECT_FLOAT_EQ(l.run(x), 0.5f);
    // The estimate is still zero during the first block, so its samples pass unchanged, and what
    // it learns takes effect in the next one.
    EXPECT_EQ(x[100], 0.5f);
    EXPECT_FLOAT_EQ(l.lc->dc[0], 0.002f);
    std::vector<float> y(480, 0.5f);
    l.run(y);
    for (int k : {0, 239, 479}) {
        // The subtraction ramps from the old estimate to the new one to avoid a step at the block
        // edge. At k = 239 half of 0.002 is removed, leaving 0.499.
        EXPECT_FLOAT_EQ(y[k], 0.5f - 0.002f * (k + 1) / 480.0f);
    }
}

TEST(Levelctrl, TrackersAttackAndDecayAtTheirRates) {
    Level l;
    std::vector<float> loud(480, 0.3f);
    l.run(loud);
    float signal = l.lc->signalLevel;
    std::vector<float> silence(480, 0.0f);
    l.run(silence);
    // One silent block takes the signal level about 13.4 percent of the way to zero.
    EXPECT_NEAR(l.lc->signalLevel, signal - 0.133975f * signal, 1e-4f);
    Level n;
    std::vector<float> quiet(480, 0.0f);
    n.run(quiet);
    float before = n.lc->noiseLevel;
    std::vector<float> speech = kz30test::randomFloats(480, 1, 0.2f);
    float level = n.run(speech);
    // Upwards the noise level moves a mere 0.024 percent of the distance per block, so speech
    // hardly lifts it.
    EXPECT_NEAR(n.lc->noiseLevel, before + (level - before) * 0.00024417f, 1e-7f);
    EXPECT_GE(n.lc->noiseLevel, 5e-05f);
}

TEST(Levelctrl, BadChannelCountIsReportedAndTreatedAsOne) {
    kz30test::PrintCapture capture;
    Level l;
    std::vector<float> x(480, 0.25f);
    float levels[2] = {0, 0};
    int removed[2] = {0, 0};
    // The arrays have room for two channels and x for one block, so the count of 5 must not be
    // used for indexing.
    kz30::levelctrl_findLevelAndDcRemove(l.lc, 5, levels, removed, x.data(), 1, nullptr);
    EXPECT_FLOAT_EQ(levels[0], 0.25f);
    EXPECT_NE(capture.out().find("findLevelAndDcRemove: err, channels = 5"), std::string::npos);
}

TEST(Noilev, BootsFastThenCreeps) {
    kz30::noilev_state* n = kz30::noilev_create();
    kz30::noilev_reset(n, 0);
    for (int i = 0; i < 30; ++i) {
        kz30::noilev_process(n, 0.01f);
    }
    EXPECT_GT(n->noiseLevel, 0.005f);
    float before = n->noiseLevel;
    // A single block fifty times louder than the boot level may move the settled estimate by less
    // than 0.001.
    kz30::noilev_process(n, 0.5f);
    EXPECT_LT(n->noiseLevel - before, 0.001f);
    kz30::noilev_destroy(n);
}

}  // namespace
