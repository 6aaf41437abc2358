// The encoder's streams decoded by FFmpeg's H.264 decoder: every decoded picture must
// equal the encoder's own reconstruction byte for byte, every NAL unit must respect the
// packet budget, and nal_ref_idc must carry the temporal layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "plugins/simulcast/tests/enc_harness.h"
#include "plugins/simulcast/tests/enc_sequence.h"
#include "plugins/simulcast/tests/fakes/h264_decoder.h"

using namespace enc_test;

namespace {

// One encoder configuration and the pictures to feed it. kCases fills it by position, so a field
// added or moved here shifts the meaning of each row.
struct Case {
    const char *name;
    int width, height;          // encoded size
    int in_width, in_height;    // input size (scaled down when larger)
    Pattern pattern;
    int frames;
    int temporal_levels;
    int gop_size;
    int max_ref_frames;
    int qp;                     // 52: rate control
    int bitrate;
    int max_bytes;
    int intra_at;               // forced intra request at this picture (-1 none)
};

// Printed in test listings instead of a raw byte dump.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name << " " << c.in_width << "x" << c.in_height << " to " << c.width << "x" << c.height << ", "
        << c.temporal_levels << " levels, qp " << c.qp << ", kbps " << c.bitrate << ", packet " << c.max_bytes;
}

// Inputs larger than the encoded size go through the scaler, at ratios from 1.25 to 4. The sizes
// that are no multiple of 16 need partly hidden macroblocks: 168x136 takes 11 x 9 of them, 176x144
// in all. Rows with several temporal levels allow at least as many reference frames as levels.
const Case kCases[] = {
    {"Qcif_Moving", 176, 144, 176, 144, Pattern::Moving, 6, 1, 1, 1, 52, 256, 1344, 3},
    {"Qcif_Noise_Qp30", 176, 144, 176, 144, Pattern::Noise, 3, 1, 1, 1, 30, 768, 1344, -1},
    {"Qcif_Noise_SmallPackets", 176, 144, 176, 144, Pattern::Noise, 2, 1, 1, 1, 52, 768, 300, -1},
    {"Cif_Moving_ThreeLevels", 352, 288, 352, 288, Pattern::Moving, 8, 3, 4, 3, 52, 768, 1344, -1},
    {"Cif_From4Cif_TwoLevels", 352, 288, 704, 576, Pattern::Moving, 4, 2, 2, 2, 52, 768, 1344, -1},
    {"Qcif_FromVga_Resampled", 160, 120, 640, 480, Pattern::Moving, 3, 1, 1, 1, 52, 256, 1344, -1},
    {"Qcif_From720p_Octave", 320, 180, 1280, 720, Pattern::Moving, 3, 1, 1, 1, 52, 256, 1344, -1},
    {"Cif_From1_25", 352, 288, 440, 360, Pattern::Moving, 3, 1, 1, 1, 52, 512, 1344, -1},
    {"Nhd_From1080p_ThreeToOne", 640, 360, 1920, 1080, Pattern::Moving, 2, 1, 1, 1, 52, 768, 1344, -1},
    {"Vga_Moving", 640, 480, 640, 480, Pattern::Moving, 3, 1, 1, 1, 52, 768, 1344, 2},
    {"Hd720_Moving", 1280, 720, 1280, 720, Pattern::Moving, 2, 1, 1, 1, 52, 1500, 1344, -1},
    {"Hd1080_Moving_Qp", 1920, 1080, 1920, 1080, Pattern::Moving, 2, 1, 1, 1, 34, 2000, 1344, -1},
    {"Qcif_LowQp_Noise_Intra", 176, 144, 176, 144, Pattern::Noise, 2, 1, 1, 1, 2, 768, 1344, 1},
    {"Size_NotMultipleOf16", 168, 136, 168, 136, Pattern::Moving, 3, 1, 1, 1, 52, 384, 1344, -1},
    {"Size_NotMultipleOf16_Scaled", 100, 60, 200, 120, Pattern::Moving, 3, 1, 1, 1, 52, 128, 1344, -1},
    {"Qcif_FourLevels", 176, 144, 176, 144, Pattern::Moving, 9, 4, 8, 4, 52, 256, 1344, -1},
};

