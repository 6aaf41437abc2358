// The prototype tables: layout, symmetry, sums, peaks and stop bands.
#include "plugins/audio/external/audio-kz30/src/filterbank/prototypes48.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Reads the two stored pairs of analysis and synthesis windows and checks their layout, symmetry,
// sums, peaks and frequency response. Analysis windows are used in place, each pair taking up two
// window lengths because the window is stored twice. Synthesis windows are stored interleaved, so
// a helper first puts them back into time order and checks the padding on the way. The remaining
// tests work on these two views.
const float* analysis(int pair) { return kz30::afir48 + 2 * kz30::kAnalysisLength * pair; }

// The table holds seven taps in a row for each of 480 phases, the taps being 480 samples apart.
// Entry 7 * n + a therefore belongs at time n + 480 * a: entry 8 is n = 1, a = 1 and goes to 481.
// Positions past the window length are padding and must be zero.
std::vector<float> synthesis(int pair) {
    std::vector<float> w(kz30::kSynthesisLength, 0.0f);
    const float* p = kz30::sfir48 + kz30::kSynthBuildLen * pair;
    for (int n = 0; n < 480; ++n) {
        for (int a = 0; a < 7; ++a) {
            int t = n + 480 * a;
            if (t < kz30::kSynthesisLength) {
                w[t] = p[7 * n + a];
            } else {
                EXPECT_EQ(p[7 * n + a], 0.0f) << "padding " << 7 * n + a;
            }
        }
    }
    return w;
}

double sum(const float* x, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) {
        s += x[i];
    }
    return s;
}

// Returns the first of equal maxima, which is why the symmetric window reports 2303 although tap
// 2304 is just as large.
int peak(const float* x, int n) { return static_cast<int>(std::max_element(x, x + n) - x); }

TEST(Prototypes, AnalysisWindowsAreStoredTwiceInARow) {
    for (int pair : {0, 1}) {
        const float* h = analysis(pair);
        for (int t = 0; t < kz30::kAnalysisLength; ++t) {
            // With two copies in a row, a reader can start at any offset within the first and take
            // a whole window without wrapping.
            ASSERT_EQ(h[t], h[t + kz30::kAnalysisLength]) << pair << "," << t;
        }
    }
}

// Pair 1 is left out because it is not symmetric: its peaks, at 3397 and 694, lie away from the
// middle.
TEST(Prototypes, PairZeroIsSymmetric) {
    const float* h = analysis(0);
    for (int t = 0; t < kz30::kAnalysisLength; ++t) {
        ASSERT_NEAR(h[t], h[kz30::kAnalysisLength - 1 - t], 1e-9f) << t;
    }
    std::vector<float> w = synthesis(0);
    for (int t = 0; t < kz30::kSynthesisLength; ++t) {
        ASSERT_NEAR(w[t], w[kz30::kSynthesisLength - 1 - t], 1e-6f) << t;
    }
}

struct Shape {
    int pair;
    double analysisSum;
    int analysisPeak;
    double synthesisSum;
    double synthesisSumTolerance;
    int synthesisPeak;
};

TEST(Prototypes, SumsAndPeaks) {
    const Shape shapes[] = {{0, 2.0, 2303, 240.0, 0.1, 1534}, {1, 2.00055, 3397, 240.0, 0.1, 694}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.pair);
        const float* h = analysis(s.pair);
        std::vector<float> w = synthesis(s.pair);
        // The sum of the taps is the window's gain at DC, the level to which the stop-band limits
        // below refer.
        EXPECT_NEAR(sum(h, kz30::kAnalysisLength), s.analysisSum, 1e-5);
        EXPECT_EQ(peak(h, kz30::kAnalysisLength), s.analysisPeak);
        EXPECT_NEAR(sum(w.data(), kz30::kSynthesisLength), s.synthesisSum, s.synthesisSumTolerance);
        EXPECT_EQ(peak(w.data(), kz30::kSynthesisLength), s.synthesisPeak);
    }
    // The symmetric analysis window peaks on both middle taps.
    EXPECT_FLOAT_EQ(analysis(0)[2303], analysis(0)[2304]);
}

struct Response {
    int pair;
    bool isAnalysis;
    double spacing;  // in bin spacings of 62.5 Hz
    double atMost;   // dB relative to DC
};

TEST(Prototypes, StopBandsLeaveNeighbouringBinsOut) {
    const Response cases[] = {
        {0, true, 1, -45}, {0, true, 2, -60}, {0, true, 8, -90},
        {1, true, 1, -35}, {1, true, 2, -47}, {1, true, 8, -63},
        {0, false, 1, -65}, {0, false, 2, -65},
        {1, false, 1, -37}, {1, false, 2, -47},
    };
    for (const Response& c : cases) {
        SCOPED_TRACE(std::to_string(c.pair) + (c.isAnalysis ? " analysis " : " synthesis ") + std::to_string(c.spacing));
        double db;
        if (c.isAnalysis) {
            // A spacing of 1 is 62.5 Hz, which is 48000 / 768, and a spacing of 8 is 500 Hz.
            db = kz30test::responseDb(analysis(c.pair), kz30::kAnalysisLength, 62.5 * c.spacing);
        } else {
            std::vector<float> w = synthesis(c.pair);
            db = kz30test::responseDb(w.data(), kz30::kSynthesisLength, 62.5 * c.spacing);
        }
        EXPECT_LT(db, c.atMost);
    }
}

TEST(Prototypes, PassBandsReachHalfABinSpacing) {
    for (int pair : {0, 1}) {
        SCOPED_TRACE(pair);
        // 31.25 Hz lies midway between two bins, so a tone there must still come through with at
        // most 3.5 dB of loss.
        double db = kz30test::responseDb(analysis(pair), kz30::kAnalysisLength, 31.25);
        EXPECT_GT(db, -3.5);
        EXPECT_LT(db, 3.0);
    }
}

}  // namespace
