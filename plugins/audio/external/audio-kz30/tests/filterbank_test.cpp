// Analysis and synthesis: reconstruction of each prototype pair, silence, DC scale, gain
// adjustment, the synthesis delay-line order and prototype selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/analyse.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/prototypes48.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/synth.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Couples one analysis and one synthesis state. Both have to use the same prototype pair,
// otherwise the two windows do not fit together and the signal is not rebuilt.
struct Bank {
    kz30::analyse_state* analysis = kz30::analyse_create(1);
    kz30::synth_state* synthesis = kz30::synth_create();
    explicit Bank(int pair = 1) {
        kz30::fft_init();
        kz30::analyse_init(analysis, 1);
        kz30::synth_init(synthesis);
        // Pair 1 calls no setter, so the default Bank runs on what the init functions select. The
        // setters come after init, and their printed messages are captured.
        if (pair != 1) {
            kz30test::PrintCapture quiet;
            kz30::analyse_setFbPrototypefilt(analysis, pair);
            kz30::synth_setFbPrototypefilt(synthesis, pair);
        }
    }
    ~Bank() {
        kz30::analyse_destroy(analysis, 1);
        kz30::synth_destroy(synthesis);
    }
    // One block through analysis and synthesis with the frame unchanged.
    void run(const float* in, float* out) {
        // The stages get copies of the block and of the frame, so the caller's input and the
        // analysis output remain as they were. The ring and the window are loaded before analysis,
        // and the synthesis window before synthesis. The delay lines carry over between calls, so
        // blocks must be run in order.
        float block[480];
        std::memcpy(block, in, sizeof block);
        kz30::analyse_loadInbuf(analysis);
        const float* coef = kz30::analyse_loadAfir(analysis);
        kz30::analyse_process(analysis, block, coef);
        float frame[768];
        std::memcpy(frame, analysis->fftout, sizeof frame);
        kz30::synth_loadSfir(synthesis);
        kz30::synth_process(synthesis, frame, out);
    }
};

struct ImpulseCase {
    int pair;
    int delay;
};

class Reconstruction : public ::testing::TestWithParam<ImpulseCase> {};

// The impulse at sample 100 should reappear at 1156 for pair 1 and at 3460 for pair 0. Twenty
// blocks give 9600 samples, which leaves room for the tail behind the later peak.
TEST_P(Reconstruction, UnitImpulseComesBackAtUnitGainAndTheStatedDelay) {
    const ImpulseCase c = GetParam();
    Bank bank(c.pair);
    const int blocks = 20;
    std::vector<float> in(480 * blocks, 0.0f), out(480 * blocks, 0.0f);
    in[100] = 1.0f;
    for (int b = 0; b < blocks; ++b) {
        bank.run(&in[480 * b], &out[480 * b]);
    }
    int peak = 0;
    for (int i = 1; i < 480 * blocks; ++i) {
        if (std::fabs(out[i]) > std::fabs(out[peak])) {
            peak = i;
        }
    }
    EXPECT_EQ(peak - 100, c.delay);
    EXPECT_GE(out[peak], 0.98f);
    EXPECT_LE(out[peak], 1.02f);
    // Away from the peak only small residues remain (the missing Nyquist bin among them).
    for (int i = 0; i < 480 * blocks; ++i) {
        if (i != peak) {
            ASSERT_LT(std::fabs(out[i]), 0.01f) << i;
        }
    }
}

// The delays are in samples: 1056 is 2.2 blocks of 480 and 3360 is exactly 7.
INSTANTIATE_TEST_SUITE_P(Pairs, Reconstruction,
                         ::testing::Values(ImpulseCase{1, 1056}, ImpulseCase{0, 3360}),
                         [](const auto& info) { return "Pair" + std::to_string(info.param.pair); });

TEST(Filterbank, BandLimitedSignalIsReconstructedWithLowError) {
    Bank bank;
    const int blocks = 30;
    // Sines well inside the band: the Nyquist bin, which the frame does not keep, stays empty.
    std::vector<float> in(480 * blocks, 0.0f), out(480 * blocks);
    std::vector<float> freqs = kz30test::randomFloats(12, 5, 1.0f);
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        // A random value r becomes 7000 + 6500 r Hz, so r from -1 to 1 spans 500 to 13500 Hz, far
        // below the Nyquist frequency of 24000 Hz.
        double f = 7000.0 + 6500.0 * freqs[k];
        for (int i = 0; i < 480 * blocks; ++i) {
            in[i] += 0.05f * static_cast<float>(std::sin(2 * M_PI * f * i / 48000.0 + k));
        }
    }
    for (int b = 0; b < blocks; ++b) {
        bank.run(&in[480 * b], &out[480 * b]);
    }
    double err = 0, sig = 0;
    // The first ten blocks are skipped so the start-up of both filters does not count. This also
    // keeps the delayed index valid: 4800 - 1056 = 3744.
    for (int i = 480 * 10; i < 480 * blocks; ++i) {
        double d = out[i] - in[i - 1056];
        err += d * d;
        sig += in[i - 1056] * in[i - 1056];
    }
    EXPECT_LT(10 * std::log10(err / sig), -40.0);
}

