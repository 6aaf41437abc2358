// Noise reduction: silence, stationary noise, the gain floor, the NLP bands and the
// comfort-noise generator.
#include "plugins/audio/external/audio-kz30/src/noisered/noisereduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Runs the noise reduction block by block on synthetic spectra and checks the gains, the smoothed
// state behind them and the comfort noise. The fixture owns one reducer and the two output
// buffers, 320 gains and 640 comfort-noise floats, which are passed afresh to every call. State
// carries over between blocks, so tests that look at settled values run hundreds or thousands of
// blocks first. Two tests call the noise generator directly, and one reruns the NLP step alone on
// a settled state.
struct Reducer {
    kz30::Noired* nr = kz30::noisereduction_create();
    std::vector<float> G = std::vector<float>(320), C = std::vector<float>(640);
    Reducer() { kz30::noisereduction_init(nr, 1); }
    ~Reducer() { kz30::noisereduction_destroy(nr); }
    int run(const std::vector<float>& X, const std::vector<float>& echo, float excgain = 1.0f, bool enabled = true) {
        return kz30::noisereduction_process(X.data(), excgain, nr, nullptr, echo.data(), G.data(), C.data(), 2.0f,
                                            enabled, nullptr);
    }
};

// Fills bins 1 to 383 with independent Gaussian real and imaginary parts of standard deviation
// level. Both floats of bin 0 stay zero. A seed always gives the same spectrum, so callers pass
// the block number to get fresh noise at a steady level.
std::vector<float> noiseSpectrum(unsigned seed, float level) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, level);
    std::vector<float> x(768, 0.0f);
    for (int b = 1; b <= 383; ++b) {
        x[2 * b] = g(rng);
        x[2 * b + 1] = g(rng);
    }
    return x;
}

TEST(NoiseReduction, SilenceKeepsTheBootCountAndGivesSilentComfortNoise) {
    Reducer r;
    std::vector<float> zero(768, 0.0f);
    for (int b = 0; b < 20; ++b) {
        EXPECT_EQ(r.run(zero, zero), 1);
        // Silent blocks do not use up the boot count; it stays at 60 however many of them arrive.
        EXPECT_EQ(r.nr->ncntBoot, 60);
        for (float c : r.C) {
            ASSERT_EQ(c, 0.0f);
        }
        ASSERT_TRUE(kz30test::allFinite(r.G.data(), 320));
    }
}

TEST(NoiseReduction, StationaryNoiseSettlesAtTheGainFloor) {
    Reducer r;
    std::vector<float> zero(768, 0.0f);
    for (int b = 0; b < 3000; ++b) {
        r.run(noiseSpectrum(b, 0.01f), zero);
    }
    // The bounds are -15 dB and -6 dB as amplitude factors: 10^(-15/20) = 0.1778 and 10^(-6/20) =
    // 0.5012.
    EXPECT_GE(r.nr->gainFloor, 0.17782794f);
    EXPECT_LE(r.nr->gainFloor, 0.5011872f);
    int atFloor = 0;
    for (int i = 0; i < 320; ++i) {
        // Gains of single bins fluctuate with the random input, hence the margin of 0.1 and a
        // demand for more than 250 of the 320 bins rather than all of them.
        if (r.nr->noiseGain[i] <= r.nr->gainFloor + 0.1f) {
            ++atFloor;
        }
    }
    EXPECT_GT(atFloor, 250);
    // No echo estimate: the NLP gain is 1 times the exception gain.
    for (int i = 0; i < 320; ++i) {
        ASSERT_NEAR(r.nr->nlpGain[i], 1.0f, 1e-6f);
    }
}

TEST(NoiseReduction, GainFloorMovesAtMostOneIn256PerBlock) {
    Reducer r;
    std::vector<float> zero(768, 0.0f);
    float previous = r.nr->gainLimit;
    for (int b = 0; b < 300; ++b) {
        // The drop from level 1 to 1e-5 halfway through makes the limit react to a sudden change
        // of level as well as to steady noise.
        r.run(noiseSpectrum(b, b < 150 ? 1.0f : 1e-5f), zero);
        float x = std::fabs(r.nr->gainLimit - previous);
        // One step is at most about 0.00126, so crossing the whole range takes at least 256
        // blocks. The extra 1e-7 covers rounding.
        EXPECT_LE(x, (0.5011872f - 0.17782794f) / 256.0f + 1e-7f);
        EXPECT_GE(r.nr->gainLimit, 0.17782794f);
        EXPECT_LE(r.nr->gainLimit, 0.5011872f);
        previous = r.nr->gainLimit;
    }
}

TEST(NoiseReduction, SwitchedOffOrDisabledLeavesNoiseGainsAtOne) {
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        kz30test::PrintCapture quiet;
        Reducer r;
        // Two separate switches are tried: the enabled argument of each call, and the setting
        // stored in the reducer. Either one must hold the floor, and with it the noise gains, at
        // exactly 1.
        if (!disabled) {
            kz30::noisereduction_setNoiseRed(r.nr, 0);
        }
        std::vector<float> zero(768, 0.0f);
        for (int b = 0; b < 500; ++b) {
            r.run(noiseSpectrum(b, 0.01f), zero, 1.0f, !disabled);
        }
        EXPECT_EQ(r.nr->gainFloor, 1.0f);
        for (float g : r.nr->noiseGain) {
            ASSERT_EQ(g, 1.0f);
        }
    }
}

