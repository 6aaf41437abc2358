// Drives one encoder instance in tests: collects every NAL unit of each call, with
// the callback's picture arguments, and exposes the last reconstruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/simulcast/codec/encode/enc.h"
#include "plugins/simulcast/codec/encode/vekh264enc.h"

namespace enc_test {

struct Nal {
    std::vector<uint8_t> bytes;  // start code included
    int32_t long_term_index;
    int32_t frame_num;
    int32_t last;
    int type() const { return bytes.size() > 4 ? bytes[4] & 31 : -1; }
    int ref_idc() const { return bytes.size() > 4 ? (bytes[4] >> 5) & 3 : -1; }
};

class EncoderHarness {
public:
    explicit EncoderHarness(const vek_h264_enc_create_params &params);
    explicit EncoderHarness(int width, int height, int temporal_levels = 1, int max_ref_frames = 1);
    ~EncoderHarness();
    EncoderHarness(const EncoderHarness &) = delete;
    EncoderHarness &operator=(const EncoderHarness &) = delete;

    bool ok() const { return handle_ != nullptr; }
    vek_h264_enc_handle *handle() { return handle_; }

    // Encodes one picture; nals() then holds that call's NAL units.
    int32_t encode(const std::vector<uint8_t> &picture, vek_h264_enc_exec_params params);
    const std::vector<Nal> &nals() const { return nals_; }
    std::vector<uint8_t> access_unit() const;  // the call's NAL units concatenated

    // Visible part of the last reconstruction as packed planes.
    bool reconstruction(std::vector<uint8_t> &y, std::vector<uint8_t> &u, std::vector<uint8_t> &v) const;

    std::vector<std::string> errors;
    uint8_t keep_answer = 0;  // what the NAL callback answers

private:
    static uint8_t on_nal(const uint8_t *nal, int32_t nal_size, const uint8_t *buffer, int32_t buffer_size,
                          int32_t long_term_index, int32_t frame_num, int32_t last, void *user);
    static void on_error(void *user, int32_t severity, const char *file, int32_t line, const char *message);

    vek_h264_enc_handle *handle_ = nullptr;
    std::vector<Nal> nals_;
    std::vector<uint8_t> out_;
    int width_ = 0, height_ = 0;
};

} // namespace enc_test
