// The encoder's interface: creation limits, refused pictures, drops, callbacks,
// packet budgets and the faults it is built to avoid.
#include "plugins/simulcast/codec/encode/vekh264enc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc.h"
#include "plugins/simulcast/tests/enc_harness.h"
#include "plugins/simulcast/tests/enc_sequence.h"

using namespace enc_test;

namespace {

vek_h264_enc_exec_params exec_defaults()
{
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    return p;
}

// Gives an empty string when nothing was reported, so a table row that expects success can be
// compared in the same way as one that expects an error.
std::string first_error(const EncoderHarness &h)
{
    return h.errors.empty() ? "" : h.errors.front();
}

} // namespace

TEST(EncoderInterface, DefaultsGiveCifEncoder)
{
    vek_h264_enc_create_params p;
    vek_h264_enc_default_create_params(&p);
    EXPECT_EQ(352, p.width);
    EXPECT_EQ(288, p.height);
    EXPECT_EQ(1, p.max_ref_frames);
    EXPECT_EQ(40, p.level);
    EncoderHarness h(p);
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 352, 288, 0), exec_defaults()));
    // The first picture brings its parameter sets along, so at least two units come before its
    // slice data. Type 7 is the sequence parameter set.
    ASSERT_GE(h.nals().size(), 3u);
    EXPECT_EQ(7, h.nals()[0].type());
    // Index 7 follows from the four-byte start code, the NAL header, profile_idc and the
    // constraint flags: 4 + 1 + 1 + 1.
    EXPECT_EQ(0x28, h.nals()[0].bytes[7]);  // level_idc 40
}

TEST(EncoderInterface, CreationLimits)
{
    // The rows sit on both sides of each limit. Odd sizes are invalid arguments, while even sizes
    // beyond 4096x2304 are unsupported resolutions. 4097x9000 breaks both rules and pins the order
    // of the checks: the odd width is reported first.
    const struct {
        int w, h;
        bool ok;
        const char *error;
    } cases[] = {
        {353, 288, false, "1 VEK_H264_INVALID_ARGUMENT"},
        {4096, 2304, true, ""},
        {4096, 2306, false, "1 VEK_H264_UNSUPPORTED_RESOLUTION"},
        {4098, 16, false, "1 VEK_H264_UNSUPPORTED_RESOLUTION"},
        {4097, 9000, false, "1 VEK_H264_INVALID_ARGUMENT"},
        {2, 2, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EncoderHarness h(c.w, c.h);
        EXPECT_EQ(c.ok, h.ok());
        EXPECT_EQ(c.error, first_error(h));
    }
}

TEST(EncoderInterface, UnknownLevelBecomesForty)
{
    // 52 is a level H.264 defines (5.2), yet it falls back to 40 just as the other two do. The
    // encoder is created without an error and writes the replacement into the stream.
    for (int level : {9, 14, 52}) {
        vek_h264_enc_create_params p;
        vek_h264_enc_default_create_params(&p);
        p.width = 176;
        p.height = 144;
        p.level = level;
        EncoderHarness h(p);
        ASSERT_EQ(1, h.encode(make_picture(Pattern::Flat, 176, 144, 0), exec_defaults()));
        EXPECT_EQ(40, h.nals()[0].bytes[7]) << level;
    }
}

TEST(EncoderInterface, FullHdIsCroppedClassFifteen)
{
    EncoderHarness h(1920, 1080);
    ASSERT_TRUE(h.ok());
    const vek_h264_enc_context *ctx = vek_h264_enc_context_of(h.handle());
    // 1080 is not a multiple of 16, so 68 macroblock rows code 1088 lines and 8 are cropped. The
    // field counts luma lines, not the two-line units of the bitstream's crop offsets.
    EXPECT_EQ(8, ctx->seq.crop_bottom);
    EXPECT_EQ(VEK_H264_RES_1080P, ctx->frame.resolution_class);
}

TEST(EncoderInterface, FrameMemoryIsZeroFilled)
{
    EncoderHarness h(64, 48, 1, 2);
    const vek_h264_enc_context *ctx = vek_h264_enc_context_of(h.handle());
    // Three I420 frames, each 64 samples wider and higher than the picture: 128 x 112 x 3 / 2 =
    // 21504 bytes, 64512 in all. No picture has been encoded yet, so the zeros come from creation.
    const size_t size = (size_t)(64 + 64) * (48 + 64) * 3 / 2 * 3;
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(0, ctx->dpb.frame_memory[i]) << i;
}

TEST(EncoderInterface, UnequalScalesAreRefusedWithoutChangingState)
{
    EncoderHarness h(352, 288);
    auto p = exec_defaults();
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 352, 288, 0), p));
    const vek_h264_enc_context *ctx = vek_h264_enc_context_of(h.handle());
    // ctx points at the encoder's live state, so the values are copied here to be compared after
    // the refused call.
    const int frame_num = ctx->frame.frame_num, idr_id = ctx->seq.idr_pic_id, current = ctx->dpb.current;
    // 640 / 352 is about 1.82 and 480 / 288 about 1.67, so the picture would be scaled differently
    // in each direction.
    p.input_width = 640;
    p.input_height = 480;
    EXPECT_EQ(0, h.encode(make_picture(Pattern::Moving, 640, 480, 1), p));
    EXPECT_TRUE(h.nals().empty());
    EXPECT_EQ("1 VEK_H264_INVALID_ARGUMENT", first_error(h));
    EXPECT_EQ(frame_num, ctx->frame.frame_num);
    EXPECT_EQ(idr_id, ctx->seq.idr_pic_id);
    EXPECT_EQ(current, ctx->dpb.current);
    // The next good picture continues the stream as a P picture with frame_num 1.
    p.input_width = p.input_height = 0;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 352, 288, 2), p));
    EXPECT_EQ(1, h.nals().back().type());
    EXPECT_EQ(1, h.nals().back().frame_num);
}