// Maps a NAL unit to the priority it must carry. IDR slices and both parameter sets have 3; other
// slices have 3 minus the level, never below 1, so levels 0 to 3 give 3, 2, 1, 1.
int expected_ref_idc(const Nal &n, int level)
{
    if (n.type() == 5 || n.type() == 7 || n.type() == 8)
        return 3;
    if (n.type() == 1)
        return 3 - level > 0 ? 3 - level : 1;
    // A real header holds 0 to 3, so -1 makes the comparison fail for types this stream should not
    // contain.
    return -1;
}

} // namespace

class EncodeDecode : public ::testing::TestWithParam<Case> {};

// Encodes each picture, decodes its access unit at once and compares the two results. A local GOP
// counter predicts the temporal level independently of the encoder's own output.
TEST_P(EncodeDecode, DecodedPicturesEqualReconstruction)
{
    const Case &c = GetParam();
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(c.width, c.height, c.temporal_levels, c.max_ref_frames);
    ASSERT_TRUE(enc.ok());
    vek_h264_gop gop{};
    for (int i = 0; i < c.frames; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        vek_h264_enc_exec_params p;
        vek_h264_enc_default_exec_params(&p);
        p.input_width = c.in_width;
        p.input_height = c.in_height;
        p.qp = c.qp;
        p.bitrate = c.bitrate;
        p.gop_size = c.gop_size;
        p.max_bytes_per_packet = c.max_bytes;
        p.intra_request = i == c.intra_at;
        const auto pic = make_picture(c.pattern, c.in_width, c.in_height, i, 7);
        ASSERT_EQ(1, enc.encode(pic, p));
        ASSERT_FALSE(enc.nals().empty());
        // The encoder marks the final NAL unit of a picture, and the IDR test below relies on that
        // unit being a slice, since parameter sets come earlier.
        EXPECT_EQ(1, enc.nals().back().last);

        // Temporal level of this picture as the GOP gives it.
        const bool idr = enc.nals().back().type() == 5;
        int level = 0;
        // An IDR picture restarts the level pattern at level 0, so the local counter is reset
        // there and not advanced. Without this, the levels after a forced intra picture would be
        // checked against the wrong position in the GOP.
        if (idr || i == 0)
            vek_h264_reset_gop(&gop, c.gop_size, c.temporal_levels);
        else
            level = vek_h264_update_gop(&gop);
        for (const Nal &n : enc.nals()) {
            EXPECT_LE((int)n.bytes.size(), c.max_bytes) << "NAL type " << n.type();
            EXPECT_EQ(expected_ref_idc(n, level), n.ref_idc()) << "NAL type " << n.type();
        }

        const auto out = dec.decode(enc.access_unit());
        // One access unit must yield one picture immediately; a decoder that held pictures back
        // would shift the comparison by one.
        ASSERT_EQ(1u, out.size()) << "decoder gave no picture";
        std::vector<uint8_t> y, u, v;
        ASSERT_TRUE(enc.reconstruction(y, u, v));
        ASSERT_EQ(c.width, out[0].width);
        ASSERT_EQ(c.height, out[0].height);
        EXPECT_TRUE(out[0].y == y) << "luma differs";
        EXPECT_TRUE(out[0].u == u) << "Cb differs";
        EXPECT_TRUE(out[0].v == v) << "Cr differs";
        // The expectations above do not end the loop, so the first differing sample is located
        // here. At width 176, k = 500 is x = 148, y = 2.
        if (out[0].y != y) {
            for (size_t k = 0; k < y.size(); ++k)
                if (out[0].y[k] != y[k]) {
                    ADD_FAILURE() << "first luma difference at x=" << k % c.width << " y=" << k / c.width
                                  << " decoded " << (int)out[0].y[k] << " reconstructed " << (int)y[k];
                    break;
                }
            // Later pictures are predicted from the one that went wrong and would only repeat the
            // failure.
            break;
        }
    }
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(enc.errors.empty()) << enc.errors.front();
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, EncodeDecode, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

namespace {

// Encodes `frames` pictures and checks each decoded picture against the reconstruction.
void run_and_compare(EncoderHarness &enc, H264Decoder &dec, int width, int height, int frames,
                     vek_h264_enc_exec_params p, Pattern pattern = Pattern::Moving)
{
    // Picture content restarts at index 0 with each call, but encoder and decoder carry on, so two
    // calls in a row form one stream. The parameters are copied while p.feedback still points at
    // the caller's struct, which may therefore be changed between calls.
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const auto pic = make_picture(pattern, width, height, i, 3);
        const int r = enc.encode(pic, p);
        // A fatal assertion leaves only this helper; the calling test continues with its next
        // statement.
        ASSERT_EQ(1, r);
        const auto out = dec.decode(enc.access_unit());
        ASSERT_EQ(1u, out.size());
        std::vector<uint8_t> y, u, v;
        ASSERT_TRUE(enc.reconstruction(y, u, v));
        ASSERT_TRUE(out[0].y == y && out[0].u == u && out[0].v == v) << "decoded picture differs";
    }
}

} // namespace

