// Delay estimation: the engine's delay as fallback, acceptance after two confirmations, the
// shift arithmetic, ties and ambiguous correlations.
#include "plugins/audio/external/audio-kz30/src/delayest/delayEstimation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Checks how the delay between loudspeaker and microphone is found and turned into a shift of the
// reference. Some tests feed whole blocks of 768 floats through estimateDelay, which correlates
// the two signals and replaces the loudspeaker block with the one from shift blocks ago. Others
// set the state by hand and call one stage alone: picking the largest sum, judging whether that
// peak is clear, or deciding on a candidate. The fixture creates and initialises the state and
// destroys it at the end.
struct Estimator {
    kz30::DelayEstimation* de = kz30::delayEstimation_create();
    Estimator() { kz30::delayEstimation_init(de); }
    ~Estimator() { kz30::delayEstimation_destroy(de); }
};

// Feeds loudspeaker noise and a microphone that is the loudspeaker `lag` blocks ago.
int feedEchoAtLag(Estimator& e, int lag, int blocks, unsigned seed, int* lastResult = nullptr) {
    std::vector<std::vector<float>> played;
    int result = 0;
    for (int b = 0; b < blocks; ++b) {
        std::vector<float> ls = kz30test::randomFloats(768, seed + b, 1.0f);
        // Stored before the call, because estimateDelay overwrites ls with the delayed reference.
        played.push_back(ls);
        std::vector<float> mic(768, 0.0f);
        if (b >= lag) {
            mic = played[b - lag];
        }
        int r = kz30::delayEstimation_estimateDelay(e.de, mic.data(), ls.data());
        // Keeps the last non-zero shift change; later blocks that change nothing return 0 and
        // would hide it.
        if (r != 0) {
            result = r;
        }
    }
    if (lastResult != nullptr) {
        *lastResult = result;
    }
    return e.de->delay;
}

TEST(DelayEstimation, FallsBackToTheEnginesDelayInWholeBlocks) {
    Estimator e;
    kz30::delayEstimation_setWindowsDelay(e.de, 49.0f);
    std::vector<float> ls(768, 0.0f), mic(768, 0.0f);
    kz30::delayEstimation_estimateDelay(e.de, mic.data(), ls.data());
    // A block is 10 ms, and 49 ms rounds down to 4 whole blocks.
    EXPECT_EQ(e.de->shift, 4);
}

TEST(DelayEstimation, OutsideEngineDelaysStayWithinTheLine) {
    struct Case {
        float ms;
        float blocks;
    } cases[] = {{-30.0f, 0.0f}, {NAN, 0.0f}, {1e9f, 49.0f}, {120.0f, 12.0f}};
    // Milliseconds divided by ten, limited to 0..49: 120 gives 12, 1e9 gives 49, and negative or
    // NaN input gives 0.
    for (const Case& c : cases) {
        Estimator e;
        kz30::delayEstimation_setWindowsDelay(e.de, c.ms);
        EXPECT_FLOAT_EQ(e.de->windowsDelay, c.blocks) << c.ms;
    }
}

TEST(DelayEstimation, ReferenceIsTheSpectrumOfShiftBlocksAgo) {
    Estimator e;
    kz30::delayEstimation_setWindowsDelay(e.de, 30.0f);
    std::vector<std::vector<float>> sent;
    for (int b = 0; b < 8; ++b) {
        // Each block is filled with its own number, so any sample tells which block came back.
        // With a shift of 3, block 5 must return 2.
        std::vector<float> ls(768, static_cast<float>(b)), mic(768, 0.0f);
        kz30::delayEstimation_estimateDelay(e.de, mic.data(), ls.data());
        if (b >= 3) {
            EXPECT_EQ(ls[10], static_cast<float>(b - 3));
        }
    }
}

TEST(DelayEstimation, AcceptsADelaySeenInTwoValidBlocksAndRecentres) {
    Estimator e;
    int result = 0;
    int delay = feedEchoAtLag(e, 12, 400, 7, &result);
    EXPECT_EQ(delay, 12);
    // From shift 0 (r = 12, outside 3..8): the reference moves to shift 7, the change -7.
    EXPECT_EQ(e.de->shift, 7);
    EXPECT_EQ(result, -7);
}