TEST(NoiseReduction, AlmostPureEchoIsHeldWithinTheBandClamp) {
    Reducer r;
    for (int b = 0; b < 200; ++b) {
        std::vector<float> X = noiseSpectrum(1000 + b, 1.0f);
        std::vector<float> echo = X;
        for (float& v : echo) {
            // Taking this estimate away leaves a thousandth of the microphone amplitude, or -60
            // dB.
            v *= 0.999f;
        }
        r.run(X, echo);
    }
    float g = r.nr->lowGainState;
    EXPECT_LT(g, 0.01f);
    for (int i = 0; i < 320; ++i) {
        EXPECT_LE(r.G[i], 1.0f);
        EXPECT_GE(r.G[i], 0.0f);
    }
    EXPECT_LT(r.nr->nlpFullGain, 0.2f);
}

TEST(NoiseReduction, EmptyHighBandMutesTheUpperBins) {
    kz30test::PrintCapture quiet;
    Reducer r;
    // The end of the high band moves down to 53, the first of the bins checked below.
    kz30::noisereduction_setNlpSubusedEndHi(r.nr, 53);
    std::vector<float> zero(768, 0.0f);
    for (int b = 0; b < 800; ++b) {
        r.run(noiseSpectrum(b, 0.1f), zero);
    }
    EXPECT_LT(r.nr->hiGainState, 0.01f);
    for (int i = 53; i < 320; ++i) {
        ASSERT_LT(r.nr->nlpGain[i], 0.05f) << i;
    }
}

TEST(NoiseReduction, TransitionRampsFromTheLowToTheHighFactor) {
    Reducer r;
    r.nr->nlpFullGain = 0;
    // Force distinct full-band factors through the band sums: echo only in the low band.
    std::vector<float> X = noiseSpectrum(5, 1.0f), echo(768, 0.0f);
    // Only bins 6 to 53 carry echo, at 0.9 of the microphone amplitude, so the low and the high
    // band arrive at different factors.
    for (int b = 6; b <= 53; ++b) {
        echo[2 * b] = 0.9f * X[2 * b];
        echo[2 * b + 1] = 0.9f * X[2 * b + 1];
    }
    for (int b = 0; b < 5; ++b) {
        r.run(X, echo);
    }
    std::vector<float> nlp(320);
    // Re-run the NLP alone on the settled state with all other factors at 1.
    for (int i = 0; i < 320; ++i) {
        // With error and microphone levels equal, the ratio of the two is 1 in every bin and only
        // the shared band factors remain visible.
        r.nr->errLevel[i] = r.nr->micLevel[i];
    }
    kz30::noisereduction_calcnlpgain(r.nr, 1.0f, nlp.data(), 2.0f);
    // Elements 63..319 share one factor, 53..62 step towards it.
    for (int i = 64; i < 320; ++i) {
        ASSERT_FLOAT_EQ(nlp[i], nlp[63]) << i;
    }
}

TEST(NoiseReduction, ComfortNoiseUsesTheEighteenBitRegister) {
    std::vector<float> G(320, 0.0f), noise(320, 1.0f), out(640), scratch(320);
    int seed = kz30::noisereduction_noise(1.0f, 0x10001, 1.0f, 1.0f, G.data(), noise.data(), out.data(), scratch.data());
    uint32_t s = 0x10001;
    for (int i = 0; i < 640; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Three shifts are made per output value. From 0x10001 they give 0x28040, 0x14020 and
            // 0xA010, so the first value is 40976 / 262143 - 0.5, about -0.344. The feedback mask
            // reaches no higher than bit 17, which keeps the register within 18 bits.
            s = (s >> 1) ^ ((s & 1u) ? 0x20040u : 0u);
        }
        float u = static_cast<float>(s) * 3.81471182e-6f - 0.5f;
        ASSERT_FLOAT_EQ(out[i], u) << i;
    }
    // The returned register state is what the next block has to pass in to continue the sequence.
    EXPECT_EQ(seed, static_cast<int>(s));
    for (float a : scratch) {
        EXPECT_FLOAT_EQ(a, 1.0f);
    }
}

// The gain of 0.5 already lies above the floor of 0.25, so there is nothing to fill; only a
// vanishing remainder is allowed, not strictly zero.
TEST(NoiseReduction, ComfortNoiseFillsOnlyWhatTheGainTookBelowTheFloor) {
    std::vector<float> G(320, 0.5f), noise(320, 1.0f), out(640), scratch(320);
    kz30::noisereduction_noise(2.0f, 0x10001, 0.25f, 1.0f, G.data(), noise.data(), out.data(), scratch.data());
    for (float v : out) {
        ASSERT_LT(std::fabs(v), 1e-15f);
    }
}

}  // namespace
