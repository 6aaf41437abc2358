/*
 * Requires the SSE2 split SAD to match the plain form, in total and per 8x8 quadrant, and pins the
 * rate cost of a motion vector difference.
 */
#include "plugins/simulcast/codec/encode/enc_motionsearch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(SplitSad, Sse2FormEqualsPlainFormOnRandomAndExtremeData)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const int stride = 16 + (round % 7) * 5;
        std::vector<uint8_t> ref((size_t)stride * 16 + 1), src(256);
        // The first ten rounds reach a quadrant SAD of 64 * 255 = 16320, which still fits 16 bits.
        for (auto &v : ref)
            v = round < 10 ? (round & 1 ? 255 : 0) : (uint8_t)rng();
        for (auto &v : src)
            v = round < 10 ? (round & 2 ? 0 : 255) : (uint8_t)rng();
        const uint8_t *r = ref.data() + (round & 1);  // unaligned rows too
        uint16_t a[4], b[4];
        const uint32_t ta = vek_h264_split_sad_4x8x8_c(r, stride, src.data(), a);
        const uint32_t tb = vek_h264_split_sad_4x8x8_sse2(r, stride, src.data(), b);
        ASSERT_EQ(ta, tb) << round;
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(a[i], b[i]) << round << " quadrant " << i;
    }
}

TEST(MotionRate, RateTermByVectorDifference)
{
    EXPECT_EQ((2u * 640) >> 6, vek_h264_mv_rate(640, 0, 0));
    EXPECT_EQ((4u * 640) >> 6, vek_h264_mv_rate(640, 1, 0));
    // Signed codes for 5 and -3 take 7 and 5 bits, so 12 * 640 >> 6 gives 120.
    EXPECT_EQ((12u * 640) >> 6, vek_h264_mv_rate(640, 5, -3));
}
