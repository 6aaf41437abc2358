/*
 * Wraps one encoder handle so that a test can encode a picture and then inspect what came out.
 * Both constructors route the encoder's callbacks to static functions that recover the object from
 * the user pointer and append to nals_ or errors. encode starts a fresh NAL list for each call, so
 * access_unit and nals describe the latest picture only, while errors gather over the object's
 * life.
 */
#include "plugins/simulcast/tests/enc_harness.h"

#include <cstring>

namespace enc_test {

EncoderHarness::EncoderHarness(const vek_h264_enc_create_params &params)
{
    // The caller's struct is const, so a copy takes the callbacks; any callbacks or user data set
    // by the caller are replaced.
    vek_h264_enc_create_params p = params;
    p.user_data = this;
    p.nal_callback = &EncoderHarness::on_nal;
    p.error_callback = &EncoderHarness::on_error;
    width_ = p.width;
    height_ = p.height;
    handle_ = vek_h264_enc_create(&p);
}

EncoderHarness::EncoderHarness(int width, int height, int temporal_levels, int max_ref_frames)
{
    vek_h264_enc_create_params p;
    vek_h264_enc_default_create_params(&p);
    p.width = width;
    p.height = height;
    p.temporal_levels = temporal_levels;
    p.max_ref_frames = max_ref_frames;
    p.user_data = this;
    p.nal_callback = &EncoderHarness::on_nal;
    p.error_callback = &EncoderHarness::on_error;
    width_ = width;
    height_ = height;
    handle_ = vek_h264_enc_create(&p);
}

EncoderHarness::~EncoderHarness()
{
    vek_h264_enc_destroy(handle_);
}

int32_t EncoderHarness::encode(const std::vector<uint8_t> &picture, vek_h264_enc_exec_params params)
{
    nals_.clear();
    // The buffer is refilled with 0xEE for each call, so bytes left from the previous picture
    // cannot pass for new output. It must be sized before its address is put into params.
    out_.assign((size_t)(params.max_bytes_per_packet + VEK_H264_OUTPUT_SLACK), 0xEE);
    params.input = picture.data();
    params.output_buffer = out_.data();
    return vek_h264_enc_execute(handle_, &params);
}

std::vector<uint8_t> EncoderHarness::access_unit() const
{
    std::vector<uint8_t> au;
    for (const Nal &n : nals_)
        au.insert(au.end(), n.bytes.begin(), n.bytes.end());
    return au;
}

bool EncoderHarness::reconstruction(std::vector<uint8_t> &y, std::vector<uint8_t> &u, std::vector<uint8_t> &v) const
{
    // Without a reconstruction the three vectors stay untouched.
    vek_h264_framebuf fb;
    if (!vek_h264_enc_last_reconstruction(handle_, &fb))
        return false;
    y.resize((size_t)width_ * height_);
    u.resize((size_t)width_ * height_ / 4);
    v.resize((size_t)width_ * height_ / 4);
    // Rows are copied one at a time because the frame's pitch may exceed the visible width. At
    // 176x144 the packed result has 25344 luma samples and 6336 in each chroma plane.
    for (int r = 0; r < height_; ++r)
        std::memcpy(y.data() + (size_t)r * width_, fb.y + (size_t)r * fb.luma_pitch, (size_t)width_);
    for (int r = 0; r < height_ / 2; ++r) {
        std::memcpy(u.data() + (size_t)r * width_ / 2, fb.u + (size_t)r * fb.chroma_pitch, (size_t)width_ / 2);
        std::memcpy(v.data() + (size_t)r * width_ / 2, fb.v + (size_t)r * fb.chroma_pitch, (size_t)width_ / 2);
    }
    return true;
}

uint8_t EncoderHarness::on_nal(const uint8_t *nal, int32_t nal_size, const uint8_t *, int32_t, int32_t lt,
                               int32_t frame_num, int32_t last, void *user)
{
    auto *self = static_cast<EncoderHarness *>(user);
    // The bytes are copied, so they outlive the encoder's buffer, which the next encode call
    // overwrites.
    self->nals_.push_back(Nal{std::vector<uint8_t>(nal, nal + nal_size), lt, frame_num, last});
    return self->keep_answer;
}

void EncoderHarness::on_error(void *user, int32_t severity, const char *, int32_t, const char *message)
{
    auto *self = static_cast<EncoderHarness *>(user);
    self->errors.push_back(std::to_string(severity) + " " + message);
}

} // namespace enc_test