TEST(EncodeDecodeHeaders, ParameterSetsMatchTheDecodersView)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    vek_h264_enc_create_params cp;
    vek_h264_enc_default_create_params(&cp);
    cp.width = 640;
    cp.height = 360;
    cp.level = 31;
    cp.max_ref_frames = 2;
    cp.sar_width = 12;
    cp.sar_height = 11;
    EncoderHarness enc(cp);
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    // The decoder learns the parameter sets from the stream, so pictures have to be decoded before
    // its fields are read.
    run_and_compare(enc, dec, 640, 360, 2, p);
    // 66 is the Baseline profile number, and 31 below stands for level 3.1.
    EXPECT_EQ(66, dec.profile_idc());
    EXPECT_EQ(31, dec.level_idc());
    EXPECT_EQ(2, dec.refs());
    EXPECT_EQ(12, dec.sar_num());
    EXPECT_EQ(11, dec.sar_den());
}

TEST(EncodeDecodeFeedback, DecideReferenceFramesWithMarkingRepetition)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(176, 144, 1, 4);
    int32_t status[16] = {};
    // The fields in order are super_p, decide_refframes, repeat_marking, the status array, user
    // data and its size. Here the encoder picks references from feedback and repeats its marking
    // commands.
    vek_h264_flux_feedback fb{0, 1, 1, status, nullptr, 0};
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.feedback = &fb;
    int seis = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        // status is shared through fb, so these writes take effect at the next encode call. Index
        // 0 is acknowledged from picture 4 on, and index 1 is reported lost from picture 6 on,
        // which drives both outcomes of the recycling.
        if (i == 4)
            status[0] = 1;
        if (i == 6)
            status[1] = -1;
        const auto pic = make_picture(Pattern::Moving, 176, 144, i, 5);
        ASSERT_EQ(1, enc.encode(pic, p));
        for (const Nal &n : enc.nals())
            seis += n.type() == 6;
        const auto out = dec.decode(enc.access_unit());
        ASSERT_EQ(1u, out.size());
        std::vector<uint8_t> y, u, v;
        ASSERT_TRUE(enc.reconstruction(y, u, v));
        ASSERT_TRUE(out[0].y == y && out[0].u == u && out[0].v == v);
    }
    EXPECT_GT(seis, 0);
    EXPECT_TRUE(enc.errors.empty()) << enc.errors.front();
}

