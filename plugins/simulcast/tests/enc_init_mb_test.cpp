#include "plugins/simulcast/codec/encode/enc_init_mb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

struct Blocks {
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
