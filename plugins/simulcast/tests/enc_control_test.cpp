/*
 * Exercises the encoder's rate control, its temporal level pattern and its choice of reference
 * pictures against exact expected numbers. The rate tests build a CIF control with cif_control,
 * call start_frame to give a picture its bit budget, then the macroblock call, and end_frame,
 * which turns the result into skip_count. Several write fields of c->rate between those calls to
 * reach a state directly, so they depend on which call reads a field. A picture QP of 52 leaves
 * the choice to the rate layer, while the lower values used here force the QP. The Gop tests pass
 * small structs and lists straight to the GOP and reference functions.
 */
#include "plugins/simulcast/codec/encode/enc_control.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugins/simulcast/codec/encode/enc_gop.h"

namespace {

struct ControlDeleter {
    void operator()(vek_h264_control *c) const { vek_h264_control_delete(c); }
};
using ControlPtr = std::unique_ptr<vek_h264_control, ControlDeleter>;

// Builds a control for 396 macroblocks (22 x 18) at 30 fps. The starting rate follows from the
// picture size: 352 * 288 * 30 * 4.003906e-05 is about 121.8, which the cast cuts to 121 kbps. The
// expected values of several tests rest on this number.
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
    // 121 * 1000 / 30 gives 4033 bits per picture, and spread over 396 macroblocks that is 10
    // whole bits for each slot.
    EXPECT_EQ(4033, c->rate->target_bits);
    EXPECT_EQ(10u, c->rate->mb_bits[0]);
    EXPECT_EQ(43, c->rate->mb_qp[0]);
}

TEST(RateControl, FirstMacroblockOfFirstPicture)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    EXPECT_EQ(25600, c->rate->target_bits);
    // The new target of 768 * 1000 / 30 = 25600 bits is about 6.35 times the initial 4033. The
    // ratio is held as an integer scaled by 65535.
    EXPECT_EQ((uint64_t)(int64_t)(25600.0f * 65535.0f / 4033.001f), c->rate->budget_ratio);
    EXPECT_EQ(27, vek_h264_control_mb(c.get(), 30, 0, 0));
}

TEST(RateControl, ZeroRateAndFpsCountAsOne)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 0, 0, 23, 43, 0, 0);
    // A zero rate and a zero frame rate are both raised to 1, so the target is 1 * 1000 / 1 and no
    // division by zero occurs.
    EXPECT_EQ(1000, c->rate->target_bits);
}

TEST(RateControl, ForcedQpAddsLevelOffsetAndStopsAt51)
{
    // Level 0 keeps the forced QP, level n above it adds n + 2, and the offset stops growing at 9,
    // which level 7 reaches. The sum is then held to 51, the highest H.264 QP: 50 at level 3 would
    // be 55.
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
    // 100000 bits are about 3.9 times the 25600 target and cost three dropped pictures. The second
    // value, 28160, is exactly 1.1 times the target and still costs none; it also shows that
    // end_frame replaces the old count instead of adding to it.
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
    // The second argument permits dropping. With 0 the picture is coded although two drops are
    // due; with 1 it is dropped and the count ends at 1.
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
    // A window without complexity pushes the QP down to the lower bound. Slot 1 is cleared too,
    // because recording a macroblock subtracts the slot's old share from the unsigned window, and
    // taking 10 bits' worth from 0 would wrap to a huge value.
    c->rate->window_complexity = 0;
    c->rate->mb_bits[1] = 0;
    EXPECT_EQ(23, vek_h264_rate_control_mb(c->rate, 30, 0, 1));
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    c->rate->window_complexity = 0xF0000000u;
    c->rate->buffer = 0;
    EXPECT_EQ(43, vek_h264_rate_control_mb(c->rate, 30, 0, 2));
}


TEST(RateControl, SameRateKeepsTargetWhenOnlyQpRangeChanges)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    c->rate->target_bits = 12345; // a value the recomputation would not give
    // Rate and frame rate are unchanged here, so the planted target must survive while the new QP
    // range is still taken over. One kbps more, further down, forces the recomputation and gives
    // 25633.
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 10, 30, 0, 0);
    EXPECT_EQ(12345, c->rate->target_bits);
    EXPECT_EQ(10, c->rate->min_qp);
    EXPECT_EQ(30, c->rate->max_qp);
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 769, 10, 30, 0, 0);
    EXPECT_EQ(769 * 1000 / 30, c->rate->target_bits);
}

