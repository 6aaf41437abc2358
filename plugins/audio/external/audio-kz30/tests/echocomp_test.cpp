// Echo compensator: tables, the single-band identification of a known complex FIR, the
// filter choice (divergence, modes, weight steps), realignment after delay changes, the
// echo-path gain figure and clearing.
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/delayest/delayEstimation.h"
#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp_kernels.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

using cf = std::complex<float>;

// A one-channel compensator with its own loudspeaker histories.
struct Compensator {
    // The compensator works directly on this buffer, which is why the move tests can read shifted
    // values back from it. It outlives st, because members are released after the destructor body
    // has run.
    std::vector<float> history = std::vector<float>(kz30::kEcBufferFloats, 0.0f);
    kz30::echocomp_state* st = kz30::echocomp_create(1);
    std::vector<float> out = std::vector<float>(640, 0.0f);
    Compensator() {
        float* lines[1] = {history.data()};
        kz30::echocomp_init(st, lines);
    }
    ~Compensator() { kz30::echocomp_destroy(st); }
    // The loudspeaker frame has 768 floats and the microphone frame 640. Band k is at float 2 * k
    // in the microphone and output frames but at 2 * (k + 1) in the loudspeaker frame, whose bin 0
    // belongs to no band.
    void frame(const std::vector<float>& ls, const std::vector<float>& mic, float excgain = 1.0f) {
        kz30::echocomp_process(st, ls.data(), out.data(), mic.data(), excgain, 1);
    }
    // bandOffset counts floats, not taps, so tap j of a band lies 2 * j floats further on, real
    // part first.
    cf tap(const float* buffer, int band, int j) const {
        const float* p = buffer + st->bandOffset[band] + 2 * j;
        return {p[0], p[1]};
    }
};

