// The deblocking filter against a real decoder: libavcodec's H.264 decoder decodes the
// encoder's intra pictures twice, once normally and once with its loop filter switched
// off. Our filter applied to the unfiltered decode, with the QP of every macroblock as
// the decoder reports it, must give the decoder's filtered picture byte for byte. Intra
// pictures need no records beyond intra flags and QPs (bS 4 on macroblock edges, 3
// inside), so this checks the tables, thresholds, sample filters, QP averaging and edge
// order independently of the encoder's bookkeeping; P pictures are covered by the
// encoder's own end-to-end comparison.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/video_enc_params.h>
}

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#include "plugins/simulcast/codec/encode/vekh264enc.h"
#include "plugins/simulcast/tests/deblock_picture.h"

namespace {

// Holds the coded bytes of one picture. check_intra_pictures passes its address to the encoder as
// user_data and clears it before each encode.
struct AccessUnit {
    std::vector<uint8_t> bytes;
};

// Called with one piece of output at a time. Appending in call order rebuilds the picture as one
// contiguous stream, which both decoders then receive unchanged.
uint8_t collect_nal(const uint8_t *nal, int32_t size, const uint8_t *, int32_t, int32_t, int32_t,
                    int32_t, void *user)
{
    auto *au = static_cast<AccessUnit *>(user);
    au->bytes.insert(au->bytes.end(), nal, nal + size);
    return 0;
}

// Discards the encoder's messages. The test judges an encode by the return value of
// vek_h264_enc_execute instead.
void ignore_error(void *, int32_t, const char *, int32_t, const char *) {}

// One libavcodec H.264 decoder, single-threaded so that every picture comes out at once.
class Decoder {
public:
    // Leaves ctx_ null when no H.264 decoder exists or opening fails, since avcodec_free_context
    // resets the pointer. ok() reports exactly that, so check it before calling decode().
    explicit Decoder(bool loop_filter)
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        if (!codec)
            return;
        ctx_ = avcodec_alloc_context3(codec);
        ctx_->thread_count = 1;
        // H.264 predicts intra blocks from samples taken before the loop filter, so in an intra
        // picture switching it off changes the output samples without upsetting the decoding of
        // later macroblocks.
        if (!loop_filter)
            ctx_->skip_loop_filter = AVDISCARD_ALL;
        AVDictionary *opts = nullptr;
        av_dict_set(&opts, "export_side_data", "venc_params", 0); // per-macroblock QPs
        if (avcodec_open2(ctx_, codec, &opts) < 0)
            avcodec_free_context(&ctx_);
        // avcodec_open2 leaves the options it did not consume in the dictionary, so it has to be
        // freed whether or not opening succeeded.
        av_dict_free(&opts);
    }
    ~Decoder()
    {
        avcodec_free_context(&ctx_);
        av_frame_free(&frame_);
    }
    bool ok() const { return ctx_ != nullptr; }

    // Feeds one complete access unit and returns its picture, or null if any step fails. The frame
    // stays owned by this object and is released by the next decode() call, so pointers into its
    // planes or side data must not be kept beyond that.
    const AVFrame *decode(const std::vector<uint8_t> &au)
    {
        AVPacket *pkt = av_packet_alloc();
        // av_new_packet allocates zeroed padding behind the payload, which libavcodec's bitstream
        // readers may run into. Wrapping the vector's own memory would not provide it.
        if (av_new_packet(pkt, int(au.size())) < 0) {
            av_packet_free(&pkt);
            return nullptr;
        }
        std::memcpy(pkt->data, au.data(), au.size());
        const int sent = avcodec_send_packet(ctx_, pkt);
        av_packet_free(&pkt);
        if (sent < 0)
            return nullptr;
        av_frame_free(&frame_);
        frame_ = av_frame_alloc();
        return avcodec_receive_frame(ctx_, frame_) == 0 ? frame_ : nullptr;
    }

private:
    AVCodecContext *ctx_ = nullptr;
    AVFrame *frame_ = nullptr;
};

// Moving waves, a checkerboard of steps and noise: edges of every strength.
void synthesise(std::vector<uint8_t> &in, int w, int h, int n, std::mt19937 &rng)
{
    // The wave spans 68..188, the noise -12..11 and the checkerboard adds 0 or 30, so luma stays
    // within about 56..229. Tiles of 37x29 are not multiples of 16, so their steps fall at
    // changing offsets from the macroblock edges.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[y * w + x] = deblock_picture::clamp(
                int(128 + 60 * std::sin((x + 3 * n) / 7.0) * std::cos((y - 2 * n) / 11.0)) +
                int(rng() % 24) - 12 + ((x / 37 + y / 29) % 2) * 30);
    // Both chroma planes are filled in one run: each has w/2 * h/2 samples, together w * h / 2,
    // directly behind the luma.
    for (int i = 0; i < w * h / 2; ++i)
        in[w * h + i] = deblock_picture::clamp(int(128 + 40 * std::sin(i / 50.0 + n)) +
                                               int(rng() % 10));
}