TEST(RateControl, BitrateIsSharedByTemporalLevel)
{
    // The expected shares fit x = 1 + (gop - 1) / 7, limited to 3: gop 2 gives 8/7, gop 8 gives 2,
    // and gop 16 would give 3.14. With gop 8 the base picture takes 2 shares and the seven others
    // 6/7 each, together 8, so the total rate is kept. The scaled rate is cut to whole kbps before
    // it becomes bits per picture.
    const struct {
        int levels, gop, level, target;
    } cases[] = {
        {1, 8, 0, 768 * 1000 / 30},           // one level: never scaled
        {3, 1, 1, 768 * 1000 / 30},           // gop size 1: never scaled
        {3, 8, 0, 1536 * 1000 / 30},          // x = 2 for the base layer
        {3, 8, 1, 658 * 1000 / 30},           // (8 - 2) / 7 of the share for the others
        {3, 8, 2, 658 * 1000 / 30},
        {2, 2, 0, (int)(768.0f * (1.0f + 1.0f / 7.0f)) * 1000 / 30},
        {3, 16, 0, 2304 * 1000 / 30},         // x stops at 3
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << t.levels << " gop " << t.gop << " level " << t.level);
        ControlPtr c(vek_h264_control_create(t.levels, 396));
        vek_h264_control_init(c.get(), t.gop, 30, 121, 43, 23, 43, 396);
        vek_h264_control_start_frame(c.get(), t.level, 52, 30, 768, 23, 43, 0, 0);
        EXPECT_EQ(t.target, c->rate->target_bits);
    }
}

TEST(RateControl, ThroughputLimitSetsPicturesToDrop)
{
    auto c = cif_control();
    // 198 skipped at 3168/s plus 198 coded at 1584/s take 0.1875 s: 6 picture times at 32 fps.
    vek_h264_control_start_frame(c.get(), 0, 52, 32, 768, 23, 43, 1584, 3168);
    // 1000 bits lie far below the 24000 bit target, so the overshoot rule asks for nothing and the
    // count comes from coding time alone. One of the six picture times belongs to the picture
    // itself, which leaves five to drop.
    c->rate->frame_bits = 1000;
    vek_h264_control_end_frame(c.get(), 198);
    EXPECT_EQ(5, c->skip_count);
    // Without both limits throughput never drops pictures.
    vek_h264_control_start_frame(c.get(), 0, 52, 32, 768, 23, 43, 0, 3168);
    c->rate->frame_bits = 1000;
    vek_h264_control_end_frame(c.get(), 198);
    EXPECT_EQ(0, c->skip_count);
}

TEST(RateControl, BufferStaysWithinItsBounds)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    const int32_t target = c->rate->target_bits;
    for (uint32_t mb = 0; mb < 396; ++mb)
        vek_h264_control_mb(c.get(), 30, 100000, mb);
    // Overspending on 396 macroblocks fills the buffer only to half a picture target, 12800 bits.
    // Spending nothing drains it to minus one eighth, -3200, so neither extreme can build up
    // without limit.
    EXPECT_EQ(target >> 1, c->rate->buffer);
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    for (uint32_t mb = 0; mb < 396; ++mb)
        vek_h264_control_mb(c.get(), 30, 0, mb);
    EXPECT_EQ(-(target >> 3), c->rate->buffer);
}

TEST(RateControl, ForcedQpPicturesFreezeTheRateLayer)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    vek_h264_control_mb(c.get(), 30, 0, 0);
    vek_h264_control_mb(c.get(), 30, 500, 1);
    c->skip_count = 2;
    const vek_h264_rate_control before = *c->rate;
    const uint32_t slot_bits = c->rate->mb_bits[1];

    // Rate, frame rate and QP range all differ from the previous picture, so a rate layer that
    // still took part would show it in the fields compared below. The forced QP 30 also lies above
    // the given maximum of 20 and must come back unchanged.
    vek_h264_control_start_frame(c.get(), 0, 30, 15, 2000, 10, 20, 0, 0);
    EXPECT_EQ(30, vek_h264_control_mb(c.get(), 30, 9999, 1));
    vek_h264_control_end_frame(c.get(), 0);

    EXPECT_EQ(before.target_bits, c->rate->target_bits);
    EXPECT_EQ(before.kbps, c->rate->kbps);
    EXPECT_EQ(before.min_qp, c->rate->min_qp);
    EXPECT_EQ(before.frame_bits, c->rate->frame_bits);
    EXPECT_EQ(before.budget_ratio, c->rate->budget_ratio);
    EXPECT_EQ(before.buffer, c->rate->buffer);
    EXPECT_EQ(slot_bits, c->rate->mb_bits[1]);
    // Under rate control end_frame would overwrite this count; with a forced QP the pending drops
    // stay.
    EXPECT_EQ(2, c->skip_count);
}

