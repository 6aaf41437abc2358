// Test picture for the deblocking filter: one padded YUV 4:2:0 allocation laid out as the
// encoder's decoded picture buffer lays it out (32-sample luma border, 16-sample chroma
// border, planes back to back, 64-byte aligned), with a view of its visible area.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "plugins/simulcast/codec/common/com_framebuf.h"

struct deblock_picture {
    int width_mbs, height_mbs;
    int luma_pitch, chroma_pitch;
    size_t luma_size, chroma_size;
    std::unique_ptr<uint8_t, decltype(&std::free)> memory{nullptr, &std::free};
    vek_h264_framebuf view{};

    deblock_picture(int wmb, int hmb)
        : width_mbs(wmb), height_mbs(hmb), luma_pitch(16 * wmb + 64), chroma_pitch(8 * wmb + 32)
    {
        luma_size = size_t(luma_pitch) * (16 * hmb + 64);
        chroma_size = size_t(chroma_pitch) * (8 * hmb + 32);
        const size_t total = (luma_size + 2 * chroma_size + 63) / 64 * 64;
        memory.reset(static_cast<uint8_t *>(std::aligned_alloc(64, total)));
        std::memset(memory.get(), 0, total);
        view.y = memory.get();
        view.u = view.y + luma_size;
        view.v = view.u + chroma_size;
        view.luma_width = view.luma_pitch = luma_pitch;
        view.luma_height = 16 * hmb + 64;
        view.chroma_width = view.chroma_pitch = chroma_pitch;
        view.chroma_height = 8 * hmb + 32;
        vek_h264_unpad_framebuf(&view);
    }
    deblock_picture(const deblock_picture &other) : deblock_picture(other.width_mbs, other.height_mbs)
    {
        std::memcpy(memory.get(), other.memory.get(), luma_size + 2 * chroma_size);
    }

    size_t total_bytes() const { return luma_size + 2 * chroma_size; }
    const uint8_t *bytes() const { return memory.get(); }

    uint8_t &y(int x, int row) { return view.y[row * luma_pitch + x]; }
    uint8_t &u(int x, int row) { return view.u[row * chroma_pitch + x]; }
    uint8_t &v(int x, int row) { return view.v[row * chroma_pitch + x]; }
    uint8_t &chroma(int plane, int x, int row) { return plane == 0 ? u(x, row) : v(x, row); }

    // Every byte, borders included, random.
    void randomize(std::mt19937 &rng)
    {
        for (size_t i = 0; i < total_bytes(); ++i)
            memory.get()[i] = static_cast<uint8_t>(rng());
    }
    // Visible samples: per 4x4 block a level within `spread` of `center`, plus noise of
    // up to `noise` per sample, so that the filter's thresholds pass on many lines.
    // Borders random.
    void randomize_blocks(std::mt19937 &rng, int center, int spread, int noise)
    {
        randomize(rng);
        auto level = [&] { return center + int(rng() % (2 * spread + 1)) - spread; };
        auto sample = [&](int l) { return clamp(l + int(rng() % (2 * noise + 1)) - noise); };
        for (int by = 0; by < 4 * height_mbs; ++by)
            for (int bx = 0; bx < 4 * width_mbs; ++bx) {
                const int l = level();
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        y(4 * bx + c, 4 * by + r) = sample(l);
            }
        for (int plane = 0; plane < 2; ++plane)
            for (int by = 0; by < 4 * height_mbs; ++by)
                for (int bx = 0; bx < 4 * width_mbs; ++bx) {
                    const int l = level();
                    for (int r = 0; r < 2; ++r)
                        for (int c = 0; c < 2; ++c)
                            chroma(plane, 2 * bx + c, 2 * by + r) = sample(l);
                }
    }
    static uint8_t clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
};
