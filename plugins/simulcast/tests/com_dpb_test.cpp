/*
 * Drives the encoder's picture buffer through reference list building, frame number wrap, marking
 * and ageing. The list tests write picture fields by hand and build a list from them; the others
 * prepare the current picture's metadata and run the encoder update on it. Library messages
 * collect in the fixture, so a test can demand one or none.
 */
#include "plugins/simulcast/codec/common/com_dpb.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugins/simulcast/codec/encode/enc_dpb.h"

namespace {

struct Dpb {
    std::vector<uint8_t> memory;
    vek_h264_dpb dpb{};
    vek_h264_ref_meta metas[VEK_H264_DPB_SLOTS]{};
    std::vector<std::string> errors;
    // The handler keeps a pointer to this object, so a copied fixture would still report into the
    // old one.
    vek_h264_error_handler eh{0, &Dpb::on_error, this};

    explicit Dpb(int refs)
    {
        // One 16x16 picture with a 32-sample border on each side takes 80 * 80 * 3 / 2 = 9600
        // bytes; the extra slot is for the picture being coded.
        memory.assign((size_t)(16 + 64) * (16 + 64) * 3 / 2 * (refs + 1), 0);
        dpb.frame_memory = memory.data();
        dpb.mem_width16 = 16;
        dpb.mem_height16 = 16;
        vek_h264_enc_dpb_init(&dpb, metas, refs, 16, 16, 0, &eh);
    }
    static void on_error(void *u, int32_t sev, const char *, int32_t, const char *msg)
    {
        static_cast<Dpb *>(u)->errors.push_back(std::to_string(sev) + " " + msg);
    }
};

} // namespace

TEST(Dpb, InitialListOrdersShortThenLongTerm)
{
    Dpb d(5);
    const int pic_nums[5] = {5, 7, 6, 1, 0};
    const bool lt[5] = {false, false, false, true, true};
    for (int i = 0; i < 5; ++i) {
        d.dpb.pictures[i].is_reference = 1;
        d.dpb.pictures[i].is_long_term = lt[i];
        d.dpb.pictures[i].pic_num = pic_nums[i];
    }
    d.dpb.num_in_use = 5;
    vek_h264_framebuf *pics[16];
    vek_h264_ref_meta *metas[16];
    ASSERT_EQ(5, vek_h264_dpb_set_ref_list(&d.dpb, 0, nullptr, 8, pics, metas));
    std::vector<int> order;
    // Long-term entries become -100 - pic_num, so 0 and 1 turn into -100 and -101 and cannot pass
    // for short-term ones.
    for (int i = 0; i < 5; ++i)
        order.push_back(d.dpb.ref_list[i]->pic_num * (d.dpb.ref_list[i]->is_long_term ? -1 : 1) -
                        (d.dpb.ref_list[i]->is_long_term ? 100 : 0));
    EXPECT_EQ((std::vector<int>{7, 6, 5, -100, -101}), order);
}

TEST(Dpb, ReorderingCommandAcrossFrameNumWrap)
{
    Dpb d(2);
    d.dpb.pictures[0].is_reference = 1;
    d.dpb.pictures[0].pic_num = 32767;
    d.dpb.pictures[1].is_reference = 1;
    d.dpb.pictures[1].pic_num = 0;
    d.dpb.num_in_use = 2;
    d.dpb.current = 2;
    // With the current number at 1, 32767 must date from before the wrap: 32767 - 32768 = -1.
    vek_h264_dpb_update_picnums(&d.dpb, 1);
    EXPECT_EQ(-1, d.dpb.pictures[0].pic_num);
    vek_h264_framebuf *pics[16];
    ASSERT_EQ(2, vek_h264_dpb_set_ref_list(&d.dpb, 0, nullptr, 2, pics, nullptr));
    vek_h264_rplr r[2];
    vek_h264_generate_rplr(&d.dpb, 1, 1, r);
    // Operation 0 subtracts value + 1, so 1 - (1 + 1) = -1 names the older picture; operation 3
    // ends the list.
    EXPECT_EQ(0, r[0].op);
    EXPECT_EQ(1, r[0].value);
    EXPECT_EQ(3, r[1].op);
}

TEST(Dpb, SlidingWindowKeepsOneReference)
{
    Dpb d(1);
    int fn = 0;
    d.metas[0].is_idr = 1;
    vek_h264_enc_dpb_update(&d.dpb, &fn, 0);
    for (fn = 1; fn < 4; ++fn) {
        int f = fn;
        vek_h264_enc_dpb_curr_ref_meta(&d.dpb)->is_idr = 0;
        // Without marking commands the sliding window applies, and the old reference has to go
        // before the new one fits.
        vek_h264_enc_dpb_curr_ref_meta(&d.dpb)->marking[0].op = 0;
        vek_h264_enc_dpb_update(&d.dpb, &f, 0);
        EXPECT_EQ(1, d.dpb.num_in_use);
    }
    EXPECT_TRUE(d.errors.empty());
}

TEST(Dpb, MissingShortTermPictureInMarkingIsReported)
{
    Dpb d(2);
    int fn = 0;
    d.metas[0].is_idr = 1;
    vek_h264_enc_dpb_update(&d.dpb, &fn, 0);
    vek_h264_ref_meta *m = vek_h264_enc_dpb_curr_ref_meta(&d.dpb);
    m->is_idr = 0;
    m->marking[0] = vek_h264_mmco{3, 5, 0};  // names pic_num 1 - 5 - 1: missing
    // Operation 6 makes the current picture long-term and needs nothing from the failed command.
    m->marking[1] = vek_h264_mmco{6, 1, 0};
    m->marking[2] = vek_h264_mmco{0, 0, 0};
    fn = 1;
    vek_h264_enc_dpb_update(&d.dpb, &fn, 0);
    ASSERT_FALSE(d.errors.empty());
    EXPECT_EQ("0 VEK_H264_DPB_INVALID_SHORT_TERM_PICNUM", d.errors.front());
    EXPECT_EQ(1, d.dpb.num_long_term);  // the following command still applied
}

TEST(Dpb, AgesWrapAt256)
{
    Dpb d(1);
    d.metas[0].age = 255;
    d.metas[1].age = 3;
    int fn = 0;
    d.metas[0].is_idr = 1;
    vek_h264_enc_dpb_update(&d.dpb, &fn, 0);
    EXPECT_EQ(0, d.metas[0].age);  // the picture just coded
    EXPECT_EQ(4, d.metas[1].age);
}