TEST(RateControl, MacroblockRecordsItsPredecessorInItsSlot)
{
    auto c = cif_control();
    vek_h264_control_start_frame(c.get(), 0, 52, 30, 768, 23, 43, 0, 0);
    const uint32_t window = c->rate->window_complexity;
    // QP and bits passed in describe the macroblock coded before this one, yet they are stored in
    // the slot of the current index. The window swaps the slot's old share for the new one: 91200
    // in and 11490 out, a rise of 79710.
    vek_h264_control_mb(c.get(), 35, 200, 7);
    EXPECT_EQ(200u, c->rate->mb_bits[7]);
    EXPECT_EQ(35, c->rate->mb_qp[7]);
    EXPECT_EQ(200u, c->rate->frame_bits);
    EXPECT_EQ(200u * 456u, c->rate->frame_complexity); // scale of QP 35
    EXPECT_EQ(window + 200u * 456u - 10u * 1149u, c->rate->window_complexity); // slot held 10 bits at QP 43
}

TEST(Gop, LevelSequences)
{
    // In these rows a picture takes the lowest level whose spacing divides its position: level 0
    // comes every G pictures, and a level k above it every 2^(L-1-k). For L=3, G=8, picture 4 is
    // even but no multiple of 8, so it gets level 1. With G=2 level 0 takes every even position
    // and level 1 never appears.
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
        // The picture at the reset is level 0 and is not returned by the update, so the list
        // starts with it.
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
    // With three levels and gop size 4 the next levels are 2, 1, 2, 0, 2, 1, 2. One active level
    // leaves only the 0 to be coded, and the others are skipped although the drop permission is 0.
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
    // The newest picture has level 2 and may not serve a level 1 picture, so the search goes on to
    // index 1. A picture of the same level does qualify. The top level result below has -1 because
    // it takes no long-term index.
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
    // Status is looked up by long-term index: 1 means acknowledged, 0 no report and -1 lost.
    // Having a reference in the list is not enough without the acknowledgement.
    EXPECT_FALSE(vek_h264_flux_super_p_control(list, 1, 3, &out, &fb));
    status[0] = 1;
    EXPECT_TRUE(vek_h264_flux_super_p_control(list, 1, 3, &out, &fb));
    EXPECT_EQ(0, out.ref_index);
    EXPECT_EQ(1, out.lt_index_out);
}

namespace {

// Reference list with feedback for the recycling tests. list and fb.status point into the object
// itself, so a copy would still refer to the arrays of its source. There is room for four entries,
// and an lt_index of -1 marks a picture without a long-term index.
struct LtList {
    vek_h264_ref_meta m[4]{};
    vek_h264_ref_meta *list[4]{};
    int32_t status[16] = {};
    vek_h264_flux_feedback fb{0, 1, 0, status, nullptr, 0};
    // entries: (age, lt_index); the last one is the short-term picture.
    LtList(std::initializer_list<std::pair<int, int>> entries)
    {
        int i = 0;
        for (auto e : entries) {
            m[i].age = (uint8_t)e.first;
            m[i].lt_index = e.second;
            list[i] = &m[i];
            ++i;
        }
    }
    int recycle(int n)
    {
        vek_h264_ref_choice out{};
        // A refusal becomes -99, which cannot be confused with -1, the value for no long-term
        // index. n must match the number of entries given to the constructor.
        return vek_h264_flux_decide_refframes(list, n, 4, &out, &fb, 0) ? out.lt_index_out : -99;
    }
};

} // namespace

TEST(Gop, RecyclingHandsOutNewIndicesFirst)
{
    LtList l({{0, -1}, {3, 0}});
    // Four reference frames leave room for the long-term indices 0 to 2. While one of them is
    // unused it is handed out, before any picture is given up.
    EXPECT_EQ(1, l.recycle(2));
    LtList k({{0, -1}, {2, 1}, {5, 0}});
    EXPECT_EQ(2, k.recycle(3));
}

TEST(Gop, RecyclingPrefersLostThenStaleThenOldestAcknowledged)
{
    LtList lost({{0, -1}, {1, 2}, {4, 1}, {9, 0}});
    // Index 1 wins over the older index 0 because a lost picture is of no use to the receiver.
    lost.status[1] = -1;
    EXPECT_EQ(1, lost.recycle(4));

    LtList stale({{0, -1}, {1, 2}, {4, 1}, {120, 0}});
    stale.status[0] = 0;
    stale.status[1] = stale.status[2] = 1;
    EXPECT_EQ(0, stale.recycle(4));

    LtList acked({{0, -1}, {1, 2}, {4, 1}, {9, 0}});
    acked.status[0] = acked.status[1] = acked.status[2] = 1;
    EXPECT_EQ(0, acked.recycle(4));
}

TEST(Gop, ZeroGopSizeWithSeveralLevelsWrapsItsCounters)
{
    vek_h264_gop g{};
    vek_h264_reset_gop(&g, 0, 3);
    EXPECT_EQ(0, g.period[0]);
    EXPECT_EQ(0, g.period[2]);
    EXPECT_EQ(2, vek_h264_update_gop(&g));
    // The counter is a byte that goes down from 0, so it wraps to 255 instead of becoming
    // negative.
    EXPECT_EQ(255, g.counter[0]);
}