// Several of the listed bands are the two sides of a change, such as 7 and 8 where the length goes
// from 34 to 33, or 15 and 16 where the decay goes from 0.95 to 0.94. A table shifted by one band
// would fail there. Length and decay do not change at the same bands.
TEST(Echocomp, BandLengthsAndDefaultDecaysFollowTheirRuns) {
    int sum = 0;
    for (int k = 0; k < kz30::kEcBands; ++k) {
        sum += kz30::filtlen48[k];
    }
    EXPECT_EQ(sum, 6784);
    struct Case {
        int band;
        int length;
        float decay;
    } cases[] = {{0, 34, 0.95f},  {7, 34, 0.95f},  {8, 33, 0.95f},  {15, 33, 0.95f}, {16, 33, 0.94f},
                 {23, 33, 0.94f}, {24, 32, 0.93f}, {31, 32, 0.93f}, {32, 31, 0.93f}, {47, 31, 0.92f},
                 {264, 12, 0.73f}, {271, 12, 0.73f}, {272, 11, 0.73f}, {280, 11, 0.72f}, {288, 11, 0.71f},
                 {303, 11, 0.71f}, {304, 11, 0.70f}, {312, 11, 0.69f}, {319, 11, 0.69f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(kz30::filtlen48[c.band], c.length);
        EXPECT_FLOAT_EQ(kz30::decay_default[c.band], c.decay);
    }
    // The group call writes one entry more than the count it returns: the last is the end, 320, so
    // group g covers starts[g] up to but not including starts[g + 1]. Fifteen stereo groups
    // therefore need all 16 entries.
    int starts[16];
    ASSERT_EQ(kz30::echocomp_groups(1, starts), 8);
    EXPECT_EQ(starts[1], 27);
    EXPECT_EQ(starts[7], 261);
    EXPECT_EQ(starts[8], 320);
    ASSERT_EQ(kz30::echocomp_groups(2, starts), 15);
    EXPECT_EQ(starts[15], 320);
}

// The microphone is loud while the loudspeaker is silent. An estimate is a sum of taps times
// history values, so a zero history has to give exact zeros whatever the taps or the mixing weight
// are.
TEST(Echocomp, OutputIsZeroUntilTheHistoryHoldsSignal) {
    Compensator c;
    std::vector<float> ls(768, 0.0f), mic = kz30test::randomFloats(640, 1);
    for (int f = 0; f < 5; ++f) {
        c.frame(ls, mic);
        for (float v : c.out) {
            ASSERT_EQ(v, 0.0f);
        }
    }
}

TEST(Echocomp, AdaptiveFilterIdentifiesAKnownComplexFir) {
    Compensator c;
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    // Each band's echo: a 6-tap complex FIR over the band's loudspeaker values.
    const int taps = 6;
    std::vector<std::vector<cf>> fir(kz30::kEcBands, std::vector<cf>(taps));
    // Each tap is scaled by exp(-0.5 j), so the echo path fades: the last one, j = 5, is scaled by
    // about 0.08.
    for (auto& h : fir) {
        for (int j = 0; j < taps; ++j) {
            h[j] = cf(g(rng), g(rng)) * std::exp(-0.5f * j);
        }
    }
    std::vector<std::vector<cf>> past(kz30::kEcBands, std::vector<cf>(taps));
    // Band 40 alone is measured, but all bands get a matching echo, because the choice between the
    // filters is made per group and the neighbours take part in it.
    const int band = 40;
    double err = 0, ref = 0;
    for (int f = 0; f < 400; ++f) {
        std::vector<float> ls(768, 0.0f), mic(640, 0.0f);
        for (int k = 0; k < kz30::kEcBands; ++k) {
            cf x(g(rng), g(rng));
            ls[2 * (k + 1)] = x.real();
            ls[2 * (k + 1) + 1] = x.imag();
            // The shift runs from the oldest value down. Going upwards would copy the newest value
            // into all the places.
            for (int j = taps - 1; j > 0; --j) {
                past[k][j] = past[k][j - 1];
            }
            past[k][0] = x;
            cf y(0, 0);
            for (int j = 0; j < taps; ++j) {
                y += fir[k][j] * past[k][j];
            }
            mic[2 * k] = y.real();
            mic[2 * k + 1] = y.imag();
        }
        c.frame(ls, mic);
        // The first 300 frames are left for convergence, and the error is summed over the last
        // 100.
        if (f >= 300) {
            // The output is the estimated echo, not the cleaned signal, so the residual is the
            // microphone minus the output. No noise was added, so what remains is pure
            // identification error.
            cf e(mic[2 * band] - c.out[2 * band], mic[2 * band + 1] - c.out[2 * band + 1]);
            err += std::norm(e);
            ref += std::norm(cf(mic[2 * band], mic[2 * band + 1]));
        }
    }
    EXPECT_LT(10.0 * std::log10(err / ref), -40.0);
    // The fixed filter holds the identified taps; the taps beyond the FIR stay near zero.
    for (int j = 0; j < taps + 4; ++j) {
        cf want = j < taps ? fir[band][j] : cf(0, 0);
        cf got = c.tap(c.st->fixed[0], band, j);
        EXPECT_LT(std::abs(got - want), 0.02f) << "tap " << j;
    }
}

// The first 20 frames bring the levels and histories into a normal running state, with a weak
// microphone signal. Only then are the adaptive taps spoiled, so the reaction can be seen in a
// single further frame.
TEST(Echocomp, DivergedAdaptiveFilterIsClearedInItsGroup) {
    Compensator c;
    for (int f = 0; f < 20; ++f) {
        c.frame(kz30test::randomFloats(768, 10 + f), kz30test::randomFloats(640, 40 + f, 0.01f));
    }
    // Garbage taps in group 0 (bands 0..26): the residual far exceeds the microphone level.
    for (int k = 0; k < 27; ++k) {
        // The loop covers 2 * filtlen48 floats because each tap has a real and an imaginary part.
        for (int j = 0; j < 2 * kz30::filtlen48[k]; ++j) {
            c.st->adapt[0][c.st->bandOffset[k] + j] = 50.0f;
        }
    }
    c.frame(kz30test::randomFloats(768, 99), kz30test::randomFloats(640, 98, 0.01f));
    // The value -3 is the code that clearing by echocomp_setZero leaves too. The error level
    // becomes the microphone level because a zero filter subtracts nothing, so its residual is the
    // microphone signal itself.
    EXPECT_EQ(c.st->best[0], -3);
    EXPECT_FLOAT_EQ(c.st->adaptErrLevel[0], c.st->micLevel[0]);
    for (int k = 0; k < 27; ++k) {
        for (int j = 0; j < 2 * kz30::filtlen48[k]; ++j) {
            // Cleared, then one adaptation step from zero.
            ASSERT_LT(std::fabs(c.st->adapt[0][c.st->bandOffset[k] + j]), 1.0f) << k << "," << j;
        }
    }
    // The group's output is weight * Yf alone.
    for (int i = 0; i < 2 * 27; ++i) {
        ASSERT_FLOAT_EQ(c.out[i], c.st->weight[0] * c.st->yf[i]);
    }
}

// Mode 1 pins the weight at 1, which passes the fixed filter's estimate yf, and mode 2 pins it at
// 0, which passes the adaptive estimate ya. With the weight at either end nothing is mixed, so the
// output can be compared exactly. The weight must hold from the first frame, without a ramp.
TEST(Echocomp, FilterModeSelectsOneEstimate) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        kz30test::PrintCapture quiet;
        Compensator c;
        kz30::echocomp_setFilter(c.st, mode);
        std::mt19937 rng(8);
        for (int f = 0; f < 30; ++f) {
            std::vector<float> ls = kz30test::randomFloats(768, 100 + f), mic = kz30test::randomFloats(640, 200 + f);
            c.frame(ls, mic);
            for (int g = 0; g < 8; ++g) {
                ASSERT_EQ(c.st->weight[g], mode == 1 ? 1.0f : 0.0f);
            }
            for (int i = 0; i < 640; ++i) {
                float want = mode == 1 ? c.st->yf[i] : c.st->ya[i];
                ASSERT_EQ(c.out[i], want);
            }
        }
    }
}