// The cases are a reduction by 17 in both directions, an input smaller than the coded picture, and
// a width one sample off that makes the two scales unequal.
TEST(EncoderInterface, UnsupportedRatiosAreRefused)
{
    const struct {
        int in_w, in_h;
    } cases[] = {{176 * 17, 144 * 17}, {88, 72}, {177, 144}};
    for (const auto &c : cases) {
        EncoderHarness h(176, 144);
        auto p = exec_defaults();
        p.input_width = c.in_w;
        p.input_height = c.in_h;
        std::vector<uint8_t> pic((size_t)c.in_w * c.in_h * 3 / 2 + 16, 100);
        EXPECT_EQ(0, h.encode(pic, p)) << c.in_w << "x" << c.in_h;
    }
}

TEST(EncoderInterface, InactiveTemporalLevelIsDropped)
{
    EncoderHarness h(176, 144, 3, 3);
    auto p = exec_defaults();
    p.gop_size = 4;
    // Only the base level stays active. In a GOP of 4, pictures 1 to 3 belong to higher levels and
    // return 3 for dropped, while 0 and 4 return 1 for encoded.
    p.active_temporal_levels = 1;
    std::vector<int> results;
    for (int i = 0; i < 5; ++i)
        results.push_back(h.encode(make_picture(Pattern::Moving, 176, 144, i), p));
    EXPECT_EQ((std::vector<int>{1, 3, 3, 3, 1}), results);
    EXPECT_EQ(1, h.nals().back().frame_num);  // no gap after dropped pictures
}

TEST(EncoderInterface, UserDataSeiComesFirstEvenWhenDropped)
{
    EncoderHarness h(176, 144, 2, 2);
    auto p = exec_defaults();
    p.gop_size = 2;
    p.active_temporal_levels = 1;
    const uint8_t data[3] = {1, 2, 3};
    // p keeps only a pointer to fb, and fb one to data, so both must outlive the two encode calls.
    // As feedback stays set, the second call sends the SEI again.
    vek_h264_flux_feedback fb{0, 0, 0, nullptr, data, 3};
    p.feedback = &fb;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 176, 144, 0), p));
    EXPECT_EQ(6, h.nals()[0].type());
    // H.264 requires nal_ref_idc 0 for SEI units.
    EXPECT_EQ(0, h.nals()[0].ref_idc());
    // With a GOP of 2 and one active level, picture 1 is dropped, and the SEI is then the only
    // unit of the call.
    ASSERT_EQ(3, h.encode(make_picture(Pattern::Moving, 176, 144, 1), p));
    ASSERT_EQ(1u, h.nals().size());
    EXPECT_EQ(6, h.nals()[0].type());
}

