/*
 * Pins the bits that the H.264 header writers produce, from parameter sets and slice headers down
 * to macroblock headers and SEI. A test calls a writer on a WriterFixture, then compares the
 * finished unit from send(), with start code and stop bit, or the still queued codes from bits().
 * The last test checks the coded block pattern mapping without a writer.
 */
#include "plugins/simulcast/codec/encode/enc_headers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plugins/simulcast/codec/encode/enc_sei.h"
#include "plugins/simulcast/tests/enc_writer_fixture.h"

using namespace enc_test;

namespace {

vek_h264_seq_params seq(int level, int refs, int crop_r, int crop_b, int sar_w = 0, int sar_h = 0)
{
    vek_h264_seq_params s{};
    s.level_idc = level;
    s.num_ref_frames = (uint8_t)refs;
    s.sps_id = s.pps_id = 0;
    s.idr_pic_id = 0;
    s.pic_init_qp = 30;
    s.crop_right = (uint8_t)crop_r;
    s.crop_bottom = (uint8_t)crop_b;
    s.sar_width = (uint16_t)sar_w;
    s.sar_height = (uint16_t)sar_h;
    return s;
}

} // namespace

TEST(Headers, SequenceParameterSetKnownAnswers)
{
    // The frame size goes out in macroblocks minus one: 352x288 is 22x18, coded as 21 and 17. In
    // the third case the crop of 8 rows is written as 4, because 4:2:0 cropping counts in steps of
    // two luma rows.
    const struct {
        vek_h264_seq_params sp;
        int w16, h16;
        std::vector<uint8_t> expect;
    } cases[] = {
        {seq(40, 1, 0, 0), 352, 288, bytes({0, 0, 0, 1, 0x67, 0x42, 0x80, 0x28, 0x8C, 0x68, 0x16, 0x09, 0x44})},
        {seq(31, 2, 0, 0), 1280, 720, bytes({0, 0, 0, 1, 0x67, 0x42, 0x80, 0x1F, 0x8C, 0x6C, 0x05, 0x00, 0x5B, 0x10})},
        {seq(30, 1, 0, 8), 640, 368, bytes({0, 0, 0, 1, 0x67, 0x42, 0x80, 0x1E, 0x8C, 0x68, 0x0A, 0x02, 0xF7, 0x95})},
        {seq(40, 1, 0, 0, 12, 11), 352, 288,
         bytes({0, 0, 0, 1, 0x67, 0x42, 0x80, 0x28, 0x8C, 0x68, 0x16, 0x09, 0x4F, 0xFC, 0x00, 0x30, 0x00, 0x2C, 0x02})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w16) + "x" + std::to_string(c.h16));
        WriterFixture f;
        const int bits = vek_h264_write_sequence_parameter_set(f.w, &c.sp, c.w16, c.h16);
        EXPECT_EQ(c.expect, f.send());
        EXPECT_GT(bits, 32);
    }
}

TEST(Headers, PictureParameterSetKnownAnswer)
{
    WriterFixture f;
    const auto sp = seq(40, 1, 0, 0);
    vek_h264_write_picture_parameter_set(f.w, &sp);
    // The initial QP is sent as a signed offset from 26, so 30 becomes +4, code number 7, bits
    // 0001000 across the last two bytes.
    EXPECT_EQ(bytes({0, 0, 0, 1, 0x68, 0xCE, 0x04, 0x62}), f.send());
}

TEST(Headers, FirstIdrSliceHeaderBits)
{
    WriterFixture f;
    const auto sp = seq(40, 1, 0, 0);
    vek_h264_ref_meta meta{};
    meta.is_idr = 1;
    vek_h264_rplr rplr[1] = {{3, 0}};
    const int bits = vek_h264_write_slice_header(f.w, &sp, 5, 1, 0, 0, 30, 0, &meta, rplr);
    EXPECT_EQ("01100101" "1" "0001000" "1" "000000000000000" "1" "0" "0" "1", f.bits());
    // The count includes the 32-bit start code, which the text from bits() leaves out.
    EXPECT_EQ(32 + 8 + 1 + 7 + 1 + 15 + 1 + 2 + 1, bits);
}

TEST(Headers, LaterSliceCountsShortStartCode)
{
    WriterFixture f;
    const auto sp = seq(40, 1, 0, 0);
    vek_h264_ref_meta meta{};
    meta.is_idr = 1;
    vek_h264_rplr rplr[1] = {{3, 0}};
    const int bits = vek_h264_write_slice_header(f.w, &sp, 5, 1, 0, 5, 30, 0, &meta, rplr);
    EXPECT_EQ(24 + 8 + 5 + 7 + 1 + 15 + 1 + 2 + 1, bits);  // first_mb 5 is 00110
}

