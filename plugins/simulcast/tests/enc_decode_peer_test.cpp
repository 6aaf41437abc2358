// The encoder's streams decoded by FFmpeg's H.264 decoder: every decoded picture must
// equal the encoder's own reconstruction byte for byte, every NAL unit must respect the
// packet budget, and nal_ref_idc must carry the temporal layer.
#include <gtest/gtest.h>

#include <string>

#include "plugins/simulcast/tests/enc_harness.h"
#include "plugins/simulcast/tests/enc_sequence.h"
#include "plugins/simulcast/tests/fakes/h264_decoder.h"

using namespace enc_test;

namespace {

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

const Case kCases[] = {
    {"Qcif_Moving", 176, 144, 176, 144, Pattern::Moving, 6, 1, 1, 1, 52, 256, 1344, 3},
    {"Qcif_Noise_Qp30", 176, 144, 176, 144, Pattern::Noise, 3, 1, 1, 1, 30, 768, 1344, -1},
    {"Qcif_Noise_SmallPackets", 176, 144, 176, 144, Pattern::Noise, 2, 1, 1, 1, 52, 768, 300, -1},
    {"Cif_Moving_ThreeLevels", 352, 288, 352, 288, Pattern::Moving, 8, 3, 4, 3, 52, 768, 1344, -1},
    {"Cif_From4Cif_TwoLevels", 352, 288, 704, 576, Pattern::Moving, 4, 2, 2, 2, 52, 768, 1344, -1},
    {"Qcif_FromVga_Resampled", 160, 120, 640, 480, Pattern::Moving, 3, 1, 1, 1, 52, 256, 1344, -1},
    {"Qcif_From720p_Octave", 320, 180, 1280, 720, Pattern::Moving, 3, 1, 1, 1, 52, 256, 1344, -1},
    {"Cif_From1_25", 352, 288, 440, 360, Pattern::Moving, 3, 1, 1, 1, 52, 512, 1344, -1},
    {"Vga_Moving", 640, 480, 640, 480, Pattern::Moving, 3, 1, 1, 1, 52, 768, 1344, 2},
    {"Hd720_Moving", 1280, 720, 1280, 720, Pattern::Moving, 2, 1, 1, 1, 52, 1500, 1344, -1},
    {"Hd1080_Moving_Qp", 1920, 1080, 1920, 1080, Pattern::Moving, 2, 1, 1, 1, 34, 2000, 1344, -1},
    {"Qcif_LowQp_Noise_Intra", 176, 144, 176, 144, Pattern::Noise, 2, 1, 1, 1, 2, 768, 1344, 1},
};

int expected_ref_idc(const Nal &n, int level)
{
    if (n.type() == 5 || n.type() == 7 || n.type() == 8)
        return 3;
    if (n.type() == 1)
        return 3 - level > 0 ? 3 - level : 1;
    return -1;
}

} // namespace

class EncodeDecode : public ::testing::TestWithParam<Case> {};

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
        EXPECT_EQ(1, enc.nals().back().last);

        // Temporal level of this picture as the GOP gives it.
        const bool idr = enc.nals().back().type() == 5;
        int level = 0;
        if (idr || i == 0)
            vek_h264_reset_gop(&gop, c.gop_size, c.temporal_levels);
        else
            level = vek_h264_update_gop(&gop);
        for (const Nal &n : enc.nals()) {
            EXPECT_LE((int)n.bytes.size(), c.max_bytes) << "NAL type " << n.type();
            EXPECT_EQ(expected_ref_idc(n, level), n.ref_idc()) << "NAL type " << n.type();
        }

        const auto out = dec.decode(enc.access_unit());
        ASSERT_EQ(1u, out.size()) << "decoder gave no picture";
        std::vector<uint8_t> y, u, v;
        ASSERT_TRUE(enc.reconstruction(y, u, v));
        ASSERT_EQ(c.width, out[0].width);
        ASSERT_EQ(c.height, out[0].height);
        EXPECT_TRUE(out[0].y == y) << "luma differs";
        EXPECT_TRUE(out[0].u == u) << "Cb differs";
        EXPECT_TRUE(out[0].v == v) << "Cr differs";
        if (out[0].y != y) {
            for (size_t k = 0; k < y.size(); ++k)
                if (out[0].y[k] != y[k]) {
                    ADD_FAILURE() << "first luma difference at x=" << k % c.width << " y=" << k / c.width
                                  << " decoded " << (int)out[0].y[k] << " reconstructed " << (int)y[k];
                    break;
                }
            break;
        }
    }
    EXPECT_TRUE(enc.errors.empty()) << enc.errors.front();
}

INSTANTIATE_TEST_SUITE_P(Sequences, EncodeDecode, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
