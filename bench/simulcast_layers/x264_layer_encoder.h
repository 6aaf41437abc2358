// The same layer coded by libx264 as a real-time sender would configure it: Baseline
// profile, "veryfast" preset, "zerolatency" tuning, one thread, average bit rate, fed a
// picture already scaled to the layer's size.
#pragma once

#include <cstdint>

struct x264_t;

namespace vek_bench {

class X264LayerEncoder {
public:
    X264LayerEncoder(int width, int height, int kbps);
    ~X264LayerEncoder();
    X264LayerEncoder(const X264LayerEncoder &) = delete;
    X264LayerEncoder &operator=(const X264LayerEncoder &) = delete;

    bool ok() const { return encoder_ != nullptr; }
    /// Encodes one contiguous I420 picture of the layer's size.
    int encode(const uint8_t *picture);
    uint64_t bytes = 0;

private:
    x264_t *encoder_ = nullptr;
    int width_, height_;
    int64_t pts_ = 0;
};

} // namespace vek_bench