TEST(EncoderInterface, FirstPictureIsIdrAndIdrIdsAlternate)
{
    EncoderHarness h(176, 144);
    auto p = exec_defaults();
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 176, 144, 0), p));
    EXPECT_EQ(5, h.nals().back().type());
    const vek_h264_enc_context *ctx = vek_h264_enc_context_of(h.handle());
    // Two IDR pictures in a row must differ in idr_pic_id, or a decoder could take their slices
    // for one picture. The ids go 0, then 1 for the requested one.
    EXPECT_EQ(0, ctx->seq.idr_pic_id);
    p.intra_request = 1;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 176, 144, 1), p));
    EXPECT_EQ(5, h.nals().back().type());
    EXPECT_EQ(1, ctx->seq.idr_pic_id);
}

TEST(EncoderInterface, KeptNalUnitsShrinkTheBudget)
{
    EncoderHarness h(176, 144);
    // A kept unit stays in the output buffer, so the unit after it has only the remaining space.
    // Noise makes the picture large enough to need many units, which the loop below checks in
    // pairs: 0 with 1, 2 with 3. An unpaired last unit is left out.
    h.keep_every_other = true;
    auto p = exec_defaults();
    p.max_bytes_per_packet = 1344;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Noise, 176, 144, 0), p));
    // A kept unit and the one after it share the packet budget.
    for (size_t i = 0; i + 1 < h.nals().size(); i += 2)
        EXPECT_LE(h.nals()[i].bytes.size() + h.nals()[i + 1].bytes.size(), 1344u + VEK_H264_OUTPUT_SLACK);
    EXPECT_TRUE(h.errors.empty());
}

TEST(EncoderInterface, CallerKeepingEverythingNeverOverrunsTheBuffer)
{
    // The harness's output buffer is exactly the documented size; the sanitizer builds
    // catch any write past it. Units that no longer fit are reported, not written.
    EncoderHarness h(176, 144);
    // Every unit is kept, so the free space only shrinks during the picture. The call must still
    // return 1, and the sizes of all delivered units together stay within one buffer.
    h.keep_answer = 1;
    auto p = exec_defaults();
    p.max_bytes_per_packet = 600;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Noise, 176, 144, 0), p));
    int used = 0;
    for (const Nal &n : h.nals())
        used += (int)n.bytes.size();
    EXPECT_LE(used, 600 + VEK_H264_OUTPUT_SLACK);
}

TEST(EncoderInterface, EveryNalFitsSmallBudgetsEvenForNoise)
{
    for (int budget : {120, 200, 500}) {
        EncoderHarness h(176, 144);
        auto p = exec_defaults();
        p.max_bytes_per_packet = budget;
        // The floor on QP bounds the size of a single noise macroblock. That lets this test demand
        // the exact budget, without the slack that the QP 0 test further down allows.
        p.min_qp = 12;
        // The first picture is an IDR with its parameter sets and the second a P picture, so both
        // kinds have to respect the budget.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(1, h.encode(make_picture(Pattern::Noise, 176, 144, i), p));
            for (const Nal &n : h.nals())
                EXPECT_LE((int)n.bytes.size(), budget) << "budget " << budget << " type " << n.type();
        }
    }
}

TEST(EncoderInterface, TinyBudgetStillFinishesEveryPicture)
{
    EncoderHarness h(64, 64);
    auto p = exec_defaults();
    // Four bytes do not even hold a start code and a NAL header, so no slice can fit. The encoder
    // has to close each slice after one macroblock instead of looping or giving up; 64x64 has 4 x
    // 4 = 16 of them.
    p.max_bytes_per_packet = 4;
    ASSERT_EQ(1, h.encode(make_picture(Pattern::Noise, 64, 64, 0), p));
    EXPECT_EQ(1, h.nals().back().last);
    int slices = 0;
    for (const Nal &n : h.nals())
        slices += n.type() == 5;
    EXPECT_EQ(16, slices);  // one macroblock per slice, none lost
}

