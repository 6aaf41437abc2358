// De-esser: band intensities, the sibilant band in band 29, and the cases that leave the
// spectrum alone (peak below band 28, sharpness not above the threshold, energy above 4.8 kHz).
#include "plugins/audio/external/audio-kz30/src/deesser/deesser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

std::vector<float> spectrumWithBins(std::initializer_list<std::pair<int, float>> bins) {
    std::vector<float> s(768, 0.0f);
    for (auto [bin, value] : bins) {
        s[2 * bin] = value;
    }
    return s;
}

TEST(DeEsser, IsOffByDefault) { EXPECT_EQ(kz30::deesser_getDeEsser()->on, 0); }

TEST(DeEsser, BinPowerIsSharedBetweenBandsByOverlap) {
    // Bin 1 covers 31.25..93.75 Hz: 18.75 Hz in band 0 (to 50), 43.75 Hz in band 1 (50..100).
    std::vector<float> s = spectrumWithBins({{1, 2.0f}});
    kz30::deesser_calcCriticalBandIntensities(s.data());
    const float* I = kz30::deesser_criticalBandIntensity();
    EXPECT_NEAR(I[0], 4.0f * 18.75f / 62.5f, 1e-5f);
    EXPECT_NEAR(I[1], 4.0f * 43.75f / 62.5f, 1e-5f);
    EXPECT_EQ(I[2], 0.0f);
}

TEST(DeEsser, PeakInBand29IsAttenuatedWithOverlappingFades) {
    // The peak in band 29 (2500..2700 Hz: bins 41 and 42), weaker energy in bands 32..36 to
    // raise the sharpness, nothing at 4.8 kHz or above, bands 28 and 30 empty.
    std::vector<float> peak = spectrumWithBins({{41, 30.0f}, {42, 30.0f}, {52, 14.0f}, {57, 14.0f},
                                                {62, 14.0f}, {67, 14.0f}, {73, 14.0f}});
    kz30::deesser_calcCriticalBandIntensities(peak.data());
    ASSERT_GT(kz30::deesser_calcSharpness(), 1.05f);
    std::vector<float> out = peak;
    kz30::deesser_reduceSibilants(out.data());
    // X = 39, W = 45, 12 fade steps: bins 39..49 take f1..f11 from the lower fade and bins
    // 45 down to 35 f1..f11 from the upper one.
    auto f = [](int l) { return 1.0f - 0.65f * l / 12.0f; };
    for (int bin = 30; bin <= 55; ++bin) {
        float factor = 1.0f;
        if (bin >= 39 && bin <= 49) {
            factor *= f(bin - 39 + 1);
        }
        if (bin >= 35 && bin <= 45) {
            factor *= f(45 - bin + 1);
        }
        ASSERT_NEAR(out[2 * bin], peak[2 * bin] * factor, 1e-4f) << bin;
        ASSERT_GT(factor, 0.35f) << bin;  // no bin gets the full gain alone
    }
}

TEST(DeEsser, LeavesTheSpectrumAloneWhenItMustNotAct) {
    struct Case {
        const char* name;
        std::vector<float> spectrum;
    };
    std::vector<float> low(768, 0.0f);
    low[2 * 10] = 5.0f;  // peak far below band 28
    std::vector<float> high(768, 0.0f);
    high[2 * 41] = 5.0f;
    high[2 * 120] = 0.1f;  // energy at 7.5 kHz: negative alpha, sharpness is not a number
    std::vector<float> silent(768, 0.0f);
    Case cases[] = {{"peak below band 28", low}, {"energy above 4.8 kHz", high}, {"silence", silent}};
    kz30::DeEsser* config = kz30::deesser_getDeEsser();
    config->on = 1;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> out = c.spectrum;
        kz30::deesser_process(out.data());
        EXPECT_EQ(out, c.spectrum);
        EXPECT_TRUE(kz30test::allFinite(out.data(), 768));
    }
    config->on = 0;
}

TEST(DeEsser, SharpnessAtTheThresholdDoesNotAct) {
    std::vector<float> s = spectrumWithBins({{41, 30.0f}, {42, 30.0f}, {52, 14.0f}, {62, 14.0f}});
    kz30::deesser_calcCriticalBandIntensities(s.data());
    float sharpness = kz30::deesser_calcSharpness();
    kz30::DeEsser* config = kz30::deesser_getDeEsser();
    float saved = config->sharpnessThreshold;
    config->sharpnessThreshold = sharpness;  // "not above" the threshold
    std::vector<float> out = s;
    kz30::deesser_process(out.data());
    EXPECT_EQ(out, s);
    config->sharpnessThreshold = saved;
}

}  // namespace
