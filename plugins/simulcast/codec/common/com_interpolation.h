// Motion-compensated prediction: luma quarter-sample six-tap and chroma eighth-sample
// bilinear interpolation, bit-exact with H.264 8.4.2.2.1 and 8.4.2.2.2.
//
// Reference pointers point at the partition's integer position inside a bordered
// plane; nothing is clamped, so callers keep vectors within the 32/16-sample border.
// Luma predictions are written into a block of row pitch 16, chroma predictions into
// rows of 16 bytes holding 8 Cb then 8 Cr samples.
#pragma once

#include <cstdint>

// index = 4 * (mvy & 3) + (mvx & 3); an index above 15 writes nothing.
void vek_h264_save_best_16x16(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred);
void vek_h264_save_best_16x8(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred);
void vek_h264_save_best_8x16(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred);
void vek_h264_save_best_8x8(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *pred);

// Generic form: w x h luma block into dst with row pitch dst_stride.
void vek_h264_luma_mc(int32_t stride, uint32_t index, const uint8_t *ref, uint8_t *dst, int32_t dst_stride,
                      int32_t w, int32_t h);

// xfrac = mvx & 7, yfrac = mvy & 7; cb/cr at the integer chroma position; pred is the
// first Cb sample of the rectangle (its Cr samples lie 8 bytes further in each row).
void vek_h264_save_best_chroma_8x8(int32_t xfrac, int32_t yfrac, int32_t stride, const uint8_t *cb,
                                   const uint8_t *cr, uint8_t *pred);
void vek_h264_save_best_chroma_8x4(int32_t xfrac, int32_t yfrac, int32_t stride, const uint8_t *cb,
                                   const uint8_t *cr, uint8_t *pred);
void vek_h264_save_best_chroma_4x8(int32_t xfrac, int32_t yfrac, int32_t stride, const uint8_t *cb,
                                   const uint8_t *cr, uint8_t *pred);