TEST(DelayEstimation, ShiftArithmeticOfAcceptedDelays) {
    struct Case {
        int shiftBefore;
        int accepted;
        int result;
        int shiftAfter;
    } cases[] = {{2, 12, -5, 7}, {7, 14, 0, 7}, {0, 4, 0, 0}, {9, 6, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accepted);
        Estimator e;
        e.de->shift = c.shiftBefore;
        // Sets the state as if this delay had been seen once, so the single call below confirms
        // it.
        e.de->candidate = c.accepted;
        e.de->candidateCount = 0;
        EXPECT_EQ(kz30::delayEstimation_decideUponDelayEstimate(e.de, c.accepted), c.result);
        EXPECT_EQ(e.de->delay, c.accepted);
        EXPECT_EQ(e.de->shift, c.shiftAfter);
    }
}

TEST(DelayEstimation, OnePeakIsNotYetAccepted) {
    Estimator e;
    // A first sighting just becomes the candidate; the delay in use does not move.
    EXPECT_EQ(kz30::delayEstimation_decideUponDelayEstimate(e.de, 9), 0);
    EXPECT_EQ(e.de->delay, 0);
    EXPECT_EQ(e.de->candidate, 9);
}

TEST(DelayEstimation, PeakAtDelayZeroIsNeverAccepted) {
    Estimator e;
    kz30::delayEstimation_setWindowsDelay(e.de, 20.0f);
    feedEchoAtLag(e, 0, 200, 3);
    EXPECT_EQ(e.de->delay, 0);
    // With no accepted delay the shift stays at the engine's 20 ms, which is two blocks.
    EXPECT_EQ(e.de->shift, 2);
}

TEST(DelayEstimation, EqualSumsChooseTheSmallerDelay) {
    Estimator e;
    for (int j = 0; j < kz30::kDelayLine; ++j) {
        // Cleared so that the sums depend on nothing but the two entries set below.
        std::memset(e.de->cross[j], 0, sizeof e.de->cross[j]);
    }
    e.de->cross[7][0] = 2.0f;
    e.de->cross[20][0] = 2.0f;
    float maxSum = 0;
    EXPECT_EQ(kz30::delayEstimation_findMaxSum(e.de, &maxSum), 7);
    EXPECT_EQ(maxSum, 2.0f);
}

TEST(DelayEstimation, SecondMaximumAboveHalfDiscardsTheBlock) {
    Estimator e;
    // Loud enough that the quiet-loudspeaker check does not decide the following cases.
    e.de->lsPower = 1.0f;
    auto sums = [&](std::initializer_list<std::pair<int, float>> v) {
        for (float& s : e.de->sums) {
            s = 0.1f;
        }
        for (auto [j, s] : v) {
            e.de->sums[j] = s;
        }
    };
    // 0.7 and 0.6 are above half the peak but fall steadily away from it, so they count as its
    // slope and not as a second maximum.
    sums({{10, 1.0f}, {11, 0.7f}, {12, 0.6f}});
    EXPECT_TRUE(kz30::delayEstimation_evaluateMaxCrossCorrelation(e.de, 10, 1.0f));
    // Here the sums drop to 0.1 before rising to 0.6 at delay 15, which makes a separate maximum
    // above half.
    sums({{10, 1.0f}, {15, 0.6f}});
    EXPECT_FALSE(kz30::delayEstimation_evaluateMaxCrossCorrelation(e.de, 10, 1.0f));
    sums({{10, 1.0f}, {9, 0.8f}});  // above three quarters below the peak
    EXPECT_FALSE(kz30::delayEstimation_evaluateMaxCrossCorrelation(e.de, 10, 1.0f));
    sums({{10, 1.0f}, {9, 0.7f}, {8, 0.72f}});  // rises again walking down
    EXPECT_FALSE(kz30::delayEstimation_evaluateMaxCrossCorrelation(e.de, 10, 1.0f));
    // The single clear peak that follows must still be refused, because the loudspeaker is too
    // quiet to trust it.
    e.de->lsPower = 1e-7f;  // quiet loudspeaker
    sums({{10, 1.0f}});
    EXPECT_FALSE(kz30::delayEstimation_evaluateMaxCrossCorrelation(e.de, 10, 1.0f));
}

}  // namespace
