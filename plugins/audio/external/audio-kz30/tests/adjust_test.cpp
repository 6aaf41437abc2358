// High-pass, emphasis filters and the block DC remover.
#include "plugins/audio/external/audio-kz30/src/adjust/adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Steady-state gain in dB of the high-pass filter at f, from a long sine.
double highPassGainDb(double f) {
    float state[2] = {0, 0};
    const int blocks = 400;
    double in = 0, out = 0;
    for (int b = 0; b < blocks; ++b) {
        float x[480], y[480];
        for (int n = 0; n < 480; ++n) {
            // The phase runs on the absolute sample index 480 * b + n. Restarting it per block
            // would add jumps and spread energy to other frequencies.
            x[n] = static_cast<float>(0.5 * std::sin(2 * M_PI * f * (480.0 * b + n) / 48000.0));
        }
        kz30::noiredHPfilt(state, x, y);
        // The second half alone is measured, after the filter's start-up transient has died away.
        if (b >= blocks / 2) {
            for (int n = 0; n < 480; ++n) {
                in += x[n] * x[n];
                out += y[n] * y[n];
            }
        }
    }
    // Both sums are energies, hence the factor 10: half the energy gives about -3 dB.
    return 10 * std::log10(out / in);
}

TEST(Adjust, HighPassResponseAtTheStatedFrequencies) {
    struct Case {
        double f, db, tolerance;
    } cases[] = {{1000, -0.12, 0.05}, {185, -3.0, 0.3}, {50, -16.0, 0.5}, {20, -31.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_NEAR(highPassGainDb(c.f), c.db, c.tolerance);
    }
}

TEST(Adjust, HighPassStateCarriesAcrossBlocks) {
    std::vector<float> x = kz30test::randomFloats(960, 4);
    float whole[2] = {0, 0}, split[2] = {0, 0};
    std::vector<float> a(960), b(960);
    kz30::noiredHPfilt(whole, x.data(), a.data());
    kz30::noiredHPfilt(whole, x.data() + 480, a.data() + 480);
    kz30::noiredHPfilt(split, x.data(), b.data());
    kz30::noiredHPfilt(split, x.data() + 480, b.data() + 480);
    EXPECT_EQ(a, b);
    // Direct form check of the first samples.
    EXPECT_FLOAT_EQ(a[0], 0.98463833f * x[0]);
    // The factor on x[0] is minus twice the leading one, and the last term feeds back the first
    // output. Older samples do not appear because the state starts at zero.
    EXPECT_FLOAT_EQ(a[1], 0.98463833f * x[1] - 1.9692767f * x[0] + 1.9691578f * a[0]);
}

TEST(Adjust, DeEmphasisUndoesPreEmphasis) {
    std::vector<float> x = kz30test::randomFloats(480 * 4, 5);
    std::vector<float> y = x;
    float pre = 0, post = 0;
    for (int b = 0; b < 4; ++b) {
        // The two filters keep separate states, and their gains 2 and 0.5 cancel.
        kz30::ecprefilt(&y[480 * b], &pre, -0.8125f, 2.0f);
        kz30::ecpostfilt(&y[480 * b], &post, -0.8125f, 0.5f);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_NEAR(y[i], x[i], 1e-5f) << i;
    }
}

TEST(Adjust, PreEmphasisUsesTheLastSampleOfThePreviousBlock) {
    float block[480] = {};
    block[0] = 1.0f;
    float state = 0.5f;
    kz30::ecprefilt(block, &state, -0.8125f, 2.0f);
    EXPECT_FLOAT_EQ(block[0], 2.0f * (1.0f - 0.8125f * 0.5f));
    // Uses the input value 1.0 and not the 1.1875 just written over it, so an in-place filter must
    // save each sample before replacing it.
    EXPECT_FLOAT_EQ(block[1], 2.0f * (0.0f - 0.8125f * 1.0f));
    EXPECT_FLOAT_EQ(state, 0.0f);
}

TEST(Adjust, DcRemoveSubtractsAndUpdatesTheEstimate) {
    float block[480];
    for (float& v : block) {
        v = 0.25f;
    }
    float dc = kz30::dcremove(block, 0.05f, 0.01f);
    EXPECT_FLOAT_EQ(block[7], 0.2f);
    // The rate applies to the sum over the block, not the mean: 0.05 + (120 - 24) * 0.01 = 1.01. A
    // different block length would change the effective rate.
    EXPECT_NEAR(dc, 0.05f + (480 * 0.25f - 480 * 0.05f) * 0.01f, 1e-5f);
}

}  // namespace