TEST(EncodeDecodeFeedback, SuperPPredictsFromAcknowledgedPictures)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(176, 144, 1, 3);
    int32_t status[16] = {};
    status[0] = 1;  // the first IDR is acknowledged
    vek_h264_flux_feedback fb{0, 1, 0, status, nullptr, 0};
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.feedback = &fb;
    // These pictures run without super_p first, to fill the reference list with long-term
    // pictures. The second call then continues the same stream and may predict only from
    // acknowledged ones.
    run_and_compare(enc, dec, 176, 144, 3, p);
    fb.super_p = 1;
    run_and_compare(enc, dec, 176, 144, 3, p);
    EXPECT_TRUE(enc.errors.empty()) << enc.errors.front();
}

TEST(EncodeDecodeStream, KeptNalUnitsStillDecode)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(352, 288);
    enc.keep_every_other = true;
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.max_bytes_per_packet = 1000;
    run_and_compare(enc, dec, 352, 288, 3, p, Pattern::Noise);
}

TEST(EncodeDecodeStream, PeriodicIntraAndFastFlags)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(352, 288, 2, 2);
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    // A period of 3 and a gop size of 2 run out of step, and five pictures are enough to pass one
    // full period.
    p.intra_period = 3;
    p.gop_size = 2;
    // Sets all four low bits, the top of the 0 to 15 range used in the random test.
    p.fast_flags = 0xF;
    p.bitrate = 128;
    run_and_compare(enc, dec, 352, 288, 5, p);
}

TEST(EncodeDecodeHeaders, UserDataSeiReachesTheDecoder)
{
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(176, 144);
    const uint8_t data[5] = {'h', 'e', 'l', 'l', 'o'};
    // The status pointer may be null here because both feedback modes are off; only the user data
    // is used.
    vek_h264_flux_feedback fb{0, 0, 0, nullptr, data, 5};
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.feedback = &fb;
    ASSERT_EQ(1, enc.encode(make_picture(Pattern::Moving, 176, 144, 0), p));
    const auto out = dec.decode(enc.access_unit());
    ASSERT_EQ(1u, out.size());
    ASSERT_EQ(1u, out[0].user_data_sei.size());
    const auto &sei = out[0].user_data_sei[0];
    // An unregistered user data SEI begins with a 16-byte UUID, followed by the payload: 16 + 5 =
    // 21. The first and last UUID bytes are checked, then the payload in full.
    ASSERT_EQ(21u, sei.size());
    EXPECT_EQ(0x8A, sei[0]);
    EXPECT_EQ(0x87, sei[15]);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5), std::vector<uint8_t>(sei.begin() + 16, sei.end()));
}

