// Edge-parameter records of the deblocking driver: boundary strengths of H.264 clause
// 8.7.2.1 packed into masks, averaged luma QPs, chroma QPs of Table 8-15, offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#include "plugins/simulcast/tests/deblock_picture.h"

namespace {

// A picture's records, inter P_L0_16x16 with zero motion, no coefficients and QP 30
// unless a test changes them; availability bits follow the position.
struct Records {
    // Must stay ahead of the vectors: members are initialised in declaration order, and the sizes
    // of mbs and mvs are computed from w and h.
    int w, h;
    std::vector<vek_h264_mbinfo> mbs;
    // Sixteen vectors per macroblock; block k of macroblock m is at 16 * m + k, with k counting
    // along rows of four.
    std::vector<vek_h264_mv> mvs;

    Records(int width_mbs, int height_mbs)
        : w(width_mbs), h(height_mbs), mbs(size_t(w) * h), mvs(16 * size_t(w) * h, {0, 0, 0})
    {
        for (int m = 0; m < w * h; ++m) {
            mbs[m].qp = 30;
            mbs[m].flags = (m % w > 0 ? VEK_H264_MBINFO_LEFT : 0) |
                           (m / w > 0 ? VEK_H264_MBINFO_TOP : 0);
        }
    }
    // ORs the flag in so that the availability bits survive, and sets all 16 vectors to mv_null,
    // leaving no motion to compare.
    void intra(int m)
    {
        mbs[m].flags |= VEK_H264_MBINFO_INTRA;
        mbs[m].mode = 5;
        for (int k = 0; k < 16; ++k)
            mvs[16 * m + k] = mv_null;
    }
    // Takes x before y, while the stored vector has mvy first.
    void motion(int m, int16_t mvx, int16_t mvy, int32_t ref = 0)
    {
        for (int k = 0; k < 16; ++k)
            mvs[16 * m + k] = {mvy, mvx, ref};
    }
    std::vector<vek_h264_edge_params> build() const
    {
        std::vector<vek_h264_edge_params> p(mbs.size());
        // The builder takes height before width, the reverse of the filter kernels; swapped values
        // would go unnoticed on square pictures.
        vek_h264_build_edge_params(p.data(), mbs.data(), mvs.data(), h, w);
        return p;
    }
};

// Bit 4 * row + edge: 0x1111 is the left edge, 0x4444 the edge at x = 8.
uint16_t vertical_half(const vek_h264_edge_params &p)
{
    return static_cast<uint16_t>(p.filter_mask & 0xFFFF);
}
// Bit 4 * edge + column: 0x000F is the top edge, 0x0F00 the edge at y = 8.
uint16_t horizontal_half(const vek_h264_edge_params &p)
{
    return static_cast<uint16_t>(p.filter_mask >> 16);
}

TEST(DeblockParams, SingleIntraMacroblockFiltersOnlyInnerEdges)
{
    Records r(1, 1);
    r.intra(0);
    const auto p = r.build();
    // 0xEEEE lacks bit 0 of each row, the left edge, and 0xFFF0 lacks the four bits of the top
    // edge.
    EXPECT_EQ(0xEEEE, vertical_half(p[0]));
    EXPECT_EQ(0xFFF0, horizontal_half(p[0]));
    EXPECT_EQ(0xEEEE, p[0].intra_vert);
    EXPECT_EQ(0xFFF0, p[0].intra_horz);
    EXPECT_EQ(0, p[0].coef_vert);
    EXPECT_EQ(0, p[0].coef_horz);
}

TEST(DeblockParams, IntraMacroblockInFirstColumnKeepsItsTopEdge)
{
    // One column, two rows: macroblock 1 lies below macroblock 0 and has no left neighbour. The
    // one above is inter, so the strong top edge comes from the current macroblock.
    Records r(1, 2);
    r.intra(1);
    const auto p = r.build();
    EXPECT_EQ(0xEEEE, vertical_half(p[1]));
    EXPECT_EQ(0xFFFF, horizontal_half(p[1]));
    EXPECT_EQ(0xEEEE, p[1].intra_vert);
    EXPECT_EQ(0xFFFF, p[1].intra_horz);
}

TEST(DeblockParams, IntraMacroblockInsideThePictureFiltersAll32Segments)
{
    Records r(3, 3);
    r.intra(4);
    EXPECT_EQ(0xFFFFFFFFu, r.build()[4].filter_mask);
}

TEST(DeblockParams, SkipBetweenSkippedNeighboursNeedsNoFiltering)
{
    Records r(2, 2);
    r.mbs[3].deblock_type = 3;
    r.mbs[3].coded_blocks = 0xFFFF; // would filter if the shortcut were not taken
    // Macroblock 1 lies above macroblock 3, so deblock_type 3 overrides an intra neighbour as well
    // as the coefficients.
    r.intra(1);
    EXPECT_EQ(0u, r.build()[3].filter_mask);
}

// Two inter macroblocks side by side with one vector each, no coefficients.
struct MotionCase {
    const char *what;
    int16_t left_x, left_y, x, y;
    int32_t left_ref, ref;
    uint16_t expected_vertical;
};

// Each component is compared on its own, and a difference of 4 or more in either one is enough.
// Only the left edge can be marked, because all 16 vectors within a macroblock are equal.
TEST(DeblockParams, MotionDifferenceOfFourQuarterSamplesOrOtherReferenceGivesBs1)
{
    const MotionCase cases[] = {
        {"equal vectors", 5, -7, 5, -7, 0, 0, 0},
        {"difference of 3 in both components", 0, 0, 3, -3, 0, 0, 0},
        {"horizontal difference of 4", 0, 0, 4, 0, 0, 0, 0x1111},
        {"vertical difference of -4", 0, 0, 0, -4, 0, 0, 0x1111},
        {"equal vectors, different references", 2, 2, 2, 2, 0, 1, 0x1111},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Records r(2, 1);
        r.motion(0, c.left_x, c.left_y, c.left_ref);
        r.motion(1, c.x, c.y, c.ref);
        const auto p = r.build();
        EXPECT_EQ(c.expected_vertical, vertical_half(p[1]));
        EXPECT_EQ(0, horizontal_half(p[1])); // top edge is the picture edge
        EXPECT_EQ(0, p[1].coef_vert);
        EXPECT_EQ(0, p[1].intra_vert);
    }
}

TEST(DeblockParams, SixteenBySixteenMotionIsComparedOncePerMacroblockEdge)
{
    Records r(2, 2);
    // mvy 8 against 0 marks the whole top edge. Macroblock 2 on the left has zero motion like
    // macroblock 3, so that edge stays clear.
    r.motion(1, 0, 8); // top neighbour of macroblock 3
    r.mbs[3].mode = -1;
    const auto p = r.build();
    EXPECT_EQ(0x000F, horizontal_half(p[3]));
    EXPECT_EQ(0, vertical_half(p[3]));
}

TEST(DeblockParams, PartitionMotionIsComparedPerEightByEightHalf)
{
    Records r(1, 1);
    r.mbs[0].mode = 2; // 8x16: columns 2-3 move differently
    // The right half differs by 4 in mvx, which marks edge 2 in all four rows: 0x4444.
    for (int k : {2, 3, 6, 7, 10, 11, 14, 15})
        r.mvs[k] = {0, 4, 0};
    EXPECT_EQ(0x4444, vertical_half(r.build()[0]));

    Records s(1, 1);
    s.mbs[0].mode = 1; // 16x8: bottom half moves differently
    for (int k = 8; k < 16; ++k)
        s.mvs[k] = {-4, 0, 0};
    EXPECT_EQ(0x0F00, horizontal_half(s.build()[0]));
}

TEST(DeblockParams, QuadrantComparisonOfBlocksOneAndTwoCoversUpperRowsOnly)
{
    Records r(1, 1);
    r.mbs[0].mode = 2;
    // A real 8x16 partition has one vector for its full height. Splitting it shows that the upper
    // and lower halves of edge 2 are compared separately: bits 2 and 6 are rows 0 and 1.
    r.mvs[2] = r.mvs[3] = r.mvs[6] = r.mvs[7] = {0, 9, 0}; // only the upper right quadrant
    EXPECT_EQ(0x0044, vertical_half(r.build()[0]));
}

TEST(DeblockParams, PerBlockMotionWhenAModeHasSmallerPartitions)
{
    Records r(1, 1);
    r.mbs[0].mode = 3;
    // Block 5 is row 1, column 1. Its left and right sides are vertical bits 5 and 6, its top and
    // bottom horizontal bits 5 and 9.
    r.mvs[5] = {0, 4, 0};
    const auto p = r.build();
    EXPECT_EQ((1u << 5) | (1u << 6), vertical_half(p[0]));
    EXPECT_EQ((1u << 5) | (1u << 9), horizontal_half(p[0]));
}

TEST(DeblockParams, CoefficientsOfLeftBlockThreeMarkOnlySegmentZero)
{
    Records r(2, 1);
    // Block 3 is the right end of the top row, so it touches only the first segment of the
    // neighbour's left edge.
    r.mbs[0].coded_blocks = 1u << 3;
    const auto p = r.build();
    EXPECT_EQ(0x0001, p[1].coef_vert);
    EXPECT_EQ(0x0001, vertical_half(p[1]));
    EXPECT_EQ(0, p[1].intra_vert);
}

TEST(DeblockParams, CoefficientsMarkBothEdgesOfTheirBlock)
{
    Records r(1, 2);
    // Block 13 is row 3, column 1, and touches bit 1 of the lower macroblock's top edge. Block 5
    // adds bits 5 and 9 for its own top and bottom.
    r.mbs[0].coded_blocks = 1u << 13; // bottom row of the top macroblock
    r.mbs[1].coded_blocks = 1u << 5;
    const auto p = r.build();
    EXPECT_EQ((1u << 5) | (1u << 6), p[1].coef_vert);
    EXPECT_EQ((1u << 1) | (1u << 5) | (1u << 9), p[1].coef_horz);
    EXPECT_EQ(p[1].coef_horz, horizontal_half(p[1]));
}

TEST(DeblockParams, IntraLeftNeighbourGivesBs4OverCoefficients)
{
    Records r(2, 1);
    r.intra(0);
    // Block 0 touches left-edge bit 0 and inner bit 1. The intra edge claims bit 0, so only 0x0002
    // is left in coef_vert.
    r.mbs[1].coded_blocks = 1;
    const auto p = r.build();
    EXPECT_EQ(0x1111, vertical_half(p[1]) & 0x1111);
    EXPECT_EQ(0x1111, p[1].intra_vert);
    EXPECT_EQ(0, p[1].coef_vert & 0x1111);
    EXPECT_EQ(0x0002, p[1].coef_vert);
}

TEST(DeblockParams, IntraTopNeighbourGivesBs4OnTheTopEdge)
{
    Records r(1, 2);
    r.intra(0);
    // Block 0 again: its top segment belongs to the intra edge, and only its lower side, bit 4,
    // stays a coefficient edge.
    r.mbs[1].coded_blocks = 1;
    const auto p = r.build();
    EXPECT_EQ(0x000F, p[1].intra_horz);
    EXPECT_EQ(0x000F | 0x0010, horizontal_half(p[1]));
    EXPECT_EQ(0x0010, p[1].coef_horz);
}

TEST(DeblockParams, PictureEdgesAreNeverMarked)
{
    Records r(1, 1);
    r.mbs[0].coded_blocks = 0xFFFF;
    // Coefficients, a large vector and another reference all argue for filtering; the absent
    // availability bits must still win.
    r.mvs[0] = {40, 40, 3};
    const auto p = r.build();
    EXPECT_EQ(0, vertical_half(p[0]) & 0x1111);
    EXPECT_EQ(0, horizontal_half(p[0]) & 0x000F);
}

TEST(DeblockParams, QpAveragesRoundUpAndChromaFollowsTable815)
{
    Records r(2, 2);
    r.mbs[0].qp = 31;
    r.mbs[1].qp = 30;
    r.mbs[2].qp = 51;
    r.mbs[3].qp = 51;
    const auto p = r.build();
    EXPECT_EQ(31, p[1].qp_left); // (30 + 31 + 1) >> 1
    EXPECT_EQ(51, p[3].qp_left);
    EXPECT_EQ(41, p[3].qp_top); // (51 + 30 + 1) >> 1
    EXPECT_EQ(39, p[3].qpc);
    // Each QP is mapped to chroma before averaging: 51 gives 39 and 30 gives 29. Mapping the luma
    // average 41 instead would give 36.
    EXPECT_EQ(34, p[3].qpc_top); // (39 + 29 + 1) >> 1
}

TEST(DeblockParams, ChromaQpOfEveryLumaQp)
{
    // Table 8-15 with chroma_qp_index_offset 0.
    const int expected[52] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                              26, 27, 28, 29, 29, 30, 31, 32, 32, 33, 34, 34, 35,
                              35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39};
    for (int qp = 0; qp < 52; ++qp) {
        Records r(1, 1);
        r.mbs[0].qp = static_cast<uint8_t>(qp);
        r.intra(0);
        EXPECT_EQ(expected[qp], r.build()[0].qpc) << "qp " << qp;
    }
}

