/*
 * Runs one encoder instance with parameters fixed at construction. The constructor fills them
 * once, encode() changes only the input pointer, and on_nal adds the size of each unit the encoder
 * reports to bytes. The encoder is given this as user_data, so the object must stay at one
 * address.
 */
#include "bench/simulcast_layers/vek_layer_encoder.h"

#include <cstddef>

#include "plugins/simulcast/codec/encode/enc.h"

namespace vek_bench {

VekLayerEncoder::VekLayerEncoder(int input_width, int input_height, int width, int height, int kbps)
{
    vek_h264_enc_create_params cp;
    vek_h264_enc_default_create_params(&cp);
    cp.width = width;
    cp.height = height;
    cp.user_data = this;
    cp.nal_callback = &VekLayerEncoder::on_nal;
    handle_ = vek_h264_enc_create(&cp);
    vek_h264_enc_default_exec_params(&params_);
    params_.input_width = input_width;
    params_.input_height = input_height;
    params_.bitrate = kbps;
    params_.framerate = 30;
    // Uses max_bytes_per_packet from the defaults, so it must follow that call. Resizing out_
    // later could leave output_buffer dangling.
    out_.resize((size_t)(params_.max_bytes_per_packet + VEK_H264_OUTPUT_SLACK));
    params_.output_buffer = out_.data();
}

VekLayerEncoder::~VekLayerEncoder()
{
    vek_h264_enc_destroy(handle_);
}

int VekLayerEncoder::encode(const uint8_t *picture)
{
    params_.input = picture;
    return vek_h264_enc_execute(handle_, &params_);
}

uint8_t VekLayerEncoder::on_nal(const uint8_t *, int32_t size, const uint8_t *, int32_t, int32_t, int32_t, int32_t,
                                void *user)
{
    static_cast<VekLayerEncoder *>(user)->bytes += (uint64_t)size;
    return 0;
}

} // namespace vek_bench
