// Input loading: one macroblock's source samples from an input picture of the encoded
// size (copy) or a larger one (2:1 or 4:1 averaging, 4-tap or 8-tap resampling).
// Every read stays inside the input planes; windows that cross an edge are built in
// the instance's scratch memory first.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/enc_resizer.h"

struct vek_h264_cpuinfo;

// Largest supported scale ratio (13.19 fixed point): 16:1. It bounds the scratch.
constexpr uint32_t VEK_H264_MAX_RATIO = 16u << 19;
constexpr int32_t VEK_H264_MAX_WINDOW = 288;  // window side at the largest ratio

struct vek_h264_load_scratch {
    uint8_t luma[VEK_H264_MAX_WINDOW * VEK_H264_MAX_WINDOW];
    uint8_t cb[(VEK_H264_MAX_WINDOW / 2) * (VEK_H264_MAX_WINDOW / 2)];
    uint8_t cr[(VEK_H264_MAX_WINDOW / 2) * (VEK_H264_MAX_WINDOW / 2)];
    uint8_t cache[VEK_H264_MAX_WINDOW * 16];
};

// Window side for a ratio: ((ratio >> 15) + 38) rounded down to a multiple of 32.
int32_t vek_h264_window_size(uint32_t ratio);

// y/cb/cr: the input planes' origins (not the window's); width/height: input size;
// x, y: window origin; xq, yq: 12.20 positions of the macroblock's first sample.
void vek_h264_load_resized_mb(const vek_h264_resizer *resizer, const vek_h264_cpuinfo *cpu,
                              vek_h264_load_scratch *scratch, const uint8_t *luma, const uint8_t *cb,
                              const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width,
                              int32_t height, int32_t x, int32_t y, uint32_t xq, uint32_t yq);
