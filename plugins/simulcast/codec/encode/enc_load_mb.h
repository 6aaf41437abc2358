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

// The ways vek_h264_load_resized_mb dispatches to. Sources point at the area's origin
// (luma stride `stride`, chroma stride stride / 2); the padded forms take the planes'
// origins, the input size and the area's position instead, and read only samples
// inside the picture (the rest counts as 127), building the area in `scratch` first.
// Destinations: 16x16 luma with stride 16 and 8 rows of 8 Cb + 8 Cr samples.
void vek_h264_load_mb(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                      uint8_t *dst_chroma, int32_t stride);                       // 1:1 copy
void vek_h264_load_mb_with_padding(vek_h264_load_scratch *scratch, const uint8_t *luma, const uint8_t *cb,
                                   const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width,
                                   int32_t height, int32_t x, int32_t y);
void vek_h264_scale_mb_h(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                         uint8_t *dst_chroma, int32_t stride);                    // 2:1 averaging
void vek_h264_scale_pad_mb_h(vek_h264_load_scratch *scratch, const uint8_t *luma, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width,
                             int32_t height, int32_t x, int32_t y);
void vek_h264_scale_mb_q(vek_h264_load_scratch *scratch, const uint8_t *y, const uint8_t *cb, const uint8_t *cr,
                         uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride);   // 4:1 averaging
void vek_h264_scale_pad_mb_q(vek_h264_load_scratch *scratch, const uint8_t *luma, const uint8_t *cb,
                             const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t width,
                             int32_t height, int32_t x, int32_t y);
// Builds the resamplers' padded windows in `scratch` (window x window luma, half that
// for chroma) around the macroblock origin (x, y), which lands on window sample (3, 3).
void vek_h264_pad_mb(vek_h264_load_scratch *scratch, int32_t window, const uint8_t *luma, const uint8_t *cb,
                     const uint8_t *cr, int32_t width, int32_t height, int32_t x, int32_t y);

// The resamplers' instruction-set builds (identical output). Pointers are at the
// window's origin for the 8-tap way and at the macroblock's origin for the 4-tap way;
// chroma strides are half the luma stride.
void resize_mb_cubic_sse2(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                          uint8_t *dst_chroma, const vek_h264_resizer *rz, int32_t stride, uint32_t step);
void resize_mb_cubic_ssse3(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst_luma,
                           uint8_t *dst_chroma, const vek_h264_resizer *rz, int32_t stride, uint32_t step);
void resize_mb_octave_sse2(int32_t window, const vek_h264_resizer *rz, const uint8_t *y, const uint8_t *cb,
                           const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride,
                           uint32_t ratio, uint32_t xq, uint32_t yq, uint8_t *cache);
void resize_mb_octave_ssse3(int32_t window, const vek_h264_resizer *rz, const uint8_t *y, const uint8_t *cb,
                            const uint8_t *cr, uint8_t *dst_luma, uint8_t *dst_chroma, int32_t stride,
                            uint32_t ratio, uint32_t xq, uint32_t yq, uint8_t *cache);
