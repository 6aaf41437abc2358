/*
 * Checks two parts of the encoder's skip decision. The EarlySkip tests feed one 16x16 luma and one
 * 16x8 chroma block, with their predictions, to the check and compare its result code, then match
 * the plain form against the SSE2 form. The ModeDecision test encodes a short sequence whose
 * colour moves under still luma and requires the runs with fast flags to stay close to the chroma
 * quality of the run without them.
 */
#include "plugins/simulcast/codec/encode/enc_init_mb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "plugins/simulcast/tests/enc_harness.h"

namespace {

struct Blocks {
    // Chroma holds Cb in columns 0 to 7 and Cr in columns 8 to 15 of one 16-byte pitch. The
    // alignment allows aligned SIMD loads.
    alignas(16) uint8_t src[256], pred[256], src_c[128], pred_c[128];
    Blocks()
    {
        std::memset(src, 100, sizeof(src));
        std::memset(pred, 100, sizeof(pred));
        std::memset(src_c, 100, sizeof(src_c));
        std::memset(pred_c, 100, sizeof(pred_c));
    }
    int test(int qp) { return vek_h264_check_early_skip_sse2(src, src_c, qp, pred, pred_c); }
};

} // namespace

TEST(EarlySkip, IdenticalBlocksPassBoth)
{
    Blocks b;
    EXPECT_EQ(26, b.test(18));
    EXPECT_EQ(26, vek_h264_check_early_skip_ssse3(b.src, b.src_c, 18, b.pred, b.pred_c));
}

TEST(EarlySkip, CheckerboardOfQuadrantsFailsLuma)
{
    Blocks b;
    // The four differences add up to zero, so the plain block sum would miss them; it takes the
    // signed mix of the 2x2 quadrant sums.
    b.src[0] += 6;            // top-left quadrant
    b.src[2] -= 6;            // top-right
    b.src[2 * 16] -= 6;       // bottom-left
    b.src[2 * 16 + 2] += 6;   // bottom-right: (tl + br) - (tr + bl) = 24 > 20
    EXPECT_EQ(16, b.test(18));
}

TEST(EarlySkip, CancellingResidualInsideOneQuadrantPasses)
{
    Blocks b;
    b.src[0] += 15;
    b.src[1] -= 15;
    EXPECT_EQ(26, b.test(18));
}

TEST(EarlySkip, ChromaThreshold)
{
    Blocks b;
    // A luma-style difference of the two halves would be 30 and exceed 20, so the pass depends on
    // the block sum cancelling to 0.
    b.src_c[0] += 15;        // rows 0-1 +15
    b.src_c[3 * 16] -= 15;   // rows 2-3 -15 in the same 4x4 block
    EXPECT_EQ(26, b.test(18));
    Blocks c;
    c.src_c[8] += 21;        // one Cr sample of 21 > T_chroma 20
    EXPECT_EQ(8, c.test(18));
}

TEST(EarlySkip, Sse2FormEqualsPlainFormOnRandomAndExtremeData)
{
    std::mt19937 rng(9);
    alignas(16) uint8_t src[256], pred[256], src_c[128], pred_c[128];
    for (int round = 0; round < 3000; ++round) {
        const int kind = round % 5;
        // Kinds 0 and 1 give luma differences of +255 and -255, kind 2 noise, and kinds 3 and 4
        // residuals of -3 to 3.
        for (int i = 0; i < 256; ++i) {
            // Extremes, small residuals around the thresholds, and noise.
            pred[i] = kind == 0 ? 0 : kind == 1 ? 255 : (uint8_t)(100 + rng() % 16);
            src[i] = kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 ? (uint8_t)rng() : (uint8_t)(pred[i] + rng() % 7 - 3);
        }
        for (int i = 0; i < 128; ++i) {
            pred_c[i] = (uint8_t)(120 + rng() % 8);
            src_c[i] = (uint8_t)(pred_c[i] + rng() % 9 - 4);
        }
        const int qp = (int)(rng() % 52);
        ASSERT_EQ(vek_h264_check_early_skip_c(src, src_c, qp, pred, pred_c),
                  vek_h264_check_early_skip_sse2(src, src_c, qp, pred, pred_c))
            << "round " << round << " qp " << qp;
    }
}

namespace {

// Still, smooth luma under moving, detailed colour: the luma of every macroblock matches its
// skip prediction within the quantisation noise while its chroma does not.
std::vector<uint8_t> colour_over_still_luma(int w, int h, int index)
{
    std::vector<uint8_t> pic((size_t)w * h * 3 / 2);
    uint8_t *Y = pic.data(), *U = Y + w * h, *V = U + w * h / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Y[y * w + x] = (uint8_t)(64 + x / 2 + y / 4);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            U[y * w / 2 + x] = (uint8_t)(128 + 90 * std::sin((x + 3 * index) * 0.45) * std::cos(y * 0.3));
            V[y * w / 2 + x] = (uint8_t)(128 + 90 * std::cos((y + 2 * index) * 0.5 + x * 0.2));
        }
    return pic;
}

double psnr(const uint8_t *a, const uint8_t *b, size_t n)
{
    double se = 0.0;
    for (size_t i = 0; i < n; ++i)
        se += (double)(a[i] - b[i]) * (a[i] - b[i]);
    // Identical planes return 99 because the ratio would divide by zero; a mean squared error of 1
    // gives about 48.1 dB.
    return se == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * (double)n / se);
}

// Mean chroma PSNR of the P pictures of a fixed-QP encode.
double chroma_psnr(int32_t fast_flags)
{
    const int w = 176, h = 144, pictures = 8;
    enc_test::EncoderHarness enc(w, h);
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.qp = 26;
    p.fast_flags = fast_flags;
    double sum = 0.0;
    for (int i = 0; i < pictures; ++i) {
        const auto pic = colour_over_still_luma(w, h, i);
        EXPECT_EQ(1, enc.encode(pic, p));
        std::vector<uint8_t> y, u, v;
        EXPECT_TRUE(enc.reconstruction(y, u, v));
        // Picture 0 has no predecessor to skip from, so the mean covers the other seven.
        if (i > 0)
            sum += (psnr(u.data(), pic.data() + w * h, u.size()) +
                    psnr(v.data(), pic.data() + w * h * 5 / 4, v.size())) / 2;
    }
    return sum / (pictures - 1);
}

} // namespace

TEST(ModeDecision, SkipAfterMotionSearchKeepsChromaDetail)
{
    const double reference = chroma_psnr(0);
    for (int32_t fast_flags : {4, 8, 12}) {
        SCOPED_TRACE(fast_flags);
        // A skip decided on luma alone would repeat stale colour and pull this mean down.
        EXPECT_GT(chroma_psnr(fast_flags), reference - 0.5);
    }
}
