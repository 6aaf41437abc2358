/*
 * Runs the luma and chroma predictors on small synthetic planes whose results can be worked out by
 * hand from the H.264 filters. The luma index is the horizontal quarter step plus four times the
 * vertical one, while chroma takes eighth steps. Predictions have rows of 16 bytes, which U and V
 * share side by side, and the last tests check which bytes stay untouched.
 */
#include "plugins/simulcast/codec/common/com_interpolation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Plane {
    static constexpr int kStride = 64;
    std::vector<uint8_t> s = std::vector<uint8_t>(kStride * kStride, 0);
    // Nothing checks the bounds: a luma block must leave room for the six-tap filter, two samples
    // before it and three after.
    uint8_t *at(int x, int y) { return s.data() + y * kStride + x; }
};

} // namespace

TEST(Interpolation, FlatReferenceGivesItsValueEverywhere)
{
    Plane p;
    std::fill(p.s.begin(), p.s.end(), 77);
    for (unsigned idx = 0; idx < 16; ++idx) {
        uint8_t pred[256];
        vek_h264_save_best_16x16(Plane::kStride, idx, p.at(16, 16), pred);
        for (uint8_t v : pred)
            ASSERT_EQ(77, v) << idx;
    }
    for (int xf = 0; xf < 8; ++xf)
        for (int yf = 0; yf < 8; ++yf) {
            uint8_t pred[128];
            vek_h264_save_best_chroma_8x8(xf, yf, Plane::kStride, p.at(8, 8), p.at(8, 8), pred);
            for (uint8_t v : pred)
                ASSERT_EQ(77, v);
        }
}

TEST(Interpolation, HalfSamplesNextToABrightColumn)
{
    Plane p;
    for (int y = 0; y < Plane::kStride; ++y)
        *p.at(30, y) = 255;
    uint8_t pred[256];
    // b at x = 24..31 (relative to block start 24): taps meet column 30 from x = 27 to 32.
    vek_h264_save_best_16x16(Plane::kStride, 2, p.at(24, 8), pred);
    // The taps are 1, -5, 20, 20, -5, 1: weight 20 gives (20 * 255 + 16) >> 5 = 159, weight 1
    // gives 8, and -5 clips to 0.
    EXPECT_EQ((std::vector<int>{8, 0, 159, 159, 0, 8}),
              (std::vector<int>{pred[3], pred[4], pred[5], pred[6], pred[7], pred[8]}));
}

TEST(Interpolation, CentreSamplesAroundABrightSample)
{
    Plane p;
    *p.at(30, 30) = 255;
    uint8_t pred[256];
    // The weights of both directions multiply, so next to the sample (20 * 20 * 255 + 512) >> 10 =
    // 100.
    vek_h264_save_best_16x16(Plane::kStride, 10, p.at(24, 24), pred);
    // j at (29, 29), (30, 29), (29, 30), (30, 30) surround the sample.
    EXPECT_EQ(100, pred[5 * 16 + 5]);
    EXPECT_EQ(100, pred[5 * 16 + 6]);
    EXPECT_EQ(100, pred[6 * 16 + 5]);
    EXPECT_EQ(100, pred[6 * 16 + 6]);
    // Weights -5 and 20 give a negative sum, clipped to 0; diagonally, -5 * -5 = 25 gives (6375 +
    // 512) >> 10 = 6.
    EXPECT_EQ(0, pred[5 * 16 + 7]);
    EXPECT_EQ(6, pred[7 * 16 + 7]);
}

TEST(Interpolation, QuarterAverageTakesTheLargerOnTies)
{
    Plane p;
    std::fill(p.s.begin(), p.s.end(), 10);
    for (int y = 0; y < Plane::kStride; ++y)
        for (int x = 0; x < Plane::kStride; ++x)
            *p.at(x, y) = (uint8_t)(x >= 33 ? 12 : 10);
    uint8_t pred[256];
    // Here b = (16 * 10 + 16 * 12 + 16) >> 5 = 11, and the average (10 + 11 + 1) >> 1 stays 11
    // where rounding down would give 10.
    vek_h264_save_best_16x16(Plane::kStride, 1, p.at(20, 20), pred);
    // At x = 32: G = 10, b = 11 ((10*3 + ... ) half way) -> a = 11.
    EXPECT_EQ(11, pred[12]);
}

TEST(Interpolation, ChromaFractions)
{
    Plane p;
    *p.at(9, 8) = 255;  // B of the sample at (8, 8)
    uint8_t pred[128] = {};
    // B weighs 4 * (8 - 4) = 16, so (16 * 255 + 32) >> 6 = 64; at 7, 7 its weight is 7 * 1, which
    // gives 28.
    vek_h264_save_best_chroma_8x8(4, 4, Plane::kStride, p.at(8, 8), p.at(8, 8), pred);
    EXPECT_EQ(64, pred[0]);
    vek_h264_save_best_chroma_8x8(7, 7, Plane::kStride, p.at(8, 8), p.at(8, 8), pred);
    EXPECT_EQ(28, pred[0]);
}

TEST(Interpolation, IndexSixteenWritesNothing)
{
    Plane p;
    uint8_t pred[256];
    // The plane is all zero, so any prediction written would show up among the nines.
    std::fill(pred, pred + 256, 9);
    vek_h264_save_best_16x16(Plane::kStride, 16, p.at(16, 16), pred);
    for (uint8_t v : pred)
        ASSERT_EQ(9, v);
}

TEST(Interpolation, SecondPartitionLeavesFirstUntouched)
{
    Plane p;
    std::fill(p.s.begin(), p.s.end(), 50);
    uint8_t pred[256];
    std::fill(pred, pred + 256, 1);
    // Offset 128 is row 8 of the prediction, where the lower partition starts.
    vek_h264_save_best_16x8(Plane::kStride, 5, p.at(16, 16), pred + 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(1, pred[i]);
    for (int i = 128; i < 256; ++i)
        ASSERT_EQ(50, pred[i]);
    uint8_t c[128];
    std::fill(c, c + 128, 1);
    // Offset 4 is the right half of U, and V lies 8 bytes further on, so columns 4 to 7 and 12 to
    // 15 change.
    vek_h264_save_best_chroma_4x8(3, 5, Plane::kStride, p.at(8, 8), p.at(8, 8), c + 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(((x >= 4 && x < 8) || (x >= 12)) ? 50 : 1, c[y * 16 + x]) << x << "," << y;
}