// Zero input on an empty ring makes each product zero, so the comparison is exact. Any nonzero
// value would mean the ring did not start out cleared.
TEST(Filterbank, SilenceOnASilentRingGivesAnAllZeroFrame) {
    Bank bank;
    float block[480] = {};
    kz30::analyse_loadInbuf(bank.analysis);
    kz30::analyse_process(bank.analysis, block, kz30::analyse_loadAfir(bank.analysis));
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(bank.analysis->fftout[i], 0.0f);
    }
}

TEST(Filterbank, ConstantInputSettlesAtEmphasisGainTimesWindowSum) {
    for (int pair : {0, 1}) {
        SCOPED_TRACE(pair);
        Bank bank(pair);
        double windowSum = 0;
        for (int t = 0; t < kz30::kAnalysisLength; ++t) {
            // Each pair takes up 2 * kAnalysisLength entries of the table, and the sum runs over
            // the first kAnalysisLength of them.
            windowSum += kz30::afir48[2 * kz30::kAnalysisLength * pair + t];
        }
        const float c = 0.5f;
        for (int cycle = 1; cycle <= 12; ++cycle) {
            float block[480];
            for (float& s : block) {
                s = c;
            }
            kz30::analyse_loadInbuf(bank.analysis);
            kz30::analyse_process(bank.analysis, block, kz30::analyse_loadAfir(bank.analysis));
            // By the tenth block both the ring and the emphasis filter have settled on the
            // constant. Bin 0 is then the sum of the windowed samples, 0.375 * 0.5 = 0.1875 times
            // the window sum, where 0.375 is the emphasis gain for a constant.
            if (cycle >= 10) {
                EXPECT_NEAR(bank.analysis->fftout[0], 0.375 * c * windowSum, 1e-4);
            }
        }
    }
}

// Frames are divided by the gain, so 2 halves them and 0.5 doubles them. At 0 and 1e-7 the frame
// is left unchanged, which avoids infinite or huge values. The frame is written straight into
// fftout, so no analysis has to run first.
TEST(Filterbank, GainAdjustDividesUnlessTheGainIsTiny) {
    struct Case {
        float gain;
        float factor;
    } cases[] = {{0.0f, 1.0f}, {1e-7f, 1.0f}, {2.0f, 0.5f}, {0.5f, 2.0f}};
    Bank bank;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        std::vector<float> frame = kz30test::randomFloats(768, 9);
        std::memcpy(bank.analysis->fftout, frame.data(), sizeof(float) * 768);
        kz30::analyse_gainAdjust(bank.analysis, c.gain);
        for (int i = 0; i < 768; ++i) {
            ASSERT_FLOAT_EQ(bank.analysis->fftout[i], frame[i] * c.factor);
        }
    }
}

// The delay line has 768 rows of 7 columns, and a frame fills one whole column with its inverse
// transform. The column index steps down from 6 to 5 on the second frame. The row index advances
// by a block of 480 and wraps at 768: 480 + 480 - 768 = 192.
TEST(Filterbank, FirstSynthesisFrameFillsColumnSixFromRow480) {
    Bank bank;
    std::vector<float> frame(768, 0.0f);
    frame[0] = 768.0f;  // inverse: 768 at every sample
    float out[480];
    kz30::synth_loadSfir(bank.synthesis);
    kz30::synth_process(bank.synthesis, frame.data(), out);
    EXPECT_EQ(bank.synthesis->colIndex, 6);
    EXPECT_EQ(bank.synthesis->rowIndex, 480);
    for (int row = 0; row < 768; ++row) {
        for (int col = 0; col < 7; ++col) {
            float v = bank.synthesis->fftst[row * 7 + col];
            ASSERT_FLOAT_EQ(v, col == 6 ? 768.0f : 0.0f) << row << "," << col;
        }
    }
    kz30::synth_process(bank.synthesis, frame.data(), out);
    EXPECT_EQ(bank.synthesis->colIndex, 5);
    EXPECT_EQ(bank.synthesis->rowIndex, 192);
}

// Pair 0 is chosen because it is not the default, so falling back to the default on a bad index
// would be noticed. The window pointers are compared as well as the type, since the two have to
// stay consistent.
TEST(Filterbank, InvalidPrototypeIndexChangesNothing) {
    Bank bank(0);
    kz30test::PrintCapture capture;
    const float* afir = bank.analysis->afir;
    const float* sfir = bank.synthesis->sfir;
    kz30::analyse_setFbPrototypefilt(bank.analysis, 2);
    kz30::synth_setFbPrototypefilt(bank.synthesis, 2);
    EXPECT_EQ(bank.analysis->filtertype, 0);
    EXPECT_EQ(bank.synthesis->filtertype, 0);
    EXPECT_EQ(bank.analysis->afir, afir);
    EXPECT_EQ(bank.synthesis->sfir, sfir);
    EXPECT_NE(capture.err().find("analyse_setFbPrototypefilt: prototype filter index 2 is invalid"),
              std::string::npos);
    EXPECT_NE(capture.err().find("synth_setFbPrototypefilt: prototype filter index 2 is invalid"),
              std::string::npos);
}

}  // namespace