TEST(EncoderInterface, MissingOutputBufferIsRefused)
{
    EncoderHarness h(176, 144);
    auto p = exec_defaults();
    // The picture is valid, so the missing buffer is the only reason to refuse. It must stay alive
    // during the call because p.input points into it.
    const auto pic = make_picture(Pattern::Flat, 176, 144, 0);
    p.input = pic.data();
    p.output_buffer = nullptr;
    EXPECT_EQ(0, vek_h264_enc_execute(h.handle(), &p));
}

// 21 is the last code with a name and 22 the first beyond it, which gets the fallback. A code
// added at the end moves this boundary, and the check on 17 notices names that have shifted in the
// middle.
TEST(EncoderInterface, ErrorNamesCoverAllCodes)
{
    EXPECT_STREQ("VEK_H264_NO_ERROR", vek_h264_error_name(0));
    EXPECT_STREQ("VEK_H264_DPB_INTERNAL_ERROR", vek_h264_error_name(17));
    EXPECT_STREQ("VEK_H264_UNKNOWN_SEI_UUID", vek_h264_error_name(21));
    EXPECT_STREQ("VEK_H264_UNKNOWN", vek_h264_error_name(22));
}

TEST(EncoderInterface, SkippedMacroblocksDeblockWithTheQpTheStreamGivesThem)
{
    // Rate control changes the QP from macroblock to macroblock; a skipped macroblock
    // carries no mb_qp_delta, so a decoder gives it the QP of the one before it.
    EncoderHarness h(352, 288);
    auto p = exec_defaults();
    p.bitrate = 300;
    // One slice matters because the first macroblock of a slice takes its QP from the slice
    // header, not from the macroblock before it. The unit counts below confirm it: two parameter
    // sets and a slice for the first picture, a single slice for the others.
    p.max_bytes_per_packet = 60000;  // one slice per picture
    const vek_h264_enc_context *ctx = vek_h264_enc_context_of(h.handle());
    int checked = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1, h.encode(make_picture(Pattern::Moving, 352, 288, i), p));
        ASSERT_EQ(i == 0 ? 3u : 1u, h.nals().size());
        // CIF has 22 x 18 = 396 macroblocks in raster order. Macroblock 0 has no predecessor, and
        // the one before 22 is 21, at the end of the row above, just as in decoding order.
        for (int m = 1; m < 22 * 18; ++m)
            if (ctx->frame.mb_types[m] == VEK_H264_MB_P_SKIP) {
                EXPECT_EQ(ctx->frame.mbinfo[m - 1].qp, ctx->frame.mbinfo[m].qp) << "picture " << i << " mb " << m;
                ++checked;
            }
    }
    // Without a single skipped macroblock the comparison above would never run and the test would
    // pass without proving anything.
    EXPECT_GT(checked, 0);
}

TEST(EncoderInterface, LargestMacroblocksStillReachTheCallerWhole)
{
    // Noise at QP 0 gives the largest macroblocks there are; with a tiny budget each
    // one stands alone in its slice and must still be delivered.
    for (int budget : {4, 1400}) {
        EncoderHarness h(64, 64);
        auto p = exec_defaults();
        p.max_bytes_per_packet = budget;
        p.qp = 0;
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(1, h.encode(make_picture(Pattern::Noise, 64, 64, i), p)) << first_error(h);
            EXPECT_TRUE(h.errors.empty()) << first_error(h);
            int largest = 0, coded = 0;
            for (const Nal &n : h.nals()) {
                largest = std::max(largest, (int)n.bytes.size());
                // Counts slices of both kinds, type 5 in the first picture and type 1 in the
                // second, so a picture made of parameter sets alone cannot pass.
                coded += n.type() == 5 || n.type() == 1;
            }
            EXPECT_GT(coded, 0);
            EXPECT_EQ(1, h.nals().back().last) << "budget " << budget;
            // A macroblock cannot be split, so a unit may exceed the budget, but by no more than
            // the slack reserved in the output buffer.
            EXPECT_LE(largest, budget + VEK_H264_OUTPUT_SLACK) << "budget " << budget;
        }
    }
}
