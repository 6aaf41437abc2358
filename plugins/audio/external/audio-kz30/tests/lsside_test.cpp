// Loudspeaker side: limiter threshold, attack and hold, look-ahead, and the exception records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/lsexchndl/lsexchndl.h"
#include "plugins/audio/external/audio-kz30/src/lslimiter/lslimiter.h"
#include "plugins/audio/external/audio-kz30/src/lsprocess/lsprocess.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Drives the limiter in blocks of 480 samples and checks both its output and its internal gain,
// envelope and hold, then does the same for the exception records and the loudspeaker analysis.
// The fixture owns a limiter and a delay line of 240 samples, and both persist between calls, so
// successive blocks form one continuous signal. A sample therefore leaves 240 positions after it
// entered, and the second half of a block comes out in the next call. The record and analysis
// tests create and destroy their objects by hand.
struct Limiter {
    kz30::Lslimiter* l = kz30::lslimiter_create();
    std::vector<float> delay = std::vector<float>(240, 0.0f);
    Limiter() { kz30::lslimiter_init(l); }
    ~Limiter() { kz30::lslimiter_destroy(l); }
    // Takes the input by value, so the caller's block stays as it was whatever happens to the
    // buffer. The gain trace is optional, and when given it needs room for 480 values.
    std::vector<float> run(std::vector<float> in, float aerl, std::vector<float>* gains = nullptr) {
        std::vector<float> out(480);
        float* i[1] = {in.data()};
        float* o[1] = {out.data()};
        float* d[1] = {delay.data()};
        kz30::lslimiter_process(l, i, o, d, 1, aerl, gains ? gains->data() : nullptr);
        return out;
    }
};

// At 48 kHz a 500 Hz period is 96 samples, so a block holds exactly 5 periods and consecutive
// block numbers join without a jump in phase.
std::vector<float> sine(int block, float peak) {
    std::vector<float> x(480);
    for (int n = 0; n < 480; ++n) {
        x[n] = peak * static_cast<float>(std::sin(2 * M_PI * 500.0 * (480.0 * block + n) / 48000.0));
    }
    return x;
}

struct ThresholdCase {
    float aerl;
    float threshold;
};

TEST(Lslimiter, SteadySineSettlesAtTheThreshold) {
    // The expected thresholds fit 0.6 / aerl capped at 0.89: 2.0 gives 0.3 and 1.0 gives 0.6,
    // while 0.3 would give 2.0 and so ends at the cap.
    const ThresholdCase cases[] = {{0.0f, 0.89f}, {1.0f, 0.6f}, {0.3f, 0.89f}, {2.0f, 0.3f}};
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.aerl);
        Limiter lim;
        float peak = 0;
        for (int b = 0; b < 400; ++b) {
            std::vector<float> out = lim.run(sine(b, 0.95f), c.aerl);
            // The first 300 blocks, 3 seconds, are left for the gain to settle; the peak is taken
            // from the last 100 only.
            if (b >= 300) {
                for (float v : out) {
                    peak = std::max(peak, std::fabs(v));
                }
            }
        }
        EXPECT_NEAR(lim.l->gain, c.threshold / 0.95f, 0.01f);
        EXPECT_NEAR(peak, c.threshold, 0.01f);
    }
}

TEST(Lslimiter, LookAheadKeepsASpikeWithinTheLimit) {
    Limiter lim;
    std::vector<float> in(480, 0.0f);
    in[100] = 2.0f;
    std::vector<float> gains(480);
    std::vector<float> a = lim.run(in, 0.0f, &gains);
    std::vector<float> b = lim.run(std::vector<float>(480, 0.0f), 0.0f);
    // The gain trace follows the input position: the drop starts at sample 100, where the spike
    // enters, not at 340, where it leaves. That gives the gain 240 samples to come down.
    EXPECT_EQ(gains[99], 1.0f);
    EXPECT_LT(gains[100], 1.0f);
    // The spike reaches the output 240 samples later, already attenuated, and clipped at 1.
    EXPECT_LT(a[340], 2.0f);
    EXPECT_LE(a[340], 1.0f);
    for (float v : a) {
        EXPECT_LE(std::fabs(v), 1.0f);
    }
}

TEST(Lslimiter, HoldKeepsTheEnvelopeFor1200Samples) {
    Limiter lim;
    std::vector<float> in(480, 0.0f);
    in[0] = 0.5f;
    lim.run(in, 0.0f);
    EXPECT_EQ(lim.l->envelope, 0.5f);
    // Sample 0 sets the hold to 1200 and the other 479 samples count it down to 721. The second
    // block leaves 241, so the envelope can only start to fall within the third.
    EXPECT_EQ(lim.l->hold, 1200 - 479);
    lim.run(std::vector<float>(480, 0.0f), 0.0f);
    EXPECT_EQ(lim.l->envelope, 0.5f);
    lim.run(std::vector<float>(480, 0.0f), 0.0f);
    EXPECT_LT(lim.l->envelope, 0.5f);  // hold ran out during the third block
}