TEST(DeblockParams, OffsetsAreCopiedFromTheMacroblock)
{
    Records r(1, 1);
    r.intra(0);
    // Different values, one of them negative, reveal swapped fields and a lost sign.
    r.mbs[0].filter_offset_a = -6;
    r.mbs[0].filter_offset_b = 12;
    const auto p = r.build();
    EXPECT_EQ(-6, p[0].alpha_offset);
    EXPECT_EQ(12, p[0].beta_offset);
}

TEST(DeblockParams, SlicesDoNotStopFiltering)
{
    // Availability bits follow the position only, whichever slice the neighbour is in.
    Records r(2, 1);
    // Blocks 3, 7, 11 and 15 form the right column, so each marks one segment of the neighbour's
    // left edge.
    r.mbs[0].coded_blocks = 0x8888;
    EXPECT_EQ(0x1111, vertical_half(r.build()[1]));
}

TEST(DeblockParams, PictureWithoutMacroblocksIsLeftAlone)
{
    // Real planes behind the frame, borders included, so that any write would show.
    std::mt19937 rng(11);
    deblock_picture pic(1, 1);
    pic.randomize(rng);
    const deblock_picture before(pic);
    // With no macroblocks the null arrays must not be read, and even the border refresh has to
    // stay out, since it would overwrite the random borders.
    vek_h264_deblock_frame(&pic.view, nullptr, nullptr, 0, 0, VEK_H264_RES_OTHER);
    EXPECT_EQ(0, std::memcmp(before.bytes(), pic.bytes(), pic.total_bytes()));
    if (__builtin_cpu_supports("ssse3")) {
        vek_h264_deblock_frame_ssse3(&pic.view, nullptr, nullptr, 0, 0, VEK_H264_RES_OTHER);
        EXPECT_EQ(0, std::memcmp(before.bytes(), pic.bytes(), pic.total_bytes()));
    }
}

