// A real H.264 decoder (FFmpeg's libavcodec) behind a small interface, for tests that
// check the encoder's stream and reconstruction against it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace enc_test {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;  // packed planes (pitch = width, width / 2)
};

class H264Decoder {
public:
    H264Decoder();
    ~H264Decoder();
    bool ok() const;
    // Decodes one access unit (Annex B); returns the pictures it outputs.
    std::vector<DecodedPicture> decode(const std::vector<uint8_t> &access_unit);
    // Parsed parameter-set fields of the active SPS, after the first IDR.
    int profile_idc() const;
    int level_idc() const;
    int refs() const;
    int sar_num() const;
    int sar_den() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace enc_test