TEST(Headers, NalRefIdcCarriesTemporalLevel)
{
    // nal_ref_idc sits in bits 5 and 6 of the header byte: 0x61 holds 3, 0x41 holds 2, and levels
    // 2 and 3 both hold 1.
    const struct {
        int type, level, header;
    } cases[] = {{1, 0, 0x61}, {1, 1, 0x41}, {1, 2, 0x21}, {1, 3, 0x21}, {5, 0, 0x65},
                 {7, 0, 0x67}, {8, 0, 0x68}, {6, 0, 0x66}};
    for (const auto &c : cases) {
        WriterFixture f;
        vek_h264_write_nalu_header(f.w, vek_h264_get_priority(c.type, c.level), c.type, true);
        const auto out = f.send();
        ASSERT_GE(out.size(), 5u);
        EXPECT_EQ(c.header, out[4]) << "type " << c.type << " level " << c.level;
    }
}

TEST(Headers, MbQpDeltaWrapsIntoRange)
{
    // The delta wraps modulo 52 into -26..25: 2 to 51 is +49, sent as -3, and 51 to 0 is -51, sent
    // as +1.
    const struct {
        int from, to, delta;
    } cases[] = {{2, 51, -3}, {51, 0, 1}, {30, 30, 0}, {26, 0, -26}, {0, 25, 25}};
    for (const auto &c : cases) {
        WriterFixture f;
        vek_h264_mb mb{};
        mb.mbtype = VEK_H264_MB_I16x16;
        mb.qp = c.to;
        uint8_t last = (uint8_t)c.from;
        uint8_t modes[16] = {};
        vek_h264_write_mb_header(&mb, f.w, modes, 0, 1, &last);
        EXPECT_EQ(c.to, last);
        WriterFixture g;
        vek_h264_put_uvlc(g.w, 1);  // mb_type I16x16 mode 0, no cbp
        vek_h264_put_uvlc(g.w, 0);  // intra_chroma_pred_mode
        vek_h264_put_level(g.w, c.delta);
        EXPECT_EQ(g.bits(), f.bits()) << c.from << " -> " << c.to;
    }
}

TEST(Headers, InterMacroblockHeaderBits)
{
    WriterFixture f;
    vek_h264_mb mb{};
    mb.mbtype = VEK_H264_MB_P16x16;
    // The stream carries the horizontal difference first. It is +1 (010) here and the vertical one
    // is -1 (011), so the first member of the vector is the vertical one.
    mb.mv[0] = vek_h264_mv{-1, 1, 0};
    mb.mvp[0] = vek_h264_mv{0, 0, 0};
    mb.luma_coded = 1;
    mb.qp = 30;
    uint8_t last = 30;
    uint8_t modes[16] = {};
    vek_h264_write_mb_header(&mb, f.w, modes, 0, 0, &last);
    EXPECT_EQ("1" "1" "010" "011" "011" "1", f.bits());
}

TEST(Headers, UserDataSeiPayloadSizeBytes)
{
    WriterFixture f;
    // With the 16 UUID bytes the SEI payload is 256 bytes, so its size is coded as 0xFF plus 1.
    std::vector<uint8_t> payload(240, 0x11);
    vek_h264_write_user_data_sei(f.w, payload.data(), (int)payload.size());
    const auto out = f.send();
    ASSERT_GT(out.size(), 8u + 16u);
    EXPECT_EQ(0x06, out[4]);
    EXPECT_EQ(5, out[5]);
    EXPECT_EQ(0xFF, out[6]);
    EXPECT_EQ(0x01, out[7]);
    EXPECT_EQ(0, std::memcmp(out.data() + 8, vek_h264_sei_uuid, 16));
}

// The pattern is luma plus 16 times chroma, so 15 and 2 give 47. Intra and inter number it
// differently: 47 is code 0 for intra but 12 for inter.
TEST(Headers, CbpCodeNumbers)
{
    EXPECT_EQ(0, vek_h264_quote_cbp(15, 2, false));   // intra 47
    EXPECT_EQ(3, vek_h264_quote_cbp(0, 0, false));
    EXPECT_EQ(0, vek_h264_quote_cbp(0, 0, true));
    EXPECT_EQ(2, vek_h264_quote_cbp(1, 0, true));
    EXPECT_EQ(12, vek_h264_quote_cbp(15, 2, true));
}
