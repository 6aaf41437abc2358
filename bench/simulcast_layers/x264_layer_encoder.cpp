/*
 * Configures one libx264 encoder and adds up the sizes it returns. A failed step in the
 * constructor leaves encoder_ null, which ok() reports; encode() needs a non-null encoder.
 */
#include "bench/simulcast_layers/x264_layer_encoder.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <x264.h>
}

namespace vek_bench {

X264LayerEncoder::X264LayerEncoder(int width, int height, int kbps) : width_(width), height_(height)
{
    x264_param_t p;
    if (x264_param_default_preset(&p, "veryfast", "zerolatency") < 0)
        return;
    p.i_threads = 1;
    p.i_width = width;
    p.i_height = height;
    p.i_csp = X264_CSP_I420;
    p.i_fps_num = 30;
    p.i_fps_den = 1;
    p.rc.i_rc_method = X264_RC_ABR;
    p.rc.i_bitrate = kbps;
    p.i_log_level = X264_LOG_NONE;
    // Applied after the other settings, so that the profile can still restrict them.
    if (x264_param_apply_profile(&p, "baseline") < 0)
        return;
    encoder_ = x264_encoder_open(&p);
}

X264LayerEncoder::~X264LayerEncoder()
{
    if (encoder_)
        x264_encoder_close(encoder_);
}

int X264LayerEncoder::encode(const uint8_t *picture)
{
    x264_picture_t in, out;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    const int cw = width_ / 2, ch = height_ / 2;
    // The planes are contiguous: at 320x180, U starts at byte 57600 and V at 72000.
    in.img.plane[0] = const_cast<uint8_t *>(picture);
    in.img.plane[1] = in.img.plane[0] + width_ * height_;
    in.img.plane[2] = in.img.plane[1] + cw * ch;
    in.img.i_stride[0] = width_;
    in.img.i_stride[1] = in.img.i_stride[2] = cw;
    in.i_pts = pts_++;
    x264_nal_t *nals = nullptr;
    int count = 0;
    const int size = x264_encoder_encode(encoder_, &nals, &count, &in, &out);
    // A negative size is an error and 0 means no output for this call; neither is counted.
    if (size > 0)
        bytes += (uint64_t)size;
    return size;
}

} // namespace vek_bench
