/*
 * Drives one encoder handle picture by picture. The constructor fixes the parameters, encode()
 * swaps in the input, and coded NAL units come back through on_nal, which counts them. luma_psnr()
 * reads the latest reconstruction, so call it straight after encoding the same picture.
 */
#include "bench/simulcast/encoder_session.h"

#include <cmath>

#include "plugins/simulcast/codec/encode/enc.h"

namespace vek_bench {

EncoderSession::EncoderSession(int width, int height, int kbps, int max_bytes_per_packet)
    : width_(width), height_(height)
{
    vek_h264_enc_create_params cp;
    vek_h264_enc_default_create_params(&cp);
    cp.width = width;
    cp.height = height;
    // Lets the static callback find its session; the object must therefore stay at one address.
    cp.user_data = this;
    cp.nal_callback = &EncoderSession::on_nal;
    handle_ = vek_h264_enc_create(&cp);
    vek_h264_enc_default_exec_params(&params_);
    params_.bitrate = kbps;
    params_.max_bytes_per_packet = max_bytes_per_packet;
    out_.resize((size_t)(max_bytes_per_packet + VEK_H264_OUTPUT_SLACK));
    // Stays valid because out_ is never resized afterwards.
    params_.output_buffer = out_.data();
}

EncoderSession::~EncoderSession()
{
    vek_h264_enc_destroy(handle_);
}

int EncoderSession::encode(const uint8_t *picture)
{
    params_.input = picture;
    return handle_ ? vek_h264_enc_execute(handle_, &params_) : 0;
}

double EncoderSession::luma_psnr(const uint8_t *picture) const
{
    vek_h264_framebuf fb;
    if (!vek_h264_enc_last_reconstruction(handle_, &fb))
        return 0.0;
    double se = 0.0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // The reconstruction's rows are luma_pitch apart, the input's exactly width_.
            const int d = picture[y * width_ + x] - fb.y[y * fb.luma_pitch + x];
            se += d * d;
        }
    const double mse = se / ((double)width_ * height_);
    // Identical pictures would divide by zero, so they score 99; an error of 1 gives about 48.1
    // dB.
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

uint8_t EncoderSession::on_nal(const uint8_t *nal, int32_t size, const uint8_t *, int32_t, int32_t, int32_t, int32_t,
                               void *user)
{
    auto *self = static_cast<EncoderSession *>(user);
    self->bytes += (uint64_t)size;
    if (self->keep_stream)
        self->stream.insert(self->stream.end(), nal, nal + size);
    return 0;
}

} // namespace vek_bench
