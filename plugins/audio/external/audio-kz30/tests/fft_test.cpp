// Table values, refused sizes and the forward/inverse round trip of the transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Entry i is half the cosine of 2 pi i / 768: 0.5 at i = 0 and about 0 at i = 192. The factor of
// one half is part of the table, so code reading it must not halve again.
TEST(Fft, TwiddleTableHoldsHalfCosines) {
    kz30::fft_init();
    const float* tw = kz30::fft_tw768_real();
    for (int i = 0; i < 384; ++i) {
        ASSERT_FLOAT_EQ(tw[i], static_cast<float>(0.5 * std::cos(i * 6.2831853071796 / 768)));
    }
    // A second init rewrites nothing that readers could see change.
    kz30::fft_init();
    // The address must stay the same, so a pointer fetched before a repeated init remains usable.
    EXPECT_EQ(tw, kz30::fft_tw768_real());
}

// Even 384 and 1024 are refused, since the real transforms accept 768 alone. The forward call
// returns 0, which is also a possible Nyquist value, so a caller cannot detect the refusal from
// the result. The inverse reports it as false.
TEST(Fft, OtherSizesAreRefusedAndLeaveTheBufferAlone) {
    for (int n : {0, 384, 767, 769, 1024, -768}) {
        SCOPED_TRACE(n);
        kz30test::PrintCapture capture;
        std::vector<float> buffer = kz30test::randomFloats(768, 3), copy = buffer, scratch(768);
        EXPECT_EQ(kz30::realfft_process(buffer.data(), scratch.data(), n), 0.0f);
        EXPECT_FALSE(kz30::realIfft_process(buffer.data(), scratch.data(), 0.0f, n));
        EXPECT_EQ(buffer, copy);
        EXPECT_NE(capture.err().find("realfft_process: transform size"), std::string::npos);
        EXPECT_NE(capture.err().find("realIfft_process: transform size"), std::string::npos);
    }
}

// Neither direction scales, so the round trip multiplies by 768 and dividing is left to the
// caller. The Nyquist value has to be handed from one call to the other because the buffer does
// not hold it.
TEST(Fft, ForwardThenInverseGives768TimesTheInput) {
    std::vector<float> x = kz30test::randomFloats(768, 7), work = x, scratch(768);
    float nyquist = kz30::realfft_process(work.data(), scratch.data(), 768);
    ASSERT_TRUE(kz30::realIfft_process(work.data(), scratch.data(), nyquist, 768));
    for (int i = 0; i < 768; ++i) {
        ASSERT_NEAR(work[i], 768.0f * x[i], 2e-2) << i;
    }
}

// An impulse at sample 0 meets a phase factor of 1 in each bin, so the real parts are 1 and the
// imaginary parts 0, bin 384 included.
TEST(Fft, UnitImpulseHasAFlatSpectrum) {
    std::vector<float> x(768, 0.0f), scratch(768);
    x[0] = 1.0f;
    float nyquist = kz30::realfft_process(x.data(), scratch.data(), 768);
    EXPECT_FLOAT_EQ(nyquist, 1.0f);
    for (int k = 0; k < 384; ++k) {
        ASSERT_NEAR(x[2 * k], 1.0f, 1e-6) << k;
        ASSERT_NEAR(x[2 * k + 1], 0.0f, 1e-6) << k;
    }
}

}  // namespace