TEST(Lslimiter, InAndOutMayBeOneBuffer) {
    Limiter a, b;
    std::vector<float> x = kz30test::randomFloats(480, 3, 1.5f), y = x;
    std::vector<float> separate = a.run(x, 0.5f);
    float* io[1] = {y.data()};
    float* d[1] = {b.delay.data()};
    // The same pointer array serves as input and output. Limiter b starts in the same state as a,
    // so the results must be equal bit for bit, with no tolerance.
    kz30::lslimiter_process(b.l, io, io, d, 1, 0.5f, nullptr);
    EXPECT_EQ(y, separate);
}

TEST(Lslimiter, ChannelCountOutsideOneToEightDoesNothing) {
    Limiter lim;
    std::vector<float> in(480, 0.5f), out(480, 7.0f);
    float* i[1] = {in.data()};
    float* o[1] = {out.data()};
    float* d[1] = {lim.delay.data()};
    // The pointer arrays have a single entry, so a count of 9 has to be turned away before any
    // channel pointer is read. The 7.0 fill shows that nothing was written.
    kz30::lslimiter_process(lim.l, i, o, d, 0, 0.0f, nullptr);
    kz30::lslimiter_process(lim.l, i, o, d, 9, 0.0f, nullptr);
    EXPECT_EQ(out, std::vector<float>(480, 7.0f));
}

TEST(Lsexchndl, ZeroGainWritesZeroSnapshotsAndDecaysThePower) {
    kz30::Lsexchndl* r = kz30::lsexchndl_create();
    kz30::lsexchndl_init(r);
    std::vector<float> spectrum = kz30test::randomFloats(768, 2);
    kz30::lsexchndl_process(r, spectrum.data(), 1.0f);
    // The two indices follow different conventions: powIndex names the entry just written,
    // snapIndex the slot to be written next.
    EXPECT_EQ(r->powIndex, 0);
    EXPECT_EQ(r->snapIndex, 1);
    float p = r->power[0];
    EXPECT_GT(p, 0.0f);
    for (int b = 1; b <= 5; ++b) {
        kz30::lsexchndl_process(r, spectrum.data(), 0.0f);
        // A block with zero gain adds no power and keeps 15/16 of the previous value, so after 5
        // blocks about 0.724 of p is left.
        EXPECT_FLOAT_EQ(r->power[b], p * std::pow(0.9375f, static_cast<float>(b)));
        for (float v : r->snapshots[b]) {
            ASSERT_EQ(v, 0.0f);
        }
    }
    // The first snapshot holds bins 6..17.
    EXPECT_EQ(r->snapshots[0][0], spectrum[12]);
    // Twelve bins of two floats fill indices 0 to 23; the last is the imaginary part of bin 17, at
    // 2 * 17 + 1 = 35.
    EXPECT_EQ(r->snapshots[0][23], spectrum[35]);
    kz30::lsexchndl_destroy(r);
}

TEST(Lsprocess, GainAdjustDividesTheSpectrumByTheLoudspeakerGain) {
    kz30::Ls* ls = kz30::lsprocess_create(1, 1);
    ASSERT_NE(ls, nullptr);
    kz30::lsprocess_init(ls, 1);
    std::vector<float> block = kz30test::randomFloats(480, 4);
    kz30::lsprocess_setloudsGain(ls, 2.0f);
    kz30::lsprocess_load(ls, block.data());
    kz30::lsprocess_process(ls, kz30::analyse_loadAfir(ls->analysis[0]));
    std::vector<float> halved(ls->analysis[0]->fftout, ls->analysis[0]->fftout + 768);

    kz30::Ls* plain = kz30::lsprocess_create(1, 1);
    kz30::lsprocess_init(plain, 1);
    // The same seed yields the same samples, so the two analyses differ only in the loudspeaker
    // gain, which stays at its initial value here.
    std::vector<float> block2 = kz30test::randomFloats(480, 4);
    kz30::lsprocess_load(plain, block2.data());
    kz30::lsprocess_process(plain, kz30::analyse_loadAfir(plain->analysis[0]));
    for (int i = 0; i < 768; ++i) {
        ASSERT_FLOAT_EQ(halved[i], 0.5f * plain->analysis[0]->fftout[i]);
    }
    kz30::lsprocess_destroy(ls, 1);
    kz30::lsprocess_destroy(plain, 1);
}

TEST(Lsprocess, RefusesChannelCountsItCannotHold) {
    kz30test::PrintCapture capture;
    EXPECT_EQ(kz30::lsprocess_create(1, 3), nullptr);
    EXPECT_EQ(kz30::lsprocess_create(1, 0), nullptr);
}

}  // namespace