// A bad mode is not reported to the caller through a return value: the state ends up in mode 0 and
// a message is printed.
TEST(Echocomp, InvalidFilterModeFallsBackToDefault) {
    kz30test::PrintCapture capture;
    Compensator c;
    kz30::echocomp_setFilter(c.st, 7);
    EXPECT_EQ(c.st->filter, 0);
    EXPECT_NE(capture.out().find("value is not a valid option"), std::string::npos);
}

TEST(Echocomp, WeightMovesInEighths) {
    Compensator c;
    // With nothing to model the fixed residual is never worse: eight frames take the weight to 1.
    std::vector<float> ls(768, 0.0f), mic = kz30test::randomFloats(640, 2);
    // The weight after frame f is f / 8: 0.125 after the first, 0.875 after the seventh and 1
    // after the eighth. The ninth frame checks that it stops there. Eighths are exact in binary,
    // so the steps add no rounding error.
    for (int f = 1; f <= 9; ++f) {
        c.frame(ls, mic);
        EXPECT_FLOAT_EQ(c.st->weight[0], f >= 8 ? 1.0f : 0.125f * f) << f;
    }
}

TEST(Echocomp, StoredFixedFilterReproducesTheAdaptiveEstimate) {
    Compensator c;
    std::vector<float> mic(640);
    for (int f = 0; f < 60; ++f) {
        std::vector<float> ls = kz30test::randomFloats(768, 300 + f);
        for (int i = 0; i < 640; ++i) {
            // The offset of 2 lines microphone band k up with loudspeaker bin k + 1. For i % 3 of
            // 1 or 2 the second term takes a different float, so the echo is not an exact complex
            // FIR per band. The fixed filter must then match the adaptive estimate as it is,
            // errors included.
            mic[i] = 0.5f * ls[i + 2] + 0.25f * ls[i + 2 + (i % 3)];
        }
        c.frame(ls, mic);
        for (int g = 0; g < 8; ++g) {
            // A best code of 1 marks a frame in which the group's adaptive taps were stored as its
            // fixed filter. In other frames the two estimates may differ, so they are not
            // compared.
            if (c.st->best[g] == 1) {
                // After a store the group's output is Ya, and the fixed filter gives the same.
                int starts[16];
                kz30::echocomp_groups(1, starts);
                for (int i = 2 * starts[g]; i < 2 * starts[g + 1]; ++i) {
                    ASSERT_NEAR(c.st->yf[i], c.st->ya[i], 1e-5f);
                }
            }
        }
    }
}

