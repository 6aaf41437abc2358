#include "plugins/simulcast/codec/encode/enc_control.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugins/simulcast/codec/encode/enc_gop.h"

namespace {

struct ControlDeleter {
    void operator()(vek_h264_control *c) const { vek_h264_control_delete(c); }
};
using ControlPtr = std::unique_ptr<vek_h264_control, ControlDeleter>;

ControlPtr cif_control(int levels = 1)
{
    ControlPtr c(vek_h264_control_create(levels, 396));
    const int kbps = (int)((float)((float)352 * 30.0f * (float)288) * 4.003906e-05f);
    vek_h264_control_init(c.get(), 1, 30, kbps, 43, 23, 43, 396);
    return c;
}

} // namespace

TEST(RateControl, CifInitialState)
{
    auto c = cif_control();
    EXPECT_EQ(121, c->rate->kbps);
    EXPECT_EQ(4033, c->rate->target_bits);
    EXPECT_EQ(10u, c->rate->mb_bits[0]);
    EXPECT_EQ(43, c->rate->mb_qp[0]);
}

TEST(RateControl, FirstMacroblockOfFirstPicture)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    EXPECT_EQ(25600, c->rate->target_bits);
    EXPECT_EQ((uint64_t)(int64_t)(25600.0f * 65535.0f / 4033.001f), c->rate->budget_ratio);
    EXPECT_EQ(27, vek_h264_control_mb(c.get(), 30, 0, 0));
}

TEST(RateControl, ZeroRateAndFpsCountAsOne)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 0, 0, 23, 43, 0, 0);
    EXPECT_EQ(1000, c->rate->target_bits);
}

TEST(RateControl, ForcedQpAddsLevelOffsetAndStopsAt51)
{
    const struct {
        int qp, level, expect;
    } cases[] = {{30, 0, 30}, {30, 1, 33}, {30, 2, 34}, {30, 3, 35}, {30, 7, 39}, {30, 9, 39}, {50, 3, 51}, {51, 7, 51}};
    for (const auto &t : cases) {
        auto c = cif_control(3);
        vek_h264_control_start_frame(c.get(), t.level, t.qp, 30, 768, 23, 43, 0, 0);
        EXPECT_EQ(t.expect, vek_h264_control_mb(c.get(), 30, 0, 0)) << t.qp << " level " << t.level;
    }
}

TEST(RateControl, OvershootSetsPicturesToDrop)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    c->rate->frame_bits = 100000;
    vek_h264_control_end_frame(c.get(), 0);
    EXPECT_EQ(3, c->skip_count);
    c->rate->frame_bits = 28160;
    vek_h264_control_end_frame(c.get(), 0);
    EXPECT_EQ(0, c->skip_count);
}

TEST(RateControl, DropsOnlyWhenAllowed)
{
    auto c = cif_control();
    c->skip_count = 2;
    uint8_t skip = 0, intra = 0;
    vek_h264_control_frame_type(c.get(), 0, 0, 0, 1, -1, &skip, &intra);
    EXPECT_EQ(0, skip);
    vek_h264_control_frame_type(c.get(), 1, 0, 0, 1, -1, &skip, &intra);
    EXPECT_EQ(1, skip);
    EXPECT_EQ(1, c->skip_count);
}

TEST(RateControl, QpRangeBoundsTheChoice)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    c->rate->window_complexity = 0;
    c->rate->mb_bits[1] = 0;
    EXPECT_EQ(23, vek_h264_rate_control_mb(c->rate, 30, 0, 1));
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    c->rate->window_complexity = 0xF0000000u;
    c->rate->buffer = 0;
    EXPECT_EQ(43, vek_h264_rate_control_mb(c->rate, 30, 0, 2));
}

TEST(Gop, LevelSequences)
{
    const struct {
        int L, G;
        std::vector<int> levels;
    } cases[] = {
        {1, 5, {0, 0, 0, 0}},
        {2, 2, {0, 1, 0, 1}},
        {2, 4, {0, 1, 1, 1, 0, 1, 1, 1}},
        {3, 4, {0, 2, 1, 2, 0, 2, 1, 2}},
        {3, 8, {0, 2, 1, 2, 1, 2, 1, 2, 0}},
        {3, 2, {0, 2, 0, 2}},
        {4, 8, {0, 3, 2, 3, 1, 3, 2, 3, 0}},
    };
    for (const auto &c : cases) {
        vek_h264_gop g{};
        vek_h264_reset_gop(&g, c.G, c.L);
        std::vector<int> got{0};
        while (got.size() < c.levels.size())
            got.push_back(vek_h264_update_gop(&g));
        EXPECT_EQ(c.levels, got) << "L=" << c.L << " G=" << c.G;
    }
}

TEST(Gop, ActiveTemporalLevelsSwitchOffUpperLevels)
{
    auto c = cif_control(3);
    uint8_t skip = 0, intra = 0;
    vek_h264_control_frame_type(c.get(), 0, 1, 0, 4, 1, &skip, &intra);
    EXPECT_EQ(0, skip);
    int coded = 0;
    for (int i = 0; i < 7; ++i) {
        vek_h264_control_frame_type(c.get(), 0, 0, 0, 4, 1, &skip, &intra);
        coded += !skip;
    }
    EXPECT_EQ(1, coded);  // only the next level-0 picture
}

TEST(Gop, HierarchicalRuleUsesNewestPictureOfLowerLevel)
{
    vek_h264_ref_meta m[3]{};
    m[0].age = 0;
    m[0].temporal_level = 2;
    m[1].age = 1;
    m[1].temporal_level = 1;
    m[2].age = 2;
    m[2].temporal_level = 0;
    vek_h264_ref_meta *list[3] = {&m[0], &m[1], &m[2]};
    vek_h264_ref_choice out{};
    ASSERT_TRUE(vek_h264_hierarchical_reference_control(list, 3, 1, 3, &out));
    EXPECT_EQ(1, out.ref_index);
    EXPECT_EQ(1, out.lt_index_out);
    ASSERT_TRUE(vek_h264_hierarchical_reference_control(list, 3, 2, 3, &out));
    EXPECT_EQ(0, out.ref_index);
    EXPECT_EQ(-1, out.lt_index_out);
}

TEST(Gop, SuperPFailsWithoutAcknowledgedPicture)
{
    vek_h264_ref_meta m{};
    m.lt_index = 0;
    vek_h264_ref_meta *list[1] = {&m};
    int32_t status[16] = {};
    vek_h264_flux_feedback fb{1, 0, 0, status, nullptr, 0};
    vek_h264_ref_choice out{};
    EXPECT_FALSE(vek_h264_flux_super_p_control(list, 1, 3, &out, &fb));
    status[0] = 1;
    EXPECT_TRUE(vek_h264_flux_super_p_control(list, 1, 3, &out, &fb));
    EXPECT_EQ(0, out.ref_index);
    EXPECT_EQ(1, out.lt_index_out);
}
