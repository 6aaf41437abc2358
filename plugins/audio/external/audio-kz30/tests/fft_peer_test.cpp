// The transforms against FFTW on random data: the 768-point real forward and inverse and
// the 384-point complex transform under them.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

using kz30test::randomFloats;

// The forward transform works in place and leaves bins 0 to 383 as real and imaginary pairs. Bin
// 384 does not fit into 768 floats, so it is the return value. Bin 0 has no imaginary part for
// real input, and float 1 is set to exactly zero instead of carrying the Nyquist value.
TEST(FftAgainstFftw, RealForward768MatchesR2c) {
    kz30::fft_init();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<float> x = randomFloats(768, seed);
        std::vector<float> ours = x, scratch(768);
        float nyquist = kz30::realfft_process(ours.data(), scratch.data(), 768);

        std::vector<float> in = x;
        std::vector<fftwf_complex> out(385);
        // FFTW_ESTIMATE plans without touching the arrays, so the input may be filled before the
        // plan is made. FFTW_MEASURE would overwrite it.
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(768, in.data(), out.data(), FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);

        // The transforms are not normalised, so rounding error grows with the size and the limit
        // is scaled by it: 2e-5 * 768 is about 0.015.
        double tolerance = 2e-5 * 768;
        EXPECT_NEAR(ours[0], out[0][0], tolerance);
        EXPECT_EQ(ours[1], 0.0f);
        for (int k = 1; k < 384; ++k) {
            ASSERT_NEAR(ours[2 * k], out[k][0], tolerance) << "bin " << k;
            ASSERT_NEAR(ours[2 * k + 1], out[k][1], tolerance) << "bin " << k;
        }
        EXPECT_NEAR(nyquist, out[384][0], tolerance);
    }
}

// Neither side divides by 768, so the samples can be compared directly.
TEST(FftAgainstFftw, RealInverse768MatchesUnnormalisedC2r) {
    kz30::fft_init();
    for (unsigned seed = 11; seed <= 15; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<float> spectrum = randomFloats(768, seed);
        // A real signal has purely real bins 0 and 384, so the random imaginary part of bin 0 is
        // removed before both inverses see it.
        spectrum[1] = 0.0f;
        // Gives 2.75 to 3.75 over the seeds. The Nyquist bin adds its value with alternating sign
        // to each sample, so ignoring the argument would miss by far more than the tolerance.
        float nyquist = 0.25f * static_cast<float>(seed);
        std::vector<float> ours = spectrum, scratch(768);
        ASSERT_TRUE(kz30::realIfft_process(ours.data(), scratch.data(), nyquist, 768));

        std::vector<fftwf_complex> in(385);
        for (int k = 0; k < 384; ++k) {
            in[k][0] = spectrum[2 * k];
            in[k][1] = k == 0 ? 0.0f : spectrum[2 * k + 1];
        }
        in[384][0] = nyquist;
        in[384][1] = 0.0f;
        std::vector<float> out(768);
        fftwf_plan plan = fftwf_plan_dft_c2r_1d(768, in.data(), out.data(), FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);

        double tolerance = 2e-5 * 768;
        for (int i = 0; i < 768; ++i) {
            ASSERT_NEAR(ours[i], out[i], tolerance) << "sample " << i;
        }
    }
}

// The result must be in natural bin order with the forward sign of the exponent. The input is read
// as 384 complex values, so the 768 floats are pairs here and not real samples.
TEST(FftAgainstFftw, Complex384MatchesForwardDft) {
    kz30::fft_init();
    for (unsigned seed = 21; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<float> x = randomFloats(768, seed);
        std::vector<float> ours = x, scratch(768);
        kz30::gt384(ours.data(), scratch.data());

        std::vector<fftwf_complex> in(384), out(384);
        for (int n = 0; n < 384; ++n) {
            in[n][0] = x[2 * n];
            in[n][1] = x[2 * n + 1];
        }
        fftwf_plan plan = fftwf_plan_dft_1d(384, in.data(), out.data(), FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);

        double tolerance = 2e-5 * 384;
        for (int k = 0; k < 384; ++k) {
            ASSERT_NEAR(ours[2 * k], out[k][0], tolerance) << "bin " << k;
            ASSERT_NEAR(ours[2 * k + 1], out[k][1], tolerance) << "bin " << k;
        }
    }
}

// Here the result goes to a second buffer and the first serves as work space, so the reference is
// built from the untouched x. The limit grows from 6e-5 for size 2 to about 0.06 for size 2048.
TEST(FftAgainstFftw, Radix2TransformsMatchForEverySize) {
    kz30::fft_init();
    for (int n : {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}) {
        SCOPED_TRACE(n);
        std::vector<float> x = randomFloats(2 * n, static_cast<unsigned>(n));
        std::vector<float> work = x, ours(2 * n);
        kz30::complete_fft(n, work.data(), ours.data());

        std::vector<fftwf_complex> in(n), out(n);
        for (int i = 0; i < n; ++i) {
            in[i][0] = x[2 * i];
            in[i][1] = x[2 * i + 1];
        }
        fftwf_plan plan = fftwf_plan_dft_1d(n, in.data(), out.data(), FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        double tolerance = 3e-5 * n;
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(ours[2 * k], out[k][0], tolerance) << "bin " << k;
            ASSERT_NEAR(ours[2 * k + 1], out[k][1], tolerance) << "bin " << k;
        }
    }
}

}  // namespace
