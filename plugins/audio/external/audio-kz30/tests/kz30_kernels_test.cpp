// Every vector build of the kernels against the plain reference on random data and edge
// lengths (summation order differs, so results are compared within rounding).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

using kz30test::randomFloats;

// Feeds the same seeded inputs to the reference kernels and to the vector builds, then compares
// the results within a tolerance. The SSE2 table is taken as present, while the AVX2 table joins
// the list only when its getter returns a non-null pointer, so the loops below can dereference
// what they get. Complex data lies interleaved as real and imaginary floats, and real weights are
// doubled to match that layout. One last test pins the reference itself to sums worked out by
// hand.
std::vector<const kz30::Kernels*> vectorBuilds() {
    std::vector<const kz30::Kernels*> builds{kz30::kernelsSse2()};
    if (kz30::kernelsAvx2() != nullptr) {
        builds.push_back(kz30::kernelsAvx2());
    }
    return builds;
}

// Writes each weight twice, so that one real factor lines up with both the real and the imaginary
// float of its complex value: {a, b} becomes {a, a, b, b}. An empty input gives an empty result.
std::vector<float> duplicated(const std::vector<float>& mu) {
    std::vector<float> mu2(2 * mu.size());
    for (std::size_t j = 0; j < mu.size(); ++j) {
        mu2[2 * j] = mu2[2 * j + 1] = mu[j];
    }
    return mu2;
}

// Counted in complex values, so a length of 3 means 6 floats. Zero, lengths below one vector and
// lengths just beside multiples of 4, 8 and 16 exercise the leftover handling as well as the main
// loops.
const int kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 16, 17, 33, 34};

TEST(Kz30Kernels, ChosenBuildIsOneOfTheBuilds) {
    const kz30::Kernels& chosen = kz30::kernels();
    // A null AVX2 pointer cannot match here, because the address of the chosen table is never
    // null.
    bool known = &chosen == &kz30::kernelsReference() || &chosen == kz30::kernelsSse2() ||
                 &chosen == kz30::kernelsAvx2();
    EXPECT_TRUE(known) << chosen.name;
}

TEST(Kz30Kernels, FoldMatchesReference) {
    const kz30::Kernels& ref = kz30::kernelsReference();
    std::vector<float> ring = randomFloats(4608, 1), coef = randomFloats(4608, 2, 0.01f);
    std::vector<float> want(768), got(768);
    ref.fold6(ring.data(), coef.data(), want.data());
    for (const kz30::Kernels* k : vectorBuilds()) {
        SCOPED_TRACE(k->name);
        k->fold6(ring.data(), coef.data(), got.data());
        for (int n = 0; n < 768; ++n) {
            ASSERT_NEAR(got[n], want[n], 1e-6) << n;
        }
    }
}

TEST(Kz30Kernels, Filter2MatchesReference) {
    const kz30::Kernels& ref = kz30::kernelsReference();
    for (int len : kLengths) {
        SCOPED_TRACE(len);
        // One complex value more than len keeps the arrays non-empty even when len is 0.
        std::vector<float> x = randomFloats(2 * len + 2, 10 + len), a = randomFloats(2 * len + 2, 20 + len),
                           f = randomFloats(2 * len + 2, 30 + len);
        float want[4], got[4];
        float wantPeak = ref.filter2(x.data(), a.data(), f.data(), len, want);
        for (const kz30::Kernels* k : vectorBuilds()) {
            SCOPED_TRACE(k->name);
            float peak = k->filter2(x.data(), a.data(), f.data(), len, got);
            EXPECT_FLOAT_EQ(peak, wantPeak);
            for (int i = 0; i < 4; ++i) {
                // Rounding errors add up over the terms, so the tolerance grows with the length,
                // from 1e-5 at 0 to 3.5e-4 at 34.
                EXPECT_NEAR(got[i], want[i], 1e-5 * (1 + len));
            }
        }
    }
}

TEST(Kz30Kernels, CorrelationsMatchReference) {
    const kz30::Kernels& ref = kz30::kernelsReference();
    for (int len : kLengths) {
        SCOPED_TRACE(len);
        std::vector<float> x = randomFloats(2 * len + 2, 40 + len);
        std::vector<float> mu = randomFloats(len, 50 + len, 1.0f);
        for (float& m : mu) {
            m = std::fabs(m);
        }
        std::vector<float> mu2 = duplicated(mu);
        float want[4], got[4];
        ref.corr(x.data(), mu2.data(), len, want);
        for (const kz30::Kernels* k : vectorBuilds()) {
            SCOPED_TRACE(k->name);
            k->corr(x.data(), mu2.data(), len, got);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(got[i], want[i], 1e-5 * (1 + len));
            }
        }
    }
}

TEST(Kz30Kernels, ConjugateUpdateMatchesReference) {
    const kz30::Kernels& ref = kz30::kernelsReference();
    for (int len : kLengths) {
        SCOPED_TRACE(len);
        std::vector<float> y = randomFloats(2 * len, 60 + len), a0 = randomFloats(2 * len, 70 + len);
        std::vector<float> mu2 = duplicated(randomFloats(len, 80 + len));
        // The update works in place, so the reference and every build must start from their own
        // copy of a0.
        std::vector<float> want = a0;
        ref.axpyConj(want.data(), y.data(), mu2.data(), 0.3f, -1.7f, len);
        for (const kz30::Kernels* k : vectorBuilds()) {
            SCOPED_TRACE(k->name);
            std::vector<float> got = a0;
            k->axpyConj(got.data(), y.data(), mu2.data(), 0.3f, -1.7f, len);
            for (int i = 0; i < 2 * len; ++i) {
                ASSERT_NEAR(got[i], want[i], 1e-5) << i;
            }
        }
    }
}

TEST(Kz30Kernels, ReferenceComputesTheStatedSums) {
    // x = (1+i, 2, i): taps a = (1, i, 0), f = (0, 0, 2).
    float x[8] = {1, 1, 2, 0, 0, 1, 0, 0};
    float a[6] = {1, 0, 0, 1, 0, 0};
    float f[6] = {0, 0, 0, 0, 2, 0};
    float out[4];
    // The products are not conjugated: conjugated taps would give (1+i) - 2i = 1 - i in the first
    // sum instead of 1 + 3i.
    float peak = kz30::kernelsReference().filter2(x, a, f, 3, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // (1+i) + i*2 = 1 + 3i
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);  // 2i
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    EXPECT_FLOAT_EQ(peak, 1.0f);
}

}  // namespace
