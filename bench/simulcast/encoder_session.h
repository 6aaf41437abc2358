// One encoder instance over a synthetic sequence, shared by the benchmark and the
// command-line tool: encodes pictures, counts bytes and measures PSNR against the input.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/simulcast/codec/encode/vekh264enc.h"

namespace vek_bench {

class EncoderSession {
public:
    EncoderSession(int width, int height, int kbps, int max_bytes_per_packet = 1344);
    ~EncoderSession();
    EncoderSession(const EncoderSession &) = delete;
    EncoderSession &operator=(const EncoderSession &) = delete;

    // Encodes one I420 picture of the session's size; returns the execute result.
    int encode(const uint8_t *picture);
    // PSNR (dB) of the last reconstruction's luma against `picture`.
    double luma_psnr(const uint8_t *picture) const;

    uint64_t bytes = 0;               // all NAL units so far
    std::vector<uint8_t> stream;      // kept only when keep_stream is set
    bool keep_stream = false;

private:
    static uint8_t on_nal(const uint8_t *nal, int32_t size, const uint8_t *, int32_t, int32_t, int32_t, int32_t,
                          void *user);
    vek_h264_enc_handle *handle_ = nullptr;
    vek_h264_enc_exec_params params_{};
    std::vector<uint8_t> out_;
    int width_, height_;
};

} // namespace vek_bench
