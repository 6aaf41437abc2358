/*
 * Feeds H.264 access units to libavcodec and hands back the decoded pictures as tightly packed
 * planes. The constructor opens one codec context and allocates a packet and a frame, which each
 * decode() call reuses; if no decoder can be opened, ok() is false and decode() returns nothing.
 * Stream parameters are read straight from the context, so they are meaningful only after a
 * picture has been decoded.
 */
#include "plugins/simulcast/tests/fakes/h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace enc_test {

struct H264Decoder::Impl {
    AVCodecContext *ctx = nullptr;
    AVPacket *pkt = nullptr;
    AVFrame *frame = nullptr;
};

H264Decoder::H264Decoder() : impl_(new Impl)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return;
    impl_->ctx = avcodec_alloc_context3(codec);
    // One thread and low delay keep libavcodec from holding pictures back, so a picture can come
    // out of the call that sent its data.
    impl_->ctx->thread_count = 1;
    impl_->ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Damage in the stream has to surface as a decoding error instead of being tolerated, or a
    // faulty stream could pass a test.
    impl_->ctx->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_CRCCHECK;
    if (avcodec_open2(impl_->ctx, codec, nullptr) < 0) {
        // This also sets ctx to null, which is what makes ok() false.
        avcodec_free_context(&impl_->ctx);
        return;
    }
    impl_->pkt = av_packet_alloc();
    impl_->frame = av_frame_alloc();
}

H264Decoder::~H264Decoder()
{
    av_frame_free(&impl_->frame);
    av_packet_free(&impl_->pkt);
    avcodec_free_context(&impl_->ctx);
}

bool H264Decoder::ok() const
{
    return impl_->ctx && impl_->pkt && impl_->frame;
}

std::vector<DecodedPicture> H264Decoder::decode(const std::vector<uint8_t> &au)
{
    std::vector<DecodedPicture> out;
    if (!ok())
        return out;
    av_new_packet(impl_->pkt, (int)au.size());
    std::memcpy(impl_->pkt->data, au.data(), au.size());
    if (avcodec_send_packet(impl_->ctx, impl_->pkt) < 0) {
        av_packet_unref(impl_->pkt);
        return out;
    }
    av_packet_unref(impl_->pkt);
    while (avcodec_receive_frame(impl_->ctx, impl_->frame) == 0) {
        DecodedPicture p;
        p.width = impl_->frame->width;
        p.height = impl_->frame->height;
        // FFmpeg may pad its rows, so linesize can exceed the width. Copying row by row drops the
        // padding and gives dst a pitch of exactly w.
        auto plane = [&](int i, int w, int h, std::vector<uint8_t> &dst) {
            dst.resize((size_t)w * h);
            for (int r = 0; r < h; ++r)
                std::memcpy(dst.data() + (size_t)r * w, impl_->frame->data[i] + (size_t)r * impl_->frame->linesize[i], (size_t)w);
        };
        plane(0, p.width, p.height, p.y);
        plane(1, p.width / 2, p.height / 2, p.u);
        plane(2, p.width / 2, p.height / 2, p.v);
        out.push_back(std::move(p));
        av_frame_unref(impl_->frame);
    }
    return out;
}

int H264Decoder::profile_idc() const { return impl_->ctx ? impl_->ctx->profile : -1; }
int H264Decoder::level_idc() const { return impl_->ctx ? impl_->ctx->level : -1; }
int H264Decoder::refs() const { return impl_->ctx ? impl_->ctx->refs : -1; }
int H264Decoder::sar_num() const { return impl_->ctx ? impl_->ctx->sample_aspect_ratio.num : -1; }
int H264Decoder::sar_den() const { return impl_->ctx ? impl_->ctx->sample_aspect_ratio.den : -1; }

} // namespace enc_test
