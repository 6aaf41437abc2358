// Step-size profile and decay estimation of the echo compensator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp.h"
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"

namespace {

// Checks how the echo compensator shapes its step sizes and learns each band's decay and attack
// from the filter taps. Tests write taps straight into the fixed filters, call echocomp_find_decay
// once per frame and read the results from decay_attack. Estimation moves through the bands over
// many frames, so a result is valid only after enough calls: nine for the first eight bands, 172
// for a full cycle. State owns the history that the compensator is given a pointer to, and
// destroys the compensator before that memory goes.
struct State {
    std::vector<float> history = std::vector<float>(kz30::kEcBufferFloats, 0.0f);
    kz30::echocomp_state* st = kz30::echocomp_create(1);
    State() {
        float* lines[1] = {history.data()};
        kz30::echocomp_init(st, lines);
    }
    ~State() { kz30::echocomp_destroy(st); }
};

TEST(StepSize, PowerByRepeatedSquaring) {
    EXPECT_EQ(kz30::powf_to_n(3.7f, 0), 1.0f);
    EXPECT_FLOAT_EQ(kz30::powf_to_n(0.9f, 5), 0.9f * 0.9f * 0.9f * 0.9f * 0.9f);
    EXPECT_FLOAT_EQ(kz30::powf_to_n(2.0f, 10), 1024.0f);
}

TEST(StepSize, StartProfileSumsToTheBandLength) {
    State s;
    for (int k : {0, 50, 150, 319}) {
        SCOPED_TRACE(k);
        int len = s.st->filtlen[k];
        // Bands differ in filter length, and the buffer needs two floats per tap because each step
        // size is stored twice.
        std::vector<float> mu2(2 * len);
        kz30::echocomp_stepSizes(s.st, 0, k, mu2.data());
        double sum = 0;
        for (int j = 0; j < len; ++j) {
            sum += mu2[2 * j];
            ASSERT_EQ(mu2[2 * j], mu2[2 * j + 1]);
        }
        // The sum equals the tap count, so the average step is 1 whatever the band's length.
        EXPECT_NEAR(sum, len, 1e-3 * len);
        // Attack then a geometric decay at the band's default rate.
        EXPECT_NEAR(mu2[2 * 8] / mu2[2 * 7], kz30::decay_default[k], 1e-5);
        EXPECT_NEAR(mu2[0] / mu2[2 * 2], 0.2f / 3.0f, 1e-5);
    }
}

TEST(DecayEstimation, OneCycleTakes172FramesAndEndsAtBandZero) {
    State s;
    kz30::DecayAttack* da = s.st->decay_attack;
    int frames = 0;
    bool sawClosing = false;
    do {
        kz30::echocomp_find_decay(s.st, s.st->fixed);
        ++frames;
        sawClosing = sawClosing || da->decayBand == -1;
    } while (!(da->decayBand == 0 && da->decayPhase == 0) && frames < 1000);
    EXPECT_TRUE(sawClosing);
    EXPECT_EQ(frames, 172);
}

TEST(DecayEstimation, EmptyFiltersKeepTheDefaultsAndFallBackToTheStartProfile) {
    State s;
    kz30::DecayAttack* da = s.st->decay_attack;
    for (int f = 0; f < 172; ++f) {
        kz30::echocomp_find_decay(s.st, s.st->fixed);
    }
    // No tap energy: every measured block takes the default decay of its last band.
    EXPECT_FLOAT_EQ(da->decay[0], kz30::decay_default[7]);
    EXPECT_FLOAT_EQ(da->decay[151], kz30::decay_default[151]);
    EXPECT_FLOAT_EQ(da->decay[200], da->decay[151]);
    // The learnt peak index (0) is outside 2..7: the start profile, length 5, sum 9.7.
    EXPECT_EQ(da->attackLen[0], 5);
    EXPECT_NEAR(da->attackSum[0], 9.7f, 1e-5f);
    EXPECT_EQ(da->attackLenOld[0], 7);
}

TEST(DecayEstimation, MeasuredEnergyRatioSetsTheDecay) {
    struct Case {
        float tapDecay;  // per-tap amplitude ratio of the fixed filters
        float expected;
    } cases[] = {{0.9f, 0.9f}, {0.5f, 0.75f}, {1.0f, 0.984375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapDecay);
        State s;
        // The eight bands of the first block are measured together, so they get the same taps;
        // with 0.9 these are 1, 0.9, 0.81 and so on.
        for (int k = 0; k < 8; ++k) {
            float* f = s.st->fixed[0] + s.st->bandOffset[k];
            float a = 1.0f;
            for (int j = 0; j < s.st->filtlen[k]; ++j) {
                f[2 * j] = a;
                a *= c.tapDecay;
            }
        }
        for (int f = 0; f < 9; ++f) {
            kz30::echocomp_find_decay(s.st, s.st->fixed);
        }
        EXPECT_NEAR(s.st->decay_attack->decay[3], c.expected, 1e-4f);
    }
}

TEST(DecayEstimation, LearntProfileIsShapedAroundItsPeak) {
    State s;
    // Fixed filters peaking at tap 4 in every measured band.
    for (int k = 0; k < 152; ++k) {
        float* f = s.st->fixed[0] + s.st->bandOffset[k];
        const float shape[8] = {0.001f, 0.05f, 0.3f, 0.8f, 1.0f, 0.7f, 0.5f, 0.4f};
        for (int j = 0; j < 8; ++j) {
            // Tap 4 lies inside the accepted range 2..7, so the learnt profile is used, with
            // length 7 and not the 5 of the start profile.
            f[2 * j] = shape[j];
        }
    }
    for (int f = 0; f < 172; ++f) {
        kz30::echocomp_find_decay(s.st, s.st->fixed);
    }
    const kz30::DecayAttack* da = s.st->decay_attack;
    EXPECT_EQ(da->attackLen[0], 7);
    const float* t = da->attackTaps[0];
    float pk = t[4];
    // Going down from the peak, a tap may not exceed its neighbour nor fall below a tenth of it.
    // The raw step from 0.05 to 0.001 is steeper than that, so tap 0 must come out raised.
    for (int j = 3; j >= 0; --j) {
        float lo = std::max(0.001f * pk, 0.1f * t[j + 1]);
        EXPECT_GE(t[j], lo - 1e-6f) << j;
        EXPECT_LE(t[j], t[j + 1] + 1e-6f) << j;
    }
    double sum = 0;
    for (int j = 0; j <= 6; ++j) {
        sum += t[j];
    }
    EXPECT_NEAR(da->attackSum[0], sum, 1e-3);
}

}  // namespace