// With no signal in the history the correlations contain just the regularisation: R11 and R22
// equal delta and R12 is 0. The determinant is then delta squared, which stays above zero for a
// positive delta and keeps the division defined.
TEST(Echocomp, EmptyHistoryGivesDeltaCorrelationsAndBetaFromTheResidual) {
    Compensator c;
    std::vector<float> ls(768, 0.0f), mic = kz30test::randomFloats(640, 9);
    c.frame(ls, mic);
    // A stride of 37 samples nine bands, from 0 to 296, spread over short and long filters.
    for (int k = 0; k < kz30::kEcBands; k += 37) {
        SCOPED_TRACE(k);
        float delta = c.st->delta[k];
        EXPECT_FLOAT_EQ(c.st->R11[k], delta);
        EXPECT_FLOAT_EQ(c.st->R22[k], delta);
        EXPECT_EQ(c.st->R12[2 * k], 0.0f);
        // beta = R22 Ea / det = Ea / delta, with Ea the microphone band (nothing to subtract).
        EXPECT_NEAR(c.st->beta[2 * k], mic[2 * k] / delta, std::fabs(mic[2 * k] / delta) * 1e-5f + 1e-3f);
    }
}

// The same error of 10 is used for both calls, so the gain alone moves delta: 0 leaves it at the
// lower bound and 1 drives it to the upper one. The last two arguments are a band range with an
// exclusive end, here group 0.
TEST(Echocomp, RegularisationFollowsTheExceptionGain) {
    Compensator c;
    for (int k = 0; k < 27; ++k) {
        c.st->lastErrRe[k] = 10.0f;
    }
    kz30::echocomp_calcNewDelta(c.st, 0.0f, 0, 27);
    for (int k = 0; k < 27; ++k) {
        EXPECT_FLOAT_EQ(c.st->delta[k], c.st->minDelta);
    }
    kz30::echocomp_calcNewDelta(c.st, 1.0f, 0, 27);
    for (int k = 0; k < 27; ++k) {
        EXPECT_FLOAT_EQ(c.st->delta[k], c.st->maxDelta);
    }
}

// The figure is smoothed and the rows build on each other. It rises by 0.08 of the distance: 0 to
// 0.08, then 0.08 + 0.08 * 99.92 = 8.0736, because the peak of 1000 is capped at 100.
TEST(Echocomp, EchoPathGainFollowsThePeakTap) {
    Compensator c;
    struct Step {
        float peakTap, x, gain, expected;
    } steps[] = {
        {1.0f, 1.0f, 0.0f, 0.08f},                     // gain 0 counts as 1
        {1000.0f, 1.0f, 1.0f, 0.08f + 0.08f * (100.0f - 0.08f)},  // capped at 100
        {0.0f, 1.0f, 1.0f, 0.0f},                     // falls at 0.02
    };
    float value = 0.0f;
    for (const Step& s : steps) {
        c.st->peakTap = s.peakTap;
        float expected = s.expected;
        // The falling step depends on the value returned before it, so its expectation is worked
        // out here: 8.0736 less 2 percent is about 7.912. The zero in the table is not used.
        if (s.peakTap == 0.0f) {
            expected = value - 0.02f * value;
        }
        value = kz30::echocomp_getAerl(c.st, s.x, s.gain);
        EXPECT_NEAR(value, expected, 1e-4f);
    }
}

