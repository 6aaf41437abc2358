// One simulcast layer as an encoder pad codes it: our H.264 encoder at the layer's size,
// fed the full input picture, which it scales down itself.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/simulcast/codec/encode/vekh264enc.h"

namespace vek_bench {

class VekLayerEncoder {
public:
    VekLayerEncoder(int input_width, int input_height, int width, int height, int kbps);
    ~VekLayerEncoder();
    VekLayerEncoder(const VekLayerEncoder &) = delete;
    VekLayerEncoder &operator=(const VekLayerEncoder &) = delete;

    bool ok() const { return handle_ != nullptr; }
    /// Encodes one input picture (contiguous I420 at the input size, 16-byte aligned).
    int encode(const uint8_t *picture);
    uint64_t bytes = 0;

private:
    static uint8_t on_nal(const uint8_t *, int32_t size, const uint8_t *, int32_t, int32_t, int32_t, int32_t,
                          void *user);
    vek_h264_enc_handle *handle_ = nullptr;
    vek_h264_enc_exec_params params_{};
    std::vector<uint8_t> out_;
};

} // namespace vek_bench
