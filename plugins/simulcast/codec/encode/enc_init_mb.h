// Macroblock set-up and mode decision: availability flags, QP-derived factors, the
// P_Skip vector and early-skip test, motion search, Intra16x16 and Intra4x4 choice.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_mbinfo.h"
#include "plugins/simulcast/codec/encode/enc_mb.h"
#include "plugins/simulcast/codec/encode/enc_motionsearch.h"

struct vek_h264_enc_context;

void vek_h264_init_mb(int32_t luma_stride, int32_t chroma_stride, int32_t qp, int32_t x, int32_t y, int32_t cx,
                      int32_t cy, int32_t width_mbs, int32_t height_mbs, int32_t pic_height, int32_t pic_width,
                      uint8_t intra, vek_h264_enc_context *ctx, vek_h264_mb *mb, int32_t row, int32_t col,
                      int32_t slice_first_mb, vek_h264_mv *cur_mvs, const vek_h264_mv *prev_mvs,
                      vek_h264_meinfo *meinfo, int32_t fast_flags);
// SSSE3 entry: identical results.
void vek_h264_init_mb_ssse3(int32_t luma_stride, int32_t chroma_stride, int32_t qp, int32_t x, int32_t y,
                            int32_t cx, int32_t cy, int32_t width_mbs, int32_t height_mbs, int32_t pic_height,
                            int32_t pic_width, uint8_t intra, vek_h264_enc_context *ctx, vek_h264_mb *mb,
                            int32_t row, int32_t col, int32_t slice_first_mb, vek_h264_mv *cur_mvs,
                            const vek_h264_mv *prev_mvs, vek_h264_meinfo *meinfo, int32_t fast_flags);

// Early-skip test of src - pred (luma) and src_c - pred_c (chroma): 8 luma passes,
// 16 chroma passes, 2 added when both pass.
int32_t vek_h264_check_early_skip_sse2(const uint8_t *src, const uint8_t *src_c, int32_t qp, const uint8_t *pred,
                                       const uint8_t *pred_c);