// Fills the buffers so that a value tells where it came from. History holds its own index,
// adaptive taps the index plus 0.25 and fixed taps the index plus 0.5, so a copy between the wrong
// buffers shows up as clearly as a wrong offset.
struct MoveFixture {
    Compensator c;
    kz30::DelayEstimation* de = kz30::delayEstimation_create();
    MoveFixture() {
        kz30::delayEstimation_init(de);
        for (int e = 0; e < kz30::kDelayLine; ++e) {
            for (int i = 0; i < 768; ++i) {
                de->line[e][i] = 1000.0f * e + i;  // entry and element readable from the value
            }
        }
        for (int i = 0; i < kz30::kEcBufferFloats; ++i) {
            c.history[i] = static_cast<float>(i);
            c.st->adapt[0][i] = static_cast<float>(i) + 0.25f;
            c.st->fixed[0][i] = static_cast<float>(i) + 0.5f;
        }
    }
    ~MoveFixture() { kz30::delayEstimation_destroy(de); }
};

// A zero change must return without touching the buffers, even though the estimator's line holds
// other data that a refill would bring in.
TEST(Echocomp, MoveFiltersWithZeroChangesNothing) {
    MoveFixture m;
    std::vector<float> before = m.c.history;
    kz30::echocomp_moveFilters(m.c.st, m.de, 0);
    EXPECT_EQ(m.c.history, before);
    EXPECT_EQ(m.c.st->adapt[0][100], 100.25f);
}

// A change of -2 makes tap j take the value of tap j + 2. The last two taps of the 34 have no
// source and become zero. The history moves in the same way, but its last two entries are real
// past signal and are fetched from the estimator's delay line.
TEST(Echocomp, LongerDelayMovesTapsAndHistoryTowardsTheStart) {
    MoveFixture m;
    const int band = 0, len = 34, off = m.c.st->bandOffset[band];
    m.de->corrIndex = 20;
    m.de->shift = 3;
    kz30::echocomp_moveFilters(m.c.st, m.de, -2);
    for (int j = 0; j < len; ++j) {
        SCOPED_TRACE(j);
        float want = j < 32 ? static_cast<float>(off + 2 * (j + 2)) : 0.0f;
        EXPECT_EQ(m.c.st->adapt[0][off + 2 * j], j < 32 ? want + 0.25f : 0.0f);
        EXPECT_EQ(m.c.st->fixed[0][off + 2 * j], j < 32 ? want + 0.5f : 0.0f);
        if (j < 32) {
            EXPECT_EQ(m.c.history[off + 2 * j], want);
        }
    }
    // Entries 32 and 33 come from the estimator's line: entry (20 - 3 - 34 + 2 - j - 2) mod 50.
    for (int j = 0; j < 2; ++j) {
        // The remainder of a negative number is negative in C++, so 50 is added and the remainder
        // taken again. For j = 0 the sum is -17, which wraps to entry 33, and the expected real
        // part is 33000 + 2 = 33002. For j = 1 it is entry 32.
        int entry = ((20 - 3 - 34 + 2 - j - 2) % 50 + 50) % 50;
        EXPECT_EQ(m.c.history[off + 2 * (32 + j)], 1000.0f * entry + 2 * (band + 1));
        EXPECT_EQ(m.c.history[off + 2 * (32 + j) + 1], 1000.0f * entry + 2 * (band + 1) + 1);
    }
    // Entry 34 is left alone.
    EXPECT_EQ(m.c.history[off + 2 * 34], static_cast<float>(off + 2 * 34));
}

