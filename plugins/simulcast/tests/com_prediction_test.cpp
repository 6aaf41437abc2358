/*
 * Checks motion-vector prediction by filling whole macroblocks of a small vector field, predicting
 * for one partition of macroblock 4 and comparing mvx and mvy. Macroblock 3 supplies the left
 * neighbour, 1 the one above and 2 the one above right. The last four arguments say whether the
 * neighbours left, above, above right and above left may be used. A vek_h264_mv initialiser lists
 * mvy before mvx.
 */
#include "plugins/simulcast/codec/common/com_prediction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture of 3 x 2 macroblocks; tests predict for macroblock 4 (row 1, column 1).
struct Mvs {
    static constexpr int kW = 3;
    std::vector<vek_h264_mv> a = std::vector<vek_h264_mv>(16 * 6, vek_h264_mv{0, 0, 0});
    vek_h264_mv *mb(int m) { return a.data() + 16 * m; }
    void fill(int m, vek_h264_mv v)
    {
        for (int i = 0; i < 16; ++i)
            mb(m)[i] = v;
    }
};

} // namespace

TEST(MvPrediction, NoNeighboursGiveZero)
{
    Mvs m;
    // The left neighbour holds 7, 7 although its flag is 0, so reading it would show in the
    // result.
    m.fill(3, vek_h264_mv{7, 7, 0});
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 0, 16, 16, 0, 0, 0, 0, 0);
    EXPECT_EQ(0, r.mvx);
    EXPECT_EQ(0, r.mvy);
}

TEST(MvPrediction, OnlyLeftNeighbourIsTaken)
{
    Mvs m;
    m.fill(3, vek_h264_mv{-3, 5, 0});
    // Reference 1 does not match the neighbour's 0, yet the vector is taken because it is the only
    // neighbour.
    for (int ref : {0, 1}) {
        const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 0, 16, 16, ref, 1, 0, 0, 0);
        EXPECT_EQ(5, r.mvx);
        EXPECT_EQ(-3, r.mvy);
    }
    m.fill(3, mv_null);
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 0, 16, 16, 0, 1, 0, 0, 0);
    EXPECT_EQ(0, r.mvx);
    EXPECT_EQ(0, r.mvy);
}

TEST(MvPrediction, MedianOfThreeMatches)
{
    Mvs m;
    m.fill(3, vek_h264_mv{1, 10, 0});  // A
    m.fill(1, vek_h264_mv{2, 20, 0});  // B
    m.fill(2, vek_h264_mv{3, 5, 0});   // C
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 0, 16, 16, 0, 1, 1, 1, 1);
    EXPECT_EQ(10, r.mvx);
    EXPECT_EQ(2, r.mvy);
}

TEST(MvPrediction, SingleMatchingReferenceWins)
{
    Mvs m;
    m.fill(3, vek_h264_mv{1, 10, 0});
    m.fill(1, vek_h264_mv{2, 20, 1});
    m.fill(2, vek_h264_mv{3, 5, 1});
    // A median would give mvy 2, so mvy 1 shows that A alone decided.
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 0, 16, 16, 0, 1, 1, 1, 1);
    EXPECT_EQ(10, r.mvx);
    EXPECT_EQ(1, r.mvy);
}

TEST(MvPrediction, LowerSixteenByEightTakesLeft)
{
    Mvs m;
    m.fill(3, vek_h264_mv{4, 8, 0});
    m.fill(4, vek_h264_mv{9, 9, 0});  // upper partition already stored
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 8, 8, 16, 0, 1, 1, 0, 1);
    EXPECT_EQ(8, r.mvx);
    EXPECT_EQ(4, r.mvy);
}

TEST(MvPrediction, RightEightBySixteenUsesAboveWhenAboveRightMissing)
{
    Mvs m;
    m.fill(1, vek_h264_mv{6, 6, 0});
    m.mb(1)[13] = vek_h264_mv{-2, 12, 0};  // D position of block 2
    m.fill(4, vek_h264_mv{0, 0, 1});       // left partition with another reference
    // Block 2, height 16, width 8. A median of (0, 0), (6, 6) and (12, -2) would give 6, 0
    // instead.
    const auto r = vek_h264_predict_motion_vector(m.mb(4), 16 * Mvs::kW, 2, 16, 8, 0, 1, 1, 0, 1);
    // A (ref 1) does not match; B and C (= D, the above block 13) do: the right
    // partition takes C.
    EXPECT_EQ(12, r.mvx);
    EXPECT_EQ(-2, r.mvy);
}