TEST(EncodeDecodeStream, ChromaDcBeyondTheLevelEscapeAtQpZero)
{
    // Luma stays, chroma jumps from 0 to 255: inter macroblocks at the zero vector
    // carry chroma DC levels above what CAVLC can code unless they are limited.
    H264Decoder dec;
    if (!dec.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    EncoderHarness enc(64, 64);
    vek_h264_enc_exec_params p;
    vek_h264_enc_default_exec_params(&p);
    p.qp = 0;
    for (int i = 0; i < 2; ++i) {
        // The picture index stays 0, so luma is identical both times and the second picture can be
        // predicted without motion.
        auto pic = make_picture(Pattern::Moving, 64, 64, 0, 1);
        // Both chroma planes follow the 64 * 64 luma samples, so one fill covers them. A flat
        // difference of 255 sums to 4080 per 4x4 block and to 16320 after the 2x2 DC transform,
        // and QP 0 reduces that least.
        std::fill(pic.begin() + 64 * 64, pic.end(), (uint8_t)(i == 0 ? 0 : 255));
        ASSERT_EQ(1, enc.encode(pic, p));
        const auto out = dec.decode(enc.access_unit());
        ASSERT_EQ(1u, out.size());
        std::vector<uint8_t> y, u, v;
        ASSERT_TRUE(enc.reconstruction(y, u, v));
        EXPECT_TRUE(out[0].y == y && out[0].u == u && out[0].v == v) << "picture " << i;
    }
}

TEST(EncodeDecodeStream, RandomConfigurationsDecodeBitExactly)
{
    // Small pictures with random sizes, scales, temporal levels, QPs, packet budgets,
    // intra requests and receiver feedback; fixed seed so that failures reproduce.
    H264Decoder probe;
    if (!probe.ok())
        GTEST_SKIP() << "libavcodec has no H.264 decoder";
    std::mt19937 rng(20261216);
    // Draws from a to b, both included. The generator's sequence is fixed by the C++ standard, so
    // the seed gives the same cases on each platform. An added, removed or reordered draw changes
    // all cases after it.
    auto R = [&](int a, int b) { return a + (int)(rng() % (unsigned)(b - a + 1)); };
    for (int run = 0; run < 80; ++run) {
        // Width goes from 8 to 96 and height from 8 to 72 in steps of 8, so many sizes are not
        // whole macroblocks. About a third of the runs feed input of twice the size.
        const int w = R(1, 12) * 8, h = R(1, 9) * 8;
        const int s = R(1, 3) == 1 ? 2 : 1;
        // With several levels the gop size is 2, 4 or 8, otherwise 1. The reference count is
        // raised to the level count where the draw is smaller.
        const int L = R(1, 4), G = L > 1 ? 1 << R(1, 3) : 1, refs = std::max(L, R(1, 4));
        SCOPED_TRACE("run " + std::to_string(run) + ": " + std::to_string(w) + "x" + std::to_string(h) + " scale " +
                     std::to_string(s) + " levels " + std::to_string(L));
        H264Decoder dec;
        EncoderHarness enc(w, h, L, refs);
        ASSERT_TRUE(enc.ok());
        int32_t status[16] = {};
        vek_h264_flux_feedback fb{0, 0, 0, status, nullptr, 0};
        // Mode 0 gives no feedback, mode 1 lets feedback choose the references, and mode 2 also
        // asks for super_p on about half of the pictures.
        const int mode = R(0, 2);
        const int frames = R(2, 6);
        for (int i = 0; i < frames; ++i) {
            vek_h264_enc_exec_params p;
            vek_h264_enc_default_exec_params(&p);
            p.input_width = w * s;
            p.input_height = h * s;
            p.gop_size = G;
            // About one picture in four has a forced QP; the rest use rate control, so a stream
            // can switch between the two.
            p.qp = R(0, 3) == 0 ? R(0, 51) : 52;
            p.bitrate = R(32, 3000);
            p.min_qp = R(10, 30);
            // The upper bound is drawn from min_qp upwards, so the range is never inverted.
            p.max_qp = R(p.min_qp, 51);
            p.max_bytes_per_packet = R(0, 2) == 0 ? R(80, 400) : 1344;
            p.intra_request = R(0, 8) == 0;
            p.fast_flags = R(0, 15);
            if (mode) {
                fb.decide_refframes = 1;
                fb.super_p = mode == 2 && R(0, 1);
                fb.repeat_marking = 1;
                // Each status is drawn anew for each picture, so an index may go from acknowledged
                // to lost and back, and the stream must still decode exactly.
                for (int &st : status)
                    st = R(-1, 1);
                p.feedback = &fb;
            }
            const auto pic = make_picture(R(0, 2) == 0 ? Pattern::Noise : Pattern::Moving, w * s, h * s, i, run);
            ASSERT_EQ(1, enc.encode(pic, p));
            for (const Nal &n : enc.nals())
                EXPECT_LE((int)n.bytes.size(), p.max_bytes_per_packet);
            const auto out = dec.decode(enc.access_unit());
            ASSERT_EQ(1u, out.size());
            std::vector<uint8_t> y, u, v;
            ASSERT_TRUE(enc.reconstruction(y, u, v));
            ASSERT_TRUE(out[0].y == y && out[0].u == u && out[0].v == v) << "picture " << i;
        }
        EXPECT_TRUE(enc.errors.empty()) << enc.errors.front();
    }
}