struct PeerCase {
    const char *name;
    int width, height, resolution_class;
    int qp; // 52: rate control, QPs vary between macroblocks
    int bitrate;
};

// Printed in test listings instead of a raw byte dump.
void PrintTo(const PeerCase &c, std::ostream *os)
{
    *os << c.name << " " << c.width << "x" << c.height << " qp " << c.qp << " kbps " << c.bitrate;
}

// Encodes `pictures` IDR pictures of case `c` and compares our filter with the decoder's.
void check_intra_pictures(const PeerCase &c, int pictures)
{
    Decoder filtered(true), unfiltered(false);
    ASSERT_TRUE(filtered.ok() && unfiltered.ok());

    AccessUnit au;
    vek_h264_enc_create_params cp{};
    cp.width = c.width;
    cp.height = c.height;
    cp.max_ref_frames = 1;
    cp.temporal_levels = 1;
    cp.level = 40;
    cp.user_data = &au;
    cp.error_callback = ignore_error;
    cp.nal_callback = collect_nal;
    vek_h264_enc_handle *enc = vek_h264_enc_create(&cp);
    ASSERT_NE(nullptr, enc);

    // Rounded up to whole macroblocks: 200x120 gives 13x8, a coded area of 208x128.
    const int wmb = (c.width + 15) / 16, hmb = (c.height + 15) / 16;
    std::vector<uint8_t> input(size_t(c.width) * c.height * 3 / 2), out(1 << 22);
    // A fixed seed per case makes a failing picture reproducible.
    std::mt19937 rng(c.width + c.qp);
    int filtered_samples = 0;
    for (int n = 0; n < pictures; ++n) {
        SCOPED_TRACE(testing::Message() << "picture " << n);
        synthesise(input, c.width, c.height, n, rng);
        vek_h264_enc_exec_params ep;
        vek_h264_enc_default_exec_params(&ep);
        ep.input = input.data();
        ep.output_buffer = out.data();
        ep.intra_request = 1;
        ep.qp = c.qp;
        ep.min_qp = 10;
        ep.max_qp = 51;
        ep.bitrate = c.bitrate;
        ep.max_bytes_per_packet = 1000; // several slices: filtering crosses them
        // The callback appends while vek_h264_enc_execute runs, so the previous picture's bytes
        // must be gone before it starts.
        au.bytes.clear();
        ASSERT_EQ(VEK_H264_FRAME_CODED, vek_h264_enc_execute(enc, &ep));

        const AVFrame *want = filtered.decode(au.bytes);
        const AVFrame *raw = unfiltered.decode(au.bytes);
        ASSERT_NE(nullptr, want);
        ASSERT_NE(nullptr, raw);
        const AVFrameSideData *sd = av_frame_get_side_data(raw, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
        ASSERT_NE(nullptr, sd) << "decoder exports no macroblock QPs";
        // Points into the side data of raw, so it is valid only until the next
        // unfiltered.decode().
        auto *qps = reinterpret_cast<AVVideoEncParams *>(sd->data);

        std::vector<vek_h264_mbinfo> mbs(size_t(wmb) * hmb);
        std::vector<vek_h264_mv> mvs(16 * mbs.size(), mv_null);
        // Each block carries its QP as a difference from the picture's base QP. Its luma position
        // selects the record: in a picture 11 macroblocks wide, a block at (32, 16) belongs to
        // record 1 * 11 + 2 = 13.
        for (unsigned i = 0; i < qps->nb_blocks; ++i) {
            const AVVideoBlockParams *b = av_video_enc_params_block(qps, i);
            mbs[(b->src_y / 16) * wmb + b->src_x / 16].qp =
                static_cast<uint8_t>(qps->qp + b->delta_qp);
        }
        // Every macroblock is marked intra. The neighbour flags are left out in the first column
        // and the first row, where the edge is the picture's own border and is not filtered.
        for (size_t m = 0; m < mbs.size(); ++m) {
            mbs[m].mode = 5;
            mbs[m].flags = VEK_H264_MBINFO_INTRA | (m % wmb ? VEK_H264_MBINFO_LEFT : 0) |
                           (m / wmb ? VEK_H264_MBINFO_TOP : 0);
        }

        deblock_picture pic(wmb, hmb);
        // Copies the whole coded area, not just the visible part. With a width of 200, the edge at
        // x = 200 changes visible samples using samples to its right, which lie outside the crop.
        for (int y = 0; y < 16 * hmb; ++y)
            std::memcpy(&pic.y(0, y), raw->data[0] + y * raw->linesize[0], 16 * wmb);
        for (int y = 0; y < 8 * hmb; ++y) {
            std::memcpy(&pic.u(0, y), raw->data[1] + y * raw->linesize[1], 8 * wmb);
            std::memcpy(&pic.v(0, y), raw->data[2] + y * raw->linesize[2], 8 * wmb);
        }
        // The filter works in place, so the second picture must be copied before the first one is
        // filtered.
        deblock_picture pic3(pic);
        vek_h264_deblock_frame(&pic.view, mbs.data(), mvs.data(), hmb, wmb, c.resolution_class);
        // On a CPU without SSSE3 the plain build runs again, so the second comparison stays valid
        // but adds nothing.
        if (__builtin_cpu_supports("ssse3"))
            vek_h264_deblock_frame_ssse3(&pic3.view, mbs.data(), mvs.data(), hmb, wmb,
                                         c.resolution_class);
        else
            vek_h264_deblock_frame(&pic3.view, mbs.data(), mvs.data(), hmb, wmb,
                                   c.resolution_class);

        // Only the visible area is compared here; padding beyond the crop and the borders are
        // ignored.
        int mismatches = 0, mismatches3 = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t expect = want->data[0][y * want->linesize[0] + x];
                mismatches += pic.y(x, y) != expect;
                mismatches3 += pic3.y(x, y) != expect;
                // Counts the luma samples the decoder's own filter changed, summed over all
                // pictures. If this stayed at zero, a filter that did nothing would pass too.
                filtered_samples += raw->data[0][y * raw->linesize[0] + x] != expect;
            }
        for (int plane = 1; plane <= 2; ++plane)
            for (int y = 0; y < c.height / 2; ++y)
                for (int x = 0; x < c.width / 2; ++x) {
                    const uint8_t expect = want->data[plane][y * want->linesize[plane] + x];
                    mismatches += pic.chroma(plane - 1, x, y) != expect;
                    mismatches3 += pic3.chroma(plane - 1, x, y) != expect;
                }
        // Non-fatal checks, so the remaining pictures still run and the encoder is still
        // destroyed.
        EXPECT_EQ(0, mismatches) << "SSE2 build";
        EXPECT_EQ(0, mismatches3) << "SSSE3 build";
    }
    vek_h264_enc_destroy(enc);
    EXPECT_GT(filtered_samples, 0) << "the decoder's loop filter changed nothing";
}

