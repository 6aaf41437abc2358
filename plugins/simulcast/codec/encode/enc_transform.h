// Residual transform, quantisation and reconstruction (H.264 8.5.9 - 8.5.12 on the
// decoder side; forward transform and rounding are the encoder's own).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/enc_mb.h"

// Forward 4x4 core transform of src - pred (both with their own row pitch).
void vek_h264_forward_4x4(const uint8_t *src, int32_t src_pitch, const uint8_t *pred, int32_t pred_pitch,
                          int16_t out[16]);
// Quantises positions first..15 of a raster block into levels (raster order);
// returns the number of non-zero levels.
int32_t vek_h264_quant_4x4(const int16_t coef[16], int16_t level[16], int32_t qp, uint8_t is_idr, int32_t first);
// Dequantises levels (positions first..15) into coefficients.
void vek_h264_dequant_4x4(const int16_t level[16], int16_t out[16], int32_t qp, int32_t first);
// Lists levels (raster order) in zig-zag order from scan position `first`.
void vek_h264_scan_block(const int16_t level[16], vek_h264_coeff_block *blk, int32_t first);
// Block cost of a listed block (99999 when any magnitude exceeds 1).
int32_t vek_h264_block_cost(const vek_h264_coeff_block *blk, int32_t first);
// In-place inverse transform of dequantised coefficients into residuals.
void vek_h264_inverse_transform_4x4_x86_64(int16_t block[16]);
// pred (pitch) += residual, clipped; the result replaces pred.
void vek_h264_add_residual_4x4(uint8_t *pred, int32_t pitch, const int16_t res[16]);

// Chroma residual of one macroblock (src_c with pred_c after it in the record).
void vek_h264_encode_chroma(uint8_t is_idr, int32_t qp, vek_h264_mb *mb);