// A shift by all 11 taps leaves nothing to keep, so taps and history of the band are zeroed, and
// here the history is not refilled from the delay line. The float just behind the band keeps its
// old value, which shows that the clearing stops at the band's end.
TEST(Echocomp, ChangeAsLongAsTheBandClearsIt) {
    MoveFixture m;
    const int band = 300, len = kz30::filtlen48[band], off = m.c.st->bandOffset[band];
    ASSERT_EQ(len, 11);
    kz30::echocomp_moveFilters(m.c.st, m.de, -len);
    for (int j = 0; j < 2 * len; ++j) {
        ASSERT_EQ(m.c.st->adapt[0][off + j], 0.0f);
        ASSERT_EQ(m.c.st->fixed[0][off + j], 0.0f);
        ASSERT_EQ(m.c.history[off + j], 0.0f);
    }
    EXPECT_EQ(m.c.history[off + 2 * len], static_cast<float>(off + 2 * len));
}

// A change of +3 makes tap j take the value of tap j - 3: tap 3 receives old tap 0, and taps 0 to
// 2 become zero. The three outermost old taps fall off the end.
TEST(Echocomp, ShorterDelayShiftsTapsOutwards) {
    MoveFixture m;
    const int band = 100, len = kz30::filtlen48[band], off = m.c.st->bandOffset[band];
    kz30::echocomp_moveFilters(m.c.st, m.de, 3);
    for (int j = 0; j < len; ++j) {
        float want = j < 3 ? 0.0f : static_cast<float>(off + 2 * (j - 3)) + 0.25f;
        ASSERT_EQ(m.c.st->adapt[0][off + 2 * j], want) << j;
    }
}

// Value 2 selects the adaptive filter alone. Each group gets its own microphone level, 1 to 8, so
// the copy into the error level can be checked group by group. The fixed tap at the same index
// must survive.
TEST(Echocomp, ClearingTheAdaptiveFilterResetsCodesAndLevels) {
    kz30test::PrintCapture capture;
    Compensator c;
    for (int g = 0; g < 8; ++g) {
        c.st->micLevel[g] = 1.0f + g;
        c.st->adaptErrLevel[g] = 0.1f;
    }
    c.st->adapt[0][10] = 3.0f;
    c.st->fixed[0][10] = 4.0f;
    kz30::echocomp_setZero(c.st, 2);
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(c.st->best[g], -3);
        EXPECT_EQ(c.st->adaptErrLevel[g], 1.0f + g);
    }
    EXPECT_EQ(c.st->adapt[0][10], 0.0f);
    EXPECT_EQ(c.st->fixed[0][10], 4.0f);
    EXPECT_NE(capture.out().find("Adapt filter set to zero"), std::string::npos);
    kz30::echocomp_setZero(c.st, 5);
    EXPECT_NE(capture.out().find("No filter represented by this value"), std::string::npos);
}

// Value 0 asks for both filters to be cleared, and with two channels that is refused. The tap set
// in the second channel's fixed filter shows that the refusal comes before anything is written.
TEST(Echocomp, StereoRefusesClearingBothFilters) {
    kz30test::PrintCapture capture;
    std::vector<float> h0(kz30::kEcBufferFloats), h1(kz30::kEcBufferFloats);
    float* lines[2] = {h0.data(), h1.data()};
    kz30::echocomp_state* st = kz30::echocomp_create(2);
    kz30::echocomp_init(st, lines);
    st->fixed[1][3] = 1.0f;
    kz30::echocomp_setZero(st, 0);
    EXPECT_EQ(st->fixed[1][3], 1.0f);
    EXPECT_NE(capture.out().find("Cannot clear both fixed and adapt"), std::string::npos);
    // A stereo frame runs and stays finite.
    std::vector<float> l0 = kz30test::randomFloats(768, 1), l1 = kz30test::randomFloats(768, 2);
    std::vector<float> mic = kz30test::randomFloats(640, 3), out(640);
    for (int f = 0; f < 20; ++f) {
        kz30::echocomp_processStereo(st, l0.data(), l1.data(), out.data(), mic.data(), 1.0f, 1);
    }
    EXPECT_TRUE(kz30test::allFinite(out.data(), 640));
    kz30::echocomp_destroy(st);
}

}  // namespace