TEST(DeblockParams, BothBuildsBuildTheSameRecords)
{
    if (!__builtin_cpu_supports("ssse3"))
        GTEST_SKIP() << "processor without SSSE3: the SSSE3 build cannot run here";
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const int w = 1 + int(rng() % 12), h = 1 + int(rng() % 9);
        Records r(w, h);
        for (int m = 0; m < w * h; ++m) {
            // Kinds 0 and 1 get mode -1 with deblock_type 3 and 1, kinds 2 to 4 a random mode
            // 0..3, and kind 5 is intra.
            const int kind = int(rng() % 6);
            r.mbs[m].qp = static_cast<uint8_t>(rng() % 52);
            r.mbs[m].filter_offset_a = static_cast<int8_t>(int(rng() % 25) - 12);
            r.mbs[m].filter_offset_b = static_cast<int8_t>(int(rng() % 25) - 12);
            r.mbs[m].deblock_type = kind == 0 ? 3 : kind == 1 ? 1 : 0;
            if (kind == 5) {
                r.intra(m);
                // Skips the random mode and motion below, which would overwrite what intra() has
                // just set.
                continue;
            }
            r.mbs[m].mode = kind <= 1 ? -1 : int(rng() % 4);
            r.mbs[m].coded_blocks = static_cast<uint16_t>(rng() & rng());
            for (int k = 0; k < 16; ++k)
                r.mvs[16 * m + k] = {static_cast<int16_t>(int(rng() % 13) - 6),
                                     static_cast<int16_t>(int(rng() % 13) - 6),
                                     int32_t(rng() % 2)};
        }
        std::vector<vek_h264_edge_params> a(w * h), b(w * h);
        // Both arrays start from the same pattern, so bytes that neither build writes compare
        // equal, while a field written by only one of them shows up.
        std::memset(a.data(), 0xA5, a.size() * sizeof(a[0]));
        std::memset(b.data(), 0xA5, b.size() * sizeof(b[0]));
        vek_h264_build_edge_params(a.data(), r.mbs.data(), r.mvs.data(), h, w);
        vek_h264_build_edge_params_ssse3(b.data(), r.mbs.data(), r.mvs.data(), h, w);
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])));
    }
}

} // namespace