// Lets the tests tell a libavcodec built without H.264, which skips them, from a decoder that
// fails to open, which fails them.
bool have_decoder()
{
    return avcodec_find_decoder(AV_CODEC_ID_H264) != nullptr;
}

class DeblockPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(DeblockPeer, IntraPicturesMatchLibavcodecsLoopFilter)
{
    if (!have_decoder())
        GTEST_SKIP() << "libavcodec has no H.264 decoder here";
    // Six pictures go through one encoder, so a rate-controlled case can change its QPs from
    // picture to picture.
    check_intra_pictures(GetParam(), 6);
}

TEST(DeblockPeerQpSweep, EveryFilteringQpMatchesLibavcodecsLoopFilter)
{
    // QP 16 is the first whose thresholds let anything through.
    if (!have_decoder())
        GTEST_SKIP() << "libavcodec has no H.264 decoder here";
    // Each QP gets a new encoder and new decoders, so no state carries over from one QP to the
    // next.
    for (int qp = 16; qp <= 51; ++qp) {
        SCOPED_TRACE(testing::Message() << "QP " << qp);
        check_intra_pictures(PeerCase{"sweep", 176, 144, 2, qp, 2000}, 1);
    }
}

const PeerCase kPeerCases[] = {
    {"QcifRateControlled", 176, 144, 2, 52, 400},
    {"CifRateControlled", 352, 288, 4, 52, 1200},
    {"CifQp20", 352, 288, 4, 20, 4000},
    {"CifQp51", 352, 288, 4, 51, 100},
    {"VgaQp40", 640, 480, 7, 40, 1500},
    {"OddSize200x120Qp36", 200, 120, 16, 36, 800},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, DeblockPeer, ::testing::ValuesIn(kPeerCases),
                         [](const testing::TestParamInfo<PeerCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
